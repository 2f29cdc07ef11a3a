#pragma once
// The undo history of an edit box: the texts it held, oldest first, and a position (the
// number of entries up to and including the current text). It keeps the current text and
// at most `capacity` earlier ones.
#include <cstddef>
#include <string>
#include <vector>

namespace tarn::gui {

class CEditHistory {
 public:
  explicit CEditHistory(std::size_t capacity = 40) : m_Capacity(capacity) {}

  // Records a new current text; a text equal to the current entry changes nothing, and a
  // new text drops every entry that redo could have returned to.
  void Push(const std::wstring& text);
  bool CanUndo() const { return m_Position >= 2; }
  bool CanRedo() const { return m_Position < m_Texts.size(); }
  // The text to return to; call only when CanUndo / CanRedo.
  const std::wstring& Undo();
  const std::wstring& Redo();
  std::size_t GetSize() const { return m_Texts.size(); }

 private:
  std::vector<std::wstring> m_Texts;
  std::size_t m_Position = 0;
  std::size_t m_Capacity;
};

}  // namespace tarn::gui
