#pragma once
// Shows finished frames: through a streaming texture of an SDL window, or nowhere
// when headless. Every presented frame is also kept as the last presented frame.
#include <cstdint>

#include "platform/video/VideoTypes.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tarn::platform::video {

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter();

  // `pixels` holds height rows of `stride` words, each pixel 0x??RRGGBB. With a window,
  // the picture fills its client area; with `keepAspect` (full screen on the desktop)
  // it is scaled to fit and centred between black bars.
  void Present(HWND window, bool keepAspect, const std::uint32_t* pixels, int width, int height,
               int stride);

 private:
  void ShowInWindow(HWND window, bool keepAspect, const std::uint32_t* pixels, int width, int height,
                    int stride);
  void Forget();

  HWND window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool ownsRenderer_ = false;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
};

// Keeps a copy of a presented picture (alpha forced to 255) for LastPresentedFrame.
void StoreLastFrame(const std::uint32_t* pixels, int width, int height, int stride);

}  // namespace tarn::platform::video
