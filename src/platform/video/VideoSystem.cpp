/*
 * Keeps process-wide video state: the headless display modes, a registry of displays that
 * simulated device loss reaches, an optional copy of the last presented frame, and tile and frame
 * counters. The mode list, registry and kept frame sit behind one mutex, while the counters, pitch
 * padding and redraw flag are atomics read without it. Frames are stored as 0xAARRGGBB words and
 * can be saved to and loaded from PNG files through libpng.
 */
#include "platform/video/VideoSystem.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ImageLimits.h"
#include "platform/Path.h"
#include "platform/PlainFile.h"
#include "platform/SafeFile.h"
#include "platform/Switches.h"
#include "platform/video/DisplayState.h"
#include "platform/video/Presenter.h"

namespace tarn::platform::video {
namespace {

// Guards the mode list, the displays, the kept frame, its key and the keep flag.
std::mutex g_mutex;
std::vector<DisplayMode> g_headlessModes;
// Weak pointers, so the registry never keeps a display alive; expired entries are pruned on
// registration.
std::vector<std::weak_ptr<DisplayState>> g_displays;
Frame g_lastFrame;
FrameKey g_lastFrameKey;
bool g_keepFrames = false;
std::atomic<bool> g_redrawUnchanged{false};
std::atomic<std::uint64_t> g_tilesDrawn{0}, g_tilesKept{0}, g_framesPresented{0}, g_framesKept{0};
std::atomic<DWORD> g_pitchPadding{0};

// "1024x768,800x600x16": sizes with an optional depth; anything unreadable is skipped.
std::vector<DisplayMode> ParseModes(const char* text) {
  std::vector<DisplayMode> modes;
  // A null switch reads as an empty list.
  std::string rest = text != nullptr ? text : "";
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    // Depth defaults to 32, so "800x600" is a 32-bit mode, while "800x600x24" is skipped; an empty
    // item from a doubled comma fails sscanf and is skipped too.
    unsigned width = 0, height = 0, bits = 32;
    if (std::sscanf(item.c_str(), "%ux%ux%u", &width, &height, &bits) >= 2 && width > 0 && height > 0 &&
        width <= 16384 && height <= 16384 && (bits == 16 || bits == 32)) {
      modes.push_back({width, height, bits, 60});
    }
  }
  return modes;
}

std::vector<DisplayMode> DefaultModes() {
  // A list from the switch with at least one valid item replaces the defaults entirely.
  std::vector<DisplayMode> modes = ParseModes(ReadSwitch(Switch::DisplayModes));
  if (!modes.empty()) return modes;
  // From the smallest to the largest, each in 16 and then 32 bits, as a display's modes are offered.
  for (auto [w, h] : {std::pair{800u, 600u}, {1024u, 768u}, {1280u, 720u}, {1280u, 800u}, {1280u, 1024u},
                      {1920u, 1080u}}) {
    modes.push_back({w, h, 16, 60});
    modes.push_back({w, h, 32, 60});
  }
  return modes;
}

// libpng writes a picture through these into a SafeFile; a failed write ends the picture.
void WritePngBytes(png_structp png, png_bytep data, png_size_t size) {
  // png_error does not return: it jumps back to the setjmp in SavePng, whose result then stays
  // false.
  if (!static_cast<SafeFile*>(png_get_io_ptr(png))->Write(data, size)) png_error(png, "the picture cannot be written");
}
void FlushPngBytes(png_structp) {}

// Closes the stream on every return from LoadPng.
struct PngFile {
  std::FILE* file = nullptr;
  ~PngFile() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

void SetHeadlessDisplayModes(std::vector<DisplayMode> modes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_headlessModes = std::move(modes);
}

std::vector<DisplayMode> HeadlessDisplayModes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Defaults are rebuilt on each call rather than stored, so setting an empty list restores them.
  return g_headlessModes.empty() ? DefaultModes() : g_headlessModes;
}

// Rounds up to a multiple of 4, for example 5 to 8, while 4 stays 4.
void SetPitchPadding(DWORD bytes) { g_pitchPadding = (bytes + 3) & ~DWORD{3}; }

DWORD PitchPadding() { return g_pitchPadding; }

void RegisterDisplay(const std::shared_ptr<DisplayState>& display) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_displays.erase(std::remove_if(g_displays.begin(), g_displays.end(),
                                  [](const std::weak_ptr<DisplayState>& d) { return d.expired(); }),
                   g_displays.end());
  g_displays.push_back(display);
}

void SimulateDeviceLoss(HRESULT code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const auto& weak : g_displays) {
    // A success code is turned into DDERR_GENERIC, so every live display always reads as lost.
    if (auto display = weak.lock()) display->lostCode = FAILED(code) ? code : DDERR_GENERIC;
  }
}

void EndDeviceLoss() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const auto& weak : g_displays) {
    if (auto display = weak.lock()) display->lostCode = DD_OK;
  }
}

void KeepPresentedFrames(bool keep) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_keepFrames = keep;
  if (!keep) {
    // Dropping the stored frame and key frees its pixels and makes the next frame wanted once
    // keeping resumes.
    g_lastFrame = Frame();
    g_lastFrameKey = FrameKey();
  }
}

void StoreLastFrame(const FrameKey& key, const std::uint32_t* pixels, int width, int height, int stride) {
  // FrameWanted takes g_mutex itself, and std::mutex is not recursive, so it must run before the
  // lock is taken here.
  if (!FrameWanted(key)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lastFrameKey = key;
  g_lastFrame.width = static_cast<DWORD>(width);
  g_lastFrame.height = static_cast<DWORD>(height);
  g_lastFrame.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    std::uint32_t* out = g_lastFrame.pixels.data() + static_cast<std::size_t>(y) * width;
    // Alpha is forced opaque whatever the source held.
    for (int x = 0; x < width; ++x) out[x] = row[x] | 0xFF000000u;
  }
}

bool FrameWanted(const FrameKey& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A frame is wanted only when frames are kept and it differs from the stored one, or when
  // nothing is stored yet.
  return g_keepFrames && !(key == g_lastFrameKey && !g_lastFrame.pixels.empty());
}

void RedrawUnchangedFrames(bool redraw) { g_redrawUnchanged = redraw; }

// Relaxed order is enough because the flag orders no other data.
bool RedrawsUnchangedFrames() { return g_redrawUnchanged.load(std::memory_order_relaxed); }

void CountTiles(std::uint64_t drawn, std::uint64_t kept) {
  g_tilesDrawn += drawn;
  g_tilesKept += kept;
}

void CountFrame(bool presented) { ++(presented ? g_framesPresented : g_framesKept); }

VideoCounters Counters() {
  return {g_tilesDrawn.load(), g_tilesKept.load(), g_framesPresented.load(), g_framesKept.load()};
}

Frame LastPresentedFrame() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lastFrame;
}

bool SavePng(std::string_view path, const Frame& frame) {
  // Rejects frames whose pixel count does not match their size, since the loop below reads width
  // times height words.
  if (frame.width == 0 || frame.height == 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    return false;
  }
  SafeFile out(ToOsPath(path));
  if (!out.IsOk()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  // Volatile keeps a value set after setjmp valid once libpng jumps back.
  volatile bool ok = false;
  // A non-zero return means libpng reported an error part way through, so the write is abandoned
  // and ok stays false.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, &WritePngBytes, &FlushPngBytes);
    png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (DWORD y = 0; y < frame.height; ++y) {
      const std::uint32_t* src = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
      for (DWORD x = 0; x < frame.width; ++x) {
        // Takes red, green and blue bytes from 0xAARRGGBB and drops alpha.
        row[x * 3] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // The file is committed only after a complete write.
  return ok && out.Commit();
}

bool LoadPng(std::string_view path, Frame& frame) {
  std::string problem;
  // Callers of this form get no reason for a failure.
  return LoadPng(path, frame, problem);
}

bool LoadPng(std::string_view path, Frame& frame, std::string& problem) {
  PngFile in;
  const int fd = OpenPlainFile(ToOsPath(path), problem);
  if (fd < 0) return false;
  in.file = fdopen(fd, "rb");
  if (in.file == nullptr) {
    // fdopen failed, so the descriptor is not yet owned by a stream and must be closed here.
    close(fd);
    problem = "it cannot be opened";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;
  std::vector<png_byte> row;
  Frame result;
  // Set before reading, so any libpng error or unexpected row layout leaves this message.
  problem = "it is no PNG picture, or a damaged one";
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in.file);
    png_read_info(png, info);
    // These transformations turn palette, grey, low-depth and 16-bit pictures into 8-bit RGBA
    // rows, with alpha 0xFF added where the picture has none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    if (!IsSaneImageSize(result.width, result.height)) {
      problem = "it is " + std::to_string(result.width) + "x" + std::to_string(result.height) +
                " pixels, larger than any picture of the game can be";
    } else if (png_get_rowbytes(png, info) == static_cast<std::size_t>(result.width) * 4) {
      row.resize(png_get_rowbytes(png, info));
      result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
      for (DWORD y = 0; y < result.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (DWORD x = 0; x < result.width; ++x) {
          const png_byte* p = &row[x * 4];
          result.pixels[static_cast<std::size_t>(y) * result.width + x] =
              std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
      }
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  // The caller's frame is left untouched on failure.
  if (ok) frame = std::move(result);
  return ok;
}

}  // namespace tarn::platform::video
