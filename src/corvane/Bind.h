/*
 * Wraps native functions, methods, constructors, fields and operators as script callables. Each
 * Callable rates the Lua stack values against its parameter types, giving a cost that is
 * kCostImpossible when they cannot match, describes its signature as text, and on Invoke extracts
 * the values through Param and pushes the result through PushValue. CustomClass is a chained
 * builder that turns member pointers and free functions into these objects and hands them to its
 * GenericClass base through AddMethod, AddMember, AddOperator and AddBase. Args carries the
 * per-parameter work that every callable here shares.
 */
#pragma once
// Builders of bound functions, methods, constructors, properties, operators and classes.
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "corvane/Convert.h"
#include "corvane/GenericClass.h"
#include "corvane/Host.h"

namespace corvane::impl {

// Rating, describing and calling with an argument list A...
template <class... A>
struct Args {
  // Rates the values from index first to index top (the stack top).
  static int Rate(CHost& host, lua_State* L, int first, int top) {
    // The count must match exactly: for two parameters with first 2 and top 4 there are three
    // values, so the overload is impossible.
    if (top - first + 1 != static_cast<int>(sizeof...(A))) return kCostImpossible;
    return RateFrom<0, A...>(host, L, first);
  }
  template <int N, class H, class... Rest>
  static int RateFrom(CHost& host, lua_State* L, int index) {
    // The last argument true lets Param count implicit conversions, which RateSingle turns off by
    // passing false.
    int cost = Param<H>::Rate(host, L, index, true);
    // One impossible argument rules out the whole overload without rating the rest.
    if (cost >= kCostImpossible) return kCostImpossible;
    if constexpr (sizeof...(Rest) == 0) {
      return cost;
    } else {
      // The rest of the list is rated recursively from the next stack index and combined with this
      // cost through MultiplyCost.
      return MultiplyCost(cost, RateFrom<N + 1, Rest...>(host, L, index + 1));
    }
  }
  // Chosen only for an empty parameter list, which therefore rates as exact.
  template <int N>
  static int RateFrom(CHost&, lua_State*, int) {
    return kCostExact;
  }
  static void Describe(CHost& host, std::string& out) {
    // The flag leaves the separator empty before the first parameter only, giving "int, float"
    // rather than ", int, float".
    bool first = true;
    ((out += first ? "" : ", ", first = false, Param<A>::Describe(host, out)), ...);
  }
  // Extracts every argument from index first on and calls f with them; pushes the result.
  template <class R, class F>
  static int Call(CHost& host, lua_State* L, int first, F&& f) {
    // The index sequence gives each parameter its stack offset from first.
    return CallWith<R>(host, L, first, std::forward<F>(f), std::index_sequence_for<A...>());
  }
  template <class R, class F, std::size_t... I>
  static int CallWith(CHost& host, lua_State* L, int first, F&& f, std::index_sequence<I...>) {
    // A braced initializer is evaluated left to right, so values are extracted in stack order and
    // the storages outlive the call that reads them.
    std::tuple<typename Param<A>::Storage...> storage{
        Param<A>::Extract(host, L, first + static_cast<int>(I))...};
    (void)storage;
    if constexpr (std::is_void_v<R>) {
      f(Param<A>::Get(std::get<I>(storage))...);
      // A void function pushes nothing and reports zero results.
      return 0;
    } else {
      return PushValue<R>(host, L, f(Param<A>::Get(std::get<I>(storage))...));
    }
  }
};

// A free function.
template <class R, class... A>
class FunctionClass : public Callable {
 public:
  using Fn = R (*)(A...);
  FunctionClass(std::string name, Fn fn, GenericMethodPolicy* policy)
      : Callable(std::move(name), sizeof...(A), policy), m_Fn(fn) {
    // The script signature is built from the return and parameter types.
    SetScriptSignature(SignatureOf<R, A...>());
  }
  // Free functions ignore the object holder.
  int Rate(CHost& host, lua_State* L, int first, int top, const ObjectHolder*) const override {
    return Args<A...>::Rate(host, L, first, top);
  }
  void Describe(CHost& host, std::string& out) const override {
    out += m_FullName;
    out += "(";
    Args<A...>::Describe(host, out);
    out += ")";
  }
  int Invoke(CHost& host, lua_State* L, int first, ObjectHolder*) override {
    // Arguments are read from first, with no object slot to skip.
    return Args<A...>::template Call<R>(host, L, first, m_Fn);
  }

 private:
  Fn m_Fn;
};

// Cost of a method for an object holder (const objects call const methods only).
int RateMethod(const Callable& method, const ObjectHolder* self, int argumentsCost);
// The object a method acts on; raises when the holder holds nothing.
void* MethodObject(const ObjectHolder* self);

// What a member function and a free function taking the object first share: rating the
// arguments behind the object and describing the signature.
template <bool Const, class... A>
class MethodCallable : public Callable {
 public:
  MethodCallable(std::string name, GenericMethodPolicy* policy)
      : Callable(std::move(name), sizeof...(A), policy) {
    // Constness comes from the template, so RateMethod can refuse a non-const method for a const
    // holder.
    m_Const = Const;
  }
  int Rate(CHost& host, lua_State* L, int first, int top, const ObjectHolder* self) const override {
    if (m_SelfOnStack) {
      // When bound as an operator, the object itself sits at first and must be the very userdata
      // of this holder.
      if (lua_touserdata(L, first) != self) return kCostImpossible;
      ++first;
    }
    // The argument cost is adjusted by RateMethod for the holder's constness.
    return RateMethod(*this, self, Args<A...>::Rate(host, L, first, top));
  }
  void Describe(CHost& host, std::string& out) const override {
    out += m_Name;
    out += "(";
    Args<A...>::Describe(host, out);
    out += Const ? ") const" : ")";
  }

 protected:
  // Invoke skips the object slot exactly as Rate did, so both read the same values.
  int FirstArgument(int first) const { return m_SelfOnStack ? first + 1 : first; }
};

// A member function of C, called on an object of the class T (T is C or derives from it).
template <class T, class C, bool Const, class R, class... A>
class MethodClass : public MethodCallable<Const, A...> {
 public:
  using Fn = std::conditional_t<Const, R (C::*)(A...) const, R (C::*)(A...)>;
  MethodClass(std::string name, Fn fn, GenericMethodPolicy* policy)
      : MethodCallable<Const, A...>(std::move(name), policy), m_Fn(fn) {
    this->SetScriptSignature(SignatureOf<R, A...>());
  }
  int Invoke(CHost& host, lua_State* L, int first, ObjectHolder* self) override {
    // The pointer is cast to T first and then converted to C, so the address is adjusted when C is
    // a base of T.
    T* object = static_cast<T*>(MethodObject(self));
    C* target = object;
    // Copied into locals so the lambda captures plain values instead of this.
    Fn fn = m_Fn;
    return Args<A...>::template Call<R>(host, L, this->FirstArgument(first),
                                         [target, fn](auto&&... a) -> R {
                                           return (target->*fn)(std::forward<decltype(a)>(a)...);
                                         });
  }

 private:
  Fn m_Fn;
};

// Strips pointer or reference before testing const: both const T& and const T* give const T, so
// true.
template <class S>
constexpr bool kIsConstObject = std::is_const_v<std::remove_reference_t<std::remove_pointer_t<S>>>;

// A free function whose first parameter is the object (S: T&, const T&, T* or const T*).
template <class T, class S, class R, class... A>
class GlobalMethodClass : public MethodCallable<kIsConstObject<S>, A...> {
 public:
  using Fn = R (*)(S, A...);
  using Object = std::remove_reference_t<std::remove_pointer_t<S>>;
  GlobalMethodClass(std::string name, Fn fn, GenericMethodPolicy* policy)
      : MethodCallable<kIsConstObject<S>, A...>(std::move(name), policy), m_Fn(fn) {
    this->SetScriptSignature(SignatureOf<R, A...>());
  }
  int Invoke(CHost& host, lua_State* L, int first, ObjectHolder* self) override {
    // The T* converts implicitly to Object*, which adds const when S names a const object.
    Object* object = static_cast<T*>(MethodObject(self));
    Fn fn = m_Fn;
    return Args<A...>::template Call<R>(host, L, this->FirstArgument(first),
                                         [object, fn](auto&&... a) -> R {
                                           // A pointer parameter receives the object's address, a
                                           // reference parameter the dereferenced object.
                                           if constexpr (std::is_pointer_v<S>) {
                                             return fn(object, std::forward<decltype(a)>(a)...);
                                           } else {
                                             return fn(*object, std::forward<decltype(a)>(a)...);
                                           }
                                         });
  }

 private:
  Fn m_Fn;
};

// A free function bound as an operator: the operands are rated from argument 1.
template <class R, class... A>
class OperatorFunctionClass : public FunctionClass<R, A...> {
 public:
  using FunctionClass<R, A...>::FunctionClass;
};

// Operand tags of generated operators: the object's own class as the other operand.
struct SelfTypeTag {};
struct ConstSelfTypeTag {};

// Replaces the tags with T& or const T&; any other type stays as it is, so OperandT<T, float> is
// float.
template <class T, class Other>
using OperandT = std::conditional_t<std::is_same_v<Other, SelfTypeTag>, T&,
                                    std::conditional_t<std::is_same_v<Other, ConstSelfTypeTag>, const T&, Other>>;

// An operator generated from the native operator of T with another operand; the object
// is the left operand when SelfLeft is set.
template <class T, int Code, bool SelfLeft, class Other>
class BinaryOperatorGenerator : public Callable {
 public:
  // Unary minus takes one operand, every other code two.
  static constexpr bool kUnary = Code == OperatorUnm;
  using Left = std::conditional_t<SelfLeft, const T&, OperandT<T, Other>>;
  using Right = std::conditional_t<SelfLeft, OperandT<T, Other>, const T&>;

  BinaryOperatorGenerator() : Callable(MetamethodName(Code), kUnary ? 1 : 2, nullptr) {
    if constexpr (kUnary) {
      // The result type is whatever the native -a yields for a const T.
      SetScriptSignature(SignatureOf<decltype(-std::declval<const T&>()), const T&>());
    } else {
      using Result = decltype(Apply(std::declval<Left>(), std::declval<Right>()));
      SetScriptSignature(SignatureOf<Result, Left, Right>());
    }
  }
  int Rate(CHost& host, lua_State* L, int first, int top, const ObjectHolder*) const override {
    if constexpr (kUnary) {
      return Args<const T&>::Rate(host, L, first, top);
    } else {
      // With SelfLeft false and Other float, the operands are (float, const T&), as in 2 * v.
      return Args<Left, Right>::Rate(host, L, first, top);
    }
  }
  void Describe(CHost& host, std::string& out) const override {
    out += m_Name;
    out += "(";
    if constexpr (kUnary) {
      Args<const T&>::Describe(host, out);
    } else {
      Args<Left, Right>::Describe(host, out);
    }
    out += ")";
  }
  int Invoke(CHost& host, lua_State* L, int first, ObjectHolder*) override {
    if constexpr (kUnary) {
      // The lambda is captureless; operands come only from the stack through Args.
      return Args<const T&>::template Call<decltype(-std::declval<const T&>())>(
          host, L, first, [](const T& a) { return -a; });
    } else {
      return Args<Left, Right>::template Call<decltype(Apply(std::declval<Left>(), std::declval<Right>()))>(
          host, L, first, [](Left a, Right b) { return Apply(a, b); });
    }
  }

 private:
  template <class A, class B>
  static auto Apply(A&& a, B&& b) {
    // Add and Concat both use the native +; Eq, Lt and Le yield bool.
    if constexpr (Code == OperatorAdd || Code == OperatorConcat) return a + b;
    else if constexpr (Code == OperatorSub) return a - b;
    else if constexpr (Code == OperatorMul) return a * b;
    else if constexpr (Code == OperatorDiv) return a / b;
    else if constexpr (Code == OperatorMod) return a % b;
    else if constexpr (Code == OperatorEq) return a == b;
    else if constexpr (Code == OperatorLt) return a < b;
    else if constexpr (Code == OperatorLe) return a <= b;
    else static_assert(Code == OperatorAdd, "no native operator for this code");
  }
};

// A constructor of T from A...
class ConstructorDesc : public Callable {
 public:
  ConstructorDesc(std::string name, int argCount, GenericMethodPolicy* policy, bool isExplicit)
      : Callable(std::move(name), argCount, policy) {
    // Stored on the base for later checks of the explicit flag.
    m_Explicit = isExplicit;
  }
  // Cost of building from the single value at index, implicit constructions not allowed.
  virtual int RateSingle(CHost& host, lua_State* L, int index) const = 0;
  // Builds a new object from the values from index first on.
  virtual void* Create(CHost& host, lua_State* L, int first) = 0;
  virtual GenericClass* GetClass(CHost& host) const = 0;
};

int InvokeConstructor(ConstructorDesc& ctor, CHost& host, lua_State* L, int first);

template <class T, class... A>
class ConstructorClass : public ConstructorDesc {
 public:
  ConstructorClass(std::string name, GenericMethodPolicy* policy, bool isExplicit)
      : ConstructorDesc(std::move(name), sizeof...(A), policy, isExplicit) {
    SetScriptSignature(SignatureOf<T, A...>());
  }
  int Rate(CHost& host, lua_State* L, int first, int top, const ObjectHolder*) const override {
    return Args<A...>::Rate(host, L, first, top);
  }
  // Only a one-argument constructor can serve as a conversion from a single value; passing false
  // keeps implicit conversions out of that rating.
  int RateSingle(CHost& host, lua_State* L, int index) const override {
    if constexpr (sizeof...(A) == 1) {
      return Param<A...>::Rate(host, L, index, false);
    } else {
      return kCostImpossible;
    }
  }
  void Describe(CHost& host, std::string& out) const override {
    out += m_Name;
    out += "(";
    Args<A...>::Describe(host, out);
    out += ")";
  }
  // Call<void> runs the lambda with the extracted arguments; the new object goes to the caller as
  // a bare pointer.
  void* Create(CHost& host, lua_State* L, int first) override {
    T* result = nullptr;
    Args<A...>::template Call<void>(host, L, first,
                                    [&result](auto&&... a) { result = new T(std::forward<decltype(a)>(a)...); });
    return result;
  }
  int Invoke(CHost& host, lua_State* L, int first, ObjectHolder*) override {
    // Every constructor shares InvokeConstructor, with this object supplying Create and GetClass.
    return InvokeConstructor(*this, host, L, first);
  }
  GenericClass* GetClass(CHost& host) const override { return host.FindClass<T>(); }
};

// Properties.
int PushMemberObject(CHost& host, lua_State* L, const TypeKey& key, void* member, bool isConst,
                     int parentIndex);

template <class T, class C, class F>
class MemberClass : public GenericMember {
 public:
  using Bare = std::remove_cv_t<F>;
  explicit MemberClass(F C::*member) : m_Member(member) {
    // The field is writable from scripts only when it is not const and its type can be
    // copy-assigned.
    SetScriptType(&ScriptResultType<Bare&>, !std::is_const_v<F> && std::is_copy_assignable_v<F>);
  }
  int Get(CHost& host, lua_State* L, ObjectHolder* self, int selfIndex) override {
    // Cast through T first for the same base-offset reason as in MethodClass.
    C* object = static_cast<T*>(MethodObject(self));
    F& value = object->*m_Member;
    // Class fields other than strings are pushed as objects over the field itself, read-only when
    // the holder or the field is const; strings and scalars are pushed as values.
    if constexpr (std::is_class_v<Bare> && !std::is_same_v<Bare, std::string> &&
                  !std::is_same_v<Bare, std::wstring>) {
      // const_cast only widens the pointer type; the isConst flag passed alongside keeps a const
      // field read-only.
      return PushMemberObject(host, L, KeyOf<Bare>(), const_cast<Bare*>(&value),
                              self->isConst || std::is_const_v<F>, selfIndex);
    } else {
      return PushValue<const Bare&>(host, L, value);
    }
  }
  int Set(CHost& host, lua_State* L, ObjectHolder* self, int valueIndex) override {
    if constexpr (std::is_const_v<F>) {
      // Chosen at compile time, so only one of these errors can be built into a given field.
      host.Error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n");
    } else if constexpr (!std::is_copy_assignable_v<F>) {
      host.Error("MemberClass::PerformNewIndexOperator: left value has no assign operator.\n");
    } else {
      // The value must be the single stack top and convertible before anything is extracted.
      if (lua_gettop(L) != valueIndex ||
          Param<const F&>::Rate(host, L, valueIndex, true) >= kCostImpossible) {
        host.Error("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
        return 0;
      }
      C* object = static_cast<T*>(MethodObject(self));
      // The scope stays open until the assignment is done, so extracted storage lives until the
      // field is written.
      TemporariesScope scope(host);
      auto storage = Param<const F&>::Extract(host, L, valueIndex);
      object->*m_Member = Param<const F&>::Get(storage);
    }
    return 0;
  }

 private:
  F C::*m_Member;
};

// A property made of a getter method and an optional setter method.
class FreePropertyClass : public GenericMember {
 public:
  FreePropertyClass(Callable* getter, Callable* setter) : m_Getter(getter), m_Setter(setter) {
    const ScriptSignature* signature = getter->GetScriptSignature();
    // The property's type is the getter's result type, null when the getter has no signature; it
    // is writable only when there is a setter.
    SetScriptType(signature ? signature->result : nullptr, setter != nullptr);
  }
  ~FreePropertyClass() override;
  int Get(CHost& host, lua_State* L, ObjectHolder* self, int selfIndex) override;
  int Set(CHost& host, lua_State* L, ObjectHolder* self, int valueIndex) override;

 private:
  Callable* m_Getter;
  Callable* m_Setter;
};

// Reference counting found through intrusive_ptr_add_ref / intrusive_ptr_release.
template <class T, class = void>
struct RefCounting : std::false_type {};
// Selected only when both calls, found through argument-dependent lookup on T*, compile; value is
// then true and the two helpers exist.
template <class T>
struct RefCounting<T, std::void_t<decltype(intrusive_ptr_add_ref(std::declval<T*>())),
                                  decltype(intrusive_ptr_release(std::declval<T*>()))>>
    : std::true_type {
  static void AddRef(void* p) { intrusive_ptr_add_ref(static_cast<T*>(p)); }
  static void Release(void* p) { intrusive_ptr_release(static_cast<T*>(p)); }
};

template <class T>
LifeCell* LifeCellOf(void* object) {
  // Casts to T* so LifeMarkOf<T> receives a typed pointer.
  return LifeMarkOf<T>::Get(static_cast<T*>(object));
}

template <class T, class Base>
class InheritanceAdapter : public ClassConvertAdapter {
 public:
  InheritanceAdapter() : ClassConvertAdapter(KeyOf<Base>()) {}
  void* UpCast(void* object) const override {
    // Null stays null; otherwise the static cast applies the base-class offset.
    return object ? static_cast<Base*>(static_cast<T*>(object)) : nullptr;
  }
  bool CanDownCast() const override { return std::is_polymorphic_v<Base>; }
  void* DownCast(void* object) const override {
    if constexpr (std::is_polymorphic_v<Base>) {
      // A downcast needs a polymorphic base; dynamic_cast returns null when the object is not a T.
      return object ? dynamic_cast<T*>(static_cast<Base*>(object)) : nullptr;
    } else {
      return nullptr;
    }
  }
  bool InheritsConstants() const override { return true; }
};

template <class T, class Target>
class UpCastAdapter : public ClassConvertAdapter {
 public:
  using Fn = Target* (*)(T*);
  explicit UpCastAdapter(Fn fn) : ClassConvertAdapter(KeyOf<Target>()), m_Fn(fn) {}
  void* UpCast(void* object) const override {
    // Null yields null when the object or the function is missing; const_cast lets a const Target
    // fit the void* result.
    return object && m_Fn ? const_cast<std::remove_cv_t<Target>*>(m_Fn(static_cast<T*>(object))) : nullptr;
  }
  bool Holds() const override { return true; }

 private:
  Fn m_Fn;
};

template <class T>
class CustomClass : public GenericClass {
 public:
  explicit CustomClass(const std::string& name = std::string())
      : GenericClass(name.empty() ? TypeName(typeid(T)) : name, KeyOf<T>()) {
    SetHasTable(!name.empty());
    // Add-ref and release are registered only when T has the intrusive functions.
    if constexpr (RefCounting<T>::value) {
      SetObjectFunctions(&DeleteObject<T>, &RefCounting<T>::AddRef, &RefCounting<T>::Release);
    } else {
      SetObjectFunctions(&DeleteObject<T>, nullptr, nullptr);
    }
    // Registers a life function only for types that LifeMarkOf recognises.
    if constexpr (LifeMarkOf<T>::value) SetLifeFunction(&LifeCellOf<T>);
  }
  std::string GetRttiName() const override { return TypeName(typeid(CustomClass<T>)); }

  template <class... A>
  CustomClass& Constructor(GenericMethodPolicy* policy = nullptr, bool isExplicit = false) {
    // Constructors carry the class name, so their descriptions read as the class.
    AddConstructor(new ConstructorClass<T, A...>(GetName(), policy, isExplicit));
    return *this;
  }
  // A constructor of a kind of its own (one that checks its arguments together); the class
  // takes it over.
  CustomClass& OwnConstructor(ConstructorDesc* constructor) {
    AddConstructor(constructor);
    return *this;
  }
  template <class C, class R, class... A>
  CustomClass& Method(const std::string& name, R (C::*fn)(A...), GenericMethodPolicy* policy = nullptr) {
    // The member-pointer type picks the const or non-const overload, so a script call sees the
    // matching constness.
    AddMethod(name, new MethodClass<T, C, false, R, A...>(name, fn, policy));
    return *this;
  }
  template <class C, class R, class... A>
  CustomClass& Method(const std::string& name, R (C::*fn)(A...) const, GenericMethodPolicy* policy = nullptr) {
    AddMethod(name, new MethodClass<T, C, true, R, A...>(name, fn, policy));
    return *this;
  }
  template <class S, class R, class... A>
  CustomClass& Method(const std::string& name, R (*fn)(S, A...), GenericMethodPolicy* policy = nullptr) {
    // S is the object parameter of the free function, pointer or reference, const or not.
    AddMethod(name, new GlobalMethodClass<T, S, R, A...>(name, fn, policy));
    return *this;
  }
  template <class C, class F>
  CustomClass& Member(const std::string& name, F C::*member) {
    AddMember(name, new MemberClass<T, C, F>(member));
    return *this;
  }
  // A property from a getter and an optional setter (member functions or free functions
  // taking the object first).
  template <class G>
  CustomClass& Property(const std::string& name, G getter) {
    // A property with a getter only is read-only, since FreePropertyClass sees a null setter.
    AddMember(name, new FreePropertyClass(MakeMethod(name, getter), nullptr));
    return *this;
  }
  template <class G, class S>
  CustomClass& Property(const std::string& name, G getter, S setter) {
    // Getter and setter are each built by the MakeMethod overload matching their pointer type,
    // under the property's name.
    AddMember(name, new FreePropertyClass(MakeMethod(name, getter), MakeMethod(name, setter)));
    return *this;
  }
  // An operator bound from a member function (the object is operand 1) or from a free
  // function (both operands rated from argument 1).
  template <class C, class R, class... A>
  CustomClass& Operator(int code, R (C::*fn)(A...) const, GenericMethodPolicy* policy = nullptr) {
    // Member operators are marked so rating checks that the first operand is the object itself.
    return AddSelfOperator(code, new MethodClass<T, C, true, R, A...>(MetamethodName(code), fn, policy));
  }
  template <class C, class R, class... A>
  CustomClass& Operator(int code, R (C::*fn)(A...), GenericMethodPolicy* policy = nullptr) {
    return AddSelfOperator(code, new MethodClass<T, C, false, R, A...>(MetamethodName(code), fn, policy));
  }
  template <class R, class... A>
  CustomClass& Operator(int code, R (*fn)(A...), GenericMethodPolicy* policy = nullptr) {
    // Free-function operators rate every operand from argument 1, with no self flag.
    AddOperator(code, new OperatorFunctionClass<R, A...>(MetamethodName(code), fn, policy));
    return *this;
  }
  // An operator generated from T's native operator; Other is a type or SelfTypeTag /
  // ConstSelfTypeTag, and the object is the left operand unless SelfLeft is false.
  template <int Code, class Other = ConstSelfTypeTag, bool SelfLeft = true>
  CustomClass& BinaryOperator() {
    // The object type, operand tag and side are fixed at compile time by the template arguments.
    AddOperator(Code, new BinaryOperatorGenerator<T, Code, SelfLeft, Other>());
    return *this;
  }
  template <class Base>
  CustomClass& Inherits() {
    // InheritanceAdapter supplies the upcast, and the downcast when Base is polymorphic.
    AddBase(new InheritanceAdapter<T, Base>());
    return *this;
  }
  template <class Target>
  CustomClass& UpCast(Target* (*fn)(T*)) {
    AddBase(new UpCastAdapter<T, Target>(fn));
    return *this;
  }
  CustomClass& Enum(const std::string& name, int value) {
    // Each of these pass-throughs returns *this so that registrations can chain.
    GenericClass::Enum(name, value);
    return *this;
  }
  CustomClass& Document(DocSpan docs) {
    GenericClass::Document(docs);
    return *this;
  }
  CustomClass& AddConstant(const std::string& name, double value) {
    GenericClass::AddConstant(name, value);
    return *this;
  }

 private:
  CustomClass& AddSelfOperator(int code, Callable* method) {
    // Must be set before the operator is stored, so that rating looks for the object at first.
    method->SetSelfOnStack(true);
    AddOperator(code, method);
    return *this;
  }
  template <class C, class R, class... A>
  static Callable* MakeMethod(const std::string& name, R (C::*fn)(A...)) {
    // Getters and setters get no policy.
    return new MethodClass<T, C, false, R, A...>(name, fn, nullptr);
  }
  template <class C, class R, class... A>
  static Callable* MakeMethod(const std::string& name, R (C::*fn)(A...) const) {
    return new MethodClass<T, C, true, R, A...>(name, fn, nullptr);
  }
  template <class S, class R, class... A>
  static Callable* MakeMethod(const std::string& name, R (*fn)(S, A...)) {
    return new GlobalMethodClass<T, S, R, A...>(name, fn, nullptr);
  }
};

// A constant of a namespace: numbers, or a non-owning holder for a pointer.
template <class T>
class CustomConstant : public GenericConstant {
 public:
  CustomConstant(std::string name, T value) : GenericConstant(std::move(name)), m_Value(value) {}
  void Push(CHost& host, lua_State* L) const override {
    // A push that yields no value is replaced by nil, so Push always leaves exactly one value.
    if (PushValue<const T&>(host, L, m_Value) == 0) lua_pushnil(L);
  }

 private:
  T m_Value;
};

}  // namespace corvane::impl

namespace corvane {

template <class R, class... A>
impl::Callable* MakeFunction(const std::string& name, R (*fn)(A...), impl::GenericMethodPolicy* policy = nullptr) {
  // Returned as a bare pointer; the caller decides where it is registered.
  return new impl::FunctionClass<R, A...>(name, fn, policy);
}

template <class T>
impl::GenericConstant* MakeConstant(const std::string& name, T value) {
  // T is deduced from value and stored by copy in the constant.
  return new impl::CustomConstant<T>(name, value);
}

}  // namespace corvane
