/*
 * Tests a cursor that records a requested kind and a position and shows them on the platform
 * cursor when Apply runs. Of several requests made before an Apply, the last one wins, and a move
 * with no new request shows the arrow. With custom cursors enabled, the system cursor is hidden
 * and a picture is drawn centred on the pointer. The picture is either the kind's "gui_cursors_*"
 * texture or one set with SetCustomCursor, and without one the system cursor stays. The last test
 * checks that the application hooks reach the singleton cursor.
 */
#include <gtest/gtest.h>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "gui/Cursor.h"
#include "platform/SystemCursor.h"

namespace tarn::gui {
namespace {

// Maps the platform's current cursor handle to its id, so it can be compared with the IDC
// constants.
std::uintptr_t Shown() { return platform::GetCursorId(platform::GetCursor()); }

TEST(Cursor, SystemCursorsFollowTheLastRequestOfAMove) {
  CCursor cursor;
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorNone);
  // No position has been set yet, so Apply shows no cursor.
  cursor.Apply();
  EXPECT_EQ(platform::GetCursor(), nullptr) << "hidden until the first move";
  cursor.SetPosition({3, 4});
  cursor.SetCursor(CCursor::CursorText);
  cursor.SetCursor(CCursor::CursorHand);
  cursor.Apply();
  EXPECT_EQ(Shown(), platform::IDC_HAND);
  cursor.SetPosition({5, 6});  // a move over a widget that asks for nothing
  cursor.Apply();
  EXPECT_EQ(Shown(), platform::IDC_ARROW);
  EXPECT_EQ(cursor.GetPosition(), misc::IntVector(5, 6));
  cursor.SetCursor(CCursor::CursorHourglass);
  cursor.Apply();
  EXPECT_EQ(Shown(), platform::IDC_WAIT);
  // 99 is not a known kind.
  cursor.SetCursor(99);
  cursor.Apply();
  EXPECT_EQ(platform::GetCursor(), nullptr) << "an unknown kind shows nothing";
}

TEST(Cursor, CustomCursorsArePicturesCentredOnThePointer) {
  core::CResourceManager resources;
  graphics::CAnimatedTexture hand, custom;
  hand.SetSize(20, 10);
  custom.SetSize(32, 16);
  // A 20 x 10 picture, centred, gives the offset (-10, -5) checked below.
  resources.AddTexture(L"gui_cursors_hand", hand);
  graphics::CAnimatedTexture* customTexture = resources.AddTexture(L"mine", custom);

  CCursor cursor;
  cursor.EnableCustomCursors(true);
  EXPECT_TRUE(cursor.IsCustomCursorsEnabled());
  cursor.SetCursor(CCursor::CursorHand);
  cursor.Apply();
  EXPECT_EQ(platform::GetCursor(), nullptr) << "the system cursor is hidden";
  ASSERT_NE(cursor.GetCurrentImage(), nullptr);
  EXPECT_EQ(cursor.GetCurrentImage()->GetTransformationMatrix(), misc::MatrixTranslation(-10, -5));

  cursor.SetCustomCursor(customTexture);
  cursor.Apply();
  ASSERT_NE(cursor.GetCurrentImage(), nullptr);
  EXPECT_EQ(cursor.GetCurrentImage()->GetTexture(), customTexture);
  // Half of 32 x 16 gives (-16, -8).
  EXPECT_EQ(cursor.GetCurrentImage()->GetTransformationMatrix(), misc::MatrixTranslation(-16, -8));

  cursor.SetCursor(CCursor::CursorNone);
  cursor.Apply();
  EXPECT_EQ(cursor.GetCurrentImage(), nullptr);

  cursor.EnableCustomCursors(false);
  cursor.SetCursor(CCursor::CursorText);
  cursor.Apply();
  EXPECT_EQ(Shown(), platform::IDC_IBEAM);
}

TEST(Cursor, AKindWithoutItsPictureKeepsTheSystemCursor) {
  core::CResourceManager resources;  // no "gui_cursors_*" picture loaded yet
  CCursor cursor;
  cursor.EnableCustomCursors(true);
  cursor.SetPosition({1, 2});
  cursor.SetCursor(CCursor::CursorHand);
  cursor.Apply();
  EXPECT_EQ(Shown(), platform::IDC_HAND);
  // With no picture for the hand, clearing the custom cursor falls back to the arrow.
  cursor.SetCustomCursor(nullptr);
  cursor.Apply();
  EXPECT_EQ(Shown(), platform::IDC_ARROW);
  cursor.SetCursor(CCursor::CursorNone);
  cursor.Apply();
  EXPECT_EQ(platform::GetCursor(), nullptr);
}

}  // namespace
}  // namespace tarn::gui

#include "gui/EngineConnection.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui {
namespace {

TEST(EngineConnection, TheApplicationReachesTheCursorAndTheWidgetTypes) {
  // The hooks must be connected before GetCursorManager is used.
  ConnectToApplication();
  core::RegisterWidgetTypes();
  EXPECT_NE(CreateWidget(L"image_widget"), nullptr);
  CCursor::Instance().SetPosition({1, 1});
  CCursor::Instance().SetCursor(CCursor::CursorHand);
  core::GetCursorManager().Apply();
  EXPECT_EQ(platform::GetCursorId(platform::GetCursor()), platform::IDC_HAND);
  // Clearing both hooks keeps them from reaching later tests.
  core::SetCursorManager(nullptr);
  core::SetWidgetTypeRegistrar(nullptr);
}

}  // namespace
}  // namespace tarn::gui
