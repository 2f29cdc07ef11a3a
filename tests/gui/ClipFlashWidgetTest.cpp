/*
 * Tests a widget that plays a loaded clip and a widget that plays a Flash movie through a scripted
 * backend. The clip fixture writes a clip list and one clip, "kappa", to disk and loads them
 * before each test, so widgets can name the clip by id. ObjectTime reads the time of the clip's
 * first object to observe playback. The Flash fixture installs a scripted backend holding a
 * five-frame movie and removes it again on teardown.
 */
#include <gtest/gtest.h>

#include "clips/ClipObject.h"
#include "graphics/ScriptedFlashBackend.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "gui/ClipWidget.h"
#include "gui/FlashWidget.h"
#include "gui/WidgetFactory.h"
#include "support/ClipFiles.h"
#include "support/GuiTestSupport.h"
#include "support/HeadlessResources.h"

namespace tarn::gui::test {
namespace {

class ClipWidgetTest : public misc::anim::test::ClipFiles {
 protected:
  ClipWidgetTest() {
    // The list pairs id kappa with guid k, the same name as the clip file written next.
    Write("properties/clips.xml", Declared(R"(<Clips><Clip guid="k" id="kappa"/></Clips>)"));
    // The frame runs from -100 to 100 and from -50 to 50, which is the 200 x 100 size the tests
    // expect. Its single image object has key points at 0 and 5000, so the times 300 and 100 fall
    // inside its run.
    Write("clips/k.xml", Declared(R"(<Clip id="kappa" x="-100" y="-50" w="200" h="100">
      <image id="dot" vis="true" p="0 0" py="-1 -1 1 -1 1 1 -1 1" at="1">
        <kp t="0"/><kp t="5000"/>
      </image></Clip>)"));
    // Loading must come after both writes, or the clip id would not be found.
    Manager().LoadClips();
  }
  // at(0) throws on a clip with no objects, so only call this on a widget loaded with kappa.
  static int ObjectTime(const CClipWidget& widget) {
    return static_cast<int>(widget.GetClip().GetObjectList().at(0)->GetTime());
  }
};

TEST_F(ClipWidgetTest, TakesTheViewSizeAndStretchesTheClipToNewSizes) {
  RegisterWidgetTypes();
  const WidgetPtrT created = CreateWidget(L"clip_widget");
  auto* widget = dynamic_cast<CClipWidget*>(created.get());
  ASSERT_NE(widget, nullptr);
  // Only the offset comes from the node's x; the size comes from the clip, as the next checks
  // show.
  widget->Load(*Node(L"w", {{L"clip", L"kappa"}, {L"x", L"5"}}), *Node(L"templates"));
  EXPECT_EQ(widget->GetSize(), misc::FloatVector(200, 100));
  EXPECT_EQ(widget->GetOffset(), misc::FloatVector(5, 0));
  EXPECT_EQ(widget->GetClip().GetSize(), misc::FloatVector(200, 100));
  // Resizing the widget resizes its clip as well, stretching it to 400 x 100.
  widget->SetSize(400, 100);
  EXPECT_EQ(widget->GetClip().GetSize(), misc::FloatVector(400, 100));

  // No clip named: an empty clip and a widget of size 0.
  CClipWidget empty(L"", 0, 0);
  // This size is overwritten by Load: an empty clip name leaves the widget at 0 x 0.
  empty.SetSize(30, 30);
  empty.Load(*Node(L"w", {{L"clip", L""}}), *Node(L"templates"));
  EXPECT_EQ(empty.GetSize(), misc::FloatVector(0, 0));
  EXPECT_TRUE(empty.GetClip().GetObjectList().empty());
}

TEST_F(ClipWidgetTest, EveryAttachmentRestartsTheClipAndUpdatesAdvanceIt) {
  // The widget is held here as well as by root, so it outlives its removal and can be added again.
  const boost::intrusive_ptr<CClipWidget> widget = new CClipWidget(L"c", 0, 0);
  widget->Load(*Node(L"w", {{L"clip", L"kappa"}}), *Node(L"templates"));
  const ProbePtrT root = MakeProbe(L"root", nullptr);
  root->AddWidget(widget);
  Frame(300);
  root->Update();
  EXPECT_EQ(ObjectTime(*widget), 300);
  root->RemoveWidget(widget);
  root->Update();
  // Re-adding resets the object time to 0 at once, before any update runs.
  root->AddWidget(widget);
  EXPECT_EQ(ObjectTime(*widget), 0);
  Frame(100);
  root->Update();
  EXPECT_EQ(ObjectTime(*widget), 100);
  // Added again, it stays: the update after the attachment keeps it as a child.
  EXPECT_EQ(root->GetWidget(L"c", false), WidgetPtrT(widget));
  EXPECT_EQ(widget->GetParentWidget(), root.get());
}

class FlashWidgetTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // The fixture installs the backend before adding the movie; TearDown clears it so later tests
    // see no backend.
    graphics::SetFlashBackend(&backend);
    graphics::ScriptedMovie movie;
    movie.frames = 5;
    backend.AddMovie(L"intro.swf", movie);
  }
  void TearDown() override {
    graphics::SetFlashBackend(nullptr);
    RendererFixture::TearDown();
  }
  graphics::CScriptedFlashBackend backend;
  core::test::HeadlessResources resources;
};

TEST_F(FlashWidgetTest, LoadMovieSizesTheWidgetAndUpdatesStopAFinishedMovie) {
  RegisterWidgetTypes();
  const WidgetPtrT created = CreateWidget(L"flash_widget");
  auto* widget = dynamic_cast<CFlashWidget*>(created.get());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetSize(), misc::FloatVector(0, 0));
  widget->DoDraw(*resources.renderer);  // no movie: nothing to draw, no crash

  // The 16 and 8 become the widget's size.
  widget->LoadMovie(L"intro.swf", 16, 8, L"");
  EXPECT_EQ(widget->GetSize(), misc::FloatVector(16, 8));
  backend.AdvanceFrames(3);
  widget->DoDraw(*resources.renderer);  // paints the current frame afresh
  // The texture must exist after a draw; its first pixel is compared with what the scripted
  // backend produced for that frame.
  const graphics::CTexture* texture = widget->GetFlash().GetDrawingTexture(false);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetPart(0)->surface->GetBuffer()[0], 0xFF000003u);

  // Three of the five frames have played, so the movie is still playing; five more pass its end,
  // and the next Update stops it.
  widget->Update();
  EXPECT_EQ(widget->GetFlash().GetState(), graphics::CFlash::Playing);
  backend.AdvanceFrames(5);
  widget->Update();
  EXPECT_EQ(widget->GetFlash().GetState(), graphics::CFlash::Stopped);
}

}  // namespace
}  // namespace tarn::gui::test
