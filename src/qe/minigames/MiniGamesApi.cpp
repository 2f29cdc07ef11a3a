#include "qe/minigames/MiniGamesApi.h"

#include <string>

#include "corvane/Containers.h"
#include "corvane/Corvane.h"
#include "lua/Lua.h"
#include "qe/minigames/MiniGameWidget.h"

namespace tminigames {
namespace {

using corvane::impl::CustomClass;
using Name = const std::string&;

void AddHookNames(CustomClass<CMiniGameWidget>& cls) {
  using W = CMiniGameWidget;
  cls.Method("SetOnCharScriptName", &W::SetOnCharScriptName);
  cls.Method("GetOnCharScriptName", &W::GetOnCharScriptName);
  cls.Method("SetOnKeyDownScriptName", &W::SetOnKeyDownScriptName);
  cls.Method("GetOnKeyDownScriptName", &W::GetOnKeyDownScriptName);
  cls.Method("SetOnKeyUpScriptName", &W::SetOnKeyUpScriptName);
  cls.Method("GetOnKeyUpScriptName", &W::GetOnKeyUpScriptName);
  cls.Method("SetOnMouseMoveScriptName", &W::SetOnMouseMoveScriptName);
  cls.Method("GetOnMouseMoveScriptName", &W::GetOnMouseMoveScriptName);
  cls.Method("SetOnMouseDownScriptName", &W::SetOnMouseDownScriptName);
  cls.Method("GetOnMouseDownScriptName", &W::GetOnMouseDownScriptName);
  cls.Method("SetOnMouseUpScriptName", &W::SetOnMouseUpScriptName);
  cls.Method("GetOnMouseUpScriptName", &W::GetOnMouseUpScriptName);
  cls.Method("SetOnDoubleClickScriptName", &W::SetOnDoubleClickScriptName);
  cls.Method("GetOnDoubleClickScriptName", &W::GetOnDoubleClickScriptName);
  cls.Method("SetOnMouseWheelScriptName", &W::SetOnMouseWheelScriptName);
  cls.Method("GetOnMouseWheelScriptName", &W::GetOnMouseWheelScriptName);
  cls.Method("SetOnLoadScriptName", &W::SetOnLoadScriptName);
  cls.Method("GetOnLoadScriptName", &W::GetOnLoadScriptName);
  cls.Method("SetOnUpdateScriptName", &W::SetOnUpdateScriptName);
  cls.Method("GetOnUpdateScriptName", &W::GetOnUpdateScriptName);
  cls.Method("SetGroupScriptName", &W::SetGroupScriptName);
  cls.Method("GetGroupScriptName", &W::GetGroupScriptName);
  cls.Method("SetOnPreferredSizeScriptName", &W::SetOnPreferredSizeScriptName);
  cls.Method("GetOnPreferredSizeScriptName", &W::GetOnPreferredSizeScriptName);
  cls.Method("SetOnChildActionScriptName", &W::SetOnChildActionScriptName);
  cls.Method("GetOnChildActionScriptName", &W::GetOnChildActionScriptName);
}

corvane::impl::GenericClass* MiniGameWidgetClass() {
  using W = CMiniGameWidget;
  auto* cls = new CustomClass<W>("CMiniGameWidget");
  cls->Inherits<tarn::gui::CWidget>();
  cls->Constructor<>().Constructor<std::wstring>();
  AddHookNames(*cls);
  cls->Method("OnEndGame", &W::OnEndGame);
  cls->Method("GetGameResult", &W::GetGameResult).Method("SetGameResult", &W::SetGameResult);
  cls->Method("OnMouseMove", &W::OnMouseMove).Method("GetPreferredSize", &W::GetPreferredSize);
  return cls;
}

}  // namespace

void BindMiniGamesApi(tarn::lua::CLua& host) {
  if (!host.FirstPublication("tminigames")) return;
  auto* table = corvane::MakeNamespace("tminigames");
  table->AddClass(MiniGameWidgetClass());
  table->AddClass(corvane::impl::BindIntrusivePtr<CMiniGameWidget>("CMiniGameWidgetPtrT"));
  table->AddConstant(corvane::MakeConstant("g_MainLua", tarn::lua::CLua::GetLua(L"qe_level")));
  host.RegisterNamespace(table);
}

}  // namespace tminigames
