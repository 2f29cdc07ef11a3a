/*
 * Draws a progress bar from two child image widgets: a frame sized to the whole bar, and a clipped
 * progress picture whose widget width is the value's share of the bar. Every change of size,
 * pictures or value runs UpdateBar to redo that split.
 */
#include "gui/ProgressBarWidget.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"

namespace tarn::gui {
namespace {

graphics::CImage AsBoxImage(const graphics::CImage& image) {
  // Sets the box flag on a copy, so the caller's image is left unchanged.
  graphics::CImage copy(image);
  copy.SetFlags(graphics::CImage::FlagBoxImage);
  return copy;
}

}  // namespace

CProgressBarWidget::CProgressBarWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask),
      m_Frame(new CImageWidget(std::wstring(), L"", 0, 0)),
      m_Progress(new CImageWidget(std::wstring(), L"", 0, 0)) {
  AddWidget(m_Frame);
  AddWidget(m_Progress);
  // Clipping hides the part of the full-width progress picture that lies outside its narrowed
  // widget.
  m_Progress->AddFlags(FlagClipDraw);
}

CProgressBarWidget::~CProgressBarWidget() = default;

void CProgressBarWidget::SetSize(float width, float height) {
  CBaseWidget::SetSize(width, height);
  m_Frame->SetSize(width, height);
  UpdateBar();
}

void CProgressBarWidget::Load(const core::CSettingsGroup& node,
                              const core::CSettingsGroup& templates) {
  // The pictures are set before the base load, so the progress texture size is known for the
  // fallback size below.
  SetImages(graphics::CImage(node.GetValue(L"frame")),
            graphics::CImage(node.GetValue(L"progress")));
  CWidget::Load(node, templates);
  ReportMissingPicture(L"progress_bar_widget", *this, node.GetValue(L"frame"));
  ReportMissingPicture(L"progress_bar_widget", *this, node.GetValue(L"progress"));
  misc::FloatVector size = GetSize();
  const misc::Vector<int> texture = m_Progress->GetImage().GetTextureSize();
  // A width or height of about zero takes the progress texture's size instead.
  if (std::fabs(size.X) < 0.001f) size.X = static_cast<float>(texture.X);
  if (std::fabs(size.Y) < 0.001f) size.Y = static_cast<float>(texture.Y);
  SetSize(size.X, size.Y);
}

void CProgressBarWidget::SetImages(const graphics::CImage& frame,
                                   const graphics::CImage& progress) {
  m_Frame->SetImage(AsBoxImage(frame));
  m_Progress->SetImage(AsBoxImage(progress));
  UpdateBar();
}

void CProgressBarWidget::SetValue(float value) {
  // NaN leaves the bar empty rather than spreading through the layout.
  m_Value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  UpdateBar();
}

void CProgressBarWidget::UpdateBar() {
  const misc::FloatVector size = GetSize();
  // For example, a bar 200 wide at value 0.25 gets a progress widget 50 wide.
  m_Progress->SetSize(size.X * m_Value, size.Y);
  // The picture keeps the full bar size, so it is cut off rather than squeezed.
  m_Progress->GetImage().SetRect({0.0f, 0.0f, size.X, size.Y});
}

}  // namespace tarn::gui
