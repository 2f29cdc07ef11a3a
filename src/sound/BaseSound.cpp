#include "sound/BaseSound.h"

#include <algorithm>
#include <cmath>

namespace tarn::sound {

void CAudioManager::CBaseSound::ChangeVolume(float delta, float time, float delay) {
  if (time != 0.0f || delay != 0.0f) {
    m_VolumeFades.emplace_back(Manager().GetTimer(), delta, time, delay);
    m_VolumeTarget = -1.0f;  // a fade added to others ends where their sum does
  } else {
    m_Volume = ClampVolume(m_Volume + delta);
  }
}

void CAudioManager::CBaseSound::SetVolume(float volume, float time, float delay) {
  m_VolumeFades.clear();
  const float target = ClampVolume(volume);
  ChangeVolume(target - m_Volume, time, delay);
  m_VolumeTarget = m_VolumeFades.empty() ? -1.0f : target;
}

void CAudioManager::CBaseSound::SetPriority(int priority) {
  if (priority != KeepInt) m_Priority = std::max(priority, 0);
}

void CAudioManager::CBaseSound::SetRepeatCount(int repeat) {
  if (repeat != KeepInt) m_Repeat = repeat < 0 ? -1 : repeat;
}

void CAudioManager::CBaseSound::SetBalance(float balance, float time, float delay) {
  if (balance == Keep) return;
  // A balance that is no number is the middle, as a volume that is none is 0.
  const float target = std::isnan(balance) ? 0.0f : std::clamp(balance, -1.0f, 1.0f);
  if (time != 0.0f || delay != 0.0f) {
    m_BalanceFade = CSoundFade(Manager().GetTimer(), target - m_Balance, time, delay);
  } else {
    m_Balance = target;
  }
}

void CAudioManager::CBaseSound::SetSpeed(float speed) {
  if (speed != Keep) m_Speed = std::isnan(speed) ? 0.0f : std::clamp(speed, 0.0f, 10.0f);
}

}  // namespace tarn::sound
