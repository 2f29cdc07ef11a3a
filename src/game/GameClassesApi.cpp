// The part of the table "game" that every game host gets: the game quest, profiles with their
// manager, achievements, and the profile-name and comics helpers.
#include <string>
#include <utility>

#include "bindings/Registration.h"
#include "clips/Clip.h"
#include "corvane/Containers.h"
#include "game/Achievements.h"
#include "game/GameApi.h"
#include "game/GameFunctions.h"
#include "game/GameQuest.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "platform/Path.h"
#include "qe/QuestXml.h"

namespace game {
namespace {

using corvane::MakeFunction;
using corvane::impl::CustomClass;
using corvane::impl::GenericClass;

// Wrapping Load in a free function that takes the quest first lets it bind as a method, as
// FindLevel does for GetLevelById. Scripts call quest:Load() and get nothing back.
void LoadQuest(CGameQuest& quest) { quest.Load(); }

// A miss returns the null level, which scripts see as nil, after logging a message built from the
// quest's path in log form and the id. For the id intro, the text ends with: has no level "intro".
qe::CLevel* FindLevel(CGameQuest& quest, const std::wstring& id) {
  qe::CLevel* level = quest.GetLevelById(id);
  if (!level) qe::LogLookupMiss("GetLevelById", tarn::platform::ToLogPath(quest.GetPath()) + L" has no level \"" + id + L"\"", id);
  return level;
}

const corvane::Doc kGameQuestDocs[] = {
    {"", "the game's quest description: properties/quest.xml and its levels, each built on first request"},
    {"()", "(): nothing read yet"},
    {"Load", "reads properties/quest.xml again, forgetting the levels built so far"},
    {"GetLevelById",
     "the level of that id, built from the file on first request; nil (logged with the script line) when none"},
};

// The default constructor lets scripts make a quest of their own. It holds nothing until Load
// reads the quest file, and GetLevelById is bound to FindLevel so that misses get logged.
GenericClass* GameQuestClass() {
  auto* cls = new CustomClass<CGameQuest>("CGameQuest");
  cls->Document(corvane::Docs(kGameQuestDocs));
  cls->Constructor<>();
  cls->Method("Load", &LoadQuest);
  cls->Method("GetLevelById", &FindLevel);
  return cls;
}

const corvane::Doc kStatsDocs[] = {
    {"", "statistics of a profile for the achievement scripts, saved with the profiles"},
    {"RightClicksInSuccess HogObjectsFoundInSuccess GameTime HogTime", "a counter of the scripts' own"},
    {"AddEasyLevel AddHardLevel", "counts a level id as finished on the easy or hard difficulty (once per id)"},
    {"EnumEasyLevels EnumHardLevels", "the number of levels finished on the easy or hard difficulty"},
};

// The four counters are bound as plain fields that scripts read and write directly. The level sets
// are reached only through the Add and Enum methods, and per the docs, adding the same id again
// does not raise the count.
GenericClass* StatsClass() {
  using S = CProfileAchievementsStats;
  auto* cls = new CustomClass<S>("CProfileAchievementsStats");
  cls->Document(corvane::Docs(kStatsDocs));
  cls->Member("RightClicksInSuccess", &S::RightClicksInSuccess);
  cls->Member("HogObjectsFoundInSuccess", &S::HogObjectsFoundInSuccess);
  cls->Member("GameTime", &S::GameTime).Member("HogTime", &S::HogTime);
  cls->Method("AddEasyLevel", &S::AddEasyLevel).Method("AddHardLevel", &S::AddHardLevel);
  cls->Method("EnumEasyLevels", &S::EnumEasyLevels).Method("EnumHardLevels", &S::EnumHardLevels);
  return cls;
}

// Paths reach scripts in the system's own form, so that Lua's io functions open them as they are.
std::wstring SaveFileName(const CProfile& profile) { return tarn::platform::ToScriptPath(profile.GetSaveFileName()); }
// Bound in place of the member GetSavesFolder, as SaveFileName is for CProfile, so both paths
// reach scripts already converted.
std::wstring SavesFolder(const CProfileManager& manager) {
  return tarn::platform::ToScriptPath(manager.GetSavesFolder());
}

const corvane::Doc kProfileDocs[] = {
    {"", "a player profile: name, GUID, position in the game, counters, variables, unlocked steps and statistics"},
    {"()", "(): an empty profile (profiles of the game come from g_ProfileManager)"},
    {"GameStepTypeLevel GameStepTypeComics", "a step type: a level or a comic"},
    {"LevelStateTypeNew LevelStateTypeInGame LevelStateTypeFinished",
     "a level state: not started, being played, finished"},
    {"GetGUID", "the profile's GUID, which names its files"},
    {"GetName SetName", "the player's name"},
    {"GetStep SetStep", "the id of the step the player is at"},
    {"GetGameGUID SetGameGUID", "the GUID of the game being played (a record of the high scores follows it)"},
    {"GetStepType SetStepType", "the kind of the current step (GameStepType...)"},
    {"GetPointsCount SetPointsCount", "the points"},
    {"GetHintsCount SetHintsCount", "the hints available"},
    {"GetThermometerPoints SetThermometerPoints GetAlphaThermometerPoints SetAlphaThermometerPoints",
     "counters of the scripts' own, saved with the profile"},
    {"GetLevelState SetLevelState", "the state of the current level (LevelStateType...)"},
    {"GetHintsUseCount SetHintsUseCount GetHintsUseFlag SetHintsUseFlag",
     "counters of the hints used, saved with the profile"},
    {"GetSaveFileName", "the file the scripts keep this profile's saved game in (GUID + \".sav\" in the saves folder)"},
    {"SetComicsStepAvailable SetLevelStepAvailable", "unlocks a comic or level step by id"},
    {"IsComicsStepAvailable IsLevelStepAvailable", "true when that comic or level step is unlocked"},
    {"SetVariableValue", "(name, value): stores a whole-number variable"},
    {"GetVariableValue", "the value of a variable, 0 when the profile has none"},
    {"GetAchievementsStats", "the profile's statistics for the achievements"},
};

// Most methods bind the members directly, but GetSaveFileName is bound to the converting wrapper
// above. The step-type and level-state constants are bound on the class itself.
GenericClass* ProfileClass() {
  using P = CProfile;
  auto* cls = new CustomClass<P>("CProfile");
  cls->Document(corvane::Docs(kProfileDocs));
  // An empty profile for scripts; per the docs, the game's own profiles come from g_ProfileManager
  // instead.
  cls->Constructor<>();
  cls->Enum("GameStepTypeLevel", P::GameStepTypeLevel).Enum("GameStepTypeComics", P::GameStepTypeComics);
  cls->Enum("LevelStateTypeNew", P::LevelStateTypeNew).Enum("LevelStateTypeInGame", P::LevelStateTypeInGame);
  cls->Enum("LevelStateTypeFinished", P::LevelStateTypeFinished);
  cls->Method("GetGUID", &P::GetGUID).Method("GetName", &P::GetName);
  cls->Method("GetStep", &P::GetStep).Method("GetGameGUID", &P::GetGameGUID);
  cls->Method("SetName", &P::SetName).Method("SetStep", &P::SetStep).Method("SetGameGUID", &P::SetGameGUID);
  cls->Method("GetStepType", &P::GetStepType).Method("SetStepType", &P::SetStepType);
  cls->Method("GetPointsCount", &P::GetPointsCount).Method("SetPointsCount", &P::SetPointsCount);
  cls->Method("GetHintsCount", &P::GetHintsCount).Method("SetHintsCount", &P::SetHintsCount);
  cls->Method("GetThermometerPoints", &P::GetThermometerPoints);
  cls->Method("SetThermometerPoints", &P::SetThermometerPoints);
  cls->Method("GetAlphaThermometerPoints", &P::GetAlphaThermometerPoints);
  cls->Method("SetAlphaThermometerPoints", &P::SetAlphaThermometerPoints);
  cls->Method("GetLevelState", &P::GetLevelState).Method("SetLevelState", &P::SetLevelState);
  cls->Method("GetHintsUseCount", &P::GetHintsUseCount).Method("SetHintsUseCount", &P::SetHintsUseCount);
  cls->Method("GetHintsUseFlag", &P::GetHintsUseFlag).Method("SetHintsUseFlag", &P::SetHintsUseFlag);
  cls->Method("GetSaveFileName", &SaveFileName);
  cls->Method("SetComicsStepAvailable", &P::SetComicsStepAvailable);
  cls->Method("SetLevelStepAvailable", &P::SetLevelStepAvailable);
  cls->Method("IsComicsStepAvailable", &P::IsComicsStepAvailable);
  cls->Method("IsLevelStepAvailable", &P::IsLevelStepAvailable);
  cls->Method("SetVariableValue", &P::SetVariableValue).Method("GetVariableValue", &P::GetVariableValue);
  // Taking the address of an overloaded member needs its type, and this cast picks the non-const
  // overload. It returns a modifiable reference, so scripts that change the counters change the
  // profile's own statistics, which are saved with the profiles.
  cls->Method("GetAchievementsStats", static_cast<CProfileAchievementsStats& (P::*)()>(&P::GetAchievementsStats));
  return cls;
}

CProfileManager& ProfileManagerInstance() { return g_ProfileManager::Instance(); }

const corvane::Doc kProfileManagerDocs[] = {
    {"", "the player profiles in creation order, the current one, and saves.xml in the saves folder"},
    {"Save", "writes saves.xml and every achievement progress file; false when one could not be written"},
    {"SetCurrentProfile",
     "makes the profile of that name or 0-based index current and selects its options; an unknown one changes "
     "nothing"},
    {"EnumProfiles", "the number of profiles"},
    {"GetProfile", "the profile at a 0-based index or of a name, nil when none"},
    {"GetCurrentProfile", "the current profile, nil for none"},
    {"Rename", "(old name, new name): renames the first profile of that name"},
    {"DeleteProfile",
     "removes the first profile of that name (its files stay); when the current profile has that name, "
     "none is current"},
    {"CreateProfile", "(name, make current): a new profile with a new GUID"},
    {"GetSavesFolder", "the folder of the saves"},
};

GenericClass* ProfileManagerClass() {
  using M = CProfileManager;
  auto* cls = new CustomClass<M>("CProfileManager");
  cls->Document(corvane::Docs(kProfileManagerDocs));
  cls->Method("Save", &M::Save);
  // SetCurrentProfile and GetProfile are overloaded in C++. Each overload is picked by a cast and
  // bound under the same script name: per the docs, one takes a name and the other a 0-based
  // index. An unknown one changes nothing or gives nil.
  cls->Method("SetCurrentProfile", static_cast<void (M::*)(const std::wstring&)>(&M::SetCurrentProfile));
  cls->Method("SetCurrentProfile", static_cast<void (M::*)(unsigned)>(&M::SetCurrentProfile));
  cls->Method("EnumProfiles", &M::EnumProfiles);
  // Both GetProfile overloads are const and return a pointer to a const profile; a null result
  // reaches scripts as nil.
  cls->Method("GetProfile", static_cast<const CProfile* (M::*)(unsigned) const>(&M::GetProfile));
  cls->Method("GetProfile", static_cast<const CProfile* (M::*)(const std::wstring&) const>(&M::GetProfile));
  cls->Method("GetCurrentProfile", &M::GetCurrentProfile);
  cls->Method("Rename", &M::Rename).Method("DeleteProfile", &M::DeleteProfile);
  cls->Method("CreateProfile", &M::CreateProfile);
  cls->Method("GetSavesFolder", &SavesFolder);
  return cls;
}

CAchievements& AchievementsInstance() { return g_Achievements::Instance(); }

using SettingsEntryT = CAchievements::SettingsMapT::value_type;
// The map's elements are pairs. These getters expose the key and the value as the properties first
// and second of the element that the iterator yields.
const std::string& EntryId(const SettingsEntryT& entry) { return entry.first; }
const CAchievements::AchievementSettings& EntrySettings(const SettingsEntryT& entry) { return entry.second; }

const corvane::Doc kAchievementsDocs[] = {
    {"", "the achievement definitions of properties/achievements.xml and each profile's progress"},
    {"GetProfileAchievements", "the progress of a profile (read from its file on first request)"},
    {"GetAchievementSettings",
     "the definition of an achievement id (an unknown id is reported and gives an empty one)"},
    {"GetAchievementSettingsIterator",
     "an iterator over the definitions; Get gives a pair of the id (first) and the definition (second)"},
    {"SaveProfilesAchievements", "writes every progress file; false when one could not be written"},
};

// Per the docs, GetProfileAchievements reads a profile's progress from its file on first request,
// and GetAchievementSettings reports an unknown id and gives an empty definition.
GenericClass* AchievementsClass() {
  auto* cls = new CustomClass<CAchievements>("CAchievements");
  cls->Document(corvane::Docs(kAchievementsDocs));
  cls->Method("GetProfileAchievements", &CAchievements::GetProfileAchievements);
  cls->Method("GetAchievementSettings", &CAchievements::GetAchievementSettings);
  cls->Method("GetAchievementSettingsIterator", &CAchievements::GetAchievementSettingsIterator);
  cls->Method("SaveProfilesAchievements", &CAchievements::SaveProfilesAchievements);
  return cls;
}

const corvane::Doc kAchievementSettingsDocs[] = {
    {"", "the definition of an achievement"},
    {"MaxProgress", "the progress that completes it"},
    {"ShowProgressStep", "how often its progress is shown"},
    {"Score", "the points it earns"},
    {"Image Title Description", "its picture id, title and text"},
};

const corvane::Doc kSettingsEntryDocs[] = {
    {"", "an achievement definition with its id"},
    {"first", "the achievement's id"},
    {"second", "its definition"},
};

// The namespace shares the class's name, so its three types appear nested under CAchievements. The
// iterator's Get returns an element whose second is an AchievementSettings, which is why the
// element, the definition and the iterator are bound here together.
corvane::LuaNamespace* AchievementsScope() {
  using S = CAchievements::AchievementSettings;
  auto* settings = new CustomClass<S>("AchievementSettings");
  settings->Document(corvane::Docs(kAchievementSettingsDocs));
  settings->Member("MaxProgress", &S::MaxProgress).Member("ShowProgressStep", &S::ShowProgressStep);
  settings->Member("Score", &S::Score).Member("Image", &S::Image);
  settings->Member("Title", &S::Title).Member("Description", &S::Description);
  // The map's element: seen by scripts only as what the iterator returns.
  auto* entry = new CustomClass<SettingsEntryT>("");
  entry->Document(corvane::Docs(kSettingsEntryDocs));
  entry->Property("first", &EntryId).Property("second", &EntrySettings);
  auto* scope = corvane::MakeNamespace("CAchievements");
  scope->AddClass(settings);
  scope->AddClass(entry);
  scope->AddClass(corvane::impl::BindGenericIterator<CAchievements::ConstSettingsIteratorT>("ConstSettingsIteratorT"));
  return scope;
}

const corvane::Doc kProfileAchievementsDocs[] = {
    {"", "one profile's progress of the achievements"},
    {"GetProgress", "the progress of an achievement id"},
    {"IsCompleted", "the 1-based order in which the achievement was completed, 0 while not"},
    {"AddProgress",
     "(id, amount): adds progress (up to the maximum; the amount is unsigned, so -1 completes it); the "
     "completion order afterwards (0: not completed)"},
    {"GetScore", "the points earned"},
};

// AddProgress takes an unsigned amount, so a script's -1 arrives as the largest unsigned value.
// Per the docs, progress stops at the maximum and the achievement completes. The return is the
// completion order, or 0 while it is not completed.
GenericClass* ProfileAchievementsClass() {
  using A = CProfileAchievements;
  auto* cls = new CustomClass<A>("CProfileAchievements");
  cls->Document(corvane::Docs(kProfileAchievementsDocs));
  cls->Method("GetProgress", &A::GetProgress).Method("IsCompleted", &A::IsCompleted);
  cls->Method("AddProgress", &A::AddProgress).Method("GetScore", &A::GetScore);
  return cls;
}

const corvane::Doc kGameDocs[] = {
    {"",
     "the game: profiles, achievements, the game quest (host \"main\"; a level host after __QEBindGame), and in the "
     "host \"main\" options, records and the font viewer"},
    {"g_ProfileManager", "the profiles"},
    {"g_ProfileManager.Instance", "the game's profile manager"},
    {"g_Achievements", "the achievements"},
    {"g_Achievements.Instance", "the game's achievements"},
    {"IsValidProfileName", "true when the name holds a character other than the blank"},
    {"SkipComicsToNextPhrase",
     "moves a comic clip to the next time a phrase (a text object whose id does not start with \"_\") appears "
     "again; that time, or -1 (clip unchanged) when there is none"},
};

// The same helper as in GameApi.cpp, kept in this file's unnamed namespace so that each file links
// on its own.
corvane::LuaNamespace* Singleton(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

}  // namespace

// Not guarded itself: both callers check FirstPublication("game.classes") first, which is what
// stops a host from getting this part twice. The singletons and AchievementsScope are added after
// the classes they refer to.
void BindGameClassesApi(tarn::lua::CLua& host) {
  auto* table = corvane::MakeNamespace("game");
  table->Document(corvane::Docs(kGameDocs));
  table->AddClass(GameQuestClass());
  table->AddClass(StatsClass());
  table->AddClass(ProfileClass());
  table->AddClass(ProfileManagerClass());
  table->AddNamespace(Singleton("g_ProfileManager", MakeFunction("Instance", &ProfileManagerInstance)));
  table->AddClass(AchievementsClass());
  table->AddNamespace(Singleton("g_Achievements", MakeFunction("Instance", &AchievementsInstance)));
  table->AddNamespace(AchievementsScope());
  table->AddClass(ProfileAchievementsClass());
  table->AddFunction(MakeFunction("IsValidProfileName", &IsValidProfileName));
  table->AddFunction(MakeFunction("SkipComicsToNextPhrase", &SkipComicsToNextPhrase));
  host.RegisterNamespace(table);
}

}  // namespace game
