// The time line: layout from its definition, frame mappings, rows of key points and spans,
// key point drags (alone and in groups), the ruler and dragging the whole control.
#include "gui/TimeLineWidget.h"

#include <gtest/gtest.h>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "gui/ButtonWidget.h"
#include "gui/TimeLineRows.h"
#include "gui/TimeLineRuler.h"
#include "gui/WidgetFactory.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace tarn::gui::test {
namespace {

using TL = CTimeLineWidget;
using Actions = std::vector<std::wstring>;
// The left button, passed to every press and release these tests send.
constexpr auto kLeft = CBaseWidget::LeftButton;

// Stands in as the time line's parent and keeps every action a child reports, in the order
// reported. Tests clear it just before the step whose actions they compare.
class Recorder : public CProbe {
 public:
  Recorder() : CProbe(L"parent", nullptr) {}
  // Appends the action and its sender together, so actions[i] and senders[i] always belong to the
  // same report.
  void OnChildAction(const std::wstring& action, CWidget* sender) override {
    actions.push_back(action);
    senders.push_back(sender);
  }
  Actions actions;
  std::vector<CWidget*> senders;
};

// A bare widget with the given offset and size. Zero sizes are left for Load's layout to fill:
// panel_main is built 0 by 0 and is checked at 300 by 200 afterwards.
WidgetPtrT Plain(const wchar_t* id, float x, float y, float w, float h) {
  WidgetPtrT widget(new CWidget(id, 0, 0));
  widget->SetOffset(x, y);
  widget->SetSize(w, h);
  return widget;
}

// Builds a 400 by 200 time line as the Recorder's child, registers the textures its definition
// names, adds the close button and panel tree that Load lays out, then loads it.
class TimeLineTest : public testing::Test {
 protected:
  void SetUp() override {
    // The ids match the image values in Definition. The span textures are 8 high, the span height
    // checked later.
    for (auto [id, w, h] : {std::tuple{L"kp", 40, 10}, {L"an", 40, 8}, {L"aa", 40, 8},
                            {L"bar", 10, 10}, {L"thumb", 6, 30}, {L"scale", 10, 30}}) {
      graphics::CAnimatedTexture texture;
      texture.SetSize(w, h);
      resources.AddTexture(id, texture);
    }
    timeLine = new TL(L"tl", 0, 10, 5.0f);
    parent->AddWidget(timeLine);
    // The size is set before Load, which lays out from it. panel_main runs from x 80 to 380, so it
    // is 300 wide and the 20-wide close button lands at 400 - 20 = 380.
    timeLine->SetSize(400, 200);
    // The definition's children, as the layout box would have made them.
    close = new CButtonWidget(graphics::CImage(), nullptr, L"button_close", 0, 0);
    close->SetSize(20, 20);
    timeLine->AddWidget(close);
    // panel_animation_bar is 80 by 24; rows come out 24 high. The labels panel becomes 80 by 170,
    // the 200 height less the 30-high scale panel.
    const WidgetPtrT labels = Plain(L"panel_labels", 0, 0, 0, 0);
    labels->AddWidget(Plain(L"panel_animation_bar", 0, 0, 80, 24));
    timeLine->AddWidget(labels);
    const WidgetPtrT main = Plain(L"panel_main", 80, 0, 0, 0);
    // The 30-high scale panel pushes panel_animations down to y 30 and leaves it 170 high.
    main->AddWidget(Plain(L"panel_scale", 0, 0, 0, 30));
    main->AddWidget(Plain(L"panel_animations", 0, 0, 0, 0));
    timeLine->AddWidget(main);
    timeLine->Load(*Definition({}), *Node(L"GUITemplates"));
  }
  // Extra pairs go in front of the defaults. The broken-definition test passes length "ten" and
  // expects 0 frames, which shows the entry in front is the one read.
  static std::shared_ptr<core::CSettingsGroup> Definition(
      std::vector<std::pair<std::wstring, std::wstring>> extra) {
    std::vector<std::pair<std::wstring, std::wstring>> values = {
        {L"length", L"10"},           {L"step_line", L"5"},
        {L"scale_offset", L"20"},     {L"keypoint_image", L"kp"},
        {L"anim_image_normal", L"an"}, {L"anim_image_assigned", L"aa"},
        {L"anim_bar_image", L"bar"},  {L"thumb_image", L"thumb"},
        {L"scale_bar_image", L"scale"}};
    values.insert(values.begin(), extra.begin(), extra.end());
    return Node(L"time_line_widget", values);
  }
  // A row with key points at the frames.
  TL::CAnimationBarWidget& Row(std::initializer_list<int> frames) {
    // Every row shares the name "row" and user data 0. EXPECT_NE is used because gtest's ASSERT_*
    // macros only work in functions returning void.
    TL::CAnimationBarWidget* row = timeLine->AddAnimationBar(L"row", 0);
    EXPECT_NE(row, nullptr);
    // Frames are inserted in the order given, not sorted; the row keeps its spans sorted by frame.
    for (int frame : frames) row->InsertKeyPoint(frame, false, 0);
    return *row;
  }
  static std::vector<std::pair<int, int>> Spans(const TL::CAnimationBarWidget& row) {
    // Each span becomes a pair of its left and right key-point frames, in the row's iteration
    // order.
    std::vector<std::pair<int, int>> spans;
    for (auto it = row.GetAnimations(); !it.IsEnd(); it.Next())
      spans.emplace_back(it.Get()->GetLeft()->GetFrame(), it.Get()->GetRight()->GetFrame());
    return spans;
  }
  // Presses the key point with the modifiers, drags it in its row to frame, releases.
  void DragKeyPoint(TL::CAnimationBarWidget& row, int frame, int to, int modifiers) {
    TL::CKeyPointWidget* keyPoint = row.GetKeyPointByFrame(frame);
    // A fatal assertion in a helper returns only from the helper, so the calling test goes on.
    ASSERT_NE(keyPoint, nullptr);
    ASSERT_TRUE(keyPoint->OnMouseDown({1, 1}, kLeft, modifiers, false));
    // The + 1 keeps the pointer inside frame `to`. GetFrameByPos truncates, so 34.9 maps to frame
    // 2 even though frame 3 starts at 35.
    const int x = static_cast<int>(timeLine->GetPosByFrame(to)) + 1;
    row.OnMouseMove({x, 1}, modifiers, true);
    row.OnMouseUp({x, 1}, kLeft, modifiers, true);
  }

  // The resource manager that holds the textures registered in SetUp and the font added in the
  // drawing test.
  core::CResourceManager resources;
  // Owned here so the time line keeps a live parent for the whole test.
  boost::intrusive_ptr<Recorder> parent{new Recorder};
  boost::intrusive_ptr<TL> timeLine;
  boost::intrusive_ptr<CButtonWidget> close;
};

// With 5 pixels a frame, frame 3 sits at 35. Frame 30 gives 990 ms, but 990 ms maps back to 29, so
// the two conversions do not round-trip exactly.
TEST(TimeLineMappings, FramesPixelsAndMilliseconds) {
  const boost::intrusive_ptr<TL> timeLine(new TL(L"", 100, 30, 5.0f));
  EXPECT_EQ(timeLine->FrameToTime(30), 990);
  EXPECT_EQ(timeLine->TimeToFrame(990), 29);
  EXPECT_EQ(timeLine->GetPosByFrame(3), 35.0f);
  EXPECT_EQ(timeLine->GetFrameByPos(16), 0) << "truncated toward zero";
  EXPECT_EQ(timeLine->GetFrameByPos(34.9f), 2);
  // Rows need the panels Load finds, so a line that was never loaded refuses them.
  EXPECT_EQ(timeLine->AddAnimationBar(L"early", 0), nullptr) << "before Load";
  // A line with a zero rate: times collapse to 0, and a pixel position saturates to the largest
  // int.
  const boost::intrusive_ptr<TL> still(new TL(L"", 100, 0, 0.0f));
  EXPECT_EQ(still->FrameToTime(5), 0);
  EXPECT_EQ(still->GetFrameByPos(50), std::numeric_limits<int>::max()) << "saturated, defined";
}

// A length of 10 s at 10 frames a second gives 100 frames, so the ruler spans 100 × 5 + 20 = 520
// pixels.
TEST_F(TimeLineTest, LoadReadsTheDefinitionAndLaysOutThePanels) {
  EXPECT_EQ(timeLine->GetTotalFrames(), 100) << "10 s at the factory's 10 frames per second";
  EXPECT_EQ(close->GetOffset(), misc::FloatVector(380, 0));
  const WidgetPtrT main = timeLine->GetWidget(L"panel_main", true);
  EXPECT_EQ(main->GetSize(), misc::FloatVector(300, 200));
  EXPECT_TRUE(main->GetFlags() & CBaseWidget::FlagClipDraw);
  const WidgetPtrT animations = timeLine->GetWidget(L"panel_animations", true);
  EXPECT_EQ(animations->GetOffset(), misc::FloatVector(0, 30));
  EXPECT_EQ(animations->GetSize(), misc::FloatVector(300, 170));
  EXPECT_EQ(timeLine->GetWidget(L"panel_labels", true)->GetSize(), misc::FloatVector(80, 170));
  const WidgetPtrT ruler = timeLine->GetWidget(L"scale_bar", true);
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->GetSize(), misc::FloatVector(520, 30)) << "100 frames x 5 + 20";
  EXPECT_NE(ruler->GetWidget(L"drawer"), nullptr);
  EXPECT_NE(ruler->GetWidget(L"thumb"), nullptr);

  // A fresh line with no parent and no panels, loaded with the extra pairs in front of the
  // defaults.
  const auto again = [&](std::vector<std::pair<std::wstring, std::wstring>> extra) {
    const boost::intrusive_ptr<TL> other(new TL(L"", 0, 10, 5.0f));
    other->Load(*Definition(extra), *Node(L"GUITemplates"));
    return other;
  };
  // A rate of 0 is read back as 20 frames a second, so the 10 s length becomes 200 frames.
  EXPECT_EQ(again({{L"frames_per_second", L"0"}})->GetFramesPerSecond(), 20);
  EXPECT_EQ(again({{L"frames_per_second", L"0"}})->GetTotalFrames(), 200);
  EXPECT_FALSE(again({{L"draggable", L"True"}})->IsDraggable()) << "only the exact text true";
  std::string log;
  // CaptureLog collects what the line logs while loading. The 0 step leaves 5 pixels a frame in
  // place, and the log names the line's id together with step_line.
  log = CaptureLog([&] {
    const auto broken = again({{L"id", L"line"}, {L"length", L"ten"}, {L"step_line", L"0"}});
    EXPECT_EQ(broken->GetTotalFrames(), 0);
    EXPECT_EQ(broken->GetPixelsPerFrame(), 5.0f);
    EXPECT_EQ(broken->AddAnimationBar(L"row", 0), nullptr) << "no panels: no rows";
  });
  // A line without panels logs the missing panel_animation_bar template.
  EXPECT_NE(log.find("panel_animation_bar"), std::string::npos);
  EXPECT_NE(log.find("Time line \"line\": step_line"), std::string::npos) << log;
}

// Rows are as wide as the ruler (520) and as high as the template (24). Each new row starts where
// the previous one ends.
TEST_F(TimeLineTest, RowsStackUnderEachOther) {
  TL::CAnimationBarWidget* first = timeLine->AddAnimationBar(L"one", 7);
  TL::CAnimationBarWidget* second = timeLine->AddAnimationBar(L"two", 8);
  EXPECT_EQ(first->GetSize(), misc::FloatVector(520, 24));
  EXPECT_EQ(second->GetOffset().Y, 24);
  EXPECT_EQ(timeLine->EnumAnimationBars(), 2);
  EXPECT_EQ(timeLine->GetAnimationBarByUserData(8), second);
  EXPECT_EQ(timeLine->GetAnimationBarByUserData(9), nullptr);
  // Removing a row restacks those below it, and removing the same row twice fails the second time.
  EXPECT_TRUE(timeLine->RemoveAnimationBar(first));
  EXPECT_FALSE(timeLine->RemoveAnimationBar(first)) << "not this time line's any more";
  EXPECT_EQ(second->GetOffset().Y, 0);
  timeLine->Clear();
  EXPECT_EQ(timeLine->EnumAnimationBars(), 0);
  // Clear also takes the key points out of the rows it drops, as second's count of 0 shows.
  EXPECT_EQ(second->EnumKeyPoints(), 0);
}

TEST_F(TimeLineTest, KeyPointsKeepTheirSpansInOrder) {
  // Inserting 10, 30, 20 still yields spans in frame order, one span between each pair of
  // neighbours.
  TL::CAnimationBarWidget& row = Row({10, 30, 20});
  EXPECT_EQ(Spans(row), (std::vector<std::pair<int, int>>{{10, 20}, {20, 30}}));
  row.InsertKeyPoint(5, false, 0);
  EXPECT_EQ(Spans(row), (std::vector<std::pair<int, int>>{{5, 10}, {10, 20}, {20, 30}}));
  row.InsertKeyPoint(40, false, 0);
  EXPECT_EQ(Spans(row).back(), std::make_pair(30, 40));

  TL::CKeyPointWidget* twenty = row.GetKeyPointByFrame(20);
  // An insert at an occupied frame returns the existing key point and ignores the new interpolate
  // flag and user data.
  EXPECT_EQ(row.InsertKeyPoint(20, true, 9), twenty) << "an occupied frame changes nothing";
  EXPECT_FALSE(twenty->IsInterpolate());
  // The nearest key point is the one at or before the frame. 25 gives 20, not 30 at the same
  // distance, and 4 gives none even though 5 is one frame away.
  EXPECT_EQ(row.GetNearestKeyPointByFrame(25), twenty);
  EXPECT_EQ(row.GetNearestKeyPointByFrame(4), nullptr);
  EXPECT_GT(twenty->GetLayer(), Spans(row).size() + 100u) << "key points lie above spans";

  // Removing a middle key point merges its two spans: {10, 20} and {20, 30} become {10, 30}.
  // Removing an end key point drops the one span it closes.
  EXPECT_TRUE(row.RemoveKeyPoint(twenty));
  EXPECT_EQ(Spans(row), (std::vector<std::pair<int, int>>{{5, 10}, {10, 30}, {30, 40}}));
  EXPECT_TRUE(row.RemoveKeyPoint(row.GetKeyPointByFrame(5)));
  EXPECT_TRUE(row.RemoveKeyPoint(row.GetKeyPointByFrame(40)));
  EXPECT_EQ(Spans(row), (std::vector<std::pair<int, int>>{{10, 30}}));

  TL::CAnimationBarWidget& other = Row({3});
  EXPECT_FALSE(other.RemoveKeyPoint(row.GetKeyPointByFrame(10))) << "a foreign key point";
  // A row with one key point has no span, yet the removal still succeeds.
  EXPECT_TRUE(other.RemoveKeyPoint(other.GetKeyPointByFrame(3))) << "no span to remove";
}

TEST_F(TimeLineTest, AnInterpolatingKeyPointShowsItsSpanAssigned) {
  TL::CAnimationBarWidget& row = Row({10, 20});
  row.GetKeyPointByFrame(10)->SetInterpolate(true);
  // Two updates are needed because the span is placed from its key points' positions, which the
  // first update sets.
  row.Update();  // places the key points
  row.Update();  // the span follows them
  const TL::CAnimationWidget& span = *row.GetAnimations().Get();
  EXPECT_TRUE(span.IsAssigned());
  // It runs from the centre of its left key point to the centre of its right one.
  EXPECT_EQ(span.GetOffset().X, timeLine->GetPosByFrame(10));
  // From the centre of frame 10 to the centre of frame 20: 10 frames × 5 pixels = 50 wide, 8 high
  // from the span texture.
  EXPECT_EQ(span.GetSize(), misc::FloatVector(50, 8));
}

TEST_F(TimeLineTest, DraggedKeyPointsStayBetweenTheirNeighbours) {
  TL::CAnimationBarWidget& row = Row({10, 15, 20});
  struct Case {
    int to, modifiers, expected;
  };
  // The key point at 15 lies between neighbours at 10 and 20. Alone, it stops one frame short of
  // them: a drag to 2 gives 11 and a drag to 40 gives 19. With Ctrl the neighbour at 20 moves
  // along, 5 frames ahead, so 15 can reach 99 - 5 = 94 at most.
  TL::CKeyPointWidget* moving = row.GetKeyPointByFrame(15);
  // With Ctrl the key point at 20 is dragged along (so 15 stops 5 before the last frame);
  // it is put back after each case.
  for (const Case& c : {Case{2, 0, 11}, Case{40, 0, 19}, Case{40, TL::ControlPressed, 40},
                        Case{500, TL::ControlPressed, 94}}) {
    // Resets the dragged key point to 15 and the follower to 20, so each case starts from the same
    // row.
    moving->SetFrame(15, false);
    for (auto it = row.GetKeyPoints(); !it.IsEnd(); it.Next())
      if (it.Get().get() != moving && it.Get()->GetFrame() != 10) it.Get()->SetFrame(20, false);
    parent->actions.clear();
    DragKeyPoint(row, 15, c.to, c.modifiers);
    EXPECT_EQ(moving->GetFrame(), c.expected) << c.to;
    EXPECT_EQ(timeLine->GetSelectedKeyPoint(), moving);
    // Order of the reports: value_changed first, then key_point_selected, and
    // key_point_changing_ended at the release.
    EXPECT_EQ(parent->actions.front(), L"value_changed");
    EXPECT_EQ(parent->actions[1], L"key_point_selected");
    EXPECT_EQ(parent->actions.back(), L"key_point_changing_ended");
  }
  // The press selects the key point while it is still at 15, so the current frame becomes 15.
  EXPECT_EQ(timeLine->GetCurrentFrame(), 15) << "the selection moved the current frame";

  TL::CAnimationBarWidget& other = Row({20});
  TL::CKeyPointWidget* locked = other.GetKeyPointByFrame(20);
  locked->SetLock(true);
  parent->actions.clear();
  // A locked key point does not move and produces no key_point_changed, only the press and release
  // reports.
  DragKeyPoint(other, 20, 25, 0);
  EXPECT_EQ(locked->GetFrame(), 20);
  EXPECT_EQ(parent->actions, (Actions{L"value_changed", L"key_point_selected",
                                      L"key_point_changing_ended"}));
}

TEST_F(TimeLineTest, CtrlDragsEveryLaterKeyPointAlong) {
  TL::CAnimationBarWidget& own = Row({5, 10, 20});
  TL::CAnimationBarWidget& other = Row({13, 16, 30});
  // Ctrl moves the pressed key point and every later one in its row by the same amount: 10 → 14
  // carries 20 → 24, while 5 stays.
  DragKeyPoint(own, 10, 14, TL::ControlPressed);
  EXPECT_EQ(own.GetKeyPointByFrame(24) != nullptr, true) << "20 followed by 4";
  EXPECT_EQ(Spans(other), (std::vector<std::pair<int, int>>{{13, 16}, {16, 30}})) << "other rows stay";

  // With Alt the other rows come too. Other's first member, 16, sits 3 right of 13: the
  // group moves left by 2 at most.
  parent->actions.clear();
  // The group is every key point at or after the pressed one's frame 14: own's 14 and 24, and
  // other's 16 and 30. Other's 16 can go no lower than 14, one past 13, so the whole group moves
  // by -2.
  DragKeyPoint(own, 14, 0, TL::ControlPressed | TL::AltPressed);
  EXPECT_NE(own.GetKeyPointByFrame(12), nullptr);
  EXPECT_NE(own.GetKeyPointByFrame(22), nullptr);
  EXPECT_NE(other.GetKeyPointByFrame(14), nullptr);
  EXPECT_NE(other.GetKeyPointByFrame(28), nullptr);
  EXPECT_EQ(std::count(parent->actions.begin(), parent->actions.end(), L"key_point_changed"), 4)
      << "once for every key point moved";
  EXPECT_FALSE(other.IsKeyPointSelected());
  EXPECT_EQ(own.GetSelectedKeyPoint(), own.GetKeyPointByFrame(12));
}

// The last frame is 99. Own holds 25 and 95 after the press point, and other holds 30 and 97.
TEST_F(TimeLineTest, AGroupDragKeepsEveryKeyPointInsideTheLine) {
  const int last = timeLine->GetTotalFrames() - 1;
  TL::CAnimationBarWidget& own = Row({10, 25, last - 4});
  TL::CAnimationBarWidget& other = Row({30, last - 2});
  DragKeyPoint(own, 25, last, TL::ControlPressed | TL::AltPressed);
  // The farthest member, other's last - 2, reaches the end: the group moves 2 frames.
  EXPECT_NE(own.GetKeyPointByFrame(27), nullptr);
  EXPECT_NE(own.GetKeyPointByFrame(last - 2), nullptr);
  EXPECT_NE(other.GetKeyPointByFrame(32), nullptr);
  EXPECT_NE(other.GetKeyPointByFrame(last), nullptr);
  // Own's members 27 and 97 can move 2 more, so 27 reaches 29.
  DragKeyPoint(own, 27, last, TL::ControlPressed);  // its own row alone: up to last - 2 + 2
  EXPECT_NE(own.GetKeyPointByFrame(29), nullptr);
  EXPECT_NE(own.GetKeyPointByFrame(last), nullptr);

  // A member already beyond the end: the group cannot go right, and still goes left.
  TL::CAnimationBarWidget& beyond = Row({10, 40, last + 50});
  DragKeyPoint(beyond, 40, 60, TL::ControlPressed);
  EXPECT_NE(beyond.GetKeyPointByFrame(40), nullptr) << "dragged right, it stays";
  EXPECT_NE(beyond.GetKeyPointByFrame(last + 50), nullptr);
  DragKeyPoint(beyond, 40, 30, TL::ControlPressed);
  EXPECT_NE(beyond.GetKeyPointByFrame(30), nullptr);
  EXPECT_NE(beyond.GetKeyPointByFrame(last + 40), nullptr);
}

// Key points added or taken away, or rows removed, by a script while the player drags: the
// dragged key point still stops short of its neighbours as they now are, and a group drag goes
// on moving the rows that are left.
TEST_F(TimeLineTest, ChangingTheRowsWhileDraggingKeepsTheKeyPointsInOrder) {
  // Presses a key point in the row; the ASSERT leaves only the lambda on failure.
  const auto press = [&](TL::CAnimationBarWidget& row, int frame, int modifiers) {
    ASSERT_TRUE(row.GetKeyPointByFrame(frame)->OnMouseDown({1, 1}, kLeft, modifiers, false));
  };
  const auto moveTo = [&](TL::CAnimationBarWidget& row, int frame) {
    row.OnMouseMove({static_cast<int>(timeLine->GetPosByFrame(frame)) + 1, 1}, 0, true);
  };
  // Lists the frames of the given rows' key points, row by row, in iteration order.
  const auto frames = [](std::initializer_list<const TL::CAnimationBarWidget*> rows) {
    std::vector<int> all;
    for (const TL::CAnimationBarWidget* row : rows)
      for (auto it = row->GetKeyPoints(); !it.IsEnd(); it.Next()) all.push_back(it.Get()->GetFrame());
    return all;
  };
  TL::CAnimationBarWidget& removing = Row({10, 20, 30});
  press(removing, 10, 0);
  moveTo(removing, 15);
  // The dragged key point's right neighbour becomes 30. A move toward 40 then stops at 29.
  ASSERT_TRUE(removing.RemoveKeyPoint(removing.GetKeyPointByFrame(20)));
  moveTo(removing, 40);
  // The release at x 1 does not move anything; the frames checked are those from the last move.
  removing.OnMouseUp({1, 1}, kLeft, 0, true);
  EXPECT_EQ(frames({&removing}), (std::vector<int>{29, 30}));

  TL::CAnimationBarWidget& adding = Row({10, 20, 30});
  press(adding, 20, 0);
  moveTo(adding, 22);
  // The new key point at 25 becomes the right neighbour, so a move to 28 stops at 24.
  adding.InsertKeyPoint(25, false, 0);
  moveTo(adding, 28);
  EXPECT_EQ(frames({&adding}), (std::vector<int>{10, 24, 25, 30}));
  // The new key point at 15 becomes the left neighbour, so a move to 0 stops at 16.
  adding.InsertKeyPoint(15, false, 0);
  moveTo(adding, 0);
  adding.OnMouseUp({1, 1}, kLeft, 0, true);
  EXPECT_EQ(frames({&adding}), (std::vector<int>{10, 15, 16, 25, 30}));

  timeLine->Clear();
  TL::CAnimationBarWidget& own = Row({5, 10, 20});
  TL::CAnimationBarWidget& other = Row({13, 16});
  TL::CAnimationBarWidget& removed = Row({40});
  // The group covers own's 10 and 20, other's 13 and 16, and removed's 40. The move to 12 shifts
  // all of them by 2.
  press(own, 10, TL::ControlPressed | TL::AltPressed);
  moveTo(own, 12);
  ASSERT_TRUE(timeLine->RemoveAnimationBar(&removed));
  // The shift is measured from the press, so frame 20 means +10 for the rows still on the line:
  // own becomes 20 and 30, other 23 and 26. Own's 5 lies before the press frame and stays.
  moveTo(own, 20);
  own.OnMouseUp({1, 1}, kLeft, 0, true);
  EXPECT_EQ(frames({&own, &other}), (std::vector<int>{5, 20, 30, 23, 26}));
  EXPECT_EQ(frames({&removed}), std::vector<int>{42}) << "the removed row stays where it was";
}

TEST_F(TimeLineTest, SelectingASpanDeselectsOtherRows) {
  TL::CAnimationBarWidget& first = Row({10, 20});
  TL::CAnimationBarWidget& second = Row({10, 20});
  DragKeyPoint(first, 10, 10, 0);
  ASSERT_TRUE(first.IsKeyPointSelected());
  TL::CAnimationWidget* span = second.GetAnimations().Get().get();
  parent->actions.clear();
  // A right-button press on the second row's span clears the first row's key-point selection and
  // selects the span. It reports only animation_selected, sent by the span's row.
  ASSERT_TRUE(span->OnMouseDown({1, 1}, CBaseWidget::RightButton, 0, false));
  EXPECT_FALSE(first.IsKeyPointSelected());
  EXPECT_EQ(timeLine->GetSelectedAnimation(), span);
  EXPECT_EQ(parent->actions, Actions{L"animation_selected"});
  EXPECT_EQ(parent->senders.back(), &second);
}

TEST_F(TimeLineTest, TheRulerSetsTheCurrentFrame) {
  auto* ruler = static_cast<TL::CScaleBarWidget*>(timeLine->GetWidget(L"scale_bar", true).get());
  struct Case {
    int x, frame;
  };
  // Pixels map to frames after the 20-pixel scale offset: x 70 gives (70 - 20) / 5 = 10. x 5 and x
  // -30 clamp to 0, and x 10000 clamps to the last frame, 99. Each press reports exactly one
  // value_changed.
  for (const Case& c : {Case{-30, 0}, Case{5, 0}, Case{70, 10}, Case{10000, 99}}) {
    parent->actions.clear();
    EXPECT_TRUE(ruler->OnMouseDown({c.x, 5}, kLeft, 0, false));
    EXPECT_EQ(timeLine->GetCurrentFrame(), c.frame) << c.x;
    EXPECT_EQ(parent->actions, Actions{L"value_changed"});
    ruler->OnMouseUp({c.x, 5}, kLeft, 0, true);
  }
  // A press on the thumb starts a drag that follows the pointer until the release.
  ruler->OnChildAction(L"selected", ruler->GetThumb());
  ruler->OnMouseMove({70, 5}, 0, true);
  EXPECT_EQ(timeLine->GetCurrentFrame(), 10);
  ruler->OnMouseUp({70, 5}, kLeft, 0, true);
  ruler->OnMouseMove({120, 5}, 0, true);
  EXPECT_EQ(timeLine->GetCurrentFrame(), 10);
  ruler->Update();
  // Frame 10 sits at 70 and the thumb is 6 wide, so its left edge is at 70 - 3.
  EXPECT_EQ(ruler->GetThumb()->GetOffset().X, 70 - 3) << "centred on frame 10";

  // 40 of 104 frames scrolled: the ruler moves 200 px left, and the drawer shows from
  // frame (200 - 20) / 5 = 36 to 36 + (300 + 20) / 5.
  timeLine->SetScrollValue(false, 40);
  EXPECT_EQ(ruler->GetOffset().X, -200);
  auto* drawer = static_cast<TL::CScaleDrawerWidget*>(ruler->GetWidget(L"drawer").get());
  EXPECT_EQ(drawer->GetFirstVisibleFrame(), 36);
  EXPECT_EQ(drawer->GetLastVisibleFrame(), 100);
  EXPECT_EQ(timeLine->GetScrollValue(false), 40);
}

TEST(TimeLineRuler, LabelsStandAtWholeSecondsWithRoomForOne) {
  // Both steps are multiples of 10 frames, one second at 10 frames a second. Doubling the first
  // argument from 30 to 60 doubles the step.
  EXPECT_EQ(TL::CScaleDrawerWidget::GetLabelStep(30, 10, 5.0f), 10);
  EXPECT_EQ(TL::CScaleDrawerWidget::GetLabelStep(60, 10, 5.0f), 20);
  EXPECT_EQ(TL::CScaleDrawerWidget::GetLabelStep(0, 10, 0.5f), 0) << "under a pixel per frame";
  EXPECT_EQ(TimeLineLabel(0), L"00:00");
  // Labels read minutes:seconds with the fraction dropped: 75.5 s gives 01:15.
  EXPECT_EQ(TimeLineLabel(75.5f), L"01:15");
}

TEST_F(TimeLineTest, PressingOutsideTheChildrenDragsTheControl) {
  timeLine->SetOffset(10, 10);
  // The press lands inside the line but outside its children, so it starts a drag of the whole
  // control.
  EXPECT_TRUE(timeLine->OnMouseDown({390, 190}, kLeft, 0, false));
  EXPECT_TRUE(timeLine->OnMouseMove({400, 195}, 0, true));
  // The offset follows the pointer's change from the press point: (400 - 390, 195 - 190) added to
  // (10, 10).
  EXPECT_EQ(timeLine->GetOffset(), misc::FloatVector(20, 15));
  EXPECT_TRUE(timeLine->OnMouseUp({400, 195}, kLeft, 0, true));
  EXPECT_EQ(timeLine->GetOffset(), misc::FloatVector(30, 20)) << "the release moves it once more";
  timeLine->SetDraggable(false);
  // Without dragging enabled, or without a parent, the press is not taken.
  EXPECT_FALSE(timeLine->OnMouseDown({390, 190}, kLeft, 0, false));
  const boost::intrusive_ptr<TL> orphan(new TL(L"", 10, 10, 5));
  EXPECT_FALSE(orphan->OnMouseDown({1, 1}, kLeft, 0, false)) << "no parent";
}

TEST_F(TimeLineTest, TheCloseButtonClosesTheTimeLine) {
  // The close button's "pressed" report becomes timeline_close, reported with the time line as
  // sender.
  timeLine->OnChildAction(L"pressed", close.get());
  EXPECT_EQ(parent->actions, Actions{L"timeline_close"});
  EXPECT_EQ(parent->senders.back(), timeLine.get());
}

// A time line of its own, 400 by 200, its ruler 300 wide.
boost::intrusive_ptr<TL> Standalone(const std::shared_ptr<core::CSettingsGroup>& definition) {
  // The same panels as the fixture's, but the line has no parent and its button_close is a plain
  // widget. Used where only layout and drawing matter.
  const boost::intrusive_ptr<TL> line(new TL(L"", 0, 10, 5.0f));
  line->SetSize(400, 200);
  line->AddWidget(Plain(L"button_close", 0, 0, 20, 20));
  const WidgetPtrT main = Plain(L"panel_main", 80, 0, 0, 0);
  main->AddWidget(Plain(L"panel_scale", 0, 0, 0, 30));
  main->AddWidget(Plain(L"panel_animations", 0, 0, 0, 0));
  line->AddWidget(main);
  const WidgetPtrT labels = Plain(L"panel_labels", 0, 0, 0, 0);
  labels->AddWidget(Plain(L"panel_animation_bar", 0, 0, 80, 24));
  line->AddWidget(labels);
  line->Load(*definition, *Node(L"GUITemplates"));
  return line;
}

TEST_F(TimeLineTest, DrawsRulerRowsAndLabels) {
  // The synthetic font has glyphs for digits and the colon, enough for the mm:ss labels. It is
  // registered as "small", the name the definition gives.
  graphics::test::SyntheticFont font(L"0123456789:", 6);
  resources.AddFont(L"small", font.font);
  const boost::intrusive_ptr<TL> drawn = Standalone(Definition({{L"font", L"small"}}));
  ASSERT_NE(drawn->GetFont(), nullptr);
  drawn->AddAnimationBar(L"row", 1)->InsertKeyPoint(4, false, 0);
  drawn->Update();

  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer(host);
  renderer.GetBatch().SetDevice(&device);
  renderer.GetBatch().Reset();
  drawn->Draw(renderer);
  renderer.FlushBatch();
  EXPECT_FALSE(device.draws.empty()) << "ticks, labels and pictures";
  // Detaches the local recording device from the batch before the test's locals go.
  renderer.GetBatch().SetDevice(nullptr);
}

// At 200 pixels a frame the 300 pixels of the ruler show frames 0 and 1 (at 20 and 220, after
// the scale offset): each gets its tick.
TEST_F(TimeLineTest, TheRulerTicksEveryFrameItShows) {
  // A step_line of 200 gives 200 pixels a frame, so frames 0 and 1 fall at 20 and 220, both inside
  // the ruler's 300 pixels.
  const boost::intrusive_ptr<TL> zoomed = Standalone(Definition({{L"step_line", L"200"}}));
  const WidgetPtrT drawer = zoomed->GetWidget(L"drawer", true);
  ASSERT_NE(drawer, nullptr);
  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer(host);
  renderer.GetBatch().SetDevice(&device);
  renderer.GetBatch().Reset();
  drawer->Draw(renderer);
  renderer.FlushBatch();
  std::size_t vertices = 0;
  for (const auto& draw : device.draws) vertices += draw.size();
  // Each tick contributes two vertices, so two ticks give 4.
  EXPECT_EQ(vertices, 4u) << "two ticks, no font for labels";
  renderer.GetBatch().SetDevice(nullptr);
}

TEST(TimeLineFactory, CreatesAnEmptyTimeLine) {
  // Registers the widget types first, so CreateWidget can find time_line_widget by name.
  RegisterWidgetTypes();
  const WidgetPtrT widget = CreateWidget(L"time_line_widget");
  const auto* timeLine = dynamic_cast<TL*>(widget.get());
  ASSERT_NE(timeLine, nullptr);
  // A factory-made line has no definition yet: 0 frames, with the defaults of 10 frames a second
  // and 5 pixels a frame, and it is draggable.
  EXPECT_EQ(timeLine->GetTotalFrames(), 0);
  EXPECT_EQ(timeLine->GetFramesPerSecond(), 10);
  EXPECT_EQ(timeLine->GetPixelsPerFrame(), 5.0f);
  EXPECT_EQ(timeLine->GetBroadcastMask(), 72);
  EXPECT_TRUE(timeLine->IsDraggable());
}

}  // namespace
}  // namespace tarn::gui::test
