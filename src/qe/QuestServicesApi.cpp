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

// The accessors are free functions so that MakeFunction can bind each one as the Instance function
// of its singleton scope in AddSingletonScopes. Each returns a reference to the process-wide
// object.
CLuaThreadManager& ThreadManagerInstance() { return CLuaThreadManager::Instance(); }
CEffectsList& EffectsListInstance() { return CEffectsList::Instance(); }
CCursor& CursorInstance() { return CCursor::Instance(); }

const corvane::Doc kBaseEffectDocs[] = {
    {"", "a per-frame animation of the quest (the base does nothing and ends at once)"},
    {"()", "(): an effect that ends at its first update"},
};

const corvane::Doc kAlphaEffectDocs[] = {
    {"", "fades a scene object in or out through its alpha alone, its flags untouched: once the effect "
         "ends the object is drawn as its flags say, so a script hides the object it faded out "
         "(CBaseSceneObject.ObjectFlagHidden) for it to stay out; a fade-in starts from transparent"},
    {"()", "(object holder, fade in, instant, duration ms, parent timer or nil)"},
};

// The keys are dotted, as scope name or scope.member, because these docs are attached to the
// enclosing table rather than to a class.
const corvane::Doc kSingletonDocs[] = {
    {"g_Cursor", "the inventory cursor"},
    {"g_Cursor.Instance", "the process's inventory cursor"},
    {"g_EffectsList", "the quest effects"},
    {"g_EffectsList.Instance", "the process's list of quest effects"},
    {"g_LuaThreadManager", "the Lua thread manager"},
    {"g_LuaThreadManager.Instance", "the process's Lua thread manager"},
};

// Makes a namespace named after the global and puts the single function into it, so a script
// reaches the singleton as g_Cursor.Instance().
corvane::LuaNamespace* SingletonScope(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

}  // namespace

// The docs state the host's ManageThreads is called every frame, and GetElapsedTime reads 0 until
// SetTimer has supplied a timer.
const corvane::Doc kThreadManagerDocs[] = {
    {"",
     "the native end of the scripts' cooperative threads: the host they run in and the timer they wait on; it calls "
     "ManageThreads() in that host every frame"},
    {"Clear", "forgets the host"},
    {"SetLua", "the host whose ManageThreads is called every frame"},
    {"SetTimer", "the timer the threads' time runs on"},
    {"Error", "reports a text as a script error (standard error, the log and a \"Lua Error!\" box)"},
    {"GetElapsedTime", "the threads' time in milliseconds, 0 without a timer"},
};

// Unlike CEffectsList, no constructor is registered for this class, so scripts reach the manager
// through g_LuaThreadManager.Instance.
void AddThreadManagerClass(corvane::LuaNamespace& table) {
  auto* threads = new CustomClass<CLuaThreadManager>("CLuaThreadManager");
  threads->Document(corvane::Docs(kThreadManagerDocs));
  threads->Method("Clear", &CLuaThreadManager::Clear).Method("SetLua", &CLuaThreadManager::SetLua);
  threads->Method("SetTimer", &CLuaThreadManager::SetTimer).Method("Error", &CLuaThreadManager::Error);
  threads->Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime);
  table.AddClass(threads);
}

const corvane::Doc kEffectsListDocs[] = {
    {"", "the running quest effects, updated once a frame; an effect that ends is dropped"},
    {"()", "(): an empty list"},
    {"Update", "updates every effect once and drops the ended ones"},
    {"AddEffect", "adds an effect (a holder)"},
    {"Clear",
     "drops every effect without its last step: an object in mid-fade keeps the alpha it had (a hidden one stays "
     "drawn, a shown one faint) until an effect on it ends; a CAlphaEffect of duration 0 ends within two frames"},
};

// The list, the base effect and the alpha effect are each registered, and each effect class is
// followed by its Holder under the same name. AddEffect's docs ask for a holder.
void AddEffectClasses(corvane::LuaNamespace& table) {
  auto* effects = new CustomClass<CEffectsList>("CEffectsList");
  effects->Document(corvane::Docs(kEffectsListDocs));
  effects->Constructor<>();
  effects->Method("Update", &CEffectsList::Update).Method("AddEffect", &CEffectsList::AddEffect);
  effects->Method("Clear", &CEffectsList::Clear);
  table.AddClass(effects);
  auto* base = new CustomClass<CBaseEffect>("CBaseEffect");
  base->Document(corvane::Docs(kBaseEffectDocs));
  base->Constructor<>();
  table.AddClass(base);
  table.AddClass(Holder<CBaseEffect>("CBaseEffect"));
  auto* alpha = new CustomClass<CAlphaEffect>("CAlphaEffect");
  alpha->Document(corvane::Docs(kAlphaEffectDocs));
  alpha->Inherits<CBaseEffect>();
  // The parameter order matches the docs: object holder, fade in, instant, duration in
  // milliseconds, and parent timer. The docs allow nil for the raw timer pointer.
  alpha->Constructor<boost::intrusive_ptr<CBaseSceneObject>, bool, bool, float, tarn::core::CTimer*>();
  table.AddClass(alpha);
  table.AddClass(Holder<CAlphaEffect>("CAlphaEffect"));
}

// The docs go on the table first, then the three scopes; each scope holds only an Instance
// function.
void AddSingletonScopes(corvane::LuaNamespace& table) {
  table.Document(corvane::Docs(kSingletonDocs));
  table.AddNamespace(SingletonScope("g_Cursor", corvane::MakeFunction("Instance", &CursorInstance)));
  table.AddNamespace(SingletonScope("g_EffectsList", corvane::MakeFunction("Instance", &EffectsListInstance)));
  table.AddNamespace(
      SingletonScope("g_LuaThreadManager", corvane::MakeFunction("Instance", &ThreadManagerInstance)));
}

}  // namespace qe::api
