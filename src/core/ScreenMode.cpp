/*
 * Helpers for window setup: picking a fullscreen mode from a list, shrinking a window that does
 * not fit the work area to the source's aspect, the two bars that fill the space a letterboxed
 * image leaves, and the window title. None of them keeps state between calls.
 */
#include "core/ScreenMode.h"

#include <algorithm>
#include <climits>

#include "misc/NumberCast.h"

namespace tarn::core {

std::optional<ModeSize> SelectFullscreenMode(const std::vector<ModeSize>& modes, const ModeSize& request) {
  // An exact size with the requested depth returns the request; a size match with only the other
  // depth flips the depth; no size match falls back to the last listed mode.
  if (modes.empty()) return std::nullopt;
  bool otherDepth = false;
  for (const ModeSize& mode : modes) {
    if (mode.Width != request.Width || mode.Height != request.Height) continue;
    if (mode.Bpp32 == request.Bpp32) return request;
    otherDepth = true;
  }
  if (otherDepth) return ModeSize{request.Width, request.Height, !request.Bpp32};
  return modes.back();
}

std::optional<misc::Vector<int>> FitWindowToWorkArea(long long width, long long height, long long outerWidth,
                                                      long long outerHeight, long long workWidth,
                                                      long long workHeight, int sourceWidth, int sourceHeight) {
  constexpr long long kMargin = 15;
  if (outerWidth <= workWidth && outerHeight <= workHeight) {
    // Sizes outside 1..INT_MAX give no result.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return std::nullopt;
    return misc::Vector<int>(static_cast<int>(width), static_cast<int>(height));
  }
  // The frame's extra width and height, plus a 15-unit margin, come off the work area: a 1920 x
  // 1040 work area and a 16 x 40 frame give 1889 x 985.
  const long long maxWidth = workWidth - (outerWidth - width) - kMargin;
  const long long maxHeight = workHeight - (outerHeight - height) - kMargin;
  if (maxWidth <= 0 || maxHeight <= 0 || maxWidth > INT_MAX || maxHeight > INT_MAX) return std::nullopt;
  if (sourceWidth <= 0 || sourceHeight <= 0) return std::nullopt;
  const float windowAspect = static_cast<float>(maxWidth) / static_cast<float>(maxHeight);
  const float sourceAspect = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
  const float difference = windowAspect - sourceAspect;
  long long fittedWidth = maxWidth;
  long long fittedHeight = maxHeight;
  // A window wider than the source narrows: 1889 / 985 is about 1.92 against 16:9's 1.78, so the
  // width becomes about 985 x 1.78, near 1751.
  if (difference > 0.1f) {
    fittedWidth = misc::NumberCast<int>(static_cast<float>(maxWidth) * sourceAspect / windowAspect);
  } else if (difference < 0.1f) {
    fittedHeight = misc::NumberCast<int>(static_cast<float>(maxHeight) * windowAspect / sourceAspect);
  }
  // Never larger than the space found above.
  fittedWidth = std::min(fittedWidth, maxWidth);
  fittedHeight = std::min(fittedHeight, maxHeight);
  if (fittedWidth <= 0 || fittedHeight <= 0) return std::nullopt;
  return misc::Vector<int>(static_cast<int>(fittedWidth), static_cast<int>(fittedHeight));
}

std::vector<misc::Rect<float>> LetterboxBars(const misc::Vector<float>& offset, const misc::Vector<int>& source,
                                             const misc::Vector<float>& scale) {
  const float width = static_cast<float>(source.X);
  const float height = static_cast<float>(source.Y);
  // The offset is in screen units; dividing by the scale gives the bar's size in source units, and
  // the bars sit just outside 0..width or 0..height.
  if (offset.X > 0.0f && scale.X > 0.0f) {
    const float bar = offset.X / scale.X;
    return {misc::Rect<float>(-bar, 0.0f, bar, height), misc::Rect<float>(width, 0.0f, bar, height)};
  }
  if (offset.X <= 0.0f && offset.Y > 0.0f && scale.Y > 0.0f) {
    const float bar = offset.Y / scale.Y;
    return {misc::Rect<float>(0.0f, -bar, width, bar), misc::Rect<float>(0.0f, height, width, bar)};
  }
  return {};
}

std::wstring BuildWindowTitle(const std::wstring& product, int version, const std::wstring& fullVersion) {
  std::wstring title = product + L" ";
  if (!fullVersion.empty()) return title + fullVersion;
  // Version 123 gives "1.23".
  return title + std::to_wstring(version / 100) + L"." + std::to_wstring(version % 100);
}

}  // namespace tarn::core
