#pragma once
// Basic types of the binding library: costs, native type keys, object holders and the
// small interfaces that every bound entity implements.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "corvane/LifeMark.h"

extern "C" {
#include <lua.h>
}

namespace corvane {

class CHost;

// The bytes of a Lua string and their count, zeros and all: a parameter for functions that
// take bytes (no data, no size for nil).
struct ByteText {
  const char* data = nullptr;
  std::size_t size = 0;
};

namespace impl {

class GenericClass;

// Conversion costs: an overload's cost is the product of its parameters' costs.
constexpr int kCostExact = 1;
constexpr int kCostSecond = 2;
constexpr int kCostImplicit = 3;
constexpr int kCostImpossible = 1000000;

inline int MultiplyCost(int a, int b) {
  long long product = static_cast<long long>(a) * b;
  return product >= kCostImpossible ? kCostImpossible : static_cast<int>(product);
}

// A raised script error: caught by every entry point called from Lua, which raises it
// as a Lua error once every C++ object of the call is destroyed.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Identity of a native type: its type_info and a small process-wide index for fast lookups.
struct TypeKey {
  const std::type_info* info;
  int index;
};
int NextTypeIndex();
std::string TypeName(const std::type_info& info);  // demangled

template <class T>
const TypeKey& KeyOf() {
  static const TypeKey key{&typeid(T), NextTypeIndex()};
  return key;
}

// The body of every full userdata that stands for a native object.
struct ObjectHolder {
  void* object;
  GenericClass* cls;
  std::uint8_t owned;    // Lua deletes the object at collection
  std::uint8_t isConst;  // scripts may not change the object
  std::uint8_t counted;  // the holder holds one reference of a reference-counted object
  std::uint8_t lookups;  // method look-ups so far (saturating): the second one is cached
  std::uint32_t magic;
  LifeCell* life;        // the object's life mark (one reference), or null when unmarked
  // The mark is not the object's own but that of what the object refers into (the container
  // of an iterator): when that has gone, the object is still Lua's to delete.
  std::uint8_t lifeBorrowed;
};
constexpr std::uint32_t kHolderMagic = 0xC0B7A4E1u;

// The holder at a stack index, or null when the value is not one of our holders.
inline ObjectHolder* ToHolder(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ObjectHolder)) {
    return nullptr;
  }
  auto* holder = static_cast<ObjectHolder*>(lua_touserdata(L, index));
  return holder->magic == kHolderMagic ? holder : nullptr;
}

// True when the holder's object carried a life mark and has gone since.
inline bool IsGone(const ObjectHolder* holder) { return holder->life && !holder->life->IsAlive(); }
// Makes the holder share a life cell (taking a reference); null leaves it unmarked.
inline void ShareLife(ObjectHolder* holder, LifeCell* cell) {
  if (cell) cell->AddRef();
  holder->life = cell;
}

// Makes a result that refers into the source's object go with that object: it takes the
// source's mark, unless it has a mark of its own.
inline void BorrowLife(ObjectHolder* result, const ObjectHolder* source) {
  if (result->life || !source || !source->life) return;
  ShareLife(result, source->life);
  result->lifeBorrowed = 1;
}

// A temporary built implicitly for one call; destroyed when the call's scope closes.
class ImplicitCreatedHolder {
 public:
  ImplicitCreatedHolder(void* object, GenericClass* cls) : m_Object(object), m_Class(cls) {}
  ImplicitCreatedHolder(const ImplicitCreatedHolder&) = delete;
  ImplicitCreatedHolder& operator=(const ImplicitCreatedHolder&) = delete;
  virtual ~ImplicitCreatedHolder();
  void* Get() const { return m_Object; }

 private:
  void* m_Object;
  GenericClass* m_Class;
};

// A signature in a script's terms, for the script reference: for each parameter and for the
// result a function that appends the Lua type (Convert.h). One constant table per signature,
// shared by every overload of that signature; a callable stores a pointer to it.
using ScriptTypeFn = void (*)(CHost& host, std::string& out);
struct ScriptSignature {
  const ScriptTypeFn* params;
  int count;
  ScriptTypeFn result;
};

// Call policy: hooks around a native call.
class GenericMethodPolicy {
 public:
  virtual ~GenericMethodPolicy() = default;
  virtual void BeforeCall(CHost& host, lua_State* L, ObjectHolder* self, bool isConst) {}
  virtual int AfterCall(CHost& host, lua_State* L, ObjectHolder* self, bool isConst, int results) {
    return results;
  }
};

// Moves ownership across a call: n >= 1 argument n goes to the native side, 0 the object
// itself, -1 the returned object goes to Lua.
class AdoptPolicy : public GenericMethodPolicy {
 public:
  explicit AdoptPolicy(int index) : m_Index(index) {}
  void BeforeCall(CHost& host, lua_State* L, ObjectHolder* self, bool isConst) override;
  int AfterCall(CHost& host, lua_State* L, ObjectHolder* self, bool isConst, int results) override;
  int GetIndex() const { return m_Index; }

 private:
  int m_Index;
};

// One callable overload: a free function, a method, an operator or a constructor.
class Callable {
 public:
  Callable(std::string name, int argCount, GenericMethodPolicy* policy)
      : m_Name(name), m_FullName(std::move(name)), m_ArgCount(argCount), m_Policy(policy) {}
  Callable(const Callable&) = delete;
  Callable& operator=(const Callable&) = delete;
  virtual ~Callable() { delete m_Policy; }

  // Cost of calling with the Lua values from index first to index top (the stack top).
  virtual int Rate(CHost& host, lua_State* L, int first, int top, const ObjectHolder* self) const = 0;
  // Appends the signature for error texts.
  virtual void Describe(CHost& host, std::string& out) const = 0;
  // Extracts the arguments, calls and pushes the results; returns their count.
  virtual int Invoke(CHost& host, lua_State* L, int first, ObjectHolder* self) = 0;
  // The signature in a script's terms, for the script reference: the Lua types a script
  // passes, joined by ", ", and the one it gets back (empty for none).
  void DescribeForScripts(CHost& host, std::string& args, std::string& result) const;
  const ScriptSignature* GetScriptSignature() const { return m_Signature; }
  void SetScriptSignature(const ScriptSignature* signature) { m_Signature = signature; }

  const std::string& GetName() const { return m_Name; }
  const std::string& GetFullName() const { return m_FullName; }
  void SetFullName(std::string name) { m_FullName = std::move(name); }
  int GetArgCount() const { return m_ArgCount; }
  GenericMethodPolicy* GetPolicy() const { return m_Policy; }
  // True when the method's object is argument 1 (operators bound from member functions).
  bool SelfOnStack() const { return m_SelfOnStack; }
  void SetSelfOnStack(bool value) { m_SelfOnStack = value; }
  bool IsConst() const { return m_Const; }
  bool IsExplicit() const { return m_Explicit; }

 protected:
  std::string m_Name;
  std::string m_FullName;
  int m_ArgCount;
  GenericMethodPolicy* m_Policy;
  const ScriptSignature* m_Signature = nullptr;
  bool m_SelfOnStack = false;
  bool m_Const = false;
  bool m_Explicit = false;
};

using GenericMethod = Callable;
using GenericFunction = Callable;

// A property of a class.
class GenericMember {
 public:
  virtual ~GenericMember() = default;
  virtual int Get(CHost& host, lua_State* L, ObjectHolder* self, int selfIndex) = 0;
  virtual int Set(CHost& host, lua_State* L, ObjectHolder* self, int valueIndex) = 0;
  // The value's type in a script's terms, for the script reference.
  void DescribeForScripts(CHost& host, std::string& type) const;
  bool IsWritable() const { return m_Writable; }

 protected:
  void SetScriptType(ScriptTypeFn type, bool writable) {
    m_ScriptType = type;
    m_Writable = writable;
  }

 private:
  ScriptTypeFn m_ScriptType = nullptr;
  bool m_Writable = false;
};

// A constant of a namespace or class; pushes its value.
class GenericConstant {
 public:
  explicit GenericConstant(std::string name) : m_Name(name), m_FullName(std::move(name)) {}
  virtual ~GenericConstant() = default;
  virtual void Push(CHost& host, lua_State* L) const = 0;
  const std::string& GetName() const { return m_Name; }
  const std::string& GetFullName() const { return m_FullName; }
  void SetFullName(std::string name) { m_FullName = std::move(name); }

 private:
  std::string m_Name;
  std::string m_FullName;
};

// Relates a class to a base or to a type it converts to.
class ClassConvertAdapter {
 public:
  explicit ClassConvertAdapter(const TypeKey& target) : m_Target(target) {}
  virtual ~ClassConvertAdapter() = default;
  const TypeKey& TargetType() const { return m_Target; }
  GenericClass* GetTargetGenericClass(CHost& host);
  virtual void* UpCast(void* object) const = 0;
  virtual bool CanDownCast() const { return false; }
  virtual void* DownCast(void* object) const { return nullptr; }
  virtual bool InheritsConstants() const { return false; }
  // True when the target is an object that this class holds (a holder's up-cast), not a
  // base of this class's own object.
  virtual bool Holds() const { return false; }

 private:
  TypeKey m_Target;
  GenericClass* m_Cached = nullptr;
};

}  // namespace impl

// The policy that moves ownership of argument index (see AdoptPolicy).
impl::GenericMethodPolicy* MakeAdoptPolicy(int index);

// Raises a Lua error from a bound function (never across a live C++ object).
[[noreturn]] void RaiseError(const std::string& text);

}  // namespace corvane
