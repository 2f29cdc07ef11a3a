#pragma once
// The arithmetic of screen-mode changes and of the letterbox bars, apart from the window
// system and the renderer so that every case can be checked by itself.
#include <optional>
#include <string>
#include <vector>

#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::core {

struct ModeSize {
  int Width = 0;
  int Height = 0;
  bool Bpp32 = false;
  bool operator==(const ModeSize& o) const { return Width == o.Width && Height == o.Height && Bpp32 == o.Bpp32; }
};

// The full-screen mode to use for a request: the listed mode of that size and depth; else
// that size in the other depth; else the last listed mode. Nothing for an empty list.
std::optional<ModeSize> SelectFullscreenMode(const std::vector<ModeSize>& modes, const ModeSize& request);

// The client size of a window request. A window whose outer size (client plus frame) fits
// the work area keeps its size. A larger one is shrunk by its frame plus 15 pixels on each
// axis and then corrected towards the source aspect ratio, and never ends up larger than that
// shrunk size. Nothing when a size comes out at 0 or less or the source size is empty.
std::optional<misc::Vector<int>> FitWindowToWorkArea(long long width, long long height, long long outerWidth,
                                                      long long outerHeight, long long workWidth,
                                                      long long workHeight, int sourceWidth, int sourceHeight);

// The two black bars, in source coordinates, beside (offset.X > 0) or above and below
// (offset.Y > 0) a game area of size source that the renderer scales by scale and moves by
// offset in the window; none when the game area fills the window or the scale is not positive.
std::vector<misc::Rect<float>> LetterboxBars(const misc::Vector<float>& offset, const misc::Vector<int>& source,
                                             const misc::Vector<float>& scale);

// The caption: product, a blank, then the full version text or version / 100 "." version % 100.
std::wstring BuildWindowTitle(const std::wstring& product, int version, const std::wstring& fullVersion);

}  // namespace tarn::core
