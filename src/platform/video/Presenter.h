#pragma once
// Shows finished frames: through a streaming texture of an SDL window, or nowhere
// when headless. A picture already on screen is not shown again; a presented picture
// is also kept as the last presented frame when that is asked for.
#include <atomic>
#include <cstdint>

#include "platform/video/VideoTypes.h"

struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tarn::platform::video {

// Which picture a present shows: the surface it comes from, the count of the changes to
// that surface's pixels, and the rectangle shown.
struct FrameKey {
  std::uint64_t surface = 0;
  std::uint64_t changes = 0;
  RECT rect{};

  bool operator==(const FrameKey& other) const {
    return surface == other.surface && changes == other.changes && rect.left == other.rect.left &&
           rect.top == other.rect.top && rect.right == other.rect.right && rect.bottom == other.rect.bottom;
  }
};

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter();

  // Whether the picture is the one last shown in the same way, the window has not lost it
  // since (uncovered, resized) and no copy of it is wanted: presenting it again would
  // change nothing.
  bool Unchanged(HWND window, bool keepAspect, const FrameKey& key);
  // `pixels` holds height rows of `stride` words, each pixel 0x??RRGGBB. With a window,
  // the picture fills its client area; with `keepAspect` (full screen on the desktop)
  // it is scaled to fit and centred between black bars.
  void Present(HWND window, bool keepAspect, const FrameKey& key, const std::uint32_t* pixels, int width,
               int height, int stride);
  // Makes the window's renderer unless it has it; false when none can be made. Done as soon
  // as the window is known, while its display surely answers: the graphics library's set-up
  // crashes, rather than fails, when the display goes away in the middle of it.
  bool Bind(HWND window);

 private:
  void ShowInWindow(HWND window, bool keepAspect, const std::uint32_t* pixels, int width, int height,
                    int stride);
  void Forget();
  // Notes the window events after which the window must be shown its picture again.
  static int WatchWindow(void* presenter, SDL_Event* event);

  HWND window_ = nullptr;
  std::uint32_t windowId_ = 0;
  SDL_Renderer* renderer_ = nullptr;
  bool ownsRenderer_ = false;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  // What was last shown, and where.
  bool shown_ = false;
  FrameKey shownKey_;
  HWND shownWindow_ = nullptr;
  bool shownKeepAspect_ = false;
  std::atomic<bool> lost_{false};
};

// Whether a picture is to be copied for LastPresentedFrame: copies are kept and the copy
// kept is of another picture.
bool FrameWanted(const FrameKey& key);
// Keeps a copy of a presented picture (alpha forced to 255) for LastPresentedFrame, when
// it is wanted.
void StoreLastFrame(const FrameKey& key, const std::uint32_t* pixels, int width, int height, int stride);
// RedrawUnchangedFrames, and the counts that Counters reports.
bool RedrawsUnchangedFrames();
void CountTiles(std::uint64_t drawn, std::uint64_t kept);
void CountFrame(bool presented);

}  // namespace tarn::platform::video
