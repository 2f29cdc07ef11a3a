#pragma once
// A vertical list of one-line texts over a background picture. The user picks a line with
// the mouse; the selected line and the line under the pointer take colours of their own, and
// an optional vertical scroll bar moves the lines when they do not fit. The lines are labels
// that the list owns and draws itself (they are not children). It tells its parent
// "line_selected" when the selection changes.
#include <array>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "gui/LabelWidget.h"
#include "gui/ScrollWidget.h"

namespace tarn::graphics {
class CFont;
}

namespace tarn::gui {

class CImageWidget;

class CListWidget : public CWidget {
 public:
  enum ListColors : int {
    ListColorTextNormal = 0,
    ListColorTextSelected = 1,
    ListColorTextOver = 2,  // wins over the selected colour
    ListColorSelection = 3  // the filled rectangle behind the selected line
  };
  // The answer of FindLine when no line matches.
  static constexpr unsigned NoLine = static_cast<unsigned>(-1);

  CListWidget(const graphics::CImage& image, const ScrollPtrT& scroll,
              const graphics::CFont* font, std::wstring id, std::uint32_t layer,
              int broadcastMask);
  ~CListWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;
  // Tells the parent "line_selected".
  virtual void OnLineSelected();

  // Without a font nothing is added.
  void AddLine(const std::wstring& text);
  // The resolved text; empty for an index out of range.
  std::wstring GetLine(unsigned index) const;
  void SetLine(unsigned index, const std::wstring& text);
  // The first line whose resolved text equals text exactly, else NoLine.
  unsigned FindLine(const std::wstring& text) const;
  void RemoveLine(unsigned index);
  // Releases every line; the selected index stays.
  void ClearLines();
  unsigned EnumLines() const { return static_cast<unsigned>(m_Lines.size()); }
  // An index not below the number of lines is ignored; -1 (or below) selects nothing.
  void SelectLine(int index, bool notify);
  int GetSelectedLine() const { return m_Selection; }
  void SetListColors(ListColors which, const graphics::Color& color);
  graphics::Color GetListColor(ListColors which) const;
  void SetLineJustifications(int horizontal, int vertical);
  float GetScrollWidth() const;
  // Below 1 means 5.
  void SetListHeight(int lines) { m_ListHeight = lines < 1 ? 5 : lines; }
  int GetListHeight() const { return m_ListHeight; }
  float CalcHeightToFitLines(unsigned lines) const;
  void SetScrollValue(int value);
  int GetScrollValue() const;

  CScrollWidget* GetScrollBar() const { return m_Scroll.get(); }
  CImageWidget* GetBackground() const { return m_Background.get(); }
  const graphics::CFont* GetFont() const { return m_Font; }
  CLabelWidget* GetLineLabel(unsigned index) const {
    return index < m_Lines.size() ? m_Lines[index].get() : nullptr;
  }
  int GetPointerOverLine() const { return m_PointerOver; }
  float GetScrollOffset() const { return m_ScrollOffset; }
  void SetLineInsets(const FloatInsets& insets) { m_LineInsets = insets; }

 private:
  using PicturePtrT = boost::intrusive_ptr<CImageWidget>;

  float LineHeight() const;
  bool IsScrollShown() const;
  // The first line whose rectangle holds the point, or -1.
  int HitLine(const misc::IntVector& point) const;
  void AttachBackground(float width, float height);
  void AttachScrollBar(float right, float height);
  void UpdateScrollBar();
  void LayOutLines();
  void UpdateLineColors();
  void ResetPointerOver();

  ScrollPtrT m_Scroll;
  PicturePtrT m_Background;
  corvane::LifeWatch<const graphics::CFont> m_Font;  // from the resource table: null once removed
  std::vector<LabelPtrT> m_Lines;
  std::array<graphics::Color, 4> m_Colors;
  int m_ListHeight = 5;
  int m_JustificationH = JustifyCenterH;
  int m_JustificationV = JustifyCenterV;
  int m_Selection = -1;
  int m_PointerOver = -1;
  float m_ScrollOffset = 0.0f;
  std::wstring m_SelectSound;
  FloatInsets m_LineInsets;
};

using ListPtrT = boost::intrusive_ptr<CListWidget>;

}  // namespace tarn::gui
