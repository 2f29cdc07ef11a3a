/*
 * Tests the checkbox widget, built either from fixed textures with the plain font or loaded
 * against the "std" and "fading" templates made in SetUp. The tests check how the box, check, gray
 * parts and label are placed, and how presses toggle and report. They also cover which load
 * attributes are accepted, how the check picture fades, and how hover reports. Sounds and actions
 * come from the ControlFixture's records and the parent widget.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "gui/CheckboxWidget.h"
#include "gui/ImageWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

using Names = std::vector<std::wstring>;
using C = CCheckboxWidget;
constexpr auto kLeft = CBaseWidget::LeftButton;

class CheckboxTest : public ControlFixture {
 protected:
  // Uses 20x20 box images and a 12x12 tick. "std" has the label on the left, a 4 px indent, a gray
  // box and sounds. "fading" writes the side as "Left" and sets a 200 ms check time.
  void SetUp() override {
    ControlFixture::SetUp();
    AddTexture(L"box", 20, 20);
    AddTexture(L"tick", 12, 12);
    AddTexture(L"gray", 20, 20);
    Add(templates, Node(L"checkbox_template", {{L"id", L"std"},
                                               {L"box_image", L"box"},
                                               {L"check_image", L"tick"},
                                               {L"gray_box_image", L"gray"},
                                               {L"font", L"plain"},
                                               {L"indent", L"4"},
                                               {L"text_loc", L"left"},
                                               {L"sound_on_check", L"click"},
                                               {L"sound_on_check_true", L"on"},
                                               {L"sound_on_check_false", L"off"}}));
    Add(templates, Node(L"checkbox_template", {{L"id", L"fading"},
                                               {L"box_image", L"box"},
                                               {L"check_image", L"tick"},
                                               {L"text_loc", L"Left"},
                                               {L"check_time", L"200"}}));
  }
  // Builds with the box and tick textures and the plain font, then attaches to the fixture's
  // parent.
  boost::intrusive_ptr<C> Make(const wchar_t* text = L"abcdef") {
    boost::intrusive_ptr<C> box(new C(graphics::CImage(L"box"), graphics::CImage(L"tick"),
                                      resources.GetFont(L"plain"), text, L"c", 0, 0));
    parent->AddWidget(box);
    return box;
  }
  boost::intrusive_ptr<C> Load(const std::wstring& look,
                               std::vector<std::pair<std::wstring, std::wstring>> values = {}) {
    // Starts from a built box so the checks can show that Load replaces its parts.
    boost::intrusive_ptr<C> box = Make();
    values.push_back({L"checkbox_template", look});
    box->Load(*Node(L"checkbox_widget", values), *templates);
    return box;
  }
  static bool Shown(CWidget* widget) { return (widget->GetFlags() & CBaseWidget::FlagHidden) == 0; }
};

TEST_F(CheckboxTest, ArrangesBoxCheckAndLabelOnEitherSide) {
  const auto box = Make();
  EXPECT_EQ(box->GetBroadcastMask(), CWidget::BroadcastOnMouseMove);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_FALSE(Shown(box->GetCheck()));
  // With the 20 px box and 4 px indent, the label starts at 24, and the six 10 px characters make
  // the whole widget 84 wide.
  box->SetIndent(4);
  EXPECT_EQ(box->GetBox()->GetOffset(), misc::FloatVector(0, 0));
  EXPECT_EQ(box->GetCheck()->GetOffset(), misc::FloatVector(4, 4));
  EXPECT_EQ(box->GetLabel()->GetOffset(), misc::FloatVector(24, 0));
  EXPECT_EQ(box->GetLabel()->GetSize(), misc::FloatVector(60, 20));
  EXPECT_EQ(box->GetSize(), misc::FloatVector(84, 20));
  EXPECT_EQ(box->GetPreferredSize(), misc::FloatVector(80, 20));

  // On the left, the 60 px label comes first and the box follows at 60 + 4 = 64.
  box->SetLabelSide(C::LabelLeft);
  EXPECT_EQ(box->GetLabel()->GetOffset(), misc::FloatVector(0, 0));
  EXPECT_EQ(box->GetBox()->GetOffset(), misc::FloatVector(64, 0));
  EXPECT_EQ(box->GetCheck()->GetOffset(), misc::FloatVector(68, 4));
  // Setting the side to 2 does not move the label off the left.
  box->SetLabelSide(2);
  EXPECT_EQ(box->GetLabelSide(), C::LabelLeft);
  // "ab" is 20 px wide, so the box moves to 24 and the widget shrinks to 44.
  box->SetText(L"ab");
  EXPECT_EQ(box->GetBox()->GetOffset(), misc::FloatVector(24, 0));
  EXPECT_EQ(box->GetSize(), misc::FloatVector(44, 20));
}

TEST_F(CheckboxTest, PressesToggleAndReportEveryTime) {
  const auto box = Load(L"std");
  parent->actions.clear();
  EXPECT_TRUE(box->OnMouseDown({1, 1}, kLeft, 0, false));
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(Shown(box->GetCheck()));
  // Any button toggles, and each press plays "click" followed by "on" or "off" for the new state.
  EXPECT_TRUE(box->OnMouseDown({1, 1}, CBaseWidget::RightButton, 0, false));
  EXPECT_FALSE(box->IsChecked());
  // The broadcast pass of a press is not taken and does not toggle.
  EXPECT_FALSE(box->OnMouseDown({1, 1}, kLeft, 0, true));
  EXPECT_EQ(parent->Names(), (Names{L"check_changed", L"check_changed"}));
  EXPECT_EQ(parent->actions[0].second, box.get());
  EXPECT_EQ(sounds, (Names{L"click", L"on", L"click", L"off"}));

  // The unspecified state hides the check and shows the gray box and gray check instead.
  box->SetUnspecifiedState();
  EXPECT_FALSE(box->IsChecked());
  EXPECT_FALSE(Shown(box->GetCheck()));
  EXPECT_TRUE(Shown(box->GetGrayBox()) && Shown(box->GetGrayCheck()));
  box->OnMouseDown({1, 1}, kLeft, 0, false);
  EXPECT_TRUE(box->IsChecked()) << "a press on an unspecified box checks it";
  EXPECT_FALSE(Shown(box->GetGrayBox()) || Shown(box->GetGrayCheck()));

  parent->actions.clear();
  // This Check call changes the state without reporting an action to the parent.
  box->Check(false, false);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_TRUE(parent->actions.empty());
}

TEST_F(CheckboxTest, LoadTakesLookFromTheTemplateAndStateFromTheNode) {
  const auto box = Load(L"std", {{L"text", L"abc"}, {L"checked", L"true"}});
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetLabelSide(), C::LabelLeft);
  EXPECT_EQ(box->GetLabel()->GetText(), L"abc");
  // The text "abc" is 30 px, so with the label on the left the box sits at 30 + 4 = 34 and the
  // widget is 54 wide.
  EXPECT_EQ(box->GetBox()->GetOffset(), misc::FloatVector(34, 0));
  EXPECT_EQ(box->GetGrayBox()->GetOffset(), misc::FloatVector(34, 0));
  EXPECT_EQ(box->GetGrayCheck()->GetOffset(), misc::FloatVector(38, 4));
  EXPECT_EQ(box->GetSize(), misc::FloatVector(54, 20));
  int children = 0;
  // Counts only children not marked dead, since the replaced parts may still be in the list.
  for (auto it = box->GetWidgets(); !it.IsEnd(); it.Next())
    children += (it.Get()->GetFlags() & CBaseWidget::FlagDead) == 0;
  EXPECT_EQ(children, 5) << "the constructor's parts were replaced";
  const auto reloaded = Make();
  const WidgetPtrT oldBox(reloaded->GetBox());
  reloaded->Load(*Node(L"checkbox_widget", {{L"checkbox_template", L"std"}}), *templates);
  // The box from before the load is hidden at once and only leaves its parent at the next Update.
  EXPECT_TRUE(oldBox->GetFlags() & CBaseWidget::FlagHidden) << "not drawn before it is dropped";
  reloaded->Update();
  EXPECT_EQ(oldBox->GetParentWidget(), nullptr);
  // Only the exact lowercase "true" checks the box.
  EXPECT_FALSE(Load(L"std", {{L"checked", L"True"}})->IsChecked());
  EXPECT_EQ(Load(L"fading")->GetLabelSide(), C::LabelRight) << "\"Left\" is no side";
}

TEST_F(CheckboxTest, CheckPictureFadesInAndBackFromWhereItIs) {
  const auto box = Load(L"fading");
  const auto alpha = [&] { return box->GetCheck()->GetColor().Alpha; };
  box->Update();
  EXPECT_EQ(alpha(), 0);
  // With a 200 ms check time, 100 ms in gives 255 * 100/200 = 127.5, truncated to 127, and by 250
  // ms it is capped at 255.
  box->Check(true, true);
  Step(100);
  box->Update();
  EXPECT_EQ(alpha(), 127);
  Step(150);
  box->Update();
  EXPECT_EQ(alpha(), 255);
  // Unchecking fades back from where it is: 100 ms down from 255 reaches 127 again.
  box->Check(false, true);
  Step(100);
  box->Update();
  EXPECT_EQ(alpha(), 127);
  EXPECT_TRUE(Shown(box->GetCheck())) << "a fading check stays shown";

  // A box built by a script and given a check time fades too.
  const auto built = Make();
  // A check time set in code fades the check the same way as one from a template.
  built->SetCheckTime(200);
  built->Check(true, false);
  Step(100);
  built->Update();
  EXPECT_EQ(built->GetCheck()->GetColor().Alpha, 127);
}

TEST_F(CheckboxTest, HoverReportsEnteringAndLeavingOnce) {
  const auto box = Load(L"std");
  parent->actions.clear();
  sounds.clear();
  // Sets the cursor first so the check can show that hovering a checkbox leaves it alone.
  CCursor::Instance().SetCursor(CCursor::CursorPointer);
  EXPECT_TRUE(box->OnMouseMove({1, 1}, 0, false));
  EXPECT_TRUE(box->OnMouseMove({2, 1}, 0, true));
  // Leaving reports "lost_over" once, and a second move outside reports nothing more.
  EXPECT_FALSE(box->OnMouseMove({200, 1}, 0, true));
  EXPECT_FALSE(box->OnMouseMove({200, 1}, 0, true));
  EXPECT_EQ(parent->Names(), (Names{L"overed", L"lost_over"}));
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(CCursor::Instance().GetCursor(), CCursor::CursorPointer);
}

TEST_F(CheckboxTest, FactoryBuildsAnUncheckedBox) {
  RegisterWidgetTypes();
  const WidgetPtrT widget = CreateWidget(L"checkbox_widget");
  const auto* box = dynamic_cast<C*>(widget.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBroadcastMask(), 8);
  EXPECT_FALSE(box->IsChecked());
}

}  // namespace
}  // namespace tarn::gui::test
