// AES block decryption (FIPS-197 equivalent inverse cipher) and encryption, the key schedule
// and CBC mode.
// Every context belongs to one decryption; nothing is shared between calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

struct TAESContext {
  uint32_t RoundKeys[60];  // 4 * (Rounds + 1) words
  uint8_t Chain[16];       // chaining block, initially the IV
  uint8_t Save[16];        // the previous chaining block
  int32_t KeyBits = 0;
  int32_t Rounds = 0;
  bool Decrypting = false;
  bool Finished = false;  // a final partial block has been processed

  TAESContext();
  ~TAESContext();  // wipes the key schedule and the chaining blocks
  TAESContext(const TAESContext&) = delete;
  TAESContext& operator=(const TAESContext&) = delete;
};

// Key expansion for 128, 192 or 256 bits: 0, or -1 for any other size.
int AESExpandKey(const uint8_t* Key, int KeyBits, TAESContext& Context);
// Turns the expanded key into the schedule of the equivalent inverse cipher.
void AESMakeDecryptionKey(TAESContext& Context);
// Both of the above; flags the context as set up for decryption. The result of the expansion.
int AESInitDecrypt(const uint8_t* Key, int KeyBits, TAESContext& Context);
// AESInitDecrypt and the IV as the first chaining block.
int AESCBCInitDecrypt(const uint8_t* Key, int KeyBits, const uint8_t IV[16], TAESContext& Context);

// Decrypts Length bytes in CBC mode; In and Out may be the same buffer. A final partial block
// (after at least one full block) is decrypted by ciphertext stealing.
// 0 success; -2 not set up for decryption; -3 a partial block without a full block before it;
// -4 a final partial block was already processed; -6 a buffer is missing while Length > 0.
int AESCBCDecrypt(const uint8_t* InBuffer, uint8_t* OutBuffer, size_t Length, TAESContext& Context);

// One 16-byte block with the decryption schedule. In and Out may be the same.
void AESDecryptBlock(const TAESContext& Context, const uint8_t In[16], uint8_t Out[16]);
// One 16-byte block with the encryption schedule of AESExpandKey. In and Out may be the same.
void AESEncryptBlock(const TAESContext& Context, const uint8_t In[16], uint8_t Out[16]);
// CBC encryption without padding of Length bytes (a multiple of 16); In and Out may be the same.
// 0 success; -1 a bad key size; -3 a length that is not whole blocks or a missing buffer.
int AESCBCEncrypt(const uint8_t* Key, int KeyBits, const uint8_t IV[16], const uint8_t* In, uint8_t* Out,
                  size_t Length);
// Out = A XOR B, 16 bytes; the buffers may overlap exactly.
void AESXorBlock(const uint8_t A[16], const uint8_t B[16], uint8_t Out[16]);

}  // namespace vx
