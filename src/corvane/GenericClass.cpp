/*
 * Implements the description of a bound class. Registration calls fill its maps of methods,
 * operators, members, constants, constructors and base adapters, all of which the class owns and
 * deletes with itself. BuildPaths records, for each reachable base type, the shortest chain of
 * classes leading to it, and CastTo, DownCastAlong and SafeCast walk those chains through the base
 * adapters to convert object pointers. Attach and Finalize bracket a holder's life: Attach takes a
 * reference or a life cell, and Finalize releases them and frees the object when the holder owns
 * it. Implicit construction picks the first one-argument constructor that fits a script value
 * without taking over its object.
 */
#include "corvane/GenericClass.h"

#include <stdexcept>

#include "corvane/Bind.h"
#include "corvane/Dispatch.h"
#include "corvane/Host.h"

namespace corvane::impl {

namespace {

// Deletes every pointer value of a map but leaves the entries, so the map holds dangling pointers
// afterwards; it is used only in the destructor.
template <class Map>
void DeleteValues(Map& map) {
  for (auto& entry : map) delete entry.second;
}

// A numeric constant: Enum values and AddConstant both become one, and it is pushed as a Lua
// number.
class NumberConstant : public GenericConstant {
 public:
  NumberConstant(std::string name, double value) : GenericConstant(std::move(name)), m_Value(value) {}
  void Push(CHost&, lua_State* L) const override { lua_pushnumber(L, m_Value); }

 private:
  double m_Value;
};

}  // namespace

// Maps an OperatorCode to its metamethod name by array position, so the table order must follow
// the enum; a code outside 0..OperatorCount-1 gets "__unknown" instead of reading past the array.
const char* MetamethodName(int code) {
  static const char* const kNames[OperatorCount] = {
      "__add", "__sub", "__mul", "__div", "__mod", "__unm",
      "__eq", "__lt", "__le", "__tostring", "__concat", "__call"};
  return code >= 0 && code < OperatorCount ? kNames[code] : "__unknown";
}

GenericClass::GenericClass(std::string name, const TypeKey& key)
    : DeclaratedClass(std::move(name)), m_Key(key) {}

// The class owns every base adapter, overload, operator, constructor, member and constant it was
// given, and deletes them here.
GenericClass::~GenericClass() {
  DeleteValues(m_Bases);
  for (auto& entry : m_Methods) {
    for (auto* method : entry.second.overloads) delete method;
  }
  for (auto& entry : m_Operators) {
    for (auto* method : entry.second.overloads) delete method;
  }
  for (auto* ctor : m_Constructors) delete ctor;
  DeleteValues(m_Members);
  DeleteValues(m_Constants);
}

std::string GenericClass::GetRttiName() const { return TypeName(typeid(*this)); }

void GenericClass::Document(DocSpan docs) {
  // The first call fills slot 0 and the second fills slot 1 (slot 0 counts as taken once its first
  // field is set); a third call finds slot 1 set and throws.
  DocSpan& slot = m_Docs[0].first ? m_Docs[1] : m_Docs[0];
  if (slot.first) throw std::logic_error("GenericClass::Document: a class takes two tables of lines at most");
  slot = docs;
}

GenericClass& GenericClass::Enum(const std::string& name, int value) {
  // An enum value becomes a numeric constant, so Enum("A", 3) and AddConstant("A", 3.0) make the
  // same entry.
  return AddConstant(name, static_cast<double>(value));
}

GenericClass& GenericClass::AddConstant(const std::string& name, double value) {
  auto it = m_Constants.find(name);
  // A second constant of the same name replaces the first and frees the old object.
  if (it != m_Constants.end()) {
    delete it->second;
    m_Constants.erase(it);
  }
  m_Constants.emplace(name, new NumberConstant(name, value));
  return *this;
}

void GenericClass::AddMethod(const std::string& name, Callable* method) {
  // operator[] creates the set on first use; each later method of the same name is appended as
  // another overload and never replaces one.
  MethodSet& set = m_Methods[name];
  set.name = name;
  set.overloads.push_back(method);
}

void GenericClass::AddOperator(int code, Callable* method) {
  MethodSet& set = m_Operators[code];
  set.name = MetamethodName(code);
  set.overloads.push_back(method);
}

void GenericClass::AddMember(const std::string& name, GenericMember* member) {
  // Unlike a method, a member whose name is already present replaces the old one, which is
  // deleted.
  auto it = m_Members.find(name);
  if (it != m_Members.end()) {
    delete it->second;
    it->second = member;
  } else {
    m_Members.emplace(name, member);
  }
}

void GenericClass::AddBase(ClassConvertAdapter* adapter) {
  // Bases are keyed by the native type name of their target, so a second adapter to the same base
  // replaces and frees the first.
  std::string key = TypeName(*adapter->TargetType().info);
  auto it = m_Bases.find(key);
  if (it != m_Bases.end()) {
    delete it->second;
    it->second = adapter;
  } else {
    m_Bases.emplace(std::move(key), adapter);
  }
}

const MethodSet* GenericClass::FindMethod(std::string_view name) const {
  // The maps use std::less<>, so a string_view is looked up without building a std::string; each
  // Find returns null when the name or code is absent.
  auto it = m_Methods.find(name);
  return it == m_Methods.end() ? nullptr : &it->second;
}

const MethodSet* GenericClass::FindOperator(int code) const {
  auto it = m_Operators.find(code);
  return it == m_Operators.end() ? nullptr : &it->second;
}

GenericMember* GenericClass::FindMember(std::string_view name) const {
  auto it = m_Members.find(name);
  return it == m_Members.end() ? nullptr : it->second;
}

const GenericConstant* GenericClass::FindConstant(std::string_view name) const {
  auto it = m_Constants.find(name);
  return it == m_Constants.end() ? nullptr : it->second;
}

// Each path maps a base type index to the chain of classes from the one just above that base up to
// this class, with this class last. Direct bases get {this}, and a base's path {X, B} becomes {X,
// B, this}. A path is replaced only by a strictly shorter one, so a direct base keeps its one-step
// path and ties keep the first found. The base paths read here must already be built.
void GenericClass::BuildPaths(CHost& host) {
  m_Paths.clear();
  for (auto& entry : m_Bases) m_Paths[entry.second->TargetType().index] = {this};
  for (auto& entry : m_Bases) {
    GenericClass* base = entry.second->GetTargetGenericClass(host);
    if (!base) continue;
    for (auto& path : base->m_Paths) {
      auto own = m_Paths.find(path.first);
      if (own == m_Paths.end() || path.second.size() + 1 < own->second.size()) {
        std::vector<GenericClass*> extended = path.second;
        extended.push_back(this);
        m_Paths[path.first] = std::move(extended);
      }
    }
  }
}

// True for the class's own type or for any base reachable through m_Paths.
bool GenericClass::IsA(const TypeKey& target) const {
  return target.index == m_Key.index || HasPath(target);
}

namespace {
// Linear search of the direct base adapters by target type index; it gives null when no direct
// base has that type.
ClassConvertAdapter* AdapterFor(const std::map<std::string, ClassConvertAdapter*>& bases, int index) {
  for (auto& entry : bases) {
    if (entry.second->TargetType().index == index) return entry.second;
  }
  return nullptr;
}
}  // namespace

void* GenericClass::CastTo(CHost& host, void* object, const TypeKey& target) const {
  const GenericClass* cls = this;
  // Does one up-cast per step. Example: C derives from B, B from A, and C's path to A is {B, C}.
  // Then next is path[0] = B and the object is up-cast from C to B; B's path to A is {B}, the
  // one-step case, which up-casts to A and returns. A null object ends the loop and is returned as
  // null.
  while (object && cls->m_Key.index != target.index) {
    auto it = cls->m_Paths.find(target.index);
    if (it == cls->m_Paths.end()) return nullptr;
    const auto& path = it->second;
    if (path.size() == 1) {
      ClassConvertAdapter* adapter = AdapterFor(cls->m_Bases, target.index);
      return adapter ? adapter->UpCast(object) : nullptr;
    }
    // The path ends with cls itself, so the entry before it is the direct base of cls on the way
    // to the target.
    const GenericClass* next = path[path.size() - 2];
    ClassConvertAdapter* adapter = AdapterFor(cls->m_Bases, next->m_Key.index);
    if (!adapter) return nullptr;
    object = adapter->UpCast(object);
    cls = next;
  }
  return object;
}

// Here this is the base and target is the derived class; target's path to this lists the classes
// in down-cast order. For A ← B ← C the path is {B, C}: B's adapter to A turns the A pointer into
// a B, then C's adapter to B turns it into a C. A missing adapter, one that can't down-cast, or a
// null result gives null.
void* GenericClass::DownCastAlong(CHost& host, void* object, GenericClass* target) {
  auto it = target->m_Paths.find(m_Key.index);
  if (it == target->m_Paths.end()) return nullptr;
  const GenericClass* previous = this;
  for (const GenericClass* step : it->second) {
    ClassConvertAdapter* adapter = AdapterFor(step->m_Bases, previous->m_Key.index);
    if (!adapter || !adapter->CanDownCast()) return nullptr;
    object = adapter->DownCast(object);
    if (!object) return nullptr;
    previous = step;
  }
  return object;
}

void* GenericClass::SafeCast(CHost& host, void* object, GenericClass* target) {
  if (!object || !target) return nullptr;
  // Attempts in order: the same class, an up-cast, a down-cast, then a route through each base.
  if (target->m_Key.index == m_Key.index) return object;
  if (IsA(target->m_Key)) return CastTo(host, object, target->m_Key);
  // A failed down-cast does not end the cast; the loop below still tries the bases.
  if (target->IsA(m_Key)) {
    if (void* result = DownCastAlong(host, object, target)) return result;
  }
  // Up-casts to each direct base and tries again from there, which reaches classes that are
  // neither bases nor derived classes of this one, such as a sibling reached by down-casting from
  // a shared base; the first base that succeeds wins.
  for (auto& entry : m_Bases) {
    GenericClass* base = entry.second->GetTargetGenericClass(host);
    void* converted = entry.second->UpCast(object);
    if (!base || !converted) continue;
    if (void* result = base->SafeCast(host, converted, target)) return result;
  }
  return nullptr;
}

void GenericClass::Destroy(void* object) const {
  if (!object) return;
  // A counted class is released, not deleted; with neither function set, the object is left alone.
  if (m_Release) {
    m_Release(object);
  } else if (m_Delete) {
    m_Delete(object);
  }
}

void GenericClass::Attach(ObjectHolder& holder, void* object) const {
  holder.object = object;
  // For a counted class the holder takes a reference of its own and records it, so Finalize
  // releases exactly what was taken.
  if (object && IsCounted()) {
    AddRef(object);
    holder.counted = 1;
  }
  // LifeOf gives null for a null object or for a class without life marks, and ShareLife then gets
  // null.
  ShareLife(&holder, LifeOf(object));
}

void GenericClass::Finalize(ObjectHolder& holder) const {
  void* object = holder.object;
  // A marked object that native code freed is not Lua's to delete any more; one that only
  // referred into what was freed still is.
  const bool freed = IsGone(&holder) && !holder.lifeBorrowed;
  // The holder is emptied and its life cell dropped before anything is freed, so it never refers
  // to a freed object.
  holder.object = nullptr;
  if (holder.life) {
    holder.life->Release();
    holder.life = nullptr;
  }
  if (!object || freed) return;
  // A counted holder drops its reference; otherwise the object is deleted only when the holder
  // owns it, and a borrowed object is left to native code.
  if (holder.counted) {
    if (m_Release) m_Release(object);
  } else if (holder.owned && m_Delete) {
    m_Delete(object);
  }
}

namespace {

// True when building with ctor from the value at index would take its object over: a
// temporary made for one call never does (it would free the object when the call ends,
// under native code or under the script that owns it). A reference-counted object, or a
// holder of one, only gains a reference.
bool TakesObjectOver(CHost& host, const Callable& ctor, lua_State* L, int index) {
  // An adopt policy at index 1 means the constructor takes over its first argument; any other
  // policy never takes over.
  const auto* adopt = dynamic_cast<const AdoptPolicy*>(ctor.GetPolicy());
  if (!adopt || adopt->GetIndex() != 1) return false;
  const ObjectHolder* holder = ToHolder(L, index);
  // A value that is not a holder, an empty holder or a counted one never gives its object away.
  if (!holder || !holder->object || holder->counted) return false;
  // Only the first base adapter that holds something decides: a holder of a counted class only
  // adds a reference, while one of an unknown or uncounted class hands its object over. A holder
  // with no holding base hands over its own object.
  for (const auto& [name, base] : holder->cls->GetBases()) {
    if (!base->Holds()) continue;
    const GenericClass* held = base->GetTargetGenericClass(host);
    return !held || !held->IsCounted();
  }
  return true;
}

}  // namespace

Callable* GenericClass::FindImplicitConstructor(CHost& host, lua_State* L, int index) const {
  // The first constructor in registration order that fits wins, not the best-rated one; the cast
  // assumes every entry of m_Constructors is a ConstructorDesc.
  for (Callable* callable : m_Constructors) {
    auto* ctor = static_cast<ConstructorDesc*>(callable);
    if (ctor->GetArgCount() == 1 && !ctor->IsExplicit() && !TakesObjectOver(host, *ctor, L, index) &&
        ctor->RateSingle(host, L, index) < kCostImpossible) {
      return ctor;
    }
  }
  return nullptr;
}

int GenericClass::RateImplicit(CHost& host, lua_State* L, int index) const {
  return FindImplicitConstructor(host, L, index) ? kCostImplicit : kCostImpossible;
}

void* GenericClass::ConstructObjectFrom(CHost& host, lua_State* L, int index) {
  // A host whose Error override returns instead of throwing gets null here.
  auto* ctor = static_cast<ConstructorDesc*>(FindImplicitConstructor(host, L, index));
  if (!ctor) {
    host.Error("GenericClass::ConstructObjectFrom: panic - can't find constructor to impicity create object '%s'",
               GetFullName().c_str());
    return nullptr;
  }
  void* object = ctor->Create(host, L, index);
  // For a counted class, one reference is added to the new object before it is handed out.
  if (object && m_AddRef) m_AddRef(object);
  return object;
}

int GenericClass::ConstructorCallDispatcher(CHost& host, lua_State* L) {
  return DispatchConstructor(host, L, *this, m_Constructors);
}

GenericClass* ClassConvertAdapter::GetTargetGenericClass(CHost& host) {
  // The target class is looked up lazily and cached; a null result is not cached, so each call
  // repeats the lookup and the error report until the base is registered.
  if (!m_Cached) {
    m_Cached = host.FindClass(m_Target);
    if (!m_Cached) {
      host.Error("ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for %s!\n",
                 TypeName(*m_Target.info).c_str());
    }
  }
  return m_Cached;
}

ImplicitCreatedHolder::~ImplicitCreatedHolder() {
  // A temporary without a class is not freed.
  if (m_Class) m_Class->Destroy(m_Object);
}

}  // namespace corvane::impl
