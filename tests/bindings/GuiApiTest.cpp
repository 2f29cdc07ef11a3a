// The table "gui": widgets and windows built, held and routed from scripts.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "Fixture.h"
#include "app/Application.h"
#include "graphics/Renderer.h"
#include "gui/Cursor.h"
#include "gui/GuiManager.h"
#include "gui/Window.h"
#include "support/FakeHost.h"
#include "support/LoopbackServer.h"

namespace tarn::bindings::test {
namespace {

// A widget that takes every mouse press and remembers where it was.
class CClickTarget : public gui::CWidget {
 public:
  // Tests reach this widget through the pointer they keep, never by its id.
  CClickTarget() : CWidget(L"target", 0, 0) {}
  // Returning true marks the press as taken. The point arrives in the widget's own coordinates, as
  // the window test shows with 15,15 arriving as 5,5.
  bool OnMouseDown(const misc::IntVector& point, MouseButtons, int, bool) override {
    ++presses;
    last = point;
    return true;
  }
  // Both fields are read straight from C++ after a script has driven the window.
  int presses = 0;
  misc::IntVector last;
};

using GuiApiTest = ScriptTest;

// Builds a window holding a panel, and the panel holding a label and an image. GetWidget with one
// argument searches direct children only, so 'picture', a grandchild, is found only when the
// second argument is true. An id that matches nothing gives a holder whose get() is nil, not nil
// itself.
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
  // The global window is left set, so its object can still be reached from C++ after the chunk
  // returns.
  EXPECT_NE(ObjectOf("window.get()"), nullptr);
}

// A child taken from the walk keeps its own reference, so it still reads 'child' after
// RemoveAllWidgets and two collections. A walk returned from the closure keeps its owner alive
// after the owner's local has gone.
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
  // Get on the walk of a widget with no children is an error, so Run returns false.
  EXPECT_FALSE(Run("tarn.gui.CWidget('w', 0, 0).GetWidgets().Get()"));
}

// The children of a const widget come as const holders, through GetWidget and through the
// read-only walk: a script cannot change them through it.
TEST_F(GuiApiTest, TheChildrenOfAConstWidgetAreConst) {
  // __const(__cast(...)) gives a read-only view of the same panel. The globals panel and readOnly
  // are kept for the C++ checks that follow.
  ASSERT_TRUE(Run(R"(
    local gui = tarn.gui
    panel = gui.CWidget('panel', 0, 0)
    panel.AddWidget(gui.CWidgetPtrT(gui.CWidget('child', 0, 0)))
    readOnly = __const(__cast(panel, gui.CWidget))
    for _, found in ipairs({readOnly.GetWidget('child'), readOnly.GetWidget('child', true),
                            readOnly.GetWidgets().Get()}) do
      assert(__get_typeex(found) == 'tarn.gui.CWidgetPtrT const owned', __get_typeex(found))
    end
    for _, found in ipairs({panel.GetWidget('child'), panel.GetWidget('child', true), panel.GetWidgets().Get()}) do
      assert(__get_typeex(found) == 'tarn.gui.CWidgetPtrT owned', __get_typeex(found))
    end
  )")) << LastError();
  // Each of the three ways of reaching the child through readOnly must refuse SetSize. The child's
  // width, read through the writable panel, must stay 0 after every attempt.
  for (const std::string reach : {"GetWidget('child')", "GetWidget('child', true)", "GetWidgets().Get()"}) {
    EXPECT_FALSE(Run("readOnly." + reach + ".SetSize(5, 5)")) << reach;
    EXPECT_EQ(Eval("panel.GetWidget('child').GetSize().X"), "0") << reach;
  }
  // The same walk taken from the writable panel gives a non-const holder, so the write goes
  // through and the width becomes 5.
  EXPECT_TRUE(Run("panel.GetWidgets().Get().SetSize(5, 5)")) << LastError();
  EXPECT_EQ(Eval("panel.GetWidget('child').GetSize().X"), "5");
}

TEST_F(GuiApiTest, ConstantsLiveInTheirTables) {
  // Scripts rely on these fixed numbers. LayerAlwaysOnTop is 4294967295, the largest 32-bit
  // unsigned value, and the SMTP and HTTP clients share their state numbering.
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    assert(gui.CBaseWidget.FlagHidden == 1 and gui.CBaseWidget.FlagDrawFloatRect == 16)
    assert(gui.CBaseWidget.MiddleButton == 2 and gui.CBaseWidget.AltPressed == 4)
    assert(gui.CWidget.BroadcastOnMouseWheel == 256 and gui.CWidget.AnchorBottom == 8)
    assert(gui.CWidget.LayerAlwaysOnTop == 4294967295)
    assert(gui.CCursor.CursorNone == 5)
    assert(gui.JustifyLeft == -1 and gui.JustifyCenterV == 0 and gui.JustifyBottom == 1)
    assert(gui.CBaseHTTPClient.StateCancelled == 6 and gui.CSMTPClient.StateCancelled == 6)
    assert(gui.CSMTPClient.StateTransferringSuccessful == gui.CBaseHTTPClient.StateTransferringSuccessful)
    assert(gui.CBaseWidget.WidgetIteratorT ~= nil and gui.CBaseWidget.ConstWidgetIteratorT ~= nil)
  )")) << LastError();
}

TEST_F(GuiApiTest, TheAlwaysOnTopLayerIsTheHighest) {
  // 'high' is added second with layer 1000000, yet 'top', on LayerAlwaysOnTop, stays the first
  // child the walk gives.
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
  // Constructor arguments fill Left, Top, Right and Bottom in that order. Time starts with every
  // field 0, and its fields can be written.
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
  // A string assigned to a numeric field of Time is refused.
  EXPECT_FALSE(Run("local t = tarn.gui.Time() t.wDay = 'monday'"));
}

TEST_F(GuiApiTest, AMethodOfTheBaseClassRunsTheWindowsOverride) {
  // dialog.OnMouseDown counts each call and then hands on to SuperOnMouseDown, so the window's own
  // routing still runs after the hook.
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
  // ObjectOf gives the raw object behind the script's holder. The global window keeps that object
  // alive while C++ uses the pointer.
  auto* window = static_cast<gui::CWindow*>(const_cast<void*>(ObjectOf("window.get()")));
  ASSERT_NE(window, nullptr);
  // The target sits at 10,10 with size 20x20, so it covers 10 to 30 on both axes of the 100x100
  // window.
  boost::intrusive_ptr<CClickTarget> target(new CClickTarget);
  target->SetOffset(10, 10);
  target->SetSize(20, 20);
  window->AddWidget(target);
  // Binds the global table dialog to the window, so from here on window.OnMouseDown passes through
  // the hook.
  window->SetScript(host.get(), "dialog", "");

  // 15,15 lies inside the target, which takes the press, so the answer is true.
  EXPECT_EQ(Eval("window.OnMouseDown(tarn.misc.IntVector(15, 15), tarn.gui.CBaseWidget.LeftButton, 0, false)"),
            "true");
  // 90,90 is inside the window but outside the target, so nothing takes the press and the answer
  // is false.
  EXPECT_EQ(Eval("window.OnMouseDown(tarn.misc.IntVector(90, 90), tarn.gui.CBaseWidget.LeftButton, 0, false)"),
            "false");
  // The hook ran for both presses and the target for one. The target got the point less its
  // offset: 15 - 10 = 5 on each axis.
  EXPECT_EQ(Eval("hooks"), "2");
  EXPECT_EQ(target->presses, 1);
  EXPECT_EQ(target->last, misc::IntVector(5, 5));
}

// Drawing and updating hooks give no result, and none is asked of them.
TEST_F(GuiApiTest, TheUpdateAndDrawHooksNeedNoResult) {
  ASSERT_TRUE(Run(R"(
    window = tarn.gui.CWindowPtrT(tarn.gui.CWindow())
    updates = 0
    screen = {}
    function screen.DoUpdate(self) updates = updates + 1 end
  )")) << LastError();
  auto* window = static_cast<gui::CWindow*>(const_cast<void*>(ObjectOf("window.get()")));
  ASSERT_NE(window, nullptr);
  // screen.DoUpdate returns nothing. Update must not report that as an error, and it must call the
  // hook exactly once.
  window->SetScript(host.get(), "screen", "");
  window->Update();
  EXPECT_EQ(LastError(), "");
  EXPECT_EQ(Eval("updates"), "1");
}

// The parent is removed and every script reference to parent and window is dropped. After two
// collections, kept lives on through the script's own value, and its parent link is cleared.
// RemoveWidget(nil) answers false instead of failing.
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

// Adding the client to parent makes the parent hold it, so GetWidget('net') still finds it after
// client = nil and a collection. The second client is held by nothing and is simply collected. A
// new client reports StateConnecting, and a new SMTP client reports progress 0.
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

// A script written for either HTTP client class runs unchanged with the other.
TEST_F(GuiApiTest, BothHTTPClientClassesFetchAFileTheSameWay) {
  // The same script text runs for each class with only the class name spliced in. Each pass gets
  // its own server and its own file.
  for (const std::string kind : {"CSocketHTTPClient", "CWinHTTPClient"}) {
    // The server reads one request and answers 200 with a five-byte body.
    tarn::test::LoopbackServer server([](int fd, tarn::test::LoopbackServer&) {
      tarn::test::LoopbackServer::ReadHttpRequest(fd);
      tarn::test::LoopbackServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    });
    // The process id in the file name keeps concurrent runs from writing the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tarn_bindings_" + kind + std::to_string(getpid()));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page";
    // The state is checked as soon as Get returns, so the transfer has finished by then. State 5,
    // read through the base class, is the same success value. Setting held to nil and collecting
    // releases the client before C++ reads the file.
    EXPECT_TRUE(Run("local gui = tarn.gui\n"
                    "local client = gui." + kind + "('net', false)\n"
                    "held = gui." + kind + "PtrT(client)\n"
                    "client.Get('" + url + "', '" + file.string() + "', false)\n"
                    "assert(held.GetState() == gui." + kind + ".StateTransferringSuccessful)\n"
                    "assert(held.GetProgress() == 1)\n"
                    "assert(__cast(held.get(), gui.CBaseHTTPClient).GetState() == 5)\n"
                    "held = nil collectgarbage()"))
        << kind << ": " << LastError();
    // The file must hold exactly the body, 'hello'.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello") << kind;
    // Runs even when a check above failed, since EXPECT does not stop the loop.
    std::filesystem::remove(file);
  }
}

// A script posts its string's bytes as they are; a refused post fails (its status goes to the
// log line alone).
TEST_F(GuiApiTest, AScriptPostsItsBytesAndARefusalFails) {
  // The handler stores the whole request text here, headers and body.
  std::string request;
  // Every request is refused with 404. The post must therefore end in StateTransferringFailed,
  // while Post itself still returns true.
  tarn::test::LoopbackServer server([&request](int fd, tarn::test::LoopbackServer&) {
    request = tarn::test::LoopbackServer::ReadHttpRequest(fd);
    tarn::test::LoopbackServer::SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/scores";
  EXPECT_TRUE(Run("local gui = tarn.gui\n"
                  "local client = gui.CreateHTTPClient('net', false)\n"
                  "held = gui.CWidgetPtrT(client)\n"
                  "assert(client.Post('" + url + "', 'name=Zo\\195\\171', 'unused.bin', false))\n"
                  "assert(client.GetState() == gui.CBaseHTTPClient.StateTransferringFailed)\n"
                  "held = nil collectgarbage()"))
      << LastError();
  // The last nine bytes are the body: 'name=Zo' is seven bytes, and the script's decimal escapes
  // \195\171 are the same two bytes as the hex escapes here. They must arrive unchanged.
  EXPECT_EQ(request.substr(request.size() - 9), "name=Zo\xC3\xAB");
  // A refused post writes no file under the name it was given.
  EXPECT_FALSE(std::filesystem::exists("unused.bin"));
}

TEST_F(GuiApiTest, TheCursorIsASingleton) {
  // SetCustomCursor(nil) is accepted, CursorHand reads back as 1, and custom cursors stay off.
  EXPECT_TRUE(Run(R"(
    local cursor = tarn.gui.g_Cursor.Instance()
    cursor.SetCustomCursor(nil)
    cursor.SetCursor(tarn.gui.CCursor.CursorHand)
    assert(cursor.GetCursor() == 1)
    assert(not cursor.IsCustomCursorsEnabled())
  )")) << LastError();
  // Instance() and GetLog() called from the script reach the same C++ objects. The cursor set by
  // the script is also visible from C++.
  EXPECT_EQ(ObjectOf("tarn.gui.g_Cursor.Instance()"), &gui::CCursor::Instance());
  EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorHand);
  EXPECT_EQ(ObjectOf("tarn.gui.GetLog()"), &lua::GetLog());
}

// The application constant is read when the engine is registered.
class GuiAppTest : public ScriptTest {
 protected:
  // The application and its manager must exist before ScriptTest::SetUp registers the engine,
  // because the application constant is read at that point.
  void SetUp() override {
    app = std::make_unique<core::CApplication>();
    manager = new gui::CGuiManager();
    // The application owns the manager, so the raw pointer stays valid until app.reset() in
    // TearDown.
    app->SetGuiManager(std::unique_ptr<core::IGuiManager>(manager));
    ScriptTest::SetUp();
  }
  void TearDown() override {
    // The script side is torn down first, while the application it refers to still exists.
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
  // After Update, the manager's main window is the script's window, and the application's getter
  // gives the same object.
  manager->Update();
  EXPECT_EQ(manager->GetMainWindow(), ObjectOf("main.get()"));
  EXPECT_EQ(ObjectOf("tarn.core.g_Application.GetMainWindow().get()"), ObjectOf("main.get()"));
  // Adding a child window makes it the application's top window and main's child window, and its
  // parent window is main.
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

// The update and draw hooks of a scripted window give no answer, so one that returns
// nothing is no error.
TEST_F(GuiApiTest, WindowUpdateAndDrawHooksNeedNoResult) {
  ASSERT_TRUE(Run(R"(
    Screen = {}
    calls = ''
    function Screen.DoUpdate(w) calls = calls .. 'update' end
    function Screen.DoDraw(w, r) calls = calls .. 'draw' end
    window = tarn.gui.CWindowPtrT(tarn.gui.CWindow())
  )")) << LastError();
  auto* window = static_cast<gui::CWindow*>(const_cast<void*>(ObjectOf("window.get()")));
  ASSERT_NE(window, nullptr);
  // Binds Screen to the window. DoDraw receives the renderer as its second argument.
  window->SetScript(host.get(), "Screen", "");
  // A renderer over a fake graphics host gives Draw something to draw into.
  graphics::test::FakeHost graphicsHost;
  graphics::CRenderer renderer(graphicsHost);
  // Errors left from the setup chunk are cleared, so only errors from Update and Draw count.
  errors.clear();
  window->Update();
  window->Draw(renderer);
  EXPECT_TRUE(errors.empty()) << LastError();
  // Each hook ran once, Update before Draw.
  EXPECT_EQ(Eval("calls"), "updatedraw");
}

TEST_F(GuiApiTest, LayerAlwaysOnTopIsTheLayerWidgetsReport) {
  // LayerAlwaysOnTop reads back unchanged whether it is given to the constructor or to SetLayer.
  // -1 lands on the same layer.
  EXPECT_TRUE(Run(R"(
    local CWidget = tarn.gui.CWidget
    local top = CWidget('top', CWidget.LayerAlwaysOnTop, 0)
    assert(top.GetLayer() == CWidget.LayerAlwaysOnTop)
    local other = CWidget('other', 0, 0)
    other.SetLayer(CWidget.LayerAlwaysOnTop)
    assert(other.GetLayer() == CWidget.LayerAlwaysOnTop)
    other.SetLayer(-1)  -- what scripts wrote before: still the same layer
    assert(other.GetLayer() == CWidget.LayerAlwaysOnTop)
  )")) << LastError();
}

TEST_F(GuiApiTest, ProxySettingsComeFromTheEnvironment) {
  // The final 1 overwrites any http_proxy value that is already set.
  setenv("http_proxy", "http://proxy.example:3128/", 1);
  // A fresh ProxySettings is off, with an empty host and port 80. GetProxySettings then fills it
  // from the variable, taking the host and port from the URL.
  EXPECT_TRUE(Run(R"(
    local p = tarn.misc.ProxySettings()
    assert(not p.Enable and tostring(p.Host) == '' and p.Port == 80)
    assert(tarn.misc.GetProxySettings(p))
    assert(p.Enable and tostring(p.Host) == 'proxy.example' and p.Port == 3128)
  )")) << LastError();
  // Runs even when a check failed, since EXPECT does not stop the test, so later tests see no
  // proxy.
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace tarn::bindings::test
