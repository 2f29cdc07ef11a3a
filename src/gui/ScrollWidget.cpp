/*
 * Implements a scroll bar built from four child widgets: a track image, a thumb button and two
 * arrow buttons, laid along the axis that m_Vertical chooses. Along, Across and Axes translate
 * between that axis and x/y, so one layout code serves both orientations. The value, maximum and
 * page set the thumb's length and place through UpdateThumbSize and UpdateThumbPosition, which the
 * setters and SetSize call. The mouse handlers first let the children react, then turn thumb
 * drags, arrow releases, track presses and wheel steps into SetValue, which clamps the value and
 * notifies the parent. Load rebuilds the parts from a template before reading the values.
 */
#include "gui/ScrollWidget.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/ImageWidget.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui {
namespace {

misc::FloatVector TextureSize(const CImageWidget& picture) {
  return misc::FloatVector(picture.GetImage().GetTextureSize());
}

}  // namespace

CScrollWidget::CScrollWidget(const graphics::CImage& track, const graphics::CImage& thumb,
                             const graphics::CImage& decrease, const graphics::CImage& increase,
                             bool vertical, std::wstring id, std::uint32_t layer,
                             int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Vertical(vertical) {
  MakeParts(track, thumb, decrease, increase);
  const misc::FloatVector size = SizeAround(m_Track->GetSize(), m_Thumb->GetSize(),
                                            m_Decrease->GetSize(), m_Increase->GetSize());
  SetSize(size.X, size.Y);
  ArrangeParts();
  // SetSize already ran UpdateThumbSize, but before ArrangeParts sized the track, so the thumb is
  // sized again here.
  UpdateThumbSize();
}

CScrollWidget::~CScrollWidget() = default;

misc::FloatVector CScrollWidget::Axes(float along, float across) const {
  return m_Vertical ? misc::FloatVector(across, along) : misc::FloatVector(along, across);
}

misc::FloatVector CScrollWidget::SizeAround(const misc::FloatVector& track,
                                            const misc::FloatVector& thumb,
                                            const misc::FloatVector& decrease,
                                            const misc::FloatVector& increase) const {
  // The length is the longer of track and thumb plus both arrows. The breadth is the widest of the
  // arrows and the track; the thumb does not count. For a vertical bar with a 16x100 track, a
  // 16x20 thumb and 16x16 arrows, the result is 16x132.
  const float length = std::max(Along(track), Along(thumb)) + Along(decrease) + Along(increase);
  const float breadth = std::max({Across(decrease), Across(increase), Across(track)});
  return Axes(length, breadth);
}

void CScrollWidget::MakeParts(const graphics::CImage& track, const graphics::CImage& thumb,
                              const graphics::CImage& decrease,
                              const graphics::CImage& increase) {
  // A reload replaces the parts of an earlier look.
  for (const WidgetPtrT& old : {WidgetPtrT(m_Track), WidgetPtrT(m_Thumb), WidgetPtrT(m_Decrease),
                               WidgetPtrT(m_Increase)})
    DropPart(*this, old.get());
  // The new parts become children only when ArrangeParts adds them.
  m_Thumb = new CButtonWidget(thumb, nullptr, std::wstring(), 0, 0);
  m_Decrease = new CButtonWidget(decrease, nullptr, std::wstring(), 0, 0);
  m_Increase = new CButtonWidget(increase, nullptr, std::wstring(), 0, 0);
  m_Track = new CImageWidget(track, std::wstring(), 0, 0);
}

void CScrollWidget::ArrangeParts() {
  const misc::FloatVector size = GetSize();
  const float breadth = Across(size);
  const float decrease = Along(m_Decrease->GetSize());
  // The track fills the length left between the two arrows.
  const float length = Along(size) - decrease - Along(m_Increase->GetSize());
  // The offset across the bar that centres a part within the bar's breadth.
  const auto centred = [&](const CWidget& part) { return (breadth - Across(part.GetSize())) / 2; };

  graphics::CImage& image = m_Track->GetImage();
  image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  m_Track->SetAnchors(m_Vertical ? AnchorTop | AnchorBottom : AnchorLeft | AnchorRight);
  m_Track->SetOffset(Axes(decrease, 0).X, Axes(decrease, 0).Y);
  const misc::FloatVector trackSize = Axes(length, breadth);
  m_Track->SetSize(trackSize.X, trackSize.Y);

  const int start = m_Vertical ? AnchorTop : AnchorLeft;
  const int end = m_Vertical ? AnchorBottom : AnchorRight;
  const auto place = [&](CButtonWidget& part, int anchor, float along) {
    part.SetAnchors(anchor);
    const misc::FloatVector offset = Axes(along, centred(part));
    part.SetOffset(offset.X, offset.Y);
  };
  // The thumb starts at the track's start; UpdateThumbPosition moves it to the value later.
  place(*m_Thumb, start, decrease);
  place(*m_Decrease, start, 0);
  // The increase arrow sits right after the track and is anchored to the far end.
  place(*m_Increase, end, decrease + length);
  for (const WidgetPtrT& part : {WidgetPtrT(m_Track), WidgetPtrT(m_Thumb), WidgetPtrT(m_Decrease),
                                WidgetPtrT(m_Increase)})
    AddWidget(part);
}

void CScrollWidget::SetSize(float width, float height) {
  const misc::FloatVector& size = GetSize();
  // The breadth sticks once it is non-zero. A vertical bar 16 wide that is asked for 30x200
  // becomes 16x200.
  if (m_Vertical && size.X != 0.0f) width = size.X;
  if (!m_Vertical && size.Y != 0.0f) height = size.Y;
  CBaseWidget::SetSize(width, height);
  // Keeps the thumb's length in step with the current track length.
  UpdateThumbSize();
}

misc::FloatVector CScrollWidget::GetPreferredSize() const {
  // Without parts there is nothing to measure, so the result is a default vector.
  if (!m_Track) return {};
  return SizeAround(TextureSize(*m_Track), m_Thumb->GetPreferredSize(),
                    m_Decrease->GetPreferredSize(), m_Increase->GetPreferredSize());
}

// For example, with maximum 100 and page 20, 95 becomes 80 and -3 becomes 0. Because the page
// never exceeds the maximum, the upper bound is never below 0.
void CScrollWidget::SetValue(float value) {
  // Not-a-number fails every comparison; it becomes 0 like a value below the range.
  if (!(value >= 0.0f))
    value = 0.0f;
  else if (value > m_Maximum - m_Page)
    value = m_Maximum - m_Page;
  m_Value = value;
  UpdateThumbPosition();
  // Notifies even when the value did not change.
  OnValueChanged();
}

void CScrollWidget::SetMaxValue(float maximum) {
  // Not-a-number fails every comparison and infinity would turn the value into one; both
  // would poison the value and the thumb.
  if (!(maximum >= 1.0f) || std::isinf(maximum)) maximum = 1.0f;
  // The value scales with the maximum: value 30 with maximum 100 becomes 60 when the maximum goes
  // to 200. The parent is not notified.
  m_Value *= maximum / m_Maximum;
  m_Maximum = maximum;
  // The page must shrink with the maximum so that it never exceeds it.
  if (maximum < m_Page) SetPageSize(maximum);
  UpdateThumbSize();
}

void CScrollWidget::SetPageSize(float page) {
  // Not-a-number and anything below 1 become 1, and 500 with maximum 100 becomes 100.
  if (!(page >= 1.0f)) page = 1.0f;
  m_Page = std::min(page, m_Maximum);
  UpdateThumbSize();
}

void CScrollWidget::OnValueChanged() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"value_changed", this);
}

void CScrollWidget::UpdateThumbSize() {
  if (!m_Thumb) return;
  // Track length times the page's share of the maximum, rounded up. A track of 100 with page 10
  // and maximum 30 gives ceil(33.3) = 34.
  const float length = std::ceil(Along(m_Track->GetSize()) * (m_Page / m_Maximum));
  const misc::FloatVector size = Axes(length, Across(m_Thumb->GetSize()));
  m_Thumb->SetSize(size.X, size.Y);
  UpdateThumbPosition();
}

void CScrollWidget::UpdateThumbPosition() {
  if (!m_Thumb) return;
  // The track start plus the value's share of the whole track length. A track at 16 of length 100
  // with value 45 and maximum 100 puts the thumb at 61.
  const float along =
      Along(m_Track->GetOffset()) + Along(m_Track->GetSize()) * (m_Value / m_Maximum);
  const misc::FloatVector offset = Axes(along, Across(m_Thumb->GetOffset()));
  m_Thumb->SetOffset(offset.X, offset.Y);
}

bool CScrollWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  CBaseWidget::OnMouseMove(point, modifiers, broadcast);
  // Only a pressed thumb drags; otherwise the move is left to the children.
  if (!m_Thumb || m_Thumb->GetButtonState() != CButtonWidget::StatePressed) return false;
  const float free = Along(m_Track->GetSize()) - Along(m_Thumb->GetSize());
  // When the thumb is as long as the track there is no room to move, and the division below would
  // be by about zero.
  if (std::fabs(free) < 0.01f) return false;
  const float p = Along(misc::FloatVector(point));
  // The distance of the pointer from the track start, less the grab offset, is mapped onto 0 to
  // maximum - page. With the track at 16, free room 80, grab 5 and pointer 61, maximum 100 and
  // page 20 give (61-5-16)*80/80 = 40.
  SetValue((p - m_GrabOffset - Along(m_Track->GetOffset())) * (m_Maximum - m_Page) / free);
  return true;
}

bool CScrollWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                                bool broadcast) {
  if (!m_Thumb) return CBaseWidget::OnMouseDown(point, button, modifiers, broadcast);
  // The state before the press tells whether this press is the one that grabbed the thumb.
  const CButtonWidget::States before = m_Thumb->GetButtonState();
  const misc::FloatVector p(point);
  if (CBaseWidget::OnMouseDown(point, button, modifiers, broadcast)) {
    if (before != CButtonWidget::StatePressed &&
        m_Thumb->GetButtonState() == CButtonWidget::StatePressed) {
      PlayControlSound(m_DragSound);
      // The grab offset keeps the point where the thumb was grabbed under the cursor, so the thumb
      // does not jump at the first move.
      m_GrabOffset = Along(p) - Along(m_Thumb->GetOffset());
    }
    return true;
  }
  // A press outside the parts and the track is not handled.
  if (!m_Track->GetPoly().IsContains(p)) return false;
  PlayControlSound(m_TrackSound);
  // Pages toward the press: a press at or past the thumb's start moves forward. With value 40 and
  // page 20 that gives 60, before clamping.
  const float direction = Along(m_Thumb->GetOffset()) <= Along(p) ? 1.0f : -1.0f;
  SetValue(m_Value + direction * m_Page);
  return true;
}

bool CScrollWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  if (!m_Thumb) return CBaseWidget::OnMouseUp(point, button, modifiers, broadcast);
  // States are captured before the base handler releases the buttons, so a release can be detected
  // below.
  const CButtonWidget::States decrease = m_Decrease->GetButtonState();
  const CButtonWidget::States increase = m_Increase->GetButtonState();
  const CButtonWidget::States thumb = m_Thumb->GetButtonState();
  if (!CBaseWidget::OnMouseUp(point, button, modifiers, broadcast)) return false;
  // A part counts as released when it was pressed and no longer is. The step is applied on
  // release, so each click moves one step.
  const auto released = [](CButtonWidget::States before, const CButtonWidget& part) {
    return before == CButtonWidget::StatePressed && part.GetButtonState() != before;
  };
  if (released(decrease, *m_Decrease)) {
    PlayControlSound(m_ButtonSound);
    SetValue(m_Value - m_ButtonStep);
  } else if (released(increase, *m_Increase)) {
    PlayControlSound(m_ButtonSound);
    SetValue(m_Value + m_ButtonStep);
  } else if (released(thumb, *m_Thumb)) {
    PlayControlSound(m_DragSound);
  }
  return true;
}

bool CScrollWidget::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                                 bool broadcast) {
  // Only when no child takes the wheel: 2 steps with wheel step 3 lower the value by 6, and
  // negative steps raise it. The event counts as handled either way.
  if (!CBaseWidget::OnMouseWheel(point, steps, modifiers, broadcast))
    SetValue(m_Value - static_cast<float>(steps) * m_WheelStep);
  return true;
}

void CScrollWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"scroll_template");
  look.ReadString(L"sound_on_drag_and_drop", m_DragSound);
  look.ReadString(L"sound_on_button_press", m_ButtonSound);
  look.ReadString(L"sound_on_set_value", m_TrackSound);
  // The orientation is read before the parts are built and measured, because Along and Across
  // depend on it.
  look.ReadBool(L"vertical", m_Vertical);
  MakeParts(graphics::CImage(look.GetValue(L"back_image")),
            graphics::CImage(look.GetValue(L"thumb_image")),
            graphics::CImage(look.GetValue(L"top_image")),
            graphics::CImage(look.GetValue(L"bottom_image")));
  const misc::FloatVector preferred = GetPreferredSize();
  // The new textures decide the size, but a breadth already set survives through the SetSize
  // override.
  SetSize(preferred.X, preferred.Y);
  ArrangeParts();
  float maximum = 0.0f, page = 0.0f, value = 0.0f;
  ReadFloatValue(node, L"max_value", maximum);
  ReadFloatValue(node, L"page_size", page);
  ReadFloatValue(node, L"value", value);
  // The maximum comes first, so the page is clamped to the new maximum and the value to both. The
  // old value scaled by SetMaxValue is then replaced by SetValue, and a maximum or page of 0 is
  // raised to 1 by its setter.
  SetMaxValue(maximum);
  SetPageSize(page);
  SetValue(value);
  m_WheelStep = 1.0f;
  m_ButtonStep = 1.0f;
  ReadFloatValue(node, L"mouse_wheel_k", m_WheelStep);
  ReadFloatValue(node, L"button_value", m_ButtonStep);
  // The base load runs last, after the parts, sizes and values are set.
  CWidget::Load(node, templates);
}

}  // namespace tarn::gui
