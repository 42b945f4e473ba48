// RC4 stream cipher.
#include "core/SecureWipe.h"
#include "core/uEncryption.h"

namespace vx {

AnsiString RC4Crypt(std::string_view key, std::string_view data) {
  if (key.empty()) throw Exception("RC4 key is empty");
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
  const size_t keyLen = key.size();
  uint8_t j = 0;
  for (size_t i = 0, k = 0; i < 256; ++i) {
    j = uint8_t(j + s[i] + uint8_t(key[k]));
    std::swap(s[i], s[j]);
    if (++k == keyLen) k = 0;
  }
  AnsiString out(data.size(), '\0');
  uint8_t i = 0;
  j = 0;
  for (size_t n = 0; n < data.size(); ++n) {
    i = uint8_t(i + 1);
    j = uint8_t(j + s[i]);
    std::swap(s[i], s[j]);
    out[n] = char(uint8_t(data[n]) ^ s[uint8_t(s[i] + s[j])]);
  }
  SecureWipe(s, sizeof s);
  SecureWipe(&j, sizeof j);
  return out;
}

}  // namespace vx
