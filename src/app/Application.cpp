/*
 * Sets the application up and takes it down again. Init reads game.xml, refuses a second instance,
 * makes the per-user data folder and then creates the resource manager, graphics host, renderer
 * and audio manager, in that order, because each later one is handed the earlier ones.
 * CApplicationGraphicsHost answers the renderer's window and surface questions through whatever
 * system integration and resource manager the application holds at the time of the call. Resources
 * load on a loader thread, or on the caller's thread when loading is synchronous. The atomic
 * state, m_LoaderLock and m_LoaderSignal let that load pause, stop at shutdown and be joined.
 * Deinit runs at most once, and the destructor calls it too.
 */
#include "app/Application.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/ResourceManager.h"
#include "app/SystemIntegration.h"
#include "app/SystemUtils.h"
#include "core/FpsLimiter.h"
#include "core/ScreenMode.h"
#include "graphics/Flash.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "misc/FileUtils.h"
#include "misc/Random.h"
#include "misc/StringTable.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/LogSink.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/window/SingleInstance.h"
#include "platform/window/WindowSystem.h"
#include "sound/AudioManager.h"

namespace tarn::core {

// Set by the constructor; the destructor clears it only while it still points at that instance.
CApplication* g_Application = nullptr;

// What the renderer and the surfaces need of the application.
class CApplicationGraphicsHost : public graphics::IGraphicsHost {
 public:
  explicit CApplicationGraphicsHost(CApplication& application) : m_Application(application) {}

  graphics::HWND GetMainWindow() const override {
    return static_cast<graphics::HWND>(platform::GetWindowSystem().GetNativeWindow(Window()));
  }
  bool GetClientSize(int& width, int& height) const override {
    platform::RECT client;
    // On failure width and height keep whatever the caller passed in.
    if (!platform::GetWindowSystem().GetClientRect(Window(), client)) return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override {
    platform::POINT origin;
    platform::GetWindowSystem().ClientToScreen(Window(), origin);
    x = origin.x;
    y = origin.y;
  }
  int GetDebugLevel() const override { return m_Application.GetDebugLevel(); }
  bool IsShuttingDown() const override { return m_Application.GetState() == CApplication::StateShuttingDown; }
  void ShowMessageBox(const std::wstring& caption, const std::wstring& text) override {
    platform::ShowMessageBox(text, caption, 0);
  }
  // The surface calls do nothing while there is no resource manager, that is before CreateManagers
  // and after the destructor has reset it.
  void InvalidateSurfaces() override {
    if (CResourceManager* resources = m_Application.GetResourceManager()) resources->InvalidateSurfaces();
  }
  void RestoreLostSurfaces() override {
    if (CResourceManager* resources = m_Application.GetResourceManager()) resources->RestoreLostSurfaces();
  }
  void RestoreSurface(graphics::CSurface& surface) override {
    if (CResourceManager* resources = m_Application.GetResourceManager()) resources->RestoreSurface(surface);
  }
  CTimeManager* GetTimeManager() override { return &m_Application.GetTimeManager(); }

 private:
  // Null until a system integration is set, and the window calls above then receive a null window.
  platform::HWND Window() const {
    CSystemIntegration* integration = m_Application.GetSystemIntegration();
    return integration ? integration->GetWindowHandle() : nullptr;
  }
  CApplication& m_Application;
};

namespace {

// From the process clock, so that a headless run with a stepped clock draws the same numbers.
unsigned TickCount() { return platform::TickCount(platform::SteadyClock()); }

// An integer value of the settings; text that is no number is logged and leaves target as it was.
void ReadIntChecked(const CSettingsGroup& group, const wchar_t* name, int& target) {
  try {
    group.ReadInt(name, target);
  } catch (const std::exception&) {
    GetLog().LogFormat(Warning, L"The setting \"%s\" is not a number: \"%s\"", name, group.GetValue(name));
  }
}

}  // namespace

// The program runs on every processor it may use: the clock is the monotonic clock, the
// same on all of them, and the loader thread, the mixer, the frame pacer and the
// rasteriser's workers each need a core of their own.
CApplication::CApplication() : m_GuiManager(std::make_unique<IGuiManager>()) {
  // The random sequence is seeded from the tick count.
  misc::SRand(TickCount());
  platform::SetLogSink(&LogPlatformLine);
  g_Application = this;
}

CApplication::~CApplication() {
  // The qualified name calls this class's own Deinit without virtual dispatch; its exchange flag
  // makes it return at once if Deinit has already run.
  CApplication::Deinit();
  if (m_SingleInstance) {
    // The window system outlives the application: it must stop asking the lock for wake-ups.
    platform::GetWindowSystem().SetWakeSource(nullptr, 0);
    m_SingleInstance.reset();
  }
  // Each pointer is withdrawn from its user before it is freed. Flash loses the audio manager, and
  // the resource manager loses the renderer. The renderer goes before the graphics host it was
  // built on, and the global host is cleared only if it is this one.
  if (m_AudioManager) graphics::CFlash::SetAudioManager(nullptr);
  m_AudioManager.reset();
  if (m_ResourceManager) m_ResourceManager->SetRenderer(nullptr);
  m_Renderer.reset();
  if (graphics::GetGraphicsHost() == m_GraphicsHost.get()) graphics::SetGraphicsHost(nullptr);
  m_ResourceManager.reset();
  if (g_Application == this) g_Application = nullptr;
}

CSubSystemLogClient& CApplication::GetLog() const { return core::GetLog(); }

bool CApplication::Init() {
  RegisterWidgetTypes();
  // game.xml must be read before ReadSettings, and the product it names must be known before the
  // single-instance check, the window title and the data folder.
  m_Settings.LoadXml(L"game.xml");
  ReadSettings();
  if (!CheckSingleInstance()) return false;
  if (m_WindowTitle.empty()) m_WindowTitle = BuildWindowTitle(m_Product, m_Version, m_FullVersion);
  MakeAppDataFolder();
  GetLog().LogString(Info, L"Initing...");
  // Managers are created only once the system integration exists and its Init succeeds.
  if (m_SystemIntegration == nullptr || !m_SystemIntegration->Init()) {
    GetLog().LogString(Error, L"An error occurs while m_SystemIntegration->Init()");
    return false;
  }
  CreateManagers();
  GetLog().LogString(Info, L"Init finished...");
  return true;
}

void CApplication::ReadSettings() {
  const CSettingsGroup& settings = m_Settings.GetChild(L"settings");
  const misc::CStringTable& strings = misc::CStringTable::Instance();
  ReadIntChecked(settings, L"debug", m_DebugLevel);
  // Company, product and title pass through the string table, so they may name string ids.
  m_Company = strings.FormatByStringsID(settings.GetString(L"company"));
  m_Product = strings.FormatByStringsID(settings.GetString(L"product"));
  ReadIntChecked(settings, L"version", m_Version);
  settings.ReadString(L"full_version", m_FullVersion);
  m_WindowTitle = strings.FormatByStringsID(settings.GetString(L"window_title"));
}

bool CApplication::CheckSingleInstance() {
  // Without a product there is no lock and no notify message, and the check always passes.
  if (m_Product.empty()) return true;
  platform::CWindowSystem& windows = platform::GetWindowSystem();
  m_NotifyMessage = windows.RegisterWindowMessage(L"Notify" + m_Product);
  using platform::CSingleInstance;
  if (CSingleInstance::Acquire(m_Product, m_SingleInstance) == CSingleInstance::Result::AlreadyRunning) {
    CSingleInstance::WakeRunning(m_Product);
    m_AnotherInstance = true;  // the caller tells the player; the log stays the running one's
    return false;
  }
  // The lock could not be made but no other instance was reported, so this run goes on without a
  // guard.
  if (!m_SingleInstance) {
    // Two unguarded runs of one game write over each other's players. Not a warning: it is the
    // machine's, not the game's, and a --check of the game folder lists every warning.
    const std::string lock = CSingleInstance::LockPath(m_Product);
    GetLog().LogFormat(Info, L"The lock that keeps a second start of %s out cannot be made (%S); this one runs unguarded",
                       m_Product, lock.empty() ? "XDG_RUNTIME_DIR names no folder of the user's own" : lock);
  } else {
    CSingleInstance* instance = m_SingleInstance.get();
    // The window system polls the lock through this raw pointer, which is why the destructor
    // clears the wake source before it frees the lock.
    windows.SetWakeSource([instance] { return instance->PollWake(); }, m_NotifyMessage);
  }
  return true;
}

void CApplication::MakeAppDataFolder() {
  // Below this OS version code m_AppDataFolder stays empty and no folder is made.
  if (GetOSVersion().Code <= 5) return;
  const std::wstring base = platform::GetCommonAppDataFolder();
  // For example, a base of /d, a company C and a product P give /d/C/P. An empty name adds no
  // level, so games that name none share the folder.
  m_AppDataFolder = misc::AppendPath(misc::AppendPath(base, m_Company), m_Product);
  // Paths are wide text inside the program: bytes that are no UTF-8 name another folder.
  if (base.find(L'\uFFFD') != std::wstring::npos) {
    GetLog().LogFormat(Error,
                       L"The data folder (XDG_DATA_HOME, else HOME) is not UTF-8 text: the saves go to \"%s\", "
                       L"with U+FFFD for each byte that is no UTF-8",
                       platform::ToLogPath(m_AppDataFolder));
  }
  if (m_Company.empty() || m_Product.empty()) {
    // The single-instance lock is named by the product alone.
    GetLog().LogFormat(Error,
                       L"game.xml names no company or no product: the saves go to \"%s\", which every game that "
                       L"names none shares%s",
                       platform::ToLogPath(m_AppDataFolder), m_Product.empty() ? L", and a second instance is not refused" : L"");
  }
  // The folder stays the user's own: it is never opened to other users.
  std::error_code error;
  // The error_code overload does not throw; a failure is only logged and the run continues.
  std::filesystem::create_directories(platform::ToOsPath(m_AppDataFolder), error);
  if (error) {
    GetLog().LogFormat(Error, L"Cannot create the folder \"%s\": %S", platform::ToLogPath(m_AppDataFolder), error.message());
  }
  // Saves and options written by a Windows build may differ in letter case.
  platform::AddContentFolder(m_AppDataFolder);
}

void CApplication::SetDebugLevel(int level) {
  m_DebugLevel = level;
  // The audio manager exists only after CreateManagers, so a level set earlier is handed to it
  // there.
  if (m_AudioManager) m_AudioManager->SetDebugLevel(level);
}

void CApplication::CreateManagers() {
  m_ResourceManager = CreateResourceManager();
  m_GraphicsHost = std::make_unique<CApplicationGraphicsHost>(*this);
  graphics::SetGraphicsHost(m_GraphicsHost.get());
  // The renderer is built on the host, so the host is made and registered first. The resource
  // manager receives the renderer only once the renderer exists.
  m_Renderer = std::make_unique<graphics::CRenderer>(*m_GraphicsHost);
  m_ResourceManager->SetRenderer(m_Renderer.get());
  m_AudioManager = std::make_unique<sound::CAudioManager>(m_TimeManager.AttachTimer(L"AudioManager", nullptr));
  m_AudioManager->SetDebugLevel(m_DebugLevel);  // above 2 it writes its statistics files
  graphics::CFlash::SetAudioManager(m_AudioManager.get());
}

void CApplication::Deinit() {
  // exchange lets only the first caller through, even when several threads or the destructor call
  // this.
  if (m_DeinitStarted.exchange(true)) return;
  // The state becomes ShuttingDown before the loader is joined, so that LoadGroups and
  // WaitWhileLoadPaused stop early instead of finishing the whole load.
  SetState(StateShuttingDown);
  GetLog().LogString(Info, L"Shutting down...");
  JoinLoader();
  m_GuiManager->Shutdown();
  if (m_Renderer) m_Renderer->ReleaseDDraw(false);
  if (m_SystemIntegration) m_SystemIntegration->Quit();
  platform::GetWindowSystem().ClipCursor(nullptr);
  if (m_SystemIntegration) m_SystemIntegration->Release();
  CFpsLimiter::Instance().Stop();
  m_ShutDown = true;
  GetLog().LogString(Info, L"Shutdown complete");
}

bool CApplication::FilterMessage(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM) {
  return true;
}

bool CApplication::CanChangeScreenMode(bool, bool, unsigned, unsigned) { return true; }

void CApplication::OnActivate(bool) {}

void CApplication::Draw(graphics::CRenderer& renderer) { m_GuiManager->Draw(renderer); }

bool CApplication::Update() {
  m_TimeManager.Update();
  m_GuiManager->Update();
  if (m_AudioManager) m_AudioManager->Update();
  return true;
}

void CApplication::SetGuiManager(std::unique_ptr<IGuiManager> manager) {
  // A null argument installs the default manager, so m_GuiManager is never null.
  m_GuiManager = manager ? std::move(manager) : std::make_unique<IGuiManager>();
}

void CApplication::LimitFPS(unsigned fps) { CFpsLimiter::Instance().SetFps(fps); }

void CApplication::Run() {
  if (m_SystemIntegration) m_SystemIntegration->Run();
}

void CApplication::SetState(State state) {
  m_State.store(state);
  {
    // Taking and dropping the mutex between the store and the notify means a waiter that has just
    // seen the old state under the lock is already waiting when notified, and so does not miss the
    // wake-up.
    std::lock_guard<std::mutex> lock(m_LoaderLock);
  }
  m_LoaderSignal.notify_all();
}

bool CApplication::ExchangeState(State expected, State desired) {
  int current = expected;
  // On a mismatch nothing changes and no waiter is woken.
  if (!m_State.compare_exchange_strong(current, desired)) return false;
  {
    std::lock_guard<std::mutex> lock(m_LoaderLock);
  }
  m_LoaderSignal.notify_all();
  return true;
}

void CApplication::StartLoading() {
  // A finished loader is joined so a new load can start. One still running, or a shutdown, makes
  // the call do nothing.
  if (m_Loader.joinable() && m_LoaderFinished) m_Loader.join();
  if (m_Loader.joinable() || GetState() == StateShuttingDown) return;
  if (m_SynchronousLoading) {
    Load();
    return;
  }
  // Reset before the thread starts. The thread sets it under the lock, so TryJoinFinishedLoader's
  // predicate cannot miss it.
  m_LoaderFinished = false;
  m_Loader = std::thread([this] {
    Load();
    {
      std::lock_guard<std::mutex> lock(m_LoaderLock);
      m_LoaderFinished = true;
    }
    m_LoaderSignal.notify_all();
  });
}

void CApplication::JoinLoader() {
  if (m_Loader.joinable()) m_Loader.join();
}

void CApplication::TryJoinFinishedLoader() {
  if (!m_Loader.joinable()) return;
  const State state = GetState();
  // A loader is joined only once it has reported Loaded or shutdown, and the caller waits at most
  // 20 ms for its finished flag.
  if (state != StateLoaded && state != StateShuttingDown) return;
  std::unique_lock<std::mutex> lock(m_LoaderLock);
  if (!m_LoaderSignal.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_LoaderFinished.load(); })) {
    return;
  }
  // The mutex is released before joining, so the caller does not hold it while the thread returns.
  lock.unlock();
  m_Loader.join();
}

void CApplication::Load() {
  GetLog().LogString(Trace, L"Start load...");
  int current = m_State.load();
  // The weak exchange reloads current on failure. The loop thus moves any state except
  // ShuttingDown to Loading, and never overwrites a shutdown that arrives meanwhile.
  while (current != StateShuttingDown && !m_State.compare_exchange_weak(current, StateLoading)) {
  }
  LoadGroups();
  current = m_State.load();
  while (current != StateShuttingDown && !m_State.compare_exchange_weak(current, StateLoaded)) {
  }
  GetLog().LogString(Trace, L"... end load");
}

void CApplication::LoadGroups() {
  // Groups load as all Sounds, then all Resources, then all Fonts, whatever their order in the
  // file. Every top-level group with a matching id is loaded.
  for (const wchar_t* id : {L"Sounds", L"Resources", L"Fonts"}) {
    for (const CSettingsGroup* group = m_Settings.GetFirstChildRef(); group != nullptr;
         group = group->GetNextSiblingRef()) {
      if (group->GetId() == id) LoadGroupRecursive(*group);
      // Shutdown is checked after each top-level group, and inside a group at every pause check.
      if (GetState() == StateShuttingDown) return;
    }
  }
}

void CApplication::LoadGroupRecursive(const CSettingsGroup& group) {
  for (const CSettingsGroup* child = group.GetFirstChildRef(); child != nullptr;
       child = child->GetNextSiblingRef()) {
    if (!WaitWhileLoadPaused()) return;
    // Children load depth first, before their parent; a parent is itself passed to LoadResource as
    // well.
    if (child->GetFirstChildRef() != nullptr) LoadGroupRecursive(*child);
    if (!WaitWhileLoadPaused()) return;
    if (m_ResourceManager) m_ResourceManager->LoadResource(*child);
  }
}

bool CApplication::WaitWhileLoadPaused() {
  std::unique_lock<std::mutex> lock(m_LoaderLock);
  while (GetState() == StateLoadPaused) {
    // wait_for releases the lock while it waits. The loop re-checks the state, so a lost
    // notification costs at most 50 ms.
    m_LoaderSignal.wait_for(lock, std::chrono::milliseconds(50));
  }
  // False ends the load: the state has reached ShuttingDown.
  return GetState() != StateShuttingDown;
}

}  // namespace tarn::core
