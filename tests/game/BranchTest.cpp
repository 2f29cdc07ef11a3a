#include "game/Branch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Fixture.h"
#include "app/Application.h"
#include "game/EffectClock.h"
#include "gui/ButtonWidget.h"
#include "misc/FilePak.h"
#include "misc/ImagePackWriter.h"
#include "platform/Clock.h"
#include "platform/OpenLink.h"

namespace game {
namespace {

using tarn::misc::FloatVector;

TEST(Branding, SlideFadesInHoldsAndFadesOut) {
  const std::pair<float, int> cases[] = {{0, 0},     {100, 127}, {200, 255}, {500, 255},
                                         {800, 255}, {900, 127}, {999, 1},   {-5, 0}};
  for (const auto& [t, alpha] : cases) EXPECT_EQ(SlideAlpha(t, 1000, 200), alpha) << t;
}

TEST(Branding, LogoRowsAdjoinAfterTheFirstGap) {
  const std::vector<FloatVector> sizes = {{100, 40}, {50, 20}, {20, 10}};
  LogoRow row;
  row.x = 10;
  row.y = 0;
  row.dx = 5;
  auto right = LayOutLogoRow(row, sizes);
  EXPECT_FLOAT_EQ(right[0].X, 10);
  EXPECT_FLOAT_EQ(right[1].X, 115);
  EXPECT_FLOAT_EQ(right[2].X, 165);
  row.direction = LogoRow::DirectionLeft;
  auto left = LayOutLogoRow(row, sizes);
  EXPECT_FLOAT_EQ(left[0].X, 10);
  EXPECT_FLOAT_EQ(left[1].X, -45);
  EXPECT_FLOAT_EQ(left[2].X, -65);
  row.align = LogoRow::AlignCenter;
  EXPECT_FLOAT_EQ(LayOutLogoRow(row, sizes)[1].Y, 10);
  row.align = LogoRow::AlignBottom;
  EXPECT_FLOAT_EQ(LayOutLogoRow(row, sizes)[2].Y, 30);
}

// Numbers of the branding file near the ends of int place and fade far off, never wrapping round.
TEST(Branding, FarOffNumbersDoNotWrapRound) {
  LogoRow row;
  row.x = 2147483000;
  row.y = 2147483630;
  row.dx = 1000;
  row.align = LogoRow::AlignBottom;
  const auto offsets = LayOutLogoRow(row, {{100, 40}, {50, 20}});
  EXPECT_FLOAT_EQ(offsets[1].X, 2147484100.0f);
  EXPECT_FLOAT_EQ(offsets[1].Y, 2147483650.0f);
  EXPECT_EQ(SlideAlpha(10, -2147483647 - 1, 5), 0);
}

TEST(Branding, OnlyWebAndMailAddressesAreOpened) {
  std::vector<std::vector<std::string>> started;
  tarn::platform::SetLinkLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  const std::pair<std::wstring, bool> cases[] = {
      {L"https://example.test/a b", true}, {L"HTTP://x", true},  {L"mailto:me@example.test", true},
      {L"file:///etc/passwd", false},      {L"javascript:x", false}, {L"-h", false},
      {L"http://x\n--help", false},       {L"http://", false}};
  for (const auto& [address, ok] : cases) EXPECT_EQ(tarn::platform::OpenLink(address), ok);
  tarn::platform::SetLinkLauncher(nullptr);
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.test/a b"}));
}

class BranchTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    SetEffectClock(&clock);
    std::filesystem::create_directories(m_Dir / "branch");
    tarn::platform::SetLinkLauncher([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.back());
      return true;
    });
  }
  void TearDown() override {
    tarn::platform::SetLinkLauncher(nullptr);
    SetEffectClock(nullptr);
    SavesFolderTest::TearDown();
  }
  void WriteBranding(const std::string& xml) {
    std::ofstream(m_Dir / "branch" / "branch.xml") << test::kDeclaration << xml;
  }
  boost::intrusive_ptr<CBranch> Make() {
    return new CBranch(tarn::platform::Utf8ToWide(m_Dir.string()), L"branch\\branch.xml", L"loading");
  }

  tarn::core::CApplication app;
  tarn::platform::CManualClock clock{1000.0};
  std::vector<std::string> opened;
};

TEST_F(BranchTest, LogosOfAGroupShowAtOnceAndLoneLogosAfterTheSplash) {
  WriteBranding(
      "<Root><Branch id=\"other\"><Logo url=\"http://wrong\"/></Branch>"
      "<Branch id=\"loading\"><LogosGroup x=\"5\" y=\"6\"><Logo image=\"a\"/><Logo image=\"b\"/></LogosGroup>"
      "<Logo image=\"c\" url=\"https://example.test\" x=\"70\" y=\"80\"/>"
      "<Splash image=\"missing_texture\"/></Branch></Root>");
  auto branch = Make();
  EXPECT_FALSE(branch->IsBeta());
  int children = 0;
  for (auto it = branch->GetWidgets(); !it.IsEnd(); it.Next()) ++children;
  EXPECT_EQ(children, 3);  // two group logos and the splash picture
  EXPECT_FALSE(branch->IsDone());
  branch->Update();
  EXPECT_TRUE(branch->IsDone());
  tarn::gui::CWidget* link = nullptr;
  for (auto it = branch->GetWidgets(); !it.IsEnd(); it.Next()) {
    if (it.Get()->GetOffset().X == 70) link = it.Get().get();
  }
  ASSERT_NE(link, nullptr);
  EXPECT_FLOAT_EQ(link->GetOffset().Y, 80);
  branch->OnChildAction(L"clicked", link);
  branch->OnChildAction(L"pressed", nullptr);
  EXPECT_TRUE(opened.empty());
  EXPECT_NE(dynamic_cast<tarn::gui::CButtonWidget*>(link), nullptr);
  branch->OnChildAction(L"pressed", link);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.test"});
}

TEST_F(BranchTest, WithoutABrandingFileTheSplashEndsAtOnce) {
  auto branch = Make();
  EXPECT_FALSE(app.IsQuitRequested());
  branch->Update();
  EXPECT_TRUE(branch->IsDone());
}

TEST_F(BranchTest, AMissingBrandingFileOfAnInstallationShutsDown) {
  std::ofstream(m_Dir / "out_img_files") << "x";
  auto branch = Make();
  EXPECT_TRUE(app.IsQuitRequested());
}

TEST_F(BranchTest, ABetaBrandingWithoutSplashShutsDown) {
  WriteBranding("<Beta><Branch id=\"loading\"/></Beta>");
  auto branch = Make();
  EXPECT_TRUE(branch->IsBeta());
  EXPECT_TRUE(app.IsQuitRequested());
}

TEST_F(BranchTest, ABetaBrandingShutsDownUnlessItsSlidePicturesAreUnaltered) {
  struct Case {
    const char* crc;
    const char* picture;  // the bytes of the picture file at the check
    const char* image;    // the slide's texture id
    bool altered;
    const char* said;  // what the log says of the slide, when altered
  };
  // "abc" has the CRC-32 0xCA6598D0, -899311408 as CalcFileCRC gives it.
  const Case cases[] = {
      {"-899311408", "abc", "beta", false, ""},
      {"3395655888", "abc", "beta", false, ""},
      {"0xCA6598D0", "abc", "beta", false, ""},
      {"-899311408", "abd", "beta", true, "the beta splash \"beta\" has the CRC "},
      {"", "abc", "beta", true, "the beta splash \"beta\" has the CRC 3395655888, and its crc is \"\""},
      {"nonsense", "abc", "beta", true, "and its crc is \"nonsense\""},
      // a picture the resource list does not name
      {"-899311408", "abc", "other", true, "the beta splash \"other\" has no picture that can be read"},
  };
  for (const Case& c : cases) {
    std::ofstream(m_Dir / "branch" / "beta.png", std::ios::trunc) << c.picture;
    WriteBranding(std::string("<Beta><Resources><image id=\"beta\" file=\"branch\\beta.png\"/></Resources>"
                              "<Branch id=\"loading\"><Splash image=\"") +
                  c.image + "\" crc=\"" + c.crc + "\"/></Branch></Beta>");
    ::testing::internal::CaptureStderr();
    auto branch = Make();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("missing or altered") != std::string::npos, c.altered) << c.crc << " " << c.picture;
    if (c.altered) EXPECT_NE(log.find(c.said), std::string::npos) << log;
    // The shutdown request stays once made.
    EXPECT_EQ(app.IsQuitRequested(), c.altered || &c > &cases[3]) << c.crc << " " << c.picture;
  }
}

TEST_F(BranchTest, ABetaSplashInThePackIsCheckedByItsPackedBytes) {
  // The pack holds the splash under backslashes; the file names it with slashes, and the
  // loose copy is gone (or was never shipped).
  std::string pack;
  ASSERT_TRUE(tarn::misc::BuildImagePack({{L"branch\\beta.png", "abc"}}, pack));
  std::filesystem::create_directories(m_Dir / "out_img_files");
  std::ofstream(m_Dir / "out_img_files" / "images.pak", std::ios::binary) << pack;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(m_Dir);
  tarn::misc::CFilePak::Instance().Open(L"out_img_files\\images.pak");
  std::filesystem::current_path(old);
  ASSERT_TRUE(tarn::misc::CFilePak::Instance().IsOpen());
  WriteBranding("<Beta><Resources><image id=\"beta\" file=\"branch/beta.png\"/></Resources>"
                "<Branch id=\"loading\"><Splash image=\"beta\" crc=\"-899311408\"/></Branch></Beta>");
  ::testing::internal::CaptureStderr();
  auto branch = Make();
  const std::string log = ::testing::internal::GetCapturedStderr();
  tarn::misc::CFilePak::Instance().Close();
  EXPECT_EQ(log.find("missing or altered"), std::string::npos) << log;
  EXPECT_FALSE(app.IsQuitRequested());
}

TEST_F(BranchTest, ALogoWhosePictureIsNotLoadedSaysSo) {
  WriteBranding("<Root><Branch id=\"loading\"><LogosGroup x=\"5\" y=\"5\"><Logo image=\"nothere\"/></LogosGroup>"
                "</Branch></Root>");
  ::testing::internal::CaptureStderr();
  auto branch = Make();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("a logo of \"branch/branch.xml\" names the image \"nothere\", which is not loaded; the logo "
                     "shows nothing"),
            std::string::npos)
      << log;
}

TEST_F(BranchTest, BadNumbersInTheFileKeepTheirDefaults) {
  WriteBranding("<Root><Branch id=\"loading\"><Logo x=\"abc\" y=\"7\"/></Branch></Root>");
  auto branch = Make();
  branch->Update();
  bool found = false;
  for (auto it = branch->GetWidgets(); !it.IsEnd(); it.Next()) {
    if (it.Get()->GetOffset().Y == 7) found = it.Get()->GetOffset().X == -1;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace game
