#include "gui/ControlServices.h"

#include "app/Application.h"
#include "core/TimeManager.h"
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
