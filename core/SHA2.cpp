// SHA-256, SHA-384 and SHA-512 (FIPS 180-4) of whole strings.
#include <cstring>

#include "core/SecureWipe.h"
#include "core/uEncryption.h"

namespace vx {
namespace {

constexpr uint32_t kK256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint64_t kK512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

template <typename W>
constexpr W Ror(W x, int n) { return (x >> n) | (x << (sizeof(W) * 8 - n)); }

// One compression of a block of 16 big-endian words into the state.
template <typename W, int Rounds>
void Compress(W state[8], const uint8_t* block, const W* k, const int (&sig)[12]) {
  W w[Rounds];
  for (int i = 0; i < 16; ++i) {
    W v = 0;
    for (size_t b = 0; b < sizeof(W); ++b) v = W(v << 8) | block[i * sizeof(W) + b];
    w[i] = v;
  }
  for (int i = 16; i < Rounds; ++i) {
    const W s0 = Ror(w[i - 15], sig[6]) ^ Ror(w[i - 15], sig[7]) ^ (w[i - 15] >> sig[8]);
    const W s1 = Ror(w[i - 2], sig[9]) ^ Ror(w[i - 2], sig[10]) ^ (w[i - 2] >> sig[11]);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  W a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
    h = state[7];
  for (int i = 0; i < Rounds; ++i) {
    const W t1 = h + (Ror(e, sig[3]) ^ Ror(e, sig[4]) ^ Ror(e, sig[5])) + ((e & f) ^ (~e & g)) + k[i] + w[i];
    const W t2 = (Ror(a, sig[0]) ^ Ror(a, sig[1]) ^ Ror(a, sig[2])) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a; state[1] += b; state[2] += c; state[3] += d;
  state[4] += e; state[5] += f; state[6] += g; state[7] += h;
  SecureWipe(w, sizeof w);
}

// The whole message with its padding and bit length, then the first OutBytes of the state.
template <typename W, int Rounds>
AnsiString Digest(std::string_view data, std::initializer_list<W> iv, const W* k, const int (&sig)[12],
                  size_t outBytes) {
  constexpr size_t kBlock = 16 * sizeof(W);
  W state[8];
  std::copy(iv.begin(), iv.end(), state);
  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  size_t n = data.size();
  for (; n >= kBlock; n -= kBlock, p += kBlock) Compress<W, Rounds>(state, p, k, sig);
  uint8_t tail[2 * kBlock] = {};
  std::memcpy(tail, p, n);
  tail[n] = 0x80;
  const size_t total = n + 1 + 2 * sizeof(W) <= kBlock ? kBlock : 2 * kBlock;
  const uint64_t bits = uint64_t(data.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[total - 1 - i] = uint8_t(bits >> (8 * i));
  for (size_t off = 0; off < total; off += kBlock) Compress<W, Rounds>(state, tail + off, k, sig);
  AnsiString out(outBytes, '\0');
  for (size_t i = 0; i < outBytes; ++i)
    out[i] = char(state[i / sizeof(W)] >> (8 * (sizeof(W) - 1 - i % sizeof(W))));
  SecureWipe(tail, sizeof tail);
  SecureWipe(state, sizeof state);
  return out;
}

// Rotations of Σ0, Σ1, then the rotations and shift of σ0 and σ1.
constexpr int kSig256[12] = {2, 13, 22, 6, 11, 25, 7, 18, 3, 17, 19, 10};
constexpr int kSig512[12] = {28, 34, 39, 14, 18, 41, 1, 8, 7, 19, 61, 6};

}  // namespace

AnsiString SHA256OfString(std::string_view s) {
  return Digest<uint32_t, 64>(s, {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c,
                                  0x1f83d9ab, 0x5be0cd19},
                              kK256, kSig256, 32);
}

AnsiString SHA384OfString(std::string_view s) {
  return Digest<uint64_t, 80>(s, {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                  0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                  0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4},
                              kK512, kSig512, 48);
}

AnsiString SHA512OfString(std::string_view s) {
  return Digest<uint64_t, 80>(s, {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                  0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                  0x1f83d9abfb41bd6b, 0x5be0cd19137e2179},
                              kK512, kSig512, 64);
}

}  // namespace vx
