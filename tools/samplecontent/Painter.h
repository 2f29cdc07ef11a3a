#pragma once
// A small painter for the sample game's pictures: shapes filled with anti-aliased edges
// (4 x 4 samples a pixel) over a straight-alpha RGBA canvas, written as PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace samplecontent {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

Rgba Mix(Rgba from, Rgba to, float t);

class CCanvas {
 public:
  CCanvas(int width, int height, Rgba fill = {0, 0, 0, 0});

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }

  // Covers the pixels of the box (x, y, w, h) by the share of their samples that lie inside
  // the shape (inside(x, y) in pixel units).
  void Fill(const std::function<bool(float, float)>& inside, Rgba color, float x, float y, float w, float h);
  void FillRect(float x, float y, float w, float h, Rgba color);
  void FillRoundRect(float x, float y, float w, float h, float radius, Rgba color);
  void FillEllipse(float cx, float cy, float rx, float ry, Rgba color);
  void FillPolygon(const std::vector<float>& xy, Rgba color);
  void FillStar(float cx, float cy, float outer, float inner, int points, Rgba color);
  // Top to bottom from one colour to another, over the rectangle.
  void VerticalGradient(float x, float y, float w, float h, Rgba top, Rgba bottom);
  // Darkens (amount < 0) or lightens the shape's pixels, keeping their alpha.
  void Shade(const std::function<bool(float, float)>& inside, float amount);

  bool SavePng(const std::string& path) const;

 private:
  void Blend(int x, int y, Rgba color, float coverage);

  int m_Width;
  int m_Height;
  std::vector<float> m_Pixels;  // premultiplied r, g, b, a in 0..1
};

}  // namespace samplecontent
