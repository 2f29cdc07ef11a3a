/*
 * Tests for the tab widget, which builds one button, one content panel and one frame per "tab"
 * child of the node's tabs group. The fixture's Load adds a template with the given look keys and
 * reads a node whose tabs carry ids p0, p1 and so on, plus one child of another name that must be
 * skipped. The tests cover the placement and layering of top and left tabs, reloading, selection
 * by press and by index, lookup by index and by id, the empty case and the factory name.
 */
#include "gui/TabWidget.h"

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

using TabPtrT = boost::intrusive_ptr<CTabWidget>;
using Pair = std::pair<std::wstring, std::wstring>;

// Both flags set mark an unselected panel; the selected panel has neither.
constexpr int kHiddenDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

// Tab buttons are 40 x 20 (a 160 x 20 texture of four looks) unless their caption is
// wider; the frame picture is 100 x 60.
class TabTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    AddTexture(L"tabs", 160, 20);
    AddTexture(L"back", 100, 60);
    Add(templates, Node(L"label_template", {{L"id", L"caption"}, {L"font", L"plain"}}));
    Add(templates, Node(L"button_template",
                        {{L"id", L"tab"}, {L"image", L"tabs"}, {L"label_template", L"caption"}}));
  }
  // The look pairs are extended with the fixed template id, button template and frame picture
  // before the template is added.
  TabPtrT Load(std::vector<Pair> look, const std::vector<std::wstring>& captions,
               std::vector<Pair> values = {}) {
    look.push_back({L"id", L"std"});
    look.push_back({L"button_template", L"tab"});
    look.push_back({L"back_image", L"back"});
    auto lookNode = Node(L"tab_template", look);
    Add(templates, lookNode);
    values.push_back({L"tab_template", L"std"});
    auto node = Node(L"tab_widget", values);
    auto tabs = Add(node, Node(L"tabs"));
    int i = 0;
    for (const std::wstring& caption : captions)
      Add(tabs, Node(L"tab", {{L"caption", caption}, {L"id", L"p" + std::to_wstring(i++)}}));
    // This child is not named "tab", so it adds no panel.
    Add(tabs, Node(L"other", {{L"caption", L"skipped"}}));
    TabPtrT tab(new CTabWidget(L"t", 0, 0));
    parent->AddWidget(tab);
    tab->Load(*node, *templates);
    return tab;
  }
  std::vector<std::wstring> Names() const { return parent->Names(); }
};

TEST_F(TabTest, TopTabsOverlapByTheSpaceAndTheFirstIsSelected) {
  TabPtrT tab = Load({{L"tab_space", L"4"}}, {L"a", L"b", L"c"});
  ASSERT_EQ(tab->EnumPanels(), 3u);
  EXPECT_EQ(tab->GetSelectedPanel(), 0);
  // Loading selects panel 0 and notifies that once.
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"panel_selected"}));
  // With a space of 4 each button starts 40 - 4 = 36 after the previous one.
  const float xs[] = {0, 36, 72};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tab->GetTabButton(i)->GetOffset(), misc::FloatVector(xs[i], 0)) << i;
    EXPECT_EQ(tab->GetPanelContent(i)->GetOffset(), misc::FloatVector(0, 20));
    // The panel takes the tab row's width, 72 + 40 = 112, which exceeds the frame picture's 100.
    EXPECT_EQ(tab->GetPanelContent(i)->GetSize(), misc::FloatVector(112, 60));
    EXPECT_EQ(tab->GetPanelContent(i)->GetFlags() & kHiddenDisabled, i == 0 ? 0 : kHiddenDisabled);
  }
  // The selected tab lies over all; of the others the earlier lies over the later.
  EXPECT_EQ(tab->GetTabButton(0)->GetLayer(), CWidget::LayerAlwaysOnTop);
  // With three tabs, button 1 lies on layer 4 and button 2 on layer 3.
  EXPECT_EQ(tab->GetTabButton(1)->GetLayer(), 4u);
  EXPECT_EQ(tab->GetTabButton(2)->GetLayer(), 3u);
  // The selected tab's button is disabled, so it cannot be pressed again.
  EXPECT_EQ(tab->GetTabButton(0)->GetButtonState(), CButtonWidget::StateDisabled);
  // The height is the row of buttons, 20, over the frame's 60.
  EXPECT_EQ(tab->GetSize(), misc::FloatVector(112, 80));
  EXPECT_EQ(tab->GetFrame()->GetOffset(), misc::FloatVector(0, 20));
  EXPECT_EQ(tab->GetFrame()->GetSize(), misc::FloatVector(112, 60));
  EXPECT_EQ(tab->GetFrame()->GetLayer(), 1u);
  EXPECT_EQ(tab->GetId(), L"t");  // the base keys are read last
}

TEST_F(TabTest, LoadingAgainReplacesTheTabsAndTheFrame) {
  TabPtrT tab = Load({}, {L"a", L"b"});
  const CWidget* oldFrame = tab->GetFrame();
  auto node = Node(L"tab_widget", {{L"tab_template", L"std"}, {L"selected", L"1"}});
  auto tabs = Add(node, Node(L"tabs"));
  for (const wchar_t* caption : {L"x", L"y", L"z"}) Add(tabs, Node(L"tab", {{L"caption", caption}}));
  tab->Load(*node, *templates);
  // The widgets replaced by the second Load are removed here, so only the new ones are counted.
  tab->RemoveDeadChildren();
  EXPECT_EQ(tab->EnumPanels(), 3u);
  EXPECT_EQ(tab->GetSelectedPanel(), 1);
  int children = 0;
  for (auto it = tab->GetWidgets(); !it.IsEnd(); it.Next()) ++children;
  EXPECT_EQ(children, 3 + 3 + 1);  // buttons, panels and one frame
  EXPECT_NE(tab->GetFrame(), oldFrame);
  // The second template look has no tab space, so the first button still starts at 0.
  EXPECT_EQ(tab->GetTabButton(0)->GetOffset(), misc::FloatVector(0, 0));
}

TEST_F(TabTest, PressingATabSelectsItsPanel) {
  TabPtrT tab = Load({}, {L"a", L"b"});
  parent->actions.clear();
  tab->GetTabButton(1)->OnButtonPressed();
  // The button reports its own press first; the tab widget then reports the selection.
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"pressed", L"panel_selected"}));
  EXPECT_EQ(parent->actions[1].second, tab.get());
  EXPECT_EQ(tab->GetSelectedPanel(), 1);
  EXPECT_EQ(tab->GetPanelContent(0)->GetFlags() & kHiddenDisabled, kHiddenDisabled);
  EXPECT_EQ(tab->GetPanelContent(1)->GetFlags() & kHiddenDisabled, 0);
  EXPECT_EQ(tab->GetTabButton(0)->GetButtonState(), CButtonWidget::StateNormal);
  // The deselected button goes back to a normal state and a layer below the selected one.
  EXPECT_EQ(tab->GetTabButton(0)->GetLayer(), 4u);

  parent->actions.clear();
  // Re-selecting the current panel and indexes outside 0..1 change nothing and notify nothing.
  for (int index : {1, -1, 2}) tab->SelectPanel(index);  // selected already, out of range
  EXPECT_TRUE(parent->actions.empty());
  EXPECT_EQ(tab->GetSelectedPanel(), 1);
}

TEST_F(TabTest, LeftTabsTakeTheWidestWidthAndThePanelsStartBesideThem) {
  TabPtrT tab = Load({{L"alignment_left", L"true"}}, {L"a", L"abcdefgh", L"b"});
  // The long caption makes this button wider than the 40 of the texture.
  const float widest = tab->GetTabButton(1)->GetSize().X;
  ASSERT_GT(widest, 40.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tab->GetTabButton(i)->GetSize().X, widest);
    EXPECT_EQ(tab->GetTabButton(i)->GetOffset(), misc::FloatVector(0, 20.0f * i));
    // Left tabs are stacked 20 apart and the panels start at the widest button's right edge.
    EXPECT_EQ(tab->GetPanelContent(i)->GetOffset(), misc::FloatVector(widest, 0));
  }
  EXPECT_EQ(tab->GetPanelContent(0)->GetSize(), misc::FloatVector(100, 60));
  // The 60-pixel height is both the frame's and that of three 20-pixel buttons.
  EXPECT_EQ(tab->GetSize(), misc::FloatVector(100 + widest, 60));
}

TEST_F(TabTest, PanelsAreFoundByIndexAndId) {
  TabPtrT tab = Load({}, {L"a", L"b"}, {{L"selected", L"7"}});
  // An out-of-range selection leaves every panel hidden and disabled and sends no notification.
  EXPECT_EQ(tab->GetSelectedPanel(), -1);  // beyond the count: nothing selected
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(tab->GetPanelContent(i)->GetFlags() & kHiddenDisabled, kHiddenDisabled);
  EXPECT_TRUE(parent->actions.empty());
  // Ids come from the fixture's p0, p1 naming.
  EXPECT_EQ(tab->GetPanelContent(L"p1"), tab->GetPanelContent(1));
  EXPECT_EQ(tab->GetPanelContent(L"nope"), nullptr);
  EXPECT_EQ(tab->GetPanelContent(2), nullptr);
  EXPECT_EQ(tab->GetPanelContent(-1), nullptr);
}

TEST_F(TabTest, WithoutTabsNothingIsBuilt) {
  TabPtrT tab = Load({}, {});
  EXPECT_EQ(tab->EnumPanels(), 0u);
  // No tabs means no frame, and the preferred size is zero.
  EXPECT_EQ(tab->GetFrame(), nullptr);
  EXPECT_EQ(tab->GetPreferredSize(), misc::FloatVector(0, 0));
  EXPECT_EQ(tab->GetId(), L"t");
}

TEST(TabFactoryTest, TheFactoryBuildsATabWidget) {
  // The widget types are registered so that the factory knows the name "tab_widget".
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<CTabWidget*>(CreateWidget(L"tab_widget").get()), nullptr);
}

}  // namespace
}  // namespace tarn::gui::test
