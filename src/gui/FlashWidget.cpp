/*
 * Keeps the widget's size equal to the size the movie was loaded with and stretches the movie's
 * current texture over it on each draw, while each update lets the host check for the movie's end.
 */
#include "gui/FlashWidget.h"

#include "graphics/Renderer.h"
#include "graphics/Texture.h"

namespace tarn::gui {

CFlashWidget::CFlashWidget(const std::wstring& path, int width, int height,
                           const std::wstring& soundName, std::wstring id, std::uint32_t layer,
                           int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask), m_Flash(std::wstring(), 0, 0, std::wstring()) {
  // Called from the constructor: this class's own LoadMovie runs.
  CFlashWidget::LoadMovie(path, width, height, soundName);
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::DoDraw(graphics::CRenderer& renderer) {
  CWidget::DoDraw(renderer);
  const graphics::CTexture* texture = m_Flash.GetDrawingTexture(true);
  // With no texture, only the base widget's drawing shows.
  if (!texture) return;
  const misc::Vector<int> movie = m_Flash.GetMovieSize();
  const misc::FloatVector size = GetSize();
  // The source is the whole movie picture and the destination the widget's full rectangle, so a
  // movie whose size differs from the widget's is scaled.
  renderer.RenderTexture(texture, {0.0f, 0.0f, size.X, size.Y}, {0, 0, movie.X, movie.Y},
                         graphics::Color());
}

void CFlashWidget::DoUpdate() {
  CWidget::DoUpdate();
  m_Flash.CheckFinished();
}

void CFlashWidget::LoadMovie(const std::wstring& path, int width, int height,
                             const std::wstring& soundName) {
  m_Flash.LoadMovie(path, width, height, soundName);
  SetSize(static_cast<float>(width), static_cast<float>(height));
}

}  // namespace tarn::gui
