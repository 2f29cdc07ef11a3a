/*
 * Shows a modal colour picker made of three channel bars, a preview and OK and Cancel buttons, all
 * drawn from filled shapes and lines. Bars and buttons report to the dialog through OnChildAction,
 * which copies bar values into m_Color or ends the modal wait; Return and Escape end it too.
 * Choose builds the dialog, centres it on the render area and runs it under the next top window.
 * It returns the picked colour only on OK.
 */
#include "gui/ColorDialog.h"

#include <algorithm>
#include <cmath>

#include "app/Application.h"
#include "graphics/Renderer.h"
#include "gui/Widget.h"
#include "misc/Poly.h"
#include "platform/MessageBox.h"
#include "platform/window/WinTypes.h"

namespace tarn::gui {
namespace {

using graphics::Color;
using misc::FloatRect;

// Fixed layout in source pixels: the buttons sit at y 170 - 20 - 28 = 122, OK at x 60 and Cancel
// at x 160.
constexpr float kWidth = 300.0f;
constexpr float kHeight = 170.0f;
constexpr float kMargin = 20.0f;
constexpr float kBarWidth = 180.0f;
constexpr float kBarHeight = 20.0f;
constexpr float kBarStep = 35.0f;
constexpr float kButtonWidth = 80.0f;
constexpr float kButtonHeight = 28.0f;

void Fill(graphics::CRenderer& renderer, const FloatRect& rect, const Color& color) {
  renderer.RenderFilledPoly4(misc::Poly4FromRect(rect), color);
}

int ChannelValue(const Color& color, int channel) {
  // Any channel other than Red and Green reads Blue.
  return channel == CColorDialog::Red ? color.Red : channel == CColorDialog::Green ? color.Green : color.Blue;
}

// A bar that holds one channel, 0 to 255, set by clicking or dragging along it: it shows the
// channel's range in its own colour and a marker at the value, and tells its parent
// "value_changed".
class CChannelBar : public CWidget {
 public:
  // Mouse moves and releases are broadcast to it, so a drag keeps following the pointer outside
  // the bar.
  CChannelBar(int channel, int value)
      : CWidget(std::wstring(), 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_Channel(channel), m_Value(value) {
    SetSize(kBarWidth, kBarHeight);
  }
  int GetValue() const { return m_Value; }

  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers, bool broadcast) override {
    CWidget::OnMouseDown(point, button, modifiers, broadcast);
    // Only a press inside the bar starts a drag; the base handler runs first either way.
    if (point.X < 0 || point.Y < 0 || point.X >= GetSize().X || point.Y >= GetSize().Y) return false;
    m_Dragging = true;
    SetFromPointer(point.X);
    return true;
  }
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override {
    CWidget::OnMouseMove(point, modifiers, broadcast);
    if (!m_Dragging) return false;
    SetFromPointer(point.X);
    return true;
  }
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers, bool broadcast) override {
    CWidget::OnMouseUp(point, button, modifiers, broadcast);
    if (!m_Dragging) return false;
    m_Dragging = false;
    return true;
  }
  void DoDraw(graphics::CRenderer& renderer) override {
    const misc::FloatVector size = GetSize();
    Color full(0, 0, 0);
    if (m_Channel == CColorDialog::Red) full.Red = 255;
    if (m_Channel == CColorDialog::Green) full.Green = 255;
    if (m_Channel == CColorDialog::Blue) full.Blue = 255;
    // The range in eight steps from none of the channel to all of it.
    for (int step = 0; step < 8; ++step) {
      // Dividing by 7 makes the first of the eight steps black and the last the full channel; for
      // green, step 3 is 255 * 3 / 7 = 109.
      Color shade(full.Red * step / 7, full.Green * step / 7, full.Blue * step / 7);
      Fill(renderer, FloatRect(size.X * static_cast<float>(step) / 8.0f, 0.0f, size.X / 8.0f, size.Y), shade);
    }
    // A value of 255 centres the 4-pixel marker on the right edge, and the marker reaches 3 pixels
    // above and below the bar.
    const float x = size.X * static_cast<float>(m_Value) / 255.0f;
    Fill(renderer, FloatRect(x - 2.0f, -3.0f, 4.0f, size.Y + 6.0f), Color(255, 255, 255));
    graphics::RenderRect(renderer, FloatRect(0.0f, 0.0f, size.X, size.Y), Color(160, 160, 160));
    CWidget::DoDraw(renderer);
  }

 private:
  void SetFromPointer(int x) {
    // Dividing by width - 1 maps the last pixel to 255: on a 180-wide bar, x 179 gives 255 and x
    // 90 gives lround(90 / 179 * 255) = 128. The max keeps the divisor at least 1.
    const float width = std::max(GetSize().X - 1.0f, 1.0f);
    // Points dragged past either end clamp to 0 or 255.
    m_Value = static_cast<int>(std::lround(std::clamp(static_cast<float>(x) / width, 0.0f, 1.0f) * 255.0f));
    // The parent hears every pointer step, even when the value did not change.
    if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"value_changed", this);
  }

  int m_Channel;
  int m_Value;
  bool m_Dragging = false;
};

// A plain button: a frame with a check mark (OK) or a cross (Cancel) that tells its parent
// "pressed" when clicked.
class CMarkButton : public CWidget {
 public:
  explicit CMarkButton(bool check) : CWidget(std::wstring(), 0, 0), m_Check(check) {
    SetSize(kButtonWidth, kButtonHeight);
  }
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers, bool broadcast) override {
    CWidget::OnMouseDown(point, button, modifiers, broadcast);
    // The press is claimed only inside; "pressed" is sent on the release.
    return Inside(point);
  }
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers, bool broadcast) override {
    CWidget::OnMouseUp(point, button, modifiers, broadcast);
    if (!Inside(point)) return false;
    if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"pressed", this);
    return true;
  }
  void DoDraw(graphics::CRenderer& renderer) override {
    const misc::FloatVector size = GetSize();
    Fill(renderer, FloatRect(0.0f, 0.0f, size.X, size.Y), Color(70, 70, 70));
    graphics::RenderRect(renderer, FloatRect(0.0f, 0.0f, size.X, size.Y), Color(160, 160, 160));
    const misc::FloatVector c(size.X / 2.0f, size.Y / 2.0f);
    if (m_Check) {
      const Color green(90, 220, 90);
      renderer.RenderLine({c.X - 8.0f, c.Y}, {c.X - 2.0f, c.Y + 6.0f}, green);
      renderer.RenderLine({c.X - 2.0f, c.Y + 6.0f}, {c.X + 9.0f, c.Y - 7.0f}, green);
    } else {
      const Color red(230, 90, 90);
      renderer.RenderLine({c.X - 7.0f, c.Y - 7.0f}, {c.X + 7.0f, c.Y + 7.0f}, red);
      renderer.RenderLine({c.X - 7.0f, c.Y + 7.0f}, {c.X + 7.0f, c.Y - 7.0f}, red);
    }
    CWidget::DoDraw(renderer);
  }

 private:
  bool Inside(const misc::IntVector& point) const {
    return point.X >= 0 && point.Y >= 0 && point.X < GetSize().X && point.Y < GetSize().Y;
  }
  bool m_Check;
};

}  // namespace

// The bars are kBarStep apart from kMargin down, in channel order; m_Bars and the button pointers
// are kept only to tell senders apart, while the children are held through AddWidget.
CColorDialog::CColorDialog(const Color& color) : CBaseWindow(L"color_dialog"), m_Color(color) {
  SetSize(kWidth, kHeight);
  for (int channel = Red; channel <= Blue; ++channel) {
    // Channel values are clamped to 0 to 255 before they become bar values.
    WidgetPtrT bar(new CChannelBar(channel, std::clamp(ChannelValue(color, channel), 0, 255)));
    bar->SetOffset(kMargin, kMargin + kBarStep * static_cast<float>(channel));
    m_Bars[static_cast<std::size_t>(channel)] = bar.get();
    AddWidget(bar);
  }
  WidgetPtrT ok(new CMarkButton(true));
  WidgetPtrT cancel(new CMarkButton(false));
  const float buttonsY = kHeight - kMargin - kButtonHeight;
  ok->SetOffset(kWidth / 2.0f - kButtonWidth - 10.0f, buttonsY);
  cancel->SetOffset(kWidth / 2.0f + 10.0f, buttonsY);
  m_Ok = ok.get();
  m_Cancel = cancel.get();
  AddWidget(ok);
  AddWidget(cancel);
}

Color CColorDialog::Choose(const Color& color) {
  core::CApplication* application = core::g_Application;
  // A dialog shown over the main window that a switch takes away at the next update would
  // never be drawn, and nothing could end it.
  CBaseWindow* top = application ? application->GetGuiManager().GetNextTopWindow() : nullptr;
  // The given colour comes back unchanged unless IsMessageBoxWindowShown holds and a next top
  // window exists; top is null without an application, so application is non-null past this point.
  if (!platform::IsMessageBoxWindowShown() || top == nullptr) return color;
  boost::intrusive_ptr<CColorDialog> dialog(new CColorDialog(color));
  if (graphics::CRenderer* renderer = application->GetRenderer()) {
    dialog->CenterOver(*top, renderer->GetSourceResolution());
  }
  // Cancel, Escape or any other result returns the colour that was passed in.
  return top->DoModal(dialog) == ResultOk ? dialog->GetColor() : color;
}

void CColorDialog::CenterOver(const CBaseWindow& parent, const misc::Vector<int>& area) {
  // A child window's offset is relative to its parent window, which need not be at the origin.
  const misc::FloatVector parentPos = parent.GetAbsPos(true);
  // Example: an 800 x 600 area and a parent at (100, 50) give offset (250 - 100, 215 - 50) = (150,
  // 165).
  SetOffset(std::floor((static_cast<float>(area.X) - kWidth) / 2.0f) - parentPos.X,
            std::floor((static_cast<float>(area.Y) - kHeight) / 2.0f) - parentPos.Y);
}

void CColorDialog::SetChannel(Channel channel, int value) {
  value = std::clamp(value, 0, 255);
  if (channel == Red) m_Color.Red = value;
  if (channel == Green) m_Color.Green = value;
  if (channel == Blue) m_Color.Blue = value;
}

bool CColorDialog::OnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  if (key == static_cast<int>(platform::VK_RETURN) || key == static_cast<int>(platform::VK_ESCAPE)) {
    // Return ends with OK and Escape with Cancel; other keys go to the base window.
    Finish(key == static_cast<int>(platform::VK_RETURN) ? ResultOk : ResultCancel);
    return true;
  }
  return CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}

void CColorDialog::OnChildAction(const std::wstring& action, CWidget* sender) {
  for (int channel = Red; channel <= Blue; ++channel) {
    if (sender == m_Bars[static_cast<std::size_t>(channel)] && action == L"value_changed") {
      // The cast holds because m_Bars only records CChannelBar children.
      SetChannel(static_cast<Channel>(channel), static_cast<CChannelBar*>(sender)->GetValue());
      return;
    }
  }
  if (action == L"pressed" && (sender == m_Ok || sender == m_Cancel)) {
    Finish(sender == m_Ok ? ResultOk : ResultCancel);
    return;
  }
  CBaseWindow::OnChildAction(action, sender);
}

void CColorDialog::Finish(int result) {
  EndModal(result);
  // A dialog whose wait another window ended (one shown in its place) and that a script showed
  // again has no loop left to end: it leaves the screen all the same.
  AddFlags(FlagDead);
}

void CColorDialog::DoDraw(graphics::CRenderer& renderer) {
  const misc::FloatVector size = GetSize();
  Fill(renderer, FloatRect(0.0f, 0.0f, size.X, size.Y), Color(40, 40, 40));
  graphics::RenderRect(renderer, FloatRect(0.0f, 0.0f, size.X, size.Y), Color(160, 160, 160));
  // The preview, opaque whatever the alpha.
  const FloatRect preview(kMargin * 2.0f + kBarWidth, kMargin, size.X - kMargin * 3.0f - kBarWidth,
                          kBarStep * 2.0f + kBarHeight);
  // The preview sits to the right of the bars, at x 220 and 60 wide, reaching from y 20 down 90
  // pixels to the bottom of the third bar.
  Fill(renderer, preview, Color(m_Color.Red, m_Color.Green, m_Color.Blue));
  graphics::RenderRect(renderer, preview, Color(160, 160, 160));
  CBaseWindow::DoDraw(renderer);
}

}  // namespace tarn::gui
