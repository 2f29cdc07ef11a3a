// The table "sound" of "tarn": the audio manager, reached through the application.
#include <string>

#include "app/ResourceManager.h"
#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "log/SubSystemLogClient.h"
#include "lua/ErrorSink.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"

namespace tarn::bindings {
namespace {

// Documents the namespace table "sound" itself, as opposed to the class inside it.
const corvane::Doc kSoundDocs[] = {
    {"", "sound: the audio manager"},
};

const corvane::Doc kAudioManagerDocs[] = {
    {"",
     "the audio manager (g_Application.GetAudioManager()): sound types of the resource lists by id, playing "
     "instances by number; volumes 0 to 100, times in milliseconds"},
    {"PauseAll", "true pauses every playing sound, false resumes them"},
    {"GetGlobalVolume SetGlobalVolume", "the volume every sound is scaled by"},
    {"SetVolume",
     "(instance number or sound id, volume, fade time, delay): changes a volume, fading; false when nothing has "
     "that number or id. A sound type's fade is not played out on the type: each later Play of it starts the "
     "fade anew from where the type's fade would be by then, and once its time is over plays at the new volume"},
    {"GetVolume", "the volume of an instance (number) or a sound type (id); 0 when none"},
    {"GetPriority", "the priority of a playing instance"},
    {"GetRepeatCount", "how often a playing instance repeats"},
    {"GetBalance", "the balance of a playing instance, -1 (left) to 1 (right)"},
    {"GetSpeed", "the speed of a playing instance (1 normal)"},
    {"GetLength", "the length of a sound type in milliseconds; -1 for one loaded on demand until it first plays"},
    {"Play",
     "(sound id, balance, volume, priority, repeat count, speed): plays a sound type (-2 keeps the type's own "
     "setting, repeat -1 loops); the new instance's number, 0 when nothing started"},
    {"StopAll", "stops every sound, fading out over the time given"},
    {"Stop",
     "(instance number or sound id, fade time): stops an instance, or every instance of a type; false when nothing "
     "has that number or id"},
    {"IsSound", "(sound id): true when the type exists; (instance number): true while the instance exists, playing or paused"},
    {"SetGroupVolume GetGroupVolume",
     "the volume of a group of sound types (\"music\", \"sound\", \"voice\" ...; 100 for an unknown group)"},
    {"StopGroup",
     "(group, fade time): stops every sound of a group once the fade time has passed; they play on at their volume "
     "until then"},
    {"UnloadAllOnDemandSounds", "frees the data of every load-on-demand sound type"},
};

// A script that plays a sound no list has is told so with the script line that names it (a
// sound whose entry failed to load was said by its list).
unsigned PlaySound(sound::CAudioManager& audio, const std::wstring& id, float balance, float volume, int priority,
                   int repeat, float speed) {
  // The resource manager can be null; in that case every unknown id is reported.
  core::CResourceManager* resources = core::GetResourceManager();
  // An empty id skips the lookup and goes straight to audio.Play, as does any id the manager
  // already knows.
  if (!id.empty() && !audio.IsSound(id)) {
    // Ids that the "sound" list left out produce no warning here, because that list already
    // reported them. This check needs a resource manager, so without one every missing id warns.
    if (!(resources && resources->IsLeftOut(L"sound", id))) {
      // The id is converted from wide text to UTF-8, then used both inside the message and as the
      // separate lookup key passed to ReportLookupMiss.
      lua::ReportLookupMiss(core::GetLog(), core::Warning,
                            "There is no sound '" + platform::WideToUtf8(id) + "' to play", platform::WideToUtf8(id));
    }
    // 0 is the instance number that Play's docs give for "nothing started".
    return 0;
  }
  // For a known or empty id, the six arguments pass through unchanged, and the manager's result is
  // the new instance's number.
  return audio.Play(id, balance, volume, priority, repeat, speed);
}

}  // namespace

// Builds the CAudioManager script class, puts it into a "sound" namespace and registers that with
// the host. No constructor is registered, so scripts cannot create a manager; they reach the
// application's one.
void BindSoundApi(lua::CLua& host) {
  using sound::CAudioManager;
  using Id = unsigned;
  using Type = const std::wstring&;

  // The class object is created with new and handed to the namespace at the end of this function.
  auto* cls = new corvane::impl::CustomClass<CAudioManager>("CAudioManager");
  cls->Document(corvane::Docs(kAudioManagerDocs));
  cls->Method("PauseAll", &CAudioManager::PauseAll);
  cls->Method("GetGlobalVolume", &CAudioManager::GetGlobalVolume);
  cls->Method("SetGlobalVolume", &CAudioManager::SetGlobalVolume);
  // Id (unsigned, an instance number) and Type (a wide-string sound id) overloads share one script
  // name. Each static_cast picks one CAudioManager overload by its exact signature, so a number
  // addresses an instance and a string addresses a sound type.
  cls->Method("SetVolume", static_cast<bool (CAudioManager::*)(Id, float, float, float)>(&CAudioManager::SetVolume));
  cls->Method("SetVolume", static_cast<bool (CAudioManager::*)(Type, float, float, float)>(&CAudioManager::SetVolume));
  // GetVolume follows the same instance-or-type pairing as SetVolume.
  cls->Method("GetVolume", static_cast<float (CAudioManager::*)(Id) const>(&CAudioManager::GetVolume));
  cls->Method("GetVolume", static_cast<float (CAudioManager::*)(Type) const>(&CAudioManager::GetVolume));
  // These four getters exist only for instance numbers, so a sound id string is not among their
  // overloads.
  cls->Method("GetPriority", static_cast<int (CAudioManager::*)(Id) const>(&CAudioManager::GetPriority));
  cls->Method("GetRepeatCount", static_cast<int (CAudioManager::*)(Id) const>(&CAudioManager::GetRepeatCount));
  cls->Method("GetBalance", static_cast<float (CAudioManager::*)(Id) const>(&CAudioManager::GetBalance));
  cls->Method("GetSpeed", static_cast<float (CAudioManager::*)(Id) const>(&CAudioManager::GetSpeed));
  cls->Method("GetLength", &CAudioManager::GetLength);
  // Play is bound to the free PlaySound above, not to CAudioManager::Play, so that a missing sound
  // id produces a warning before anything is played.
  cls->Method("Play", &PlaySound);
  cls->Method("StopAll", &CAudioManager::StopAll);
  // Stop, like SetVolume, takes either an instance number or a sound id.
  cls->Method("Stop", static_cast<bool (CAudioManager::*)(Id, float)>(&CAudioManager::Stop));
  cls->Method("Stop", static_cast<bool (CAudioManager::*)(Type, float)>(&CAudioManager::Stop));
  // IsSound is registered for both kinds of key, the string overload first.
  cls->Method("IsSound", static_cast<bool (CAudioManager::*)(Type) const>(&CAudioManager::IsSound));
  cls->Method("IsSound", static_cast<bool (CAudioManager::*)(Id) const>(&CAudioManager::IsSound));
  cls->Method("SetGroupVolume", &CAudioManager::SetGroupVolume);
  cls->Method("GetGroupVolume", &CAudioManager::GetGroupVolume);
  cls->Method("StopGroup", &CAudioManager::StopGroup);
  cls->Method("UnloadAllOnDemandSounds", &CAudioManager::UnloadAllOnDemandSounds);

  // The namespace is created, documented and given the class before RegisterUnderRoot wraps it
  // into "tarn" and registers it with the host.
  auto* table = corvane::MakeNamespace("sound");
  table->Document(corvane::Docs(kSoundDocs));
  table->AddClass(cls);
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
