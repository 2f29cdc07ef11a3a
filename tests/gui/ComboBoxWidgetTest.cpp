#include <gtest/gtest.h>

#include <algorithm>

#include "ControlTestSupport.h"
#include "gui/ComboBoxWidget.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/WidgetFactory.h"
#include "support/RecordingDevice.h"

namespace tarn::gui::test {
namespace {

constexpr auto kLeft = CBaseWidget::LeftButton;
using Names = std::vector<std::wstring>;

class ComboTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    AddTexture(L"drop", 64, 20);
    AddTexture(L"box", 100, 20);
    AddTexture(L"listbg", 80, 60);
    const auto look = Add(templates, Node(L"combobox_template", {{L"id", L"std"},
                                                                 {L"button_template", L"drop"},
                                                                 {L"label_template", L"lbl"},
                                                                 {L"list_template", L"lst"},
                                                                 {L"back_image", L"box"},
                                                                 {L"sound_on_open", L"open"},
                                                                 {L"sound_on_select", L"select"}}));
    Add(look, Node(L"label_insets", {{L"left", L"2"}}));
    Add(templates, Node(L"button_template", {{L"id", L"drop"}, {L"image", L"drop"}}));
    Add(templates, Node(L"label_template", {{L"id", L"lbl"}, {L"font", L"plain"}}));
    Add(templates, Node(L"list_template", {{L"id", L"lst"},
                                           {L"font", L"plain"},
                                           {L"background", L"listbg"},
                                           {L"color_text_normal", L"#255 9 9 9"}}));
  }
  // A 116 x 20 box (label 100 wide, drop button 16 at its right) over a 100 x 60 list.
  boost::intrusive_ptr<CComboBoxWidget> Load(
      std::vector<std::pair<std::wstring, std::wstring>> values = {},
      CBaseWidget* container = nullptr) {
    boost::intrusive_ptr<CComboBoxWidget> combo(new CComboBoxWidget(L"combo", 0, 0));
    (container ? container : parent.get())->AddWidget(combo);
    const auto node = Node(L"combobox_widget", values);
    node->AddValue(L"combobox_template", L"std");
    node->AddValue(L"list_height", L"3");
    const auto strings = Add(node, Node(L"strings"));
    for (const wchar_t* text : {L"ab", L"bead", L"cafe"})
      Add(strings, Node(L"string", {{L"text", text}}));
    combo->Load(*node, *templates);
    parent->actions.clear();
    sounds.clear();
    return combo;
  }
  // A combo box of 20 lines whose list has a scroll bar, open.
  boost::intrusive_ptr<CComboBoxWidget> LoadScrolled() {
    AddTexture(L"arrow", 64, 10);
    AddTexture(L"track", 16, 40);
    Add(templates, Node(L"scroll_template", {{L"id", L"bar"},
                                             {L"back_image", L"track"},
                                             {L"thumb_image", L"arrow"},
                                             {L"top_image", L"arrow"},
                                             {L"bottom_image", L"arrow"}}));
    Add(templates, Node(L"list_template", {{L"id", L"scrolled"},
                                           {L"font", L"plain"},
                                           {L"background", L"listbg"},
                                           {L"scroll_template", L"bar"}}));
    Add(templates, Node(L"combobox_template", {{L"id", L"long"},
                                               {L"button_template", L"drop"},
                                               {L"label_template", L"lbl"},
                                               {L"list_template", L"scrolled"},
                                               {L"back_image", L"box"}}));
    boost::intrusive_ptr<CComboBoxWidget> combo(new CComboBoxWidget(L"combo", 0, 0));
    parent->AddWidget(combo);
    combo->Load(*Node(L"combobox_widget", {{L"combobox_template", L"long"}}), *templates);
    for (int i = 0; i < 20; ++i) combo->AddLine(L"line");
    combo->ShowList(true);
    parent->Update();
    return combo;
  }
  void Click(CComboBoxWidget& combo, const misc::IntVector& point) {
    combo.OnMouseDown(point, kLeft, 0, false);
    combo.OnMouseDown(point, kLeft, 0, true);
    combo.OnMouseUp(point, kLeft, 0, false);
    combo.OnMouseUp(point, kLeft, 0, true);
  }
};

TEST_F(ComboTest, LoadArrangesTheBoxAndSelectsTheFirstLine) {
  const auto combo = Load();
  EXPECT_EQ(combo->GetBroadcastMask(), CWidget::BroadcastOnMouseDown);
  EXPECT_EQ(combo->GetSize(), misc::FloatVector(116, 20));
  EXPECT_EQ(combo->GetBoxLabel()->GetSize(), misc::FloatVector(100, 20));
  EXPECT_EQ(combo->GetBoxLabel()->GetInsets(), FloatInsets(2, 0, 0, 0));
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"ab");
  EXPECT_EQ(combo->GetBoxLabel()->GetColor(), graphics::Color(255, 9, 9, 9));
  EXPECT_EQ(combo->GetBackground()->GetSize(), misc::FloatVector(100, 20));
  EXPECT_EQ(combo->GetDropButton()->GetOffset(), misc::FloatVector(100, 0));
  EXPECT_EQ(combo->GetList()->GetSize(), misc::FloatVector(100, 60));
  EXPECT_EQ(combo->GetList()->GetBroadcastMask(), 0x148);
  EXPECT_FALSE(combo->IsListShown());
  EXPECT_EQ(combo->GetSelectedLine(), 0);
  EXPECT_EQ(combo->EnumLines(), 3u);
  EXPECT_EQ(combo->FindLine(L"nothing"), 4294967295u);
}

TEST_F(ComboTest, DropButtonTogglesTheList) {
  const auto combo = Load();
  Click(*combo, {105, 10});
  EXPECT_EQ(parent->Names(), (Names{L"pressed", L"list_showed"}));
  EXPECT_EQ(parent->actions[0].second, combo->GetDropButton());
  EXPECT_EQ(parent->actions[1].second, combo.get());
  EXPECT_TRUE(combo->IsListShown());
  EXPECT_EQ(combo->GetSize(), misc::FloatVector(116, 80));
  EXPECT_EQ(combo->GetList()->GetOffset(), misc::FloatVector(0, 20));
  parent->actions.clear();
  Click(*combo, {105, 10});
  EXPECT_EQ(parent->Names(), (Names{L"pressed"}));
  EXPECT_FALSE(combo->IsListShown());
  EXPECT_EQ(combo->GetSize(), misc::FloatVector(116, 20));
  EXPECT_TRUE(sounds.empty());
}

// The drop-down list takes the wheel broadcast as well; a notch over the open list is given to
// it in the hit pass and then in the broadcast, and scrolls it by one line all the same.
TEST_F(ComboTest, OneWheelNotchOverTheOpenListScrollsOneLine) {
  const auto combo = LoadScrolled();
  CScrollWidget* bar = combo->GetList()->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetFlags() & CBaseWidget::FlagHidden, 0);
  ASSERT_FLOAT_EQ(bar->GetValue(), 0);
  const misc::IntVector overList(10, 30);
  parent->OnMouseWheel(overList, -1, 0, false);
  parent->OnMouseWheel(overList, -1, 0, true);
  EXPECT_FLOAT_EQ(bar->GetValue(), 1);
  // A notch elsewhere reaches the open list only through the broadcast: one line too.
  parent->OnMouseWheel({900, 900}, -1, 0, false);
  parent->OnMouseWheel({900, 900}, -1, 0, true);
  EXPECT_FLOAT_EQ(bar->GetValue(), 2);
}

// The combo box takes the press broadcast to close its list; a press on the open list's scroll
// bar, given in the hit pass and then in the broadcast, moves it once all the same.
TEST_F(ComboTest, OnePressOnTheOpenListsTrackScrollsOnePage) {
  const auto combo = LoadScrolled();
  CScrollWidget* bar = combo->GetList()->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(bar->GetMaxValue() - bar->GetPageSize(), 2 * bar->GetPageSize());
  // Below the thumb, above the bottom arrow (10 high).
  const float y = bar->GetSize().Y - 12;
  ASSERT_GT(y, bar->GetThumb()->GetOffset().Y + bar->GetThumb()->GetSize().Y);
  const misc::FloatVector at =
      combo->GetList()->GetOffset() + bar->GetOffset() + misc::FloatVector(8, y);
  const misc::IntVector onTrack(static_cast<int>(at.X), static_cast<int>(at.Y));
  parent->OnMouseDown(onTrack, kLeft, 0, false);
  parent->OnMouseDown(onTrack, kLeft, 0, true);
  EXPECT_FLOAT_EQ(bar->GetValue(), bar->GetPageSize());
  EXPECT_TRUE(combo->IsListShown());
}

// An open list lies over the controls that follow the combo box: it is drawn over them and a
// press on it chooses a line and reaches nothing beneath. Closed, the box is back in its place.
TEST_F(ComboTest, AnOpenListLiesOverTheControlsAfterIt) {
  const auto combo = Load();
  JournalT journal;
  const auto below = MakeProbe(L"below", &journal);
  below->SetOffset(0, 30);
  below->SetSize(100, 40);
  below->handles = true;
  parent->AddWidget(below);
  parent->Update();
  const std::uint32_t layer = combo->GetLayer();
  const auto press = [&](const misc::IntVector& point) {
    parent->OnMouseDown(point, kLeft, 0, false);
    parent->OnMouseDown(point, kLeft, 0, true);
  };
  press({10, 10});
  ASSERT_TRUE(combo->IsListShown());
  parent->Update();
  EXPECT_EQ(parent->GetWidgets().Get(), combo) << "the open combo box is drawn last";
  parent->actions.clear();
  journal.clear();
  press({10, 45});
  EXPECT_EQ(combo->GetSelectedLine(), 1);
  EXPECT_FALSE(combo->IsListShown());
  EXPECT_EQ(journal, JournalT{}) << "the press was the list's alone";
  parent->Update();
  EXPECT_EQ(combo->GetLayer(), layer) << "closed, it has its own layer again";
  journal.clear();
  press({10, 45});
  EXPECT_EQ(combo->GetSelectedLine(), 1);
  EXPECT_EQ(journal, JournalT{"below:down"}) << "a press on the control beneath is its own";
}

// In a control no larger than the closed box, the open list hangs out of it: the hit pass does
// not reach a press there, and the broadcast brings it to the list.
TEST_F(ComboTest, APressOnTheListWhereItHangsOutOfItsContainerChoosesALine) {
  boost::intrusive_ptr<CWidget> panel(new CWidget(L"panel", 0, 0));
  panel->SetSize(116, 20);
  parent->AddWidget(panel);
  const auto combo = Load({}, panel.get());
  combo->ShowList(true);
  parent->Update();
  parent->OnMouseDown({10, 45}, kLeft, 0, false);
  parent->OnMouseDown({10, 45}, kLeft, 0, true);
  EXPECT_EQ(combo->GetSelectedLine(), 1);
  EXPECT_FALSE(combo->IsListShown());
}

TEST_F(ComboTest, ChoosingALineWithTheMouseClosesAndReports) {
  const auto combo = Load();
  EXPECT_TRUE(combo->OnMouseDown({10, 10}, kLeft, 0, false)) << "a press on the box opens";
  EXPECT_TRUE(combo->IsListShown());
  EXPECT_EQ(sounds, (Names{L"open"}));
  parent->actions.clear();
  sounds.clear();
  EXPECT_TRUE(combo->OnMouseDown({10, 45}, kLeft, 0, false));
  EXPECT_EQ(parent->Names(), (Names{L"line_selected", L"line_selected"}));
  EXPECT_EQ(parent->actions[0].second, combo->GetList());
  EXPECT_EQ(parent->actions[1].second, combo.get());
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"bead");
  EXPECT_FALSE(combo->IsListShown());
  EXPECT_EQ(sounds, (Names{L"select"}));

  // A press anywhere else closes an open list without an action.
  combo->ShowList(true);
  parent->actions.clear();
  EXPECT_FALSE(combo->OnMouseDown({500, 500}, kLeft, 0, true));
  EXPECT_FALSE(combo->IsListShown());
  EXPECT_TRUE(parent->actions.empty());
}

TEST_F(ComboTest, SelectLineWithAndWithoutNotification) {
  const auto combo = Load();
  combo->ShowList(true);
  parent->actions.clear();
  combo->SelectLine(2, false);
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"cafe");
  EXPECT_FALSE(combo->IsListShown());
  EXPECT_TRUE(parent->actions.empty());
  combo->SelectLine(1, true);
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"bead");
  EXPECT_EQ(parent->Names(), (Names{L"line_selected", L"line_selected"}));
  combo->ShowList(true);
  combo->SelectLine(10, false);
  EXPECT_EQ(combo->GetSelectedLine(), 1);
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"bead");
  EXPECT_FALSE(combo->IsListShown());

  parent->actions.clear();
  combo->ClearLines();
  EXPECT_EQ(combo->EnumLines(), 0u);
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"");
  EXPECT_EQ(parent->actions,
            (std::vector<std::pair<std::wstring, CWidget*>>{{L"line_selected", combo.get()}}));
}

// The box shows the chosen line as the list does: a "$$" written for one "$" is not read
// again as a reference, which the box would drop.
TEST_F(ComboTest, TheBoxShowsTheLineAsTheListDoes) {
  const auto combo = Load();
  combo->AddLine(L"G$$7 or $$$$");
  combo->SelectLine(3, false);
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"G$7 or $$");
  combo->SelectLine(0, true);
  combo->SelectLine(3, true);
  EXPECT_EQ(combo->GetBoxLabel()->GetText(), L"G$7 or $$");
}

// A line longer than the box, as a script may add once the box was sized, is cut at the drop
// button: its text is drawn neither under the button nor past the combo box over its neighbours.
TEST_F(ComboTest, TheBoxCutsALineLongerThanItself) {
  const auto combo = Load();
  combo->AddLine(std::wstring(40, L'h'));
  combo->SelectLine(3, false);
  platform::video::IDirectDrawSurface7::Shape shape;
  shape.width = 256;
  shape.height = 64;
  synthetic.surface.SetDDSurface(new platform::video::IDirectDrawSurface7(nullptr, shape));
  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer(host);
  renderer.GetBatch().SetDevice(&device);
  renderer.GetBatch().Reset();
  combo->Draw(renderer);
  renderer.FlushBatch();
  renderer.GetBatch().SetDevice(nullptr);
  // The text is the box label's colour, the list's normal text colour.
  const auto text = graphics::Color(255, 9, 9, 9).ToARGB();
  float right = 0;
  for (const auto& draw : device.draws)
    for (const auto& vertex : draw)
      if (vertex.diffuse == text) right = std::max(right, vertex.x);
  EXPECT_GT(right, 90.0f) << "the text reaches the button";
  EXPECT_LE(right, combo->GetBoxLabel()->GetSize().X);
}

TEST_F(ComboTest, UnloadedComboBoxStaysHarmless) {
  RegisterWidgetTypes();
  const WidgetPtrT widget = CreateWidget(L"combobox_widget");
  auto* combo = dynamic_cast<CComboBoxWidget*>(widget.get());
  ASSERT_NE(combo, nullptr);
  parent->AddWidget(widget);
  combo->AddLine(L"ab");
  combo->ShowList(true);
  combo->SelectLine(0, false);
  combo->SetSize(50, 50);
  EXPECT_FALSE(combo->OnMouseDown({1, 1}, kLeft, 0, false));
  combo->ClearLines();
  EXPECT_EQ(combo->GetSize(), misc::FloatVector(50, 0));
}

}  // namespace
}  // namespace tarn::gui::test
