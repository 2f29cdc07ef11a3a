#pragma once
// The key-state engine of one animated object: time-ordered snapshots of its state, its own
// timer and its play state. Whenever the time changes it decides which key states to apply
// (each once per pass, with its sound), which stale ones to skip, and what in-between state
// to show. Subclasses interpolate between two states and show a state.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "clips/AnimTimers.h"
#include "core/TimerWrapper.h"
#include "corvane/LifeMark.h"
#include "misc/GenericIterator.h"
#include "misc/NumberCast.h"

namespace tarn::misc::anim {

enum AnimationStates : int { AnimationStatePlaying = 0, AnimationStatePaused = 1, AnimationStateStopped = 2 };
enum AnimationTypes : int { AnimationTypeOnce = 0, AnimationTypeLoop = 1, AnimationTypePingPong = 2 };
enum AnimationDirections : int { AnimationDirectionForward = 0, AnimationDirectionBackward = 1 };

template <class StateT>
class CAnimatedObject {
 public:
  // Keys move whenever a key is inserted or deleted, so a script's handle to a key reads
  // as gone after such a change (life-marked); scripts find keys again by time.
  struct KeyState : corvane::CLifeMarked {
    std::int32_t Time = 0;
    bool Interpolate = false;
    StateT State;
    void EndScriptLife() { EndLife(); }
  };
  using KeyStatesT = std::vector<KeyState>;

  // Keys older than this before now are skipped, not applied, after a jump of the time.
  static constexpr int kStaleTime = 200;

  explicit CAnimatedObject(core::CTimer* parent = nullptr) : m_Timer(NewTimer(parent)) { Stop(); }
  CAnimatedObject(const CAnimatedObject& other) = default;
  CAnimatedObject& operator=(const CAnimatedObject&) = delete;
  virtual ~CAnimatedObject() = default;

  virtual void Interpolate(float k, StateT& out) = 0;
  // keyTime is the time of the key being applied, -1 for a state that is no key.
  virtual void ApplyState(const StateT& state, int keyTime) = 0;

  // The keys at the time it plays from are applied again; resumed at the very time whose keys
  // it applied before, it shows them without sounding them a second time.
  void Play() {
    if (core::CTimer* timer = m_Timer.Get(); timer && timer->IsPaused()) timer->Pause(false);
    m_Sounded.reset();
    if (m_State != AnimationStateStopped && m_LastTime == Now()) m_Sounded = m_LastTime;
    m_State = AnimationStatePlaying;
    m_LastTime = Before(Now());
  }
  void Pause() {
    if (core::CTimer* timer = m_Timer.Get(); timer && !timer->IsPaused()) timer->Pause(true);
    m_State = AnimationStatePaused;
  }
  void Stop() {
    if (core::CTimer* timer = m_Timer.Get()) {
      timer->SetTime(0.0f);
      if (!timer->IsPaused()) timer->Pause(true);
    }
    m_LastTime = -1;
    m_Sounded.reset();
    m_State = AnimationStateStopped;
  }
  void SetTime(int time, bool update) {
    if (m_Keys.empty()) return;
    SetTimerTime(time);
    m_LastTime = Before(time);
    m_Sounded.reset();
    if (update) RecalcState();
  }
  // Unlike SetTime, the keys between the old and the new time are applied with their sounds.
  // Back in time no key lies between: the walk starts again from the new time, as for SetTime
  // (else it would interpolate towards a key already passed, or a finished once stays put).
  void MoveTime(int time, bool update) {
    if (m_Keys.empty()) return;
    SetTimerTime(time);
    if (m_LastTime != -1 && time < m_LastTime) m_LastTime = Before(time);
    m_Sounded.reset();
    if (update) RecalcState();
  }
  void UpdateState() {
    if (Now() != m_LastTime) RecalcState();
  }

  AnimationStates GetAnimationState() const { return m_State; }
  AnimationTypes GetAnimationType() const { return m_Type; }
  AnimationDirections GetAnimationDirection() const { return m_Direction; }
  void SetAnimationType(int type) {
    if (type >= AnimationTypeOnce && type <= AnimationTypePingPong) m_Type = static_cast<AnimationTypes>(type);
  }
  void SetAnimationDirection(int direction) {
    if (direction == AnimationDirectionForward || direction == AnimationDirectionBackward)
      m_Direction = static_cast<AnimationDirections>(direction);
  }

  int GetPeriodTime() const {
    if (m_Keys.empty()) return 0;
    const std::int64_t last = m_Keys.back().Time;
    return misc::ClampToInt(m_Type == AnimationTypePingPong ? last * 2 : last);
  }
  int GetTime() const;

  bool InsertKeyState(int time, bool interpolate, const StateT& state, bool update) {
    auto at = m_Keys.begin();
    for (; at != m_Keys.end() && at->Time <= time; ++at)
      if (at->Time == time) return false;
    KeyState key;
    key.Time = time;
    key.Interpolate = interpolate;
    key.State = state;
    const std::size_t index = static_cast<std::size_t>(at - m_Keys.begin());
    KeysMove();
    m_Keys.insert(m_Keys.begin() + static_cast<std::ptrdiff_t>(index), key);
    if (update) RecalcState();
    return true;
  }
  bool DeleteKeyState(const KeyState* key, bool update) {
    const auto at = std::find_if(m_Keys.begin(), m_Keys.end(), [key](const KeyState& k) { return &k == key; });
    if (at == m_Keys.end()) return false;
    const std::size_t index = static_cast<std::size_t>(at - m_Keys.begin());
    KeysMove();
    m_Keys.erase(m_Keys.begin() + static_cast<std::ptrdiff_t>(index));
    if (update) RecalcState();
    return true;
  }
  KeyState* FindKeyState(int time) {
    for (KeyState& key : m_Keys)
      if (key.Time == time) return &key;
    return nullptr;
  }
  unsigned EnumKeyStates() const { return static_cast<unsigned>(m_Keys.size()); }
  CGenericIterator<KeyStatesT> GetKeyStates() { return CGenericIterator<KeyStatesT>(&m_Keys); }
  CConstGenericIterator<KeyStatesT> GetKeyStates() const { return CConstGenericIterator<KeyStatesT>(&m_Keys); }
  const KeyStatesT& GetKeyStateList() const { return m_Keys; }
  void ClearKeyStates() {
    KeysMove();
    m_Keys.clear();
    m_LastTime = -1;
    Stop();
  }

  void RecalcState();

 protected:
  // Appends a key as a definition lists it; the loader sorts afterwards (SortKeyStates).
  void AppendKeyState(const KeyState& key) {
    KeysMove();
    m_Keys.push_back(key);
  }
  // Brings appended keys into ascending time order; of keys with equal times the first
  // stays. The engine's walk relies on ascending distinct times.
  void SortKeyStates() {
    KeysMove();
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const KeyState& a, const KeyState& b) { return a.Time < b.Time; });
    m_Keys.erase(std::unique(m_Keys.begin(), m_Keys.end(),
                             [](const KeyState& a, const KeyState& b) { return a.Time == b.Time; }),
                 m_Keys.end());
  }
  KeyStatesT& KeyStates() { return m_Keys; }
  const KeyState* PreviousKey() const { return m_Previous; }
  const KeyState* NextKey() const { return m_Next; }
  core::CTimer* GetTimer() const { return m_Timer.Get(); }

  StateT m_CurrentState{};

 private:
  struct Walk {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t current = 0;
    std::size_t origin = 0;  // the key every pass (loop) or round trip (ping-pong) comes back to
    int sign = 1;
    std::int64_t time = 0;
  };

  // Before the keys move: what pointed at them (scripts, the last interpolation) lets go.
  void KeysMove() {
    for (KeyState& key : m_Keys) key.EndScriptLife();
    m_Previous = nullptr;
    m_Next = nullptr;
  }
  static int Before(int time) { return time == INT32_MIN ? time : time - 1; }
  int Now() const {
    const core::CTimer* timer = m_Timer.Get();
    return timer ? NumberCast<int>(timer->GetTime()) : 0;
  }
  void SetTimerTime(int time) {
    if (core::CTimer* timer = m_Timer.Get()) timer->SetTime(static_cast<float>(time));
  }
  bool KeysAscending() const {
    return std::adjacent_find(m_Keys.begin(), m_Keys.end(),
                              [](const KeyState& a, const KeyState& b) { return a.Time >= b.Time; }) == m_Keys.end();
  }
  bool StepKey(Walk& walk) const;
  void SkipWholePasses(Walk& walk, std::int64_t target) const;
  void EvaluateStopped(int now);
  void InterpolateBetween(const KeyState& from, const KeyState& to, float k) {
    m_Previous = &from;
    m_Next = &to;
    Interpolate(k, m_CurrentState);
    ApplyState(m_CurrentState, -1);
  }

  KeyStatesT m_Keys;
  AnimationStates m_State = AnimationStateStopped;
  AnimationTypes m_Type = AnimationTypeOnce;
  AnimationDirections m_Direction = AnimationDirectionForward;
  int m_LastTime = -1;
  std::optional<int> m_Sounded;  // the time whose keys sounded before a pause that Play ended
  const KeyState* m_Previous = nullptr;
  const KeyState* m_Next = nullptr;
  core::CTimerWrapper m_Timer;
};

template <class StateT>
int CAnimatedObject<StateT>::GetTime() const {
  if (m_Keys.empty() || m_Keys.back().Time == 0) return 0;
  const std::int64_t last = m_Keys.back().Time;
  const std::int64_t t = Now();
  const bool backward = m_Direction == AnimationDirectionBackward;
  // t mod period, except that a non-zero multiple of the period gives the period.
  auto wrap = [t](std::int64_t period) {
    if (period <= 0) return std::int64_t{0};
    const std::int64_t r = ((t % period) + period) % period;
    return r == 0 && t != 0 ? period : r;
  };
  std::int64_t r = 0;
  switch (m_Type) {
    case AnimationTypeOnce:
      r = std::clamp<std::int64_t>(t, 0, std::max<std::int64_t>(last, 0));
      return misc::ClampToInt(backward ? last - r : r);
    case AnimationTypeLoop:
      r = wrap(last);
      return misc::ClampToInt(backward ? last - r : r);
    case AnimationTypePingPong:
      r = wrap(2 * last);
      if (!backward) return misc::ClampToInt(r <= last ? r : 2 * last - r);
      return misc::ClampToInt(r <= last ? last - r : r - last);
  }
  return 0;
}

template <class StateT>
bool CAnimatedObject<StateT>::StepKey(Walk& walk) const {
  if (walk.current == walk.end) {
    if (m_Type == AnimationTypeOnce) return false;
    if (m_Type == AnimationTypeLoop) {
      walk.current = walk.start;
      return true;
    }
    std::swap(walk.start, walk.end);
    walk.sign = -walk.sign;
  }
  if (walk.current == walk.end) return true;  // a single key: nowhere to go
  const std::size_t next = walk.sign > 0 ? walk.current + 1 : walk.current - 1;
  walk.time += (std::int64_t{m_Keys[next].Time} - m_Keys[walk.current].Time) * walk.sign;
  walk.current = next;
  return true;
}

// Jumps over whole passes that lie before target, so a far jump in time costs no more than
// one pass. The walk's state after a whole pass (loop) or a there-and-back (ping-pong) is
// the same as before it.
template <class StateT>
void CAnimatedObject<StateT>::SkipWholePasses(Walk& walk, std::int64_t target) const {
  if (m_Type == AnimationTypeOnce || walk.current != walk.origin) return;
  std::int64_t pass = std::abs(std::int64_t{m_Keys.back().Time} - m_Keys.front().Time);
  if (m_Type == AnimationTypePingPong) pass *= 2;
  if (pass <= 0 || target - walk.time < pass) return;
  walk.time += (target - walk.time) / pass * pass;
}

template <class StateT>
void CAnimatedObject<StateT>::EvaluateStopped(int now) {
  if (m_Keys.size() == 1) {
    ApplyState(m_Keys.front().State, -1);
    return;
  }
  if (now > m_Keys.back().Time) {
    InterpolateBetween(m_Keys.back(), m_Keys.back(), 0.5f);
    return;
  }
  for (std::size_t i = 0; i + 1 < m_Keys.size(); ++i) {
    const KeyState& a = m_Keys[i];
    const KeyState& b = m_Keys[i + 1];
    if (a.Time <= now && now <= b.Time) {
      const float span = static_cast<float>(std::int64_t{b.Time} - a.Time);
      InterpolateBetween(a, b, span > 0 ? static_cast<float>(std::int64_t{now} - a.Time) / span : 0.0f);
      return;
    }
  }
}

template <class StateT>
void CAnimatedObject<StateT>::RecalcState() {
  if (m_Keys.empty()) return;
  // A script may change a key's time in place; the walk below needs ascending, distinct times
  // (two keys at one time would make a pass that never ends).
  if (!KeysAscending()) SortKeyStates();
  const int now = Now();
  const std::optional<int> sounded = std::exchange(m_Sounded, std::nullopt);
  if (m_State == AnimationStateStopped) {
    EvaluateStopped(now);
  } else if (m_Keys.size() == 1) {
    if (m_LastTime == -1) ApplyState(m_Keys.front().State, sounded ? -1 : 0);
  } else {
    Walk walk;
    walk.end = m_Keys.size() - 1;
    if (m_Direction == AnimationDirectionBackward) {
      std::swap(walk.start, walk.end);
      walk.sign = -1;
    }
    const int period = GetPeriodTime();
    if (m_LastTime != -1 && m_Type != AnimationTypeOnce && period > 0)
      walk.time = std::int64_t{m_LastTime} / period * period;
    walk.current = walk.origin = walk.start;
    while (walk.time <= m_LastTime) {
      SkipWholePasses(walk, m_LastTime);
      if (!StepKey(walk)) return;
    }
    const std::int64_t stale = std::int64_t{now} - kStaleTime;
    if (std::int64_t{now} - m_LastTime > kStaleTime) {
      while (walk.time <= stale) {
        SkipWholePasses(walk, stale);
        if (!StepKey(walk)) break;
      }
    }
    while (walk.time <= now) {
      const KeyState& key = m_Keys[walk.current];
      ApplyState(key.State, sounded && walk.time == *sounded ? -1 : key.Time);
      if (!StepKey(walk)) {
        m_LastTime = now;
        return;
      }
    }
    const bool hasBefore = walk.sign < 0 ? walk.current + 1 < m_Keys.size() : walk.current > 0;
    if (hasBefore) {
      const KeyState& before = m_Keys[walk.sign < 0 ? walk.current + 1 : walk.current - 1];
      const KeyState& current = m_Keys[walk.current];
      const std::int64_t gap = std::abs(std::int64_t{current.Time} - before.Time);
      const std::int64_t from = walk.time - gap;
      if (now != from && before.Interpolate && gap > 0)
        InterpolateBetween(before, current, static_cast<float>(now - from) / static_cast<float>(gap));
    }
  }
  m_LastTime = now;
}

}  // namespace tarn::misc::anim
