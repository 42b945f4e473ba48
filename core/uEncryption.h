// Ciphers for PDF decryption: RC4, AES-CBC string decryption, MD5 (RFC 1321) and SHA-2.
// Pure functions of their arguments; no state is kept between calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/uGlobals.h"

namespace vx {

// RC4 over Data with Key (encryption and decryption are the same operation).
// The result has Data's length. An empty key raises vx::Exception.
AnsiString RC4Crypt(std::string_view Key, std::string_view Data);

// Decrypts a PDF AES string or stream: the first 16 bytes of Data are the IV, the rest AES-CBC
// ciphertext, AES-256 under a key of 32 bytes or more, else AES-128 under the first 16 bytes of
// Key. Padding of 1 to 16 bytes (the value of the last byte) is cut off; any other final byte leaves the text whole. The result is empty
// when Key or Data is shorter than 16 bytes or there is no full block of ciphertext.
AnsiString AESDecryptString(std::string_view Key, std::string_view Data);

// SHA-256, SHA-384 and SHA-512 digests (32, 48 and 64 bytes).
AnsiString SHA256OfString(std::string_view S);
AnsiString SHA384OfString(std::string_view S);
AnsiString SHA512OfString(std::string_view S);

// MD5 as in RFC 1321.
using TMD5Digest = std::array<uint8_t, 16>;

struct TMD5Context {
  uint32_t State[4];
  uint64_t Count;  // message length in bits
  uint8_t Buffer[64];
};

void MD5Init(TMD5Context& Context);
void MD5Update(TMD5Context& Context, const void* Input, size_t Length);
// Writes the digest and wipes the context.
void MD5Final(TMD5Context& Context, TMD5Digest& Digest);
// One 64-byte block into the state.
void MD5Transform(uint32_t State[4], const uint8_t Block[64]);

void MD5OfString(std::string_view S, TMD5Digest& Digest);
// The digest as a 16-byte string, in digest order.
AnsiString MD5DigestToString(const TMD5Digest& Digest);

}  // namespace vx
