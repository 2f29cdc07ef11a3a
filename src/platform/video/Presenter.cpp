/*
 * Presents frames to an SDL window and remembers what it last showed. Present hands each picture
 * to StoreLastFrame, shows it through Bind and ShowInWindow when there is a window, then records
 * the key, window and aspect mode that Unchanged compares against. An event watch, added by Bind
 * and removed by Forget, marks the picture lost through an atomic flag.
 */
#include "platform/video/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/LogSink.h"

namespace tarn::platform::video {

Presenter::~Presenter() { Forget(); }

void Presenter::Forget() {
  // Removing the watch first means SDL no longer calls back into this object once it is destroyed.
  if (window_ != nullptr) SDL_DelEventWatch(&Presenter::WatchWindow, this);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // A renderer the window already had is left to it; only one created in Bind is destroyed.
  if (ownsRenderer_ && renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  ownsRenderer_ = false;
  window_ = nullptr;
  windowId_ = 0;
  textureWidth_ = textureHeight_ = 0;
  shown_ = false;
}

int Presenter::WatchWindow(void* presenter, SDL_Event* event) {
  auto* self = static_cast<Presenter*>(presenter);
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != self->windowId_) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: self->lost_ = true; break;
    default: break;
  }
  return 0;
}

bool Presenter::Unchanged(HWND window, bool keepAspect, const FrameKey& key) {
  // Reading and clearing in one step keeps a loss reported after the read from being wiped out.
  const bool lost = lost_.exchange(false);
  return shown_ && !lost && key == shownKey_ && window == shownWindow_ && keepAspect == shownKeepAspect_ &&
         !RedrawsUnchangedFrames() && !FrameWanted(key);
}

void Presenter::Present(HWND window, bool keepAspect, const FrameKey& key, const std::uint32_t* pixels, int width,
                        int height, int stride) {
  StoreLastFrame(key, pixels, width, height, stride);
  if (window != nullptr) ShowInWindow(window, keepAspect, pixels, width, height, stride);
  shown_ = true;
  shownKey_ = key;
  shownWindow_ = window;
  shownKeepAspect_ = keepAspect;
}

bool Presenter::Bind(HWND window) {
  if (window == window_) return renderer_ != nullptr;
  Forget();
  window_ = window;
  windowId_ = SDL_GetWindowID(window);
  // The watch is added before the renderer is sought, so Forget removes it even when no renderer
  // can be had.
  SDL_AddEventWatch(&Presenter::WatchWindow, this);
  renderer_ = SDL_GetRenderer(window);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    ownsRenderer_ = renderer_ != nullptr;
  }
  if (renderer_ == nullptr) Log(LogChannel::Graphics, Error, std::string("Cannot present to the window: ") + SDL_GetError());
  return renderer_ != nullptr;
}

void Presenter::ShowInWindow(HWND window, bool keepAspect, const std::uint32_t* pixels, int width,
                             int height, int stride) {
  if (!Bind(window)) return;
  // A failed creation still records the size, but texture_ stays null, so the next frame tries
  // again.
  if (texture_ == nullptr || textureWidth_ != width || textureHeight_ != height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    if (texture_ == nullptr) return;
  }
  SDL_UpdateTexture(texture_, nullptr, pixels, stride * 4);
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  SDL_Rect dest{0, 0, outWidth, outHeight};
  if (keepAspect && width > 0 && height > 0) {
    // Showing 640 x 480 in 1920 x 1080 gives scale min(3, 2.25) = 2.25, so the picture is 1440 x
    // 1080 at x = 240, y = 0.
    const double scale = std::min(static_cast<double>(outWidth) / width, static_cast<double>(outHeight) / height);
    dest.w = static_cast<int>(width * scale);
    dest.h = static_cast<int>(height * scale);
    dest.x = (outWidth - dest.w) / 2;
    dest.y = (outHeight - dest.h) / 2;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace tarn::platform::video
