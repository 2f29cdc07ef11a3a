/*
 * Hosts one movie per CFlash on the process's player backend. The constructor registers the host
 * in a live list and wires an event sink. LoadMovie makes the player load the file, starts it and
 * makes an ARGB texture of the movie size, which GetDrawingTexture paints frames into on request.
 * Play, Stop, Pause and Resume keep m_State in step with the player and the companion sound, and
 * movie commands reach a Lua function through the sink. The last host to be destroyed frees the
 * player module.
 */
#include "graphics/Flash.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "graphics/GraphicsHost.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"

namespace tarn::graphics {
namespace {

// Every constructed host until its destructor runs; PauseAll walks it, and an empty list frees the
// player module.
std::vector<CFlash*> g_Live;
sound::CAudioManager* g_Audio = nullptr;

// Paths that start with a slash or backslash, or with a drive letter and colon such as "C:", are
// absolute; an empty path also counts as not relative.
bool IsRelative(const std::wstring& path) {
  if (path.empty() || path[0] == L'\\' || path[0] == L'/') return false;
  return !(path.size() > 1 && path[1] == L':');
}

}  // namespace

// Receives the player's events; outlives its owner while an event is being handled.
class CFlash::CFlashSink : public IFlashEvents, public std::enable_shared_from_this<CFlashSink> {
 public:
  explicit CFlashSink(CFlash* owner) : m_Owner(owner) {}
  void Disconnect() { m_Owner = nullptr; }

  long Invoke(long dispatchId, const std::vector<FlashArg>& arguments) override {
    switch (dispatchId) {
      case DispidReadyStateChange:
      case DispidProgress:
        return ResultOk;
      case DispidFSCommand:
        break;
      default:
        return ResultMemberNotFound;
    }
    // Only an FSCommand with exactly two string arguments is forwarded; the arguments come last
    // first, so index 1 is the command and index 0 its argument string.
    if (arguments.size() != 2 || !arguments[0].isString || !arguments[1].isString)
      return ResultOk;
    // Holds the sink alive through the call, since the command may destroy the owner, whose
    // destructor disconnects the sink and drops its reference.
    const std::shared_ptr<CFlashSink> keep = shared_from_this();
    if (m_Owner)
      m_Owner->OnFSCommand(platform::WideToUtf8(arguments[1].text),
                           platform::WideToUtf8(arguments[0].text));
    return ResultOk;
  }

 private:
  CFlash* m_Owner;
};

CFlash::CFlash(const std::wstring& path, int width, int height, const std::wstring& soundName) {
  // Registered even when no player can be created, so the destructor's removal always finds it.
  g_Live.push_back(this);
  IFlashBackend& backend = GetFlashBackend();
  if (!backend.IsModuleLoaded()) backend.LoadModule();
  m_Player = backend.CreatePlayer();
  if (m_Player) {
    m_Sink = std::make_shared<CFlashSink>(this);
    m_Player->Advise(m_Sink);
  }
  LoadMovie(path, width, height, soundName);
}

CFlash::~CFlash() {
  m_Texture.reset();
  // Disconnected before unadvising so that an event already being handled finds no owner to call.
  if (m_Sink) m_Sink->Disconnect();
  if (m_Player) m_Player->Advise(nullptr);
  m_Player.reset();
  g_Live.erase(std::remove(g_Live.begin(), g_Live.end(), this), g_Live.end());
  if (g_Live.empty()) GetFlashBackend().FreeModule();
}

bool CFlash::LoadMovie(const std::wstring& path, int width, int height,
                       const std::wstring& soundName) {
  if (path.empty()) return false;
  if (!m_Player) {
    GetLog().LogFormat(core::Error, L"Cannot play the Flash movie '%s': no movie player", platform::ToLogPath(path));
    return false;
  }
  std::wstring full = path;
  // A relative path is joined to the working directory with a backslash: "a.swf" becomes
  // "<cwd>\a.swf".
  if (IsRelative(path)) full = std::filesystem::current_path().wstring() + L"\\" + path;
  // Stops the old movie first, which rewinds it and silences its sound and leaves the Stopped
  // state that Play below requires.
  Stop();
  if (!m_Player->PutMovie(full)) return false;
  m_Width = width;
  m_Height = height;
  // Size and sound name are stored before Play so that the new movie's sound is the one started.
  m_SoundName = soundName;
  Play();
  m_Texture.reset();
  IResourceSource* resources = GetResourceSource();
  // No texture is made without a resource source or for a zero or negative size, and
  // GetDrawingTexture then returns null.
  CSurface* surface = (resources && width > 0 && height > 0)
                          ? resources->CreateSurface(width, height, CSurface::PF_A8R8G8B8, false)
                          : nullptr;
  if (surface) m_Texture = std::make_unique<CTexture>(surface);
  m_Player->SetObjectRects(width, height);
  return true;
}

void CFlash::Play() {
  if (!m_Player || m_State != Stopped) return;
  // A fresh start forgets any nesting of pauses.
  m_PauseCount = 0;
  m_Player->Play();
  if (g_Audio && !m_SoundName.empty())
    m_SoundInstance = g_Audio->Play(m_SoundName, -2.0f, -2.0f, -2, -2, -2.0f);
  m_State = Playing;
}

void CFlash::Stop() {
  if (!m_Player || m_State == Stopped) return;
  m_Player->GotoFrame(0);
  m_Player->StopPlay();
  if (g_Audio) g_Audio->Stop(m_SoundInstance, 0.0f);
  m_State = Stopped;
}

void CFlash::Pause() {
  if (!m_Player) return;
  // The count rises even when the movie is not playing, so each Pause needs its own Resume: two
  // Pauses and one Resume leave it paused.
  ++m_PauseCount;
  if (m_State != Playing) return;
  m_Player->StopPlay();
  if (g_Audio) g_Audio->Pause(m_SoundInstance, true);
  m_State = Paused;
}

void CFlash::Resume() {
  if (!m_Player) return;
  // A Resume without a Pause takes the count below 1 and is reset to 0, so it does not bank
  // against later pauses.
  if (--m_PauseCount >= 1) return;
  m_PauseCount = 0;
  if (m_State != Paused) return;
  m_Player->Play();
  if (g_Audio) g_Audio->Pause(m_SoundInstance, false);
  m_State = Playing;
}

void CFlash::PauseAll(bool pause) {
  // A copy: a host may go away while the others are handled.
  const std::vector<CFlash*> live = g_Live;
  for (CFlash* flash : live) pause ? flash->Pause() : flash->Resume();
}

void CFlash::SetAudioManager(sound::CAudioManager* audio) { g_Audio = audio; }

void CFlash::CheckFinished() {
  // Playing here while the player has stopped means the movie ran to its end; Stop rewinds it and
  // stops the sound.
  if (m_Player && m_State == Playing && !m_Player->IsPlaying()) Stop();
}

int CFlash::GetFramesCount() const { return m_Player ? m_Player->GetTotalFrames() : -1; }

int CFlash::GetCurrentFrame() const { return m_Player ? m_Player->GetCurrentFrame() : -1; }

void CFlash::SetVariable(const std::wstring& name, const std::wstring& value) {
  if (m_Player) m_Player->SetVariable(name, value);
}

std::wstring CFlash::GetVariable(const std::wstring& name) const {
  return m_Player ? m_Player->GetVariable(name) : std::wstring();
}

CTexture* CFlash::GetDrawingTexture(bool redraw) {
  // Paints only when a texture and a player exist; otherwise the texture, possibly null, is
  // returned as it is.
  if (redraw && m_Texture && m_Player) Paint();
  return m_Texture.get();
}

// Paints the current frame over the surface's pixels, which are not cleared first.
void CFlash::Paint() {
  CSurface* surface = m_Texture->GetSurface(0);
  if (!surface) return;
  // The pixel buffer is made on the first paint; when it still cannot be made nothing is drawn.
  if (!surface->GetBuffer()) surface->CreateBuffer();
  if (!surface->GetBuffer()) return;
  m_Player->Draw(surface->GetBuffer(), surface->GetWidth(), surface->GetHeight());
  surface->CommitBits();
}

void CFlash::SetFSCommandCallback(lua::CLua* host, const std::string& function) {
  m_CallbackHost = host ? host->GetRef() : lua::CLuaRef();
  m_CallbackFunction = function;
}

void CFlash::OnFSCommand(const std::string& command, const std::string& arguments) {
  lua::CLua* host = m_CallbackHost.Get();
  if (!host) return;
  // The call may destroy this host's owner: nothing of this object is used after it.
  const std::string function = m_CallbackFunction;
  host->CallLuaFunction(function.c_str(), command, arguments);
}

}  // namespace tarn::graphics
