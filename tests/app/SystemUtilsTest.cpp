#include "app/SystemUtils.h"

#include <gtest/gtest.h>

namespace tarn::core {

TEST(SystemUtils, PlatformAnswers) {
  const OSVersion version = GetOSVersion();
  EXPECT_EQ(version.Code, 10);
  EXPECT_EQ(version.ServicePack, 0);
  SetNamedFullAccess(L"/tmp", true);  // logs, changes nothing
  const graphics::Color start(12, 34, 56, 78);
  EXPECT_EQ(ShowColorDialog(start), start);
}

TEST(SystemUtils, HeadlessClipboardKeepsText) {
  // The clipboard is the process's: earlier tests may have left text in it.
  std::wstring text = L"stale";
  EXPECT_TRUE(SetClipboardText(L"copied \u00e9"));
  EXPECT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, L"copied \u00e9");
  EXPECT_TRUE(SetClipboardText(L""));
  EXPECT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, L"");
}

}  // namespace tarn::core
