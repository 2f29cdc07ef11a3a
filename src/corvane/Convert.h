#pragma once
// Conversions between Lua values and native parameters and results: the per-parameter
// cost, the extraction once an overload is chosen, the description for error texts, and
// the pushing of results.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "corvane/Environment.h"
#include "corvane/Host.h"
#include "corvane/Types.h"

namespace corvane::impl {

// Text conversions between Lua's narrow (UTF-8) strings and wide strings.
std::wstring NarrowToWide(const char* text, std::size_t length);
std::string WideToNarrow(const wchar_t* text, std::size_t length);

// A Lua number as an integer type: NaN and infinities give 0; unsigned types take the
// truncated value modulo 2^32; signed types saturate.
std::uint32_t NumberToUnsigned32(double value);
std::int64_t NumberToSigned64(double value);
template <class I>
I NumberToInteger(double value) {
  if constexpr (std::is_unsigned_v<I>) {
    return static_cast<I>(NumberToUnsigned32(value));
  } else {
    std::int64_t v = NumberToSigned64(value);
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v > static_cast<std::int64_t>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
  }
}
bool NumberToBool(double value);

// Object parameters (non-template work).
int RateObject(CHost& host, lua_State* L, int index, const TypeKey& key, bool needMutable,
               bool implicitAllowed);
// The object converted to the key's type, or an implicit temporary; throws on failure. A
// holder that holds nothing gives null only where null is allowed (a pointer parameter).
void* ExtractObject(CHost& host, lua_State* L, int index, const TypeKey& key, bool needMutable,
                    bool nullAllowed = false);
void DescribeClass(CHost& host, std::string& out, const TypeKey& key, bool isConst,
                   const char* suffix);
// "* lua type: ..." lines for the values from index first to the top.
void DescribeArgs(CHost& host, lua_State* L, int first, std::string& out);

// Pushes a new holder for the object; reports and pushes nothing when the class is not
// registered. Returns the number of values pushed.
int PushObject(CHost& host, lua_State* L, const TypeKey& key, void* object, bool owned,
               bool isConst, bool byValue);
// A new holder of a class with its metatable applied; the caller fills in the object.
ObjectHolder* NewHolder(CHost& host, lua_State* L, GenericClass* cls);
// A text for a string-like parameter: Lua strings, or a holder of the registered class.
int RateText(CHost& host, lua_State* L, int index, const TypeKey& key, bool implicitAllowed);

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
constexpr bool kIsInteger = (std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                             !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>) ||
                            std::is_enum_v<T>;

inline int RateNumber(lua_State* L, int index) {
  int type = lua_type(L, index);
  return type == LUA_TNUMBER ? kCostExact : type == LUA_TBOOLEAN ? kCostSecond : kCostImpossible;
}
inline double ToNumber(lua_State* L, int index) {
  double value = lua_tonumber(L, index);  // 0 for a boolean
  if (value == 0 && lua_type(L, index) == LUA_TBOOLEAN) value = lua_toboolean(L, index) ? 1.0 : 0.0;
  return value;
}

template <class T>
const char* NumberTypeName() {
  if constexpr (std::is_floating_point_v<T>) return std::is_same_v<T, float> ? "float" : "double";
  else if constexpr (std::is_enum_v<T>) return "int";
  else if constexpr (std::is_unsigned_v<T>) return "unsigned";
  else return "int";
}

// Param<P>: Rate, Extract (into Storage), Get (as P), Describe.
template <class P, class Enable = void>
struct Param;

template <>
struct Param<bool> {
  using Storage = bool;
  static int Rate(CHost&, lua_State* L, int i, bool) {
    int type = lua_type(L, i);
    return type == LUA_TBOOLEAN ? kCostExact : type == LUA_TNUMBER ? kCostSecond : kCostImpossible;
  }
  static bool Extract(CHost&, lua_State* L, int i) {
    return lua_type(L, i) == LUA_TBOOLEAN ? lua_toboolean(L, i) != 0 : NumberToBool(lua_tonumber(L, i));
  }
  static bool Get(bool v) { return v; }
  static void Describe(CHost&, std::string& out) { out += "bool"; }
};

// An enumeration whose underlying type is fixed takes every value of that type; one without
// (enum E { ... }) has only the values of its enumerators, so a script's number could make
// an invalid value. E{n} compiles only for a fixed underlying type.
template <class T, class = void>
struct HasFixedUnderlyingType : std::false_type {};
template <class T>
struct HasFixedUnderlyingType<T, std::void_t<decltype(T{std::underlying_type_t<T>{}})>> : std::true_type {};

template <class P>
struct Param<P, std::enable_if_t<kIsInteger<Bare<P>> && !std::is_pointer_v<Bare<P>> &&
                                 (!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>)>> {
  using T = Bare<P>;
  using Storage = T;
  static int Rate(CHost&, lua_State* L, int i, bool) { return RateNumber(L, i); }
  static T Extract(CHost&, lua_State* L, int i) {
    if constexpr (std::is_enum_v<T>) {
      static_assert(HasFixedUnderlyingType<T>::value,
                    "an enumeration that scripts pass needs a fixed underlying type (enum E : int)");
      return static_cast<T>(NumberToInteger<std::underlying_type_t<T>>(ToNumber(L, i)));
    } else {
      return NumberToInteger<T>(ToNumber(L, i));
    }
  }
  static const T& Get(const T& v) { return v; }
  static void Describe(CHost&, std::string& out) {
    out += NumberTypeName<T>();
    if (std::is_reference_v<P>) out += "&";
  }
};

template <class P>
struct Param<P, std::enable_if_t<std::is_floating_point_v<Bare<P>> &&
                                 (!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>)>> {
  using T = Bare<P>;
  using Storage = T;
  static int Rate(CHost&, lua_State* L, int i, bool) { return RateNumber(L, i); }
  static T Extract(CHost&, lua_State* L, int i) { return static_cast<T>(ToNumber(L, i)); }
  static const T& Get(const T& v) { return v; }
  static void Describe(CHost&, std::string& out) {
    out += NumberTypeName<T>();
    if (std::is_reference_v<P>) out += "&";
  }
};

// One character: a string of exactly one character (one UTF-8 sequence for wchar_t).
int RateCharacter(lua_State* L, int i, bool wide);
wchar_t ExtractCharacter(lua_State* L, int i, bool wide);

template <class P>
struct Param<P, std::enable_if_t<(std::is_same_v<Bare<P>, char> || std::is_same_v<Bare<P>, wchar_t>) &&
                                 (!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>)>> {
  using T = Bare<P>;
  static constexpr bool kWide = std::is_same_v<T, wchar_t>;
  using Storage = T;
  static int Rate(CHost&, lua_State* L, int i, bool) { return RateCharacter(L, i, kWide); }
  static T Extract(CHost&, lua_State* L, int i) { return static_cast<T>(ExtractCharacter(L, i, kWide)); }
  static const T& Get(const T& v) { return v; }
  static void Describe(CHost&, std::string& out) { out += kWide ? "wchar_t" : "char"; }
};

template <>
struct Param<const char*> {
  using Storage = const char*;
  static int Rate(CHost&, lua_State* L, int i, bool) {
    int type = lua_type(L, i);
    return type == LUA_TSTRING || type == LUA_TNIL ? kCostExact : kCostImpossible;
  }
  static const char* Extract(CHost&, lua_State* L, int i) {
    return lua_type(L, i) == LUA_TNIL ? nullptr : lua_tostring(L, i);
  }
  static const char* Get(const char* v) { return v; }
  static void Describe(CHost&, std::string& out) { out += "const char*"; }
};

// A Lua string's bytes with their length, zeros and all (none for nil): taken and described as
// const char* is, for functions that write bytes rather than text.
template <>
struct Param<ByteText> {
  using Storage = ByteText;
  static int Rate(CHost& host, lua_State* L, int i, bool implicitAllowed) {
    return Param<const char*>::Rate(host, L, i, implicitAllowed);
  }
  static ByteText Extract(CHost&, lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNIL) return {};
    ByteText bytes;
    bytes.data = lua_tolstring(L, i, &bytes.size);
    return bytes;
  }
  static ByteText Get(ByteText v) { return v; }
  static void Describe(CHost&, std::string& out) { out += "const char*"; }
  static void ScriptType(std::string& out) { out += "string?"; }
};

struct WideTextStorage {
  std::wstring text;
  bool isNull;
};

template <>
struct Param<const wchar_t*> {
  using Storage = WideTextStorage;
  static int Rate(CHost&, lua_State* L, int i, bool) {
    int type = lua_type(L, i);
    return type == LUA_TSTRING || type == LUA_TNIL ? kCostSecond : kCostImpossible;
  }
  static Storage Extract(CHost&, lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNIL) return {std::wstring(), true};
    std::size_t length = 0;
    const char* text = lua_tolstring(L, i, &length);
    return {NarrowToWide(text, length), false};
  }
  static const wchar_t* Get(const Storage& v) { return v.isNull ? nullptr : v.text.c_str(); }
  static void Describe(CHost&, std::string& out) { out += "const wchar_t*"; }
};

// Narrow and wide standard strings by value or const reference: a Lua string builds a
// temporary (cost 3, as an implicit construction); a holder of the registered string
// class is taken as an object.
template <class S>
struct TextStorage {
  S text;
  const S* object;
};

template <class S>
struct TextParam {
  using Storage = TextStorage<S>;
  static int Rate(CHost& host, lua_State* L, int i, bool implicitAllowed) {
    return RateText(host, L, i, KeyOf<S>(), implicitAllowed);
  }
  static Storage Extract(CHost& host, lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, i, &length);
      if constexpr (std::is_same_v<S, std::string>) {
        return {std::string(text, length), nullptr};
      } else {
        return {NarrowToWide(text, length), nullptr};
      }
    }
    return {S(), static_cast<const S*>(ExtractObject(host, L, i, KeyOf<S>(), false))};
  }
  static const S& Get(const Storage& v) { return v.object ? *v.object : v.text; }
  static void Describe(CHost& host, std::string& out) { DescribeClass(host, out, KeyOf<S>(), true, "&"); }
};

template <class P>
struct Param<P, std::enable_if_t<(std::is_same_v<Bare<P>, std::string> || std::is_same_v<Bare<P>, std::wstring>) &&
                                 std::is_reference_v<P> && std::is_const_v<std::remove_reference_t<P>>>>
    : TextParam<Bare<P>> {};

// By value, the temporary built from a Lua string is handed over rather than copied again.
template <class P>
struct Param<P, std::enable_if_t<(std::is_same_v<Bare<P>, std::string> || std::is_same_v<Bare<P>, std::wstring>) &&
                                 !std::is_reference_v<P>>> : TextParam<Bare<P>> {
  using S = Bare<P>;
  static S Get(TextStorage<S>& v) { return v.object ? *v.object : std::move(v.text); }
};

// A narrow text as a view, with no copy: of a Lua string's own bytes (they stay put while the
// string is an argument of the call) or of a string object's. Chosen as std::string is.
template <>
struct Param<std::string_view> {
  using Storage = std::string_view;
  static int Rate(CHost& host, lua_State* L, int i, bool implicitAllowed) {
    return RateText(host, L, i, KeyOf<std::string>(), implicitAllowed);
  }
  static std::string_view Extract(CHost& host, lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, i, &length);
      return {text, length};
    }
    return *static_cast<const std::string*>(ExtractObject(host, L, i, KeyOf<std::string>(), false));
  }
  static std::string_view Get(std::string_view v) { return v; }
  static void Describe(CHost& host, std::string& out) { DescribeClass(host, out, KeyOf<std::string>(), true, "&"); }
  static void ScriptType(std::string& out) { out += "string"; }
};

template <class T>
constexpr bool kIsBasic = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// Objects of registered classes: by value, reference or pointer.
template <class T, bool Mutable>
struct ObjectParamBase {
  static int Rate(CHost& host, lua_State* L, int i, bool implicitAllowed) {
    return RateObject(host, L, i, KeyOf<T>(), Mutable, implicitAllowed);
  }
  static void* ExtractPointer(CHost& host, lua_State* L, int i, bool nullAllowed = false) {
    return ExtractObject(host, L, i, KeyOf<T>(), Mutable, nullAllowed);
  }
};

template <class P>
struct Param<P, std::enable_if_t<std::is_class_v<Bare<P>> &&
                                 !(std::is_same_v<Bare<P>, std::string> || std::is_same_v<Bare<P>, std::wstring>)>>
    : ObjectParamBase<Bare<P>, std::is_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>> {
  using T = Bare<P>;
  static constexpr bool kMutable = std::is_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  using Storage = T*;
  static T* Extract(CHost& host, lua_State* L, int i) {
    return static_cast<T*>(ObjectParamBase<T, kMutable>::ExtractPointer(host, L, i));
  }
  static T& Get(T* v) { return *v; }
  static void Describe(CHost& host, std::string& out) {
    DescribeClass(host, out, KeyOf<T>(), !kMutable, std::is_reference_v<P> ? "&" : "");
  }
};

// Strings passed by non-const reference are plain objects of the registered class.
template <class P>
struct Param<P, std::enable_if_t<(std::is_same_v<Bare<P>, std::string> || std::is_same_v<Bare<P>, std::wstring>) &&
                                 std::is_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>>>
    : ObjectParamBase<Bare<P>, true> {
  using T = Bare<P>;
  using Storage = T*;
  static T* Extract(CHost& host, lua_State* L, int i) {
    return static_cast<T*>(ObjectParamBase<T, true>::ExtractPointer(host, L, i));
  }
  static T& Get(T* v) { return *v; }
  static void Describe(CHost& host, std::string& out) { DescribeClass(host, out, KeyOf<T>(), false, "&"); }
};

// A class opts out of nil for its pointer parameters by declaring, next to it (found by
// argument-dependent look-up), constexpr bool ScriptRefusesNil(const T*).
template <class T, class = void>
struct RefusesNil : std::false_type {};
template <class T>
struct RefusesNil<T, std::void_t<decltype(ScriptRefusesNil(std::declval<const T*>()))>> : std::true_type {};

template <class P>
struct Param<P*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<P>, char> &&
                                  !std::is_same_v<std::remove_cv_t<P>, wchar_t> && !std::is_pointer_v<P>>>
    : ObjectParamBase<std::remove_cv_t<P>, !std::is_const_v<P>> {
  using T = std::remove_cv_t<P>;
  using Storage = P*;
  // nil stands for a null pointer, unless the class refuses it.
  static int Rate(CHost& host, lua_State* L, int i, bool implicitAllowed) {
    if (lua_isnil(L, i)) return RefusesNil<T>::value ? kCostImpossible : kCostExact;
    return ObjectParamBase<T, !std::is_const_v<P>>::Rate(host, L, i, implicitAllowed);
  }
  static P* Extract(CHost& host, lua_State* L, int i) {
    if (lua_isnil(L, i)) return nullptr;
    return static_cast<P*>(ObjectParamBase<T, !std::is_const_v<P>>::ExtractPointer(host, L, i, !RefusesNil<T>::value));
  }
  static P* Get(P* v) { return v; }
  static void Describe(CHost& host, std::string& out) {
    DescribeClass(host, out, KeyOf<T>(), std::is_const_v<P>, "*");
  }
};

template <class P>
struct Param<P* const> : Param<P*> {};
template <class P>
struct Param<P* const&> : Param<P*> {};
template <>
struct Param<const bool&> : Param<bool> {};

// Types in a script's terms, for the script reference: "number", "boolean", "string",
// "character" (a string of one character), or a class's full script name; "?" behind a type
// means that nil is taken, or given back, as well.
void ScriptClassName(CHost& host, std::string& out, const TypeKey& key, bool isConst, bool orNil);

template <class P, class = void>
struct HasOwnScriptType : std::false_type {};
template <class P>
struct HasOwnScriptType<P, std::void_t<decltype(&Param<P>::ScriptType)>> : std::true_type {};

template <class T>
constexpr bool kIsText = std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring>;
template <class T>
constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t>;
template <class T>
constexpr bool kIsTextPointer = std::is_same_v<T, const char*> || std::is_same_v<T, char*> ||
                                std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*>;

// The types that pass as Lua values rather than objects, for parameters and results alike;
// false for the others.
template <class T>
bool BasicScriptType(std::string& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out += "boolean";
  } else if constexpr (kIsCharacter<T>) {
    out += "character";
  } else if constexpr (kIsBasic<T>) {
    out += "number";
  } else if constexpr (kIsTextPointer<T>) {
    out += "string?";
  } else {
    return false;
  }
  return true;
}

// What a script passes for a parameter of type P.
template <class P>
void ScriptParamType(CHost& host, std::string& out) {
  using T = Bare<P>;
  if constexpr (HasOwnScriptType<P>::value) {
    Param<P>::ScriptType(out);
  } else if (BasicScriptType<T>(out)) {
  } else if constexpr (std::is_pointer_v<T>) {
    using O = std::remove_cv_t<std::remove_pointer_t<T>>;
    ScriptClassName(host, out, KeyOf<O>(), false, !RefusesNil<O>::value);
  } else if constexpr (kIsText<T> && !(std::is_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)) {
    out += "string";
  } else {
    ScriptClassName(host, out, KeyOf<T>(), false, false);
  }
}

// What a script gets back from a result of type R (nothing for void).
template <class R>
void ScriptResultType(CHost& host, std::string& out) {
  using T = Bare<R>;
  if constexpr (std::is_void_v<R>) {
  } else if (BasicScriptType<T>(out)) {
  } else if constexpr (std::is_pointer_v<T>) {
    using O = std::remove_pointer_t<T>;
    ScriptClassName(host, out, KeyOf<std::remove_cv_t<O>>(), std::is_const_v<O>, true);
  } else {
    // Texts come back as objects of the string classes when the host has them.
    if constexpr (kIsText<T>) {
      if (!host.FindClass<T>()) {
        out += "string";
        return;
      }
    }
    constexpr bool isConst = std::is_const_v<std::remove_reference_t<R>>;
    ScriptClassName(host, out, KeyOf<T>(), isConst, false);
  }
}

// The signature table of a result type R and parameter types A...
template <class R, class... A>
const ScriptSignature* SignatureOf() {
  static constexpr ScriptTypeFn kParams[] = {&ScriptParamType<A>..., nullptr};
  static constexpr ScriptSignature kSignature{kParams, static_cast<int>(sizeof...(A)), &ScriptResultType<R>};
  return &kSignature;
}

// Pushing results and arguments.
void PushText(CHost& host, lua_State* L, const std::string& text);
void PushText(CHost& host, lua_State* L, const std::wstring& text);
void PushCharacter(lua_State* L, wchar_t c, bool wide);

template <class T>
int PushCopy(CHost& host, lua_State* L, const T& value, bool isConst);

// Pushes one value of type R (as a result or an argument); returns the count pushed.
template <class R>
int PushValue(CHost& host, lua_State* L, R&& value) {
  using T = Bare<R>;
  if constexpr (std::is_same_v<T, bool>) {
    lua_pushboolean(L, value);
    return 1;
  } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, wchar_t>) {
    PushCharacter(L, static_cast<wchar_t>(value), std::is_same_v<T, wchar_t>);
    return 1;
  } else if constexpr (kIsBasic<T>) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    if (value) lua_pushstring(L, value); else lua_pushnil(L);
    return 1;
  } else if constexpr (std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*>) {
    if (value) PushText(host, L, std::wstring(value)); else lua_pushnil(L);
    return 1;
  } else if constexpr (std::is_pointer_v<T>) {
    using O = std::remove_pointer_t<T>;
    if (!value) {
      lua_pushnil(L);
      return 1;
    }
    return PushObject(host, L, KeyOf<std::remove_cv_t<O>>(),
                      const_cast<std::remove_cv_t<O>*>(value), false, std::is_const_v<O>, false);
  } else if constexpr (std::is_lvalue_reference_v<R>) {
    using O = std::remove_reference_t<R>;
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring>) {
      if (!host.FindClass<T>()) {
        PushText(host, L, value);
        return 1;
      }
    }
    return PushObject(host, L, KeyOf<T>(), const_cast<T*>(&value), false, std::is_const_v<O>, false);
  } else {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring>) {
      if (!host.FindClass<T>()) {
        PushText(host, L, value);
        return 1;
      }
    }
    // A result declared const (what a const overload gives) stays const as a copy.
    return PushCopy<T>(host, L, value, std::is_const_v<std::remove_reference_t<R>>);
  }
}

template <class T>
void DeleteObject(void* object) {
  if constexpr (std::is_base_of_v<CHost, T>) {
    CHost::Dispose(static_cast<T*>(object));  // perhaps running: deleted once it returns
  } else {
    delete static_cast<T*>(object);
  }
}

template <class T>
int PushCopy(CHost& host, lua_State* L, const T& value, bool isConst) {
  GenericClass* cls = host.FindClass<T>();
  if (!cls) {
    return PushObject(host, L, KeyOf<T>(), nullptr, true, isConst, true);  // reports
  }
  ObjectHolder* holder = NewHolder(host, L, cls);
  if (!holder) return 0;
  holder->owned = 1;
  holder->isConst = isConst;
  cls->Attach(*holder, new T(value));
  return 1;
}

}  // namespace corvane::impl
