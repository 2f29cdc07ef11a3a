#pragma once
// Settings and fades shared by sound types and their playing instances.
#include <list>
#include <string>

#include "sound/AudioManager.h"
#include "sound/SoundFade.h"

namespace tarn::sound {

class CAudioManager::CBaseSound {
 public:
  // Passed for a setting, keeps the current value.
  static constexpr float Keep = -2.0f;
  static constexpr int KeepInt = -2;

  explicit CBaseSound(CAudioManager& manager) : m_Manager(&manager) {}
  CBaseSound(const CBaseSound&) = default;
  CBaseSound& operator=(const CBaseSound&) = default;
  virtual ~CBaseSound() = default;

  // With a time or delay, a fade of delta; else an immediate change, clamped to 0..100.
  virtual void ChangeVolume(float delta, float time, float delay);
  // Drops the running volume fades, then changes towards volume.
  virtual void SetVolume(float volume, float time, float delay);
  virtual void SetPriority(int priority);
  virtual void SetRepeatCount(int repeat);
  // -1 (left) .. 1 (right); with a time or delay the change becomes the balance fade.
  virtual void SetBalance(float balance, float time, float delay);
  virtual void SetSpeed(float speed);

  bool IsFinished() const { return m_Finished; }
  int GetPriority() const { return m_Priority; }
  int GetRepeatCount() const { return m_Repeat; }
  float GetVolume() const { return m_Volume; }
  float GetBalance() const { return m_Balance; }
  float GetSpeed() const { return m_Speed; }
  const std::wstring& GetGroup() const { return m_Group; }
  void SetGroup(const std::wstring& group) { m_Group = group; }

 protected:
  CAudioManager& Manager() const { return *m_Manager; }

  CAudioManager* m_Manager;
  bool m_Finished = false;
  int m_Priority = 0;
  int m_Repeat = 1;
  float m_Volume = 100.0f;
  float m_Balance = 0.0f;
  float m_Speed = 1.0f;
  int m_BaseFrequency = 44100;
  std::list<CSoundFade> m_VolumeFades;
  // The volume SetVolume fades to, reached exactly when its fade ends; negative while none.
  float m_VolumeTarget = -1.0f;
  CSoundFade m_BalanceFade;
  CSoundFade m_StopFade;
  std::wstring m_Group;
};

}  // namespace tarn::sound
