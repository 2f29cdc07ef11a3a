// The small classes of "gui": insets, the cursor manager and the effect base.
#include "bindings/GuiClasses.h"
#include "bindings/Registration.h"
#include "graphics/AnimatedTexture.h"
#include "gui/BaseWidget.h"
#include "gui/Cursor.h"
#include "gui/Effect.h"
#include "gui/Insets.h"

// The cursor manager is the process's single instance; no script value deletes it.
template <>
void corvane::impl::DeleteObject<tarn::gui::CCursor>(void*) {}

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using gui::CCursor;
using gui::CEffect;

// Scripts give the margins as left, top, right, bottom.
template <class T>
gui::Insets<T>* MakeInsets(T left, T top, T right, T bottom) {
  // Allocates the insets with new and passes the four margins through in the script's left, top,
  // right, bottom order.
  return new gui::Insets<T>(left, top, right, bottom);
}

// One help table shared by FloatInsets and IntInsets.
const corvane::Doc kInsetsDocs[] = {
    {"", "margins on the four sides of a widget (FloatInsets: numbers with fractions, IntInsets: whole numbers)"},
    {"()", "(): all 0; (left, top, right, bottom)"},
    {"Left Right Top Bottom", "a margin"},
};

// Builds an insets class for element type T; AddSupportClasses makes it for float and for int.
template <class T>
GenericClass* InsetsClass(const char* name) {
  using I = gui::Insets<T>;
  auto* cls = new ScriptClass<I>(name);
  cls->Document(corvane::Docs(kInsetsDocs));
  // The template keyword is needed because cls's type depends on T; the empty constructor gives
  // all-zero margins, and the factory covers the four-argument form.
  cls->template Constructor<>();
  cls->Factory(&MakeInsets<T>);
  // The four fields are bound directly as members, not through getters and setters.
  cls->Member("Left", &I::Left).Member("Right", &I::Right);
  cls->Member("Top", &I::Top).Member("Bottom", &I::Bottom);
  return cls;
}

// The script passes a const texture and the cursor setter takes a non-const pointer, so const is
// cast away; a null texture goes through unchanged as null.
void SetCustomCursor(CCursor& cursor, const graphics::CAnimatedTexture* texture) {
  cursor.SetCustomCursor(const_cast<graphics::CAnimatedTexture*>(texture));
}
// Returns the process's one cursor by reference; the DeleteObject specialization above keeps a
// script's handle to it from deleting it.
CCursor& CursorInstance() { return CCursor::Instance(); }

// Help text for the cursor; SetCursor lasts only until the next mouse move, since the GUI puts
// back the arrow first.
const corvane::Doc kCursorDocs[] = {
    {"", "the mouse cursor: a system cursor of a kind, or with custom cursors on, a picture drawn at the pointer"},
    {"CursorPointer CursorHand CursorText CursorHourglass CursorCustom CursorNone",
     "a cursor kind: arrow, hand, text beam, hourglass, the custom picture, or none"},
    {"SetCursor GetCursor", "the kind of cursor shown now (the GUI puts back the arrow before each mouse move)"},
    {"SetCustomCursor", "the picture of the kind CursorCustom, nil for none"},
    {"IsCustomCursorsEnabled EnableCustomCursors",
     "whether cursors are pictures drawn by the game rather than the system's"},
    {"GetPosition", "the pointer's position in the game area"},
};

// Builds the cursor class with no constructor; scripts get the instance from g_Cursor.Instance.
GenericClass* CursorClass() {
  auto* cls = new CustomClass<CCursor>("CCursor");
  cls->Document(corvane::Docs(kCursorDocs));
  cls->Enum("CursorPointer", CCursor::CursorPointer).Enum("CursorHand", CCursor::CursorHand);
  cls->Enum("CursorText", CCursor::CursorText).Enum("CursorHourglass", CCursor::CursorHourglass);
  cls->Enum("CursorCustom", CCursor::CursorCustom).Enum("CursorNone", CCursor::CursorNone);
  cls->Method("SetCursor", &CCursor::SetCursor);
  // SetCustomCursor uses the const-casting wrapper above; the other methods are member pointers.
  cls->Method("SetCustomCursor", &SetCustomCursor);
  cls->Method("GetCursor", &CCursor::GetCursor);
  cls->Method("IsCustomCursorsEnabled", &CCursor::IsCustomCursorsEnabled);
  cls->Method("EnableCustomCursors", &CCursor::EnableCustomCursors);
  cls->Method("GetPosition", &CCursor::GetPosition);
  return cls;
}

// Help text for the effect base; a dead effect is dropped by its widget at the next update, so
// SetDead ends an effect.
const corvane::Doc kEffectDocs[] = {
    {"", "a behaviour attached to a widget for a while (a fade, a move); it is dropped once dead"},
    {"()", "(): an effect that does nothing"},
    {"InitWidget", "called once when the effect is added to a widget"},
    {"UpdateWidget", "called at every update of the widget while the effect lives"},
    {"SetDead IsDead", "whether the effect has ended; the widget drops a dead effect at its next update"},
};

// Builds the base effect class; the default constructor gives an effect that does nothing, and the
// move and colour effects declare it as their base.
GenericClass* EffectClass() {
  auto* cls = new CustomClass<CEffect>("CEffect");
  cls->Document(corvane::Docs(kEffectDocs));
  cls->Constructor<>();
  cls->Method("InitWidget", &CEffect::InitWidget).Method("UpdateWidget", &CEffect::UpdateWidget);
  cls->Method("SetDead", &CEffect::SetDead).Method("IsDead", &CEffect::IsDead);
  return cls;
}

const corvane::Doc kCursorScopeDocs[] = {
    {"", "the mouse cursor"},
    {"Instance", "the process's mouse cursor"},
};

}  // namespace

// Registers the insets, the cursor with its g_Cursor namespace, and the effect base with its
// Holder into the gui table.
void AddSupportClasses(corvane::LuaNamespace& table) {
  table.AddClass(InsetsClass<float>("FloatInsets"));
  table.AddClass(InsetsClass<int>("IntInsets"));
  table.AddClass(CursorClass());
  // The g_Cursor namespace holds a single Instance function returning the cursor from
  // CursorInstance.
  auto* singleton = corvane::MakeNamespace("g_Cursor");
  singleton->Document(corvane::Docs(kCursorScopeDocs));
  singleton->AddFunction(corvane::MakeFunction("Instance", &CursorInstance));
  table.AddNamespace(singleton);
  table.AddClass(EffectClass());
  table.AddClass(Holder<CEffect>("CEffect"));
}

}  // namespace tarn::bindings::gui_api
