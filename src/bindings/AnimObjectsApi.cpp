// The five kinds of clip objects of the table "anim", each with its scope.
#include <string>

#include "bindings/AnimApi.h"
#include "bindings/Registration.h"
#include "corvane/Containers.h"
#include "graphics/Font.h"
#include "graphics/Texture.h"
#include "misc/animation/ClipViewObject.h"
#include "misc/animation/ImageObject.h"
#include "misc/animation/ParticleObject.h"
#include "misc/animation/PathObject.h"
#include "misc/animation/TextObject.h"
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

std::string TextOf(const char* text) { return text ? text : ""; }

// The scope of a kind: its type name, the same string its objects' GetType gives.
template <class T>
corvane::LuaNamespace* KindScope(const char* name) {
  auto* scope = corvane::MakeNamespace(name);
  scope->AddFunction(MakeFunction("GetClassType", &T::GetClassType));
  return scope;
}

// CClipViewObject.
GenericClass* ClipViewObjectClass() {
  auto* cls = new CustomClass<CClipViewObject>("CClipViewObject");
  cls->Inherits<CClipObject>();
  cls->Constructor<>().Constructor<const std::string&>();
  cls->Method("SetClip", &CClipViewObject::SetClip).Method("GetClipId", &CClipViewObject::GetClipId);
  return cls;
}

// CTextObject.
using Insets = CTextObject::Insets;
Insets* MakeInsets(float left, float top, float right, float bottom) { return new Insets{left, top, right, bottom}; }
void Scale(misc::Location& location, const FloatVector& scale, unsigned flags) {
  CTextObject::Scale(location, scale.X, scale.Y, flags);
}
std::wstring GetText(const CTextObject& text) { return text.GetText(); }
std::wstring GetInitialText(const CTextObject& text) { return text.GetInitialText(); }
void SetFontPointer(CTextObject& text, const graphics::CFont* font) { text.SetFont(const_cast<graphics::CFont*>(font)); }
void SetFontId(CTextObject& text, const std::wstring& id) { text.SetFont(platform::WideToUtf8(id)); }
const graphics::CFont* GetFont(const CTextObject& text) { return text.GetFont(); }
std::wstring GetFontId(const CTextObject& text) { return platform::Utf8ToWide(text.GetFontId()); }
void SetBackImagePointer(CTextObject& text, const graphics::CAnimatedTexture* texture) {
  text.SetBackImage(const_cast<graphics::CAnimatedTexture*>(texture));
}
void SetBackImageId(CTextObject& text, const std::string& id) { text.SetBackImage(id); }
const graphics::CAnimatedTexture* GetBackImage(CTextObject& text) { return text.GetBackImage(); }
std::string GetBackImageId(const CTextObject& text) { return text.GetBackImageId(); }
graphics::Color GetBackColor(const CTextObject& text) { return text.GetBackColor(); }
misc::FloatRect GetBoundRect(const CTextObject& text) { return text.GetBoundRect(); }
Insets GetInsets(const CTextObject& text) { return text.GetInsets(); }

corvane::LuaNamespace* TextObjectScope() {
  auto* scope = KindScope<CTextObject>("CTextObject");
  scope->AddFunction(MakeFunction("Scale", &Scale));
  auto* insets = new ScriptClass<Insets>("Insets");
  insets->Constructor<>();
  insets->Factory(&MakeInsets);
  insets->Constructor<const Insets&>();
  insets->Member("Left", &Insets::Left).Member("Top", &Insets::Top);
  insets->Member("Right", &Insets::Right).Member("Bottom", &Insets::Bottom);
  scope->AddClass(insets);
  return scope;
}

GenericClass* TextObjectClass() {
  using T = CTextObject;
  auto* cls = new CustomClass<T>("CTextObject");
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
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
  cls->Method("SetFont", &SetFontPointer).Method("SetFont", &SetFontId);
  cls->Method("GetFont", &GetFont).Method("GetFontId", &GetFontId);
  cls->Method("SetBackImage", &SetBackImagePointer).Method("SetBackImage", &SetBackImageId);
  cls->Method("GetBackImage", &GetBackImage).Method("GetBackImageId", &GetBackImageId);
  cls->Method("SetBackColor", &T::SetBackColor).Method("GetBackColor", &GetBackColor);
  cls->Method("SetBoundRect", &T::SetBoundRect).Method("GetBoundRect", &GetBoundRect);
  cls->Method("SetInsets", &T::SetInsets).Method("GetInsets", &GetInsets);
  cls->Method("SetTextFlags", &T::SetTextFlags).Method("GetTextFlags", &T::GetTextFlags);
  cls->Method("AddTextFlags", &T::AddTextFlags).Method("RemTextFlags", &T::RemTextFlags);
  cls->Method("UpdateSize", &T::UpdateSize);
  return cls;
}

// CImageObject.
CImageObject* MakeImageObject(const char* id) { return new CImageObject(TextOf(id)); }
void SetImage(CImageObject& object, const char* id) { object.SetImage(TextOf(id)); }
std::string GetImageId(const CImageObject& object) { return object.GetImageId(); }

GenericClass* ImageObjectClass() {
  auto* cls = new ScriptClass<CImageObject>("CImageObject");
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  cls->Factory(&MakeImageObject);
  cls->Method("SetImage", &SetImage).Method("GetImageId", &GetImageId);
  return cls;
}

// CParticleObject.
CParticleObject* MakeParticleObject(const char* id) { return new CParticleObject(TextOf(id)); }
void SetParticle(CParticleObject& object, const char* id) { object.SetParticle(TextOf(id)); }
std::string GetParticleId(const CParticleObject& object) { return object.GetParticleId(); }

GenericClass* ParticleObjectClass() {
  using P = CParticleObject;
  auto* cls = new ScriptClass<P>("CParticleObject");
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
  auto* object = new CPathObject();
  object->GetPathData() = path;
  return object;
}
misc::anim::CPath& GetPathData(CPathObject& object) { return object.GetPathData(); }

GenericClass* PathObjectClass() {
  auto* cls = new ScriptClass<CPathObject>("CPathObject");
  cls->Inherits<CClipObject>();
  cls->Constructor<>();
  cls->Factory(&MakePathObject);
  cls->Method("GetPathData", &GetPathData, KeepAlive());
  cls->Method("SetClosed", &CPathObject::SetClosed).Method("IsClosed", &CPathObject::IsClosed);
  return cls;
}

}  // namespace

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
