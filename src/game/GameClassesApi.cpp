// The part of the table "game" that every game host gets: the game quest, profiles with their
// manager, achievements, and the profile-name and comics helpers.
#include <string>
#include <utility>

#include "bindings/Registration.h"
#include "corvane/Containers.h"
#include "game/Achievements.h"
#include "game/GameApi.h"
#include "game/GameFunctions.h"
#include "game/GameQuest.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "misc/animation/Clip.h"
#include "platform/Path.h"
#include "qe/QuestXml.h"

namespace game {
namespace {

using corvane::MakeFunction;
using corvane::impl::CustomClass;
using corvane::impl::GenericClass;

void LoadQuest(CGameQuest& quest) { quest.Load(); }

qe::CLevel* FindLevel(CGameQuest& quest, const std::wstring& id) {
  qe::CLevel* level = quest.GetLevelById(id);
  if (!level) qe::LogLookupMiss("GetLevelById", tarn::platform::ToLogPath(quest.GetPath()) + L" has no level \"" + id + L"\"", id);
  return level;
}

GenericClass* GameQuestClass() {
  auto* cls = new CustomClass<CGameQuest>("CGameQuest");
  cls->Constructor<>();
  cls->Method("Load", &LoadQuest);
  cls->Method("GetLevelById", &FindLevel);
  return cls;
}

GenericClass* StatsClass() {
  using S = CProfileAchievementsStats;
  auto* cls = new CustomClass<S>("CProfileAchievementsStats");
  cls->Member("RightClicksInSuccess", &S::RightClicksInSuccess);
  cls->Member("HogObjectsFoundInSuccess", &S::HogObjectsFoundInSuccess);
  cls->Member("GameTime", &S::GameTime).Member("HogTime", &S::HogTime);
  cls->Method("AddEasyLevel", &S::AddEasyLevel).Method("AddHardLevel", &S::AddHardLevel);
  cls->Method("EnumEasyLevels", &S::EnumEasyLevels).Method("EnumHardLevels", &S::EnumHardLevels);
  return cls;
}

// Paths reach scripts in the system's own form, so that Lua's io functions open them as they are.
std::wstring SaveFileName(const CProfile& profile) { return tarn::platform::ToScriptPath(profile.GetSaveFileName()); }
std::wstring SavesFolder(const CProfileManager& manager) {
  return tarn::platform::ToScriptPath(manager.GetSavesFolder());
}

GenericClass* ProfileClass() {
  using P = CProfile;
  auto* cls = new CustomClass<P>("CProfile");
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
  cls->Method("GetAchievementsStats", static_cast<CProfileAchievementsStats& (P::*)()>(&P::GetAchievementsStats));
  return cls;
}

CProfileManager& ProfileManagerInstance() { return g_ProfileManager::Instance(); }

GenericClass* ProfileManagerClass() {
  using M = CProfileManager;
  auto* cls = new CustomClass<M>("CProfileManager");
  cls->Method("Save", &M::Save);
  cls->Method("SetCurrentProfile", static_cast<void (M::*)(const std::wstring&)>(&M::SetCurrentProfile));
  cls->Method("SetCurrentProfile", static_cast<void (M::*)(unsigned)>(&M::SetCurrentProfile));
  cls->Method("EnumProfiles", &M::EnumProfiles);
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
const std::string& EntryId(const SettingsEntryT& entry) { return entry.first; }
const CAchievements::AchievementSettings& EntrySettings(const SettingsEntryT& entry) { return entry.second; }

GenericClass* AchievementsClass() {
  auto* cls = new CustomClass<CAchievements>("CAchievements");
  cls->Method("GetProfileAchievements", &CAchievements::GetProfileAchievements);
  cls->Method("GetAchievementSettings", &CAchievements::GetAchievementSettings);
  cls->Method("GetAchievementSettingsIterator", &CAchievements::GetAchievementSettingsIterator);
  cls->Method("SaveProfilesAchievements", &CAchievements::SaveProfilesAchievements);
  return cls;
}

corvane::LuaNamespace* AchievementsScope() {
  using S = CAchievements::AchievementSettings;
  auto* settings = new CustomClass<S>("AchievementSettings");
  settings->Member("MaxProgress", &S::MaxProgress).Member("ShowProgressStep", &S::ShowProgressStep);
  settings->Member("Score", &S::Score).Member("Image", &S::Image);
  settings->Member("Title", &S::Title).Member("Description", &S::Description);
  // The map's element: seen by scripts only as what the iterator returns.
  auto* entry = new CustomClass<SettingsEntryT>("");
  entry->Property("first", &EntryId).Property("second", &EntrySettings);
  auto* scope = corvane::MakeNamespace("CAchievements");
  scope->AddClass(settings);
  scope->AddClass(entry);
  scope->AddClass(corvane::impl::BindGenericIterator<CAchievements::ConstSettingsIteratorT>("ConstSettingsIteratorT"));
  return scope;
}

GenericClass* ProfileAchievementsClass() {
  using A = CProfileAchievements;
  auto* cls = new CustomClass<A>("CProfileAchievements");
  cls->Method("GetProgress", &A::GetProgress).Method("IsCompleted", &A::IsCompleted);
  cls->Method("AddProgress", &A::AddProgress).Method("GetScore", &A::GetScore);
  return cls;
}

corvane::LuaNamespace* Singleton(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

}  // namespace

void BindGameClassesApi(tarn::lua::CLua& host) {
  auto* table = corvane::MakeNamespace("game");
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
