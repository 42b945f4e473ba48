// Password checks of the 256-bit AES revisions 5 and 6: salted SHA-2 hashes of the password
// against /U and /O, and the file key unwrapped from /UE or /OE.
#include <algorithm>

#include "core/AES.h"
#include "core/uEncryption.h"
#include "core/uPDFEncryptionStdHandler.h"

namespace vx {
namespace {

constexpr size_t kMaxPassword = 127;
constexpr size_t kHashRoundsMin = 64;
// The iterated hash ends within a few rounds after 64; a bound keeps any input finite.
constexpr size_t kHashRoundsMax = 64 + 256 + 32;

const uint8_t* U8(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The file key: the 32 encrypted bytes unwrapped with the intermediate key (AES-256, zero IV).
TSecretString UnwrapFileKey(std::string_view intermediate, std::string_view wrapped) {
  if (intermediate.size() < 32 || wrapped.size() < 32) return {};
  TAESContext ctx;
  static const uint8_t kZeroIV[16] = {};
  if (AESCBCInitDecrypt(U8(intermediate), 256, kZeroIV, ctx) != 0) return {};
  std::string key(wrapped.substr(0, 32));
  auto* p = reinterpret_cast<uint8_t*>(key.data());
  if (AESCBCDecrypt(p, p, 32, ctx) != 0) return {};
  return TSecretString(std::move(key));
}

}  // namespace

TSecretString AES256PasswordHash(int32_t revision, std::string_view password, std::string_view salt,
                                 std::string_view userData) {
  password = password.substr(0, std::min(password.size(), kMaxPassword));
  std::string in;
  in.append(password).append(salt).append(userData);
  TSecretString k(SHA256OfString(in));
  SecureWipe(in);
  if (revision < 6) return k;
  std::string block;
  for (size_t round = 1; round <= kHashRoundsMax; ++round) {
    block.clear();
    block.append(password).append(k.View()).append(userData);
    const size_t one = block.size();
    block.reserve(one * 64);
    for (int i = 1; i < 64; ++i) block.append(block.data(), one);
    auto* p = reinterpret_cast<uint8_t*>(block.data());
    if (AESCBCEncrypt(U8(k.View()), 128, U8(k.View().substr(16)), p, p, block.size()) != 0) return {};
    unsigned sum = 0;  // the first 16 bytes as a big number, modulo 3
    for (int i = 0; i < 16; ++i) sum += p[i];
    const std::string_view e(block);
    k = TSecretString(sum % 3 == 0 ? SHA256OfString(e) : sum % 3 == 1 ? SHA384OfString(e) : SHA512OfString(e));
    if (round >= kHashRoundsMin && size_t(p[block.size() - 1]) + 32 <= round) break;
  }
  SecureWipe(block);
  return TSecretString(k.Str().substr(0, 32));
}

TSecretString AES256UserFileKey(int32_t revision, std::string_view password, std::string_view u,
                                std::string_view ue) {
  if (u.size() < 48) return {};
  if (AES256PasswordHash(revision, password, u.substr(32, 8), {}).View() != u.substr(0, 32)) return {};
  return UnwrapFileKey(AES256PasswordHash(revision, password, u.substr(40, 8), {}).View(), ue);
}

TSecretString AES256OwnerFileKey(int32_t revision, std::string_view password, std::string_view o,
                                 std::string_view u, std::string_view oe) {
  if (o.size() < 48 || u.size() < 48) return {};
  const std::string_view u48 = u.substr(0, 48);
  if (AES256PasswordHash(revision, password, o.substr(32, 8), u48).View() != o.substr(0, 32)) return {};
  return UnwrapFileKey(AES256PasswordHash(revision, password, o.substr(40, 8), u48).View(), oe);
}

}  // namespace vx
