#pragma once
// Base of the picture decoders: reads a picture from the image pack or a loose file and
// hands its bytes to the memory operations of the format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "misc/imagelib/ImageData.h"

namespace tarn::misc::imagelib {

class CImageDecoder {
 public:
  virtual ~CImageDecoder() = default;

  virtual bool SizeFromMemory(const unsigned char* data, std::size_t size, int& width,
                              int& height);
  virtual bool SizeFromFile(const std::wstring& path, int& width, int& height);
  virtual bool DecodeMemory(const unsigned char* data, std::size_t size, ImageData& image);
  virtual bool DecodeFile(const std::wstring& path, ImageData& image);

  // Copies min(count, remaining) bytes of the memory source and advances; 0 at the end.
  std::size_t ReadSource(void* out, std::size_t count);

 protected:
  void SetSource(const unsigned char* data, std::size_t size);
  // Whether the program takes a picture of that size (IsSaneImageSize); a larger one is
  // remembered, so that the log gives its size instead of calling the file damaged.
  bool IsTakenSize(std::int64_t width, std::int64_t height);

 private:
  template <class Operation>
  bool WithFileBytes(const std::wstring& path, Operation operation);

  const unsigned char* m_Data = nullptr;
  std::size_t m_Size = 0;
  std::size_t m_Position = 0;
  std::int64_t m_RefusedWidth = 0;
  std::int64_t m_RefusedHeight = 0;
};

}  // namespace tarn::misc::imagelib
