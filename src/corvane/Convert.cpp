/*
 * Converts values between Lua and native code for the binding layer. It decodes and encodes UTF-8
 * for wide text and clamps Lua numbers into integers. It rates how well a stack value fits a
 * parameter, extracts the value once an overload is chosen, and pushes results back as strings or
 * object holders. Rating only returns cost constants, where kCostImpossible or more rules a
 * candidate out; extraction runs afterwards and may throw ScriptError-family exceptions. Holders
 * are userdata made by NewHolder, filled in by the push functions, and their ownership flags are
 * adjusted around calls by AdoptPolicy.
 */
#include "corvane/Convert.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "corvane/Bind.h"
#include "corvane/Dispatch.h"

namespace corvane::impl {

namespace {

// Caps each "* ..." line that DescribeArgs writes, cutting long class names.
constexpr std::size_t kArgumentLineLimit = 515;

// Decodes one UTF-8 sequence at text[i]; invalid bytes give U+FFFD.
char32_t DecodeOne(const unsigned char* text, std::size_t length, std::size_t& i) {
  // The lead byte is always consumed, so i advances by at least one per call; NarrowToWide depends
  // on this to terminate.
  unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  // Number of continuation bytes: F0–F4 give 3, E0–EF give 2, C2–DF give 1. Continuation bytes and
  // the overlong leads C0/C1 give -1. Leads F5–FF also fall into the 2 branch here, but the next
  // line rejects them.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF5) return 0xFFFD;
  // The mask keeps the lead's payload bits (0x1F, 0x0F or 0x07). For example, "é" = C3 A9 starts
  // at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
  char32_t value = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // On a truncated or broken sequence, i stays on the offending byte, so the next call decodes
    // it afresh instead of swallowing it.
    if (i >= length || (text[i] & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (text[i++] & 0x3F);
  }
  // Two-byte overlongs cannot reach here because C0/C1 leads were refused, so only the longer
  // forms are checked.
  bool overlong = (extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  return value;
}

void EncodeOne(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF become U+FFFD, so the output is always well-formed UTF-8.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Four-byte form: for example, U+1F600 encodes as F0 9F 98 80.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

[[noreturn]] void FailExtraction(const std::string& text) { throw ExtractFailure(text); }

}  // namespace

// Each call returns the next integer, starting at 0. The counter is atomic, so concurrent callers
// still get distinct values.
int NextTypeIndex() {
  static std::atomic<int> next{0};
  return next++;
}

std::string TypeName(const std::type_info& info) {
  int status = 0;
  // __cxa_demangle allocates with malloc, so std::free releases it. Any nonzero status falls back
  // to the mangled name.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                              &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

std::wstring NarrowToWide(const char* text, std::size_t length) {
  std::wstring out;
  // The result never has more characters than there are input bytes, because each decode consumes
  // at least one byte.
  out.reserve(length);
  auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) out += static_cast<wchar_t>(DecodeOne(bytes, length, i));
  return out;
}

std::string WideToNarrow(const wchar_t* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) EncodeOne(out, static_cast<char32_t>(text[i]));
  return out;
}

std::int64_t NumberToSigned64(double value) {
  // Truncates toward zero and saturates. For example, -3.7 gives -3, 1e19 gives INT64_MAX, and NaN
  // gives 0.
  if (!std::isfinite(value)) return 0;
  double truncated = std::trunc(value);
  // As a double, this constant is exactly 2^63, which is the first value the cast could not
  // represent.
  if (truncated >= 9223372036854775807.0) return INT64_MAX;
  if (truncated <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(truncated);
}

std::uint32_t NumberToUnsigned32(double value) {
  if (!std::isfinite(value)) return 0;
  double truncated = std::trunc(value);
  // Values beyond the int64 range are first reduced modulo 2^32 (fmod keeps the sign), so the cast
  // below is defined. The chained casts then wrap: -1.0 gives 0xFFFFFFFF, and 4294967297.0 gives
  // 1.
  if (std::fabs(truncated) >= 9223372036854775808.0) truncated = std::fmod(truncated, 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated)));
}

// Goes through truncation, so 0.5 is false and NaN is false.
bool NumberToBool(double value) { return NumberToSigned64(value) != 0; }

int RateCharacter(lua_State* L, int i, bool wide) {
  // Only a real string qualifies; a number is never read as a character.
  if (lua_type(L, i) != LUA_TSTRING) return kCostImpossible;
  std::size_t length = 0;
  const char* text = lua_tolstring(L, i, &length);
  // A narrow character needs exactly one byte, so a multi-byte UTF-8 character such as "é" is
  // refused.
  if (!wide) return length == 1 ? kCostExact : kCostImpossible;
  std::size_t position = 0;
  if (length == 0) return kCostImpossible;
  DecodeOne(reinterpret_cast<const unsigned char*>(text), length, position);
  // The string must be exactly one sequence. "é" (two bytes) ends at position 2 and matches, while
  // "ab" stops at 1 and is refused. A lone invalid byte still matches and decodes as U+FFFD.
  return position == length ? kCostExact : kCostImpossible;
}

wchar_t ExtractCharacter(lua_State* L, int i, bool wide) {
  std::size_t length = 0;
  const char* text = lua_tolstring(L, i, &length);
  // A null or empty text yields character 0 rather than reading past the end.
  if (!text || length == 0) return 0;
  // The cast through unsigned char keeps bytes 0x80 and above from sign-extending.
  if (!wide) return static_cast<wchar_t>(static_cast<unsigned char>(text[0]));
  std::size_t position = 0;
  return static_cast<wchar_t>(DecodeOne(reinterpret_cast<const unsigned char*>(text), length, position));
}

void PushCharacter(lua_State* L, wchar_t c, bool wide) {
  if (!wide) {
    // Only the low byte of c is pushed.
    char narrow = static_cast<char>(c);
    lua_pushlstring(L, &narrow, 1);
    return;
  }
  // EncodeOne writes at most four bytes, so eight bytes always suffice.
  char buffer[8];
  std::size_t n = 0;
  {
    std::string text;
    EncodeOne(text, static_cast<char32_t>(c));
    n = text.size();
    std::memcpy(buffer, text.data(), n);
  }
  lua_pushlstring(L, buffer, n);
}

// The explicit length keeps embedded zero bytes in the Lua string.
void PushText(CHost&, lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

void PushText(CHost& host, lua_State* L, const std::wstring& text) {
  std::string narrow = WideToNarrow(text.data(), text.size());
  PushText(host, L, narrow);
}

int RateObject(CHost& host, lua_State* L, int index, const TypeKey& key, bool needMutable,
               bool implicitAllowed) {
  // Tries an existing holder first: its own class matches exactly, and a base path is second best.
  // A const holder never feeds a parameter that needs a mutable object.
  ObjectHolder* holder = ToHolder(L, index);
  if (holder && (!needMutable || !holder->isConst)) {
    if (holder->cls->GetKey().index == key.index) return kCostExact;
    if (holder->cls->HasPath(key)) return kCostSecond;
  }
  // A temporary never binds to a parameter that the call may change or keep.
  if (!implicitAllowed || needMutable) return kCostImpossible;
  GenericClass* cls = host.FindClass(key);
  if (!cls) {
    host.Error("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '%s'.",
               TypeName(*key.info).c_str());
    return kCostImpossible;
  }
  // Otherwise the target class itself rates building a temporary from the Lua value.
  return cls->RateImplicit(host, L, index);
}

int RateText(CHost& host, lua_State* L, int index, const TypeKey& key, bool implicitAllowed) {
  // A plain Lua string only counts as an implicit construction, so it is refused where implicit
  // conversion is off.
  if (lua_type(L, index) == LUA_TSTRING) return implicitAllowed ? kCostImplicit : kCostImpossible;
  ObjectHolder* holder = ToHolder(L, index);
  if (!holder) return kCostImpossible;
  if (holder->cls->GetKey().index == key.index) return kCostExact;
  if (holder->cls->HasPath(key)) return kCostSecond;
  return kCostImpossible;
}

void* ExtractObject(CHost& host, lua_State* L, int index, const TypeKey& key, bool needMutable, bool nullAllowed) {
  ObjectHolder* holder = ToHolder(L, index);
  // Must follow the same choice RateObject made: use the holder when it fits, otherwise build a
  // temporary below.
  if (holder && (!needMutable || !holder->isConst) && holder->cls->IsA(key)) {
    if (IsGone(holder)) {
      throw GoneArgument("argument " + std::to_string(index) + " (" + holder->cls->GetFullName() +
                         ") was destroyed.");
    }
    // Up-casts fail only for nothing: an empty holder (GetWidget of a missing id) stands for
    // nil where a pointer takes nil, and is refused by name where an object is needed.
    void* object = holder->cls->CastTo(host, holder->object, key);
    if (!object && !nullAllowed) {
      throw GoneArgument("argument " + std::to_string(index) + " (" + holder->cls->GetFullName() +
                         ") is empty (null).");
    }
    return object;
  }
  GenericClass* cls = host.FindClass(key);
  if (!cls) {
    FailExtraction("ParameterMatcher::ExtractParam: panic - can't find generic class for '" +
                   TypeName(*key.info) + "'.");
  }
  // Builds the temporary from the Lua value and registers it with the host together with its class
  // before returning it.
  void* object = cls->ConstructObjectFrom(host, L, index);
  if (!object) {
    FailExtraction("ParameterMatcher::ExtractParam: panic - Corvane internal error: trying to extract an unconvertable parameter!");
  }
  host.PushTemporary(object, cls);
  return object;
}

// Appends forms like "const Name&" for error texts, or "unknown type" when the key has no
// registered class.
void DescribeClass(CHost& host, std::string& out, const TypeKey& key, bool isConst, const char* suffix) {
  if (isConst) out += "const ";
  GenericClass* cls = host.FindClass(key);
  out += cls ? cls->GetFullName() : std::string("unknown type");
  out += suffix;
}

void ScriptClassName(CHost& host, std::string& out, const TypeKey& key, bool isConst, bool orNil) {
  if (isConst) out += "const ";
  GenericClass* cls = host.FindClass(key);
  out += cls ? cls->GetFullName() : std::string("(a type without a script class)");
  if (orNil) out += "?";
}

void DescribeArgs(CHost& host, lua_State* L, int first, std::string& out) {
  int top = lua_gettop(L);
  // With no arguments from first onward, writes a single "None" line.
  if (first > top) {
    out += "None\n";
    return;
  }
  for (int i = first; i <= top; ++i) {
    std::string line = "* ";
    switch (lua_type(L, i)) {
      case LUA_TNIL: line += "lua type: nil"; break;
      case LUA_TBOOLEAN: line += "boolean"; break;
      case LUA_TLIGHTUSERDATA: line += "raw pointer"; break;
      case LUA_TNUMBER: line += "number"; break;
      case LUA_TSTRING: line += "string"; break;
      case LUA_TTABLE: line += "table"; break;
      case LUA_TUSERDATA:
        // ToHolder tells this library's holders apart from other userdata.
        if (ObjectHolder* holder = ToHolder(L, i)) {
          line += "custom class: ";
          if (holder->isConst) line += "const ";
          line += holder->cls->GetFullName();
        } else {
          line += "userdata";
        }
        break;
      default: line += "unknown"; break;
    }
    if (line.size() > kArgumentLineLimit) line.resize(kArgumentLineLimit);
    out += line;
    out += "\n";
  }
}

ObjectHolder* NewHolder(CHost& host, lua_State* L, GenericClass* cls) {
  auto* holder = static_cast<ObjectHolder*>(lua_newuserdata(L, sizeof(ObjectHolder)));
  *holder = ObjectHolder{nullptr, cls, 0, 0, 0, 0, kHolderMagic, nullptr, 0};
  // If the metatable cannot be applied, the new userdata is popped so the stack is unchanged.
  // Callers then report zero values pushed.
  if (!ApplyMetatable(host, L, cls)) {
    lua_pop(L, 1);
    return nullptr;
  }
  return holder;
}

// Returns 1 with the new holder on the stack, or 0 with nothing pushed.
int PushObject(CHost& host, lua_State* L, const TypeKey& key, void* object, bool owned, bool isConst,
               bool byValue) {
  GenericClass* cls = host.FindClass(key);
  if (!cls) {
    host.Error(byValue ? "CreateCustomLuaVariable<ByVal> can't find GenericClass for %s!\n"
                       : "CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n",
               TypeName(*key.info).c_str());
    return 0;
  }
  ObjectHolder* holder = NewHolder(host, L, cls);
  if (!holder) return 0;
  holder->owned = owned;
  holder->isConst = isConst;
  cls->Attach(*holder, object);
  return 1;
}

int PushMemberObject(CHost& host, lua_State* L, const TypeKey& key, void* member, bool isConst,
                     int parentIndex) {
  GenericClass* cls = host.FindClass(key);
  if (!cls) {
    host.Error("CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n", TypeName(*key.info).c_str());
    return 0;
  }
  ObjectHolder* holder = NewHolder(host, L, cls);
  if (!holder) return 0;
  // The member is stored directly, without Attach, and owned stays 0, so this holder never claims
  // the member's storage.
  holder->object = member;
  holder->isConst = isConst;
  // The member lives inside its parent: the holder keeps the parent alive, and the
  // member goes when a life-marked parent goes.
  BorrowLife(holder, ToHolder(L, parentIndex));
  KeepValueAlive(L, -1, parentIndex);
  return 1;
}

// The property owns both overloads.
FreePropertyClass::~FreePropertyClass() {
  delete m_Getter;
  delete m_Setter;
}

int FreePropertyClass::Get(CHost& host, lua_State* L, ObjectHolder* self, int) {
  // Passing a first index of top+1 gives the getter no script arguments, only self.
  return RunOverload(host, L, *m_Getter, lua_gettop(L) + 1, self, self);
}

void Callable::DescribeForScripts(CHost& host, std::string& args, std::string& result) const {
  // Without a signature both strings are left untouched; parameter types are joined with ", ".
  if (!m_Signature) return;
  for (int i = 0; i < m_Signature->count; ++i) {
    if (i) args += ", ";
    m_Signature->params[i](host, args);
  }
  m_Signature->result(host, result);
}

void GenericMember::DescribeForScripts(CHost& host, std::string& type) const {
  if (m_ScriptType) m_ScriptType(host, type);
}

int FreePropertyClass::Set(CHost& host, lua_State* L, ObjectHolder* self, int valueIndex) {
  // Each refusal is reported through host.Error and pushes nothing.
  if (!m_Setter) {
    host.Error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
    return 0;
  }
  if (self->isConst) {
    host.Error("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n");
    return 0;
  }
  // Rates the values from valueIndex to the top; on failure the error text lists them.
  if (m_Setter->Rate(host, L, valueIndex, lua_gettop(L), self) >= kCostImpossible) {
    std::string parameters;
    DescribeArgs(host, L, valueIndex, parameters);
    host.Error("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n%s",
               parameters.c_str());
    return 0;
  }
  // The setter's results are ignored and assignment returns no values.
  RunOverload(host, L, *m_Setter, valueIndex, self, self);
  return 0;
}

// m_Index of 1 or more names the argument whose object passes to native code, and 0 names self.
// AfterCall handles -1, the result. All checks run before owned is cleared, so a throw leaves
// ownership unchanged.
void AdoptPolicy::BeforeCall(CHost& host, lua_State* L, ObjectHolder* self, bool) {
  if (m_Index >= 1) {
    // A missing argument, or one that is not a holder (such as nil), is skipped silently.
    ObjectHolder* holder = lua_gettop(L) >= m_Index ? ToHolder(L, m_Index) : nullptr;
    if (!holder) return;
    // A holder passed for the object it holds keeps its own value: a counted object takes
    // one more reference, and any other object already belongs to the holder.
    for (const auto& [name, base] : holder->cls->GetBases()) {
      // The first base that holds decides the outcome: a counted target returns with ownership
      // untouched, and any other target throws.
      if (!base->Holds()) continue;
      GenericClass* held = base->GetTargetGenericClass(host);
      if (held && held->IsCounted()) return;
      throw ScriptError("argument " + std::to_string(m_Index) + " (" + holder->cls->GetFullName() +
                        ") can't be taken over: it holds its object.");
    }
    // Only what the script owns can change hands; a counted object takes one more reference.
    if (!holder->owned && !holder->counted && holder->object) {
      throw ScriptError("argument " + std::to_string(m_Index) + " (" + holder->cls->GetFullName() +
                        ") can't be taken over: the script does not own it.");
    }
    holder->owned = 0;
  } else if (m_Index == 0 && self) {
    self->owned = 0;
  }
}

int AdoptPolicy::AfterCall(CHost&, lua_State* L, ObjectHolder*, bool, int results) {
  // Only a single result is marked as script-owned; the result count passes through unchanged.
  if (m_Index == -1 && results == 1) {
    if (ObjectHolder* holder = ToHolder(L, -1)) holder->owned = 1;
  }
  return results;
}

}  // namespace corvane::impl

namespace corvane {

// Returns a newly allocated AdoptPolicy whose index follows the meanings described in BeforeCall.
impl::GenericMethodPolicy* MakeAdoptPolicy(int index) { return new impl::AdoptPolicy(index); }

void RaiseError(const std::string& text) { throw impl::ScriptError(text); }

}  // namespace corvane
