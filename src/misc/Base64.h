#pragma once
// Base64 with the standard alphabet and "=" padding, as mail bodies carry it.
#include <cstddef>
#include <string>

namespace tarn::misc {

class CBase64 {
 public:
  virtual ~CBase64() = default;

  // One line, no breaks whatever the length; an empty input gives an empty string.
  std::string Encode(const void* bytes, std::size_t length) const;
};

}  // namespace tarn::misc
