// Decryption of a PDF AES string or stream: IV, then AES-128- or AES-256-CBC ciphertext with padding.
#include "core/AES.h"
#include "core/uEncryption.h"

namespace vx {

AnsiString AESDecryptString(std::string_view key, std::string_view data) {
  if (key.size() < 16 || data.size() < 16) return {};
  std::string_view cipher = data.substr(16);
  if (cipher.size() < 16) return {};
  TAESContext ctx;
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  const auto* iv = reinterpret_cast<const uint8_t*>(data.data());
  if (AESCBCInitDecrypt(k, key.size() >= 32 ? 256 : 128, iv, ctx) != 0) return {};
  AnsiString out(cipher);
  auto* buf = reinterpret_cast<uint8_t*>(out.data());
  if (AESCBCDecrypt(buf, buf, out.size(), ctx) != 0) return {};
  // A count outside 1..16 cannot be block padding: the text is kept whole.
  const uint8_t pad = buf[out.size() - 1];
  if (pad >= 1 && pad <= 16) out.resize(out.size() - pad);
  return out;
}

}  // namespace vx
