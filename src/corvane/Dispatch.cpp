// Calls from Lua into bound code, in this order: catching errors and choosing an overload;
// the holders a call works on; finding methods and members; the metatable's operators;
// guarding and applying the metatable; dispatching functions, methods and constructors.
#include "corvane/Dispatch.h"

extern "C" {
#include <lauxlib.h>
}

#include "corvane/Bind.h"
#include "corvane/Convert.h"

namespace corvane::impl {

namespace {

constexpr int kFunctionCandidates = 19;
constexpr int kMethodCandidates = 49;
constexpr std::size_t kFunctionTextLimit = 4095;
constexpr std::size_t kMethodTextLimit = 65535;
const char* const kStorageName = "__CORVANE_LUAOPERATORCLOSURESSTORAGE";

// ---- catching errors and choosing an overload ----

int RunCaught(lua_State* L, Body body) {
  CHost* host = GetHost(L);
  if (!host) {
    lua_pushliteral(L, "corvane: the Lua state has no binding host");
    return -1;
  }
  lua_State* const calling = GetCallingThread();
  SetCallingThread(L);
  int results = -1;
  try {
    results = body(*host, L);
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  } catch (...) {
    lua_pushliteral(L, "corvane: unknown native exception");
  }
  SetCallingThread(calling);
  return results;
}

void AppendLimited(std::string& out, const std::string& text, std::size_t limit) {
  if (out.size() >= limit) return;
  out.append(text, 0, limit - out.size());
}

struct Choice {
  Callable* kept[kMethodCandidates];
  int count = 0;
  int best = kCostImpossible;
};

void Choose(CHost& host, lua_State* L, const std::vector<Callable*>& overloads, int first,
            const ObjectHolder* self, int cap, Choice& choice) {
  int top = lua_gettop(L);
  for (Callable* overload : overloads) {
    int cost = overload->Rate(host, L, first, top, self);
    if (cost < choice.best) {
      choice.best = cost;
      choice.kept[0] = overload;
      choice.count = 1;
    } else if (cost == choice.best && choice.count < cap) {
      choice.kept[choice.count++] = overload;
    }
  }
}

std::string Candidates(CHost& host, const Choice& choice, std::size_t limit) {
  std::string out;
  for (int i = 0; i < choice.count; ++i) {
    std::string line;
    choice.kept[i]->Describe(host, line);
    line += "\n";
    AppendLimited(out, line, limit);
  }
  return out;
}

const char* Cause(const Choice& choice) {
  return choice.best >= kCostImpossible ? "no one can be used" : "ambiguity";
}

// ---- the holders a call works on ----

// Reports the use of a holder whose object has gone or that holds nothing; the names are
// the class and the method or property.
bool CheckLive(CHost& host, const ObjectHolder& holder, std::string_view name) {
  const char* reason = IsGone(&holder) ? "was destroyed" : !holder.object ? "is empty (null)" : nullptr;
  if (!reason) return true;
  host.Error("%s.%.*s: the object %s.\n", holder.cls->GetFullName().c_str(), static_cast<int>(name.size()),
             name.data(), reason);
  return false;
}

// A holder for one call on object, a base or a member of the object `from` holds: it keeps
// from's constness and life mark, and owns nothing.
ObjectHolder PartOf(const ObjectHolder& from, void* object, GenericClass* cls) {
  return ObjectHolder{object, cls, 0, from.isConst, 0, 0, kHolderMagic, from.life, from.lifeBorrowed};
}

// A borrowed object returned by a method or property (a pointer or reference into the
// object, or its "this") keeps the object at index source alive while the result lives.
int KeepObjectAlive(lua_State* L, int results, int source = lua_upvalueindex(1)) {
  if (results != 1) return results;
  ObjectHolder* result = ToHolder(L, -1);
  if (!result || result->owned || result->counted) return results;
  // A part of a life-marked object goes with it, unless the part has a mark of its own.
  BorrowLife(result, ToHolder(L, source));
  KeepValueAlive(L, -1, source);
  return results;
}

// ---- finding methods and members ----

int MethodProxyBody(CHost& host, lua_State* L, bool throughBase) {
  // Upvalue 1 is the holder the closure was made for.
  auto* origin = static_cast<ObjectHolder*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* set = static_cast<const MethodSet*>(lua_touserdata(L, lua_upvalueindex(2)));
  if (!throughBase) {
    return KeepObjectAlive(L, DispatchMethod(host, L, *origin->cls, origin, origin, set->name, set->overloads));
  }
  // The object seen as the base is found again on every call: the closure may be cached
  // and outlive what the holder held when it was made (a holder type that was swapped).
  auto* base = static_cast<GenericClass*>(lua_touserdata(L, lua_upvalueindex(3)));
  void* object = IsGone(origin) ? nullptr : origin->cls->CastTo(host, origin->object, base->GetKey());
  ObjectHolder local = PartOf(*origin, object, base);
  return KeepObjectAlive(L, DispatchMethod(host, L, *base, &local, origin, set->name, set->overloads));
}

int OwnMethodProxy(lua_State* L) {
  return Guarded(L, [](CHost& host, lua_State* L) { return MethodProxyBody(host, L, false); });
}

int BaseMethodProxy(lua_State* L) {
  return Guarded(L, [](CHost& host, lua_State* L) { return MethodProxyBody(host, L, true); });
}

// Where a name was found: the class and the object converted to it.
struct Found {
  GenericClass* cls;
  void* object;
};

bool FindMethodIn(CHost& host, GenericClass* cls, void* object, std::string_view key, Found& found,
                  const MethodSet*& set) {
  if ((set = cls->FindMethod(key))) {
    found = {cls, object};
    return true;
  }
  for (auto& entry : cls->GetBases()) {
    GenericClass* base = entry.second->GetTargetGenericClass(host);
    if (base && FindMethodIn(host, base, entry.second->UpCast(object), key, found, set)) return true;
  }
  return false;
}

bool FindMemberIn(CHost& host, GenericClass* cls, void* object, std::string_view key, Found& found,
                  GenericMember*& member, const GenericConstant*& constant) {
  if ((member = cls->FindMember(key)) || (constant = cls->FindConstant(key))) {
    found = {cls, object};
    return true;
  }
  for (auto& entry : cls->GetBases()) {
    GenericClass* base = entry.second->GetTargetGenericClass(host);
    if (base && FindMemberIn(host, base, entry.second->UpCast(object), key, found, member, constant)) {
      return true;
    }
  }
  return false;
}

// ---- the metatable's operators ----

// The object indexed by a string key, or nullptr after the operator named op reported why not.
ObjectHolder* IndexedHolder(CHost& host, lua_State* L, const char* op) {
  ObjectHolder* holder = ToHolder(L, 1);
  if (!holder) {
    host.Error("%s: panic - the indexed value is not a bound object.\n", op);
    return nullptr;
  }
  if (lua_type(L, 2) != LUA_TSTRING) {
    host.Error("%s: panic - currently supports only string indexes.\n", op);
    return nullptr;
  }
  return holder;
}

int IndexBody(CHost& host, lua_State* L) {
  ObjectHolder* holder = IndexedHolder(host, L, "MetaOperatorIndex");
  if (!holder) return 0;
  std::size_t length = 0;
  const char* text = lua_tolstring(L, 2, &length);
  std::string_view key(text, length);
  Found found{};
  const MethodSet* set = nullptr;
  // A gone object is never cast (a cast may read it); its methods are found and refuse
  // the call.
  void* object = IsGone(holder) ? nullptr : holder->object;
  if (FindMethodIn(host, holder->cls, object, key, found, set)) {
    lua_pushvalue(L, 1);
    lua_pushlightuserdata(L, const_cast<MethodSet*>(set));
    if (found.cls == holder->cls) {
      lua_pushcclosure(L, &OwnMethodProxy, 2);
    } else {
      lua_pushlightuserdata(L, found.cls);
      lua_pushcclosure(L, &BaseMethodProxy, 3);
    }
    // An object that looks its methods up again keeps their closures, so that later
    // look-ups cost no allocation; a temporary used once does not pay for the cache.
    if (holder->lookups > 0) CacheMethod(L, 1, 2);
    if (holder->lookups < 255) ++holder->lookups;
    return 1;
  }
  GenericMember* member = nullptr;
  const GenericConstant* constant = nullptr;
  if (FindMemberIn(host, holder->cls, object, key, found, member, constant)) {
    if (constant) {
      constant->Push(host, L);
      return 1;
    }
    if (!CheckLive(host, *holder, key)) return 0;
    ObjectHolder local = PartOf(*holder, found.object, found.cls);
    return KeepObjectAlive(L, member->Get(host, L, found.cls == holder->cls ? holder : &local, 1), 1);
  }
  host.Error("MetaOperatorIndex: error - unknown symbol %s.\n", text);
  return 0;
}

int NewIndexBody(CHost& host, lua_State* L) {
  ObjectHolder* holder = IndexedHolder(host, L, "MetaOperatorNewIndex");
  if (!holder) return 0;
  const char* key = lua_tostring(L, 2);
  if (holder->isConst) {
    host.Error("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n", key);
    return 0;
  }
  lua_settop(L, 3);
  Found found{};
  GenericMember* member = nullptr;
  const GenericConstant* constant = nullptr;
  void* object = IsGone(holder) ? nullptr : holder->object;
  if (FindMemberIn(host, holder->cls, object, key, found, member, constant) && member) {
    if (!CheckLive(host, *holder, key)) return 0;
    ObjectHolder local = PartOf(*holder, found.object, found.cls);
    member->Set(host, L, found.cls == holder->cls ? holder : &local, 3);
    return 0;
  }
  host.Error("MetaOperatorIndex: error - unknown symbol %s.\n", key);
  return 0;
}

int OperatorBody(CHost& host, lua_State* L) {
  int code = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
  const char* name = MetamethodName(code);
  ObjectHolder* holder = nullptr;
  for (int index = 1; index <= 2 && !holder; ++index) {
    ObjectHolder* candidate = ToHolder(L, index);
    if (candidate && candidate->cls->FindOperator(code)) holder = candidate;
  }
  if (!holder) {
    host.Error("GenericClass::LuaOperatorCallProxieFunction: panic - can't find a variable to call operator handler for '%s'",
               name);
    return 0;
  }
  if (code == OperatorUnm) lua_pop(L, 1);
  const MethodSet* set = holder->cls->FindOperator(code);
  if (code == OperatorEq) {
    // Objects of two classes are unequal unless an overload compares them.
    ObjectHolder* other = ToHolder(L, 2);
    if (!other || other->cls != holder->cls) {
      Choice choice;
      Choose(host, L, set->overloads, 1, holder, kMethodCandidates, choice);
      if (choice.best >= kCostImpossible) {
        lua_pushboolean(L, 0);
        return 1;
      }
    }
  }
  return DispatchMethod(host, L, *holder->cls, holder, holder, name, set->overloads);
}

int IndexFunction(lua_State* L);

// __index of a promoted holder's environment: a name that is not a cached method.
int IndexFallback(lua_State* L) {
  lua_settop(L, 2);
  if (!ReplaceByHolder(L, 1)) return 0;
  return IndexFunction(L);
}

int IndexFunction(lua_State* L) {
  // Fast path: a method closure this object already made (only holders have marked
  // environments). An object that uses its methods again is promoted, so that Lua finds
  // them without this call from then on.
  if (FindCachedMethod(L, 1, 2)) {
    PromoteHolder(L, 1, &IndexFallback);
    return 1;
  }
  lua_settop(L, 2);
  return Guarded(L, &IndexBody);
}
int NewIndexFunction(lua_State* L) { return Guarded(L, &NewIndexBody); }
int OperatorFunction(lua_State* L) { return Guarded(L, &OperatorBody); }

int Finalizer(lua_State* L) {
  ObjectHolder* holder = ToHolder(L, 1);
  if (holder && holder->cls) {
    try {
      holder->cls->Finalize(*holder);
    } catch (...) {
      holder->object = nullptr;
    }
  }
  return 0;
}

// One closure per operator, shared by the metatables of every class: Lua compares two
// objects (==, <, <=) only when both metatables hold the same function, so a closure of
// each class's own would never let a FloatVector meet the IntVector overload of its ==.
void PushOperatorClosure(lua_State* L, int code) {
  static const char kKey = 0;
  lua_pushlightuserdata(L, const_cast<char*>(&kKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_createtable(L, OperatorCount, 0);
    lua_pushlightuserdata(L, const_cast<char*>(&kKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(L, -1, code + 1);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushinteger(L, code);
    lua_pushcclosure(L, &OperatorFunction, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, code + 1);
  }
  lua_remove(L, -2);
}

void CreateMetatable(lua_State* L, GenericClass* cls) {
  lua_createtable(L, 0, 4);
  lua_pushcfunction(L, &Finalizer);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &IndexFunction);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &NewIndexFunction);
  lua_setfield(L, -2, "__newindex");
  for (int code = 0; code < OperatorCount; ++code) {
    if (!cls->FindOperator(code)) continue;
    PushOperatorClosure(L, code);
    lua_setfield(L, -2, MetamethodName(code));
  }
}

}  // namespace

// ---- guarding and applying the metatable ----

int Guarded(lua_State* L, Body body) {
  int results = RunCaught(L, body);
  if (results < 0) return lua_error(L);
  return results;
}

bool ApplyMetatable(CHost& host, lua_State* L, GenericClass* cls) {
  // The metatable is made on the first object of the class and kept in the registry; the
  // global storage maps the class's full name to it as well.
  if (cls->GetMetatableRef() != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->GetMetatableRef());
  } else {
    CreateMetatable(L, cls);
    lua_pushvalue(L, -1);
    cls->SetMetatableRef(luaL_ref(L, LUA_REGISTRYINDEX));
    lua_pushstring(L, kStorageName);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, kStorageName);
      lua_pushvalue(L, -2);
      lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_pushstring(L, cls->GetFullName().c_str());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  if (!lua_setmetatable(L, -2)) {
    host.Error("can't set metatable!\n");
    return false;
  }
  return true;
}

// ---- dispatching functions, methods and constructors ----

int RunOverload(CHost& host, lua_State* L, Callable& callable, int first, ObjectHolder* self,
                ObjectHolder* origin) {
  TemporariesScope scope(host);
  GenericMethodPolicy* policy = callable.GetPolicy();
  bool isConst = origin && origin->isConst;
  try {
    if (policy) policy->BeforeCall(host, L, origin, isConst);
    int results = callable.Invoke(host, L, first, self);
    if (policy) results = policy->AfterCall(host, L, origin, isConst, results);
    return results;
  } catch (const GoneArgument& failure) {
    std::string name = self ? self->cls->GetFullName() + "." + callable.GetName() : callable.GetFullName();
    host.Error("%s: %s\n", name.c_str(), failure.what());
  } catch (const ExtractFailure& failure) {
    host.Error("%s", failure.what());
  } catch (const ScriptError& error) {
    // Reported as every other binding error is: the host decides whether the script goes on.
    host.Error("%s", error.what());
  } catch (const std::exception& error) {
    // A refusal of the standard library (a string position past its end, ...) goes the same
    // way, named with the call, since its own text names only the library's function.
    std::string name = self ? self->cls->GetFullName() + "." + callable.GetName() : callable.GetFullName();
    host.Error("%s: %s\n", name.c_str(), error.what());
  }
  return 0;
}

int DispatchFunction(CHost& host, lua_State* L, const std::vector<Callable*>& overloads) {
  Choice choice;
  Choose(host, L, overloads, 1, nullptr, kFunctionCandidates, choice);
  if (choice.best < kCostImpossible && choice.count == 1) {
    return RunOverload(host, L, *choice.kept[0], 1, nullptr, nullptr);
  }
  std::string candidates = Candidates(host, choice, kFunctionTextLimit);
  std::string parameters;
  DescribeArgs(host, L, 1, parameters);
  host.Error("Can't match function to call %s, candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
             overloads.front()->GetFullName().c_str(), candidates.c_str(), parameters.c_str(), Cause(choice));
  return 0;
}

int DispatchMethod(CHost& host, lua_State* L, GenericClass& cls, ObjectHolder* self,
                   ObjectHolder* origin, const std::string& name,
                   const std::vector<Callable*>& overloads) {
  if (origin && !CheckLive(host, *origin, name)) return 0;
  if (self && !CheckLive(host, *self, name)) return 0;
  Choice choice;
  Choose(host, L, overloads, 1, self, kMethodCandidates, choice);
  if (choice.best < kCostImpossible && choice.count == 1) {
    return RunOverload(host, L, *choice.kept[0], 1, self, origin);
  }
  std::string candidates = Candidates(host, choice, kMethodTextLimit);
  std::string parameters;
  DescribeArgs(host, L, 1, parameters);
  host.Error("Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: %s.\n",
             cls.GetFullName().c_str(), name.c_str(), self && self->isConst ? " const" : "",
             candidates.c_str(), parameters.c_str(), Cause(choice));
  return 0;
}

int DispatchConstructor(CHost& host, lua_State* L, GenericClass& cls,
                        const std::vector<Callable*>& constructors) {
  Choice choice;
  Choose(host, L, constructors, 1, nullptr, kMethodCandidates, choice);
  if (choice.best < kCostImpossible && choice.count == 1) {
    return RunOverload(host, L, *choice.kept[0], 1, nullptr, nullptr);
  }
  std::string candidates = Candidates(host, choice, kMethodTextLimit);
  std::string parameters;
  DescribeArgs(host, L, 1, parameters);
  host.Error("Can't match constructor to create %s, candidates are:\n%sParameters are:\n%sCaused by: %s.",
             cls.GetFullName().c_str(), candidates.c_str(), parameters.c_str(), Cause(choice));
  return 0;
}

int InvokeConstructor(ConstructorDesc& ctor, CHost& host, lua_State* L, int first) {
  GenericClass* cls = ctor.GetClass(host);
  if (!cls) {
    host.Error("CustomClass::Constructor panic - can't find GenericClass!\n");
    return 0;
  }
  ObjectHolder* holder = NewHolder(host, L, cls);
  if (!holder) return 0;
  holder->owned = 1;
  cls->Attach(*holder, ctor.Create(host, L, first));
  return 1;
}

int ConstructorCall(lua_State* L) {
  return Guarded(L, [](CHost& host, lua_State* L) {
    auto* cls = static_cast<GenericClass*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_remove(L, 1);
    return cls->ConstructorCallDispatcher(host, L);
  });
}

int GlobalFunctionDispatcher(lua_State* L) {
  return Guarded(L, [](CHost& host, lua_State* L) {
    auto* overloads = static_cast<const std::vector<Callable*>*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (!overloads || overloads->empty()) {
      const char* name = lua_tostring(L, lua_upvalueindex(1));
      host.Error("LuaGlobalFunctionDispatcher: panic - can't find GenericFunction %s!\n", name ? name : "");
      return 0;
    }
    return DispatchFunction(host, L, *overloads);
  });
}

int RateMethod(const Callable& method, const ObjectHolder* self, int argumentsCost) {
  if (!self) return kCostImpossible;
  if (self->isConst && !method.IsConst()) return kCostImpossible;
  if (argumentsCost >= kCostImpossible) return kCostImpossible;
  return MultiplyCost(!self->isConst && method.IsConst() ? 2 : 1, argumentsCost);
}

void* MethodObject(const ObjectHolder* self) {
  if (!self || !self->object) throw ScriptError("corvane: the method's object is empty (null).");
  return self->object;
}

}  // namespace corvane::impl
