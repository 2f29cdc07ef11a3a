/*
 * Clamps the caret and selection indices to 0..length and, after an erase, moves them back so they
 * keep to the same characters, with Start kept no later than End.
 */
#include "gui/TextSelection.h"

#include <algorithm>

namespace tarn::gui {
namespace {

// A negative length counts as an empty text, so every index becomes 0.
int Inside(int index, int length) { return std::clamp(index, 0, std::max(length, 0)); }

}  // namespace

void TextSelection::Fit(int length) {
  m_Start = Inside(m_Start, length);
  m_End = std::max(Inside(m_End, length), m_Start);
  m_Caret = Inside(m_Caret, length);
}

void TextSelection::PlaceCaret(int index, int length) { m_Caret = Inside(index, length); }

void TextSelection::Select(int from, int to, int length) {
  m_Start = Inside(std::min(from, to), length);
  m_End = Inside(std::max(from, to), length);
}

void TextSelection::Erased(int from, int count) {
  if (count <= 0) return;
  // With from 5 and count 3, index 9 becomes 6, index 6 becomes 5 and index 5 stays.
  const auto moved = [from, count](int index) { return index <= from ? index : std::max(index - count, from); };
  m_Caret = moved(m_Caret);
  m_Start = moved(m_Start);
  m_End = moved(m_End);
}

}  // namespace tarn::gui
