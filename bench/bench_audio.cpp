// Mixing cost of 32 in-memory streams at assorted speeds and pans with no output
// attached, and the cost of decoding one minute of OGG Vorbis.
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Decoder.h"

using namespace tarn::platform;
using namespace tarn::platform::audio;

namespace {

constexpr int Rate = 44100;
constexpr int Streams = 32;
constexpr int MixSeconds = 10;

std::string g_Dir;

// Writes a sine tone at amplitude 0.3 in which channel c sounds at pitch times c + 1, and returns
// its path; for example, stereo at pitch 220 gives 220 Hz on the left and 440 Hz on the right.
std::string WriteTone(const std::string& name, int format, int channels, int rate, double seconds,
                      double pitch) {
  std::string path = g_Dir + "/" + name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // Truncated to whole frames: 1.5 s at 22050 Hz gives 33075 frames.
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples[static_cast<std::size_t>(i) * channels + c] =
          0.3f * static_cast<float>(std::sin(2 * M_PI * pitch * (c + 1) * i / rate));
    }
  }
  // In pieces: the Vorbis encoder overflows its stack on very large writes.
  for (int done = 0; done < frames; done += 4096) {
    sf_writef_float(file, samples.data() + static_cast<std::size_t>(done) * channels,
                    std::min(4096, frames - done));
  }
  sf_close(file);
  return path;
}

// Loads the whole file into shared, unchangeable bytes, so the mixer reads streams from memory and
// disk reads stay out of the timing.
SharedBytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds of work per second of mixed audio.
double MixCost(int format, const char* extension) {
  CAudioMixer mixer(OutputKind::Manual);
  mixer.Init(1, Rate, 0);
  for (int i = 0; i < Streams; ++i) {
    // Streams 0, 3, 6 and so on are at half the output rate, so the mixer also converts rates.
    const int rate = i % 3 == 0 ? 22050 : Rate;
    const std::string name = "s" + std::to_string(i) + extension;
    SharedBytes bytes =
        ReadAll(WriteTone(name, format, 1 + i % 2, rate, 1.0 + i % 4, 220 + 20 * i));
    // Looping keeps even the one-second streams playing through all ten mixed seconds.
    Handle h = mixer.StreamCreateMemory(bytes, 0, bytes->size(), FlagLoop);
    const double speed = 0.5 + 0.05 * i;  // 0.5 .. 2.05
    // The playback frequency is the stream's rate times the speed; stream 10 plays at 1.0, at
    // 44100. The last two arguments step with i from 30 to 92 and from -100 to 86.
    mixer.ChannelSetAttributes(h, static_cast<int>(rate * speed), 30 + 2 * i, -100 + 6 * i);
    mixer.ChannelPlay(h, true);
  }
  std::vector<float> out(1024 * 2);
  const auto start = std::chrono::steady_clock::now();
  // Each call fills 1024 stereo frames; 431 calls cover the 441000 frames of ten seconds, ending
  // 344 frames over.
  for (int frames = 0; frames < Rate * MixSeconds; frames += 1024) mixer.Render(out.data(), 1024);
  return Seconds(start) * 1000.0 / MixSeconds;
}

double DecodeMinuteOfOgg() {
  const std::string path =
      WriteTone("minute.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, Rate, 60, 440);
  const auto start = std::chrono::steady_clock::now();
  int error = 0;
  auto decoder = CDecoder::OpenFile(Utf8ToWide(path), &error);
  std::vector<float> out(4096 * 2);
  std::uint64_t frames = 0;
  while (std::size_t got = decoder->ReadStereo(out.data(), 4096)) frames += got;
  const double ms = Seconds(start) * 1000.0;
  // Fewer than 59 seconds of frames means decoding stopped early; the time is still returned and
  // printed.
  if (frames < static_cast<std::uint64_t>(Rate) * 59) std::printf("decoded too few frames\n");
  return ms;
}

}  // namespace

int main() {
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/tarn-bench-audio-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  g_Dir = pattern;

  const double wav = MixCost(SF_FORMAT_WAV | SF_FORMAT_PCM_16, ".wav");
  std::printf("figure mix_32_wav_streams %.3f ms_per_audio_second\n", wav);
  // Milliseconds per second of audio, divided by 1000 ms and times 100; for example, 25 ms becomes
  // 2.5 percent of one core.
  std::printf("figure mix_32_wav_streams_core_share %.3f percent\n", wav / 10.0);
  const double ogg = MixCost(SF_FORMAT_OGG | SF_FORMAT_VORBIS, ".ogg");
  std::printf("figure mix_32_ogg_streams %.3f ms_per_audio_second\n", ogg);
  std::printf("figure mix_32_ogg_streams_core_share %.3f percent\n", ogg / 10.0);
  std::printf("figure decode_ogg_minute %.3f ms\n", DecodeMinuteOfOgg());

  // Removes the folder with every .wav and .ogg written into it.
  std::system(("rm -rf '" + g_Dir + "'").c_str());
  return 0;
}
