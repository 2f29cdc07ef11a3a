/*
 * Walks a position over a bounded vector of past texts to undo and redo.
 */
#include "gui/EditHistory.h"

namespace tarn::gui {

void CEditHistory::Push(const std::wstring& text) {
  if (m_Position > 0 && m_Texts[m_Position - 1] == text) return;
  m_Texts.resize(m_Position);
  // Truncation can leave capacity + 1 entries: with capacity 40, 41 entries drop to 40 and the
  // push brings back 41.
  if (m_Texts.size() > m_Capacity) m_Texts.erase(m_Texts.begin());
  m_Texts.push_back(text);
  m_Position = m_Texts.size();
}

const std::wstring& CEditHistory::Undo() {
  --m_Position;
  return m_Texts[m_Position - 1];
}

const std::wstring& CEditHistory::Redo() {
  ++m_Position;
  return m_Texts[m_Position - 1];
}

}  // namespace tarn::gui
