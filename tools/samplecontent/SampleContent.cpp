// samplecontent: paints the sample game's pictures and synthesises its sounds into a game
// folder, so that the repository holds the recipe of every picture and sound, not the files.
//
//   samplecontent GAME_FOLDER
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Painter.h"

namespace {

using samplecontent::CCanvas;
using samplecontent::Mix;
using samplecontent::Rgba;

constexpr Rgba kNight{18, 24, 58, 255};
constexpr Rgba kDusk{92, 62, 120, 255};
constexpr Rgba kGold{240, 196, 84, 255};
constexpr Rgba kCream{250, 240, 214, 255};
constexpr Rgba kInk{40, 30, 24, 255};
constexpr Rgba kShadow{0, 0, 0, 90};
constexpr Rgba kStone{120, 110, 140, 255};
constexpr Rgba kWood{110, 72, 44, 255};
constexpr Rgba kDarkWood{70, 45, 28, 255};
constexpr Rgba kBrass{196, 150, 70, 255};
constexpr Rgba kParchment{230, 214, 170, 255};
// The spines of books on every shelf.
constexpr Rgba kSpines[5] = {Rgba{150, 40, 40, 255}, Rgba{40, 90, 140, 255}, Rgba{60, 120, 60, 255},
                             Rgba{180, 150, 60, 255}, Rgba{100, 60, 130, 255}};

std::string g_Folder;
bool g_Failed = false;

void Save(const CCanvas& canvas, const std::string& name) {
  const std::string path = g_Folder + "/" + name;
  if (!canvas.SavePng(path)) {
    std::fprintf(stderr, "samplecontent: cannot write %s\n", path.c_str());
    g_Failed = true;
  }
}

// A few fixed stars; the same sky on every build.
void Stars(CCanvas& canvas, int count, float height) {
  unsigned seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF; };
  for (int i = 0; i < count; ++i) {
    const float x = next() % canvas.Width(), y = next() % static_cast<unsigned>(height);
    const float size = 1.0f + next() % 3;
    canvas.FillStar(x, y, size * 1.8f, size * 0.6f, 4, Rgba{255, 250, 220, static_cast<std::uint8_t>(150 + next() % 100)});
  }
}

void Backdrop() {
  CCanvas canvas(1024, 768);
  canvas.VerticalGradient(0, 0, 1024, 768, kNight, kDusk);
  Stars(canvas, 90, 480);
  canvas.FillEllipse(820, 150, 70, 70, Rgba{250, 244, 210, 255});
  canvas.FillEllipse(848, 132, 62, 62, Mix(kNight, kDusk, 132.0f / 767.0f));
  canvas.FillEllipse(250, 900, 600, 330, Rgba{34, 52, 60, 255});
  canvas.FillEllipse(850, 930, 560, 330, Rgba{26, 40, 50, 255});
  Save(canvas, "pictures/backdrop.png");
}

void Splash() {
  CCanvas canvas(480, 240);
  canvas.FillRoundRect(0, 0, 480, 240, 36, Rgba{30, 36, 80, 255});
  canvas.FillRoundRect(8, 8, 464, 224, 30, Rgba{52, 60, 120, 255});
  canvas.FillStar(120, 120, 80, 34, 5, kGold);
  canvas.FillStar(120, 120, 50, 21, 5, Rgba{255, 230, 150, 255});
  // Three hills under the star: the studio's mark.
  canvas.FillEllipse(300, 190, 110, 60, Rgba{90, 150, 120, 255});
  canvas.FillEllipse(380, 200, 90, 45, Rgba{70, 120, 100, 255});
  canvas.FillEllipse(240, 205, 80, 40, Rgba{110, 170, 130, 255});
  canvas.FillEllipse(330, 80, 26, 26, kCream);
  Save(canvas, "pictures/splash.png");
}

void Controls() {
  CCanvas button(4 * 220, 52);
  const Rgba faces[4] = {Rgba{120, 70, 40, 255}, Rgba{160, 96, 50, 255}, Rgba{90, 50, 30, 255}, Rgba{100, 100, 100, 255}};
  for (int i = 0; i < 4; ++i) {
    const float x = i * 220.0f;
    button.FillRoundRect(x + 2, 4, 216, 46, 14, kShadow);
    button.FillRoundRect(x, 0, 216, 46, 14, i == 3 ? Rgba{150, 150, 150, 255} : kGold);
    button.FillRoundRect(x + 3, 3, 210, 40, 11, faces[i]);
  }
  Save(button, "pictures/button.png");

  CCanvas panel(120, 120);
  panel.FillRoundRect(0, 0, 120, 120, 24, Rgba{20, 16, 40, 230});
  panel.FillRoundRect(4, 4, 112, 112, 20, Rgba{62, 48, 96, 240});
  panel.FillRoundRect(10, 10, 100, 100, 14, Rgba{44, 34, 74, 240});
  Save(panel, "pictures/panel.png");

  CCanvas edit(300, 40);
  edit.FillRoundRect(0, 0, 300, 40, 8, kGold);
  edit.FillRoundRect(2, 2, 296, 36, 7, kCream);
  Save(edit, "pictures/edit.png");
  CCanvas caret(2, 26, kInk);
  Save(caret, "pictures/caret.png");

  CCanvas track(300, 12);
  track.FillRoundRect(0, 0, 300, 12, 6, Rgba{30, 24, 50, 255});
  track.FillRoundRect(2, 2, 296, 8, 4, Rgba{120, 100, 160, 255});
  Save(track, "pictures/slider.png");
  CCanvas thumb(22, 30);
  thumb.FillRoundRect(0, 0, 22, 30, 7, kGold);
  thumb.FillRoundRect(3, 3, 16, 24, 5, Rgba{200, 140, 60, 255});
  Save(thumb, "pictures/thumb.png");

  CCanvas box(28, 28);
  box.FillRoundRect(0, 0, 28, 28, 6, kGold);
  box.FillRoundRect(3, 3, 22, 22, 4, kCream);
  Save(box, "pictures/check_box.png");
  CCanvas tick(28, 28);
  tick.FillPolygon({5, 14, 9, 10, 13, 15, 22, 4, 25, 8, 13, 23}, Rgba{40, 120, 60, 255});
  Save(tick, "pictures/check_mark.png");

  CCanvas bar(600, 24);
  bar.FillRoundRect(0, 0, 600, 24, 12, kGold);
  bar.FillRoundRect(0, 2, 600, 8, 4, Rgba{255, 240, 180, 255});
  Save(bar, "pictures/progress.png");
  CCanvas frame(620, 44);
  frame.FillRoundRect(0, 0, 620, 44, 20, Rgba{20, 16, 40, 220});
  frame.FillRoundRect(6, 6, 608, 32, 15, Rgba{60, 50, 90, 255});
  Save(frame, "pictures/progress_frame.png");

  // The engine draws a pointer centred on the point that clicks: the arrow's tip is the
  // picture's centre, and the arrow fills the lower right quarter.
  CCanvas cursor(64, 64);
  const auto arrow = [&cursor](std::vector<float> xy, Rgba color) {
    for (float& coordinate : xy) coordinate += 31.0f;
    cursor.FillPolygon(xy, color);
  };
  arrow({1, 1, 1, 24, 7, 18, 12, 29, 16, 27, 11, 17, 19, 17}, Rgba{20, 20, 20, 255});
  arrow({3, 5, 3, 19, 7, 15, 12, 25, 13, 24, 9, 15, 14, 15}, Rgba{255, 250, 230, 255});
  Save(cursor, "pictures/cursor.png");

  // The pointer over a way out: a hand whose fingertip is the picture's centre.
  CCanvas hand(64, 64);
  const auto palm = [&hand](std::vector<float> xy, Rgba color) {
    for (float& coordinate : xy) coordinate += 30.0f;
    hand.FillPolygon(xy, color);
  };
  palm({0, 2, 6, 0, 8, 12, 16, 10, 24, 12, 30, 16, 30, 28, 24, 34, 8, 34, 0, 22, -4, 14, 2, 14}, Rgba{20, 20, 20, 255});
  palm({2, 3, 5, 2, 6, 15, 15, 13, 22, 15, 27, 18, 27, 27, 22, 31, 9, 31, 3, 21, 0, 16, 3, 16}, Rgba{255, 250, 230, 255});
  Save(hand, "pictures/hand.png");

  CCanvas spark(16, 16);
  for (int r = 8; r > 0; --r) spark.FillEllipse(8, 8, r, r, Rgba{255, 240, 180, static_cast<std::uint8_t>(40)});
  spark.FillStar(8, 8, 8, 1.5f, 4, Rgba{255, 250, 230, 255});
  Save(spark, "pictures/spark.png");
}

// The first scene: a study with a window, a desk and a shelf. The things to find are pictures
// of their own; what stands in front of them (a vase, a lamp, a chair, a plant) is the scene's
// front layer, drawn over them, so that they are partly behind it.
void Study() {
  CCanvas canvas(1024, 600);
  canvas.VerticalGradient(0, 0, 1024, 420, Rgba{110, 80, 70, 255}, Rgba{150, 110, 90, 255});
  for (int x = 0; x < 1024; x += 64) canvas.FillRect(x, 0, 3, 420, Rgba{90, 60, 50, 120});
  canvas.VerticalGradient(0, 420, 1024, 180, Rgba{90, 60, 40, 255}, Rgba{50, 32, 22, 255});
  for (int y = 440; y < 600; y += 34) canvas.FillRect(0, y, 1024, 2, Rgba{40, 26, 18, 140});
  // The window to the garden, lit by the moon: the way out of the study.
  canvas.FillRoundRect(600, 60, 300, 220, 10, Rgba{60, 40, 30, 255});
  canvas.VerticalGradient(614, 74, 272, 192, kNight, kDusk);
  canvas.FillEllipse(800, 130, 30, 30, Rgba{250, 244, 210, 255});
  canvas.FillRect(746, 74, 8, 192, Rgba{60, 40, 30, 255});
  canvas.FillRect(614, 166, 272, 8, Rgba{60, 40, 30, 255});
  canvas.FillRect(590, 276, 320, 12, Rgba{80, 54, 40, 255});
  // The shelves and their books.
  canvas.FillRect(80, 120, 360, 18, Rgba{70, 45, 30, 255});
  canvas.FillRect(80, 250, 360, 18, Rgba{70, 45, 30, 255});
  for (int i = 0; i < 9; ++i) canvas.FillRect(96 + i * 26.0f, 60 + (i % 3) * 6.0f, 22, 60 - (i % 3) * 6.0f, kSpines[i % 5]);
  for (int i = 0; i < 5; ++i) canvas.FillRect(96 + i * 24.0f, 200 + (i % 2) * 8.0f, 20, 50 - (i % 2) * 8.0f, kSpines[(i + 2) % 5]);
  canvas.FillRect(340, 232, 60, 18, kSpines[1]);
  canvas.FillRect(346, 216, 50, 16, kSpines[3]);
  // The desk.
  canvas.FillRoundRect(520, 380, 440, 40, 6, Rgba{100, 64, 40, 255});
  canvas.FillRect(540, 420, 24, 150, Rgba{80, 50, 32, 255});
  canvas.FillRect(916, 420, 24, 150, Rgba{80, 50, 32, 255});
  canvas.FillRect(840, 360, 70, 20, kSpines[4]);
  // A chest, closed: the key opens it.
  canvas.FillRoundRect(120, 420, 220, 130, 12, Rgba{120, 80, 40, 255});
  canvas.FillRect(120, 466, 220, 10, Rgba{70, 45, 25, 255});
  canvas.FillRoundRect(214, 480, 32, 36, 6, kBrass);
  canvas.FillEllipse(230, 494, 4, 4, kInk);
  canvas.FillRect(228, 496, 4, 10, kInk);
  Save(canvas, "pictures/study.png");

  CCanvas front(1024, 600);
  // A vase on the lower shelf.
  front.FillEllipse(292, 232, 20, 20, Rgba{70, 110, 120, 255});
  front.FillRect(284, 198, 16, 24, Rgba{70, 110, 120, 255});
  front.FillEllipse(292, 198, 11, 4, Rgba{50, 84, 92, 255});
  front.FillEllipse(286, 226, 5, 10, Rgba{120, 160, 170, 200});
  // A lamp on the desk.
  front.FillEllipse(620, 378, 22, 6, Rgba{60, 40, 24, 255});
  front.FillRect(616, 318, 8, 60, Rgba{60, 40, 24, 255});
  front.FillPolygon({588, 322, 652, 322, 636, 284, 604, 284}, Rgba{210, 170, 110, 255});
  // A chair at the desk.
  front.FillRoundRect(700, 300, 110, 130, 14, Rgba{92, 58, 36, 255});
  front.FillRoundRect(712, 312, 86, 106, 10, Rgba{130, 60, 50, 255});
  front.FillRect(700, 428, 110, 22, Rgba{92, 58, 36, 255});
  front.FillRect(704, 450, 14, 150, Rgba{80, 50, 32, 255});
  front.FillRect(792, 450, 14, 150, Rgba{80, 50, 32, 255});
  // A plant in a pot by the wall.
  for (int i = 0; i < 7; ++i) {
    const float a = -1.2f + i * 0.4f;
    front.FillEllipse(70 + std::sin(a) * 40, 470 - std::cos(a) * 46, 14, 26, Rgba{50, static_cast<std::uint8_t>(100 + i * 8), 60, 255});
  }
  front.FillPolygon({36, 500, 104, 500, 94, 590, 46, 590}, Rgba{150, 84, 54, 255});
  front.FillRect(32, 496, 76, 10, Rgba{120, 66, 42, 255});
  Save(front, "pictures/study_front.png");

  // The chest once open, and with the puzzle's stars lit inside.
  const auto openChest = [] {
    CCanvas open(240, 160);
    open.FillRoundRect(10, 30, 220, 130, 12, Rgba{120, 80, 40, 255});
    open.FillRoundRect(10, 0, 220, 40, 10, Rgba{90, 60, 30, 255});
    open.FillRect(24, 44, 192, 100, Rgba{40, 26, 14, 255});
    return open;
  };
  Save(openChest(), "pictures/chest_open.png");
  CCanvas lit = openChest();
  lit.FillEllipse(120, 94, 80, 44, Rgba{255, 220, 120, 70});
  lit.FillStar(120, 96, 40, 16, 5, kGold);
  lit.FillStar(70, 80, 12, 5, 5, kCream);
  lit.FillStar(172, 84, 14, 6, 5, kCream);
  Save(lit, "pictures/chest_stars.png");
}

// The second scene: a moonlit garden, with bushes in front.
void Garden() {
  CCanvas canvas(1024, 600);
  canvas.VerticalGradient(0, 0, 1024, 360, kNight, kDusk);
  Stars(canvas, 50, 300);
  canvas.FillEllipse(160, 90, 44, 44, Rgba{250, 244, 210, 255});
  canvas.VerticalGradient(0, 340, 1024, 260, Rgba{40, 80, 50, 255}, Rgba{20, 44, 30, 255});
  for (int i = 0; i < 6; ++i) {
    const float x = 80 + i * 170.0f;
    canvas.FillRect(x + 30, 250, 20, 110, Rgba{60, 40, 30, 255});
    canvas.FillEllipse(x + 40, 230, 70, 60, Rgba{30, static_cast<std::uint8_t>(70 + i * 6), 40, 255});
  }
  canvas.FillEllipse(620, 500, 140, 40, Rgba{60, 90, 140, 255});
  canvas.FillEllipse(620, 496, 120, 30, Rgba{90, 130, 180, 255});
  // The path back to the house.
  canvas.FillPolygon({430, 600, 594, 600, 560, 520, 464, 520}, Rgba{90, 80, 70, 255});
  Save(canvas, "pictures/garden.png");

  CCanvas front(1024, 600);
  for (int i = 0; i < 5; ++i) {
    const float x = 760 + i * 60.0f;
    front.FillEllipse(x, 470 - (i % 2) * 16, 48, 40, Rgba{24, static_cast<std::uint8_t>(56 + i * 6), 34, 255});
  }
  for (int i = 0; i < 4; ++i) front.FillEllipse(40 + i * 70.0f, 560, 56, 46, Rgba{22, static_cast<std::uint8_t>(50 + i * 6), 30, 255});
  Save(front, "pictures/garden_front.png");
}

// The things to find, each on its own transparent picture, small and in the colours around
// their place.
void Objects() {
  CCanvas key(36, 18);
  key.FillEllipse(8, 9, 7, 7, kBrass);
  key.FillEllipse(8, 9, 3, 3, Rgba{70, 45, 25, 255});
  key.FillRect(14, 7, 21, 4, kBrass);
  key.FillRect(29, 11, 3, 5, kBrass);
  key.FillRect(24, 11, 3, 4, kBrass);
  Save(key, "pictures/key.png");

  CCanvas apple(26, 28);
  apple.FillEllipse(13, 17, 11, 10, Rgba{150, 44, 40, 255});
  apple.FillEllipse(9, 13, 3, 4, Rgba{190, 100, 90, 200});
  apple.FillRect(12, 2, 2, 7, Rgba{90, 60, 30, 255});
  apple.FillEllipse(17, 5, 5, 2, Rgba{60, 110, 60, 255});
  Save(apple, "pictures/apple.png");

  CCanvas cup(30, 26);
  cup.FillRoundRect(2, 4, 20, 20, 5, Rgba{200, 170, 120, 255});
  cup.FillEllipse(23, 13, 6, 6, Rgba{200, 170, 120, 255});
  cup.FillRect(2, 9, 20, 3, Rgba{130, 60, 50, 255});
  Save(cup, "pictures/cup.png");

  CCanvas book(30, 20);
  book.FillRoundRect(0, 0, 30, 20, 2, kSpines[1]);
  book.FillRect(3, 16, 27, 3, kCream);
  book.FillRect(10, 6, 14, 3, kSpines[3]);
  Save(book, "pictures/book.png");

  CCanvas clock(26, 30);
  clock.FillRect(11, 0, 4, 5, kBrass);
  clock.FillEllipse(13, 17, 12, 12, kBrass);
  clock.FillEllipse(13, 17, 9, 9, Rgba{210, 190, 150, 255});
  clock.FillRect(12, 10, 2, 8, kInk);
  clock.FillRect(12, 16, 7, 2, kInk);
  Save(clock, "pictures/clock.png");

  CCanvas lantern(28, 42);
  lantern.FillRoundRect(9, 0, 10, 6, 2, Rgba{30, 40, 30, 255});
  lantern.FillRoundRect(2, 6, 24, 34, 6, Rgba{30, 40, 30, 255});
  lantern.FillRoundRect(6, 10, 16, 26, 4, Rgba{200, 170, 90, 255});
  lantern.FillEllipse(14, 24, 4, 7, Rgba{250, 230, 170, 255});
  Save(lantern, "pictures/lantern.png");

  // A star fallen among the others of the sky: only a little bigger.
  CCanvas star(22, 22);
  star.FillStar(11, 11, 10, 4, 5, Rgba{255, 250, 220, 230});
  Save(star, "pictures/star.png");

  CCanvas tile(96, 96);
  tile.FillRoundRect(2, 2, 92, 92, 14, Rgba{60, 50, 90, 255});
  tile.FillRoundRect(8, 8, 80, 80, 10, Rgba{90, 80, 140, 255});
  Save(tile, "pictures/tile_off.png");
  CCanvas lit(96, 96);
  lit.FillRoundRect(2, 2, 92, 92, 14, kGold);
  lit.FillRoundRect(8, 8, 80, 80, 10, Rgba{255, 220, 120, 255});
  lit.FillStar(48, 48, 26, 11, 5, Rgba{255, 250, 220, 255});
  Save(lit, "pictures/tile_on.png");
}

// The level screen's own pictures: the strip under the scene, the signs of a way out, the
// hint's glow and the pointer's marks.
void LevelScreen() {
  // The strip: the list of things on the left of the middle, three cells of the objects box on
  // its right.
  CCanvas strip(1024, 168);
  strip.VerticalGradient(0, 0, 1024, 168, Rgba{50, 36, 70, 255}, Rgba{24, 18, 36, 255});
  strip.FillRect(0, 0, 1024, 4, kGold);
  strip.FillRoundRect(236, 14, 340, 90, 12, Rgba{36, 26, 54, 255});
  strip.FillRoundRect(240, 18, 332, 82, 10, Rgba{230, 214, 170, 255});
  for (int i = 0; i < 3; ++i) strip.FillRoundRect(584 + i * 72.0f, 18, 66, 82, 12, Rgba{70, 56, 100, 255});
  strip.FillRoundRect(10, 72, 216, 12, 6, Rgba{20, 14, 30, 255});
  Save(strip, "pictures/box.png");

  CCanvas strike(8, 4, Rgba{120, 40, 30, 255});
  Save(strike, "pictures/strike.png");
  CCanvas charge(8, 8);
  charge.FillRoundRect(0, 0, 8, 8, 3, kGold);
  Save(charge, "pictures/charge.png");

  // An arrow pointing right; scene objects turn it to point where the way goes.
  CCanvas arrow(64, 44);
  arrow.FillPolygon({2, 14, 36, 14, 36, 2, 62, 22, 36, 42, 36, 30, 2, 30}, Rgba{30, 20, 10, 160});
  arrow.FillPolygon({6, 17, 39, 17, 39, 8, 56, 22, 39, 36, 39, 27, 6, 27}, Rgba{255, 230, 150, 230});
  Save(arrow, "pictures/arrow.png");

  // The hint's glow: a soft round light.
  CCanvas glow(96, 96);
  for (int r = 46; r > 0; r -= 2) glow.FillEllipse(48, 48, r, r, Rgba{255, 236, 160, 14});
  Save(glow, "pictures/glow.png");

  // A ring around the pointer's tip after a click on nothing.
  CCanvas miss(40, 40);
  const auto ring = [](float x, float y) {
    const float r = std::hypot(x - 20, y - 20);
    return r > 13 && r < 18;
  };
  miss.Fill(ring, Rgba{220, 60, 50, 230}, 0, 0, 40, 40);
  Save(miss, "pictures/miss.png");
}

// The second level: the tower. ---------------------------------------------------------------

// A bar of the given width from one point to another: a telescope tube, a tripod leg, a line
// of a star chart.
void Bar(CCanvas& canvas, float x0, float y0, float x1, float y1, float width, Rgba color) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  const float nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
  canvas.FillPolygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, color);
}


// The observatory at the top of the tower: a window to the sky, a star chart, a desk with a
// drawer, the door to the balcony and the telescope, which has lost its lens.
void Observatory() {
  CCanvas canvas(1024, 600);
  canvas.VerticalGradient(0, 0, 1024, 430, Rgba{58, 52, 92, 255}, Rgba{88, 72, 112, 255});
  for (int row = 0; row < 9; ++row) {
    const float y = 10 + row * 48.0f;
    canvas.FillRect(0, y, 1024, 3, Rgba{40, 34, 70, 150});
    for (float x = (row % 2) * 48.0f; x < 1024; x += 96) canvas.FillRect(x, y, 3, 48, Rgba{40, 34, 70, 150});
  }
  canvas.VerticalGradient(0, 430, 1024, 170, Rgba{80, 56, 40, 255}, Rgba{40, 28, 20, 255});
  for (int y = 450; y < 600; y += 30) canvas.FillRect(0, y, 1024, 2, Rgba{30, 20, 14, 160});

  // The window: an arch of night sky.
  canvas.FillEllipse(690, 180, 150, 142, Rgba{60, 44, 36, 255});
  canvas.FillRect(540, 180, 300, 130, Rgba{60, 44, 36, 255});
  canvas.FillEllipse(690, 180, 134, 126, kNight);
  canvas.FillRect(556, 180, 268, 126, kNight);
  const float stars[][2] = {{600, 120}, {640, 90}, {700, 70}, {760, 110}, {800, 160}, {620, 200}, {780, 240}, {660, 260}};
  for (const auto& star : stars) canvas.FillStar(star[0], star[1], 5, 1.6f, 4, Rgba{255, 250, 220, 220});
  canvas.FillEllipse(730, 150, 26, 26, Rgba{250, 244, 210, 255});
  canvas.FillEllipse(742, 142, 22, 22, kNight);
  canvas.FillRect(530, 306, 320, 16, kStone);

  // The star chart on the left wall.
  canvas.FillRect(76, 56, 258, 188, kDarkWood);
  canvas.FillRect(84, 64, 242, 172, kParchment);
  const float chart[][2] = {{120, 100}, {170, 130}, {220, 110}, {260, 160}, {300, 120}, {200, 200}};
  for (int i = 0; i + 1 < 6; ++i) Bar(canvas, chart[i][0], chart[i][1], chart[i + 1][0], chart[i + 1][1], 2, Rgba{120, 100, 150, 255});
  for (const auto& star : chart) canvas.FillStar(star[0], star[1], 9, 3.5f, 5, Rgba{60, 70, 140, 255});

  // The desk and its drawer.
  canvas.FillRect(60, 380, 340, 26, kWood);
  canvas.FillRect(76, 406, 22, 150, kDarkWood);
  canvas.FillRect(362, 406, 22, 150, kDarkWood);
  canvas.FillRoundRect(150, 408, 160, 50, 6, Rgba{96, 62, 38, 255});
  canvas.FillRoundRect(156, 414, 148, 38, 4, Rgba{120, 80, 48, 255});
  canvas.FillEllipse(230, 433, 8, 8, kGold);

  // The door to the balcony.
  canvas.FillEllipse(950, 250, 62, 62, Rgba{60, 44, 36, 255});
  canvas.FillRect(888, 250, 124, 320, Rgba{60, 44, 36, 255});
  canvas.FillEllipse(950, 254, 52, 52, kWood);
  canvas.FillRect(898, 254, 104, 316, kWood);
  for (float x = 922; x < 1000; x += 26) canvas.FillRect(x, 210, 3, 360, kDarkWood);
  canvas.FillEllipse(912, 420, 7, 7, kGold);

  // The telescope on its tripod; its open end, where the lens belongs, is dark.
  Bar(canvas, 620, 390, 540, 590, 12, kDarkWood);
  Bar(canvas, 620, 390, 700, 590, 12, kDarkWood);
  Bar(canvas, 620, 390, 626, 596, 12, kDarkWood);
  Bar(canvas, 500, 470, 740, 290, 30, kBrass);
  Bar(canvas, 500, 470, 560, 425, 22, Rgba{150, 110, 50, 255});
  for (float t : {0.3f, 0.6f}) Bar(canvas, 500 + 240 * t - 3, 470 - 180 * t - 4, 500 + 240 * t + 3, 470 - 180 * t + 4, 34, Rgba{130, 90, 40, 255});
  canvas.FillEllipse(740, 290, 21, 21, Rgba{130, 90, 40, 255});
  canvas.FillEllipse(740, 290, 15, 15, Rgba{24, 20, 30, 255});
  canvas.FillEllipse(620, 392, 14, 14, Rgba{60, 40, 24, 255});
  Save(canvas, "pictures/observatory.png");
}

// The balcony of the tower: the whole night sky over a stone railing.
void Balcony() {
  CCanvas canvas(1024, 600);
  canvas.VerticalGradient(0, 0, 1024, 600, kNight, kDusk);
  Stars(canvas, 120, 420);
  canvas.FillEllipse(760, 120, 56, 56, Rgba{250, 244, 210, 255});
  canvas.FillEllipse(745, 108, 10, 8, Rgba{230, 222, 190, 255});
  canvas.FillEllipse(776, 136, 14, 10, Rgba{230, 222, 190, 255});
  canvas.FillEllipse(200, 520, 420, 110, Rgba{34, 52, 60, 255});
  canvas.FillEllipse(820, 530, 380, 100, Rgba{26, 40, 50, 255});
  canvas.FillPolygon({0, 0, 430, 0, 370, 70, 0, 70}, Rgba{40, 30, 50, 255});
  canvas.FillRect(158, 70, 4, 34, kDarkWood);
  canvas.FillRect(0, 500, 1024, 100, Rgba{70, 64, 90, 255});
  for (float x = 12; x < 1024; x += 48) canvas.FillRoundRect(x, 436, 20, 62, 7, kStone);
  canvas.FillRect(0, 420, 1024, 18, Rgba{140, 130, 160, 255});
  canvas.FillRect(0, 494, 1024, 10, Rgba{140, 130, 160, 255});
  Save(canvas, "pictures/balcony.png");
}

// The drawer of the desk, seen close up in a window of its own.
void Drawer() {
  CCanvas canvas(480, 260);
  canvas.FillRect(0, 0, 480, 260, Rgba{96, 62, 38, 255});
  canvas.FillRect(18, 18, 444, 224, Rgba{44, 28, 18, 255});
  canvas.FillPolygon({40, 60, 190, 40, 210, 160, 60, 180}, kParchment);
  Bar(canvas, 70, 80, 180, 64, 2, Rgba{120, 100, 150, 255});
  Bar(canvas, 76, 110, 190, 96, 2, Rgba{120, 100, 150, 255});
  canvas.FillRoundRect(240, 180, 190, 40, 6, Rgba{40, 90, 150, 255});
  canvas.FillRect(240, 196, 190, 6, kGold);
  Save(canvas, "pictures/drawer.png");
}

// What stands in front of the tower's things: a pile of books and a globe in the observatory,
// a stool by the telescope; a pot and a hanging plant on the balcony; a cloth in the drawer.
void TowerFronts() {
  CCanvas observatory(1024, 600);
  for (int i = 0; i < 3; ++i) {
    observatory.FillRect(128 + i * 3.0f, 352 + i * 9.0f, 60 - i * 6.0f, 9, kSpines[(i + 1) % 5]);
  }
  observatory.FillRect(126, 377, 64, 4, kDarkWood);
  observatory.FillEllipse(604, 284, 18, 18, Rgba{60, 100, 140, 255});
  observatory.FillEllipse(598, 278, 8, 6, Rgba{80, 140, 90, 255});
  observatory.FillEllipse(612, 292, 6, 5, Rgba{80, 140, 90, 255});
  observatory.FillRect(600, 300, 8, 8, kBrass);
  observatory.FillEllipse(780, 514, 44, 12, kWood);
  observatory.FillRect(744, 518, 10, 82, kDarkWood);
  observatory.FillRect(806, 518, 10, 82, kDarkWood);
  Save(observatory, "pictures/observatory_front.png");

  CCanvas balcony(1024, 600);
  balcony.FillPolygon({770, 380, 846, 380, 836, 440, 780, 440}, Rgba{130, 80, 60, 255});
  balcony.FillRect(764, 374, 88, 10, Rgba{110, 66, 48, 255});
  for (int i = 0; i < 5; ++i) balcony.FillEllipse(780 + i * 16.0f, 362 - (i % 2) * 8.0f, 10, 16, Rgba{40, 80, 50, 255});
  for (int i = 0; i < 4; ++i) balcony.FillEllipse(176 + (i % 2) * 12.0f, 84 + i * 14.0f, 11, 7, Rgba{36, 70, 44, 255});
  Save(balcony, "pictures/balcony_front.png");

  CCanvas drawer(480, 260);
  drawer.FillPolygon({300, 70, 420, 84, 404, 150, 318, 136}, Rgba{150, 60, 60, 255});
  drawer.FillPolygon({300, 70, 420, 84, 416, 96, 302, 82}, Rgba{120, 44, 44, 255});
  Save(drawer, "pictures/drawer_front.png");
}

// The things of the tower, and the telescope's states.
void TowerObjects() {
  CCanvas candle(18, 36);
  candle.FillEllipse(9, 6, 5, 7, Rgba{255, 220, 120, 90});
  candle.FillEllipse(9, 7, 3, 5, Rgba{255, 200, 80, 255});
  candle.FillRoundRect(4, 12, 10, 24, 2, Rgba{210, 196, 160, 255});
  candle.FillRect(8, 10, 2, 3, kInk);
  Save(candle, "pictures/candle.png");

  CCanvas quill(44, 14);
  quill.FillPolygon({2, 10, 12, 4, 30, 1, 43, 2, 30, 8, 14, 11}, kParchment);
  quill.FillPolygon({14, 11, 30, 8, 43, 2, 32, 9}, Rgba{190, 170, 130, 255});
  Bar(quill, 0, 13, 40, 3, 1.5f, kInk);
  Save(quill, "pictures/quill.png");

  CCanvas hourglass(22, 32);
  hourglass.FillPolygon({4, 4, 18, 4, 12, 16, 18, 28, 4, 28, 10, 16}, Rgba{160, 150, 190, 160});
  hourglass.FillPolygon({7, 8, 15, 8, 11, 14}, kBrass);
  hourglass.FillPolygon({11, 20, 16, 28, 6, 28}, kBrass);
  hourglass.FillRoundRect(1, 0, 20, 4, 1, kStone);
  hourglass.FillRoundRect(1, 28, 20, 4, 1, kStone);
  Save(hourglass, "pictures/hourglass.png");

  CCanvas owl(36, 44);
  const Rgba feather{86, 78, 104, 255};
  owl.FillPolygon({5, 2, 12, 11, 5, 14}, feather);
  owl.FillPolygon({31, 2, 24, 11, 31, 14}, feather);
  owl.FillEllipse(18, 28, 15, 16, feather);
  owl.FillEllipse(18, 32, 9, 10, Rgba{120, 110, 140, 255});
  owl.FillEllipse(18, 14, 14, 10, feather);
  for (float x : {12.0f, 24.0f}) {
    owl.FillEllipse(x, 14, 5, 5, Rgba{200, 190, 140, 255});
    owl.FillEllipse(x, 14, 2.5f, 2.5f, kInk);
  }
  owl.FillPolygon({16, 18, 20, 18, 18, 22}, Rgba{180, 130, 60, 255});
  Save(owl, "pictures/owl.png");

  CCanvas bell(30, 32);
  const Rgba dullGold{150, 112, 56, 255};
  bell.FillEllipse(15, 10, 9, 9, dullGold);
  bell.FillPolygon({6, 10, 24, 10, 28, 26, 2, 26}, dullGold);
  bell.FillRoundRect(0, 24, 30, 5, 2, Rgba{120, 90, 44, 255});
  bell.FillEllipse(15, 29, 3, 3, kDarkWood);
  Save(bell, "pictures/bell.png");

  CCanvas lens(40, 40);
  lens.FillEllipse(20, 20, 19, 19, kBrass);
  lens.FillEllipse(20, 20, 14, 14, Rgba{150, 200, 240, 255});
  lens.FillEllipse(15, 15, 5, 3, Rgba{255, 255, 255, 200});
  Save(lens, "pictures/lens.png");

  // The telescope's open end once the lens is in.
  CCanvas lensed(48, 48);
  lensed.FillEllipse(24, 24, 21, 21, Rgba{130, 90, 40, 255});
  lensed.FillEllipse(24, 24, 15, 15, Rgba{150, 200, 240, 255});
  lensed.FillStar(19, 19, 10, 2.5f, 4, Rgba{255, 255, 255, 230});
  Save(lensed, "pictures/lensed.png");

  // The comet that the mended telescope finds.
  CCanvas comet(200, 80);
  for (int i = 0; i < 12; ++i) {
    const float t = i / 11.0f;
    comet.FillEllipse(20 + 150 * t, 60 - 36 * t, 6 + 12 * t, 4 + 8 * t,
                      Rgba{200, 230, 255, static_cast<std::uint8_t>(30 + 60 * t)});
  }
  comet.FillEllipse(172, 24, 14, 14, Rgba{255, 255, 240, 255});
  Save(comet, "pictures/comet.png");
}

// Sounds: sine tones with soft edges, 22,050 samples a second, 16-bit mono WAV.
constexpr int kRate = 22050;

void AddTone(std::vector<float>& samples, double start, double length, double frequency, double volume) {
  const std::size_t first = static_cast<std::size_t>(start * kRate);
  const std::size_t count = static_cast<std::size_t>(length * kRate);
  if (samples.size() < first + count) samples.resize(first + count, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / length);
    samples[first + i] += static_cast<float>(volume * envelope * std::sin(2.0 * M_PI * frequency * t));
  }
}

void SaveSound(const std::vector<float>& samples, const std::string& name) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const std::string path = g_Folder + "/" + name;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file || sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size())) !=
                   static_cast<sf_count_t>(samples.size())) {
    std::fprintf(stderr, "samplecontent: cannot write %s\n", path.c_str());
    g_Failed = true;
  }
  if (file) sf_close(file);
}

void Sounds() {
  std::vector<float> click;
  AddTone(click, 0.0, 0.06, 880.0, 0.4);
  SaveSound(click, "sounds/click.wav");
  std::vector<float> found;
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int i = 0; i < 4; ++i) AddTone(found, i * 0.07, 0.25, notes[i], 0.3);
  SaveSound(found, "sounds/found.wav");
  std::vector<float> wrong;
  AddTone(wrong, 0.0, 0.18, 196.0, 0.35);
  SaveSound(wrong, "sounds/wrong.wav");
  // Eight bars of a slow tune over a drone; it loops.
  std::vector<float> music;
  const double tune[] = {392.0, 440.0, 523.25, 440.0, 392.0, 329.63, 349.23, 392.0};
  for (int bar = 0; bar < 8; ++bar) {
    AddTone(music, bar * 0.75, 0.75, tune[bar], 0.18);
    AddTone(music, bar * 0.75, 0.75, 130.81, 0.08);
  }
  SaveSound(music, "sounds/music.wav");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: samplecontent <game folder>\n");
    return 2;
  }
  g_Folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(g_Folder + "/pictures", error);
  std::filesystem::create_directories(g_Folder + "/sounds", error);
  Backdrop();
  Splash();
  Controls();
  Study();
  Garden();
  Objects();
  LevelScreen();
  Observatory();
  Balcony();
  Drawer();
  TowerFronts();
  TowerObjects();
  Sounds();
  return g_Failed ? 1 : 0;
}
