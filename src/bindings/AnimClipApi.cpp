// The clip instance, the clip object base with its key states, and the state record of
// the table "anim".
#include <string>

#include "bindings/AnimApi.h"
#include "core/Settings.h"
#include "corvane/Containers.h"
#include "graphics/Renderer.h"
#include "lua/ErrorSink.h"
#include "misc/XmlWriter.h"
#include "misc/animation/Clip.h"
#include "misc/animation/ClipManager.h"
#include "misc/animation/ClipObject.h"
#include "misc/animation/PathObject.h"
#include "platform/Text.h"

namespace tarn::bindings {
namespace {

using corvane::MakeFunction;
using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using corvane::impl::KeepAlive;
using misc::anim::CClip;
using misc::anim::CClipObject;
using misc::anim::CClipObjectState;
using Animated = misc::anim::CAnimatedObject<CClipObjectState>;
using KeyState = Animated::KeyState;
using KeyStatesT = Animated::KeyStatesT;

graphics::CRenderer& RendererOf(graphics::CRenderer* renderer) {
  if (!renderer) corvane::RaiseError("Draw: no renderer");
  return *renderer;
}

// CClip.
void ReloadClips() { misc::anim::CClipManager::Instance().ReloadAll(); }
const core::CSettings& GetClipsInfo() { return misc::anim::CClipManager::Instance().GetClipsRoot(); }

void DrawClip(const CClip& clip, graphics::CRenderer* renderer) { clip.Draw(RendererOf(renderer)); }
// A modifiable clip gives its objects to change (play, move, hide); a const clip only to read.
CClipObject* FindObject(CClip& clip, const char* id) { return clip.FindObject(id); }
const CClipObject* FindConstObject(const CClip& clip, const char* id) { return clip.FindObject(id); }
void LoadById(CClip& clip, const std::string& id, bool play) {
  const std::string position = lua::ScriptPosition(corvane::GetCallingThread());
  misc::anim::CheckClipId(id, platform::Utf8ToWide(position.empty() ? "CClip.Load" : position + ": CClip.Load"));
  clip.Load(id, play);
}
void LoadDefinition(CClip& clip, const core::CSettingsGroup& definition, bool play) { clip.Load(definition, play); }
void LoadDefinitionPlaying(CClip& clip, const core::CSettingsGroup& definition) { clip.Load(definition, true); }
void LoadByIdPlaying(CClip& clip, const std::string& id) { LoadById(clip, id, true); }

GenericClass* ClipClass() {
  auto* cls = new CustomClass<CClip>("CClip");
  cls->Constructor<>();
  cls->Enum("FlipHorizontal", CClip::FlipHorizontal).Enum("FlipVertical", CClip::FlipVertical);
  cls->Method("Update", &CClip::Update).Method("Draw", &DrawClip);
  cls->Method("GetViewSize", &CClip::GetViewSize);
  cls->Method("SetPos", &CClip::SetPos).Method("GetPos", &CClip::GetPos, KeepAlive());
  cls->Method("SetSize", &CClip::SetSize).Method("GetSize", &CClip::GetSize, KeepAlive());
  cls->Method("SetAngle", &CClip::SetAngle).Method("GetAngle", &CClip::GetAngle);
  cls->Method("SetColor", &CClip::SetColor).Method("GetColor", &CClip::GetColor, KeepAlive());
  cls->Method("Play", &CClip::Play).Method("Pause", &CClip::Pause).Method("Stop", &CClip::Stop);
  cls->Method("SetTime", &CClip::SetTime).Method("MoveTime", &CClip::MoveTime);
  cls->Method("FindObject", &FindObject, KeepAlive()).Method("FindObject", &FindConstObject, KeepAlive());
  cls->Method("Load", &LoadById).Method("Load", &LoadDefinition);
  cls->Method("Load", &LoadDefinitionPlaying).Method("Load", &LoadByIdPlaying);
  return cls;
}

// CClipObject.
void DrawObject(const CClipObject& object, graphics::CRenderer* renderer) {
  // Drawing only refreshes the object's cached drawn shape.
  const_cast<CClipObject&>(object).Draw(RendererOf(renderer));
}
int GetAnimationState(const CClipObject& object) { return object.GetAnimationState(); }
int GetAnimationType(const CClipObject& object) { return object.GetAnimationType(); }
int GetAnimationDirection(const CClipObject& object) { return object.GetAnimationDirection(); }
misc::CGenericIterator<KeyStatesT> GetKeyStates(CClipObject& object) { return object.GetKeyStates(); }
misc::CConstGenericIterator<KeyStatesT> GetConstKeyStates(const CClipObject& object) { return object.GetKeyStates(); }
std::string GetId(const CClipObject& object) { return object.GetId(); }

corvane::LuaNamespace* ClipObjectScope() {
  auto* key = new CustomClass<KeyState>("KeyState");
  key->Member("Time", &KeyState::Time).Member("Interpolate", &KeyState::Interpolate);
  key->Member("State", &KeyState::State);
  auto* scope = corvane::MakeNamespace("CClipObject");
  scope->AddClass(key);
  scope->AddClass(new CustomClass<CClipObject::LoadPathHelper>("LoadPathHelper"));
  scope->AddClass(corvane::impl::BindGenericIterator<misc::CGenericIterator<KeyStatesT>>("KeyStateIteratorT"));
  scope->AddClass(
      corvane::impl::BindGenericIterator<misc::CConstGenericIterator<KeyStatesT>>("ConstKeyStateIteratorT"));
  return scope;
}

void AddClipObjectConstants(CustomClass<CClipObject>& cls) {
  using namespace misc::anim;
  cls.Enum("AnimationStatePlaying", AnimationStatePlaying).Enum("AnimationStatePaused", AnimationStatePaused);
  cls.Enum("AnimationStateStopped", AnimationStateStopped);
  // The published key has the byte 0xF1 in place of the Latin c; scripts use it as it is.
  cls.Enum("AnimationTypeOn\xF1" "e", AnimationTypeOnce).Enum("AnimationTypeLoop", AnimationTypeLoop);
  cls.Enum("AnimationTypePingPong", AnimationTypePingPong);
  cls.Enum("AnimationDirectionForward", AnimationDirectionForward);
  cls.Enum("AnimationDirectionBackward", AnimationDirectionBackward);
  cls.Enum("FlipHorizontal", CClipObject::FlipHorizontal).Enum("FlipVertical", CClipObject::FlipVertical);
}

void AddAnimationMethods(CustomClass<CClipObject>& cls) {
  cls.Method("Play", &CClipObject::Play).Method("Pause", &CClipObject::Pause).Method("Stop", &CClipObject::Stop);
  cls.Method("GetAnimationState", &GetAnimationState);
  cls.Method("SetAnimationType", &Animated::SetAnimationType).Method("GetAnimationType", &GetAnimationType);
  cls.Method("SetAnimationDirection", &Animated::SetAnimationDirection);
  cls.Method("GetAnimationDirection", &GetAnimationDirection);
  cls.Method("SetTime", &CClipObject::SetTime).Method("MoveTime", &CClipObject::MoveTime);
  cls.Method("GetTime", &Animated::GetTime);
  cls.Method("GetPeriodTime", &Animated::GetPeriodTime);
  cls.Method("InsertKeyState", &Animated::InsertKeyState).Method("DeleteKeyState", &Animated::DeleteKeyState);
  cls.Method("EnumKeyStates", &Animated::EnumKeyStates).Method("ClearKeyStates", &Animated::ClearKeyStates);
  cls.Method("FindKeyState", &Animated::FindKeyState, KeepAlive());
  cls.Method("GetKeyStates", &GetKeyStates, KeepAlive()).Method("GetKeyStates", &GetConstKeyStates, KeepAlive());
  cls.Method("UpdateState", &Animated::UpdateState);
  cls.Method("SetSound", &CClipObject::SetSound).Method("UnsetSound", &CClipObject::UnsetSound);
  cls.Method("GetSound", &CClipObject::GetSound);
}

void AddObjectMethods(CustomClass<CClipObject>& cls) {
  using O = CClipObject;
  cls.Method("Save", &O::Save).Method("Reload", &O::Reload).Method("Load", &O::Load);
  cls.Method("Draw", &DrawObject).Method("Update", &O::Update);
  cls.Method("SetId", &O::SetId).Method("GetId", &GetId);
  cls.Method("SetPos", &O::SetPos).Method("GetPos", &O::GetPos);
  cls.Method("GetPoly", &O::GetPoly).Method("SetPoly", &O::SetPoly).Method("ResetPoly", &O::ResetPoly);
  cls.Method("SetAngle", &O::SetAngle).Method("GetAngle", &O::GetAngle);
  cls.Method("SetColor", &O::SetColor).Method("GetColor", &O::GetColor);
  cls.Method("SetAdditiveBlend", &O::SetAdditiveBlend).Method("IsAdditiveBlend", &O::IsAdditiveBlend);
  cls.Method("GetFlipFlags", &O::GetFlipFlags).Method("AddFlipFlags", &O::AddFlipFlags);
  cls.Method("RemFlipFlags", &O::RemFlipFlags).Method("SetFlipFlags", &O::SetFlipFlags);
  cls.Method("GetCustomFlags", &O::GetCustomFlags).Method("AddCustomFlags", &O::AddCustomFlags);
  cls.Method("RemCustomFlags", &O::RemCustomFlags).Method("SetCustomFlags", &O::SetCustomFlags);
  cls.Method("GetLocation", &O::GetLocation).Method("IsContains", &O::IsContains);
  cls.Method("SnapToPath", &O::SnapToPath).Method("IsSnapToPath", &O::IsSnapToPath);
  cls.Method("SetPath", &O::SetPath).Method("GetPath", &O::GetPath);
  cls.Method("SetUserFlags", &O::SetUserFlags).Method("GetUserFlags", &O::GetUserFlags);
  cls.Method("SetVisible", &O::SetVisible).Method("IsVisible", &O::IsVisible);
  cls.Method("GetType", &O::GetType).Method("GetState", &O::GetState);
  cls.Method("GetResourceId", &O::GetResourceId).Method("DisableSounds", &O::DisableSounds);
}

GenericClass* ClipObjectClass() {
  auto* cls = new CustomClass<CClipObject>("CClipObject");
  AddClipObjectConstants(*cls);
  AddAnimationMethods(*cls);
  AddObjectMethods(*cls);
  return cls;
}

GenericClass* ClipObjectStateClass() {
  using S = CClipObjectState;
  auto* cls = new CustomClass<S>("CClipObjectState");
  cls->Constructor<>();
  cls->Member("Pos", &S::Pos).Member("Coef", &S::Coef).Member("Poly", &S::Poly).Member("Angle", &S::Angle);
  cls->Member("Color", &S::Color).Member("FlipFlags", &S::FlipFlags).Member("CustomFlags", &S::CustomFlags);
  return cls;
}

}  // namespace

void AddClipClasses(corvane::LuaNamespace& anim) {
  auto* scope = corvane::MakeNamespace("CClip");
  scope->AddFunction(MakeFunction("GetClipsInfo", &GetClipsInfo));
  scope->AddFunction(MakeFunction("ReloadClips", &ReloadClips));
  anim.AddNamespace(scope);
  anim.AddClass(ClipClass());
}

void AddClipObjectClasses(corvane::LuaNamespace& anim) {
  anim.AddNamespace(ClipObjectScope());
  anim.AddClass(ClipObjectClass());
  anim.AddClass(ClipObjectStateClass());
}

corvane::LuaNamespace* MakeAnimNamespace() {
  auto* anim = corvane::MakeNamespace("anim");
  AddClipClasses(*anim);
  // The base before its kinds: a class takes its base's constants when it is registered.
  AddClipObjectClasses(*anim);
  AddClipObjectKinds(*anim);
  AddPathClasses(*anim);
  return anim;
}

}  // namespace tarn::bindings
