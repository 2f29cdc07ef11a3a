#pragma once
// A back end that plays nothing and records what the sound code asked of it. Its record
// outlives it, so tests can look at what the manager did up to its destruction.
#include <map>
#include <memory>

#include "platform/audio/AudioBackend.h"

namespace tarn::sound::test {

using platform::audio::Handle;

struct FakeStream {
  std::uint32_t rate = 0;
  bool memory = false;
  int frequency = 0;  // as last set: 0 = the data's own rate
  int volume = 100;
  int pan = 0;
  std::uint32_t flags = 0;
  std::uint32_t state = platform::audio::ActiveStopped;
  int restarts = 0;
  int stops = 0;
  int frees = 0;
};

struct FakeAudio {
  std::map<Handle, FakeStream> streams;
  Handle last = 0;
  std::uint32_t rate = 22050;  // rate of the streams made next; each lasts one second
  bool failStreams = false;
  int creates = 0;

  FakeStream& Stream(Handle h) { return streams.at(h); }
  // The play of a stream comes to its end.
  void End(Handle h) { Stream(h).state = platform::audio::ActiveStopped; }
};

class CFakeAudioBackend final : public platform::audio::IAudioBackend {
 public:
  explicit CFakeAudioBackend(std::shared_ptr<FakeAudio> audio) : m_Audio(std::move(audio)) {}

  bool Init(int, std::uint32_t, std::uint32_t) override { return true; }
  bool Stop() override { return true; }
  bool Free() override { return true; }
  Handle StreamCreateFile(const std::wstring&, std::uint32_t) override { return Create(false); }
  Handle StreamCreateMemory(platform::audio::SharedBytes, std::uint64_t, std::uint64_t,
                            std::uint32_t) override {
    return Create(true);
  }
  bool StreamFree(Handle h) override {
    auto it = m_Audio->streams.find(h);
    if (it == m_Audio->streams.end()) return false;
    return ++it->second.frees == 1;  // a second free shows up as frees 2
  }
  int ErrorGetCode() override { return 0; }
  bool ChannelGetInfo(Handle h, platform::audio::ChannelInfo* info) override {
    FakeStream* s = Find(h);
    if (s) *info = {s->rate, 2, s->flags};
    return s != nullptr;
  }
  std::uint64_t ChannelGetLength(Handle h) override {
    FakeStream* s = Find(h);
    return s ? s->rate * 4ull : 0;
  }
  std::uint64_t ChannelGetPosition(Handle) override { return 0; }
  double ChannelBytes2Seconds(Handle h, std::uint64_t bytes) override {
    FakeStream* s = Find(h);
    return s ? static_cast<double>(bytes) / 4.0 / s->rate : 0.0;
  }
  bool ChannelSetAttributes(Handle h, int frequency, int volume, int pan) override {
    FakeStream* s = Find(h);
    if (!s) return false;
    s->frequency = frequency;
    s->volume = volume;
    s->pan = pan;
    return true;
  }
  bool ChannelGetAttributes(Handle h, std::uint32_t* frequency, std::uint32_t*, int*) override {
    FakeStream* s = Find(h);
    if (s && frequency) *frequency = s->frequency ? s->frequency : s->rate;
    return s != nullptr;
  }
  bool ChannelSetFlags(Handle h, std::uint32_t flags) override {
    FakeStream* s = Find(h);
    if (s) s->flags = flags;
    return s != nullptr;
  }
  bool ChannelPlay(Handle h, bool restart) override {
    FakeStream* s = Find(h);
    if (!s) return false;
    s->restarts += restart ? 1 : 0;
    s->state = platform::audio::ActivePlaying;
    return true;
  }
  bool ChannelPause(Handle h) override {
    FakeStream* s = Find(h);
    if (s && s->state == platform::audio::ActivePlaying) s->state = platform::audio::ActivePaused;
    return s != nullptr;
  }
  bool ChannelStop(Handle h) override {
    FakeStream* s = Find(h);
    if (!s) return false;
    ++s->stops;
    s->state = platform::audio::ActiveStopped;
    return true;
  }
  std::uint32_t ChannelIsActive(Handle h) override {
    FakeStream* s = Find(h);
    return s ? s->state : platform::audio::ActiveStopped;
  }

 private:
  Handle Create(bool memory) {
    ++m_Audio->creates;
    if (m_Audio->failStreams) return 0;
    Handle h = ++m_Audio->last;
    m_Audio->streams[h].rate = m_Audio->rate;
    m_Audio->streams[h].memory = memory;
    return h;
  }
  // A stream that exists and has not been freed.
  FakeStream* Find(Handle h) {
    auto it = m_Audio->streams.find(h);
    return it == m_Audio->streams.end() || it->second.frees > 0 ? nullptr : &it->second;
  }

  std::shared_ptr<FakeAudio> m_Audio;
};

}  // namespace tarn::sound::test
