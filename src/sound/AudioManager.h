#pragma once
// The engine's sound system: sound types registered by id, playing instances by
// numeric id, volumes combined from a global volume, a volume per group and each
// sound's own volume, and pausing of everything with the application.
//
// The resource loader thread registers types (LoadSound and the type setters) while
// the main thread plays and updates; one lock guards the maps and the types. Timers
// are only attached to the timer tree on the thread that made the manager: a type
// registered from another thread gets its timer at the next Update.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/audio/AudioBackend.h"
#include "sound/AudioLibrary.h"

namespace tarn::core {
class CTimer;
}

namespace tarn::sound {

// A volume held to 0..100; one that is no number (a script's 0/0) is 0.
inline float ClampVolume(float volume) { return volume >= 0.0f ? std::min(volume, 100.0f) : 0.0f; }

class CAudioManager {
 public:
  class CBaseSound;
  class CSoundType;
  class CSound;

  // Loads the default audio back end and initialises it (stereo, 44100 Hz).
  explicit CAudioManager(core::CTimer* timer);
  // Plays through the given back end; a null one plays nothing, silently. The clock
  // paces the statistics files.
  CAudioManager(core::CTimer* timer, std::unique_ptr<platform::audio::IAudioBackend> backend,
                const platform::IClock& clock = platform::SteadyClock());
  ~CAudioManager();
  CAudioManager(const CAudioManager&) = delete;
  CAudioManager& operator=(const CAudioManager&) = delete;

  // Instance ids start at 1; 0 is the answer of a Play that started nothing.
  unsigned Play(const std::wstring& type, float balance, float volume, int priority, int repeat,
                float speed);
  bool Stop(unsigned instance, float fadeTime);
  bool Stop(const std::wstring& type, float fadeTime);
  void StopAll(float fadeTime);
  void StopGroup(const std::wstring& group, float fadeTime);
  void PauseAll(bool pause);
  bool Pause(unsigned instance, bool pause);
  bool IsSound(const std::wstring& type) const;
  bool IsSound(unsigned instance) const;

  bool SetVolume(const std::wstring& type, float volume, float time, float delay);
  bool SetVolume(unsigned instance, float volume, float time, float delay);
  float GetVolume(const std::wstring& type) const;
  float GetVolume(unsigned instance) const;
  bool SetPriority(const std::wstring& type, int priority);
  bool SetPriority(unsigned instance, int priority);
  int GetPriority(const std::wstring& type) const;
  int GetPriority(unsigned instance) const;
  bool SetRepeatCount(const std::wstring& type, int repeat);
  bool SetRepeatCount(unsigned instance, int repeat);
  int GetRepeatCount(const std::wstring& type) const;
  int GetRepeatCount(unsigned instance) const;
  bool SetBalance(const std::wstring& type, float balance, float time, float delay);
  bool SetBalance(unsigned instance, float balance, float time, float delay);
  float GetBalance(const std::wstring& type) const;
  float GetBalance(unsigned instance) const;
  bool SetSpeed(const std::wstring& type, float speed);
  bool SetSpeed(unsigned instance, float speed);
  float GetSpeed(const std::wstring& type) const;
  float GetSpeed(unsigned instance) const;
  bool SetConcurrentSoundPlayDelay(const std::wstring& type, float milliseconds);
  float GetLength(const std::wstring& type) const;

  void SetGroupVolume(const std::wstring& group, float volume);
  float GetGroupVolume(const std::wstring& group) const;
  void SetGlobalVolume(float volume);
  float GetGlobalVolume() const;
  void UnloadAllOnDemandSounds();

  // A file that is no sound is reported, or, given failure, said there for the caller.
  bool LoadSound(const std::wstring& type, const std::wstring& group, const std::wstring& file,
                 int maxConcurrent, bool loadOnDemand, std::wstring* failure = nullptr);
  void Update();
  // The manager's timer; null once the time manager removed it (a script may do that).
  core::CTimer* GetTimer() const { return m_TimerLife.expired() ? nullptr : m_Timer; }

  // Statistics files are written while the level is above 2.
  void SetDebugLevel(int level) { m_DebugLevel = level; }
  int GetDebugLevel() const { return m_DebugLevel; }

  // For the sound types and instances.
  CAudioLibrary& GetLibrary() { return m_Library; }
  // global x group x own volume as the channel's integer volume 0..100.
  int GetEffectiveVolume(const std::wstring& group, float volume) const;

 private:
  CSoundType* FindType(const std::wstring& type) const;
  // fn applied to the type (instance) under the lock, or fallback when it is unknown.
  template <class Result, class Fn>
  Result WithType(const std::wstring& id, Result fallback, Fn fn) const;
  template <class Result, class Fn>
  Result WithSound(unsigned instance, Result fallback, Fn fn) const;
  CSound* FindSound(unsigned instance) const;
  // The manager's timer and its ancestors that are paused.
  int CountPauseLevels() const;
  void ApplyAllAttributes();
  void WriteStatistics();

  mutable std::recursive_mutex m_Lock;
  CAudioLibrary m_Library;
  float m_GlobalVolume = 100.0f;
  core::CTimer* m_Timer;
  std::weak_ptr<core::CTimer> m_TimerLife;
  std::map<std::wstring, std::unique_ptr<CSoundType>> m_SoundTypes;
  std::map<unsigned, std::unique_ptr<CSound>> m_Sounds;
  std::map<std::wstring, float> m_GroupVolumes;
  std::set<std::wstring> m_UnknownPlayed;  // ids asked for that no sound has, each logged once
  unsigned m_LastId = 0;

  std::thread::id m_OwnerThread;
  std::vector<CSoundType*> m_TypesWithoutTimer;

  const platform::IClock& m_Clock;
  int m_DebugLevel = 0;
  bool m_StatisticsStarted = false;
  std::uint32_t m_LastStatisticsTick = 0;
  char m_StatisticsLetter = 'A';
};

}  // namespace tarn::sound
