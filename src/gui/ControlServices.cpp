/*
 * Gives the controls engine services whose source can be replaced: timers come from a time manager
 * set here or else from the application's, and sounds go to a sink set here or else to the
 * application's audio manager, chosen anew on each call. It also takes replaced parts out of their
 * owner, reports resource ids that a definition names but no resource list loaded, finds script
 * hosts and asks the GUI manager to recompute the pointer. Its only state is the time manager
 * pointer and the sound sink.
 */
#include "gui/ControlServices.h"

#include "app/Application.h"
#include "app/ResourceManager.h"
#include "core/TimeManager.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "sound/AudioManager.h"

namespace tarn::gui {
namespace {

// The sound settings that mean "the sound type's own value".
constexpr float kKeepSetting = -2.0f;

// Null means the application's time manager, looked up on each call.
core::CTimeManager* g_TimeManager = nullptr;

// Made on first use; an empty function means the audio manager plays the sounds.
SoundSinkT& Sink() {
  static SoundSinkT sink;
  return sink;
}

// Once loading has ended, a resource of that kind ("image", "font") that no resource list
// loaded (found false) and none left out is logged with what becomes of the control.
void ReportMissing(const wchar_t* kind, bool found, const wchar_t* type, const CWidget& control,
                   const std::wstring& id, const wchar_t* consequence) {
  core::CResourceManager* resources = core::GetResourceManager();
  // Nothing is logged for an empty id, a resource that was found, no resource manager or
  // application, or before the application reaches its loaded state.
  if (id.empty() || found || !resources || !core::g_Application ||
      core::g_Application->GetState() != core::CApplication::StateLoaded)
    return;
  // Ids a resource list deliberately left out are not reported.
  if (resources->IsLeftOut(kind, id)) return;
  CWindow::ReportDefinitionMistake(
      core::Error, misc::FormatW(L"The %s \"%s\"%s names the %s \"%s\", which no resource list has loaded: %s", type,
                                 control.GetId(), CWindow::OfLoadingWindow(), kind, id, consequence));
}

}  // namespace

void SetControlTimeManager(core::CTimeManager* manager) { g_TimeManager = manager; }

core::CTimer* NewControlTimer() {
  core::CTimeManager* manager = g_TimeManager;
  if (!manager && core::g_Application) manager = &core::g_Application->GetTimeManager();
  // Null when neither a set manager nor an application exists.
  return manager ? manager->AttachTimer(std::wstring(), nullptr) : nullptr;
}

void PlayControlSound(const std::wstring& id) {
  if (id.empty()) return;
  // A set sink takes every sound, and the audio manager hears none.
  if (Sink()) {
    Sink()(id);
    return;
  }
  sound::CAudioManager* audio =
      core::g_Application ? core::g_Application->GetAudioManager() : nullptr;
  if (audio)
    audio->Play(id, kKeepSetting, kKeepSetting, static_cast<int>(kKeepSetting),
                static_cast<int>(kKeepSetting), kKeepSetting);
}

void SetControlSoundSink(SoundSinkT sink) { Sink() = std::move(sink); }

void DropPart(CBaseWidget& owner, CWidget* part) {
  // The part is hidden only when the owner really removed it.
  if (owner.RemoveWidget(part)) part->AddFlags(CBaseWidget::FlagHidden);
}

void ReportMissingPicture(const wchar_t* type, const CWidget& control, const std::wstring& image) {
  core::CResourceManager* resources = core::GetResourceManager();
  // Found means the resource manager returned a texture for the id.
  ReportMissing(L"image", resources && resources->GetTexture(image), type, control, image, L"it shows without it");
}

void ReportMissingFont(const wchar_t* type, const CWidget& control, const std::wstring& font) {
  core::CResourceManager* resources = core::GetResourceManager();
  // Found means the resource manager returned a font for the id.
  ReportMissing(L"font", resources && resources->GetFont(font), type, control, font, L"its texts do not show");
}

void InvalidatePointer() {
  if (core::g_Application) core::g_Application->GetGuiManager().InvalidatePointer();
}

lua::CLua* FindScriptHost(const std::wstring& id, const std::wstring& user) {
  lua::CLua* host = lua::CLua::GetLua(id);
  // An empty id is not logged; whatever GetLua gives for it is returned.
  if (!host && !id.empty())
    GetLog().LogFormat(core::Warning,
                       L"\"%s\" names the script host \"%s\", which does not exist: "
                       L"its scripts are not called",
                       user, id);
  return host;
}

}  // namespace tarn::gui
