/*
 * Starts and runs the game application. Init creates a standalone system integration if none
 * exists, loads the property files, creates the main Lua state and binds the engine API plus every
 * function added with AddScriptApi. It then loads options, profiles, records and achievement
 * definitions, runs main.lua's Init, and loads fonts, the loading resources and particles. On each
 * frame, Update checks script changes, steps Lua threads and effects, runs the added frame steps
 * and reloads watched property files. Functions added with AddScriptApi reach the script only if
 * they are added before Init runs. At debug level 2 or more, the standard streams go to files and
 * Page Up or Page Down changes the frame limit.
 */
#include "game/App.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/ResourceManager.h"
#include "app/StandaloneApplication.h"
#include "app/SystemUtils.h"
#include "bindings/EngineApi.h"
#include "clips/ClipManager.h"
#include "core/Settings.h"
#include "core/Timer.h"
#include "game/Achievements.h"
#include "game/ApplicationOptionsTarget.h"
#include "game/GameOptions.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "game/TemplateSources.h"
#include "graphics/Color.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Renderer.h"
#include "gui/Cursor.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "misc/FileUtils.h"
#include "misc/StringTable.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/window/WinTypes.h"
#include "qe/EffectsList.h"
#include "qe/LuaThreadManager.h"

namespace game {
namespace {

using tarn::core::CSettings;
using tarn::core::CSettingsGroup;

// A function-local static is built on its first call, so AddScriptApi and AddFrameStep can run
// from another file's static initialiser without depending on initialisation order.
std::vector<CApp::ScriptApiT>& ScriptApis() {
  static std::vector<CApp::ScriptApiT> apis;
  return apis;
}

std::vector<CApp::FrameStepT>& FrameSteps() {
  static std::vector<CApp::FrameStepT> steps;
  return steps;
}

// Holds a single hook, and SetMessageHook replaces whatever hook was there before.
CApp::MessageHookT& MessageHook() {
  static CApp::MessageHookT hook;
  return hook;
}

// A key shorter than the suffix returns false before compare runs; for example, "button_template"
// ends with "_template" but "_tmpl" does not.
bool EndsWith(const std::wstring& text, std::wstring_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A control whose template is missing loads without pictures or fonts and shows nothing, so
// every template that the windows (or other templates) name is looked up once at start-up,
// and each one missing is named with the element and the file that ask for it.
void CheckTemplateNames(const CSettingsGroup& group, const CSettingsGroup& templates, const wchar_t* file) {
  // Only attributes whose key ends with "_template" and whose value is not empty are checked. A
  // check passes when GetChildByAttributeRef finds, among the templates, an entry for that key
  // whose id equals the value.
  for (unsigned i = 0; i < group.EnumAttributes(); ++i) {
    const std::wstring& key = group.GetAttribute(i);
    const std::wstring& name = group.GetValue(key);
    if (!EndsWith(key, L"_template") || name.empty() || templates.GetChildByAttributeRef(key, L"id", name)) continue;
    tarn::core::GetLog().LogFormat(tarn::core::Error,
                                   L"%s: <%s id=\"%s\"> names the %s \"%s\", which properties/guitemplates.xml lacks",
                                   file, group.GetId(), group.GetValue(L"id"), key, name);
  }
  // The check recurses into every child, so templates named at any depth of the file are covered.
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    CheckTemplateNames(*child, templates, file);
  }
}

// Scripts load a window by looking its id up among the windows of gui.xml, which finds the first
// of several with one id: the others can never be shown.
void CheckWindowIds(const CSettingsGroup& gui) {
  std::set<std::wstring> seen;
  // The walk starts at the first <window> and goes through all of its later siblings. GetId is
  // tested because those siblings may be other elements. Windows with empty ids are not compared,
  // and each extra copy of an id is logged once.
  for (const CSettingsGroup* window = gui.GetChildRef(L"window"); window; window = window->GetNextSiblingRef()) {
    const std::wstring& id = window->GetValue(L"id");
    if (window->GetId() == L"window" && !id.empty() && !seen.insert(id).second)
      tarn::core::GetLog().LogFormat(tarn::core::Error,
                                     L"properties/gui.xml: more than one <window> has the id \"%s\"; a lookup by that "
                                     L"id finds only the first",
                                     id);
  }
}

// The frames-per-second counter and the frame-rate limit live as long as the process.
struct FpsCounter {
  bool show = false;
  std::wstring fontName = L"white_font_16";
  // Looked up again on each drawn frame until the resource manager has it.
  tarn::graphics::CFont* font = nullptr;
  // Attached on the first frame that has a font, and never detached here.
  tarn::core::CTimer* timer = nullptr;
  bool missingTold = false;  // that the font is not loaded, once loading has ended
  int frames = 0;
  // The count on screen: the frames counted in the last window that ran more than 1000 timer
  // units.
  int shown = 0;
  float lastRecount = 0.0f;
};
FpsCounter g_Fps;
// Starts at 60, and at debug level 2 the keys in WndProc move it in steps of 5 between 5 and 60.
unsigned g_FpsLimit = 60;

}  // namespace

CApp::CApp() = default;

// Flushing pushes any buffered output into the redirected files before the process ends. The timer
// is destroyed only after Deinit.
CApp::~CApp() {
  Deinit();  // while the integration made by Init still exists
  std::fflush(stdout);
  std::fflush(stderr);
  if (tarn::core::CTimer* timer = m_MainTimer.Get()) timer->Destroy();
}

void CApp::AddScriptApi(ScriptApiT api) { ScriptApis().push_back(std::move(api)); }
void CApp::AddFrameStep(FrameStepT step) { FrameSteps().push_back(std::move(step)); }
void CApp::SetMessageHook(MessageHookT hook) { MessageHook() = std::move(hook); }
unsigned CApp::GetFpsLimit() { return g_FpsLimit; }

// The order of steps matters. The string table's file and the system integration come before
// CApplication::Init. The saves folder path comes before the stream redirection and the
// persistence loading. The engine API and the added script APIs are bound before main.lua loads,
// and options and profiles exist before the scripts' Init. Returns false only when
// CApplication::Init fails.
bool CApp::Init() {
  tarn::misc::CStringTable::Instance().SetFileName(L"properties/strings.xml");
  tarn::misc::anim::SetClipsForceVisible(false);
  // An integration that is already set is kept. Only when there is none does the app make a
  // standalone one, which m_Integration keeps alive until the destructor.
  if (!GetSystemIntegration()) {
    m_Integration = std::make_unique<tarn::core::CStandaloneApplication>(false, false);
    SetSystemIntegration(m_Integration.get());
  }
  LimitFPS(g_FpsLimit);
  if (!CApplication::Init()) return false;
  m_SavesFolder = tarn::misc::AppendPath(GetAppDataFolder(), L"saves");
  if (GetDebugLevel() >= 2) RedirectStandardStreams();
  m_MainTimer.Reset(GetTimeManager().AttachTimer(L"main", nullptr));
  LoadProperties();
  m_Script = std::make_unique<tarn::lua::CLua>(L"main", true);
  tarn::bindings::BindEngineApi(*m_Script);
  for (const ScriptApiT& api : ScriptApis()) api(*m_Script);
  tarn::gui::CCursor::Instance().EnableCustomCursors(true);
  MakeSavesFolder();
  if (GetRenderer()) GetRenderer()->SetSourceResolution(1024, 768);
  LoadPersistence();
  m_Script->LoadScript(L"scripts/main.lua");
  m_Script->CallLuaFunction<void>("Init");
  // The frame counter's settings are read after the scripts' Init. The font name is read only when
  // show_fps is on.
  const CSettingsGroup& settings = GetSettings().GetChild(L"settings");
  g_Fps.show = settings.GetBool(L"show_fps");
  if (g_Fps.show) settings.ReadString(L"show_fps_font", g_Fps.fontName);
  GetSettings().LoadXml(L"properties/fonts.xml");
  GetSettings().LoadXml(L"properties\\resources.xml");
  tarn::graphics::LoadParticles(GetSettings(), false);
  // The "loading" resource group, when present, is loaded before all the fonts.
  if (tarn::core::CResourceManager* resources = GetResourceManager()) {
    if (const CSettingsGroup* loading =
            GetSettings().GetChild(L"Resources").GetChildByAttributeRef(L"group", L"id", L"loading", true)) {
      resources->LoadResources(*loading);
    }
    resources->LoadResources(GetSettings().GetChild(L"Fonts"));
  }
  return true;
}

namespace {

// Points the stream at the file, truncated. A file that cannot be opened leaves the stream where it
// was (freopen would close it, and every later diagnostic with it); the stream keeps its buffering,
// so standard error still reaches the file line by line when the program then crashes.
bool RedirectStream(std::FILE* stream, const std::string& path) {
  // O_CLOEXEC keeps the descriptor from passing to child processes. The stream is flushed before
  // dup2 so that output already buffered goes to the old target. The temporary descriptor is
  // closed afterwards, since the stream's own descriptor now refers to the file.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  std::fflush(stream);
  const bool moved = ::dup2(file, fileno(stream)) >= 0;
  ::close(file);
  return moved;
}

}  // namespace

// The folder is made here because this runs inside Init before the folder is created later. A
// failed redirection is logged and leaves the stream where it was.
void CApp::RedirectStandardStreams() {
  MakeSavesFolder();
  const std::string out = tarn::platform::ToOsPath(tarn::misc::AppendPath(m_SavesFolder, L"qv4_stdout.txt"));
  const std::string err = tarn::platform::ToOsPath(tarn::misc::AppendPath(m_SavesFolder, L"qv4_stderr.txt"));
  if (!RedirectStream(stdout, out))
    GetLog().LogFormat(tarn::core::Error, "Standard output could not be redirected to %s: %s", out.c_str(),
                       std::strerror(errno));
  if (!RedirectStream(stderr, err))
    GetLog().LogFormat(tarn::core::Error, "Standard error could not be redirected to %s: %s", err.c_str(),
                       std::strerror(errno));
}

// The GUI templates load before gui.xml so that both files can be checked against them once both
// are loaded. Only these two files are watched for reloading. The checks run only here and not
// after a reload.
void CApp::LoadProperties() {
  CSettings& settings = GetSettings();
  settings.LoadXml(L"properties/constants.xml");
  settings.LoadXml(L"properties/effects.xml");
  settings.LoadXml(L"properties/guitemplates.xml");
  m_PropertyWatcher.WatchFile(L"properties/guitemplates.xml", 0);
  settings.LoadXml(L"properties/gui.xml");
  m_PropertyWatcher.WatchFile(L"properties/gui.xml", 0);
  const CSettingsGroup& templates = settings.GetChild(L"GUITemplates");
  CheckTemplateNames(templates, templates, L"properties/guitemplates.xml");
  CheckTemplateNames(settings.GetChild(L"GUI"), templates, L"properties/gui.xml");
  CheckWindowIds(settings.GetChild(L"GUI"));
  settings.LoadXml(L"properties\\sounds.xml");
}

// A folder that already exists is left as it is, and a failed creation is logged. Full access is
// set only on a folder made by this call.
void CApp::MakeSavesFolder() {
  std::error_code error;
  const std::string folder = tarn::platform::ToOsPath(m_SavesFolder);
  if (std::filesystem::is_directory(folder, error)) return;
  if (!std::filesystem::create_directories(folder, error)) {
    GetLog().LogFormat(tarn::core::Error, L"The saves folder \"%s\" could not be created: %S",
                       tarn::platform::ToLogPath(m_SavesFolder), error.message());
    return;
  }
  tarn::core::SetNamedFullAccess(m_SavesFolder, false);
}

// Each store gets the saves folder before its Load. The option changes are applied only after the
// profiles have loaded. Achievement progress is read later, per profile, when first requested.
void CApp::LoadPersistence() {
  g_ProfileManager::Instance().SetSavesFolder(m_SavesFolder);
  CGameOptions& options = g_GameOptions::Instance();
  options.SetTarget(std::make_unique<CApplicationOptionsTarget>(
      [](bool enable) { tarn::gui::CCursor::Instance().EnableCustomCursors(enable); }));
  options.SetSavesFolder(m_SavesFolder);
  options.Load();
  g_ProfileManager::Instance().Load();
  options.ApplyOptionsChanges();
  options.ApplyMusicChanges();
  g_RecordTable::Instance().SetSavesFolder(m_SavesFolder);
  g_RecordTable::Instance().Load();
  g_Achievements::Instance().LoadSettings(L"properties\\achievements.xml");
}

// The hook sees messages only for the main window and only before shutdown. When it returns true,
// the message goes no further and 0 is returned.
tarn::platform::LRESULT CApp::WndProc(tarn::platform::HWND window, tarn::platform::UINT message,
                                      tarn::platform::WPARAM wParam, tarn::platform::LPARAM lParam) {
  namespace p = tarn::platform;
  const bool mainWindow = GetSystemIntegration() && window == GetSystemIntegration()->GetWindowHandle();
  if (mainWindow && !IsShutdown() && MessageHook() && MessageHook()(window, message, wParam, lParam)) return 0;
  if (message == p::WM_CLOSE && m_Script) {
    // Only an explicit "no" from the scripts keeps the game open: with broken or missing
    // scripts the window must still close.
    const auto answer = m_Script->TryCallLuaFunction<bool>("quest.OnClose");
    if (answer.succeeded && !answer.value) return 0;
    if (!answer.succeeded) GetLog().LogString(tarn::core::Error, "quest.OnClose gave no answer; the window closes");
  }
  // For example, a limit of 60 becomes 55 after Page Down. Page Up stops at 60 and Page Down stops
  // at 5.
  if (GetDebugLevel() >= 2 && message == p::WM_KEYDOWN && (wParam == p::VK_PRIOR || wParam == p::VK_NEXT)) {
    if (wParam == p::VK_PRIOR && g_FpsLimit < 60) g_FpsLimit += 5;
    if (wParam == p::VK_NEXT && g_FpsLimit > 5) g_FpsLimit -= 5;
    LimitFPS(g_FpsLimit);
  }
  return CApplication::WndProc(window, message, wParam, lParam);
}

void CApp::Draw(tarn::graphics::CRenderer& renderer) {
  CApplication::Draw(renderer);
  if (GetDebugLevel() != 0 && g_Fps.show) DrawFpsCounter(renderer);
}

// The missing-font error is logged only once the state is StateLoaded, so a font that is still
// loading is not reported, and it is logged at most once. Until the first window of more than 1000
// timer units ends, the counter shows 0. After that it shows, for example, 58 when 58 frames were
// drawn in the last window.
void CApp::DrawFpsCounter(tarn::graphics::CRenderer& renderer) {
  if (!g_Fps.font && GetResourceManager()) g_Fps.font = GetResourceManager()->GetFont(g_Fps.fontName);
  if (!g_Fps.font) {
    if (!g_Fps.missingTold && GetState() == StateLoaded) {
      g_Fps.missingTold = true;
      GetLog().LogFormat(tarn::core::Error,
                         L"game.xml: show_fps_font names the font \"%s\", which no resource list has loaded: the frame "
                         L"counter does not show",
                         g_Fps.fontName);
    }
    return;
  }
  ++g_Fps.frames;
  if (!g_Fps.timer) {
    g_Fps.timer = GetTimeManager().AttachTimer(L"", nullptr);
    if (!g_Fps.timer) return;
    g_Fps.lastRecount = g_Fps.timer->GetTime();
  }
  if (g_Fps.timer->GetTime() - g_Fps.lastRecount > 1000.0f) {
    g_Fps.shown = g_Fps.frames;
    g_Fps.frames = 0;
    g_Fps.lastRecount = g_Fps.timer->GetTime();
  }
  renderer.RenderString(g_Fps.font, std::to_wstring(g_Fps.shown), 0.0f, 0.0f, -1, -1, 1.0f,
                        tarn::graphics::Color(255, 255, 255, 255), tarn::graphics::Color(0, 0, 0, 0));
}

// Script changes are picked up before the Lua threads step, and the added frame steps run before
// the property reload and the base update.
bool CApp::Update() {
  if (m_Script) m_Script->CheckFileChanges();
  qe::CLuaThreadManager::Instance().Update();
  qe::CEffectsList::Instance().Update();
  for (const FrameStepT& step : FrameSteps()) step();
  ReloadChangedProperties();
  return CApplication::Update();
}

// Each changed file is first parsed on its own. A file that fails to parse is skipped, so the
// working settings stay. Otherwise, the group with the same root id is removed and the file is
// loaded into the shared settings. The changes are reset only after every file has been handled.
void CApp::ReloadChangedProperties() {
  if (!m_PropertyWatcher.IsFilesChanged()) return;
  for (const std::wstring& file : m_PropertyWatcher.GetChangedFiles()) {
    CSettings fresh;
    if (!fresh.LoadXml(file)) continue;  // a broken edit keeps the settings that work
    const CSettingsGroup* old = GetSettings().GetChildRef(fresh.GetFirstChild().GetId());
    if (old) GetSettings().RemoveChild(*old);
    GetSettings().LoadXml(file);
  }
  m_PropertyWatcher.ResetChanges();
}

void CApp::LoadGroups() {
  CApplication::LoadGroups();
  m_GameQuest.Load();
}

// Custom cursors are enabled again because their textures are loaded by now. The template sources
// are checked only when a resource manager exists. The scripts' Run receives a pointer to the game
// quest that LoadGroups loaded.
void CApp::RunGame() {
  tarn::gui::CCursor& cursor = tarn::gui::CCursor::Instance();
  if (cursor.IsCustomCursorsEnabled()) cursor.EnableCustomCursors(true);  // the cursor textures are loaded now
  m_GameRunning = true;
  if (GetResourceManager())
    CheckTemplateSources(GetSettings().GetChild(L"GUITemplates"), *GetResourceManager(), GetAudioManager());
  if (m_Script) m_Script->CallLuaFunction<void>("Run", &m_GameQuest);
}

}  // namespace game
