/*
 * Implements the host of one Lua state. The host registers itself under a registry key and a
 * global, publishes bound classes, functions and constants as tables and closures along their
 * dotted names, and keeps maps from type name, full name and type index to class. Classes,
 * functions and temporaries live as long as the host, while constants are pushed and deleted at
 * once. GetHost finds the host from any coroutine of the state through a one-entry cache keyed by
 * the registry table, and deletion is deferred while a BusyScope marks native code running.
 */
#include "corvane/Host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "corvane/Bind.h"
#include "corvane/Dispatch.h"
#include "corvane/Namespace.h"

namespace corvane {

namespace impl {
// Defined in HostFunctions.cpp: they set the built-in global functions and describe them.
void SetHostGlobals(CHost& host, lua_State* L);
DocSpan HostGlobalsDocs();
}

namespace {

// Only the address of this byte is used, as a light-userdata key in the registry.
char g_HostKey;
// The host of the state seen last: a look-up in the registry on every call costs more
// than the rest of a small call. Keyed by the state's registry, which all its coroutines
// share: a coroutine's own address is freed with it and may come back as another state's.
const void* g_CachedState = nullptr;
// Valid only while g_CachedState matches; SetGlobals and the destructor clear both together.
CHost* g_CachedHost = nullptr;
// Class tables carry this key with their full name and __cast reads it back, so it must equal the
// same string in HostFunctions.cpp.
const char* const kTag = "__CORVANE_LUANAMESPACEDESCRIPTIONTAG";

// Walks the dotted name from the globals table, creating missing tables, and leaves the
// enclosing table of the last component on the stack; returns that component.
std::string PushEnclosingTable(lua_State* L, const std::string& fullName) {
  // Example: for "a.b.C" the walk leaves table b on the stack and returns "C"; a name without a
  // dot leaves the globals table and returns the whole name. A component that is missing or not a
  // table becomes a new table, overwriting any other value, and each component is cut to 255
  // characters.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  for (std::size_t dot = fullName.find('.'); dot != std::string::npos; dot = fullName.find('.', start)) {
    std::string part = fullName.substr(start, std::min<std::size_t>(dot - start, 255));
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    // The parent is removed, so the walk always keeps exactly one table on the stack.
    lua_remove(L, -2);
    start = dot + 1;
  }
  return fullName.substr(start);
}

// Writes each constant into the table on the stack top. Bases that inherit constants are visited
// only to a depth of 64, which bounds the recursion; ancestors deeper than that are not copied.
void CopyConstants(CHost& host, lua_State* L, impl::GenericClass& cls, int depth) {
  // Bases first, so that a class's own constant wins over an inherited one of the same name.
  if (depth < 64) {
    for (auto& entry : cls.GetBases()) {
      if (!entry.second->InheritsConstants()) continue;
      if (impl::GenericClass* base = entry.second->GetTargetGenericClass(host)) {
        CopyConstants(host, L, *base, depth + 1);
      }
    }
  }
  for (auto& entry : cls.GetConstants()) {
    lua_pushstring(L, entry.first.c_str());
    entry.second->Push(host, L);
    lua_rawset(L, -3);
  }
}

}  // namespace

CHost::CHost(lua_State* L) : m_State(L) { SetGlobals(); }

CHost::~CHost() {
  // Without this, the cache would keep a pointer to this deleted host and return it for the same
  // registry.
  if (g_CachedHost == this) {
    g_CachedState = nullptr;
    g_CachedHost = nullptr;
  }
  // Temporaries are destroyed through their classes, which m_OwnedClasses still keeps alive while
  // the destructor body runs.
  PopTemporaries(0);
  for (auto& entry : m_Functions) {
    // The host owns every registered global function.
    for (auto* function : entry.second) delete function;
  }
}

CHost::BusyScope::~BusyScope() {
  // The last scope to close deletes a host whose Dispose came while it was busy; nothing may touch
  // the host after this line.
  if (--m_Host.m_Busy == 0 && m_Host.m_DisposePending) delete &m_Host;
}

void CHost::Dispose(CHost* host) {
  if (!host) return;
  // While any BusyScope is open, the deletion is only recorded and the scope's destructor carries
  // it out.
  if (host->m_Busy > 0) {
    host->m_DisposePending = true;
  } else {
    delete host;
  }
}

void CHost::Error(const char* format, ...) {
  // Text longer than the buffer is cut off; the message is thrown as a ScriptError, so this Error
  // never returns.
  char buffer[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  throw impl::ScriptError(buffer);
}

void CHost::SetGlobals() {
  // Cleared so that the next GetHost reads the registry instead of a host cached before this one.
  g_CachedState = nullptr;
  g_CachedHost = nullptr;
  impl::SetHostGlobals(*this, m_State);
  m_Docs.push_back({"", impl::HostGlobalsDocs()});
  // GetHost reads the registry entry; the global gives scripts the same pointer.
  lua_pushlightuserdata(m_State, &g_HostKey);
  lua_pushlightuserdata(m_State, this);
  lua_rawset(m_State, LUA_REGISTRYINDEX);
  lua_pushstring(m_State, "___CORVANE_HOST_PTR");
  lua_pushlightuserdata(m_State, this);
  lua_rawset(m_State, LUA_GLOBALSINDEX);
}

namespace {
// Each program thread has its own copy, so calls running on different threads don't overwrite each
// other's calling thread.
thread_local lua_State* t_CallingThread = nullptr;
}

lua_State* GetCallingThread() { return t_CallingThread; }
void SetCallingThread(lua_State* L) { t_CallingThread = L; }

CHost* GetHost(lua_State* L) {
  // A state and all its coroutines share one registry table, so its address identifies the host; a
  // miss reads the registry entry and leaves the stack as it was.
  const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
  if (registry == g_CachedState) return g_CachedHost;
  lua_pushlightuserdata(L, &g_HostKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* host = static_cast<CHost*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  // A state without a host is not cached, so it is looked up again on every call.
  if (host) {
    g_CachedState = registry;
    g_CachedHost = host;
  }
  return host;
}

// Takes over the namespace: the host keeps its classes and functions, pushes and deletes its
// constants, and clears its lists before deleting it so that it no longer refers to them.
void CHost::RegisterNamespace(LuaNamespace* ns) {
  if (!ns) return;
  for (auto* cls : ns->m_Classes) RegisterClass(cls);
  for (auto* function : ns->m_Functions) RegisterFunction(function);
  for (auto* constant : ns->m_Constants) RegisterConstant(constant);
  m_Docs.insert(m_Docs.end(), ns->m_Docs.begin(), ns->m_Docs.end());
  ns->m_Classes.clear();
  ns->m_Functions.clear();
  ns->m_Constants.clear();
  delete ns;
}

void CHost::RegisterClass(impl::GenericClass* cls) {
  lua_State* L = m_State;
  // Registering the same pointer again must not give it a second owner; a replaced class stays
  // owned, so holders that still point at it stay valid.
  bool owned = std::any_of(m_OwnedClasses.begin(), m_OwnedClasses.end(),
                           [cls](const auto& owned) { return owned.get() == cls; });
  if (!owned) m_OwnedClasses.emplace_back(cls);
  // Bases must be registered first, because BuildPaths reads their paths through FindClass.
  cls->BuildPaths(*this);
  const impl::TypeKey& key = cls->GetKey();
  // A later class for the same type or full name replaces the earlier one in the maps.
  m_ClassesByType[impl::TypeName(*key.info)] = cls;
  m_ClassesByName[cls->GetFullName()] = cls;
  if (key.index >= static_cast<int>(m_ByIndex.size())) m_ByIndex.resize(key.index + 1, nullptr);
  m_ByIndex[key.index] = cls;

  // A class without a table can be found only from native code, through the maps above.
  if (!cls->HasTable()) return;
  int top = lua_gettop(L);
  std::string name = PushEnclosingTable(L, cls->GetFullName());
  if (!name.empty()) {
    lua_pushstring(L, name.c_str());
    // An existing table at the name is reused and keeps what it already holds; the tag and
    // metatable are then added to it.
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
    }
    lua_pushstring(L, kTag);
    lua_pushstring(L, cls->GetFullName().c_str());
    lua_rawset(L, -3);
    // An existing metatable is reused. __call gets a closure with this class as its upvalue, so
    // calling the table constructs an object.
    if (!lua_getmetatable(L, -1)) lua_newtable(L);
    if (cls->HasConstructors()) {
      lua_pushstring(L, "__call");
      lua_pushlightuserdata(L, cls);
      lua_pushcclosure(L, &impl::ConstructorCall, 1);
      lua_rawset(L, -3);
    }
    lua_setmetatable(L, -2);
    // Constants go into the class table itself, which is on the stack top.
    CopyConstants(*this, L, *cls, 0);
    lua_pushstring(L, name.c_str());
    lua_pushvalue(L, -2);
    // The stack here holds the enclosing table, the class table, the name and the class table
    // again, so -4 is the enclosing table.
    lua_rawset(L, -4);
  }
  lua_settop(L, top);
}

void CHost::RegisterFunction(impl::Callable* function) {
  lua_State* L = m_State;
  std::vector<impl::Callable*>& overloads = m_Functions[function->GetFullName()];
  // Registering the same function object twice is ignored.
  if (std::find(overloads.begin(), overloads.end(), function) != overloads.end()) return;
  overloads.push_back(function);
  int top = lua_gettop(L);
  std::string name = PushEnclosingTable(L, function->GetFullName());
  lua_pushstring(L, name.c_str());
  lua_pushstring(L, function->GetFullName().c_str());
  // Map nodes don't move, so this pointer to the overload vector stays valid as long as the host
  // does; each registration under the same name sets a new closure over the same vector, and that
  // closure sees every overload added later.
  lua_pushlightuserdata(L, &overloads);
  lua_pushcclosure(L, &impl::GlobalFunctionDispatcher, 2);
  lua_rawset(L, -3);
  lua_settop(L, top);
}

void CHost::RegisterConstant(impl::GenericConstant* constant) {
  lua_State* L = m_State;
  int top = lua_gettop(L);
  std::string name = PushEnclosingTable(L, constant->GetFullName());
  lua_pushstring(L, name.c_str());
  // The host keeps only the pushed value; the constant object is deleted right after.
  constant->Push(*this, L);
  lua_rawset(L, -3);
  lua_settop(L, top);
  delete constant;
}

impl::GenericClass* CHost::FindClassByType(const std::type_info& type) const {
  // Classes are matched by their TypeName text, not by type_info identity.
  auto it = m_ClassesByType.find(impl::TypeName(type));
  return it == m_ClassesByType.end() ? nullptr : it->second;
}

impl::GenericClass* CHost::FindClassByName(std::string_view fullName) const {
  auto it = m_ClassesByName.find(fullName);
  return it == m_ClassesByName.end() ? nullptr : it->second;
}

const std::vector<impl::Callable*>* CHost::FindFunctions(std::string_view fullName) const {
  auto it = m_Functions.find(fullName);
  return it == m_Functions.end() ? nullptr : &it->second;
}

void CHost::PushTemporary(void* object, impl::GenericClass* cls) {
  // Each temporary is freed through its class when the scope that made it closes; see
  // DestroyTemporaries.
  m_Temporaries.push_back(new impl::ImplicitCreatedHolder(object, cls));
}

void CHost::DestroyTemporaries(std::size_t depth) {
  // Frees the newest temporaries first, down to the given depth; a depth of 0 frees them all.
  while (m_Temporaries.size() > depth) {
    impl::ImplicitCreatedHolder* holder = m_Temporaries.back();
    m_Temporaries.pop_back();
    delete holder;
  }
}

}  // namespace corvane
