/*
 * Adds one decoder's sound, resampled to the mixer's rate, into a stereo float buffer. It
 * resamples by linear interpolation, reading a 32.32 fixed-point cursor over a sliding buffer of
 * decoded frames. Refill moves the unread frames to the front and decodes more behind them, and
 * adds the dropped frames to m_BufferStart so that GetPositionBytes can still report a stream
 * position. Each MixInto ramps the gains from the values the previous call ended on to those that
 * volume and pan now ask for.
 */
#include "platform/audio/MixChannel.h"

#include <algorithm>
#include <cstring>

namespace tarn::platform::audio {
namespace {

constexpr std::uint32_t MinFrequency = 100;
constexpr std::uint32_t MaxFrequency = 1000000;
constexpr float FractionScale = 1.0f / 4294967296.0f;

}  // namespace

CMixChannel::CMixChannel(std::unique_ptr<CDecoder> decoder, std::uint32_t flags)
    : m_Decoder(std::move(decoder)), m_Buffer((BufferFrames + 1) * 2) {
  m_Info.freq = m_Decoder->GetRate();
  m_Info.chans = m_Decoder->GetChannels();
  SetFlags(flags);
  // A decoder rate of 44100 plays at 44100; a rate below 100 or above 1000000 plays at that bound.
  m_Frequency = std::clamp(m_Info.freq, MinFrequency, MaxFrequency);
}

std::uint64_t CMixChannel::GetLengthBytes() const {
  // Counted as 16-bit samples of the decoder's channel count, not the floats held here: 44100
  // stereo frames give 176400 bytes.
  return m_Decoder->GetFrames() * m_Info.chans * 2;
}

std::uint64_t CMixChannel::GetPositionBytes() const {
  // The frame under the cursor: frames slid out of the buffer plus the integer part of the cursor.
  std::uint64_t frame = m_BufferStart + (m_Cursor >> 32);
  std::uint64_t total = m_Decoder->GetFrames();
  // Refill's loop rewinds do not reset m_BufferStart, so a looping position wraps modulo the
  // length; otherwise it stops at the end, and an empty stream reports 0 rather than dividing by
  // zero.
  frame = total == 0 ? 0 : (m_Info.flags & FlagLoop) ? frame % total : std::min(frame, total);
  return frame * m_Info.chans * 2;
}

double CMixChannel::BytesToSeconds(std::uint64_t bytes) const {
  // Uses the decoder's rate, not the playback frequency: 176400 bytes of stereo at 44100 Hz give 1
  // second.
  return static_cast<double>(bytes) / (2.0 * m_Info.chans) / m_Info.freq;
}

void CMixChannel::SetAttributes(int frequency, int volume, int pan) {
  // Zero restores the decoder's own rate and a negative value keeps the current one; a negative
  // volume, or a pan below -100, is likewise left unchanged.
  if (frequency == 0) {
    m_Frequency = std::clamp(m_Info.freq, MinFrequency, MaxFrequency);
  } else if (frequency > 0) {
    m_Frequency = std::clamp(static_cast<std::uint32_t>(frequency), MinFrequency, MaxFrequency);
  }
  if (volume >= 0) m_Volume = static_cast<std::uint32_t>(std::min(volume, 100));
  if (pan >= -100) m_Pan = std::min(pan, 100);
}

void CMixChannel::SetFlags(std::uint32_t flags) { m_Info.flags = flags; }

void CMixChannel::TargetGains(float& left, float& right) const {
  const float volume = static_cast<float>(m_Volume) / 100.0f;
  // Panning to one side only attenuates the other: pan 50 at volume 100 gives left 0.5 and right
  // 1.0.
  left = m_Pan > 0 ? volume * static_cast<float>(100 - m_Pan) / 100.0f : volume;
  right = m_Pan < 0 ? volume * static_cast<float>(100 + m_Pan) / 100.0f : volume;
}

void CMixChannel::Play(bool restart) {
  if (restart) Rewind();
  // A sound starts at its own volume, its first frames as loud as the rest: only changes
  // while it plays are ramped.
  if (m_State != ActivePlaying) TargetGains(m_GainLeft, m_GainRight);
  m_State = ActivePlaying;
}

bool CMixChannel::Pause() {
  // Only a playing channel can pause; for any other state it reports false.
  if (m_State != ActivePlaying) return false;
  m_State = ActivePaused;
  return true;
}

// Leaves the decoder and buffer as they are; only Play(true) rewinds.
void CMixChannel::Stop() { m_State = ActiveStopped; }

void CMixChannel::Rewind() {
  m_Decoder->Rewind();
  m_Frames = 0;
  m_Cursor = 0;
  m_BufferStart = 0;
  m_AtEnd = false;
}

void CMixChannel::Refill() {
  // Keeps the frame under the cursor, because interpolation still needs it together with the next
  // one.
  std::size_t first = std::min<std::size_t>(m_Cursor >> 32, m_Frames);
  std::size_t kept = m_Frames - first;
  std::memmove(m_Buffer.data(), m_Buffer.data() + first * 2, kept * 2 * sizeof(float));
  m_Frames = kept;
  // Only whole frames are removed, so the fraction survives: a cursor of 3.25 with 1024 frames
  // keeps 1021, becomes 0.25, and m_BufferStart grows by 3.
  m_Cursor -= static_cast<std::uint64_t>(first) << 32;
  m_BufferStart += first;
  bool rewound = false;
  while (m_Frames < BufferFrames && !m_AtEnd) {
    std::size_t got =
        m_Decoder->ReadStereo(m_Buffer.data() + m_Frames * 2, BufferFrames - m_Frames);
    m_Frames += got;
    if (got > 0) {
      rewound = false;
      continue;
    }
    // A looping stream starts over; one that yields nothing even from the start ends.
    if ((m_Info.flags & FlagLoop) && !rewound && m_Decoder->Rewind()) {
      rewound = true;
      continue;
    }
    m_AtEnd = true;
    // The silent frame lets the last real frame interpolate toward zero, and it counts as a valid
    // frame.
    m_Buffer[m_Frames * 2] = 0.0f;
    m_Buffer[m_Frames * 2 + 1] = 0.0f;
    ++m_Frames;
  }
}

void CMixChannel::MixInto(float* out, std::size_t frames, std::uint32_t outputRate) {
  float left = 0.0f;
  float right = 0.0f;
  TargetGains(left, right);
  const float stepLeft = (left - m_GainLeft) / static_cast<float>(frames);
  const float stepRight = (right - m_GainRight) / static_cast<float>(frames);
  // Source frames per output frame in 32.32: 22050 played into 44100 gives 0.5, which is 2^31.
  const std::uint64_t step = (static_cast<std::uint64_t>(m_Frequency) << 32) / outputRate;
  float gainLeft = m_GainLeft;
  float gainRight = m_GainRight;

  std::size_t done = 0;
  while (done < frames) {
    // Interpolation reads the frame under the cursor and the one after it, so the cursor must
    // stand before the last valid frame.
    if ((m_Cursor >> 32) + 1 >= m_Frames) {
      if (m_AtEnd) {
        // The rest of out is left as it was.
        m_State = ActiveStopped;
        break;
      }
      Refill();
      continue;
    }
    // Frames that can be made before the interpolation needs a frame past the buffer.
    const std::uint64_t limit = static_cast<std::uint64_t>(m_Frames - 1) << 32;
    // Ceiling of the distance to the limit over the step. With limit 3.0, cursor 2.5 and step 0.5
    // this gives 1, the output at 2.5.
    std::size_t count = static_cast<std::size_t>((limit - m_Cursor + step - 1) / step);
    count = std::min(count, frames - done);
    const float* data = m_Buffer.data();
    float* o = out + done * 2;
    std::uint64_t cursor = m_Cursor;
    for (std::size_t k = 0; k < count; ++k, o += 2, cursor += step) {
      const float* a = data + (cursor >> 32) * 2;
      // The low 32 bits are the fraction between the two frames, from 0 up to just below 1.
      const float f = static_cast<float>(static_cast<std::uint32_t>(cursor)) * FractionScale;
      // Adds to what other channels have mixed there instead of overwriting it.
      o[0] += (a[0] + (a[2] - a[0]) * f) * gainLeft;
      o[1] += (a[1] + (a[3] - a[1]) * f) * gainRight;
      gainLeft += stepLeft;
      gainRight += stepRight;
    }
    m_Cursor = cursor;
    done += count;
  }
  // Stores the targets rather than the accumulated gains, so float drift does not carry over; this
  // holds even when the stream stopped part way through.
  m_GainLeft = left;
  m_GainRight = right;
}

}  // namespace tarn::platform::audio
