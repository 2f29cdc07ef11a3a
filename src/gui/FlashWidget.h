#pragma once
// Hosts one Flash movie: draws the movie's current picture over the widget's rectangle and
// puts a movie that has finished into the stopped state. Input is not forwarded to it.
#include "graphics/Flash.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CFlashWidget : public CWidget {
 public:
  CFlashWidget(const std::wstring& path, int width, int height, const std::wstring& soundName,
               std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CFlashWidget() override;

  void DoDraw(graphics::CRenderer& renderer) override;
  void DoUpdate() override;
  // Loads the movie into the host and sizes the widget to (width, height).
  virtual void LoadMovie(const std::wstring& path, int width, int height,
                         const std::wstring& soundName);

  graphics::CFlash& GetFlash() { return m_Flash; }
  const graphics::CFlash& GetFlash() const { return m_Flash; }

 private:
  graphics::CFlash m_Flash;
};

}  // namespace tarn::gui
