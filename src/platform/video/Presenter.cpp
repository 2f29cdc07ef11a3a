#include "platform/video/Presenter.h"

#include <SDL.h>

#include <algorithm>

#include "core/SubSystemLogClient.h"

namespace tarn::platform::video {

Presenter::~Presenter() { Forget(); }

void Presenter::Forget() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (ownsRenderer_ && renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  ownsRenderer_ = false;
  window_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
}

void Presenter::Present(HWND window, bool keepAspect, const std::uint32_t* pixels, int width, int height,
                        int stride) {
  StoreLastFrame(pixels, width, height, stride);
  if (window != nullptr) ShowInWindow(window, keepAspect, pixels, width, height, stride);
}

void Presenter::ShowInWindow(HWND window, bool keepAspect, const std::uint32_t* pixels, int width,
                             int height, int stride) {
  if (window != window_) {
    Forget();
    window_ = window;
    renderer_ = SDL_GetRenderer(window);
    if (renderer_ == nullptr) {
      renderer_ = SDL_CreateRenderer(window, -1, 0);
      ownsRenderer_ = renderer_ != nullptr;
    }
    if (renderer_ == nullptr) {
      graphics::GetLog().LogFormat(30, "Cannot present to the window: %s", SDL_GetError());
      return;
    }
  }
  if (renderer_ == nullptr) return;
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
