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
#include "game/RemoveWidgetEffect.h"
#include "game/SimpleSceneEffect.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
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

// Builds the main host's sub-table game.misc holding only CreateGUIDString; RegisterLevelPart
// builds its own game.misc with RenderFlashlightEffect instead, so the two hosts find different
// functions under the same name.
corvane::LuaNamespace* MiscTable() {
  auto* misc = corvane::MakeNamespace("misc");
  misc->AddFunction(MakeFunction("CreateGUIDString", &CreateGUIDString));
  return misc;
}

// These are plain functions over the singletons, so they bind as game.g_GameOptions.Instance() and
// game.g_RecordTable.Instance(). Each call hands scripts the reference that Instance() returns.
CGameOptions& GameOptionsInstance() { return g_GameOptions::Instance(); }
CRecordTable& RecordTableInstance() { return g_RecordTable::Instance(); }

// In each Doc table, the entry with the empty key describes the class or table itself. Every other
// key lists one or more members, separated by blanks, that share the text beside it.
const corvane::Doc kOptionsConstantsDocs[] = {
    {"",
     "the player's options: one set per profile kept in options.xml, and a working copy that the option screens "
     "change, apply, keep or drop (level hosts get only its constants)"},
    {"DificultyLevelNoirmal DificultyLevelHard", "a difficulty level: normal or hard"},
};

// Returns a new class named CGameOptions that carries only the two difficulty constants. Level
// hosts register it as it is, while GameOptionsClass takes a fresh one and adds the methods. Each
// call allocates its own class object, so the two hosts never share one.
CustomClass<CGameOptions>* OptionsConstants() {
  auto* cls = new CustomClass<CGameOptions>("CGameOptions");
  cls->Document(corvane::Docs(kOptionsConstantsDocs));
  cls->Enum("DificultyLevelNoirmal", CGameOptions::DificultyLevelNoirmal);
  cls->Enum("DificultyLevelHard", CGameOptions::DificultyLevelHard);
  return cls;
}

const corvane::Doc kGameOptionsDocs[] = {
    {"UpdateLocalSettings", "keeps the working options as the current profile's"},
    {"Save", "writes options.xml; false when it could not be written"},
    {"RestoreOptions",
     "drops the changes: back to the options and screen mode the profile had, the screen mode and the drawn cursors "
     "applied (the volumes are heard again only after ApplyMusicChanges)"},
    {"RestoreResolution", "back to the screen mode the profile had, applied"},
    {"ApplyMusicChanges", "sets the volumes of the sound groups \"music\", \"sound\" and \"voice\" from the options"},
    {"ApplyOptionsChanges", "applies the screen mode and the drawn cursors; true when the screen mode is in effect"},
    {"GetDificultyLevel SetDificultyLevel", "the difficulty level (DificultyLevel...)"},
    {"GetSoundVolume SetSoundVolume GetMusicVolume SetMusicVolume GetVoiceVolume SetVoiceVolume",
     "a volume of the options, 0 to 100 (ApplyMusicChanges applies them)"},
    {"GetBrightness SetBrightness", "the brightness of the options"},
    {"GetScreenMode", "a copy of the screen mode of the options (width, height, 32-bit colour, full screen)"},
    {"SetScreenMode", "the screen mode of the options (ApplyOptionsChanges applies it); true"},
    {"IsCustomCursors SetCustomCursors", "whether the cursors are pictures drawn by the game"},
    {"GetFullScreenMode SetFullScreenMode", "whether the screen mode is full screen"},
};

// Starts from the constants-only class, so the main host's CGameOptions holds the difficulty
// constants and the methods under one name. Method returns something that Method can be called on
// again, which lets a getter and its setter share a line.
GenericClass* GameOptionsClass() {
  using O = CGameOptions;
  CustomClass<O>* cls = OptionsConstants();
  cls->Document(corvane::Docs(kGameOptionsDocs));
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

const corvane::Doc kScreenModeDocs[] = {
    {"", "a screen mode of the options, as GetScreenMode gives it and SetScreenMode takes it"},
    {"Width Height", "the window's size in pixels"},
    {"Bpp32", "true for 32 bits a pixel"},
    {"FullScreen", "true for full screen"},
};

// The screen mode record has no table: scripts take it from GetScreenMode, change its
// fields and hand it back to SetScreenMode.
GenericClass* ScreenModeClass() {
  auto* cls = new CustomClass<ScreenModeInfo>();
  cls->Document(corvane::Docs(kScreenModeDocs));
  // The fields are bound directly. A script that sets Width on the record from GetScreenMode
  // changes only that copy; nothing reaches the options until the record goes back through
  // SetScreenMode and ApplyOptionsChanges.
  cls->Member("Width", &ScreenModeInfo::Width).Member("Height", &ScreenModeInfo::Height);
  cls->Member("Bpp32", &ScreenModeInfo::Bpp32).Member("FullScreen", &ScreenModeInfo::FullScreen);
  return cls;
}

const corvane::Doc kRecordInfoDocs[] = {
    {"", "a row of the high-score table (it reads as gone once the table changes)"},
    {"Name", "the player's name"},
    {"Score", "the score"},
};

// A row is bound as two plain fields and no methods. Per the docs above, a row reads as gone once
// AddRecord or Clear changes the table.
GenericClass* RecordInfoClass() {
  auto* cls = new CustomClass<RecordInfo>("RecordInfo");
  cls->Document(corvane::Docs(kRecordInfoDocs));
  cls->Member("Name", &RecordInfo::Name).Member("Score", &RecordInfo::Score);
  return cls;
}

const corvane::Doc kRecordTableDocs[] = {
    {"", "the high-score table, highest first, kept in records.xml"},
    {"Save", "writes records.xml; false when it could not be written"},
    {"AddRecord",
     "(profile, score): enters a score for the profile's game; its 1-based position, -1 when nothing was entered"},
    {"GetLastRecordPos", "the position of the last record entered, -1 for none"},
    {"Clear", "ten rows of the default player name with score 0; no last record (-1)"},
    {"GetRecords", "an iterator over the rows"},
    {"RecordsIteratorT", "walks the rows of the table; Get gives a RecordInfo"},
};

// Binds only the table's methods. The iterator type that GetRecords returns is bound by
// RecordTableScope inside a namespace of the same name, so scripts see it as
// CRecordTable.RecordsIteratorT.
GenericClass* RecordTableClass() {
  using R = CRecordTable;
  auto* cls = new CustomClass<R>("CRecordTable");
  cls->Document(corvane::Docs(kRecordTableDocs));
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

const corvane::Doc kFontViewerDocs[] = {
    {"",
     "a tool window that previews the game's fonts; load it from a GUI template with a combo box \"combobox_fonts\" "
     "and an edit field \"edit_text\""},
    {"()", "(): an empty window; it switches file watching on for the rest of the run, so that fonts edited meanwhile "
           "are shown again"},
};

// Inherits makes the window's base methods usable on this class too. Only the default constructor
// is bound, so scripts cannot hand in a watcher of their own; the docs say that constructor
// switches file watching on for the rest of the run.
GenericClass* FontViewerClass() {
  auto* cls = new CustomClass<CFontViewerWindow>("CFontViewerWindow");
  cls->Document(corvane::Docs(kFontViewerDocs));
  cls->Inherits<tarn::gui::CWindow>();
  cls->Constructor<>();
  return cls;
}

// Wraps one function in a namespace so that it is called as name.Instance(). It lives in an
// unnamed namespace, so the identical helper in the classes file is a separate function and the
// two do not clash at link time.
corvane::LuaNamespace* Singleton(const char* name, corvane::impl::Callable* instance) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(instance);
  return scope;
}

// Both hosts' doc tables use this text, so game.misc is described alike in both, although each
// holds different functions.
constexpr const char* kGameMiscDoc = "the game's helpers";

const corvane::Doc kMainPartDocs[] = {
    {"g_GameOptions", "the options"},
    {"g_GameOptions.Instance", "the game's options"},
    {"g_RecordTable", "the high scores"},
    {"g_RecordTable.Instance", "the game's high-score table"},
    {"CFontViewerWindowPtrT", "holder of a font viewer window"},
    {"CharToInt", "the byte value of a one-character string as a signed number (code 200 gives -56)"},
    {"misc", kGameMiscDoc},
    {"misc.CreateGUIDString", "a new GUID as lower-case hexadecimal without separators (11 to 32 characters)"},
};

// Builds the main host's own part of game: the screen mode record, options, records with their
// iterator, the font viewer and its holder, CharToInt and misc. BindGameApi calls it after
// BindGameClassesApi, which registers its own namespace, also named game.
void RegisterMainPart(tarn::lua::CLua& host) {
  auto* table = corvane::MakeNamespace("game");
  table->Document(corvane::Docs(kMainPartDocs));
  table->AddClass(ScreenModeClass());
  table->AddClass(GameOptionsClass());
  table->AddNamespace(Singleton("g_GameOptions", MakeFunction("Instance", &GameOptionsInstance)));
  table->AddClass(RecordInfoClass());
  table->AddClass(RecordTableClass());
  table->AddNamespace(RecordTableScope());
  table->AddNamespace(Singleton("g_RecordTable", MakeFunction("Instance", &RecordTableInstance)));
  table->AddClass(FontViewerClass());
  table->AddClass(corvane::impl::BindIntrusivePtr<CFontViewerWindow>("CFontViewerWindowPtrT"));
  // Going through signed char gives the same result whether plain char is signed or unsigned on
  // the platform: byte 200 gives -56 either way.
  table->AddFunction(MakeFunction("CharToInt", &CharToInt));
  table->AddNamespace(MiscTable());
  host.RegisterNamespace(table);
}

// The level helpers.
int GetDificultyLevel() { return g_GameOptions::Instance().GetDificultyLevel(); }
// Writes the same options object that the main host's game.g_GameOptions.Instance() returns, so a
// level's change shows there too.
void SetDificultyLevel(int level) { g_GameOptions::Instance().SetDificultyLevel(level); }
// NumberCast turns the options' volume into an int for level scripts; the docs below describe this
// as cutting it to a whole number.
int GetSoundVolume() { return tarn::misc::NumberCast<int>(g_GameOptions::Instance().GetSoundVolume()); }
int GetMusicVolume() { return tarn::misc::NumberCast<int>(g_GameOptions::Instance().GetMusicVolume()); }

// A null widget returns before anything is allocated. Otherwise the effect is wrapped in
// EffectPtrT at once and given to the widget. Per the docs, it scales the widget from beginScale
// to endScale about fixedPoint over the given time.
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
  // Null cover or spot pictures are passed on; per the docs below, the effect then logs and draws
  // nothing.
  if (renderer) RenderFlashlightEffect(*renderer, cover, spot, x, y);
}

const corvane::Doc kLevelPartDocs[] = {
    {"GetDificultyLevel SetDificultyLevel", "the difficulty level of the game's options (DificultyLevel...)"},
    {"GetSoundVolume GetMusicVolume", "the sound or music volume of the game's options, cut to a whole number"},
    {"AddEffectToWidget",
     "(widget, time, fixed point, start scale, end scale): scales the widget about the point over the time (a scene "
     "effect); nothing for nil"},
    {"AddRemoveEffectToWidget",
     "(widget, delay): removes the widget once the delay in milliseconds has passed; nothing for nil"},
    {"misc", kGameMiscDoc},
    {"misc.RenderFlashlightEffect",
     "(renderer, cover, spot, x, y): draws the cover picture with its alpha multiplied by the spot picture's alpha, "
     "the spot centred on (x, y); nothing (logged) when a picture is missing"},
};

// Level hosts get the constants-only CGameOptions and free functions over the shared options, not
// the options object, so their scripts cannot save, restore or apply options. RenderFlashlight is
// bound under the effect's own name, RenderFlashlightEffect, and adds the nil-renderer check.
void RegisterLevelPart(tarn::lua::CLua& host) {
  auto* table = corvane::MakeNamespace("game");
  table->Document(corvane::Docs(kLevelPartDocs));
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

const corvane::Doc kGlobalDocs[] = {
    {"__QEBindGame",
     "(host): gives another host (a level's) the game's classes and the level helpers of the table \"game\"; "
     "never the host \"main\" itself, whose game.CGameOptions would then keep only its constants"},
};

}  // namespace

// Each part is guarded by its own publication key, so calling __QEBindGame a second time on a host
// adds nothing. On the host main, game.classes is already published and is skipped. game.level is
// not, so RegisterLevelPart would run there and, per the docs above, leave game.CGameOptions with
// only its constants.
void BindGameToHost(tarn::lua::CLua& host) {
  if (host.FirstPublication("game.classes")) BindGameClassesApi(host);
  if (host.FirstPublication("game.level")) RegisterLevelPart(host);
}

// The game.main key makes any repeat call return at once. __QEBindGame goes first, into a nameless
// namespace. The classes part uses the same key that BindGameToHost checks, so a later
// __QEBindGame on this host skips it. The main part comes last.
void BindGameApi(tarn::lua::CLua& host) {
  if (!host.FirstPublication("game.main")) return;
  auto* globals = corvane::MakeNamespace();
  globals->Document(corvane::Docs(kGlobalDocs));
  globals->AddFunction(MakeFunction("__QEBindGame", &BindGameToHost));
  host.RegisterNamespace(globals);
  if (host.FirstPublication("game.classes")) BindGameClassesApi(host);
  RegisterMainPart(host);
}

}  // namespace game
