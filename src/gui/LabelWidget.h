#pragma once
// A localised text in a bitmap font inside the widget's rectangle less its insets. The text
// is drawn in white and takes the widget's colour from the widget drawing; it takes no input.
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "gui/Widget.h"
#include "misc/LocalString.h"

namespace tarn::graphics {
class CFont;
}

namespace tarn::gui {

enum JustificationH : int { JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1 };
enum JustificationV : int { JustifyTop = -1, JustifyCenterV = 0, JustifyBottom = 1 };

class CLabelWidget : public CWidget {
 public:
  CLabelWidget();
  CLabelWidget(const graphics::CFont* font, const std::wstring& text, std::wstring id,
               std::uint32_t layer, int broadcastMask);
  ~CLabelWidget() override;

  misc::FloatVector GetPreferredSize() const override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;
  void DoUpdate() override;

  void SetText(const std::wstring& text) { m_Text = text; }
  const std::wstring& GetText() const { return m_Text.GetResolved(); }
  void SetWordBreak(bool on) { m_WordBreak = on; }
  bool GetWordBreak() const { return m_WordBreak; }
  // Clamped into [0.1, 100]; a value that is not a number is ignored.
  void SetFontScale(float scale);
  float GetFontScale() const { return m_FontScale; }
  void SetJustifications(int horizontal, int vertical);
  // Sizes the label to its text; when exact is false it only grows.
  void ResizeToFitText(bool exact);
  void SetFrameOutline(bool on) { m_FrameOutline = on; }
  void SetBackgroundColor(const graphics::Color& color) { m_BackgroundColor = color; }
  void SetFont(const graphics::CFont* font) { m_Font = font; }
  const graphics::CFont* GetFont() const { return m_Font; }
  int GetTextFlags() const { return m_TextFlags; }
  bool IsUnderlined() const { return m_Underline; }

 private:
  misc::IntRect TextRect() const;

  misc::CLocalString m_Text;
  corvane::LifeWatch<const graphics::CFont> m_Font;  // from the resource table: null once removed
  graphics::Color m_BackgroundColor{0, 0, 0, 0};
  int m_TextFlags = 0;
  float m_FontScale = 1.0f;
  bool m_WordBreak = false;
  bool m_FrameOutline = false;
  bool m_Underline = false;
};

}  // namespace tarn::gui
