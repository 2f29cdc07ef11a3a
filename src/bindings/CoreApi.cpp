// The table "core" of "tarn": application, settings, resources, timers and log channels.
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/ResourceManager.h"
#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "core/Settings.h"
#include "core/SettingsGroup.h"
#include "core/TimeManager.h"
#include "core/Timer.h"
#include "core/TimerWrapper.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "gui/BaseWindow.h"
#include "log/LogClient.h"
#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "sound/AudioManager.h"

// Timers belong to their time manager, never to a script value.
template <>
void corvane::impl::DeleteObject<tarn::core::CTimer>(void*) {}

namespace tarn::bindings {
namespace {

using corvane::impl::CustomClass;
using namespace tarn::core;
using graphics::CAnimatedTexture;
using graphics::CFont;
using graphics::CSurface;

// Log channels answer whether the line went out: to a log service, the collector, or standard
// error at its level.
bool LogWide(CSubSystemLogClient& log, int level, const std::wstring& text) {
  // Writes first, then asks IsListening for the same level, so the answer reflects the channel
  // right after the line was handed over; the text is written whether or not anything listens. The
  // four overloads differ only in string type, so scripts can pass narrow or wide text.
  log.LogString(level, text);
  return log.IsListening(level);
}
bool LogNarrow(CSubSystemLogClient& log, int level, const std::string& text) {
  log.LogString(level, text);
  return log.IsListening(level);
}
bool LogNarrowText(CSubSystemLogClient& log, int level, const char* text) {
  // A null C string becomes an empty line, so LogString is never given a null pointer; the wide
  // overload below does the same with L"".
  log.LogString(level, text ? text : "");
  return log.IsListening(level);
}
bool LogWideText(CSubSystemLogClient& log, int level, const wchar_t* text) {
  log.LogString(level, text ? text : L"");
  return log.IsListening(level);
}

// Settings groups: lookups by wide strings.
// A group lives in one tree: one that has a parent already is not added again (with two
// parents a script could close a cycle that the tree's own check cannot see).
void AddChild(CSettingsGroup& group, const SettingsGroupPtrT& child, const std::wstring& name) {
  // The parent test is on child, not on group: group itself may already sit in a tree. An empty
  // holder passes the test and goes on to group.AddChild unchanged.
  if (child && child->GetParent()) corvane::RaiseError("AddChild: the group is a child of another group already");
  group.AddChild(child, name);
}
void RemoveChild(CSettingsGroup& group, const CSettingsGroup& child) { group.RemoveChild(child); }
// EnumChildren and the lookups below take std::wstring so scripts can pass their text; each
// forwards its arguments unchanged to the group.
unsigned EnumChildren(const CSettingsGroup& group, const std::wstring& id) { return group.EnumChildren(id); }
// The plain forms return a reference, the Ref forms a pointer; only the pointer forms can give a
// script nil.
const CSettingsGroup& GetFirstChild(const CSettingsGroup& group) { return group.GetFirstChild(); }
const CSettingsGroup* GetFirstChildRef(const CSettingsGroup& group) { return group.GetFirstChildRef(); }
const CSettingsGroup& GetChild(const CSettingsGroup& group, const std::wstring& id, bool recursive) {
  return group.GetChild(id, recursive);
}
const CSettingsGroup* GetChildRef(const CSettingsGroup& group, const std::wstring& id, bool recursive) {
  return group.GetChildRef(id, recursive);
}
const CSettingsGroup& GetChildByAttribute(const CSettingsGroup& group, const std::wstring& id,
                                          const std::wstring& name, const std::wstring& text, bool recursive) {
  // Built on the pointer lookup: NoteScriptLookup sees the result, null included, together with
  // the search keys, before a miss is turned into the shared empty group. For a group with no
  // child of that id whose value name equals text, found is null and the script gets
  // GetEmptyGroup().
  const CSettingsGroup* found = group.GetChildByAttributeRef(id, name, text, recursive);
  CSettingsGroup::NoteScriptLookup(found, id, name, text);
  return found ? *found : CSettingsGroup::GetEmptyGroup();
}
const CSettingsGroup* GetChildByAttributeRef(const CSettingsGroup& group, const std::wstring& id,
                                             const std::wstring& name, const std::wstring& text,
                                             bool recursive) {
  return group.GetChildByAttributeRef(id, name, text, recursive);
}
const CSettingsGroup& GetNamedChild(const CSettingsGroup& group, const std::wstring& name, bool recursive) {
  return group.GetNamedChild(name, recursive);
}
const CSettingsGroup* GetNamedChildRef(const CSettingsGroup& group, const std::wstring& name, bool recursive) {
  return group.GetNamedChildRef(name, recursive);
}
const CSettingsGroup& GetNextSibling(const CSettingsGroup& group) { return group.GetNextSibling(); }
const CSettingsGroup* GetNextSiblingRef(const CSettingsGroup& group) { return group.GetNextSiblingRef(); }
void AddValue(CSettingsGroup& group, const wchar_t* name, const wchar_t* text) {
  // A null name or text becomes an empty string, so AddValue always receives two valid strings.
  group.AddValue(name ? name : L"", text ? text : L"");
}
bool IsValue(const CSettingsGroup& group, const std::wstring& name) { return group.IsValue(name); }
std::wstring GetValue(const CSettingsGroup& group, const std::wstring& name) { return group.GetValue(name); }
// index is a position among the group's values; GetAttribute gives the name stored at it.
std::wstring GetAttribute(const CSettingsGroup& group, unsigned index) { return group.GetAttribute(index); }
void CopyTo(const CSettingsGroup& group, CSettingsGroup& target) { group.CopyTo(target); }

// Lets a holder stand where a group is wanted (it is the UpCast below). holder must point at a
// real holder because it is dereferenced; the group it holds may still be null.
CSettingsGroup* HeldGroup(SettingsGroupPtrT* holder) { return holder->get(); }
// The const form, published as get; neither function checks whether the holder is empty.
CSettingsGroup* GetHeldGroup(const SettingsGroupPtrT& holder) { return holder.get(); }

// Timers.
void RemoveTimer(CTimeManager& manager, const CTimer* timer) { manager.RemoveTimer(const_cast<CTimer*>(timer)); }
// Mutable and const overloads, so a const wrapper still yields its timer, as a const pointer.
CTimer* WrapperGet(CTimerWrapper& wrapper) { return wrapper.Get(); }
const CTimer* WrapperGetConst(const CTimerWrapper& wrapper) { return wrapper.Get(); }

// Resources.
const CAnimatedTexture* GetTexture(const CResourceManager& manager, const std::wstring& id) {
  // The manager's GetTexture is called on a non-const object, so the const reference is cast back;
  // this lets a script use a const manager too. GetFont and GetSurfacePath below do the same.
  return const_cast<CResourceManager&>(manager).GetTexture(id);
}
const CFont* GetFont(const CResourceManager& manager, const std::wstring& id) {
  return const_cast<CResourceManager&>(manager).GetFont(id);
}
std::wstring GetSurfacePath(const CResourceManager& manager, const CSurface& surface) {
  // Passes the surface's address, the form the manager's GetSurfacePath takes.
  return const_cast<CResourceManager&>(manager).GetSurfacePath(&surface);
}
CSurface* CopySurface(CResourceManager& manager, const CSurface& source) {
  // Scripts give the source as const; it is cast to the non-const pointer CreateSurfaceCopy takes.
  // The sized overload below also passes width and height as ints.
  return manager.CreateSurfaceCopy(const_cast<CSurface*>(&source));
}
CSurface* CopySurfaceSized(CResourceManager& manager, const CSurface& source, int width, int height) {
  return manager.CreateSurfaceCopy(const_cast<CSurface*>(&source), width, height);
}
bool CreateTextureCopy(CResourceManager& manager, const CAnimatedTexture& source, CAnimatedTexture& target) {
  // Returns the manager's bool unchanged; target is filled in place.
  return manager.CreateTextureCopy(source, target);
}

// The application.
CSettings& GetSettings(CApplication& app) { return app.GetSettings(); }
// GetSettings is called through a non-const application, so a const application from a script
// still reaches the settings, as a const reference; GetTimeManagerConst does the same.
const CSettings& GetSettingsConst(const CApplication& app) { return const_cast<CApplication&>(app).GetSettings(); }
CTimeManager& GetTimeManager(CApplication& app) { return app.GetTimeManager(); }
const CTimeManager& GetTimeManagerConst(const CApplication& app) {
  return const_cast<CApplication&>(app).GetTimeManager();
}
CResourceManager* GetResourceManager(const CApplication& app) {
  // dynamic_cast to the concrete manager: when the application's resource manager is null or of
  // another type, the result is null and the script gets nil.
  return dynamic_cast<CResourceManager*>(app.GetResourceManager());
}
// The intrusive_ptr adds a reference to the window, so it stays alive while the script holds the
// result; with no main window the holder is empty.
boost::intrusive_ptr<gui::CBaseWindow> GetMainWindow(const CApplication& app) { return app.GetMainWindow(); }
boost::intrusive_ptr<gui::CBaseWindow> GetTopWindow(const CApplication& app) { return app.GetTopWindow(); }
// The stored int is handed out as unsigned; the levels 0 to 3 published below pass unchanged both
// ways.
unsigned GetDebugLevel(const CApplication& app) { return static_cast<unsigned>(app.GetDebugLevel()); }
// Only later reads of the level see the new value; nothing decided at start-up is redone.
void SetDebugLevel(CApplication& app, unsigned level) { app.SetDebugLevel(static_cast<int>(level)); }

// A plain function around GetScriptLog, published on the table itself, so scripts reach their
// channel without an object.
CSubSystemLogClient& GetLuaChannel() { return GetScriptLog(); }

const corvane::Doc kCoreDocs[] = {
    {"", "the engine core: the application, settings, resources, timers and log channels"},
    {"GetLog", "the log channel \"lua\", where scripts write their own lines"},
    {"g_Application", "the application object: the way to the settings, renderer, resources, sound and timers"},
};

const corvane::Doc kLogClientDocs[] = {
    {"", "the log levels, for LogString"},
    {"Trace Info Warning Error Critical Fatal", "a log level, from the least to the most severe"},
};

// CLogClient is published only for its level constants, with no methods; the numbers step by 10,
// from Trace 0 to Fatal 50, and scripts pass them as LogString's int level.
corvane::impl::GenericClass* LogClientClass() {
  auto* cls = new CustomClass<CLogClient>("CLogClient");
  cls->Document(corvane::Docs(kLogClientDocs));
  cls->Enum("Trace", 0).Enum("Info", 10).Enum("Warning", 20).Enum("Error", 30);
  cls->Enum("Critical", 40).Enum("Fatal", 50);
  return cls;
}

const corvane::Doc kSubSystemLogClientDocs[] = {
    {"", "a log channel: its lines go to the log with the channel's name"},
    {"LogString",
     "writes a line at a level (a CLogClient constant); true when the line went out: to a log service, or to "
     "standard error at its level (TARN_LOG_STDERR; critical and fatal lines always)"},
};

// The four LogString overloads share one script name and differ only in the type of the text
// argument.
corvane::impl::GenericClass* SubSystemLogClientClass() {
  auto* cls = new CustomClass<CSubSystemLogClient>("CSubSystemLogClient");
  cls->Document(corvane::Docs(kSubSystemLogClientDocs));
  cls->Method("LogString", &LogWide).Method("LogString", &LogNarrow);
  cls->Method("LogString", &LogNarrowText).Method("LogString", &LogWideText);
  return cls;
}

// In the system's own form, which Lua's io functions open as it is.
std::wstring GetAppDataFolder(const CApplication& application) {
  return platform::ToScriptPath(application.GetAppDataFolder());
}

const corvane::Doc kApplicationDocs[] = {
    {"", "the one application object (tarn.core.g_Application)"},
    {"DebugNone DebugCheats DebugLight DebugHeavy", "a debug level, as game.xml's \"debug\" sets it"},
    {"Load",
     "loads now what the loading window loads: the resource groups Sounds, Resources and Fonts (and in the game its "
     "quest)"},
    {"SetMainWindow", "makes the window the main window (it takes effect at the GUI's next update)"},
    {"GetMainWindow", "the main window, an empty holder when there is none"},
    {"GetTopWindow", "the innermost child window below the main window (a modal one), an empty holder when none"},
    {"ChangeScreenMode",
     "(full screen, 32-bit colour, width, height): switches the screen mode; true when it is in effect"},
    {"GetAppDataFolder", "the folder of the game's own data (its saves are in \"saves\" in it)"},
    {"Shutdown",
     "asks the application to end: once the frame's step is over, the GUI, the renderer and the window go"},
    {"GetLog", "the log channel \"core\""},
    {"GetSettings", "the root of the settings tree, with every settings file loaded so far"},
    {"GetTimeManager", "the time manager with the tree of timers"},
    {"GetRenderer", "the renderer, nil before it exists"},
    {"GetResourceManager", "the resource manager of pictures, fonts and surfaces"},
    {"GetAudioManager", "the audio manager"},
    {"GetDebugLevel", "the debug level (DebugNone .. DebugHeavy, or what SetDebugLevel stored)"},
    {"SetDebugLevel", "stores a debug level for later reads; what start-up did from game.xml's level stays"},
    {"LimitFPS", "sets the frame rate the game runs at"},
};

corvane::impl::GenericClass* ApplicationClass() {
  auto* cls = new CustomClass<CApplication>("CApplication");
  cls->Document(corvane::Docs(kApplicationDocs));
  // Debug levels 0 to 3, the same range GetDebugLevel hands back as unsigned.
  cls->Enum("DebugNone", 0).Enum("DebugCheats", 1).Enum("DebugLight", 2).Enum("DebugHeavy", 3);
  cls->Method("Load", &CApplication::Load);
  cls->Method("SetMainWindow", &CApplication::SetMainWindow);
  cls->Method("GetMainWindow", &GetMainWindow);
  cls->Method("GetTopWindow", &GetTopWindow);
  cls->Method("ChangeScreenMode", &CApplication::ChangeScreenMode);
  cls->Method("GetAppDataFolder", &GetAppDataFolder);
  cls->Method("Shutdown", &CApplication::Shutdown);
  cls->Method("GetLog", &CApplication::GetLog);
  // Each getter has a mutable and a const overload under one name, so a mutable or a const
  // application reaches the settings and the time manager.
  cls->Method("GetSettings", &GetSettings).Method("GetSettings", &GetSettingsConst);
  cls->Method("GetTimeManager", &GetTimeManager).Method("GetTimeManager", &GetTimeManagerConst);
  cls->Method("GetRenderer", &CApplication::GetRenderer);
  // Goes through the wrapper so scripts get the concrete CResourceManager, or nil, rather than the
  // type the application declares.
  cls->Method("GetResourceManager", &GetResourceManager);
  cls->Method("GetAudioManager", &CApplication::GetAudioManager);
  // Both go through wrappers that convert between the application's int and the unsigned that
  // scripts see.
  cls->Method("GetDebugLevel", &GetDebugLevel).Method("SetDebugLevel", &SetDebugLevel);
  cls->Method("LimitFPS", &CApplication::LimitFPS);
  return cls;
}

const corvane::Doc kResourceManagerDocs[] = {
    {"", "the resource manager: pictures (textures), fonts and surfaces by id or path"},
    {"LoadResources",
     "loads the entries of a resource list group (\"image\", \"font\", \"sound\" ...), children first"},
    {"GetTexture", "the texture (picture) of a resource id, nil when none has it"},
    {"RemoveTexture", "forgets a texture, by id or by the texture itself"},
    {"GetFont", "the font of a resource id, nil when none has it"},
    {"RemoveFont", "forgets a font, by id or by the font itself"},
    {"LoadSurface", "(path, mipmaps, load on demand): the surface of a picture file, loaded or kept for later"},
    {"GetSurface",
     "the surface loaded from a path, nil when none is; the path is the key it was loaded under, exactly as given "
     "to LoadSurface (a resource list's pictures are keyed by the game folder and the file as the list writes it, "
     "joined by a backslash: GetSurfacePath gives a surface's key)"},
    {"GetSurfacePath", "the path of a surface the manager holds, empty when it holds none such"},
    {"RemoveSurface", "forgets a surface, by path or by the surface itself"},
    {"LoadOnDemandSurfaces", "loads now the surfaces of the textures named by the group's \"image\" elements"},
    {"UnloadAllOnDemandSurfaces", "frees the pixels of every load-on-demand surface (reloaded on next use)"},
    {"CreateSurfaceCopy", "a new surface with a copy of the pixels, optionally at another width and height"},
    {"CreateTextureCopy",
     "(source, target): makes target a copy of source with surfaces of its own; false when that fails"},
    {"InvalidateSurfaces", "releases the device side of every surface, as a lost display device does"},
    {"RestoreLostSurfaces", "re-creates every surface's device side and reloads its pixels"},
    {"CollectUnusedResources", "frees every surface that nothing uses"},
};

corvane::impl::GenericClass* ResourceManagerClass() {
  using R = CResourceManager;
  auto* cls = new CustomClass<R>("CResourceManager");
  cls->Document(corvane::Docs(kResourceManagerDocs));
  cls->Method("LoadResources", &R::LoadResources);
  cls->Method("GetTexture", &GetTexture);
  // RemoveTexture, RemoveFont and RemoveSurface are each overloaded by id and by object; the
  // static_cast to an exact member-pointer type picks one, since a bare &R::RemoveTexture would be
  // ambiguous. Both forms are then registered under one script name.
  cls->Method("RemoveTexture", static_cast<void (R::*)(const std::wstring&)>(&R::RemoveTexture));
  cls->Method("RemoveTexture", static_cast<void (R::*)(const CAnimatedTexture*)>(&R::RemoveTexture));
  cls->Method("GetFont", &GetFont);
  cls->Method("RemoveFont", static_cast<void (R::*)(const std::wstring&)>(&R::RemoveFont));
  cls->Method("RemoveFont", static_cast<void (R::*)(const CFont*)>(&R::RemoveFont));
  cls->Method("LoadSurface", &R::LoadSurface);
  cls->Method("GetSurface", &R::GetSurface);
  cls->Method("GetSurfacePath", &GetSurfacePath);
  cls->Method("RemoveSurface", static_cast<void (R::*)(const std::wstring&)>(&R::RemoveSurface));
  cls->Method("RemoveSurface", static_cast<void (R::*)(const CSurface*)>(&R::RemoveSurface));
  cls->Method("LoadOnDemandSurfaces", &R::LoadOnDemandSurfaces);
  cls->Method("UnloadAllOnDemandSurfaces", &R::UnloadAllOnDemandSurfaces);
  // Two CreateSurfaceCopy forms: at the same size, or at a width and height given as ints.
  cls->Method("CreateSurfaceCopy", &CopySurface).Method("CreateSurfaceCopy", &CopySurfaceSized);
  cls->Method("CreateTextureCopy", &CreateTextureCopy);
  cls->Method("InvalidateSurfaces", &R::InvalidateSurfaces);
  cls->Method("RestoreLostSurfaces", &R::RestoreLostSurfaces);
  cls->Method("CollectUnusedResources", &R::CollectUnusedResources);
  return cls;
}

const corvane::Doc kSettingsGroupDocs[] = {
    {"", "one element of a settings (XML) file: an id (the element name), values (attributes) and child groups"},
    {"()", "(id): a new empty group with that id"},
    {"GetId", "the group's id, the name of its element"},
    {"AddChild", "(holder, name): appends a child group (one without a parent); a name also finds it by GetNamedChild"},
    {"RemoveChild", "removes that very child group"},
    {"EnumChildren", "the number of children with that id (every child for an empty id)"},
    {"GetFirstChild GetNextSibling",
     "GetFirstChild: the group's first child; GetNextSibling: its parent's next child after it (none for a group "
     "whose id is empty); an empty group when there is none"},
    {"GetFirstChildRef GetNextSiblingRef", "as GetFirstChild and GetNextSibling; nil when none"},
    {"GetChild",
     "(id, recursive): the first child with that id (depth first when recursive); an empty group when none"},
    {"GetChildRef", "(id, recursive): the first child with that id, depth first when recursive; nil when none"},
    {"GetChildByAttribute",
     "(id, name, text, recursive): the first child with that id whose value \"name\" is text; an empty group when "
     "none"},
    {"GetChildByAttributeRef", "(id, name, text, recursive): as GetChildByAttribute, nil when none"},
    {"GetNamedChild", "(name, recursive): the child added under that name; an empty group when none"},
    {"GetNamedChildRef", "(name, recursive): the child added under that name; nil when none"},
    {"AddValue", "appends a value (name, text); an earlier value of that name is still found first"},
    {"IsValue", "true when the group has a value of that name"},
    {"GetValue", "the text of the first value of that name, empty when none"},
    {"EnumAttributes", "the number of values"},
    {"GetAttribute", "the name of the value at a 0-based index, empty past the end"},
    {"CopyTo", "makes the target a copy: this id and values, and copies of these children after its own"},
};

corvane::impl::GenericClass* SettingsGroupClass() {
  auto* cls = new CustomClass<CSettingsGroup>("CSettingsGroup");
  cls->Document(corvane::Docs(kSettingsGroupDocs));
  // The only constructor takes the id.
  cls->Constructor<const std::wstring&>();
  cls->Method("GetId", &CSettingsGroup::GetId);
  // AddChild goes through the wrapper with the parent check; RemoveChild takes the child by
  // reference.
  cls->Method("AddChild", &AddChild).Method("RemoveChild", &RemoveChild);
  cls->Method("EnumChildren", &EnumChildren);
  cls->Method("GetFirstChild", &GetFirstChild).Method("GetFirstChildRef", &GetFirstChildRef);
  cls->Method("GetChild", &GetChild).Method("GetChildRef", &GetChildRef);
  cls->Method("GetChildByAttribute", &GetChildByAttribute);
  cls->Method("GetChildByAttributeRef", &GetChildByAttributeRef);
  cls->Method("GetNamedChild", &GetNamedChild).Method("GetNamedChildRef", &GetNamedChildRef);
  cls->Method("GetNextSibling", &GetNextSibling).Method("GetNextSiblingRef", &GetNextSiblingRef);
  cls->Method("AddValue", &AddValue).Method("IsValue", &IsValue).Method("GetValue", &GetValue);
  cls->Method("EnumAttributes", &CSettingsGroup::EnumAttributes);
  cls->Method("GetAttribute", &GetAttribute).Method("CopyTo", &CopyTo);
  return cls;
}

const corvane::Doc kSettingsGroupPtrDocs[] = {
    {"", "holder of a settings group, as AddChild takes it"},
    {"()", "(group): takes a new group over from the script"},
    {"get", "the held group"},
};

corvane::impl::GenericClass* SettingsGroupPtrClass() {
  auto* cls = new CustomClass<SettingsGroupPtrT>("SettingsGroupPtrT");
  cls->Document(corvane::Docs(kSettingsGroupPtrDocs));
  cls->Constructor<CSettingsGroup*>(corvane::MakeAdoptPolicy(1));
  cls->Method("get", &GetHeldGroup);
  // UpCast with HeldGroup lets a holder be passed where a CSettingsGroup is expected.
  cls->UpCast(&HeldGroup);
  return cls;
}

const corvane::Doc kSettingsDocs[] = {
    {"", "the root of a settings tree, a group that loads settings files"},
    {"()", "(): an empty tree"},
    {"LoadXml", "appends the top-level elements of an XML file; false (logged) when it cannot be read or parsed; what was read before a parse error stays"},
};

corvane::impl::GenericClass* SettingsClass() {
  auto* cls = new CustomClass<CSettings>("CSettings");
  cls->Document(corvane::Docs(kSettingsDocs));
  // Inherits makes every CSettingsGroup method callable on a CSettings; the empty constructor
  // gives an empty tree.
  cls->Inherits<CSettingsGroup>().Constructor<>();
  // The static_cast picks the LoadXml overload that takes a wide path.
  cls->Method("LoadXml", static_cast<bool (CSettings::*)(const std::wstring&)>(&CSettings::LoadXml));
  return cls;
}

const corvane::Doc kTimerDocs[] = {
    {"", "a timer of the time manager's tree: it runs at its parent's pace times its factor K"},
    {"GetId", "the timer's id"},
    {"AttachTimer", "a new child timer with that id, nil when the id is taken"},
    {"GetChildTimer", "the direct child timer with that id, nil when none"},
    {"SetK GetK", "the timer's speed factor: 1 normal, 2 twice as fast, 0 stopped"},
    {"GetTime SetTime", "the timer's time in milliseconds"},
    {"GetFrameDelta", "the milliseconds the timer advanced in the last frame"},
    {"Pause", "true pauses the timer and its subtree, false resumes (pauses nest)"},
    {"IsPaused", "true while the timer is paused"},
    {"Destroy", "removes the timer and its subtree"},
};

corvane::impl::GenericClass* TimerClass() {
  // No constructor is registered: scripts get timers from the time manager or from other timers,
  // and the empty DeleteObject specialisation at the top means a script value never frees one.
  auto* cls = new CustomClass<CTimer>("CTimer");
  cls->Document(corvane::Docs(kTimerDocs));
  cls->Method("GetId", &CTimer::GetId).Method("AttachTimer", &CTimer::AttachTimer);
  cls->Method("GetChildTimer", &CTimer::GetChildTimer);
  cls->Method("SetK", &CTimer::SetK).Method("GetK", &CTimer::GetK);
  cls->Method("GetTime", &CTimer::GetTime).Method("SetTime", &CTimer::SetTime);
  cls->Method("GetFrameDelta", &CTimer::GetFrameDelta);
  cls->Method("Pause", &CTimer::Pause).Method("IsPaused", &CTimer::IsPaused);
  cls->Method("Destroy", &CTimer::Destroy);
  return cls;
}

const corvane::Doc kTimerWrapperDocs[] = {
    {"", "owner of one timer: the timer and its subtree go when the owner goes"},
    {"()", "(timer): owns the timer; (other): owns a copy of the other's timer"},
    {"Get", "the timer, nil when it has gone"},
};

corvane::impl::GenericClass* TimerWrapperClass() {
  auto* cls = new CustomClass<CTimerWrapper>("CTimerWrapper");
  cls->Document(corvane::Docs(kTimerWrapperDocs));
  cls->Constructor<CTimer*>().Constructor<const CTimerWrapper&>();
  cls->Method("Get", &WrapperGet).Method("Get", &WrapperGetConst);
  return cls;
}

const corvane::Doc kTimeManagerDocs[] = {
    {"", "the tree of timers; its root advances each frame by the frame's time (at most 500 ms)"},
    {"Pause", "true pauses all timers, false resumes (pauses nest)"},
    {"GetTime", "milliseconds since the manager was made, never paused or scaled"},
    {"AttachTimer", "(id, parent): a new timer under parent (the root when nil); nil when the id is taken"},
    {"GetTimer", "the timer with that id, nil when none"},
    {"RemoveTimer", "removes a timer and its subtree"},
};

corvane::impl::GenericClass* TimeManagerClass() {
  auto* cls = new CustomClass<CTimeManager>("CTimeManager");
  cls->Document(corvane::Docs(kTimeManagerDocs));
  cls->Method("Pause", &CTimeManager::Pause).Method("GetTime", &CTimeManager::GetTime);
  // AttachTimer and GetTimer bind the manager's members directly; only RemoveTimer needs a
  // wrapper.
  cls->Method("AttachTimer", &CTimeManager::AttachTimer).Method("GetTimer", &CTimeManager::GetTimer);
  // The wrapper casts away const, so a const timer from a script can be removed; the manager's
  // method takes a non-const pointer.
  cls->Method("RemoveTimer", &RemoveTimer);
  return cls;
}

}  // namespace

// Builds the "core" table, adds each class, the GetLog function and the g_Application constant,
// then hands the table to RegisterUnderRoot. CSettingsGroup is added before CSettings, the class
// that inherits from it.
void BindCoreApi(lua::CLua& host) {
  auto* table = corvane::MakeNamespace("core");
  table->Document(corvane::Docs(kCoreDocs));
  table->AddClass(LogClientClass());
  table->AddClass(SubSystemLogClientClass());
  table->AddClass(ApplicationClass());
  table->AddClass(ResourceManagerClass());
  table->AddClass(SettingsGroupClass());
  table->AddClass(SettingsGroupPtrClass());
  table->AddClass(SettingsClass());
  table->AddClass(TimerClass());
  table->AddClass(TimerWrapperClass());
  table->AddClass(TimeManagerClass());
  table->AddFunction(corvane::MakeFunction("GetLog", &GetLuaChannel));
  table->AddConstant(corvane::MakeConstant("g_Application", core::g_Application));
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
