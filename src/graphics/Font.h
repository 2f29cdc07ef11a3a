#pragma once
// A bitmap font: glyphs cut out of one texture picture, with advance widths, kerning and
// line metrics. Glyphs are keyed by 16-bit character codes.
#include <cstdint>
#include <map>
#include <string>

#include "corvane/LifeMark.h"
#include "graphics/Color.h"
#include "misc/Rect.h"

namespace tarn::graphics {

class CAnimatedTexture;
class CSurface;

// Life-marked: a script may remove one from the resource table while widgets and scripts
// still point at it.
class CFont : public corvane::CLifeMarked {
 public:
  struct CharInfo {
    int Width = 0;                // advance in pixels
    misc::Rect<int> Rect;         // cell in the font picture
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 0.0f;
    float V1 = 0.0f;
    std::map<std::uint16_t, int> Kerning;  // preceding character -> pixels added before this glyph
    CSurface* Surface = nullptr;  // not owned
    misc::Rect<float> SurfaceRect;
  };
  using GlyphsT = std::map<std::uint16_t, CharInfo>;

  struct Paddings {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
  };

  // Binds every glyph to the surface of the texture part that holds its cell and adds the
  // space and line-feed glyphs; false (logged) when the texture or a glyph's part is missing.
  bool BuildCharTable();
  // Width of a one-line string; the kerning of the pair that ends the string is not counted.
  int GetStringWidth(const std::wstring& text) const;

  // The glyph of a character, or null; characters above U+FFFF have none.
  const CharInfo* FindGlyph(wchar_t c) const {
    if (static_cast<std::uint32_t>(c) > 0xFFFF) return nullptr;
    const auto it = Glyphs.find(static_cast<std::uint16_t>(c));
    return it == Glyphs.end() ? nullptr : &it->second;
  }
  // The kerning this glyph takes after the previous character, 0 when none.
  static int KerningAfter(const CharInfo& glyph, wchar_t previous) {
    if (glyph.Kerning.empty() || static_cast<std::uint32_t>(previous) > 0xFFFF) return 0;
    const auto it = glyph.Kerning.find(static_cast<std::uint16_t>(previous));
    return it == glyph.Kerning.end() ? 0 : it->second;
  }

  std::wstring Name;
  GlyphsT Glyphs;
  int PixHeight = 0;
  int SpaceWidth = 0;
  int LineSpacing = 0;
  int SymbolGap = 0;
  int Baseline = 0;
  Paddings Padding;
  graphics::Color Color;
  // Not owned; frame 0 holds the glyphs, whose surfaces are valid only while it lives.
  corvane::LifeWatch<const CAnimatedTexture> Texture;
};

}  // namespace tarn::graphics
