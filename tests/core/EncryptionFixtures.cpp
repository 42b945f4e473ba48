#include "EncryptionFixtures.h"

#include "core/AES.h"

namespace vxtest {

std::string AesOneBlock(const std::string& key, const std::string& plain16) {
  const std::string cipher = FromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  vx::TAESContext ctx;
  vx::AESInitDecrypt(reinterpret_cast<const uint8_t*>(key.data()), 128, ctx);
  uint8_t d[16], iv[16];
  vx::AESDecryptBlock(ctx, reinterpret_cast<const uint8_t*>(cipher.data()), d);
  vx::AESXorBlock(d, reinterpret_cast<const uint8_t*>(plain16.data()), iv);
  return std::string(reinterpret_cast<char*>(iv), 16) + cipher;
}

}  // namespace vxtest
