/*
 * Tests for CSceneWidget, driven through a Lua state whose recorder script swaps the quest and
 * click callbacks for stubs that append one line per call to the Lua table `calls`. SetUp binds
 * the engine API, runs the recorder, clears the widget's script cache and builds a 200 x 100 scene
 * under a widget with insets of 10, 20, 5 and 5. Each test inserts objects or areas, then calls
 * Show, which rebuilds the scene's child list before attaching the scene. It then sends mouse,
 * frame or close events and compares the joined log that TakeCalls returns and empties.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "QuestTestUtil.h"
#include "bindings/EngineApi.h"
#include "core/SettingsGroup.h"
#include "gui/WidgetFactory.h"
#include "lua/Lua.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/Cursor.h"
#include "qe/Level.h"
#include "qe/LuaThreadManager.h"
#include "qe/Scene.h"
#include "qe/SceneGroup.h"
#include "qe/SceneWidget.h"
#include "qe/WidgetTypes.h"

namespace qe {
namespace {

using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

// The scripts' side of a click: every call is appended to `calls` as one line.
constexpr const char* kRecorder = R"(
calls = {}
click_thread = false
modify_on_click = false
function rec(text) calls[#calls + 1] = text end
local function pos(p) return p and (p.X .. "," .. p.Y) or "nil" end
function IsClikThread() return click_thread end
quest = {}
function quest.SetModifyFlag(f) rec("SetModifyFlag " .. tostring(f)) end
function quest.SetClickPos(p) rec("SetClickPos " .. pos(p)) end
function quest.GetModifyFlag() rec("GetModifyFlag") return modify_on_click end
function quest.SetScriptObject(o) rec("SetScriptObject") end
function quest._OnCloseScene(w) rec("_OnCloseScene") end
function quest.OnCloseScene(w) rec("OnCloseScene") end
function quest.OnLevelChanged() rec("OnLevelChanged") end
function wrong_click(p) rec("wrong_click " .. pos(p)) end
function clear_cursor() rec("clear_cursor") end
function pre_click_event() rec("pre") end
function post_click_event() rec("post") end
function wrone_item_click() rec("wrone_item_click") end
function empty_script_function() rec("empty") end
function CreateScript(name, o) rec("CreateScript " .. name) _G[name](o) end
)";

// A rectangle object of 20 x 20 centred on pos.
boost::intrusive_ptr<CClipObject> MakeObject(const wchar_t* id, FloatVector pos, const std::string& click = "") {
  boost::intrusive_ptr<CClipObject> object(new CClipObject());
  object->SetId(id);
  object->SetPos(pos);
  object->SetSize(FloatVector(20.0f, 20.0f));
  // An empty click text leaves the object with no click script of its own;
  // ObjectWithoutScriptRunsItsGroupsOrTheEmptyFunction shows such an object then runs
  // empty_script_function.
  object->SetLuaScript(click, CBaseSceneObject::ScriptMouseClick);
  return object;
}

// Counts the frames it was updated in.
class CCountingObject : public CClipObject {
 public:
  // Counts instead of doing the clip's own update, so AFrameUpdatesEveryObjectButTheRemovedOnes
  // can tell which objects a frame reached.
  void Update() override { ++updates; }
  int updates = 0;
};

class SceneWidgetTest : public testing::Test {
 protected:
  // The recorder runs after BindEngineApi, so its globals, such as quest, are the ones in place
  // when the widget calls into Lua.
  void SetUp() override {
    tarn::bindings::BindEngineApi(lua);
    ASSERT_TRUE(lua.Run(std::string(kRecorder)));
    g_LuaThreadManager.SetLua(lua);
    // The cache is static, so it is cleared for every test; that is why each test's first compiled
    // script is named __object_script_0.
    CSceneWidget::ClearScriptCache();
    // g_Cursor is global and ReleaseWhileDraggingIsAClick leaves drag state behind, so each test
    // starts with drag off.
    g_Cursor.SetIsDrag(false);
    scene = new CScene();
    scene->SetSize(FloatVector(200.0f, 100.0f));
    scene->SetParentLevel(&level);
    widget = new CSceneWidget();
    // With these insets a widget point (60, 70) maps to scene point (50, 50), the centre of the
    // objects most tests place there.
    widget->SetInsets(tarn::gui::FloatInsets(10.0f, 20.0f, 5.0f, 5.0f));
  }
  // The thread manager holds the fixture's Lua state, which is destroyed with the fixture, so it
  // is cleared first.
  void TearDown() override { g_LuaThreadManager.Clear(); }

  void Show() {
    // The child list is a snapshot: objects inserted after Show are not seen until it is rebuilt,
    // as AFocusedObjectRemovedFromItsSceneDoesNotDangle does after a removal.
    scene->UpdateTotalChildList();
    widget->SetScene(scene.get());
  }
  // Calls recorded since the last look, joined by "; ".
  std::string TakeCalls() {
    // table.concat of an empty table gives "", so a test in which no callback ran compares against
    // "".
    lua.Run(std::string("joined = table.concat(calls, '; ') calls = {}"));
    lua_getglobal(lua.GetState(), "joined");
    std::string text = lua_tostring(lua.GetState(), -1);
    lua_pop(lua.GetState(), 1);
    return text;
  }
  // A click is a left mouse-down in widget coordinates, with the insets still included.
  void Click(int x, int y) { widget->OnMouseDown(IntVector(x, y), CBaseWidget::LeftButton, 0, false); }

  tarn::lua::CLua lua{L"qe_level", false};
  CLevel level;
  boost::intrusive_ptr<CScene> scene;
  boost::intrusive_ptr<CSceneWidget> widget;
};

TEST_F(SceneWidgetTest, ClickOnObjectRunsItsScriptOnceCompiled) {
  auto key = MakeObject(L"key", FloatVector(50.0f, 50.0f), "rec('click key')");
  scene->InsertObject(key, nullptr);
  Show();
  Click(60, 70);  // scene point (50, 50)
  // The modify flag stays false, so wrong_click follows GetModifyFlag. The object's own script
  // runs between pre and post, followed by wrone_item_click.
  EXPECT_EQ(TakeCalls(),
            "SetModifyFlag false; SetClickPos 60,70; SetScriptObject; CreateScript __object_script_0; pre; "
            "click key; wrone_item_click; post; GetModifyFlag; wrong_click 60,70; clear_cursor");

  // The second click calls the cached function: a new script text is not compiled.
  key->SetLuaScript("rec('changed')", CBaseSceneObject::ScriptMouseClick);
  // With GetModifyFlag now returning true, the log loses its wrong_click entry, and clear_cursor
  // still ends it.
  lua.Run(std::string("modify_on_click = true"));
  Click(60, 70);
  EXPECT_EQ(TakeCalls(),
            "SetModifyFlag false; SetClickPos 60,70; SetScriptObject; CreateScript __object_script_0; pre; "
            "click key; wrone_item_click; post; GetModifyFlag; clear_cursor");
  // Once the cache is cleared, the new text is compiled, and it gets the name __object_script_0
  // again.
  CSceneWidget::ClearScriptCache();
  Click(60, 70);
  EXPECT_NE(TakeCalls().find("CreateScript __object_script_0; pre; changed"), std::string::npos);
}

// An author's mistake in a script of the quest file is reported with whose script it is and
// the line in that script, whether Lua cannot compile it or it fails while it runs; a script
// that does not compile is said in its own words, not in those the engine wraps around it.
TEST_F(SceneWidgetTest, ScriptErrorsNameTheirObjectAttributeAndLine) {
  // Both this object's text and the door's call a field that does not exist, so they fail when
  // run. The cup's second line lacks its closing parenthesis, so it fails to compile.
  scene->InsertObject(MakeObject(L"key", FloatVector(50.0f, 50.0f), "quest.Tkae(self)"), nullptr);
  scene->InsertObject(MakeObject(L"cup", FloatVector(150.0f, 50.0f), "rec('cup')\nrec('cup'"), nullptr);
  boost::intrusive_ptr<CArea> door(new CArea());
  door->SetId(L"door");
  for (const FloatVector& p : {FloatVector(0, 0), FloatVector(30, 0), FloatVector(30, 30)})
    door->InsertPoint(new CAreaPoint(p), nullptr);
  door->SetLuaScript("quest.Opne(self)", CBaseSceneObject::ScriptMouseClick);
  scene->InsertArea(door, nullptr);
  scene->SetId(L"study");
  scene->SetScript("rec('shown')\nshown.count = 1");
  level.SetId(L"first");
  level.SetLuaScript("rec(", CLevel::ScriptStart);
  Show();
  const std::string log = test::CaptureLog([&] {
    Click(60, 70);
    Click(160, 70);
    // Widget point (35, 25) is scene point (25, 5), inside the door triangle (0,0), (30,0),
    // (30,30) because y is not above x.
    Click(35, 25);
    scene->RunSceneScript();
    level.RunStartLevelScript();
  });
  // The scene's script compiles and fails on its second line at run time. The level's start script
  // "rec(" fails to compile.
  for (const char* error : {"object \"key\" s1:1: attempt to call field 'Tkae'",
                            "object \"cup\" s1:2: ')' expected near '<eof>'",
                            "area \"door\" s1:1: attempt to call field 'Opne'",
                            "scene \"study\" script:2: attempt to index global 'shown'",
                            "level \"first\" s2:1: unexpected symbol near '<eof>'"}) {
    EXPECT_NE(log.find(error), std::string::npos) << error << "\n" << log;
  }
  // None of these phrases may appear, so no compile error may mention the text the engine places
  // around a script.
  for (const char* wrapper : {"near 'wrone_item_click'", "near 'post_click_event'", "near 'end'"})
    EXPECT_EQ(log.find(wrapper), std::string::npos) << wrapper << "\n" << log;
}

TEST_F(SceneWidgetTest, ClickThreadDropsEveryClick) {
  scene->InsertObject(MakeObject(L"key", FloatVector(50.0f, 50.0f), "rec('click')"), nullptr);
  Show();
  // IsClikThread now returns true. Both clicks, one on the object and one on empty scene at (190,
  // 90), leave no call at all, not even SetModifyFlag.
  lua.Run(std::string("click_thread = true"));
  Click(60, 70);
  Click(200, 110);
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(SceneWidgetTest, ClickOnEmptySpaceIsAWrongClick) {
  Show();
  // The widget's offset is added to the reported click point: 15 + 100 gives the 115 in
  // wrong_click. The scene point (5, 5) holds no object.
  widget->SetOffset(100.0f, 0.0f);
  Click(15, 25);
  // With nothing hit, only wrong_click and clear_cursor run; the modify-flag and click-position
  // calls are absent.
  EXPECT_EQ(TakeCalls(), "wrong_click 115,25; clear_cursor");
}

TEST_F(SceneWidgetTest, HiddenObjectOnTopDoesNotTakeTheClick) {
  auto hidden = MakeObject(L"top", FloatVector(50.0f, 50.0f), "rec('top')");
  hidden->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  scene->InsertObject(MakeObject(L"under", FloatVector(50.0f, 50.0f), "rec('under')"), nullptr);
  // The hidden object goes in last, on top of the other one at the same place, yet the click
  // reaches the one below.
  scene->InsertObject(hidden, nullptr);
  Show();
  Click(60, 70);
  const std::string calls = TakeCalls();
  EXPECT_NE(calls.find("under"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("top"), std::string::npos) << calls;
}

TEST_F(SceneWidgetTest, ObjectWithoutScriptRunsItsGroupsOrTheEmptyFunction) {
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  group->SetId(L"box");
  auto lid = MakeObject(L"lid", FloatVector(50.0f, 50.0f));
  lid->SetParentGroup(group.get());
  group->InsertChild(lid, nullptr);
  // The lid has no click script, so a click on it runs the group's script between pre and
  // wrone_item_click.
  group->SetLuaScript("rec('group script')", CBaseSceneObject::ScriptMouseClick);
  scene->InsertObject(group, nullptr);
  scene->InsertObject(MakeObject(L"bare", FloatVector(150.0f, 50.0f)), nullptr);
  Show();
  Click(60, 70);
  const std::string calls = TakeCalls();
  EXPECT_NE(calls.find("pre; group script; wrone_item_click"), std::string::npos) << calls;
  Click(160, 70);
  // The bare object runs empty_script_function through CreateScript, without pre, wrone_item_click
  // or post.
  EXPECT_EQ(TakeCalls(),
            "SetModifyFlag false; SetClickPos 160,70; SetScriptObject; CreateScript empty_script_function; "
            "empty; GetModifyFlag; wrong_click 160,70; clear_cursor");
}

TEST_F(SceneWidgetTest, MouseMoveFocusesVisibleObjectsOnly) {
  auto disabled = MakeObject(L"off", FloatVector(150.0f, 50.0f));
  disabled->RaiseObjectFlag(CBaseSceneObject::ObjectFlagDisable);
  auto key = MakeObject(L"key", FloatVector(50.0f, 50.0f));
  key->SetLuaScript("rec('enter')", CBaseSceneObject::ScriptMouseEnter);
  key->SetLuaScript("rec('leave')", CBaseSceneObject::ScriptMouseLeave);
  scene->InsertObject(key, nullptr);
  scene->InsertObject(disabled, nullptr);
  Show();
  // OnMouseMove returns true here. Each script text is compiled at first use, so enter becomes
  // __object_script_0 and leave __object_script_1.
  EXPECT_TRUE(widget->OnMouseMove(IntVector(60, 70), 0, false));
  EXPECT_EQ(level.GetFocusedObject(), key.get());
  EXPECT_EQ(TakeCalls(), "CreateScript __object_script_0; enter");
  // The disabled object at scene point (150, 50) is not focused, so the move only leaves the key.
  widget->OnMouseMove(IntVector(160, 70), 0, false);
  EXPECT_EQ(level.GetFocusedObject(), nullptr);
  EXPECT_EQ(TakeCalls(), "CreateScript __object_script_1; leave");
}

// Insets at the ends of the float range put the scene beyond any int: the pointer then
// lies over no object, and working out where it lies overflows nothing.
TEST_F(SceneWidgetTest, ASceneMovedBeyondTheRangeOfIntHitsNothing) {
  scene->InsertObject(MakeObject(L"key", FloatVector(50.0f, 50.0f)), nullptr);
  // -2147483648 is exactly the lowest int; the other two insets lie far beyond any int.
  for (const float inset : {-3.0e38f, 3.0e38f, -2147483648.0f}) {
    widget->SetInsets(tarn::gui::FloatInsets(inset, inset, 5.0f, 5.0f));
    Show();
    EXPECT_TRUE(widget->OnMouseMove(IntVector(7, 7), 0, false)) << inset;
    EXPECT_EQ(level.GetFocusedObject(), nullptr) << inset;
  }
}

// The widget draws only the scene's rectangle; the part of an object or area that lies beyond
// it, over the frame that the insets leave, is out of sight and is neither focused nor clicked.
TEST_F(SceneWidgetTest, WhatLiesBeyondTheSceneTakesNoClicks) {
  // The object spans scene x 185 to 205 while the scene is 200 wide, so its last 5 units lie over
  // the right inset.
  scene->InsertObject(MakeObject(L"edge", FloatVector(195.0f, 50.0f), "rec('edge')"), nullptr);
  boost::intrusive_ptr<CArea> area(new CArea());
  for (const FloatVector& p : {FloatVector(100, -30), FloatVector(120, -30), FloatVector(120, 10),
                               FloatVector(100, 10)})
    area->InsertPoint(new CAreaPoint(p), nullptr);
  area->SetLuaScript("rec('area')", CBaseSceneObject::ScriptMouseClick);
  scene->InsertArea(area, nullptr);
  Show();
  struct Case {
    IntVector inside;  // in the scene: the object's or the area's own place
    IntVector beyond;  // the rest of it, over the frame
    std::string script;
  };
  // For edge, widget x 207 is scene x 197, inside the scene, and 212 is scene x 202, beyond it.
  // For the area, widget y 25 is scene y 5, and 15 is scene y -5, over the top inset.
  for (const Case& c : {Case{{207, 70}, {212, 70}, "edge"}, Case{{120, 25}, {120, 15}, "area"}}) {
    widget->OnMouseMove(c.inside, 0, false);
    EXPECT_NE(level.GetFocusedObject(), nullptr) << c.script;
    Click(c.inside.X, c.inside.Y);
    EXPECT_NE(TakeCalls().find("pre; " + c.script), std::string::npos) << c.script;
    widget->OnMouseMove(c.beyond, 0, false);
    EXPECT_EQ(level.GetFocusedObject(), nullptr) << c.script;
    Click(c.beyond.X, c.beyond.Y);
    // A miss beyond the scene reports the widget point, insets included, just as it does for empty
    // scene.
    EXPECT_EQ(TakeCalls(), "wrong_click " + std::to_string(c.beyond.X) + "," + std::to_string(c.beyond.Y) +
                               "; clear_cursor")
        << c.script;
  }
}

TEST_F(SceneWidgetTest, ReleaseWhileDraggingIsAClick) {
  scene->InsertObject(MakeObject(L"key", FloatVector(50.0f, 50.0f), "rec('click')"), nullptr);
  Show();
  // A release with no drag under way does nothing.
  widget->OnMouseUp(IntVector(60, 70), CBaseWidget::LeftButton, 0, false);
  EXPECT_EQ(TakeCalls(), "");
  g_Cursor.SetIsDrag(true);
  widget->OnMouseUp(IntVector(60, 70), CBaseWidget::LeftButton, 0, false);
  EXPECT_NE(TakeCalls().find("click"), std::string::npos);
  // A release while dragging clicks the object under the pointer and ends the drag.
  EXPECT_FALSE(g_Cursor.GetIsDrag());
}

TEST_F(SceneWidgetTest, SceneSetsTheSizeFromInsets) {
  Show();
  // 200 + 10 + 5 by 100 + 20 + 5; the scene is drawn at the left and top insets.
  EXPECT_EQ(widget->GetSize(), FloatVector(215.0f, 125.0f));
  EXPECT_EQ(widget->GetSceneOffset(), FloatVector(10.0f, 20.0f));
  scene->SetOffset(FloatVector(300.0f, 200.0f));
  scene->RaiseFlag(CScene::FlagSceneInNewWindow);
  widget->SetScene(scene.get());
  // With FlagSceneInNewWindow, the widget is placed so that the scene keeps its own offset: (300 -
  // 10, 200 - 20).
  EXPECT_EQ(widget->GetOffset(), FloatVector(290.0f, 180.0f));
  widget->SetScene(nullptr);
  // Without a scene, only the insets remain: 10 + 5 by 20 + 5, and the scene id is empty.
  EXPECT_EQ(widget->GetSize(), FloatVector(15.0f, 25.0f));
  EXPECT_EQ(widget->GetSceneId(), L"");
}

TEST_F(SceneWidgetTest, AnObjectMadeAtAFreedAddressRunsItsOwnScript) {
  // The second object is built in the storage of the first, as an allocator may do.
  alignas(CClipObject) unsigned char storage[sizeof(CClipObject)];
  for (const char* script : {"rec('first')", "rec('second')"}) {
    // Each pass builds a new object at the same address, to check that the script cache does not
    // give the second object the first one's function.
    auto* object = new (storage) CClipObject();
    object->AddRef();  // the storage owns the object, not the references
    object->SetLuaScript(script, CBaseSceneObject::ScriptMouseEnter);
    CSceneWidget::RunMouseEnterScript(object);
    // A full collection between the two objects runs whatever Lua finalizers the first object
    // left, before the second is built.
    lua_gc(lua.GetState(), LUA_GCCOLLECT, 0);
    object->~CClipObject();
  }
  // Each object compiles and runs its own text, under a fresh name.
  EXPECT_EQ(TakeCalls(), "CreateScript __object_script_0; first; CreateScript __object_script_1; second");
}

TEST_F(SceneWidgetTest, AWidgetOutlivingItsLevelLetsGoOfIt) {
  boost::intrusive_ptr<CLevel> owner(new CLevel());
  // The scene is moved under a level whose lifetime the test controls.
  scene->SetParentLevel(nullptr);
  owner->InsertScene(scene, nullptr);
  scene->InsertObject(MakeObject(L"key", FloatVector(50.0f, 50.0f)), nullptr);
  Show();
  // Dropping the last reference destroys the level, and the scene's link to it becomes null.
  owner.reset();
  EXPECT_EQ(scene->GetParentLevel(), nullptr);
  // Moves over the key and then away must not reach the destroyed level; the test only checks that
  // they return.
  EXPECT_TRUE(widget->OnMouseMove(IntVector(60, 70), 0, false));
  widget->OnMouseMove(IntVector(160, 70), 0, false);
}

TEST_F(SceneWidgetTest, AFocusedObjectRemovedFromItsSceneDoesNotDangle) {
  auto key = MakeObject(L"key", FloatVector(50.0f, 50.0f));
  key->SetLuaScript("rec('leave ' .. tostring(self ~= nil))", CBaseSceneObject::ScriptMouseLeave);
  CBaseSceneObject* raw = key.get();
  scene->InsertObject(key, nullptr);
  // After this, the scene holds the only reference to the key.
  key.reset();
  Show();
  widget->OnMouseMove(IntVector(60, 70), 0, false);
  ASSERT_EQ(level.GetFocusedObject(), raw);
  // Removal drops the scene's reference while the level still has the object focused.
  scene->RemoveObject(*raw);
  scene->UpdateTotalChildList();
  widget->OnMouseMove(IntVector(160, 70), 0, false);
  // Moving away clears the focus and still runs the leave script, with self set.
  EXPECT_EQ(level.GetFocusedObject(), nullptr);
  EXPECT_NE(TakeCalls().find("leave"), std::string::npos);
}

// Each frame updates the scene as the player sees it: hidden objects and a group's states go on
// (they may fade in), while what was taken away (removed) is passed over, so that a clip found
// plays none of its sounds.
TEST_F(SceneWidgetTest, AFrameUpdatesEveryObjectButTheRemovedOnes) {
  boost::intrusive_ptr<CCountingObject> shown(new CCountingObject()), hidden(new CCountingObject()),
      removed(new CCountingObject()), state(new CCountingObject()), inRemovedGroup(new CCountingObject());
  hidden->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  removed->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup()), removedGroup(new CSceneGroup());
  group->InsertChild(state, nullptr);
  removedGroup->InsertChild(inRemovedGroup, nullptr);
  removedGroup->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
  for (const boost::intrusive_ptr<CBaseSceneObject>& object :
       std::initializer_list<boost::intrusive_ptr<CBaseSceneObject>>{shown, hidden, removed, group, removedGroup})
    scene->InsertObject(object, nullptr);
  Show();
  // Two frames, so every updated object counts exactly 2.
  widget->Update();
  widget->Update();
  EXPECT_EQ(shown->updates, 2);
  // Hidden objects and a group's children are updated; removed objects, and the children of a
  // removed group, are not.
  EXPECT_EQ(hidden->updates, 2);
  EXPECT_EQ(state->updates, 2);
  EXPECT_EQ(removed->updates, 0);
  EXPECT_EQ(inRemovedGroup->updates, 0);
}

TEST_F(SceneWidgetTest, ChildScenesForTheHintsAreGoneOnlyWhenTheirWidgetIsDead) {
  Show();
  scene->SetId(L"main");
  boost::intrusive_ptr<CScene> closet(new CScene());
  closet->SetId(L"closet");
  boost::intrusive_ptr<CSceneWidget> open(new CSceneWidget()), going(new CSceneWidget());
  open->SetScene(closet.get());
  going->SetScene(closet.get());
  widget->AddWidget(open);
  widget->AddWidget(going);
  // The removed widget is still reported to the hints view, marked dead, next to the one still
  // open.
  widget->RemoveWidget(going.get());
  const IHintsSceneView& view = *widget;
  EXPECT_EQ(view.GetSceneId(), L"main");
  const auto childs = view.GetChildScenes();
  ASSERT_EQ(childs.size(), 2u);
  EXPECT_EQ(childs[0].Id + L"," + childs[1].Id, L"closet,closet");
  // The order of the two entries is not checked, only that exactly one of them is dead.
  EXPECT_NE(childs[0].Dead, childs[1].Dead);
}

// Records the actions its children send.
class ActionParent : public tarn::gui::CWidget {
 public:
  ActionParent() : CWidget(L"parent", 0, 0) {}
  // Each action is appended with a ';' after it, so the order in which they arrive can be
  // compared.
  void OnChildAction(const std::wstring& action, CWidget*) override { actions += action + L";"; }
  std::wstring actions;
};

TEST_F(SceneWidgetTest, CloseButtonClosesTheScene) {
  tarn::core::CSettingsGroup templates(L"templates");
  // This constructor, given a template group and true, builds a close button and a background.
  widget = new CSceneWidget(L"none", true, templates);
  ASSERT_NE(widget->GetCloseButton(), nullptr);
  ASSERT_NE(widget->GetBackground(), nullptr);
  boost::intrusive_ptr<ActionParent> parent(new ActionParent());
  parent->AddWidget(widget);
  widget->GetCloseButton()->OnButtonPressed();
  // The button reports "pressed" first, then the widget reports "close_button_pressed".
  EXPECT_EQ(parent->actions, L"pressed;close_button_pressed;");
  EXPECT_TRUE(widget->IsDead());
  // Closing marks the widget dead and calls the quest's close and level-changed hooks in this
  // order.
  EXPECT_EQ(TakeCalls(), "_OnCloseScene; OnCloseScene; OnLevelChanged");
}

TEST_F(SceneWidgetTest, LoadBuildsTheFrameFromItsTemplate) {
  tarn::core::CSettingsGroup templates(L"templates");
  tarn::core::SettingsGroupPtrT frame(new tarn::core::CSettingsGroup(L"scene_widget_template"));
  frame->AddValue(L"id", L"framed");
  tarn::core::SettingsGroupPtrT insets(new tarn::core::CSettingsGroup(L"insets"));
  insets->AddValue(L"left", L"8");
  insets->AddValue(L"top", L"6");
  // "right" is never set and ends up 0 as well, as the expected insets show.
  insets->AddValue(L"bottom", L"x");  // not a number: logged, taken as 0
  frame->AddChild(insets);
  templates.AddChild(frame);
  tarn::core::CSettingsGroup node(L"scene_widget");
  node.AddValue(L"scene_widget_template", L"framed");
  widget->Load(node, templates);
  // The template alone adds no close button; show_border must be set.
  EXPECT_EQ(widget->GetCloseButton(), nullptr) << "no border unless asked for";
  node.AddValue(L"show_border", L"true");
  // The second Load goes to a fresh widget, so nothing is left over from the first.
  widget = new CSceneWidget();
  widget->Load(node, templates);
  ASSERT_NE(widget->GetCloseButton(), nullptr);
  EXPECT_EQ(widget->GetInsets(), tarn::gui::FloatInsets(8.0f, 6.0f, 0.0f, 0.0f));
  Show();
  const FloatVector button = widget->GetCloseButton()->GetSize();
  EXPECT_EQ(widget->GetCloseButton()->GetOffset(),
            FloatVector(widget->GetSize().X / 2.0f - button.X / 2.0f, widget->GetSize().Y - button.Y));
  EXPECT_EQ(widget->GetBackground()->GetSize(), widget->GetSize());
}

TEST_F(SceneWidgetTest, FactoryMakesSceneWidgets) {
  RegisterWidgetTypes();
  // Registration makes the factory build a CSceneWidget for the name "scene_widget".
  EXPECT_NE(dynamic_cast<CSceneWidget*>(tarn::gui::CreateWidget(L"scene_widget").get()), nullptr);
}

}  // namespace
}  // namespace qe
