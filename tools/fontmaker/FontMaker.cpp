// Makes a bitmap font from a TrueType font: a glyph sheet (white glyphs whose alpha is the
// coverage, PNG) and the font's properties file that the resource lists read.
//
//   fontmaker FONT.ttf PIXEL_SIZE SHEET.png PROPERTIES.xml [FIRST-LAST | CODE ...]
//
// Code ranges and codes are hexadecimal (default 20-7E A0-FF); codes the font lacks, and
// combining marks, are left out. Every glyph cell carries the padding
// of the font; a cell's rectangle is written as x1 y1 x2 y2 with x2 - x1 its width and
// y2 - y1 + 1 its height, and a glyph's pen position lies Padding.Left pixels into its cell.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ImageLimits.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace {

constexpr int kSheetWidth = 512;  // the narrowest sheet
constexpr int kPadTop = 1;
constexpr int kPadRight = 1;
constexpr int kPadBottom = 1;

struct Glyph {
  unsigned long code = 0;
  int advance = 0;
  int left = 0;  // bitmap offset from the pen position
  int top = 0;   // bitmap rows above the baseline
  int width = 0;
  int rows = 0;
  std::vector<unsigned char> coverage;
  int cellX = 0;
  int cellY = 0;
  int cellWidth = 0;
};

struct Metrics {
  int padLeft = 1;
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  int space = 0;
  int cellHeight() const { return kPadTop + ascent + descent + kPadBottom; }
};

int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
int Ceil26(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// A hexadecimal code up to U+FFFF; false unless the whole text is one.
bool ParseCode(const std::string& text, unsigned long& code) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  code = std::stoul(text, nullptr, 16);
  return true;
}

bool ParseRanges(int argc, char** argv, std::vector<unsigned long>& codes) {
  std::vector<std::string> ranges(argv + 5, argv + argc);
  if (ranges.empty()) ranges = {"20-7E", "A0-FF"};
  for (const std::string& range : ranges) {
    const std::size_t dash = range.find('-');
    unsigned long first = 0;
    unsigned long last = 0;
    const bool read = dash == std::string::npos
                          ? ParseCode(range, first) && ParseCode(range, last)
                          : ParseCode(range.substr(0, dash), first) && ParseCode(range.substr(dash + 1), last);
    if (!read || first > last) {
      std::cerr << "fontmaker: bad code range '" << range << "'\n";
      return false;
    }
    for (unsigned long c = first; c <= last; ++c) codes.push_back(c);
  }
  // Ranges that overlap name a character more than once; its cell and kerning pairs go in once.
  std::vector<bool> taken(0x10000, false);
  codes.erase(std::remove_if(codes.begin(), codes.end(),
                             [&](unsigned long c) {
                               const bool again = taken[c];
                               taken[c] = true;
                               return again;
                             }),
              codes.end());
  return true;
}

// Combining marks and the other characters that set over their neighbour take no column of
// their own (under the UTF-8 character classes that main sets).
bool IsCombining(unsigned long code) { return wcwidth(static_cast<wchar_t>(code)) == 0; }

bool RenderGlyphs(FT_Face face, const std::vector<unsigned long>& codes,
                  std::vector<Glyph>& glyphs, Metrics& metrics) {
  metrics.ascent = Ceil26(face->size->metrics.ascender);
  metrics.descent = Ceil26(-face->size->metrics.descender);
  for (unsigned long code : codes) {
    if (FT_Get_Char_Index(face, code) == 0) continue;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    // A combining mark takes no room of its own: a bitmap font cannot set it over a letter. Some
    // fonts give an enclosing mark (U+0488) an advance, but its ink reaches far to the left of its
    // pen, and every cell of the sheet would carry that reach as padding.
    if (slot->advance.x <= 0 || IsCombining(code)) continue;
    Glyph g;
    g.code = code;
    g.advance = Round26(slot->advance.x);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.rows = static_cast<int>(slot->bitmap.rows);
    for (int r = 0; r < g.rows; ++r) {
      const unsigned char* row = slot->bitmap.buffer + r * slot->bitmap.pitch;
      g.coverage.insert(g.coverage.end(), row, row + g.width);
    }
    if (code == ' ') metrics.space = g.advance;
    if (g.rows > 0) {
      metrics.ascent = std::max(metrics.ascent, g.top);
      metrics.descent = std::max(metrics.descent, g.rows - g.top);
    }
    metrics.padLeft = std::max(metrics.padLeft, 1 - g.left);
    glyphs.push_back(std::move(g));
  }
  // Words keep their gaps when the ranges leave the space out.
  if (metrics.space == 0 && FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) {
    metrics.space = Round26(face->glyph->advance.x);
  }
  const int height = Round26(face->size->metrics.height);
  metrics.lineGap = std::max(0, height - metrics.ascent - metrics.descent);
  return !glyphs.empty();
}

struct Sheet {
  int width = 0;
  int height = 0;
};

// Places the cells row by row on the narrowest sheet, from 512 pixels wide, that is no taller
// than it is wide; both sides are powers of two.
Sheet PlaceCells(std::vector<Glyph>& glyphs, const Metrics& metrics) {
  Sheet sheet{kSheetWidth, 0};
  for (;; sheet.width *= 2) {
    int x = 0;
    int y = 0;
    for (Glyph& g : glyphs) {
      g.cellWidth = metrics.padLeft + std::max(g.advance, g.left + g.width) + kPadRight;
      if (x + g.cellWidth > sheet.width) {
        x = 0;
        y += metrics.cellHeight();
      }
      g.cellX = x;
      g.cellY = y;
      x += g.cellWidth;
    }
    sheet.height = 1;
    while (sheet.height < y + metrics.cellHeight()) sheet.height *= 2;
    if (sheet.height <= sheet.width) return sheet;
  }
}

// White glyphs whose alpha is their coverage. Every texel is white, the transparent ones too,
// so that a filtered sample across a glyph's edge blends white with white and no darker
// colour creeps into scaled text.
std::vector<unsigned char> DrawSheet(const std::vector<Glyph>& glyphs, const Metrics& metrics,
                                     const Sheet& sheet) {
  std::vector<unsigned char> rgba(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  for (const Glyph& g : glyphs) {
    const int originX = g.cellX + metrics.padLeft + g.left;
    const int originY = g.cellY + kPadTop + metrics.ascent - g.top;
    for (int r = 0; r < g.rows; ++r) {
      for (int c = 0; c < g.width; ++c) {
        const size_t at = (static_cast<size_t>(originY + r) * sheet.width + originX + c) * 4;
        rgba[at + 3] = g.coverage[static_cast<size_t>(r) * g.width + c];
      }
    }
  }
  return rgba;
}

extern "C" void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

extern "C" void FlushNothing(png_structp) {}

// The PNG file of the sheet; false when the library fails.
bool EncodePng(const std::vector<unsigned char>& rgba, const Sheet& sheet, std::string& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, sheet.width, sheet.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < sheet.height; ++y)
      png_write_row(png, rgba.data() + static_cast<size_t>(y) * sheet.width * 4);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

// One character as UTF-8 text inside a double-quoted XML attribute.
std::string AttributeChar(unsigned long code) {
  switch (code) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return tarn::platform::WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
  }
}

void CollectKerning(FT_Face face, const std::vector<Glyph>& glyphs, std::string& pairs,
                    std::string& data) {
  if (!FT_HAS_KERNING(face)) return;
  for (const Glyph& first : glyphs) {
    if (first.code == ' ') continue;
    const FT_UInt a = FT_Get_Char_Index(face, first.code);
    for (const Glyph& second : glyphs) {
      if (second.code == ' ') continue;
      FT_Vector kern{};
      FT_Get_Kerning(face, a, FT_Get_Char_Index(face, second.code), FT_KERNING_DEFAULT, &kern);
      const int value = Round26(kern.x);
      if (value == 0) continue;
      if (!pairs.empty()) {
        pairs += ' ';
        data += ' ';
      }
      pairs += AttributeChar(first.code) + AttributeChar(second.code);
      data += std::to_string(value);
    }
  }
}

std::string Properties(FT_Face face, const std::vector<Glyph>& glyphs, const Metrics& m) {
  std::string pairs;
  std::string data;
  CollectKerning(face, glyphs, pairs, data);
  const int pixHeight = m.cellHeight();
  const int netHeight = m.ascent + m.descent;
  // The loader turns this into netHeight - value = the baseline's distance from the line top.
  const int baseline = netHeight - (kPadTop + m.ascent);
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data>\n";
  out << "  <Font Padding=\"" << m.padLeft << ' ' << kPadTop << ' ' << kPadRight << ' '
      << kPadBottom << "\" Space=\"" << m.space << "\" PixHeight=\"" << pixHeight
      << "\" Baseline=\"" << baseline << "\" SymbolGap=\"0\" LineGap=\"" << m.lineGap
      << "\" KernPairs=\"" << pairs << "\" KernData=\"" << data << "\"/>\n";
  for (const Glyph& g : glyphs) {
    if (g.code == ' ') continue;
    out << "  <Char Code=\"" << AttributeChar(g.code) << "\" Rect=\"" << g.cellX << ' '
        << g.cellY << ' ' << g.cellX + g.cellWidth << ' ' << g.cellY + m.cellHeight() - 1
        << "\" Width=\"" << g.advance << "\"/>\n";
  }
  out << "</data>\n";
  return out.str();
}

// Both files are written in full before either replaces its old one: a sheet beside the
// properties of another would cut its glyphs in the wrong places.
bool WriteFonts(const std::string& sheetPath, const std::string& sheet, const std::string& propertiesPath,
                const std::string& properties) {
  tarn::platform::SafeFile sheetFile(sheetPath);
  tarn::platform::SafeFile propertiesFile(propertiesPath);
  return sheetFile.Write(sheet) && propertiesFile.Write(properties) && sheetFile.Commit() && propertiesFile.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: fontmaker FONT.ttf PIXEL_SIZE SHEET.png PROPERTIES.xml [FIRST-LAST | CODE ...]\n";
    return 2;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const int pixelSize = std::atoi(argv[2]);
  if (pixelSize < 4 || pixelSize > 256) {
    std::cerr << "fontmaker: pixel size must be 4..256\n";
    return 2;
  }
  std::vector<unsigned long> codes;
  if (!ParseRanges(argc, argv, codes)) return 2;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    std::cerr << "fontmaker: cannot open font '" << argv[1] << "'\n";
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return 1;
  }
  std::vector<Glyph> glyphs;
  Metrics metrics;
  int status = 0;
  if (!RenderGlyphs(face, codes, glyphs, metrics)) {
    std::cerr << "fontmaker: the font has none of the characters\n";
    status = 1;
  } else {
    const Sheet sheet = PlaceCells(glyphs, metrics);
    // The game refuses a larger picture, so such a sheet would only make a font that never loads.
    if (!tarn::platform::IsSaneImageSize(sheet.width, sheet.height)) {
      std::cerr << "fontmaker: the sheet would be " << sheet.width << "x" << sheet.height
                << ", larger than the game loads (at most " << tarn::platform::kMaxImageSide
                << " pixels a side and " << tarn::platform::kMaxImagePixels
                << " in all): take a smaller pixel size or fewer characters\n";
      status = 1;
    } else {
      std::string png;
      if (!EncodePng(DrawSheet(glyphs, metrics, sheet), sheet, png) ||
          !WriteFonts(argv[3], png, argv[4], Properties(face, glyphs, metrics))) {
        std::cerr << "fontmaker: cannot write the output files; those there are as they were\n";
        status = 1;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return status;
}
