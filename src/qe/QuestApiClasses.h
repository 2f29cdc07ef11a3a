#pragma once
// Parts of the "qe" script table, each built in its own unit (private to src/qe).
#include "corvane/Corvane.h"

namespace qe::api {

// CTreeNode, CLevel with its holder, and CQuest.
void AddQuestModelClasses(corvane::LuaNamespace& table);
// CQuest, CScene and its holder.
void AddSceneClasses(corvane::LuaNamespace& table);
// CLuaThreadManager and CEffectsList with their singleton scopes.
void AddServiceClasses(corvane::LuaNamespace& table);

}  // namespace qe::api
