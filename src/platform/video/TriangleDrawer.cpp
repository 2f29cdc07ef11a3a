#include "platform/video/TriangleDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/video/Coverage.h"
#include "platform/video/PixelCodec.h"

namespace tarn::platform::video::raster {
namespace {

std::uint32_t PackColour(const std::int64_t c[4]) {
  auto channel = [](std::int64_t v) {
    v >>= 16;
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  };
  return channel(c[0]) << 24 | channel(c[1]) << 16 | channel(c[2]) << 8 | channel(c[3]);
}

// The coverage of a quadrilateral of snapped corners (convex, its first three not in a
// line, within the band round the target) as CoverSnapped finds it, as QuadRows.
void QuadEdges(const std::int64_t* snappedX, const std::int64_t* snappedY, int width, int height, int top,
               int bottom, QuadRows& quad) {
  constexpr std::int64_t S = 1 << kSubBits;
  std::int64_t X[4], Y[4];
  std::copy(snappedX, snappedX + 4, X);
  std::copy(snappedY, snappedY + 4, Y);
  if ((X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]) < 0) {
    std::swap(X[1], X[3]);
    std::swap(Y[1], Y[3]);
  }
  const std::int64_t yMin = std::min({Y[0], Y[1], Y[2], Y[3]}), yMax = std::max({Y[0], Y[1], Y[2], Y[3]});
  quad.first = static_cast<int>(std::max<std::int64_t>(CeilDiv(yMin, S), std::max(top, 0)));
  quad.last = static_cast<int>(std::min<std::int64_t>(FloorDiv(yMax, S), std::min(bottom, height - 1)));
  quad.width = width;
  std::int64_t dx[4], dy[4];
  int lowers = 0, uppers = 0;
  for (int i = 0; i < 4; ++i) {
    dx[i] = X[(i + 1) % 4] - X[i];
    dy[i] = Y[(i + 1) % 4] - Y[i];
    lowers += dy[i] < 0;
    uppers += dy[i] > 0;
  }
  // Lower edges first, then upper ones, then horizontal ones.
  int next[3] = {0, lowers, lowers + uppers};
  for (int i = 0; i < 4; ++i) {
    const bool topLeft = dy[i] < 0 || (dy[i] == 0 && dx[i] > 0);
    const int k = next[dy[i] < 0 ? 0 : dy[i] > 0 ? 1 : 2]++;
    const std::int64_t start = dx[i] * (std::int64_t{quad.first} * S - Y[i]) + dy[i] * X[i] - (topLeft ? 0 : 1);
    quad.start[k] = static_cast<double>(start);
    quad.step[k] = static_cast<double>(dx[i] * S);
    quad.divisor[k] = static_cast<double>((dy[i] < 0 ? -dy[i] : dy[i]) * S);
  }
  quad.lowers = lowers;
  quad.uppers = uppers;
}

}  // namespace

bool TriangleDrawer::Draw(const Rasterizer::Vertex& a, const Rasterizer::Vertex& b, const Rasterizer::Vertex& c) {
  const Rasterizer::Vertex* v[3] = {&a, &b, &c};
  const int stages = std::max(p_.stages, 1);
  if (!Finite(a, stages) || !Finite(b, stages) || !Finite(c, stages)) return false;
  const Triangle tri = TriangleOf(v);
  if (tri.det == 0 || !std::isfinite(tri.det) || Culled(tri.det)) return true;
  Cover triangle;
  Shade(tri, v, triangle);
  return true;
}

void TriangleDrawer::DrawRect(const Rasterizer::Vertex* v) {
  Triangle tri;
  Cover rect;
  if (!RectCover(v, tri, rect)) return;
  const Rasterizer::Vertex* corners[3] = {&v[0], &v[1], &v[2]};
  Shade(tri, corners, rect);
}

bool TriangleDrawer::RectPixels(const Rasterizer::Vertex* v, PixelBox& box) const {
  Triangle tri;
  Cover rect;
  if (!RectCover(v, tri, rect)) return false;
  box = {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
         static_cast<int>(rect.bottom)};
  return true;
}

bool TriangleDrawer::RectCover(const Rasterizer::Vertex* v, Triangle& tri, Cover& rect) const {
  const Rasterizer::Vertex* corners[3] = {&v[0], &v[1], &v[2]};
  tri = TriangleOf(corners);
  if (tri.det == 0 || !std::isfinite(tri.det) || Culled(tri.det)) return false;
  auto snap = [](double value, int size) {
    return RoundToInt64(std::clamp(value, -2.0, size + 2.0) * kSubScale);
  };
  const std::int64_t x0 = snap(tri.x[0], p_.width), x1 = snap(tri.x[1], p_.width);
  const std::int64_t y0 = snap(tri.y[0], p_.height), y1 = snap(tri.y[2], p_.height);
  const std::int64_t S = 1 << kSubBits;
  rect.kind = Cover::Rect;
  rect.left = std::max<std::int64_t>(CeilDiv(std::min(x0, x1), S), 0);
  rect.right = std::min<std::int64_t>(CeilDiv(std::max(x0, x1), S) - 1, p_.width - 1);
  rect.top = std::max<std::int64_t>(CeilDiv(std::min(y0, y1), S), 0);
  rect.bottom = std::min<std::int64_t>(CeilDiv(std::max(y0, y1), S) - 1, p_.height - 1);
  return rect.left <= rect.right && rect.top <= rect.bottom;
}

void TriangleDrawer::DrawQuad(const Rasterizer::Vertex* v) {
  const Rasterizer::Vertex* corners[3] = {&v[0], &v[1], &v[2]};
  const Triangle tri = TriangleOf(corners);
  Cover quad;
  quad.kind = Cover::Quad;
  const double qx[4] = {v[0].x, v[1].x, v[5].x, v[2].x}, qy[4] = {v[0].y, v[1].y, v[5].y, v[2].y};
  const bool inside = InsideBand(qx, qy);
  if (inside) SnapBandCorners(qx, qy, quad.snappedX, quad.snappedY);
  if (!inside || !Convex(quad.snappedX, quad.snappedY)) {
    Draw(v[0], v[1], v[2]);
    Draw(v[3], v[4], v[5]);
    return;
  }
  if (Culled(tri.det)) return;
  Shade(tri, corners, quad);
}

// The triangle of three corners, with twice its signed area.
Triangle TriangleDrawer::TriangleOf(const Rasterizer::Vertex* const corners[3]) {
  Triangle tri;
  for (int i = 0; i < 3; ++i) {
    tri.x[i] = corners[i]->x;
    tri.y[i] = corners[i]->y;
  }
  tri.det = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.x[2] - tri.x[0]) * (tri.y[1] - tri.y[0]);
  return tri;
}

// Whether the cull mode drops a triangle: on screen (y down) a positive determinant
// runs clockwise.
bool TriangleDrawer::Culled(double det) const {
  return (p_.cull == D3DCULL_CW && det > 0) || (p_.cull == D3DCULL_CCW && det < 0);
}

void TriangleDrawer::Shade(const Triangle& tri, const Rasterizer::Vertex* v[3], const Cover& cover) {
  if (p_.standard) {
    DrawStandard(tri, v, cover);
  } else {
    DrawGeneric(tri, v, cover);
  }
}

void TriangleDrawer::SetUpColour(const Triangle& tri, const Rasterizer::Vertex* v[3], std::uint32_t orMask) {
  const std::uint32_t d0 = v[0]->diffuse | orMask, d1 = v[1]->diffuse | orMask, d2 = v[2]->diffuse | orMask;
  flat_ = d0;
  opaqueDiffuse_ = (d0 >> 24) == 0xFF && (d1 >> 24) == 0xFF && (d2 >> 24) == 0xFF;
  if (d0 == d1 && d0 == d2) {
    planes_.reset();
    return;
  }
  planes_.emplace();
  for (int k = 0; k < 4; ++k) {
    const int shift = 24 - 8 * k;
    planes_->colour[k] = tri.Make((d0 >> shift) & 0xFF, (d1 >> shift) & 0xFF, (d2 >> shift) & 0xFF);
  }
}

// The origin of the fixed-point planes: the triangle's top-left, kept near the target.
void TriangleDrawer::SetOrigin(const Triangle& tri) {
  const double minX = std::min({tri.x[0], tri.x[1], tri.x[2]}), minY = std::min({tri.y[0], tri.y[1], tri.y[2]});
  xo_ = static_cast<int>(std::clamp(std::floor(minX), -1.0, static_cast<double>(p_.width)));
  yo_ = static_cast<int>(std::clamp(std::floor(minY), -1.0, static_cast<double>(p_.height)));
  if (Gouraud()) {
    for (int k = 0; k < 4; ++k) planes_->fixed[k] = FixedPlane::Make(tri, planes_->colour[k], xo_, yo_);
  }
}

void TriangleDrawer::StartColour(int x, int y, std::int64_t c[4], std::int64_t dc[4]) const {
  for (int k = 0; k < 4; ++k) {
    c[k] = planes_->fixed[k].At(x, y);
    dc[k] = planes_->fixed[k].Step();
  }
}

// The rows of a 16-bit target are blended in 32-bit words and written back.
std::uint32_t* TriangleDrawer::SpanTarget(int y, int x0, int count) {
  std::uint8_t* row = p_.target->Row(static_cast<DWORD>(y));
  if (BytesPerPixel(p_.targetFormat) == 4) return reinterpret_cast<std::uint32_t*>(row) + x0;
  if (scratch_.size() < static_cast<std::size_t>(count)) scratch_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) scratch_[i] = DecodePixel(p_.targetFormat, row + (x0 + i) * 2);
  return scratch_.data();
}

void TriangleDrawer::FinishSpan(int y, int x0, int count) {
  if (BytesPerPixel(p_.targetFormat) == 4) return;
  std::uint8_t* row = p_.target->Row(static_cast<DWORD>(y));
  for (int i = 0; i < count; ++i) EncodePixel(p_.targetFormat, scratch_[i], row + (x0 + i) * 2);
}

void TriangleDrawer::DrawStandard(const Triangle& tri, const Rasterizer::Vertex* v[3], const Cover& cover) {
  SetUpColour(tri, v, p_.diffOr);
  SetOrigin(tri);
  TexMode texMode = TexMode::None;
  TextureSetup tex;
  Span span;
  for (int k = 0; k < 4; ++k) span.c[k] = span.dc[k] = 0;
  bool opaque = opaqueDiffuse_;
  if (p_.useTexture) {
    tex = SetUpTexture(p_, p_.stage[0], tri, v, 0);
    texMode = tex.linear ? TexMode::Bilinear : TexMode::Point;
    span.tex = tex.sampler;
    span.tex.orMask |= p_.texOr;
    opaque = opaque && (tex.opaque || (span.tex.orMask >> 24) == 0xFF);
  }
  const ColorMode colorMode = Gouraud() ? ColorMode::Gouraud
                              : flat_ == 0xFFFFFFFF ? ColorMode::White
                                                    : ColorMode::Flat;
  BlendMode blend = p_.blend;
  if (blend == BlendMode::Normal && opaque) blend = BlendMode::Replace;
  const SpanFunction fill = PickSpan(texMode, colorMode, blend);
  span.flat = flat_;
  span.srcBlend = p_.srcBlend;
  span.destBlend = p_.destBlend;
  FixedPlane fs, ft;
  if (texMode != TexMode::None) {
    fs = FixedPlane::Make(tri, tex.s, xo_, yo_);
    ft = FixedPlane::Make(tri, tex.t, xo_, yo_);
    span.ds = fs.Step();
    span.dt = ft.Step();
  }
  if (texMode != TexMode::None && colorMode != ColorMode::Gouraud && CopiesTexels(cover, fs, ft, span, colorMode, blend)) {
    return;
  }
  if (texMode == TexMode::Bilinear && ScalesRect(cover, fs, ft, span, colorMode, blend)) return;
  if (texMode == TexMode::Bilinear && colorMode != ColorMode::Gouraud && BytesPerPixel(p_.targetFormat) == 4 &&
      CoordinatesFit(tri, cover, fs, ft)) {
    if (const RowsFunction rows = PickClampedRows(colorMode, blend, span.tex)) {
      FillRows(tri, cover, fs, ft, span, rows);
      return;
    }
  }
  ForEachSpan(tri, cover, [&](int y, int x0, int from, int to) {
    const std::int64_t skip = from - x0;
    span.count = to - from + 1;
    span.dst = SpanTarget(y, from, span.count);
    if (texMode != TexMode::None) {
      span.s = fs.At(x0, y) + skip * span.ds;
      span.t = ft.At(x0, y) + skip * span.dt;
    }
    if (colorMode == ColorMode::Gouraud) {
      std::int64_t c[4], dc[4];
      StartColour(x0, y, c, dc);
      for (int k = 0; k < 4; ++k) {
        const std::int64_t step = std::clamp<std::int64_t>(dc[k], -(1 << 24), 1 << 24);
        // The loop steps in 32 bits: wrapping here gives what stepping from x0 would.
        span.c[k] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(c[k], -(1 << 30), 1 << 30) + skip * step));
        span.dc[k] = static_cast<std::int32_t>(step);
      }
    }
    fill(span);
    FinishSpan(y, from, span.count);
  });
}

// Draws a rectangle whose pixels sample texel centres 1:1, every texel inside the
// texture, onto a 32-bit target as rows of texels copied and blended; false (nothing
// drawn) for any other.
bool TriangleDrawer::CopiesTexels(const Cover& rect, const FixedPlane& fs, const FixedPlane& ft, const Span& span,
                                  ColorMode colorMode, BlendMode blend) {
  constexpr std::int64_t kOne = std::int64_t{1} << 24;  // a texel in the planes' fixed point
  if (rect.kind != Cover::Rect || blend == BlendMode::Generic || BytesPerPixel(p_.targetFormat) != 4 || fs.dx != kOne ||
      fs.dy != 0 || ft.dx != 0 || ft.dy != kOne) {
    return false;
  }
  const int from = std::max(static_cast<int>(rect.left), clip_.left);
  const int to = std::min(static_cast<int>(rect.right), clip_.right);
  const int top = std::max(static_cast<int>(rect.top), clip_.top);
  const int bottom = std::min(static_cast<int>(rect.bottom), clip_.bottom);
  if (from > to || top > bottom) return true;
  // The spans' first texel coordinates, as drawing them row by row would step them.
  const std::int64_t s = fs.At(static_cast<int>(rect.left), top) + (from - rect.left) * span.ds;
  const std::int64_t t = ft.At(static_cast<int>(rect.left), top);
  const int count = to - from + 1, rows = bottom - top + 1;
  const Sampler& tex = span.tex;
  if (((s | t) & 0xFFFF) != 0 || s < 0 || (s >> 16) + count > tex.width || t < 0 || (t >> 16) + rows > tex.height) {
    return false;
  }
  const std::ptrdiff_t pitch = p_.target->Pitch() / 4;
  CopyRows(colorMode, blend,
           reinterpret_cast<std::uint32_t*>(p_.target->Row(static_cast<DWORD>(top))) + from, pitch,
           tex.texels + static_cast<std::ptrdiff_t>(t >> 16) * tex.stride + (s >> 16), tex.stride, count, rows,
           tex.orMask, span.flat);
  return true;
}

// The rows of a primitive onto a 32-bit target, a batch of them at a time.
void TriangleDrawer::FillRows(const Triangle& tri, const Cover& cover, const FixedPlane& fs, const FixedPlane& ft,
                              const Span& span, RowsFunction fill) {
  if (cover.kind == Cover::Quad && FillQuad(cover, fs, ft, span, fill)) return;
  constexpr int kRows = 32;
  SpanRow rows[kRows];
  int count = 0;
  // FixedPlane::At(x0, y) is (origin + dy * y + dx * x0) >> 8, with the origin's terms
  // gathered once for the primitive: the same integers.
  const std::int64_t sOrigin = fs.base - fs.dx * fs.xo - fs.dy * fs.yo + 128, sdx = fs.dx, sdy = fs.dy;
  const std::int64_t tOrigin = ft.base - ft.dx * ft.xo - ft.dy * ft.yo + 128, tdx = ft.dx, tdy = ft.dy;
  const std::int64_t ds = span.ds, dt = span.dt;
  std::uint8_t* const pixels = p_.target->Row(0);
  const std::ptrdiff_t pitch = p_.target->Pitch();
  // The constants are taken by value, each one load a row rather than two.
  auto row = [&rows, &count, &span, fill, sOrigin, sdx, sdy, tOrigin, tdx, tdy, ds, dt, pixels, pitch](
                 int y, int x0, int from, int to) {
    const std::int64_t skip = from - x0;
    rows[count++] = {reinterpret_cast<std::uint32_t*>(pixels + y * pitch) + from, to - from + 1,
                     ((sOrigin + sdy * y + sdx * x0) >> 8) + skip * ds,
                     ((tOrigin + tdy * y + tdx * x0) >> 8) + skip * dt};
    if (count == kRows) {
      fill(span, rows, count);
      count = 0;
    }
  };
  ForEachSpan(tri, cover, row);
  if (count > 0) fill(span, rows, count);
}

// FillRows of a quadrilateral through the loop of PickQuadRows, with the same rows; false
// (nothing drawn) where the loops in use lack it.
bool TriangleDrawer::FillQuad(const Cover& cover, const FixedPlane& fs, const FixedPlane& ft, const Span& span,
                              RowsFunction fill) {
  const QuadRowsFunction quadRows = PickQuadRows();
  if (quadRows == nullptr) return false;
  QuadRows quad;
  QuadEdges(cover.snappedX, cover.snappedY, p_.width, p_.height, clip_.top, clip_.bottom, quad);
  quad.clipLeft = clip_.left;
  quad.clipRight = clip_.right;
  quad.pixels = p_.target->Row(0);
  quad.pitch = p_.target->Pitch();
  quad.sOrigin = fs.base - fs.dx * fs.xo - fs.dy * fs.yo + 128;
  quad.sdx = fs.dx;
  quad.sdy = fs.dy;
  quad.ds = span.ds;
  quad.tOrigin = ft.base - ft.dx * ft.xo - ft.dy * ft.yo + 128;
  quad.tdx = ft.dx;
  quad.tdy = ft.dy;
  quad.dt = span.dt;
  quadRows(quad, span, fill);
  return true;
}

// Whether the texel coordinates of every pixel of the primitive inside the clip, and of
// eight pixels past its right, lie within 2^29.
bool TriangleDrawer::CoordinatesFit(const Triangle& tri, const Cover& cover, const FixedPlane& fs,
                                    const FixedPlane& ft) const {
  int left, right, top, bottom;
  if (cover.kind == Cover::Quad) {
    // The pixels whose centres the snapped corners take in: those it may cover.
    const std::int64_t S = 1 << kSubBits;
    const auto [minX, maxX] = std::minmax_element(cover.snappedX, cover.snappedX + 4);
    const auto [minY, maxY] = std::minmax_element(cover.snappedY, cover.snappedY + 4);
    auto pixel = [](std::int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi)); };
    left = pixel(CeilDiv(*minX, S), clip_.left, clip_.right);
    right = pixel(FloorDiv(*maxX, S), clip_.left, clip_.right) + 8;
    top = pixel(CeilDiv(*minY, S), clip_.top, clip_.bottom);
    bottom = pixel(FloorDiv(*maxY, S), clip_.top, clip_.bottom);
  } else {
    const double minX = *std::min_element(tri.x, tri.x + 3), maxX = *std::max_element(tri.x, tri.x + 3);
    const double minY = *std::min_element(tri.y, tri.y + 3), maxY = *std::max_element(tri.y, tri.y + 3);
    auto pixel = [](double v, int lo, int hi) {
      return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    left = pixel(std::floor(minX), clip_.left, clip_.right);
    right = pixel(std::ceil(maxX), clip_.left, clip_.right) + 8;
    top = pixel(std::floor(minY), clip_.top, clip_.bottom);
    bottom = pixel(std::ceil(maxY), clip_.top, clip_.bottom);
  }
  constexpr std::int64_t kLimit = std::int64_t{1} << 29;
  for (const int x : {left, right}) {
    for (const int y : {top, bottom}) {
      if (std::abs(fs.At(x, y)) >= kLimit || std::abs(ft.At(x, y)) >= kLimit) return false;
    }
  }
  return true;
}

// Draws an upright rectangle whose texel coordinates follow its rows and columns
// (s the same down a column, t along a row) onto a 32-bit target in one go; false
// (nothing drawn) for any other, or where the rectangle loop cannot take it.
bool TriangleDrawer::ScalesRect(const Cover& cover, const FixedPlane& fs, const FixedPlane& ft, const Span& span,
                                ColorMode colorMode, BlendMode blend) {
  if (cover.kind != Cover::Rect || BytesPerPixel(p_.targetFormat) != 4 || fs.dy != 0 || ft.dx != 0) return false;
  const int from = std::max(static_cast<int>(cover.left), clip_.left);
  const int to = std::min(static_cast<int>(cover.right), clip_.right);
  const int top = std::max(static_cast<int>(cover.top), clip_.top);
  const int bottom = std::min(static_cast<int>(cover.bottom), clip_.bottom);
  if (from > to || top > bottom) return true;
  raster::ScaledRect rect;
  rect.dstStride = p_.target->Pitch() / 4;
  rect.dst = reinterpret_cast<std::uint32_t*>(p_.target->Row(static_cast<DWORD>(top))) + from;
  rect.count = to - from + 1;
  rect.rows = bottom - top + 1;
  rect.tex = span.tex;
  // The coordinates of each row's first pixel, as filling the rows one by one steps them.
  rect.s = fs.At(static_cast<int>(cover.left), top) + (from - cover.left) * span.ds;
  rect.ds = span.ds;
  rect.t = ft.base + ft.dy * (top - ft.yo);
  rect.dt = ft.dy;
  rect.flat = span.flat;
  return raster::ScaleRect(colorMode, blend, rect);
}

void TriangleDrawer::DrawGeneric(const Triangle& tri, const Rasterizer::Vertex* v[3], const Cover& cover) {
  SetUpColour(tri, v, 0);
  SetOrigin(tri);
  TextureSetup tex[kTextureStageCount];
  FixedPlane fs[kTextureStageCount], ft[kTextureStageCount];
  bool textured[kTextureStageCount] = {};
  for (int i = 0; i < p_.stages; ++i) {
    if (p_.stage[i].texture == nullptr) continue;
    textured[i] = true;
    tex[i] = SetUpTexture(p_, p_.stage[i], tri, v, i);
    fs[i] = FixedPlane::Make(tri, tex[i].s, xo_, yo_);
    ft[i] = FixedPlane::Make(tri, tex[i].t, xo_, yo_);
  }
  PixelInputs in;
  in.specular = v[0]->specular;
  in.diffuse = flat_;
  ForEachSpan(tri, cover, [&](int y, int x0, int from, int to) {
    const std::int64_t skip = from - x0;
    const int count = to - from + 1;
    std::uint32_t* dst = SpanTarget(y, from, count);
    std::int64_t s[kTextureStageCount] = {}, t[kTextureStageCount] = {};
    std::int64_t ds[kTextureStageCount] = {}, dt[kTextureStageCount] = {};
    for (int i = 0; i < p_.stages; ++i) {
      if (!textured[i]) continue;
      ds[i] = fs[i].Step();
      dt[i] = ft[i].Step();
      s[i] = fs[i].At(x0, y) + skip * ds[i];
      t[i] = ft[i].At(x0, y) + skip * dt[i];
    }
    std::int64_t c[4] = {}, dc[4] = {};
    if (Gouraud()) {
      StartColour(x0, y, c, dc);
      for (int k = 0; k < 4; ++k) c[k] += skip * dc[k];
    }
    for (int x = 0; x < count; ++x) {
      for (int i = 0; i < p_.stages; ++i) {
        if (!textured[i]) continue;
        in.texel[i] = Sample(tex[i].sampler, tex[i].linear, s[i], t[i]);
        s[i] += ds[i];
        t[i] += dt[i];
      }
      if (Gouraud()) {
        in.diffuse = PackColour(c);
        for (int k = 0; k < 4; ++k) c[k] += dc[k];
      }
      dst[x] = BlendPixel(p_, Combine(p_, in), dst[x]);
    }
    FinishSpan(y, from, count);
  });
}

// Calls span(y, x0, from, to) for every row of covered pixels: x0 is where the row
// starts in the target, [from, to] its part inside the clip.
template <class SpanFn>
void TriangleDrawer::ForEachSpan(const Triangle& tri, const Cover& cover, SpanFn&& span) {
  auto clipped = [&](int y, int x0, int x1) {
    const int from = std::max(x0, clip_.left), to = std::min(x1, clip_.right);
    if (from <= to) span(y, x0, from, to);
  };
  if (cover.kind == Cover::Quad) {
    CoverSnapped<4>(cover.snappedX, cover.snappedY, p_.width, p_.height, clip_.top, clip_.bottom, clipped);
    return;
  }
  if (cover.kind == Cover::Triangle) {
    CoverClipped(tri.x, tri.y, p_.width, p_.height, clip_.top, clip_.bottom, clipped);
    return;
  }
  const int bytes = BytesPerPixel(p_.targetFormat);
  const int from = std::max(static_cast<int>(cover.left), clip_.left);
  const int to = std::min(static_cast<int>(cover.right), clip_.right);
  const int top = std::max(static_cast<int>(cover.top), clip_.top);
  const int bottom = std::min(static_cast<int>(cover.bottom), clip_.bottom);
  if (from > to) return;
  for (int y = top; y <= bottom; ++y) {
    if (y < bottom) {
      // The next row of the target is fetched while this one is drawn.
      const std::uint8_t* next = p_.target->Row(static_cast<DWORD>(y + 1));
      for (int x = from * bytes; x <= to * bytes; x += 64) __builtin_prefetch(next + x, 1);
    }
    span(y, static_cast<int>(cover.left), from, to);
  }
}

// Whether the corners lie in the band one pixel beyond the target, where coverage
// needs no clipping.
bool TriangleDrawer::InsideBand(const double* x, const double* y) const {
  for (int i = 0; i < 4; ++i) {
    if (!(x[i] >= -1 && x[i] <= p_.width && y[i] >= -1 && y[i] <= p_.height)) return false;
  }
  return true;
}

// Whether the corners, snapped as coverage snaps them (SnapCorners), turn the same way at
// each one.
bool TriangleDrawer::Convex(const std::int64_t* X, const std::int64_t* Y) {
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const int a = (i + 1) % 4, b = (i + 2) % 4;
    const std::int64_t turn = (X[a] - X[i]) * (Y[b] - Y[a]) - (Y[a] - Y[i]) * (X[b] - X[a]);
    positive += turn > 0;
    negative += turn < 0;
  }
  return positive == 4 || negative == 4;
}

}  // namespace tarn::platform::video::raster
