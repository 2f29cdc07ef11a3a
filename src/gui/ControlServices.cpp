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

core::CTimeManager* g_TimeManager = nullptr;

SoundSinkT& Sink() {
  static SoundSinkT sink;
  return sink;
}

}  // namespace

void SetControlTimeManager(core::CTimeManager* manager) { g_TimeManager = manager; }

core::CTimer* NewControlTimer() {
  core::CTimeManager* manager = g_TimeManager;
  if (!manager && core::g_Application) manager = &core::g_Application->GetTimeManager();
  return manager ? manager->AttachTimer(std::wstring(), nullptr) : nullptr;
}

void PlayControlSound(const std::wstring& id) {
  if (id.empty()) return;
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
  if (owner.RemoveWidget(part)) part->AddFlags(CBaseWidget::FlagHidden);
}

void ReportMissingPicture(const wchar_t* type, const CWidget& control, const std::wstring& image) {
  core::CResourceManager* resources = core::GetResourceManager();
  if (image.empty() || !resources || !core::g_Application ||
      core::g_Application->GetState() != core::CApplication::StateLoaded)
    return;
  if (resources->GetTexture(image) || resources->IsLeftOut(L"image", image)) return;
  CWindow::ReportDefinitionMistake(
      core::Error, misc::FormatW(L"The %s \"%s\"%s names the image \"%s\", which no resource list has "
                                 L"loaded: it shows without it",
                                 type, control.GetId(), CWindow::OfLoadingWindow(), image));
}

void ReportMissingFont(const wchar_t* type, const CWidget& control, const std::wstring& font) {
  core::CResourceManager* resources = core::GetResourceManager();
  if (font.empty() || !resources || !core::g_Application ||
      core::g_Application->GetState() != core::CApplication::StateLoaded)
    return;
  if (resources->GetFont(font) || resources->IsLeftOut(L"font", font)) return;
  CWindow::ReportDefinitionMistake(
      core::Error, misc::FormatW(L"The %s \"%s\"%s names the font \"%s\", which no resource list has "
                                 L"loaded: its texts do not show",
                                 type, control.GetId(), CWindow::OfLoadingWindow(), font));
}

lua::CLua* FindScriptHost(const std::wstring& id, const std::wstring& user) {
  lua::CLua* host = lua::CLua::GetLua(id);
  if (!host && !id.empty())
    GetLog().LogFormat(core::Warning,
                       L"\"%s\" names the script host \"%s\", which does not exist: "
                       L"its scripts are not called",
                       user, id);
  return host;
}

}  // namespace tarn::gui
