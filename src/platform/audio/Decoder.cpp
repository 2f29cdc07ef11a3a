#include "platform/audio/Decoder.h"

#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/Path.h"

namespace tarn::platform::audio {

// A window of shared bytes read through the decoder's virtual file calls.
struct MemorySource {
  SharedBytes data;
  const unsigned char* begin = nullptr;
  sf_count_t size = 0;
  sf_count_t cursor = 0;
};

namespace {

MemorySource& Source(void* user) { return *static_cast<MemorySource*>(user); }

sf_count_t MemoryLength(void* user) { return Source(user).size; }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  MemorySource& m = Source(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.cursor : m.size;
  sf_count_t target = base + offset;
  if (target < 0 || target > m.size) return -1;
  m.cursor = target;
  return m.cursor;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
  MemorySource& m = Source(user);
  sf_count_t n = std::clamp<sf_count_t>(m.size - m.cursor, 0, std::max<sf_count_t>(count, 0));
  std::copy_n(m.begin + m.cursor, n, static_cast<unsigned char*>(ptr));
  m.cursor += n;
  return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return Source(user).cursor; }

SF_VIRTUAL_IO g_MemoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

// Far above any real sample (full scale is 1), yet sums and differences of such samples
// stay finite in the mix.
constexpr float kSampleLimit = 1024.0f;

// A damaged float file may hold NaN, infinities or absurd values; left in, they would turn
// every sound mixed with them into NaN. Non-finite samples become silence.
void MakeFinite(float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const float s = samples[i];
    samples[i] = std::isfinite(s) ? std::clamp(s, -kSampleLimit, kSampleLimit) : 0.0f;
  }
}

}  // namespace

std::unique_ptr<CDecoder> CDecoder::OpenFile(const std::wstring& path, int* error) {
  int fd = ::open(ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrorFileOpen;
    return nullptr;
  }
  SF_INFO info{};
  // The decoder owns the descriptor from here on, and closes it also when it fails.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) {
    *error = ErrorFileFormat;
    return nullptr;
  }
  std::unique_ptr<CDecoder> decoder(new CDecoder());
  if (!decoder->Open(file, info.channels, info.samplerate, info.frames, error)) return nullptr;
  return decoder;
}

std::unique_ptr<CDecoder> CDecoder::OpenMemory(SharedBytes data, std::uint64_t offset,
                                               std::uint64_t length, int* error) {
  if (!data || offset > data->size() || length > data->size() - offset) {
    *error = ErrorIllegalParam;
    return nullptr;
  }
  auto source = std::make_unique<MemorySource>();
  source->begin = data->data() + offset;
  source->size = static_cast<sf_count_t>(length);
  source->data = std::move(data);
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&g_MemoryIo, SFM_READ, &info, source.get());
  if (!file) {
    *error = ErrorFileFormat;
    return nullptr;
  }
  std::unique_ptr<CDecoder> decoder(new CDecoder());
  decoder->m_Memory = std::move(source);
  if (!decoder->Open(file, info.channels, info.samplerate, info.frames, error)) return nullptr;
  return decoder;
}

bool CDecoder::Open(SNDFILE* file, int channels, int rate, std::int64_t frames, int* error) {
  m_File = file;
  if (channels <= 0 || rate <= 0 || frames < 0) {
    *error = ErrorFileFormat;
    return false;
  }
  m_Channels = static_cast<std::uint32_t>(channels);
  m_Rate = static_cast<std::uint32_t>(rate);
  m_Frames = static_cast<std::uint64_t>(frames);
  return true;
}

CDecoder::~CDecoder() {
  if (m_File) sf_close(m_File);
}

std::size_t CDecoder::ReadStereo(float* out, std::size_t frames) {
  if (m_Channels == 2) {
    const auto got =
        static_cast<std::size_t>(sf_readf_float(m_File, out, static_cast<sf_count_t>(frames)));
    MakeFinite(out, got * 2);
    return got;
  }
  m_Scratch.resize(frames * m_Channels);
  auto got = static_cast<std::size_t>(
      sf_readf_float(m_File, m_Scratch.data(), static_cast<sf_count_t>(frames)));
  MakeFinite(m_Scratch.data(), got * m_Channels);
  const float* in = m_Scratch.data();
  for (std::size_t i = 0; i < got; ++i, in += m_Channels) {
    out[2 * i] = in[0];
    out[2 * i + 1] = m_Channels == 1 ? in[0] : in[1];
  }
  return got;
}

bool CDecoder::Rewind() { return sf_seek(m_File, 0, SEEK_SET) == 0; }

}  // namespace tarn::platform::audio
