/*
 * Exercises the quest widgets against fake scene objects. It covers a widget that lays out an
 * objects box as a row of cells, an image widget that takes the pointer only on opaque pixels, and
 * the factory that builds these widgets by type name. PlacedObject records in g_Drawn where the
 * renderer's matrix puts its origin, so drawing can be checked without a real surface.
 * RecordingParent collects the action names its child reports. The objects fixture rebuilds
 * everything in SetUp and clears g_Drawn there, because that list is global.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestTestUtil.h"
#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "gui/WidgetFactory.h"
#include "platform/Clock.h"
#include "qe/AlphaImageWidget.h"
#include "qe/ClipObject.h"
#include "qe/ObjectsBox.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/WidgetTypes.h"
#include "qe/minigames/MiniGameWidget.h"

namespace qe {
namespace {

using tarn::graphics::CAnimatedTexture;
using tarn::graphics::CRenderer;
using tarn::graphics::CSurface;
using tarn::graphics::CTexture;
using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

// Where each drawn picture's origin landed, by id.
std::vector<std::pair<std::wstring, FloatVector>> g_Drawn;

class PlacedObject : public CClipObject {
 public:
  PlacedObject(const wchar_t* id, FloatVector pos) {
    SetId(id);
    SetPos(pos);
  }
  void DrawGame(CRenderer* renderer) const override {
    // Row 2 of the matrix holds the translation, so m.m[2][0] and m.m[2][1] are the x and y where
    // the object's origin is drawn.
    const auto m = renderer->GetMatrix();
    g_Drawn.emplace_back(GetIdRef(), FloatVector(m.m[2][0], m.m[2][1]));
  }
};

// Records the actions of its children and the presses that reach it.
class RecordingParent : public tarn::gui::CWidget {
 public:
  RecordingParent() : CWidget(L"parent", 0, 0) {}
  // Each action is appended with a trailing ';', so the order of reports can be compared as one
  // string.
  void OnChildAction(const std::wstring& action, CWidget*) override { actions += action + L";"; }
  std::wstring actions;
};

class ObjectsBoxWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    g_Drawn.clear();
    // Six items go into a box that shows four cells, so two items stay out of view.
    for (int i = 0; i < 6; ++i) {
      items.emplace_back(new PlacedObject((L"item" + std::to_wstring(i)).c_str(), FloatVector(5.0f, 5.0f)));
      box->InsertObject(items.back(), nullptr);
    }
    tarn::core::CSettingsGroup node(L"widget");
    node.AddValue(L"width", L"400");
    node.AddValue(L"height", L"50");
    node.AddValue(L"visible_cells_count", L"4");
    // A width of 400 split into 4 visible cells gives cells of 100 x 50.
    widget->Load(node, tarn::core::CSettingsGroup::GetEmptyGroup());
    widget->SetObjectsBox(box.get());
    // The parent receives the widget's action reports, which the mouse test reads.
    parent->AddWidget(widget);
  }

  std::vector<boost::intrusive_ptr<CBaseSceneObject>> items;
  boost::intrusive_ptr<CObjectsBox> box{new CObjectsBox()};
  boost::intrusive_ptr<CObjectsBoxWidget> widget{new CObjectsBoxWidget()};
  boost::intrusive_ptr<RecordingParent> parent{new RecordingParent()};
};

TEST_F(ObjectsBoxWidgetTest, DrawsTheVisibleCellsWithCentresOnePixelRight) {
  ASSERT_EQ(widget->GetSize(), FloatVector(400.0f, 50.0f));
  EXPECT_EQ(widget->GetCellSize(), FloatVector(100.0f, 50.0f));
  test::QuietHost host;
  CRenderer renderer{host};
  widget->DoDraw(renderer);
  ASSERT_EQ(g_Drawn.size(), 4u);
  // The cell centre (50, 25) is shifted one pixel right to (51, 25), and the item's position (5,
  // 5) is subtracted, giving (46, 20). Cell 3 is centred at x 350, giving 346.
  EXPECT_EQ(g_Drawn[0], std::make_pair(std::wstring(L"item0"), FloatVector(46.0f, 20.0f)));
  EXPECT_EQ(g_Drawn[3], std::make_pair(std::wstring(L"item3"), FloatVector(346.0f, 20.0f)));
}

TEST_F(ObjectsBoxWidgetTest, MouseOverAndPressPickTheCellsItem) {
  // x 350 falls in cell 3, which spans 300 to 400.
  EXPECT_TRUE(widget->OnMouseMove(IntVector(350, 10), 0, false));
  EXPECT_EQ(widget->GetOverObject(), items[3].get());
  // Removing three items leaves item0, item4 and item5 in cells 0 to 2, so cell 3 is empty.
  box->RemoveObject(L"item3");
  box->RemoveObject(L"item2");
  box->RemoveObject(L"item1");
  EXPECT_TRUE(widget->OnMouseMove(IntVector(350, 10), 0, false));
  EXPECT_EQ(widget->GetOverIndex(), -1) << "an empty cell";
  EXPECT_EQ(widget->GetOverObject(), nullptr);
  // x 401 is past the 400-wide widget, so the move is not taken.
  EXPECT_FALSE(widget->OnMouseMove(IntVector(401, 10), 0, false));
  EXPECT_EQ(widget->GetOverIndex(), -1);
  // y 49 is still inside the 50-high row. A right press on cell 0 selects item0.
  EXPECT_TRUE(widget->OnMouseDown(IntVector(20, 49), CBaseWidget::RightButton, 0, false));
  EXPECT_EQ(widget->GetSelectedObject(), items[0].get());
  EXPECT_TRUE(widget->OnMouseMove(IntVector(20, 10), 0, false));
  // y 51 is below the widget, so the move is refused, but the object under the pointer is kept.
  EXPECT_FALSE(widget->OnMouseMove(IntVector(20, 51), 0, false));
  EXPECT_EQ(widget->GetOverObject(), items[0].get()) << "leaving keeps the over index";
  // Each taken move reports mouse_over, including the one onto the empty cell. The press reports
  // object_selected. The refused moves report nothing.
  EXPECT_EQ(parent->actions, L"mouse_over;mouse_over;object_selected;mouse_over;");
  // Dropping the box also clears the selection.
  widget->SetObjectsBox(nullptr);
  EXPECT_EQ(widget->GetSelectedObject(), nullptr);
}

class AlphaImageWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    surface.CreateBuffer();
    second.CreateBuffer();
    surface.GetBuffer()[0] = 0x01000000u;  // (0, 0): the faintest alpha is opaque
    surface.GetBuffer()[3] = 0x00FFFFFFu;  // (1, 1): white but transparent
    second.GetBuffer()[3] = 0xFF000000u;   // (1, 1) of the second frame
    CAnimatedTexture texture;
    texture.GetFrames().push_back({CTexture(&surface), 100.0f});
    texture.GetFrames().push_back({CTexture(&second), 100.0f});
    // The frame map plays frame 0 and then frame 1. UpdateAnimTime runs after the frames and the
    // map are in place, so it sees both 100 ms frames.
    texture.GetFrameMap() = {0, 1};
    texture.UpdateAnimTime();
    texture.SetSize(2, 2);
    // The widgets below look up this texture by the name "dots".
    resources.AddTexture(L"dots", texture);
  }

  tarn::core::CResourceManager resources;
  CSurface surface{2, 2, CSurface::PF_A8R8G8B8, 0};
  CSurface second{2, 2, CSurface::PF_A8R8G8B8, 0};
};

TEST_F(AlphaImageWidgetTest, TakesPressesOnOpaquePixelsOnly) {
  boost::intrusive_ptr<CAlphaImageWidget> widget(new CAlphaImageWidget(L"dots", L"a", 0, 0));
  // The widget starts enabled, so presses are judged by the pixel alone.
  EXPECT_EQ(widget->GetFlags() & CBaseWidget::FlagDisabled, 0);
  boost::intrusive_ptr<RecordingParent> parent(new RecordingParent());
  parent->AddWidget(widget);
  struct Case {
    IntVector point;
    bool taken;
  };
  // Pixel (1, 0) was left at zero, so its alpha is zero. Point (5, 5) lies outside the 2 x 2
  // picture.
  for (const Case& c : {Case{{0, 0}, true}, Case{{1, 1}, false}, Case{{1, 0}, false}, Case{{5, 5}, false}}) {
    EXPECT_EQ(widget->OnMouseDown(c.point, CBaseWidget::LeftButton, 0, false), c.taken) << c.point.X;
    EXPECT_EQ(widget->OnMouseUp(c.point, CBaseWidget::LeftButton, 0, false), c.taken) << c.point.X;
    EXPECT_EQ(widget->OnMouseMove(c.point, 0, false), c.taken) << c.point.X;
  }
  // With the last argument true, even the opaque pixel at (0, 0) is not taken.
  EXPECT_FALSE(widget->OnMouseDown(IntVector(0, 0), CBaseWidget::LeftButton, 0, true));
  EXPECT_FALSE(widget->OnMouseMove(IntVector(0, 0), 0, true));
  EXPECT_EQ(parent->actions, L"mouse_move;") << "only a move over an opaque pixel is told";
}

TEST_F(AlphaImageWidgetTest, AnimatedPictureTestsTheFrameShown) {
  tarn::platform::CManualClock clock{0.0};
  tarn::core::CTimeManager time{clock};
  // The time manager is set only while the widget is built and is cleared straight after, so no
  // other test sees it.
  tarn::graphics::CImage::SetTimeManager(&time);
  boost::intrusive_ptr<CAlphaImageWidget> widget(new CAlphaImageWidget(L"dots", L"a", 0, 0));
  tarn::graphics::CImage::SetTimeManager(nullptr);
  // With two 100 ms frames, time 150 falls in the second frame. There, (1, 1) is opaque and (0, 0)
  // is not.
  widget->GetImage().SetTime(150.0f);  // inside the second frame
  ASSERT_EQ(widget->GetImage().GetCurrentTexture(), &resources.GetTexture(L"dots")->GetFrames()[1].texture);
  EXPECT_TRUE(widget->IsOpaque(IntVector(1, 1)));
  EXPECT_FALSE(widget->IsOpaque(IntVector(0, 0)));
}

// A picture stretched over its widget, or centred in it, takes the pointer where it is drawn.
TEST_F(AlphaImageWidgetTest, StretchedOrCentredPictureTakesThePointerWhereItShows) {
  boost::intrusive_ptr<CAlphaImageWidget> widget(new CAlphaImageWidget(L"dots", L"a", 0, 0));
  widget->SetSize(20, 20);  // each texel drawn 10 x 10
  struct Case {
    IntVector point;
    bool opaque;
  };
  // Points (0, 0) and (9, 9) map to texel (0, 0). Point (10, 0) maps to texel (1, 0), which is
  // transparent. Points (-1, 0) and (20, 0) lie outside the widget.
  for (const Case& c : {Case{{0, 0}, true}, Case{{9, 9}, true}, Case{{10, 0}, false}, Case{{15, 15}, false},
                        Case{{-1, 0}, false}, Case{{20, 0}, false}}) {
    EXPECT_EQ(widget->IsOpaque(c.point), c.opaque) << c.point.X << "," << c.point.Y;
  }
  boost::intrusive_ptr<CAlphaImageWidget> centred(new CAlphaImageWidget(L"dots", L"c", 0, 0));
  centred->SetLayoutMode(tarn::gui::CImageWidget::LayoutCenter);
  centred->SetSize(20, 20);  // drawn 2 x 2 at (9, 9)
  EXPECT_TRUE(centred->IsOpaque(IntVector(9, 9)));
  EXPECT_FALSE(centred->IsOpaque(IntVector(0, 0)));
  // Point (8, 9) is one pixel left of the drawn picture.
  EXPECT_FALSE(centred->IsOpaque(IntVector(8, 9)));
}

TEST(QuestWidgetTypes, FactoryMakesTheQuestWidgets) {
  // The quest type names must be registered before CreateWidget can build them.
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<tminigames::CMiniGameWidget*>(tarn::gui::CreateWidget(L"minigame_widget").get()), nullptr);
  EXPECT_NE(dynamic_cast<CObjectsBoxWidget*>(tarn::gui::CreateWidget(L"objects_box_widget").get()), nullptr);
  auto alpha = tarn::gui::CreateWidget(L"alpha_image_widget");
  ASSERT_NE(dynamic_cast<CAlphaImageWidget*>(alpha.get()), nullptr);
  // A widget made by the factory has no picture name, so no point on it is opaque.
  EXPECT_FALSE(dynamic_cast<CAlphaImageWidget*>(alpha.get())->IsOpaque(IntVector(0, 0)));
}

}  // namespace
}  // namespace qe
