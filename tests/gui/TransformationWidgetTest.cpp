// The transformation gizmo: handle placement, the resize, rotation, pivot and move drags,
// the cursor picture, and the member shapes it carries along.
#include "gui/TransformationWidget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/ResourceManager.h"
#include "graphics/AnimatedTexture.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

using misc::FloatVector;
using misc::Location;
using TW = CTransformationWidget;
constexpr auto kLeft = CBaseWidget::LeftButton;
// Only an approximation of a quarter turn, so the angle checks that use it allow a 1e-4 tolerance.
constexpr float kHalfPi = 1.5707963f;

// Parent that keeps every child action name in arrival order, so tests can check the exact run of
// "changed", "transform_ended" and "pivot_moved" notices the gizmo sends.
class Recorder : public CProbe {
 public:
  Recorder() : CProbe(L"parent", nullptr) {}
  void OnChildAction(const std::wstring& action, CWidget*) override { actions.push_back(action); }
  std::vector<std::wstring> actions;
};

// A 100 x 50 rectangle centred on (100, 100): corners (50, 75), (150, 75), (150, 125), (50, 125).
Location Rectangle() {
  // Contour points are relative to Pos, which is why the expected contours below read (-50, -25)
  // and not (50, 75).
  return Location({100, 100}, misc::Poly4FromRect({-50, -25, 100, 50}), 0);
}

// Compares corners in list order with a 0.01 tolerance, so the order matters: index 0 is the
// top-left corner, and the rest follow clockwise in these rectangles.
void ExpectContour(const Location& location, std::initializer_list<FloatVector> corners) {
  int k = 0;
  for (const FloatVector& corner : corners) {
    EXPECT_NEAR(location.Contour.Points[k].X, corner.X, 0.01f) << "corner " << k;
    EXPECT_NEAR(location.Contour.Points[k].Y, corner.Y, 0.01f) << "corner " << k;
    ++k;
  }
}

class TransformationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Texture sizes set the handle sizes: 10 x 10 resize points and a 6 x 6 pivot, each centred on
    // its spot.
    for (auto [id, w, h] : {std::tuple{L"point", 10, 10}, {L"pivot", 6, 6}, {L"arrow", 16, 16}}) {
      graphics::CAnimatedTexture texture;
      texture.SetSize(w, h);
      resources.AddTexture(id, texture);
    }
    const auto templates = Node(L"GUITemplates");
    Add(templates, Node(L"transformation_template",
                        {{L"id", L"gizmo"},
                         {L"resize_point_image", L"point"},
                         {L"pivot_point_image", L"pivot"},
                         {L"resize_cursor_image", L"arrow"},
                         {L"rotate_cursor_image", L"arrow"},
                         {L"distort_cursor_image", L"arrow"},
                         {L"color_lines", L"#255 255 0 0"}}));
    // Added to the parent before loading, so its child actions reach the Recorder from the first
    // one.
    gizmo = new TW(L"t");
    parent->AddWidget(gizmo);
    gizmo->Load(*Node(L"transformation_widget", {{L"transformation_template", L"gizmo"}}),
                *templates);
    gizmo->SetLocation(Rectangle());
    // Run after SetLocation so the pivot sits at the shape's centre (100, 100), where the pivot
    // drags below press.
    gizmo->PivotToCenter();
  }
  // Presses at from, moves to each point with the modifiers, releases.
  void Drag(FloatVector from, std::initializer_list<std::pair<FloatVector, int>> moves,
            bool release = true) {
    // An ASSERT failure here leaves only Drag; the press is the hit pass (broadcast false), while
    // moves and release use the broadcast pass.
    ASSERT_TRUE(gizmo->OnMouseDown(misc::IntVector(from), kLeft, 0, false));
    for (const auto& [to, modifiers] : moves) gizmo->OnMouseMove(misc::IntVector(to), modifiers, true);
    // Releases at the last point moved to.
    if (release) gizmo->OnMouseUp(misc::IntVector(moves.end()[-1].first), kLeft, 0, true);
  }

  core::CResourceManager resources;
  boost::intrusive_ptr<Recorder> parent{new Recorder};
  boost::intrusive_ptr<TW> gizmo;
};

TEST_F(TransformationTest, HandlesSitOnTheShapeAndFollowTheFlags) {
  // The offsets show even handles on corners and odd ones on edge midpoints: handle 0 is corner
  // (50, 75) less half of 10, so (45, 70).
  EXPECT_EQ(gizmo->GetResizeHandle(0).GetOffset(), FloatVector(45, 70));
  EXPECT_EQ(gizmo->GetResizeHandle(3).GetOffset(), FloatVector(145, 95)) << "midpoint of 1 and 2";
  // The rotation handle is 20 x 20 centred on corner 2 (150, 125): 150 - 10 = 140, 125 - 10 = 115.
  EXPECT_EQ(gizmo->GetRotationHandle(2).GetOffset(), FloatVector(140, 115));
  EXPECT_EQ(gizmo->GetRotationHandle(2).GetSize(), FloatVector(20, 20));
  // Pivot (100, 100) less half of 6.
  EXPECT_EQ(gizmo->GetPivotHandle().GetOffset(), FloatVector(97, 97));
  // Shown means no flag at all, not just a clear hidden flag.
  const auto shown = [](const CImageWidget& handle) { return handle.GetFlags() == 0; };
  EXPECT_TRUE(shown(gizmo->GetResizeHandle(1)) && shown(gizmo->GetRotationHandle(0)));

  // With the ratio kept only corner handles stay; without the rotate flag the rotation and pivot
  // handles hide too.
  gizmo->SetTransformFlags(TW::FlagCanResize | TW::FlagMaintainRatio);
  EXPECT_TRUE(shown(gizmo->GetResizeHandle(0)));
  EXPECT_FALSE(shown(gizmo->GetResizeHandle(1)));
  EXPECT_FALSE(shown(gizmo->GetRotationHandle(0)));
  EXPECT_FALSE(shown(gizmo->GetPivotHandle()));
  EXPECT_FALSE(gizmo->OnMouseDown({100, 100}, kLeft, 0, false)) << "the pivot takes no part";
  // Rotate only: every resize handle hides and the pivot comes back.
  gizmo->SetTransformFlags(TW::FlagCanRotate);
  EXPECT_FALSE(shown(gizmo->GetResizeHandle(0)));
  EXPECT_TRUE(shown(gizmo->GetPivotHandle()));
}

TEST_F(TransformationTest, ResizeDragsKeepTheOppositeSide) {
  struct Case {
    const char* what;
    int flags;
    FloatVector press, to;
    int modifiers;
    std::initializer_list<FloatVector> contour;
  };
  constexpr int kAll = TW::FlagCanResize | TW::FlagCanRotate | TW::FlagCanDistort;
  const Case cases[] = {
      {"corner 4: corners 2 and 6 follow, 0 stays", kAll, {150, 125}, {170, 135}, 0,
       {{-50, -25}, {70, -25}, {70, 35}, {-50, 35}}},
      {"edge 3 with Alt: the opposite edge moves the other way", kAll, {150, 100}, {160, 107},
       TW::AltPressed, {{-60, -25}, {60, -25}, {60, 25}, {-60, 25}}},
      {"edge 3 with Ctrl: free", kAll, {150, 100}, {160, 107}, TW::ControlPressed,
       {{-50, -25}, {60, -18}, {60, 32}, {-50, 25}}},
      {"ratio kept along the diagonal", kAll | TW::FlagMaintainRatio, {150, 125}, {170, 125}, 0,
       {{-50, -25}, {66, -25}, {66, 33}, {-50, 33}}},
      {"a non-convex result is dropped", kAll, {150, 125}, {55, 80}, TW::ControlPressed,
       {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}}},
  };
  // Each case starts from the same rectangle, pivot and an empty action list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gizmo->SetTransformFlags(c.flags);
    gizmo->SetLocation(Rectangle());
    gizmo->PivotToCenter();
    parent->actions.clear();
    Drag(c.press, {{c.press, c.modifiers}, {c.to, c.modifiers}});
    ExpectContour(gizmo->GetLocation(), c.contour);
    // Resizing changes only the contour relative to Pos; the position itself never moves in these
    // cases.
    EXPECT_EQ(gizmo->GetLocation().Pos, FloatVector(100, 100));
    EXPECT_EQ(gizmo->GetDragType(), TW::NoDrag);
    // Even the dropped non-convex drag ends with "transform_ended" on release.
    ASSERT_FALSE(parent->actions.empty());
    EXPECT_EQ(parent->actions.back(), L"transform_ended");
  }
  // The pivot keeps its place relative to the shape: the centre of the last (unchanged) one.
  EXPECT_NEAR(gizmo->GetPivot().X, 100, 0.01f);
}

TEST_F(TransformationTest, ChangingModifiersRestartsTheDrag) {
  // The first move (10, 0) without keys slides corners 1 and 2 to x = 60; the move whose keys
  // differ only re-bases, so x stays 60 and the Ctrl move of (0, 10) then shifts corner 2 alone to
  // y = 35.
  Drag({150, 125}, {{{160, 125}, 0}, {{170, 125}, TW::ControlPressed}, {{170, 135}, TW::ControlPressed}},
       false);
  // Ctrl re-based the drag at (170, 125); from there only corner 4 moves.
  ExpectContour(gizmo->GetLocation(), {{-50, -25}, {60, -25}, {60, 35}, {-50, 25}});
  // While the gizmo shows its own cursor picture, the system cursor is set to none.
  EXPECT_EQ(gizmo->GetShownCursor(), TW::CursorImageDistort);
  EXPECT_EQ(CCursor::Instance().GetCursor(), CCursor::CursorNone);
  // One "changed" per move, the re-basing move included; no "transform_ended" because the button
  // was never released.
  EXPECT_EQ(parent->actions, std::vector<std::wstring>(3, L"changed"));
}

TEST_F(TransformationTest, PivotAndMoveDrags) {
  // The press hits the pivot handle, so each move puts the pivot on the pointer and sends
  // "pivot_moved", leaving the shape alone.
  Drag({100, 100}, {{{105, 100}, 0}, {{110, 104}, 0}});
  EXPECT_EQ(gizmo->GetPivot(), FloatVector(110, 104));
  EXPECT_EQ(gizmo->GetLocation().Pos, FloatVector(100, 100));
  EXPECT_EQ(parent->actions, std::vector<std::wstring>(2, L"pivot_moved")) << "no transform_ended";

  parent->actions.clear();
  // The start is cut to whole pixels (10, 20): the move to (15, 25) shifts both Pos and pivot by
  // (5, 5).
  gizmo->BeginMoving({10.7f, 20.2f});
  EXPECT_EQ(gizmo->GetDragType(), TW::DragAll);
  EXPECT_TRUE(gizmo->OnMouseMove({15, 25}, 0, true));
  EXPECT_EQ(gizmo->GetLocation().Pos, FloatVector(105, 105));
  EXPECT_EQ(gizmo->GetPivot(), FloatVector(115, 109));
  EXPECT_TRUE(gizmo->OnMouseUp({15, 25}, kLeft, 0, true));
  // Move shifts directly and reports "changed" without a "transform_ended".
  gizmo->Move({1, 2});
  EXPECT_EQ(gizmo->GetLocation().Pos, FloatVector(106, 107));
  EXPECT_EQ(parent->actions, (std::vector<std::wstring>{L"changed", L"transform_ended", L"changed"}));
  EXPECT_FALSE(gizmo->OnMouseUp({15, 25}, kLeft, 0, true)) << "no drag running";

  // Keys already held when a move begins do not re-base it.
  gizmo->OnMouseMove({0, 0}, TW::ShiftPressed, true);
  // Shift was already held before the move began, so the next move keeps its keys and shifts by
  // the full (3, 4): (106, 107) to (109, 111).
  gizmo->BeginMoving({0, 0});
  gizmo->OnMouseMove({3, 4}, TW::ShiftPressed, true);
  EXPECT_EQ(gizmo->GetLocation().Pos, FloatVector(109, 111));
  gizmo->EndMoving();
  EXPECT_FALSE(gizmo->OnMouseDown({0, 0}, kLeft, 0, false)) << "no handle there";
}

TEST_F(TransformationTest, TheSecondPressOfADoubleClickGrabsAHandle) {
  // A press and release on the pivot with no motion still sends "pivot_moved", hence the clear
  // that follows.
  Drag({100, 100}, {{{100, 100}, 0}});
  parent->actions.clear();
  // The double click acts as a press: it grabs the pivot handle, and its later release adds no
  // notice of its own.
  EXPECT_TRUE(gizmo->OnDoubleClick({100, 100}, 0, false));
  EXPECT_EQ(gizmo->GetDragType(), TW::DragPivotPoint);
  gizmo->OnMouseMove({108, 103}, 0, true);
  EXPECT_EQ(gizmo->GetPivot(), FloatVector(108, 103));
  EXPECT_TRUE(gizmo->OnMouseUp({108, 103}, kLeft, 0, true));
  EXPECT_EQ(parent->actions, std::vector<std::wstring>(1, L"pivot_moved"));
  EXPECT_FALSE(gizmo->OnDoubleClick({0, 0}, 0, false)) << "no handle there";
}

TEST_F(TransformationTest, RotationTurnsAboutThePivot) {
  gizmo->SetPivot({50, 75});  // corner 0
  // Rotation handle 2 is hit where resize handle 4 is not.
  Drag({158, 133}, {{{158, 140}, 0}}, false);
  EXPECT_GT(gizmo->GetLocation().Angle, 0.01f) << "moving down on the right turns clockwise";
  // The shape turns about the pivot, so its position is the old centre rotated about (50, 75) by
  // the new angle.
  const FloatVector turned = FloatVector(100, 100) *
                             misc::MatrixRotation(gizmo->GetLocation().Angle, 50, 75);
  EXPECT_NEAR(gizmo->GetLocation().Pos.X, turned.X, 0.01f);
  EXPECT_NEAR(gizmo->GetLocation().Pos.Y, turned.Y, 0.01f);
  EXPECT_EQ(gizmo->GetShownCursor(), TW::CursorImageRotate);

  const float angle = gizmo->GetLocation().Angle;
  // A pointer on the pivot gives no direction to measure an angle from.
  gizmo->OnMouseMove({50, 75}, 0, true);  // on the pivot: nothing
  EXPECT_EQ(gizmo->GetLocation().Angle, angle);
}

TEST_F(TransformationTest, HoveringAHandleShowsATurnedCursor) {
  EXPECT_TRUE(gizmo->OnMouseMove({150, 125}, 0, true));
  EXPECT_EQ(gizmo->GetShownCursor(), TW::CursorImageResize);
  // Half the way from the opposite corner (50, 75): (50, 25), turned onto the x axis.
  EXPECT_NEAR(gizmo->GetCursorAngle(), std::atan2(25.0f, 50.0f) + 0.785375f, 1e-4f);
  EXPECT_TRUE(gizmo->OnMouseMove({158, 133}, 0, true));
  EXPECT_EQ(gizmo->GetShownCursor(), TW::CursorImageRotate);
  // Off every handle the move is not taken and no cursor picture is shown.
  EXPECT_FALSE(gizmo->OnMouseMove({0, 0}, 0, true));
  EXPECT_EQ(gizmo->GetShownCursor(), TW::CursorImageNone);
  EXPECT_FALSE(gizmo->OnMouseMove({150, 125}, 0, false)) << "the hit-test pass is not used";
}

TEST_F(TransformationTest, MembersFollowTheGizmo) {
  Location out;
  // Next before any First finds nothing, and First on an empty member list fails.
  EXPECT_FALSE(gizmo->GetNextTransformingLocation(out)) << "before the first";
  EXPECT_FALSE(gizmo->GetFirstTransformingLocation(out)) << "empty";

  const Location tilted({10, 20}, misc::Poly4FromRect({-5, -5, 10, 10}), 0.3f);
  gizmo->AddTransformingLocation(tilted);
  gizmo->FitLocation(false);
  // A single member's angle is kept as the gizmo's angle.
  EXPECT_EQ(gizmo->GetLocation().Angle, 0.3f) << "one member is taken as it is";

  gizmo->ResetTransformingLocations();
  const Location a({10, 10}, misc::Poly4FromRect({-10, -10, 20, 20}), 0);
  const Location b({60, 40}, misc::Poly4FromRect({-10, -5, 20, 10}), 0.5f);
  gizmo->AddTransformingLocation(a);
  gizmo->AddTransformingLocation(b);
  // Members at two angles give an unturned box around both; its top-left corner (0, 0) comes from
  // a's corner (10 - 10, 10 - 10).
  gizmo->FitLocation(false);
  const misc::Poly4 box = gizmo->GetLocation().GetPoly();
  EXPECT_EQ(gizmo->GetLocation().Angle, 0);
  EXPECT_NEAR(box.Points[0].X, 0, 0.01f);
  EXPECT_NEAR(box.Points[0].Y, 0, 0.01f);
  EXPECT_NEAR(gizmo->GetPivot().X, (box.Points[0].X + box.Points[2].X) / 2, 0.01f);

  // A quarter turn of the gizmo about its position turns every member with it.
  Location turned = gizmo->GetLocation();
  turned.Angle += kHalfPi;
  gizmo->SetLocation(turned);
  // Members come back in the order added: a, then b.
  ASSERT_TRUE(gizmo->GetFirstTransformingLocation(out));
  EXPECT_NEAR(out.Angle, kHalfPi, 1e-4f);
  ASSERT_TRUE(gizmo->GetNextTransformingLocation(out));
  // Each member keeps its own angle plus the gizmo's turn, and its position turns about the
  // gizmo's position.
  EXPECT_NEAR(out.Angle, 0.5f + kHalfPi, 1e-4f);
  const FloatVector expected = b.Pos * misc::MatrixRotation(kHalfPi, turned.Pos.X, turned.Pos.Y);
  EXPECT_NEAR(out.Pos.X, expected.X, 0.01f);
  EXPECT_NEAR(out.Pos.Y, expected.Y, 0.01f);
  // The contour is relative to the member's own position and angle, so it is unchanged.
  ExpectContour(out, {b.Contour.Points[0], b.Contour.Points[1], b.Contour.Points[2],
                      b.Contour.Points[3]});
  // Only two members, so a third Next fails.
  EXPECT_FALSE(gizmo->GetNextTransformingLocation(out));
}

TEST_F(TransformationTest, DrawsOutlineHandlesAndCursorWithoutChildren) {
  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer(host);
  renderer.GetBatch().SetDevice(&device);
  renderer.GetBatch().Reset();
  // Hovering corner 2 first makes the resize cursor picture part of the drawing.
  gizmo->OnMouseMove({150, 125}, 0, true);
  gizmo->Draw(renderer);  // the sanitizers watch the handle and cursor drawing
  renderer.GetBatch().SetDevice(nullptr);
}

TEST(TransformationFactory, CreatesAnEmptyGizmo) {
  RegisterWidgetTypes();
  const WidgetPtrT widget = CreateWidget(L"transformation_widget");
  const auto* gizmo = dynamic_cast<TW*>(widget.get());
  ASSERT_NE(gizmo, nullptr);
  EXPECT_EQ(gizmo->GetId(), L"");
  EXPECT_EQ(gizmo->GetBroadcastMask(), 72);
  EXPECT_EQ(gizmo->GetTransformFlags(), 7);
  EXPECT_EQ(gizmo->GetDragType(), TW::NoDrag);
  // CreateTransformationWidget hands back a raw pointer that the caller deletes.
  delete CreateTransformationWidget();
}

}  // namespace
}  // namespace tarn::gui::test
