/*
 * Tests for the slider widget, built from a template of a track and a thumb picture with left and
 * right insets. The fixture's Load attaches a fresh slider to the recording parent before loading
 * it, so every value notification and sound lands in the parent's action list and the sound list.
 * The tests check layout, clamping of values, jumping on a track press, dragging, delivery through
 * the GUI manager and the factory name.
 */
#include "gui/SliderWidget.h"

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "gui/GuiManager.h"
#include "gui/WidgetFactory.h"
#include "platform/window/WinTypes.h"

namespace tarn::gui::test {
namespace {

using SliderPtrT = boost::intrusive_ptr<CSliderWidget>;

// A 120 x 10 track with insets 10 on both sides and a 20 x 16 thumb: the thumb travels
// 80 pixels, from x 10 to x 90.
class SliderTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    AddTexture(L"track", 120, 10);
    AddTexture(L"thumb", 20, 16);
    // The thumb's 80 pixels of travel come from the inner width 120 - 10 - 10 = 100 less the
    // thumb's 20.
    auto look = Add(templates, Node(L"slider_template", {{L"id", L"std"},
                                                          {L"sound", L"click"},
                                                          {L"slider_image", L"track"},
                                                          {L"thumb_image", L"thumb"}}));
    Add(look, Node(L"insets", {{L"left", L"10"}, {L"right", L"10"}}));
  }
  SliderPtrT Load(const std::wstring& value) {
    // The empty images and zero sizes are overwritten by Load from the template named in the node.
    SliderPtrT slider(new CSliderWidget(graphics::CImage(), graphics::CImage(), L"", 0, 0));
    parent->AddWidget(slider);
    slider->Load(*Node(L"slider_widget", {{L"slider_template", L"std"}, {L"value", value}}),
                 *templates);
    return slider;
  }
  bool Down(CSliderWidget& s, int x, int y) {
    return s.OnMouseDown({x, y}, CBaseWidget::LeftButton, 0, false);
  }

  std::wstring Actions() const {
    std::wstring all;
    // Joins the recorded action names with commas, e.g. "value_changed,value_changed".
    for (const std::wstring& name : parent->Names()) all += (all.empty() ? L"" : L",") + name;
    return all;
  }
};

TEST_F(SliderTest, LoadBuildsTheLookAndNotifiesTheValueOnce) {
  SliderPtrT slider = Load(L"0.5");
  // The width is the track's and the height the taller thumb's 16.
  EXPECT_EQ(slider->GetSize(), misc::FloatVector(120, 16));
  EXPECT_EQ(slider->GetPreferredSize(), misc::FloatVector(120, 16));
  EXPECT_EQ(slider->GetSound(), L"click");
  // 0.5 of the travel puts the thumb at 10 + 0.5 * 80 = 50.
  EXPECT_EQ(slider->GetThumb().GetOffset(), misc::FloatVector(50, 0));
  // The 10-pixel track is centred in the 16-pixel height: (16 - 10) / 2 = 3.
  EXPECT_EQ(slider->GetTrack().GetOffset(), misc::FloatVector(0, 3));
  EXPECT_EQ(Actions(), L"value_changed");
  EXPECT_EQ(parent->actions[0].second, slider.get());
}

TEST_F(SliderTest, ValuesAreClampedAndSilentWithoutNotify) {
  SliderPtrT slider = Load(L"nan");  // bad text leaves 0
  EXPECT_EQ(slider->GetValue(), 0.0f);
  parent->actions.clear();
  for (auto [in, out] : {std::pair{-3.0f, 0.0f}, {7.0f, 1.0f}, {0.25f, 0.25f}}) {
    slider->SetValue(in, false);
    EXPECT_EQ(slider->GetValue(), out);
  }
  // 0.25 of the travel: 10 + 0.25 * 80 = 30.
  EXPECT_EQ(slider->GetThumb().GetOffset().X, 30.0f);
  EXPECT_TRUE(parent->actions.empty());
  slider->SetValue(0.25f, true);  // the same value still notifies
  EXPECT_EQ(Actions(), L"value_changed");
}

TEST_F(SliderTest, APressOnTheTrackJumpsTheThumbCentreUnderThePointer) {
  SliderPtrT slider = Load(L"1");
  parent->actions.clear();
  EXPECT_TRUE(Down(*slider, 40, 5));  // centre at 40: thumb x 30, a quarter of the travel
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
  EXPECT_FALSE(slider->IsDragging());
  // Centre 2 would put the thumb at x -8, left of the travel's start at 10, so the value is 0.
  EXPECT_TRUE(Down(*slider, 2, 5));  // clamped to the left end
  EXPECT_EQ(slider->GetValue(), 0.0f);
  EXPECT_EQ(Actions(), L"value_changed,value_changed");
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"click", L"click"}));

  parent->actions.clear();
  // The track's band spans y 3..13, and at value 0 the thumb covers x 10..30, so this press hits
  // neither and plays no sound.
  EXPECT_FALSE(Down(*slider, 100, 1));  // above the track's band, off the thumb
  EXPECT_TRUE(parent->actions.empty());
  EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(SliderTest, DraggingTheThumbHoldsTheEndsAndNotifiesEveryMove) {
  SliderPtrT slider = Load(L"0");
  parent->actions.clear();
  EXPECT_TRUE(Down(*slider, 15, 1));  // on the thumb (10..30), above the track's band
  EXPECT_TRUE(slider->IsDragging());
  EXPECT_TRUE(slider->OnMouseMove({500, 50}, 0, true));
  EXPECT_EQ(slider->GetValue(), 1.0f);
  EXPECT_TRUE(slider->OnMouseMove({-500, 50}, 0, true));
  EXPECT_EQ(slider->GetValue(), 0.0f);
  // While dragging, the pointer sets the thumb's centre: 60 - 10 = 50 for the left edge, (50 - 10)
  // / 80 = 0.5.
  EXPECT_TRUE(slider->OnMouseUp({60, 50}, CBaseWidget::LeftButton, 0, true));
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
  EXPECT_FALSE(slider->IsDragging());
  // Two moves and the release each notify.
  EXPECT_EQ(parent->actions.size(), 3u);
  EXPECT_EQ(sounds.size(), 2u);  // the press and the release
  // With the drag over, moves and releases are no longer taken.
  EXPECT_FALSE(slider->OnMouseMove({80, 5}, 0, true));
  EXPECT_FALSE(slider->OnMouseUp({80, 5}, CBaseWidget::LeftButton, 0, true));
}

// The GUI manager sends every move twice (under the pointer and as a broadcast).
TEST_F(SliderTest, AMoveOverTheSliderNotifiesOnce) {
  SliderPtrT slider = Load(L"0");
  parent->SetSize(400, 100);
  const boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow(L"main"));
  window->SetSize(400, 100);
  window->AddWidget(parent);
  CGuiManager manager;
  manager.SetMainWindow(window);
  manager.Update();
  manager.SetViewport({0, 0, 400, 100}, {1, 1});
  const auto point = [](int x, int y) {
    // Packs the point as the window message expects: y in the high 16 bits, x in the low.
    return static_cast<platform::LPARAM>((y << 16) | x);
  };
  manager.HandleMessage(nullptr, platform::WM_LBUTTONDOWN, 0, point(15, 5));  // on the thumb
  ASSERT_TRUE(slider->IsDragging());
  parent->actions.clear();
  manager.HandleMessage(nullptr, platform::WM_MOUSEMOVE, 0, point(60, 5));  // over the slider
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
  EXPECT_EQ(Actions(), L"value_changed");
  // The drag keeps following a pointer that has left the slider's rectangle; 300 clamps to the
  // right end.
  manager.HandleMessage(nullptr, platform::WM_MOUSEMOVE, 0, point(300, 50));  // beyond it
  EXPECT_EQ(slider->GetValue(), 1.0f);
  EXPECT_EQ(Actions(), L"value_changed,value_changed");
  manager.HandleMessage(nullptr, platform::WM_LBUTTONUP, 0, point(300, 50));
  EXPECT_FALSE(slider->IsDragging());
}

TEST_F(SliderTest, NoTravelGivesZero) {
  SliderPtrT slider = Load(L"0.5");
  // Inner width 120 - 50 - 50 = 20 leaves the thumb no travel, and the value comes out 0.
  slider->SetInsets(FloatInsets(50, 0, 50, 0));  // inner width 20 = thumb width
  EXPECT_TRUE(Down(*slider, 110, 5));
  EXPECT_EQ(slider->GetValue(), 0.0f);
}

TEST(SliderFactoryTest, TheFactoryBuildsASlider) {
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<CSliderWidget*>(CreateWidget(L"slider_widget").get()), nullptr);
}

}  // namespace
}  // namespace tarn::gui::test
