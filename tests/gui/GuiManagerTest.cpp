#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "gui/Cursor.h"
#include "gui/Effect.h"
#include "gui/GuiManager.h"
#include "platform/InputState.h"
#include "platform/SystemCursor.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

using platform::LPARAM;
using platform::WPARAM;

LPARAM Point(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

class CRecordingWindow : public CBaseWindow {
 public:
  explicit CRecordingWindow(JournalT* journal) : CBaseWindow(L"w"), m_Journal(journal) {}
  misc::IntVector point;
  int steps = 0;
  int modifiers = 0;
  wchar_t ch = 0;

  void OnShow() override { m_Journal->push_back("show"); }
  bool OnHide() override {
    m_Journal->push_back("hide");
    return true;
  }
  void DoUpdate() override { m_Journal->push_back("update"); }
  bool OnMouseMove(const misc::IntVector& p, int m, bool b) override {
    return Note(b ? "move*" : "move", p, m);
  }
  bool OnMouseDown(const misc::IntVector& p, MouseButtons button, int m, bool b) override {
    return Note(std::string(b ? "down*" : "down") + std::to_string(button), p, m);
  }
  bool OnMouseUp(const misc::IntVector& p, MouseButtons, int m, bool b) override {
    return Note(b ? "up*" : "up", p, m);
  }
  bool OnMouseWheel(const misc::IntVector& p, int s, int m, bool b) override {
    steps = s;
    return Note(b ? "wheel*" : "wheel", p, m);
  }
  bool OnKeyDown(int, int m, int, bool) override { return Note("key", point, m); }
  bool OnChar(wchar_t c, int m, int, bool) override {
    ch = c;
    return Note("char", point, m);
  }

 private:
  bool Note(const std::string& what, const misc::IntVector& p, int m) {
    m_Journal->push_back(what);
    point = p;
    modifiers = m;
    return false;
  }
  JournalT* m_Journal;
};

class GuiManagerTest : public testing::Test {
 protected:
  boost::intrusive_ptr<CRecordingWindow> MakeWindow() { return new CRecordingWindow(&journal); }
  void Send(platform::UINT message, WPARAM w, LPARAM l) {
    manager.HandleMessage(nullptr, message, w, l);
  }

  JournalT journal;
  CGuiManager manager;
};

TEST_F(GuiManagerTest, TheMainWindowChangesAtTheNextUpdate) {
  const auto first = MakeWindow();
  manager.SetMainWindow(first);
  manager.Update();
  const auto skipped = new CRecordingWindow(nullptr);
  manager.SetMainWindow(skipped);
  const auto second = MakeWindow();
  manager.SetMainWindow(second);
  EXPECT_EQ(manager.GetMainWindow(), first);
  manager.Update();
  EXPECT_EQ(manager.GetMainWindow(), second);
  EXPECT_EQ(journal, (JournalT{"show", "update", "hide", "show", "update"}));

  second->AddFlags(CBaseWidget::FlagDead);
  manager.Update();
  EXPECT_EQ(manager.GetMainWindow(), nullptr);
  Send(platform::WM_KEYDOWN, 65, 0);
  EXPECT_EQ(journal.back(), "update") << "no input without a main window";
}

// Disables its widget, as a window's show effect does, for a number of updates.
class CDisablingEffect : public CEffect {
 public:
  explicit CDisablingEffect(int updates) : m_Left(updates) {}
  void InitWidget(CBaseWidget& widget) override { widget.AddFlags(CBaseWidget::FlagDisabled); }
  void UpdateWidget(CBaseWidget& widget) override {
    if (--m_Left > 0) return;
    widget.RemFlags(CBaseWidget::FlagDisabled);
    SetDead(true);
  }

 private:
  int m_Left;
};

// A main window is neither updated nor drawn while it is disabled, but an effect that disabled it
// still runs to its end: a screen whose template has a show effect comes up after it.
TEST_F(GuiManagerTest, AMainWindowDisabledByItsEffectComesBackWhenTheEffectEnds) {
  const auto window = MakeWindow();
  window->AddEffect(new CDisablingEffect(2));
  manager.SetMainWindow(window);
  manager.Update();
  EXPECT_NE(window->GetFlags() & CBaseWidget::FlagDisabled, 0);
  manager.Update();
  EXPECT_EQ(window->GetFlags() & CBaseWidget::FlagDisabled, 0);
  manager.Update();
  EXPECT_EQ(journal, (JournalT{"show", "update"}));
}

TEST_F(GuiManagerTest, MousePointsAreMappedThroughTheGameArea) {
  const auto window = MakeWindow();
  manager.SetMainWindow(window);
  manager.Update();
  manager.SetViewport({80, 0, 640, 480}, {1.25f, 1.25f});
  EXPECT_EQ(manager.ClientToGui({330, 100}), misc::IntVector(200, 80));
  window->SetOffset(10, 0);
  journal.clear();
  Send(platform::WM_RBUTTONDOWN, platform::MK_SHIFT | platform::MK_CONTROL, Point(330, 100));
  EXPECT_EQ(journal, (JournalT{"down1", "down*1"}));
  EXPECT_EQ(window->point, misc::IntVector(190, 80));
  EXPECT_EQ(window->modifiers, CBaseWidget::ShiftPressed | CBaseWidget::ControlPressed);

  // In a window the pointer over the bar is delivered at the edge of the game area.
  journal.clear();
  Send(platform::WM_MOUSEMOVE, 0, Point(10, -5));
  EXPECT_EQ(journal, (JournalT{"move", "move*"}));
  EXPECT_EQ(window->point, misc::IntVector(-10, 0));
  EXPECT_EQ(CCursor::Instance().GetPosition(), misc::IntVector(0, 0));
  EXPECT_EQ(platform::GetCursorId(platform::GetCursor()), platform::IDC_ARROW);
}

TEST_F(GuiManagerTest, WheelStepsAndCharacters) {
  const auto window = MakeWindow();
  manager.SetMainWindow(window);
  manager.Update();
  manager.SetViewport({0, 0, 800, 600}, {1, 1});
  for (auto [delta, steps] : {std::pair{240, 2}, {-120, -1}, {60, 0}}) {
    journal.clear();
    const WPARAM w = static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16;
    Send(platform::WM_MOUSEWHEEL, w, Point(5, 6));
    EXPECT_EQ(journal, (JournalT{"wheel", "wheel*"})) << delta;
    EXPECT_EQ(window->steps, steps) << delta;
  }
  journal.clear();
  platform::SetAsyncKeyDown(platform::VK_MENU, true);
  Send(platform::WM_CHAR, 0x4E2D, 0);
  platform::SetAsyncKeyDown(platform::VK_MENU, false);
  Send(platform::WM_CHAR, 0xD800, 0);
  Send(platform::WM_RBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(journal, (JournalT{"char"}));
  EXPECT_EQ(window->ch, L'\x4E2D');
  EXPECT_EQ(window->modifiers, CBaseWidget::AltPressed);
}

TEST_F(GuiManagerTest, CaptureFollowsTheHeldButtons) {
  const auto window = MakeWindow();
  manager.SetMainWindow(window);
  manager.Update();
  Send(platform::WM_LBUTTONUP, 0, 0);  // a release whose press went elsewhere
  EXPECT_EQ(manager.GetCaptureCount(), 0);
  Send(platform::WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(manager.GetCaptureCount(), 1);
  Send(platform::WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_EQ(manager.GetCaptureCount(), 2);
  manager.ReleaseMouseCapture();
  EXPECT_EQ(manager.GetCaptureCount(), 0);
  EXPECT_EQ(platform::GetCapture(), nullptr);
}

TEST_F(GuiManagerTest, CharactersBeyondTheBasicPlaneArriveWhole) {
  const auto window = MakeWindow();
  manager.SetMainWindow(window);
  manager.Update();
  struct Case {
    std::vector<WPARAM> messages;
    wchar_t expected;  // 0: nothing arrives
  };
  const Case cases[] = {
      {{0x1F600}, L'\U0001F600'},          // a whole code point
      {{0xD83D, 0xDE00}, L'\U0001F600'},   // a surrogate pair
      {{0xDE00}, 0},                        // a lone low half
      {{0xD83D, 0x41}, L'A'},               // a high half without its low half is dropped
      {{0x110000}, 0},                      // beyond Unicode
  };
  for (const Case& c : cases) {
    window->ch = 0;
    for (WPARAM message : c.messages) Send(platform::WM_CHAR, message, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(window->ch), static_cast<std::uint32_t>(c.expected))
        << std::hex << c.messages[0];
  }
}

// The pointer that goes out of the window leaves no pointer of the game behind at the edge, also
// when the window's content changes while it is away; it shows again at the next move.
TEST_F(GuiManagerTest, ThePointerGoneOutOfTheWindowIsNotShownUntilItComesBack) {
  const auto window = MakeWindow();
  manager.SetMainWindow(window);
  manager.Update();
  CCursor& cursor = CCursor::Instance();
  Send(platform::WM_MOUSEMOVE, 0, Point(0, 40));
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
  journal.clear();
  Send(platform::WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorNone);
  EXPECT_EQ(platform::GetCursor(), nullptr);
  manager.InvalidatePointer();
  manager.Update();
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorNone) << "nothing is worked out again for a pointer away";
  EXPECT_EQ(journal, (JournalT{"update"}));
  Send(platform::WM_MOUSEMOVE, 0, Point(5, 40));
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
  EXPECT_EQ(platform::GetCursorId(platform::GetCursor()), platform::IDC_ARROW);
}

// A box that is highlighted while the pointer is over it (as buttons are, from the moves broadcast
// to them) and runs a step when clicked.
class CHoverBox : public CWidget {
 public:
  CHoverBox(float x, float y) : CWidget(L"", 0, BroadcastOnMouseMove) {
    SetOffset(x, y);
    SetSize(100, 40);
  }
  bool OnMouseMove(const misc::IntVector& p, int, bool broadcast) override {
    if (broadcast) over = p.X >= 0 && p.Y >= 0 && p.X < 100 && p.Y < 40;
    return false;
  }
  bool OnMouseDown(const misc::IntVector&, MouseButtons, int, bool broadcast) override {
    if (!broadcast) ++presses;
    return !broadcast;
  }
  bool OnDoubleClick(const misc::IntVector&, int, bool broadcast) override {
    if (!broadcast) ++doubleClicks;
    return !broadcast;
  }
  bool OnMouseUp(const misc::IntVector&, MouseButtons, int, bool broadcast) override {
    if (!broadcast && onClick) onClick();
    return !broadcast;
  }
  bool over = false;
  int presses = 0;
  int doubleClicks = 0;
  std::function<void()> onClick;
};

WindowPtrT MakeScreen(const std::wstring& id, const boost::intrusive_ptr<CHoverBox>& box) {
  WindowPtrT window(new CBaseWindow(id));
  window->SetSize(1024, 768);
  window->AddWidget(box);
  return window;
}

class PointerTest : public GuiManagerTest {
 protected:
  void Click(int x, int y) {
    Send(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, Point(x, y));
    Send(platform::WM_LBUTTONUP, 0, Point(x, y));
  }
  void DoubleClick(int x, int y) {
    Click(x, y);
    Send(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, Point(x, y));
    Send(platform::WM_LBUTTONUP, 0, Point(x, y));
  }

  // The menu's "Players" opens a dialog whose "Done", elsewhere, closes it.
  boost::intrusive_ptr<CHoverBox> players{new CHoverBox(400, 300)};
  boost::intrusive_ptr<CHoverBox> done{new CHoverBox(200, 100)};
  WindowPtrT menu = MakeScreen(L"menu", players);
  WindowPtrT dialog = MakeScreen(L"dialog", done);

  void SetUp() override {
    manager.SetViewport({0, 0, 1024, 768}, {1, 1});
    manager.SetMainWindow(menu);
    manager.Update();
    players->onClick = [this] { menu->AddChildWindow(dialog); };
    done->onClick = [this] { menu->RemoveChildWindow(); };
  }
};

// Highlights follow the windows under a pointer that stays still: a dialog that opens, closes
// or moves under it is enough to work them out again.
TEST_F(PointerTest, HighlightsFollowTheWindowsUnderAStillPointer) {
  boost::intrusive_ptr<CHoverBox> options(new CHoverBox(400, 360));
  menu->AddWidget(options);
  Send(platform::WM_MOUSEMOVE, 0, Point(450, 320));
  ASSERT_TRUE(players->over);
  done->SetOffset(420, 300);  // the dialog's button opens right under the pointer
  Click(450, 320);
  manager.Update();
  EXPECT_FALSE(players->over) << "covered by the dialog";
  EXPECT_TRUE(done->over) << "under the pointer as the dialog opened";

  done->SetOffset(400, 360);  // now over Options
  Send(platform::WM_MOUSEMOVE, 0, Point(450, 380));
  Click(450, 380);
  manager.Update();
  EXPECT_TRUE(options->over) << "under the pointer as the dialog closed";
  EXPECT_FALSE(players->over);

  Send(platform::WM_MOUSEMOVE, 0, Point(450, 320));
  Click(450, 320);
  manager.Update();
  EXPECT_FALSE(done->over);
  dialog->SetOffset(0, -50);  // "Done" moves under the pointer
  manager.Update();
  EXPECT_TRUE(done->over);
}

// A main window that gives way to another keeps no highlight of the pointer: shown again, its
// first frame does not show the button that was clicked to leave it as still under the pointer.
TEST_F(PointerTest, AMainWindowThatIsReplacedKeepsNoHighlight) {
  boost::intrusive_ptr<CHoverBox> back(new CHoverBox(800, 600));
  WindowPtrT level = MakeScreen(L"level", back);
  players->onClick = [&] { manager.SetMainWindow(level); };
  back->onClick = [&] { manager.SetMainWindow(menu); };
  Send(platform::WM_MOUSEMOVE, 0, Point(450, 320));
  Click(450, 320);
  manager.Update();
  EXPECT_FALSE(players->over) << "the menu is no longer under the pointer";
  Send(platform::WM_MOUSEMOVE, 0, Point(850, 620));
  Click(850, 620);
  manager.Update();
  EXPECT_FALSE(back->over);
  EXPECT_FALSE(players->over);
}

// The second click of a double click on a button that closes its dialog, or that changes the
// screen, reaches nothing: the window that took the first click is gone.
TEST_F(PointerTest, TheSecondClickOfAPairStaysWithTheWindowThatTookTheFirst) {
  boost::intrusive_ptr<CHoverBox> tower(new CHoverBox(200, 100));
  WindowPtrT level = MakeScreen(L"level", tower);
  auto beneath = boost::intrusive_ptr<CHoverBox>(new CHoverBox(200, 100));
  menu->AddWidget(beneath);
  Click(450, 320);  // the dialog opens
  DoubleClick(250, 120);
  EXPECT_EQ(manager.GetTopWindow(), menu.get());
  EXPECT_EQ(beneath->presses + beneath->doubleClicks, 0);

  done->onClick = [&] {
    menu->RemoveChildWindow();
    manager.SetMainWindow(level);
  };
  Click(450, 320);
  Click(250, 120);
  manager.Update();
  Send(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, Point(250, 120));
  Send(platform::WM_LBUTTONUP, 0, Point(250, 120));
  EXPECT_EQ(tower->presses + tower->doubleClicks, 0);
  EXPECT_EQ(manager.GetCaptureCount(), 0);

  // Clicks of the new screen's own still pair up.
  DoubleClick(250, 120);
  EXPECT_EQ(tower->presses, 1);
  EXPECT_EQ(tower->doubleClicks, 1);
}

// Follows a press as a slider's thumb or a button does: pressed by a press on it, let go by the
// release it subscribes to, wherever that comes.
class CDragBox : public CWidget {
 public:
  CDragBox(float x, float y) : CWidget(L"", 0, BroadcastOnMouseUp) {
    SetOffset(x, y);
    SetSize(100, 40);
  }
  bool OnMouseDown(const misc::IntVector&, MouseButtons, int, bool broadcast) override {
    if (!broadcast) held = true;
    return !broadcast;
  }
  bool OnMouseUp(const misc::IntVector& p, MouseButtons, int, bool broadcast) override {
    if (broadcast && held) {
      held = false;
      releasedAt = p;
    }
    return false;
  }
  bool held = false;
  misc::IntVector releasedAt;
};

// A dialog that opens (or a screen that replaces the window) while the button is held does not
// leave the press of the window beneath hanging: its release still ends it, at its point.
TEST_F(PointerTest, AReleaseReachesTheWindowThatTookThePress) {
  boost::intrusive_ptr<CDragBox> thumb(new CDragBox(400, 500));
  menu->AddWidget(thumb);
  Send(platform::WM_MOUSEMOVE, 0, Point(420, 510));
  Send(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, Point(420, 510));
  ASSERT_TRUE(thumb->held);
  menu->AddChildWindow(dialog);  // a key or a timer opens it while the button is held
  manager.Update();
  Send(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, Point(300, 510));
  Send(platform::WM_LBUTTONUP, 0, Point(300, 510));
  EXPECT_FALSE(thumb->held);
  EXPECT_EQ(thumb->releasedAt, misc::IntVector(-100, 10));
  menu->RemoveChildWindow();
  manager.Update();

  WindowPtrT level = MakeScreen(L"level", boost::intrusive_ptr<CHoverBox>(new CHoverBox(0, 0)));
  Send(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, Point(420, 510));
  manager.SetMainWindow(level);
  manager.Update();
  Send(platform::WM_LBUTTONUP, 0, Point(420, 510));
  EXPECT_FALSE(thumb->held) << "the screen was replaced while the button was held";
  EXPECT_EQ(manager.GetCaptureCount(), 0);
}

// A widget whose handler throws is reported on the gui channel; later messages still arrive.
TEST_F(GuiManagerTest, AThrowingHandlerIsLoggedAndTheGameGoesOn) {
  class CThrowingWindow : public CRecordingWindow {
   public:
    using CRecordingWindow::CRecordingWindow;
    bool OnKeyDown(int key, int, int, bool) override {
      if (key == 1) throw std::out_of_range("bad caret");
      return CRecordingWindow::OnKeyDown(key, 0, 0, false);
    }
  };
  const boost::intrusive_ptr<CThrowingWindow> window(new CThrowingWindow(&journal));
  manager.SetMainWindow(window);
  manager.Update();
  journal.clear();
  std::string log = CaptureLog([&] { Send(platform::WM_KEYDOWN, 1, 0); });
  EXPECT_NE(log.find("bad caret"), std::string::npos) << log;
  EXPECT_NE(log.find("gui"), std::string::npos) << log;
  Send(platform::WM_KEYDOWN, 2, 0);
  EXPECT_EQ(journal, (JournalT{"key"}));
}

}  // namespace
}  // namespace tarn::gui::test
