/*
 * Empty default hooks, so a derived effect overrides only the stages it needs.
 */
#include "gui/Effect.h"

namespace tarn::gui {

CEffect::~CEffect() = default;

void CEffect::InitWidget(CBaseWidget&) {}

void CEffect::UpdateWidget(CBaseWidget&) {}

void CEffect::BeginDraw(CBaseWidget&, graphics::CRenderer&) {}

void CEffect::EndDraw(CBaseWidget&, graphics::CRenderer&) {}

}  // namespace tarn::gui
