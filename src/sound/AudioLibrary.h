#pragma once
// The sound code's binding to the audio back end. Until a back end is loaded, and after
// it is unloaded, every call answers 0 (false, no handle, no length, inactive), so the
// game runs silently instead of failing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace tarn::sound {

class CAudioLibrary {
 public:
  using Handle = platform::audio::Handle;

  CAudioLibrary() = default;
  ~CAudioLibrary() = default;
  CAudioLibrary(const CAudioLibrary&) = delete;
  CAudioLibrary& operator=(const CAudioLibrary&) = delete;

  // Loads the default back end: our mixer on the system's audio device, or on the
  // null output when there is none.
  void Load();
  // Loads the given back end (null leaves the library unloaded).
  void Load(std::unique_ptr<platform::audio::IAudioBackend> backend);
  void Unload() { m_Backend.reset(); }
  bool IsLoaded() const { return m_Backend != nullptr; }
  platform::audio::IAudioBackend* GetBackend() const { return m_Backend.get(); }

  bool Init(int device, std::uint32_t freq, std::uint32_t flags);
  bool Stop();
  bool Free();
  Handle StreamCreateFile(const std::wstring& path, std::uint32_t flags);
  Handle StreamCreateMemory(platform::audio::SharedBytes data, std::uint64_t offset,
                            std::uint64_t length, std::uint32_t flags);
  bool StreamFree(Handle stream);
  int ErrorGetCode();
  bool ChannelGetInfo(Handle channel, platform::audio::ChannelInfo* info);
  double ChannelBytes2Seconds(Handle channel, std::uint64_t bytes);
  std::uint64_t ChannelGetLength(Handle channel);
  std::uint64_t ChannelGetPosition(Handle channel);
  bool ChannelStop(Handle channel);
  bool ChannelGetAttributes(Handle channel, std::uint32_t* frequency, std::uint32_t* volume,
                            int* pan);
  bool ChannelSetAttributes(Handle channel, int frequency, int volume, int pan);
  bool ChannelSetFlags(Handle channel, std::uint32_t flags);
  bool ChannelPlay(Handle channel, bool restart);
  bool ChannelPause(Handle channel);
  std::uint32_t ChannelIsActive(Handle channel);

 private:
  std::unique_ptr<platform::audio::IAudioBackend> m_Backend;
};

}  // namespace tarn::sound
