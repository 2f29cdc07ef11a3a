// The table "gui" of "tarn": the widget toolkit and the network clients.
#include <string>

#include "bindings/EngineApi.h"
#include "bindings/GuiClasses.h"
#include "bindings/Registration.h"
#include "gui/HTTPClient.h"
#include "gui/LabelWidget.h"
#include "log/SubSystemLogClient.h"

namespace tarn::bindings {
namespace {

core::CSubSystemLogClient& GetLuaChannel() { return GetScriptLog(); }

gui::CBaseHTTPClient* CreateClient(const std::wstring& id, bool useSystemProxy) {
  return gui::CreateHTTPClient(id, useSystemProxy).detach();
}

// Gives the script's value the only reference of a client that CreateClient made, as for
// an object the script constructed: a holder or a parent that takes the client keeps it
// alive, and a client nobody took is deleted when the value is collected.
class HandOverClientPolicy : public corvane::impl::GenericMethodPolicy {
 public:
  int AfterCall(corvane::CHost&, lua_State* L, corvane::impl::ObjectHolder*, bool, int results) override {
    corvane::impl::ObjectHolder* holder = results == 1 ? corvane::impl::ToHolder(L, -1) : nullptr;
    if (holder && holder->counted) static_cast<gui::CBaseHTTPClient*>(holder->object)->Release();
    return results;
  }
};

void AddJustifications(corvane::LuaNamespace& table) {
  table.AddConstant(corvane::MakeConstant("JustifyLeft", static_cast<int>(gui::JustifyLeft)));
  table.AddConstant(corvane::MakeConstant("JustifyCenterH", static_cast<int>(gui::JustifyCenterH)));
  table.AddConstant(corvane::MakeConstant("JustifyRight", static_cast<int>(gui::JustifyRight)));
  table.AddConstant(corvane::MakeConstant("JustifyTop", static_cast<int>(gui::JustifyTop)));
  table.AddConstant(corvane::MakeConstant("JustifyCenterV", static_cast<int>(gui::JustifyCenterV)));
  table.AddConstant(corvane::MakeConstant("JustifyBottom", static_cast<int>(gui::JustifyBottom)));
}

const corvane::Doc kGuiDocs[] = {
    {"", "the widget toolkit: widgets, windows, controls, effects, the mouse cursor and the network clients"},
    {"GetLog", "the log channel \"lua\""},
    {"CreateHTTPClient", "(id, use system proxy): a new HTTP client; a holder or a parent widget keeps it alive"},
    {"JustifyLeft JustifyCenterH JustifyRight", "a horizontal justification of labels, list lines and edit texts"},
    {"JustifyTop JustifyCenterV JustifyBottom", "a vertical justification of labels and list lines"},
};

}  // namespace

void BindGuiApi(lua::CLua& host) {
  auto* table = corvane::MakeNamespace("gui");
  table->Document(corvane::Docs(kGuiDocs));
  gui_api::AddSupportClasses(*table);
  gui_api::AddWidgetClasses(*table);
  gui_api::AddWindowClasses(*table);
  gui_api::AddContentClasses(*table);
  gui_api::AddControlClasses(*table);
  gui_api::AddEditorClasses(*table);
  gui_api::AddTimeLineClasses(*table);
  table->AddFunction(corvane::MakeFunction("GetLog", &GetLuaChannel));
  table->AddFunction(corvane::MakeFunction("CreateHTTPClient", &CreateClient, new HandOverClientPolicy()));
  AddJustifications(*table);
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
