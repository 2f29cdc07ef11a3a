#pragma once
// Process-wide settings of the software video device: the headless display modes,
// the last presented frame and the hooks that tests use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

struct DisplayMode {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bitsPerPixel = 32;
  DWORD refreshRate = 60;
};

// The modes a display object reports when SDL video is not running. An empty list
// restores the default one (which the variable TARN_DISPLAY_MODES, written as
// "1024x768,800x600", may replace), so the list is never empty.
void SetHeadlessDisplayModes(std::vector<DisplayMode> modes);
std::vector<DisplayMode> HeadlessDisplayModes();

// Extra bytes added to the pitch of every surface made from now on (tests use it to
// show that callers honour the pitch). Rounded up to whole 32-bit words.
void SetPitchPadding(DWORD bytes);

// Makes every existing display object lost: TestCooperativeLevel answers `code`
// (DDERR_WRONGMODE asks for an immediate rebuild, any other failure skips frames) and
// CreateSurface answers DDERR_UNSUPPORTEDMODE. Display objects created later are not
// lost, so a rebuilt device works. EndDeviceLoss makes the existing ones answer DD_OK again.
void SimulateDeviceLoss(HRESULT code);
void EndDeviceLoss();

// A picture as 0xAARRGGBB words, row after row.
struct Frame {
  DWORD width = 0;
  DWORD height = 0;
  std::vector<std::uint32_t> pixels;
};

// The last picture presented by Flip or by Blt onto a primary surface (empty before the
// first, and while presented pictures are not kept). Alpha is 255 everywhere.
Frame LastPresentedFrame();
// Whether every presented picture is copied for LastPresentedFrame (off by default). The
// copy costs a frame's worth of memory traffic on the drawing thread, so only what takes
// screenshots or looks at the pictures (tests, headless runs) turns it on.
void KeepPresentedFrames(bool keep);

// A frame that would give a tile of its target the pixels the tile already holds does not
// draw that tile, and a picture presented again unchanged is not shown again. With this on
// (off by default) every tile is drawn and every picture shown all the same: benchmarks
// that time one frame drawn again and again turn it on.
void RedrawUnchangedFrames(bool redraw);

// What the video device has done since the program started.
struct VideoCounters {
  std::uint64_t tilesDrawn = 0;       // tiles of 128 x 128 pixels (or less at the edges) drawn
  std::uint64_t tilesKept = 0;        // tiles that already held what a frame would draw
  std::uint64_t framesPresented = 0;  // pictures shown (or kept, headless)
  std::uint64_t framesKept = 0;       // pictures not shown again, since they were on screen
};
VideoCounters Counters();

// Writes a frame as an 8-bit RGB PNG file (the path goes through ToOsPath), as SafeFile writes: a
// link at the path is replaced, never followed. False (and nothing half-written left behind)
// when it cannot.
bool SavePng(std::string_view path, const Frame& frame);
// Reads a plain PNG file into 0xAARRGGBB words; false when it cannot, and for a picture
// larger than any the program takes (ImageLimits.h), which is refused before its pixels are
// reserved. `problem` then says why, in a few words to follow a colon.
bool LoadPng(std::string_view path, Frame& frame);
bool LoadPng(std::string_view path, Frame& frame, std::string& problem);

}  // namespace tarn::platform::video
