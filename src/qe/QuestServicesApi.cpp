// The process-wide services of "qe": the Lua thread manager and the quest effects, and
// the scopes through which scripts reach the singletons.
#include "core/Timer.h"
#include "qe/AlphaEffect.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/LuaThreadManager.h"
#include "qe/QuestApiClasses.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;

CLuaThreadManager& ThreadManagerInstance() { return CLuaThreadManager::Instance(); }
CEffectsList& EffectsListInstance() { return CEffectsList::Instance(); }
CCursor& CursorInstance() { return CCursor::Instance(); }

corvane::LuaNamespace* SingletonScope(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

}  // namespace

void AddThreadManagerClass(corvane::LuaNamespace& table) {
  auto* threads = new CustomClass<CLuaThreadManager>("CLuaThreadManager");
  threads->Method("Clear", &CLuaThreadManager::Clear).Method("SetLua", &CLuaThreadManager::SetLua);
  threads->Method("SetTimer", &CLuaThreadManager::SetTimer).Method("Error", &CLuaThreadManager::Error);
  threads->Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime);
  table.AddClass(threads);
}

void AddEffectClasses(corvane::LuaNamespace& table) {
  auto* effects = new CustomClass<CEffectsList>("CEffectsList");
  effects->Constructor<>();
  effects->Method("Update", &CEffectsList::Update).Method("AddEffect", &CEffectsList::AddEffect);
  effects->Method("Clear", &CEffectsList::Clear);
  table.AddClass(effects);
  auto* base = new CustomClass<CBaseEffect>("CBaseEffect");
  base->Constructor<>();
  table.AddClass(base);
  table.AddClass(Holder<CBaseEffect>("CBaseEffect"));
  auto* alpha = new CustomClass<CAlphaEffect>("CAlphaEffect");
  alpha->Inherits<CBaseEffect>();
  alpha->Constructor<boost::intrusive_ptr<CBaseSceneObject>, bool, bool, float, tarn::core::CTimer*>();
  table.AddClass(alpha);
  table.AddClass(Holder<CAlphaEffect>("CAlphaEffect"));
}

void AddSingletonScopes(corvane::LuaNamespace& table) {
  table.AddNamespace(SingletonScope("g_Cursor", corvane::MakeFunction("Instance", &CursorInstance)));
  table.AddNamespace(SingletonScope("g_EffectsList", corvane::MakeFunction("Instance", &EffectsListInstance)));
  table.AddNamespace(
      SingletonScope("g_LuaThreadManager", corvane::MakeFunction("Instance", &ThreadManagerInstance)));
}

}  // namespace qe::api
