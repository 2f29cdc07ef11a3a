#include "gui/EngineConnection.h"

#include <memory>

#include "app/EngineHooks.h"
#include "gui/ColorDialog.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui {
namespace {

// The hooks own what they are given; the cursor manager lives on its own, so they get a
// stand-in that passes every call on to it.
class CCursorForwarder : public core::ICursorManager {
 public:
  void Apply() override { CCursor::Instance().Apply(); }
  void Draw(graphics::CRenderer& renderer) override { CCursor::Instance().Draw(renderer); }
};

}  // namespace

void ConnectToApplication() {
  core::SetWidgetTypeRegistrar(&RegisterWidgetTypes);
  core::SetCursorManager(std::make_unique<CCursorForwarder>());
  core::SetColorDialog(&CColorDialog::Choose);
}

}  // namespace tarn::gui
