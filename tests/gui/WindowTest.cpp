/*
 * Tests CWindow input routing and layout. A child window takes every mouse and key event, and one
 * focused widget gets keys before broadcast listeners. It also covers parent links, background
 * tile steps, dragging, show effects, tooltip placement, the GUI manager's drag handling and
 * routing of events to a Lua table. MakeWindow turns dragging and the show effect off so that each
 * test starts from plain behaviour. The ScriptedWindow fixture collects "can't find function"
 * script errors through the error observer and removes the observer afterwards.
 */
#include <gtest/gtest.h>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "gui/GuiManager.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "lua/Lua.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace tarn::gui::test {
namespace {

constexpr auto kLeft = CBaseWidget::LeftButton;

boost::intrusive_ptr<CWindow> MakeWindow(const wchar_t* id, float w = 100, float h = 100) {
  boost::intrusive_ptr<CWindow> window(new CWindow);
  window->SetSize(w, h);
  // Dragging off and an empty show effect mean a press is not taken for a drag and adding a child
  // window plays nothing.
  window->SetCanDrag(false);
  window->SetShowEffect(L"");
  (void)id;
  return window;
}

TEST(Windows, AChildWindowTakesAllInput) {
  JournalT journal;
  const auto main = MakeWindow(L"main");
  // The button takes key broadcasts; a probe logs a broadcast key as "key*".
  const ProbePtrT button = MakeProbe(L"button", &journal, 1, CWidget::BroadcastOnKeyDown);
  button->SetSize(50, 50);
  main->AddWidget(button);
  // With no child window, removing one does nothing.
  main->RemoveChildWindow();  // none: nothing happens

  const auto dialog = MakeWindow(L"dialog");
  dialog->SetOffset(10, 10);
  const ProbePtrT inner = MakeProbe(L"inner", &journal, 1);
  inner->SetSize(50, 50);
  dialog->AddWidget(inner);
  main->AddChildWindow(dialog);
  EXPECT_EQ(dialog->GetParentWindow(), main.get());
  // The click at 15,15 goes to the dialog. Its offset of 10,10 makes inner see 5,5, and main's
  // button under the same point gets nothing.
  EXPECT_TRUE(main->OnMouseDown({15, 15}, kLeft, 0, false));
  EXPECT_EQ(journal, (JournalT{"inner:down"}));
  EXPECT_EQ(inner->lastPoint, misc::IntVector(5, 5));

  journal.clear();
  dialog->AddFlags(CBaseWidget::FlagDisabled);
  // A disabled child window still takes the input: both events are reported as handled, yet no
  // widget logs anything.
  EXPECT_TRUE(main->OnMouseDown({15, 15}, kLeft, 0, false));
  EXPECT_TRUE(main->OnKeyDown(13, 0, 0, false));
  EXPECT_TRUE(journal.empty());
  // The argument decides whether the dialog's own 10,10 offset is counted.
  EXPECT_EQ(dialog->GetAbsPos(true), misc::FloatVector(10, 10));
  EXPECT_EQ(dialog->GetAbsPos(false), misc::FloatVector(0, 0));

  dialog->AddFlags(CBaseWidget::FlagDead);
  // The dead child window is dropped at main's next Update, after which keys reach main's
  // broadcast listener again.
  main->Update();
  EXPECT_EQ(main->GetChildWindow(), nullptr);
  journal.clear();
  main->OnKeyDown(13, 0, 0, false);
  EXPECT_EQ(journal, (JournalT{"button:key*"}));
}

TEST(Windows, TheFocusedWidgetGetsKeysFirst) {
  JournalT journal;
  const auto window = MakeWindow(L"w");
  const ProbePtrT first = MakeProbe(L"a", &journal, 2, CWidget::BroadcastOnKeyDown);
  const ProbePtrT second = MakeProbe(L"b", &journal, 1);
  window->AddWidget(first);
  window->AddWidget(second);
  second->handles = true;
  second->SetChildFocused(second.get());
  EXPECT_TRUE(second->IsFocused());
  EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
  // The focused b gets the key first. The broadcast listener a still gets it even though b handled
  // it.
  EXPECT_EQ(journal, (JournalT{"b:key", "a:key*"}));
  first->SetChildFocused(first.get());
  // Focusing first takes the focus from second, so only one widget holds it.
  EXPECT_FALSE(second->IsFocused());
  EXPECT_TRUE(first->IsFocused());

  // A focused widget that was dropped from the tree and marked dead gets nothing.
  window->RemoveWidget(first);
  window->Update();
  journal.clear();
  // No widget gets the key, and the key counts as not handled.
  EXPECT_FALSE(window->OnKeyDown(65, 0, 0, false));
  EXPECT_TRUE(journal.empty());
}

// The focus moves on from a disabled widget and to one: each knows whether it has the keys, so
// that a field enabled again asks for them when it is pressed.
TEST(Windows, ADisabledWidgetGivesUpAndTakesTheFocus) {
  JournalT journal;
  const auto window = MakeWindow(L"w");
  const ProbePtrT first = MakeProbe(L"a", &journal, 2);
  const ProbePtrT second = MakeProbe(L"b", &journal, 1);
  window->AddWidget(first);
  window->AddWidget(second);
  window->SetChildFocused(first.get());
  first->AddFlags(CBaseWidget::FlagDisabled);
  // The focus leaves the disabled first for second.
  window->SetChildFocused(second.get());
  EXPECT_FALSE(first->IsFocused());
  EXPECT_TRUE(second->IsFocused());

  second->AddFlags(CBaseWidget::FlagDisabled);
  first->RemFlags(CBaseWidget::FlagDisabled);
  window->SetChildFocused(first.get());
  EXPECT_TRUE(first->IsFocused());
  EXPECT_FALSE(second->IsFocused());
  window->SetChildFocused(second.get());
  // The focus can also move onto a disabled widget.
  EXPECT_TRUE(second->IsFocused()) << "a disabled widget is given the keys for when it is enabled";
  second->RemFlags(CBaseWidget::FlagDisabled);
  second->handles = true;
  EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
  // Once enabled again, second gets the key because it kept the focus all along.
  EXPECT_EQ(journal, (JournalT{"b:key"}));
}

// Keys typed while a tab page is not shown do not reach the control focused on it.
TEST(Windows, AFocusedWidgetInADisabledContainerGetsNoKeys) {
  JournalT journal;
  const auto window = MakeWindow(L"w");
  const ProbePtrT page = MakeProbe(L"page", &journal, 1);
  const ProbePtrT field = MakeProbe(L"field", &journal, 1);
  window->AddWidget(page);
  page->AddWidget(field);
  field->handles = true;
  field->SetChildFocused(field.get());
  EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
  EXPECT_EQ(journal, (JournalT{"field:key"}));
  page->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  journal.clear();
  // With the page hidden and disabled, its focused field gets no key, and the key is not handled.
  EXPECT_FALSE(window->OnKeyDown(65, 0, 0, false));
  EXPECT_TRUE(journal.empty());
  page->RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false)) << "the focus stays for the page's return";
}

TEST(Windows, ARemovedChildOutlivingItsParentSeesNoParent) {
  auto parent = MakeWindow(L"p");
  const auto child = MakeWindow(L"c");
  parent->AddChildWindow(child);
  parent->RemoveChildWindow();
  EXPECT_EQ(child->GetParentWindow(), parent.get()) << "the link stays after removal";
  parent = nullptr;
  // The link does not keep the parent alive. Once its last owner lets go, the child reports no
  // parent and its absolute position falls back to 0,0.
  EXPECT_EQ(child->GetParentWindow(), nullptr);
  EXPECT_EQ(child->GetAbsPos(true), misc::FloatVector(0, 0));

  const auto a = MakeWindow(L"a");
  const auto b = MakeWindow(L"b");
  a->AddChildWindow(b);
  // A window cannot take its own parent as a child window; the call is logged and refused.
  const std::string log = CaptureLog([&] { b->AddChildWindow(a); });
  EXPECT_NE(log.find("over itself"), std::string::npos);
  EXPECT_EQ(b->GetChildWindow(), nullptr);
}

TEST(Windows, TileStepsAlignTheMiddleOfTheBackground) {
  core::CResourceManager resources;
  graphics::CAnimatedTexture texture;
  texture.SetSize(30, 30);
  resources.AddTexture(L"frame", texture);
  boost::intrusive_ptr<CWindow> window(new CWindow(graphics::CImage(std::wstring(L"frame")), L"w"));
  // Built from the 30 by 30 background image, the window takes that as both its size and its
  // preferred size.
  EXPECT_EQ(window->GetSize(), misc::FloatVector(30, 30));
  EXPECT_EQ(window->GetPreferredSize(), misc::FloatVector(30, 30));
  window->SetTileSteps(4, 4);
  window->SetSize(37, 50);
  // Each side rounds up to a multiple of its step of 4: 37 becomes 40 and 50 becomes 52.
  EXPECT_EQ(window->GetSize(), misc::FloatVector(40, 52));
  EXPECT_EQ(window->GetBackground()->GetSize(), misc::FloatVector(40, 52))
      << "anchored on all sides";
}

TEST(Windows, DraggingMovesTheWindowWhenAllowed) {
  const auto window = MakeWindow(L"w");
  window->SetOffset(100, 100);
  // With dragging off, the press is not handled.
  EXPECT_FALSE(window->OnMouseDown({10, 10}, kLeft, 0, false)) << "not moveable";
  window->SetCanDrag(true);
  // With the last argument true, the press does not start a drag.
  EXPECT_FALSE(window->OnMouseDown({10, 10}, kLeft, 0, true));
  // x = 100 lies outside a window 100 wide, so the right edge is not part of it.
  EXPECT_FALSE(window->OnMouseDown({100, 10}, kLeft, 0, false)) << "outside";
  // A right-button press inside the window also starts a drag.
  EXPECT_TRUE(window->OnMouseDown({10, 10}, CBaseWidget::RightButton, 0, false));
  EXPECT_TRUE(window->OnMouseMove({15, 7}, 0, true));
  // The pointer moved by 5,-3 from the press, so the offset goes from 100,100 to 105,97.
  EXPECT_EQ(window->GetOffset(), misc::FloatVector(105, 97));
  window->OnMouseUp({15, 7}, kLeft, 0, false);
  // Releasing the left button ends the drag even though the right button started it.
  EXPECT_FALSE(window->IsDragging());
}

struct CountingEffect : CEffect {
  // Counts every construction in the test process, across all tests.
  static inline int made = 0;
  CountingEffect() { ++made; }
};

TEST(Windows, AShowEffectPlaysOncePerName) {
  CEffectFactory::Instance().Register(L"count_effect",
                                      [] { return static_cast<CEffect*>(new CountingEffect); });
  const auto main = MakeWindow(L"main");
  const auto dialog = MakeWindow(L"dialog");
  dialog->SetShowEffect(L"count_effect");
  // An unknown hide effect name causes no failure.
  dialog->SetHideEffect(L"unknown_effect");
  main->AddChildWindow(dialog);
  main->RemoveChildWindow();
  main->AddChildWindow(dialog);
  // Showing the dialog a second time under the same effect name builds no new effect.
  EXPECT_EQ(CountingEffect::made, 1);
  // The effect is still in the dialog's list after the window was removed.
  EXPECT_FALSE(dialog->GetEffects().IsEnd());
}

// A window whose "lua" names no script host would never call its table: the log says so.
TEST(Windows, AScriptHostThatDoesNotExistIsLogged) {
  const auto window = MakeWindow(L"w");
  const std::string log = CaptureLog([&] {
    window->Load(
        *Node(L"window", {{L"id", L"menu"}, {L"lua", L"mian"}, {L"lua_overload_table", L"Menu"}}),
        *Node(L"GUITemplates"));
  });
  // The message names both the window's id and the missing host.
  EXPECT_NE(log.find("\"menu\" names the script host \"mian\", which does not exist"),
            std::string::npos)
      << log;
  const std::string quiet = CaptureLog([&] {
    MakeWindow(L"plain")->Load(*Node(L"window", {{L"id", L"plain"}}), *Node(L"GUITemplates"));
  });
  // A window with no "lua" attribute logs nothing about script hosts.
  EXPECT_EQ(quiet.find("script host"), std::string::npos) << quiet;
}

TEST(Windows, ToolTipsStayInsideTheWindow) {
  graphics::test::SyntheticFont synthetic(L"ehlo");
  ASSERT_TRUE(synthetic.Build());
  const auto templates = Node(L"GUITemplates");
  // A window template that names a label_template gives the window a tooltip label, which starts
  // hidden.
  Add(templates, Node(L"window_template", {{L"id", L"tip"}, {L"label_template", L"lbl"}}));
  const auto window = MakeWindow(L"w");
  window->Load(
      *Node(L"window", {{L"window_template", L"tip"}, {L"width", L"200"}, {L"height", L"100"}}),
      *templates);
  ASSERT_NE(window->GetToolTipLabel(), nullptr);
  const auto label = window->GetToolTipLabel();
  EXPECT_TRUE(label->GetFlags() & CBaseWidget::FlagHidden);
  // The synthetic font gives the label a measurable, non-zero size.
  label->SetFont(&synthetic.font);
  // Centred under the point where it fits.
  window->ShowToolTip({100, 50}, L"hello");
  EXPECT_EQ(label->GetFlags(), 0);
  EXPECT_EQ(label->GetText(), L"hello");
  const misc::FloatVector size = label->GetSize();
  ASSERT_GT(size.X, 0);
  ASSERT_GT(size.Y, 0);
  // The label is centred on x and placed at the point's y: 100 - width / 2 and 50.
  EXPECT_EQ(label->GetOffset(), misc::FloatVector(100 - size.X / 2, 50));
  // Near the right and bottom edges it ends at them; near the left edge it starts at it.
  window->ShowToolTip({195, 95}, L"hello");
  // Near the corner the label is clamped so that it ends at x 200 and y 100.
  EXPECT_EQ(label->GetOffset(), misc::FloatVector(200 - size.X, 100 - size.Y));
  window->ShowToolTip({5, 5}, L"hello");
  // Near the left edge x is clamped to 0, while y = 5 still fits.
  EXPECT_EQ(label->GetOffset(), misc::FloatVector(0, 5));
  window->HideToolTip();
  EXPECT_EQ(label->GetFlags(), CBaseWidget::FlagHidden);
  // Showing tooltips never changes the window's size.
  EXPECT_EQ(window->GetSize(), misc::FloatVector(200, 100));
}

// The GUI manager sends every move twice; a dragged main window follows the pointer once.
TEST(WindowDragTest, TheWindowMovesAsFarAsThePointer) {
  const boost::intrusive_ptr<CWindow> window(new CWindow);
  window->SetSize(200, 100);
  window->SetCanDrag(true);
  CGuiManager manager;
  manager.SetMainWindow(window);
  manager.Update();
  manager.SetViewport({0, 0, 800, 600}, {1, 1});
  const auto point = [](int x, int y) {
    // Packs y into the high 16 bits and x into the low ones, as mouse messages carry them.
    return static_cast<platform::LPARAM>((y << 16) | x);
  };
  manager.HandleMessage(nullptr, platform::WM_LBUTTONDOWN, 0, point(10, 10));
  manager.HandleMessage(nullptr, platform::WM_MOUSEMOVE, 0, point(30, 15));
  // The press is at 10,10 and the move to 30,15, so the offset changes by 20,5 exactly once.
  EXPECT_EQ(window->GetOffset(), misc::FloatVector(20, 5));
  manager.HandleMessage(nullptr, platform::WM_MOUSEMOVE, 0, point(40, 15));
  // A further move of 10 in x adds only 10, which confirms the drag is not applied twice.
  EXPECT_EQ(window->GetOffset(), misc::FloatVector(30, 5));
  manager.HandleMessage(nullptr, platform::WM_LBUTTONUP, 0, point(40, 15));
  manager.HandleMessage(nullptr, platform::WM_MOUSEMOVE, 0, point(90, 15));
  // After the button is released, moves no longer drag the window.
  EXPECT_EQ(window->GetOffset(), misc::FloatVector(30, 5));
}

class ScriptedWindow : public testing::Test {
 protected:
  // Missing hooks; the window and point classes are published to scripts elsewhere.
  void SetUp() override {
    lua::CLua::SetErrorObserver([this](const std::string& text) {
      // Only missing-function errors are kept, so the counts below see nothing else.
      if (text.find("can't find function") != std::string::npos) errors.push_back(text);
    });
  }
  // Removes the observer so later tests do not write into this fixture's vector after it is gone.
  void TearDown() override { lua::CLua::SetErrorObserver(nullptr); }
  std::vector<std::string> errors;
};

TEST_F(ScriptedWindow, EventsGoToTheTableAndItsResultCounts) {
  auto host = std::make_unique<lua::CLua>(L"ui", false);
  ASSERT_TRUE(host->Run(std::string(
      "Screen = {}\n"
      "calls = ''\n"
      "function Screen.OnKeyDown(w, key, mods, data, b) calls = calls .. 'key' .. key; return key "
      "== 1 end\n"
      "function Screen.OnMouseDown(w, p, button, mods, b) calls = calls .. 'down'; return false "
      "end\n"
      "function Screen.OnChildAction(w, action, sender) calls = calls .. 'action' end\n")));
  const auto window = MakeWindow(L"w");
  window->SetCanDrag(true);
  window->SetScript(host.get(), "Screen", "");
  // The result comes from the Lua hook: key 1 returns true and key 2 returns false.
  EXPECT_TRUE(window->OnKeyDown(1, 0, 0, false));
  EXPECT_FALSE(window->OnKeyDown(2, 0, 0, false));
  // The hook returned false, so the window handles the press itself and starts a drag.
  EXPECT_TRUE(window->OnMouseDown({5, 5}, kLeft, 0, false)) << "unhandled: a drag starts";
  window->OnChildAction(L"ok", nullptr);
  // The OnChildAction hook exists, so no error is reported for it.
  EXPECT_TRUE(errors.empty());
  // The table has no OnMouseWheel: an error is reported and the event counts as not handled.
  EXPECT_FALSE(window->OnMouseWheel({5, 5}, 1, 0, false)) << "no such hook";
  EXPECT_EQ(errors.size(), 1u);
  // The calls string shows that each hook ran once, in this order.
  ASSERT_TRUE(host->Run(std::string("assert(calls == 'key1key2downaction')")));
  // Called on every frame, a hook the table leaves out would be reported on every frame: it is
  // reported once per table, with every hook the table lacks.
  for (int frame = 0; frame < 3; ++frame) {
    window->Update();
    EXPECT_FALSE(window->OnKeyUp(1, 0, 0, false));
  }
  // Three frames of Update and OnKeyUp still leave one error, because one message per table lists
  // every missing hook.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("CallLuaFunction: error - can't find function Screen.OnMouseWheel. a window without id: "
                           "its Lua table Screen (lua_overload_table) lacks OnChar, OnKeyUp, OnMouseMove, OnMouseUp, "
                           "OnDoubleClick, OnMouseWheel, DoDraw and DoUpdate; the window's events that would call "
                           "them count as not handled (said once for this table)"),
            std::string::npos)
      << errors[0];
  window->SetScript(host.get(), "Gone", "");
  window->Update();
  window->Update();
  // Switching to a table that does not exist is reported anew, once across both updates.
  ASSERT_EQ(errors.size(), 2u) << "another table is reported anew";
  EXPECT_NE(errors[1].find("there is no Lua table Gone (lua_overload_table) in the script host \"ui\" now"),
            std::string::npos)
      << errors[1];

  // The host goes away; the window falls back to its own routing.
  host.reset();
  // With the host gone, key 1 is no longer reported as handled, since no script decides it.
  EXPECT_FALSE(window->OnKeyDown(1, 0, 0, false));
}

}  // namespace
}  // namespace tarn::gui::test
