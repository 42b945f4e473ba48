// zlib-format compression of test data (header, deflate, Adler-32), for decoder fixtures.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace vxtest {

inline std::string ZlibCompress(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  uLongf len = compressBound(data.size());
  std::string out(len, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()), data.size(),
                level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(len);
  return out;
}

}  // namespace vxtest
