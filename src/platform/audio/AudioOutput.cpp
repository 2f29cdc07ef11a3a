/*
 * Provides the three outputs that can pull the mixer's buffer. The device output hands Render to
 * SDL's audio callback. The null output runs its own thread, which renders in step with the steady
 * clock and drops the samples. The clocked output renders only when the mixer calls CatchUp, as
 * far as an IClock has moved. Each output keeps a reference to the mixer, so it must be destroyed
 * before the mixer.
 */
#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/LogSink.h"
#include "platform/audio/AudioMixer.h"

namespace tarn::platform::audio {
namespace {

constexpr int DeviceBufferFrames = 1024;
// Both the null and the clocked outputs render at most this many frames per Render call, which
// sets the size of their scratch buffers.
constexpr std::size_t NullChunkFrames = 1024;

class CDeviceOutput final : public IAudioOutput {
 public:
  explicit CDeviceOutput(SDL_AudioDeviceID device) : m_Device(device) {}
  // Closing the device stops the callback before the subsystem reference taken in OpenDeviceOutput
  // is released.
  ~CDeviceOutput() override {
    SDL_CloseAudioDevice(m_Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool IsDevice() const override { return true; }

 private:
  SDL_AudioDeviceID m_Device;
};

void DeviceCallback(void* user, Uint8* stream, int bytes) {
  // SDL gives the buffer in bytes, and one frame is two floats, so 8192 bytes is 1024 frames.
  static_cast<CAudioMixer*>(user)->Render(reinterpret_cast<float*>(stream),
                                          static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

class CNullOutput final : public IAudioOutput {
 public:
  CNullOutput(CAudioMixer& mixer, std::uint32_t rate)
      : m_Mixer(mixer), m_Rate(rate), m_Thread([this] { Run(); }) {}
  // The flag is set under the lock so that Run's wait cannot miss it; join then waits for any
  // Render in progress to finish.
  ~CNullOutput() override {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Quit = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
  }
  bool IsDevice() const override { return false; }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    std::vector<float> scratch(NullChunkFrames * 2);
    const Clock::time_point start = Clock::now();
    std::uint64_t rendered = 0;
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_Quit; })) {
      const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      const auto due = static_cast<std::uint64_t>(elapsed * m_Rate);
      while (rendered < due) {
        // For example, after 0.5 s at 44100 Hz, due is 22050: this gives 21 chunks of 1024 frames
        // and one of 546.
        std::size_t frames = std::min<std::uint64_t>(due - rendered, NullChunkFrames);
        m_Mixer.Render(scratch.data(), frames);
        rendered += frames;
      }
    }
  }

  CAudioMixer& m_Mixer;
  std::uint32_t m_Rate;
  std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_Quit = false;
  std::thread m_Thread;
};

// A stepped clock moves only from frame to frame: mixed in its time, a sound ends after as many
// frames in every run, however fast the frames go by.
class CClockedOutput final : public IAudioOutput {
 public:
  CClockedOutput(CAudioMixer& mixer, std::uint32_t rate, const IClock& clock)
      : m_Mixer(mixer), m_Rate(rate), m_Clock(clock), m_Start(clock.Milliseconds()), m_Scratch(NullChunkFrames * 2) {}
  bool IsDevice() const override { return false; }
  void CatchUp() override {
    // Serialises callers so that the same frames are not rendered twice.
    std::lock_guard<std::mutex> lock(m_Lock);
    const double elapsed = m_Clock.Milliseconds() - m_Start;
    // Nothing is due until the clock moves past the opening time; the negated test also rejects
    // NaN.
    if (!(elapsed > 0.0)) return;
    // For example, 250 ms at 48000 Hz makes 12000 frames due.
    const auto due = static_cast<std::uint64_t>(elapsed * m_Rate / 1000.0);
    while (m_Rendered < due) {
      const std::size_t frames = std::min<std::uint64_t>(due - m_Rendered, NullChunkFrames);
      m_Mixer.Render(m_Scratch.data(), frames);
      m_Rendered += frames;
    }
  }

 private:
  CAudioMixer& m_Mixer;
  std::uint32_t m_Rate;
  const IClock& m_Clock;
  double m_Start;
  std::mutex m_Lock;
  std::uint64_t m_Rendered = 0;
  std::vector<float> m_Scratch;
};

}  // namespace

std::unique_ptr<IAudioOutput> OpenDeviceOutput(CAudioMixer& mixer, std::uint32_t rate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log(LogChannel::Core, Warning, std::string("Audio: no audio system (") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate);
  // With allowed changes set to 0, SDL converts from this format when the device differs, so the
  // callback always receives stereo floats at rate.
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = DeviceBufferFrames;
  want.callback = DeviceCallback;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    Log(LogChannel::Core, Warning, std::string("Audio: cannot open an audio device (") + SDL_GetError() + ")");
    // Balances the init above, so a failed open leaves the subsystem count as it was.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Unpausing starts the callback, and mixing begins from here.
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<CDeviceOutput>(device);
}

std::unique_ptr<IAudioOutput> OpenNullOutput(CAudioMixer& mixer, std::uint32_t rate) {
  return std::make_unique<CNullOutput>(mixer, rate);
}

std::unique_ptr<IAudioOutput> OpenClockedOutput(CAudioMixer& mixer, std::uint32_t rate, const IClock& clock) {
  return std::make_unique<CClockedOutput>(mixer, rate, clock);
}

}  // namespace tarn::platform::audio
