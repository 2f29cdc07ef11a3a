/*
 * Resolves a bitmap font's glyphs against the first frame of its texture. Each glyph's cell is
 * matched to the texture part that holds it and turned into a rectangle and UVs on that part's
 * surface, and the space and line-feed glyphs are added afterwards. GetStringWidth then sums
 * advances, gaps and kerning over those glyphs.
 */
#include "graphics/Font.h"

#include "graphics/AnimatedTexture.h"
#include "graphics/Surface.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"

namespace tarn::graphics {
namespace {

// The part whose picture rectangle holds the whole cell, or null.
const TexturePart* FindContainingPart(const ITextureParts& picture, const misc::Rect<int>& cell) {
  // Parts are tried in index order, null ones skipped, and the first that holds the cell wins.
  for (int i = 0; i < picture.GetPartCount(); ++i) {
    const TexturePart* part = picture.GetPart(i);
    if (!part) continue;
    const misc::Rect<int> area(part->destination.X, part->destination.Y, part->width,
                               part->height);
    if (area.IsContains(cell)) return part;
  }
  return nullptr;
}

void Bind(CFont::CharInfo& glyph, const TexturePart& part) {
  // Moves the cell from picture to surface coordinates: a cell at X 40 in a part placed at X 32
  // and read from sourceX 100 lands at 108; the sums are formed in 64 bits.
  glyph.SurfaceRect = misc::Rect<float>(
      static_cast<float>(std::int64_t{glyph.Rect.X} + part.sourceX - part.destination.X),
      static_cast<float>(std::int64_t{glyph.Rect.Y} + part.sourceY - part.destination.Y),
      glyph.Rect.Width, glyph.Rect.Height);
  glyph.Surface = part.surface;
  const float width = part.surface ? static_cast<float>(part.surface->GetWidth()) : 0.0f;
  const float height = part.surface ? static_cast<float>(part.surface->GetHeight()) : 0.0f;
  const misc::Rect<float>& r = glyph.SurfaceRect;
  // UVs are fractions of the whole surface, e.g. X 108 on a 256-wide surface gives 0.421875.
  glyph.U0 = r.X / width;
  glyph.V0 = r.Y / height;
  glyph.U1 = (r.X + r.Width) / width;
  glyph.V1 = (r.Y + r.Height) / height;
}

}  // namespace

bool CFont::BuildCharTable() {
  const ITextureParts* picture =
      (Texture && !Texture->GetFrames().empty()) ? &Texture->GetFrames()[0].texture : nullptr;
  if (!picture) {
    GetLog().LogFormat(core::Error, L"Font '%s' has no texture", Name);
    return false;
  }
  // With no parts no glyph can be bound; this returns false without logging.
  if (picture->GetPartCount() == 0) return false;
  for (auto& [code, glyph] : Glyphs) {
    const TexturePart* part = FindContainingPart(*picture, glyph.Rect);
    if (!part) {
      // A control character (an empty Code gives 0) would cut the line short or break it.
      if (code < 0x20 || code == 0x7F)
        GetLog().LogFormat(core::Error, L"Character U+%04X do not found in font '%s'",
                           static_cast<int>(code), Name);
      else
        GetLog().LogFormat(core::Error, L"Character '%c' do not found in font '%s'",
                           static_cast<wchar_t>(code), Name);
      return false;
    }
    Bind(glyph, *part);
  }
  // Space and line feed are set after the loop, replacing any glyph the font gave for codes 32 and
  // 10; they share part 0's surface with zero rect and UVs, and the line feed has no advance.
  CharInfo space;
  space.Width = SpaceWidth;
  space.Surface = picture->GetPart(0)->surface;
  CharInfo lineFeed = space;
  lineFeed.Width = 0;
  Glyphs[32] = std::move(space);
  Glyphs[10] = std::move(lineFeed);
  return true;
}

int CFont::GetStringWidth(const std::wstring& text) const {
  float width = 0.0f;
  wchar_t previous = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const CharInfo* glyph = FindGlyph(text[i])) {
      // Kerning counts for every character but the last, looked up against the one before (0 for
      // the first); a character without a glyph adds nothing but still becomes the previous one.
      if (i + 1 < text.size()) width += static_cast<float>(KerningAfter(*glyph, previous));
      width += static_cast<float>(glyph->Width) + static_cast<float>(SymbolGap);
    }
    previous = text[i];
  }
  return misc::NumberCast<int>(width);
}

}  // namespace tarn::graphics
