/*
 * Lays out a slider from a track image stretched across the widget and a thumb image moved along
 * it, and maps pointer positions to a value in 0..1. MakeTrack and MakeThumb size the widget,
 * AddParts attaches both images, and PlaceThumb turns m_Value into the thumb's offset through
 * Travel; SetSize re-places the thumb whenever the size changes. A press on the thumb starts a
 * drag that broadcast moves follow and the release ends, while a press elsewhere on the track
 * jumps the value there.
 */
#include "gui/SliderWidget.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui {
namespace {

// Half-open test: a point on the right or bottom edge counts as outside.
bool Holds(float x, float y, float width, float height, const misc::IntVector& point) {
  const float px = static_cast<float>(point.X), py = static_cast<float>(point.Y);
  return px >= x && px < x + width && py >= y && py < y + height;
}

}  // namespace

// Mouse-move and mouse-up broadcasts are always added, so a drag keeps following the pointer and
// ends even after the pointer leaves the widget.
CSliderWidget::CSliderWidget(const graphics::CImage& track, const graphics::CImage& thumb,
                             std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp) {
  // The thumb is set before MakeTrack because MakeTrack's SetSize re-places the thumb whenever one
  // exists.
  m_Thumb = new CImageWidget(thumb, std::wstring(), 0, 0);
  MakeTrack(new CImageWidget(track, std::wstring(), 0, 0));
  MakeThumb(m_Thumb);
  AddParts();
  PlaceThumb();
}

CSliderWidget::~CSliderWidget() = default;

void CSliderWidget::MakeTrack(ImagePtrT track) {
  m_Track = std::move(track);
  m_Track->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
  const misc::FloatVector size(m_Track->GetImage().GetTextureSize());
  SetSize(size.X, size.Y);
}

void CSliderWidget::MakeThumb(ImagePtrT thumb) {
  m_Thumb = std::move(thumb);
  // The height follows the new thumb as well, so the thumb is centred inside the widget.
  SetSize(GetSize().X, GetSize().Y);
  m_Thumb->SetOffset(0.0f, (GetSize().Y - m_Thumb->GetSize().Y) / 2.0f);
  m_Thumb->SetAnchors(AnchorLeft | AnchorTop);
  m_Thumb->GetImage().SetFlags(graphics::CImage::FlagIntDest);
}

void CSliderWidget::AddParts() {
  m_Track->GetImage().SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  m_Track->SetOffset(0.0f, (GetSize().Y - m_Track->GetSize().Y) / 2.0f);
  AddWidget(m_Track);
  AddWidget(m_Thumb);
}

void CSliderWidget::SetSize(float width, float height) {
  // The height is always the preferred height, the taller of the two textures; only the width
  // follows the caller.
  if (m_Track) height = GetPreferredSize().Y;
  CWidget::SetSize(width, height);
  if (m_Thumb) PlaceThumb();
}

misc::FloatVector CSliderWidget::GetPreferredSize() const {
  const misc::IntVector track = m_Track ? m_Track->GetImage().GetTextureSize() : misc::IntVector();
  const misc::IntVector thumb = m_Thumb ? m_Thumb->GetImage().GetTextureSize() : misc::IntVector();
  return {static_cast<float>(track.X), static_cast<float>(std::max(track.Y, thumb.Y))};
}

// Example: width 200, insets 10 and 10 and a thumb 20 wide leave 160 for the thumb to move.
float CSliderWidget::Travel() const {
  const FloatInsets& insets = GetInsets();
  return GetSize().X - insets.Left - insets.Right - m_Thumb->GetSize().X;
}

void CSliderWidget::PlaceThumb() {
  m_Thumb->SetOffset(GetInsets().Left + Travel() * m_Value, m_Thumb->GetOffset().Y);
}

void CSliderWidget::SetValue(float value, bool notify) {
  // NaN becomes 0 and anything else is clamped, so 1.7 becomes 1.
  m_Value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  PlaceThumb();
  if (notify) OnValueChanged();
}

void CSliderWidget::OnValueChanged() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"value_changed", this);
}

void CSliderWidget::SetValueFromPointer(int x) {
  const float travel = Travel();
  // The pointer aims at the thumb's centre. Example: with the numbers of Travel, x = 100 gives 100
  // - 10 - 10 = 80, a value of 80 / 160 = 0.5; a track with no travel yields 0.
  const float position = std::clamp(
      static_cast<float>(x) - GetInsets().Left - m_Thumb->GetSize().X / 2.0f, 0.0f,
      std::max(travel, 0.0f));
  SetValue(travel > 0.0f ? position / travel : 0.0f, true);
}

bool CSliderWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                                bool broadcast) {
  CWidget::OnMouseDown(point, button, modifiers, broadcast);
  const misc::FloatVector& thumb = m_Thumb->GetOffset();
  // The thumb is tested first as it lies over the track; the track band spans the whole widget
  // width at the track's height.
  if (Holds(thumb.X, thumb.Y, m_Thumb->GetSize().X, m_Thumb->GetSize().Y, point)) {
    m_Dragging = true;
  } else if (Holds(0.0f, m_Track->GetOffset().Y, GetSize().X, m_Track->GetSize().Y, point)) {
    SetValueFromPointer(point.X);
  } else {
    return false;
  }
  PlayControlSound(m_Sound);
  return true;
}

bool CSliderWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  CWidget::OnMouseMove(point, modifiers, broadcast);
  if (!m_Dragging) return false;
  // A move reaches the slider twice when the pointer is over it: once under the pointer and
  // once as the broadcast it subscribes to, which comes wherever the pointer is. The drag
  // follows the broadcast alone, so each move is applied and announced once.
  if (broadcast) SetValueFromPointer(point.X);
  return true;
}

bool CSliderWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  CWidget::OnMouseUp(point, button, modifiers, broadcast);
  // A release that arrives both under the pointer and as a broadcast is handled once: the first
  // clears m_Dragging, so the second returns false.
  if (!m_Dragging) return false;
  SetValueFromPointer(point.X);
  PlayControlSound(m_Sound);
  m_Dragging = false;
  return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"slider_template");
  if (look.IsValue(L"sound")) m_Sound = look.GetValue(L"sound");
  const core::CSettingsGroup& insetsGroup = look.GetChild(L"insets");
  // Insets not given in the template keep FloatInsets' defaults.
  FloatInsets insets;
  ReadFloatValue(insetsGroup, L"left", insets.Left);
  ReadFloatValue(insetsGroup, L"top", insets.Top);
  ReadFloatValue(insetsGroup, L"right", insets.Right);
  ReadFloatValue(insetsGroup, L"bottom", insets.Bottom);
  SetInsets(insets);
  // The parts built at construction give way to the template's.
  DropPart(*this, m_Track.get());
  DropPart(*this, m_Thumb.get());
  MakeTrack(new CImageWidget(look.GetValue(L"slider_image"), std::wstring(), 0, 0));
  MakeThumb(new CImageWidget(look.GetValue(L"thumb_image"), std::wstring(), 0, 0));
  AddParts();
  float value = 0.0f;
  ReadFloatValue(node, L"value", value);
  // The loaded value is announced, so the parent hears value_changed during load.
  SetValue(value, true);
  CWidget::Load(node, templates);
}

}  // namespace tarn::gui
