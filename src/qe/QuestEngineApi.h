#pragma once
// Publishing the quest engine to a Lua host under the top-level table "qe", and the level
// start that prepares a level host.
#include <string>

namespace tarn::core {
class CSettings;
}
namespace tarn::gui {
class CWindow;
}
namespace tarn::lua {
class CLua;
}

namespace qe {

class CLevel;

void BindQuestEngineApi(tarn::lua::CLua& host);

// What a level host gets: the engine's API, the quest engine's and the mini-games'.
void BindLevelHostApis(tarn::lua::CLua& host);

// Defines the level host's global function __g_InitScript with initScript as its body,
// without calling it.
void DefineInitScript(tarn::lua::CLua& host, const std::string& initScript);

// BindLevelHostApis, then DefineInitScript, loads "scripts/game_engine/quest.lua" and returns
// quest.StartLevel(window, level, first, settings, second, third, flag) as an int (0 when that
// call fails).
int StartLevel(tarn::lua::CLua& host, tarn::gui::CWindow* window, CLevel* level, const std::wstring& first,
               const tarn::core::CSettings* settings, const std::string& initScript, const std::wstring& second,
               const std::wstring& third, bool flag);

// quest.OnClose() in host; false when the call fails.
bool OnClose(tarn::lua::CLua& host);

// The texts of the script functions StringFormat and ReplaceDollarByS.
std::wstring StringFormat(const std::wstring& format, const std::wstring& text);
std::wstring StringFormat(const std::wstring& format, int a, int b);
std::wstring ReplaceDollarByS(std::wstring text);

}  // namespace qe
