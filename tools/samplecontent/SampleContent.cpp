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

  CCanvas spark(16, 16);
  for (int r = 8; r > 0; --r) spark.FillEllipse(8, 8, r, r, Rgba{255, 240, 180, static_cast<std::uint8_t>(40)});
  Save(spark, "pictures/spark.png");
}

// The first scene: a study with a window, a desk and a shelf.
void Study() {
  CCanvas canvas(1024, 600);
  canvas.VerticalGradient(0, 0, 1024, 420, Rgba{110, 80, 70, 255}, Rgba{150, 110, 90, 255});
  for (int x = 0; x < 1024; x += 64) canvas.FillRect(x, 0, 3, 420, Rgba{90, 60, 50, 120});
  canvas.VerticalGradient(0, 420, 1024, 180, Rgba{90, 60, 40, 255}, Rgba{50, 32, 22, 255});
  canvas.FillRoundRect(600, 60, 300, 220, 10, Rgba{60, 40, 30, 255});
  canvas.VerticalGradient(614, 74, 272, 192, kNight, kDusk);
  canvas.FillEllipse(800, 130, 30, 30, Rgba{250, 244, 210, 255});
  canvas.FillRect(746, 74, 8, 192, Rgba{60, 40, 30, 255});
  canvas.FillRect(614, 166, 272, 8, Rgba{60, 40, 30, 255});
  canvas.FillRect(80, 120, 360, 18, Rgba{70, 45, 30, 255});
  canvas.FillRect(80, 250, 360, 18, Rgba{70, 45, 30, 255});
  const Rgba spines[5] = {Rgba{150, 40, 40, 255}, Rgba{40, 90, 140, 255}, Rgba{60, 120, 60, 255},
                          Rgba{180, 150, 60, 255}, Rgba{100, 60, 130, 255}};
  for (int i = 0; i < 9; ++i) canvas.FillRect(96 + i * 26.0f, 60 + (i % 3) * 6.0f, 22, 60 - (i % 3) * 6.0f, spines[i % 5]);
  canvas.FillRoundRect(520, 380, 440, 40, 6, Rgba{100, 64, 40, 255});
  canvas.FillRect(540, 420, 24, 150, Rgba{80, 50, 32, 255});
  canvas.FillRect(916, 420, 24, 150, Rgba{80, 50, 32, 255});
  // A chest, closed: the key opens it.
  canvas.FillRoundRect(120, 420, 220, 130, 12, Rgba{120, 80, 40, 255});
  canvas.FillRect(120, 466, 220, 10, Rgba{70, 45, 25, 255});
  canvas.FillRoundRect(214, 480, 32, 36, 6, kGold);
  Save(canvas, "pictures/study.png");

  CCanvas open(240, 160);
  open.FillRoundRect(10, 30, 220, 130, 12, Rgba{120, 80, 40, 255});
  open.FillRoundRect(10, 0, 220, 40, 10, Rgba{90, 60, 30, 255});
  open.FillRect(24, 44, 192, 100, Rgba{40, 26, 14, 255});
  open.FillStar(120, 96, 40, 16, 5, kGold);
  Save(open, "pictures/chest_open.png");
}

// The second scene: a moonlit garden.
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
  Save(canvas, "pictures/garden.png");
}

// The things to find, each on its own transparent picture.
void Objects() {
  CCanvas key(64, 32);
  key.FillEllipse(12, 16, 11, 11, kGold);
  key.FillEllipse(12, 16, 5, 5, Rgba{0, 0, 0, 0});
  key.FillRect(20, 13, 40, 6, kGold);
  key.FillRect(50, 19, 5, 8, kGold);
  key.FillRect(42, 19, 4, 6, kGold);
  Save(key, "pictures/key.png");

  CCanvas apple(48, 52);
  apple.FillEllipse(24, 30, 21, 20, Rgba{200, 30, 40, 255});
  apple.FillEllipse(17, 24, 6, 8, Rgba{240, 120, 120, 200});
  apple.FillRect(23, 2, 3, 12, Rgba{90, 60, 30, 255});
  apple.FillEllipse(32, 8, 9, 4, Rgba{60, 150, 60, 255});
  Save(apple, "pictures/apple.png");

  CCanvas cup(56, 48);
  cup.FillRoundRect(4, 6, 36, 38, 8, Rgba{230, 230, 245, 255});
  cup.FillEllipse(42, 24, 11, 11, Rgba{230, 230, 245, 255});
  cup.FillEllipse(42, 24, 6, 6, Rgba{0, 0, 0, 0});
  cup.FillRect(4, 16, 36, 5, Rgba{60, 100, 200, 255});
  Save(cup, "pictures/cup.png");

  CCanvas book(60, 44);
  book.FillRoundRect(0, 0, 60, 44, 4, Rgba{40, 90, 150, 255});
  book.FillRect(6, 36, 54, 6, kCream);
  book.FillRect(22, 12, 28, 6, kGold);
  Save(book, "pictures/book.png");

  CCanvas clock(52, 52);
  clock.FillEllipse(26, 26, 25, 25, kGold);
  clock.FillEllipse(26, 26, 20, 20, kCream);
  clock.FillRect(25, 10, 3, 17, kInk);
  clock.FillRect(25, 25, 13, 3, kInk);
  Save(clock, "pictures/clock.png");

  CCanvas lantern(44, 64);
  lantern.FillRoundRect(14, 0, 16, 8, 3, kInk);
  lantern.FillRoundRect(4, 8, 36, 50, 8, kInk);
  lantern.FillRoundRect(9, 13, 26, 40, 6, Rgba{255, 210, 110, 255});
  lantern.FillEllipse(22, 36, 7, 11, Rgba{255, 250, 220, 255});
  Save(lantern, "pictures/lantern.png");

  CCanvas star(56, 56);
  star.FillStar(28, 28, 26, 11, 5, kGold);
  Save(star, "pictures/star.png");

  CCanvas strip(1024, 168);
  strip.VerticalGradient(0, 0, 1024, 168, Rgba{50, 36, 70, 255}, Rgba{24, 18, 36, 255});
  strip.FillRect(0, 0, 1024, 4, kGold);
  for (int i = 0; i < 6; ++i) strip.FillRoundRect(240 + i * 92.0f, 18, 84, 76, 12, Rgba{70, 56, 100, 255});
  Save(strip, "pictures/box.png");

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

// The second level: the tower. ---------------------------------------------------------------

// A bar of the given width from one point to another: a telescope tube, a tripod leg, a line
// of a star chart.
void Bar(CCanvas& canvas, float x0, float y0, float x1, float y1, float width, Rgba color) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  const float nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
  canvas.FillPolygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, color);
}

constexpr Rgba kStone{120, 110, 140, 255};
constexpr Rgba kWood{110, 72, 44, 255};
constexpr Rgba kDarkWood{70, 45, 28, 255};
constexpr Rgba kBrass{196, 150, 70, 255};
constexpr Rgba kParchment{230, 214, 170, 255};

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
  canvas.FillRect(148, 70, 4, 34, kDarkWood);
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

// The things of the tower, and the telescope's states.
void TowerObjects() {
  CCanvas candle(28, 56);
  candle.FillEllipse(14, 10, 9, 12, Rgba{255, 220, 120, 90});
  candle.FillEllipse(14, 11, 5, 9, Rgba{255, 200, 80, 255});
  candle.FillEllipse(14, 13, 2.5f, 5, Rgba{255, 250, 220, 255});
  candle.FillRoundRect(6, 20, 16, 34, 3, kCream);
  candle.FillRect(13, 18, 2, 4, kInk);
  Save(candle, "pictures/candle.png");

  CCanvas quill(64, 24);
  quill.FillPolygon({4, 16, 18, 6, 44, 2, 62, 4, 44, 12, 20, 18}, Rgba{245, 245, 250, 255});
  quill.FillPolygon({20, 18, 44, 12, 62, 4, 46, 14}, Rgba{200, 200, 215, 255});
  Bar(quill, 0, 22, 60, 5, 2, kInk);
  Save(quill, "pictures/quill.png");

  CCanvas hourglass(32, 48);
  hourglass.FillPolygon({6, 6, 26, 6, 17, 24, 26, 42, 6, 42, 15, 24}, Rgba{190, 220, 240, 150});
  hourglass.FillPolygon({10, 12, 22, 12, 16, 22}, kGold);
  hourglass.FillPolygon({16, 30, 24, 42, 8, 42}, kGold);
  hourglass.FillRoundRect(2, 0, 28, 6, 2, kWood);
  hourglass.FillRoundRect(2, 42, 28, 6, 2, kWood);
  Save(hourglass, "pictures/hourglass.png");

  CCanvas owl(52, 64);
  owl.FillPolygon({8, 4, 18, 16, 8, 20}, Rgba{110, 80, 50, 255});
  owl.FillPolygon({44, 4, 34, 16, 44, 20}, Rgba{110, 80, 50, 255});
  owl.FillEllipse(26, 40, 22, 24, Rgba{130, 96, 60, 255});
  owl.FillEllipse(26, 46, 14, 16, Rgba{200, 170, 120, 255});
  owl.FillEllipse(26, 20, 20, 15, Rgba{130, 96, 60, 255});
  for (float x : {18.0f, 34.0f}) {
    owl.FillEllipse(x, 20, 7, 7, kCream);
    owl.FillEllipse(x, 20, 3.5f, 3.5f, kInk);
  }
  owl.FillPolygon({23, 26, 29, 26, 26, 32}, Rgba{230, 160, 60, 255});
  Save(owl, "pictures/owl.png");

  CCanvas bell(48, 52);
  bell.FillEllipse(24, 16, 14, 14, kGold);
  bell.FillPolygon({10, 16, 38, 16, 44, 42, 4, 42}, kGold);
  bell.FillRoundRect(0, 38, 48, 8, 4, Rgba{210, 160, 60, 255});
  bell.FillEllipse(24, 47, 5, 5, kDarkWood);
  bell.FillRect(21, 0, 6, 4, kDarkWood);
  Save(bell, "pictures/bell.png");

  CCanvas lens(64, 64);
  lens.FillEllipse(32, 32, 30, 30, kBrass);
  lens.FillEllipse(32, 32, 23, 23, Rgba{150, 200, 240, 255});
  lens.FillEllipse(24, 24, 8, 5, Rgba{255, 255, 255, 200});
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
  Observatory();
  Balcony();
  Drawer();
  TowerObjects();
  Sounds();
  return g_Failed ? 1 : 0;
}
