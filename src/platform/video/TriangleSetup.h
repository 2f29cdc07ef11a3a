#pragma once
// Setting up a triangle for drawing: its attributes as planes over the target, in
// floating point and then in fixed point about an origin, and the textures it samples.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/video/FixedPoint.h"
#include "platform/video/StagePipeline.h"

namespace tarn::platform::video::raster {

// Texel coordinates and colours are stepped in 16.16 fixed point.
constexpr double kFixScale = 65536.0;

struct Plane {
  double base = 0, dx = 0, dy = 0;
};

struct Triangle {
  double x[3], y[3];
  double det;  // twice the signed area

  Plane Make(double a0, double a1, double a2) const {
    const double ex1 = x[1] - x[0], ey1 = y[1] - y[0], ex2 = x[2] - x[0], ey2 = y[2] - y[0];
    Plane plane;
    plane.base = a0;
    plane.dx = ((a1 - a0) * ey2 - (a2 - a0) * ey1) / det;
    plane.dy = ((a2 - a0) * ex1 - (a1 - a0) * ex2) / det;
    return plane;
  }
  double At(const Plane& plane, double px, double py) const {
    return plane.base + plane.dx * (px - x[0]) + plane.dy * (py - y[0]);
  }
};

inline std::int64_t ToFixed(double v) { return RoundToInt64(v * kFixScale); }

// A plane in integer fixed point about an origin near the visible part of its triangle,
// so spans start without floating point: 24 fractional bits inside, 16.16 outside.
struct FixedPlane {
  std::int64_t base = 0, dx = 0, dy = 0;
  int xo = 0, yo = 0;

  static FixedPlane Make(const Triangle& tri, const Plane& plane, int xo, int yo) {
    // Limits keep every product within 64 bits; texel coordinates beyond 2^30 mean nothing.
    auto fix = [](double v, double limit) {
      return RoundToInt64(std::clamp(v, -limit, limit) * 16777216.0);
    };
    FixedPlane f;
    f.base = fix(tri.At(plane, xo, yo), 1073741824.0);
    f.dx = fix(plane.dx, 1048576.0);
    f.dy = fix(plane.dy, 1048576.0);
    f.xo = xo;
    f.yo = yo;
    return f;
  }
  std::int64_t At(int x, int y) const { return (base + dx * (x - xo) + dy * (y - yo) + 128) >> 8; }
  std::int64_t Step() const { return (dx + 128) >> 8; }
};

// A texture of one stage as one triangle samples it: the mip level and filter chosen
// for the whole triangle, and the texel-space coordinate planes.
struct TextureSetup {
  Sampler sampler;
  bool linear = false;
  bool opaque = false;
  Plane s, t;
};

TextureSetup SetUpTexture(const Pipeline& p, const StageInfo& stage, const Triangle& tri,
                          const Rasterizer::Vertex* v[3], int index);

// Whether a vertex's position and the texture coordinates of its stages are finite.
inline bool Finite(const Rasterizer::Vertex& v, int stages) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  for (int i = 0; i < stages; ++i) {
    if (!std::isfinite(v.u[i]) || !std::isfinite(v.v[i])) return false;
  }
  return true;
}

}  // namespace tarn::platform::video::raster
