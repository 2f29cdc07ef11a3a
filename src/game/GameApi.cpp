// The table "game" of the host "main" (options, records, the font viewer and two helpers),
// the global "__QEBindGame", and the level helpers that "__QEBindGame" adds to other hosts.
#include "game/GameApi.h"

#include <string>

#include "bindings/Registration.h"
#include "corvane/Containers.h"
#include "game/FontViewerWindow.h"
#include "game/GameFunctions.h"
#include "game/GameOptions.h"
#include "game/Profile.h"
#include "game/RecordTable.h"
#include "game/WindowEffects.h"
#include "graphics/Renderer.h"
#include "graphics/Texture.h"
#include "gui/BaseWidget.h"
#include "misc/NumberCast.h"

namespace game {
namespace {

using corvane::MakeFunction;
using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::misc::FloatVector;

// Narrow characters are signed bytes to the scripts (code 200 gives -56).
int CharToInt(char c) { return static_cast<signed char>(c); }

corvane::LuaNamespace* MiscTable() {
  auto* misc = corvane::MakeNamespace("misc");
  misc->AddFunction(MakeFunction("CreateGUIDString", &CreateGUIDString));
  return misc;
}

CGameOptions& GameOptionsInstance() { return g_GameOptions::Instance(); }
CRecordTable& RecordTableInstance() { return g_RecordTable::Instance(); }

CustomClass<CGameOptions>* OptionsConstants() {
  auto* cls = new CustomClass<CGameOptions>("CGameOptions");
  cls->Enum("DificultyLevelNoirmal", CGameOptions::DificultyLevelNoirmal);
  cls->Enum("DificultyLevelHard", CGameOptions::DificultyLevelHard);
  return cls;
}

GenericClass* GameOptionsClass() {
  using O = CGameOptions;
  CustomClass<O>* cls = OptionsConstants();
  cls->Method("UpdateLocalSettings", &O::UpdateLocalSettings).Method("Save", &O::Save);
  cls->Method("RestoreOptions", &O::RestoreOptions).Method("RestoreResolution", &O::RestoreResolution);
  cls->Method("ApplyMusicChanges", &O::ApplyMusicChanges).Method("ApplyOptionsChanges", &O::ApplyOptionsChanges);
  cls->Method("GetDificultyLevel", &O::GetDificultyLevel).Method("SetDificultyLevel", &O::SetDificultyLevel);
  cls->Method("GetSoundVolume", &O::GetSoundVolume).Method("SetSoundVolume", &O::SetSoundVolume);
  cls->Method("GetMusicVolume", &O::GetMusicVolume).Method("SetMusicVolume", &O::SetMusicVolume);
  cls->Method("GetVoiceVolume", &O::GetVoiceVolume).Method("SetVoiceVolume", &O::SetVoiceVolume);
  cls->Method("GetBrightness", &O::GetBrightness).Method("SetBrightness", &O::SetBrightness);
  cls->Method("GetScreenMode", &O::GetScreenMode).Method("SetScreenMode", &O::SetScreenMode);
  cls->Method("IsCustomCursors", &O::IsCustomCursors).Method("SetCustomCursors", &O::SetCustomCursors);
  cls->Method("GetFullScreenMode", &O::GetFullScreenMode).Method("SetFullScreenMode", &O::SetFullScreenMode);
  return cls;
}

// The screen mode record has no table: scripts take it from GetScreenMode, change its
// fields and hand it back to SetScreenMode.
GenericClass* ScreenModeClass() {
  auto* cls = new CustomClass<ScreenModeInfo>();
  cls->Member("Width", &ScreenModeInfo::Width).Member("Height", &ScreenModeInfo::Height);
  cls->Member("Bpp32", &ScreenModeInfo::Bpp32).Member("FullScreen", &ScreenModeInfo::FullScreen);
  return cls;
}

GenericClass* RecordInfoClass() {
  auto* cls = new CustomClass<RecordInfo>("RecordInfo");
  cls->Member("Name", &RecordInfo::Name).Member("Score", &RecordInfo::Score);
  return cls;
}

GenericClass* RecordTableClass() {
  using R = CRecordTable;
  auto* cls = new CustomClass<R>("CRecordTable");
  cls->Method("Save", &R::Save).Method("AddRecord", &R::AddRecord);
  cls->Method("GetLastRecordPos", &R::GetLastRecordPos).Method("Clear", &R::Clear);
  cls->Method("GetRecords", &R::GetRecords);
  return cls;
}

corvane::LuaNamespace* RecordTableScope() {
  auto* scope = corvane::MakeNamespace("CRecordTable");
  scope->AddClass(corvane::impl::BindGenericIterator<CRecordTable::RecordsIteratorT>("RecordsIteratorT"));
  return scope;
}

GenericClass* FontViewerClass() {
  auto* cls = new CustomClass<CFontViewerWindow>("CFontViewerWindow");
  cls->Inherits<tarn::gui::CWindow>();
  cls->Constructor<>();
  return cls;
}

corvane::LuaNamespace* Singleton(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

void RegisterMainPart(tarn::lua::CLua& host) {
  auto* table = corvane::MakeNamespace("game");
  table->AddClass(ScreenModeClass());
  table->AddClass(GameOptionsClass());
  table->AddNamespace(Singleton("g_GameOptions", MakeFunction("Instance", &GameOptionsInstance)));
  table->AddClass(RecordInfoClass());
  table->AddClass(RecordTableClass());
  table->AddNamespace(RecordTableScope());
  table->AddNamespace(Singleton("g_RecordTable", MakeFunction("Instance", &RecordTableInstance)));
  table->AddClass(FontViewerClass());
  table->AddClass(corvane::impl::BindIntrusivePtr<CFontViewerWindow>("CFontViewerWindowPtrT"));
  table->AddFunction(MakeFunction("CharToInt", &CharToInt));
  table->AddNamespace(MiscTable());
  host.RegisterNamespace(table);
}

// The level helpers.
int GetDificultyLevel() { return g_GameOptions::Instance().GetDificultyLevel(); }
void SetDificultyLevel(int level) { g_GameOptions::Instance().SetDificultyLevel(level); }
int GetSoundVolume() { return tarn::misc::NumberCast<int>(g_GameOptions::Instance().GetSoundVolume()); }
int GetMusicVolume() { return tarn::misc::NumberCast<int>(g_GameOptions::Instance().GetMusicVolume()); }

void AddEffectToWidget(tarn::gui::CBaseWidget* widget, float time, const FloatVector& fixedPoint,
                       const FloatVector& beginScale, const FloatVector& endScale) {
  if (!widget) return;
  widget->AddEffect(tarn::gui::EffectPtrT(new CSimpleSceneEffect(time, fixedPoint, beginScale, endScale)));
}

void AddRemoveEffectToWidget(tarn::gui::CBaseWidget* widget, float delay) {
  if (!widget) return;
  widget->AddEffect(tarn::gui::EffectPtrT(new CRemoveWidgetEffect(delay)));
}

// Scripts may pass nil for the renderer; there is nothing to draw into then.
void RenderFlashlight(tarn::graphics::CRenderer* renderer, const tarn::graphics::CAnimatedTexture* cover,
                      const tarn::graphics::CAnimatedTexture* spot, float x, float y) {
  if (renderer) RenderFlashlightEffect(*renderer, cover, spot, x, y);
}

void RegisterLevelPart(tarn::lua::CLua& host) {
  auto* table = corvane::MakeNamespace("game");
  table->AddClass(OptionsConstants());
  table->AddFunction(MakeFunction("GetDificultyLevel", &GetDificultyLevel));
  table->AddFunction(MakeFunction("SetDificultyLevel", &SetDificultyLevel));
  table->AddFunction(MakeFunction("GetSoundVolume", &GetSoundVolume));
  table->AddFunction(MakeFunction("GetMusicVolume", &GetMusicVolume));
  table->AddFunction(MakeFunction("AddEffectToWidget", &AddEffectToWidget));
  table->AddFunction(MakeFunction("AddRemoveEffectToWidget", &AddRemoveEffectToWidget));
  auto* misc = corvane::MakeNamespace("misc");
  misc->AddFunction(MakeFunction("RenderFlashlightEffect", &RenderFlashlight));
  table->AddNamespace(misc);
  host.RegisterNamespace(table);
}

}  // namespace

void BindGameToHost(tarn::lua::CLua& host) {
  if (host.FirstPublication("game.classes")) BindGameClassesApi(host);
  if (host.FirstPublication("game.level")) RegisterLevelPart(host);
}

void BindGameApi(tarn::lua::CLua& host) {
  if (!host.FirstPublication("game.main")) return;
  auto* globals = corvane::MakeNamespace();
  globals->AddFunction(MakeFunction("__QEBindGame", &BindGameToHost));
  host.RegisterNamespace(globals);
  if (host.FirstPublication("game.classes")) BindGameClassesApi(host);
  RegisterMainPart(host);
}

}  // namespace game
