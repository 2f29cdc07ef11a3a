/*
 * Loads, sizes and draws the framed picture widget. Both constructors go through Construct, which
 * marks the frame as a box image and sizes the widget to the frame's rectangle. SetSize keeps the
 * frame covering the whole widget. DoDraw draws the base widget, then the frame, then leaves the
 * renderer clipped to the rectangle inside the insets.
 */
#include "gui/ImageBoxWidget.h"

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui {

CImageBoxWidget::CImageBoxWidget(const std::wstring& textureId, std::wstring id,
                                 std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask), m_Frame(textureId) {
  Construct();
}

CImageBoxWidget::CImageBoxWidget(const graphics::CImage& image, std::wstring id,
                                 std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask), m_Frame(image) {
  Construct();
}

CImageBoxWidget::~CImageBoxWidget() = default;

void CImageBoxWidget::Construct() {
  m_Frame.SetFlags(graphics::CImage::FlagBoxImage);
  const misc::Rect<float>& rect = m_Frame.GetRect();
  // The qualified call runs this class's SetSize, which also lays the frame over the new size.
  CImageBoxWidget::SetSize(rect.Width, rect.Height);
}

void CImageBoxWidget::SetSize(float width, float height) {
  CBaseWidget::SetSize(width, height);
  m_Frame.SetRect({0.0f, 0.0f, width, height});
}

bool CImageBoxWidget::OnMouseMove(const misc::IntVector&, int, bool) { return true; }

bool CImageBoxWidget::OnMouseDown(const misc::IntVector&, MouseButtons, int, bool) {
  // A press is reported to the parent, if there is one, and always counts as handled.
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"on_mouse_down", this);
  return true;
}

bool CImageBoxWidget::OnMouseWheel(const misc::IntVector&, int, int, bool) { return true; }

void CImageBoxWidget::Load(const core::CSettingsGroup& node,
                           const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"imagebox_template");
  const core::CSettingsGroup& insets = look.GetChild(L"insets");
  FloatInsets read;
  ReadFloatValue(insets, L"left", read.Left);
  ReadFloatValue(insets, L"top", read.Top);
  ReadFloatValue(insets, L"right", read.Right);
  ReadFloatValue(insets, L"bottom", read.Bottom);
  SetInsets(read);
  const std::wstring& frame = node.GetValue(L"frame_image");
  m_Frame.SetTexture(frame, true);
  m_Frame.SetFlags(graphics::CImage::FlagBoxImage);
  misc::FloatVector size = GetSize();
  const misc::Rect<float>& rect = m_Frame.GetRect();
  // A size of zero takes the picture's size; for example, width 0 with a 64×32 frame gives width
  // 64.
  if (size.X == 0.0f) size.X = rect.Width;
  if (size.Y == 0.0f) size.Y = rect.Height;
  SetSize(size.X, size.Y);
  CWidget::Load(node, templates);
  // After the base load, which gives the widget the id the report names it by.
  ReportMissingPicture(L"image_box_widget", *this, frame);
}

void CImageBoxWidget::DoDraw(graphics::CRenderer& renderer) {
  CWidget::DoDraw(renderer);
  const misc::FloatVector size = GetSize();
  m_Frame.Draw(renderer, {0.0f, 0.0f, size.X, size.Y});
  const FloatInsets& in = GetInsets();
  // For example, a 200×100 widget with insets of 10 on each side clips to the rectangle (10, 10,
  // 180, 80). The clip stays in force for whatever the renderer draws next.
  renderer.SetClipPoly(misc::Poly4FromRect(
      {in.Left, in.Top, size.X - in.Right - in.Left, size.Y - in.Bottom - in.Top}));
}

}  // namespace tarn::gui
