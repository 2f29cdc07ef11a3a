// The clip instance, the clip object base with its key states, and the state record of
// the table "anim".
#include <string>

#include "bindings/AnimApi.h"
#include "clips/Clip.h"
#include "clips/ClipManager.h"
#include "clips/ClipObject.h"
#include "clips/PathObject.h"
#include "core/Settings.h"
#include "corvane/Containers.h"
#include "graphics/Renderer.h"
#include "lua/ErrorSink.h"
#include "misc/XmlElement.h"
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

// Turns the renderer pointer that a script passes into a reference. A null pointer raises a script
// error ("Draw: no renderer") before anything is drawn. Both DrawClip and DrawObject call through
// here, so neither Draw ever runs without a renderer.
graphics::CRenderer& RendererOf(graphics::CRenderer* renderer) {
  if (!renderer) corvane::RaiseError("Draw: no renderer");
  return *renderer;
}

// CClip.
void ReloadClips() { misc::anim::CClipManager::Instance().ReloadAll(); }
// Hands scripts the clip manager's own root of definitions by const reference, so the binding
// offers only reading. ReloadClips, just above, is the way to change what that root holds.
const core::CSettings& GetClipsInfo() { return misc::anim::CClipManager::Instance().GetClipsRoot(); }

// Wraps CClip::Draw so that the renderer arrives as a pointer that RendererOf checks, rather than
// as a reference that a script could not leave empty.
void DrawClip(const CClip& clip, graphics::CRenderer* renderer) { clip.Draw(RendererOf(renderer)); }
// A modifiable clip gives its objects to change (play, move, hide); a const clip only to read.
CClipObject* FindObject(CClip& clip, const char* id) { return clip.FindObject(id); }
// This const overload is registered under the same name FindObject as the modifiable one, so a
// const clip still finds its objects. Both return the clip's own object by pointer, and the class
// documents a missing id as nil.
const CClipObject* FindConstObject(const CClip& clip, const char* id) { return clip.FindObject(id); }
// The id is checked first so that an unknown clip is reported with the calling script's position
// and the label "CClip.Load". The check only reports: Load still runs with that id, and the class
// documents that an unknown id leaves the clip empty.
void LoadById(CClip& clip, const std::string& id, bool play) {
  CheckScriptClipId(id, "CClip.Load");
  clip.Load(id, play);
}
// A definition group is loaded as given, without the id check, because it is not looked up by id.
void LoadDefinition(CClip& clip, const core::CSettingsGroup& definition, bool play) { clip.Load(definition, play); }
// The two overloads without a flag pass true, so Load(definition) is Load(definition, true) and
// Load(id) is Load(id, true).
void LoadDefinitionPlaying(CClip& clip, const core::CSettingsGroup& definition) { clip.Load(definition, true); }
void LoadByIdPlaying(CClip& clip, const std::string& id) { LoadById(clip, id, true); }

// In each entry the first string names one or more members separated by spaces, all sharing one
// text. The empty key describes the class itself, and "()" describes its constructors.
const corvane::Doc kClipDocs[] = {
    {"", "one live instance of a clip: a small animated scene of a clip definition (properties/clips.xml or clips/)"},
    {"()", "(): an empty clip; Load gives it a definition"},
    {"FlipHorizontal FlipVertical", "a flip flag: mirrored left to right, or top to bottom"},
    {"GetClipsInfo", "the root of every clip definition"},
    {"ReloadClips", "reads the clip definitions again and reloads every clip instance"},
    {"Update", "advances the clip's objects by their timers"},
    {"Draw", "draws the clip's objects through its transform"},
    {"GetViewSize", "the width and height of the definition's view rectangle"},
    {"SetPos GetPos", "where the centre of the view is drawn"},
    {"SetSize GetSize", "the size the view is drawn at"},
    {"SetAngle GetAngle", "the clip's turn in radians"},
    {"SetColor GetColor", "the colour the clip is tinted with"},
    {"Play Pause Stop", "plays, pauses or stops every object (Stop goes back to time 0)"},
    {"SetTime",
     "puts every object at a time in milliseconds, without the sounds of the keys in between (see SetTime of"
     " CClipObject for what a playing object shows)"},
    {"MoveTime", "moves every object to a time in milliseconds, applying the keys in between with their sounds"},
    {"FindObject", "the object with that id, nil when none has it"},
    {"Load",
     "(clip id or definition [, reset]): loads and plays a definition; reset (default true) puts position, size, "
     "angle, colour and flags back to their start; an unknown id leaves the clip empty"},
};

// Builds the script class CClip. Each Method or Enum call returns the class, which is why the
// registrations chain. Only the default constructor is registered, so a script makes an empty clip
// and gives it a definition through Load.
GenericClass* ClipClass() {
  auto* cls = new CustomClass<CClip>("CClip");
  cls->Document(corvane::Docs(kClipDocs));
  cls->Constructor<>();
  cls->Enum("FlipHorizontal", CClip::FlipHorizontal).Enum("FlipVertical", CClip::FlipVertical);
  // Draw goes through DrawClip, not CClip::Draw, so that a null renderer is caught.
  cls->Method("Update", &CClip::Update).Method("Draw", &DrawClip);
  cls->Method("GetViewSize", &CClip::GetViewSize);
  cls->Method("SetPos", &CClip::SetPos).Method("GetPos", &CClip::GetPos, KeepAlive());
  cls->Method("SetSize", &CClip::SetSize).Method("GetSize", &CClip::GetSize, KeepAlive());
  cls->Method("SetAngle", &CClip::SetAngle).Method("GetAngle", &CClip::GetAngle);
  cls->Method("SetColor", &CClip::SetColor).Method("GetColor", &CClip::GetColor, KeepAlive());
  cls->Method("Play", &CClip::Play).Method("Pause", &CClip::Pause).Method("Stop", &CClip::Stop);
  cls->Method("SetTime", &CClip::SetTime).Method("MoveTime", &CClip::MoveTime);
  // Both FindObject overloads share one name. The modifiable one is for a clip that scripts may
  // change, and the const one keeps the lookup open to a const clip.
  cls->Method("FindObject", &FindObject, KeepAlive()).Method("FindObject", &FindConstObject, KeepAlive());
  // Load is registered four times under one name. The overloads differ by the first argument, a
  // string id or a settings group, and by whether the play flag is given.
  cls->Method("Load", &LoadById).Method("Load", &LoadDefinition);
  cls->Method("Load", &LoadDefinitionPlaying).Method("Load", &LoadByIdPlaying);
  return cls;
}

// CClipObject.
void DrawObject(const CClipObject& object, graphics::CRenderer* renderer) {
  // Drawing only refreshes the object's cached drawn shape.
  const_cast<CClipObject&>(object).Draw(RendererOf(renderer));
}
// These three wrappers return the animation state, type and direction as plain int. A script can
// therefore compare the value directly with the AnimationState..., AnimationType... and
// AnimationDirection... numbers that AddClipObjectConstants registers.
int GetAnimationState(const CClipObject& object) { return object.GetAnimationState(); }
int GetAnimationType(const CClipObject& object) { return object.GetAnimationType(); }
int GetAnimationDirection(const CClipObject& object) { return object.GetAnimationDirection(); }
// The modifiable iterator lets a script change a KeyState it walks over, such as its Time or
// State. The const overload below only reads, for a const object.
misc::CGenericIterator<KeyStatesT> GetKeyStates(CClipObject& object) { return object.GetKeyStates(); }
misc::CConstGenericIterator<KeyStatesT> GetConstKeyStates(const CClipObject& object) { return object.GetKeyStates(); }
// Returns the id as a std::string by value.
std::string GetId(const CClipObject& object) { return object.GetId(); }

// The Time entry sets the rule for scripts: a changed key time is re-sorted only when the object
// next works out its state, not at the assignment itself.
const corvane::Doc kKeyStateDocs[] = {
    {"", "one key of an object's animation: a state at a time"},
    {"Time",
     "the key's time in milliseconds; a key given another time takes its place in time order when the object next "
     "works out its state: at its next update while it plays, at SetTime or MoveTime (with update) while it is "
     "stopped or paused (of two keys at one time the first stays, and the keys' handles are destroyed)"},
    {"Interpolate", "true when the way to the next key is interpolated"},
    {"State", "the object's state at the key"},
};

// Builds the scope named CClipObject, which holds the helper types that the class's methods take
// or return. KeyState is the element that GetKeyStates walks and FindKeyState gives, and the two
// iterator classes are what the GetKeyStates overloads return.
corvane::LuaNamespace* ClipObjectScope() {
  auto* key = new CustomClass<KeyState>("KeyState");
  key->Document(corvane::Docs(kKeyStateDocs));
  // Time, Interpolate and State are bound as members of KeyState, so a script reads and assigns
  // them directly on a key.
  key->Member("Time", &KeyState::Time).Member("Interpolate", &KeyState::Interpolate);
  key->Member("State", &KeyState::State);
  auto* scope = corvane::MakeNamespace("CClipObject");
  scope->AddClass(key);
  // No constructor is registered for LoadPathHelper, so scripts cannot create one, as the class
  // docs state. It appears only as the second argument of Load.
  scope->AddClass(new CustomClass<CClipObject::LoadPathHelper>("LoadPathHelper"));
  scope->AddClass(corvane::impl::BindGenericIterator<misc::CGenericIterator<KeyStatesT>>("KeyStateIteratorT"));
  scope->AddClass(
      corvane::impl::BindGenericIterator<misc::CConstGenericIterator<KeyStatesT>>("ConstKeyStateIteratorT"));
  return scope;
}

// Registers the numeric constants on the base class CClipObject. MakeAnimNamespace registers this
// base before the kinds, so the kinds that inherit from it see these constants too.
void AddClipObjectConstants(CustomClass<CClipObject>& cls) {
  using namespace misc::anim;
  // The three animation states are the values that GetAnimationState returns.
  cls.Enum("AnimationStatePlaying", AnimationStatePlaying).Enum("AnimationStatePaused", AnimationStatePaused);
  cls.Enum("AnimationStateStopped", AnimationStateStopped);
  // The published key has the byte 0xF1 in place of the Latin c; scripts use it as it is.
  cls.Enum("AnimationTypeOn\xF1" "e", AnimationTypeOnce).Enum("AnimationTypeLoop", AnimationTypeLoop);
  cls.Enum("AnimationTypePingPong", AnimationTypePingPong);
  cls.Enum("AnimationDirectionForward", AnimationDirectionForward);
  cls.Enum("AnimationDirectionBackward", AnimationDirectionBackward);
  // The flip values are the bits that GetFlipFlags, SetFlipFlags, AddFlipFlags and RemFlipFlags
  // work on.
  cls.Enum("FlipHorizontal", CClipObject::FlipHorizontal).Enum("FlipVertical", CClipObject::FlipVertical);
}

// Binds the timer and key-state members. Most point straight at the
// CAnimatedObject<CClipObjectState> base (Animated). Play, Pause, Stop, SetTime, MoveTime and the
// sound calls use CClipObject's own members. The three enum getters go through the int wrappers
// above.
void AddAnimationMethods(CustomClass<CClipObject>& cls) {
  cls.Method("Play", &CClipObject::Play).Method("Pause", &CClipObject::Pause).Method("Stop", &CClipObject::Stop);
  cls.Method("GetAnimationState", &GetAnimationState);
  cls.Method("SetAnimationType", &Animated::SetAnimationType).Method("GetAnimationType", &GetAnimationType);
  cls.Method("SetAnimationDirection", &Animated::SetAnimationDirection);
  cls.Method("GetAnimationDirection", &GetAnimationDirection);
  cls.Method("SetTime", &CClipObject::SetTime).Method("MoveTime", &CClipObject::MoveTime);
  cls.Method("GetTime", &Animated::GetTime);
  cls.Method("GetPeriodTime", &Animated::GetPeriodTime);
  // InsertKeyState returns false when a key already has that time. DeleteKeyState returns false
  // for a key that is not the object's own, so neither changes the keys in those cases.
  cls.Method("InsertKeyState", &Animated::InsertKeyState).Method("DeleteKeyState", &Animated::DeleteKeyState);
  cls.Method("EnumKeyStates", &Animated::EnumKeyStates).Method("ClearKeyStates", &Animated::ClearKeyStates);
  cls.Method("FindKeyState", &Animated::FindKeyState, KeepAlive());
  // Two GetKeyStates overloads, matching the modifiable and const iterator classes registered in
  // ClipObjectScope.
  cls.Method("GetKeyStates", &GetKeyStates, KeepAlive()).Method("GetKeyStates", &GetConstKeyStates, KeepAlive());
  cls.Method("UpdateState", &Animated::UpdateState);
  cls.Method("SetSound", &CClipObject::SetSound).Method("UnsetSound", &CClipObject::UnsetSound);
  cls.Method("GetSound", &CClipObject::GetSound);
}

// Binds the members that are not about the timer: persistence, drawing, geometry, flags, path,
// visibility and identity. All but Draw and GetId are bound straight to CClipObject.
void AddObjectMethods(CustomClass<CClipObject>& cls) {
  using O = CClipObject;
  // Save writes the object as an element of a clip definition. Load reads it back from an element
  // together with a LoadPathHelper, and Reload only reloads the resources.
  cls.Method("Save", &O::Save).Method("Reload", &O::Reload).Method("Load", &O::Load);
  // Draw goes through DrawObject so that a null renderer raises an error instead of being passed
  // on.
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
  // SnapToPath and SetPath both cause every key's Coef to be recomputed from its position when a
  // path is set and snapping is on, as the docs below describe.
  cls.Method("SnapToPath", &O::SnapToPath).Method("IsSnapToPath", &O::IsSnapToPath);
  cls.Method("SetPath", &O::SetPath).Method("GetPath", &O::GetPath);
  cls.Method("SetUserFlags", &O::SetUserFlags).Method("GetUserFlags", &O::GetUserFlags);
  cls.Method("SetVisible", &O::SetVisible).Method("IsVisible", &O::IsVisible);
  cls.Method("GetType", &O::GetType).Method("GetState", &O::GetState);
  cls.Method("GetResourceId", &O::GetResourceId).Method("DisableSounds", &O::DisableSounds);
}

// The SetTime and MoveTime entries spell out how each one treats the keys between the old time and
// the new one. In short, SetTime skips those keys' sounds and MoveTime plays them.
const corvane::Doc kClipObjectDocs[] = {
    {"",
     "the base of everything a clip shows: an id, key states on a timer, visibility, flags, a path and key "
     "sounds"},
    {"AnimationStatePlaying AnimationStatePaused AnimationStateStopped",
     "an animation state, as GetAnimationState gives it"},
    {"AnimationTypeOn\xF1" "e AnimationTypeLoop AnimationTypePingPong",
     "an animation type: once, looping, or back and forth (the key of \"once\" has the byte 241 in place of a c)"},
    {"AnimationDirectionForward AnimationDirectionBackward", "an animation direction"},
    {"FlipHorizontal FlipVertical", "a flip flag: mirrored left to right, or top to bottom"},
    {"LoadPathHelper", "what Load needs to find the paths of a clip; scripts cannot make one"},
    {"KeyStateIteratorT ConstKeyStateIteratorT", "walks an object's key states"},
    {"Play Pause Stop", "plays, pauses or stops the animation (Stop goes back to time 0)"},
    {"GetAnimationState", "playing, paused or stopped (AnimationState...)"},
    {"SetAnimationType GetAnimationType", "once, loop or ping-pong (AnimationType...)"},
    {"SetAnimationDirection GetAnimationDirection", "forward or backward (AnimationDirection...)"},
    {"SetTime",
     "(time, update): puts the animation at a time in milliseconds, without the sounds of the keys before it;"
     " with update a stopped object shows its state at that time, while a playing or paused one takes the keys"
     " before that time as passed without showing them (a key at exactly that time is applied, with its"
     " sound): it moves only on an interpolation from the last of them, and otherwise keeps its picture until"
     " the next key (a once animation set past its end keeps it)"},
    {"MoveTime",
     "(time, update): moves the animation to a time, applying the keys in between with their sounds; moved"
     " back, it starts again from that time, as SetTime does"},
    {"GetTime", "the animation's time in milliseconds"},
    {"GetPeriodTime", "the time of the last key: one pass of the animation (twice that for ping-pong)"},
    {"InsertKeyState", "(time, interpolate, state, update): adds a key; false when one has that time"},
    {"DeleteKeyState", "(key, update): removes a key; false when it is not one of this object's"},
    {"EnumKeyStates", "the number of keys"},
    {"ClearKeyStates", "removes every key"},
    {"FindKeyState", "the key at a time, nil when none is"},
    {"GetKeyStates", "an iterator over the keys in time order"},
    {"UpdateState", "shows the state of the current time again"},
    {"SetSound", "(time, sound id): plays that sound when the animation passes the key at that time"},
    {"UnsetSound", "removes the sound of a time"},
    {"GetSound", "the sound id of a time, empty when none"},
    {"Save", "writes the object as an element of a clip definition"},
    {"Reload", "reloads the object's resources (picture, font, particles)"},
    {"Load", "(element, paths): reads the object from an element of a clip definition"},
    {"Draw", "draws the object"},
    {"Update", "advances the object"},
    {"SetId GetId", "the object's id within its clip"},
    {"SetPos GetPos", "the object's position"},
    {"SetPoly GetPoly", "the object's outline, relative to its position"},
    {"ResetPoly", "gives the object the outline of its own size again"},
    {"SetAngle GetAngle", "the object's turn in radians"},
    {"SetColor GetColor", "the colour the object is tinted with"},
    {"SetAdditiveBlend IsAdditiveBlend", "whether the object's colours are added to what lies below"},
    {"GetFlipFlags SetFlipFlags AddFlipFlags RemFlipFlags",
     "the flip flags, FlipHorizontal and FlipVertical (Get reads the bits, Set replaces them, Add and Rem turn the "
     "bits given on and off)"},
    {"GetCustomFlags SetCustomFlags AddCustomFlags RemCustomFlags",
     "the flags the object's kind reads, CustomFlag... of a particle object (Get reads the bits, Set replaces them, "
     "Add and Rem turn the bits given on and off)"},
    {"GetLocation", "the object's position, outline and angle"},
    {"IsContains", "true when a point lies inside the object's outline"},
    {"SnapToPath IsSnapToPath",
     "whether the object's position follows its path (by the keys' Coef); a change with a path set, snap on, sets "
     "every key's Coef anew from its position"},
    {"SetPath GetPath",
     "the path object the object moves along, nil for none; a change with snap on sets every key's Coef anew from "
     "its position"},
    {"SetUserFlags GetUserFlags", "flags of the script's own, which the engine never reads"},
    {"SetVisible IsVisible", "whether the object is drawn"},
    {"GetType", "the kind: \"clip\", \"text\", \"image\", \"particle\" or \"path\" (GetClassType of each kind)"},
    {"GetState", "the object's current state"},
    {"GetResourceId", "the id of the resource it shows (picture, font, particles, clip), empty for none"},
    {"DisableSounds", "true silences the object's key sounds"},
};

// Builds the script class CClipObject. Its registrations are split over three helpers, and the one
// docs table covers what all three register. No constructor is registered, so scripts get objects
// from the kind classes or from FindObject.
GenericClass* ClipObjectClass() {
  auto* cls = new CustomClass<CClipObject>("CClipObject");
  cls->Document(corvane::Docs(kClipObjectDocs));
  AddClipObjectConstants(*cls);
  AddAnimationMethods(*cls);
  AddObjectMethods(*cls);
  return cls;
}

// The default constructor is documented as all zero and white.
const corvane::Doc kClipObjectStateDocs[] = {
    {"", "the animatable state of a clip object, as a key holds it"},
    {"()", "(): all zero, white"},
    {"Pos", "the position"},
    {"Coef", "the place along the path, 0 to 1 of its length, when the object follows one"},
    {"Poly", "the outline, relative to Pos"},
    {"Angle", "the turn in radians"},
    {"Color", "the tint"},
    {"FlipFlags", "the flip flags"},
    {"CustomFlags", "the kind's own flags"},
};

// Builds the value type that a key's State holds and that GetState returns.
GenericClass* ClipObjectStateClass() {
  using S = CClipObjectState;
  auto* cls = new CustomClass<S>("CClipObjectState");
  cls->Document(corvane::Docs(kClipObjectStateDocs));
  // Only the default constructor is registered, so a script builds a state empty and then sets its
  // fields one by one.
  cls->Constructor<>();
  // Poly is relative to Pos. Coef is a fraction from 0 to 1 of the path's length and matters only
  // while the object follows a path.
  cls->Member("Pos", &S::Pos).Member("Coef", &S::Coef).Member("Poly", &S::Poly).Member("Angle", &S::Angle);
  cls->Member("Color", &S::Color).Member("FlipFlags", &S::FlipFlags).Member("CustomFlags", &S::CustomFlags);
  return cls;
}

}  // namespace

// Builds the context of a clip-id check from the calling script's position. For example, position
// "scripts/main.lua:8" and call "SetClip" give "scripts/main.lua:8: SetClip". When no position is
// known, the context is just the call name. The result is converted to a wide string for
// CheckClipId.
void CheckScriptClipId(const std::string& id, const char* call) {
  const std::string position = lua::ScriptPosition(corvane::GetCallingThread());
  misc::anim::CheckClipId(id, platform::Utf8ToWide(position.empty() ? call : position + ": " + call));
}

// The scope named CClip holds the two functions that need no instance, and the class of the same
// name holds the instance methods. Both are added to the namespace passed in.
void AddClipClasses(corvane::LuaNamespace& anim) {
  auto* scope = corvane::MakeNamespace("CClip");
  scope->AddFunction(MakeFunction("GetClipsInfo", &GetClipsInfo));
  scope->AddFunction(MakeFunction("ReloadClips", &ReloadClips));
  anim.AddNamespace(scope);
  anim.AddClass(ClipClass());
}

// The scope with KeyState and the iterators comes before the class CClipObject that returns them,
// and CClipObjectState comes last.
void AddClipObjectClasses(corvane::LuaNamespace& anim) {
  anim.AddNamespace(ClipObjectScope());
  anim.AddClass(ClipObjectClass());
  anim.AddClass(ClipObjectStateClass());
}

const corvane::Doc kAnimDocs[] = {
    {"",
     "animation clips: clip instances, their objects (nested clips, texts, images, particles, paths) and Bezier "
     "paths"},
};

// Returns a new namespace "anim" that the caller merges into "misc". It is filled with the clip
// classes, the object base, the object kinds and the paths, in that order.
corvane::LuaNamespace* MakeAnimNamespace() {
  auto* anim = corvane::MakeNamespace("anim");
  anim->Document(corvane::Docs(kAnimDocs));
  AddClipClasses(*anim);
  // The base before its kinds: a class takes its base's constants when it is registered.
  AddClipObjectClasses(*anim);
  // The kinds need the base registered above, because they inherit its constants and methods.
  AddClipObjectKinds(*anim);
  AddPathClasses(*anim);
  return anim;
}

}  // namespace tarn::bindings
