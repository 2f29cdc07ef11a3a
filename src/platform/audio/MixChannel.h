#pragma once
// One stream of the mixer: its decoder, play state and attributes, and the decoded
// frames it is reading from. Not locked: the mixer guards every channel.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/Decoder.h"

namespace tarn::platform::audio {

class CMixChannel {
 public:
  CMixChannel(std::unique_ptr<CDecoder> decoder, std::uint32_t flags);

  const ChannelInfo& GetInfo() const { return m_Info; }
  std::uint64_t GetLengthBytes() const;
  std::uint64_t GetPositionBytes() const;
  double BytesToSeconds(std::uint64_t bytes) const;

  void SetAttributes(int frequency, int volume, int pan);
  std::uint32_t GetFrequency() const { return m_Frequency; }
  std::uint32_t GetVolume() const { return m_Volume; }
  int GetPan() const { return m_Pan; }
  void SetFlags(std::uint32_t flags);

  std::uint32_t GetState() const { return m_State; }
  void Play(bool restart);
  bool Pause();
  void Stop();

  // Adds this channel's next frames to out (stereo pairs) at the output rate. The gain
  // moves linearly from the last buffer's to the current one over the buffer, so
  // volume and pan changes while it plays never click; a start begins at the full gain.
  // A stream that runs out stops.
  void MixInto(float* out, std::size_t frames, std::uint32_t outputRate);

 private:
  static constexpr std::size_t BufferFrames = 1024;

  void Rewind();
  // The gains of the left and right channel that the volume and pan ask for.
  void TargetGains(float& left, float& right) const;
  // Keeps the frame under the cursor and those after it, and decodes more behind them.
  void Refill();

  std::unique_ptr<CDecoder> m_Decoder;
  ChannelInfo m_Info;
  std::uint32_t m_Frequency;
  std::uint32_t m_Volume = 100;
  int m_Pan = 0;
  std::uint32_t m_State = ActiveStopped;
  float m_GainLeft = 0.0f;
  float m_GainRight = 0.0f;

  std::vector<float> m_Buffer;      // decoded stereo frames
  std::size_t m_Frames = 0;         // valid frames in m_Buffer
  std::uint64_t m_Cursor = 0;       // read position in m_Buffer, 32.32 fixed point
  std::uint64_t m_BufferStart = 0;  // frames decoded before m_Buffer[0] since the last rewind
  bool m_AtEnd = false;             // the decoder is exhausted; a silent frame closes the buffer
};

}  // namespace tarn::platform::audio
