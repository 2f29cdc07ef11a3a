/*
 * Tests for the radio button group. Load builds one box per child of "buttons" from the named
 * checkbox templates, unchecks every box, and places them down each column in turn; a column after
 * the first starts at the widest box of the previous column plus 10, and a columns_count below 1
 * or missing means one column. A press on an unchecked box that takes input moves the mark and
 * sends "change_checked" to the parent, while Check with an index out of range clears every box
 * without an action. The last test runs a clock to show that the picked box's mark becomes
 * visible.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ControlsTestSupport.h"
#include "gui/ImageWidget.h"
#include "gui/RadioButtonGroupWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

class RadioGroupTest : public TexturesFixture {
 protected:
  void SetUp() override {
    TexturesFixture::SetUp();
    // Two templates of equal height but different width, so the column layout can be checked
    // against the widest box.
    AddTextures({{L"small", 20, 10}, {L"wide", 50, 10}});
    templates = Node(L"templates");
    Add(templates, Node(L"checkbox_template", {{L"id", L"s"}, {L"box_image", L"small"}}));
    Add(templates, Node(L"checkbox_template", {{L"id", L"w"}, {L"box_image", L"wide"}}));
    sink->AddWidget(group);
  }
  // A group of boxes with the given templates.
  void Load(const std::vector<const wchar_t*>& looks, const wchar_t* columns) {
    const auto node = Node(L"radio");
    // A null columns value leaves the attribute out altogether.
    if (columns) node->AddValue(L"columns_count", columns);
    const auto buttons = Add(node, Node(L"buttons"));
    int i = 0;
    for (const wchar_t* look : looks)
      Add(buttons, Node(L"any", {{L"checkbox_template", look},
                                 {L"caption", L"c" + std::to_wstring(i++)},
                                 {L"checked", L"true"}}));
    group->Load(*node, *templates);
  }
  std::vector<misc::FloatVector> Offsets() const {
    std::vector<misc::FloatVector> offsets;
    for (const auto& box : group->GetButtons()) offsets.push_back(box->GetOffset());
    return offsets;
  }

  std::shared_ptr<core::CSettingsGroup> templates;
  const SinkPtrT sink = new CActionSink;
  const boost::intrusive_ptr<CRadioButtonGroupWidget> group =
      new CRadioButtonGroupWidget(graphics::CImage(), graphics::CImage(), L"", L"g", 1, 0);
};

TEST_F(RadioGroupTest, BoxesFillColumnsTopToBottom) {
  // Traced: five boxes in two columns put three in the first (0, h, 2h) and two in the second. The
  // second column starts at the wide box plus 10, so the group is wide + 10 + small wide and 3h
  // tall.
  Load({L"s", L"w", L"s", L"s", L"s"}, L"2");
  ASSERT_EQ(group->GetButtons().size(), 5u);
  const float h = group->GetButtons()[0]->GetSize().Y;
  const float wide = group->GetButtons()[1]->GetSize().X;
  const float small = group->GetButtons()[3]->GetSize().X;
  EXPECT_GT(wide, small);
  const std::vector<misc::FloatVector> expected = {
      {0, 0}, {0, h}, {0, 2 * h}, {wide + 10, 0}, {wide + 10, h}};
  EXPECT_EQ(Offsets(), expected);
  EXPECT_EQ(group->GetSize(), misc::FloatVector(wide + 10 + small, 3 * h));
  EXPECT_EQ(group->GetPreferredSize(), group->GetSize());
  EXPECT_EQ(group->GetChecked(), -1) << "loading unchecks every box";
  EXPECT_EQ(group->GetButtons()[0]->GetLabel()->GetText(), L"c0");
  EXPECT_TRUE(sink->actions.empty()) << "the boxes' own actions stop at the group";

  // Zero, a negative count and a missing attribute all give one column, so the third box sits at
  // row 2.
  for (const wchar_t* columns : {L"0", L"-3", static_cast<const wchar_t*>(nullptr)}) {
    Load({L"s", L"w", L"s"}, columns);
    EXPECT_EQ(group->GetColumns(), 1u);
    EXPECT_EQ(Offsets().back(), misc::FloatVector(0, 2 * h));
  }
}

TEST_F(RadioGroupTest, APressMovesTheMarkToAnUncheckedBox) {
  Load({L"s", L"s", L"s"}, nullptr);
  const float h = group->GetButtons()[0]->GetSize().Y;
  const auto y = [&](int row) { return static_cast<int>(h * row + h / 2); };
  // Right button at row 1's middle checks box 1 and sends one action, with the group as the
  // sender.
  EXPECT_TRUE(group->OnMouseDown({5, y(1)}, CBaseWidget::RightButton, 0, false));
  EXPECT_EQ(group->GetChecked(), 1);
  EXPECT_EQ(sink->actions, std::vector<std::wstring>{L"change_checked"});
  EXPECT_EQ(sink->senders, std::vector<CWidget*>{group.get()});
  // Pressing the box that is already checked, or a row below the three boxes, returns false and
  // sends nothing.
  EXPECT_FALSE(group->OnMouseDown({5, y(1)}, CBaseWidget::LeftButton, 0, false));
  EXPECT_FALSE(group->OnMouseDown({5, y(5)}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(sink->actions.size(), 1u);
  EXPECT_TRUE(group->OnMouseDown({5, y(2)}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(group->GetChecked(), 2);
  // Moving the mark unchecks the box that held it.
  EXPECT_FALSE(group->GetButtons()[1]->IsChecked());
}

// A box that takes no input (disabled, or removed from the group) is not picked by a press on
// its place; the press goes on to nothing.
TEST_F(RadioGroupTest, APressPassesOverBoxesThatTakeNoInput) {
  Load({L"s", L"s", L"s"}, nullptr);
  const float h = group->GetButtons()[0]->GetSize().Y;
  const auto y = [&](int row) { return static_cast<int>(h * row + h / 2); };
  group->GetButtons()[0]->AddFlags(CBaseWidget::FlagDisabled);
  group->RemoveWidget(group->GetButtons()[1].get());
  for (int row : {0, 1}) {
    EXPECT_FALSE(group->OnMouseDown({5, y(row)}, CBaseWidget::LeftButton, 0, false)) << row;
    EXPECT_EQ(group->GetChecked(), -1) << row;
  }
  EXPECT_TRUE(sink->actions.empty());
  EXPECT_TRUE(group->OnMouseDown({5, y(2)}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(group->GetChecked(), 2);
}

TEST_F(RadioGroupTest, CheckOutsideTheRangeClearsEveryBoxSilently) {
  Load({L"s", L"s", L"s"}, nullptr);
  // Check(0) on a freshly loaded group sends one action. For -1 and 3, the group is first set to 2
  // and then cleared, with no action either time.
  group->Check(0);
  EXPECT_EQ(group->GetChecked(), 0);
  EXPECT_EQ(sink->actions.size(), 1u);
  for (int index : {-1, 3}) {
    group->Check(2);
    sink->actions.clear();
    group->Check(index);
    EXPECT_EQ(group->GetChecked(), -1) << index;
    EXPECT_TRUE(sink->actions.empty()) << index;
  }
}

TEST(RadioGroupFactory, CreatesAGroup) {
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<CRadioButtonGroupWidget*>(CreateWidget(L"radio_group_widget").get()),
            nullptr);
}

// The group gives its boxes a short check fade; with a running clock the picked box shows its
// mark even when the box template, as authors usually write it, sets no check_time.
class RadioGroupFadeTest : public ControlFixture {};

TEST_F(RadioGroupFadeTest, ThePickedBoxShowsItsMark) {
  // Both pictures are 20x20, so with the default layout the second box covers y 20..40 and the
  // press at 5,25 picks it.
  AddTexture(L"box", 20, 20);
  AddTexture(L"tick", 20, 20);
  Add(templates, Node(L"checkbox_template",
                      {{L"id", L"look"}, {L"box_image", L"box"}, {L"check_image", L"tick"}}));
  const auto node = Node(L"radio_group_widget");
  const auto buttons = Add(node, Node(L"buttons"));
  for (const wchar_t* caption : {L"easy", L"hard"})
    Add(buttons, Node(L"b", {{L"checkbox_template", L"look"}, {L"caption", caption}}));
  const boost::intrusive_ptr<CRadioButtonGroupWidget> group(
      new CRadioButtonGroupWidget(graphics::CImage(), graphics::CImage(), L"", L"g", 0, 0));
  parent->AddWidget(group);
  group->Load(*node, *templates);
  const auto& boxes = group->GetButtons();
  ASSERT_EQ(boxes.size(), 2u);
  ASSERT_TRUE(group->OnMouseDown({5, 25}, CBaseWidget::LeftButton, 0, false));
  // Three 16 ms steps with an Update each; afterwards the picked box's mark is fully opaque and
  // the other box's is fully transparent.
  for (int frame = 0; frame < 3; ++frame) {
    Step(16);
    group->Update();
  }
  EXPECT_EQ(boxes[1]->GetCheck()->GetColor().Alpha, 255);
  EXPECT_EQ(boxes[0]->GetCheck()->GetColor().Alpha, 0);
}

}  // namespace
}  // namespace tarn::gui::test
