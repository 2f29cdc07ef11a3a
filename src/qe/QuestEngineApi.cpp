/*
 * Publishes the quest engine to a Lua host as the table "qe" and prepares a level host before a
 * level starts. BindQuestEngineApi registers the widget types first. Only on the host's first
 * publication of "qe" does it build the table: the class groups of QuestApiClasses.h in a fixed
 * order, then the free functions of AddFunctions documented by kQuestEngineDocs, and hands the
 * table to the host. StartLevel warns when the host is not the level host, binds the engine,
 * quest-engine and mini-game APIs, defines __g_InitScript, loads quest.lua and calls its
 * StartLevel.
 */
#include "qe/QuestEngineApi.h"

#include <algorithm>
#include <string>

#include "bindings/EngineApi.h"
#include "clips/Clip.h"
#include "clips/ClipObject.h"
#include "core/Settings.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "qe/EditorSelection.h"
#include "qe/Level.h"
#include "qe/ObjectsBox.h"
#include "qe/QuestApiClasses.h"
#include "qe/QuestXml.h"
#include "qe/WidgetTypes.h"
#include "qe/minigames/MiniGamesApi.h"

namespace qe {
namespace {

// The text buffer of StringFormat holds this many characters besides its terminator.
constexpr std::size_t kFormatLimit = 1022;

std::wstring CutToBuffer(std::wstring text) {
  // Texts over 1022 characters keep only their first 1022; shorter ones are returned unchanged.
  if (text.size() > kFormatLimit) text.resize(kFormatLimit);
  return text;
}

// Click, focus, level and scene scripts run in the host that the id "qe_level" finds: a level
// started in any other host would pass over every click without a word.
void WarnUnlessLevelHost(const tarn::lua::CLua& host) {
  // The host is compared by address with the level host; on a mismatch the start still goes on
  // after the warning.
  if (GetLevelLua() == &host) return;
  tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                 L"StartLevel: the host \"%s\" is not the level host \"qe_level\", where the "
                                 L"level's click, pointer, level and scene scripts run: they will not run in it",
                                 host.GetId());
}

float GetClipTime(const tarn::misc::anim::CClip* clip) {
  if (!clip) return 0.0f;
  // Starting below any period makes a clip without once-played objects return -1. Example:
  // once-played periods 2 and 5 and a looped 9 give 5.
  float longest = -1.0f;
  for (const tarn::misc::anim::CClipObject* object : clip->GetObjectList()) {
    if (object->GetAnimationType() == tarn::misc::anim::AnimationTypeOnce) {
      longest = std::max(longest, static_cast<float>(object->GetPeriodTime()));
    }
  }
  return longest;
}

tarn::misc::anim::CClipObject* ClipGetObjectById(tarn::misc::anim::CClip* clip, const std::string& id) {
  if (!clip) return nullptr;
  for (tarn::misc::anim::CClipObject* object : clip->GetObjectList()) {
    // Ids are compared as narrow strings, and the first match is returned.
    if (object->GetId() == id) return object;
  }
  return nullptr;
}

// Distinct names for the two overloads, since taking the address of an overloaded function needs a
// target type; both are published as "StringFormat" below.
std::wstring FormatText(const std::wstring& format, const std::wstring& text) { return StringFormat(format, text); }
std::wstring FormatNumbers(const std::wstring& format, int a, int b) { return StringFormat(format, a, b); }

// The entry with an empty name describes the table itself.
const corvane::Doc kQuestEngineDocs[] = {
    {"",
     "the quest engine: quest, levels, scenes, scene objects, the objects box, the inventory cursor, quest effects, "
     "hints and the scene widgets"},
    {"StringFormat",
     "(format, text) or (format, a, b): the text of a printf format with one text or two numbers, at most 1022 "
     "characters"},
    {"ReplaceDollarByS", "the text with every \"$\" replaced by \"S\""},
    {"StartLevel",
     "(host, window, level, text 1, settings, init script, text 2, text 3, flag): gives the host the engine, "
     "quest-engine and mini-game tables, defines __g_InitScript from the init script, loads "
     "scripts/game_engine/quest.lua and returns quest.StartLevel(window, level, text 1, settings, text 2, text 3, "
     "flag) as a number (0 when it fails)"},
    {"TreeNodeToInt", "a number that stands for a quest node (0 for nil), for the editor's tree user data"},
    {"IntToIntTreeNode", "the quest node a TreeNodeToInt number stands for, nil when it is gone"},
    {"SincSelection",
     "(tree node, to tree): copies the selection between the tree's nodes and the scene objects they hold, below "
     "the node (to tree: objects to nodes; else nodes to objects)"},
    {"SincGroupSelection", "(tree node, to tree): the same for the node's direct children that hold groups"},
    {"LoadSceneChild_",
     "(element, lite): a new scene object or group loaded from an \"object\" or \"group\" element of the quest "
     "file; nil for another element"},
    {"OnClose", "calls quest.OnClose() in the host; its answer, false when the call fails"},
    {"FindObjectInventCondition",
     "the picture of an object in the objects box: the object itself, or for a group its child \"__inv\", else "
     "\"__cur\", else its first visible child, else its first child (nil for a group without children)"},
    {"GetClipTime", "the longest period of the clip's objects that play once; -1 when none does, 0 for nil"},
    {"Clip_GetObjectById", "the first object of a clip with that id, nil when none or for a nil clip"},
};

void AddFunctions(corvane::LuaNamespace& table) {
  table.AddFunction(corvane::MakeFunction("StringFormat", &FormatText));
  table.AddFunction(corvane::MakeFunction("StringFormat", &FormatNumbers));
  table.AddFunction(corvane::MakeFunction("ReplaceDollarByS", &ReplaceDollarByS));
  table.AddFunction(corvane::MakeFunction("StartLevel", &StartLevel));
  table.AddFunction(corvane::MakeFunction("TreeNodeToInt", &TreeNodeToInt));
  table.AddFunction(corvane::MakeFunction("IntToIntTreeNode", &IntToIntTreeNode));
  table.AddFunction(corvane::MakeFunction("SincSelection", &SincSelection));
  table.AddFunction(corvane::MakeFunction("SincGroupSelection", &SincGroupSelection));
  table.AddFunction(corvane::MakeFunction("LoadSceneChild_", &LoadSceneChild));
  table.AddFunction(corvane::MakeFunction("OnClose", &OnClose));
  table.AddFunction(corvane::MakeFunction("FindObjectInventCondition", &FindObjectInventCondition));
  table.AddFunction(corvane::MakeFunction("GetClipTime", &GetClipTime));
  table.AddFunction(corvane::MakeFunction("Clip_GetObjectById", &ClipGetObjectById));
}

}  // namespace

std::wstring StringFormat(const std::wstring& format, const std::wstring& text) {
  // The text is passed to the format as a C string, and the result is cut to the buffer limit.
  return CutToBuffer(tarn::misc::FormatW(format, text.c_str()));
}

std::wstring StringFormat(const std::wstring& format, int a, int b) {
  return CutToBuffer(tarn::misc::FormatW(format, a, b));
}

std::wstring ReplaceDollarByS(std::wstring text) {
  // Example: "a$b$" becomes "aSbS".
  std::replace(text.begin(), text.end(), L'$', L'S');
  return text;
}

int StartLevel(tarn::lua::CLua& host, tarn::gui::CWindow* window, CLevel* level, const std::wstring& first,
               const tarn::core::CSettings* settings, const std::string& initScript, const std::wstring& second,
               const std::wstring& third, bool flag) {
  WarnUnlessLevelHost(host);
  // The APIs and __g_InitScript are in place before quest.lua loads, so the script finds them both
  // while it loads and in its StartLevel.
  BindLevelHostApis(host);
  DefineInitScript(host, initScript);
  host.LoadScript(L"scripts/game_engine/quest.lua");
  return host.CallLuaFunction<int>("quest.StartLevel", window, level, first, settings, second, third, flag);
}

void DefineInitScript(tarn::lua::CLua& host, const std::string& initScript) {
  // The script text is pasted unchanged into the function body: "x = 1" gives "__g_InitScript =
  // function () x = 1 end". The text must therefore be a complete block of statements for the
  // definition to run.
  host.Run("__g_InitScript = function () " + initScript + " end");
}

void BindLevelHostApis(tarn::lua::CLua& host) {
  tarn::bindings::BindEngineApi(host);
  BindQuestEngineApi(host);
  tminigames::BindMiniGamesApi(host);
}

bool OnClose(tarn::lua::CLua& host) { return host.CallLuaFunction<bool>("quest.OnClose"); }

void BindQuestEngineApi(tarn::lua::CLua& host) {
  // Runs on every call, before the check below, even for a host that already has "qe".
  RegisterWidgetTypes();
  // A host that has already been given "qe" gets no second table.
  if (!host.FirstPublication("qe")) return;
  auto* table = corvane::MakeNamespace("qe");
  table->Document(corvane::Docs(kQuestEngineDocs));
  // The groups are added in the order listed in QuestApiClasses.h, and the free functions come
  // after them.
  api::AddHintClasses(*table);
  api::AddThreadManagerClass(*table);
  api::AddSceneWidgetClasses(*table);
  api::AddSceneObjectClasses(*table);
  api::AddQuestModelClasses(*table);
  api::AddSceneClasses(*table);
  api::AddInventoryClasses(*table);
  api::AddEffectClasses(*table);
  api::AddCursorClass(*table);
  api::AddAlphaImageWidgetClass(*table);
  api::AddSingletonScopes(*table);
  AddFunctions(*table);
  // The table is handed to the host only once it is complete.
  host.RegisterNamespace(table);
}

}  // namespace qe
