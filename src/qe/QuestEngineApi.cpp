#include "qe/QuestEngineApi.h"

#include <algorithm>
#include <string>

#include "bindings/EngineApi.h"
#include "core/Settings.h"
#include "gui/Window.h"
#include "lua/Lua.h"
#include "misc/Format.h"
#include "misc/animation/Clip.h"
#include "misc/animation/ClipObject.h"
#include "qe/EditorSelection.h"
#include "qe/Level.h"
#include "qe/ObjectsBox.h"
#include "qe/QuestApiClasses.h"
#include "qe/WidgetTypes.h"
#include "qe/minigames/MiniGamesApi.h"

namespace qe {
namespace {

// The text buffer of StringFormat holds this many characters besides its terminator.
constexpr std::size_t kFormatLimit = 1022;

std::wstring CutToBuffer(std::wstring text) {
  if (text.size() > kFormatLimit) text.resize(kFormatLimit);
  return text;
}

float GetClipTime(const tarn::misc::anim::CClip* clip) {
  if (!clip) return 0.0f;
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
    if (object->GetId() == id) return object;
  }
  return nullptr;
}

std::wstring FormatText(const std::wstring& format, const std::wstring& text) { return StringFormat(format, text); }
std::wstring FormatNumbers(const std::wstring& format, int a, int b) { return StringFormat(format, a, b); }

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
  return CutToBuffer(tarn::misc::FormatW(format, text.c_str()));
}

std::wstring StringFormat(const std::wstring& format, int a, int b) {
  return CutToBuffer(tarn::misc::FormatW(format, a, b));
}

std::wstring ReplaceDollarByS(std::wstring text) {
  std::replace(text.begin(), text.end(), L'$', L'S');
  return text;
}

int StartLevel(tarn::lua::CLua& host, tarn::gui::CWindow* window, CLevel* level, const std::wstring& first,
               const tarn::core::CSettings* settings, const std::string& initScript, const std::wstring& second,
               const std::wstring& third, bool flag) {
  BindLevelApis(host);
  host.Run("__g_InitScript = function () " + initScript + " end");
  host.LoadScript(L"scripts/game_engine/quest.lua");
  return host.CallLuaFunction<int>("quest.StartLevel", window, level, first, settings, second, third, flag);
}

void BindLevelApis(tarn::lua::CLua& host) {
  tarn::bindings::BindEngineApi(host);
  BindQuestEngineApi(host);
  tminigames::BindMiniGamesApi(host);
}

bool OnClose(tarn::lua::CLua& host) { return host.CallLuaFunction<bool>("quest.OnClose"); }

void BindQuestEngineApi(tarn::lua::CLua& host) {
  RegisterWidgetTypes();
  if (!host.FirstPublication("qe")) return;
  auto* table = corvane::MakeNamespace("qe");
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
  host.RegisterNamespace(table);
}

}  // namespace qe
