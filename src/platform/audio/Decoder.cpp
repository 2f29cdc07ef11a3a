#include "platform/audio/Decoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Path.h"

namespace tarn::platform::audio {

// Where a decoder reads its bytes: a file, or a window of shared bytes in memory.
struct SoundSource {
  SoundSource() = default;
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;
  ~SoundSource() {
    if (fd >= 0) ::close(fd);
  }

  // Up to n bytes from at, as they are stored; the number read.
  sf_count_t ReadStored(sf_count_t at, unsigned char* to, sf_count_t n) const {
    n = std::clamp<sf_count_t>(size - at, 0, std::max<sf_count_t>(n, 0));
    if (fd < 0) {
      std::copy_n(begin + at, n, to);
      return n;
    }
    sf_count_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd, to + done, static_cast<std::size_t>(n - done), static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += got;
    }
    return done;
  }

  int fd = -1;  // a file, owned
  SharedBytes data;
  const unsigned char* begin = nullptr;  // else bytes in memory, kept by data
  sf_count_t size = 0;
  sf_count_t cursor = 0;
  std::vector<sf_count_t> hidden;  // where the ids of chunks read as "JUNK" start
};

namespace {

SoundSource& Source(void* user) { return *static_cast<SoundSource*>(user); }

sf_count_t SourceLength(void* user) { return Source(user).size; }

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
  SoundSource& m = Source(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.cursor : m.size;
  sf_count_t target = base + offset;
  if (target < 0 || target > m.size) return -1;
  m.cursor = target;
  return m.cursor;
}

sf_count_t SourceRead(void* ptr, sf_count_t count, void* user) {
  SoundSource& m = Source(user);
  auto* to = static_cast<unsigned char*>(ptr);
  const sf_count_t n = m.ReadStored(m.cursor, to, count);
  static constexpr unsigned char kJunk[4] = {'J', 'U', 'N', 'K'};
  for (const sf_count_t id : m.hidden) {
    for (sf_count_t i = std::max(id, m.cursor); i < std::min(id + 4, m.cursor + n); ++i) {
      to[i - m.cursor] = kJunk[i - id];
    }
  }
  m.cursor += n;
  return n;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t SourceTell(void* user) { return Source(user).cursor; }

SF_VIRTUAL_IO g_SourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

std::uint64_t ReadUnsigned(const unsigned char* bytes, int count, bool bigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value |= std::uint64_t{bytes[bigEndian ? count - 1 - i : i]} << (8 * i);
  return value;
}

bool IsChunkId(const unsigned char* id) {
  return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

using ByteRanges = std::vector<std::pair<sf_count_t, sf_count_t>>;

// Where the samples of a WAVE file (RIFF, RIFX or RF64) lie: the "data" chunks met walking its
// chunks from the start, for as long as they hold together. None for any other file.
std::optional<ByteRanges> SampleRanges(const SoundSource& source) {
  constexpr int kMostChunks = 64;
  constexpr std::uint64_t kSizeInDs64 = 0xFFFFFFFF;  // an RF64 "data" chunk's size is in "ds64"
  unsigned char header[12];
  if (source.ReadStored(0, header, 12) != 12 || std::memcmp(header + 8, "WAVE", 4) != 0) return std::nullopt;
  const bool bigEndian = std::memcmp(header, "RIFX", 4) == 0, rf64 = std::memcmp(header, "RF64", 4) == 0;
  if (!bigEndian && !rf64 && std::memcmp(header, "RIFF", 4) != 0) return std::nullopt;
  ByteRanges ranges;
  std::uint64_t ds64DataSize = kSizeInDs64;
  sf_count_t at = 12;
  for (int chunk = 0; chunk < kMostChunks && source.ReadStored(at, header, 8) == 8 && IsChunkId(header); ++chunk) {
    std::uint64_t size = ReadUnsigned(header + 4, 4, bigEndian);
    unsigned char sizes[16];
    if (rf64 && std::memcmp(header, "ds64", 4) == 0 && source.ReadStored(at + 8, sizes, 16) == 16) {
      ds64DataSize = ReadUnsigned(sizes + 8, 8, false);
    }
    if (rf64 && size == kSizeInDs64 && std::memcmp(header, "data", 4) == 0) size = ds64DataSize;
    if (size > static_cast<std::uint64_t>(source.size - at - 8)) break;
    if (std::memcmp(header, "data", 4) == 0) ranges.emplace_back(at + 8, at + 8 + static_cast<sf_count_t>(size));
    at += 8 + static_cast<sf_count_t>(size + (size & 1));
  }
  return ranges;
}

// The decoder can spin for minutes on the damaged sub-chunks of a metadata list of a WAVE file:
// a "LIST" chunk, or an "INFO" chunk standing on its own, whose sub-chunks it reads the same
// way. The game reads no such metadata. So in a WAVE file every "LIST" and "INFO" outside the
// samples that SampleRanges finds (anywhere in the first 16 MB, when it finds none) reads as
// "JUNK", which the decoder skips as a chunk by its size: wherever the decoder looks for
// chunks, also when a damaged header makes it search for the next one.
void HideLists(SoundSource& source) {
  constexpr sf_count_t kBlock = 64 * 1024;
  constexpr sf_count_t kMostScanned = 16 * 1024 * 1024;
  constexpr std::size_t kMostHidden = 4096;
  std::optional<ByteRanges> samples = SampleRanges(source);
  if (!samples) return;
  samples->emplace_back(source.size, source.size);
  std::vector<unsigned char> block(kBlock + 3);
  sf_count_t from = 0, scanned = 0;
  for (const auto& [begin, end] : *samples) {
    // Outside the samples: from `from` to `begin`, looked at in blocks that overlap by three
    // bytes so that an id across two blocks is seen.
    for (sf_count_t at = from; at + 4 <= begin && scanned < kMostScanned && source.hidden.size() < kMostHidden;
         at += kBlock, scanned += kBlock) {
      const sf_count_t got = source.ReadStored(at, block.data(), std::min(kBlock + 3, begin - at));
      for (sf_count_t i = 0; i + 4 <= got && source.hidden.size() < kMostHidden; ++i) {
        const unsigned char* id = block.data() + i;
        if (std::memcmp(id, "LIST", 4) == 0 || std::memcmp(id, "INFO", 4) == 0) source.hidden.push_back(at + i);
      }
    }
    from = std::max(from, end);
  }
}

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

// Where each channel of a file of more than two lies: the file's own channel map when it has one
// (a WAVE file's channel mask), else the usual layout for its number of channels, which Ogg
// streams order differently from the others. Unknown layouts alternate left and right.
std::vector<int> ChannelPositions(SNDFILE* file, int format, int channels) {
  std::vector<int> positions(static_cast<std::size_t>(channels), SF_CHANNEL_MAP_INVALID);
  if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, positions.data(), static_cast<int>(sizeof(int) * positions.size())) ==
      SF_TRUE)
    return positions;
  constexpr int L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER,
                LFE = SF_CHANNEL_MAP_LFE, BL = SF_CHANNEL_MAP_REAR_LEFT, BR = SF_CHANNEL_MAP_REAR_RIGHT,
                BC = SF_CHANNEL_MAP_REAR_CENTER, SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT;
  static const std::vector<int> kOgg[] = {
      {L, C, R}, {L, R, BL, BR}, {L, C, R, BL, BR}, {L, C, R, BL, BR, LFE}, {L, C, R, SL, SR, BC, LFE},
      {L, C, R, SL, SR, BL, BR, LFE}};
  static const std::vector<int> kOthers[] = {
      {L, R, C}, {L, R, BL, BR}, {L, R, C, BL, BR}, {L, R, C, LFE, BL, BR}, {L, R, C, LFE, BC, SL, SR},
      {L, R, C, LFE, BL, BR, SL, SR}};
  if (channels >= 3 && channels <= 8) {
    const bool ogg = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
    return (ogg ? kOgg : kOthers)[channels - 3];
  }
  for (int c = 0; c < channels; ++c) positions[static_cast<std::size_t>(c)] = c % 2 == 0 ? L : R;
  return positions;
}

// How much of a channel at that position goes to the left and to the right: a side's own
// channels go to it, the middle ones to both at -3 dB each, the bass channel to none.
std::pair<float, float> StereoGains(int position) {
  constexpr float kHalfPower = 0.70710678f;
  switch (position) {
    case SF_CHANNEL_MAP_MONO: return {1.0f, 1.0f};
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: return {1.0f, 0.0f};
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: return {0.0f, 1.0f};
    case SF_CHANNEL_MAP_LFE: return {0.0f, 0.0f};
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: return {kHalfPower, 0.0f};
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return {0.0f, kHalfPower};
    default: return {kHalfPower, kHalfPower};  // the centres, and what has no place of its own
  }
}

}  // namespace

std::unique_ptr<CDecoder> CDecoder::OpenFile(const std::wstring& path, int* error) {
  auto source = std::make_unique<SoundSource>();
  source->fd = ::open(ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (source->fd < 0 || ::fstat(source->fd, &status) != 0) {
    *error = ErrorFileOpen;
    return nullptr;
  }
  source->size = static_cast<sf_count_t>(status.st_size);
  return OpenSource(std::move(source), error);
}

std::unique_ptr<CDecoder> CDecoder::OpenMemory(SharedBytes data, std::uint64_t offset,
                                               std::uint64_t length, int* error) {
  if (!data || offset > data->size() || length > data->size() - offset) {
    *error = ErrorIllegalParam;
    return nullptr;
  }
  auto source = std::make_unique<SoundSource>();
  source->begin = data->data() + offset;
  source->size = static_cast<sf_count_t>(length);
  source->data = std::move(data);
  return OpenSource(std::move(source), error);
}

std::unique_ptr<CDecoder> CDecoder::OpenSource(std::unique_ptr<SoundSource> source, int* error) {
  HideLists(*source);
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&g_SourceIo, SFM_READ, &info, source.get());
  if (!file) {
    *error = ErrorFileFormat;
    return nullptr;
  }
  std::unique_ptr<CDecoder> decoder(new CDecoder());
  decoder->m_Source = std::move(source);
  if (!decoder->Open(file, info.channels, info.samplerate, info.frames, error)) return nullptr;
  if (info.channels > 2) {
    for (int position : ChannelPositions(file, info.format, info.channels))
      decoder->m_Gains.push_back(StereoGains(position));
  }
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
  // The decoder says SF_COUNT_MAX when it cannot tell the length (an OGG file cut short): the
  // frames it can decode are counted, so that the length is that of what plays.
  if (frames == SF_COUNT_MAX) {
    m_Frames = 0;
    std::vector<float> scratch(4096 * m_Channels);
    for (sf_count_t got; (got = sf_readf_float(m_File, scratch.data(), 4096)) > 0;)
      m_Frames += static_cast<std::uint64_t>(got);
    if (!Rewind()) {
      *error = ErrorFileFormat;
      return false;
    }
  }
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
    if (m_Channels == 1) {
      out[2 * i] = out[2 * i + 1] = in[0];
      continue;
    }
    float left = 0.0f, right = 0.0f;
    for (std::uint32_t c = 0; c < m_Channels; ++c) {
      left += in[c] * m_Gains[c].first;
      right += in[c] * m_Gains[c].second;
    }
    out[2 * i] = left;
    out[2 * i + 1] = right;
  }
  return got;
}

bool CDecoder::Rewind() { return sf_seek(m_File, 0, SEEK_SET) == 0; }

}  // namespace tarn::platform::audio
