/*
 * Tests hit-testing of scene objects: the plain rectangle of clip objects, alpha tests of image
 * and clip objects against pixels of textures held by a CResourceManager, and polygon areas built
 * from CAreaPoints, along with editing an area's points. The ImageHitTest fixture registers three
 * surfaces as textures: "pic", "pic_mask" (2 wide where "pic" is 4), and "plain". Each test makes
 * single pixels opaque, then probes where those pixels are drawn. LoadAlphaClip builds a one-image
 * clip from an XML string and places the object at 100, 100 with alpha testing on. An object's
 * position is its centre, so a size of s spans s / 2 on each side of that position.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "QuestTestUtil.h"
#include "app/ResourceManager.h"
#include "clips/ClipViewObject.h"
#include "core/Settings.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Surface.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/SceneObject.h"

namespace qe {
namespace {

using tarn::graphics::CAnimatedTexture;
using tarn::graphics::CSurface;
using tarn::graphics::CTexture;
using tarn::misc::FloatVector;

// A probe point and whether it should count as a hit.
struct Case {
  FloatVector point;
  bool inside;
};

TEST(HitTest, ObjectPolygonExcludesItsEdges) {
  CClipObject object;  // without use_alpha: the rectangle alone
  object.SetPos(FloatVector(0.0f, 0.0f));
  object.SetSize(FloatVector(10.0f, -10.0f));  // a negative size still spans the rectangle
  // The half size is 5, so points on x = 5 or y = -5 lie on the edge and count as outside, while
  // 4.9 counts as inside.
  for (const Case& c : {Case{{0, 0}, true}, Case{{4.9f, -4.9f}, true}, Case{{5, 0}, false}, Case{{0, -5}, false},
                        Case{{6, 0}, false}})
    EXPECT_EQ(object.IsContains(c.point), c.inside) << c.point.X << " " << c.point.Y;
  // After a 45-degree turn, the edges pass 5 from the centre along the diagonals, and the corners
  // lie 7.07 out along the axes: (4.5, 4.5) lies 6.36 out on a diagonal and misses, while (6.5, 0)
  // lies within the corner on an axis and hits.
  object.SetAngle(0.785398f);  // turned by 45 degrees about the centre: the corner region is out
  EXPECT_FALSE(object.IsContains(FloatVector(4.5f, 4.5f)));
  EXPECT_TRUE(object.IsContains(FloatVector(6.5f, 0.0f)));
}

TEST(HitTest, ClipWithAlphaTestAndTooThinSizeIsNeverHit) {
  CClipObject object;
  object.UseAlpha(true);
  object.SetSize(FloatVector(0.05f, 20.0f));
  EXPECT_FALSE(object.IsContains(FloatVector(0.0f, 0.0f)));
  object.SetSize(FloatVector(20.0f, 20.0f));
  EXPECT_FALSE(object.IsContains(FloatVector(0.0f, 0.0f))) << "an empty clip has no opaque pixel";
}

TEST(HitTest, BaseObjectsAndGroupsAreNeverHit) {
  // The base scene object and CObject contain no point and cannot be cloned.
  CSceneObject sceneObject;
  EXPECT_FALSE(sceneObject.IsContains(FloatVector(0.0f, 0.0f)));
  EXPECT_EQ(sceneObject.Clone(), nullptr);
  EXPECT_EQ(CObject().Clone(), nullptr);
}

class ImageHitTest : public testing::Test {
 protected:
  void SetUp() override {
    // The buffers are allocated before SetPixel writes into them.
    picture.CreateBuffer();
    mask.CreateBuffer();
    AddTexture(L"pic", picture, 4, 4);
    AddTexture(L"pic_mask", mask, 2, 4);
    AddTexture(L"plain", plain, 4, 4);
    plain.CreateBuffer();
  }
  void AddTexture(const std::wstring& id, CSurface& surface, int width, int height) {
    CAnimatedTexture texture;
    texture.GetFrames().push_back({CTexture(&surface), 0.0f});
    // The texture's size is set apart from the surface's size; the image test reads its source
    // size back from it.
    texture.SetSize(width, height);
    resources.AddTexture(id, texture);
  }
  static void SetPixel(CSurface& surface, int x, int y, std::uint32_t argb) {
    // The buffer is stored row by row, one 32-bit ARGB value per pixel.
    surface.GetBuffer()[y * surface.GetWidth() + x] = argb;
  }
  // A clip of the view given, its one picture "plain" placed at place (with the contour and flips
  // of shape), hit-tested by its pixels.
  static void LoadAlphaClip(CClipObject& object, const std::string& view, const std::string& place, float size,
                            const std::string& shape = "py=\"-2 -2 2 -2 2 2 -2 2\"") {
    // The view attributes go on the Clip element, and the single image "dot" shows texture "plain"
    // at the given place with the given contour; the default contour is a 4 by 4 square around the
    // place.
    const std::string definition = "<?xml version=\"1.0\"?>\n<Clip " + view +
                                   "><image id=\"dot\" vis=\"true\" i_id=\"plain\" at=\"1\" p=\"" + place +
                                   "\" " + shape + "/></Clip>";
    tarn::core::CSettings tree;
    ASSERT_TRUE(tree.ParseXml(definition.data(), definition.size()));
    // The first child of the parsed tree is the Clip element.
    object.GetClip().Load(tree.GetFirstChild(), true);
    object.UseAlpha(true);
    object.SetPos(FloatVector(100.0f, 100.0f));
    object.SetSize(FloatVector(size, size));
  }

  tarn::core::CResourceManager resources;
  CSurface picture{4, 4, CSurface::PF_A8R8G8B8, 0};
  CSurface mask{2, 4, CSurface::PF_A8R8G8B8, 0};
  CSurface plain{4, 4, CSurface::PF_A8R8G8B8, 0};
};

TEST_F(ImageHitTest, HalfSizePictureHitsThePixelAtTwiceTheDistance) {
  // An alpha of 0x01 is the smallest nonzero value.
  SetPixel(plain, 3, 2, 0x01000000u);  // the faintest alpha still counts
  CImageObject object;
  object.SetTextureId(L"plain");
  EXPECT_EQ(object.GetSourceSize(), FloatVector(4.0f, 4.0f));
  object.SetPos(FloatVector(100.0f, 100.0f));
  object.SetSize(FloatVector(2.0f, 2.0f));
  // A size of 2 over a source of 4 scales by 2, and the picture spans 99 to 101: x 100.5 is 1.5
  // in, which maps to column 3, and y 100.2 is 1.2 in, which maps to row 2. For x 100.25, 1.25
  // times 2 = 2.5 falls in column 2, which is clear.
  EXPECT_TRUE(object.IsContains(FloatVector(100.5f, 100.2f)));    // pixel (3, 2)
  EXPECT_FALSE(object.IsContains(FloatVector(100.25f, 100.2f)));  // pixel (2, 2)
}

// The picture is fully opaque, so the mask alone decides. At size 4 the object spans -2 to 2. x
// -0.5 maps to column 1, where the mask's low byte 0xFF hits. x -1.5 maps to column 0, whose low
// byte is 0 despite alpha 0xFF, so it misses. x 0.5 maps to column 2, beyond the mask's two
// columns, so it misses too.
TEST_F(ImageHitTest, MaskDecidesByItsLowByteAndItsWidth) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(picture, x, y, 0xFFFFFFFFu);
  SetPixel(mask, 0, 2, 0xFF000000u);
  SetPixel(mask, 1, 2, 0x000000FFu);
  CImageObject object;
  object.SetTextureId(L"pic");
  object.SetSize(FloatVector(4.0f, 4.0f));
  for (const Case& c : {Case{{-0.5f, 0.5f}, true}, Case{{-1.5f, 0.5f}, false}, Case{{0.5f, 0.5f}, false}})
    EXPECT_EQ(object.IsContains(c.point), c.inside) << c.point.X << " " << c.point.Y;
}

TEST_F(ImageHitTest, MissingTextureIsLoggedAndMisses) {
  CImageObject object;
  object.SetTextureId(L"nope");
  object.SetSize(FloatVector(4.0f, 4.0f));
  bool hit = true;
  // CaptureLog runs the lambda and returns the text logged during the run.
  const std::string log = test::CaptureLog([&] { hit = object.IsContains(FloatVector(0.0f, 0.0f)); });
  EXPECT_FALSE(hit);
  EXPECT_NE(log.find("Error using texture tex_id=nope"), std::string::npos) << log;
}

TEST_F(ImageHitTest, ClipWithAlphaTestIsHitOnItsPicturesOpaquePixels) {
  SetPixel(plain, 3, 1, 0xFF000000u);
  CClipObject object;
  // The view is 10 wide and the object 20, so the scale is 2, and the view's centre 5, 5 is drawn
  // at 100, 100. The picture lies at 3 to 7 of the view, so 103, 99 maps to view 6.5, 4.5, which
  // is pixel (3, 1).
  LoadAlphaClip(object, "x=\"0\" y=\"0\" w=\"10\" h=\"10\"", "5 5", 20.0f);  // twice the clip's view
  EXPECT_TRUE(object.IsContains(FloatVector(103.0f, 99.0f)));   // pixel (3, 1)
  EXPECT_FALSE(object.IsContains(FloatVector(101.0f, 99.0f)));  // pixel (2, 1)
  EXPECT_FALSE(object.IsContains(FloatVector(109.0f, 109.0f))) << "outside the picture";
  // The picture lies at 3..7 of the view (its contour around its place 5 5): its lower right
  // quarter, beyond the contour's own corners, is hit too.
  SetPixel(plain, 3, 3, 0xFF000000u);
  EXPECT_TRUE(object.IsContains(FloatVector(103.0f, 103.0f)));  // pixel (3, 3)
  // Without the alpha test, the whole 90 to 110 rectangle counts, including 109, 109.
  object.UseAlpha(false);
  EXPECT_TRUE(object.IsContains(FloatVector(109.0f, 109.0f)));
  EXPECT_EQ(object.GetClipTime(), -1.0f) << "every object loops";
}

TEST_F(ImageHitTest, ClipWithAlphaTestIsHitWhereItsViewCentreIsDrawn) {
  // A view around the clip's origin, as clips played at a place have it: the picture at 0 0
  // is drawn on the object's place, and is hit there.
  SetPixel(plain, 3, 1, 0xFF000000u);
  CClipObject object;
  // The view runs from -5 to 5 at size 10, so the scale is 1 and view 0, 0 is drawn at 100, 100;
  // 101.5, 99.5 maps to view 1.5, -0.5, which is pixel (3, 1) of a picture spanning -2 to 2.
  LoadAlphaClip(object, "x=\"-5\" y=\"-5\" w=\"10\" h=\"10\"", "0 0", 10.0f);
  for (const Case& c : {Case{{101.5f, 99.5f}, true},    // pixel (3, 1)
                        Case{{100.5f, 99.5f}, false},   // pixel (2, 1)
                        Case{{96.5f, 94.5f}, false}})   // half a view up and left: nothing drawn there
    EXPECT_EQ(object.IsContains(c.point), c.inside) << c.point.X << " " << c.point.Y;
}

TEST_F(ImageHitTest, ClipWithAlphaTestIsHitOnThePixelsItsPictureShowsWhereverItsContourLies) {
  // The view's centre is drawn on the object's place, 1:1; pixel (3, 1) alone is opaque.
  SetPixel(plain, 3, 1, 0xFF000000u);
  struct ShapeCase {
    const char* shape;
    FloatVector opaque;  // where pixel (3, 1) is drawn
    FloatVector clear;   // where it would be drawn unflipped, or a clear pixel of the contour
  };
  // As these cases show, flip 1 mirrors columns, flip 2 mirrors rows and flip 3 mirrors both. With
  // flip 1, column 3 lands at -2 + (4 - 3.5) = -1.5, which is drawn at 98.5.
  for (const ShapeCase& c : {
           // the contour to the right of and below the place
           ShapeCase{"py=\"0 0 4 0 4 4 0 4\"", {103.5f, 101.5f}, {101.5f, 101.5f}},
           ShapeCase{"py=\"-2 -2 2 -2 2 2 -2 2\" flip=\"1\"", {98.5f, 99.5f}, {101.5f, 99.5f}},
           ShapeCase{"py=\"-2 -2 2 -2 2 2 -2 2\" flip=\"2\"", {101.5f, 100.5f}, {101.5f, 99.5f}},
           ShapeCase{"py=\"-2 -2 2 -2 2 2 -2 2\" flip=\"3\"", {98.5f, 100.5f}, {101.5f, 99.5f}},
       }) {
    CClipObject object;
    LoadAlphaClip(object, "x=\"-5\" y=\"-5\" w=\"10\" h=\"10\"", "0 0", 10.0f, c.shape);
    EXPECT_TRUE(object.IsContains(c.opaque)) << c.shape;
    EXPECT_FALSE(object.IsContains(c.clear)) << c.shape;
  }
}

TEST_F(ImageHitTest, ClipWithAlphaTestIsHitOnThePixelsOfAFlippedNestedClip) {
  // A nested clip drawn 1:1 on the object's place, showing "plain" around its view's centre.
  SetPixel(plain, 3, 1, 0xFF000000u);
  const std::string outer = "<?xml version=\"1.0\"?>\n<Clip x=\"-5\" y=\"-5\" w=\"10\" h=\"10\">"
                            "<clip id=\"inner\" vis=\"true\" at=\"1\"/></Clip>";
  const std::string inner = "<?xml version=\"1.0\"?>\n<Clip x=\"-5\" y=\"-5\" w=\"10\" h=\"10\">"
                            "<image id=\"dot\" vis=\"true\" i_id=\"plain\" at=\"1\" "
                            "py=\"-2 -2 2 -2 2 2 -2 2\"/></Clip>";
  tarn::core::CSettings outerTree;
  tarn::core::CSettings innerTree;
  ASSERT_TRUE(outerTree.ParseXml(outer.data(), outer.size()));
  ASSERT_TRUE(innerTree.ParseXml(inner.data(), inner.size()));
  struct FlipCase {
    int flips;
    FloatVector opaque;  // where pixel (3, 1) is drawn
    FloatVector clear;   // where it would be drawn flipped otherwise
  };
  for (const FlipCase& c : {FlipCase{0, {101.5f, 99.5f}, {98.5f, 99.5f}}, FlipCase{1, {98.5f, 99.5f}, {101.5f, 99.5f}},
                            FlipCase{2, {101.5f, 100.5f}, {101.5f, 99.5f}}}) {
    CClipObject object;
    object.GetClip().Load(outerTree.GetFirstChild(), true);
    // The nested clip is found by its id, and it must be a clip view so that a clip can be loaded
    // into it.
    auto* view = dynamic_cast<tarn::misc::anim::CClipViewObject*>(object.GetClip().FindObject("inner"));
    ASSERT_NE(view, nullptr);
    view->GetClip().Load(innerTree.GetFirstChild(), true);
    // The flags mirror the nested clip the same way the image flips do: 1 mirrors columns and 2
    // mirrors rows.
    view->SetFlipFlags(c.flips);
    object.UseAlpha(true);
    object.SetPos(FloatVector(100.0f, 100.0f));
    object.SetSize(FloatVector(10.0f, 10.0f));
    EXPECT_TRUE(object.IsContains(c.opaque)) << c.flips;
    EXPECT_FALSE(object.IsContains(c.clear)) << c.flips;
  }
}

CArea MakeArea(std::initializer_list<FloatVector> points) {
  CArea area;
  // Passing nullptr as the point to insert after appends, so the points keep the given order.
  for (const FloatVector& p : points) area.InsertPoint(new CAreaPoint(p), nullptr);
  return area;
}

TEST(AreaHitTest, CrossingCountOverTheOutline) {
  const CArea square = MakeArea({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // On the outline, the result depends on the edge: a point on the right edge at x 10 counts as
  // inside, while points on the top and bottom edges do not.
  for (const Case& c : {Case{{5, 5}, true}, Case{{10, 5}, true}, Case{{15, 5}, false}, Case{{5, 0}, false},
                        Case{{5, 10}, false}, Case{{-3, 5}, false}})
    EXPECT_EQ(square.IsContains(c.point), c.inside) << c.point.X << " " << c.point.Y;
  EXPECT_FALSE(CArea().IsContains(FloatVector(0.0f, 0.0f)));
  const CArea segment = MakeArea({{0, 0}, {10, 10}});
  // An area of two points is hit at the middle of its one segment.
  EXPECT_TRUE(segment.IsContains(FloatVector(5.0f, 5.0f)));
  // The square's position is its middle, 5, 5.
  EXPECT_EQ(square.GetPos(), FloatVector(5.0f, 5.0f));
}

// A row level with a point where the outline turns back (the tip of a notch, a peak) lies
// inside the area where the area is, on both sides of that point, and outside elsewhere.
TEST(AreaHitTest, RowsLevelWithATurningPointOfTheOutline) {
  // Each notch is cut into one edge. notchFromAbove dips from y 0 to a tip at 75, 50,
  // notchFromBelow rises from y 100 to the same tip, flatNotch ends in a flat run at y 50, and
  // twoPeaks has tips at y 0 with a valley at 50, 50 between them.
  const CArea notchFromAbove = MakeArea({{0, 0}, {50, 0}, {75, 50}, {100, 0}, {150, 0}, {150, 100}, {0, 100}});
  const CArea notchFromBelow = MakeArea({{0, 0}, {150, 0}, {150, 100}, {100, 100}, {75, 50}, {50, 100}, {0, 100}});
  const CArea flatNotch = MakeArea({{0, 0}, {50, 0}, {65, 50}, {85, 50}, {100, 0}, {150, 0}, {150, 100}, {0, 100}});
  const CArea twoPeaks = MakeArea({{0, 100}, {25, 0}, {50, 50}, {75, 0}, {100, 100}});
  struct AreaCase {
    const CArea& area;
    FloatVector point;
    bool inside;
  };
  // On the row y 50, the tip of notchFromAbove is inside, while 75, 25 lies in the notch and
  // misses. In twoPeaks, the row y 0 through both tips misses everywhere, including 50, 0 between
  // them.
  for (const AreaCase& c : {AreaCase{notchFromAbove, {10, 50}, true}, AreaCase{notchFromAbove, {140, 50}, true},
                            AreaCase{notchFromAbove, {75, 50}, true}, AreaCase{notchFromAbove, {75, 25}, false},
                            AreaCase{notchFromAbove, {75, 0}, false}, AreaCase{notchFromAbove, {200, 50}, false},
                            AreaCase{notchFromBelow, {10, 50}, true}, AreaCase{notchFromBelow, {140, 50}, true},
                            AreaCase{notchFromBelow, {75, 75}, false}, AreaCase{flatNotch, {10, 50}, true},
                            AreaCase{flatNotch, {140, 50}, true}, AreaCase{flatNotch, {-10, 50}, false},
                            AreaCase{twoPeaks, {50, 0}, false}, AreaCase{twoPeaks, {10, 0}, false},
                            AreaCase{twoPeaks, {30, 50}, true}, AreaCase{twoPeaks, {70, 50}, true}})
    EXPECT_EQ(c.area.IsContains(c.point), c.inside) << c.point.X << " " << c.point.Y;
}

TEST(AreaHitTest, NearestPointForTheEditor) {
  CArea square = MakeArea({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  CAreaPoint* first = square.GetPointList()[0].get();
  // A point 3 from the first corner yields that corner with false; a point 3 from the middle of
  // the first edge yields the edge's starting point with true.
  EXPECT_EQ(square.GetNearestPoint(FloatVector(0.0f, 3.0f)), std::make_pair(false, first));
  EXPECT_EQ(square.GetNearestPoint(FloatVector(50.0f, 3.0f)), std::make_pair(true, first));
  // The point 2, 50 lies beside the edge that runs from the last point back to the first, and it
  // yields no point.
  EXPECT_EQ(square.GetNearestPoint(FloatVector(2.0f, 50.0f)), std::make_pair(false, static_cast<CAreaPoint*>(nullptr)));
  // The point 104, 100 is 4 from the corner at 100, 100, which counts as near; the middle of an
  // edge does not.
  EXPECT_TRUE(square.PointIsNearToContour(FloatVector(104.0f, 100.0f)));
  EXPECT_FALSE(square.PointIsNearToContour(FloatVector(50.0f, 0.0f))) << "edges do not count";
}

TEST(AreaHitTest, PointsInsertAfterAGivenPointOrAppend) {
  CArea area;
  boost::intrusive_ptr<CAreaPoint> a(new CAreaPoint(FloatVector(1, 0))), b(new CAreaPoint(FloatVector(2, 0))),
      c(new CAreaPoint(FloatVector(3, 0))), stranger(new CAreaPoint());
  area.InsertPoint(a, nullptr);
  // Inserting after a point the area does not hold appends, so b goes to the end.
  area.InsertPoint(b, stranger.get());
  // Inserting after a places c right behind it, which gives the order a, c, b.
  area.InsertPoint(c, a.get());
  ASSERT_EQ(area.EnumPoints(), 3u);
  EXPECT_EQ(area.GetPointList()[1], c);
  EXPECT_EQ(area.GetPointList()[2], b);
  area.RemovePoint(c.get());
  EXPECT_EQ(area.EnumPoints(), 2u);
  // Clone hands back a new object that the caller owns; it is a CArea, which the cast relies on.
  std::unique_ptr<CBaseSceneObject> copy(area.Clone());
  const auto& copied = static_cast<CArea&>(*copy).GetPointList();
  ASSERT_EQ(copied.size(), 2u);
  // The copied points are new objects, but they keep the positions of the originals.
  EXPECT_NE(copied[0], a) << "the clone has points of its own";
  EXPECT_EQ(copied[1]->GetPos(), b->GetPos());
}

}  // namespace
}  // namespace qe
