/*
 * Builds a check box from picture and label children, and keeps their layout, their visibility and
 * the check's fade in step. ArrangeParts places the parts and sizes the whole. Check,
 * SetUnspecifiedState and OnMouseDown change the state, and DoUpdate turns the fade timer's time
 * into the check picture's alpha. The timer runs forward while checked and backward while
 * unchecked. Load rebuilds every part from a template.
 */
#include "gui/CheckboxWidget.h"

#include <algorithm>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/ImageWidget.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

// Null when there is no resource manager or the id is empty, so the label gets a null font.
const graphics::CFont* FindFont(const std::wstring& id) {
  core::CResourceManager* manager = core::GetResourceManager();
  return manager && !id.empty() ? manager->GetFont(id) : nullptr;
}

void Show(CWidget* widget, bool shown) {
  if (!widget) return;
  if (shown)
    widget->RemFlags(CBaseWidget::FlagHidden);
  else
    widget->AddFlags(CBaseWidget::FlagHidden);
}

}  // namespace

// BroadcastOnMouseMove is added so moves outside the widget still arrive, which is how OnMouseMove
// can report lost_over.
CCheckboxWidget::CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check,
                                 const graphics::CFont* font, const std::wstring& text,
                                 std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseMove),
      m_Box(new CImageWidget(box, std::wstring(), 0, 0)),
      m_Check(new CImageWidget(check, std::wstring(), 0, 0)),
      m_Label(new CLabelWidget(font, text, std::wstring(), 0, 0)),
      m_FadeTimer(NewControlTimer()) {
  // The fade starts running backwards and paused; only a non-zero check time from SetCheckTime or
  // Load sets it going.
  if (core::CTimer* timer = m_FadeTimer.Get()) {
    timer->SetK(-1.0f);
    timer->Pause(true);
  }
  ArrangeParts();
  AddWidget(m_Label);
  AddWidget(m_Box);
  AddWidget(m_Check);
  // With the default check time of 0 this hides the check picture; the notification reaches nobody
  // while no parent is set, since TellParent skips a null parent.
  Check(false, true);
}

CCheckboxWidget::~CCheckboxWidget() = default;

void CCheckboxWidget::ArrangeParts() {
  // Example with the label on the right, a 20 x 20 box, a 12 x 12 check and indent 4: box at (0,
  // 0), label at (24, 0), check at (4, 4), total size (label width + 24) x 20.
  const misc::FloatVector box = m_Box->GetSize();
  m_Label->SetSize(m_Label->GetPreferredSize().X, box.Y);
  const float labelWidth = m_Label->GetSize().X;
  if (m_LabelSide == LabelLeft) {
    m_Label->SetOffset(0.0f, 0.0f);
    m_Box->SetOffset(labelWidth + m_Indent, 0.0f);
  } else if (m_LabelSide == LabelRight) {
    m_Box->SetOffset(0.0f, 0.0f);
    m_Label->SetOffset(box.X + m_Indent, 0.0f);
  }
  const misc::FloatVector at = m_Box->GetOffset();
  const misc::FloatVector check = m_Check->GetSize();
  m_Check->SetOffset(at.X + (box.X - check.X) / 2, at.Y + (box.Y - check.Y) / 2);
  if (m_GrayBox) m_GrayBox->SetOffset(at.X, at.Y);
  if (m_GrayCheck) m_GrayCheck->SetOffset(m_Check->GetOffset().X, m_Check->GetOffset().Y);
  SetSize(labelWidth + box.X + m_Indent, box.Y);
}

misc::FloatVector CCheckboxWidget::GetPreferredSize() const {
  // Uses the box texture's own size, not the box widget's current size, plus the label's current
  // width.
  const misc::FloatVector texture(m_Box->GetImage().GetTextureSize());
  return {texture.X + m_Label->GetSize().X, texture.Y};
}

void CCheckboxWidget::Check(bool checked, bool notify) {
  // Every call leaves the unspecified look: the real check is shown and both gray pictures hidden,
  // then the fade or the plain visibility decides what shows.
  Show(m_Check.get(), true);
  Show(m_GrayCheck.get(), false);
  Show(m_GrayBox.get(), false);
  core::CTimer* timer = m_FadeTimer.Get();
  // Without a check time the check picture is simply shown or hidden; otherwise only the timer's
  // direction changes and DoUpdate fades the alpha.
  if (m_CheckTime == 0.0f) {
    Show(m_Check.get(), checked);
  } else if (timer) {
    timer->SetK(checked ? 1.0f : -1.0f);
    // Coming from unspecified, where the timer was set to 0, the fade starts from its full end
    // rather than from 0.
    if (m_State == Unspecified) timer->SetTime(m_CheckTime);
  }
  m_State = checked ? Checked : Unchecked;
  if (notify) OnCheckChanged();
}

void CCheckboxWidget::SetCheckTime(float milliseconds) {
  m_CheckTime = milliseconds;
  core::CTimer* timer = m_FadeTimer.Get();
  if (m_CheckTime != 0.0f && timer) timer->Pause(false);
}

void CCheckboxWidget::SetUnspecifiedState() {
  m_State = Unspecified;
  core::CTimer* timer = m_FadeTimer.Get();
  if (m_CheckTime != 0.0f && timer) {
    timer->SetK(-1.0f);
    timer->SetTime(0.0f);
  }
  Show(m_Check.get(), false);
  Show(m_GrayCheck.get(), true);
  Show(m_GrayBox.get(), true);
}

void CCheckboxWidget::DoUpdate() {
  CWidget::DoUpdate();
  core::CTimer* timer = m_FadeTimer.Get();
  if (m_CheckTime == 0.0f || !timer) return;
  // Taking min and max lets a negative check time work too: with -200 the time stays within -200
  // to 0, and the ratio below still runs from 0 to 1.
  timer->SetTime(
      std::clamp(timer->GetTime(), std::min(0.0f, m_CheckTime), std::max(0.0f, m_CheckTime)));
  graphics::Color color = m_Check->GetColor();
  // Example: check time 200 and timer time 100 give half of 255 before the cast and Clamp.
  color.Alpha = misc::NumberCast<int>(timer->GetTime() / m_CheckTime * 255.0f);
  color.Clamp();
  m_Check->SetColor(color);
}

void CCheckboxWidget::OnCheckChanged() { TellParent(L"check_changed"); }

void CCheckboxWidget::TellParent(const wchar_t* action) {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(action, this);
}

void CCheckboxWidget::SetLabelSide(int side) {
  if (side >= 2) return;
  m_LabelSide = side;
  ArrangeParts();
}

void CCheckboxWidget::SetIndent(float indent) {
  m_Indent = indent;
  ArrangeParts();
}

void CCheckboxWidget::SetText(const std::wstring& text) {
  m_Label->SetText(text);
  ArrangeParts();
}

bool CCheckboxWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  CBaseWidget::OnMouseMove(point, modifiers, broadcast);
  const misc::FloatVector& size = GetSize();
  const bool inside = point.X >= 0 && point.Y >= 0 && point.X < misc::NumberCast<int>(size.X) &&
                      point.Y < misc::NumberCast<int>(size.Y);
  // Only broadcast moves can report leaving; a move sent directly counts as inside, whatever the
  // point.
  if (broadcast && !inside) {
    if (m_PointerOver) TellParent(L"lost_over");
    m_PointerOver = false;
    return false;
  }
  if (m_PointerOver) return true;
  m_PointerOver = true;
  TellParent(L"overed");
  return true;
}

bool CCheckboxWidget::OnMouseDown(const misc::IntVector&, MouseButtons, int, bool broadcast) {
  if (broadcast) return false;
  // From unchecked or unspecified IsChecked is false, so a press checks the box.
  Check(!IsChecked(), true);
  PlayControlSound(m_CheckSound);
  // The general check sound plays first, then the one for the new state.
  PlayControlSound(IsChecked() ? m_CheckedSound : m_UncheckedSound);
  return true;
}

void CCheckboxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // The gray parts are still null on a first Load; each old part goes through DropPart before its
  // pointer is replaced.
  for (CWidget* old : {static_cast<CWidget*>(m_Label.get()), static_cast<CWidget*>(m_Box.get()),
                       static_cast<CWidget*>(m_Check.get()),
                       static_cast<CWidget*>(m_GrayCheck.get()),
                       static_cast<CWidget*>(m_GrayBox.get())})
    DropPart(*this, old);
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"checkbox_template");
  const auto picture = [&](const wchar_t* key) {
    return PicturePtrT(new CImageWidget(graphics::CImage(look.GetValue(key)), std::wstring(), 0, 0));
  };
  ReadFloatValue(look, L"indent", m_Indent);
  look.ReadString(L"sound_on_check", m_CheckSound);
  look.ReadString(L"sound_on_check_true", m_CheckedSound);
  look.ReadString(L"sound_on_check_false", m_UncheckedSound);
  m_Box = picture(L"box_image");
  m_Check = picture(L"check_image");
  m_GrayBox = picture(L"gray_box_image");
  m_GrayCheck = picture(L"gray_check_image");
  // The caption comes from the node, while the font and the rest of the look come from the
  // template.
  m_Label = new CLabelWidget(FindFont(look.GetValue(L"font")), node.GetValue(L"text"),
                             std::wstring(), 0, 0);
  m_Label->SetJustifications(JustifyLeft, JustifyCenterV);
  const std::wstring& side = look.GetValue(L"text_loc");
  // Any other text_loc keeps the current side; ArrangeParts runs afterwards either way so the new
  // parts are laid out.
  if (side == L"left") SetLabelSide(LabelLeft);
  if (side == L"right") SetLabelSide(LabelRight);
  ArrangeParts();
  ReadFloatValue(look, L"check_time", m_CheckTime);
  core::CTimer* timer = m_FadeTimer.Get();
  if (m_CheckTime != 0.0f && timer) timer->Pause(false);
  AddWidget(m_Label);
  AddWidget(m_Box);
  AddWidget(m_Check);
  AddWidget(m_GrayCheck);
  AddWidget(m_GrayBox);
  // Check also hides the gray pictures just added and tells the parent check_changed.
  Check(node.GetBool(L"checked"), true);
  CWidget::Load(node, templates);
}

}  // namespace tarn::gui
