#pragma once
// Our own mixer: any number of decoded streams, each resampled to the output rate
// (linear interpolation, so a changed frequency changes pitch and speed alike), with
// volume and pan, summed into one stereo float buffer. The output that pulls the mix
// is an SDL2 device, or, when none can be opened, a null output that mixes and
// discards in real time so that playback still advances and ends as it would with a
// device; in the time of the process clock instead, when a stepped clock stands in for
// the steady one (a headless run), so that a sound lasts as many frames in every run.
// The manual output mixes only when Render is called (tests, benchmarks).
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "platform/audio/AudioBackend.h"

namespace tarn::platform::audio {

class IAudioOutput;
class CMixChannel;

enum class OutputKind {
  Auto,    // the SDL2 device when wanted and one opens, else the null output
  Null,    // no device: mixes and discards in real time
  Manual,  // no device and no thread: Render mixes by hand
};

// Whether mixers of OutputKind::Auto open the audio device (the default) or the null output;
// chosen at start-up with the other services (platform/Services.h). TARN_AUDIO_OUTPUT=null
// asks for the null output too.
void SetDeviceOutputWanted(bool wanted);

class CAudioMixer final : public IAudioBackend {
 public:
  static constexpr std::uint32_t DefaultRate = 44100;

  explicit CAudioMixer(OutputKind kind = OutputKind::Auto);
  ~CAudioMixer() override;
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  // Mixes the next frames of every playing stream into out, as left/right pairs in
  // -1..1. The outputs call it from their thread; with the manual output the caller does.
  void Render(float* out, std::size_t frames);
  // True while the mix reaches an audio device.
  bool HasDevice() const;

  bool Init(int device, std::uint32_t freq, std::uint32_t flags) override;
  bool Stop() override;
  bool Free() override;

  Handle StreamCreateFile(const std::wstring& path, std::uint32_t flags) override;
  Handle StreamCreateMemory(SharedBytes data, std::uint64_t offset, std::uint64_t length,
                            std::uint32_t flags) override;
  bool StreamFree(Handle stream) override;
  int ErrorGetCode() override { return m_Error.load(); }

  bool ChannelGetInfo(Handle channel, ChannelInfo* info) override;
  std::uint64_t ChannelGetLength(Handle channel) override;
  std::uint64_t ChannelGetPosition(Handle channel) override;
  double ChannelBytes2Seconds(Handle channel, std::uint64_t bytes) override;

  bool ChannelSetAttributes(Handle channel, int frequency, int volume, int pan) override;
  bool ChannelGetAttributes(Handle channel, std::uint32_t* frequency, std::uint32_t* volume,
                            int* pan) override;
  bool ChannelSetFlags(Handle channel, std::uint32_t flags) override;

  bool ChannelPlay(Handle channel, bool restart) override;
  bool ChannelPause(Handle channel) override;
  bool ChannelStop(Handle channel) override;
  std::uint32_t ChannelIsActive(Handle channel) override;

 private:
  Handle Add(std::unique_ptr<CMixChannel> channel);
  // The channel of a handle, or null with ErrorHandle; the lock must be held.
  CMixChannel* Find(Handle handle);
  bool Fail(int error);
  void CloseOutput();
  // Before a channel's state is read or changed: an output that mixes only when asked mixes
  // what is due by now. Not under m_Lock: rendering takes it.
  void CatchUp();

  OutputKind m_Kind;
  std::uint32_t m_OutputRate = DefaultRate;
  std::mutex m_Lock;
  std::map<Handle, std::unique_ptr<CMixChannel>> m_Channels;
  Handle m_LastHandle = 0;
  std::atomic<int> m_Error{ErrorOk};
  std::unique_ptr<IAudioOutput> m_Output;
};

}  // namespace tarn::platform::audio
