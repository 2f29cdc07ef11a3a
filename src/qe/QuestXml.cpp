/*
 * Reads attributes of quest-file elements leniently: a bad number becomes a log warning plus a
 * fallback value instead of a failed load. The same helpers log elements the loaders leave out,
 * script lookups that find nothing, and script syntax errors. Every warning starts with the
 * current quest file name. That name lives in a function-local static, and a CQuestFileScope sets
 * it for its lifetime; scopes nest by saving the outer name and putting it back. The script
 * helpers compile a script in a Lua state without running it and pop whatever the compile leaves
 * on the stack, and ScriptChunkName builds the name those errors carry.
 */
#include "qe/QuestXml.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include <boost/lexical_cast.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/SettingsGroup.h"
#include "corvane/Host.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/ErrorSink.h"
#include "lua/Lua.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "qe/Area.h"
#include "qe/BaseSceneObject.h"

namespace qe {
namespace {

// A function-local static, so the default name is already set when the first caller reads it,
// whatever order static objects are initialised in. QuestFileName hands out a reference to this
// same string.
std::string& CurrentQuestFile() {
  static std::string file = "Quest file";
  return file;
}

}  // namespace

// The current name is copied into m_Outer before it is replaced, so scopes can nest. With an outer
// scope on a.xml and an inner one on b.xml, the name reads b.xml inside and a.xml again once the
// inner scope ends. The path goes through ToLogPath and is then stored as UTF-8.
CQuestFileScope::CQuestFileScope(const std::wstring& path) : m_Outer(CurrentQuestFile()) {
  CurrentQuestFile() = tarn::platform::WideToUtf8(tarn::platform::ToLogPath(path));
}

// Puts back whatever name was current when this scope was built, which may be the "Quest file"
// default.
CQuestFileScope::~CQuestFileScope() { CurrentQuestFile() = m_Outer; }

const std::string& QuestFileName() { return CurrentQuestFile(); }

// Only boost::bad_lexical_cast is caught, so any other exception from GetInt still reaches the
// caller. The warning names the file, the element's tag and id, the attribute and its raw text.
int ReadIntAttribute(const tarn::core::CSettingsGroup& element, std::wstring_view name) {
  try {
    return element.GetInt(name);
  } catch (const boost::bad_lexical_cast&) {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S: <%s id=\"%s\">: attribute %s=\"%s\" is no integer, read as 0",
                                   QuestFileName(), element.GetId(), element.GetValue(L"id"), name, element.GetValue(name));
    return 0;
  }
}

// Walks every descendant depth-first and recurses into each child, including matching ones, so
// elements nested at any depth are checked. A match is reported only when its parent differs from
// first's parent, so first and the elements beside it are never logged. For example, with
// <wrap><object id="a"/></wrap><object id="b"/> and first being "a", "b" sits under another parent
// and is logged.
void LogElementsLeftOut(const tarn::core::CSettingsGroup& element, const tarn::core::CSettingsGroup& first,
                        std::wstring_view name, std::wstring_view key, const std::wstring& owner) {
  for (const auto* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() == name && child->GetParent() != first.GetParent())
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                     L"%S: %s: <%s %s=\"%s\"> is not beside the first <%s> below it; it is left out",
                                     QuestFileName(), owner, name, key, child->GetValue(key), name);
    LogElementsLeftOut(*child, first, name, key, owner);
  }
}

namespace {

// Shared by the float and vector readers, for text that is present but unusable.
void LogBadNumber(const tarn::core::CSettingsGroup& element, std::wstring_view name) {
  tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S: <%s id=\"%s\">: attribute %s=\"%s\" is no finite number, ignored",
                                 QuestFileName(), element.GetId(), element.GetValue(L"id"), name, element.GetValue(name));
}

}  // namespace

// A missing attribute gives the fallback silently. Text that GetFloat rejects, and a value it
// reads as infinite or NaN, both fall through to the warning and then give the fallback.
float ReadFloatAttribute(const tarn::core::CSettingsGroup& element, std::wstring_view name,
                         float fallback) {
  if (!element.IsValue(name)) return fallback;
  try {
    const float value = element.GetFloat(name);
    if (std::isfinite(value)) return value;
  } catch (const boost::bad_lexical_cast&) {
  }
  LogBadNumber(element, name);
  return fallback;
}

namespace {

// How many numbers separated by blanks the text holds; -1 when it is something else ("300,420"
// reads as 300 0).
int CountNumbers(const std::wstring& text) {
  // Each pass skips blanks and ends with the count at the terminator; otherwise wcstof must
  // consume at least one character. So "1 2 3" gives 3 and an empty or all-blank text gives 0.
  const wchar_t* at = text.c_str();
  for (int count = 0;; ++count) {
    while (std::iswspace(*at)) ++at;
    if (!*at) return count;
    wchar_t* end = nullptr;
    std::wcstof(at, &end);
    // Nothing could be parsed at this point. In "300,420" the first number is read and the comma
    // then stops wcstof, giving -1.
    if (end == at) return -1;
    at = end;
  }
}

}  // namespace

// Only a non-finite X or Y makes this return the fallback. Malformed or miscounted text is logged
// but the parsed value is still returned: "5" counts 1 and warns, and the vector read from it is
// used anyway.
tarn::misc::FloatVector ReadVectorAttribute(const tarn::core::CSettingsGroup& element,
                                            std::wstring_view name,
                                            const tarn::misc::FloatVector& fallback) {
  if (!element.IsValue(name)) return fallback;
  const tarn::misc::FloatVector value = element.GetFloatVector(name);
  if (!std::isfinite(value.X) || !std::isfinite(value.Y)) {
    LogBadNumber(element, name);
    return fallback;
  }
  // The text is counted only after the finiteness check, so a rejected value is logged once, by
  // LogBadNumber.
  const int count = CountNumbers(element.GetValue(name));
  if (count < 0)
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                   L"%S: <%s id=\"%s\">: attribute %s=\"%s\" is not numbers separated by blanks, read "
                                   L"as %g %g",
                                   QuestFileName(), element.GetId(), element.GetValue(L"id"), name,
                                   element.GetValue(name), value.X, value.Y);
  else if (count != 2)
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                   L"%S: <%s id=\"%s\">: attribute %s=\"%s\" is not two numbers, read as %g %g",
                                   QuestFileName(), element.GetId(), element.GetValue(L"id"), name,
                                   element.GetValue(name), value.X, value.Y);
  return value;
}

// The lookup name and what are joined with ": " and converted to UTF-8 together with the id before
// they go to ReportLookupMiss.
void LogLookupMiss(const char* lookup, const std::wstring& what, const std::wstring& id) {
  tarn::lua::ReportLookupMiss(tarn::core::GetLog(), tarn::core::LogLevel::Warning,
                              std::string(lookup) + ": " + tarn::platform::WideToUtf8(what),
                              tarn::platform::WideToUtf8(id));
}

// luaL_loadbuffer compiles without running. On success it pushes the compiled function, and on
// failure it pushes the error value. Either way exactly one value is popped, so L's stack ends as
// it started.
std::string AttributeScriptError(lua_State* L, const std::string& script, const std::string& chunkName) {
  if (luaL_loadbuffer(L, script.data(), script.size(), chunkName.c_str()) == 0) {
    lua_pop(L, 1);
    return std::string();
  }
  // The message is copied into a std::string before the pop, because the Lua string may be
  // collected once it leaves the stack. lua_isstring is also true for numbers, which lua_tostring
  // converts.
  std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
  lua_pop(L, 1);
  return error;
}

// An empty error means the script compiled; only a non-empty one is passed to the host's
// ReportRaised.
bool ReportAttributeScriptError(tarn::lua::CLua& host, const std::string& script, const std::string& chunkName) {
  const std::string error = AttributeScriptError(host.GetState(), script, chunkName);
  if (error.empty()) return false;
  host.ReportRaised(error);
  return true;
}

// Both parts are converted from UTF-8 and the id is put in quotes; ObjectKind supplies the word
// for the object's kind.
std::wstring HintReference(const std::string& file, const CBaseSceneObject& object) {
  return tarn::platform::Utf8ToWide(file) + L": " + tarn::platform::Utf8ToWide(ObjectKind(object)) + L" \"" +
         object.GetId() + L"\" hint";
}

// The group type is tested before the CArea cast, so a group always reads as "group". Only what is
// neither a group nor a CArea reads as "object".
const char* ObjectKind(const CBaseSceneObject& object) {
  if (object.GetType() == CBaseSceneObject::GroupType) return "group";
  return dynamic_cast<const CArea*>(&object) ? "area" : "object";
}

// The host is found by its registered name, so this returns null whenever no host of that name
// exists.
tarn::lua::CLua* GetLevelLua() { return tarn::lua::CLua::GetLua(L"qe_level"); }

// Lua prints a chunk name that begins with "=" as it stands instead of quoting it as source. So
// kind "level", id "intro" and attribute "s2" give "=level \"intro\" s2", and errors read `level
// "intro" s2:3: ...`.
std::string ScriptChunkName(const char* kind, const std::wstring& id, const std::string& attribute) {
  return std::string("=") + kind + " \"" + tarn::platform::WideToUtf8(id) + "\" " + attribute;
}

}  // namespace qe
