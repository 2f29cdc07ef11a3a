#pragma once
// The description of one bound class: its methods, constructors, members, constants,
// operators and the adapters that relate it to its bases.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvane/Docs.h"
#include "corvane/Types.h"

extern "C" {
#include <lauxlib.h>
}

namespace corvane::impl {

// Operator codes and the metamethods they become.
enum OperatorCode {
  OperatorAdd, OperatorSub, OperatorMul, OperatorDiv, OperatorMod, OperatorUnm,
  OperatorEq, OperatorLt, OperatorLe, OperatorToString, OperatorConcat, OperatorCall,
  OperatorCount
};
const char* MetamethodName(int code);

// Names of a declared entity: the short name and the full dotted name.
class DeclaratedClass {
 public:
  explicit DeclaratedClass(std::string name) : m_Name(name), m_FullName(std::move(name)) {}
  virtual ~DeclaratedClass() = default;
  const std::string& GetName() const { return m_Name; }
  const std::string& GetFullName() const { return m_FullName; }
  void SetFullName(std::string name) { m_FullName = std::move(name); }

 private:
  std::string m_Name;
  std::string m_FullName;
};

// Overloads under one name.
struct MethodSet {
  std::string name;
  std::vector<Callable*> overloads;
};

class GenericClass : public DeclaratedClass {
 public:
  using ObjectFn = void (*)(void*);
  using LifeFn = LifeCell* (*)(void*);

  GenericClass(std::string name, const TypeKey& key);
  ~GenericClass() override;
  GenericClass(const GenericClass&) = delete;
  GenericClass& operator=(const GenericClass&) = delete;

  const TypeKey& GetKey() const { return m_Key; }
  // A class described without a script name (a pair seen only as a result) has no table.
  bool HasTable() const { return m_HasTable; }
  // Native type name of the description (what __get_rtti_type answers).
  virtual std::string GetRttiName() const;

  GenericClass& Enum(const std::string& name, int value);
  GenericClass& AddConstant(const std::string& name, double value);

  const MethodSet* FindMethod(std::string_view name) const;
  const MethodSet* FindOperator(int code) const;
  GenericMember* FindMember(std::string_view name) const;
  const GenericConstant* FindConstant(std::string_view name) const;
  bool HasConstructors() const { return !m_Constructors.empty(); }
  const std::map<std::string, ClassConvertAdapter*>& GetBases() const { return m_Bases; }
  // What the class itself publishes on its objects, bases not included (for tools that walk
  // the script API).
  const std::map<std::string, MethodSet, std::less<>>& GetMethods() const { return m_Methods; }
  const std::map<std::string, GenericMember*, std::less<>>& GetMembers() const { return m_Members; }
  const std::vector<Callable*>& GetConstructors() const { return m_Constructors; }
  const std::map<std::string, GenericConstant*, std::less<>>& GetConstants() const {
    return m_Constants;
  }

  // The lines of the script reference that describe the class (Docs.h): at most two tables,
  // such as the lines a generic binding gives and those of what a registration adds.
  void Document(DocSpan docs);
  const std::array<DocSpan, 2>& GetDocs() const { return m_Docs; }

  // Inheritance: the shortest path to every base type, built at registration.
  void BuildPaths(CHost& host);
  bool IsA(const TypeKey& target) const;
  bool HasPath(const TypeKey& target) const { return m_Paths.count(target.index) != 0; }
  // The object converted along the inheritance path to the target type (null if none).
  void* CastTo(CHost& host, void* object, const TypeKey& target) const;
  // Up-casts, down-casts through inheritance adapters and conversions through bases.
  void* SafeCast(CHost& host, void* object, GenericClass* target);

  // Destroys an object held by a holder of this class.
  void Finalize(ObjectHolder& holder) const;
  void AddRef(void* object) const { if (m_AddRef) m_AddRef(object); }
  bool IsCounted() const { return m_AddRef != nullptr; }
  void Destroy(void* object) const;  // release a counted object, else delete it
  // The life cell of an object of this class, or null when the class is not life-marked.
  LifeCell* LifeOf(void* object) const { return m_Life && object ? m_Life(object) : nullptr; }
  // Fills in a new holder's object: its reference when counted, its life mark when marked.
  void Attach(ObjectHolder& holder, void* object) const;

  // The registry reference of the metatable shared by this class's objects.
  int GetMetatableRef() const { return m_MetatableRef; }
  void SetMetatableRef(int ref) { m_MetatableRef = ref; }

  // Constructors.
  int ConstructorCallDispatcher(CHost& host, lua_State* L);
  int RateImplicit(CHost& host, lua_State* L, int index) const;
  void* ConstructObjectFrom(CHost& host, lua_State* L, int index);

 protected:
  void AddMethod(const std::string& name, Callable* method);
  void AddOperator(int code, Callable* method);
  void AddMember(const std::string& name, GenericMember* member);
  void AddConstructor(Callable* constructor) { m_Constructors.push_back(constructor); }
  void AddBase(ClassConvertAdapter* adapter);
  void SetHasTable(bool hasTable) { m_HasTable = hasTable; }
  void SetObjectFunctions(ObjectFn destroy, ObjectFn addRef, ObjectFn release) {
    m_Delete = destroy;
    m_AddRef = addRef;
    m_Release = release;
  }
  void SetLifeFunction(LifeFn life) { m_Life = life; }

 private:
  Callable* FindImplicitConstructor(CHost& host, lua_State* L, int index) const;
  void* DownCastAlong(CHost& host, void* object, GenericClass* target);

  TypeKey m_Key;
  int m_MetatableRef = LUA_NOREF;
  bool m_HasTable = true;
  ObjectFn m_Delete = nullptr;
  ObjectFn m_AddRef = nullptr;
  ObjectFn m_Release = nullptr;
  LifeFn m_Life = nullptr;
  std::array<DocSpan, 2> m_Docs;
  std::map<std::string, ClassConvertAdapter*> m_Bases;
  std::map<std::string, MethodSet, std::less<>> m_Methods;
  std::vector<Callable*> m_Constructors;
  std::map<std::string, GenericMember*, std::less<>> m_Members;
  std::map<std::string, GenericConstant*, std::less<>> m_Constants;
  std::map<int, MethodSet> m_Operators;
  std::unordered_map<int, std::vector<GenericClass*>> m_Paths;
};

}  // namespace corvane::impl
