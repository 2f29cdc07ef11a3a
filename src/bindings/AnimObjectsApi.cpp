// The five kinds of clip objects of the table "anim", each with its scope.
#include <string>

#include "bindings/AnimApi.h"
#include "bindings/Registration.h"
#include "clips/ClipViewObject.h"
#include "clips/ImageObject.h"
#include "clips/ParticleObject.h"
#include "clips/PathObject.h"
#include "clips/TextObject.h"
#include "corvane/Containers.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "log/SubSystemLogClient.h"
#include "lua/ErrorSink.h"
#include "platform/Text.h"

namespace tarn::bindings {
namespace {

using corvane::MakeFunction;
using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using corvane::impl::KeepAlive;
using misc::FloatVector;
using misc::anim::CClipObject;
using misc::anim::CClipViewObject;
using misc::anim::CImageObject;
using misc::anim::CParticleObject;
using misc::anim::CPathObject;
using misc::anim::CTextObject;

// Maps a null C string to an empty std::string. The image and particle constructors and setters
// therefore never build a std::string from a null pointer.
std::string TextOf(const char* text) { return text ? text : ""; }

// The scope of a kind: its type name, the same string its objects' GetType gives.
template <class T>
corvane::LuaNamespace* KindScope(const char* name) {
  // Each kind's scope carries GetClassType. A script can thus test an object's kind with, for
  // example, obj:GetType() == CImageObject.GetClassType(), which is "image".
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(MakeFunction("GetClassType", &T::GetClassType));
  return scope;
}

// Kind docs follow the same key scheme as those of AnimClipApi.cpp: the empty key is the class,
// and "()" is its constructors.
const corvane::Doc kClipViewObjectDocs[] = {
    {"", "the clip object that shows a whole clip inside a clip"},
    {"()", "(): empty; (clip id): showing that clip"},
    {"GetClassType", "\"clip\", what GetType of such an object gives"},
    {"SetClip", "shows the clip of that id"},
    {"GetClipId", "the id of the clip shown"},
};

// CClipViewObject. A clip id that no definition has is said with the script line that names it.
CClipViewObject* MakeClipViewObject(const std::string& id) {
  // The check only reports, labelled "CClipViewObject". The object is created with the given id
  // whether or not a definition has it.
  CheckScriptClipId(id, "CClipViewObject");
  return new CClipViewObject(id);
}
// As in the constructor, an unknown id is reported with the script's line and is then still passed
// to SetClip.
void SetClip(CClipViewObject& object, const std::string& id) {
  CheckScriptClipId(id, "SetClip");
  object.SetClip(id);
}

// Builds CClipViewObject on top of CClipObject. The bare constructor gives an empty object, and
// the factory taking an id gives one showing that clip, so a script reaches both through one name.
GenericClass* ClipViewObjectClass() {
  auto* cls = new ScriptClass<CClipViewObject>("CClipViewObject");
  cls->Document(corvane::Docs(kClipViewObjectDocs));
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  cls->Factory(&MakeClipViewObject);
  cls->Method("SetClip", &SetClip).Method("GetClipId", &CClipViewObject::GetClipId);
  return cls;
}

// CTextObject.
using Insets = CTextObject::Insets;
// Heap-allocates Insets from four margins. Together with the default and copy constructors
// registered in TextObjectScope, it gives the three forms that kInsetsDocs lists.
Insets* MakeInsets(float left, float top, float right, float bottom) { return new Insets{left, top, right, bottom}; }
// Unpacks the script's FloatVector into separate X and Y factors for the static
// CTextObject::Scale. The location is changed in place.
void Scale(misc::Location& location, const FloatVector& scale, unsigned flags) {
  CTextObject::Scale(location, scale.X, scale.Y, flags);
}
// Returns the text as std::wstring by value. This is the text with its "$id" references resolved,
// unlike GetInitialText below.
std::wstring GetText(const CTextObject& text) { return text.GetText(); }
std::wstring GetInitialText(const CTextObject& text) { return text.GetInitialText(); }
// SetFont has two overloads. One takes a font object, whose constness is dropped because
// CTextObject::SetFont takes a non-const pointer. The other takes a wide resource id that is
// converted to UTF-8 first.
void SetFontPointer(CTextObject& text, const graphics::CFont* font) { text.SetFont(const_cast<graphics::CFont*>(font)); }
void SetFontId(CTextObject& text, const std::wstring& id) { text.SetFont(platform::WideToUtf8(id)); }
const graphics::CFont* GetFont(const CTextObject& text) { return text.GetFont(); }
// The font id is held as UTF-8 and widened for scripts, the reverse of SetFontId.
std::wstring GetFontId(const CTextObject& text) { return platform::Utf8ToWide(text.GetFontId()); }
// The back image has the same pair of overloads as the font. Its id, however, is a narrow
// std::string passed on unconverted.
void SetBackImagePointer(CTextObject& text, const graphics::CAnimatedTexture* texture) {
  text.SetBackImage(const_cast<graphics::CAnimatedTexture*>(texture));
}
void SetBackImageId(CTextObject& text, const std::string& id) { text.SetBackImage(id); }
// Takes the object as modifiable, so GetBackImage is available only on objects a script may
// change.
const graphics::CAnimatedTexture* GetBackImage(CTextObject& text) { return text.GetBackImage(); }
std::string GetBackImageId(const CTextObject& text) { return text.GetBackImageId(); }
// These three return their values by value.
graphics::Color GetBackColor(const CTextObject& text) { return text.GetBackColor(); }
misc::FloatRect GetBoundRect(const CTextObject& text) { return text.GetBoundRect(); }
Insets GetInsets(const CTextObject& text) { return text.GetInsets(); }

// kInsetsDocs gives 5 as each margin of a default Insets.
const corvane::Doc kInsetsDocs[] = {
    {"", "the margins of a text object's back image around its bound rectangle"},
    {"()", "(): all 5; (left, top, right, bottom); (other): a copy"},
    {"Left Top Right Bottom", "a margin in pixels"},
};

// Extends the plain kind scope of CTextObject with the static Scale function and with the Insets
// class that SetInsets and GetInsets use.
corvane::LuaNamespace* TextObjectScope() {
  auto* scope = KindScope<CTextObject>("CTextObject");
  scope->AddFunction(MakeFunction("Scale", &Scale));
  auto* insets = new ScriptClass<Insets>("Insets");
  insets->Document(corvane::Docs(kInsetsDocs));
  // The default constructor, the four-float factory and the copy constructor are all registered
  // under the one name Insets.
  insets->Constructor<>();
  insets->Factory(&MakeInsets);
  // The copy form lets a script duplicate an Insets, for example one returned by GetInsets, before
  // changing it.
  insets->Constructor<const Insets&>();
  insets->Member("Left", &Insets::Left).Member("Top", &Insets::Top);
  insets->Member("Right", &Insets::Right).Member("Bottom", &Insets::Bottom);
  scope->AddClass(insets);
  return scope;
}

const corvane::Doc kTextObjectDocs[] = {
    {"", "the clip object that shows a localised text in its bound rectangle, over an optional back image"},
    {"()", "(): no text"},
    {"GetClassType", "\"text\", what GetType of such an object gives"},
    {"Scale", "(location, scale, text flags): resizes the location's contour about the anchor that the flags name"},
    {"TextFlagJustificationLeft TextFlagJustificationHCenter TextFlagJustificationRight",
     "text flag: lines are set to the left, centred or to the right"},
    {"TextFlagJustificationTop TextFlagJustificationVCenter TextFlagJustificationBottom",
     "text flag: the text is set to the top, middle or bottom"},
    {"TextFlagAnchorLeft TextFlagAnchorHCenter TextFlagAnchorRight TextFlagAnchorTop TextFlagAnchorVCenter "
     "TextFlagAnchorBottom",
     "text flag: the edge or centre that stays in place when the rectangle grows to fit the text"},
    {"TextFlagWordBreak", "text flag: long lines break between words"},
    {"SetText GetText",
     "the text: SetText's may refer to the string table with \"$id\", GetText gives it with those references "
     "resolved"},
    {"GetInitialText", "the text as the definition gave it"},
    {"SetFont", "the font, by font or by resource id (an unknown id keeps the font)"},
    {"GetFont", "the font, nil for none"},
    {"GetFontId", "the resource id of the font"},
    {"SetBackImage", "the back image, by texture or by resource id"},
    {"GetBackImage", "the back image's texture, nil for none"},
    {"GetBackImageId", "the resource id of the back image"},
    {"SetBackColor GetBackColor", "the colour behind the text"},
    {"SetBoundRect", "(rectangle, scale keys): the rectangle the text is set in; true also scales the keys' outlines"},
    {"GetBoundRect", "the rectangle the text is set in"},
    {"SetInsets GetInsets", "the back image's margins"},
    {"SetTextFlags GetTextFlags AddTextFlags RemTextFlags",
     "the text flags, TextFlag... (Get reads the bits, Set replaces them, Add and Rem turn the bits given on and "
     "off)"},
    {"UpdateSize", "grows the bound rectangle to fit the text"},
};

// Builds CTextObject on top of CClipObject with only a default constructor. Text, font and back
// image are all set after construction.
GenericClass* TextObjectClass() {
  using T = CTextObject;
  auto* cls = new CustomClass<T>("CTextObject");
  cls->Document(corvane::Docs(kTextObjectDocs));
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  // The justification, anchor and word-break values are bits for SetTextFlags, AddTextFlags and
  // RemTextFlags, and they can be combined.
  cls->Enum("TextFlagJustificationLeft", T::TextFlagJustificationLeft);
  cls->Enum("TextFlagJustificationHCenter", T::TextFlagJustificationHCenter);
  cls->Enum("TextFlagJustificationRight", T::TextFlagJustificationRight);
  cls->Enum("TextFlagJustificationTop", T::TextFlagJustificationTop);
  cls->Enum("TextFlagJustificationVCenter", T::TextFlagJustificationVCenter);
  cls->Enum("TextFlagJustificationBottom", T::TextFlagJustificationBottom);
  cls->Enum("TextFlagAnchorLeft", T::TextFlagAnchorLeft).Enum("TextFlagAnchorHCenter", T::TextFlagAnchorHCenter);
  cls->Enum("TextFlagAnchorRight", T::TextFlagAnchorRight).Enum("TextFlagAnchorTop", T::TextFlagAnchorTop);
  cls->Enum("TextFlagAnchorVCenter", T::TextFlagAnchorVCenter);
  cls->Enum("TextFlagAnchorBottom", T::TextFlagAnchorBottom).Enum("TextFlagWordBreak", T::TextFlagWordBreak);
  cls->Method("SetText", &T::SetText).Method("GetText", &GetText).Method("GetInitialText", &GetInitialText);
  // Each setter pair shares one name, and the overload is chosen by the argument: a resource
  // object or an id.
  cls->Method("SetFont", &SetFontPointer).Method("SetFont", &SetFontId);
  cls->Method("GetFont", &GetFont).Method("GetFontId", &GetFontId);
  cls->Method("SetBackImage", &SetBackImagePointer).Method("SetBackImage", &SetBackImageId);
  cls->Method("GetBackImage", &GetBackImage).Method("GetBackImageId", &GetBackImageId);
  cls->Method("SetBackColor", &T::SetBackColor).Method("GetBackColor", &GetBackColor);
  // SetBoundRect's second argument also scales the keys' outlines when true.
  cls->Method("SetBoundRect", &T::SetBoundRect).Method("GetBoundRect", &GetBoundRect);
  cls->Method("SetInsets", &T::SetInsets).Method("GetInsets", &GetInsets);
  cls->Method("SetTextFlags", &T::SetTextFlags).Method("GetTextFlags", &T::GetTextFlags);
  cls->Method("AddTextFlags", &T::AddTextFlags).Method("RemTextFlags", &T::RemTextFlags);
  cls->Method("UpdateSize", &T::UpdateSize);
  return cls;
}

// CImageObject. A picture id that the resources lack is said with the script line that names it.
void ReportMissingImage(const CImageObject& object) {
  // Warns only when an id was given but no texture came of it. An empty id means no picture on
  // purpose and stays silent.
  const std::string& id = object.GetImageId();
  if (id.empty() || object.GetTexture()) return;
  // The warning goes to the engine log through ReportLookupMiss, together with the missing id. The
  // object is kept and simply shows nothing.
  lua::ReportLookupMiss(core::GetLog(), core::Warning,
                        "There is no picture \"" + id + "\" among the loaded resources: the image object shows nothing",
                        id);
}
// The check runs after construction, so it sees whatever texture the constructor resolved for the
// id.
CImageObject* MakeImageObject(const char* id) {
  auto* object = new CImageObject(TextOf(id));
  ReportMissingImage(*object);
  return object;
}
// SetImage is checked the same way as the constructor, after the new id has been applied.
void SetImage(CImageObject& object, const char* id) {
  object.SetImage(TextOf(id));
  ReportMissingImage(object);
}
std::string GetImageId(const CImageObject& object) { return object.GetImageId(); }

const corvane::Doc kImageObjectDocs[] = {
    {"", "the clip object that draws a picture of the resources stretched onto its outline"},
    {"()", "(): no picture; (image id): that picture"},
    {"GetClassType", "\"image\", what GetType of such an object gives"},
    {"SetImage", "shows the picture of that resource id"},
    {"GetImageId", "the resource id of the picture"},
};

// Builds CImageObject. The bare constructor gives no picture, and the factory taking an id gives
// that picture with the missing-picture check.
GenericClass* ImageObjectClass() {
  auto* cls = new ScriptClass<CImageObject>("CImageObject");
  cls->Document(corvane::Docs(kImageObjectDocs));
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  cls->Factory(&MakeImageObject);
  cls->Method("SetImage", &SetImage).Method("GetImageId", &GetImageId);
  return cls;
}

// CParticleObject.
// A template id that no template has is said with the script line that names it: the emitter's
// own line that follows names only the picture it did not get.
std::string TemplateId(const char* text) {
  // Checks the template id before any object uses it. An unknown id is logged as a warning
  // together with the id, and it is still returned, so the object is made or changed with it
  // anyway.
  std::string id = TextOf(text);
  if (!CParticleObject::IsKnownTemplate(id)) {
    lua::ReportLookupMiss(core::GetLog(), core::Warning,
                          "There is no particle template \"" + id +
                              "\" (properties/particle.xml, or properties/particles/*.xml)",
                          id);
  }
  return id;
}
// The constructor and SetParticle both pass their id through TemplateId, so the warning appears on
// either path.
CParticleObject* MakeParticleObject(const char* id) { return new CParticleObject(TemplateId(id)); }
void SetParticle(CParticleObject& object, const char* id) { object.SetParticle(TemplateId(id)); }
std::string GetParticleId(const CParticleObject& object) { return object.GetParticleId(); }

const corvane::Doc kParticleObjectDocs[] = {
    {"", "the clip object that shows a particle emitter of a particle template"},
    {"()", "(): no emitter; (particle id): the template of that id"},
    {"GetClassType", "\"particle\", what GetType of such an object gives"},
    {"CustomFlagStart CustomFlagRestart CustomFlagStop", "custom flag of a key: starts, restarts or stops the emitter"},
    {"SetParticle", "uses the particle template of that id"},
    {"GetParticleId", "the id of the particle template"},
    {"SetFixEmitter IsFixEmitter",
     "true (the default): the emitter moves and particles stay where they were born; false: the whole system moves "
     "with the object"},
    {"SetAdvanceTime GetAdvanceTime", "milliseconds the system is run ahead when it starts"},
    {"SetScaleParticles IsScaleParticles", "whether the particles are scaled with the object's outline"},
};

// Builds CParticleObject. Its CustomFlag... values are the bits that a key's CustomFlags, or
// AddCustomFlags on the object, use to start, restart or stop the emitter.
GenericClass* ParticleObjectClass() {
  using P = CParticleObject;
  auto* cls = new ScriptClass<P>("CParticleObject");
  cls->Document(corvane::Docs(kParticleObjectDocs));
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  cls->Factory(&MakeParticleObject);
  cls->Enum("CustomFlagStart", P::CustomFlagStart).Enum("CustomFlagRestart", P::CustomFlagRestart);
  cls->Enum("CustomFlagStop", P::CustomFlagStop);
  cls->Method("SetParticle", &SetParticle).Method("GetParticleId", &GetParticleId);
  cls->Method("SetFixEmitter", &P::SetFixEmitter).Method("IsFixEmitter", &P::IsFixEmitter);
  cls->Method("SetAdvanceTime", &P::SetAdvanceTime).Method("GetAdvanceTime", &P::GetAdvanceTime);
  cls->Method("SetScaleParticles", &P::SetScaleParticles).Method("IsScaleParticles", &P::IsScaleParticles);
  return cls;
}

// CPathObject.
CPathObject* MakePathObject(const misc::anim::CPath& path) {
  // Builds an empty path object and then assigns the script's path into the reference that
  // GetPathData returns, giving the "(path): a copy" form.
  auto* object = new CPathObject();
  object->GetPathData() = path;
  return object;
}
// Returns the object's own path by reference, so a script's changes to it change the object's path
// in place.
misc::anim::CPath& GetPathData(CPathObject& object) { return object.GetPathData(); }

const corvane::Doc kPathObjectDocs[] = {
    {"", "the clip object that carries a path, which other objects of the clip can follow"},
    {"()", "(): an empty, closed path; (path): a copy of that path"},
    {"GetClassType", "\"path\", what GetType of such an object gives"},
    {"GetPathData", "the object's path, changeable in place"},
    {"SetClosed IsClosed", "whether the path's last point joins the first"},
};

// Builds CPathObject. The bare constructor gives an empty, closed path, and the factory taking a
// CPath gives a copy of it.
GenericClass* PathObjectClass() {
  auto* cls = new ScriptClass<CPathObject>("CPathObject");
  cls->Document(corvane::Docs(kPathObjectDocs));
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  cls->Factory(&MakePathObject);
  cls->Method("GetPathData", &GetPathData, KeepAlive());
  cls->Method("SetClosed", &CPathObject::SetClosed).Method("IsClosed", &CPathObject::IsClosed);
  return cls;
}

}  // namespace

// Adds a scope and then a class for each of the five kinds. Only the text kind's scope comes from
// TextObjectScope, since it also holds Scale and Insets; the others are plain KindScope scopes
// with GetClassType.
void AddClipObjectKinds(corvane::LuaNamespace& anim) {
  anim.AddNamespace(KindScope<CClipViewObject>("CClipViewObject"));
  anim.AddClass(ClipViewObjectClass());
  anim.AddNamespace(TextObjectScope());
  anim.AddClass(TextObjectClass());
  anim.AddNamespace(KindScope<CImageObject>("CImageObject"));
  anim.AddClass(ImageObjectClass());
  anim.AddNamespace(KindScope<CParticleObject>("CParticleObject"));
  anim.AddClass(ParticleObjectClass());
  anim.AddNamespace(KindScope<CPathObject>("CPathObject"));
  anim.AddClass(PathObjectClass());
}

}  // namespace tarn::bindings
