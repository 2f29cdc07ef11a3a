#include "game/FolderCheck.h"

#include <algorithm>
#include <memory>
#include <set>

#include "app/ResourceManager.h"
#include "clips/Clip.h"
#include "clips/ClipManager.h"
#include "core/Settings.h"
#include "game/App.h"
#include "game/LoadWindow.h"
#include "game/TemplateSources.h"
#include "log/LogLevel.h"
#include "lua/Lua.h"
#include "misc/FileUtils.h"
#include "misc/StringTable.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "qe/Level.h"
#include "qe/QuestEngineApi.h"
#include "qe/QuestXml.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"
#include "sound/AudioManager.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace game {
namespace {

using tarn::core::CSettingsGroup;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Every "Clip" definition below the group, depth first.
void CollectClips(const CSettingsGroup& group, std::vector<const CSettingsGroup*>& clips) {
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() == L"Clip")
      clips.push_back(child);
    else
      CollectClips(*child, clips);
  }
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

CFolderCheck::CFolderCheck() : m_Compiler(luaL_newstate()) {
  tarn::core::GetLogClient().SetCollector(
      [this](const std::wstring& channel, std::int32_t level, const std::wstring& text) { Collect(channel, level, text); });
}

CFolderCheck::~CFolderCheck() {
  tarn::core::GetLogClient().SetCollector(nullptr);
  lua_close(m_Compiler);
}

void CFolderCheck::Collect(const std::wstring&, std::int32_t level, const std::wstring& text) {
  if (level < static_cast<std::int32_t>(tarn::core::LogLevel::Warning)) return;
  const std::string line = FirstLine(tarn::platform::WideToUtf8(text));
  if (std::find(m_Mistakes.begin(), m_Mistakes.end(), line) == m_Mistakes.end()) m_Mistakes.push_back(line);
}

void CFolderCheck::LoadEverything(CApp& application) {
  const CSettingsGroup& settings = application.GetSettings();
  const CSettingsGroup& templates = settings.GetChild(L"GUITemplates");
  // The loading window, as the game builds it; then what its loader loads.
  boost::intrusive_ptr<CLoadWindow> loading(new CLoadWindow());
  loading->Load(settings.GetChildByAttribute(L"window", L"id", L"loading", true), templates);
  application.StartLoading();
  for (const wchar_t* group : {L"Sounds", L"Resources", L"Fonts"})
    m_Resources = CLoadWindow::CountLoadEntries(settings.GetChild(group), m_Resources);
  if (tarn::core::CResourceManager* resources = application.GetResourceManager())
    CheckTemplateSources(templates, *resources, application.GetAudioManager());
  if (tarn::sound::CAudioManager* audio = application.GetAudioManager()) {
    for (const wchar_t* group : {L"Sounds", L"Resources", L"Fonts"})
      ReadOnDemandSounds(settings.GetChild(group), *audio);
  }
  LoadLevels(application);
  LoadWindows(application);
  LoadClips();
}

// A sound of a load_on_demand group that was registered has only been found to be there; the game
// reads it when it first plays. The check reads it now, as the game would.
void CFolderCheck::ReadOnDemandSounds(const CSettingsGroup& group, tarn::sound::CAudioManager& audio) {
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    ReadOnDemandSounds(*child, audio);
    const CSettingsGroup* parent = child->GetParent();
    if (child->GetId() != L"sound" || !parent || parent->GetId() != L"sound_group" ||
        parent->GetValue(L"flags").find(L"load_on_demand") == std::wstring::npos ||
        !audio.IsSound(child->GetValue(L"id")))
      continue;
    tarn::sound::CAudioLibrary& library = audio.GetLibrary();
    const std::wstring& file = child->GetValue(L"file");
    const auto stream = library.StreamCreateFile(file, tarn::platform::audio::FlagUnicode);
    if (stream != 0) {
      library.StreamFree(stream);
      continue;
    }
    tarn::core::GetLog().LogFormat(
        tarn::core::Error, L"Cannot load sound '%s' (file \"%s\"): it is no sound that the audio library can read",
        child->GetValue(L"id"), tarn::platform::ToLogPath(file));
  }
}

void CFolderCheck::LoadLevels(CApp& application) {
  CGameQuest& quest = application.GetGameQuest();
  const tarn::core::CSettings* file = quest.GetSettings();
  if (!file) return;
  const std::string path = tarn::platform::WideToUtf8(tarn::platform::ToLogPath(quest.GetPath()));
  std::set<std::wstring> seen;
  for (const CSettingsGroup* element = file->GetFirstChild().GetChildRef(L"level"); element;
       element = element->GetNextSiblingRef()) {
    const std::wstring& id = element->GetValue(L"id");
    if (element->GetId() != L"level" || !seen.insert(id).second) continue;
    if (const qe::CLevel* level = quest.GetLevelById(id)) CheckLevelTexts(path, *level);
  }
}

// What the game meets only while the level is played: the scripts of the quest file, which it
// compiles when they first run, and the strings that the hints refer to.
void CFolderCheck::CheckLevelTexts(const std::string& file, const qe::CLevel& level) {
  ++m_Levels;
  for (int index = 0; index < qe::CLevel::ScriptCount; ++index) {
    const std::string script = level.GetLuaScript(index);
    const std::string error = script.empty() ? std::string()
                                             : qe::AttributeScriptError(m_Compiler, script,
                                                                        qe::ScriptChunkName("level", level.GetId(),
                                                                                            "s" + std::to_string(index + 1)));
    m_Scripts += script.empty() ? 0 : 1;
    if (!error.empty()) tarn::core::GetLog().LogString(tarn::core::Error, file + ": " + error);
  }
  for (auto scenes = level.GetScenes(); !scenes.IsEnd(); scenes.Next()) {
    const qe::CScene& scene = *scenes.Get();
    ++m_Scenes;
    if (!scene.GetScript().empty()) {
      ++m_Scripts;
      const std::string error =
          qe::AttributeScriptError(m_Compiler, scene.GetScript(), qe::ScriptChunkName("scene", scene.GetId(), "script"));
      if (!error.empty()) tarn::core::GetLog().LogString(tarn::core::Error, file + ": " + error);
    }
    for (auto objects = scene.GetObjects(); !objects.IsEnd(); objects.Next()) {
      const qe::CBaseSceneObject& object = *objects.Get();
      CheckObjectTexts(file, object);
      if (object.GetType() != qe::CBaseSceneObject::GroupType) continue;
      const auto& group = static_cast<const qe::CSceneGroup&>(object);
      for (auto children = group.GetChilds(); !children.IsEnd(); children.Next()) CheckObjectTexts(file, *children.Get());
    }
    for (auto areas = scene.GetAreas(); !areas.IsEnd(); areas.Next()) CheckObjectTexts(file, *areas.Get());
  }
}

void CFolderCheck::CheckObjectTexts(const std::string& file, const qe::CBaseSceneObject& object) {
  ++m_Objects;
  const char* owner = qe::ObjectKind(object);
  for (int kind = 0; kind < qe::CBaseSceneObject::ScriptCount; ++kind) {
    const std::string script = object.GetLuaScript(kind);
    if (script.empty()) continue;
    ++m_Scripts;
    const std::string error = qe::AttributeScriptError(
        m_Compiler, script, qe::ScriptChunkName(owner, object.GetIdRef(), "s" + std::to_string(kind + 1)));
    if (!error.empty()) tarn::core::GetLog().LogString(tarn::core::Error, file + ": " + error);
  }
  const tarn::misc::CStringTable::CReferenceScope where(qe::HintReference(file, object));
  tarn::misc::CStringTable::Instance().FormatByStringsID(object.GetHint());
}

// The windows of a level name its host, which the scripts make when a level starts (or
// earlier, in Init): the check prepares it as a level start does (the APIs, an empty
// __g_InitScript, the level's scripts), making it when the scripts have not, for as long as it
// loads the windows.
void CFolderCheck::LoadWindows(CApp& application) {
  std::unique_ptr<tarn::lua::CLua> madeHost;
  tarn::lua::CLua* levelHost = tarn::lua::CLua::GetLua(L"qe_level");
  if (!levelHost) {
    madeHost = std::make_unique<tarn::lua::CLua>(L"qe_level", false);
    levelHost = madeHost.get();
  }
  qe::BindLevelHostApis(*levelHost);
  qe::DefineInitScript(*levelHost, std::string());
  if (tarn::misc::CheckExistPath(L"scripts/game_engine/quest.lua"))
    levelHost->LoadScript(L"scripts/game_engine/quest.lua");
  const CSettingsGroup& settings = application.GetSettings();
  const CSettingsGroup& templates = settings.GetChild(L"GUITemplates");
  const CSettingsGroup& gui = settings.GetChild(L"GUI");
  for (const CSettingsGroup* window = gui.GetFirstChildRef(); window; window = window->GetNextSiblingRef()) {
    if (window->GetId() != L"window") continue;
    ++m_Windows;
    if (window->GetValue(L"id") == L"loading") continue;  // loaded as the loading window
    boost::intrusive_ptr<tarn::gui::CWindow> loaded(new tarn::gui::CWindow());
    loaded->Load(*window, templates);
    loaded->CheckScriptHooks();
  }
}

void CFolderCheck::LoadClips() {
  std::vector<const CSettingsGroup*> clips;
  CollectClips(tarn::misc::anim::CClipManager::Instance().GetClipsRoot(), clips);
  for (const CSettingsGroup* definition : clips) {
    tarn::misc::anim::CClip clip;
    clip.Load(*definition, false);
  }
  m_Clips = static_cast<int>(clips.size());
}

bool CFolderCheck::Report(std::FILE* out, const std::string& folder) const {
  for (const std::string& mistake : m_Mistakes) std::fprintf(out, "%s\n", mistake.c_str());
  if (!m_Mistakes.empty()) return false;
  std::fprintf(out, "%s: no warnings or errors in game.xml, the property files, scripts/main.lua, %s (%s, %s, %s), %s, "
                    "%s and %s\n",
               folder.c_str(), Plural(m_Levels, "level", "levels").c_str(), Plural(m_Scenes, "scene", "scenes").c_str(),
               Plural(m_Objects, "object", "objects").c_str(), Plural(m_Scripts, "script", "scripts").c_str(),
               Plural(m_Windows, "window", "windows").c_str(), Plural(m_Clips, "clip", "clips").c_str(),
               Plural(m_Resources, "resource entry", "resource entries").c_str());
  return true;
}

}  // namespace game
