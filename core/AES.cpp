// AES: tables, key schedule, block ciphers, CBC decryption with ciphertext stealing and plain
// CBC encryption.
#include "core/AES.h"

#include <array>
#include <cstring>

#include "core/SecureWipe.h"

namespace vx {
namespace {

constexpr uint8_t XTime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t GMul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

constexpr uint8_t Rotl8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }

struct Tables {
  std::array<uint8_t, 256> Sbox{};
  std::array<uint8_t, 256> InvSbox{};
  std::array<uint32_t, 256> Td0{}, Td1{}, Td2{}, Td3{};
};

constexpr uint32_t Ror32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The S-box of FIPS-197 (multiplicative inverse in GF(2^8), then the affine map) and the
// inverse-round tables built from it.
constexpr Tables MakeTables() {
  Tables t;
  for (int x = 0; x < 256; ++x) {
    uint8_t inv = 0;
    if (x != 0)
      for (int y = 1; y < 256; ++y)
        if (GMul(uint8_t(x), uint8_t(y)) == 1) {
          inv = uint8_t(y);
          break;
        }
    uint8_t s = uint8_t(inv ^ Rotl8(inv, 1) ^ Rotl8(inv, 2) ^ Rotl8(inv, 3) ^ Rotl8(inv, 4) ^ 0x63);
    t.Sbox[x] = s;
    t.InvSbox[s] = uint8_t(x);
  }
  for (int x = 0; x < 256; ++x) {
    uint8_t s = t.InvSbox[x];
    uint32_t w = uint32_t(GMul(s, 0x0e)) << 24 | uint32_t(GMul(s, 0x09)) << 16 |
                 uint32_t(GMul(s, 0x0d)) << 8 | uint32_t(GMul(s, 0x0b));
    t.Td0[x] = w;
    t.Td1[x] = Ror32(w, 8);
    t.Td2[x] = Ror32(w, 16);
    t.Td3[x] = Ror32(w, 24);
  }
  return t;
}

constexpr Tables kT = MakeTables();
static_assert(kT.Sbox[0x00] == 0x63 && kT.Sbox[0x53] == 0xed && kT.InvSbox[0x63] == 0x00);

inline uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void Store32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline uint32_t SubWord(uint32_t w) {
  return uint32_t(kT.Sbox[w >> 24]) << 24 | uint32_t(kT.Sbox[(w >> 16) & 0xff]) << 16 |
         uint32_t(kT.Sbox[(w >> 8) & 0xff]) << 8 | uint32_t(kT.Sbox[w & 0xff]);
}

// InvMixColumns of one key word: the Td tables include InvSubBytes, so undo it first.
inline uint32_t InvMixWord(uint32_t w) {
  return kT.Td0[kT.Sbox[w >> 24]] ^ kT.Td1[kT.Sbox[(w >> 16) & 0xff]] ^
         kT.Td2[kT.Sbox[(w >> 8) & 0xff]] ^ kT.Td3[kT.Sbox[w & 0xff]];
}

}  // namespace

TAESContext::TAESContext() {
  std::memset(RoundKeys, 0, sizeof RoundKeys);
  std::memset(Chain, 0, sizeof Chain);
  std::memset(Save, 0, sizeof Save);
}

TAESContext::~TAESContext() {
  SecureWipe(RoundKeys, sizeof RoundKeys);
  SecureWipe(Chain, sizeof Chain);
  SecureWipe(Save, sizeof Save);
}

int AESExpandKey(const uint8_t* key, int keyBits, TAESContext& ctx) {
  int nk;
  switch (keyBits) {
    case 128: nk = 4; break;
    case 192: nk = 6; break;
    case 256: nk = 8; break;
    default: return -1;
  }
  if (key == nullptr) return -1;
  ctx.KeyBits = keyBits;
  ctx.Rounds = nk + 6;
  ctx.Decrypting = false;
  ctx.Finished = false;
  uint32_t* w = ctx.RoundKeys;
  const int total = 4 * (ctx.Rounds + 1);
  for (int i = 0; i < nk; ++i) w[i] = Load32(key + 4 * i);
  uint8_t rcon = 1;
  for (int i = nk; i < total; ++i) {
    uint32_t t = w[i - 1];
    if (i % nk == 0) {
      t = SubWord((t << 8) | (t >> 24)) ^ (uint32_t(rcon) << 24);
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      t = SubWord(t);
    }
    w[i] = w[i - nk] ^ t;
  }
  return 0;
}

void AESMakeDecryptionKey(TAESContext& ctx) {
  uint32_t* w = ctx.RoundKeys;
  const int nr = ctx.Rounds;
  // Reverse the order of the round keys.
  for (int i = 0, j = 4 * nr; i < j; i += 4, j -= 4)
    for (int k = 0; k < 4; ++k) std::swap(w[i + k], w[j + k]);
  // The inner round keys pass through InvMixColumns.
  for (int i = 4; i < 4 * nr; ++i) w[i] = InvMixWord(w[i]);
}

int AESInitDecrypt(const uint8_t* key, int keyBits, TAESContext& ctx) {
  int r = AESExpandKey(key, keyBits, ctx);
  if (r != 0) return r;
  AESMakeDecryptionKey(ctx);
  ctx.Decrypting = true;
  return 0;
}

int AESCBCInitDecrypt(const uint8_t* key, int keyBits, const uint8_t iv[16], TAESContext& ctx) {
  int r = AESInitDecrypt(key, keyBits, ctx);
  if (r != 0) return r;
  if (iv != nullptr)
    std::memcpy(ctx.Chain, iv, 16);
  else
    std::memset(ctx.Chain, 0, 16);
  std::memset(ctx.Save, 0, 16);
  return 0;
}

void AESDecryptBlock(const TAESContext& ctx, const uint8_t in[16], uint8_t out[16]) {
  const uint32_t* rk = ctx.RoundKeys;
  uint32_t s0 = Load32(in) ^ rk[0];
  uint32_t s1 = Load32(in + 4) ^ rk[1];
  uint32_t s2 = Load32(in + 8) ^ rk[2];
  uint32_t s3 = Load32(in + 12) ^ rk[3];
  for (int r = 1; r < ctx.Rounds; ++r) {
    rk += 4;
    uint32_t t0 = kT.Td0[s0 >> 24] ^ kT.Td1[(s3 >> 16) & 0xff] ^ kT.Td2[(s2 >> 8) & 0xff] ^
                  kT.Td3[s1 & 0xff] ^ rk[0];
    uint32_t t1 = kT.Td0[s1 >> 24] ^ kT.Td1[(s0 >> 16) & 0xff] ^ kT.Td2[(s3 >> 8) & 0xff] ^
                  kT.Td3[s2 & 0xff] ^ rk[1];
    uint32_t t2 = kT.Td0[s2 >> 24] ^ kT.Td1[(s1 >> 16) & 0xff] ^ kT.Td2[(s0 >> 8) & 0xff] ^
                  kT.Td3[s3 & 0xff] ^ rk[2];
    uint32_t t3 = kT.Td0[s3 >> 24] ^ kT.Td1[(s2 >> 16) & 0xff] ^ kT.Td2[(s1 >> 8) & 0xff] ^
                  kT.Td3[s0 & 0xff] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const auto& is = kT.InvSbox;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (uint32_t(is[a >> 24]) << 24 | uint32_t(is[(b >> 16) & 0xff]) << 16 |
            uint32_t(is[(c >> 8) & 0xff]) << 8 | uint32_t(is[d & 0xff])) ^ k;
  };
  Store32(out, last(s0, s3, s2, s1, rk[0]));
  Store32(out + 4, last(s1, s0, s3, s2, rk[1]));
  Store32(out + 8, last(s2, s1, s0, s3, rk[2]));
  Store32(out + 12, last(s3, s2, s1, s0, rk[3]));
}

void AESEncryptBlock(const TAESContext& ctx, const uint8_t in[16], uint8_t out[16]) {
  const uint32_t* rk = ctx.RoundKeys;
  auto addKey = [&](uint8_t* s, const uint32_t* k) {
    for (int i = 0; i < 16; ++i) s[i] ^= uint8_t(k[i / 4] >> (24 - 8 * (i % 4)));
  };
  uint8_t s[16], t[16];
  std::memcpy(s, in, 16);
  addKey(s, rk);
  for (int r = 1; r <= ctx.Rounds; ++r) {
    // SubBytes and ShiftRows: row j of column c comes from column c + j.
    for (int c = 0; c < 4; ++c)
      for (int j = 0; j < 4; ++j) t[4 * c + j] = kT.Sbox[s[4 * ((c + j) % 4) + j]];
    if (r < ctx.Rounds)
      for (int c = 0; c < 4; ++c) {
        const uint8_t a0 = t[4 * c], a1 = t[4 * c + 1], a2 = t[4 * c + 2], a3 = t[4 * c + 3];
        const uint8_t all = uint8_t(a0 ^ a1 ^ a2 ^ a3);
        t[4 * c] = uint8_t(a0 ^ all ^ XTime(uint8_t(a0 ^ a1)));
        t[4 * c + 1] = uint8_t(a1 ^ all ^ XTime(uint8_t(a1 ^ a2)));
        t[4 * c + 2] = uint8_t(a2 ^ all ^ XTime(uint8_t(a2 ^ a3)));
        t[4 * c + 3] = uint8_t(a3 ^ all ^ XTime(uint8_t(a3 ^ a0)));
      }
    std::memcpy(s, t, 16);
    addKey(s, rk + 4 * r);
  }
  std::memcpy(out, s, 16);
  SecureWipe(s, sizeof s);
  SecureWipe(t, sizeof t);
}

int AESCBCEncrypt(const uint8_t* key, int keyBits, const uint8_t iv[16], const uint8_t* in, uint8_t* out,
                  size_t length) {
  if (length % 16 != 0 || (length > 0 && (in == nullptr || out == nullptr))) return -3;
  TAESContext ctx;
  if (AESExpandKey(key, keyBits, ctx) != 0) return -1;
  uint8_t chain[16];
  std::memcpy(chain, iv, 16);
  for (size_t off = 0; off < length; off += 16) {
    AESXorBlock(in + off, chain, chain);
    AESEncryptBlock(ctx, chain, chain);
    std::memcpy(out + off, chain, 16);
  }
  SecureWipe(chain, sizeof chain);
  return 0;
}

void AESXorBlock(const uint8_t a[16], const uint8_t b[16], uint8_t out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = uint8_t(a[i] ^ b[i]);
}

int AESCBCDecrypt(const uint8_t* in, uint8_t* out, size_t length, TAESContext& ctx) {
  if (!ctx.Decrypting) return -2;
  if (ctx.Finished) return -4;
  if (length == 0) return 0;
  if (in == nullptr || out == nullptr) return -6;
  const size_t full = length / 16;
  const size_t rest = length % 16;
  if (rest != 0 && full == 0) return -3;

  uint8_t c[16], d[16];
  // With a partial block the last full block is left for the stealing step.
  const size_t plain = rest != 0 ? full - 1 : full;
  for (size_t b = 0; b < plain; ++b) {
    std::memcpy(c, in + 16 * b, 16);
    AESDecryptBlock(ctx, c, d);
    AESXorBlock(d, ctx.Chain, out + 16 * b);
    std::memcpy(ctx.Save, ctx.Chain, 16);
    std::memcpy(ctx.Chain, c, 16);
  }
  if (rest != 0) {
    const size_t off = 16 * plain;  // the last full block Cf, then the r bytes of Cp
    uint8_t cp[16];
    std::memcpy(c, in + off, 16);
    std::memcpy(cp, in + off + 16, rest);
    AESDecryptBlock(ctx, c, d);
    // The last r bytes of plaintext.
    uint8_t tail[16];
    for (size_t k = 0; k < rest; ++k) tail[k] = uint8_t(d[k] ^ cp[k]);
    // Cp completed with the stolen end of D is the real second-to-last ciphertext block.
    std::memcpy(cp + rest, d + rest, 16 - rest);
    AESDecryptBlock(ctx, cp, d);
    AESXorBlock(d, ctx.Chain, out + off);
    std::memcpy(out + off + 16, tail, rest);
    std::memcpy(ctx.Save, ctx.Chain, 16);
    std::memcpy(ctx.Chain, c, 16);
    ctx.Finished = true;
    SecureWipe(cp, sizeof cp);
    SecureWipe(tail, sizeof tail);
  }
  SecureWipe(d, sizeof d);
  SecureWipe(c, sizeof c);
  return 0;
}

}  // namespace vx
