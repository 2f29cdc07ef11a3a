#pragma once
// Helpers shared by the loaders and savers of the quest description file and by the
// quest model's containers.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "misc/Vector.h"

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::lua {
class CLua;
}
struct lua_State;

namespace qe {

class CBaseSceneObject;

// Names, while it lives, the quest file whose levels are being loaded (main thread), for
// the log lines of the loaders.
class CQuestFileScope {
 public:
  explicit CQuestFileScope(const std::wstring& path);
  ~CQuestFileScope();
  CQuestFileScope(const CQuestFileScope&) = delete;
  CQuestFileScope& operator=(const CQuestFileScope&) = delete;

 private:
  std::string m_Outer;
};
// The quest file being loaded, with slashes; "Quest file" when the levels come from no file.
const std::string& QuestFileName();

// The integer attribute, 0 when missing or empty; text that is no decimal number is
// logged and read as 0 instead of failing the whole load.
int ReadIntAttribute(const tarn::core::CSettingsGroup& element, std::wstring_view name);

// The number attribute when present and a finite number; otherwise (logged when the
// text is bad) fallback.
float ReadFloatAttribute(const tarn::core::CSettingsGroup& element, std::wstring_view name,
                         float fallback);
// The vector attribute ("%f %f") when present and finite; otherwise (logged when the
// text is bad) fallback.
tarn::misc::FloatVector ReadVectorAttribute(const tarn::core::CSettingsGroup& element,
                                            std::wstring_view name,
                                            const tarn::misc::FloatVector& fallback);

// The loaders read the first element named `name` below `element` (at any depth) and the
// elements beside it after it. Logs each other element of that name below `element`, which is
// left out (one inside a wrapper, or beside a wrapper holding the first), naming it by its
// attribute `key`: `properties/quest.xml: group "lamp": <object id="on"> is not beside the
// first <object> below it; it is left out`. owner names the reader: `group "lamp"`.
void LogElementsLeftOut(const tarn::core::CSettingsGroup& element, const tarn::core::CSettingsGroup& first,
                        std::wstring_view name, std::wstring_view key, const std::wstring& owner);

// Logs that a lookup a script made found nothing, after the calling script's line, since the
// script goes on with nil and fails further on where the id is no longer known:
// `scripts/main.lua:12: GetLevelById: properties/quest.xml has no level "x"`.
void LogLookupMiss(const char* lookup, const std::wstring& what, const std::wstring& id);

// The syntax error of a script of the quest file (an object's s1, a level's s2, a scene's script)
// compiled on its own, in its own lines and words, named by chunkName; empty when it compiles.
// The engine runs such a script inside a function it wraps around it, whose error would name
// the wrapper's last line and words; L is any Lua state to compile in (nothing runs).
std::string AttributeScriptError(lua_State* L, const std::string& script, const std::string& chunkName);
// Reports the syntax error of the script through the host and gives true, or gives false.
bool ReportAttributeScriptError(tarn::lua::CLua& host, const std::string& script, const std::string& chunkName);

// What refers to the strings of an object's hint, for the string table's log line:
// `properties/quest.xml: object "ball" hint`.
std::wstring HintReference(const std::string& file, const CBaseSceneObject& object);

// What an object of the quest file is, in the words of its messages: "group", "area" or "object".
const char* ObjectKind(const CBaseSceneObject& object);

// The Lua host of the running level ("qe_level"), or null when there is none.
tarn::lua::CLua* GetLevelLua();
// The name under which the level host compiles a script of the quest file, so that its errors
// say whose it is: kind "object", id "key", attribute "s1" give `object "key" s1:LINE: ...`.
std::string ScriptChunkName(const char* kind, const std::wstring& id, const std::string& attribute);

// Inserts item right after the first entry that is after; appends when after is null
// or not in the list.
template <class T, class After>
void InsertAfter(std::vector<boost::intrusive_ptr<T>>& list, boost::intrusive_ptr<T> item,
                 const After* after) {
  auto it = after ? std::find_if(list.begin(), list.end(),
                                 [after](const boost::intrusive_ptr<T>& e) { return e.get() == after; })
                  : list.end();
  if (it != list.end()) ++it;
  list.insert(it, std::move(item));
}

// Removes every entry holding that element.
template <class T, class U>
void RemoveAll(std::vector<boost::intrusive_ptr<T>>& list, const U& element) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&element](const boost::intrusive_ptr<T>& e) { return e.get() == &element; }),
             list.end());
}

}  // namespace qe
