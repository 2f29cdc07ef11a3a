#pragma once
// Helpers shared by the registration units (private to src/bindings).
#include <string>
#include <utility>

#include "corvane/Corvane.h"
#include "lua/Lua.h"

namespace tarn::core {
class CSubSystemLogClient;
}

namespace tarn::bindings {

// The channel that every "GetLog" of a script sub-table answers: the script channel.
core::CSubSystemLogClient& GetScriptLog();

// Wraps a sub-table's namespace into "tarn" and registers it with the host.
void RegisterUnderRoot(lua::CLua& host, corvane::LuaNamespace* table);

// A script constructor that builds the object through a function, for native classes
// whose own constructors take other arguments or another order.
template <class T, class... A>
class FactoryConstructor : public corvane::impl::ConstructorDesc {
 public:
  using Fn = T* (*)(A...);
  FactoryConstructor(const std::string& name, Fn fn, corvane::impl::GenericMethodPolicy* policy)
      : ConstructorDesc(name, sizeof...(A), policy, false), m_Fn(fn) {
    SetScriptSignature(corvane::impl::SignatureOf<T, A...>());
  }
  int Rate(corvane::CHost& host, lua_State* L, int first, int top,
           const corvane::impl::ObjectHolder*) const override {
    return corvane::impl::Args<A...>::Rate(host, L, first, top);
  }
  int RateSingle(corvane::CHost& host, lua_State* L, int index) const override {
    if constexpr (sizeof...(A) == 1) {
      return corvane::impl::Param<A...>::Rate(host, L, index, false);
    } else {
      return corvane::impl::kCostImpossible;
    }
  }
  void Describe(corvane::CHost& host, std::string& out) const override {
    out += m_Name;
    out += "(";
    corvane::impl::Args<A...>::Describe(host, out);
    out += ")";
  }
  void* Create(corvane::CHost& host, lua_State* L, int first) override {
    T* result = nullptr;
    Fn fn = m_Fn;
    corvane::impl::Args<A...>::template Call<void>(
        host, L, first, [&result, fn](auto&&... a) { result = fn(std::forward<decltype(a)>(a)...); });
    return result;
  }
  int Invoke(corvane::CHost& host, lua_State* L, int first, corvane::impl::ObjectHolder*) override {
    return corvane::impl::InvokeConstructor(*this, host, L, first);
  }
  corvane::impl::GenericClass* GetClass(corvane::CHost& host) const override { return host.FindClass<T>(); }

 private:
  Fn m_Fn;
};

// A class builder that also takes factory constructors.
template <class T>
class ScriptClass : public corvane::impl::CustomClass<T> {
 public:
  using corvane::impl::CustomClass<T>::CustomClass;
  template <class... A>
  ScriptClass& Factory(T* (*fn)(A...), corvane::impl::GenericMethodPolicy* policy = nullptr) {
    this->AddConstructor(new FactoryConstructor<T, A...>(this->GetName(), fn, policy));
    return *this;
  }
};

}  // namespace tarn::bindings

namespace tarn::bindings {

// The geometry value types of "misc" (FloatVector, IntVector, FloatRect, IntRect,
// FloatMatrix, Poly4, Location, BoolFloatPair).
void AddMiscValueTypes(corvane::LuaNamespace& table);

}  // namespace tarn::bindings
