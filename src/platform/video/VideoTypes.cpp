/*
 * Turns result codes into printable names and converts between the engine's PixelFormat numbers
 * and DDPIXELFORMAT descriptions. IdentifyPixelFormat builds each candidate's description with
 * DescribePixelFormat and compares against it, so the two conversions cannot disagree about masks
 * or bit counts.
 */
#include "platform/video/VideoTypes.h"

#include <cstdio>

namespace tarn::platform::video {

std::string ErrorName(HRESULT hr) {
  struct Name {
    HRESULT code;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {DD_OK, "DD_OK"},
      {DDERR_GENERIC, "DDERR_GENERIC"},
      {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},
      {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
      {DDERR_INVALIDCAPS, "DDERR_INVALIDCAPS"},
      {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT"},
      {DDERR_INVALIDRECT, "DDERR_INVALIDRECT"},
      {DDERR_NOCOOPERATIVELEVELSET, "DDERR_NOCOOPERATIVELEVELSET"},
      {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"},
      {DDERR_NOTFOUND, "DDERR_NOTFOUND"},
      {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
      {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
      {DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
      {DDERR_WRONGMODE, "DDERR_WRONGMODE"},
      {DDERR_UNSUPPORTEDMODE, "DDERR_UNSUPPORTEDMODE"},
      {D3DERR_SCENE_IN_SCENE, "D3DERR_SCENE_IN_SCENE"},
      {D3DERR_SCENE_NOT_IN_SCENE, "D3DERR_SCENE_NOT_IN_SCENE"},
  };
  for (const Name& entry : kNames) {
    if (entry.code == hr) return entry.name;
  }
  // The longest output is the 22-character prefix plus 8 hex digits and the terminator, 31 bytes,
  // so 40 never truncates; the unsigned cast prints a negative HRESULT as its 32-bit pattern.
  char text[40];
  std::snprintf(text, sizeof text, "Unrecognized error: 0x%.8x", static_cast<unsigned>(hr));
  return text;
}

DDPIXELFORMAT DescribePixelFormat(PixelFormat format) {
  // Default member initializers leave dwSize at 32 and every other field zero, which is exactly
  // what Unknown returns.
  DDPIXELFORMAT pf;
  auto rgb = [&pf](DWORD bits, DWORD a, DWORD r, DWORD g, DWORD b) {
    // DDPF_ALPHAPIXELS is set only for a nonzero alpha mask, so R5G6B5 and X8R8G8B8 carry no alpha
    // flag.
    pf.dwFlags = DDPF_RGB | (a != 0 ? DDPF_ALPHAPIXELS : 0);
    pf.dwRGBBitCount = bits;
    pf.dwRGBAlphaBitMask = a;
    pf.dwRBitMask = r;
    pf.dwGBitMask = g;
    pf.dwBBitMask = b;
  };
  switch (format) {
    case PixelFormat::R5G6B5: rgb(16, 0, 0xF800, 0x07E0, 0x001F); break;
    case PixelFormat::A1R5G5B5: rgb(16, 0x8000, 0x7C00, 0x03E0, 0x001F); break;
    case PixelFormat::A4R4G4B4: rgb(16, 0xF000, 0x0F00, 0x00F0, 0x000F); break;
    case PixelFormat::A8R8G8B8: rgb(32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF); break;
    case PixelFormat::X8R8G8B8: rgb(32, 0, 0x00FF0000, 0x0000FF00, 0x000000FF); break;
    case PixelFormat::Unknown: break;
  }
  return pf;
}

PixelFormat IdentifyPixelFormat(const DDPIXELFORMAT& format) {
  for (PixelFormat candidate : {PixelFormat::R5G6B5, PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4,
                                PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8}) {
    const DDPIXELFORMAT known = DescribePixelFormat(candidate);
    // An alpha mask counts only when DDPF_ALPHAPIXELS is set, so a stray mask without the flag
    // still identifies X8R8G8B8, and the flag with a zero mask matches a format without alpha.
    const DWORD alpha = (format.dwFlags & DDPF_ALPHAPIXELS) != 0 ? format.dwRGBAlphaBitMask : 0;
    // dwSize and dwFourCC are not compared; the five candidates differ in at least one mask, so at
    // most one can match and their order does not matter.
    if ((format.dwFlags & DDPF_RGB) != 0 && format.dwRGBBitCount == known.dwRGBBitCount &&
        format.dwRBitMask == known.dwRBitMask && format.dwGBitMask == known.dwGBitMask &&
        format.dwBBitMask == known.dwBBitMask && alpha == known.dwRGBAlphaBitMask) {
      return candidate;
    }
  }
  return PixelFormat::Unknown;
}

}  // namespace tarn::platform::video
