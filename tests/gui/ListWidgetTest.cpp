/*
 * Tests the list widget: a column of line labels over a background, with a scroll bar that shows
 * only when the lines overflow. The tests cover scrolling by whole lines, keeping the selection
 * and scroll position when lines change, pointer and selection colours, hit testing that respects
 * the insets, loading from templates, and drawing. ControlFixture supplies a parent that records
 * the actions sent to it, a 20-pixel font "plain", textures, templates and a list of played
 * sounds. Make builds a list by hand; other tests load one from the "std" template. ListDraw draws
 * with its own text recorder and checks the selection fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ControlTestSupport.h"
#include "graphics/TextRender.h"
#include "graphics/TextRenderHook.h"
#include "gui/ImageWidget.h"
#include "gui/ListWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

using L = CListWidget;
constexpr auto kLeft = CBaseWidget::LeftButton;
// Three distinct colours, so a line's colour shows which of the three states it is in.
const graphics::Color kNormal(255, 1, 1, 1), kSelected(255, 2, 2, 2), kOver(255, 3, 3, 3);

class ListTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    font = resources.GetFont(L"plain");  // 20 pixels high
    AddTexture(L"bg", 100, 100);
    // The track texture's width of 16 becomes the scroll bar's width. Its height of 200 plus two
    // arrows of 16 gives the 232 a loaded list grows to.
    AddTexture(L"track", 16, 200);
    AddTexture(L"thumb", 64, 40);
    AddTexture(L"arrow", 64, 16);
    const auto look = Add(templates, Node(L"list_template", {{L"id", L"std"},
                                                             {L"font", L"plain"},
                                                             {L"background", L"bg"},
                                                             {L"scroll_template", L"bar"},
                                                             {L"justification", L"left top"},
                                                             {L"color_text_over", L"#255 3 3 3"},
                                                             {L"sound_on_select", L"pick"}}));
    Add(look, Node(L"insets", {{L"left", L"4"}, {L"top", L"6"}}));
    Add(look, Node(L"label_insets", {{L"top", L"2"}, {L"bottom", L"3"}}));
    Add(templates, Node(L"scroll_template", {{L"id", L"bar"},
                                             {L"back_image", L"track"},
                                             {L"thumb_image", L"thumb"},
                                             {L"top_image", L"arrow"},
                                             {L"bottom_image", L"arrow"}}));
  }
  // A 116 x 100 list with a 16-wide scroll bar at its right and no insets: five lines fit.
  ListPtrT Make(int lines) {
    // The same arrow image serves as both the top and the bottom arrow.
    const graphics::CImage arrow(L"arrow");
    ScrollPtrT scroll(new CScrollWidget(graphics::CImage(L"track"), graphics::CImage(L"thumb"),
                                        arrow, arrow, true, L"", 0, 0));
    ListPtrT list(new L(graphics::CImage(L"bg"), scroll, font, L"list", 0, 0));
    // The list is added to the parent before the lines are added, so its actions reach the
    // recorder.
    parent->AddWidget(list);
    list->SetSize(116, 100);
    list->SetListColors(L::ListColorTextNormal, kNormal);
    list->SetListColors(L::ListColorTextSelected, kSelected);
    list->SetListColors(L::ListColorTextOver, kOver);
    for (int i = 0; i < lines; ++i) list->AddLine(L"line" + std::to_wstring(i));
    // Clearing the actions recorded while the list was built means each test counts only what it
    // causes itself.
    parent->actions.clear();
    return list;
  }
  static bool ScrollShown(const ListPtrT& list) {
    // The bar counts as shown only when it is neither hidden nor disabled.
    return (list->GetScrollBar()->GetFlags() & (CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled)) == 0;
  }
  size_t Selections() const {
    size_t n = 0;
    // Counts only "line_selected" actions, ignoring the scroll bar's own actions.
    for (const auto& [action, sender] : parent->actions) n += action == L"line_selected";
    return n;
  }

  const graphics::CFont* font = nullptr;
};

TEST_F(ListTest, ShowsTheScrollBarOnlyWhenTheLinesDoNotFit) {
  const ListPtrT list = Make(4);
  EXPECT_EQ(list->GetBroadcastMask(), 0x48);
  // Four lines of 20 take 80 of the 100, so the bar stays hidden and the background and lines keep
  // the full 116.
  EXPECT_FALSE(ScrollShown(list));
  EXPECT_EQ(list->GetBackground()->GetSize(), misc::FloatVector(116, 100));
  EXPECT_EQ(list->GetLineLabel(3)->GetOffset(), misc::FloatVector(0, 60));
  EXPECT_EQ(list->GetLineLabel(3)->GetSize(), misc::FloatVector(116, 20));
  list->AddLine(L"line4");
  // With the fifth line, the bar shows with a maximum value and a page size of 5. It takes the
  // rightmost 16 pixels, and the background and lines narrow to 100.
  EXPECT_TRUE(ScrollShown(list));
  EXPECT_EQ(list->GetScrollBar()->GetMaxValue(), 5);
  EXPECT_EQ(list->GetScrollBar()->GetPageSize(), 5);
  EXPECT_EQ(list->GetScrollBar()->GetOffset(), misc::FloatVector(100, 0));
  EXPECT_EQ(list->GetScrollBar()->GetSize(), misc::FloatVector(16, 100));
  EXPECT_EQ(list->GetBackground()->GetSize(), misc::FloatVector(100, 100));
  EXPECT_EQ(list->GetLineLabel(0)->GetSize().X, 100);
  list->ClearLines();
  EXPECT_FALSE(ScrollShown(list));
  EXPECT_EQ(list->GetScrollBar()->GetMaxValue(), 1);
}

TEST_F(ListTest, ScrollingMovesTheLinesByWholeLines) {
  const ListPtrT list = Make(12);
  list->SetScrollValue(3);
  EXPECT_EQ(list->GetScrollValue(), 3);
  EXPECT_EQ(list->GetLineLabel(0)->GetOffset().Y, -60);
  EXPECT_EQ(list->GetLineLabel(5)->GetOffset().Y, 40);
  // A wheel step of -1 moves down one line, to value 4.
  EXPECT_TRUE(list->OnMouseWheel({10, 10}, -1, 0, false));
  EXPECT_EQ(list->GetScrollValue(), 4);
  EXPECT_EQ(list->GetLineLabel(0)->GetOffset().Y, -80);
  // The parent also sees the scroll bar's own action.
  ASSERT_FALSE(parent->actions.empty());
  EXPECT_EQ(parent->actions.back().first, L"value_changed");
  EXPECT_EQ(parent->actions.back().second, list->GetScrollBar());
  // A press on a line takes the scroll position into account.
  EXPECT_TRUE(list->OnMouseDown({10, 25}, kLeft, 0, false));
  EXPECT_EQ(list->GetSelectedLine(), 5);
}

// Lines removed from a list scrolled to its end: the last lines left still show.
TEST_F(ListTest, RemovingLinesAtTheEndScrollsBackToTheLinesLeft) {
  const ListPtrT list = Make(20);
  list->SetScrollValue(15);
  list->RemoveLine(19);
  // With 19 lines the largest scroll value is 19 - 5 = 14, so the value is pulled back to it.
  EXPECT_EQ(list->GetScrollValue(), 14);
  EXPECT_EQ(list->GetLineLabel(18)->GetOffset().Y, 80) << "the last line at the bottom";
  for (int i = 18; i >= 8; --i) list->RemoveLine(static_cast<unsigned>(i));
  EXPECT_EQ(list->GetScrollValue(), 3);
  EXPECT_EQ(list->GetLineLabel(7)->GetOffset().Y, 80);
  for (int i = 7; i >= 3; --i) list->RemoveLine(static_cast<unsigned>(i));
  // Three lines of 20 fit in 100, so the bar is hidden.
  EXPECT_FALSE(ScrollShown(list));
  EXPECT_EQ(list->GetLineLabel(0)->GetOffset().Y, 0) << "all fit: none scrolled out of sight";
}

// Lines added or removed while the list is scrolled: the line at the top stays there, and the
// scroll bar's value stays its index, so that the next step moves by one whole line.
TEST_F(ListTest, AddingOrRemovingLinesKeepsTheScrollOnAWholeLine) {
  const ListPtrT list = Make(20);
  list->SetScrollValue(8);
  for (const auto& change : {std::function<void()>([&] { list->AddLine(L"new"); }),
                             std::function<void()>([&] { list->RemoveLine(20); }),
                             std::function<void()>([&] { list->RemoveLine(19); })}) {
    change();
    EXPECT_EQ(list->GetScrollBar()->GetValue(), 8);
    EXPECT_EQ(list->GetLineLabel(8)->GetOffset().Y, 0);
  }
  EXPECT_TRUE(list->OnMouseWheel({10, 10}, -1, 0, false));
  EXPECT_EQ(list->GetScrollBar()->GetValue(), 9);
  EXPECT_EQ(list->GetLineLabel(9)->GetOffset().Y, 0) << "line 9 at the top, not cut";
}

TEST_F(ListTest, RemovingLinesKeepsTheSelectionOnItsLine) {
  const ListPtrT list = Make(6);
  list->SelectLine(4, false);
  // Removing a line above the selection moves the selection down one index, to the same line.
  list->RemoveLine(2);
  EXPECT_EQ(list->GetSelectedLine(), 3);
  EXPECT_EQ(Selections(), 1u);
  // Removing the selected line itself clears the selection.
  list->RemoveLine(3);
  EXPECT_EQ(list->GetSelectedLine(), -1);
  EXPECT_EQ(Selections(), 2u);
  list->RemoveLine(0);
  // Index 40 is past the end and removes nothing. Lines line1, line3 and line5 are left.
  list->RemoveLine(40);
  EXPECT_EQ(Selections(), 2u) << "nothing selected, nothing sent";
  EXPECT_EQ(list->EnumLines(), 3u);
  EXPECT_EQ(list->GetLine(0), L"line1");
  // An index past the end reads as an empty string.
  EXPECT_EQ(list->GetLine(3), L"");

  // The last line selected and the line before it removed: the selection follows.
  list->SelectLine(2, false);
  list->RemoveLine(1);
  EXPECT_EQ(list->GetSelectedLine(), 1);
  EXPECT_EQ(list->GetLine(1), L"line5");
}

TEST_F(ListTest, SelectLineIgnoresIndicesPastTheEnd) {
  const ListPtrT list = Make(5);
  list->SelectLine(2, true);
  // Both 7 and 5 lie past the last index, 4, so neither selects nor sends anything.
  list->SelectLine(7, true);
  list->SelectLine(5, true);
  EXPECT_EQ(list->GetSelectedLine(), 2);
  EXPECT_EQ(Selections(), 1u);
  // -1 is accepted: it clears the selection and sends an action with the list as sender.
  list->SelectLine(-1, true);
  EXPECT_EQ(list->GetSelectedLine(), -1);
  EXPECT_EQ(Selections(), 2u);
  ASSERT_EQ(parent->actions.back().second, list.get());

  EXPECT_EQ(list->FindLine(L"line3"), 3u);
  // The search matches case exactly.
  EXPECT_EQ(list->FindLine(L"LINE3"), L::NoLine);
  list->SetLine(3, L"other");
  // Index 9 is past the end, so the line is not set.
  list->SetLine(9, L"ignored");
  EXPECT_EQ(list->FindLine(L"other"), 3u);
}

TEST_F(ListTest, ColoursFollowPointerAndSelection) {
  const ListPtrT list = Make(5);
  list->SelectLine(2, false);
  EXPECT_EQ(list->GetLineLabel(2)->GetColor(), kSelected);
  EXPECT_EQ(list->GetLineLabel(1)->GetColor(), kNormal);
  list->OnMouseMove({10, 45}, 0, false);
  EXPECT_EQ(list->GetPointerOverLine(), 2);
  EXPECT_EQ(list->GetLineLabel(2)->GetColor(), kOver) << "over wins over selected";
  // The pointer at y 500 is over no line, so the call returns false and the line goes back to its
  // selected colour.
  EXPECT_FALSE(list->OnMouseMove({10, 500}, 0, true));
  EXPECT_EQ(list->GetPointerOverLine(), -1);
  EXPECT_EQ(list->GetLineLabel(2)->GetColor(), kSelected);

  // The selected index survives ClearLines and marks the new line at that index.
  list->ClearLines();
  EXPECT_EQ(list->GetSelectedLine(), 2);
  for (int i = 0; i < 3; ++i) list->AddLine(L"again");
  // New lines start in the default colour. They are recoloured only by the pointer move below.
  EXPECT_EQ(list->GetLineLabel(2)->GetColor(), graphics::Color()) << "new lines are white";
  list->OnMouseMove({10, 500}, 0, true);
  EXPECT_EQ(list->GetLineLabel(2)->GetColor(), kSelected);
}

TEST_F(ListTest, PressSelectsTheLineUnderThePointer) {
  ListPtrT list = Make(8);
  EXPECT_TRUE(list->OnMouseDown({10, 30}, kLeft, 0, false));
  EXPECT_EQ(list->GetSelectedLine(), 1);
  EXPECT_EQ(Selections(), 1u);
  EXPECT_TRUE(list->OnMouseDown({10, 30}, kLeft, 0, false)) << "a press on a line reselects it";
  EXPECT_EQ(Selections(), 2u);
  // Eight lines overflow, so the bar takes x 100 to 116. The press at x 105 goes to the bar and
  // leaves the selection as it was.
  EXPECT_TRUE(list->OnMouseDown({105, 30}, kLeft, 0, false)) << "the scroll bar takes it";
  EXPECT_EQ(list->GetSelectedLine(), 1);

  // Without a font no line can be added.
  ListPtrT bare(new L(graphics::CImage(), nullptr, nullptr, L"", 0, 0));
  bare->AddLine(L"x");
  EXPECT_EQ(bare->EnumLines(), 0u);
  EXPECT_EQ(bare->CalcHeightToFitLines(3), 0);
  EXPECT_FALSE(bare->OnMouseWheel({0, 0}, 1, 0, false));
  EXPECT_EQ(bare->GetScrollWidth(), 0);
}

// The lines abut: the pixel row where one line ends is the first row of the next, so a press or
// the pointer there finds that line, as everywhere else on it.
TEST_F(ListTest, TheRowWhereTwoLinesMeetBelongsToTheLowerLine) {
  // So a press at y = 20 * line is counted on that line, not on the one above it.
  const ListPtrT list = Make(5);  // line i from y 20 i to 20 i + 20
  for (const int line : {1, 2, 4}) {
    EXPECT_TRUE(list->OnMouseDown({10, 20 * line}, kLeft, 0, false));
    EXPECT_EQ(list->GetSelectedLine(), line);
    list->OnMouseMove({10, 20 * line}, 0, false);
    EXPECT_EQ(list->GetPointerOverLine(), line);
  }
  EXPECT_EQ(Selections(), 3u);
}

// Only what lies between the top and bottom insets is drawn, so a press on the insets picks
// none of the lines scrolled under them.
TEST_F(ListTest, APressOnTheInsetsPicksNoHiddenLine) {
  ListPtrT list = Make(8);
  list->SetInsets(FloatInsets(0, 10, 0, 10));
  list->SetSize(116, 100);  // lines show between y 10 and 90
  list->SetScrollValue(1);  // line 0 lies under the top inset, line 5 under the bottom one
  // Both presses are taken by the list, yet neither selects a line.
  EXPECT_TRUE(list->OnMouseDown({10, 5}, kLeft, 0, false));
  EXPECT_TRUE(list->OnMouseDown({10, 95}, kLeft, 0, false));
  EXPECT_EQ(Selections(), 0u);
  EXPECT_TRUE(list->OnMouseDown({10, 15}, kLeft, 0, false));
  EXPECT_EQ(list->GetSelectedLine(), 1);
}

TEST_F(ListTest, LoadsLookLinesAndSelectionFromTemplateAndNode) {
  ListPtrT list(new L(graphics::CImage(), nullptr, nullptr, L"", 0, 0));
  const auto node = Node(L"list_widget", {{L"list_template", L"std"}, {L"list_height", L"3"}});
  const auto strings = Add(node, Node(L"strings"));
  Add(strings, Node(L"other", {{L"text", L"skipped"}}));
  for (const wchar_t* text : {L"ab", L"abcdefghabcdefgh", L"c"})
    Add(strings, Node(L"string", {{L"text", text}}));
  sounds.clear();
  list->Load(*node, *templates);
  EXPECT_EQ(list->EnumLines(), 3u);
  EXPECT_EQ(list->GetLine(0), L"ab");
  // Loading selects the first line.
  EXPECT_EQ(list->GetSelectedLine(), 0);
  EXPECT_EQ(list->GetFont(), font);
  EXPECT_EQ(list->GetInsets(), FloatInsets(4, 6, 0, 0));
  EXPECT_EQ(list->GetListColor(L::ListColorTextOver), kOver);
  // The template sets no normal text colour, so it reads as all zero.
  EXPECT_EQ(list->GetListColor(L::ListColorTextNormal), graphics::Color(0, 0, 0, 0));
  // Each line is 25 high, and the top inset of 6 comes first.
  EXPECT_EQ(list->CalcHeightToFitLines(2), 6 + 2 * 25);
  // Width: the widest line (160 and its left inset 4) + scroll bar (16) + insets (4) beats
  // the 100 of the background; height: the scroll bar's 232 beats 6 + 3 * 25.
  EXPECT_EQ(list->GetSize(), misc::FloatVector(184, 232));
  ASSERT_NE(list->GetScrollBar(), nullptr);
  EXPECT_EQ(list->GetScrollBar()->GetParentWidget(), list.get());
  EXPECT_FALSE(ScrollShown(list));
  EXPECT_EQ(list->GetLineLabel(1)->GetOffset(), misc::FloatVector(0, 31));
  // The line's left inset of 4 is the list's own. Its top 2 and bottom 3 come from label_insets.
  EXPECT_EQ(list->GetLineLabel(1)->GetInsets(), FloatInsets(4, 2, 0, 3));
  list->AddLine(L"new");
  EXPECT_EQ(list->GetLineLabel(3)->GetTextFlags(),
            graphics::CTextRender::TextAlignLeft | graphics::CTextRender::TextAlignTop);
  EXPECT_EQ(list->GetLineLabel(0)->GetTextFlags(),
            graphics::CTextRender::TextAlignHCenter | graphics::CTextRender::TextAlignVCenter)
      << "lines added before the justification keep theirs";

  // A press in the inset band above the first line hits none.
  list->OnMouseDown({10, 3}, kLeft, 0, false);
  EXPECT_EQ(list->GetSelectedLine(), 0);
  list->OnMouseDown({10, 35}, kLeft, 0, false);
  EXPECT_EQ(list->GetSelectedLine(), 1);
  EXPECT_EQ(sounds, (std::vector<std::wstring>{L"pick"}));
}

// A loaded list whose lines fit hides its scroll bar: the background and the lines then take the
// whole width, and turning the wheel does not move the lines sideways.
TEST_F(ListTest, ALoadedListWithoutItsScrollBarUsesTheWholeWidth) {
  Add(templates, Node(L"list_template", {{L"id", L"barless"}, {L"font", L"plain"}, {L"background", L"bg"}}));
  const struct {
    const wchar_t* look;
    int lines;
    float bar;
  } cases[] = {{L"std", 1, 0}, {L"std", 20, 16}, {L"barless", 1, 0}, {L"barless", 20, 0}};
  for (const auto& [look, lines, bar] : cases) {
    ListPtrT list(new L(graphics::CImage(), nullptr, nullptr, L"", 0, 0));
    const auto node = Node(L"list_widget", {{L"list_template", look}});
    const auto strings = Add(node, Node(L"strings"));
    for (int i = 0; i < lines; ++i) Add(strings, Node(L"string", {{L"text", L"abcdefghabcdefgh"}}));
    list->Load(*node, *templates);
    parent->AddWidget(list);
    SCOPED_TRACE(std::wstring(look) + L", " + std::to_wstring(lines) + L" lines");
    if (list->GetScrollBar()) EXPECT_EQ(ScrollShown(list), bar != 0);
    EXPECT_EQ(list->GetBackground()->GetSize().X, list->GetSize().X - bar);
    const misc::FloatVector before = list->GetLineLabel(0)->GetSize();
    EXPECT_EQ(before.X, list->GetBackground()->GetSize().X);
    // A wheel turn does not change the line's width, whether or not a bar is shown.
    list->OnMouseWheel({10, 10}, 1, 0, false);
    EXPECT_EQ(list->GetLineLabel(0)->GetSize(), before);
  }
}

TEST_F(ListTest, FactoryBuildsAnEmptyList) {
  RegisterWidgetTypes();
  const WidgetPtrT widget = CreateWidget(L"list_widget");
  const auto* list = dynamic_cast<L*>(widget.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetScrollBar(), nullptr);
  // The factory's list starts with the same broadcast mask as a list built by hand.
  EXPECT_EQ(list->GetBroadcastMask(), 0x48);
}

}  // namespace
}  // namespace tarn::gui::test

namespace tarn::gui::test {
namespace {

// Records the texts the lines hand to the renderer.
struct TextLog : graphics::ITextRender {
  // Keeps every text in call order, so the test can see that each line was drawn once per Draw.
  std::vector<std::wstring> texts;
  void RenderText(graphics::CRenderer&, const graphics::CFont*, const std::wstring& text,
                  const misc::IntRect&, int, int, const graphics::Color&, const graphics::Color&,
                  const graphics::Color&, const graphics::Color&, int, int) override {
    texts.push_back(text);
  }
};

class ListDraw : public RendererFixture {
 protected:
  graphics::test::SyntheticFont synthetic;
  TextLog log;
};

TEST_F(ListDraw, FillsBehindTheSelectedLineAndDrawsEveryLine) {
  ASSERT_TRUE(synthetic.Build());
  renderer->SetTextRender(&log);
  ListPtrT list(new CListWidget(graphics::CImage(), nullptr, &synthetic.font, L"", 0, 0));
  list->SetSize(100, 100);
  for (const wchar_t* text : {L"a", L"b", L"c"}) list->AddLine(text);
  const graphics::Color fill(255, 0x10, 0x20, 0x30);
  list->SetListColors(CListWidget::ListColorSelection, fill);
  // Picks out the recorded vertices drawn in the selection colour. device.draws holds every draw
  // so far, which is why the check before any selection must find none.
  const auto fills = [&] {
    std::vector<graphics::StandardVertex> found;
    for (const auto& draw : device.draws)
      for (const auto& vertex : draw)
        if (vertex.diffuse == fill.ToARGB()) found.push_back(vertex);
    return found;
  };

  list->Draw(*renderer);
  // The draws are flushed before they are inspected.
  renderer->FlushBatch();
  EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_TRUE(fills().empty()) << "nothing selected";

  list->SelectLine(1, false);
  list->Draw(*renderer);
  renderer->FlushBatch();
  const auto found = fills();
  ASSERT_FALSE(found.empty());
  const auto [low, high] = std::minmax_element(
      found.begin(), found.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
  // The fill's top and bottom vertices are one line, 20, apart.
  EXPECT_FLOAT_EQ(high->y - low->y, 20.0f) << "one line high";
}

}  // namespace
}  // namespace tarn::gui::test
