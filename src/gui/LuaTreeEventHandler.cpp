/*
 * Forwards a tree-widget event to the named Lua function while its host lives, and answers false
 * once the host is gone.
 */
#include "gui/LuaTreeEventHandler.h"

namespace tarn::gui {

bool LuaTreeEventHandler::operator()(CTreeWidget* tree, int event, CTreeWidget::CNode* node,
                                     CTreeWidget::CNode* other) const {
  lua::CLua* host = m_Host.Get();
  if (!host) return false;
  return lua::CallLuaFunction<bool>(*host, m_Function.c_str(), tree, event, node, other);
}

}  // namespace tarn::gui
