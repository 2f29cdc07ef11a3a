#include "gui/ButtonWidget.h"

#include <algorithm>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/Cursor.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

constexpr int kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

graphics::Color WithAlpha(graphics::Color color, int alpha) {
  color.Alpha = alpha;
  return color;
}

}  // namespace

CButtonWidget::CButtonWidget(const graphics::CImage& image, const LabelPtrT& label,
                             std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Label(label),
      m_FadeTimer(NewControlTimer()) {
  misc::FloatVector size = m_Label ? m_Label->GetSize() : misc::FloatVector();
  if (CreateStateImages(image)) {
    const misc::Vector<int> texture = image.GetTextureSize();
    size.X = std::max(size.X, static_cast<float>(texture.X) / 4.0f);
    size.Y = std::max(size.Y, static_cast<float>(texture.Y));
  }
  AddWidget(m_Label);
  SetSize(size.X, size.Y);
  // In the normal look until the pointer comes, as a loaded button: the fade toward the look
  // under the pointer would show a button made in code (a scroll bar's arrow) lit from the start.
  ShowNormalLook();
}

CButtonWidget::~CButtonWidget() = default;

bool CButtonWidget::CreateStateImages(const graphics::CImage& image) {
  if (!image.GetTexture()) return false;
  const misc::Vector<int> texture = image.GetTextureSize();
  const int fw = texture.X / 4, fh = texture.Y;
  const misc::FloatVector size = GetSize();
  for (int i = 0; i < 4; ++i) {
    // A reload replaces the pictures of an earlier look.
    DropPart(*this, m_Pictures[i].get());
    PicturePtrT picture(new CImageWidget(image, std::wstring(), 0, 0));
    picture->SetSize(size.X, size.Y);
    picture->SetAnchors(kAllAnchors);
    graphics::CImage& own = picture->GetImage();
    own.SetSourceRect({i * fw, 0, fw, fh});
    own.SetFlags(own.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    picture->AddFlags(FlagHidden);
    m_Pictures[i] = picture;
  }
  // Each added picture lies above the ones before: picture 0 ends on top.
  for (int i = 3; i >= 0; --i) AddWidget(m_Pictures[i]);
  return true;
}

void CButtonWidget::SetFadeStates(unsigned from, unsigned to) {
  m_FadeFrom = from;
  m_FadeTo = to;
  SetFadeK(-1.0f);
  for (unsigned i = 0; i < m_Pictures.size(); ++i) {
    const PicturePtrT& picture = m_Pictures[i];
    if (!picture) continue;
    picture->SetColor(WithAlpha(picture->GetColor(), 255));
    if (i == from || i == to)
      picture->RemFlags(FlagHidden);
    else
      picture->AddFlags(FlagHidden);
  }
  if (m_Label && from < m_LabelColors.size()) m_Label->SetColor(m_LabelColors[from]);
}

void CButtonWidget::DoUpdate() {
  CWidget::DoUpdate();
  if (m_FadeFrom == m_FadeTo || m_FadeFrom >= m_Pictures.size() || m_FadeTo >= m_Pictures.size())
    return;
  const PicturePtrT& from = m_Pictures[m_FadeFrom];
  const PicturePtrT& to = m_Pictures[m_FadeTo];
  if (!from || !to) return;
  const graphics::Color& fromColor = m_LabelColors[m_FadeFrom];
  const graphics::Color& toColor = m_LabelColors[m_FadeTo];
  core::CTimer* timer = m_FadeTimer.Get();
  int alpha = 255;
  graphics::Color label = fromColor;
  if (m_FadeTime == 0.0f) {
    const bool towardFrom = !timer || timer->GetK() >= 0.0f;
    alpha = towardFrom ? 255 : 0;
    label = towardFrom ? fromColor : toColor;
  } else {
    float r = 1.0f;
    if (timer) {
      timer->SetTime(std::clamp(timer->GetTime(), std::min(0.0f, m_FadeTime),
                                std::max(0.0f, m_FadeTime)));
      r = timer->GetTime() / m_FadeTime;
    }
    alpha = misc::NumberCast<int>(r * 255.0f);
    const auto mix = [r](int a, int b) { return misc::NumberCast<int>(a + (b - a) * (1.0f - r)); };
    label = graphics::Color(mix(fromColor.Alpha, toColor.Alpha), mix(fromColor.Red, toColor.Red),
                            mix(fromColor.Green, toColor.Green), mix(fromColor.Blue, toColor.Blue));
    label.Clamp();
  }
  from->SetColor(WithAlpha(from->GetColor(), alpha));
  to->SetColor(WithAlpha(to->GetColor(), alpha == 255 ? 0 : 255));
  if (m_Label) m_Label->SetColor(label);
}

bool CButtonWidget::IsInside(const misc::IntVector& point) const {
  const misc::FloatVector& size = GetSize();
  return point.X >= 0 && point.Y >= 0 && point.X < misc::NumberCast<int>(size.X) &&
         point.Y < misc::NumberCast<int>(size.Y);
}

void CButtonWidget::SetFadeK(float k) {
  if (core::CTimer* timer = m_FadeTimer.Get()) timer->SetK(k);
}

void CButtonWidget::ShowNormalLook() {
  SetFadeStates(StateNormal, StateOver);
  SetFadeK(1.0f);
  // At the fade time the normal look is complete; from anywhere else the look would first
  // run in from the over look, lighting a button the pointer never came near.
  if (core::CTimer* timer = m_FadeTimer.Get()) timer->SetTime(m_FadeTime);
}

void CButtonWidget::TellParent(const wchar_t* action) {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(action, this);
}

bool CButtonWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  CBaseWidget::OnMouseMove(point, modifiers, broadcast);
  if (m_State == StateDisabled) return false;
  if (broadcast && !IsInside(point)) {
    if (m_State != StatePressed) {
      if (m_State == StateOver) TellParent(L"lost_over");
      m_State = StateNormal;
    }
    SetFadeK(1.0f);
    return false;
  }
  CCursor::Instance().SetCursor(CCursor::CursorHand);
  SetFadeK(-1.0f);
  if (m_State == StateOver || m_State == StatePressed) return true;
  PlayControlSound(m_OverSound);
  m_State = StateOver;
  TellParent(L"overed");
  return true;
}

bool CButtonWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                                bool broadcast) {
  CBaseWidget::OnMouseDown(point, button, modifiers, broadcast);
  if (m_State == StateDisabled || broadcast) return false;
  m_State = StatePressed;
  SetFadeStates(StateOver, StatePressed);
  return true;
}

bool CButtonWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  CBaseWidget::OnMouseUp(point, button, modifiers, broadcast);
  const bool inside = IsInside(point);
  if (m_State == StateDisabled) {
    // Once, for the release the button itself is offered: the broadcast of the same release
    // would refuse it again, and refuse the click of a button that disabled itself on it.
    if (inside && !broadcast) PlayControlSound(m_DisabledPressSound);
    return false;
  }
  const States previous = m_State;
  if (previous == StatePressed) SetFadeStates(StateNormal, StateOver);
  m_State = inside ? StateOver : StateNormal;
  // Let go away from the button, it looks as the pointer finds it: not lit, until the pointer comes back.
  if (!inside) SetFadeK(1.0f);
  if (inside && previous == StatePressed) OnButtonPressed();
  return !broadcast;
}

bool CButtonWidget::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  return OnMouseDown(point, LeftButton, modifiers, broadcast);
}

void CButtonWidget::OnButtonPressed() {
  PlayControlSound(m_PressSound);
  TellParent(L"pressed");
}

void CButtonWidget::SetText(const std::wstring& text) {
  if (m_Label) m_Label->SetText(text);
}

std::wstring CButtonWidget::GetText() const {
  return m_Label ? m_Label->GetText() : std::wstring();
}

void CButtonWidget::SetLabelColor(States state, const graphics::Color& color) {
  if (static_cast<unsigned>(state) < m_LabelColors.size()) m_LabelColors[state] = color;
}

void CButtonWidget::DisableButton(bool disable) {
  const States s = disable ? StateDisabled : StateNormal;
  if (s == m_State) return;
  m_State = s;
  if (!disable) {
    // Back to the normal look, as a loaded button starts: the pointer is not over it until a
    // move says so.
    ShowNormalLook();
    return;
  }
  m_FadeFrom = m_FadeTo;
  for (int i = 0; i < 4; ++i) {
    if (!m_Pictures[i]) continue;
    if (i == StateDisabled)
      m_Pictures[i]->RemFlags(FlagHidden);
    else
      m_Pictures[i]->AddFlags(FlagHidden);
  }
  if (m_Label) m_Label->SetColor(m_LabelColors[StateDisabled]);
}

void CButtonWidget::SetSize(float width, float height) {
  CBaseWidget::SetSize(width, height);
  if ((m_TileStep.X == 0 && m_TileStep.Y == 0) || !m_Pictures[0] || m_Snapping) return;
  const misc::Vector<int> q = m_Pictures[0]->GetImage().GetTextureSize() / 3;
  // The stretchable middle, in 64 bits: a huge size or a step of -1 must not overflow.
  const auto middle = [](float size, int border) -> long long {
    return misc::NumberCast<int>(size - 2.0f * static_cast<float>(border));
  };
  const auto snap = [](long long m, int step) {
    return step == 0 || m % step == 0 ? m : (m / step + 1) * step;
  };
  const long long mx = middle(width, q.X), my = middle(height, q.Y);
  const long long sx = snap(mx, m_TileStep.X), sy = snap(my, m_TileStep.Y);
  if (sx == mx && sy == my) return;
  // The new size is snapped already; the flag keeps the float rounding of huge sizes from
  // snapping it again and again.
  m_Snapping = true;
  SetSize(static_cast<float>(sx + 2LL * q.X), static_cast<float>(sy + 2LL * q.Y));
  m_Snapping = false;
}

misc::FloatVector CButtonWidget::GetPreferredSize() const {
  misc::FloatVector size = m_Label ? m_Label->GetPreferredSize() : misc::FloatVector();
  if (m_Pictures[0]) {
    const misc::Vector<int> texture = m_Pictures[0]->GetImage().GetTextureSize();
    size.X = std::max(size.X, static_cast<float>(texture.X) / 4.0f);
    size.Y = std::max(size.Y, static_cast<float>(texture.Y));
  }
  return size;
}

void CButtonWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"button_template");
  ReadIntValue(look, L"tile_step_x", m_TileStep.X);
  ReadIntValue(look, L"tile_step_y", m_TileStep.Y);
  ReadFloatValue(look, L"image_fade_time", m_FadeTime);
  // A negative time would run the fade backwards: lit at rest, plain under the pointer.
  if (m_FadeTime < 0.0f) {
    CWindow::ReportDefinitionMistake(
        core::Warning, misc::FormatW(L"The button_template \"%s\" has image_fade_time %g, taken as 0",
                                     look.GetValue(L"id"), static_cast<double>(m_FadeTime)));
    m_FadeTime = 0.0f;
  }
  look.ReadString(L"sound_on_press", m_PressSound);
  look.ReadString(L"sound_on_over", m_OverSound);
  look.ReadString(L"sound_on_disabled_press", m_DisabledPressSound);
  CreateStateImages(graphics::CImage(look.GetValue(L"image")));
  if (!look.GetValue(L"label_template").empty()) {
    DropPart(*this, m_Label.get());
    m_Label = new CLabelWidget();
    m_Label->Load(look, templates);
    m_Label->SetAnchors(kAllAnchors);
    SetText(node.GetValue(L"text"));
    m_Label->ResizeToFitText(true);
  }
  const misc::FloatVector preferred = GetPreferredSize();
  SetSize(preferred.X, preferred.Y);
  if (m_Label) {
    m_Label->SetSize(GetSize().X, GetSize().Y);
    AddWidget(m_Label);
  }
  static const wchar_t* const kColorKeys[] = {L"color_normal", L"color_over", L"color_pressed",
                                               L"color_disabled"};
  for (int i = 0; i < 4; ++i) ReadColorValue(look, kColorKeys[i], m_LabelColors[i]);
  ShowNormalLook();
  DisableButton(node.GetBool(L"disabled"));
  CWidget::Load(node, templates);
}

}  // namespace tarn::gui
