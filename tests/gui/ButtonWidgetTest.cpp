/*
 * Tests the button widget from outside by building or loading buttons, driving them with mouse
 * calls, Step and Update, and checking the results. A button is built straight from a texture or
 * by loading a button_widget node against the templates made in SetUp, then attached to the
 * fixture's parent. The checks cover the button state, the alpha and visibility of the four state
 * pictures, the label colour, the sounds played and the actions the parent recorded. Fades only
 * show once Update runs after Step has moved time on.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

using B = CButtonWidget;

class ButtonTest : public ControlFixture {
 protected:
  // Registers a 400x60 texture (four 100 px frames) and a 120x30 one (four 30 px frames). Then
  // adds a "caption" label look and three button looks: "std" with label, sounds and colours,
  // "fading" with a 200 ms fade, and "tiled" with an 8 px tile step.
  void SetUp() override {
    ControlFixture::SetUp();
    AddTexture(L"frames", 400, 60);
    AddTexture(L"tiles", 120, 30);
    Add(templates, Node(L"label_template", {{L"id", L"caption"}, {L"font", L"plain"}}));
    // The checks below read these colour strings back as Color(255, 10, 20, 30) when normal and
    // Color(4, 1, 2, 3) when disabled; "std" sets no over colour.
    Add(templates, Node(L"button_template",
                        {{L"id", L"std"},
                         {L"image", L"frames"},
                         {L"label_template", L"caption"},
                         {L"sound_on_press", L"press"},
                         {L"sound_on_over", L"over"},
                         {L"sound_on_disabled_press", L"refused"},
                         {L"color_normal", L"#255 10 20 30"},
                         {L"color_disabled", L"#4 1 2 3"}}));
    Add(templates, Node(L"button_template",
                        {{L"id", L"fading"}, {L"image", L"frames"}, {L"image_fade_time", L"200"}}));
    Add(templates, Node(L"button_template",
                        {{L"id", L"tiled"}, {L"image", L"tiles"}, {L"tile_step_x", L"8"}}));
  }
  // Starts from an empty image so the whole look comes from the template, appends the template
  // name to the caller's attributes, and attaches the button so its actions land in
  // parent->actions.
  ButtonPtrT Load(const std::wstring& look,
                  std::vector<std::pair<std::wstring, std::wstring>> values = {}) {
    ButtonPtrT button(new B(graphics::CImage(), nullptr, L"b", 0, 0));
    values.push_back({L"button_template", look});
    button->Load(*Node(L"button_widget", values), *templates);
    parent->AddWidget(button);
    return button;
  }
  static int Alpha(const ButtonPtrT& button, B::States state) {
    return button->GetStatePicture(state)->GetColor().Alpha;
  }
  // A state picture counts as shown while its FlagHidden bit is clear, whatever its alpha.
  static bool Shown(const ButtonPtrT& button, B::States state) {
    return (button->GetStatePicture(state)->GetFlags() & CBaseWidget::FlagHidden) == 0;
  }
};

TEST_F(ButtonTest, CutsTheTextureIntoFourStackedStateFrames) {
  // 400 px split into four state frames gives 100x60 each, frame i starting at x = i * 100.
  ButtonPtrT button(new B(graphics::CImage(L"frames"), nullptr, L"b", 0, 0));
  EXPECT_EQ(button->GetSize(), misc::FloatVector(100, 60));
  EXPECT_EQ(button->GetBroadcastMask(), CWidget::BroadcastOnMouseMove | CWidget::BroadcastOnMouseUp);
  for (int i = 0; i < 4; ++i) {
    CImageWidget* picture = button->GetStatePicture(static_cast<B::States>(i));
    EXPECT_EQ(picture->GetImage().GetSourceRect(), misc::IntRect(i * 100, 0, 100, 60));
    EXPECT_EQ(picture->GetSize(), misc::FloatVector(100, 60));
    EXPECT_EQ(picture->GetImage().GetFlags() & 3, 3);
  }
  // Picture 0 lies on top, and only the pair normal/over is shown.
  std::vector<CWidget*> order;
  // Walks the children in the button's own order, so the comparison pins picture 0 as the first
  // child.
  for (auto it = button->GetWidgets(); !it.IsEnd(); it.Next()) order.push_back(it.Get().get());
  EXPECT_EQ(order, (std::vector<CWidget*>{button->GetStatePicture(B::StateNormal),
                                          button->GetStatePicture(B::StateOver),
                                          button->GetStatePicture(B::StatePressed),
                                          button->GetStatePicture(B::StateDisabled)}));
  EXPECT_TRUE(Shown(button, B::StateNormal) && Shown(button, B::StateOver));
  EXPECT_FALSE(Shown(button, B::StatePressed) || Shown(button, B::StateDisabled));
  // Resizing the button resizes every state picture to the same 300x90.
  button->SetSize(300, 90);
  EXPECT_EQ(button->GetStatePicture(B::StateOver)->GetSize(), misc::FloatVector(300, 90));
}

TEST_F(ButtonTest, PointerAndClicksDriveTheStateAndTheActions) {
  const ButtonPtrT button = Load(L"std");
  // The button is 100x60, so (10, 10) is inside and (150, 10) is outside.
  const misc::IntVector in{10, 10}, out{150, 10};
  // A move arrives twice, as the hit pass (false) and then the broadcast (true); the over sound
  // still plays once.
  button->OnMouseMove(in, 0, false);
  button->OnMouseMove(in, 0, true);
  EXPECT_EQ(CCursor::Instance().GetCursor(), CCursor::CursorHand);
  EXPECT_EQ(button->GetButtonState(), B::StateOver);
  EXPECT_FALSE(button->OnMouseMove(out, 0, true));
  EXPECT_EQ(parent->Names(), (std::vector<std::wstring>{L"overed", L"lost_over"}));
  EXPECT_EQ(parent->actions[0].second, button.get());
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"over"}));

  // Press, leave, come back and leave again, release outside: no click.
  parent->actions.clear();
  // Pressing with the right button also puts the button into the pressed state.
  EXPECT_TRUE(button->OnMouseDown(in, CBaseWidget::RightButton, 0, false));
  button->OnMouseMove(out, 0, true);
  // Coming back while still held shows pressed again, not over.
  button->OnMouseMove(in, 0, false);
  EXPECT_EQ(button->GetButtonState(), B::StatePressed);
  // Releasing outside in the broadcast pass ends the press with no "pressed" action.
  EXPECT_FALSE(button->OnMouseUp(out, CBaseWidget::LeftButton, 0, true));
  EXPECT_EQ(button->GetButtonState(), B::StateNormal);
  EXPECT_TRUE(parent->Names().empty());

  // A double click presses; the release inside clicks once.
  sounds.clear();
  // The broadcast pass of a double click is not taken; only the hit pass presses.
  EXPECT_FALSE(button->OnDoubleClick(in, 0, true));
  EXPECT_TRUE(button->OnDoubleClick(in, 0, false));
  EXPECT_EQ(B::GetButtonStateInt(*button), B::StatePressed);
  EXPECT_TRUE(button->OnMouseUp(in, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(button->GetButtonState(), B::StateOver);
  EXPECT_EQ(parent->Names(), (std::vector<std::wstring>{L"pressed"}));
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"press"}));
}

TEST_F(ButtonTest, DisabledButtonShowsItsFrameAndOnlyPlaysTheRefusal) {
  // The node's own disabled and text attributes are applied on top of the "std" template.
  const ButtonPtrT button = Load(L"std", {{L"disabled", L"true"}, {L"text", L"abc"}});
  EXPECT_EQ(button->GetButtonState(), B::StateDisabled);
  EXPECT_TRUE(Shown(button, B::StateDisabled));
  EXPECT_FALSE(Shown(button, B::StateNormal) || Shown(button, B::StateOver));
  EXPECT_EQ(button->GetLabel()->GetColor(), graphics::Color(4, 1, 2, 3));
  // Each mouse call is refused, yet the press and both release passes together give one "refused"
  // sound.
  EXPECT_FALSE(button->OnMouseMove({5, 5}, 0, false));
  EXPECT_FALSE(button->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, false));
  EXPECT_FALSE(button->OnMouseUp({5, 5}, CBaseWidget::LeftButton, 0, false));
  EXPECT_FALSE(button->OnMouseUp({500, 5}, CBaseWidget::LeftButton, 0, true));
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"refused"}));
  EXPECT_TRUE(parent->actions.empty());
  // Disabling an already disabled button leaves it disabled, and enabling it restores the normal
  // picture and colour.
  button->DisableButton(true);
  EXPECT_EQ(button->GetButtonState(), B::StateDisabled);
  button->DisableButton(false);
  EXPECT_EQ(button->GetButtonState(), B::StateNormal);
  EXPECT_TRUE(Shown(button, B::StateNormal) && !Shown(button, B::StateDisabled));
  EXPECT_EQ(button->GetLabel()->GetColor(), graphics::Color(255, 10, 20, 30));
  // Enabled again, it keeps the normal look until the pointer comes over it.
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255);
  EXPECT_EQ(button->GetLabel()->GetColor(), graphics::Color(255, 10, 20, 30));
}

// A release comes in two passes, the hit pass and the broadcast; the refusal sounds once a click.
TEST_F(ButtonTest, TheRefusalSoundsOnceForAClickOnADisabledButtonAndNotForTheClickThatDisabledIt) {
  // Its window's script disables it when it is pressed.
  struct CDisablingParent : CWidget {
    // A parent that disables the sender on its "pressed" action stands in for a window script
    // doing the same.
    CDisablingParent() : CWidget(L"disabling", 0, 0) {}
    void OnChildAction(const std::wstring& action, CWidget* sender) override {
      if (action == L"pressed") static_cast<B*>(sender)->DisableButton(true);
    }
  };
  const boost::intrusive_ptr<CDisablingParent> disabling(new CDisablingParent);
  const ButtonPtrT button(new B(graphics::CImage(), nullptr, L"b", 0, 0));
  // Loaded by hand rather than with Load, because it must sit under the disabling parent and not
  // the fixture's.
  button->Load(*Node(L"button_widget", {{L"button_template", L"std"}}), *templates);
  disabling->AddWidget(button);
  const misc::IntVector in{10, 10};
  button->OnMouseMove(in, 0, false);
  button->OnMouseDown(in, CBaseWidget::LeftButton, 0, false);
  // The hit pass clicks and disables the button, so the broadcast pass that follows must not take
  // it for a click on a disabled button.
  button->OnMouseUp(in, CBaseWidget::LeftButton, 0, false);
  button->OnMouseUp(in, CBaseWidget::LeftButton, 0, true);
  EXPECT_EQ(button->GetButtonState(), B::StateDisabled);
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"over", L"press"})) << "the click that disabled it";

  sounds.clear();
  // Now disabled, the press and both release passes add up to a single refusal.
  button->OnMouseDown(in, CBaseWidget::LeftButton, 0, false);
  button->OnMouseUp(in, CBaseWidget::LeftButton, 0, false);
  button->OnMouseUp(in, CBaseWidget::LeftButton, 0, true);
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"refused"})) << "a click on the disabled button";
}

TEST_F(ButtonTest, CrossFadesBetweenLooksAndReversesMidway) {
  // Over the 200 ms fade the over picture sits at full alpha under the normal one, and the normal
  // picture's alpha carries the blend.
  const ButtonPtrT button = Load(L"fading");
  Step(300);
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255);
  EXPECT_EQ(Alpha(button, B::StateOver), 0);
  button->OnMouseMove({5, 5}, 0, false);
  Step(100);
  button->Update();
  // 100 of 200 ms toward over: 255 * (1 - 100/200) = 127.5, truncated to 127.
  EXPECT_EQ(Alpha(button, B::StateNormal), 127);
  EXPECT_EQ(Alpha(button, B::StateOver), 255);
  button->OnMouseMove({500, 5}, 0, true);
  Step(50);
  button->Update();
  // Leaving reverses the fade from where it stood: 100 ms back to 50 ms in gives 255 * (1 -
  // 50/200) = 191.25, so 191.
  EXPECT_EQ(Alpha(button, B::StateNormal), 191);
}

// With a fade time too: a button the pointer is not over shows no trace of the over look.
TEST_F(ButtonTest, AFadingButtonShowsTheNormalLookWhenLoadedAndWhenEnabledAgain) {
  const ButtonPtrT button = Load(L"fading");
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255) << "just loaded";
  EXPECT_EQ(Alpha(button, B::StateOver), 0);

  // Clicked, it disables itself; enabled again a second later, the pointer gone meanwhile.
  button->OnMouseMove({5, 5}, 0, false);
  // The click leaves the button over and pressed just before it is disabled, and the pointer never
  // moves out again.
  button->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, false);
  button->OnMouseUp({5, 5}, CBaseWidget::LeftButton, 0, false);
  button->DisableButton(true);
  Step(1000);
  button->Update();
  // The state goes from disabled back to normal, so with no move the over picture must stay at 0.
  button->DisableButton(false);
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255) << "enabled again";
  EXPECT_EQ(Alpha(button, B::StateOver), 0);
}

// A negative fade time would show the over look at rest: said, and taken as no fade.
TEST_F(ButtonTest, ANegativeFadeTimeIsNamedAndTakenAsNone) {
  Add(templates, Node(L"button_template",
                      {{L"id", L"backwards"}, {L"image", L"frames"}, {L"image_fade_time", L"-200"}}));
  ButtonPtrT button;
  // Loading must write the log line that names the template, the bad value and the 0 taken in its
  // place.
  const std::string log = CaptureLog([&] { button = Load(L"backwards"); });
  EXPECT_NE(log.find("The button_template \"backwards\" has image_fade_time -200, taken as 0"), std::string::npos)
      << log;
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255);
  EXPECT_EQ(Alpha(button, B::StateOver), 0);
  // With no fade, one Update under the pointer already shows the over picture in full.
  button->OnMouseMove({5, 5}, 0, false);
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateOver), 255) << "the over look under the pointer";
}

TEST_F(ButtonTest, WithoutFadeTimeTheLookSwitchesWithTheTimerDirection) {
  const ButtonPtrT button = Load(L"std");
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255);
  EXPECT_EQ(button->GetLabel()->GetColor(), graphics::Color(255, 10, 20, 30));
  // Without a fade time the switch is immediate: normal drops to 0 and over rises to 255 on the
  // next Update.
  button->OnMouseMove({5, 5}, 0, false);
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 0);
  EXPECT_EQ(Alpha(button, B::StateOver), 255);
  // "std" gives no over colour, so the label takes a default-built Color under the pointer.
  EXPECT_EQ(button->GetLabel()->GetColor(), graphics::Color()) << "the over colour";
}

// A press let go away from the button leaves it unlit at once, before the pointer moves again.
TEST_F(ButtonTest, AButtonLetGoOutsideShowsTheNormalLook) {
  const ButtonPtrT button = Load(L"std");
  button->OnMouseMove({5, 5}, 0, false);
  button->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, false);
  // The release comes only in the broadcast pass and outside the button, with no move afterwards.
  button->OnMouseUp({150, 10}, CBaseWidget::LeftButton, 0, true);
  button->Update();
  EXPECT_EQ(button->GetButtonState(), B::StateNormal);
  EXPECT_EQ(Alpha(button, B::StateNormal), 255);
  EXPECT_EQ(button->GetLabel()->GetColor(), graphics::Color(255, 10, 20, 30)) << "the normal colour";
}

// A button made in code, as a scroll bar makes its arrows, starts in the normal look too.
TEST_F(ButtonTest, AButtonMadeInCodeStartsInTheNormalLook) {
  // Built straight from the texture, with no template and no Load.
  ButtonPtrT button(new B(graphics::CImage(L"frames"), nullptr, L"arrow", 0, 0));
  parent->AddWidget(button);
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 255);
  EXPECT_TRUE(Shown(button, B::StateNormal));
  button->OnMouseMove({5, 5}, 0, false);
  button->Update();
  EXPECT_EQ(Alpha(button, B::StateNormal), 0) << "the over look under the pointer";
}

TEST_F(ButtonTest, TileStepsSnapTheStretchableMiddle) {
  const ButtonPtrT button = Load(L"tiled");
  // 90 is off the tile grid, so the width rounds up to 96 and not down to 88. A width of 88 is
  // kept, and the height is never snapped.
  button->SetSize(90, 30);
  EXPECT_EQ(button->GetSize(), misc::FloatVector(96, 30));
  button->SetSize(88, 45);
  EXPECT_EQ(button->GetSize(), misc::FloatVector(88, 45));
  // Extreme sizes snap without overflow and without endless re-snapping.
  button->SetSize(3e9f, -3e9f);
  EXPECT_FLOAT_EQ(button->GetSize().X, 2147483648.0f + 80.0f);
}

TEST_F(ButtonTest, CaptionComesFromTheTemplateOnly) {
  // The plain font measures 10 px per character here, so 16 characters widen the button to 160
  // while the 60 px frame height stays.
  const ButtonPtrT captioned = Load(L"std", {{L"text", L"abcdefghabcdefgh"}});
  EXPECT_EQ(captioned->GetText(), L"abcdefghabcdefgh");
  EXPECT_EQ(captioned->GetSize(), misc::FloatVector(160, 60));
  EXPECT_EQ(captioned->GetLabel()->GetSize(), misc::FloatVector(160, 60));
  // "fading" names no label_template, so neither the node's text nor a later SetText gives the
  // button a caption.
  const ButtonPtrT bare = Load(L"fading", {{L"text", L"abc"}});
  bare->SetText(L"abc");
  EXPECT_EQ(bare->GetText(), L"");
  // An unknown template name leaves the button with no state pictures and a size of 0x0.
  const ButtonPtrT missing = Load(L"nothing");
  EXPECT_EQ(missing->GetStatePicture(B::StateNormal), nullptr);
  EXPECT_EQ(missing->GetSize(), misc::FloatVector(0, 0));
}

// A template whose children use it again would build itself without end (a fuzzed gui file
// with three such buttons in its button template ran the game out of memory): the template's
// children are built once, and not again inside themselves.
TEST_F(ButtonTest, ATemplateUsedInsideItselfIsBuiltOnce) {
  // The factory must know button_widget so the inner child node can be built.
  RegisterWidgetTypes();
  const auto look = Add(templates, Node(L"button_template", {{L"id", L"nested"}, {L"label_template", L"caption"}}));
  // The inner child button uses the template it sits in, so building it naively would recurse
  // forever.
  Add(look, Node(L"button_widget", {{L"id", L"inner"}, {L"button_template", L"nested"}}));
  ButtonPtrT button;
  const std::string log = CaptureLog([&] { button = Load(L"nested"); });
  int buttons = 0;
  // Follows each button to the first child of its label, counting buttons until a label has no
  // child.
  for (const CBaseWidget* at = button.get(); at != nullptr;) {
    ++buttons;
    const CBaseWidget* label = static_cast<const B*>(at)->GetLabel().get();
    at = label != nullptr && !label->GetWidgets().IsEnd() ? label->GetWidgets().Get().get() : nullptr;
  }
  // The outer button and one inner one: the inner one's copy of the template gets no children.
  EXPECT_EQ(buttons, 2);
  EXPECT_NE(log.find("<button_template id=\"nested\"> is used inside itself"), std::string::npos) << log;
  // The recursion is reported once, and no message says it went deeper.
  EXPECT_EQ(log.find("nested deeper"), std::string::npos) << log;
}

TEST_F(ButtonTest, FactoryBuildsAnEmptyButton) {
  RegisterWidgetTypes();
  // A bare factory button has no template, so it has no pictures or label.
  const WidgetPtrT widget = CreateWidget(L"button_widget");
  ASSERT_NE(dynamic_cast<B*>(widget.get()), nullptr);
  EXPECT_EQ(widget->GetBroadcastMask(), 0x48);
}

}  // namespace
}  // namespace tarn::gui::test
