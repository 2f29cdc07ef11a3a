#pragma once
// One playback of a sound type on a channel, with its own copy of the type's settings,
// its fades and its repeat count.
#include "platform/audio/AudioBackend.h"
#include "sound/BaseSound.h"

namespace tarn::sound {

class CAudioManager::CSound : public CAudioManager::CBaseSound {
 public:
  using Handle = platform::audio::Handle;

  // Copies the type's settings, group and fades.
  explicit CSound(CSoundType& type);
  // Releases the channel without counting a stop.
  ~CSound() override;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // A finished instance ignores every setter until the manager removes it.
  void ChangeVolume(float delta, float time, float delay) override;
  void SetVolume(float volume, float time, float delay) override;
  void SetPriority(int priority) override;
  void SetRepeatCount(int repeat) override;
  void SetBalance(float balance, float time, float delay) override;
  void SetSpeed(float speed) override;

  // -2 in any argument keeps the current value. False when no channel could be had.
  bool Start(float balance, float volume, int priority, int repeat, float speed);
  // Pauses nest: only the outermost pause and resume reach the channel and the type.
  void Pause();
  void Resume();
  // 0 stops at once; else the sound stops when fade ms have passed.
  void Stop(float fade);
  // Repeats or finishes a play whose channel has ended.
  void CheckFinished();
  void UpdateFades();
  void ApplyAttributes();
  bool IsPaused() const { return m_PauseCount > 0; }

  CSoundType& GetType() const { return *m_Type; }
  Handle GetChannel() const { return m_Channel; }

 private:
  // Whether the channel is this instance's to play: its own stream, or the type's
  // stream while no newer instance has taken it.
  bool HoldsChannel() const;
  void SetChannelAttributes();
  void PauseFades(bool pause);
  // Stops and, unless the type owns it, frees the channel; only once.
  void ReleaseChannel();
  void CountStart();
  void CountStop();

  CSoundType* m_Type;
  Handle m_Channel = 0;
  bool m_TypeChannel = false;  // the channel is the type's own stream
  int m_PauseCount = 0;
  bool m_Counted = false;  // counted among the type's playing instances
};

}  // namespace tarn::sound
