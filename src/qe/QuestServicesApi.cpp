// The process-wide services of "qe": the Lua thread manager and the quest effects list,
// each reached through the Instance function of its scope.
#include "core/Timer.h"
#include "qe/EffectsList.h"
#include "qe/LuaThreadManager.h"
#include "qe/QuestApiClasses.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;

CLuaThreadManager& ThreadManagerInstance() { return CLuaThreadManager::Instance(); }
CEffectsList& EffectsListInstance() { return CEffectsList::Instance(); }

corvane::LuaNamespace* SingletonScope(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

}  // namespace

void AddServiceClasses(corvane::LuaNamespace& table) {
  auto* threads = new CustomClass<CLuaThreadManager>("CLuaThreadManager");
  threads->Method("Clear", &CLuaThreadManager::Clear).Method("SetLua", &CLuaThreadManager::SetLua);
  threads->Method("SetTimer", &CLuaThreadManager::SetTimer).Method("Error", &CLuaThreadManager::Error);
  threads->Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime);
  table.AddClass(threads);
  auto* effects = new CustomClass<CEffectsList>("CEffectsList");
  effects->Method("Update", &CEffectsList::Update).Method("AddEffect", &CEffectsList::AddEffect);
  effects->Method("Clear", &CEffectsList::Clear);
  table.AddClass(effects);
  table.AddNamespace(SingletonScope("g_EffectsList", corvane::MakeFunction("Instance", &EffectsListInstance)));
  table.AddNamespace(
      SingletonScope("g_LuaThreadManager", corvane::MakeFunction("Instance", &ThreadManagerInstance)));
}

}  // namespace qe::api
