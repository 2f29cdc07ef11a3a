#pragma once
// A named timer in the time manager's tree. It advances by its parent's delta times
// its scale K, unless paused; pausing or scaling a timer does the same to its subtree.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvane/LifeMark.h"

namespace tarn::core {

class CTimeManager;

// Script handles know when the time manager has removed a timer (life-marked).
class CTimer : public corvane::CLifeMarked {
 public:
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  const std::wstring& GetId() const { return m_Id; }
  float GetTime() const { return static_cast<float>(m_Time); }
  void SetTime(float time) { m_Time = time; }
  float GetFrameDelta() const { return m_Delta; }
  float GetK() const { return m_K; }
  void SetK(float k) { m_K = k; }

  // Pauses nest: each Pause(true) needs its own Pause(false); Pause(false) on a running
  // timer does nothing.
  void Pause(bool pause);
  bool IsPaused() const { return m_PauseCount != 0; }

  CTimer* GetParent() const { return m_Parent; }
  CTimer* GetChildTimer(const std::wstring& id) const;
  // A new timer under this one, created by the time manager.
  CTimer* AttachTimer(const std::wstring& id);
  // Removes this timer and its subtree through the time manager.
  void Destroy();

  void AddChildTimer(CTimer* timer);
  void RemoveChildTimer(CTimer* timer);
  void SetParent(CTimer* parent);
  // An unnamed copy of this timer's subtree and state under parent (this timer's own
  // parent when null).
  CTimer* Clone(CTimer* parent = nullptr);
  void Update(float parentDelta);

  CTimeManager& GetTimeManager() const { return m_Manager; }

 private:
  friend class CTimeManager;
  CTimer(CTimeManager& manager, std::wstring id, CTimer* parent);
  ~CTimer() = default;
  void CopyState(const CTimer& other);

  CTimeManager& m_Manager;
  std::wstring m_Id;
  std::unordered_map<std::wstring, CTimer*> m_NamedChildren;
  std::vector<CTimer*> m_Children;
  int m_PauseCount = 0;
  // Summed in double: in a float, a timer that has run for hours rounds each frame's
  // sixtieth of a second down to its coarser steps, and after some days stands still.
  double m_Time = 0.0;
  float m_Delta = 0.0f;
  float m_K = 1.0f;
  CTimer* m_Parent;
};

}  // namespace tarn::core
