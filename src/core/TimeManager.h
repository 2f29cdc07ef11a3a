#pragma once
// Owner of the tree of timers. Every frame the root advances by the time since the
// last frame, at most 500 ms, and passes it down the tree.
#include <memory>
#include <string>
#include <unordered_map>

#include "core/TimeSource.h"
#include "core/Timer.h"
#include "platform/Clock.h"

namespace tarn::core {

class CTimeManager {
 public:
  explicit CTimeManager(const platform::IClock& clock = platform::SteadyClock());
  ~CTimeManager();
  CTimeManager(const CTimeManager&) = delete;
  CTimeManager& operator=(const CTimeManager&) = delete;

  // A new timer under parent (the root when null), or null when the id is taken.
  CTimer* AttachTimer(const std::wstring& id, CTimer* parent);
  // Removes the timer and its subtree; a timer the manager does not hold is ignored,
  // and so is the root, which lives as long as the manager.
  void RemoveTimer(CTimer* timer);
  CTimer* GetTimer(const std::wstring& id) const;
  CTimer* GetRootTimer() const { return m_Root; }
  // Milliseconds since the manager was made, neither paused nor scaled.
  float GetTime() const { return static_cast<float>(m_TimeSource.GetTime()); }
  // Pauses nest; time spent paused never reaches the timers.
  void Pause(bool pause);
  void Update();

  // Keeps timers alive for holders that must see whether their timer still exists.
  std::weak_ptr<CTimer> Track(const CTimer* timer) const;

 private:
  static constexpr double kMaxFrameDelta = 500.0;

  CTimeSource m_TimeSource;
  std::unordered_map<const CTimer*, std::shared_ptr<CTimer>> m_AllTimers;
  std::unordered_map<std::wstring, CTimer*> m_TimersById;
  CTimer* m_Root = nullptr;
  // Double, so that frame deltas stay exact after hours of play.
  double m_LastFrameTime = 0.0;
};

}  // namespace tarn::core
