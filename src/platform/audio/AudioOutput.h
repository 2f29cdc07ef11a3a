#pragma once
// What pulls the mix: the SDL2 audio device or a thread that discards it in real time.
#include <cstdint>
#include <memory>

namespace tarn::platform::audio {

class CAudioMixer;

class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  virtual bool IsDevice() const = 0;
};

// Opens the default SDL2 audio device (stereo floats at rate); null when there is none.
std::unique_ptr<IAudioOutput> OpenDeviceOutput(CAudioMixer& mixer, std::uint32_t rate);
// A thread that renders the mix as fast as a device at rate would, and drops it.
std::unique_ptr<IAudioOutput> OpenNullOutput(CAudioMixer& mixer, std::uint32_t rate);

}  // namespace tarn::platform::audio
