/*
 * Writes floats, ints, bools, vectors, rectangles, insets and four-point polygons as
 * space-separated text. Every float goes through Floats at the precision FloatPrecision picks for
 * it.
 */
#include "misc/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace tarn::misc {
namespace {

// "%.*f" of each value at its own precision, separated by one blank.
std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float value : values) {
    // The longest float at three decimals ("-3.4e38" written out) is 44 characters.
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", FloatPrecision(value), static_cast<double>(value));
    if (!out.empty()) out += ' ';
    // snprintf returns the length it would have written, so the min keeps the append inside the
    // buffer.
    out.append(text, static_cast<std::size_t>(std::min<int>(length, sizeof text - 1)));
  }
  return out;
}

}  // namespace

int FloatPrecision(float x) {
  // Example: 2.5 gives a fraction of 500, so it is written "2.500"; 2.0 gives 0, so it is written
  // "2".
  const float fraction = (x - std::trunc(x)) * 1000.0f;
  return fraction != 0.0f ? 3 : 0;
}

std::string FormatFloat(float x) { return Floats({x}); }

std::string FormatInt(int x) { return std::to_string(x); }

std::string FormatBool(bool x) { return x ? "true" : "false"; }

// Each value keeps its own precision: (1, 2.5) is written "1 2.500".
std::string FormatFloatVector(const Vector<float>& v) { return Floats({v.X, v.Y}); }

std::string FormatIntVector(const Vector<int>& v) { return std::to_string(v.X) + ' ' + std::to_string(v.Y); }

std::string FormatFloatRect(const Rect<float>& r) { return Floats({r.X, r.Y, r.Width, r.Height}); }

std::string FormatInsets(float left, float top, float right, float bottom) {
  return Floats({left, top, right, bottom});
}

std::string FormatPoly4(const Poly4& p) {
  // The corners come in order, each x before its y: eight numbers in all.
  return Floats({p.Point(0).X, p.Point(0).Y, p.Point(1).X, p.Point(1).Y, p.Point(2).X, p.Point(2).Y,
                 p.Point(3).X, p.Point(3).Y});
}

}  // namespace tarn::misc
