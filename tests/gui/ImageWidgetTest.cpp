/*
 * Tests the image widget against three textures of known size that SetUp adds to a resource
 * manager: "wide" is 200 x 100, "small" is 50 x 50 and "strip" is 100 x 50. The tests cover the
 * widget's starting state, how presses pass through it, where each layout mode puts the picture
 * inside the widget, SetImage, and loading from a node.
 */
#include <gtest/gtest.h>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "gui/ImageWidget.h"
#include "gui/WidgetFactory.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

class ImageWidgetTest : public testing::Test {
 protected:
  // The tests below pass these ids to Make and to loaded nodes. An id that is not added here, such
  // as "missing", gives the widget no picture size.
  void SetUp() override {
    for (auto [id, w, h] :
         {std::tuple{L"wide", 200, 100}, {L"small", 50, 50}, {L"strip", 100, 50}}) {
      graphics::CAnimatedTexture texture;
      texture.SetSize(w, h);
      resources.AddTexture(id, texture);
    }
  }
  static boost::intrusive_ptr<CImageWidget> Make(const wchar_t* texture) {
    return new CImageWidget(texture, L"img", 1, 0);
  }
  // Returns the rectangle the picture takes, relative to the widget. The layout modes and later
  // resizes change this rectangle.
  static misc::FloatRect Rect(const CImageWidget& w) { return w.GetImage().GetRect(); }

  core::CResourceManager resources;
};

TEST_F(ImageWidgetTest, StartsDisabledAtItsPictureSize) {
  const auto image = Make(L"wide");
  EXPECT_TRUE(image->GetFlags() & CBaseWidget::FlagDisabled);
  EXPECT_EQ(image->GetSize(), misc::FloatVector(200, 100));
  // The size comes from the picture, but the preferred size stays zero.
  EXPECT_EQ(image->GetPreferredSize(), misc::FloatVector(0, 0));

  // A press over the picture reaches the widget beneath it.
  JournalT journal;
  const ProbePtrT root = MakeProbe(L"root", nullptr);
  const ProbePtrT below = MakeProbe(L"below", &journal, 1);
  below->SetSize(300, 300);
  root->AddWidget(below);
  root->AddWidget(image);
  root->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false);
  EXPECT_EQ(journal, (JournalT{"below:down"}));
  image->RemFlags(CBaseWidget::FlagDisabled);
  journal.clear();
  root->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false);
  EXPECT_EQ(journal, (JournalT{"below:down"})) << "it handles nothing itself";
}

TEST_F(ImageWidgetTest, LayoutModesPlaceThePicture) {
  struct Case {
    const wchar_t* texture;
    int mode;
    float w, h;
    misc::FloatRect expected;
  };
  // Traced: Fit scales 200 x 100 by 0.5 into 100 x 100 and centres it at y = (100 - 50) / 2 = 25.
  // Shrink leaves 50 x 50 unscaled at (25, 25), but scales "wide" down as Fit does. Center keeps
  // 50 x 50 inside 40 x 60, so x = (40 - 50) / 2 = -5 and the picture spills over. The unknown
  // mode 7 fills the widget, as Stretch does.
  const Case cases[] = {
      {L"wide", CImageWidget::LayoutStretch, 100, 100, {0, 0, 100, 100}},
      {L"wide", CImageWidget::LayoutFit, 100, 100, {0, 25, 100, 50}},
      {L"small", CImageWidget::LayoutShrink, 100, 100, {25, 25, 50, 50}},
      {L"wide", CImageWidget::LayoutShrink, 100, 100, {0, 25, 100, 50}},
      {L"small", CImageWidget::LayoutCenter, 40, 60, {-5, 5, 50, 50}},
      {L"small", 7, 30, 20, {0, 0, 30, 20}},
  };
  for (const Case& c : cases) {
    const auto image = Make(c.texture);
    image->SetLayoutMode(c.mode);
    image->SetSize(c.w, c.h);
    EXPECT_EQ(Rect(*image), c.expected) << c.mode;
  }
  // A fitted picture keeps its fitted size as the base of the next layout.
  const auto image = Make(L"wide");
  image->SetLayoutMode(CImageWidget::LayoutFit);
  image->SetSize(100, 100);
  // Fitting again into 200 x 200 gives 200 x 100, at y = (200 - 100) / 2 = 50.
  image->SetSize(200, 200);
  EXPECT_EQ(Rect(*image), misc::FloatRect(0, 50, 200, 100));
  image->SetLayoutMode(CImageWidget::LayoutCenter);
  EXPECT_EQ(image->GetPreferredSize(), misc::FloatVector(200, 100));
}

TEST_F(ImageWidgetTest, SetImageKeepsTheWidgetSize) {
  const auto image = Make(L"wide");
  // The picture is swapped for the 50 x 50 one, but it is stretched over the unchanged 200 x 100.
  image->SetImage(L"small");
  EXPECT_EQ(image->GetSize(), misc::FloatVector(200, 100));
  EXPECT_EQ(Rect(*image), misc::FloatRect(0, 0, 200, 100));
}

TEST_F(ImageWidgetTest, LoadFillsMissingSidesFromThePicture) {
  RegisterWidgetTypes();
  const WidgetPtrT widget = CWidgetFactory::Instance().CreateObject(L"image_widget");
  const auto node =
      Node(L"image_widget", {{L"image", L"strip"}, {L"height", L"40"}, {L"id", L"pic"}});
  // The node gives only a height of 40, so the width 100 comes from the 100 x 50 picture. The
  // height is not scaled to keep the picture's shape.
  widget->Load(*node, core::CSettingsGroup::GetEmptyGroup());
  auto* image = dynamic_cast<CImageWidget*>(widget.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetId(), L"pic");
  EXPECT_EQ(image->GetSize(), misc::FloatVector(100, 40));
  EXPECT_EQ(Rect(*image), misc::FloatRect(0, 0, 100, 40));

  const WidgetPtrT empty = CreateWidget(L"image_widget");
  empty->Load(*Node(L"image_widget", {{L"image", L"missing"}}),
              core::CSettingsGroup::GetEmptyGroup());
  EXPECT_EQ(empty->GetSize(), misc::FloatVector(0, 0));
}

}  // namespace
}  // namespace tarn::gui::test
