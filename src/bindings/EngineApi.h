#pragma once
// Publishing the engine to a Lua host: the root table "tarn" with its sub-tables, the
// table "std" and the global text functions. Each host owns its own class registry, so
// every host needs its own registration, done once.
namespace tarn::lua {
class CLua;
}

namespace tarn::bindings {

// Registers, in this order: core, graphics, misc (with std and the global functions),
// lua, gui, sound.
void BindEngineApi(lua::CLua& host);

void BindCoreApi(lua::CLua& host);
void BindGraphicsApi(lua::CLua& host);
// Runs BindStdApi first.
void BindMiscApi(lua::CLua& host);
void BindStdApi(lua::CLua& host);
void BindLuaApi(lua::CLua& host);
void BindGuiApi(lua::CLua& host);
void BindSoundApi(lua::CLua& host);

}  // namespace tarn::bindings
