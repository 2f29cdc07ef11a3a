#include "game/WindowEffects.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "Fixture.h"
#include "app/Application.h"
#include "game/ColorChangeEffect.h"
#include "game/DrawWindowWidget.h"
#include "game/EffectClock.h"
#include "game/RemoveWidgetEffect.h"
#include "game/SimpleSceneEffect.h"
#include "game/WindowHideEffect.h"
#include "game/WindowShadowEffect.h"
#include "game/WindowShowEffect.h"
#include "gui/BaseWindow.h"
#include "gui/GuiManager.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "platform/Clock.h"
#include "support/GuiTestSupport.h"

namespace game {
namespace {

using tarn::graphics::Color;
using tarn::gui::CBaseWidget;
using tarn::gui::test::MakeProbe;
using tarn::misc::FloatVector;

const char kEffects[] =
    "<Effects>"
    "<gui_effect id=\"show_window_effect\" begin_scale=\"0.5 0.5\" end_scale=\"1 1\" time=\"300\""
    " shift_time=\"0\" begin_color=\"#0 255 255 255\"/>"
    "<gui_effect id=\"hide_window_effect\" begin_scale=\"1 1\" end_scale=\"0.5 0.5\" time=\"200\""
    " shift_time=\"100\" end_color=\"#0 255 255 255\"/>"
    "<gui_effect id=\"shadow_window_effect\" shadow_color=\"#128 0 0 0\" no_shadow_color=\"#0 0 0 0\"/>"
    "</Effects>";

class WindowEffectsTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    SetEffectClock(&clock);
  }
  void TearDown() override {
    SetEffectClock(nullptr);
    SavesFolderTest::TearDown();
  }
  void LoadEffects(const std::string& xml) {
    const std::string text = std::string(test::kDeclaration) + xml;
    ASSERT_TRUE(app.GetSettings().ParseXml(text.data(), text.size()));
  }
  // A 200 x 100 dialog at (50, 60).
  static boost::intrusive_ptr<tarn::gui::CWindow> MakeDialog() {
    boost::intrusive_ptr<tarn::gui::CWindow> dialog(new tarn::gui::CWindow());
    dialog->SetSize(200, 100);
    dialog->SetOffset(50, 60);
    return dialog;
  }
  void At(double ms, CBaseWidget& widget) {
    clock.Set(ms);
    widget.Update();
  }
  // With kEffects loaded and registered, a dialog that grows when shown and fades when closed,
  // shown over main.
  boost::intrusive_ptr<tarn::gui::CWindow> ShowDialogWithEffects(tarn::gui::CBaseWindow& main) {
    LoadEffects(kEffects);
    RegisterWindowEffects();
    const boost::intrusive_ptr<tarn::gui::CWindow> dialog = MakeDialog();
    dialog->SetShowEffect(L"show_window_effect");
    dialog->SetHideEffect(L"hide_window_effect");
    main.AddChildWindow(dialog);
    return dialog;
  }

  tarn::core::CApplication app;
  tarn::platform::CManualClock clock{1000.0};
};

TEST_F(WindowEffectsTest, ColourFadeInterpolatesAndEndsOnTarget) {
  auto widget = MakeProbe(L"w", nullptr);
  widget->SetColor(Color(0, 0, 0, 0));
  widget->AddEffect(new CColorChangeEffect(Color(255, 255, 255, 255), 1000, 100));
  At(1050, *widget);  // before the delay ends: unchanged
  EXPECT_EQ(widget->GetColor(), Color(0, 0, 0, 0));
  At(1600, *widget);
  EXPECT_EQ(widget->GetColor(), Color(127, 127, 127, 127));
  At(2100, *widget);
  EXPECT_EQ(widget->GetColor(), Color(255, 255, 255, 255));
  EXPECT_TRUE(widget->GetEffects().IsEnd() || widget->GetEffects().Get()->IsDead());
}

TEST_F(WindowEffectsTest, ZeroDurationFadeAppliesAtOnce) {
  auto widget = MakeProbe(L"w", nullptr);
  widget->AddEffect(new CColorChangeEffect(Color(10, 20, 30, 40), 0, 0));
  At(1000, *widget);
  EXPECT_EQ(widget->GetColor(), Color(10, 20, 30, 40));
}

TEST_F(WindowEffectsTest, RemovalMarksTheWidgetDeadAfterTheDelay) {
  auto parent = MakeProbe(L"p", nullptr);
  auto child = MakeProbe(L"c", nullptr);
  parent->AddWidget(child);
  child->AddEffect(new CRemoveWidgetEffect(2000));
  At(2999, *parent);
  EXPECT_FALSE(child->GetFlags() & CBaseWidget::FlagDead);
  At(3000, *parent);
  EXPECT_TRUE(child->GetFlags() & CBaseWidget::FlagDead);
  At(3001, *parent);
  EXPECT_EQ(parent->GetWidget(L"c"), nullptr);
}

TEST_F(WindowEffectsTest, ShowScalesAboutTheCentreFadesAndLeavesASteadyShadow) {
  LoadEffects(kEffects);
  tarn::gui::WindowPtrT window(new tarn::gui::CBaseWindow(L"win"));
  window->SetSize(400, 300);
  window->SetOffset(100, 100);
  window->AddEffect(new CWindowShowEffect());
  EXPECT_TRUE(window->GetFlags() & CBaseWidget::FlagDisabled);
  EXPECT_EQ(window->GetColor(), Color(0, 255, 255, 255));
  At(1000, *window);
  EXPECT_FLOAT_EQ(window->GetOffset().X, 200);
  EXPECT_FLOAT_EQ(window->GetOffset().Y, 175);
  EXPECT_FLOAT_EQ(window->GetRotation().m[0][0], 0.5f);
  At(1300, *window);
  EXPECT_FLOAT_EQ(window->GetOffset().X, 100);
  EXPECT_FLOAT_EQ(window->GetOffset().Y, 100);
  EXPECT_FLOAT_EQ(window->GetRotation().m[0][0], 1.0f);
  EXPECT_FALSE(window->GetFlags() & CBaseWidget::FlagDisabled);
  EXPECT_EQ(window->GetColor(), Color(255, 255, 255, 255));
  At(1301, *window);
  int steady = 0;
  int others = 0;
  for (auto it = window->GetEffects(); !it.IsEnd(); it.Next()) {
    if (it.Get()->IsDead()) continue;
    dynamic_cast<CWindowShadowEffect*>(it.Get().get()) ? ++steady : ++others;
  }
  EXPECT_EQ(steady, 1);
  EXPECT_EQ(others, 0);
}

// Colour parts are read as every colour is, whatever their size: a show effect starting from
// the least int fades without overflow.
TEST_F(WindowEffectsTest, ShowFadesFromAnyColourPartsWithoutOverflow) {
  LoadEffects(
      "<Effects>"
      "<gui_effect id=\"show_window_effect\" time=\"300\" begin_color=\"#0 -2147483648\"/>"
      "<gui_effect id=\"shadow_window_effect\" shadow_color=\"#0\" no_shadow_color=\"#0\"/>"
      "</Effects>");
  tarn::gui::WindowPtrT window(new tarn::gui::CBaseWindow(L"win"));
  window->AddEffect(new CWindowShowEffect());
  EXPECT_EQ(window->GetColor(), Color(0, INT_MIN, 255, 255));
  At(1150, *window);
  EXPECT_EQ(window->GetColor(), Color(127, 0, 255, 255));
  At(1300, *window);
  EXPECT_EQ(window->GetColor(), Color(255, 255, 255, 255));
}

TEST_F(WindowEffectsTest, ShowWithoutSettingsOnlyFinishesTheDefaultScale) {
  tarn::gui::WindowPtrT window(new tarn::gui::CBaseWindow(L"win"));
  window->SetOffset(10, 20);
  window->AddEffect(new CWindowShowEffect());
  At(1000, *window);
  EXPECT_FLOAT_EQ(window->GetOffset().X, 10);
  EXPECT_FALSE(window->GetFlags() & CBaseWidget::FlagDisabled);
  EXPECT_EQ(window->GetColor(), Color(255, 255, 255, 255));
}

// A scale mistyped in the effects file is named in the log: a dialog that grows to nothing
// otherwise vanishes without a word.
TEST_F(WindowEffectsTest, AScaleThatIsNotTwoNumbersIsLogged) {
  LoadEffects("<Effects><gui_effect id=\"show_window_effect\" begin_scale=\"nan 1\" end_scale=\"one one\""
              " time=\"300\"/></Effects>");
  tarn::gui::WindowPtrT window(new tarn::gui::CBaseWindow(L"win"));
  window->SetSize(200, 100);
  window->SetOffset(50, 60);
  testing::internal::CaptureStderr();
  window->AddEffect(new CWindowShowEffect());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("\"begin_scale\" of \"show_window_effect\" is not two numbers"), std::string::npos) << log;
  EXPECT_NE(log.find("\"end_scale\" of \"show_window_effect\" is not two numbers"), std::string::npos) << log;
  At(1000, *window);
  EXPECT_EQ(window->GetOffset(), FloatVector(50, 60)) << "a scale that is no number keeps (1, 1)";
  At(1300, *window);
  EXPECT_EQ(window->GetOffset(), FloatVector(150, 110)) << "words read as 0, as ever";
}

// A game without effect settings: the hidden window goes at once instead of being drawn on for
// ever by a stand-in that nothing removes.
TEST_F(WindowEffectsTest, HideWithoutSettingsLeavesNoStandIn) {
  LoadEffects("<Effects/>");
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  tarn::gui::WindowPtrT dialog(new tarn::gui::CBaseWindow(L"dialog"));
  main->AddChildWindow(dialog);
  dialog->AddEffect(new CWindowHideEffect());
  EXPECT_TRUE(main->GetWidgets().IsEnd());
}

TEST_F(WindowEffectsTest, HideHandsTheWindowToAStandInThatFadesAndGoes) {
  LoadEffects(kEffects);
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  tarn::gui::WindowPtrT dialog(new tarn::gui::CBaseWindow(L"dialog"));
  main->AddChildWindow(dialog);
  dialog->SetSize(200, 100);
  dialog->SetOffset(50, 60);
  dialog->AddEffect(new CWindowShadowEffect());
  dialog->AddEffect(new CWindowHideEffect());
  auto it = main->GetWidgets();
  ASSERT_FALSE(it.IsEnd());
  auto* proxy = dynamic_cast<CDrawWindowWidget*>(it.Get().get());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetWindow(), dialog);
  EXPECT_FLOAT_EQ(proxy->GetOffset().X, 50);
  EXPECT_FLOAT_EQ(proxy->GetSize().Y, 100);
  EXPECT_FLOAT_EQ(dialog->GetOffset().X, 50) << "the window keeps its place for its next showing";
  for (auto e = dialog->GetEffects(); !e.IsEnd(); e.Next()) {
    if (dynamic_cast<CWindowShadowEffect*>(e.Get().get())) {
      EXPECT_TRUE(e.Get()->IsDead());
    }
  }
  At(1200, *main);  // halfway through the fade after the 100 ms shift
  EXPECT_EQ(proxy->GetColor().Alpha, 127);
  At(1299, *main);
  EXPECT_NE(main->GetWidgets().IsEnd(), true);
  At(1300, *main);
  At(1301, *main);
  EXPECT_TRUE(main->GetWidgets().IsEnd());
}

// Dialogs are kept and shown again: the one the player closed comes back where it was, at its
// own size and taking input, not in the state its hide animation was heading for.
TEST_F(WindowEffectsTest, AWindowShownAgainAfterItsHideComesBackWhole) {
  LoadEffects(kEffects);
  RegisterWindowEffects();
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = MakeDialog();
  dialog->SetHideEffect(L"hide_window_effect");
  main->AddChildWindow(dialog);
  At(1000, *main);
  main->RemoveChildWindow();
  ASSERT_FALSE(main->GetWidgets().IsEnd());  // the stand-in fading out
  At(1200, *main);
  At(1500, *main);
  At(1501, *main);  // the stand-in has gone
  ASSERT_TRUE(main->GetWidgets().IsEnd());
  main->AddChildWindow(dialog);
  At(1600, *main);
  EXPECT_EQ(dialog->GetOffset(), FloatVector(50, 60));
  EXPECT_EQ(dialog->GetRotation(), tarn::misc::MatrixIdentity());
  EXPECT_EQ(dialog->GetPoly().Point(2), FloatVector(250, 160));
  EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
}

// Closed while it still grows, the dialog comes back at its own size: the growing it left
// unfinished ends when it is shown again, and the hide keeps no half-grown size.
TEST_F(WindowEffectsTest, AWindowClosedWhileItGrowsComesBackWhole) {
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = ShowDialogWithEffects(*main);
  At(1000, *main);
  At(1150, *main);  // half way through growing
  ASSERT_NE(dialog->GetRotation(), tarn::misc::MatrixIdentity());
  main->RemoveChildWindow();
  At(1500, *main);
  At(1501, *main);  // the stand-in has gone
  main->AddChildWindow(dialog);
  At(1600, *main);
  At(1601, *main);
  EXPECT_EQ(dialog->GetOffset(), FloatVector(50, 60));
  EXPECT_EQ(dialog->GetRotation(), tarn::misc::MatrixIdentity());
  EXPECT_EQ(dialog->GetPoly().Point(2), FloatVector(250, 160));
  EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
}

// Shown again while its closing still fades, the dialog is there once: the stand-in that drew
// the closing goes, rather than fading on beside it.
TEST_F(WindowEffectsTest, AWindowShownAgainWhileItFadesOutLeavesNoStandIn) {
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = ShowDialogWithEffects(*main);
  At(1000, *main);
  At(1150, *main);  // half way through growing
  main->RemoveChildWindow();
  At(1200, *main);
  ASSERT_FALSE(main->GetWidgets().IsEnd());  // the stand-in, which fades until 1450
  main->AddChildWindow(dialog);
  At(1210, *main);
  At(1220, *main);
  EXPECT_TRUE(main->GetWidgets().IsEnd());
}

// Closed while it grows and shown again before its growing ends, a window goes on growing, and
// takes no input until it is done.
TEST_F(WindowEffectsTest, AWindowShownAgainWhileItGrowsTakesNoInputUntilGrown) {
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = ShowDialogWithEffects(*main);
  At(1000, *main);
  At(1100, *main);  // a third of the way through growing
  main->RemoveChildWindow();
  At(1150, *main);
  main->AddChildWindow(dialog);
  At(1160, *main);
  At(1170, *main);
  EXPECT_TRUE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
  At(1500, *main);
  EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
}

// A window given its effects again for a second showing looks as it did the first time: it
// grows in from where it stood and shades the screen, and each closing hands it to a fading
// stand-in.
TEST_F(WindowEffectsTest, AWindowGivenItsEffectsAgainPlaysThemAgain) {
  LoadEffects(kEffects);
  RegisterWindowEffects();
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = MakeDialog();
  const auto shaded = [&] {
    for (auto e = dialog->GetEffects(); !e.IsEnd(); e.Next())
      if (dynamic_cast<CWindowShadowEffect*>(e.Get().get()) && !e.Get()->IsDead()) return true;
    return false;
  };
  for (int showing = 0; showing < 2; ++showing) {
    const double start = 1000.0 + 2000.0 * showing;
    clock.Set(start);
    dialog->SetShowEffect(L"show_window_effect");
    dialog->SetHideEffect(L"hide_window_effect");
    main->AddChildWindow(dialog);
    At(start, *main);
    EXPECT_EQ(dialog->GetPoly().Point(2) - dialog->GetPoly().Point(0), FloatVector(100, 50))
        << "half size as it begins to grow, showing " << showing;
    EXPECT_TRUE(dialog->GetFlags() & CBaseWidget::FlagDisabled);
    At(start + 300, *main);
    At(start + 301, *main);
    EXPECT_EQ(dialog->GetOffset(), FloatVector(50, 60)) << showing;
    EXPECT_EQ(dialog->GetPoly().Point(2), FloatVector(250, 160)) << showing;
    EXPECT_FALSE(dialog->GetFlags() & CBaseWidget::FlagDisabled) << showing;
    EXPECT_TRUE(shaded()) << showing;
    main->RemoveChildWindow();
    EXPECT_FALSE(main->GetWidgets().IsEnd()) << "a stand-in fades out, showing " << showing;
    At(start + 1000, *main);
    At(start + 1001, *main);
    EXPECT_TRUE(main->GetWidgets().IsEnd());
  }
}

// A dialog that closes stays over the screen while it fades, and it still takes the clicks
// over it: a second click on its close button does not reach the scene beneath.
TEST_F(WindowEffectsTest, AClosingWindowTakesTheClicksOverIt) {
  LoadEffects(kEffects);
  RegisterWindowEffects();
  struct CScene : tarn::gui::CWidget {
    CScene() : CWidget(L"scene", 0, 0) { SetSize(1024, 768); }
    bool OnMouseDown(const tarn::misc::IntVector&, MouseButtons, int, bool broadcast) override {
      clicks += broadcast ? 0 : 1;
      return true;
    }
    int clicks = 0;
  };
  struct CCloseButton : tarn::gui::CWidget {
    explicit CCloseButton(tarn::gui::CBaseWindow& main) : CWidget(L"close", 0, 0), m_Main(main) {
      SetSize(200, 100);
    }
    bool OnMouseUp(const tarn::misc::IntVector&, MouseButtons, int, bool broadcast) override {
      if (!broadcast) m_Main.RemoveChildWindow();
      return true;
    }
    tarn::gui::CBaseWindow& m_Main;
  };
  const boost::intrusive_ptr<CScene> scene(new CScene());
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  main->AddWidget(scene);
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = MakeDialog();
  dialog->AddWidget(new CCloseButton(*main));
  dialog->SetHideEffect(L"hide_window_effect");
  tarn::gui::CGuiManager manager;
  manager.SetMainWindow(main);
  manager.Update();
  main->AddChildWindow(dialog);
  const auto click = [&](int x, int y) {
    const auto at = static_cast<tarn::platform::LPARAM>((y << 16) | x);
    manager.HandleMessage(nullptr, tarn::platform::WM_LBUTTONDOWN, tarn::platform::MK_LBUTTON, at);
    manager.HandleMessage(nullptr, tarn::platform::WM_LBUTTONUP, 0, at);
  };
  click(150, 110);
  ASSERT_EQ(main->GetChildWindow(), nullptr);
  At(1050, *main);
  click(150, 110);
  EXPECT_EQ(scene->clicks, 0) << "the fading dialog is still there";
  click(10, 10);
  EXPECT_EQ(scene->clicks, 1) << "beside it the scene takes clicks";
  At(1301, *main);
  At(1302, *main);
  click(150, 110);
  EXPECT_EQ(scene->clicks, 2) << "the dialog has gone";
}

// The pointer rests where a dialog closed: once the dialog has faded out and its stand-in has
// gone, what lies beneath hears of the pointer at once, as if it had moved (a scene drops the
// hint of the thing the pointer was over before the dialog opened).
TEST_F(WindowEffectsTest, WhatAFadedDialogUncoversHearsOfTheStillPointer) {
  LoadEffects(kEffects);
  RegisterWindowEffects();
  struct CScene : tarn::gui::CWidget {
    CScene() : CWidget(L"scene", 0, 0) { SetSize(1024, 768); }
    bool OnMouseMove(const tarn::misc::IntVector& point, int, bool broadcast) override {
      if (!broadcast) moves.push_back(point);
      return true;
    }
    std::vector<tarn::misc::IntVector> moves;
  };
  app.SetGuiManager(std::make_unique<tarn::gui::CGuiManager>());
  tarn::core::IGuiManager& manager = app.GetGuiManager();
  const boost::intrusive_ptr<CScene> scene(new CScene());
  tarn::gui::WindowPtrT main(new tarn::gui::CBaseWindow(L"main"));
  main->AddWidget(scene);
  manager.SetViewport(tarn::misc::Rect<float>(0, 0, 1024, 768), tarn::misc::Vector<float>(1, 1));
  manager.SetMainWindow(main);
  manager.Update();
  const auto at = static_cast<tarn::platform::LPARAM>((110 << 16) | 150);
  manager.HandleMessage(nullptr, tarn::platform::WM_MOUSEMOVE, 0, at);
  ASSERT_EQ(scene->moves.size(), 1u);
  const boost::intrusive_ptr<tarn::gui::CWindow> dialog = MakeDialog();
  dialog->SetHideEffect(L"hide_window_effect");
  main->AddChildWindow(dialog);
  manager.Update();
  main->RemoveChildWindow();
  clock.Set(1001);
  manager.Update();
  EXPECT_EQ(scene->moves.size(), 1u) << "the fading dialog still covers the scene";
  clock.Set(1301);
  manager.Update();
  ASSERT_EQ(scene->moves.size(), 2u) << "the dialog has gone from under the still pointer";
  EXPECT_EQ(scene->moves.back().X, 150);
  EXPECT_EQ(scene->moves.back().Y, 110);
}

TEST_F(WindowEffectsTest, ZoomEndsWhereItsAnimationWasHeading) {
  auto widget = MakeProbe(L"w", nullptr);
  widget->SetSize(200, 100);
  widget->SetOffset(40, 30);
  widget->AddEffect(new CSimpleSceneEffect(500, {-600, -600}, {1, 1}, {2, 2}));
  At(1499.9, *widget);
  const auto nearEnd = widget->GetOffset();
  At(1500, *widget);
  EXPECT_NEAR(widget->GetOffset().X, nearEnd.X, 0.1);
  EXPECT_NEAR(widget->GetOffset().Y, nearEnd.Y, 0.1);
  // Fixed point (200, 100) less half the size: (100, 50); 100 + (40 - 100) * 2 - 100 = -120.
  EXPECT_FLOAT_EQ(widget->GetOffset().X, -120);
  EXPECT_FLOAT_EQ(widget->GetOffset().Y, -40);
  EXPECT_FALSE(widget->GetFlags() & CBaseWidget::FlagDisabled);
}

TEST_F(WindowEffectsTest, FactoryBuildsBothWindowEffects) {
  RegisterWindowEffects();
  RegisterWindowEffects();
  EXPECT_NE(dynamic_cast<CWindowShowEffect*>(tarn::gui::CreateEffect(L"show_window_effect").get()), nullptr);
  EXPECT_NE(dynamic_cast<CWindowHideEffect*>(tarn::gui::CreateEffect(L"hide_window_effect").get()), nullptr);
}

}  // namespace
}  // namespace game
