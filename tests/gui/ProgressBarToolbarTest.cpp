/*
 * Tests for the progress bar and the toolbar. The bar clamps its value to 0..1, sending NaN to 0,
 * and sets the width of its clipped progress child to value times widget width, while the fill
 * picture stays as large as the widget, so only its left part shows. Load takes the fill texture's
 * size for any dimension that is zero. The toolbar sizes itself to its background, replaces that
 * background on a second load, drags by the grabbed spot, and yields presses to its children or to
 * draggable="false". The factory makes both controls by type name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestSupport.h"
#include "gui/ProgressBarWidget.h"
#include "gui/ToolbarWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

class ProgressBarTest : public TexturesFixture {
 protected:
  void SetUp() override {
    TexturesFixture::SetUp();
    // The frame is 120x20 and the fill 100x16; the load test expects the fill size, not the
    // frame's.
    AddTextures({{L"frame", 120, 20}, {L"fill", 100, 16}});
  }
};

TEST_F(ProgressBarTest, ValueIsClampedAndRevealsTheLeftPartOfAFullSizePicture) {
  CProgressBarWidget bar(L"bar", 1, 0);
  EXPECT_TRUE(bar.GetProgress().GetFlags() & CBaseWidget::FlagClipDraw);
  bar.SetImages(graphics::CImage(L"frame"), graphics::CImage(L"fill"));
  EXPECT_EQ(bar.GetProgress().GetImage().GetFlags(), graphics::CImage::FlagBoxImage);
  bar.SetSize(200, 10);
  const struct {
    float value, expected;
  } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
  for (const auto& c : cases) {
    bar.SetValue(c.value);
    EXPECT_EQ(bar.GetValue(), c.expected) << c.value;
    EXPECT_EQ(bar.GetProgress().GetSize(), misc::FloatVector(200 * c.expected, 10));
    EXPECT_EQ(bar.GetProgress().GetImage().GetRect(), misc::FloatRect(0, 0, 200, 10));
  }
  // A new size keeps the fill picture as large as the widget.
  bar.SetValue(0.5f);
  bar.SetSize(400, 30);
  EXPECT_EQ(bar.GetFrame().GetSize(), misc::FloatVector(400, 30));
  // 0.5 times the new width 400 gives 200, at the new height 30.
  EXPECT_EQ(bar.GetProgress().GetSize(), misc::FloatVector(200, 30));
  EXPECT_EQ(bar.GetProgress().GetImage().GetRect(), misc::FloatRect(0, 0, 400, 30));
}

TEST_F(ProgressBarTest, LoadTakesTheFillTextureSizeWhereNoneIsGiven) {
  CProgressBarWidget bar(L"", 0, 0);
  bar.Load(*Node(L"bar", {{L"frame", L"frame"}, {L"progress", L"fill"}, {L"id", L"p"}}),
           *Node(L"templates"));
  EXPECT_EQ(bar.GetId(), L"p");
  EXPECT_EQ(bar.GetSize(), misc::FloatVector(100, 16));
  EXPECT_EQ(bar.GetFrame().GetSize(), misc::FloatVector(100, 16));

  CProgressBarWidget sized(L"", 0, 0);
  // The width 300 that was already set is kept, and only the zero height is filled from the fill
  // texture's 16.
  sized.SetSize(300, 0);
  sized.Load(*Node(L"bar", {{L"progress", L"fill"}}), *Node(L"templates"));
  EXPECT_EQ(sized.GetSize(), misc::FloatVector(300, 16));
}

class ToolbarTest : public TexturesFixture {
 protected:
  void SetUp() override {
    TexturesFixture::SetUp();
    AddTextures({{L"back", 200, 50}});
    // The toolbar sits at 100,100 inside a 1000x1000 root, and the 200x50 background gives it its
    // size.
    toolbar->Load(*Node(L"toolbar", {{L"back_image", L"back"}, {L"x", L"100"}, {L"y", L"100"}}),
                  *Node(L"templates"));
    root->SetSize(1000, 1000);
    root->AddWidget(toolbar);
  }
  const ProbePtrT root = MakeProbe(L"root", nullptr);
  const boost::intrusive_ptr<CToolbarWidget> toolbar = new CToolbarWidget();
};

TEST_F(ToolbarTest, LoadSizesTheToolbarToItsAnchoredBackground) {
  EXPECT_EQ(toolbar->GetBroadcastMask(), 72);
  EXPECT_EQ(toolbar->GetSize(), misc::FloatVector(200, 50));
  ASSERT_NE(toolbar->GetBackground(), nullptr);
  EXPECT_EQ(toolbar->GetBackground()->GetAnchors(), 15);
  EXPECT_EQ(toolbar->GetBackground()->GetImage().GetFlags(), graphics::CImage::FlagBoxImage);
  // A second load replaces the background instead of stacking another.
  const CImageWidget* first = toolbar->GetBackground();
  // Reloading marks the first background dead; the next Update removes it, so only the new one is
  // counted as a child.
  toolbar->Load(*Node(L"toolbar", {{L"back_image", L"back"}}), *Node(L"templates"));
  EXPECT_TRUE(first->GetFlags() & CBaseWidget::FlagDead);
  toolbar->Update();
  int children = 0;
  for (auto it = toolbar->GetWidgets(); !it.IsEnd(); it.Next()) ++children;
  EXPECT_EQ(children, 1);
}

TEST_F(ToolbarTest, DragKeepsTheGrabbedSpotUnderThePointerEvenOutsideTheOutline) {
  // The press lands 10,20 inside the toolbar. Moving to 500,700 gives offset 490,680, keeping that
  // spot under the pointer; releasing at 510,700 moves it to 500,680 and ends the drag, so the
  // later move changes nothing.
  EXPECT_TRUE(root->OnMouseDown({110, 120}, CBaseWidget::RightButton, 0, false));
  EXPECT_TRUE(toolbar->IsDragging());
  root->OnMouseMove({500, 700}, 0, true);  // far outside: reaches it by broadcast
  EXPECT_EQ(toolbar->GetOffset(), misc::FloatVector(490, 680));
  root->OnMouseUp({510, 700}, CBaseWidget::LeftButton, 0, true);
  EXPECT_FALSE(toolbar->IsDragging());
  EXPECT_EQ(toolbar->GetOffset(), misc::FloatVector(500, 680));
  root->OnMouseMove({0, 0}, 0, true);
  EXPECT_EQ(toolbar->GetOffset(), misc::FloatVector(500, 680));
}

TEST_F(ToolbarTest, ChildrenAndTheDraggableSwitchKeepPressesFromStartingADrag) {
  JournalT journal;
  const ProbePtrT button = MakeProbe(L"button", &journal, 5);
  button->handles = true;
  button->SetSize(20, 20);
  toolbar->AddWidget(button);
  // 105,105 is inside the 20x20 button, so the button handles the press and no drag starts.
  EXPECT_TRUE(root->OnMouseDown({105, 105}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(journal, (JournalT{"button:down"}));
  EXPECT_FALSE(toolbar->IsDragging());

  toolbar->Load(*Node(L"toolbar", {{L"back_image", L"back"}, {L"draggable", L"false"}}),
                *Node(L"templates"));
  // 150,140 is inside the toolbar but outside the button; with draggable false nothing takes the
  // press.
  EXPECT_FALSE(root->OnMouseDown({150, 140}, CBaseWidget::LeftButton, 0, false));
  EXPECT_FALSE(toolbar->IsDragging());
}

TEST(ControlFactory, CreatesTheControlsByTypeName) {
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<CProgressBarWidget*>(CreateWidget(L"progress_bar_widget").get()),
            nullptr);
  const WidgetPtrT toolbar = CreateWidget(L"toolbar_widget");
  ASSERT_NE(dynamic_cast<CToolbarWidget*>(toolbar.get()), nullptr);
  EXPECT_EQ(toolbar->GetBroadcastMask(), 72);
}

}  // namespace
}  // namespace tarn::gui::test
