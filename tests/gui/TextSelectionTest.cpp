#include "gui/TextSelection.h"

#include <gtest/gtest.h>

namespace tarn::gui {
namespace {

struct Positions {
  int caret, start, end;
};

void ExpectPositions(const TextSelection& selection, Positions expected) {
  EXPECT_EQ(selection.Caret(), expected.caret);
  EXPECT_EQ(selection.Start(), expected.start);
  EXPECT_EQ(selection.End(), expected.end);
}

TextSelection Make(Positions p, int length) {
  TextSelection selection;
  selection.Select(p.start, p.end, length);
  selection.PlaceCaret(p.caret, length);
  return selection;
}

TEST(TextSelection, AnEmptyTextHoldsEveryIndexAtZero) {
  TextSelection selection = Make({3, 1, 4}, 5);
  selection.Fit(0);
  ExpectPositions(selection, {0, 0, 0});
  selection.Select(-3, 7, 0);
  selection.PlaceCaret(2, 0);
  ExpectPositions(selection, {0, 0, 0});
  EXPECT_TRUE(selection.IsEmpty());
}

TEST(TextSelection, ASelectionPastTheEndStopsAtIt) {
  struct Case {
    int from, to, length;
    int start, end;
  };
  const Case cases[] = {
      {2, 99, 5, 2, 5}, {99, 2, 5, 2, 5}, {9, 7, 5, 5, 5}, {-4, 3, 5, 0, 3}, {4, 1, 5, 1, 4},
  };
  for (const Case& c : cases) {
    TextSelection selection;
    selection.Select(c.from, c.to, c.length);
    EXPECT_EQ(selection.Start(), c.start) << c.from << ".." << c.to;
    EXPECT_EQ(selection.End(), c.end) << c.from << ".." << c.to;
  }
  // A text replaced by a shorter one pulls every index back inside it.
  TextSelection selection = Make({6, 2, 6}, 8);
  selection.Fit(4);
  ExpectPositions(selection, {4, 2, 4});
  EXPECT_TRUE(selection.IsCaretAtAnEnd());
  selection.Fit(1);
  ExpectPositions(selection, {1, 1, 1});
}

TEST(TextSelection, ErasingMovesTheIndicesWithTheText) {
  struct Case {
    Positions before;
    int from, count;
    Positions after;
  };
  const Case cases[] = {
      {{5, 2, 6}, 0, 2, {3, 0, 4}},  // before the caret and the selection
      {{5, 2, 6}, 3, 4, {3, 2, 3}},  // over the caret and the selection's end: both land on the gap
      {{4, 4, 4}, 3, 1, {3, 3, 3}},  // the character before the caret (a backspace)
      {{4, 4, 4}, 4, 2, {4, 4, 4}},  // characters after the caret (a delete)
      {{2, 2, 2}, 5, 1, {2, 2, 2}},  // after everything
      {{2, 2, 5}, 2, 3, {2, 2, 2}},  // exactly the selection
      {{5, 2, 5}, 2, 3, {2, 2, 2}},  // the selection, the caret at its end
      {{3, 1, 3}, 0, 0, {3, 1, 3}},  // nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "erasing " << c.count << " at " << c.from << ", caret " << c.before.caret);
    TextSelection selection = Make(c.before, 8);
    selection.Erased(c.from, c.count);
    ExpectPositions(selection, c.after);
  }
}

}  // namespace
}  // namespace tarn::gui
