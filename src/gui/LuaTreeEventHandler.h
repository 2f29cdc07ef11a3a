#pragma once
// The tree-widget event handler that scripts install: it calls a named global Lua function
// with (tree, event code, node, other node or nil) and answers its boolean result. It holds
// its host by liveness handle, so a handler that outlives its host answers false.
#include <string>

#include "gui/TreeWidget.h"
#include "lua/Lua.h"

namespace tarn::gui {

class LuaTreeEventHandler {
 public:
  LuaTreeEventHandler(lua::CLuaRef host, std::string function)
      : m_Host(std::move(host)), m_Function(std::move(function)) {}

  // A missing function or a Lua error is reported through the host and answers false.
  bool operator()(CTreeWidget* tree, int event, CTreeWidget::CNode* node,
                  CTreeWidget::CNode* other) const;

 private:
  lua::CLuaRef m_Host;
  std::string m_Function;
};

}  // namespace tarn::gui
