/*
 * Checks CGameOptions against a fixed constants group and a fake target that logs each screen mode
 * and volume it is asked to apply. The working options start from the constants' default_options.
 * SelectProfile loads a profile's stored entry from the map and applies it. UpdateLocalSettings
 * copies the working options back into the map under the selected profile. Save writes the common
 * options and the map to options.xml in the saves folder, and Load reads that file back into the
 * map.
 */
#include "game/GameOptions.h"

#include <gtest/gtest.h>

#include "Fixture.h"

namespace game {
namespace {

// The second sound_volume must be ignored, voice_volume has no value, and custom_cursors is "True"
// with a capital, which is not read as true.
const char kConstants[] =
    "<Constants><default_options>"
    "<option id=\"sound_volume\" value=\"80\"/><option id=\"music_volume\" value=\"60.5\"/>"
    "<option id=\"voice_volume\"/><option id=\"custom_cursors\" value=\"True\"/>"
    "<option id=\"dificulty_level\" value=\"1\"/><option id=\"full_screen\" value=\"true\"/>"
    "<option id=\"sound_volume\" value=\"1\"/>"
    "</default_options></Constants>";

class GameOptionsTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    m_Constants = test::ParseSettings(kConstants);
    m_Options = MakeOptions();
  }
  // The fake target is owned by the options. m_Target is only a borrowed pointer to it, and each
  // call repoints it. refuseFullscreen makes the fake refuse full-screen modes.
  std::unique_ptr<CGameOptions> MakeOptions(bool refuseFullscreen = false) {
    auto options = std::make_unique<CGameOptions>(&m_Constants->GetChild(L"Constants"));
    auto target = std::make_unique<test::FakeOptionsTarget>(m_Applied, refuseFullscreen);
    m_Target = target.get();
    options->SetTarget(std::move(target));
    options->SetSavesFolder(Saves());
    return options;
  }

  // Members are destroyed in reverse order, so m_Options, and the target it owns, go before the
  // log the target writes to and the constants group it points into.
  std::unique_ptr<tarn::core::CSettings> m_Constants;
  test::FakeOptionsTarget::Log m_Applied;
  test::FakeOptionsTarget* m_Target = nullptr;
  std::unique_ptr<CGameOptions> m_Options;
};

TEST_F(GameOptionsTest, DefaultsComeFromTheConstants) {
  EXPECT_EQ(m_Options->GetSoundVolume(), 80) << "the first option of an id counts";
  EXPECT_EQ(m_Options->GetMusicVolume(), 60.5f);
  EXPECT_EQ(m_Options->GetVoiceVolume(), 0) << "an option without value keeps the field";
  EXPECT_FALSE(m_Options->IsCustomCursors()) << "only \"true\" is true";
  EXPECT_EQ(m_Options->GetDificultyLevel(), 1);
  // Neither the width, the height nor the colour depth comes from the constants: 1024x768 without
  // 32 bits is the options' own default.
  const ScreenModeInfo mode = m_Options->GetScreenMode();
  EXPECT_EQ(mode.Width, 1024);
  EXPECT_EQ(mode.Height, 768);
  EXPECT_FALSE(mode.Bpp32);
  EXPECT_TRUE(mode.FullScreen);

  // Against an empty group the built-in defaults show: custom cursors on and full screen off.
  CGameOptions bare(&tarn::core::CSettingsGroup::GetEmptyGroup());
  EXPECT_TRUE(bare.IsCustomCursors());
  EXPECT_FALSE(bare.GetFullScreenMode());
}

TEST_F(GameOptionsTest, GoldenFileAndRoundTrip) {
  m_Options->SelectProfile(L"g&1");
  m_Options->SetSoundVolume(55.5f);
  m_Options->SetMusicVolume(150);
  m_Options->SetCustomCursors(true);
  m_Options->UpdateLocalSettings();
  m_Options->SetFullScreenMode(false);
  m_Options->Save();
  // Lines end in CRLF with a blank before each '>'. The guid's '&' is escaped. A fractional volume
  // gets three decimals, while a whole one gets none. 150 is stored unclamped. full_screen set
  // after UpdateLocalSettings still lands in Common_Options, because it is not kept per profile.
  EXPECT_EQ(Read("options.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<Options >\r\n"
            "<Common_Options >\r\n"
            "<option id=\"full_screen\" value=\"false\" />\r\n"
            "</Common_Options>\r\n"
            "<Profiles_Options >\r\n"
            "<profile_options guid=\"g&amp;1\" >\r\n"
            "<option id=\"sound_volume\" value=\"55.500\" />\r\n"
            "<option id=\"music_volume\" value=\"150\" />\r\n"
            "<option id=\"voice_volume\" value=\"0\" />\r\n"
            "<option id=\"brightness\" value=\"0\" />\r\n"
            "<option id=\"custom_cursors\" value=\"true\" />\r\n"
            "<option id=\"dificulty_level\" value=\"1\" />\r\n"
            "</profile_options>\r\n"
            "</Profiles_Options>\r\n"
            "</Options>\r\n");

  // A new options object reading the same saves folder shows that Load fills only the map: the
  // stored values appear after SelectProfile, and applying them sends voice last.
  auto loaded = MakeOptions();
  loaded->Load();
  EXPECT_FALSE(loaded->GetFullScreenMode());
  EXPECT_EQ(loaded->GetSoundVolume(), 80) << "loading leaves the working options alone";
  loaded->SelectProfile(L"g&1");
  EXPECT_EQ(loaded->GetSoundVolume(), 55.5f);
  EXPECT_EQ(loaded->GetMusicVolume(), 150);
  EXPECT_TRUE(loaded->IsCustomCursors());
  EXPECT_EQ(m_Applied.volumes.back(), (std::pair<std::wstring, float>(L"voice", 0)));
}

TEST_F(GameOptionsTest, SelectingAppliesAndKeepsProfilesApart) {
  m_Options->SelectProfile(L"a");
  // The fake logs a mode as two flags and a size. Here that is full screen at 0x0, the desktop's
  // size. Selecting also sends three volumes, music first.
  ASSERT_EQ(m_Applied.modes, std::vector<std::string>{"10 0x0"}) << "full screen at the desktop's size";
  EXPECT_EQ(m_Applied.volumes.size(), 3u);
  EXPECT_EQ(m_Applied.volumes[0].first, L"music");
  EXPECT_EQ(m_Applied.volumes[1], (std::pair<std::wstring, float>(L"sound", 80)));

  // A change reaches the map only through UpdateLocalSettings, and reselecting reloads from the
  // map. Two profiles have been selected, so the map holds two entries.
  m_Options->SetSoundVolume(10);
  m_Options->SelectProfile(L"b");
  m_Options->SelectProfile(L"a");
  EXPECT_EQ(m_Options->GetSoundVolume(), 80) << "a change not kept with UpdateLocalSettings is dropped";
  m_Options->SetSoundVolume(10);
  m_Options->UpdateLocalSettings();
  m_Options->SelectProfile(L"b");
  EXPECT_EQ(m_Options->GetSoundVolume(), 80);
  m_Options->SelectProfile(L"a");
  EXPECT_EQ(m_Options->GetSoundVolume(), 10);
  EXPECT_EQ(m_Options->GetOptionsMap().size(), 2u);
}

TEST_F(GameOptionsTest, RestoreBringsBackTheOldValuesWithoutVolumes) {
  m_Options->SelectProfile(L"a");
  m_Options->SetSoundVolume(20);
  m_Options->ApplyMusicChanges();
  const std::size_t volumes = m_Applied.volumes.size();
  m_Options->SetScreenMode({800, 600, true, false});
  // RestoreOptions brings back the profile's values and the full-screen flag but sends no volume.
  // ApplyOptionsChanges sends the chosen mode, and RestoreResolution sends the desktop full-screen
  // mode again.
  m_Options->RestoreOptions();
  EXPECT_EQ(m_Options->GetSoundVolume(), 80);
  EXPECT_EQ(m_Applied.volumes.size(), volumes) << "volumes wait for ApplyMusicChanges";
  EXPECT_TRUE(m_Options->GetFullScreenMode());

  m_Options->SetScreenMode({800, 600, true, false});
  EXPECT_TRUE(m_Options->ApplyOptionsChanges());
  EXPECT_EQ(m_Applied.modes.back(), "01 800x600");
  m_Options->RestoreResolution();
  EXPECT_EQ(m_Applied.modes.back(), "10 0x0");
}

TEST_F(GameOptionsTest, RefusedFullScreenShowsInTheOptionsAndTheFile) {
  // When the target refuses full screen, both selecting and ApplyOptionsChanges leave the flag
  // false, and Save writes false.
  m_Options = MakeOptions(true);
  m_Options->SelectProfile(L"a");
  EXPECT_FALSE(m_Options->GetFullScreenMode());
  m_Options->SetFullScreenMode(true);
  EXPECT_FALSE(m_Options->ApplyOptionsChanges());
  EXPECT_FALSE(m_Options->GetFullScreenMode());
  m_Options->Save();
  EXPECT_NE(Read("options.xml").find("\"full_screen\" value=\"false\""), std::string::npos);
}

TEST_F(GameOptionsTest, SaveWritesTheMapNotTheWorkingOptions) {
  // With no profile selected nothing is stored. After selecting, the entry keeps 80, so Save
  // writes that and not the unkept 33.
  m_Options->UpdateLocalSettings();  // no profile yet: nothing stored
  EXPECT_TRUE(m_Options->GetOptionsMap().empty());
  m_Options->SelectProfile(L"a");
  m_Options->SetSoundVolume(33);
  m_Options->Save();
  EXPECT_NE(Read("options.xml").find("<profile_options guid=\"a\" >\r\n<option id=\"sound_volume\" value=\"80\""),
            std::string::npos);
}

TEST_F(GameOptionsTest, LoadReadsEntriesOverDefaults) {
  Write("options.xml", std::string(test::kDeclaration) +
                           "<Options><Profiles_Options>"
                           "<profile_options guid=\"a\"><option id=\"brightness\" value=\"0.5\"/>"
                           "<option id=\"sound_volume\" value=\"loud\"/></profile_options>"
                           "<profile_options><option id=\"dificulty_level\" value=\"3\"/></profile_options>"
                           "<profile_options guid=\"a\"><option id=\"music_volume\" value=\"7\"/></profile_options>"
                           "<other guid=\"x\"/>"
                           "</Profiles_Options></Options>");
  // Entries for one guid merge, a profile without guid is kept under the empty key, and elements
  // other than profile_options are skipped.
  m_Options->Load();
  EXPECT_TRUE(m_Options->GetFullScreenMode()) << "no Common_Options: the default stays";
  const auto& map = m_Options->GetOptionsMap();
  ASSERT_EQ(map.size(), 2u);
  const ProfileOptions& a = map.at(L"a");
  EXPECT_EQ(a.Brightness, 0.5f);
  EXPECT_EQ(a.SoundVolume, 80) << "a value that is no number keeps the default";
  EXPECT_EQ(a.MusicVolume, 7);
  EXPECT_EQ(map.at(L"").DificultyLevel, 3);
}

TEST_F(GameOptionsTest, MissingAndCorruptFiles) {
  m_Options->Load();
  EXPECT_TRUE(m_Options->GetOptionsMap().empty());
  // A file that does not parse leaves the map empty. The next Save moves it aside as
  // options.xml.bad and writes a new options.xml.
  Write("options.xml", "<Options");
  m_Options->Load();
  EXPECT_TRUE(m_Options->GetOptionsMap().empty());
  m_Options->SelectProfile(L"a");
  m_Options->Save();
  EXPECT_EQ(Read("options.xml.bad"), "<Options");
  EXPECT_NE(Read("options.xml").find("guid=\"a\""), std::string::npos);
}

TEST(Utf16Less, OrdersByUtf16CodeUnits) {
  const Utf16Less less;
  EXPECT_TRUE(less(L"a", L"b"));
  EXPECT_TRUE(less(L"a", L"ab"));
  EXPECT_FALSE(less(L"b", L"b"));
  // U+1F600 becomes a surrogate pair whose lead unit is below U+FFFD, so UTF-16 order puts it
  // first even though its code point is higher.
  EXPECT_TRUE(less(L"\U0001F600", L"\uFFFD")) << "a lead surrogate comes before U+E000 and up";
  EXPECT_TRUE(less(L"\U0001F600", L"\U0001F601"));
  EXPECT_TRUE(less(L"\uD7FF", L"\U00010000"));
}

}  // namespace
}  // namespace game
