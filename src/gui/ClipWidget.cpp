/*
 * Wraps one animation clip: the clip's size follows the widget's, its view size is the widget's
 * preferred size, it is updated each frame and it restarts on reparenting.
 */
#include "gui/ClipWidget.h"

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/Window.h"

namespace tarn::gui {

CClipWidget::CClipWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask) {}

CClipWidget::~CClipWidget() = default;

void CClipWidget::SetSize(float width, float height) {
  CBaseWidget::SetSize(width, height);
  // Keeps the clip's size equal to the widget's, so the clip is drawn at the widget's size.
  m_Clip.SetSize(GetSize());
}

misc::FloatVector CClipWidget::GetPreferredSize() const { return m_Clip.GetViewSize(); }

void CClipWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const std::string clipId = node.GetNarrowString(L"clip");
  misc::anim::CheckClipId(clipId, L"clip_widget \"" + node.GetValue(L"id") + L"\"" + CWindow::OfLoadingWindow());
  // Loading also starts the clip.
  if (!clipId.empty()) m_Clip.Load(clipId, true);
  const misc::FloatVector size = GetPreferredSize();
  // The clip's view size becomes the widget's size before the base Load reads the node.
  SetSize(size.X, size.Y);
  CWidget::Load(node, templates);
}

void CClipWidget::DoDraw(graphics::CRenderer& renderer) {
  const misc::FloatVector& size = m_Clip.GetSize();
  // Example: for a 100 x 40 clip the origin moves to (50, 20) of the widget before the clip is
  // drawn.
  renderer.ApplyMatrix(misc::MatrixTranslation(size.X / 2.0f, size.Y / 2.0f));
  m_Clip.Draw(renderer);
}

void CClipWidget::DoUpdate() { m_Clip.Update(); }

void CClipWidget::SetParent(CBaseWidget* parent) {
  // Stop followed by Play restarts the clip from its beginning, including when the new parent is
  // null.
  m_Clip.Stop();
  m_Clip.Play();
  CWidget::SetParent(parent);
}

}  // namespace tarn::gui
