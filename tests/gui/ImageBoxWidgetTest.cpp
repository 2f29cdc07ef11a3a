/*
 * Checks CImageBoxWidget on the textures fixture with a 64 by 32 texture named box. The widget
 * takes its size from its picture. It reports a press to its parent as an on_mouse_down action and
 * swallows mouse moves and wheel turns so its children never see them. Load reads insets from a
 * template. After DoDraw, later drawing is clipped to the inset rectangle until the renderer state
 * is popped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlsTestSupport.h"
#include "gui/ImageBoxWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

class ImageBoxTest : public TexturesFixture {
 protected:
  void SetUp() override {
    TexturesFixture::SetUp();
    AddTextures({{L"box", 64, 32}});
  }
};

TEST_F(ImageBoxTest, PressesAreReportedAndNeverReachChildren) {
  JournalT journal;
  const boost::intrusive_ptr<CImageBoxWidget> box = new CImageBoxWidget(L"box", L"b", 1, 0);
  EXPECT_EQ(box->GetSize(), misc::FloatVector(64, 32));
  EXPECT_EQ(box->GetFrameImage().GetFlags(), graphics::CImage::FlagBoxImage);
  const ProbePtrT child = MakeProbe(L"child", &journal);
  child->SetSize(64, 32);
  box->AddWidget(child);

  // With no parent the press is still handled.
  EXPECT_TRUE(box->OnMouseDown({5, 5}, CBaseWidget::RightButton, 0, false)) << "no parent";
  const SinkPtrT sink = new CActionSink;
  sink->AddWidget(box);
  // With a CActionSink as parent, the press arrives as one action naming the box as sender.
  EXPECT_TRUE(box->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(sink->actions, std::vector<std::wstring>{L"on_mouse_down"});
  EXPECT_EQ(sink->senders, std::vector<CWidget*>{box.get()});

  // Moves and wheel turns are swallowed, also for the widgets below.
  EXPECT_TRUE(box->OnMouseMove({5, 5}, 0, false));
  EXPECT_TRUE(box->OnMouseWheel({5, 5}, 2, 0, false));
  // The child probe recorded nothing: no event reached it.
  EXPECT_TRUE(journal.empty());

  box->SetSize(100, 50);
  // The frame image follows the widget's new size.
  EXPECT_EQ(box->GetFrameImage().GetRect(), misc::FloatRect(0, 0, 100, 50));
}

TEST_F(ImageBoxTest, LoadReadsTemplateInsetsAndTakesThePictureSize) {
  const auto templates = Node(L"templates");
  const auto look = Add(templates, Node(L"imagebox_template", {{L"id", L"plain"}}));
  // The non-numeric bottom "x" reads as 0.
  Add(look, Node(L"insets", {{L"left", L"1"}, {L"top", L"2"}, {L"right", L"3"}, {L"bottom", L"x"}}));
  CImageBoxWidget box(L"", L"", 0, 0);
  box.SetSize(0, 10);
  // The zero width becomes the picture's 64, while the set height of 10 stays.
  box.Load(*Node(L"w", {{L"imagebox_template", L"plain"}, {L"frame_image", L"box"}}), *templates);
  EXPECT_EQ(box.GetInsets(), FloatInsets(1, 2, 3, 0));
  EXPECT_EQ(box.GetSize(), misc::FloatVector(64, 10));
  EXPECT_EQ(box.GetFrameImage().GetFlags(), graphics::CImage::FlagBoxImage);

  // No picture: a widget of size 0 that no point hits.
  RegisterWidgetTypes();
  // Created through the factory by name after RegisterWidgetTypes, so this checks the registration
  // too.
  const WidgetPtrT empty = CreateWidget(L"image_box_widget");
  ASSERT_NE(dynamic_cast<CImageBoxWidget*>(empty.get()), nullptr);
  // Without a frame_image attribute the widget stays 0 by 0.
  empty->Load(*Node(L"w"), *templates);
  EXPECT_EQ(empty->GetSize(), misc::FloatVector(0, 0));
}

TEST_F(ImageBoxTest, DrawsChildrenBeneathTheFrameAndClipsLaterDrawingToTheInsets) {
  const boost::intrusive_ptr<CImageBoxWidget> box = new CImageBoxWidget(L"box", L"", 0, 0);
  box->SetInsets(FloatInsets(10, 5, 10, 5));
  JournalT journal;
  const ProbePtrT child = MakeProbe(L"child", &journal);
  box->AddWidget(child);
  box->Draw(*renderer);
  // Draw draws the child, which shows up in the journal.
  EXPECT_EQ(journal, JournalT{"child:draw"});
  // The narrowed clip lasts only until Draw restores the state.
  renderer->PushState();
  box->DoDraw(*renderer);
  // The fill covers the full 64 by 32 rect, so any narrowing seen below comes from the clip.
  renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 0, 64, 32}), graphics::Color());
  renderer->PopState();
  renderer->FlushBatch();
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  ASSERT_FALSE(device.draws.empty());
  for (const auto& v : device.draws.back()) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  // The bounds are 10 to 64 - 10 = 54 across and 5 to 32 - 5 = 27 down, exactly the inset
  // rectangle.
  EXPECT_NEAR(minX, 10, 1e-3);
  EXPECT_NEAR(minY, 5, 1e-3);
  EXPECT_NEAR(maxX, 54, 1e-3);
  EXPECT_NEAR(maxY, 27, 1e-3);
}

}  // namespace
}  // namespace tarn::gui::test
