/*
 * Tests the label widget with a synthetic font and with the renderer's text drawing replaced by a
 * recorder, so the text, rectangle and flags a label would draw can be checked. The fixture adds
 * the font "plain" and a template "std" that names that font and turns underlining on. Load builds
 * every loaded label from its node values plus that template. The tests cover the case with no
 * font, how justification and font scale are set and clamped, loading, drawing at a font scale,
 * and the preferred size under word break.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ResourceManager.h"
#include "graphics/TextRender.h"
#include "graphics/TextRenderHook.h"
#include "gui/LabelWidget.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace tarn::gui::test {
namespace {

// Records what the label hands to the renderer's text drawing.
struct RecordingText : graphics::ITextRender {
  // Counts every call, while the fields below keep only the last call's arguments.
  int calls = 0;
  misc::IntRect rect;
  int flags = 0;
  std::wstring text;
  // Only the text, rectangle and flags are kept; the font, the colours and the other numbers are
  // ignored.
  void RenderText(graphics::CRenderer&, const graphics::CFont*, const std::wstring& t,
                  const misc::IntRect& r, int f, int, const graphics::Color&,
                  const graphics::Color&, const graphics::Color&, const graphics::Color&, int,
                  int) override {
    ++calls;
    rect = r;
    flags = f;
    text = t;
  }
};

class LabelTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // The font must be built and added before the template that names it is loaded. The pointer
    // AddFont returns is the one loaded labels are expected to hold.
    ASSERT_TRUE(synthetic.Build());
    font = resources.AddFont(L"plain", synthetic.font);
    renderer->SetTextRender(&recorder);
    Add(templates, Node(L"label_template",
                        {{L"id", L"std"}, {L"font", L"plain"}, {L"label_underline", L"true"}}));
  }
  // Takes the values by copy and appends the "std" template to them, so every label loaded here
  // gets its font and underline from it. The label is not added to any parent.
  boost::intrusive_ptr<CLabelWidget> Load(
      std::vector<std::pair<std::wstring, std::wstring>> values) {
    boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget);
    values.push_back({L"label_template", L"std"});
    label->Load(*Node(L"label_widget", values), *templates);
    return label;
  }

  graphics::test::SyntheticFont synthetic;
  core::CResourceManager resources;
  graphics::CFont* font = nullptr;
  RecordingText recorder;
  // The template root that Load is given. Templates are found in it by id.
  std::shared_ptr<core::CSettingsGroup> templates = Node(L"GUITemplates");
};

TEST_F(LabelTest, WithoutAFontNothingIsDrawnOrMeasured) {
  boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(nullptr, L"abc", L"l", 0, 0));
  label->SetSize(50, 50);
  // Without a font there is nothing to measure, so fitting to the text drops the 50 x 50 to zero
  // rather than keeping it.
  label->ResizeToFitText(true);
  EXPECT_EQ(label->GetSize(), misc::FloatVector(0, 0));
  label->Draw(*renderer);
  EXPECT_EQ(recorder.calls, 0);
}

TEST_F(LabelTest, JustificationsAndScale) {
  CLabelWidget label;
  struct Case {
    int h, v, flags;
  };
  // Each pair of justifications maps to a fixed flag value. The values 5 and 7 lie outside the
  // named justifications and show what such values turn into.
  for (const Case& c : {Case{JustifyRight, JustifyBottom, 0x480}, Case{5, 0, 0x200},
                        Case{JustifyLeft, JustifyTop, 0x120}, Case{0, 7, 0x40}}) {
    label.SetJustifications(c.h, c.v);
    EXPECT_EQ(label.GetTextFlags(), c.flags) << c.h << " " << c.v;
  }
  // The scale is clamped to between 0.1 and 100. A NaN leaves the scale at its last value, 100,
  // instead of being stored.
  label.SetFontScale(0.05f);
  EXPECT_FLOAT_EQ(label.GetFontScale(), 0.1f);
  label.SetFontScale(500);
  EXPECT_FLOAT_EQ(label.GetFontScale(), 100);
  label.SetFontScale(NAN);
  EXPECT_FLOAT_EQ(label.GetFontScale(), 100);
}

TEST_F(LabelTest, LoadReadsTemplateAndNode) {
  struct Case {
    const wchar_t* justification;
    int flags;
  };
  for (const Case& c : {Case{L"center", 0x240}, Case{L"left bottom", 0x420}, Case{nullptr, 0}}) {
    std::vector<std::pair<std::wstring, std::wstring>> values = {{L"text", L"abc"}};
    if (c.justification) values.push_back({L"justification", c.justification});
    const auto label = Load(values);
    EXPECT_EQ(label->GetTextFlags(), c.flags);
    EXPECT_EQ(label->GetFont(), font);
    EXPECT_TRUE(label->IsUnderlined());
    EXPECT_EQ(label->GetText(), L"abc");
    // In the synthetic font, "abc" measures 30 x 20.
    EXPECT_EQ(label->GetSize(), misc::FloatVector(30, 20)) << "fitted to its text";
  }
  // Size only grows: the node's 100 x 40 is larger than the 30 x 20 text, so it is kept. Unlike
  // SetFontScale, which clamps, the loaded scale of 0.001 leaves the default 1.0 in place.
  const auto big = Load(
      {{L"text", L"abc"}, {L"width", L"100"}, {L"height", L"40"}, {L"label_font_scale", L"0.001"}});
  EXPECT_EQ(big->GetSize(), misc::FloatVector(100, 40)) << "only grows";
  EXPECT_FLOAT_EQ(big->GetFontScale(), 1.0f);
  // Passing true here lets the label shrink back to its text.
  big->ResizeToFitText(true);
  EXPECT_EQ(big->GetSize(), misc::FloatVector(30, 20));

  // Loading again without "justification" draws left and top, whatever was set before.
  const auto again = Load({{L"text", L"abc"}, {L"justification", L"right bottom"}});
  EXPECT_EQ(again->GetTextFlags(), 0x480);
  again->SetJustifications(JustifyCenterH, JustifyCenterV);
  again->Load(*Node(L"label_widget", {{L"label_template", L"std"}, {L"text", L"abc"}}), *templates);
  EXPECT_EQ(again->GetTextFlags(), 0);

  boost::intrusive_ptr<CLabelWidget> bare(new CLabelWidget);
  // The template "none" does not exist, so no font is found and the label fits nothing.
  bare->Load(*Node(L"label_widget", {{L"label_template", L"none"}, {L"text", L"abc"}}), *templates);
  EXPECT_EQ(bare->GetFont(), nullptr);
  EXPECT_EQ(bare->GetSize(), misc::FloatVector(0, 0));
}

// At scale 2, the label draws through a 2 x 2 scale matrix. Its 200-wide rectangle is therefore
// handed to the text render as 200 / 2 = 100 units. The preferred size stays in unscaled units, 30
// x 20. With left and top justification the only flag set is word break.
TEST_F(LabelTest, ScaledTextIsLaidOutInUnscaledUnits) {
  boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(font, L"abc", L"l", 0, 0));
  label->SetSize(200, 40);
  label->SetFontScale(2);
  label->SetInsets({0, 0, 0, 0});
  label->Update();
  EXPECT_EQ(label->GetRotation(), misc::MatrixScale(2, 2));
  EXPECT_EQ(label->GetPreferredSize(), misc::FloatVector(30, 20));
  label->SetWordBreak(true);
  label->Draw(*renderer);
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.rect, misc::IntRect(0, 0, 100, 20));
  EXPECT_EQ(recorder.flags, graphics::CTextRender::TextWordBreak);
  EXPECT_EQ(recorder.text, L"abc");
}

TEST_F(LabelTest, WordBreakPrefersTheRectangleWidthAndTheLastLine) {
  boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(font, L"abc abc abc", L"l", 0, 0));
  label->SetInsets({2, 0, 3, 0});
  // The 45 units are the 50 of width less the left inset of 2 and the right inset of 3. Two words,
  // "abc abc", would take 70, so each word gets its own line.
  label->SetSize(50, 10);
  label->SetWordBreak(true);
  // 45 units of text width hold one "abc" per line: three lines of 20.
  EXPECT_EQ(label->GetPreferredSize(), misc::FloatVector(50, 60));
  // A top inset counts once: the text starts below it.
  label->SetInsets({2, 7, 3, 4});
  EXPECT_EQ(label->GetPreferredSize(), misc::FloatVector(50, 7 + 60 + 4));
  label->SetText(L"");
  // An empty text still reports the top and bottom insets as its height.
  EXPECT_EQ(label->GetPreferredSize(), misc::FloatVector(50, 7 + 4));
  // A text of characters the font lacks lays out nothing: only the insets remain.
  label->SetText(L"\x4E2D\x6587");
  EXPECT_EQ(label->GetPreferredSize(), misc::FloatVector(50, 7 + 4));
}

}  // namespace
}  // namespace tarn::gui::test
