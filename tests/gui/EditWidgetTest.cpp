#include "gui/EditWidget.h"

#include <gtest/gtest.h>

#include <functional>

#include "RecordingParent.h"
#include "app/ResourceManager.h"
#include "graphics/TextRenderHook.h"
#include "gui/EditHistory.h"
#include "gui/LabelWidget.h"
#include "gui/WidgetFactory.h"
#include "platform/Clipboard.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace tarn::gui::test {
namespace {

using EditPtrT = boost::intrusive_ptr<CEditWidget>;

constexpr int kShift = CBaseWidget::ShiftPressed;
constexpr int kCtrl = CBaseWidget::ControlPressed;
enum { Backspace = 8, Return = 13, PageUp = 33, End = 35, Home = 36, Left = 37, Up = 38,
       Right = 39, Down = 40, Delete = 46, KeyA = 65, KeyC = 67, KeyV = 86, KeyX = 88,
       KeyY = 89, KeyZ = 90 };

// Letters "a".."h" advance 10 pixels, the space 5; lines are 20 pixels high.
class EditTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synthetic.Build());
    resources.AddFont(L"plain", synthetic.font);
    Add(templates, Node(L"edit_template", {{L"id", L"std"}, {L"font", L"plain"}}));
  }
  EditPtrT Load(std::vector<std::pair<std::wstring, std::wstring>> values) {
    EditPtrT edit = Make(L"");
    values.push_back({L"edit_template", L"std"});
    edit->Load(*Node(L"edit_widget", values), *templates);
    return edit;
  }

  EditPtrT Make(const std::wstring& text, bool font = true) {
    EditPtrT edit(new CEditWidget(graphics::CImage(), graphics::CImage(), text,
                                  font ? &synthetic.font : nullptr, FloatInsets(), L"e", 0, 0));
    parent->AddWidget(edit);
    return edit;
  }
  // Sets the text without history or notification, as loading does, and places the caret.
  EditPtrT MakeAt(const std::wstring& text, int caret) {
    EditPtrT edit = Make(text);
    edit->SetCaretPos(caret, true);
    edit->SelectText(caret, caret);
    parent->Clear();
    return edit;
  }
  void Type(CEditWidget& edit, const std::wstring& chars) {
    for (wchar_t c : chars) edit.OnChar(c, 0, 0, false);
  }
  static std::wstring Clipboard() {
    std::wstring text;
    platform::GetClipboardText(text);
    return text;
  }

  graphics::test::SyntheticFont synthetic;
  core::CResourceManager resources;
  std::shared_ptr<core::CSettingsGroup> templates = Node(L"GUITemplates");
  boost::intrusive_ptr<CRecordingParent> parent{new CRecordingParent};
};

TEST_F(EditTest, ConstructionSizesToTheTextAndHidesTheCaret) {
  EditPtrT edit = Make(L"abc");
  EXPECT_EQ(edit->GetSize(), misc::FloatVector(30.0f, 20.0f));
  EXPECT_TRUE(edit->GetCaretWidget().GetFlags() & CBaseWidget::FlagHidden);
  EXPECT_EQ(edit->GetTextFlags(), CEditWidget::TextFlagAnchorLeft | CEditWidget::TextFlagAnchorVCenter);
  EXPECT_TRUE(parent->actions.empty());
}

TEST_F(EditTest, MaximumLengthLimitsTypingAndPasting) {
  EditPtrT edit = MakeAt(L"abc", 3);
  edit->SetMaxChars(3);
  EXPECT_FALSE(edit->OnChar(L'd', 0, 0, false));
  EXPECT_EQ(edit->GetText(), L"abc");
  EXPECT_TRUE(parent->actions.empty());

  edit->SelectText(1, 2);  // typing over a selection at the maximum replaces it
  EXPECT_TRUE(edit->OnChar(L'h', 0, 0, false));
  EXPECT_EQ(edit->GetText(), L"ahc");
  EXPECT_EQ(edit->GetCaretPos(), 2);

  edit->SetMaxChars(4);  // one below the maximum: the whole paste goes in, then is cut
  edit->SetCaretPos(3, true);
  edit->SelectText(3, 3);
  platform::SetClipboardText(L"defg");
  EXPECT_TRUE(edit->OnKeyDown(KeyV, kCtrl, 0, false));
  EXPECT_EQ(edit->GetText(), L"ahcd");
  EXPECT_EQ(edit->GetCaretPos(), 4);
}

// A character the font cannot show, and a key that types no character, are refused and
// change nothing: the parent hears only of the text that did change.
TEST_F(EditTest, CharactersOutsideTheFontOrNotGraphicAreRefused) {
  EditPtrT edit = MakeAt(L"", 0);
  EXPECT_FALSE(edit->OnChar(L'z', 0, 0, false));  // no glyph
  EXPECT_FALSE(edit->OnChar(L'\t', 0, 0, false));
  EXPECT_TRUE(edit->OnChar(L' ', 0, 0, false));
  EXPECT_EQ(edit->GetText(), L" ");
  EXPECT_EQ(parent->Joined(), L"text_changed");
}

// The caret of an empty field stands on the text line, at the side the text starts from, as
// it does once there is text.
TEST_F(EditTest, TheCaretOfAnEmptyFieldStandsOnTheTextLine) {
  const struct {
    JustificationH justification;
    float x;
  } cases[] = {{JustifyLeft, 0.0f}, {JustifyCenterH, 50.0f}, {JustifyRight, 100.0f}};
  for (const auto& c : cases) {
    EditPtrT edit = Make(L"");
    edit->SetSize(100, 40);
    edit->SetTextJustification(c.justification);
    edit->SetCaretPos(0, true);
    const misc::FloatVector empty = edit->GetCaretWidget().GetOffset();
    edit->SetText(L"a");
    edit->SetCaretPos(0, true);
    EXPECT_EQ(empty.Y, 20.0f) << "the middle of the line, not the top edge";
    EXPECT_EQ(empty.Y, edit->GetCaretWidget().GetOffset().Y);
    EXPECT_NEAR(empty.X, c.x, 1.0f) << c.justification;
  }
}

// A character the font has no glyph for (pasted, or set by a script) is laid out with no
// width: the caret after it stands where the last character shown before it ends, not after
// the next one; a text of which nothing is shown keeps its caret on the text line.
TEST_F(EditTest, TheCaretAfterACharacterWithoutAGlyphStandsAfterTheLastOneShown) {
  EditPtrT edit = Make(L"azzb");  // 'z' has no glyph
  const float x[] = {0.0f, 10.0f, 10.0f, 10.0f, 20.0f};
  for (int caret = 0; caret <= 4; ++caret) {
    edit->SetCaretPos(caret, true);
    EXPECT_EQ(edit->GetCaretWidget().GetOffset().X, x[caret]) << "caret " << caret;
  }
  const float line = edit->GetCaretWidget().GetOffset().Y;
  edit->SetText(L"zz");
  edit->SetCaretPos(2, true);
  EXPECT_EQ(edit->GetCaretWidget().GetOffset(), misc::FloatVector(0.0f, line));
}

TEST_F(EditTest, ArrowKeysMoveTheCaretAndExtendTheSelectionWithShift) {
  EditPtrT edit = MakeAt(L"abcdef", 3);
  edit->OnKeyDown(Right, kShift, 0, false);
  EXPECT_EQ(edit->GetSelectionStart(), 3);
  EXPECT_EQ(edit->GetSelectionEnd(), 4);
  edit->OnKeyDown(Left, kShift, 0, false);
  EXPECT_EQ(edit->GetSelectionStart(), 3);
  EXPECT_EQ(edit->GetSelectionEnd(), 3);

  edit->SelectText(1, 4);  // the caret stays at 3, inside: it moves to 4
  ASSERT_EQ(edit->GetCaretPos(), 4);
  edit->OnKeyDown(Left, 0, 0, false);  // one step from the caret, not to the selection start
  EXPECT_EQ(edit->GetCaretPos(), 3);
  EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
  EXPECT_TRUE(parent->actions.empty());
}

TEST_F(EditTest, HomeEndAndPageKeys) {
  struct Case {
    std::wstring text;
    int caret, key, expected;
  } cases[] = {
      {L"ab\ncd", 5, Home, 3}, {L"ab\ncd", 2, Home, 0},  {L"\nab", 1, Home, 0},
      {L"ab\ncd", 0, End, 2},  {L"ab\ncd", 3, End, 5},   {L"abc", 1, PageUp, 0},
  };
  for (const Case& c : cases) {
    EditPtrT edit = MakeAt(c.text, c.caret);
    EXPECT_TRUE(edit->OnKeyDown(c.key, 0, 0, false));
    EXPECT_EQ(edit->GetCaretPos(), c.expected) << c.caret << " key " << c.key;
  }
  EXPECT_FALSE(MakeAt(L"", 0)->OnKeyDown(Home, 0, 0, false));
  EXPECT_FALSE(MakeAt(L"", 0)->OnKeyDown(End, 0, 0, false));
}

TEST_F(EditTest, BackspaceAndDeleteByCharacterAndByWord) {
  struct Case {
    int caret, key, modifiers;
    std::wstring expected;
    int caretAfter;
  } cases[] = {
      {5, Backspace, kCtrl, L"ab", 2}, {0, Delete, kCtrl, L" cd", 0},
      {2, Backspace, 0, L"a cd", 1},   {2, Delete, 0, L"abcd", 2},
  };
  for (const Case& c : cases) {
    EditPtrT edit = MakeAt(L"ab cd", c.caret);
    edit->OnKeyDown(c.key, c.modifiers, 0, false);
    EXPECT_EQ(edit->GetText(), c.expected);
    EXPECT_EQ(edit->GetCaretPos(), c.caretAfter);
  }
  // A word is erased up to a blank or punctuation, across a line feed.
  EditPtrT lines = MakeAt(L"ab cd\nef", 8);
  lines->OnKeyDown(Backspace, kCtrl, 0, false);
  EXPECT_EQ(lines->GetText(), L"ab");
  lines = MakeAt(L"ab\ncd ef", 0);
  lines->OnKeyDown(Delete, kCtrl, 0, false);
  EXPECT_EQ(lines->GetText(), L" ef");
  EditPtrT edit = MakeAt(L"abc", 0);
  EXPECT_TRUE(edit->OnKeyDown(Backspace, 0, 0, false));  // nothing before the caret
  EXPECT_EQ(edit->GetText(), L"abc");
  EXPECT_TRUE(parent->actions.empty());
}

// A selection begun after an erase starts from the caret, where the erase left it.
TEST_F(EditTest, ShiftSelectsFromTheCaretAfterAnErase) {
  EditPtrT edit = MakeAt(L"abcd", 2);
  edit->OnKeyDown(Backspace, 0, 0, false);
  edit->OnKeyDown(Home, kShift, 0, false);
  EXPECT_EQ(edit->GetSelectionStart(), 0);
  EXPECT_EQ(edit->GetSelectionEnd(), 1);

  edit = MakeAt(L"ab cd ef", 5);
  edit->OnKeyDown(Backspace, kCtrl, 0, false);
  edit->OnKeyDown(PageUp, kShift, 0, false);
  EXPECT_EQ(edit->GetText(), L"ab ef");
  EXPECT_EQ(edit->GetSelectionStart(), 0);
  EXPECT_EQ(edit->GetSelectionEnd(), 2);
}

TEST_F(EditTest, ClipboardKeys) {
  EditPtrT edit = MakeAt(L"abcdef", 0);
  edit->OnKeyDown(KeyC, kCtrl, 0, false);  // nothing selected: the whole text
  EXPECT_EQ(Clipboard(), L"abcdef");

  edit->SelectText(1, 3);
  edit->OnKeyDown(Delete, 0, 0, false);  // a deleted selection goes to the clipboard too
  EXPECT_EQ(Clipboard(), L"bc");
  EXPECT_EQ(edit->GetText(), L"adef");
  EXPECT_EQ(edit->GetCaretPos(), 1);

  edit->SelectText(2, 4);
  edit->OnKeyDown(KeyX, kCtrl, 0, false);
  EXPECT_EQ(Clipboard(), L"ef");
  EXPECT_EQ(edit->GetText(), L"ad");

  edit->SelectText(0, 1);
  platform::SetClipboardText(L"gh");
  edit->OnKeyDown(KeyV, kCtrl, 0, false);  // a paste replaces the selection
  EXPECT_EQ(edit->GetText(), L"ghd");
  EXPECT_EQ(edit->GetCaretPos(), 2);

  edit->OnKeyDown(KeyA, kCtrl, 0, false);
  EXPECT_EQ(edit->GetSelectionStart(), 0);
  EXPECT_EQ(edit->GetSelectionEnd(), 3);
  EXPECT_EQ(edit->GetCaretPos(), 3);
  edit->OnKeyDown(KeyX, kCtrl, 0, false);
  EXPECT_EQ(edit->GetText(), L"");
  EXPECT_EQ(parent->Joined(), L"text_changed,text_changed,text_changed,text_changed");

  platform::SetClipboardText(L"");
  EXPECT_TRUE(edit->OnKeyDown(KeyV, kCtrl, 0, false));  // an empty clipboard changes nothing
  EXPECT_EQ(parent->actions.size(), 4u);
  EXPECT_FALSE(edit->OnKeyDown(KeyV, 0, 0, false));  // letters need Ctrl
}

TEST_F(EditTest, ReturnEndsFocusOrInsertsALineFeed) {
  EditPtrT single = MakeAt(L"ab", 2);
  parent->SetChildFocused(single.get());
  parent->Clear();
  EXPECT_TRUE(single->OnKeyDown(Return, 0, 0, false));
  EXPECT_EQ(single->GetText(), L"ab");
  EXPECT_EQ(parent->Joined(), L"lost_focus");

  EditPtrT multi = Load({{L"text", L"ab"}, {L"multiline", L"true"}});
  ASSERT_NE(multi->GetFont(), nullptr);
  multi->SetCaretPos(2, true);
  multi->SelectText(2, 2);
  parent->Clear();
  EXPECT_TRUE(multi->OnKeyDown(Return, 0, 0, false));
  EXPECT_EQ(multi->GetText(), L"ab\n");
  EXPECT_EQ(multi->GetCaretPos(), 3);
  EXPECT_EQ(parent->Joined(), L"text_changed");
  EXPECT_EQ(multi->GetTextFlags() & CEditWidget::TextFlagAnchorTop, CEditWidget::TextFlagAnchorTop);
}

TEST_F(EditTest, UpAndDownAfterAFinalLineFeedLeaveTheTextAlone) {
  EditPtrT edit = Load({{L"text", L"ab\n"}, {L"multiline", L"true"}});
  edit->SetCaretPos(3, true);
  edit->OnKeyDown(Up, 0, 0, false);
  EXPECT_EQ(edit->GetText(), L"ab\n");
  edit->SetCaretPos(3, true);
  edit->OnKeyDown(Down, 0, 0, false);
  EXPECT_EQ(edit->GetText(), L"ab\n");
  EXPECT_EQ(edit->GetCaretPos(), 3);
}

TEST_F(EditTest, UpAndDownMoveBetweenLines) {
  EditPtrT edit = Load({{L"text", L"abc\nabcdef\nab"}, {L"multiline", L"true"}});
  edit->SetCaretPos(6, true);  // after "ab" on the second line
  edit->OnKeyDown(Up, 0, 0, false);
  EXPECT_GE(edit->GetCaretPos(), 1);
  EXPECT_LE(edit->GetCaretPos(), 2);
  edit->SetCaretPos(10, true);  // the end of the long second line, above the short last one
  edit->OnKeyDown(Down, kShift, 0, false);
  EXPECT_EQ(edit->GetCaretPos(), 13);  // the last line ends before the pointer
  EXPECT_EQ(edit->GetSelectionStart(), 10);
  EXPECT_EQ(edit->GetSelectionEnd(), 13);
  edit->OnKeyDown(Down, 0, 0, false);  // on the last line: to the end
  EXPECT_EQ(edit->GetCaretPos(), 13);
  EXPECT_EQ(edit->GetSelectionStart(), 13);
}

TEST_F(EditTest, UndoAndRedoFollowTheHistory) {
  EditPtrT edit = MakeAt(L"", 0);
  Type(*edit, L"abc");
  edit->OnKeyDown(KeyZ, kCtrl, 0, false);
  EXPECT_EQ(edit->GetText(), L"ab");
  edit->OnKeyDown(KeyZ, kCtrl, 0, false);
  EXPECT_EQ(edit->GetText(), L"a");
  edit->OnKeyDown(KeyZ, kCtrl, 0, false);  // the first edit cannot be undone
  EXPECT_EQ(edit->GetText(), L"a");
  edit->OnKeyDown(KeyY, kCtrl, 0, false);
  EXPECT_EQ(edit->GetText(), L"ab");
  Type(*edit, L"h");
  const std::wstring afterEdit = edit->GetText();
  edit->OnKeyDown(KeyY, kCtrl, 0, false);  // a new edit drops the redo entries
  EXPECT_EQ(edit->GetText(), afterEdit);
}

TEST(EditHistoryTest, KeepsTheCurrentTextAndFortyEarlierOnes) {
  CEditHistory history;
  for (int i = 0; i < 50; ++i) history.Push(std::to_wstring(i));
  EXPECT_EQ(history.GetSize(), 41u);
  int undone = 0;
  std::wstring text;
  while (history.CanUndo()) {
    text = history.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 40);
  EXPECT_EQ(text, L"9");
  history.Push(L"x");  // drops everything redo could reach
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.GetSize(), 2u);
}

TEST_F(EditTest, OnlySetTextNotifies) {
  EditPtrT edit = MakeAt(L"abc", 0);
  edit->SelectText(0, 2);
  edit->SetMaxChars(1);
  edit->SetTextJustification(JustifyRight);
  edit->SetEditColors(CEditWidget::ColorSelection, graphics::Color(1, 2, 3, 4));
  EXPECT_TRUE(parent->actions.empty());
  EXPECT_EQ(edit->GetText(), L"abc");
  EXPECT_EQ(edit->GetTextFlags() & CEditWidget::TextFlagAnchorRight, CEditWidget::TextFlagAnchorRight);
  edit->SetText(L"defg");
  EXPECT_EQ(edit->GetText(), L"d");
  EXPECT_EQ(parent->Joined(), L"text_changed");
  EXPECT_EQ(parent->senders[0], edit.get());
}

// A change that shortens the text under the selection (undo, a script, the maximum length)
// leaves caret and selection inside it, so the next edit works on real characters.
TEST_F(EditTest, EditsAfterTheTextShrankUnderTheSelectionStayInside) {
  struct Case {
    const char* name;
    std::function<void(CEditWidget&)> shrink;
    std::function<void(CEditWidget&)> edit;
    std::wstring expected;
  };
  const auto typeAbcdef = [this](CEditWidget& e) { Type(e, L"abcdef"); };
  const Case cases[] = {
      {"select all, undo, type",
       [&](CEditWidget& e) {
         typeAbcdef(e);
         e.OnKeyDown(KeyA, kCtrl, 0, false);
         e.OnKeyDown(KeyZ, kCtrl, 0, false);
       },
       [&](CEditWidget& e) { Type(e, L"g"); }, L"g"},
      {"drag select all, undo, paste",
       [&](CEditWidget& e) {
         typeAbcdef(e);
         e.OnMouseDown({1, 10}, CBaseWidget::LeftButton, 0, false);
         e.OnMouseMove({58, 10}, 0, true);
         e.OnMouseUp({58, 10}, CBaseWidget::LeftButton, 0, true);
         e.OnKeyDown(KeyZ, kCtrl, 0, false);
       },
       [&](CEditWidget& e) {
         platform::SetClipboardText(L"P");
         e.OnKeyDown(KeyV, kCtrl, 0, false);
       },
       L"P"},
      {"script selects past the new text",
       [](CEditWidget& e) {
         e.SetText(L"abc def");
         e.SelectText(4, 7);
         e.SetText(L"ab");
       },
       [&](CEditWidget& e) { Type(e, L"h"); }, L"abh"},
      {"maximum length cuts the selected tail",
       [](CEditWidget& e) {
         e.SetText(L"abcdef");
         e.SelectText(4, 6);
         e.SetMaxChars(2);
         e.SetText(e.GetText());
       },
       [](CEditWidget& e) { e.OnKeyDown(Backspace, 0, 0, false); }, L"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditPtrT edit = MakeAt(L"", 0);
    c.shrink(*edit);
    const int length = static_cast<int>(edit->GetText().size());
    EXPECT_LE(edit->GetSelectionEnd(), length);
    EXPECT_LE(edit->GetSelectionStart(), edit->GetSelectionEnd());
    EXPECT_LE(edit->GetCaretPos(), length);
    c.edit(*edit);
    EXPECT_EQ(edit->GetText(), c.expected);
    EXPECT_LE(edit->GetCaretPos(), static_cast<int>(edit->GetText().size()));
  }
}

TEST_F(EditTest, MousePlacesTheCaretAndDragSelects) {
  EditPtrT edit = MakeAt(L"abcdef", 0);
  // Left half of "c" (20..30) gives 2; right half of "d" (30..40) gives 4.
  EXPECT_EQ(edit->GetCharIndexAt(22, 10), 2);
  EXPECT_EQ(edit->GetCharIndexAt(37, 10), 4);
  EXPECT_TRUE(edit->OnMouseDown({22, 10}, CBaseWidget::LeftButton, 0, false));
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_FALSE(edit->GetCaretWidget().GetFlags() & CBaseWidget::FlagHidden);
  EXPECT_EQ(parent->Joined(), L"got_focus");
  edit->OnMouseMove({37, 10}, 0, true);
  EXPECT_EQ(edit->GetSelectionStart(), 2);
  EXPECT_EQ(edit->GetSelectionEnd(), 4);
  edit->OnMouseUp({58, 10}, CBaseWidget::LeftButton, 0, true);
  edit->OnMouseMove({58, 10}, 0, true);  // released: no more selecting
  EXPECT_EQ(edit->GetSelectionEnd(), 4);
  EXPECT_EQ(edit->GetCaretWidget().GetOffset().X, 40.0f);  // caret after "d"

  parent->SetChildFocused(nullptr);  // losing the focus collapses the selection
  EXPECT_EQ(edit->GetSelectionStart(), 4);
  EXPECT_EQ(edit->GetSelectionEnd(), 4);
  EXPECT_EQ(parent->Joined(), L"got_focus,lost_focus");
}

TEST_F(EditTest, ADragAboveOrBelowTheLineKeepsTheCharacterUnderThePointer) {
  for (int y : {-15, -1000, 45, 1000}) {
    EditPtrT edit = MakeAt(L"abcdef", 0);
    edit->OnMouseDown({22, 10}, CBaseWidget::LeftButton, 0, false);
    edit->OnMouseMove({37, y}, 0, true);  // over the right half of "d"
    EXPECT_EQ(edit->GetSelectionStart(), 2) << y;
    EXPECT_EQ(edit->GetSelectionEnd(), 4) << y;
    EXPECT_EQ(edit->GetCaretPos(), 4) << y;
    edit->OnMouseUp({37, y}, CBaseWidget::LeftButton, 0, true);
  }
}

TEST_F(EditTest, AHorizontalScrollBarFollowsTheCaret) {
  EditPtrT edit = Load({{L"text", L"ab"}, {L"horz_scroll", L"true"}});
  CScrollWidget* bar = edit->GetHorizontalScroll();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(edit->GetVerticalScroll(), nullptr);
  ASSERT_EQ(edit->GetSize().X, 20.0f);
  edit->SetCaretPos(2, true);
  parent->Clear();
  Type(*edit, L"cdef");  // 60 pixels of text in a 20 pixel area
  EXPECT_EQ(bar->GetMaxValue(), 60.0f);
  EXPECT_EQ(bar->GetPageSize(), 20.0f);
  EXPECT_EQ(bar->GetValue(), 40.0f);
  EXPECT_EQ(edit->GetTextRect().X, -40.0f);
  EXPECT_EQ(edit->GetCharIndexAt(2, 10), 4);  // the visible left edge shows "e"
  EXPECT_EQ(edit->GetCaretWidget().GetOffset().X, 20.0f);
  EXPECT_EQ(parent->actions.front(), L"value_changed");  // the bar's own action comes up
  EXPECT_EQ(parent->senders.front(), bar);

  edit->OnKeyDown(PageUp, 0, 0, false);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  EXPECT_EQ(edit->GetCaretWidget().GetOffset().X, 0.0f);
}

class EditDrawTest : public RendererFixture {
 protected:
  struct Recorder : graphics::ITextRender {
    int calls = 0;
    int from = 0, to = 0;
    void RenderText(graphics::CRenderer&, const graphics::CFont*, const std::wstring&,
                    const misc::IntRect&, int, int, const graphics::Color&, const graphics::Color&,
                    const graphics::Color&, const graphics::Color&, int start, int end) override {
      ++calls;
      from = start;
      to = end;
    }
  } recorder;
  graphics::test::SyntheticFont synthetic;
};

TEST_F(EditDrawTest, DrawsTheSelectionOnlyWhileFocusedAndNothingWithoutAFont) {
  ASSERT_TRUE(synthetic.Build());
  renderer->SetTextRender(&recorder);
  EditPtrT bare(new CEditWidget(graphics::CImage(), graphics::CImage(), L"abc", nullptr,
                                FloatInsets(), L"", 0, 0));
  bare->Draw(*renderer);
  EXPECT_EQ(recorder.calls, 0);

  EditPtrT edit(new CEditWidget(graphics::CImage(), graphics::CImage(), L"abc", &synthetic.font,
                                FloatInsets(), L"", 0, 0));
  edit->SelectText(1, 3);
  edit->Draw(*renderer);
  EXPECT_EQ(recorder.from, -1);
  edit->SetFocused(true);
  edit->Draw(*renderer);
  EXPECT_EQ(recorder.from, 1);
  EXPECT_EQ(recorder.to, 2);
}

TEST(EditFactoryTest, TheFactoryBuildsAnEditWidget) {
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<CEditWidget*>(CreateWidget(L"edit_widget").get()), nullptr);
}

}  // namespace
}  // namespace tarn::gui::test
