/*
 * Paints antialiased shapes onto a float canvas and writes it as a PNG file. Each pixel holds red,
 * green, blue and alpha from 0 to 1, with the colours premultiplied by alpha. Blend lays one
 * colour over a pixel, and Fill finds each pixel's coverage of a shape given as an inside-test and
 * hands it to Blend. The shape methods only build inside-tests and bounds, and SavePng divides the
 * colours back out by alpha as it writes.
 */
#include "Painter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace samplecontent {

Rgba Mix(Rgba from, Rgba to, float t) {
  const auto lerp = [t](std::uint8_t a, std::uint8_t b) {
    // t is clamped, so t = 1.5 gives to and t = -1 gives from; each channel is rounded to the
    // nearest step.
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0f, 1.0f)));
  };
  return {lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), lerp(from.a, to.a)};
}

CCanvas::CCanvas(int width, int height, Rgba fill)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<std::size_t>(width) * height * 4, 0.0f) {
  // Pixels start at zero, fully transparent, and the fill is laid over them, so a fill with alpha
  // 0 leaves the canvas transparent.
  FillRect(0, 0, static_cast<float>(width), static_cast<float>(height), fill);
}

void CCanvas::Blend(int x, int y, Rgba color, float coverage) {
  // Points off the canvas are dropped, so shapes may reach past its edges.
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || coverage <= 0.0f) return;
  float* pixel = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  const float alpha = color.a / 255.0f * coverage;
  const float source[3] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f};
  // Source-over on premultiplied values: a colour of alpha 128 at coverage 0.5 lays about a
  // quarter of itself over the pixel.
  for (int i = 0; i < 3; ++i) pixel[i] = source[i] * alpha + pixel[i] * (1.0f - alpha);
  pixel[3] = alpha + pixel[3] * (1.0f - alpha);
}

void CCanvas::Fill(const std::function<bool(float, float)>& inside, Rgba color, float left, float top, float w,
                   float h) {
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  // The +1 takes in the partly covered pixel past a fractional right or bottom edge, and the
  // clamps keep the loops on the canvas.
  const int x1 = std::min(m_Width, static_cast<int>(std::ceil(left + w)) + 1);
  const int y1 = std::min(m_Height, static_cast<int>(std::ceil(top + h)) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
      Blend(x, y, color, hits / 16.0f);
    }
  }
}

void CCanvas::FillRect(float x, float y, float w, float h, Rgba color) {
  Fill([=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }, color, x, y, w, h);
}

void CCanvas::FillRoundRect(float x, float y, float w, float h, float radius, Rgba color) {
  Fill(
      [=](float px, float py) {
        if (px < x || px >= x + w || py < y || py >= y + h) return false;
        // This is the distance outside the rectangle shrunk by radius on each side. A point is
        // inside when it lies within radius of that rectangle, so the corners become quarter
        // circles and radius 0 gives a plain rectangle.
        const float dx = std::max({x + radius - px, 0.0f, px - (x + w - radius)});
        const float dy = std::max({y + radius - py, 0.0f, py - (y + h - radius)});
        return dx * dx + dy * dy <= radius * radius;
      },
      color, x, y, w, h);
}

void CCanvas::FillEllipse(float cx, float cy, float rx, float ry, Rgba color) {
  Fill(
      [=](float px, float py) {
        const float dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
      },
      color, cx - rx, cy - ry, 2 * rx, 2 * ry);
}

void CCanvas::FillPolygon(const std::vector<float>& xy, Rgba color) {
  // xy holds x, y pairs and must hold at least one; the bounds limit the pixels that Fill tests.
  float left = xy[0], top = xy[1], right = xy[0], bottom = xy[1];
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    left = std::min(left, xy[i]);
    right = std::max(right, xy[i]);
    top = std::min(top, xy[i + 1]);
    bottom = std::max(bottom, xy[i + 1]);
  }
  Fill(
      [&xy](float px, float py) {
        bool in = false;
        const std::size_t n = xy.size() / 2;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
          const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
          // Even-odd rule: a ray to the right of an inside point crosses the edges an odd number
          // of times.
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
      },
      color, left, top, right - left, bottom - top);
}

void CCanvas::FillStar(float cx, float cy, float outer, float inner, int points, Rgba color) {
  std::vector<float> xy;
  for (int i = 0; i < points * 2; ++i) {
    // Points alternate outer and inner radius, 180/points degrees apart, starting straight up
    // because y grows downward; with 5 points the tips are 72 degrees apart.
    const float angle = static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2.0f;
    const float radius = i % 2 == 0 ? outer : inner;
    xy.push_back(cx + radius * std::cos(angle));
    xy.push_back(cy + radius * std::sin(angle));
  }
  FillPolygon(xy, color);
}

void CCanvas::VerticalGradient(float x, float y, float w, float h, Rgba top, Rgba bottom) {
  for (int row = static_cast<int>(y); row < static_cast<int>(y + h); ++row) {
    // The first row gets top and the last row gets bottom: for h = 11, row y + 10 gives t = 10/10
    // = 1.
    const Rgba color = Mix(top, bottom, (row - y) / std::max(1.0f, h - 1.0f));
    for (int column = static_cast<int>(x); column < static_cast<int>(x + w); ++column) Blend(column, row, color, 1.0f);
  }
}

void CCanvas::Shade(const std::function<bool(float, float)>& inside, float amount) {
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      if (!inside(x + 0.5f, y + 0.5f)) continue;
      float* pixel = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
      for (int i = 0; i < 3; ++i) {
        // Only pixel centres are tested, with no antialiasing. A negative amount scales the colour
        // toward black (-0.25 keeps 75%), while a positive one moves the premultiplied colour
        // toward alpha, that is toward white at the same opacity. Alpha itself is unchanged.
        pixel[i] = amount < 0 ? pixel[i] * (1.0f + amount) : pixel[i] + (pixel[3] - pixel[i]) * amount;
      }
    }
  }
}

bool CCanvas::SavePng(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> rows(static_cast<std::size_t>(m_Width) * m_Height * 4);
  for (std::size_t i = 0; i < rows.size(); i += 4) {
    const float alpha = m_Pixels[i + 3];
    for (int c = 0; c < 3; ++c) {
      // This undoes the premultiplication; a fully transparent pixel is written as black.
      const float straight = alpha > 0.0f ? m_Pixels[i + c] / alpha : 0.0f;
      rows[i + c] = static_cast<png_byte>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
    }
    rows[i + 3] = static_cast<png_byte>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  }
  // The rows are built before setjmp, so a libpng error returns here with ok false, and the write
  // struct is still destroyed and the file closed.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, m_Width, m_Height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < m_Height; ++y) png_write_row(png, &rows[static_cast<std::size_t>(y) * m_Width * 4]);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace samplecontent
