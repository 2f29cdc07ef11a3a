/*
 * Checks TranslateSdlEvent, which turns one SDL event plus a snapshot of window and input state
 * into zero or more window messages appended to a vector. Context builds that snapshot: a fixed
 * handle, a 1024 x 768 client area at screen (100, 50), and the pointer at client (10, 20);
 * several expected values are derived from these numbers. Key and WindowEvent build events, and
 * Translate collects what one event yields. The cases cover key messages and their data words,
 * text input, mouse motion, buttons and wheel, window events, and the extra pointer move after a
 * resize or move.
 */
#include "platform/window/SdlMessages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarn::platform {
namespace {

// Messages are only compared with this handle, so any non-null value serves.
HWND TestWindow() { return reinterpret_cast<HWND>(std::uintptr_t{0x1000}); }

SdlMessageContext Context() {
  SdlMessageContext context;
  context.window = TestWindow();
  context.clientWidth = 1024;
  context.clientHeight = 768;
  context.clientX = 100;
  context.clientY = 50;
  context.mouseX = 10;
  context.mouseY = 20;
  return context;
}

// Value-initialising the event leaves every field not set here at zero.
SDL_Event Key(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = 0, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat;
  return event;
}

SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = kind;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

// The default context is built again on each call, so one test's changes to a copy do not carry
// over.
std::vector<MSG> Translate(const SDL_Event& event, const SdlMessageContext& context = Context()) {
  std::vector<MSG> out;
  TranslateSdlEvent(event, context, out);
  return out;
}

// data is the key message's lParam, compared as 32 bits.
struct KeyCase {
  const char* name;
  SDL_Event event;
  UINT message;
  WPARAM key;
  std::uint32_t data;
};

// Data word layout: repeat count 1 in bits 0-15, scan code in bits 16-23, bit 24 for extended
// keys, bit 29 with Alt held, bit 30 when the key was down, bit 31 on release. Worked: letter up
// 0xC01E0001 is count 1, scan 0x1E, bits 30 and 31; Alt release 0xE02D0001 adds bit 29. F10 is a
// system key without Alt; right Control becomes VK_CONTROL with the extended bit.
TEST(SdlMessagesTest, KeysBecomeKeyMessagesWithTheirDataWord) {
  const KeyCase cases[] = {
      {"letter down", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), WM_KEYDOWN, 'A', 0x001E0001u},
      {"letter repeat", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0, 1), WM_KEYDOWN, 'A', 0x401E0001u},
      {"letter up", Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), WM_KEYUP, 'A', 0xC01E0001u},
      {"extended arrow", Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT), WM_KEYDOWN, VK_LEFT, 0x014B0001u},
      {"F10 is a system key", Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), WM_SYSKEYDOWN, VK_F10, 0x00440001u},
      {"Alt combination", Key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), WM_SYSKEYDOWN, 'X', 0x202D0001u},
      {"Alt release", Key(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), WM_SYSKEYUP, 'X', 0xE02D0001u},
      {"right control", Key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL), WM_KEYDOWN, VK_CONTROL, 0x011D0001u},
      {"digit", Key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7), WM_KEYDOWN, '7', 0x00080001u},
      {"keypad digit", Key(SDL_KEYDOWN, SDLK_KP_3, SDL_SCANCODE_KP_3), WM_KEYDOWN, VK_NUMPAD0 + 3, 0x00510001u},
      {"punctuation", Key(SDL_KEYDOWN, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON), WM_KEYDOWN, VK_OEM_1, 0x00270001u},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = Translate(c.event);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].hwnd, TestWindow());
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(out[0].wParam, c.key);
    // LPARAM can be wider than 32 bits, so it is cut to the table's 32-bit words.
    EXPECT_EQ(static_cast<std::uint32_t>(out[0].lParam), c.data);
  }
}

TEST(SdlMessagesTest, EditingKeysAlsoGiveTheirCharacterAndUnknownKeysNothing) {
  // Return, Backspace, Escape and Tab give their key message and then WM_CHAR with their control
  // code.
  for (const auto& [key, scancode, character] :
       {std::tuple{SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D}, std::tuple{SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
        std::tuple{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B}, std::tuple{SDLK_TAB, SDL_SCANCODE_TAB, 0x09}}) {
    const auto out = Translate(Key(SDL_KEYDOWN, key, scancode));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].message, WM_CHAR);
    EXPECT_EQ(out[1].wParam, static_cast<WPARAM>(character));
  }
  // A release gives only the key-up message, no character.
  EXPECT_EQ(Translate(Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN)).size(), 1u);
  // A key with no mapping gives no message at all.
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_MUTE, SDL_SCANCODE_MUTE)).empty());
}

TEST(SdlMessagesTest, TextInputGivesOneCharacterMessagePerCodePoint) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strcpy(event.text.text, "a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, an emoji beyond 16 bits
  const auto out = Translate(event);
  // Seven UTF-8 bytes make three code points, each sent whole: 0x1F600 is one message, not two
  // 16-bit halves.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].wParam, WPARAM{'a'});
  EXPECT_EQ(out[1].wParam, WPARAM{0xE9});
  EXPECT_EQ(out[2].wParam, WPARAM{0x1F600});
  for (const MSG& m : out) EXPECT_EQ(m.message, WM_CHAR);
}

TEST(SdlMessagesTest, MouseMessagesPackPositionButtonsAndModifiers) {
  SdlMessageContext context = Context();
  // Buttons and modifiers come from the context, not the event.
  context.buttons = SDL_BUTTON_LMASK;
  context.modifiers = KMOD_LSHIFT;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = -3;
  motion.motion.y = 700;
  auto out = Translate(motion, context);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(out[0].wParam, MK_LBUTTON | MK_SHIFT);
  // The low word is read as signed, so a position 3 pixels left of the client area keeps its sign.
  EXPECT_EQ(GetXLParam(out[0].lParam), -3);
  EXPECT_EQ(GetYLParam(out[0].lParam), 700);

  const struct {
    Uint32 type;
    Uint8 button;
    Uint8 clicks;
    UINT message;
  } buttons[] = {{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN},
                 {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK},
                 {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, WM_LBUTTONDOWN},
                 {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, WM_LBUTTONUP},
                 {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, WM_RBUTTONDOWN},
                 {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONUP}};
  // Two clicks make a double click, while one or three make a plain down; a release with two
  // clicks stays WM_LBUTTONUP.
  for (const auto& b : buttons) {
    SDL_Event event{};
    event.type = b.type;
    event.button.button = b.button;
    event.button.clicks = b.clicks;
    event.button.x = 5;
    event.button.y = 6;
    out = Translate(event, context);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, b.message);
    // Button positions are the event's client coordinates, not the context's pointer.
    EXPECT_EQ(out[0].lParam, MakeLParam(5, 6));
  }

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  out = Translate(wheel, context);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
  // Worked: a wheel y of -2 gives -2 * 120 = -240 in the high word, 120 being one notch; the low
  // word carries the same key flags as motion.
  EXPECT_EQ(static_cast<std::int16_t>(HiWord(out[0].wParam)), -240);
  EXPECT_EQ(LoWord(out[0].wParam), MK_LBUTTON | MK_SHIFT);
  // Screen coordinates: the client origin plus the pointer position.
  EXPECT_EQ(out[0].lParam, MakeLParam(110, 70));
}

TEST(SdlMessagesTest, WindowEventsBecomeWindowMessages) {
  const struct {
    Uint8 event;
    int data1;
    int data2;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {SDL_WINDOWEVENT_CLOSE, 0, 0, WM_CLOSE, 0, 0},
      {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, WM_ACTIVATEAPP, 1, 0},
      {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, WM_ACTIVATEAPP, 0, 0},
      {SDL_WINDOWEVENT_MINIMIZED, 0, 0, WM_SIZE, SIZE_MINIMIZED, 0},
      {SDL_WINDOWEVENT_RESTORED, 0, 0, WM_SIZE, SIZE_RESTORED, MakeLParam(1024, 768)},
      {SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600, WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600)},
      {SDL_WINDOWEVENT_MOVED, 40, -20, WM_MOVE, 0, MakeLParam(40, -20)},
      {SDL_WINDOWEVENT_EXPOSED, 0, 0, WM_PAINT, 0, 0},
      {SDL_WINDOWEVENT_LEAVE, 0, 0, WM_MOUSELEAVE, 0, 0},
  };
  for (const auto& c : cases) {
    const auto out = Translate(WindowEvent(c.event, c.data1, c.data2));
    ASSERT_EQ(out.size(), 1u) << int(c.event);
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(out[0].wParam, c.wParam);
    EXPECT_EQ(out[0].lParam, c.lParam);
  }
  // Closing the last window also posts a quit event: one close request is one WM_CLOSE.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(Translate(quit).empty());
}

TEST(SdlMessagesTest, AWindowResizedUnderThePointerHearsThatThePointerMoved) {
  SdlMessageContext context = Context();
  // The extra pointer move depends on pointerOverClient; buttons are set to check that it carries
  // the held buttons.
  context.pointerOverClient = true;
  context.buttons = SDL_BUTTON_LMASK;
  const SDL_Event resized = WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1100, 500);
  const auto out = Translate(resized, context);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].message, WM_SIZE);
  EXPECT_EQ(out[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(out[1].wParam, MK_LBUTTON);
  // The extra move repeats the context's pointer position (10, 20) in client coordinates, with the
  // held left button.
  EXPECT_EQ(out[1].lParam, MakeLParam(10, 20));
  // Without the pointer over it, the window hears only of its new size.
  context.pointerOverClient = false;
  // With pointerOverClient false, the resize yields only WM_SIZE.
  EXPECT_EQ(Translate(resized, context).size(), 1u);
  // A window that only moved hears it too: a window manager may tell the new place of a window
  // after its new size.
  context.pointerOverClient = true;
  const auto afterMove = Translate(WindowEvent(SDL_WINDOWEVENT_MOVED, 129, 160), context);
  ASSERT_EQ(afterMove.size(), 2u);
  EXPECT_EQ(afterMove[0].message, WM_MOVE);
  EXPECT_EQ(afterMove[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(afterMove[1].lParam, MakeLParam(10, 20));
}

}  // namespace
}  // namespace tarn::platform
