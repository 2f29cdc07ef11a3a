#pragma once
// Incremental decoding of one sound file (WAV, OGG Vorbis, FLAC, MP3, ...) into
// interleaved stereo floats, from a file or from shared bytes in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct sf_private_tag;

namespace tarn::platform::audio {

struct SoundSource;

class CDecoder {
 public:
  // Null when the file cannot be opened (*error = ErrorFileOpen) or is not a sound
  // the decoder knows (*error = ErrorFileFormat).
  static std::unique_ptr<CDecoder> OpenFile(const std::wstring& path, int* error);
  static std::unique_ptr<CDecoder> OpenMemory(SharedBytes data, std::uint64_t offset,
                                              std::uint64_t length, int* error);
  ~CDecoder();
  CDecoder(const CDecoder&) = delete;
  CDecoder& operator=(const CDecoder&) = delete;

  std::uint32_t GetRate() const { return m_Rate; }
  std::uint32_t GetChannels() const { return m_Channels; }
  std::uint64_t GetFrames() const { return m_Frames; }

  // Decodes up to frames frames as left/right pairs; mono is doubled and more than two
  // channels are mixed down to two by where each lies. Non-finite samples read as 0, and
  // samples beyond +-1024 are held there. Returns the frames decoded, fewer only at the end.
  std::size_t ReadStereo(float* out, std::size_t frames);
  bool Rewind();

 private:
  CDecoder() = default;
  static std::unique_ptr<CDecoder> OpenSource(std::unique_ptr<SoundSource> source, int* error);
  bool Open(sf_private_tag* file, int channels, int rate, std::int64_t frames, int* error);

  sf_private_tag* m_File = nullptr;
  std::unique_ptr<SoundSource> m_Source;  // closed after m_File
  std::uint32_t m_Rate = 0;
  std::uint32_t m_Channels = 0;
  std::uint64_t m_Frames = 0;
  std::vector<float> m_Scratch;
  std::vector<std::pair<float, float>> m_Gains;  // left and right share of each channel, past two
};

}  // namespace tarn::platform::audio
