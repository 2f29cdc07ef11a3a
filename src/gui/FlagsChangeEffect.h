#pragma once
// Sets or clears widget flag bits once, after a delay.
#include "gui/ChangeEffect.h"

namespace tarn::gui {

class CFlagsChangeEffect : public CChangeEffect {
 public:
  CFlagsChangeEffect(int flags, bool set, float delay, core::CTimer* parentTimer);
  ~CFlagsChangeEffect() override;

  void UpdateWidget(CBaseWidget& widget) override;

 private:
  int m_Flags;
  bool m_Set;
};

}  // namespace tarn::gui
