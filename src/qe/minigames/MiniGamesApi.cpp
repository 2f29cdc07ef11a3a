/*
 * Publishes the mini-game widget to a Lua host as the "tminigames" table, once per host. The table
 * holds the widget class, with its constructors, hook name accessors, game result, end of game,
 * mouse move and preferred size. It also holds a binding for intrusive pointers to the widget, and
 * the level host as it was at binding time. Beyond binding, the only logic is the load setter's
 * wrapper, which logs a host id that names no host before handing the call to the widget.
 */
#include "qe/minigames/MiniGamesApi.h"

#include <string>

#include "corvane/Containers.h"
#include "corvane/Corvane.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/ErrorSink.h"
#include "lua/Lua.h"
#include "platform/Text.h"
#include "qe/minigames/MiniGameWidget.h"

namespace tminigames {
namespace {

using corvane::impl::CustomClass;
using Name = const std::string&;

// A host id that names no host turns every hook of the widget off: like a lookup of a window or
// a scene, the call says so with the script line that names the id.
void SetOnLoadScriptName(CMiniGameWidget& widget, Name name, const std::wstring& hostId) {
  // An empty id is not reported; only a non-empty id that names no host is.
  if (!hostId.empty() && !tarn::lua::CLua::GetLua(hostId)) {
    const std::string id = tarn::platform::WideToUtf8(hostId);
    // The report carries the id in UTF-8, both inside the message and as its own argument.
    tarn::lua::ReportLookupMiss(tarn::core::GetLog(), tarn::core::LogLevel::Warning,
                                "SetOnLoadScriptName: there is no script host \"" + id +
                                    "\": the mini-game calls none of its hooks",
                                id);
  }
  // The widget is set up in every case, so with a missing host the name is still stored and its
  // hooks go off.
  widget.SetOnLoadScriptName(name, hostId);
}

// Each hook gets a setter and a getter under the member's own name; only the load setter is bound
// to the logging wrapper above, and no separate setter for the host is bound.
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
  // Lua calls this with the widget as the first argument, which the wrapper takes by reference.
  cls.Method("SetOnLoadScriptName", &SetOnLoadScriptName);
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

// An empty key documents the class, "()" its constructors, and a key of several names shares one
// text among them.
const corvane::Doc kMiniGameWidgetDocs[] = {
    {"",
     "the container of a mini-game: its input, size, update and children's actions go to Lua functions it names "
     "(the group name followed by the hook's name), in the host chosen by SetOnLoadScriptName; the end of the game "
     "goes to the parent as \"end_game\""},
    {"()", "(): no id; (id)"},
    {"SetOnCharScriptName GetOnCharScriptName", "the hook called for a typed character"},
    {"SetOnKeyDownScriptName GetOnKeyDownScriptName", "the hook called when a key goes down"},
    {"SetOnKeyUpScriptName GetOnKeyUpScriptName", "the hook called when a key goes up"},
    {"SetOnMouseMoveScriptName GetOnMouseMoveScriptName", "the hook called when the mouse moves"},
    {"SetOnMouseDownScriptName GetOnMouseDownScriptName", "the hook called when a mouse button goes down"},
    {"SetOnMouseUpScriptName GetOnMouseUpScriptName", "the hook called when a mouse button goes up"},
    {"SetOnDoubleClickScriptName GetOnDoubleClickScriptName", "the hook called for a double click"},
    {"SetOnMouseWheelScriptName GetOnMouseWheelScriptName", "the hook called when the wheel turns"},
    {"SetOnLoadScriptName",
     "(function name, host id): chooses the host and calls that function at once with the widget; a host id "
     "that names no host is logged, and turns the hooks off"},
    {"GetOnLoadScriptName", "the load function's name"},
    {"SetOnUpdateScriptName GetOnUpdateScriptName", "the hook called every frame"},
    {"SetGroupScriptName GetGroupScriptName", "the group name put before every hook's name (a table name and a dot)"},
    {"SetOnPreferredSizeScriptName GetOnPreferredSizeScriptName", "the hook asked for the widget's preferred size"},
    {"SetOnChildActionScriptName GetOnChildActionScriptName", "the hook called with a child's action"},
    {"OnEndGame", "tells the parent \"end_game\""},
    {"GetGameResult SetGameResult", "the game's result"},
    {"OnMouseMove", "(position, modifier keys, broadcast): sends the widget a mouse move; true when it took it"},
    {"GetPreferredSize",
     "the size the widget would like: in each coordinate the larger of its hook's answer and the plain widget's"},
};

corvane::impl::GenericClass* MiniGameWidgetClass() {
  using W = CMiniGameWidget;
  auto* cls = new CustomClass<W>("CMiniGameWidget");
  cls->Document(corvane::Docs(kMiniGameWidgetDocs));
  // The widget is declared as inheriting CWidget's binding, so methods bound for CWidget apply to
  // this class too.
  cls->Inherits<tarn::gui::CWidget>();
  // Two constructors: one with no arguments and one taking an id.
  cls->Constructor<>().Constructor<std::wstring>();
  AddHookNames(*cls);
  cls->Method("OnEndGame", &W::OnEndGame);
  cls->Method("GetGameResult", &W::GetGameResult).Method("SetGameResult", &W::SetGameResult);
  // OnMouseMove is exposed so a script can feed the widget a mouse move and learn whether it took
  // it.
  cls->Method("OnMouseMove", &W::OnMouseMove).Method("GetPreferredSize", &W::GetPreferredSize);
  return cls;
}

const corvane::Doc kMiniGamesDocs[] = {
    {"", "mini-games"},
    {"g_MainLua", "the level host \"qe_level\", as it was when the table was made (nil when there was none)"},
};

}  // namespace

void BindMiniGamesApi(tarn::lua::CLua& host) {
  // A host that already has the table gets nothing new, so a second call adds nothing.
  if (!host.FirstPublication("tminigames")) return;
  auto* table = corvane::MakeNamespace("tminigames");
  table->Document(corvane::Docs(kMiniGamesDocs));
  table->AddClass(MiniGameWidgetClass());
  // Scripts get the pointer type under its own name, next to the class.
  table->AddClass(corvane::impl::BindIntrusivePtr<CMiniGameWidget>("CMiniGameWidgetPtrT"));
  // The constant copies the host pointer now: a level host made later is not seen through it, and
  // with none the value is nil.
  table->AddConstant(corvane::MakeConstant("g_MainLua", tarn::lua::CLua::GetLua(L"qe_level")));
  host.RegisterNamespace(table);
}

}  // namespace tminigames
