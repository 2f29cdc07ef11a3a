#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/audio/AudioMixer.h"

namespace tarn::platform::audio {
namespace {

constexpr std::uint32_t Rate = 44100;

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarn-audio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + m_Dir + "'").c_str()); }

  // Writes frames of a 440 Hz tone (or a constant level), on every channel or on the one given,
  // and answers its path.
  std::wstring Write(const std::string& name, int format, int channels, int rate, int frames,
                     float level = 0.5f, bool tone = true, int onlyChannel = -1) {
    std::string path = m_Dir + "/" + name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return {};
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
      float v = tone ? level * std::sin(2.0f * 3.14159265f * 440.0f * i / rate) : level;
      for (int c = 0; c < channels; ++c)
        samples[static_cast<std::size_t>(i) * channels + c] = onlyChannel < 0 || c == onlyChannel ? v : 0.0f;
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return Utf8ToWide(path);
  }

  // A mono 32-bit float WAV holding exactly these samples, written byte by byte as a
  // damaged file would be (a 44-byte header, then the data).
  std::wstring WriteFloatWav(const std::string& name, const std::vector<float>& samples) {
    const auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
    const auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
    const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 4);
    std::string bytes = "RIFF" + u32(36 + dataSize) + "WAVEfmt " + u32(16) + u16(3) + u16(1) +
                        u32(Rate) + u32(Rate * 4) + u16(4) + u16(32) + "data" + u32(dataSize);
    bytes.append(reinterpret_cast<const char*>(samples.data()), dataSize);
    std::ofstream(m_Dir + "/" + name, std::ios::binary) << bytes;
    return Utf8ToWide(m_Dir + "/" + name);
  }

  // Renders in steps of step frames until the channel stops; answers the frames rendered.
  std::size_t FramesUntilStopped(Handle h, std::size_t step = 441, std::size_t limit = Rate * 10) {
    std::vector<float> out(step * 2);
    std::size_t rendered = 0;
    while (m_Mixer.ChannelIsActive(h) == ActivePlaying && rendered < limit) {
      m_Mixer.Render(out.data(), step);
      rendered += step;
    }
    return rendered;
  }

  // Plays the channel and answers the loudest sample of each side in its first tenth of a second.
  std::pair<float, float> PeaksOfFirstTenth(Handle h) {
    m_Mixer.ChannelPlay(h, true);
    std::vector<float> out(4410 * 2);
    m_Mixer.Render(out.data(), 4410);
    std::pair<float, float> peaks{0.0f, 0.0f};
    for (std::size_t i = 0; i < out.size(); i += 2) {
      peaks.first = std::max(peaks.first, std::fabs(out[i]));
      peaks.second = std::max(peaks.second, std::fabs(out[i + 1]));
    }
    return peaks;
  }

  std::string m_Dir;
  CAudioMixer m_Mixer{OutputKind::Manual};
};

struct FormatCase {
  const char* name;
  int format;
};

TEST_F(AudioMixerTest, DecodesEachFormatWithAgreeingLengthsAndEndsOnTime) {
  const FormatCase cases[] = {
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring path = Write(c.name, c.format, 2, Rate, Rate / 2);
    Handle h = m_Mixer.StreamCreateFile(path, FlagUnicode);
    ASSERT_NE(h, 0u);
    ChannelInfo info;
    ASSERT_TRUE(m_Mixer.ChannelGetInfo(h, &info));
    EXPECT_EQ(info.freq, Rate);
    EXPECT_EQ(info.chans, 2u);
    std::uint64_t bytes = m_Mixer.ChannelGetLength(h);
    EXPECT_EQ(bytes, std::uint64_t{Rate / 2} * 2 * 2);
    EXPECT_NEAR(m_Mixer.ChannelBytes2Seconds(h, bytes), 0.5, 1e-9);

    ASSERT_TRUE(m_Mixer.ChannelPlay(h, true));
    std::size_t frames = FramesUntilStopped(h);
    EXPECT_GE(frames, Rate / 2);
    EXPECT_LE(frames, Rate / 2 + 441);

    // Twice the frequency plays the same data in half the time.
    m_Mixer.ChannelSetAttributes(h, static_cast<int>(Rate * 2), -1, -101);
    m_Mixer.ChannelPlay(h, true);
    frames = FramesUntilStopped(h);
    EXPECT_GE(frames, Rate / 4);
    EXPECT_LE(frames, Rate / 4 + 441);
    EXPECT_TRUE(m_Mixer.StreamFree(h));
  }
}

// An OGG file cut short (a copy broken off) plays what it holds; its length is that of what
// plays, not the "unknown" the decoder reports for it.
TEST_F(AudioMixerTest, AnOggCutShortHasTheLengthOfWhatPlays) {
  std::wstring whole = Write("whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, Rate, 3 * Rate);
  std::ifstream in(WideToUtf8(whole), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(m_Dir + "/cut.ogg", std::ios::binary) << bytes.substr(0, bytes.size() * 4 / 5);
  Handle h = m_Mixer.StreamCreateFile(Utf8ToWide(m_Dir + "/cut.ogg"), 0);
  ASSERT_NE(h, 0u);
  const double seconds = m_Mixer.ChannelBytes2Seconds(h, m_Mixer.ChannelGetLength(h));
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 3.0);
  ASSERT_TRUE(m_Mixer.ChannelPlay(h, true));
  const double played = static_cast<double>(FramesUntilStopped(h)) / Rate;
  EXPECT_NEAR(played, seconds, 0.05);
}

TEST_F(AudioMixerTest, Mp3DecodesWhenTheEncoderIsAvailable) {
  std::wstring path = Write("tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, Rate, Rate);
  if (path.empty()) GTEST_SKIP() << "no MPEG encoder in this libsndfile";
  Handle h = m_Mixer.StreamCreateFile(path, 0);
  ASSERT_NE(h, 0u);
  EXPECT_NEAR(m_Mixer.ChannelBytes2Seconds(h, m_Mixer.ChannelGetLength(h)), 1.0, 0.1);
}

TEST_F(AudioMixerTest, PanSilencesTheOtherSideAndMonoFeedsBoth) {
  std::wstring path = Write("mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, Rate, Rate);
  struct {
    int pan;
    bool left, right;
  } cases[] = {{-100, true, false}, {100, false, true}, {0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pan);
    Handle h = m_Mixer.StreamCreateFile(path, 0);
    m_Mixer.ChannelSetAttributes(h, 0, 100, c.pan);
    const auto [left, right] = PeaksOfFirstTenth(h);
    EXPECT_EQ(left > 0.3f, c.left);
    EXPECT_EQ(right > 0.3f, c.right);
    if (!c.right) {
      EXPECT_EQ(right, 0.0f);
    }
    if (!c.left) {
      EXPECT_EQ(left, 0.0f);
    }
    m_Mixer.StreamFree(h);
  }
}

// A file of more than two channels is heard whole: each channel goes to the side where it lies
// (Ogg streams put the centre second), the middle ones to both sides at -3 dB, the bass to none.
TEST_F(AudioMixerTest, MoreThanTwoChannelsMixDownByWhereEachLies) {
  constexpr int Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  constexpr int Ogg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  constexpr float Half = 0.5f * 0.70710678f;
  const struct {
    const char* name;
    int format, channels, sounding;
    float left, right;
  } cases[] = {
      {"centre51.wav", Wav, 6, 2, Half, Half},  {"bass51.wav", Wav, 6, 3, 0.0f, 0.0f},
      {"rear51.wav", Wav, 6, 5, 0.0f, Half},    {"quad.wav", Wav, 4, 2, Half, 0.0f},
      {"centre3.ogg", Ogg, 3, 1, Half, Half},   {"right3.ogg", Ogg, 3, 2, 0.0f, 0.5f},
      {"centre5.ogg", Ogg, 5, 1, Half, Half},   {"rear71.ogg", Ogg, 8, 6, 0.0f, Half},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handle h = m_Mixer.StreamCreateFile(Write(c.name, c.format, c.channels, Rate, Rate / 2, 0.5f, true, c.sounding), 0);
    ASSERT_NE(h, 0u);
    const auto [left, right] = PeaksOfFirstTenth(h);
    EXPECT_NEAR(left, c.left, 0.03f);
    EXPECT_NEAR(right, c.right, 0.03f);
    m_Mixer.StreamFree(h);
  }
}

TEST_F(AudioMixerTest, VolumeChangesRampOverOneBuffer) {
  std::wstring path =
      Write("level.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, Rate, Rate, 0.5f, false);
  Handle h = m_Mixer.StreamCreateFile(path, 0);
  m_Mixer.ChannelPlay(h, true);
  std::vector<float> out(256 * 2);
  m_Mixer.Render(out.data(), 256);  // a new channel starts at its volume: no fade-in
  EXPECT_NEAR(out[0], 0.5f, 1e-4);
  m_Mixer.Render(out.data(), 256);
  EXPECT_NEAR(out[0], 0.5f, 1e-4);
  EXPECT_NEAR(out[511], 0.5f, 1e-4);

  m_Mixer.ChannelSetAttributes(h, -1, 0, -101);
  m_Mixer.Render(out.data(), 256);
  EXPECT_NEAR(out[0], 0.5f, 0.01f);
  for (std::size_t i = 2; i < out.size(); i += 2) EXPECT_LE(out[i], out[i - 2]);
  EXPECT_LT(out[510], 0.01f);
  m_Mixer.Render(out.data(), 256);
  EXPECT_EQ(out[0], 0.0f);
}

// The first 512 frames of the files played together from their start.
std::vector<float> MixOf(const std::vector<std::wstring>& paths) {
  CAudioMixer mixer(OutputKind::Manual);
  for (const std::wstring& path : paths) mixer.ChannelPlay(mixer.StreamCreateFile(path, 0), true);
  std::vector<float> out(512 * 2);
  mixer.Render(out.data(), 512);
  return out;
}

TEST_F(AudioMixerTest, NonFiniteSamplesAreSilenceAndNeverReachTheMix) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> broken, huge;
  for (int i = 0; i < 71; ++i) {  // 328 bytes of file
    broken.push_back(i % 3 == 0 ? std::nanf("") : i % 3 == 1 ? inf : -inf);
    huge.push_back(i % 2 ? 3e38f : -3e38f);
  }
  const std::wstring tone = Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Rate, Rate);
  EXPECT_EQ(MixOf({tone, WriteFloatWav("broken.wav", broken)}), MixOf({tone}));
  for (float sample : MixOf({tone, WriteFloatWav("huge.wav", huge)}))
    ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(AudioMixerTest, LoopFlagRepeatsUntilCleared) {
  std::wstring path = Write("short.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, Rate, Rate / 10);
  Handle h = m_Mixer.StreamCreateFile(path, FlagLoop);
  m_Mixer.ChannelPlay(h, true);
  std::vector<float> out(Rate / 4 * 2);
  m_Mixer.Render(out.data(), Rate / 4);  // two and a half plays
  EXPECT_EQ(m_Mixer.ChannelIsActive(h), ActivePlaying);
  EXPECT_NEAR(static_cast<double>(m_Mixer.ChannelGetPosition(h)), Rate / 20 * 4, 1024 * 4);

  m_Mixer.ChannelSetFlags(h, 0);
  std::size_t frames = FramesUntilStopped(h);
  EXPECT_LE(frames, Rate / 10 + 441);
  EXPECT_EQ(m_Mixer.ChannelIsActive(h), ActiveStopped);
}

TEST_F(AudioMixerTest, PausePlayAndStopStates) {
  std::wstring path = Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Rate, Rate);
  Handle h = m_Mixer.StreamCreateFile(path, 0);
  EXPECT_EQ(m_Mixer.ChannelIsActive(h), ActiveStopped);
  EXPECT_FALSE(m_Mixer.ChannelPause(h));
  m_Mixer.ChannelPlay(h, true);
  std::vector<float> out(4410 * 2);
  m_Mixer.Render(out.data(), 4410);
  EXPECT_TRUE(m_Mixer.ChannelPause(h));
  EXPECT_EQ(m_Mixer.ChannelIsActive(h), ActivePaused);
  std::uint64_t position = m_Mixer.ChannelGetPosition(h);
  m_Mixer.Render(out.data(), 4410);
  EXPECT_EQ(m_Mixer.ChannelGetPosition(h), position);  // paused streams do not advance

  m_Mixer.ChannelPlay(h, false);  // resume where it was
  m_Mixer.Render(out.data(), 4410);
  EXPECT_GT(m_Mixer.ChannelGetPosition(h), position);
  m_Mixer.ChannelPlay(h, true);  // restart from the beginning
  EXPECT_EQ(m_Mixer.ChannelGetPosition(h), 0u);
  EXPECT_TRUE(m_Mixer.ChannelStop(h));
  EXPECT_EQ(m_Mixer.ChannelIsActive(h), ActiveStopped);
}

TEST_F(AudioMixerTest, MemoryStreamsKeepTheirBytesAlive) {
  std::wstring path = Write("tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 22050);
  std::ifstream in(WideToUtf8(path), std::ios::binary);
  auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
  SharedBytes shared = bytes;
  EXPECT_EQ(m_Mixer.StreamCreateMemory(shared, 1, bytes->size(), 0), 0u);
  EXPECT_EQ(m_Mixer.ErrorGetCode(), ErrorIllegalParam);

  Handle a = m_Mixer.StreamCreateMemory(shared, 0, bytes->size(), 0);
  Handle b = m_Mixer.StreamCreateMemory(shared, 0, bytes->size(), 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  bytes.reset();
  shared.reset();
  ChannelInfo info;
  m_Mixer.ChannelGetInfo(a, &info);
  EXPECT_EQ(info.freq, 22050u);
  EXPECT_EQ(m_Mixer.ChannelGetLength(a), 22050u * 2);
  m_Mixer.ChannelPlay(a, true);
  m_Mixer.ChannelPlay(b, true);
  // 22050 Hz data at a 44100 Hz output lasts two seconds of output.
  std::size_t frames = FramesUntilStopped(a);
  EXPECT_GE(frames, Rate);
  EXPECT_LE(frames, Rate + 441);
}

TEST_F(AudioMixerTest, BadFilesAndHandlesFailCleanly) {
  std::string corrupt = m_Dir + "/corrupt.ogg";
  std::ofstream(corrupt) << "OggS this is not really a sound file at all";
  EXPECT_EQ(m_Mixer.StreamCreateFile(Utf8ToWide(corrupt), 0), 0u);
  EXPECT_EQ(m_Mixer.ErrorGetCode(), ErrorFileFormat);
  EXPECT_EQ(m_Mixer.StreamCreateFile(Utf8ToWide(m_Dir + "/missing.wav"), 0), 0u);
  EXPECT_EQ(m_Mixer.ErrorGetCode(), ErrorFileOpen);
  auto junk = std::make_shared<const std::vector<unsigned char>>(100, 7);
  EXPECT_EQ(m_Mixer.StreamCreateMemory(junk, 0, junk->size(), 0), 0u);
  EXPECT_EQ(m_Mixer.StreamCreateMemory(nullptr, 0, 0, 0), 0u);

  // Handles are never handed out twice, and a freed one is unknown everywhere.
  std::wstring path = Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Rate, 100);
  Handle first = m_Mixer.StreamCreateFile(path, 0);
  EXPECT_TRUE(m_Mixer.StreamFree(first));
  Handle second = m_Mixer.StreamCreateFile(path, 0);
  EXPECT_GT(second, first);
  EXPECT_FALSE(m_Mixer.StreamFree(first));
  EXPECT_EQ(m_Mixer.ErrorGetCode(), ErrorHandle);
  EXPECT_FALSE(m_Mixer.ChannelPlay(first, true));
  EXPECT_EQ(m_Mixer.ChannelIsActive(first), ActiveStopped);
  EXPECT_EQ(m_Mixer.ChannelGetLength(first), 0u);
}

// A metadata list whose sub-chunk the decoder would loop on for minutes, as a "LIST" chunk or
// an "INFO" chunk on its own: the files open at once, those with samples play them all, in
// each byte order, whether the list comes before the samples, after them or where the decoder
// has to search for it, and one without samples fails as a file it does not know.
TEST_F(AudioMixerTest, ADamagedMetadataListNeitherStallsNorSilencesAWaveFile) {
  const auto u32 = [](std::uint32_t v, bool big) {
    std::string bytes(reinterpret_cast<char*>(&v), 4);
    if (big) std::reverse(bytes.begin(), bytes.end());
    return bytes;
  };
  const auto u16 = [](std::uint16_t v, bool big) {
    std::string bytes(reinterpret_cast<char*>(&v), 2);
    if (big) std::reverse(bytes.begin(), bytes.end());
    return bytes;
  };
  const std::uint32_t frames = 1000;
  for (const bool big : {false, true}) {
    const std::string format = "fmt " + u32(16, big) + u16(1, big) + u16(1, big) + u32(Rate, big) +
                               u32(Rate * 2, big) + u16(2, big) + u16(16, big);
    const std::string items = u32(12, big) + u32(0xFF000001, big) + u32(0xFFFFFFF7, big) + u32(~0u, big);
    const std::string list = "LIST" + items, info = "INFO" + items;
    std::string samples = "data" + u32(frames * 2, big);
    for (std::uint32_t i = 0; i < frames; ++i) samples += u16(static_cast<std::uint16_t>(i * 7), big);
    const std::string head = big ? "RIFX" : "RIFF";
    // A "fact" chunk too short for its count makes the decoder search for the next chunk.
    const std::string shortFact = "fact" + u32(0, big) + u32(64, big);
    for (const std::string& body : {format + list + samples, format + samples + list, format + list,
                                    format + shortFact + list + samples, format + info + samples,
                                    format + samples + info}) {
      const std::string bytes = head + u32(static_cast<std::uint32_t>(4 + body.size()), big) + "WAVE" + body;
      std::ofstream(m_Dir + "/listed.wav", std::ios::binary) << bytes;
      const bool playable = body.find("data") != std::string::npos;
      const Handle file = m_Mixer.StreamCreateFile(Utf8ToWide(m_Dir + "/listed.wav"), 0);
      auto shared = std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
      const Handle memory = m_Mixer.StreamCreateMemory(shared, 0, shared->size(), 0);
      for (const Handle h : {file, memory}) {
        EXPECT_EQ(h != 0, playable) << big << " " << body.size();
        if (h != 0) {
          EXPECT_EQ(m_Mixer.ChannelGetLength(h), frames * 2) << big;
        }
      }
      if (!playable) {
        EXPECT_EQ(m_Mixer.ErrorGetCode(), ErrorFileFormat);
      }
    }
  }
}

// Plays a fifth of a second through mixer and answers how long that took.
std::chrono::steady_clock::duration PlayToTheEnd(CAudioMixer& mixer, const std::wstring& path) {
  Handle h = mixer.StreamCreateFile(path, 0);
  auto start = std::chrono::steady_clock::now();
  mixer.ChannelPlay(h, true);
  while (mixer.ChannelIsActive(h) == ActivePlaying &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(mixer.ChannelIsActive(h), ActiveStopped);
  return std::chrono::steady_clock::now() - start;
}

TEST_F(AudioMixerTest, NullOutputPlaysInRealTime) {
  setenv("TARN_AUDIO_OUTPUT", "null", 1);
  CAudioMixer mixer(OutputKind::Auto);
  ASSERT_TRUE(mixer.Init(1, Rate, 0));
  EXPECT_FALSE(mixer.HasDevice());
  std::wstring path = Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Rate, Rate / 5);
  EXPECT_GE(PlayToTheEnd(mixer, path), std::chrono::milliseconds(190));
}

// A headless run steps its clock one frame at a time, as fast as it can: its sounds keep to that
// clock, not to real time, so that they end at the same frame in every run.
TEST_F(AudioMixerTest, NullOutputKeepsToASteppedProcessClock) {
  CManualClock clock(5000.0);
  SetProcessClock(&clock);
  struct Restore {
    ~Restore() { SetProcessClock(nullptr); }
  } restore;
  CAudioMixer mixer(OutputKind::Null);
  ASSERT_TRUE(mixer.Init(1, Rate, 0));
  Handle h = mixer.StreamCreateFile(Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Rate, Rate / 5), 0);
  ASSERT_TRUE(mixer.ChannelPlay(h, true));
  clock.Advance(150.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // longer than the sound, in real time
  EXPECT_EQ(mixer.ChannelIsActive(h), ActivePlaying);
  EXPECT_EQ(mixer.ChannelGetPosition(h), std::uint64_t{Rate * 150 / 1000} * 2 * 2);
  clock.Advance(60.0);
  EXPECT_EQ(mixer.ChannelIsActive(h), ActiveStopped);
}

TEST_F(AudioMixerTest, DeviceOutputPullsTheMix) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent driver: never a real device
  unsetenv("TARN_AUDIO_OUTPUT");
  CAudioMixer mixer(OutputKind::Auto);
  ASSERT_TRUE(mixer.Init(1, Rate, 0));
  EXPECT_TRUE(mixer.HasDevice());
  std::wstring path = Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, Rate, Rate / 5);
  EXPECT_GE(PlayToTheEnd(mixer, path), std::chrono::milliseconds(150));
  EXPECT_TRUE(mixer.Free());
}

}  // namespace
}  // namespace tarn::platform::audio
