/*
 * Mixes any number of decoded streams, each a CMixChannel keyed by a handle, into one stereo float
 * buffer, and owns the output that pulls that buffer. Init picks the output. Calls from the game
 * create, steer and free channels under m_Lock, and Render sums the playing channels under the
 * same lock, on whatever thread the output uses. Calls that read or change playback first let a
 * clock-driven output mix what is due, outside the lock. Failures set m_Error, which ErrorGetCode
 * reports.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/LogSink.h"
#include "platform/Switches.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MixChannel.h"

namespace tarn::platform::audio {
namespace {

// Requested rates outside this range make Init fall back to DefaultRate.
constexpr std::uint32_t MinOutputRate = 8000;
constexpr std::uint32_t MaxOutputRate = 192000;

std::atomic<bool> g_DeviceWanted{true};

// The switch forces the null output even while the flag asks for the device.
bool DeviceWanted() { return g_DeviceWanted.load() && !SwitchIs(Switch::AudioOutput, "null"); }

}  // namespace

void SetDeviceOutputWanted(bool wanted) { g_DeviceWanted = wanted; }

CAudioMixer::CAudioMixer(OutputKind kind) : m_Kind(kind) {}

CAudioMixer::~CAudioMixer() { Free(); }

void CAudioMixer::Render(float* out, std::size_t frames) {
  // Zeroed first because each channel adds into out rather than writing it.
  std::fill(out, out + frames * 2, 0.0f);
  if (frames == 0) return;
  {
    // Held while mixing so that no channel is freed or changed halfway through a buffer.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& [handle, channel] : m_Channels) {
      if (channel->GetState() == ActivePlaying) channel->MixInto(out, frames, m_OutputRate);
    }
  }
  // Summed channels can pass full scale: two channels at 0.8 give 1.6, which is held here to 1.0.
  for (std::size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool CAudioMixer::HasDevice() const { return m_Output && m_Output->IsDevice(); }

bool CAudioMixer::Init(int, std::uint32_t freq, std::uint32_t) {
  // A second Init while an output is open fails with ErrorIllegalParam and keeps the first output.
  if (m_Output) return Fail(ErrorIllegalParam);
  // For example, freq 4000 or 0 gives DefaultRate; any output opened below uses this rate.
  m_OutputRate = freq >= MinOutputRate && freq <= MaxOutputRate ? freq : DefaultRate;
  // Manual mixers open no output at all, so HasDevice is false and only Render mixes.
  if (m_Kind == OutputKind::Manual) return true;
  if (m_Kind == OutputKind::Auto && DeviceWanted())
    m_Output = OpenDeviceOutput(*this, m_OutputRate);
  // Reached by Null always, and by Auto when the device is unwanted or fails to open; only Auto
  // logs the fallback.
  if (!m_Output) {
    if (m_Kind == OutputKind::Auto)
      Log(LogChannel::Core, Info, "Audio: playing without sound output");
    m_Output = HasProcessClock() ? OpenClockedOutput(*this, m_OutputRate, SteadyClock())
                                 : OpenNullOutput(*this, m_OutputRate);
  }
  return true;
}

void CAudioMixer::CatchUp() {
  if (m_Output) m_Output->CatchUp();
}

bool CAudioMixer::Stop() {
  // Channels survive Stop; only the output goes, so a later Init can open a new one.
  CloseOutput();
  return true;
}

bool CAudioMixer::Free() {
  // The output is closed first so that no render runs while the channels are taken. The swap moves
  // the channels out under the lock, and they are destroyed outside it when the local map leaves
  // scope.
  CloseOutput();
  std::map<Handle, std::unique_ptr<CMixChannel>> channels;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    channels.swap(m_Channels);
  }
  return true;
}

void CAudioMixer::CloseOutput() {
  // Not under m_Lock: the output's thread takes it to render.
  m_Output.reset();
}

Handle CAudioMixer::StreamCreateFile(const std::wstring& path, std::uint32_t flags) {
  int error = ErrorOk;
  auto decoder = CDecoder::OpenFile(path, &error);
  if (!decoder) {
    Fail(error);
    return 0;
  }
  return Add(std::make_unique<CMixChannel>(std::move(decoder), flags & FlagLoop));
}

Handle CAudioMixer::StreamCreateMemory(SharedBytes data, std::uint64_t offset, std::uint64_t length,
                                       std::uint32_t flags) {
  int error = ErrorOk;
  auto decoder = CDecoder::OpenMemory(std::move(data), offset, length, &error);
  if (!decoder) {
    Fail(error);
    return 0;
  }
  return Add(std::make_unique<CMixChannel>(std::move(decoder), flags & FlagLoop));
}

Handle CAudioMixer::Add(std::unique_ptr<CMixChannel> channel) {
  std::lock_guard<std::mutex> lock(m_Lock);
  // Handles count up from 1 and are never reused. Once the counter reaches UINT32_MAX, every later
  // Add fails, and 0 is the failure result.
  if (m_LastHandle == UINT32_MAX) {
    Fail(ErrorNotAvailable);
    return 0;
  }
  Handle handle = ++m_LastHandle;
  m_Channels.emplace(handle, std::move(channel));
  // A successful call clears any earlier error code.
  m_Error = ErrorOk;
  return handle;
}

bool CAudioMixer::StreamFree(Handle stream) {
  CatchUp();
  // Declared before the lock, so the channel is destroyed only after the lock is released.
  std::unique_ptr<CMixChannel> gone;
  std::lock_guard<std::mutex> lock(m_Lock);
  auto it = m_Channels.find(stream);
  if (it == m_Channels.end()) return Fail(ErrorHandle);
  gone = std::move(it->second);
  m_Channels.erase(it);
  m_Error = ErrorOk;
  return true;
}

CMixChannel* CAudioMixer::Find(Handle handle) {
  auto it = m_Channels.find(handle);
  if (it == m_Channels.end()) {
    Fail(ErrorHandle);
    return nullptr;
  }
  m_Error = ErrorOk;
  return it->second.get();
}

// Always false, so that callers can write return Fail(...).
bool CAudioMixer::Fail(int error) {
  m_Error = error;
  return false;
}

bool CAudioMixer::ChannelGetInfo(Handle channel, ChannelInfo* info) {
  // No CatchUp here or in the length and conversion calls: their results do not depend on how far
  // playback has gone.
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  if (!c || !info) return false;
  *info = c->GetInfo();
  return true;
}

std::uint64_t CAudioMixer::ChannelGetLength(Handle channel) {
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  return c ? c->GetLengthBytes() : 0;
}

std::uint64_t CAudioMixer::ChannelGetPosition(Handle channel) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  return c ? c->GetPositionBytes() : 0;
}

double CAudioMixer::ChannelBytes2Seconds(Handle channel, std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  return c ? c->BytesToSeconds(bytes) : 0.0;
}

bool CAudioMixer::ChannelSetAttributes(Handle channel, int frequency, int volume, int pan) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  if (c) c->SetAttributes(frequency, volume, pan);
  return c != nullptr;
}

bool CAudioMixer::ChannelGetAttributes(Handle channel, std::uint32_t* frequency,
                                       std::uint32_t* volume, int* pan) {
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  if (!c) return false;
  if (frequency) *frequency = c->GetFrequency();
  if (volume) *volume = c->GetVolume();
  if (pan) *pan = c->GetPan();
  return true;
}

bool CAudioMixer::ChannelSetFlags(Handle channel, std::uint32_t flags) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  // Only the loop bit is kept; all other flags are dropped.
  if (c) c->SetFlags(flags & FlagLoop);
  return c != nullptr;
}

bool CAudioMixer::ChannelPlay(Handle channel, bool restart) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  if (c) c->Play(restart);
  return c != nullptr;
}

bool CAudioMixer::ChannelPause(Handle channel) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  if (!c) return false;
  // When the channel refuses to pause, the error becomes ErrorNotAvailable and Fail's false is the
  // result.
  return c->Pause() || Fail(ErrorNotAvailable);
}

bool CAudioMixer::ChannelStop(Handle channel) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  if (c) c->Stop();
  return c != nullptr;
}

std::uint32_t CAudioMixer::ChannelIsActive(Handle channel) {
  CatchUp();
  std::lock_guard<std::mutex> lock(m_Lock);
  CMixChannel* c = Find(channel);
  // An unknown handle reads as stopped, with ErrorHandle set by Find.
  return c ? c->GetState() : ActiveStopped;
}

}  // namespace tarn::platform::audio
