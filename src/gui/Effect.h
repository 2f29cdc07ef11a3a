#pragma once
// A behaviour attached to a widget for a while (a fade, a move, a shadow). The widget runs
// its effects from its own Update and Draw; an effect ends itself by setting its dead flag
// and is dropped at the widget's next Update.
#include "misc/RefCountedObj.h"

namespace tarn::graphics {
class CRenderer;
}

namespace tarn::gui {

class CBaseWidget;

class CEffect : public misc::CRefCountedObj {
 public:
  CEffect() = default;
  ~CEffect() override;

  // Once, right after the widget's AddEffect appended the effect.
  virtual void InitWidget(CBaseWidget& widget);
  // Once per widget Update while the effect is alive.
  virtual void UpdateWidget(CBaseWidget& widget);
  // Around the widget's DoDraw; renderer state changed here applies to the whole subtree.
  virtual void BeginDraw(CBaseWidget& widget, graphics::CRenderer& renderer);
  virtual void EndDraw(CBaseWidget& widget, graphics::CRenderer& renderer);

  bool IsDead() const { return m_Dead; }
  void SetDead(bool dead) { m_Dead = dead; }

 private:
  bool m_Dead = false;
};

}  // namespace tarn::gui
