#include <gtest/gtest.h>

#include <functional>

#include "app/Application.h"
#include "app/SystemIntegration.h"
#include "gui/BaseWindow.h"

namespace tarn::gui::test {
namespace {

// A message loop that runs `frame` until it is asked to end, as the application's does.
class CLoopIntegration : public core::CSystemIntegration {
 public:
  std::function<void(int depth)> frame;
  int ends = 0;
  int frames = 0;

  void RunNestedLoop() override {
    ++m_Depth;
    while (!m_End && frames < 100) {
      ++frames;
      frame(m_Depth);
    }
    m_End = false;
    --m_Depth;
  }
  void EndNestedLoop() override {
    m_End = true;
    ++ends;
  }
  bool Init() override { return true; }
  void Run() override {}
  void Quit() override {}
  void Release() override {}
  platform::HWND GetWindowHandle() override { return nullptr; }
  platform::HINSTANCE GetInstanceHandle() override { return nullptr; }
  bool CreateMainWindow(bool, bool, unsigned, unsigned) override { return true; }
  platform::DWORD GetWindowStyle(bool) override { return 0; }
  platform::LRESULT WindowProc(platform::HWND, platform::UINT, platform::WPARAM,
                               platform::LPARAM) override {
    return 0;
  }
  void MessageLoop() override {}

 private:
  int m_Depth = 0;
  bool m_End = false;
};

class ModalWindowTest : public testing::Test {
 protected:
  void SetUp() override { app.SetSystemIntegration(&loop); }
  void TearDown() override { app.SetSystemIntegration(nullptr); }

  core::CApplication app;
  CLoopIntegration loop;
  WindowPtrT main{new CBaseWindow(L"main")};
  WindowPtrT dialog{new CBaseWindow(L"dialog")};
  WindowPtrT inner{new CBaseWindow(L"inner")};
};

TEST_F(ModalWindowTest, EndModalOutsideDoModalEndsNoLoop) {
  main->EndModal(3);
  dialog->EndModal(4);
  EXPECT_EQ(loop.ends, 0);
  EXPECT_EQ(dialog->GetModalResult(), 4);
}

TEST_F(ModalWindowTest, EndModalEndsTheLoopOfItsWindow) {
  loop.frame = [&](int) { dialog->EndModal(7); };
  EXPECT_EQ(main->DoModal(dialog), 7);
  EXPECT_EQ(loop.frames, 1);
  EXPECT_EQ(main->GetChildWindow(), nullptr);
  main->EndModal(0);  // no longer modal: the loop that runs now goes on
  dialog->EndModal(0);
  EXPECT_EQ(loop.ends, 1);
}

// A dialog kept and shown again whose loop ends without EndModal (the program quits) answers
// 0, never the choice the player made the time before.
TEST_F(ModalWindowTest, ALoopEndedWithoutEndModalAnswersNoStaleResult) {
  loop.frame = [&](int) { dialog->EndModal(1); };
  EXPECT_EQ(main->DoModal(dialog), 1);
  loop.frame = [](int) {};  // runs out of frames, as when the program quits meanwhile
  EXPECT_EQ(main->DoModal(dialog), 0);
}

// A modal window that leaves the screen without EndModal (another window shown in its place,
// say the quit question, or a script closing it) can never be answered: its loop ends with
// the answer it has, and the script that waited goes on.
TEST_F(ModalWindowTest, AModalWindowThatLeavesTheScreenEndsItsLoop) {
  loop.frame = [&](int) { main->AddChildWindow(inner); };
  EXPECT_EQ(main->DoModal(dialog), 0);
  EXPECT_EQ(loop.frames, 1);
  EXPECT_EQ(main->GetChildWindow(), inner) << "the window shown in its place stays";

  loop.frames = 0;
  loop.frame = [&](int) { main->RemoveChildWindow(); };
  EXPECT_EQ(main->DoModal(dialog), 0);
  EXPECT_EQ(loop.frames, 1);

  loop.frames = 0;
  loop.frame = [&](int) {
    dialog->EndModal(2);
    main->RemoveChildWindow();
  };
  EXPECT_EQ(main->DoModal(dialog), 2) << "an answer given before it left is kept";
  EXPECT_EQ(loop.ends, 3);
}

TEST_F(ModalWindowTest, AnOuterModalWindowEndsAfterTheInnerOne) {
  int innerResult = -1;
  loop.frame = [&](int depth) {
    if (depth == 1) {
      innerResult = dialog->DoModal(inner);
    } else {
      dialog->EndModal(1);  // the outer window first: its loop waits for the inner one
      inner->EndModal(2);
    }
  };
  EXPECT_EQ(main->DoModal(dialog), 1);
  EXPECT_EQ(innerResult, 2);
  EXPECT_EQ(loop.frames, 2);
}

// A dialog that leaves the screen while another modal window lies over it takes that window
// with it: the inner loop ends too, and then the dialog's own.
TEST_F(ModalWindowTest, AModalWindowThatLeavesTheScreenEndsTheLoopsOfTheWindowsOverIt) {
  int innerResult = -1;
  loop.frame = [&](int depth) {
    if (depth == 1)
      innerResult = dialog->DoModal(inner);
    else
      main->RemoveChildWindow();
  };
  EXPECT_EQ(main->DoModal(dialog), 0);
  EXPECT_EQ(innerResult, 0);
  EXPECT_EQ(loop.frames, 2);
}

}  // namespace
}  // namespace tarn::gui::test
