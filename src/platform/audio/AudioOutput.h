#pragma once
// What pulls the mix: the SDL2 audio device, a thread that discards it in real time, or the
// mixer's own calls, which discard what a stepped clock says is due.
#include <cstdint>
#include <memory>

namespace tarn::platform {
class IClock;
}

namespace tarn::platform::audio {

class CAudioMixer;

class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  virtual bool IsDevice() const = 0;
  // Mixes what is due by now, for an output without a thread of its own; the others mix on their own.
  virtual void CatchUp() {}
};

// Opens the default SDL2 audio device (stereo floats at rate); null when there is none.
std::unique_ptr<IAudioOutput> OpenDeviceOutput(CAudioMixer& mixer, std::uint32_t rate);
// A thread that renders the mix as fast as a device at rate would, and drops it.
std::unique_ptr<IAudioOutput> OpenNullOutput(CAudioMixer& mixer, std::uint32_t rate);
// No thread: CatchUp renders the mix as far as the clock has moved since the opening, and drops it.
std::unique_ptr<IAudioOutput> OpenClockedOutput(CAudioMixer& mixer, std::uint32_t rate, const IClock& clock);

}  // namespace tarn::platform::audio
