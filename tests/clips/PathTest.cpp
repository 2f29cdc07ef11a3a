#include "clips/Path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "clips/PathObject.h"
#include "core/SettingsGroup.h"
#include "support/AnimFixture.h"

namespace tarn::misc::anim {
namespace {

void ExpectNear(const FloatVector& actual, const FloatVector& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// A straight path from (0, 0) to (100, 0) to (100, 100), controls on the anchors.
CPath LPath(bool closed) {
  CPath path;
  path.SetClosed(closed);
  for (FloatVector p : {FloatVector(0, 0), FloatVector(100, 0), FloatVector(100, 100)}) path.AddAbsPoint(p, p, p);
  return path;
}

TEST(PathTest, TwoPointsOnAClosedPathGoThereAndBack) {
  CPath path;
  EXPECT_TRUE(path.IsClosed());
  path.AddAbsPoint({0, 0}, {0, 0}, {0, 0});
  path.AddAbsPoint({30, 40}, {30, 40}, {30, 40});
  EXPECT_EQ(path.EnumSegments(), 2u);
  EXPECT_NEAR(path.GetLength(), 100.0f, 0.01f);
  ExpectNear(path.GetPosByCoef(0.25f), {15, 20});
  ExpectNear(path.GetPosByCoef(1.0f), {0, 0});  // the end of the closing segment
  // After an edit the location is the bounding box and local anchors lie in [0, 1].
  ExpectNear(path.GetLocation().Pos, {15, 20});
  ExpectNear(path.GetPoint(1)->Pos, {1, 1});
}

TEST(PathTest, PositionsAndCoefficientsAtKnownPlaces) {
  const CPath path = LPath(false);
  struct Case {
    float coef;
    FloatVector pos;
  } cases[] = {{0, {0, 0}}, {0.25f, {50, 0}}, {0.5f, {100, 0}}, {0.75f, {100, 50}}, {1, {100, 100}},
               {-3, {0, 0}}, {7, {100, 100}}, {NAN, {0, 0}}};
  for (const Case& c : cases) ExpectNear(path.GetPosByCoef(c.coef), c.pos);
  FloatVector offset;
  EXPECT_NEAR(path.GetCoefByPos({50, 10}, offset), 0.25f, 0.001f);  // snapped onto the line
  ExpectNear(offset, {0, -10});
  EXPECT_NEAR(path.GetCoefByPos({120, 75}, offset), 0.875f, 0.001f);
}

TEST(PathTest, ACurveIsMeasuredAlongItsSamples) {
  CPath path;
  path.SetClosed(false);
  // A symmetric arc: the middle of its length is the middle of the curve.
  path.AddAbsPoint({0, 0}, {0, -100}, {0, 0});
  path.AddAbsPoint({200, 0}, {0, 0}, {200, -100});
  ExpectNear(path.GetPosByCoef(0.5f), {100, -75}, 0.5f);
  EXPECT_GT(path.GetLength(), 200.0f);
  const FloatRect box = path.GetBoundRect();
  EXPECT_NEAR(box.Height, 75.0f, 2.0f);  // samples, not control points
}

TEST(PathTest, EmptyPathsAndRejectedPoints) {
  CPath path;
  FloatVector offset(7, 7);
  ExpectNear(path.GetPosByCoef(0.5f), {-1, -1});
  EXPECT_EQ(path.GetCoefByPos({3, 4}, offset), 0.0f);
  ExpectNear(offset, {7, 7});
  EXPECT_EQ(path.InsertPoint(0.5f), nullptr);
  EXPECT_EQ(path.GetPointByPos({0, 0}, offset), nullptr);
  EXPECT_EQ(path.AddLocalPoint(CPath::Point({1.5f, 0.5f}, {}, {})), nullptr);
  EXPECT_EQ(path.AddLocalPoint(CPath::Point({NAN, 0.5f}, {}, {})), nullptr);
  EXPECT_EQ(path.EnumPoints(), 0u);
  EXPECT_EQ(path.GetPoint(-1), nullptr);
  EXPECT_EQ(path.GetSegment(0), nullptr);
}

TEST(PathTest, InsertAndDeleteKeepSegmentsJoined) {
  CPath path;
  path.SetClosed(false);
  path.AddAbsPoint({0, 0}, {0, 0}, {0, 0});
  path.AddAbsPoint({100, 50}, {100, 50}, {100, 50});
  const CPath::Point* middle = path.InsertPoint(0.5f);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(path.EnumPoints(), 3u);
  EXPECT_EQ(path.EnumSegments(), 2u);
  EXPECT_EQ(path.GetPointNum(middle), 1);
  ExpectNear(path.GetLocation().GetAbsPos(middle->Pos), {50, 25});
  path.DeletePoint(middle);
  EXPECT_EQ(path.EnumPoints(), 2u);
  ASSERT_EQ(path.EnumSegments(), 1u);
  EXPECT_EQ(path.GetSegment(0)->from, path.GetPoint(0));
  EXPECT_EQ(path.GetSegment(0)->to, path.GetPoint(1));

  CPath closed = LPath(true);
  closed.DeletePoint(closed.GetPoint(0));  // the closing segment now joins the other two
  EXPECT_EQ(closed.EnumSegments(), 2u);
  EXPECT_NEAR(closed.GetLength(), 200.0f, 0.01f);
}

// The segments stay in point order with the closing one last, whichever point goes.
TEST(PathTest, DeletingAnyPointOfAClosedPathKeepsItsSegmentsInOrder) {
  const FloatVector square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (int deleted = 0; deleted < 4; ++deleted) {
    CPath path;
    for (const FloatVector& p : square) path.AddAbsPoint(p, p, p);
    path.DeletePoint(path.GetPoint(deleted));
    path.AddAbsPoint({50, 150}, {50, 150}, {50, 150});  // the next added point joins the last and the first
    ASSERT_EQ(path.EnumPoints(), 4u) << deleted;
    ASSERT_EQ(path.EnumSegments(), 4u) << deleted;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(path.GetSegment(i)->from, path.GetPoint(i)) << deleted << " " << i;
      EXPECT_EQ(path.GetSegment(i)->to, path.GetPoint((i + 1) % 4)) << deleted << " " << i;
    }
  }
  // Deleting the first corner: 100 + 100 + 100 (the corners left), then the closing side of 100 * sqrt(2).
  CPath path;
  for (const FloatVector& p : square) path.AddAbsPoint(p, p, p);
  path.DeletePoint(path.GetPoint(0));
  EXPECT_NEAR(path.GetLength(), 200.0f + 100.0f * std::sqrt(2.0f), 0.01f);
  ExpectNear(path.GetPosByCoef(0.0f), {100, 0});
}

TEST(PathTest, OpeningAndClosingAddsOrDropsTheClosingSegment) {
  CPath path = LPath(true);
  EXPECT_EQ(path.EnumSegments(), 3u);
  path.SetClosed(false);
  EXPECT_EQ(path.EnumSegments(), 2u);
  EXPECT_NEAR(path.GetLength(), 200.0f, 0.01f);
  path.SetClosed(true);
  EXPECT_EQ(path.EnumSegments(), 3u);
}

TEST(PathTest, ACopyOwnsItsPointsAndAStretchedLocationKeepsTheLengths) {
  CPath copy;
  {
    const CPath source = LPath(false);
    copy = source;
  }
  ASSERT_EQ(copy.EnumSegments(), 2u);
  EXPECT_EQ(copy.GetSegment(0)->from, copy.GetPoint(0));
  Location location = copy.GetLocation();
  location.Contour = location.Contour * 2.0f;
  copy.SetLocation(location);
  EXPECT_NEAR(copy.GetLength(), 200.0f, 0.01f);
  ExpectNear(copy.GetPosByCoef(0.0f), {-50, -50});  // corner 0 moved out from the centre (50, 50)
}

// A copy of a stretched path measures its segments where they now lie.
TEST(PathTest, ACopyOfAStretchedPathFollowsTheSameLine) {
  CPath source = LPath(false);
  Location location = source.GetLocation();
  location.Contour = location.Contour * 2.0f;
  source.SetLocation(location);
  const CPath copy = source;
  EXPECT_NEAR(copy.GetLength(), 400.0f, 0.01f);
  for (const float coef : {0.5f, 1.0f}) ExpectNear(copy.GetPosByCoef(coef), source.GetPosByCoef(coef));
}

class PathObjectTest : public test::AnimFixture {};

TEST_F(PathObjectTest, LoadsPointsAndIsHitNearItsLines) {
  core::CSettingsGroup element(L"path");
  element.AddValue(L"id", L"track");
  element.AddValue(L"p", L"50 50");
  element.AddValue(L"py", L"-50 -50 50 -50 50 50 -50 50");
  auto data = std::make_shared<core::CSettingsGroup>(L"path");
  for (const wchar_t* anchor : {L"0 0", L"1 0", L"1.5 1"}) {
    auto point = std::make_shared<core::CSettingsGroup>(L"p");
    point->AddValue(L"a", anchor);
    point->AddValue(L"p1", anchor);
    point->AddValue(L"p2", anchor);
    data->AddChild(point);
  }
  element.AddChild(data);
  struct NoPaths : CClipObject::LoadPathHelper {
    CPathObject* Resolve(const std::wstring&) const override { return nullptr; }
  } noPaths;
  CPathObject object;
  object.Load(element, noPaths);
  EXPECT_FALSE(object.IsClosed());  // "closed" absent opens it
  EXPECT_EQ(object.GetPathData().EnumPoints(), 2u);  // (1.5, 1) is outside the path's box
  EXPECT_TRUE(object.IsContains({50, 2}));
  EXPECT_FALSE(object.IsContains({50, 4}));
  EXPECT_EQ(object.GetId(), "track");
  // A path without points is near nothing, so hit tests pass it by.
  CPathObject empty;
  for (const FloatVector& point : {FloatVector(0, 0), FloatVector(3, 4), FloatVector(-1, -1)})
    EXPECT_FALSE(empty.IsContains(point));

}

}  // namespace
}  // namespace tarn::misc::anim
