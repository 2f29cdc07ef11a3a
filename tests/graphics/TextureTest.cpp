/*
 * Checks three things: that texture parts hold use counts on their surfaces through copy, move,
 * assignment and reassignment of a part's surface; that a texture made of several parts maps
 * texture coordinates onto each part's surface for bounds, UVs and pixel lookup; and that an
 * animated texture picks its frame for a time by walking its frame map. Frame lookup is checked
 * across looping and once-only play, bad map entries, zero-length animations and infinite delays,
 * and the reported texture must always match the frame index.
 */
#include "graphics/AnimatedTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "graphics/Surface.h"

namespace tarn::graphics {
namespace {

using Part = CTexture::Part;
using misc::Vector;

// Copying adds a count, moving does not, and assigning releases b's count and takes one on a.
// SetSurface moves one count from a to b. The vector holds three copies of a temporary part that
// is destroyed by the end of the statement, so a ends at 2 + 3 = 5. Leaving the scope drops every
// count to 0.
TEST(Texture, PartsKeepTheUseCountsOfTheirSurfaces) {
  CSurface a(8, 8, PF_A8R8G8B8, 0), b(8, 8, PF_A8R8G8B8, 0);
  {
    CTexture one(&a);
    EXPECT_EQ(a.GetUseCount(), 1);
    CTexture copy = one;
    EXPECT_EQ(a.GetUseCount(), 2);
    CTexture moved = std::move(copy);
    EXPECT_EQ(a.GetUseCount(), 2);
    CTexture other(&b);
    other = one;
    EXPECT_EQ(a.GetUseCount(), 3);
    EXPECT_EQ(b.GetUseCount(), 0);
    other.GetPart(0)->SetSurface(&b);
    EXPECT_EQ(a.GetUseCount(), 2);
    EXPECT_EQ(b.GetUseCount(), 1);
    std::vector<Part> parts(3, Part(&a, 0, 0, 1, 1, Vector<int>(0, 0)));
    EXPECT_EQ(a.GetUseCount(), 5);
  }
  EXPECT_EQ(a.GetUseCount(), 0);
  EXPECT_EQ(b.GetUseCount(), 0);
}

// The second part is placed at x 512 and takes the source rect 16, 8, 288 x 512, so the bounds run
// to 512 + 288 = 800. Its u runs from 16/512 to (16 + 288)/512, and its v from 8/512 to (8 +
// 512)/512, past 1. Pixel (600, 10) maps to column 600 - 512 + 16 = 104, row 10 + 8 = 18. Row 505
// maps to 513, beyond the 512-row surface.
TEST(Texture, PartsMakeBoundsCoordinatesAndPixels) {
  CSurface left(512, 512, PF_A8R8G8B8, 0), right(512, 512, PF_A8R8G8B8, 0);
  right.CreateBuffer();
  CTexture texture = CTexture::FromParts({Part(&left, 0, 0, 512, 512, Vector<int>(0, 0)),
                                          Part(&right, 16, 8, 288, 512, Vector<int>(512, 0))});
  EXPECT_EQ(texture.GetRect(), misc::IntRect(0, 0, 800, 512));
  EXPECT_EQ(texture.GetPartCount(), 2);
  EXPECT_EQ(texture.GetSurface(1), &right);
  EXPECT_EQ(texture.GetSurface(2), nullptr);
  EXPECT_EQ(static_cast<const CTexture&>(texture).GetPart(-1), nullptr);
  const TexturePart* part = static_cast<const CTexture&>(texture).GetPart(1);
  EXPECT_FLOAT_EQ(part->uLeft, 16.0f / 512);
  EXPECT_FLOAT_EQ(part->vTop, 8.0f / 512);
  EXPECT_FLOAT_EQ(part->uRight, 304.0f / 512);
  EXPECT_FLOAT_EQ(part->vBottom, 520.0f / 512);
  right.GetBuffer()[(10 + 8) * 512 + 88 + 16] = 0xFF123456u;
  EXPECT_EQ(texture.GetPixelPtr(600, 10), right.GetBuffer() + (10 + 8) * 512 + 88 + 16);
  EXPECT_EQ(texture.Pixel(600, 10), 0xFF123456u);
  EXPECT_TRUE(texture.RectSurfaceIsBuffer(1));
  EXPECT_FALSE(texture.RectSurfaceIsBuffer(0));
  EXPECT_EQ(texture.GetPixelPtr(10, 10), nullptr);   // surface without buffer
  EXPECT_EQ(texture.GetPixelPtr(800, 10), nullptr);  // outside every part
  EXPECT_EQ(texture.GetPixelPtr(-1, 0), nullptr);
  // The second part's rows past 504 lie beyond its surface.
  EXPECT_EQ(texture.GetPixelPtr(600, 505), nullptr);
  // CreateBuffer on the texture gives part 0's surface a buffer, and DropBuffer takes part 1's
  // away.
  texture.CreateBuffer();
  EXPECT_TRUE(texture.RectSurfaceIsBuffer(0));
  texture.DropBuffer();
  EXPECT_FALSE(texture.RectSurfaceIsBuffer(1));
}

// Builds frames with empty textures and the given delays. UpdateAnimTime runs after the map is
// set, so AnimTime matches this frame map.
CAnimatedTexture Animation(std::vector<float> delays, std::vector<unsigned> map, bool once) {
  CAnimatedTexture animation;
  for (float delay : delays) animation.GetFrames().push_back({CTexture(), delay});
  animation.GetFrameMap() = std::move(map);
  animation.SetOnce(once);
  animation.UpdateAnimTime();
  return animation;
}

// With delays 100, 200, 300 a pass lasts 600. Time 650 wraps to 50, giving frame 0, and -50 wraps
// back to 550, giving frame 2. A time of exactly 100 still shows frame 0. In the ping-pong map
// each entry lasts 100, so 450 falls on map entry 4, which is frame 2. Played once, 10000 shows
// the last entry, 1. For the map {0, 9, 1} the pass stops at the bad entry after 100 ms, so 150
// wraps to 50, giving frame 0. Once-only {0, 9} ends on entry 9, which shows nothing.
TEST(AnimatedTexture, FrameByTime) {
  const std::vector<float> d{100, 200, 300};
  const std::vector<float> four{100, 100, 100, 100};
  struct Case {
    std::vector<float> delays;
    std::vector<unsigned> map;
    bool once;
    float time;
    int frame;
  };
  const std::vector<Case> cases{
      {d, {0, 1, 2}, false, 50, 0},
      {d, {0, 1, 2}, false, 100, 0},
      {d, {0, 1, 2}, false, 100.00005f, 0},
      {d, {0, 1, 2}, false, 250, 1},
      {d, {0, 1, 2}, false, 650, 0},
      {d, {0, 1, 2}, false, -50, 2},
      {d, {0, 1, 2}, false, NAN, 0},
      {d, {0, 1, 2}, true, 700, 2},
      {d, {0, 1, 2}, true, 450, 2},
      {d, {0, 1, 2}, true, 250, 1},
      {d, {2, 1, 0}, false, 50, 2},
      {d, {0, 1, 0, 2}, false, 350, 0},
      // Ping-pong map: frames 0 1 2 3 2 1, 600 ms a pass.
      {four, {0, 1, 2, 3, 2, 1}, false, 350, 3},
      {four, {0, 1, 2, 3, 2, 1}, false, 450, 2},
      {four, {0, 1, 2, 3, 2, 1}, false, 550, 1},
      {four, {0, 1, 2, 3, 2, 1}, false, 650, 0},
      {four, {0, 1, 2, 3, 2, 1}, true, 10000, 1},
      {d, {}, false, 0, -1},
      {{100}, {}, false, 5000, 0},
      {d, {1}, false, 5000, 1},
      // Entries outside the frames show nothing.
      {d, {7}, false, 0, -1},
      {d, {0, 9}, true, 5000, -1},
      {d, {0, 9, 1}, false, 150, 0},  // the pass ends before the bad entry
      // A looping animation of length 0 shows its first map entry; played once, it has
      // ended at any time from 0 on and shows its last.
      {{0, 0, 0}, {2, 1, 0}, false, 50, 2},
      {{0, 0, 0}, {2, 1, 0}, true, 0, 0},
      {{0, 0, 0}, {2, 1, 0}, true, 50, 0},
      // A delay too large for a float lasts for ever: the pass never ends there.
      {{100, INFINITY, 100}, {0, 1, 2}, false, 50, 0},
      {{100, INFINITY, 100}, {0, 1, 2}, false, 1e9f, 1},
      {{INFINITY, 100}, {0, 1}, true, 1e9f, 0},
  };
  for (const Case& c : cases) {
    const CAnimatedTexture animation = Animation(c.delays, c.map, c.once);
    // The time is streamed into each failure along with the map size and the once flag.
    EXPECT_EQ(animation.GetFrameIndex(c.time), c.frame)
        << "map size " << c.map.size() << " once " << c.once << " time " << c.time;
    // GetTexture must return the texture of the same frame, or null where no frame is shown.
    const CTexture* texture = animation.GetTexture(c.time);
    EXPECT_EQ(texture, c.frame < 0 ? nullptr : &animation.GetFrames()[c.frame].texture);
  }
}

// For the map {0, 1, 0, 2}, AnimTime is 100 + 200 + 100 + 300 = 700, and entry 3 starts at 100 +
// 200 + 100 = 400. Indices past either end give 0. In {0, 5, 1} the sum stops at the bad entry, so
// both AnimTime and the start of entry 2 are 100. A map that only repeats one frame, or has one
// entry, is not animated.
TEST(AnimatedTexture, AnimTimeFrameTimesAndAnimatedFlag) {
  const CAnimatedTexture twice = Animation({100, 200, 300}, {0, 1, 0, 2}, false);
  EXPECT_FLOAT_EQ(twice.AnimTime, 700);
  EXPECT_FLOAT_EQ(twice.GetFrameTime(0), 0);
  EXPECT_FLOAT_EQ(twice.GetFrameTime(3), 400);
  EXPECT_FLOAT_EQ(twice.GetFrameTime(4), 0);
  EXPECT_FLOAT_EQ(twice.GetFrameTime(-1), 0);
  EXPECT_TRUE(twice.IsAnimated());
  const CAnimatedTexture broken = Animation({100, 200}, {0, 5, 1}, false);
  EXPECT_FLOAT_EQ(broken.AnimTime, 100);
  EXPECT_FLOAT_EQ(broken.GetFrameTime(2), 100);
  EXPECT_FALSE(Animation({100}, {0, 0}, false).IsAnimated());
  EXPECT_FALSE(Animation({100, 100}, {1}, false).IsAnimated());
  EXPECT_EQ(CAnimatedTexture().GetFrameIndex(0), -1);
}

}  // namespace
}  // namespace tarn::graphics
