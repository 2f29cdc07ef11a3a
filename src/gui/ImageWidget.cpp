#include "gui/ImageWidget.h"

#include <algorithm>

#include "app/Application.h"
#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/LogLevel.h"

namespace tarn::gui {

CImageWidget::CImageWidget(const std::wstring& textureId, std::wstring id, std::uint32_t layer,
                           int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask), m_Image(textureId) {
  Construct();
}

CImageWidget::CImageWidget(const graphics::CImage& image, std::wstring id, std::uint32_t layer,
                           int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask), m_Image(image) {
  Construct();
}

CImageWidget::~CImageWidget() = default;

void CImageWidget::Construct() {
  AddFlags(FlagDisabled);
  const misc::Rect<float>& rect = m_Image.GetRect();
  // Called from the constructor: the class's own SetSize runs, which lays the picture out.
  CImageWidget::SetSize(rect.Width, rect.Height);
}

void CImageWidget::SetSize(float width, float height) {
  CWidget::SetSize(width, height);
  Relayout();
}

misc::FloatVector CImageWidget::GetPreferredSize() const {
  if (m_LayoutMode != LayoutCenter) return {0.0f, 0.0f};
  return {m_Image.GetRect().Width, m_Image.GetRect().Height};
}

void CImageWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  CWidget::Load(node, templates);
  // A picture with a tool tip takes the pointer so that its tool tip can show; it handles no
  // input of its own, so clicks still go on to the widgets beneath it.
  if (!node.GetValue(L"tool_tip_text").empty()) RemFlags(FlagDisabled);
  const std::wstring& image = node.GetValue(L"image");
  m_Image.SetTexture(image, true);
  // While the loader runs the picture may still come; once it has ended, an unknown id is a mistake.
  // An entry that failed to load has said so itself.
  core::CResourceManager* resources = core::GetResourceManager();
  if (!m_Image.GetTexture() && !image.empty() && core::g_Application &&
      core::g_Application->GetState() == core::CApplication::StateLoaded &&
      !(resources && resources->IsLeftOut(L"image", image)))
    CWindow::ReportDefinitionMistake(
        core::Error, misc::FormatW(L"The image_widget \"%s\"%s names the image \"%s\", which no resource list has "
                                   L"loaded: it shows nothing",
                                   GetId(), CWindow::OfLoadingWindow(), image));
  misc::FloatVector size = GetSize();
  if (size.X == 0.0f) size.X = m_Image.GetRect().Width;
  if (size.Y == 0.0f) size.Y = m_Image.GetRect().Height;
  SetSize(size.X, size.Y);
}

void CImageWidget::DoDraw(graphics::CRenderer& renderer) {
  m_Image.Draw(renderer);
  CWidget::DoDraw(renderer);
}

void CImageWidget::SetImage(const std::wstring& textureId) {
  m_Image.SetTexture(textureId, true);
  Relayout();
}

void CImageWidget::SetImage(const graphics::CImage& image) {
  m_Image = image;
  Relayout();
}

void CImageWidget::SetLayoutMode(int mode) {
  m_LayoutMode = mode;
  Relayout();
}

void CImageWidget::Relayout() {
  const misc::FloatVector size = GetSize();
  const float w = size.X, h = size.Y;
  const float iw = m_Image.GetRect().Width, ih = m_Image.GetRect().Height;
  int mode = m_LayoutMode;
  if (mode == LayoutShrink) mode = (w < iw || h < ih) ? LayoutFit : LayoutCenter;
  if (mode == LayoutFit && (iw == 0.0f || ih == 0.0f)) mode = LayoutCenter;
  switch (mode) {
    case LayoutFit: {
      const float s = std::min(w / iw, h / ih);
      m_Image.SetRect({(w - s * iw) / 2, (h - s * ih) / 2, s * iw, s * ih});
      break;
    }
    case LayoutCenter:
      m_Image.SetRect({(w - iw) / 2, (h - ih) / 2, iw, ih});
      break;
    default:
      m_Image.SetRect({0.0f, 0.0f, w, h});
      break;
  }
}

}  // namespace tarn::gui
