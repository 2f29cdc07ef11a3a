/*
 * Forwards every audio call to the back end it owns, or answers a neutral value when none is
 * loaded: false, handle 0, error code 0, length and position 0, 0.0 seconds, or ActiveStopped. The
 * owned back end is the only state, so Load and Unload decide whether any other call reaches real
 * audio. The boolean calls use && so the pointer is never dereferenced while it is null.
 */
#include "sound/AudioLibrary.h"

#include "platform/audio/AudioMixer.h"

namespace tarn::sound {

using platform::audio::ChannelInfo;
using platform::audio::SharedBytes;

// The default back end is a fresh CAudioMixer, built anew on each call.
void CAudioLibrary::Load() { Load(std::make_unique<platform::audio::CAudioMixer>()); }

void CAudioLibrary::Load(std::unique_ptr<platform::audio::IAudioBackend> backend) {
  // Move assignment destroys whatever back end was held before; a null argument leaves the library
  // unloaded, and every later call takes its fallback.
  m_Backend = std::move(backend);
}

bool CAudioLibrary::Init(int device, std::uint32_t freq, std::uint32_t flags) {
  return m_Backend && m_Backend->Init(device, freq, flags);
}

bool CAudioLibrary::Stop() { return m_Backend && m_Backend->Stop(); }

bool CAudioLibrary::Free() { return m_Backend && m_Backend->Free(); }

CAudioLibrary::Handle CAudioLibrary::StreamCreateFile(const std::wstring& path,
                                                      std::uint32_t flags) {
  // Handle 0 stands for no stream when nothing is loaded.
  return m_Backend ? m_Backend->StreamCreateFile(path, flags) : 0;
}

CAudioLibrary::Handle CAudioLibrary::StreamCreateMemory(SharedBytes data, std::uint64_t offset,
                                                        std::uint64_t length, std::uint32_t flags) {
  return m_Backend ? m_Backend->StreamCreateMemory(std::move(data), offset, length, flags) : 0;
}

bool CAudioLibrary::StreamFree(Handle stream) { return m_Backend && m_Backend->StreamFree(stream); }

int CAudioLibrary::ErrorGetCode() { return m_Backend ? m_Backend->ErrorGetCode() : 0; }

bool CAudioLibrary::ChannelGetInfo(Handle channel, ChannelInfo* info) {
  return m_Backend && m_Backend->ChannelGetInfo(channel, info);
}

double CAudioLibrary::ChannelBytes2Seconds(Handle channel, std::uint64_t bytes) {
  return m_Backend ? m_Backend->ChannelBytes2Seconds(channel, bytes) : 0.0;
}

std::uint64_t CAudioLibrary::ChannelGetLength(Handle channel) {
  return m_Backend ? m_Backend->ChannelGetLength(channel) : 0;
}

std::uint64_t CAudioLibrary::ChannelGetPosition(Handle channel) {
  return m_Backend ? m_Backend->ChannelGetPosition(channel) : 0;
}

bool CAudioLibrary::ChannelStop(Handle channel) {
  return m_Backend && m_Backend->ChannelStop(channel);
}

bool CAudioLibrary::ChannelGetAttributes(Handle channel, std::uint32_t* frequency,
                                         std::uint32_t* volume, int* pan) {
  return m_Backend && m_Backend->ChannelGetAttributes(channel, frequency, volume, pan);
}

bool CAudioLibrary::ChannelSetAttributes(Handle channel, int frequency, int volume, int pan) {
  return m_Backend && m_Backend->ChannelSetAttributes(channel, frequency, volume, pan);
}

bool CAudioLibrary::ChannelSetFlags(Handle channel, std::uint32_t flags) {
  return m_Backend && m_Backend->ChannelSetFlags(channel, flags);
}

bool CAudioLibrary::ChannelPlay(Handle channel, bool restart) {
  return m_Backend && m_Backend->ChannelPlay(channel, restart);
}

bool CAudioLibrary::ChannelPause(Handle channel) {
  return m_Backend && m_Backend->ChannelPause(channel);
}

std::uint32_t CAudioLibrary::ChannelIsActive(Handle channel) {
  // Without a back end every channel reports ActiveStopped, so code polling for a channel to end
  // does not wait forever.
  return m_Backend ? m_Backend->ChannelIsActive(channel) : platform::audio::ActiveStopped;
}

}  // namespace tarn::sound
