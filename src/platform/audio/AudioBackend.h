#pragma once
// The operations the sound code plays through: stereo output, streams decoded from a
// file or from shared bytes, their attributes and their play state. Every failed call
// answers 0 / false and leaves the reason for ErrorGetCode.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarn::platform::audio {

using Handle = std::uint32_t;  // 0 names no stream; handles are never reused
using SharedBytes = std::shared_ptr<const std::vector<unsigned char>>;

// Stream and channel flags.
constexpr std::uint32_t FlagLoop = 4;
constexpr std::uint32_t FlagUnicode = 0x80000000u;

// ChannelIsActive answers.
constexpr std::uint32_t ActiveStopped = 0;
constexpr std::uint32_t ActivePlaying = 1;
constexpr std::uint32_t ActivePaused = 3;

// ErrorGetCode answers.
enum ErrorCode : int {
  ErrorOk = 0,
  ErrorFileOpen = 2,
  ErrorHandle = 5,
  ErrorNotAvailable = 37,
  ErrorFileFormat = 41,
  ErrorIllegalParam = 20,
};

struct ChannelInfo {
  std::uint32_t freq = 0;   // sample rate of the data, Hz
  std::uint32_t chans = 0;  // channels of the data
  std::uint32_t flags = 0;
};

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;

  virtual bool Init(int device, std::uint32_t freq, std::uint32_t flags) = 0;
  virtual bool Stop() = 0;
  virtual bool Free() = 0;

  virtual Handle StreamCreateFile(const std::wstring& path, std::uint32_t flags) = 0;
  // The stream keeps its own reference to the bytes, so they outlive it.
  virtual Handle StreamCreateMemory(SharedBytes data, std::uint64_t offset, std::uint64_t length,
                                    std::uint32_t flags) = 0;
  virtual bool StreamFree(Handle stream) = 0;
  virtual int ErrorGetCode() = 0;

  virtual bool ChannelGetInfo(Handle channel, ChannelInfo* info) = 0;
  // Length of the decoded data in bytes of 16-bit samples over all channels.
  virtual std::uint64_t ChannelGetLength(Handle channel) = 0;
  virtual std::uint64_t ChannelGetPosition(Handle channel) = 0;
  virtual double ChannelBytes2Seconds(Handle channel, std::uint64_t bytes) = 0;

  // frequency 0 = the data's own rate, -1 = unchanged; volume 0..100 (-1 unchanged);
  // pan -100..100 (-101 unchanged). Out-of-range values are clamped.
  virtual bool ChannelSetAttributes(Handle channel, int frequency, int volume, int pan) = 0;
  virtual bool ChannelGetAttributes(Handle channel, std::uint32_t* frequency, std::uint32_t* volume,
                                    int* pan) = 0;
  virtual bool ChannelSetFlags(Handle channel, std::uint32_t flags) = 0;

  virtual bool ChannelPlay(Handle channel, bool restart) = 0;
  virtual bool ChannelPause(Handle channel) = 0;
  virtual bool ChannelStop(Handle channel) = 0;
  virtual std::uint32_t ChannelIsActive(Handle channel) = 0;
};

}  // namespace tarn::platform::audio
