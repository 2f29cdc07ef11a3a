/*
 * Keeps every timer alive in a map of shared pointers keyed by address, with a second map for
 * named ones, and hangs each under a parent so that Update can push one clamped frame delta down
 * from the root. Removal walks the subtree, which ends each timer's life and expires its Track
 * handles.
 */
#include "core/TimeManager.h"

#include <algorithm>

#include "log/SubSystemLogClient.h"

namespace tarn::core {

CTimeManager::CTimeManager(const platform::IClock& clock) : m_TimeSource(clock) {
  m_TimeSource.Init();
  m_Root = AttachTimer(std::wstring(), nullptr);
}

CTimeManager::~CTimeManager() { m_TimeSource.Release(); }

CTimer* CTimeManager::AttachTimer(const std::wstring& id, CTimer* parent) {
  if (!id.empty() && GetTimer(id)) {
    GetLog().LogString(Warning, L"Timer with id=\"" + id + L"\" already exist!");
    return nullptr;
  }
  if (!parent) parent = m_Root;
  // The deleter lambda is written inside a manager member, and the manager is CTimer's friend, so
  // it can reach the private destructor that a default deleter could not.
  std::shared_ptr<CTimer> timer(new CTimer(*this, id, parent), [](CTimer* t) { delete t; });
  CTimer* raw = timer.get();
  m_AllTimers.emplace(raw, std::move(timer));
  if (!id.empty()) m_TimersById.emplace(id, raw);
  if (parent) parent->AddChildTimer(raw);
  return raw;
}

void CTimeManager::RemoveTimer(CTimer* timer) {
  const auto found = m_AllTimers.find(timer);
  if (found == m_AllTimers.end() || timer == m_Root) return;
  if (!timer->m_Id.empty()) m_TimersById.erase(timer->m_Id);
  CTimer* parent = timer->m_Parent;
  if (parent && m_AllTimers.count(parent)) parent->RemoveChildTimer(timer);
  while (!timer->m_Children.empty()) RemoveTimer(timer->m_Children.back());
  m_AllTimers.erase(timer);
}

CTimer* CTimeManager::GetTimer(const std::wstring& id) const {
  if (id.empty()) return nullptr;
  const auto found = m_TimersById.find(id);
  return found == m_TimersById.end() ? nullptr : found->second;
}

void CTimeManager::Pause(bool pause) {
  const bool wasPaused = m_Root->IsPaused();
  m_Root->Pause(pause);
  // Only the step back to running resets the frame start, so time passed since the last Update is
  // not handed out.
  if (wasPaused && !m_Root->IsPaused()) m_LastFrameTime = m_TimeSource.GetTime();
}

void CTimeManager::Update() {
  const double now = m_TimeSource.GetTime();
  // A 1200 ms stall, for example, yields a delta of 500.
  const double delta = std::min(now - m_LastFrameTime, kMaxFrameDelta);
  m_LastFrameTime = now;
  m_Root->Update(static_cast<float>(delta));
}

std::weak_ptr<CTimer> CTimeManager::Track(const CTimer* timer) const {
  const auto found = m_AllTimers.find(timer);
  return found == m_AllTimers.end() ? std::weak_ptr<CTimer>() : found->second;
}

}  // namespace tarn::core
