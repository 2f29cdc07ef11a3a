// The table "sound" of "tarn": the audio manager, reached through the application.
#include <string>

#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "core/ResourceManager.h"
#include "core/SubSystemLogClient.h"
#include "lua/ErrorSink.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"

namespace tarn::bindings {
namespace {

// A script that plays a sound no list has is told so with the script line that names it (a
// sound whose entry failed to load was said by its list).
unsigned PlaySound(sound::CAudioManager& audio, const std::wstring& id, float balance, float volume, int priority,
                   int repeat, float speed) {
  core::CResourceManager* resources = core::GetResourceManager();
  if (!id.empty() && !audio.IsSound(id) && !(resources && resources->IsLeftOut(L"sound", id))) {
    lua::ReportLookupMiss(core::GetLog(), core::Warning, "There is no sound '" + platform::WideToUtf8(id) + "' to play",
                          platform::WideToUtf8(id));
    return 0;
  }
  return audio.Play(id, balance, volume, priority, repeat, speed);
}

}  // namespace

void BindSoundApi(lua::CLua& host) {
  using sound::CAudioManager;
  using Id = unsigned;
  using Type = const std::wstring&;
  auto* cls = new corvane::impl::CustomClass<CAudioManager>("CAudioManager");
  cls->Method("PauseAll", &CAudioManager::PauseAll);
  cls->Method("GetGlobalVolume", &CAudioManager::GetGlobalVolume);
  cls->Method("SetGlobalVolume", &CAudioManager::SetGlobalVolume);
  cls->Method("SetVolume", static_cast<bool (CAudioManager::*)(Id, float, float, float)>(&CAudioManager::SetVolume));
  cls->Method("SetVolume", static_cast<bool (CAudioManager::*)(Type, float, float, float)>(&CAudioManager::SetVolume));
  cls->Method("GetVolume", static_cast<float (CAudioManager::*)(Id) const>(&CAudioManager::GetVolume));
  cls->Method("GetVolume", static_cast<float (CAudioManager::*)(Type) const>(&CAudioManager::GetVolume));
  cls->Method("GetPriority", static_cast<int (CAudioManager::*)(Id) const>(&CAudioManager::GetPriority));
  cls->Method("GetRepeatCount", static_cast<int (CAudioManager::*)(Id) const>(&CAudioManager::GetRepeatCount));
  cls->Method("GetBalance", static_cast<float (CAudioManager::*)(Id) const>(&CAudioManager::GetBalance));
  cls->Method("GetSpeed", static_cast<float (CAudioManager::*)(Id) const>(&CAudioManager::GetSpeed));
  cls->Method("GetLength", &CAudioManager::GetLength);
  cls->Method("Play", &PlaySound);
  cls->Method("StopAll", &CAudioManager::StopAll);
  cls->Method("Stop", static_cast<bool (CAudioManager::*)(Id, float)>(&CAudioManager::Stop));
  cls->Method("Stop", static_cast<bool (CAudioManager::*)(Type, float)>(&CAudioManager::Stop));
  cls->Method("IsSound", static_cast<bool (CAudioManager::*)(Type) const>(&CAudioManager::IsSound));
  cls->Method("IsSound", static_cast<bool (CAudioManager::*)(Id) const>(&CAudioManager::IsSound));
  cls->Method("SetGroupVolume", &CAudioManager::SetGroupVolume);
  cls->Method("GetGroupVolume", &CAudioManager::GetGroupVolume);
  cls->Method("StopGroup", &CAudioManager::StopGroup);
  cls->Method("UnloadAllOnDemandSounds", &CAudioManager::UnloadAllOnDemandSounds);

  auto* table = corvane::MakeNamespace("sound");
  table->AddClass(cls);
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
