#pragma once
// Publishing the game to Lua hosts in the table "game". The host "main" gets everything and
// the global function "__QEBindGame"; a script hands any other host (a level's) to
// "__QEBindGame" to give it the game's classes and the few functions levels use.
namespace tarn::lua {
class CLua;
}
namespace corvane {
class LuaNamespace;
}

namespace game {

// For the host "main", after the engine's API and before the quest engine's: the global
// "__QEBindGame", the classes every game host gets, then the main host's own part.
void BindGameApi(tarn::lua::CLua& host);

// The part of "game" every game host gets: quest, profiles, achievements and two helpers.
void BindGameClassesApi(tarn::lua::CLua& host);

// What "__QEBindGame" does for the host passed in: the classes, then the level helpers.
void BindGameToHost(tarn::lua::CLua& host);

}  // namespace game
