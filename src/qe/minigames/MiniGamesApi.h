#pragma once
// Publishing the mini-game widget to a level host under the table "tminigames".
namespace tarn::lua {
class CLua;
}

namespace tminigames {

// Registers CMiniGameWidget, its holder CMiniGameWidgetPtrT and the constant g_MainLua:
// the host registered as "qe_level" at the time of this call (nil when there is none).
void BindMiniGamesApi(tarn::lua::CLua& host);

}  // namespace tminigames
