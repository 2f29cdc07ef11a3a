#include <gtest/gtest.h>

#include <cmath>

#include "graphics/RenderStateStack.h"

namespace tarn::graphics {
namespace {

ClipPolygonT Quad(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(RenderStateStackTest, PushPopRestoresAndClipBracketsNarrowOnly) {
  CRenderStateStack states;
  CPolygonClipper clipper;
  EXPECT_FALSE(states.HasClip());
  states.PushState();
  states.PushState();
  states.SetColor(Color(128, 1, 2, 3));
  states.SetBlendMode(BlendAdditive);
  states.ApplyMatrix(misc::MatrixTranslation(5, 6));
  states.NarrowClip(Quad(0, 0, 100, 100), clipper);
  ASSERT_TRUE(states.HasClip());
  states.PushState();
  // Within half a pixel of the top: replaced, not intersected.
  states.NarrowClip(Quad(0.3f, 0.3f, 100.4f, 100.4f), clipper);
  EXPECT_FLOAT_EQ(states.GetClip()[2].X, 100.4f);
  // Entirely outside: empty, and it stays empty within the bracket.
  states.NarrowClip(Quad(200, 200, 300, 300), clipper);
  EXPECT_TRUE(states.GetClip().empty());
  states.NarrowClip(Quad(0, 0, 100, 100), clipper);
  EXPECT_TRUE(states.GetClip().empty());
  states.PopState();
  ASSERT_TRUE(states.HasClip());
  EXPECT_EQ(states.GetClip().size(), 4u);
  states.PopState();
  states.PopState();
  EXPECT_FALSE(states.HasClip());
  EXPECT_EQ(states.GetColor(), Color());
  EXPECT_EQ(states.GetBlendMode(), BlendNormal);
  EXPECT_EQ(states.GetMatrix(), misc::MatrixIdentity());
}

TEST(RenderStateStackTest, OverflowIsCountedAndUnderflowIsHarmless) {
  CRenderStateStack states;
  for (int i = 0; i < 1100; ++i) {
    states.PushState();
  }
  // The refused pushes are used up first, then the real entries go.
  states.SetColor(Color(1, 2, 3));
  for (int i = 0; i < 76; ++i) {
    states.PopState();
  }
  EXPECT_EQ(states.GetColor(), Color(1, 2, 3));
  for (int i = 0; i < 1024 + 10; ++i) {
    states.PopState();
  }
  EXPECT_EQ(states.GetColor(), Color());
  states.SetColor(Color(9, 9, 9));
  states.PushState();
  states.PopState();
  EXPECT_EQ(states.GetColor(), Color(9, 9, 9));
  states.Reset();
  EXPECT_EQ(states.GetColor(), Color());
}

TEST(RenderStateStackTest, ApplyMatrixAppliesTheNewMatrixFirst) {
  CRenderStateStack states;
  states.ApplyMatrix(misc::MatrixScale(2, 2));
  states.ApplyMatrix(misc::MatrixTranslation(10, 0));
  misc::FloatVector p(1, 1);
  p *= states.GetMatrix();
  EXPECT_FLOAT_EQ(p.X, 22.0f);  // translated first, then scaled
  EXPECT_FLOAT_EQ(p.Y, 2.0f);
}

// A square turned 45 degrees about its centre, then a panel whose left edge runs along the
// square's centre line: the narrowed clip begins with two points a rounding error apart. What
// lies inside both must still be drawn.
TEST(RenderStateStackTest, ClipOfATurnedSquareAndAPanelOnItsCentreLineKeepsItsInside) {
  for (float half = 42.0f; half <= 76.0f; half += 2.0f) {
    SCOPED_TRACE(half);
    const float cx = 255.0f;
    const float cy = 380.0f;
    const misc::Matrix<float> turn = misc::MatrixTranslation(-cx, -cy) *
                                     misc::MatrixRotation(static_cast<float>(M_PI / 4)) *
                                     misc::MatrixTranslation(cx, cy);
    ClipPolygonT diamond = Quad(cx - half, cy - half, cx + half, cy + half);
    for (ClipPoint& p : diamond) p *= turn;
    CRenderStateStack states;
    CPolygonClipper clipper;
    states.NarrowClip(diamond, clipper);
    states.NarrowClip(Quad(cx, cy - 40, cx + 100, cy + 160), clipper);
    ClipPolygonT result;
    clipper.ClipPolygon(states.GetClip(), {{cx + 5, cy - 5}, {cx + 20, cy - 5}, {cx + 5, cy + 10}}, result);
    EXPECT_EQ(result.size(), 3u);
  }
}

// Code in a bracket (a script's draw hook) can neither pop the states around it nor leave its
// own pushed; the end of the bracket says which it tried, and brackets nest.
TEST(RenderStateStackTest, ABracketKeepsTheStatesAroundItAsItFoundThem) {
  CRenderStateStack states;
  CPolygonClipper clipper;
  states.PushState();
  states.SetColor(Color(1, 2, 3));
  states.NarrowClip(Quad(0, 0, 100, 100), clipper);

  CRenderStateStack::Bracket outer = states.BeginBracket();
  states.PushState();
  states.PushState();
  states.ApplyMatrix(misc::MatrixTranslation(5, 6));
  states.NarrowClip(Quad(200, 200, 300, 300), clipper);
  CRenderStateStack::Bracket inner = states.BeginBracket();
  states.PopState();
  EXPECT_EQ(states.EndBracket(inner), -1);
  EXPECT_EQ(states.GetMatrix(), misc::MatrixTranslation(5, 6)) << "the inner bracket popped nothing";
  EXPECT_EQ(states.EndBracket(outer), 2);
  EXPECT_EQ(states.GetMatrix(), misc::MatrixIdentity());
  EXPECT_EQ(states.GetColor(), Color(1, 2, 3));
  ASSERT_TRUE(states.HasClip());
  EXPECT_EQ(states.GetClip().size(), 4u);

  outer = states.BeginBracket();
  for (int i = 0; i < 3; ++i) states.PopState();
  EXPECT_EQ(states.GetColor(), Color(1, 2, 3));
  EXPECT_EQ(states.EndBracket(outer), -3);
  EXPECT_EQ(states.EndBracket(states.BeginBracket()), 0);
  states.PopState();
  EXPECT_EQ(states.GetColor(), Color()) << "outside the brackets pops work again";
  EXPECT_FALSE(states.HasClip());
}

}  // namespace
}  // namespace tarn::graphics
