/*
 * Checks CScrollWidget: how it places its arrows, track and thumb, and how the thumb's length
 * follows the page. It also checks how value, maximum and page are clamped, and how dragging,
 * track clicks, arrows and the wheel change the value. Bars come either straight from images
 * through Make, or from a node and a template through Load. The fixture's parent records each
 * action with its sender, and sounds holds the sounds played, so a test can check notifications
 * and sounds after each step.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

constexpr auto kLeft = CBaseWidget::LeftButton;

class ScrollTest : public ControlFixture {
 protected:
  // The track texture is 16 x 200, the arrows 64 x 16 and the thumb 64 x 40; the "flat" template
  // uses the arrow texture as its track and has no arrows.
  void SetUp() override {
    ControlFixture::SetUp();
    AddTexture(L"track", 16, 200);
    AddTexture(L"thumb", 64, 40);
    AddTexture(L"arrow", 64, 16);
    Add(templates, Node(L"scroll_template", {{L"id", L"std"},
                                             {L"back_image", L"track"},
                                             {L"thumb_image", L"thumb"},
                                             {L"top_image", L"arrow"},
                                             {L"bottom_image", L"arrow"},
                                             {L"sound_on_drag_and_drop", L"drag"},
                                             {L"sound_on_button_press", L"step"},
                                             {L"sound_on_set_value", L"page"}}));
    Add(templates, Node(L"scroll_template", {{L"id", L"flat"},
                                             {L"vertical", L"false"},
                                             {L"back_image", L"arrow"},
                                             {L"thumb_image", L"thumb"}}));
  }
  // A vertical bar of length 232: arrows of 16 and a track of 200 from y = 16.
  ScrollPtrT Make(float maximum = 10, float page = 4) {
    const graphics::CImage arrow(L"arrow");
    ScrollPtrT scroll(new CScrollWidget(graphics::CImage(L"track"), graphics::CImage(L"thumb"),
                                        arrow, arrow, true, L"s", 0, 0));
    parent->AddWidget(scroll);
    scroll->SetMaxValue(maximum);
    scroll->SetPageSize(page);
    return scroll;
  }
  ScrollPtrT Load(const std::wstring& look,
                  std::vector<std::pair<std::wstring, std::wstring>> values = {}) {
    ScrollPtrT scroll(new CScrollWidget(graphics::CImage(), graphics::CImage(), graphics::CImage(),
                                        graphics::CImage(), true, L"s", 0, 0));
    parent->AddWidget(scroll);
    // The template's id goes into the node as its scroll_template attribute, after any given
    // values.
    values.push_back({L"scroll_template", look});
    scroll->Load(*Node(L"scroll_widget", values), *templates);
    return scroll;
  }
  size_t Changes() const {
    size_t n = 0;
    // Only value_changed counts; the arrows also send pressed.
    for (const auto& [action, sender] : parent->actions) n += action == L"value_changed";
    return n;
  }
};

TEST_F(ScrollTest, ArrangesItsPartsAndSizesTheThumbByThePage) {
  const ScrollPtrT scroll = Make();
  // The height is 16 + 200 + 16, for two arrows and the track; the width comes from the track.
  EXPECT_EQ(scroll->GetSize(), misc::FloatVector(16, 232));
  EXPECT_EQ(scroll->GetBroadcastMask(), 0x48);
  EXPECT_EQ(scroll->GetTrack()->GetOffset(), misc::FloatVector(0, 16));
  EXPECT_EQ(scroll->GetTrack()->GetSize(), misc::FloatVector(16, 200));
  EXPECT_EQ(scroll->GetDecreaseButton()->GetOffset(), misc::FloatVector(0, 0));
  EXPECT_EQ(scroll->GetIncreaseButton()->GetOffset(), misc::FloatVector(0, 216));
  // The thumb's length is track x page / maximum: 200 x 4 / 10 = 80.
  EXPECT_EQ(scroll->GetThumb()->GetSize(), misc::FloatVector(16, 80));
  scroll->SetValue(3);
  // The thumb travels 200 - 80 = 120 over the values 0..6, so value 3 puts it at 16 + 60 = 76.
  EXPECT_EQ(scroll->GetThumb()->GetOffset(), misc::FloatVector(0, 76));

  scroll->SetSize(50, 300);
  // The width stays at the image's 16, and the extra height all goes to the track: 300 - 32 = 268.
  EXPECT_EQ(scroll->GetSize(), misc::FloatVector(16, 300));
  EXPECT_EQ(scroll->GetTrack()->GetSize(), misc::FloatVector(16, 268));
  EXPECT_EQ(scroll->GetIncreaseButton()->GetOffset(), misc::FloatVector(0, 284));
  EXPECT_EQ(scroll->GetThumb()->GetSize(), misc::FloatVector(16, 108)) << "ceil(268 * 0.4)";
}

TEST_F(ScrollTest, ClampsValueMaximumAndPage) {
  const ScrollPtrT scroll = Make();
  parent->actions.clear();
  scroll->SetValue(8);
  // The value cannot go past maximum - page: 10 - 4 = 6.
  EXPECT_EQ(scroll->GetValue(), 6);
  scroll->SetValue(-3);
  EXPECT_EQ(scroll->GetValue(), 0);
  scroll->SetValue(0);
  scroll->SetValue(std::nanf(""));
  // NaN becomes 0.
  EXPECT_EQ(scroll->GetValue(), 0);
  EXPECT_EQ(Changes(), 4u) << "every SetValue notifies";
  ASSERT_EQ(parent->actions[0].second, scroll.get());

  scroll->SetValue(3);
  scroll->SetMaxValue(20);
  // A new maximum keeps the thumb's position in proportion, so 3 of 10 becomes 6 of 20.
  EXPECT_EQ(scroll->GetValue(), 6);
  EXPECT_EQ(Changes(), 5u) << "a new maximum rescales silently";
  scroll->SetMaxValue(0.5f);
  // The maximum is at least 1, and the page is cut down to the maximum.
  EXPECT_EQ(scroll->GetMaxValue(), 1);
  EXPECT_EQ(scroll->GetPageSize(), 1);
  scroll->SetMaxValue(10);
  scroll->SetPageSize(0);
  EXPECT_EQ(scroll->GetPageSize(), 1);
  scroll->SetPageSize(50);
  EXPECT_EQ(scroll->GetPageSize(), 10);
  EXPECT_EQ(scroll->GetThumb()->GetSize().Y, 200) << "the thumb fills the track";
}

TEST_F(ScrollTest, DraggingTheThumbFollowsThePointerEvenOutside) {
  const ScrollPtrT scroll = Make();
  // At value 0 the thumb spans y 16..96, so (8, 20) presses it.
  EXPECT_TRUE(scroll->OnMouseDown({8, 20}, kLeft, 0, false));
  EXPECT_EQ(scroll->GetThumb()->GetButtonState(), CButtonWidget::StatePressed);
  EXPECT_TRUE(scroll->OnMouseMove({8, 50}, 0, false));
  // 30 pixels of the 120 of travel move the value by 30 / 120 x 6 = 1.5.
  EXPECT_FLOAT_EQ(scroll->GetValue(), 1.5f);
  // Outside the bar the drag goes on through broadcasts, and the value clamps at 6.
  EXPECT_TRUE(scroll->OnMouseMove({300, 500}, 0, true));
  EXPECT_FLOAT_EQ(scroll->GetValue(), 6);
  EXPECT_FALSE(scroll->OnMouseUp({300, 500}, kLeft, 0, true));
  EXPECT_EQ(scroll->GetThumb()->GetButtonState(), CButtonWidget::StateNormal);
  // After the release, moves no longer drag.
  EXPECT_FALSE(scroll->OnMouseMove({8, 50}, 0, true));
  EXPECT_FLOAT_EQ(scroll->GetValue(), 6);

  // With a page as large as the range the thumb cannot move.
  scroll->SetPageSize(10);
  EXPECT_TRUE(scroll->OnMouseDown({8, 20}, kLeft, 0, false));
  // The thumb fills the track, so there is no travel and the move is not handled.
  EXPECT_FALSE(scroll->OnMouseMove({8, 50}, 0, false));
}

TEST_F(ScrollTest, TrackArrowsAndWheelStep) {
  const ScrollPtrT scroll = Load(L"std", {{L"max_value", L"10"}, {L"page_size", L"4"}});
  scroll->SetValue(2);
  sounds.clear();
  // At value 2 the thumb spans y 56..136, so y = 200 is below it and the value steps forward by a
  // page of 4.
  EXPECT_TRUE(scroll->OnMouseDown({8, 200}, kLeft, 0, false));  // below the thumb
  EXPECT_EQ(scroll->GetValue(), 6);
  // The thumb now spans 136..216, so y = 30 is above it and the value steps back by one page.
  EXPECT_TRUE(scroll->OnMouseDown({8, 30}, kLeft, 0, false));  // above it
  EXPECT_EQ(scroll->GetValue(), 2);
  // x = 100 is outside the bar, which is 16 wide.
  EXPECT_FALSE(scroll->OnMouseDown({100, 30}, kLeft, 0, false));
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"page", L"page"}));

  // An arrow pressed and released over it steps once; released elsewhere, not at all.
  sounds.clear();
  parent->actions.clear();
  // The increase arrow spans y 216..232, and its step is button_value, 1 by default.
  EXPECT_TRUE(scroll->OnMouseDown({8, 220}, kLeft, 0, false));
  EXPECT_TRUE(scroll->OnMouseUp({8, 220}, kLeft, 0, false));
  EXPECT_EQ(scroll->GetValue(), 3);
  EXPECT_EQ(parent->Names(), (std::vector<std::wstring>{L"pressed", L"value_changed"}));
  EXPECT_EQ(parent->actions[0].second, scroll->GetIncreaseButton());
  scroll->OnMouseDown({8, 5}, kLeft, 0, false);
  // Released away from the arrow, neither the direct nor the broadcast release changes the value.
  scroll->OnMouseUp({300, 5}, kLeft, 0, false);
  scroll->OnMouseUp({300, 5}, kLeft, 0, true);
  EXPECT_EQ(scroll->GetValue(), 3);
  scroll->OnMouseDown({8, 5}, kLeft, 0, false);
  scroll->OnMouseUp({8, 5}, kLeft, 0, false);
  EXPECT_EQ(scroll->GetValue(), 2);
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"step", L"step"}));

  // A positive wheel turn lowers the value by the wheel step.
  EXPECT_TRUE(scroll->OnMouseWheel({8, 100}, 1, 0, false));
  EXPECT_EQ(scroll->GetValue(), 1);
  scroll->SetWheelStep(2);
  scroll->OnMouseWheel({8, 100}, -1, 0, false);
  EXPECT_EQ(scroll->GetValue(), 3);
}

TEST_F(ScrollTest, LoadsPartsAndValuesFromTemplateAndNode) {
  const ScrollPtrT plain = Load(L"std");
  EXPECT_EQ(plain->GetSize(), misc::FloatVector(16, 232));
  EXPECT_EQ(plain->GetMaxValue(), 1);
  EXPECT_EQ(plain->GetPageSize(), 1);
  // Loading itself notifies once.
  EXPECT_EQ(Changes(), 1u);
  const ScrollPtrT tuned = Load(L"std", {{L"max_value", L"20"},
                                          {L"page_size", L"5"},
                                          {L"value", L"30"},
                                          {L"mouse_wheel_k", L"3"},
                                          {L"button_value", L"nonsense"}});
  // 30 clamps to 20 - 5 = 15, and the thumb is 200 x 5 / 20 = 50 long.
  EXPECT_EQ(tuned->GetValue(), 15);
  EXPECT_EQ(tuned->GetWheelStep(), 3);
  EXPECT_EQ(tuned->GetButtonValue(), 1) << "bad text keeps the default";
  EXPECT_EQ(tuned->GetThumb()->GetSize(), misc::FloatVector(16, 50));

  // Horizontal: a 64 x 16 track, a 16 x 40 thumb and no arrows.
  const ScrollPtrT flat = Load(L"flat");
  EXPECT_FALSE(flat->IsVertical());
  EXPECT_EQ(flat->GetSize(), misc::FloatVector(64, 16));
  EXPECT_EQ(flat->GetTrack()->GetSize(), misc::FloatVector(64, 16));
  // The 40-high thumb is centred across the 16-high track: (16 - 40) / 2 = -12.
  EXPECT_EQ(flat->GetThumb()->GetOffset(), misc::FloatVector(0, -12));

  const ScrollPtrT missing = Load(L"none");
  // An unknown template leaves the bar with no size.
  EXPECT_EQ(missing->GetSize(), misc::FloatVector(0, 0));
}

TEST_F(ScrollTest, FactoryBuildsAVerticalBar) {
  RegisterWidgetTypes();
  const WidgetPtrT widget = CreateWidget(L"scroll_widget");
  const auto* scroll = dynamic_cast<CScrollWidget*>(widget.get());
  ASSERT_NE(scroll, nullptr);
  // Created with no attributes, the bar is vertical.
  EXPECT_TRUE(scroll->IsVertical());
}

}  // namespace
}  // namespace tarn::gui::test
