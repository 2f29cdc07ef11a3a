// The table "gui": widgets and windows built, held and routed from scripts.
#include <stdlib.h>

#include <memory>

#include "Fixture.h"
#include "core/Application.h"
#include "gui/Cursor.h"
#include "gui/GuiManager.h"
#include "gui/Window.h"

namespace tarn::bindings::test {
namespace {

// A widget that takes every mouse press and remembers where it was.
class CClickTarget : public gui::CWidget {
 public:
  CClickTarget() : CWidget(L"target", 0, 0) {}
  bool OnMouseDown(const misc::IntVector& point, MouseButtons, int, bool) override {
    ++presses;
    last = point;
    return true;
  }
  int presses = 0;
  misc::IntVector last;
};

using GuiApiTest = ScriptTest;

TEST_F(GuiApiTest, ScriptsBuildATreeAndFindItsWidgets) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    window = gui.CWindowPtrT(gui.CWindow())
    local panel = gui.CWidgetPtrT(gui.CWidget('panel', 0, 0))
    window.AddWidget(panel)
    local label = gui.CLabelWidget()
    label.SetText('hello')
    panel.AddWidget(gui.CLabelWidgetPtrT(label))
    panel.AddWidget(gui.CImageWidget('no such texture', 'picture', 0, 0))

    assert(window.GetWidget('panel').get() ~= nil)
    assert(window.GetWidget('label_less').get() == nil, 'no match is an empty holder')
    assert(window.GetWidget('picture').get() == nil, 'one argument searches the direct children only')
    assert(window.GetWidget('picture', true).get() ~= nil)
    assert(tostring(label.GetParentWidget().GetId()) == 'panel')
    assert(tostring(label.GetText()) == 'hello')

    local ids = {}
    local it = panel.GetWidgets()
    while not it.IsEnd() do
      ids[#ids + 1] = tostring(it.Get().GetId())
      it.Next()
    end
    assert(#ids == 2, #ids)
  )")) << LastError();
  EXPECT_NE(ObjectOf("window.get()"), nullptr);
}

TEST_F(GuiApiTest, ChildWalksStayValidWhenTheTreeChanges) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local panel = gui.CWidget('panel', 0, 0)
    panel.AddWidget(gui.CWidgetPtrT(gui.CWidget('child', 0, 0)))
    local first = panel.GetWidgets().Get()
    panel.RemoveAllWidgets()
    collectgarbage() collectgarbage()
    assert(tostring(first.GetId()) == 'child', 'an element a script keeps is its own holder')

    local it = (function()
      local owner = gui.CWidget('owner', 0, 0)
      owner.AddWidget(gui.CWidgetPtrT(gui.CWidget('inner', 0, 0)))
      return owner.GetWidgets()
    end)()
    collectgarbage() collectgarbage()
    assert(tostring(it.Get().GetId()) == 'inner', 'the walk keeps its widget alive')
    it.Next()
    assert(it.IsEnd())
  )")) << LastError();
  EXPECT_FALSE(Run("tarn.gui.CWidget('w', 0, 0).GetWidgets().Get()"));
}

TEST_F(GuiApiTest, ConstantsLiveInTheirTables) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    assert(gui.CBaseWidget.FlagHidden == 1 and gui.CBaseWidget.FlagDrawFloatRect == 16)
    assert(gui.CBaseWidget.MiddleButton == 2 and gui.CBaseWidget.AltPressed == 4)
    assert(gui.CWidget.BroadcastOnMouseWheel == 256 and gui.CWidget.AnchorBottom == 8)
    assert(gui.CWidget.LayerAlwaysOnTop == -1)
    assert(gui.CCursor.CursorNone == 5)
    assert(gui.JustifyLeft == -1 and gui.JustifyCenterV == 0 and gui.JustifyBottom == 1)
    assert(gui.CBaseHTTPClient.StateCancelled == 6 and gui.CSMTPClient.StateCancelled == 6)
    assert(gui.CSMTPClient.StateTransferringSuccessful == gui.CBaseHTTPClient.StateTransferringSuccessful)
    assert(gui.CBaseWidget.WidgetIteratorT ~= nil and gui.CBaseWidget.ConstWidgetIteratorT ~= nil)
  )")) << LastError();
}

TEST_F(GuiApiTest, TheAlwaysOnTopLayerIsTheHighest) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local parent = gui.CWidget('parent', 0, 0)
    local top = gui.CWidget('top', 0, 0)
    top.SetLayer(gui.CWidget.LayerAlwaysOnTop)
    parent.AddWidget(gui.CWidgetPtrT(top))
    parent.AddWidget(gui.CWidgetPtrT(gui.CWidget('high', 1000000, 0)))
    assert(top.GetLayer() == 4294967295)
    assert(tostring(parent.GetWidgets().Get().GetId()) == 'top', 'the first child is the top-most')
  )")) << LastError();
}

TEST_F(GuiApiTest, ValueRecordsTakeTheirFieldsInScriptOrder) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local f = gui.FloatInsets(1, 2, 3, 4)
    assert(f.Left == 1 and f.Top == 2 and f.Right == 3 and f.Bottom == 4)
    local i = gui.IntInsets(5, 6, 7, 8)
    assert(i.Left == 5 and i.Top == 6 and i.Right == 7 and i.Bottom == 8)
    local w = gui.CWidget('w', 0, 0)
    w.SetInsets(f)
    assert(w.GetInsets().Right == 3)
    local t = gui.Time()
    assert(t.wYear == 0 and t.wMilliseconds == 0)
    t.wYear = 2026
    assert(t.wYear == 2026)
  )")) << LastError();
  EXPECT_FALSE(Run("local t = tarn.gui.Time() t.wDay = 'monday'"));
}

TEST_F(GuiApiTest, AMethodOfTheBaseClassRunsTheWindowsOverride) {
  ASSERT_TRUE(Run(R"(
    window = tarn.gui.CWindowPtrT(tarn.gui.CWindow())
    window.SetSize(100, 100)
    window.SetCanDrag(false)
    hooks = 0
    dialog = {}
    function dialog.OnMouseDown(self, point, button, modifiers, broadcast)
      hooks = hooks + 1
      return self.SuperOnMouseDown(point, button, modifiers, broadcast)
    end
  )")) << LastError();
  auto* window = static_cast<gui::CWindow*>(const_cast<void*>(ObjectOf("window.get()")));
  ASSERT_NE(window, nullptr);
  boost::intrusive_ptr<CClickTarget> target(new CClickTarget);
  target->SetOffset(10, 10);
  target->SetSize(20, 20);
  window->AddWidget(target);
  window->SetScript(host.get(), "dialog", "");

  EXPECT_EQ(Eval("window.OnMouseDown(tarn.misc.IntVector(15, 15), tarn.gui.CBaseWidget.LeftButton, 0, false)"),
            "true");
  EXPECT_EQ(Eval("window.OnMouseDown(tarn.misc.IntVector(90, 90), tarn.gui.CBaseWidget.LeftButton, 0, false)"),
            "false");
  EXPECT_EQ(Eval("hooks"), "2");
  EXPECT_EQ(target->presses, 1);
  EXPECT_EQ(target->last, misc::IntVector(5, 5));
}

TEST_F(GuiApiTest, AWidgetAScriptKeepsOutlivesItsParent) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local window = gui.CWindow()
    local parent = gui.CWidgetPtrT(gui.CWidget('parent', 0, 0))
    window.AddWidget(parent)
    kept = gui.CLabelWidget()
    kept.SetText('still here')
    parent.AddWidget(gui.CLabelWidgetPtrT(kept))
    assert(window.RemoveWidget(parent))
    assert(not window.RemoveWidget(nil), 'nil is no child')
    parent = nil
    window = nil
    collectgarbage() collectgarbage()
    assert(tostring(kept.GetText()) == 'still here')
    assert(kept.GetParentWidget() == nil, 'the parent let go of it')
  )")) << LastError();
}

TEST_F(GuiApiTest, AClientInAParentLivesOnWithoutTheScriptsValue) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    parent = gui.CWidgetPtrT(gui.CWidget('parent', 0, 0))
    local client = gui.CreateHTTPClient('net', false)
    parent.AddWidget(gui.CWidgetPtrT(client))
    client = nil
    gui.CreateHTTPClient('dropped', false)
    collectgarbage() collectgarbage()
    local found = parent.GetWidget('net')
    assert(found.get() ~= nil)
    assert(__cast(found.get(), gui.CBaseHTTPClient).GetState() == gui.CBaseHTTPClient.StateConnecting)
    local mail = gui.CSMTPClientPtrT(gui.CSMTPClient('mail'))
    assert(mail.GetProgress() == 0)
  )")) << LastError();
}

TEST_F(GuiApiTest, TheCursorIsASingleton) {
  EXPECT_TRUE(Run(R"(
    local cursor = tarn.gui.g_Cursor.Instance()
    cursor.SetCustomCursor(nil)
    cursor.SetCursor(tarn.gui.CCursor.CursorHand)
    assert(cursor.GetCursor() == 1)
    assert(not cursor.IsCustomCursorsEnabled())
  )")) << LastError();
  EXPECT_EQ(ObjectOf("tarn.gui.g_Cursor.Instance()"), &gui::CCursor::Instance());
  EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorHand);
  EXPECT_EQ(ObjectOf("tarn.gui.GetLog()"), &lua::GetLog());
}

// The application constant is read when the engine is registered.
class GuiAppTest : public ScriptTest {
 protected:
  void SetUp() override {
    app = std::make_unique<core::CApplication>();
    manager = new gui::CGuiManager();
    app->SetGuiManager(std::unique_ptr<core::IGuiManager>(manager));
    ScriptTest::SetUp();
  }
  void TearDown() override {
    ScriptTest::TearDown();
    app.reset();
  }
  std::unique_ptr<core::CApplication> app;
  gui::CGuiManager* manager = nullptr;
};

TEST_F(GuiAppTest, TheApplicationShowsTheScriptsWindows) {
  ASSERT_TRUE(Run(R"(
    main = tarn.gui.CWindowPtrT(tarn.gui.CWindow())
    tarn.core.g_Application.SetMainWindow(main)
  )")) << LastError();
  manager->Update();
  EXPECT_EQ(manager->GetMainWindow().get(), ObjectOf("main.get()"));
  EXPECT_EQ(ObjectOf("tarn.core.g_Application.GetMainWindow().get()"), ObjectOf("main.get()"));
  EXPECT_TRUE(Run(R"(
    local dialog = tarn.gui.CBaseWindowPtrT(tarn.gui.CBaseWindow('dialog'))
    main.AddChildWindow(dialog)
    local app = tarn.core.g_Application
    assert(tostring(app.GetTopWindow().GetId()) == 'dialog')
    assert(tostring(main.GetChildWindow().GetId()) == 'dialog')
    parent = dialog.GetParentWindow()
  )")) << LastError();
  EXPECT_EQ(ObjectOf("parent"), ObjectOf("main.get()"));
}

TEST_F(GuiApiTest, ProxySettingsComeFromTheEnvironment) {
  setenv("http_proxy", "http://proxy.example:3128/", 1);
  EXPECT_TRUE(Run(R"(
    local p = tarn.misc.ProxySettings()
    assert(not p.Enable and tostring(p.Host) == '' and p.Port == 80)
    assert(tarn.misc.GetProxySettings(p))
    assert(p.Enable and tostring(p.Host) == 'proxy.example' and p.Port == 3128)
  )")) << LastError();
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace tarn::bindings::test
