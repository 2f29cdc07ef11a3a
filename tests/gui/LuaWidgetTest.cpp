// The script-implemented widget: hooks in a Lua instance table, their results, and the
// base behaviour it falls back on.
#include "gui/LuaWidget.h"

#include <gtest/gtest.h>

#include "corvane/Corvane.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

// The button constant that most presses in these tests use; only
// LoadCreatesAnInstanceAndHooksDecideOverTheBase presses with RightButton instead.
constexpr auto kLeft = CBaseWidget::LeftButton;

// Each call builds a new widget whose id "lw" appears in the reported and logged messages the
// tests match, for example "lua_widget \"lw\"" in FailingHooksAreReportedAndTheBaseRuns.
boost::intrusive_ptr<CLuaWidget> MakeLuaWidget() {
  return boost::intrusive_ptr<CLuaWidget>(new CLuaWidget(L"lw", 0, 0));
}

// Set by AHookMayDropTheWidget before the script can call drop; DropChildren uses it as it stands,
// so it must point at a live widget whenever the script calls drop.
CBaseWidget* g_DropFrom = nullptr;
void DropChildren() { g_DropFrom->RemoveAllWidgets(); }

class LuaWidgetTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // The observer is installed before the host is built, so any error raised by the host or the
    // setup script lands in errors; the tests then count entries there to tell which hook failures
    // were reported, and how many times.
    lua::CLua::SetErrorObserver([this](const std::string& text) { errors.push_back(text); });
    // Widgets find this host by its name: the "lua" attribute or SetLua must say "ui" for hooks to
    // run, and "iu" or "hud" name a host that does not exist.
    host = std::make_unique<lua::CLua>(L"ui", false);
    // The widget and positions are published by the script API; a small stand-in here.
    host->RegisterClass(new corvane::impl::CustomClass<CLuaWidget>("CLuaWidget"));
    // These registrations let the engine objects reach Lua as userdata, which is why the Load hook
    // notes "userdatauserdatauserdata" for the widget, node and templates.
    host->RegisterClass(new corvane::impl::CustomClass<core::CSettingsGroup>("CSettingsGroup"));
    // PushState, PopState and SetBlendMode are the only renderer calls exposed here, and they are
    // the ones the draw hooks in the render-state test make.
    host->RegisterClass(&(new corvane::impl::CustomClass<graphics::CRenderer>("CRenderer"))
                             ->Method("PushState", &graphics::CRenderer::PushState)
                             .Method("PopState", &graphics::CRenderer::PopState)
                             .Method("SetBlendMode", &graphics::CRenderer::SetBlendMode));
    // X and Y let the mouse hooks read the point, as in "down 3,4".
    host->RegisterClass(&(new corvane::impl::CustomClass<misc::IntVector>("IntVector"))
                             ->Member("X", &misc::IntVector::X)
                             .Member("Y", &misc::IntVector::Y));
    // Button.__CreateInstance makes a global b1, b2 and so on that inherits Button through __index
    // and returns its name, so the first widget given an instance uses "b1". OnMouseDown and
    // DoDraw both return b1.answer, so a test chooses their result with Answer. OnMouseWheel
    // raises an error and OnMouseUp returns nothing. OnKeyUp, OnMouseMove and OnDoubleClick are
    // absent, and the missing-hook report depends on that.
    ASSERT_TRUE(host->Run(std::string(
        "calls = ''\n"
        "Button = { count = 0 }\n"
        "function Button.__CreateInstance()\n"
        "  Button.count = Button.count + 1\n"
        "  local name = 'b' .. Button.count\n"
        "  _G[name] = setmetatable({ answer = false }, { __index = Button })\n"
        "  return name\n"
        "end\n"
        "local function note(text) calls = calls .. text .. ';' end\n"
        "function Button.Load(w, node, templates) note('load ' .. type(w) .. type(node) .. type(templates)) end\n"
        "function Button.OnMouseDown(w, p, button, mods, b)\n"
        "  note('down ' .. p.X .. ',' .. p.Y .. ' ' .. button .. ' ' .. mods .. ' ' .. tostring(b))\n"
        "  return b1.answer\n"
        "end\n"
        "function Button.OnKeyDown(w, key, mods, data, b) note('key ' .. key .. ' ' .. data) return key == 13 end\n"
        "function Button.OnChar(w, ch, mods, data, b) note('char ' .. ch) return true end\n"
        "function Button.OnChildAction(w, action, sender) note('action ' .. action) return action == 'stop' end\n"
        "function Button.DoDraw(w, renderer) assert(renderer) return b1.answer end\n"
        "function Button.DoUpdate(w) note('update') return false end\n"
        "function Button.OnMouseWheel(w, p, steps, mods, b) error('wheel broke') end\n"
        "function Button.OnMouseUp(w, p, button, mods, b) end\n")));
  }
  // The observer captures this, so it is removed before the host and the fixture go away, and no
  // later error can reach a destroyed vector.
  void TearDown() override {
    lua::CLua::SetErrorObserver(nullptr);
    host.reset();
    RendererFixture::TearDown();
  }
  // Runs tostring on the expression inside the host and reads the result back through a global.
  // The text is copied into a std::string before lua_pop, because the pointer lua_tostring returns
  // is valid only while the value stays on the stack.
  std::string Global(const char* expression) {
    host->Run("__probe = tostring(" + std::string(expression) + ")");
    lua_State* L = host->GetLuaState();
    lua_getglobal(L, "__probe");
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
  // Only b1.answer is set, so this steers the first instance alone; every test that uses it makes
  // exactly one instance.
  void Answer(const char* value) { ASSERT_TRUE(host->Run("b1.answer = " + std::string(value))); }

  std::unique_ptr<lua::CLua> host;
  std::vector<std::string> errors;
};

// Naming a table without naming a host stores the name but makes no instance, so every event falls
// through to the base widget: the child records down, draw and update, and the script's calls log
// stays empty.
TEST_F(LuaWidgetTest, WithoutAHostItIsAPlainWidget) {
  JournalT journal;
  const auto widget = MakeLuaWidget();
  widget->Load(*Node(L"lua_widget", {{L"id", L"plain"}, {L"lua_overload_table", L"Button"}}),
               *Node(L"GUITemplates"));
  EXPECT_FALSE(widget->IsScripted());
  EXPECT_EQ(widget->GetOverloadTable(), "Button") << "stored, no instance made";
  const auto child = MakeProbe(L"c", &journal);
  child->handles = true;
  child->SetSize(10, 10);
  widget->AddWidget(child);
  // Returns true only because the child at 5,5 lies inside its 10x10 size and has handles set.
  EXPECT_TRUE(widget->OnMouseDown({5, 5}, kLeft, 0, false));
  widget->Draw(*renderer);
  widget->Update();
  EXPECT_EQ(journal, (JournalT{"c:down", "c:draw", "c:update"}));
  EXPECT_EQ(Global("calls"), "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(LuaWidgetTest, LoadCreatesAnInstanceAndHooksDecideOverTheBase) {
  JournalT journal;
  const auto parent = MakeProbe(L"parent", &journal);
  const auto widget = MakeLuaWidget();
  parent->AddWidget(widget);
  widget->Load(*Node(L"lua_widget", {{L"lua", L"ui"}, {L"lua_overload_table", L"Button"}}),
               *Node(L"GUITemplates"));
  ASSERT_TRUE(widget->IsScripted());
  // The instance name returned by __CreateInstance replaces the class name.
  EXPECT_EQ(widget->GetOverloadTable(), "b1");
  widget->SetSize(20, 20);
  const auto child = MakeProbe(L"c", &journal);
  child->SetSize(10, 10);
  widget->AddWidget(child);

  // A result is true for boolean true or a number whose integer part is not zero.
  struct Case {
    const char* answer;
    bool handled;
  };
  for (const Case& c : {Case{"false", false}, Case{"0.5", false}, Case{"1", true},
                        Case{"-2.5", true}, Case{"true", true}}) {
    Answer(c.answer);
    journal.clear();
    // The note records the point 3,4, the button value, mods 2 and the last flag as false, once
    // for each of the five cases.
    EXPECT_EQ(widget->OnMouseDown({3, 4}, CBaseWidget::RightButton, 2, false), c.handled)
        << c.answer;
    EXPECT_EQ(journal, c.handled ? JournalT{} : JournalT{"c:down"}) << c.answer;
  }
  // OnKeyDown returns key == 13, and the data 77 shows up in the note; OnChar returns true and
  // notes the character as its code, "char 65".
  EXPECT_TRUE(widget->OnKeyDown(13, 0, 77, true));
  EXPECT_TRUE(widget->OnChar(L'A', 0, 0, true));

  journal.clear();
  Answer("true");
  widget->Draw(*renderer);
  EXPECT_EQ(journal, JournalT{}) << "a drawing hook returning true hides the children";
  Answer("false");
  widget->Draw(*renderer);
  EXPECT_EQ(journal, JournalT{"c:draw"});
  widget->Update();
  // Five downs, one per case. Draw adds no note because DoDraw writes none, and the update note
  // comes from DoUpdate, which returns false so the base update still runs.
  EXPECT_EQ(Global("calls"),
            "load userdatauserdatauserdata;down 3,4 1 2 false;down 3,4 1 2 false;down 3,4 1 2 false;"
            "down 3,4 1 2 false;down 3,4 1 2 false;key 13 77;char 65;update;");
  EXPECT_TRUE(errors.empty());
}

// Both actions reach the hook first. Only "go", for which the hook returns false, is passed on to
// the parent's OnChildAction.
TEST_F(LuaWidgetTest, ChildActionsStopWhenTheHookTakesThem) {
  struct Parent : CProbe {
    using CProbe::CProbe;
    void OnChildAction(const std::wstring& action, CWidget*) override { seen += action + L";"; }
    std::wstring seen;
  };
  const boost::intrusive_ptr<Parent> parent(new Parent(L"p", nullptr));
  const auto widget = MakeLuaWidget();
  parent->AddWidget(widget);
  // The host is set before the table, because SetOverloadTable makes the instance only when a host
  // is already there; see InstancesComeOnlyFromAHostAndANamedClass.
  widget->SetLua(L"ui");
  widget->SetOverloadTable("Button");
  widget->OnChildAction(L"stop", nullptr);
  widget->OnChildAction(L"go", nullptr);
  EXPECT_EQ(parent->seen, L"go;");
  EXPECT_EQ(Global("calls"), "action stop;action go;");
}

TEST_F(LuaWidgetTest, FailingHooksAreReportedAndTheBaseRuns) {
  JournalT journal;
  const auto widget = MakeLuaWidget();
  widget->SetLua(L"ui");
  widget->SetOverloadTable("Button");
  const auto child = MakeProbe(L"c", &journal);
  child->handles = true;
  child->SetSize(10, 10);
  widget->AddWidget(child);

  // A hook that raises an error gives one report carrying the Lua message, and the call returns
  // false.
  EXPECT_FALSE(widget->OnMouseWheel({1, 1}, 1, 0, false));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("wheel broke"), std::string::npos);
  // A hook that returns nothing is reported as a conversion failure, and its result counts as
  // false.
  EXPECT_FALSE(widget->OnMouseUp({1, 1}, kLeft, 0, false)) << "no result counts as false";
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("can't be converted"), std::string::npos);
  // A missing hook falls back to the base, so the child, which handles input, takes the move. The
  // second call adds no report because a table is reported once.
  EXPECT_TRUE(widget->OnMouseMove({1, 1}, 0, false)) << "missing hook: the child handles it";
  EXPECT_TRUE(widget->OnMouseMove({1, 1}, 0, false));
  ASSERT_EQ(errors.size(), 3u) << "a missing hook is reported once per table";
  // The message lists all three hooks that Button lacks, not only the one that was called.
  EXPECT_NE(errors[2].find("can't find function b1.OnMouseMove. lua_widget \"lw\": its Lua table b1 "
                           "(lua_overload_table) lacks OnKeyUp, OnMouseMove and OnDoubleClick;"),
            std::string::npos)
      << errors[2];

  // The host goes away: nothing is called any more.
  host.reset();
  // Once the host is destroyed the widget no longer counts as scripted, and presses go to the base
  // and its child without any report.
  errors.clear();
  EXPECT_FALSE(widget->IsScripted());
  EXPECT_TRUE(widget->OnMouseDown({1, 1}, kLeft, 0, false));
  EXPECT_TRUE(errors.empty());
}

// Nothing follows an update hook, so one that returns nothing is no error on every frame.
TEST_F(LuaWidgetTest, AnUpdateHookOwesNoResult) {
  const auto widget = MakeLuaWidget();
  widget->Load(*Node(L"lua_widget", {{L"lua", L"ui"}, {L"lua_overload_table", L"Button"}}),
               *Node(L"GUITemplates"));
  // The function is replaced after the instance exists. b1 finds it through its __index link to
  // Button, so the new version runs on the next update.
  ASSERT_TRUE(host->Run(std::string("function Button.DoUpdate(w) calls = calls .. 'tick;' end")));
  widget->Update();
  widget->Update();
  EXPECT_EQ(Global("calls"), "load userdatauserdatauserdata;tick;tick;");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// An instance needs both a host and a class table; the order matters, as SetOverloadTable must
// come after SetLua.
TEST_F(LuaWidgetTest, InstancesComeOnlyFromAHostAndANamedClass) {
  const auto widget = MakeLuaWidget();
  widget->SetOverloadTable("Button");
  widget->SetLua(L"ui");
  EXPECT_EQ(widget->GetOverloadTable(), "Button") << "SetLua alone makes no instance";
  widget->SetOverloadTable("Button");
  EXPECT_EQ(widget->GetOverloadTable(), "b1");

  // When __CreateInstance returns an empty name, the widget keeps using the class table itself as
  // its instance.
  ASSERT_TRUE(host->Run(std::string("Shared = {}\nfunction Shared.__CreateInstance() return '' end")));
  widget->SetOverloadTable("Shared");
  EXPECT_EQ(widget->GetOverloadTable(), "Shared") << "an empty name keeps the class table";
  EXPECT_TRUE(errors.empty());

  // A host name that matches no host is logged together with the widget id "dial", and no script
  // error is raised.
  const std::string log = CaptureLog([&] {
    MakeLuaWidget()->Load(*Node(L"lua_widget", {{L"id", L"dial"}, {L"lua", L"iu"}}),
                          *Node(L"GUITemplates"));
  });
  EXPECT_NE(log.find("\"dial\" names the script host \"iu\", which does not exist"),
            std::string::npos)
      << log;

  // A host with no table name still tries to create an instance; the call to a function with no
  // table prefix fails, and the widget stays unscripted.
  const auto loaded = MakeLuaWidget();
  loaded->Load(*Node(L"lua_widget", {{L"lua", L"ui"}}), *Node(L"GUITemplates"));
  EXPECT_FALSE(loaded->IsScripted());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("can't find function .__CreateInstance"), std::string::npos);
}

// The table that a window's widget names is defined only after the window is made: one line
// names the window, the widget and the table, and the widget works once the table is there.
TEST_F(LuaWidgetTest, ATableThatDoesNotExistYetIsNamedOnceWithItsWindow) {
  // Hand is undefined when the window loads, so the first key gives a single report naming the
  // table, the widget, the window and the host.
  RegisterWidgetTypes();
  const auto node = Node(L"window", {{L"id", L"board"}});
  Add(node, Node(L"lua_widget", {{L"id", L"hand"}, {L"lua", L"ui"}, {L"lua_overload_table", L"Hand"}}));
  const boost::intrusive_ptr<CWindow> window(new CWindow);
  window->Load(*node, *Node(L"GUITemplates"));
  auto* hand = dynamic_cast<CLuaWidget*>(window->GetWidget(L"hand", false).get());
  ASSERT_NE(hand, nullptr);
  hand->OnKeyDown(13, 0, 0, false);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("CallLuaFunction: error - can't find function Hand.__CreateInstance. lua_widget \"hand\" "
                           "of window \"board\": there is no Lua table Hand (lua_overload_table) in the script host "
                           "\"ui\" now"),
            std::string::npos)
      << errors[0];
  // Once Hand exists, the next key reaches Hand.OnKeyDown, which records key 27, and no new report
  // appears, even though Hand defines no __CreateInstance.
  ASSERT_TRUE(host->Run(std::string("Hand = { OnKeyDown = function(w, key) calls = calls .. key return true end }")));
  EXPECT_TRUE(hand->OnKeyDown(27, 0, 0, false));
  EXPECT_EQ(Global("calls"), "27");
  EXPECT_EQ(errors.size(), 1u) << errors.back();
}

// A script that names a host that does not exist gets a widget whose hooks are never called;
// the log says why, as it does for a definition in gui.xml.
TEST_F(LuaWidgetTest, AHostThatDoesNotExistIsNamedInTheLog) {
  // An unknown host is logged at SetLua time, and a table named afterwards makes no instance. An
  // empty host name logs nothing, and a real host followed by a table makes the widget scripted.
  const auto widget = MakeLuaWidget();
  std::string log = CaptureLog([&] { widget->SetLua(L"hud"); });
  EXPECT_NE(log.find("\"lw\" names the script host \"hud\", which does not exist"), std::string::npos) << log;
  widget->SetOverloadTable("Button");
  EXPECT_FALSE(widget->IsScripted());
  log = CaptureLog([&] { widget->SetLua(L""); });
  EXPECT_EQ(log, "") << "no host asked for";
  widget->SetLua(L"ui");
  widget->SetOverloadTable("Button");
  EXPECT_TRUE(widget->IsScripted());
}

TEST_F(LuaWidgetTest, AHookMayDropTheWidget) {
  const auto parent = MakeProbe(L"p", nullptr);
  boost::intrusive_ptr<CLuaWidget> widget = MakeLuaWidget();
  parent->AddWidget(widget);
  widget->SetLua(L"ui");
  widget->SetOverloadTable("Button");
  CLuaWidget* raw = widget.get();
  // From here the parent holds the only reference the test leaves; drop then removes every child
  // of the parent while the hook is still running.
  widget.reset();
  ASSERT_TRUE(host->Run(std::string("function Button.DoUpdate(w) drop() return false end")));
  g_DropFrom = parent.get();
  host->RegisterFunction(corvane::MakeFunction("drop", &DropChildren));
  // After the update the parent has no children left, so the widget was removed while its own hook
  // ran.
  raw->Update();  // ASan reports a use after free if the call did not keep it alive
  EXPECT_EQ(ChildIds(*parent), L"");
}

// A draw hook that pushes states without popping them, or pops more than it pushed, would
// move or tint everything drawn after it: the widget and the window put the states back, and
// the log says once which hook did it.
TEST_F(LuaWidgetTest, ADrawHookLeavesTheRenderStatesAsItFoundThem) {
  RegisterWidgetTypes();
  host->RegisterClass(new corvane::impl::CustomClass<CWindow>("CWindow"));
  const auto node = Node(L"window", {{L"id", L"board"}, {L"lua", L"ui"}, {L"lua_overload_table", L"Board"}});
  Add(node, Node(L"lua_widget", {{L"id", L"dial"}, {L"lua", L"ui"}, {L"lua_overload_table", L"Dial"}}));
  // Board, the window's table, defines every hook so that no missing-hook report enters the log,
  // and it pops board_pops times when drawn. Dial's empty instance name makes the Dial table the
  // instance, and its draw hook sets blend mode 1 and pushes twice without popping.
  ASSERT_TRUE(host->Run(std::string(
      "local function none() return false end\n"
      "Board = { OnChildAction = function() end, DoUpdate = function() end }\n"
      "for _, n in ipairs({'OnChar', 'OnKeyDown', 'OnKeyUp', 'OnMouseMove', 'OnMouseDown', 'OnMouseUp',\n"
      "                    'OnDoubleClick', 'OnMouseWheel'}) do Board[n] = none end\n"
      "function Board.DoDraw(w, r) for i = 1, board_pops do r.PopState() end end\n"
      "Dial = { __CreateInstance = function() return '' end, Load = function() end }\n"
      "function Dial.DoDraw(w, r) r.SetBlendMode(1) r.PushState() r.PushState() return false end\n"
      "board_pops = 0\n")));
  const boost::intrusive_ptr<CWindow> window(new CWindow);
  window->Load(*node, *Node(L"GUITemplates"));
  graphics::CRenderStateStack& states = renderer->GetStates();
  states.PushState();
  states.SetColor(graphics::Color(1, 2, 3));

  std::string log = CaptureLog([&] { window->Draw(*renderer); });
  // The two states Dial left pushed are taken back off, so the blend mode set by Dial does not
  // remain after the draw.
  EXPECT_EQ(states.GetBlendMode(), graphics::BlendNormal);
  EXPECT_NE(log.find("lua_widget \"dial\" of window \"board\": Dial.DoDraw left 2 render state(s) pushed"),
            std::string::npos)
      << log;
  // The second draw leaks the same way but logs nothing, because each hook is reported once.
  log = CaptureLog([&] { window->Draw(*renderer); });
  EXPECT_EQ(log.find("Dial.DoDraw"), std::string::npos) << "said once: " << log;

  ASSERT_TRUE(host->Run(std::string("board_pops = 3")));
  log = CaptureLog([&] { window->Draw(*renderer); });
  EXPECT_EQ(states.GetColor(), graphics::Color(1, 2, 3));
  EXPECT_NE(log.find("window \"board\": Board.DoDraw called PopState 3 time(s) more than PushState"),
            std::string::npos)
      << log;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(LuaWidgetFactory, CreatesAPlainUnscriptedWidget) {
  RegisterWidgetTypes();
  // A widget made by type name has no id, layer 0, broadcast mask 0 and no instance.
  const WidgetPtrT widget = CreateWidget(L"lua_widget");
  ASSERT_NE(dynamic_cast<CLuaWidget*>(widget.get()), nullptr);
  EXPECT_EQ(widget->GetId(), L"");
  EXPECT_EQ(widget->GetLayer(), 0u);
  EXPECT_EQ(widget->GetBroadcastMask(), 0);
  EXPECT_FALSE(static_cast<CLuaWidget&>(*widget).IsScripted());
}

}  // namespace
}  // namespace tarn::gui::test
