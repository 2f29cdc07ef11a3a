/*
 * Tests the order in which a widget calls its effects' hooks. A recording effect writes each hook
 * it receives into a journal that the probe widget also writes its own update and draw entries to,
 * so the test can compare the two orders directly. The effect also copies the renderer's matrix
 * and colour at BeginDraw, which shows what Draw has applied before the effect runs. The cases
 * cover an effect that is already dead when added, one that dies during an update, effects on
 * hidden or disabled widgets, and how the offset is rounded when drawing.
 */
#include <gtest/gtest.h>

#include "gui/Effect.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

// Writes through a raw journal pointer, so the journal must outlive the effect.
class CRecordingEffect : public CEffect {
 public:
  explicit CRecordingEffect(JournalT* journal) : m_Journal(journal) {}
  // When set, the effect marks itself dead in UpdateWidget, which lets the test check whether it
  // is still drawn afterwards.
  bool dieOnUpdate = false;
  misc::Matrix<float> matrixAtDraw;
  graphics::Color colorAtDraw;

  void InitWidget(CBaseWidget&) override { m_Journal->push_back("init"); }
  void UpdateWidget(CBaseWidget&) override {
    m_Journal->push_back("update");
    if (dieOnUpdate) SetDead(true);
  }
  void BeginDraw(CBaseWidget&, graphics::CRenderer& renderer) override {
    m_Journal->push_back("begin");
    matrixAtDraw = renderer.GetMatrix();
    colorAtDraw = renderer.GetColor();
  }
  void EndDraw(CBaseWidget&, graphics::CRenderer&) override { m_Journal->push_back("end"); }

 private:
  JournalT* m_Journal;
};

using Effects = RendererFixture;

TEST_F(Effects, ADeadEffectIsDroppedAtTheNextUpdateAfterItsLastDraw) {
  JournalT journal;
  const ProbePtrT widget = MakeProbe(L"w", &journal);
  boost::intrusive_ptr<CRecordingEffect> born(new CRecordingEffect(&journal));
  // An effect that is dead before it is added still gets init but never update, and is gone after
  // the widget's first Update.
  born->SetDead(true);
  widget->AddEffect(born);
  widget->Update();
  EXPECT_EQ(journal, (JournalT{"init", "w:update"}));
  EXPECT_TRUE(widget->GetEffects().IsEnd());

  journal.clear();
  boost::intrusive_ptr<CRecordingEffect> dying(new CRecordingEffect(&journal));
  dying->dieOnUpdate = true;
  widget->AddEffect(dying);
  widget->Update();
  widget->Draw(*renderer);
  // The effect died in the first update, was drawn once more, and is dropped here: only "w:update"
  // follows "end".
  widget->Update();
  EXPECT_EQ(journal,
            (JournalT{"init", "update", "w:update", "begin", "w:draw", "end", "w:update"}));
}

TEST_F(Effects, HiddenAndDisabledWidgetsStillRunTheirEffects) {
  JournalT journal;
  const ProbePtrT widget = MakeProbe(L"w", nullptr);
  widget->AddEffect(new CRecordingEffect(&journal));
  widget->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  widget->Update();
  widget->Update();
  EXPECT_EQ(journal, (JournalT{"init", "update", "update"}));
}

TEST_F(Effects, DrawAppliesTheTruncatedOffsetAndTheColour) {
  JournalT journal;
  boost::intrusive_ptr<CRecordingEffect> effect(new CRecordingEffect(&journal));
  const ProbePtrT widget = MakeProbe(L"w", nullptr);
  widget->AddEffect(effect);
  widget->SetOffset(10.7f, -3.2f);
  widget->SetColor(graphics::Color(128, 255, 0, 255));
  widget->Draw(*renderer);
  // Without FlagDrawFloatRect the offset is truncated toward zero: 10.7 becomes 10 and -3.2
  // becomes -3.
  EXPECT_EQ(effect->matrixAtDraw, misc::MatrixTranslation(10, -3));
  EXPECT_EQ(effect->colorAtDraw.Alpha, 128);
  EXPECT_EQ(effect->colorAtDraw.Green, 0);
  widget->AddFlags(CBaseWidget::FlagDrawFloatRect);
  widget->Draw(*renderer);
  EXPECT_EQ(effect->matrixAtDraw, misc::MatrixTranslation(10.7f, -3.2f));
  EXPECT_EQ(renderer->GetMatrix(), misc::MatrixIdentity()) << "the state is popped again";
}

}  // namespace
}  // namespace tarn::gui::test
