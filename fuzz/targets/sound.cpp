// Sound files (WAV, OGG Vorbis, FLAC and whatever else the decoder knows), read as the game
// reads them: a stream over the file, as a sound played one at a time has, and a stream over
// the bytes in memory, as every other sound has. What opens plays through the mixer, which
// gives samples in -1..1 whatever the file holds.
#include <cmath>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/audio/AudioMixer.h"

namespace {

namespace audio = tarn::platform::audio;

audio::CAudioMixer& Mixer() {
  static audio::CAudioMixer* const mixer = [] {
    auto* made = new audio::CAudioMixer(audio::OutputKind::Manual);  // lives until the process ends
    made->Init(1, audio::CAudioMixer::DefaultRate, 0);
    return made;
  }();
  return *mixer;
}

// Plays the stream for a few buffers, at a speed the first byte of the input picks.
void Play(audio::Handle stream, std::uint8_t speed) {
  audio::CAudioMixer& mixer = Mixer();
  audio::ChannelInfo info;
  if (!mixer.ChannelGetInfo(stream, &info)) return;
  mixer.ChannelBytes2Seconds(stream, mixer.ChannelGetLength(stream));
  mixer.ChannelSetAttributes(stream, static_cast<int>(info.freq / 4 * (1 + speed % 8)), 100, speed % 3 * 100 - 100);
  mixer.ChannelPlay(stream, true);
  float mix[2 * 1024];
  for (int buffer = 0; buffer < 4 && mixer.ChannelIsActive(stream) == audio::ActivePlaying; ++buffer) {
    mixer.Render(mix, 1024);
    for (const float sample : mix) TARN_FUZZ_CHECK(std::isfinite(sample) && std::fabs(sample) <= 1.0f);
  }
  mixer.ChannelGetPosition(stream);
  mixer.StreamFree(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tarn::fuzz::WriteFile("sound.bin", data, size);
  if (const audio::Handle file = Mixer().StreamCreateFile(L"sound.bin", audio::FlagUnicode)) {
    audio::ChannelInfo info;
    Mixer().ChannelGetInfo(file, &info);
    Mixer().StreamFree(file);
  }
  auto bytes = std::make_shared<const std::vector<unsigned char>>(data, data + size);
  if (const audio::Handle memory = Mixer().StreamCreateMemory(bytes, 0, size, 0)) Play(memory, data[0]);
  return 0;
}
