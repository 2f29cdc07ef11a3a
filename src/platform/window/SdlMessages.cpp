/*
 * Translates SDL events into Windows-style MSG records. TranslateSdlEvent dispatches on the event
 * type to helpers that append zero or more messages to `out`; nothing is kept between calls and
 * `out` is only appended to. Pointer position, buttons, modifiers, client size and window origin
 * come from the SdlMessageContext the caller fills, not from the event, except where an event
 * carries its own coordinates or size. Key events get their wParam from VirtualKeyFromSdl and
 * their lParam from KeyDataWord, built from the PC scan code; printable text arrives separately as
 * SDL_TEXTINPUT, so only control characters are made into WM_CHAR on key-down.
 */
#include "platform/window/SdlMessages.h"

#include "platform/Text.h"

namespace tarn::platform {
namespace {

// `code` is the set-1 byte that KeyDataWord puts in bits 16 to 23; `extended` sets bit 24.
struct ScanCode {
  unsigned code;
  bool extended;
};

// PC set-1 scan codes, which Windows reports in the key data word.
ScanCode PcScanCode(SDL_Scancode scancode) {
  // Relies on SDL's letter scancodes being contiguous, so the offset from A indexes the table.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    static const unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return {letters[scancode - SDL_SCANCODE_A], false};
  }
  // SDL orders 1 to 9 and then 0 contiguously, so 1 gives 0x02 and 0, at offset 9, gives 0x0B.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return {0x02u + (scancode - SDL_SCANCODE_1), false};
  }
  // Only F1 to F10 are consecutive here (F10 gives 0x44); F11 and F12 take separate cases below.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return {0x3Bu + (scancode - SDL_SCANCODE_F1), false};
  }
  switch (scancode) {
    case SDL_SCANCODE_RETURN: return {0x1C, false};
    case SDL_SCANCODE_ESCAPE: return {0x01, false};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
    case SDL_SCANCODE_TAB: return {0x0F, false};
    case SDL_SCANCODE_SPACE: return {0x39, false};
    case SDL_SCANCODE_MINUS: return {0x0C, false};
    case SDL_SCANCODE_EQUALS: return {0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
    case SDL_SCANCODE_BACKSLASH: return {0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return {0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
    case SDL_SCANCODE_GRAVE: return {0x29, false};
    case SDL_SCANCODE_COMMA: return {0x33, false};
    case SDL_SCANCODE_PERIOD: return {0x34, false};
    case SDL_SCANCODE_SLASH: return {0x35, false};
    case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
    case SDL_SCANCODE_F11: return {0x57, false};
    case SDL_SCANCODE_F12: return {0x58, false};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
    case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
    case SDL_SCANCODE_KP_7: return {0x47, false};
    case SDL_SCANCODE_KP_8: return {0x48, false};
    case SDL_SCANCODE_KP_9: return {0x49, false};
    case SDL_SCANCODE_KP_4: return {0x4B, false};
    case SDL_SCANCODE_KP_5: return {0x4C, false};
    case SDL_SCANCODE_KP_6: return {0x4D, false};
    case SDL_SCANCODE_KP_1: return {0x4F, false};
    case SDL_SCANCODE_KP_2: return {0x50, false};
    case SDL_SCANCODE_KP_3: return {0x51, false};
    case SDL_SCANCODE_KP_0: return {0x52, false};
    case SDL_SCANCODE_LCTRL: return {0x1D, false};
    case SDL_SCANCODE_LSHIFT: return {0x2A, false};
    case SDL_SCANCODE_RSHIFT: return {0x36, false};
    case SDL_SCANCODE_LALT: return {0x38, false};
    // Right Ctrl and Alt share the left key's code and differ only by the extended flag, as do
    // keypad Enter and Divide from Return and Slash.
    case SDL_SCANCODE_RCTRL: return {0x1D, true};
    case SDL_SCANCODE_RALT: return {0x38, true};
    case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
    case SDL_SCANCODE_HOME: return {0x47, true};
    case SDL_SCANCODE_UP: return {0x48, true};
    case SDL_SCANCODE_PAGEUP: return {0x49, true};
    case SDL_SCANCODE_LEFT: return {0x4B, true};
    case SDL_SCANCODE_RIGHT: return {0x4D, true};
    case SDL_SCANCODE_END: return {0x4F, true};
    case SDL_SCANCODE_DOWN: return {0x50, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
    case SDL_SCANCODE_INSERT: return {0x52, true};
    case SDL_SCANCODE_DELETE: return {0x53, true};
    case SDL_SCANCODE_LGUI: return {0x5B, true};
    case SDL_SCANCODE_RGUI: return {0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {0x5D, true};
    // An unmapped scancode gives code 0, not extended, so its key data word carries scan field 0.
    default: return {0, false};
  }
}

// A result of 0 means the key is not punctuation, letting VirtualKeyFromSdl try the next mapping.
UINT OemKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

UINT KeypadKey(SDL_Keycode key) {
  // SDLK_KP_1 to SDLK_KP_9 are contiguous and so are VK_NUMPAD1 to VK_NUMPAD9 after VK_NUMPAD0;
  // KP_3 gives VK_NUMPAD0 + 3. KP_0 is not in that run and is handled below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<UINT>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    // Keypad Enter shares VK_RETURN with the main Return key; only the extended bit of the key
    // data tells them apart.
    case SDLK_KP_ENTER: return VK_RETURN;
    default: return 0;
  }
}

// Reads buttons and modifiers from the context rather than the event, so the flags show whatever
// state the caller last recorded; KMOD_SHIFT and KMOD_CTRL cover either side.
WPARAM MouseKeyFlags(const SdlMessageContext& context) {
  WPARAM flags = 0;
  if (context.buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (context.buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (context.buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  if (context.modifiers & KMOD_SHIFT) flags |= MK_SHIFT;
  if (context.modifiers & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

// The button message for an SDL button; 0 for buttons the engine does not know.
UINT ButtonMessage(Uint8 button, bool down, Uint8 clicks) {
  UINT base = 0;
  switch (button) {
    case SDL_BUTTON_LEFT: base = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: base = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: base = WM_MBUTTONDOWN; break;
    default: return 0;
  }
  // Up is the message after down and double click the one after that; clicks 1 and 3 give down, 2
  // and 4 give a double click.
  if (!down) return base + 1;
  // An even click count is the second click of a pair: a double click.
  return clicks >= 2 && clicks % 2 == 0 ? base + 2 : base;
}

// The characters that Windows makes from keys which produce no text input event.
WPARAM ControlCharacter(SDL_Keycode key) {
  // Zero means no character, which TranslateKeyEvent takes as no WM_CHAR.
  switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

// A window that changed size or place under a pointer that stood still shows something else
// under it, which Windows tells the window with a mouse move.
void PointerAfterResize(const SdlMessageContext& context, std::vector<MSG>& out) {
  // A pointer outside the client area sees no change, so no move is sent.
  if (!context.pointerOverClient) return;
  // Uses the stored pointer position, which is in client coordinates.
  out.push_back({context.window, WM_MOUSEMOVE, MouseKeyFlags(context), MakeLParam(context.mouseX, context.mouseY)});
}

void TranslateWindowEvent(const SDL_WindowEvent& event, const SdlMessageContext& context,
                          std::vector<MSG>& out) {
  const HWND hwnd = context.window;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: out.push_back({hwnd, WM_CLOSE, 0, 0}); break;
    // wParam 1 says the application became active, 0 that it lost activation.
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({hwnd, WM_ACTIVATEAPP, 1, 0}); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({hwnd, WM_ACTIVATEAPP, 0, 0}); break;
    case SDL_WINDOWEVENT_MINIMIZED: out.push_back({hwnd, WM_SIZE, SIZE_MINIMIZED, 0}); break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Maximize and restore report the size held in the context, so the caller must have updated
      // it; SIZE_CHANGED below takes the new size from the event itself.
      out.push_back({hwnd, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(context.clientWidth, context.clientHeight)});
      break;
    case SDL_WINDOWEVENT_RESTORED:
      out.push_back({hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(context.clientWidth, context.clientHeight)});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.push_back({hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(event.data1, event.data2)});
      PointerAfterResize(context, out);
      break;
    case SDL_WINDOWEVENT_MOVED:
      // The event's data holds the new window position, packed into lParam.
      out.push_back({hwnd, WM_MOVE, 0, MakeLParam(event.data1, event.data2)});
      PointerAfterResize(context, out);
      break;
    case SDL_WINDOWEVENT_EXPOSED: out.push_back({hwnd, WM_PAINT, 0, 0}); break;
    case SDL_WINDOWEVENT_LEAVE: out.push_back({hwnd, WM_MOUSELEAVE, 0, 0}); break;
    default: break;
  }
}

void TranslateKeyEvent(const SDL_KeyboardEvent& event, const SdlMessageContext& context,
                       std::vector<MSG>& out) {
  const UINT key = VirtualKeyFromSdl(event.keysym.sym);
  // A key with no virtual key produces nothing, not even a WM_CHAR.
  if (key == 0) return;
  const bool down = event.type == SDL_KEYDOWN;
  // Alt is taken from the event's own modifiers, not the context.
  const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
  // Alt combinations and F10 are system keys.
  const bool system = alt || key == VK_F10;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // The same data word goes on the key message and on any WM_CHAR that follows it.
  const LPARAM data = KeyDataWord(event.keysym.scancode, down, event.repeat != 0, alt);
  out.push_back({context.window, message, key, data});
  // Alt combinations get no WM_CHAR; auto-repeated key-downs do, one per repeat.
  if (down && !alt) {
    if (const WPARAM character = ControlCharacter(event.keysym.sym)) {
      out.push_back({context.window, WM_CHAR, character, data});
    }
  }
}

void TranslateText(const SDL_TextInputEvent& event, const SdlMessageContext& context, std::vector<MSG>& out) {
  // One WM_CHAR per character; wide characters here hold whole code points.
  for (const wchar_t character : Utf8ToWide(event.text)) {
    // lParam 1 is a repeat count of one.
    out.push_back({context.window, WM_CHAR, static_cast<WPARAM>(character), 1});
  }
}

}  // namespace

// SDL letter keycodes are lowercase ASCII and virtual keys uppercase, so 'a' becomes 'A'. Letters,
// digits, function keys, punctuation and keypad are tried in turn and the first nonzero answer
// wins.
UINT VirtualKeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<UINT>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<UINT>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
  if (const UINT oem = OemKey(key)) return oem;
  if (const UINT keypad = KeypadKey(key)) return keypad;
  switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_LSHIFT:
    // Left and right modifiers fold into one virtual key; the side survives only in the scan code
    // and extended bit.
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    default: return 0;
  }
}

LPARAM KeyDataWord(SDL_Scancode scancode, bool down, bool repeat, bool altHeld) {
  const ScanCode scan = PcScanCode(scancode);
  // Bits 0 to 15 hold a repeat count of 1 and bits 16 to 23 the scan code, which is always below
  // 0x100.
  std::uint32_t word = 1u | (scan.code << 16);
  if (scan.extended) word |= 1u << 24;
  if (altHeld) word |= 1u << 29;
  // The previous-state bit is set for auto-repeats and for every release.
  if (repeat || !down) word |= 1u << 30;
  // Releasing Delete: 0x00530001, with bit 24 for extended and bits 30 and 31 for a release, gives
  // 0xC1530001.
  if (!down) word |= 1u << 31;
  // Going through int32 makes a release word negative, so an LPARAM wider than 32 bits gets the
  // sign-extended value rather than a large positive one.
  return static_cast<LPARAM>(static_cast<std::int32_t>(word));
}

void TranslateSdlEvent(const SDL_Event& event, const SdlMessageContext& context, std::vector<MSG>& out) {
  const HWND hwnd = context.window;
  switch (event.type) {
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window, context, out); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKeyEvent(event.key, context, out); break;
    case SDL_TEXTINPUT: TranslateText(event.text, context, out); break;
    case SDL_MOUSEMOTION:
      // Motion takes its coordinates from the event but the button and key flags from the context.
      out.push_back({hwnd, WM_MOUSEMOVE, MouseKeyFlags(context), MakeLParam(event.motion.x, event.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Any button other than left, right and middle gives 0 and no message.
      if (const UINT message = ButtonMessage(event.button.button, down, event.button.clicks)) {
        out.push_back({hwnd, message, MouseKeyFlags(context), MakeLParam(event.button.x, event.button.y)});
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      int steps = event.wheel.y;
      // A flipped wheel is negated so both kinds of device give the same sign for the same motion.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      // An event with no vertical steps, such as a purely horizontal scroll, sends nothing.
      if (steps == 0) break;
      // The product is cut to 16 bits so a negative delta keeps its two's-complement form in the
      // high word of wParam and reads back as signed.
      const auto delta = static_cast<unsigned>(static_cast<std::uint16_t>(steps * WHEEL_DELTA));
      // The wheel message carries screen coordinates.
      out.push_back({hwnd, WM_MOUSEWHEEL, MakeWParam(static_cast<unsigned>(MouseKeyFlags(context)), delta),
                     MakeLParam(context.clientX + context.mouseX, context.clientY + context.mouseY)});
      break;
    }
    // Every other event type adds no message.
    default: break;
  }
}

}  // namespace tarn::platform
