// The edit widget, in this order: construction and text; measuring; the caret and the
// selection; keys and the clipboard; mouse and focus; loading and drawing.
#include "gui/EditWidget.h"

#include <algorithm>
#include <cwctype>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "graphics/TextRender.h"
#include "gui/ControlServices.h"
#include "gui/Cursor.h"
#include "gui/LabelWidget.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "misc/NumberCast.h"
#include "platform/Clipboard.h"

namespace tarn::gui {
namespace {

using graphics::CTextRender;
using misc::IntRect;

// Key codes as OnKeyDown receives them; the letters are the upper-case character codes, used with
// Ctrl.
enum Keys {
  KeyBackspace = 8, KeyReturn = 13, KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35,
  KeyHome = 36, KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40, KeyDelete = 46,
  KeyA = 65, KeyC = 67, KeyV = 86, KeyX = 88, KeyY = 89, KeyZ = 90
};

constexpr wchar_t kLineFeed = L'\n';

// The layout engine the edit boxes measure with (main thread only).
CTextRender& Layout() {
  // One layout object, made on first use, measures and hit-tests for every edit box.
  static CTextRender render;
  return render;
}

// Where Ctrl with Backspace or Delete stops: punctuation or a blank, not a line feed, so a
// word is erased with the line break before it.
bool IsWordBreak(wchar_t c) { return std::iswpunct(static_cast<wint_t>(c)) || c == L' '; }

int Length(const std::wstring& text) { return static_cast<int>(text.size()); }

CImageWidget* NewImage(const graphics::CImage& image) {
  return new CImageWidget(image, std::wstring(), 0, 0);
}

// A missing bar counts as value 0 and size 0, so the text area then reaches the insets on that
// side.
float ValueOf(const ScrollPtrT& bar) { return bar ? bar->GetValue() : 0.0f; }
float WidthOf(const ScrollPtrT& bar) { return bar ? bar->GetSize().X : 0.0f; }
float HeightOf(const ScrollPtrT& bar) { return bar ? bar->GetSize().Y : 0.0f; }

// Moves a bar's value so that the span [start, start + length) of a visible extent shows.
void ScrollSpan(CScrollWidget& bar, int start, int length, float visible) {
  // start is relative to the visible area: a negative start scrolls back by that much, and an end
  // past the visible extent scrolls forward by the overflow. Example: start 190, length 8 and
  // visible 180 add 18 to the value; a span already inside leaves it.
  if (start < 0)
    bar.SetValue(bar.GetValue() + static_cast<float>(start));
  else if (static_cast<float>(start + length) > visible)
    bar.SetValue(bar.GetValue() + static_cast<float>(start + length) - visible);
}

}  // namespace

// ---- construction and text ----

CEditWidget::CEditWidget(const graphics::CImage& background, const graphics::CImage& caret,
                         const std::wstring& text, const graphics::CFont* font,
                         const FloatInsets& textInsets, std::wstring id, std::uint32_t layer,
                         int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Font(font),
      m_Text(text),
      m_TextInsets(textInsets),
      m_Colors{graphics::Color(255, 255, 255, 255), graphics::Color(255, 64, 64, 64),
               graphics::Color(255, 192, 192, 192)},
      m_Background(NewImage(background)),
      m_CaretImage(NewImage(caret)) {
  // The background is added first and anchored to all four sides, so it stretches with the widget;
  // its texture size is the starting size before FitSizeToText grows it. The caret image is hidden
  // until SetFocused shows it.
  m_Background->GetImage().SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  m_Background->SetSize(0.0f, 0.0f);
  m_Background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
  AddWidget(m_Background);
  const misc::FloatVector picture(m_Background->GetImage().GetTextureSize());
  CWidget::SetSize(picture.X, picture.Y);
  FitSizeToText();
  AddWidget(m_CaretImage);
  SetCaretPos(0, true);
  m_CaretImage->AddFlags(FlagHidden);
}

CEditWidget::~CEditWidget() = default;

// Widens and heightens the widget to hold one line of its text inside the text insets.
void CEditWidget::FitSizeToText() {
  misc::FloatVector size = GetSize();
  if (m_Font) {
    misc::IntVector text;
    const IntRect rect(0, 0, 0, 0);
    Layout().CalcTextSize(m_Font, m_Text, rect, GetTextFlags(), Length(m_Text), text);
    // Only grows: each side keeps the larger of the current size and the text plus insets.
    // Example: text 80 wide with insets 4 and 4 asks for 88; a widget 100 wide stays 100.
    size.X = std::max(size.X, static_cast<float>(text.X) + m_TextInsets.Left + m_TextInsets.Right);
    size.Y = std::max(size.Y, static_cast<float>(m_Font->PixHeight) + m_TextInsets.Top +
                                  m_TextInsets.Bottom);
  }
  SetSize(size.X, size.Y);
}

// Each change of the text ends here: it cuts the text to m_MaxChars (0 means no limit), fits the
// selection, records the text in the history, places and scrolls the caret, and sends text_changed
// through UpdateScrollBars.
void CEditWidget::SetText(const std::wstring& text) {
  m_Text = text;
  if (m_MaxChars != 0 && m_MaxChars < m_Text.size()) m_Text.resize(m_MaxChars);
  m_Selection.Fit(Length(m_Text));
  m_History.Push(m_Text);
  SetCaretPos(m_Selection.Caret(), true);
  UpdateScrollBars();
}

void CEditWidget::UpdateScrollBars() {
  // text_changed is sent on every call, also for a widget without bars.
  OnTextChanged();
  if (!m_HorzScroll && !m_VertScroll) return;
  misc::IntVector size;
  const misc::FloatRect area = GetTextRect();
  if (m_Font)
    Layout().CalcTextSize(m_Font, m_Text, IntRect(area), GetTextFlags(), Length(m_Text), size);
  // Each bar gets the laid-out extent as its maximum and the visible size as its page; the value
  // read before is set again after the range changes.
  const auto fit = [](CScrollWidget& bar, int extent, float page) {
    const float value = bar.GetValue();
    bar.SetMaxValue(static_cast<float>(extent));
    bar.SetPageSize(page);
    bar.SetValue(value);
  };
  if (m_HorzScroll) fit(*m_HorzScroll, size.X, area.Width);
  if (m_VertScroll) fit(*m_VertScroll, size.Y, area.Height);
}

void CEditWidget::OnTextChanged() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"text_changed", this);
}

void CEditWidget::SetTextJustification(int justification) {
  // Other values keep the current anchor.
  switch (justification) {
    case JustifyLeft: m_HorizontalAnchor = TextFlagAnchorLeft; break;
    case JustifyCenterH: m_HorizontalAnchor = TextFlagAnchorHCenter; break;
    case JustifyRight: m_HorizontalAnchor = TextFlagAnchorRight; break;
    default: break;
  }
}

void CEditWidget::SetEditColors(int index, const graphics::Color& color) {
  // An index outside the three colour slots is ignored.
  if (index >= ColorText && index <= ColorSelection) m_Colors[index] = color;
}

void CEditWidget::SelectText(int from, int to) {
  m_Selection.Select(from, to, Length(m_Text));
  // The caret keeps its place when it is at either end of the new selection; otherwise it moves to
  // the end.
  if (!m_Selection.IsCaretAtAnEnd()) SetCaretPos(m_Selection.End(), true);
}

// ---- measuring ----

misc::FloatRect CEditWidget::GetTextRect() const {
  const misc::FloatVector& size = GetSize();
  // The rect starts at the insets, shifted back by the scroll values, and loses the insets and
  // each bar's thickness from its size. Example: 200 by 40 with insets of 4, a 16-wide vertical
  // bar and a horizontal value of 30 gives x -26 and width 176.
  return misc::FloatRect(m_TextInsets.Left - ValueOf(m_HorzScroll),
                         m_TextInsets.Top - ValueOf(m_VertScroll),
                         size.X - m_TextInsets.Right - m_TextInsets.Left - WidthOf(m_VertScroll),
                         size.Y - m_TextInsets.Bottom - m_TextInsets.Top - HeightOf(m_HorzScroll));
}

int CEditWidget::GetCharIndexAt(float x, float y) const {
  if (!m_Font) return 0;
  using misc::NumberCast;
  // The point is moved into layout space by adding the scroll values and taking off the insets.
  const misc::IntVector point(
      NumberCast<int>(x) + NumberCast<int>(ValueOf(m_HorzScroll)) -
          NumberCast<int>(m_TextInsets.Left),
      NumberCast<int>(y) + NumberCast<int>(ValueOf(m_VertScroll)) -
          NumberCast<int>(m_TextInsets.Top));
  int index = -1;
  bool leftHalf = false, upperHalf = false;
  // A failed hit test, or one that finds no character, gives index 0.
  if (!Layout().HitTest(m_Font, m_Text, IntRect(GetTextRect()), GetTextFlags(), Length(m_Text),
                        point, false, index, leftHalf, upperHalf) ||
      index < 0)
    return 0;
  // A hit on a character's left half, or on a line feed of a multi-line box, puts the index before
  // it, so a press right of a line's end stays on that line; otherwise the index follows it.
  // Example: the right half of index 3 gives 4.
  if (leftHalf || (m_MultiLine && m_Text[index] == kLineFeed)) return index;
  return index + 1;
}

int CEditWidget::GetCharIndexUnderPointer(const misc::IntVector& point) const {
  float y = static_cast<float>(point.Y);
  if (m_Font && !m_Text.empty()) {
    IntRect first, last;
    const IntRect area(GetTextRect());
    Layout().GetCharRect(m_Font, m_Text, area, GetTextFlags(), Length(m_Text), 0, first);
    Layout().GetCharRect(m_Font, m_Text, area, GetTextFlags(), Length(m_Text),
                         Length(m_Text) - 1, last);
    const int bottom = std::max(first.Y, last.Y + last.Height - 1);
    // y is clamped between the top of the first character and the bottom of the last, so a press
    // above or below the text still hits its first or last line.
    y = std::clamp(y, static_cast<float>(first.Y), static_cast<float>(bottom));
  }
  return GetCharIndexAt(static_cast<float>(point.X), y);
}

bool CEditWidget::TakesRoom(wchar_t ch) const {
  // Without a font every character counts; a line feed always does, since it starts a line.
  return !m_Font || ch == kLineFeed || m_Font->FindGlyph(ch);
}

bool CEditWidget::MeasureCaret(IntRect& rect, bool& before, IntRect* last) const {
  // The text must not be empty, since the character at index 0 is read even for caret 0.
  const int caret = m_Selection.Caret();
  int index = caret > 0 ? caret - 1 : 0;
  // Characters without a glyph are laid out with no width: the caret after them stands where
  // the nearest character before them that has one ends.
  while (index > 0 && !TakesRoom(m_Text[index])) --index;
  // before is false for caret 0, which stands at the left edge of the first character; otherwise
  // the caret is drawn at the right edge of the character before it.
  before = caret > 0 && TakesRoom(m_Text[index]);
  std::wstring measured = m_Text;
  // After a line feed the caret stands at the start of the next line, so the character after it is
  // measured; a final line feed gets a second one in the copy. Example: "ab\n" with caret 3
  // measures index 3 of "ab\n\n".
  if (measured[index] == kLineFeed) {
    ++index;
    before = false;
    if (index == Length(measured)) measured += kLineFeed;
  }
  const IntRect area(GetTextRect());
  const int flags = GetTextFlags();
  // last receives the rect of the final character, which LineStepTarget compares to recognise the
  // last line.
  if (last)
    Layout().GetCharRect(m_Font, measured, area, flags, Length(measured), Length(measured) - 1,
                         *last);
  return Layout().GetCharRect(m_Font, measured, area, flags, Length(measured), index, rect);
}

// ---- the caret and the selection ----

void CEditWidget::PlaceCaretImage(int x, const IntRect& rect) {
  const misc::IntVector caret = m_CaretImage->GetImage().GetTextureSize();
  // The caret image is centred on x and on the middle of the line. Example: x 50, a 2 by 16 caret
  // and a line at y 10 that is 20 high give offset 49, 12.
  m_CaretImage->SetOffset(static_cast<float>(x - caret.X / 2),
                          static_cast<float>(rect.Y + rect.Height / 2 - caret.Y / 2));
}

// An empty layout has no line: the caret stands on the line that a first character would
// take, at the side the text is anchored to.
void CEditWidget::PlaceEmptyCaret() {
  const IntRect area(GetTextRect());
  IntRect line;
  // A single space gives the line's place and height; if that fails, the text is measured with
  // length 0.
  if (!Layout().GetCharRect(m_Font, L" ", area, GetTextFlags(), 1, 0, line)) {
    Layout().GetCharRect(m_Font, m_Text, area, GetTextFlags(), 0, 0, line);
  }
  int x = line.X;
  // Centred or right-anchored text moves the caret to the middle or right end of that rect.
  if (m_HorizontalAnchor == TextFlagAnchorHCenter) x += line.Width / 2;
  if (m_HorizontalAnchor == TextFlagAnchorRight) x += line.Width;
  PlaceCaretImage(x, line);
}

void CEditWidget::ScrollIntoView(const IntRect& rect) {
  const misc::FloatRect area = GetTextRect();
  if (m_HorzScroll) {
    // Caret 0 scrolls back to the start; otherwise the caret's rect, measured in the scrolled text
    // rect, is taken relative to the insets, which is its place in the visible area.
    if (m_Selection.Caret() == 0)
      m_HorzScroll->SetValue(0.0f);
    else
      ScrollSpan(*m_HorzScroll, rect.X - misc::NumberCast<int>(m_TextInsets.Left), rect.Width,
                 area.Width);
  }
  if (m_VertScroll) {
    if (m_Selection.Caret() == 0)
      m_VertScroll->SetValue(0.0f);
    else
      ScrollSpan(*m_VertScroll, rect.Y - misc::NumberCast<int>(m_TextInsets.Top), rect.Height,
                 area.Height);
  }
}

void CEditWidget::SetCaretPos(int index, bool scroll) {
  m_Selection.PlaceCaret(index, Length(m_Text));
  // Without a font the caret image sits at the widget's origin.
  if (!m_Font) {
    m_CaretImage->SetOffset(0.0f, 0.0f);
    return;
  }
  IntRect rect;
  bool before = false;
  // A text of which no character has a glyph lays out like an empty one.
  if (m_Text.empty() || !MeasureCaret(rect, before)) {
    PlaceEmptyCaret();
    return;
  }
  if (scroll && (m_HorzScroll || m_VertScroll)) {
    ScrollIntoView(rect);
    // Scrolling moved the text rect, so the caret is measured again before it is placed.
    MeasureCaret(rect, before);
  }
  PlaceCaretImage(before ? rect.X + rect.Width : rect.X, rect);
}

std::wstring CEditWidget::SelectedText() const { return m_Text.substr(m_Selection.Start(), m_Selection.Size()); }

void CEditWidget::EraseSelection() {
  EraseText(m_Selection.Start(), m_Selection.Size());
  m_Selection.Collapse();
}

void CEditWidget::EraseText(int from, int count) {
  m_Text.erase(from, count);
  // The selection is told of the erased span so that its ends follow the text.
  m_Selection.Erased(from, count);
}

void CEditWidget::CollapseEmptySelection() {
  if (!HasSelection()) m_Selection.Collapse();
}

void CEditWidget::MoveCaret(int index, int modifiers) {
  const int oldCaret = m_Selection.Caret();
  SetCaretPos(index, true);
  const int caret = m_Selection.Caret();
  // With Shift the selection grows or shrinks from the old caret; without it the selection becomes
  // empty at the new, already fitted caret.
  if (modifiers & ShiftPressed)
    ExtendSelection(oldCaret);
  else
    SelectText(caret, caret);
}

void CEditWidget::ExtendSelection(int oldCaret) {
  // The end that held the old caret follows the new one. Example: with 2..5 and the caret at 5, a
  // move to 6 selects 2..6; with the caret at 2, a move to 1 selects 1..5.
  if (oldCaret == m_Selection.Start())
    SelectText(m_Selection.Caret(), m_Selection.End());
  else
    SelectText(m_Selection.Start(), m_Selection.Caret());
}

// ---- keys and the clipboard ----

bool CEditWidget::OnChar(wchar_t ch, int, int, bool) {
  // Only printable characters, blanks and line feeds are typed, and only those the font has a
  // glyph for.
  if (!std::iswgraph(static_cast<wint_t>(ch)) && ch != L' ' && ch != kLineFeed) return false;
  if (m_Font && !m_Font->FindGlyph(ch)) return false;
  const bool erased = HasSelection();
  // A selection is erased first, so a typed character replaces it.
  if (erased) EraseSelection();
  if (m_MaxChars != 0 && m_Text.size() >= m_MaxChars) {
    // The erased selection is still a change of the text: record and announce it.
    if (erased) SetText(m_Text);
    return false;
  }
  const int caret = m_Selection.Caret();
  m_Text.insert(m_Text.begin() + caret, ch);
  // The caret goes after the new character before SetText records the text.
  SelectText(caret + 1, caret + 1);
  SetText(m_Text);
  SetCaretPos(m_Selection.Caret(), true);
  return true;
}

bool CEditWidget::OnKeyDown(int key, int modifiers, int keyData, bool) {
  // Return is always taken: a multi-line box types a line feed, a single-line one gives up focus
  // through its parent.
  if (key == KeyReturn) {
    if (m_MultiLine)
      OnChar(kLineFeed, modifiers, keyData, false);
    else if (CBaseWidget* parent = GetParentWidget())
      parent->SetChildFocused(nullptr);
    return true;
  }
  if (modifiers & ControlPressed) {
    // Ctrl combinations that HandleControlKey does not take, such as arrows, Backspace and Delete,
    // go on to the editing keys, where Ctrl makes Backspace and Delete work on words.
    if (HandleControlKey(key, modifiers)) return true;
  }
  return HandleEditKey(key, modifiers);
}

bool CEditWidget::HandleEditKey(int key, int modifiers) {
  const bool ctrl = (modifiers & ControlPressed) != 0;
  switch (key) {
    case KeyLeft:
    case KeyRight:
      CollapseEmptySelection();
      MoveCaret(m_Selection.Caret() + (key == KeyLeft ? -1 : 1), modifiers);
      return true;
    case KeyUp:
    case KeyDown:
      CollapseEmptySelection();
      MoveCaret(LineStepTarget(key == KeyUp), modifiers);
      return true;
    case KeyPageUp:
      // Page Up and Page Down go to the very start and end of the text.
      MoveCaret(0, modifiers);
      return true;
    case KeyPageDown:
      MoveCaret(Length(m_Text), modifiers);
      return true;
    case KeyHome:
      // Home and End are not taken on an empty text.
      if (m_Text.empty()) return false;
      MoveCaret(LineStart(), modifiers);
      return true;
    case KeyEnd:
      if (m_Text.empty()) return false;
      MoveCaret(LineEnd(), modifiers);
      return true;
    case KeyBackspace:
      Backspace(ctrl);
      return true;
    case KeyDelete:
      Delete(ctrl);
      return true;
    default:
      return false;
  }
}

int CEditWidget::LineStepTarget(bool up) const {
  IntRect rect, last;
  bool before = false;
  MeasureCaret(rect, before, &last);
  const int height = m_Font ? m_Font->PixHeight : 0;
  const int spacing = m_Font ? m_Font->LineSpacing : 0;
  const float x = static_cast<float>(rect.X + rect.Width / 2);
  // x is the middle of the caret's character, and the target y is the middle of the line above or
  // below. Example: PixHeight 16, LineSpacing 4 and the caret's line at y 40 give 28 up and 68
  // down.
  if (up) return GetCharIndexAt(x, static_cast<float>(rect.Y - spacing - height / 2));
  // Down on the line of the last character goes to the end of the text.
  if (rect.Y == last.Y) return Length(m_Text);
  return GetCharIndexAt(x, static_cast<float>(rect.Y + height + spacing + height / 2));
}

int CEditWidget::LineStart() const {
  // Scans back from the character before the caret; the index after the nearest line feed is the
  // line's start.
  for (int i = m_Selection.Caret() - 1; i > 0; --i) {
    if (m_Text[i] == kLineFeed) return i + 1;
  }
  return 0;
}

int CEditWidget::LineEnd() const {
  // The first line feed at or after the caret ends the line.
  const std::size_t lineFeed = m_Text.find(kLineFeed, m_Selection.Caret());
  return lineFeed == std::wstring::npos ? Length(m_Text) : static_cast<int>(lineFeed);
}

bool CEditWidget::HandleControlKey(int key, int) {
  switch (key) {
    case KeyC:
      // With no selection Ctrl+C copies the whole text.
      platform::SetClipboardText(HasSelection() ? SelectedText() : m_Text);
      return true;
    case KeyV:
      Paste();
      return true;
    case KeyX:
      Cut();
      return true;
    case KeyA:
      if (!m_Text.empty()) {
        SelectText(0, Length(m_Text));
        SetCaretPos(Length(m_Text), true);
      }
      return true;
    case KeyZ:
      // SetText pushes the restored text again, but it equals the entry Undo or Redo made current,
      // so Push leaves the history as it is.
      if (m_History.CanUndo()) SetText(m_History.Undo());
      return true;
    case KeyY:
      if (m_History.CanRedo()) SetText(m_History.Redo());
      return true;
    default:
      return false;
  }
}

void CEditWidget::Backspace(bool word) {
  const int caret = m_Selection.Caret();
  if (HasSelection()) {
    EraseSelection();
  } else {
    if (caret == 0 || m_Text.empty()) return;
    int from = caret - 1;
    // Ctrl walks back to the nearest blank or punctuation and erases it with the word. Example:
    // "one two" with the caret at 7 becomes "one".
    if (word)
      while (from > 0 && !IsWordBreak(m_Text[from])) --from;
    EraseText(from, caret - from);
  }
  SetText(m_Text);
}

void CEditWidget::Delete(bool word) {
  if (HasSelection()) {
    // Deleting a selection also puts it on the clipboard.
    platform::SetClipboardText(SelectedText());
    EraseSelection();
  } else {
    const int caret = m_Selection.Caret();
    if (caret >= Length(m_Text)) return;
    int to = caret + 1;
    // Ctrl erases up to the next blank or punctuation, which stays. Example: "one two" with the
    // caret at 0 becomes " two".
    if (word)
      while (to < Length(m_Text) && !IsWordBreak(m_Text[to])) ++to;
    EraseText(caret, to - caret);
  }
  SetText(m_Text);
}

void CEditWidget::Paste() {
  std::wstring clip;
  if (!platform::GetClipboardText(clip) || clip.empty()) return;
  int inserted = 0;
  // Pasting over a selection ignores m_MaxChars, and a paste without one needs the text below the
  // limit; in both cases the whole clipboard goes in and SetText cuts anything past the limit.
  if (HasSelection()) {
    EraseSelection();
    m_Text.insert(m_Selection.Caret(), clip);
    inserted = Length(clip);
  } else if (m_MaxChars == 0 || m_Text.size() < m_MaxChars) {
    m_Text.insert(m_Selection.Caret(), clip);
    inserted = Length(clip);
  }
  const int caret = m_Selection.Caret();
  // The caret stays at the insertion point through SetText, then moves past the pasted text
  // without Shift.
  SelectText(caret, caret);
  SetText(m_Text);
  MoveCaret(m_Selection.Caret() + inserted, 0);
}

void CEditWidget::Cut() {
  if (HasSelection()) {
    platform::SetClipboardText(SelectedText());
    EraseSelection();
  } else {
    // Cutting with no selection takes the whole text.
    platform::SetClipboardText(m_Text);
    m_Text.clear();
    m_Selection.Fit(0);
  }
  SetText(m_Text);
}

// ---- mouse and focus ----

bool CEditWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  // When the base handling takes the press, nothing else happens; otherwise the box takes focus
  // from its parent, starts a drag selection and moves the caret, extending the selection with
  // Shift.
  if (CWidget::OnMouseDown(point, button, modifiers, broadcast)) return true;
  if (!IsFocused()) {
    if (CBaseWidget* parent = GetParentWidget()) parent->SetChildFocused(this);
  }
  m_MouseSelecting = true;
  CollapseEmptySelection();
  MoveCaret(GetCharIndexUnderPointer(point), modifiers);
  return true;
}

bool CEditWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  if (CWidget::OnMouseMove(point, modifiers, broadcast)) return true;
  // The text pointer is asked for only in the hit pass; the move and release broadcasts the
  // constructor requests keep a drag following the pointer outside the box.
  if (!broadcast) CCursor::Instance().SetCursor(CCursor::CursorText);
  if (m_MouseSelecting) {
    const int oldCaret = m_Selection.Caret();
    // The caret follows the pointer, and the selection stretches from the old caret.
    SetCaretPos(GetCharIndexUnderPointer(point), true);
    ExtendSelection(oldCaret);
  }
  return false;
}

bool CEditWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                            bool broadcast) {
  if (CWidget::OnMouseUp(point, button, modifiers, broadcast)) return true;
  // A release that reaches here ends the drag.
  m_MouseSelecting = false;
  return false;
}

void CEditWidget::SetFocused(bool focused) {
  CWidget::SetFocused(focused);
  // The caret shows only while focused; losing focus also ends a drag and empties the selection
  // before the parent hears lost_focus.
  if (focused) {
    m_CaretImage->RemFlags(FlagHidden);
  } else {
    m_CaretImage->AddFlags(FlagHidden);
    m_MouseSelecting = false;
    m_Selection.Collapse();
  }
  if (CBaseWidget* parent = GetParentWidget())
    parent->OnChildAction(focused ? L"got_focus" : L"lost_focus", this);
}

void CEditWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  CWidget::OnChildAction(action, sender);
  const bool fromBar = sender && (sender == m_HorzScroll.get() || sender == m_VertScroll.get());
  // A bar's scroll moves the caret with the text; scroll is false so the caret does not push the
  // bar back.
  if (fromBar && action == L"value_changed") SetCaretPos(m_Selection.Caret(), false);
}

// ---- loading and drawing ----

void CEditWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // The base settings load first; the template then gives the font, justification, colours,
  // insets, images and bars.
  CWidget::Load(node, templates);
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"edit_template");
  core::CResourceManager* resources = core::GetResourceManager();
  const std::wstring& fontId = look.GetValue(L"font");
  // No resource manager or no font id leaves the box without a font, so it draws nothing.
  m_Font = resources && !fontId.empty() ? resources->GetFont(fontId) : nullptr;
  // The text is taken directly: it is not cut to max_chars, recorded in the history or announced.
  m_Text = node.GetValue(L"text");
  m_Selection.Fit(Length(m_Text));
  ReadUnsignedValue(node, L"max_chars", m_MaxChars);
  node.ReadBool(L"multiline", m_MultiLine);
  // A multi-line box anchors its text to the top, a single-line one to the vertical centre.
  m_VerticalAnchor = m_MultiLine ? TextFlagAnchorTop : TextFlagAnchorVCenter;
  const std::wstring& justification = look.GetValue(L"justification");
  // Other justification values keep the current horizontal anchor.
  if (justification == L"left") m_HorizontalAnchor = TextFlagAnchorLeft;
  if (justification == L"right") m_HorizontalAnchor = TextFlagAnchorRight;
  if (justification == L"center") m_HorizontalAnchor = TextFlagAnchorHCenter;
  const wchar_t* colorKeys[] = {L"color_text", L"color_selected_text", L"color_selection"};
  for (int i = 0; i < 3; ++i) {
    // Each colour starts transparent before the template is read.
    m_Colors[i] = graphics::Color(0, 0, 0, 0);
    ReadColorValue(look, colorKeys[i], m_Colors[i]);
  }
  const core::CSettingsGroup& insets = look.GetChild(L"insets");
  ReadFloatValue(insets, L"left", m_TextInsets.Left);
  ReadFloatValue(insets, L"top", m_TextInsets.Top);
  ReadFloatValue(insets, L"right", m_TextInsets.Right);
  ReadFloatValue(insets, L"bottom", m_TextInsets.Bottom);
  // The images built at construction give way to the template's.
  DropPart(*this, m_CaretImage.get());
  DropPart(*this, m_Background.get());
  m_CaretImage = new CImageWidget(look.GetValue(L"cursor_image"), std::wstring(), 0, 0);
  m_Background = new CImageWidget(look.GetValue(L"back_image"), std::wstring(), 0, 0);
  AddImages();
  DropPart(*this, m_HorzScroll.get());
  DropPart(*this, m_VertScroll.get());
  // A bar is made only when the node asks for it; one from an earlier load was dropped just
  // before.
  m_HorzScroll = node.GetBool(L"horz_scroll")
                     ? MakeScrollBar(look, L"horizontal_scroll", templates,
                                     AnchorLeft | AnchorRight | AnchorBottom)
                     : nullptr;
  m_VertScroll = node.GetBool(L"vert_scroll")
                     ? MakeScrollBar(look, L"vertical_scroll", templates,
                                     AnchorRight | AnchorTop | AnchorBottom)
                     : nullptr;
  AddScrollBars();
  // The caret starts at index 0 and stays hidden until focus.
  SetCaretPos(0, true);
  m_CaretImage->AddFlags(FlagHidden);
}

void CEditWidget::AddImages() {
  const misc::FloatVector picture(m_Background->GetImage().GetTextureSize());
  // The size only grows: first to the background picture, then to the text.
  CWidget::SetSize(std::max(GetSize().X, picture.X), std::max(GetSize().Y, picture.Y));
  FitSizeToText();
  m_Background->GetImage().SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  // The background covers the whole widget and stretches with it; the caret image is added after
  // it.
  m_Background->SetSize(GetSize().X, GetSize().Y);
  m_Background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
  AddWidget(m_Background);
  AddWidget(m_CaretImage);
}

ScrollPtrT CEditWidget::MakeScrollBar(const core::CSettingsGroup& look, const wchar_t* group,
                                      const core::CSettingsGroup& templates, int anchors) {
  const graphics::CImage none;
  ScrollPtrT bar(new CScrollWidget(none, none, none, none, true, std::wstring(), 0, 0));
  bar->Load(look.GetChild(group), templates);
  // Whatever the template held, the bar starts at 0.
  bar->SetValue(0.0f);
  bar->SetButtonValue(20.0f);
  bar->SetAnchors(anchors);
  return bar;
}

void CEditWidget::AddScrollBars() {
  const misc::FloatVector& size = GetSize();
  if (m_HorzScroll) {
    // The horizontal bar lies along the bottom and the vertical one along the right, each
    // shortened by the other's thickness so they do not overlap in the corner.
    m_HorzScroll->SetOffset(0.0f, size.Y - m_HorzScroll->GetSize().Y);
    m_HorzScroll->SetSize(size.X - WidthOf(m_VertScroll), m_HorzScroll->GetSize().Y);
    AddWidget(m_HorzScroll);
  }
  if (m_VertScroll) {
    m_VertScroll->SetOffset(size.X - m_VertScroll->GetSize().X, 0.0f);
    m_VertScroll->SetSize(m_VertScroll->GetSize().X, size.Y - HeightOf(m_HorzScroll));
    AddWidget(m_VertScroll);
  }
}

void CEditWidget::DoDraw(graphics::CRenderer& renderer) {
  // Without a font nothing is drawn, not even the background and the child parts.
  if (!m_Font) return;
  const misc::FloatVector& size = GetSize();
  const auto clip = [&](float x, float y, float w, float h) {
    renderer.SetClipPoly(misc::Poly4FromRect(misc::FloatRect(x, y, w, h)));
  };
  // The child parts draw clipped to the widget, and the text to the area inside the insets and
  // bars.
  clip(0.0f, 0.0f, size.X, size.Y);
  CWidget::DoDraw(renderer);
  const misc::FloatRect text = GetTextRect();
  clip(m_TextInsets.Left, m_TextInsets.Top, text.Width, text.Height);
  const graphics::Color none(0, 0, 0, 0);
  // The selection is highlighted only while focused; the renderer takes the last selected index,
  // hence End() - 1. Example: selection 2..5 colours characters 2 to 4.
  if (IsFocused() && HasSelection())
    renderer.RenderText(m_Font, m_Text, IntRect(text), GetTextFlags(), 0, m_Colors[ColorText],
                        none, m_Colors[ColorSelectedText], m_Colors[ColorSelection],
                        m_Selection.Start(), m_Selection.End() - 1);
  else
    renderer.RenderText(m_Font, m_Text, IntRect(text), GetTextFlags(), 0, m_Colors[ColorText],
                        none, none, none, -1, -1);
}

}  // namespace tarn::gui
