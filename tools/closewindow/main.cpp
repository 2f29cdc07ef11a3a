// closewindow TITLE [SECONDS [LINE...]]: waits up to SECONDS (default 10) for a window whose
// title is TITLE on the X display and sends it the window manager's close request
// (WM_DELETE_WINDOW). With LINEs (UTF-8), it first waits, within the same time, until each is
// drawn in the window exactly as one of the X server's 12-point Unicode fonts draws that text
// (a system dialog asks for 12-point text), and fails when one never is: so a test reads back
// what a dialog showed, letter for letter. Exits with 0 when the request was sent.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string WindowTitle(Display* display, Window window) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// Depth first below root; 0 when no window has that title.
Window FindWindow(Display* display, Window root, const std::string& title) {
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    if (WindowTitle(display, children[i]) == title) {
      found = children[i];
    } else {
      found = FindWindow(display, children[i], title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Which pixels of a picture are ink: those not of its background colour.
struct InkMap {
  int width = 0;
  int height = 0;
  std::vector<bool> ink;

  bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

// The ink of an image whose background is its most frequent colour.
InkMap InkOf(XImage* image, int width, int height) {
  std::map<unsigned long, int> counts;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++counts[XGetPixel(image, x, y)];
  unsigned long background = 0;
  int most = -1;
  for (const auto& [pixel, count] : counts) {
    if (count > most) background = pixel, most = count;
  }
  InkMap map{width, height, std::vector<bool>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map.ink[static_cast<std::size_t>(y) * width + x] = XGetPixel(image, x, y) != background;
  return map;
}

// The window as it is shown now; empty while it cannot be read (not yet mapped).
InkMap Capture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  InkMap map = InkOf(image, attributes.width, attributes.height);
  XDestroyImage(image);
  return map;
}

std::vector<XChar2b> Ucs2(const std::string& utf8) {
  std::vector<wchar_t> wide(utf8.size() + 1);
  const std::size_t length = std::mbstowcs(wide.data(), utf8.c_str(), wide.size());
  std::vector<XChar2b> text;
  if (length == static_cast<std::size_t>(-1)) return text;
  for (std::size_t i = 0; i < length; ++i)
    text.push_back(XChar2b{static_cast<unsigned char>(wide[i] >> 8), static_cast<unsigned char>(wide[i] & 0xFF)});
  return text;
}

// The text as the font draws it, with its whole line height.
InkMap Render(Display* display, XFontStruct* font, const std::vector<XChar2b>& text) {
  const int width = XTextWidth16(font, text.data(), static_cast<int>(text.size()));
  const int height = font->ascent + font->descent;
  if (width <= 0 || height <= 0) return {};
  const int screen = DefaultScreen(display);
  const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), width, height, DefaultDepth(display, screen));
  const GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XSetForeground(display, gc, WhitePixel(display, screen));
  XFillRectangle(display, pixmap, gc, 0, 0, width, height);
  XSetForeground(display, gc, BlackPixel(display, screen));
  XSetFont(display, gc, font->fid);
  XDrawString16(display, pixmap, gc, 0, font->ascent, text.data(), static_cast<int>(text.size()));
  XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
  InkMap map = InkOf(image, width, height);
  XDestroyImage(image);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  return map;
}

bool Contains(const InkMap& picture, const InkMap& part) {
  for (int top = 0; top + part.height <= picture.height; ++top) {
    for (int left = 0; left + part.width <= picture.width; ++left) {
      bool same = true;
      for (int y = 0; y < part.height && same; ++y)
        for (int x = 0; x < part.width && same; ++x) same = picture.At(left + x, top + y) == part.At(x, y);
      if (same) return true;
    }
  }
  return false;
}

// The line as each 12-point Unicode font of the server draws it.
std::vector<InkMap> Renderings(Display* display, const std::string& line) {
  std::vector<InkMap> renderings;
  int count = 0;
  char** names = XListFonts(display, "-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1", 64, &count);
  for (int i = 0; i < count; ++i) {
    if (XFontStruct* font = XLoadQueryFont(display, names[i])) {
      InkMap map = Render(display, font, Ucs2(line));
      if (map.width > 0) renderings.push_back(std::move(map));
      XFreeFont(display, font);
    }
  }
  if (names != nullptr) XFreeFontNames(names);
  return renderings;
}

// The first line not drawn in the window; empty when all are.
std::string MissingLine(Display* display, Window window, const std::vector<std::string>& lines) {
  const InkMap shown = Capture(display, window);
  for (const std::string& line : lines) {
    bool drawn = false;
    for (const InkMap& rendering : Renderings(display, line)) drawn = drawn || Contains(shown, rendering);
    if (!drawn) return line;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: closewindow TITLE [SECONDS [LINE...]]\n");
    return 2;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const std::string title = argv[1];
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  const std::vector<std::string> lines(argv + (argc > 3 ? 3 : argc), argv + argc);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "closewindow: no X display\n");
    return 1;
  }
  // A window may go away while it is looked at (programs make short-lived windows at start):
  // that is no reason to stop looking.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  Window window = 0;
  std::string missing = lines.empty() ? std::string() : lines.front();
  while (std::chrono::steady_clock::now() < deadline) {
    window = FindWindow(display, DefaultRootWindow(display), title);
    if (window != 0 && !lines.empty()) missing = MissingLine(display, window, lines);
    if (window != 0 && missing.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (window == 0) {
    std::fprintf(stderr, "closewindow: no window titled \"%s\"\n", title.c_str());
    XCloseDisplay(display);
    return 1;
  }
  if (!missing.empty()) {
    std::fprintf(stderr, "closewindow: the window \"%s\" does not show \"%s\"\n", title.c_str(), missing.c_str());
    XCloseDisplay(display);
    return 1;
  }
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
