#include "platform/window/SdlWindowSystem.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include <SDL.h>

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/window/SdlMessages.h"
#include "platform/window/WindowObject.h"

namespace tarn::platform {
namespace {

SDL_Window* Native(const WindowObject& window) { return static_cast<SDL_Window*>(window.native); }

// The client rectangle of a window record in screen coordinates.
RECT ClientArea(const WindowState& state) {
  const RECT frame = CWindowSystem::AdjustWindowRect(RECT{}, state.style);
  RECT client;
  client.left = state.x - frame.left;
  client.top = state.y - frame.top;
  client.right = state.x + state.width - frame.right;
  client.bottom = state.y + state.height - frame.bottom;
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

bool HasFrame(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Xlib's own answer to a lost display is exit(), whose clean-up talks to the dead display again
// and never ends. Nothing can be shown any more: say so and end at once.
int DisplayLost(void*) {
  static const char kLine[] = "The connection to the display was lost; the game ends.\n";
  const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  static_cast<void>(written);
  _exit(EXIT_FAILURE);
}

// Xlib is loaded by SDL itself, so its handler is reached through the loaded library.
void HandleDisplayLoss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoErrorHandlerT = int (*)(void*);
  using SetIoErrorHandlerT = IoErrorHandlerT (*)(IoErrorHandlerT);
  if (auto set = reinterpret_cast<SetIoErrorHandlerT>(dlsym(xlib, "XSetIOErrorHandler"))) set(&DisplayLost);
  dlclose(xlib);
}

}  // namespace

std::unique_ptr<CSdlWindowSystem> CSdlWindowSystem::Create() {
  PrepareDialogLocale();
  // A second press pairs with the first into a double click only as near as the desktop's own
  // double click allows (two pixels each way): with SDL's 32, quick presses on two things side by
  // side make a double click, and the second press is lost to whatever takes presses alone.
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // Without a display SDL falls back to drivers that show nothing; those count as no display
  // unless asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool showsNothing = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                            std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
  if (showsNothing && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  HandleDisplayLoss();
  return std::unique_ptr<CSdlWindowSystem>(new CSdlWindowSystem());
}

void CSdlWindowSystem::EndProcess() { SDL_Quit(); }

CSdlWindowSystem::~CSdlWindowSystem() {
  for (const auto& window : Windows()) {
    if (window->native != nullptr) SDL_DestroyWindow(Native(*window));
    window->native = nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RECT CSdlWindowSystem::GetWorkArea() const {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return CWindowSystem::GetWorkArea();
  return RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

DisplayModeInfo CSdlWindowSystem::GetDesktopMode() const {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return CWindowSystem::GetDesktopMode();
  return DisplayModeInfo{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
}

bool CSdlWindowSystem::GetCursorPos(POINT& point) const {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  point = {x, y};
  return true;
}

void CSdlWindowSystem::SetCursorPos(int x, int y) {
  CWindowSystem::SetCursorPos(x, y);
  SDL_WarpMouseGlobal(x, y);
}

bool CSdlWindowSystem::ClipCursor(const RECT* rect) {
  CWindowSystem::ClipCursor(rect);
  for (const auto& window : Windows()) {
    if (window->native == nullptr) continue;
    if (rect == nullptr) {
      SDL_SetWindowMouseRect(Native(*window), nullptr);
      continue;
    }
    const RECT client = ClientArea(window->state);
    const SDL_Rect area{rect->left - client.left, rect->top - client.top, rect->right - rect->left,
                        rect->bottom - rect->top};
    SDL_SetWindowMouseRect(Native(*window), &area);
  }
  return true;
}

bool CSdlWindowSystem::OnCreate(WindowObject& window) {
  const WindowState& state = window.state;
  const RECT client = ClientArea(state);
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!HasFrame(state.style)) flags |= SDL_WINDOW_BORDERLESS;
  if (state.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* native = SDL_CreateWindow(WideToUtf8(state.title).c_str(), client.left, client.top,
                                        client.right - client.left, client.bottom - client.top, flags);
  if (native == nullptr) return false;
  window.native = native;
  window.nativeId = SDL_GetWindowID(native);
  if (state.style & WS_VISIBLE) SDL_ShowWindow(native);
  SDL_StartTextInput();
  return true;
}

void CSdlWindowSystem::OnDestroy(WindowObject& window) {
  if (window.native != nullptr) SDL_DestroyWindow(Native(window));
  window.native = nullptr;
}

void CSdlWindowSystem::OnStyleChanged(WindowObject& window) {
  SDL_Window* native = Native(window);
  SDL_SetWindowBordered(native, HasFrame(window.state.style) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(native, (window.state.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  if (window.state.style & WS_VISIBLE) {
    SDL_ShowWindow(native);
  } else {
    SDL_HideWindow(native);
  }
}

void CSdlWindowSystem::OnPlacementChanged(WindowObject& window) {
  SDL_Window* native = Native(window);
  const RECT client = ClientArea(window.state);
  SDL_SetWindowSize(native, client.right - client.left, client.bottom - client.top);
  SDL_SetWindowPosition(native, client.left, client.top);
  SDL_SetWindowAlwaysOnTop(native, window.state.topmost ? SDL_TRUE : SDL_FALSE);
}

void CSdlWindowSystem::OnShow(WindowObject& window, int command) {
  SDL_Window* native = Native(window);
  switch (command) {
    case SW_HIDE: SDL_HideWindow(native); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: SDL_MinimizeWindow(native); break;
    case SW_RESTORE: SDL_RestoreWindow(native); break;
    default: SDL_ShowWindow(native); break;
  }
}

void CSdlWindowSystem::OnTitleChanged(WindowObject& window) {
  SDL_SetWindowTitle(Native(window), WideToUtf8(window.state.title).c_str());
}

void CSdlWindowSystem::OnForeground(WindowObject& window) { SDL_RaiseWindow(Native(window)); }

WindowObject* CSdlWindowSystem::FindNative(unsigned id) const {
  for (const auto& window : Windows()) {
    if (window->nativeId == id) return window.get();
  }
  return Windows().empty() ? nullptr : Windows().front().get();
}

void CSdlWindowSystem::PumpEvents() {
  SDL_Event event;
  std::vector<MSG> messages;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) m_Modifiers = event.key.keysym.mod;
    // Every event kind that the engine uses carries its window id at the same place.
    WindowObject* window = FindNative(event.type == SDL_QUIT ? 0u : event.window.windowID);
    if (window == nullptr) continue;
    WindowState& state = window->state;
    if (event.type == SDL_WINDOWEVENT) {
      // Keep the record in step with what the user did to the window.
      const RECT frame = AdjustWindowRect(RECT{}, state.style);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MOVED:
          state.x = event.window.data1 + frame.left;
          state.y = event.window.data2 + frame.top;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          state.width = event.window.data1 + (frame.right - frame.left);
          state.height = event.window.data2 + (frame.bottom - frame.top);
          break;
        case SDL_WINDOWEVENT_MINIMIZED: state.minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED: state.minimized = false; break;
        default: break;
      }
    }
    const RECT client = ClientArea(state);
    SdlMessageContext context;
    context.window = window;
    context.clientWidth = client.right - client.left;
    context.clientHeight = client.bottom - client.top;
    context.clientX = client.left;
    context.clientY = client.top;
    context.buttons = SDL_GetMouseState(&context.mouseX, &context.mouseY);
    context.modifiers = m_Modifiers;
    const bool resized = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    const bool moved = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MOVED;
    if ((resized || moved) && window->native != nullptr) {
      // The pointer keeps its place on the screen, but not its place in the picture, which is
      // scaled to the new size. SDL knows it where it last moved in the window: a window that
      // moved too (a new screen mode centres it) has it elsewhere. A window manager may tell the
      // new place after the new size.
      int screenX = 0;
      int screenY = 0;
      int windowX = 0;
      int windowY = 0;
      SDL_GetGlobalMouseState(&screenX, &screenY);
      SDL_GetWindowPosition(Native(*window), &windowX, &windowY);
      const int width = resized ? event.window.data1 : context.clientWidth;
      const int height = resized ? event.window.data2 : context.clientHeight;
      context.mouseX = screenX - windowX;
      context.mouseY = screenY - windowY;
      context.pointerOverClient = SDL_GetMouseFocus() == Native(*window) && context.mouseX >= 0 &&
                                  context.mouseX < width && context.mouseY >= 0 && context.mouseY < height;
    }
    messages.clear();
    TranslateSdlEvent(event, context, messages);
    for (const MSG& message : messages) PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
  }
  // With every event taken, SDL's state is the one of the last; the next pump starts from it.
  m_Modifiers = static_cast<std::uint16_t>(SDL_GetModState());
}

}  // namespace tarn::platform
