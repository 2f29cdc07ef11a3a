/*
 * Builds a fixed test frame in memory. RecordFrame turns seeded pseudo-random numbers into quads
 * of pre-transformed vertices grouped into draw calls, and MakePictures makes the textures those
 * calls name by index. Every Random starts from the same seed, so each run yields the same frame
 * and pictures. Scaled stretches the positions to another target size.
 */
#pragma once
// The recorded draw list of a typical frame: a full-screen background, 300 alpha-blended
// 64 x 64 sprites, some rotated and scaled, 2000 additive particles and a screen of text
// (228 draw calls, 13402 triangles), with its pictures. The video benchmark times it; the
// video tests draw it through every path of the rasteriser. It needs nothing but the
// standard library.
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarn::recorded {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Vertex {
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float u, v;
};

struct Picture {
  int width, height;
  std::vector<std::uint32_t> argb;
};

// texture indexes the vector MakePictures returns; vertices form a triangle list, six per quad.
struct DrawCall {
  int texture;
  bool additive;
  std::vector<Vertex> vertices;
};

class Random {
 public:
  std::uint32_t Next() {
    // A linear congruential step; the low 8 bits are dropped, leaving 24-bit values.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Values lie in [lo, hi) in steps of (hi - lo) / 100000.
  float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 100000) / 100000.0f; }

 private:
  std::uint32_t state_ = 12345;
};

inline Picture Background() {
  Picture p{kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight)};
  for (int y = 0; y < kHeight; ++y) {
    // Red is x, green y and blue x xor y, each modulo 256: pixel (300, 5) gives 0xFF2C0529.
    for (int x = 0; x < kWidth; ++x) p.argb[y * kWidth + x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
  }
  return p;
}

// A disc fading out towards its rim, in the given colour.
inline Picture Disc(int size, std::uint32_t rgb) {
  Picture p{size, size, std::vector<std::uint32_t>(size * size)};
  const float r = size / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      // d is the pixel centre's distance from the disc centre in radii, and alpha falls as 1 - d
      // squared, reaching 0 at the rim: in a 64 disc, pixel (31, 31) has d about 0.022 and alpha
      // 254.
      const auto a = static_cast<std::uint32_t>(d >= 1 ? 0 : 255 * (1 - d * d));
      p.argb[y * size + x] = a << 24 | rgb;
    }
  }
  return p;
}

// A 16 x 16 grid of 16 x 16 cells with blocky glyph-like marks.
inline Picture Font() {
  Picture p{256, 256, std::vector<std::uint32_t>(256 * 256)};
  Random random;
  for (int cell = 0; cell < 256; ++cell) {
    for (int y = 2; y < 14; ++y) {
      for (int x = 1; x < 8; ++x) {
        // Each cell lights about a third of the 7 x 12 block at columns 1 to 7, rows 2 to 13, in
        // white.
        if (random.Next() % 3 == 0) p.argb[((cell / 16) * 16 + y) * 256 + (cell % 16) * 16 + x] = 0xFFFFFFFF;
      }
    }
  }
  return p;
}

inline void AddQuad(std::vector<Vertex>& out, const float (*corners)[2], std::uint32_t colour, float u0, float v0, float u1,
             float v1) {
  const Vertex tl{corners[0][0], corners[0][1], 0, 1, colour, 0, u0, v0};
  const Vertex tr{corners[1][0], corners[1][1], 0, 1, colour, 0, u1, v0};
  const Vertex br{corners[2][0], corners[2][1], 0, 1, colour, 0, u1, v1};
  const Vertex bl{corners[3][0], corners[3][1], 0, 1, colour, 0, u0, v1};
  // Two triangles, tl-tr-bl and bl-tr-br, so corners must come as top left, top right, bottom
  // right, bottom left.
  out.insert(out.end(), {tl, tr, bl, bl, tr, br});
}

inline void AddRect(std::vector<Vertex>& out, float x, float y, float w, float h, std::uint32_t colour, float u0, float v0,
             float u1, float v1) {
  // Every edge is shifted half a pixel up and left.
  const float c[4][2] = {{x - 0.5f, y - 0.5f}, {x + w - 0.5f, y - 0.5f}, {x + w - 0.5f, y + h - 0.5f},
                         {x - 0.5f, y + h - 0.5f}};
  AddQuad(out, c, colour, u0, v0, u1, v1);
}

// The frame's positions stretched to another target size.
inline std::vector<DrawCall> Scaled(std::vector<DrawCall> calls, int width, int height) {
  const float sx = static_cast<float>(width) / kWidth, sy = static_cast<float>(height) / kHeight;
  for (DrawCall& call : calls) {
    for (Vertex& v : call.vertices) {
      // The half pixel is removed before stretching and put back after: at width 512 the
      // full-screen right edge 1023.5 becomes 511.5. Texture coordinates are left as they are.
      v.x = (v.x + 0.5f) * sx - 0.5f;
      v.y = (v.y + 0.5f) * sy - 0.5f;
    }
  }
  return calls;
}

// Texture 0 background, 1..4 sprites, 5 particle, 6 font.
inline std::vector<DrawCall> RecordFrame() {
  std::vector<DrawCall> calls;
  Random random;
  calls.push_back({0, false, {}});
  AddRect(calls.back().vertices, 0, 0, kWidth, kHeight, 0xFFFFFFFF, 0, 0, 1, 1);
  for (int i = 0; i < 300; ++i) {
    const int texture = 1 + static_cast<int>(random.Next() % 4);
    // A new call starts whenever the sprite's texture differs from the last call's.
    if (calls.back().texture != texture || calls.back().additive) calls.push_back({texture, false, {}});
    // Sprite centres, at x + 32 and y + 32, always fall on screen, though edges may hang up to 32
    // pixels off.
    const float x = random.Uniform(-32, kWidth - 32), y = random.Uniform(-32, kHeight - 32);
    const std::uint32_t colour = i % 5 == 0 ? 0xA0FFFFFF : 0xFFFFFFFF;
    if (i % 3 == 0) {
      // Rotated and scaled about the sprite's centre.
      const float angle = random.Uniform(0, 6.283f), scale = random.Uniform(0.5f, 1.8f);
      // cs and sn are cosine and sine times half the size; at angle 0 and scale 1 the corners form
      // the plain 64 x 64 square, without AddRect's half-pixel shift.
      const float cx = x + 32, cy = y + 32, h = 32 * scale, cs = std::cos(angle) * h, sn = std::sin(angle) * h;
      const float c[4][2] = {{cx - cs + sn, cy - sn - cs}, {cx + cs + sn, cy + sn - cs},
                             {cx + cs - sn, cy + sn + cs}, {cx - cs - sn, cy - sn + cs}};
      AddQuad(calls.back().vertices, c, colour, 0, 0, 1, 1);
    } else {
      AddRect(calls.back().vertices, std::floor(x), std::floor(y), 64, 64, colour, 0, 0, 1, 1);
    }
  }
  calls.push_back({5, true, {}});
  for (int i = 0; i < 2000; ++i) {
    const float size = random.Uniform(4, 14);
    // Alpha ranges over 40 to 239; the low 24 bits are a random colour.
    const std::uint32_t colour = (random.Next() % 200 + 40) << 24 | (random.Next() & 0xFFFFFF);
    AddRect(calls.back().vertices, random.Uniform(0, kWidth), random.Uniform(0, kHeight), size, size, colour, 0, 0, 1,
            1);
  }
  calls.push_back({6, false, {}});
  // These 4400 glyphs, with 300 sprites, 2000 particles and the background, make 6701 quads, hence
  // 13402 triangles.
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 110; ++column) {
      const int glyph = static_cast<int>(random.Next() % 256);
      const float u = (glyph % 16) * 16 / 256.0f, v = (glyph / 16) * 16 / 256.0f;
      // Each glyph shows the left 9 x 16 of its 16 x 16 font cell: glyph 37 takes u 80/256 to
      // 89/256 and v 32/256 to 48/256.
      AddRect(calls.back().vertices, 4 + column * 9, 8 + row * 19, 9, 16, 0xFFFFE0A0, u, v, u + 9 / 256.0f,
              v + 16 / 256.0f);
    }
  }
  return calls;
}

inline std::vector<Picture> MakePictures() {
  // The vector index is the texture number RecordFrame uses, so this order must match it.
  return {Background(), Disc(64, 0xE04020), Disc(64, 0x20C040), Disc(64, 0x3060F0), Disc(64, 0xF0F0F0),
          Disc(16, 0xFFFFFF), Font()};
}

}  // namespace tarn::recorded
