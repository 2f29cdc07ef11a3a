#include "game/GameQuest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/SettingsGroup.h"
#include "game/App.h"
#include "game/LoadWindow.h"
#include "platform/Text.h"
#include "platform/window/WinTypes.h"
#include "Fixture.h"

namespace game {
namespace {

class GameQuestTest : public test::SavesFolderTest {
 protected:
  std::wstring WriteQuest(const std::string& xml) {
    const auto path = m_Dir / "quest.xml";
    std::ofstream(path) << test::kDeclaration << xml;
    return tarn::platform::Utf8ToWide(path.string());
  }
};

TEST_F(GameQuestTest, LevelsAreBuiltOnceOnDemandIntoFreeSlots) {
  CGameQuest quest;
  quest.Load(WriteQuest("<quest><level id=\"a\"/><other/><level id=\"b\"/></quest>"));
  EXPECT_EQ(quest.GetLevelCount(), 2);
  qe::CLevel* b = quest.GetLevelById(L"b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetId(), L"b");
  EXPECT_EQ(quest.GetLevelById(L"b"), b);
  EXPECT_EQ(quest.GetLevelById(L"missing"), nullptr);
  qe::CLevel* a = quest.GetLevelById(L"a");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetId(), L"a");
  EXPECT_EQ(quest.GetLevelById(L"b"), b);
}

// A level whose id is empty is built once, like any other, and keeps its slot: the next level
// asked for gets a slot of its own rather than that level's scenes as well.
TEST_F(GameQuestTest, ALevelWithAnEmptyIdIsBuiltOnceInASlotOfItsOwn) {
  CGameQuest quest;
  quest.Load(WriteQuest("<Quest><level id=\"\"><scene id=\"x\"><objects/></scene></level>"
                        "<level id=\"b\"><scene id=\"y\"><objects/></scene></level></Quest>"));
  qe::CLevel* unnamed = quest.GetLevelById(L"");
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(quest.GetLevelById(L""), unnamed);
  EXPECT_EQ(unnamed->EnumScenes(), 1u);
  qe::CLevel* b = quest.GetLevelById(L"b");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, unnamed);
  EXPECT_EQ(b->EnumScenes(), 1u);
  EXPECT_NE(b->GetSceneById(L"y"), nullptr);
  EXPECT_EQ(unnamed->GetId(), L"");
  EXPECT_EQ(unnamed->EnumScenes(), 1u);
}

TEST_F(GameQuestTest, AnUnreadableFileGivesAnEmptyQuest) {
  CGameQuest quest;
  quest.Load(tarn::platform::Utf8ToWide((m_Dir / "no_quest.xml").string()));
  EXPECT_EQ(quest.GetLevelCount(), 0);
  EXPECT_EQ(quest.GetLevelById(L"a"), nullptr);
}

TEST(LoadWindow, CountsFontSoundAndImageEntriesWithoutLookingInside) {
  tarn::core::CSettingsGroup root(L"root");
  auto add = [](tarn::core::CSettingsGroup& parent, const wchar_t* id) -> tarn::core::CSettingsGroup& {
    auto child = std::make_shared<tarn::core::CSettingsGroup>(id);
    parent.AddChild(child);
    return *child;
  };
  auto& group = add(root, L"group");
  add(group, L"image");
  add(add(group, L"sound"), L"image");  // inside a counted entry: not counted
  add(add(group, L"nested"), L"font");
  add(root, L"other");
  EXPECT_EQ(CLoadWindow::CountLoadEntries(root, 4), 7);
}

TEST(App, DebugKeysMoveTheFrameLimitInStepsOfFive) {
  CApp app;
  auto key = [&](unsigned code) {
    app.WndProc(nullptr, tarn::platform::WM_KEYDOWN, code, 0);
    return CApp::GetFpsLimit();
  };
  app.SetDebugLevel(1);
  EXPECT_EQ(key(tarn::platform::VK_NEXT), 60u);  // below level 2 the keys do nothing
  app.SetDebugLevel(2);
  EXPECT_EQ(key(tarn::platform::VK_PRIOR), 60u);
  for (int i = 0; i < 11; ++i) key(tarn::platform::VK_NEXT);
  EXPECT_EQ(CApp::GetFpsLimit(), 5u);
  EXPECT_EQ(key(tarn::platform::VK_NEXT), 5u);
  EXPECT_EQ(key(tarn::platform::VK_PRIOR), 10u);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

class LoadWindowTest : public test::SavesFolderTest {};

TEST_F(LoadWindowTest, WithoutClipsTheGameStartsOnTheFirstFrameAfterLoadingOnce) {
  CApp app;
  boost::intrusive_ptr<CLoadWindow> window(new CLoadWindow());
  window->Load(tarn::core::CSettingsGroup::GetEmptyGroup(), tarn::core::CSettingsGroup::GetEmptyGroup());
  EXPECT_EQ(window->GetColor().Alpha, 0);
  EXPECT_TRUE(window->OnMouseDown({1, 1}, tarn::gui::CBaseWidget::LeftButton, 0, false));
  window->Update();  // the splash (there is none) ends and loading starts
  EXPECT_EQ(window->GetColor(), tarn::graphics::Color(255, 255, 255, 255));
  for (int i = 0; i < 5000 && app.GetState() != tarn::core::CApplication::StateLoaded; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(app.GetState(), tarn::core::CApplication::StateLoaded);
  // The first update may already have seen the load end (there is nothing to load).
  window->Update();
  EXPECT_TRUE(window->IsStarted());
  EXPECT_FALSE(window->IsReady());  // without a progress clip there is no fade
}

}  // namespace
}  // namespace game
