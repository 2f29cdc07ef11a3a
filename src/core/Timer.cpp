/*
 * Each timer keeps its children in a vector, named ones also in a map, and Update walks that tree
 * depth first, handing every child its parent's scaled delta. Creation and removal go through the
 * time manager, which calls AddChildTimer and RemoveChildTimer to keep both child lists in step.
 */
#include "core/Timer.h"

#include <algorithm>
#include <utility>

#include "core/TimeManager.h"

namespace tarn::core {

CTimer::CTimer(CTimeManager& manager, std::wstring id, CTimer* parent)
    : m_Manager(manager), m_Id(std::move(id)), m_Parent(parent) {}

void CTimer::Pause(bool pause) {
  // A running timer (count 0) ignores Pause(false), so the count never drops below zero;
  // Pause(true) twice and then Pause(false) once leaves the timer paused.
  if (m_PauseCount != 0 || pause) m_PauseCount += pause ? 1 : -1;
}

CTimer* CTimer::GetChildTimer(const std::wstring& id) const {
  const auto found = m_NamedChildren.find(id);
  return found == m_NamedChildren.end() ? nullptr : found->second;
}

CTimer* CTimer::AttachTimer(const std::wstring& id) { return m_Manager.AttachTimer(id, this); }

void CTimer::Destroy() { m_Manager.RemoveTimer(this); }

void CTimer::AddChildTimer(CTimer* timer) {
  m_Children.push_back(timer);
  if (!timer->m_Id.empty()) m_NamedChildren.emplace(timer->m_Id, timer);
}

void CTimer::RemoveChildTimer(CTimer* timer) {
  const auto found = std::find(m_Children.begin(), m_Children.end(), timer);
  if (found != m_Children.end()) m_Children.erase(found);
  if (timer->m_Id.empty()) return;
  const auto named = m_NamedChildren.find(timer->m_Id);
  // The named entry goes only if it maps to this timer, since emplace never replaced an earlier
  // child with the same id.
  if (named != m_NamedChildren.end() && named->second == timer) m_NamedChildren.erase(named);
}

void CTimer::SetParent(CTimer* parent) {
  if (m_Parent) m_Parent->RemoveChildTimer(this);
  m_Parent = parent;
  if (parent) parent->AddChildTimer(this);
}

void CTimer::CopyState(const CTimer& other) {
  m_PauseCount = other.m_PauseCount;
  m_Time = other.m_Time;
  m_Delta = other.m_Delta;
  m_K = other.m_K;
}

CTimer* CTimer::Clone(CTimer* parent) {
  // The subtree is listed before anything is created, so cloning under a timer inside
  // the subtree itself copies the subtree as it was instead of recursing into the copy.
  struct Node {
    CTimer* source;
    std::size_t parentIndex;
  };
  std::vector<Node> nodes{{this, 0}};
  // Breadth-first listing: nodes grows while it is walked, and each child records the index of its
  // parent's entry.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (CTimer* child : nodes[i].source->m_Children) nodes.push_back({child, i});
  }
  std::vector<CTimer*> copies(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Parents are listed before their children, so copies[parentIndex] already exists.
    CTimer* copyParent = i == 0 ? (parent ? parent : m_Parent) : copies[nodes[i].parentIndex];
    copies[i] = m_Manager.AttachTimer(std::wstring(), copyParent);
    copies[i]->CopyState(*nodes[i].source);
  }
  return copies[0];
}

void CTimer::Update(float parentDelta) {
  if (m_PauseCount != 0) {
    // Zero is what the children then receive, so the whole subtree stands still whatever their own
    // pause counts.
    m_Delta = 0.0f;
  } else {
    m_Delta = m_K * parentDelta;
    m_Time += m_Delta;
  }
  for (CTimer* child : m_Children) child->Update(m_Delta);
}

}  // namespace tarn::core
