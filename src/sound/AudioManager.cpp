/*
 * Keeps sound types by id and playing instances by number, both owned in maps behind one recursive
 * mutex, so the public methods can call each other under the lock. LoadSound reads a file outside
 * the lock and then registers the type; Play creates an instance from a type and pauses it to
 * match the timer tree; Update attaches timers queued from other threads, erases finished
 * instances and advances fades. The volume reaching a channel is global times group times the
 * sound's own, and each instance is told to reapply its attributes whenever the global or a group
 * volume changes.
 */
#include "sound/AudioManager.h"

#include <algorithm>
#include <cstdio>

#include "core/TimeManager.h"
#include "core/Timer.h"
#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/audio/AudioMixer.h"
#include "sound/Sound.h"
#include "sound/SoundType.h"

namespace tarn::sound {
namespace {

constexpr std::uint32_t OutputRate = 44100;
// Minimum gap, in ticks of m_Clock, between two statistics files.
constexpr std::uint32_t StatisticsPeriod = 5000;

}  // namespace

CAudioManager::CAudioManager(core::CTimer* timer)
    : CAudioManager(timer, std::make_unique<platform::audio::CAudioMixer>()) {}

// A null timer gives an empty weak_ptr, which counts as expired, so GetTimer answers null from the
// start; otherwise Track lets GetTimer notice when the time manager drops the timer. The
// constructing thread is recorded as the only one on which LoadSound attaches timers directly.
CAudioManager::CAudioManager(core::CTimer* timer,
                             std::unique_ptr<platform::audio::IAudioBackend> backend,
                             const platform::IClock& clock)
    : m_Timer(timer),
      m_TimerLife(timer ? timer->GetTimeManager().Track(timer) : std::weak_ptr<core::CTimer>()),
      m_OwnerThread(std::this_thread::get_id()),
      m_Clock(clock) {
  m_Library.Load(std::move(backend));
  // Init's result is not kept; with a null back end it is false and every later library call takes
  // its fallback.
  m_Library.Init(1, OutputRate, 0);
}

CAudioManager::~CAudioManager() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  StopAll(0.0f);
  // Instances first: they may still hold their type's stream.
  m_Sounds.clear();
  m_SoundTypes.clear();
  // Stop and Free run while the back end is still loaded; Unload then destroys it.
  m_Library.Stop();
  m_Library.Free();
  m_Library.Unload();
}

CAudioManager::CSoundType* CAudioManager::FindType(const std::wstring& type) const {
  auto it = m_SoundTypes.find(type);
  return it == m_SoundTypes.end() ? nullptr : it->second.get();
}

CAudioManager::CSound* CAudioManager::FindSound(unsigned instance) const {
  auto it = m_Sounds.find(instance);
  return it == m_Sounds.end() ? nullptr : it->second.get();
}

bool CAudioManager::LoadSound(const std::wstring& id, const std::wstring& group,
                              const std::wstring& file, int maxConcurrent, bool loadOnDemand,
                              std::wstring* failure) {
  // Fast reject of a known id; the check is repeated under the lock below because another thread
  // may register the same id while the file is being read.
  if (IsSound(id)) return false;
  // The file is read without the lock, into a type nobody else sees yet.
  auto type = std::make_unique<CSoundType>(*this);
  if (!type->Load(file, maxConcurrent, loadOnDemand, failure)) {
    // The failure is logged where it happened: playing the id is not said again.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_UnknownPlayed.insert(id);
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // A racing LoadSound won: the type just read is destroyed with its unique_ptr and false is
  // returned.
  if (m_SoundTypes.count(id)) return false;
  // emplace keeps an existing group volume, so a group starts at 100 only the first time any type
  // names it.
  m_GroupVolumes.emplace(group, 100.0f);
  type->SetGroup(group);
  type->SetMaxConcurrent(maxConcurrent);
  if (std::this_thread::get_id() == m_OwnerThread) {
    type->AttachTimer(GetTimer());
  } else {
    // The raw pointer stays valid because types are only removed in the destructor; Update
    // attaches the timer and empties this list.
    m_TypesWithoutTimer.push_back(type.get());
  }
  m_SoundTypes.emplace(id, std::move(type));
  return true;
}

int CAudioManager::CountPauseLevels() const {
  int levels = 0;
  // Counts every paused timer from the manager's own up through its parents; e.g. the own timer
  // and its grandparent paused gives 2.
  for (core::CTimer* t = GetTimer(); t; t = t->GetParent()) levels += t->IsPaused() ? 1 : 0;
  return levels;
}

unsigned CAudioManager::Play(const std::wstring& id, float balance, float volume, int priority,
                             int repeat, float speed) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  CSoundType* type = FindType(id);
  // A misspelt id in a template, the quest file or a script would otherwise be silence with no
  // trace; one that failed to load was reported when it was loaded.
  if (!type && !id.empty() && m_UnknownPlayed.insert(id).second) {
    core::GetLog().LogFormat(core::Warning, L"There is no sound '%s' to play", id);
  }
  // Unknown ids and types whose CanPlay refuses give 0, the answer for nothing started.
  if (!type || !type->CanPlay()) return 0;
  // Pre-increment makes the first id 1, keeping 0 free for failure.
  const unsigned instance = ++m_LastId;
  CSound& sound = *m_Sounds.emplace(instance, std::make_unique<CSound>(*type)).first->second;
  sound.Start(balance, volume, priority, repeat, speed);
  // The new instance gets one Pause per paused timer level, so a sound started during a pause
  // begins paused like the others; with two paused levels Pause runs twice.
  for (int level = CountPauseLevels(); level > 0; --level) sound.Pause();
  return instance;
}

bool CAudioManager::Stop(unsigned instance, float fadeTime) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  CSound* sound = FindSound(instance);
  if (!sound) return false;
  // The volume fades to 0 over the same time the stop takes; the entry itself stays in m_Sounds
  // until Update finds it finished.
  sound->SetVolume(0.0f, fadeTime, 0.0f);
  sound->Stop(fadeTime);
  return true;
}

bool CAudioManager::Stop(const std::wstring& id, float fadeTime) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  CSoundType* type = FindType(id);
  if (!type) return false;
  // Instances are matched by type pointer; true is returned for a known type even when none of its
  // instances is playing.
  for (auto& [instance, sound] : m_Sounds) {
    if (&sound->GetType() == type) Stop(instance, fadeTime);
  }
  return true;
}

void CAudioManager::StopAll(float fadeTime) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (auto& [instance, sound] : m_Sounds) Stop(instance, fadeTime);
}

void CAudioManager::StopGroup(const std::wstring& group, float fadeTime) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (auto& [instance, sound] : m_Sounds) {
    // Unlike Stop(instance), this only calls Stop with the fade time and sets no volume fade.
    if (sound->GetGroup() == group) sound->Stop(fadeTime);
  }
}

void CAudioManager::PauseAll(bool pause) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Reaches only instances alive now; one started later gets its pause from the timer levels in
  // Play instead.
  for (auto& [instance, sound] : m_Sounds) Pause(instance, pause);
}

bool CAudioManager::Pause(unsigned instance, bool pause) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  CSound* sound = FindSound(instance);
  if (!sound) return false;
  if (pause) {
    sound->Pause();
  } else {
    sound->Resume();
  }
  return true;
}

bool CAudioManager::IsSound(const std::wstring& id) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return FindType(id) != nullptr;
}

bool CAudioManager::IsSound(unsigned instance) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return FindSound(instance) != nullptr;
}

template <class Result, class Fn>
Result CAudioManager::WithType(const std::wstring& id, Result fallback, Fn fn) const {
  // fn runs with the lock held; the mutex is recursive, so fn may call back into the manager.
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  CSoundType* type = FindType(id);
  return type ? fn(*type) : fallback;
}

template <class Result, class Fn>
Result CAudioManager::WithSound(unsigned instance, Result fallback, Fn fn) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  CSound* sound = FindSound(instance);
  return sound ? fn(*sound) : fallback;
}

bool CAudioManager::SetVolume(const std::wstring& id, float volume, float time, float delay) {
  return WithType(id, false, [&](CSoundType& type) {
    type.SetVolume(volume, time, delay);
    return true;
  });
}

bool CAudioManager::SetVolume(unsigned instance, float volume, float time, float delay) {
  return WithSound(instance, false, [&](CSound& sound) {
    sound.SetVolume(volume, time, delay);
    return true;
  });
}

// An unknown id or instance answers 0 here and in the other getters, the same as a real value of
// 0.
float CAudioManager::GetVolume(const std::wstring& id) const {
  return WithType(id, 0.0f, [&](const CSoundType& type) { return type.GetVolume(); });
}

float CAudioManager::GetVolume(unsigned instance) const {
  return WithSound(instance, 0.0f, [&](const CSound& sound) { return sound.GetVolume(); });
}

bool CAudioManager::SetPriority(const std::wstring& id, int priority) {
  return WithType(id, false, [&](CSoundType& type) {
    type.SetPriority(priority);
    return true;
  });
}

bool CAudioManager::SetPriority(unsigned instance, int priority) {
  return WithSound(instance, false, [&](CSound& sound) {
    sound.SetPriority(priority);
    return true;
  });
}

int CAudioManager::GetPriority(const std::wstring& id) const {
  return WithType(id, 0, [&](const CSoundType& type) { return type.GetPriority(); });
}

int CAudioManager::GetPriority(unsigned instance) const {
  return WithSound(instance, 0, [&](const CSound& sound) { return sound.GetPriority(); });
}

bool CAudioManager::SetRepeatCount(const std::wstring& id, int repeat) {
  return WithType(id, false, [&](CSoundType& type) {
    type.SetRepeatCount(repeat);
    return true;
  });
}

bool CAudioManager::SetRepeatCount(unsigned instance, int repeat) {
  return WithSound(instance, false, [&](CSound& sound) {
    sound.SetRepeatCount(repeat);
    return true;
  });
}

int CAudioManager::GetRepeatCount(const std::wstring& id) const {
  return WithType(id, 0, [&](const CSoundType& type) { return type.GetRepeatCount(); });
}

int CAudioManager::GetRepeatCount(unsigned instance) const {
  return WithSound(instance, 0, [&](const CSound& sound) { return sound.GetRepeatCount(); });
}

bool CAudioManager::SetBalance(const std::wstring& id, float balance, float time, float delay) {
  return WithType(id, false, [&](CSoundType& type) {
    type.SetBalance(balance, time, delay);
    return true;
  });
}

bool CAudioManager::SetBalance(unsigned instance, float balance, float time, float delay) {
  return WithSound(instance, false, [&](CSound& sound) {
    sound.SetBalance(balance, time, delay);
    return true;
  });
}

float CAudioManager::GetBalance(const std::wstring& id) const {
  return WithType(id, 0.0f, [&](const CSoundType& type) { return type.GetBalance(); });
}

float CAudioManager::GetBalance(unsigned instance) const {
  return WithSound(instance, 0.0f, [&](const CSound& sound) { return sound.GetBalance(); });
}

bool CAudioManager::SetSpeed(const std::wstring& id, float speed) {
  return WithType(id, false, [&](CSoundType& type) {
    type.SetSpeed(speed);
    return true;
  });
}

bool CAudioManager::SetSpeed(unsigned instance, float speed) {
  return WithSound(instance, false, [&](CSound& sound) {
    sound.SetSpeed(speed);
    return true;
  });
}

float CAudioManager::GetSpeed(const std::wstring& id) const {
  return WithType(id, 0.0f, [&](const CSoundType& type) { return type.GetSpeed(); });
}

float CAudioManager::GetSpeed(unsigned instance) const {
  return WithSound(instance, 0.0f, [&](const CSound& sound) { return sound.GetSpeed(); });
}

bool CAudioManager::SetConcurrentSoundPlayDelay(const std::wstring& id, float milliseconds) {
  return WithType(id, false, [&](CSoundType& type) {
    type.SetConcurrentSoundPlayDelay(milliseconds);
    return true;
  });
}

float CAudioManager::GetLength(const std::wstring& id) const {
  return WithType(id, 0.0f, [&](const CSoundType& type) { return type.GetLength(); });
}

int CAudioManager::GetEffectiveVolume(const std::wstring& group, float volume) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  auto it = m_GroupVolumes.find(group);
  const float groupVolume = it == m_GroupVolumes.end() ? 100.0f : it->second;
  // Example: global 50, group 80, own volume 100 gives 0.5 x (0.8 x 100) = 40; a group never
  // registered counts as 100. The clamp keeps the cast within 0..100.
  const float effective = m_GlobalVolume / 100.0f * (groupVolume / 100.0f * volume);
  return misc::NumberCast<int>(std::clamp(effective, 0.0f, 100.0f));
}

void CAudioManager::ApplyAllAttributes() {
  // Callers hold m_Lock; each live instance's ApplyAttributes is called after a global or group
  // volume changed.
  for (auto& [instance, sound] : m_Sounds) sound->ApplyAttributes();
}

void CAudioManager::SetGroupVolume(const std::wstring& group, float volume) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // ClampVolume turns NaN into 0 and holds the rest to 0..100; operator[] creates the group if it
  // was unknown.
  m_GroupVolumes[group] = ClampVolume(volume);
  ApplyAllAttributes();
}

float CAudioManager::GetGroupVolume(const std::wstring& group) const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  auto it = m_GroupVolumes.find(group);
  return it == m_GroupVolumes.end() ? 100.0f : it->second;
}

void CAudioManager::SetGlobalVolume(float volume) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_GlobalVolume = ClampVolume(volume);
  ApplyAllAttributes();
}

float CAudioManager::GetGlobalVolume() const {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return m_GlobalVolume;
}

void CAudioManager::UnloadAllOnDemandSounds() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (auto& [id, type] : m_SoundTypes) type->UnloadIfOnDemand();
}

void CAudioManager::Update() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Timers queued by LoadSound from another thread are attached here, then the queue is emptied so
  // none is attached twice.
  for (CSoundType* type : m_TypesWithoutTimer) type->AttachTimer(GetTimer());
  m_TypesWithoutTimer.clear();
  for (auto it = m_Sounds.begin(); it != m_Sounds.end();) {
    CSound& sound = *it->second;
    // An instance already finished is erased before CheckFinished runs, so one that finishes
    // during this pass is erased by the next Update.
    if (sound.IsFinished()) {
      it = m_Sounds.erase(it);
      continue;
    }
    sound.CheckFinished();
    sound.UpdateFades();
    ++it;
  }
  if (m_DebugLevel > 2) WriteStatistics();
}

void CAudioManager::WriteStatistics() {
  const std::uint32_t now = platform::TickCount(m_Clock);
  // The first call only sets the baseline, so the first file appears more than one period later.
  if (!m_StatisticsStarted) {
    m_StatisticsStarted = true;
    m_LastStatisticsTick = now;
  }
  // Unsigned subtraction survives the tick counter wrapping: last 4294967000 and now 4200 give
  // 4496, not yet past the period.
  if (now - m_LastStatisticsTick <= StatisticsPeriod) return;
  m_LastStatisticsTick = now;
  const std::wstring name = std::wstring(L"sound_stat_") + static_cast<wchar_t>(m_StatisticsLetter);
  // After "Z" the letters start over, so that no name ever holds a path separator.
  m_StatisticsLetter = m_StatisticsLetter == 'Z' ? 'A' : static_cast<char>(m_StatisticsLetter + 1);
  // Mode "w" truncates any file of that name, so after 26 files the oldest is overwritten; if
  // opening fails the tick is already advanced and nothing is tried again before the next period.
  std::FILE* file = std::fopen(platform::ToOsPath(name).c_str(), "we");
  if (!file) return;
  std::map<const CSoundType*, int> counts;
  // Counts live instances per type, including ones stopped but not yet erased by Update.
  for (auto& [instance, sound] : m_Sounds) ++counts[&sound->GetType()];
  for (auto& [id, type] : m_SoundTypes) {
    auto found = counts.find(type.get());
    if (found == counts.end()) continue;
    // Only types with at least one instance are written, in id order, each id right-aligned to 20
    // characters and followed by its count.
    std::fputs(platform::WideToUtf8(misc::FormatW(L"%20s %i\n", id, found->second)).c_str(), file);
  }
  std::fclose(file);
}

}  // namespace tarn::sound
