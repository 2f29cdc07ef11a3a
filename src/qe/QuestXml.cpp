#include "qe/QuestXml.h"

#include <cmath>

#include <boost/lexical_cast.hpp>

#include "core/LogLevel.h"
#include "core/SettingsGroup.h"
#include "core/SubSystemLogClient.h"
#include "corvane/Host.h"
#include "lua/ErrorSink.h"
#include "lua/Lua.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace qe {
namespace {

std::string& CurrentQuestFile() {
  static std::string file = "Quest file";
  return file;
}

}  // namespace

CQuestFileScope::CQuestFileScope(const std::wstring& path) : m_Outer(CurrentQuestFile()) {
  CurrentQuestFile() = tarn::platform::WideToUtf8(tarn::platform::ToLogPath(path));
}

CQuestFileScope::~CQuestFileScope() { CurrentQuestFile() = m_Outer; }

const std::string& QuestFileName() { return CurrentQuestFile(); }

int ReadIntAttribute(const tarn::core::CSettingsGroup& element, std::wstring_view name) {
  try {
    return element.GetInt(name);
  } catch (const boost::bad_lexical_cast&) {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S: <%s id=\"%s\">: attribute %s=\"%s\" is no integer, read as 0",
                                   QuestFileName(), element.GetId(), element.GetValue(L"id"), name, element.GetValue(name));
    return 0;
  }
}

namespace {

void LogBadNumber(const tarn::core::CSettingsGroup& element, std::wstring_view name) {
  tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S: <%s id=\"%s\">: attribute %s=\"%s\" is no finite number, ignored",
                                 QuestFileName(), element.GetId(), element.GetValue(L"id"), name, element.GetValue(name));
}

}  // namespace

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

tarn::misc::FloatVector ReadVectorAttribute(const tarn::core::CSettingsGroup& element,
                                            std::wstring_view name,
                                            const tarn::misc::FloatVector& fallback) {
  if (!element.IsValue(name)) return fallback;
  const tarn::misc::FloatVector value = element.GetFloatVector(name);
  if (std::isfinite(value.X) && std::isfinite(value.Y)) return value;
  LogBadNumber(element, name);
  return fallback;
}

void LogLookupMiss(const char* lookup, const std::wstring& what) {
  const std::string position = tarn::lua::ScriptPosition(corvane::GetCallingThread());
  tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S%S%S: %s", position, position.empty() ? "" : ": ",
                                 lookup, what);
}

tarn::lua::CLua* GetLevelLua() { return tarn::lua::CLua::GetLua(L"qe_level"); }

std::string ScriptChunkName(const char* kind, const std::wstring& id, const std::string& attribute) {
  return std::string("=") + kind + " \"" + tarn::platform::WideToUtf8(id) + "\" " + attribute;
}

}  // namespace qe
