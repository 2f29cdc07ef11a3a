#pragma once
// One registered sound: its data (a stream on the file, or the file's bytes in memory
// from which each play gets a stream of its own), its default settings and the rules
// for how many instances may play and how often.
#include <string>

#include "core/TimerWrapper.h"
#include "platform/audio/AudioBackend.h"
#include "sound/BaseSound.h"

namespace tarn::sound {

class CAudioManager::CSoundType : public CAudioManager::CBaseSound {
 public:
  using Handle = platform::audio::Handle;

  explicit CSoundType(CAudioManager& manager) : CBaseSound(manager) {}
  ~CSoundType() override;
  CSoundType(const CSoundType&) = delete;
  CSoundType& operator=(const CSoundType&) = delete;

  // maxConcurrent 1 streams from the file; any other value reads the file into memory,
  // at once or, on demand, at the first play. A file that is no sound is reported, or, given
  // failure, said there for the caller to report.
  bool Load(const std::wstring& path, int maxConcurrent, bool loadOnDemand, std::wstring* failure = nullptr);
  // A channel for a new instance: the type's own stream when at most one may play,
  // else a new stream on the shared bytes; 0 when there is no data. The type's own
  // stream goes to one user at a time: the instance given it last.
  Handle CreateChannel(const CSound* user);
  bool OwnsChannel(Handle channel) const { return channel != 0 && channel == m_Stream; }
  bool IsStreamUser(const CSound* sound) const { return m_StreamUser == sound; }
  void ReleaseStream(const CSound* sound);
  bool CanPlay() const;
  void OnStart();
  void OnStop();
  void Unload();
  void UnloadIfOnDemand();
  float GetLength() const { return m_Length; }

  int GetMaxConcurrent() const { return m_MaxConcurrent; }
  void SetMaxConcurrent(int maxConcurrent) { m_MaxConcurrent = maxConcurrent; }
  float GetConcurrentSoundPlayDelay() const { return m_MinDelay; }
  void SetConcurrentSoundPlayDelay(float milliseconds) { m_MinDelay = milliseconds; }

  // Gives the type its own timer under parent; until then its clock stands at 0.
  void AttachTimer(core::CTimer* parent);

 private:
  bool LoadData(const std::wstring& path, int maxConcurrent, bool loadOnDemand);
  bool LoadFromMemory(const std::wstring& path);
  void AfterLoad();
  void ReportFailure(const std::wstring& path);

  std::wstring* m_Failure = nullptr;  // where Load says a failure, while it runs
  float Now() const;

  Handle m_Stream = 0;
  const CSound* m_StreamUser = nullptr;
  std::wstring m_Path;
  float m_Length = -1.0f;
  int m_PlayingCount = 0;
  int m_MaxConcurrent = -1;
  float m_LastStart = 0.0f;
  float m_MinDelay = -1.0f;
  platform::audio::SharedBytes m_Data;
  core::CTimerWrapper m_Timer;
};

}  // namespace tarn::sound
