// GUIDs, well-known folders, the program's folders, message boxes and the services a run chooses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/Folders.h"
#include "platform/Guid.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolders.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "platform/audio/AudioMixer.h"
#include "platform/window/SdlWindowSystem.h"
#include "platform/window/WindowSystem.h"

namespace tarn::platform {
namespace {

TEST(Guid, FreshRandomVersion4Text) {
  const auto first = CreateGuidString();
  const auto second = CreateGuidString();
  ASSERT_TRUE(first && second);
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(*first, form)) << *first;
  EXPECT_NE(*first, *second);

  Guid fixed;
  for (int i = 0; i < 16; ++i) fixed.bytes[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(GuidToString(fixed), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(Folders, FollowTheXdgVariables) {
  namespace fs = std::filesystem;
  const fs::path run = fs::temp_directory_path() / ("tarn-xdg-run-" + std::to_string(getpid()));
  fs::create_directories(run);
  chmod(run.c_str(), 0700);
  const std::wstring runFolder = Utf8ToWide(run.string());
  struct Case {
    const char* dataHome;  // null: unset
    std::wstring data;
  };
  const Case cases[] = {
      {"/x/data", L"/x/data"},
      {nullptr, L"/home/player/.local/share"},
      {"relative/data", L"/home/player/.local/share"},  // relative: ignored
  };
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  for (const Case& c : cases) {
    c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetAppDataFolder(), c.data);
    EXPECT_EQ(GetCommonAppDataFolder(), c.data);
    EXPECT_EQ(GetRuntimeFolder(), runFolder);
  }
  // A session folder that has gone (a terminal kept from an ended session) is made again, private,
  // so that every start of the game looks for its lock in the same place.
  const fs::path gone = run / "gone" / "run";
  setenv("XDG_RUNTIME_DIR", gone.c_str(), 1);
  EXPECT_EQ(GetRuntimeFolder(), Utf8ToWide(gone.string()));
  for (const fs::path& made : {gone.parent_path(), gone}) {
    struct stat info {};
    ASSERT_EQ(lstat(made.c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(run);
}

// Without $XDG_RUNTIME_DIR, with one that is no folder and cannot be made, or with one that every
// user may write to (as /tmp): "tarn-<uid>" in the temporary folder, private to the user.
TEST(Folders, RuntimeFolderOfTheUsersOwnWithoutXdgRuntimeDir) {
  namespace fs = std::filesystem;
  const fs::path temporary = fs::temp_directory_path() / ("tarn-folders-" + std::to_string(getpid()));
  const fs::path shared = temporary / "shared";
  const fs::path file = temporary / "file";
  const fs::path belowFile = file / "run";
  fs::create_directories(shared);
  chmod(shared.c_str(), 01777);
  std::ofstream(file.string()) << "";
  setenv("TMPDIR", temporary.c_str(), 1);
  const fs::path own = temporary / ("tarn-" + std::to_string(getuid()));
  for (const char* runtime :
       {static_cast<const char*>(nullptr), "relative", shared.c_str(), file.c_str(), belowFile.c_str()}) {
    runtime ? setenv("XDG_RUNTIME_DIR", runtime, 1) : unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(GetRuntimeFolder(), Utf8ToWide(own.string()));
    struct stat info {};
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
  }
  // A folder others may enter, or a link planted under the name, is never used.
  chmod(own.c_str(), 0777);
  EXPECT_EQ(GetRuntimeFolder(), L"");
  fs::remove(own);
  fs::create_directory_symlink(temporary, own);
  EXPECT_EQ(GetRuntimeFolder(), L"");
  fs::remove(own);
  if (getuid() == 0) {
    // Another user's folder (only root can make one here).
    fs::create_directory(own);
    chmod(own.c_str(), 0700);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    EXPECT_EQ(GetRuntimeFolder(), L"");
  }
  unsetenv("TMPDIR");
  fs::remove_all(temporary);
}

TEST(ProgramFolders, ProgramFolderAndEnteringFolders) {
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(fs::path(ProgramFolder()) / "test_platform")) << ProgramFolder();
  const std::string started = CurrentFolder();
  const fs::path temporary = fs::temp_directory_path() / ("tarn-enter-" + std::to_string(getpid()));
  fs::create_directories(temporary / "inner");
  { std::ofstream(temporary / "file") << "x"; }
  EXPECT_FALSE(EnterFolder((temporary / "file").string()));
  EXPECT_FALSE(EnterFolder((temporary / "missing").string()));
  EXPECT_EQ(CurrentFolder(), started);
  ASSERT_TRUE(EnterFolder((temporary / "inner").string()));
  EXPECT_EQ(fs::path(CurrentFolder()), fs::canonical(temporary / "inner"));
  ASSERT_TRUE(EnterFolder(started));
  fs::remove_all(temporary);
}

// A headless choice gives no SDL window, a stepped process clock and no audio device even where one
// could open; ending the services puts the defaults back.
TEST(ServiceChoice, HeadlessServicesAndTheirEnd) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent driver: a device always opens
  unsetenv("TARN_AUDIO_OUTPUT");
  const auto hasDevice = [] {
    audio::CAudioMixer mixer(audio::OutputKind::Auto);
    return mixer.Init(1, audio::CAudioMixer::DefaultRate, 0) && mixer.HasDevice();
  };
  ASSERT_TRUE(InstallServices(ServiceChoice::Headless()));
  EXPECT_EQ(dynamic_cast<CSdlWindowSystem*>(&GetWindowSystem()), nullptr);
  CManualClock* stepped = GetSteppedClock();
  ASSERT_NE(stepped, nullptr);
  EXPECT_EQ(&SteadyClock(), stepped);
  EXPECT_FALSE(hasDevice());

  EndServices();
  EXPECT_EQ(GetSteppedClock(), nullptr);
  EXPECT_NE(&SteadyClock(), stepped);
  EXPECT_TRUE(hasDevice());
  unsetenv("SDL_AUDIODRIVER");
}

TEST(MessageBox, WithoutWindowGoesToStandardError) {
  unsetenv("TARN_MESSAGE_BOX_STDERR");
  ASSERT_FALSE(IsMessageBoxWindowShown());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox(L"Script failed \u00e9", L"Lua Error!", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Lua Error!] Script failed \xC3\xA9\n");

  // Forced to standard error even while a window is shown (runs under a virtual display).
  setenv("TARN_MESSAGE_BOX_STDERR", "1", 1);
  SetMessageBoxWindowShown(true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("text", "Message", MB_OK), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Message] text\n");
  SetMessageBoxWindowShown(false);
  unsetenv("TARN_MESSAGE_BOX_STDERR");
}

// The dialog breaks no line itself: a script error of one long line ran off both sides of the
// screen, and its start, which says what went wrong, could not be read.
TEST(MessageBox, TheDialogBreaksLongLinesAtBlanksAndShowsTabsAsBlanks) {
  const std::string words = "Error in function Table.__CreateInstance, lua_widget \"dial\" of window \"menu\": there "
                            "is no Lua table Table in the script host \"main\" now";
  const std::string shown = MessageDialogText(words + "\n\tscripts/main.lua:3: in main chunk");
  EXPECT_EQ(shown,
            "Error in function Table.__CreateInstance, lua_widget \"dial\" of window \"menu\": there is no Lua table\n"
            "Table in the script host \"main\" now\n"
            "    scripts/main.lua:3: in main chunk");

  // Characters, not bytes, count; a line without a blank is cut at the length.
  const std::string greek = "\xCE\xB1";
  std::string letters;
  for (std::size_t i = 0; i < kDialogLineLength + 5; ++i) letters += greek;
  const std::string cut = MessageDialogText(letters);
  EXPECT_EQ(cut.find('\n'), kDialogLineLength * greek.size());
  EXPECT_EQ(cut.size(), letters.size() + 1);
  EXPECT_EQ(MessageDialogText("short\n"), "short\n");
}

}  // namespace
}  // namespace tarn::platform
