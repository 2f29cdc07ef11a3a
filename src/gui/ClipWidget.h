#pragma once
// Shows one animation clip scaled to the widget's rectangle and advances it every frame.
// The clip restarts from its beginning whenever the widget is attached to a parent.
#include "clips/Clip.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CClipWidget : public CWidget {
 public:
  CClipWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CClipWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;
  void DoUpdate() override;
  void SetParent(CBaseWidget* parent) override;

  misc::anim::CClip& GetClip() { return m_Clip; }
  const misc::anim::CClip& GetClip() const { return m_Clip; }

 private:
  misc::anim::CClip m_Clip;
};

}  // namespace tarn::gui
