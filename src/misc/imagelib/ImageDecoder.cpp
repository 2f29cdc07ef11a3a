/*
 * Finds a picture's bytes and runs a format's memory operation on them. The base memory operations
 * fail; format decoders override them. The file forms go through WithFileBytes, which looks in the
 * open image pack under PackName first and falls back to a mapped loose file. A failed operation
 * is logged as too large when IsTakenSize recorded a refused size during it, and as damaged
 * otherwise. A file found in neither place returns false without a log entry.
 */
#include "misc/imagelib/ImageDecoder.h"

#include <algorithm>
#include <cstring>

#include "log/SubSystemLogClient.h"
#include "misc/FilePak.h"
#include "misc/MappedFileSystem.h"
#include "platform/Path.h"

namespace tarn::misc::imagelib {

bool CImageDecoder::SizeFromMemory(const unsigned char*, std::size_t, int&, int&) {
  return false;
}

bool CImageDecoder::DecodeMemory(const unsigned char*, std::size_t, ImageData&) {
  return false;
}

// A file that is there but cannot be decoded is named in the log: without it a damaged
// picture would only show as a missing one, with nothing to say which file is at fault.
template <class Operation>
bool CImageDecoder::WithFileBytes(const std::wstring& path, Operation operation) {
  bool decoded = false;
  // Cleared on each call so that a size refused earlier is not reported for this file.
  m_RefusedWidth = m_RefusedHeight = 0;
  CFilePak& pak = CFilePak::Instance();
  // Both sources are declared here so they outlive the operation that reads their bytes.
  CFilePak::FileView view;
  CMappedFile file;
  if (pak.IsOpen() && pak.GetFile(PackName(path), view)) {
    decoded = operation(view.GetData(), view.GetSize());
  } else if (CMappedFileSystem::Open(path, file)) {
    decoded = operation(file.GetData(), file.GetSize());
  } else {
    return false;
  }
  if (!decoded && m_RefusedWidth > 0) {
    misc::GetLog().LogFormat(core::Error,
                             L"Picture '%s' is %sx%s pixels, larger than any picture of the game can be (at most "
                             L"%s pixels a side and %s in all)",
                             platform::ToLogPath(path), std::to_wstring(m_RefusedWidth),
                             std::to_wstring(m_RefusedHeight), std::to_wstring(kMaxImageSide),
                             std::to_wstring(kMaxImagePixels));
  } else if (!decoded) {
    misc::GetLog().LogFormat(core::Error, L"Picture '%s' is damaged or not in the format its name says",
                             platform::ToLogPath(path));
  }
  return decoded;
}

bool CImageDecoder::SizeFromFile(const std::wstring& path, int& width, int& height) {
  return WithFileBytes(path, [&](const unsigned char* data, std::size_t size) {
    return SizeFromMemory(data, size, width, height);
  });
}

bool CImageDecoder::DecodeFile(const std::wstring& path, ImageData& image) {
  return WithFileBytes(path, [&](const unsigned char* data, std::size_t size) {
    return DecodeMemory(data, size, image);
  });
}

bool CImageDecoder::IsTakenSize(std::int64_t width, std::int64_t height) {
  if (IsSaneImageSize(width, height)) return true;
  // Only positive sizes are remembered; a zero or negative one ends up logged as damaged.
  if (width > 0 && height > 0) {
    m_RefusedWidth = width;
    m_RefusedHeight = height;
  }
  return false;
}

void CImageDecoder::SetSource(const unsigned char* data, std::size_t size) {
  m_Data = data;
  // A null source reads as empty, so ReadSource returns 0.
  m_Size = data ? size : 0;
  m_Position = 0;
}

std::size_t CImageDecoder::ReadSource(void* out, std::size_t count) {
  if (!m_Data || m_Position >= m_Size || count == 0) return 0;
  // Copies at most what remains; for example, 10 bytes left and a count of 64 copy 10.
  const std::size_t n = std::min(count, m_Size - m_Position);
  std::memcpy(out, m_Data + m_Position, n);
  m_Position += n;
  return n;
}

}  // namespace tarn::misc::imagelib
