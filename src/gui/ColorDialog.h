#pragma once
// The engine's colour chooser: a modal window over the top window, made of the GUI's own
// widgets: a bar for each of red, green and blue, a preview of the colour, and OK and Cancel
// buttons. Enter confirms and Escape cancels; either closes the dialog. The input's alpha is kept.
#include <array>

#include "graphics/Color.h"
#include "gui/BaseWindow.h"

namespace tarn::gui {

class CColorDialog : public CBaseWindow {
 public:
  enum Result { ResultCancel = 0, ResultOk = 1 };
  enum Channel { Red, Green, Blue };

  explicit CColorDialog(const graphics::Color& color);

  // Runs the dialog over the application's top window (that of the main window set for the
  // next update, when one is) and returns the chosen colour, or the input when cancelled.
  // Without a window on the screen (headless) it returns the input at once.
  static graphics::Color Choose(const graphics::Color& color);

  // Places the dialog, to be shown over parent, in the middle of a GUI of that size.
  void CenterOver(const CBaseWindow& parent, const misc::Vector<int>& area);
  const graphics::Color& GetColor() const { return m_Color; }
  // Ends the dialog as its Cancel button does.
  void Cancel() { Finish(ResultCancel); }
  void SetChannel(Channel channel, int value);

  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  void DoDraw(graphics::CRenderer& renderer) override;

 private:
  void Finish(int result);

  graphics::Color m_Color;
  std::array<CWidget*, 3> m_Bars{};
  CWidget* m_Ok = nullptr;
  CWidget* m_Cancel = nullptr;
};

}  // namespace tarn::gui
