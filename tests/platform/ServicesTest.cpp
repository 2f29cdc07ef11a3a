// GUIDs, well-known folders and message boxes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "platform/Folders.h"
#include "platform/Guid.h"
#include "platform/MessageBox.h"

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
  struct Case {
    const char* dataHome;  // null: unset
    const char* runtime;
    std::wstring data;
    std::wstring runtimeFolder;
  };
  const Case cases[] = {
      {"/x/data", "/x/run", L"/x/data", L"/x/run"},
      {nullptr, nullptr, L"/home/player/.local/share", L"/tmp"},
      {"relative/data", "relative", L"/home/player/.local/share", L"/tmp"},  // relative: ignored
  };
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/player", 1);
  for (const Case& c : cases) {
    c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
    c.runtime ? setenv("XDG_RUNTIME_DIR", c.runtime, 1) : unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(GetAppDataFolder(), c.data);
    EXPECT_EQ(GetCommonAppDataFolder(), c.data);
    EXPECT_EQ(GetRuntimeFolder(), c.runtimeFolder);
  }
  home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_RUNTIME_DIR");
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

}  // namespace
}  // namespace tarn::platform
