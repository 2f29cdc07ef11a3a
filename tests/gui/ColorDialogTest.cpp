// The colour chooser as a script's ShowColorDialog runs it: modal over the top window.
#include "gui/ColorDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/Application.h"
#include "app/EngineHooks.h"
#include "app/SystemIntegration.h"
#include "app/SystemUtils.h"
#include "gui/GuiManager.h"
#include "platform/MessageBox.h"
#include "platform/window/WinTypes.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui {
namespace {

using graphics::Color;

// Runs the nested loop as a scripted player: what the player does happens inside it.
struct CScriptedIntegration : core::CSystemIntegration {
  bool Init() override { return true; }
  void Run() override {}
  void Quit() override {}
  void Release() override {}
  platform::HWND GetWindowHandle() override { return nullptr; }
  platform::HINSTANCE GetInstanceHandle() override { return nullptr; }
  void RunNestedLoop() override {
    ++nestedLoops;
    if (player) player();
  }
  void EndNestedLoop() override { ++ended; }
  bool CreateMainWindow(bool, bool, unsigned, unsigned) override { return true; }
  platform::DWORD GetWindowStyle(bool) override { return 0; }
  platform::LRESULT WindowProc(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM) override {
    return 0;
  }
  void MessageLoop() override {}

  std::function<void()> player;
  int nestedLoops = 0;
  int ended = 0;
};

class ColorDialogTest : public test::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    application.SetGuiManager(std::make_unique<CGuiManager>());
    application.SetSystemIntegration(&integration);
    application.SetMainWindow(new CBaseWindow(L"main"));
    application.GetGuiManager().Update();  // the main window takes over
    platform::SetMessageBoxWindowShown(true);
    core::SetColorDialog(&CColorDialog::Choose);
  }
  void TearDown() override {
    core::SetColorDialog(nullptr);
    platform::SetMessageBoxWindowShown(false);
    application.SetSystemIntegration(nullptr);
    RendererFixture::TearDown();
  }
  CColorDialog* Dialog() { return dynamic_cast<CColorDialog*>(application.GetTopWindow()); }
  // A click at a point of the dialog window.
  void Click(int x, int y) {
    Dialog()->OnMouseDown({x, y}, CBaseWidget::LeftButton, 0, false);
    Dialog()->OnMouseUp({x, y}, CBaseWidget::LeftButton, 0, false);
  }

  core::CApplication application;
  CScriptedIntegration integration;
};

TEST_F(ColorDialogTest, ConfirmedGivesTheChosenChannelsWithTheInputsAlpha) {
  integration.player = [&] {
    ASSERT_NE(Dialog(), nullptr);
    Click(20 + 179, 55 + 10);  // the right end of the green bar
    Click(21, 20 + 10);        // next to the left end of the red bar
    // It draws its frame, bars, preview and buttons; the preview shows the colour so far.
    Dialog()->Draw(*renderer);
    renderer->FlushBatch();
    EXPECT_FALSE(device.draws.empty());
    Dialog()->OnKeyDown(static_cast<int>(platform::VK_RETURN), 0, 0, false);
  };
  const Color chosen = core::ShowColorDialog(Color(77, 200, 10, 30));
  EXPECT_EQ(integration.nestedLoops, 1);
  EXPECT_EQ(integration.ended, 1);
  EXPECT_EQ(chosen, Color(77, 1, 255, 30));
  // The dialog is gone again.
  EXPECT_EQ(application.GetTopWindow(), application.GetMainWindow());
}

TEST_F(ColorDialogTest, CancelledGivesTheInputBack) {
  for (const bool byKey : {false, true}) {
    integration.player = [&] {
      Click(20 + 90, 90 + 10);  // blue changes
      if (byKey) {
        Dialog()->OnKeyDown(static_cast<int>(platform::VK_ESCAPE), 0, 0, false);
      } else {
        Click(160 + 10, 170 - 20 - 14);  // the Cancel button
      }
    };
    EXPECT_EQ(core::ShowColorDialog(Color(77, 200, 10, 30)), Color(77, 200, 10, 30)) << byKey;
  }
  // The OK button confirms as Enter does.
  integration.player = [&] {
    Click(20 + 179, 90 + 10);
    Click(60 + 10, 170 - 20 - 14);
  };
  EXPECT_EQ(core::ShowColorDialog(Color(77, 200, 10, 30)), Color(77, 200, 10, 255));
}

TEST_F(ColorDialogTest, OpensOverTheMainWindowThatASwitchInTheSameFrameBrings) {
  const WindowPtrT next(new CBaseWindow(L"next"));
  next->AddChildWindow(new CBaseWindow(L"next_dialog"));
  application.SetMainWindow(next);
  integration.player = [&] {
    application.GetGuiManager().Update();  // the next frame switches the screen
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetParentWindow(), next->GetChildWindow().get());
    Dialog()->OnKeyDown(static_cast<int>(platform::VK_RETURN), 0, 0, false);
  };
  EXPECT_EQ(core::ShowColorDialog(Color(1, 2, 3, 4)), Color(1, 2, 3, 4));
  EXPECT_EQ(integration.ended, 1);
  EXPECT_EQ(application.GetTopWindow(), next->GetChildWindow().get());
}

TEST_F(ColorDialogTest, AScreenSwitchedAwayUnderItCancelsIt) {
  const WindowPtrT old(application.GetMainWindow());
  const WindowPtrT next(new CBaseWindow(L"next"));
  integration.player = [&] {
    application.SetMainWindow(next);  // a Lua thread switches the screen while the dialog is up
    application.GetGuiManager().Update();
  };
  EXPECT_EQ(core::ShowColorDialog(Color(1, 2, 3, 4)), Color(1, 2, 3, 4));
  EXPECT_EQ(integration.ended, 1);
  EXPECT_EQ(old->GetChildWindow(), nullptr);
  EXPECT_EQ(application.GetTopWindow(), next.get());
}

TEST_F(ColorDialogTest, ShownAgainAfterAWindowTookItsPlaceItsButtonsStillCloseIt) {
  for (const bool byKey : {false, true}) {
    WindowPtrT dialog;
    integration.player = [&] {
      dialog = Dialog();
      // A quit question in its place ends the dialog's wait: the input comes back.
      application.GetMainWindow()->AddChildWindow(new CBaseWindow(L"quit"));
    };
    EXPECT_EQ(core::ShowColorDialog(Color(1, 2, 3, 4)), Color(1, 2, 3, 4));
    // "No" shows the dialog again, with no wait left for its buttons to end.
    application.GetMainWindow()->AddChildWindow(dialog);
    if (byKey) {
      Dialog()->OnKeyDown(static_cast<int>(platform::VK_ESCAPE), 0, 0, false);
    } else {
      Click(160 + 10, 170 - 20 - 14);  // the Cancel button
    }
    application.GetGuiManager().Update();
    EXPECT_EQ(application.GetTopWindow(), application.GetMainWindow()) << byKey;
  }
}

TEST_F(ColorDialogTest, ItIsCentredOnTheScreenOverAWindowAwayFromTheOrigin) {
  const WindowPtrT records(new CBaseWindow(L"records"));
  records->SetOffset(237.0f, 130.0f);
  application.GetMainWindow()->SetOffset(3.0f, 5.0f);
  application.GetMainWindow()->AddChildWindow(records);
  const WindowPtrT dialog(new CColorDialog(Color(1, 2, 3, 4)));
  static_cast<CColorDialog&>(*dialog).CenterOver(*records, {1024, 768});
  records->AddChildWindow(dialog);
  EXPECT_EQ(dialog->GetAbsPos(true), misc::FloatVector(362.0f, 299.0f));
}

TEST_F(ColorDialogTest, HeadlessGivesTheInputAtOnce) {
  platform::SetMessageBoxWindowShown(false);
  EXPECT_EQ(core::ShowColorDialog(Color(1, 2, 3, 4)), Color(1, 2, 3, 4));
  EXPECT_EQ(integration.nestedLoops, 0);
}

}  // namespace
}  // namespace tarn::gui
