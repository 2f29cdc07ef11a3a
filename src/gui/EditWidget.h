#pragma once
// A text entry box: one editable wide text, single- or multi-line, with a caret picture,
// a selection drawn in its own colours, keyboard editing with the clipboard keys, mouse
// placement and drag selection, an undo history and a maximum length. It tells its
// parent "got_focus", "lost_focus" and, whenever its text is set, "text_changed".
#include <boost/intrusive_ptr.hpp>
#include <string>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "gui/EditHistory.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/TextSelection.h"
#include "gui/Widget.h"
#include "misc/Rect.h"

namespace tarn::graphics {
class CFont;
}

namespace tarn::gui {

class CEditWidget : public CWidget {
 public:
  enum EditColors : int { ColorText = 0, ColorSelectedText = 1, ColorSelection = 2 };
  // Text layout anchoring flags, as the text renderer takes them.
  static constexpr int TextFlagAnchorLeft = 32;
  static constexpr int TextFlagAnchorHCenter = 64;
  static constexpr int TextFlagAnchorRight = 128;
  static constexpr int TextFlagAnchorTop = 256;
  static constexpr int TextFlagAnchorVCenter = 512;

  CEditWidget(const graphics::CImage& background, const graphics::CImage& caret,
              const std::wstring& text, const graphics::CFont* font,
              const FloatInsets& textInsets, std::wstring id, std::uint32_t layer,
              int broadcastMask);
  ~CEditWidget() override;

  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;
  void SetFocused(bool focused) override;
  // Tells the parent "text_changed".
  virtual void OnTextChanged();

  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return m_Text; }
  void SetMaxChars(unsigned maxChars) { m_MaxChars = maxChars; }
  unsigned GetMaxChars() const { return m_MaxChars; }
  // JustifyLeft, JustifyCenterH or JustifyRight; other values change nothing.
  void SetTextJustification(int justification);
  void SetEditColors(int index, const graphics::Color& color);
  const graphics::Color& GetEditColor(int index) const { return m_Colors[index]; }
  void SelectText(int from, int to);
  int GetSelectionStart() const { return m_Selection.Start(); }
  int GetSelectionEnd() const { return m_Selection.End(); }
  void SetCaretPos(int index, bool scroll);
  int GetCaretPos() const { return m_Selection.Caret(); }
  bool IsMultiLine() const { return m_MultiLine; }
  int GetTextFlags() const { return m_HorizontalAnchor | m_VerticalAnchor; }
  const FloatInsets& GetTextInsets() const { return m_TextInsets; }
  const graphics::CFont* GetFont() const { return m_Font; }
  CImageWidget& GetCaretWidget() const { return *m_CaretImage; }
  CScrollWidget* GetHorizontalScroll() const { return m_HorzScroll.get(); }
  CScrollWidget* GetVerticalScroll() const { return m_VertScroll.get(); }
  misc::FloatRect GetTextRect() const;
  int GetCharIndexAt(float x, float y) const;
  // The caret index for the mouse: a pointer above or below the text counts as on its first
  // or last line, so a drag that strays keeps the character under the pointer's x.
  int GetCharIndexUnderPointer(const misc::IntVector& point) const;
  // Tells the parent "text_changed", then fits the scroll bars to the laid-out text.
  void UpdateScrollBars();

 private:
  using ImagePtrT = boost::intrusive_ptr<CImageWidget>;

  bool HasSelection() const { return !m_Selection.IsEmpty(); }
  std::wstring SelectedText() const;
  // Erases the selected text and collapses the selection onto the caret.
  void EraseSelection();
  // Erases `count` characters at `from`, moving the caret and the selection with the text.
  void EraseText(int from, int count);
  void CollapseEmptySelection();
  // A caret move by key or mouse: the caret goes to index (scrolling it into view) and the
  // selection follows by the anchoring rule with Shift, or collapses onto it without.
  void MoveCaret(int index, int modifiers);
  void ExtendSelection(int oldCaret);
  // Whether a character has room in the laid-out text: a line feed, or one the font has a
  // glyph for.
  bool TakesRoom(wchar_t ch) const;
  // The rectangle of the character the caret is measured against, and whether that is the
  // character before the caret. `last` (optional) receives the last character's rectangle.
  bool MeasureCaret(misc::IntRect& rect, bool& before, misc::IntRect* last = nullptr) const;
  void PlaceCaretImage(int x, const misc::IntRect& rect);
  void PlaceEmptyCaret();
  // Scrolls the bars so that the character rectangle lies inside the text area.
  void ScrollIntoView(const misc::IntRect& rect);
  ScrollPtrT MakeScrollBar(const core::CSettingsGroup& look, const wchar_t* group,
                           const core::CSettingsGroup& templates, int anchors);
  void AddScrollBars();
  void FitSizeToText();
  void AddImages();
  bool HandleEditKey(int key, int modifiers);
  // Where Up (or Down) takes the caret: the character under it on the line above (below);
  // Down on the last line goes to the end of the text.
  int LineStepTarget(bool up) const;
  // The first character of the caret's line, and the line feed (or the end) that ends it.
  int LineStart() const;
  int LineEnd() const;
  bool HandleControlKey(int key, int modifiers);
  void Backspace(bool word);
  void Delete(bool word);
  void Paste();
  void Cut();

  CEditHistory m_History;
  corvane::LifeWatch<const graphics::CFont> m_Font;  // from the resource table: null once removed
  std::wstring m_Text;
  int m_HorizontalAnchor = TextFlagAnchorLeft;
  int m_VerticalAnchor = TextFlagAnchorVCenter;
  FloatInsets m_TextInsets;
  unsigned m_MaxChars = 0;
  graphics::Color m_Colors[3];
  ImagePtrT m_Background;
  ImagePtrT m_CaretImage;
  ScrollPtrT m_HorzScroll;
  ScrollPtrT m_VertScroll;
  bool m_MultiLine = false;
  TextSelection m_Selection;
  bool m_MouseSelecting = false;
};

}  // namespace tarn::gui
