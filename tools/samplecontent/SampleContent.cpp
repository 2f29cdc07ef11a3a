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

#include "Content.h"

namespace samplecontent {

namespace {

std::string g_Folder;
bool g_Failed = false;

}  // namespace

void Save(const CCanvas& canvas, const std::string& name) {
  const std::string path = g_Folder + "/" + name;
  if (!canvas.SavePng(path)) {
    std::fprintf(stderr, "samplecontent: cannot write %s\n", path.c_str());
    g_Failed = true;
  }
}

void SaveThing(const std::string& name, int w, int h, const std::function<void(CCanvas&)>& paint) {
  CCanvas canvas(w, h);
  paint(canvas);
  Save(canvas, "pictures/" + name + ".png");
}

void Stars(CCanvas& canvas, int count, float height) {
  unsigned seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF; };
  for (int i = 0; i < count; ++i) {
    const float x = next() % canvas.Width(), y = next() % static_cast<unsigned>(height);
    const float size = 1.0f + next() % 3;
    canvas.FillStar(x, y, size * 1.8f, size * 0.6f, 4, Rgba{255, 250, 220, static_cast<std::uint8_t>(150 + next() % 100)});
  }
}

void Bar(CCanvas& canvas, float x0, float y0, float x1, float y1, float width, Rgba color) {
  const float length = std::hypot(x1 - x0, y1 - y0);
  const float nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
  canvas.FillPolygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, color);
}

float CDice::Next(float low, float high) {
  m_Seed = m_Seed * 1103515245u + 12345u;
  return low + (high - low) * static_cast<float>((m_Seed >> 8) & 0xFFFF) / 65536.0f;
}

namespace {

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

  CCanvas panel(72, 72);  // no taller than the toast (84), so that it is always drawn as a box
  panel.FillRoundRect(0, 0, 72, 72, 24, Rgba{20, 16, 40, 230});
  panel.FillRoundRect(4, 4, 64, 64, 20, Rgba{62, 48, 96, 240});
  panel.FillRoundRect(10, 10, 52, 52, 14, Rgba{44, 34, 74, 240});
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

}  // namespace samplecontent

int main(int argc, char** argv) {
  using namespace samplecontent;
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
  StudyThings();
  LevelScreen();
  Observatory();
  Balcony();
  Drawer();
  TowerThings();
  Sounds();
  return g_Failed ? 1 : 0;
}
