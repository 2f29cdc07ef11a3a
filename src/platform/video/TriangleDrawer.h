#pragma once
// Draws the triangles of one call, and the pairs of them that make one rectangle or
// quadrilateral, into the pixels of a clip: the standard path through the span loops,
// anything else through the generic stage combiner.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/video/TriangleSetup.h"

namespace tarn::platform::video::raster {

// A span cut by the clip starts from the values of its first pixel inside the target,
// stepped along, so the pixels are the same whatever the clip.
class TriangleDrawer {
 public:
  TriangleDrawer(const Pipeline& p, std::vector<std::uint32_t>& scratch, const PixelBox& clip)
      : p_(p), scratch_(scratch), clip_(clip) {}

  // False when the triangle has a non-finite value.
  bool Draw(const Rasterizer::Vertex& a, const Rasterizer::Vertex& b, const Rasterizer::Vertex& c);
  // Draws the triangles (v[0], v[1], v[2]) and (v[3], v[4], v[5]) of an upright
  // rectangle as one rectangle: they cover exactly the pixels whose centres lie in the
  // half-open rectangle, so one set-up and whole rows do.
  void DrawRect(const Rasterizer::Vertex* v);
  // The pixels of the target that DrawRect draws for such a pair (inclusive); false when
  // it draws none.
  bool RectPixels(const Rasterizer::Vertex* v, PixelBox& box) const;
  // Draws such a pair as one quadrilateral: its pixels are those of the two triangles,
  // so one set-up and whole rows do. One reaching outside the band round the target,
  // or not convex, is drawn as its two triangles.
  void DrawQuad(const Rasterizer::Vertex* v);

 private:
  // The pixels a primitive covers: those of its triangle, of an upright rectangle (pixel
  // bounds, inclusive) or of a quadrilateral (corners tl, tr, br, bl snapped to sub-pixels,
  // once for all that reads them, set for a quadrilateral alone: a cover is made for every
  // primitive, and one cleared whole is cleared with a string instruction slow to start).
  struct Cover {
    enum Kind { Triangle, Rect, Quad } kind = Triangle;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    std::int64_t snappedX[4], snappedY[4];
  };

  // The triangle (v[0], v[1], v[2]) of an upright rectangle and the pixels it covers;
  // false when it draws none.
  bool RectCover(const Rasterizer::Vertex* v, Triangle& tri, Cover& rect) const;
  static Triangle TriangleOf(const Rasterizer::Vertex* const corners[3]);
  bool Culled(double det) const;
  void Shade(const Triangle& tri, const Rasterizer::Vertex* v[3], const Cover& cover);
  void SetUpColour(const Triangle& tri, const Rasterizer::Vertex* v[3], std::uint32_t orMask);
  void SetOrigin(const Triangle& tri);
  void StartColour(int x, int y, std::int64_t c[4], std::int64_t dc[4]) const;
  std::uint32_t* SpanTarget(int y, int x0, int count);
  void FinishSpan(int y, int x0, int count);
  void DrawStandard(const Triangle& tri, const Rasterizer::Vertex* v[3], const Cover& cover);
  bool CopiesTexels(const Cover& rect, const FixedPlane& fs, const FixedPlane& ft, const Span& span,
                    ColorMode colorMode, BlendMode blend);
  void FillRows(const Triangle& tri, const Cover& cover, const FixedPlane& fs, const FixedPlane& ft,
                const Span& span, RowsFunction fill);
  bool FillQuad(const Cover& cover, const FixedPlane& fs, const FixedPlane& ft, const Span& span,
                RowsFunction fill);
  bool CoordinatesFit(const Triangle& tri, const Cover& cover, const FixedPlane& fs,
                      const FixedPlane& ft) const;
  bool ScalesRect(const Cover& cover, const FixedPlane& fs, const FixedPlane& ft, const Span& span,
                  ColorMode colorMode, BlendMode blend);
  void DrawGeneric(const Triangle& tri, const Rasterizer::Vertex* v[3], const Cover& cover);
  template <class SpanFn>
  void ForEachSpan(const Triangle& tri, const Cover& cover, SpanFn&& span);
  bool InsideBand(const double* x, const double* y) const;
  // Whether the primitive's colour varies over it.
  bool Gouraud() const { return planes_.has_value(); }
  static bool Convex(const std::int64_t* X, const std::int64_t* Y);

  const Pipeline& p_;
  std::vector<std::uint32_t>& scratch_;
  const PixelBox clip_;
  bool opaqueDiffuse_ = true;
  std::uint32_t flat_ = 0xFFFFFFFF;
  // The colour planes of a gouraud-shaded primitive, made only for one: a drawer is made
  // for every primitive, most of them of one colour.
  struct ColourPlanes {
    Plane colour[4];
    FixedPlane fixed[4];
  };
  std::optional<ColourPlanes> planes_;
  int xo_ = 0, yo_ = 0;
};

}  // namespace tarn::platform::video::raster
