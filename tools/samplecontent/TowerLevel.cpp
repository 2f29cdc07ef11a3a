// The second level: the observatory at the top of the tower, the balcony outside its door, the
// drawer of its desk seen close up, the telescope's states and the things hidden in them.
#include <cmath>

#include "Content.h"

namespace samplecontent {

namespace {

// Mortar colour, with alpha 150 so the lines blend into the wall gradient beneath them instead of
// covering it.
constexpr Rgba kBrick{40, 34, 70, 150};
// Houses, roofs and chimneys share this one colour, so the town reads as a single silhouette
// against the sky.
constexpr Rgba kRoofs{50, 48, 72, 255};
// Every part of the cat uses this colour, so the head, ears, body and tail merge into one shape.
constexpr Rgba kCatFur{66, 62, 90, 255};

// The observatory's wall, window and floor with its rug.
void ObservatoryRoom(CCanvas& canvas) {
  // The wall ends at y 430, where the floor gradient begins.
  canvas.VerticalGradient(0, 0, 1024, 430, Rgba{58, 52, 92, 255}, Rgba{88, 72, 112, 255});
  // Nine courses at y = 10 + row * 48 (10, 58, …, 394). The last course's joints reach 442, and
  // the floor drawn afterwards covers that overhang.
  for (int row = 0; row < 9; ++row) {
    const float y = 10 + row * 48.0f;
    canvas.FillRect(0, y, 1024, 3, kBrick);
    // Odd rows start at 48 and even rows at 0, with a step of 96, so joints alternate between
    // courses: row 0 at 0, 96, …; row 1 at 48, 144, ….
    for (float x = (row % 2) * 48.0f; x < 1024; x += 96) canvas.FillRect(x, y, 3, 48, kBrick);
  }
  // Drawn after the bricks, so it hides the brick joints that run below 430.
  canvas.VerticalGradient(0, 430, 1024, 170, Rgba{80, 56, 40, 255}, Rgba{40, 28, 20, 255});
  // Board seams at y 450, 480, 510, 540 and 570.
  for (int y = 450; y < 600; y += 30) canvas.FillRect(0, y, 1024, 2, Rgba{30, 20, 14, 160});
  // A rug of deep red with a border of small stars: the magnet lies on it.
  canvas.FillEllipse(620, 532, 250, 58, Rgba{90, 30, 40, 255});
  // Each ellipse is smaller than the one before and drawn over it, which leaves visible rings.
  // Reversing the order would let the large ellipse hide the small ones.
  canvas.FillEllipse(620, 532, 234, 50, Rgba{150, 50, 56, 255});
  canvas.FillEllipse(620, 532, 200, 38, Rgba{120, 36, 46, 255});
  // 36 × 0.1745 ≈ 6.28, so the stars go once around the rug. Their radii of 217 by 44 put them on
  // the band between the 200 by 38 ellipse and the 234 by 50 ellipse.
  for (int i = 0; i < 36; ++i) {
    const float a = i * 0.1745f;
    canvas.FillStar(620 + 217 * std::cos(a), 532 + 44 * std::sin(a), 4, 1.6f, 4, Rgba{230, 190, 90, 230});
  }
  // 14 × 0.4488 ≈ 6.28, so there is one full turn. Each triangle's base runs from angle a to a+0.2
  // at radii 120 by 22, and its tip sits at a+0.1 at radii 150 by 28, forming a petal that points
  // outwards.
  for (int i = 0; i < 14; ++i) {
    const float a = i * 0.4488f;
    canvas.FillPolygon({620 + 120 * std::cos(a), 532 + 22 * std::sin(a), 620 + 150 * std::cos(a + 0.1f),
                        532 + 28 * std::sin(a + 0.1f), 620 + 120 * std::cos(a + 0.2f), 532 + 22 * std::sin(a + 0.2f)},
                       Rgba{190, 70, 70, 255});
  }
  // The window: an arch of night sky.
  canvas.FillEllipse(690, 180, 150, 142, Rgba{60, 44, 36, 255});
  // The ellipse gives the arch's rounded top and the rectangle its straight sides. Both span x
  // 540..840, which is the centre 690 ± 150.
  canvas.FillRect(540, 180, 300, 130, Rgba{60, 44, 36, 255});
  // The sky is inset 16 px from the frame on every side (radius 134 against 150, x 556..824
  // against 540..840), leaving a 16 px frame. Its bottom edge at 306 meets the sill.
  canvas.FillEllipse(690, 180, 134, 126, kNight);
  canvas.FillRect(556, 180, 268, 126, kNight);
  // The star positions are fixed rather than drawn from dice, so this picture comes out identical
  // on every run.
  const float stars[][2] = {{600, 120}, {640, 90}, {700, 70}, {760, 110}, {800, 160}, {620, 200}, {780, 240}, {660, 260}};
  for (const auto& star : stars) canvas.FillStar(star[0], star[1], 5, 1.6f, 4, Rgba{255, 250, 220, 220});
  // Crescent moon: a night-coloured disc placed 12 right and 8 up covers part of the light disc.
  // It only works if it is drawn second.
  canvas.FillEllipse(730, 150, 26, 26, Rgba{250, 244, 210, 255});
  canvas.FillEllipse(742, 142, 22, 22, kNight);
  // The sill spans y 306..322, which covers the lower edge of the frame at 310.
  canvas.FillRect(530, 306, 320, 16, kStone);
  // Jars and a sand glass on the sill: the crystal stands among them.
  for (const auto& jar : {std::pair{760.0f, Rgba{150, 170, 200, 200}}, {824.0f, Rgba{200, 160, 200, 200}}}) {
    // Each jar is 16 wide, centred on its x, and spans 284..306, so it stands on the sill top at
    // 306.
    canvas.FillRoundRect(jar.first - 8, 284, 16, 22, 4, jar.second);
    // The lid occupies the 4 px just above the jar's top edge at 284.
    canvas.FillRect(jar.first - 6, 280, 12, 4, kDarkWood);
  }
}

// The star chart on the left wall, the shelf beside the window and the planets hanging over it.
void ObservatoryWall(CCanvas& canvas) {
  canvas.FillRect(76, 56, 258, 188, kDarkWood);
  // The parchment is inset 8 px inside the dark-wood frame.
  canvas.FillRect(84, 64, 242, 172, kParchment);
  const float chart[][2] = {{120, 100}, {170, 130}, {220, 110}, {260, 160}, {300, 120}, {200, 200}};
  // Joins consecutive points with five segments. The literal 6 must match the length of chart.
  for (int i = 0; i + 1 < 6; ++i) Bar(canvas, chart[i][0], chart[i][1], chart[i + 1][0], chart[i + 1][1], 2, Rgba{120, 100, 150, 255});
  // Drawn after the lines, so each star covers the ends of the segments that meet it.
  for (const auto& star : chart) canvas.FillStar(star[0], star[1], 9, 3.5f, 5, Rgba{60, 70, 140, 255});
  for (const auto& smudge : {std::pair{250.0f, 92.0f}, {140.0f, 170.0f}, {290.0f, 200.0f}, {212.0f, 148.0f}}) {
    canvas.FillEllipse(smudge.first, smudge.second, 9, 5, Rgba{150, 140, 130, 120});
  }
  // The shelf board spans y 200..212. The two triangles below it are its brackets.
  canvas.FillRect(360, 200, 170, 12, kWood);
  canvas.FillPolygon({366, 212, 380, 212, 370, 232}, kDarkWood);
  canvas.FillPolygon({510, 212, 524, 212, 520, 232}, kDarkWood);
  canvas.FillRoundRect(372, 172, 22, 28, 5, Rgba{120, 160, 140, 220});
  canvas.FillRect(374, 168, 18, 5, kDarkWood);
  // The books' bottoms land at 180+20, 176+24 and 184+16, all equal to 200, so they stand on the
  // shelf top.
  canvas.FillRect(432, 180, 14, 20, kSpines[0]);
  canvas.FillRect(446, 176, 12, 24, kSpines[1]);
  canvas.FillRect(458, 184, 14, 16, kSpines[3]);
  canvas.FillEllipse(528, 190, 8, 10, Rgba{170, 150, 100, 255});
  for (const auto& planet : {std::tuple{390.0f, 96.0f, 12.0f, Rgba{200, 120, 80, 255}},
                             {440.0f, 126.0f, 8.0f, Rgba{120, 150, 200, 255}},
                             {486.0f, 84.0f, 16.0f, Rgba{220, 190, 110, 255}}}) {
    const auto& [x, y, r, color] = planet;
    // Each planet hangs from y 0 by a 1 px string that ends at its top edge. For the first planet
    // that is 96 − 12 = 84 px long.
    canvas.FillRect(x - 0.5f, 0, 1, y - r, Rgba{200, 200, 210, 160});
    canvas.FillEllipse(x, y, r, r, color);
  }
  // A flat ellipse across the third planet (486, 84). Its half-width of 26 exceeds the planet's
  // radius of 16, so it forms a ring.
  canvas.FillEllipse(486, 84, 26, 4, Rgba{230, 210, 150, 200});
  // The moon's phases in small frames under the chart, and a sconce with its candle.
  for (int i = 0; i < 6; ++i) {
    const float x = 100 + i * 40.0f;
    // The shadow disc moves from x−22 (i=0) to x+22 (i=5) in steps of 8.8. At ±22 it only touches
    // the moon's radius of 11, so the full disc is lit. At i=2 it sits 4.4 left of centre, which
    // leaves a thin crescent on the right.
    const float shadow = x - 22 + i * 8.8f;
    canvas.FillRoundRect(x - 16, 266, 32, 32, 4, kDarkWood);
    canvas.FillEllipse(x, 282, 11, 11, kNight);
    // A pixel is lit when it is inside the moon disc and outside the shadow disc. The box x−11,
    // 271, 22×22 bounds the test to the disc. Unlit parts show the night disc drawn just before.
    canvas.Fill([x, shadow](float px, float py) {
      return std::hypot(px - x, py - 282) < 11 && std::hypot(px - shadow, py - 282) >= 11;
    }, Rgba{230, 224, 200, 255}, x - 11, 271, 22, 22);
  }
  // The sconce's cup and plate come first. The candle (262..280) and its flame at 258 sit above
  // them.
  canvas.FillRoundRect(58, 280, 12, 20, 3, kBrass);
  canvas.FillRect(56, 298, 16, 4, kBrass);
  canvas.FillRoundRect(60, 262, 8, 18, 2, kCream);
  canvas.FillEllipse(64, 258, 3, 5, Rgba{255, 210, 110, 255});
}

// The desk with its drawer, the door to the balcony and the telescope, which has lost its lens.
void ObservatoryFurniture(CCanvas& canvas) {
  // The desktop spans y 380..406. The legs run from its underside at 406 to 556.
  canvas.FillRect(60, 380, 340, 26, kWood);
  canvas.FillRect(76, 406, 22, 150, kDarkWood);
  canvas.FillRect(362, 406, 22, 150, kDarkWood);
  canvas.FillRoundRect(150, 408, 160, 50, 6, Rgba{96, 62, 38, 255});
  canvas.FillRoundRect(156, 414, 148, 38, 4, Rgba{120, 80, 48, 255});
  // The knob sits at the panel's centre: 156 + 148/2 = 230 and 414 + 38/2 = 433.
  canvas.FillEllipse(230, 433, 8, 8, kGold);
  // The papers and the book have their bottoms at 380, so they rest on the desktop.
  canvas.FillPolygon({200, 380, 236, 372, 240, 380}, kParchment);
  canvas.FillRect(280, 374, 36, 6, kParchment);
  canvas.FillRect(66, 370, 40, 10, kSpines[2]);

  // The door's frame is built like the window's: an ellipse plus a rectangle. The wood drawn next
  // is inset 10 px at the sides.
  canvas.FillEllipse(950, 250, 62, 62, Rgba{60, 44, 36, 255});
  canvas.FillRect(888, 250, 124, 320, Rgba{60, 44, 36, 255});
  canvas.FillEllipse(950, 254, 52, 52, kWood);
  canvas.FillRect(898, 254, 104, 316, kWood);
  // Plank lines at x 922, 948 and 974.
  for (float x = 922; x < 1000; x += 26) canvas.FillRect(x, 210, 3, 360, kDarkWood);
  canvas.FillEllipse(912, 420, 7, 7, kGold);

  // Three tripod legs leave the shared head at (620, 390). They are drawn before the tube, so the
  // tube covers their tops.
  Bar(canvas, 620, 390, 540, 590, 12, kDarkWood);
  Bar(canvas, 620, 390, 700, 590, 12, kDarkWood);
  Bar(canvas, 620, 390, 626, 596, 12, kDarkWood);
  Bar(canvas, 500, 470, 740, 290, 30, kBrass);
  // The eyepiece segment moves (60, −45), the same 4:3 slope as the tube, so it lies along the
  // tube.
  Bar(canvas, 500, 470, 560, 425, 22, Rgba{150, 110, 50, 255});
  // Band centres at fractions 0.3 and 0.6 along the tube, e.g. t=0.3 gives (572, 416). Each short
  // segment runs (6, 8), and (6, 8)·(240, −180) = 0, so it lies across the tube.
  for (float t : {0.3f, 0.6f}) Bar(canvas, 500 + 240 * t - 3, 470 - 180 * t - 4, 500 + 240 * t + 3, 470 - 180 * t + 4, 34, Rgba{130, 90, 40, 255});
  // The open end at the tube's tip: a ring with a dark hole and no glass. pictures/lensed.png
  // draws the same end with glass, using the same radius of 21 and the same ring colour.
  canvas.FillEllipse(740, 290, 21, 21, Rgba{130, 90, 40, 255});
  canvas.FillEllipse(740, 290, 15, 15, Rgba{24, 20, 30, 255});
  canvas.FillEllipse(620, 392, 14, 14, Rgba{60, 40, 24, 255});
  // A trunk of maps by the door, a stack of books under the desk.
  canvas.FillRoundRect(846, 520, 44, 70, 6, Rgba{90, 60, 40, 255});
  // Rolled maps stick out of the trunk, with their tops alternating between 506 and 512.
  for (int i = 0; i < 4; ++i) canvas.FillRoundRect(850 + i * 9.0f, 506 + (i % 2) * 6.0f, 8, 24, 3, kParchment);
  // The book stack narrows by 8 and shifts 4 right for each book going up: widths 56, 48, 40, 32
  // at y 578, 568, 558, 548.
  for (int i = 0; i < 4; ++i) canvas.FillRect(180 + i * 4.0f, 578 - i * 10.0f, 56 - i * 8.0f, 10, kSpines[i % 5]);
  // Papers dropped on the floor.
  for (const auto& sheet : {std::pair{300.0f, 560.0f}, {842.0f, 580.0f}, {404.0f, 584.0f}}) {
    // Each sheet is a slightly skewed quadrilateral around its centre point.
    canvas.FillPolygon({sheet.first - 18, sheet.second - 6, sheet.first + 16, sheet.second - 10, sheet.first + 18,
                        sheet.second + 6, sheet.first - 16, sheet.second + 8},
                       kParchment);
  }
}

// What stands in front of the observatory's things: books and a globe, a stool, a jar on the
// shelf, a plant on the sill and a basket by the desk.
void ObservatoryFront() {
  // A second canvas of the room's size, so its coordinates line up with pictures/observatory.png.
  // It is saved as its own picture.
  CCanvas front(1024, 600);
  // The three books reach 370..379 and the board under them spans 377..381. Both end at the
  // desktop's top edge of 380.
  for (int i = 0; i < 3; ++i) front.FillRect(128 + i * 3.0f, 352 + i * 9.0f, 60 - i * 6.0f, 9, kSpines[(i + 1) % 5]);
  front.FillRect(126, 377, 64, 4, kDarkWood);
  front.FillEllipse(604, 284, 18, 18, Rgba{60, 100, 140, 255});
  front.FillEllipse(598, 278, 8, 6, Rgba{80, 140, 90, 255});
  front.FillEllipse(612, 292, 6, 5, Rgba{80, 140, 90, 255});
  front.FillRect(600, 300, 8, 8, kBrass);
  front.FillEllipse(780, 514, 44, 12, kWood);
  front.FillRect(744, 518, 10, 82, kDarkWood);
  front.FillRect(806, 518, 10, 82, kDarkWood);
  // The jar spans 170..200, so it stands on the shelf top at 200.
  front.FillRoundRect(420, 170, 18, 30, 4, Rgba{170, 120, 150, 230});
  front.FillRect(422, 166, 14, 5, kDarkWood);
  // The pot spans 290..306, so it sits on the window sill.
  front.FillRoundRect(808, 290, 20, 16, 3, Rgba{150, 84, 54, 255});
  for (int i = 0; i < 4; ++i) front.FillEllipse(812 + i * 5.0f, 284 - (i % 2) * 6.0f, 4, 8, Rgba{70, 130, 80, 255});
  front.FillPolygon({118, 540, 166, 540, 160, 596, 124, 596}, Rgba{140, 100, 60, 255});
  // Bands on the basket every 12 px, from 548 to 584.
  for (int i = 0; i < 4; ++i) front.FillRect(120, 548 + i * 12.0f, 44, 2, Rgba{100, 70, 40, 255});
  Save(front, "pictures/observatory_front.png");
}

// The balcony's sky, the roofs of the town below and the roof over the balcony with its little
// lanterns.
void BalconySky(CCanvas& canvas, CDice& dice) {
  canvas.VerticalGradient(0, 0, 1024, 600, kNight, kDusk);
  Stars(canvas, 160, 420);
  canvas.FillEllipse(760, 120, 56, 56, Rgba{250, 244, 210, 255});
  canvas.FillEllipse(745, 108, 10, 8, Rgba{230, 222, 190, 255});
  canvas.FillEllipse(776, 136, 14, 10, Rgba{230, 222, 190, 255});
  for (const auto& cloud : {std::pair{220.0f, 180.0f}, {560.0f, 150.0f}, {900.0f, 230.0f}}) {
    // Four translucent puffs per cloud, 26 apart, every second one lowered by 6.
    for (int i = 0; i < 4; ++i) canvas.FillEllipse(cloud.first + i * 26.0f, cloud.second + (i % 2) * 6.0f, 34, 12, Rgba{120, 110, 160, 50});
  }
  // Birds on their way home: small dark wings like the bat's.
  for (int i = 0; i < 7; ++i) {
    // Each Next call advances the dice. These 14 calls come before the 14 made for the houses, so
    // changing the number of birds changes the roof heights too.
    const float x = dice.Next(380, 980), y = dice.Next(30, 260);
    // Two strokes meeting at (x, y+1) form a V of wings.
    Bar(canvas, x - 7, y - 3, x, y + 1, 2, Rgba{40, 36, 62, 255});
    Bar(canvas, x, y + 1, x + 7, y - 3, 2, Rgba{40, 36, 62, 255});
  }
  canvas.FillEllipse(200, 520, 420, 110, Rgba{34, 52, 60, 255});
  canvas.FillEllipse(820, 530, 380, 100, Rgba{26, 40, 50, 255});
  // 14 houses at x = 20 + i·74, the last at 982. Each height h is random, and the whole house
  // shifts up by h.
  for (int i = 0; i < 14; ++i) {
    const float x = 20 + i * 74.0f, h = dice.Next(30, 60);
    canvas.FillRect(x, 430 - h, 56, h, kRoofs);
    // The roof peak rises 30 above the house top and overhangs 4 on each side.
    canvas.FillPolygon({x - 4, 430 - h, x + 28, 400 - h, x + 60, 430 - h}, kRoofs);
    canvas.FillRect(x + 40, 404 - h, 8, 16, kRoofs);
    // Houses with i = 1, 4, 7, 10 and 13 stay dark; the other nine get a lit window 10 below their
    // top.
    if (i % 3 != 1) canvas.FillRect(x + 10, 440 - h, 8, 8, Rgba{230, 190, 100, 220});
  }
  // The roof over the balcony. Its lower edge slants from x 430 at the top to 370 at y 70.
  canvas.FillPolygon({0, 0, 430, 0, 370, 70, 0, 70}, Rgba{40, 30, 50, 255});
  for (int row = 0; row < 3; ++row) {
    // Tile rows at y 18, 38 and 58. Odd rows are offset by 10. The row ends (410, 390, 370) follow
    // the slanted edge.
    for (float x = 6 + (row % 2) * 10.0f; x < 370 + (2 - row) * 20.0f; x += 20) {
      canvas.FillEllipse(x, 18 + row * 20.0f, 9, 7, Rgba{70, 46, 56, 255});
    }
  }
  // The post at x 158..162 hangs below the roof.
  canvas.FillRect(158, 70, 4, 34, kDarkWood);
  for (int i = 0; i < 6; ++i) {
    const float x = 30 + i * 56.0f;
    // x takes the values 30, 86, 142, 198, 254 and 310. 142 lies within 20 of the post at 160 and
    // 310 within 20 of 318, so only four lanterns are drawn.
    if (std::fabs(x - 318) < 20 || std::fabs(x - 160) < 20) continue;
    // A 1 px cord from the roof edge at 70 down to the lantern top at 90.
    canvas.FillRect(x - 0.5f, 70, 1, 20, Rgba{200, 190, 160, 200});
    canvas.FillRoundRect(x - 6, 90, 12, 16, 4, Rgba{200, 120, 60, 255});
    canvas.FillEllipse(x, 98, 3, 5, Rgba{255, 220, 130, 255});
  }
}

// The railing, the tiled floor and a small table.
void BalconyTerrace(CCanvas& canvas) {
  canvas.FillRect(0, 500, 1024, 100, Rgba{70, 64, 90, 255});
  for (int row = 0; row < 4; ++row) {
    // Lighter tiles, 32×25, at y 504, 529, 554 and 579. Odd rows start at 32, so they form a
    // checkerboard over the darker floor.
    for (float x = (row % 2) * 32.0f; x < 1024; x += 64) canvas.FillRect(x, 504 + row * 25.0f, 32, 25, Rgba{84, 76, 104, 255});
  }
  // Balusters every 48 px from x 12. They span 436..498 and are drawn before the rails so the
  // rails cover their ends.
  for (float x = 12; x < 1024; x += 48) canvas.FillRoundRect(x, 436, 20, 62, 7, kStone);
  canvas.FillRect(0, 420, 1024, 18, Rgba{140, 130, 160, 255});
  canvas.FillRect(0, 494, 1024, 10, Rgba{140, 130, 160, 255});
  // The tabletop at y 532 sits on a pole from 536 to 590 and a foot at 592. The two cream ellipses
  // stand on the top.
  canvas.FillEllipse(664, 532, 46, 8, kWood);
  canvas.FillRect(660, 536, 8, 54, kDarkWood);
  canvas.FillEllipse(664, 592, 20, 4, kDarkWood);
  canvas.FillEllipse(650, 526, 6, 3, kCream);
  canvas.FillEllipse(684, 526, 6, 3, kCream);
}

// What stands in front of the balcony's things: plants, a crate, a flower box and a blanket.
void BalconyFront() {
  // The foreground layer for the balcony, the same size as pictures/balcony.png so positions
  // match.
  CCanvas front(1024, 600);
  front.FillPolygon({770, 380, 846, 380, 836, 440, 780, 440}, Rgba{130, 80, 60, 255});
  front.FillRect(764, 374, 88, 10, Rgba{110, 66, 48, 255});
  for (int i = 0; i < 5; ++i) front.FillEllipse(780 + i * 16.0f, 362 - (i % 2) * 8.0f, 10, 16, Rgba{40, 80, 50, 255});
  // Leaves alternate x between 176 and 188 while hanging down from y 84 in steps of 14.
  for (int i = 0; i < 4; ++i) front.FillEllipse(176 + (i % 2) * 12.0f, 84 + i * 14.0f, 11, 7, Rgba{36, 70, 44, 255});
  front.FillRect(18, 510, 70, 56, kWood);
  for (int i = 0; i < 3; ++i) front.FillRect(18, 518 + i * 18.0f, 70, 3, kDarkWood);
  front.FillRect(532, 404, 60, 18, Rgba{120, 76, 50, 255});
  // Blossoms alternate pink and cream, by i % 2.
  for (int i = 0; i < 5; ++i) front.FillEllipse(540 + i * 11.0f, 400, 5, 5, i % 2 ? Rgba{220, 120, 150, 255} : Rgba{240, 230, 200, 255});
  front.FillRoundRect(966, 484, 46, 40, 6, Rgba{150, 84, 54, 255});
  for (int i = 0; i < 5; ++i) front.FillEllipse(972 + i * 9.0f, 476 - (i % 2) * 8.0f, 6, 12, Rgba{40, 90, 50, 255});
  front.FillRoundRect(168, 566, 60, 30, 6, Rgba{110, 60, 90, 255});
  for (int i = 0; i < 3; ++i) front.FillRect(168, 572 + i * 8.0f, 60, 2, Rgba{150, 100, 130, 255});
  Save(front, "pictures/balcony_front.png");
}

}  // namespace

void Observatory() {
  // The three painters draw in this order, so walls lie under the chart and the furniture lies
  // over both. The front layer is drawn and saved separately afterwards.
  CCanvas canvas(1024, 600);
  ObservatoryRoom(canvas);
  ObservatoryWall(canvas);
  ObservatoryFurniture(canvas);
  Save(canvas, "pictures/observatory.png");
  ObservatoryFront();
}

void Balcony() {
  // The same seed on every run, so the birds and roof heights come out the same each time.
  CDice dice(77);
  CCanvas canvas(1024, 600);
  // The sky must come first: it fills the whole canvas, and the terrace paints over its lower
  // part.
  BalconySky(canvas, dice);
  BalconyTerrace(canvas);
  Save(canvas, "pictures/balcony.png");
  BalconyFront();
}

// The drawer of the desk, seen close up in a window of its own; a cloth lies over the lens.
void Drawer() {
  // The close-up is its own 480×260 picture, unrelated to the room's coordinates.
  CCanvas canvas(480, 260);
  canvas.FillRect(0, 0, 480, 260, Rgba{96, 62, 38, 255});
  // The dark inside of the drawer, inset 18 px from the front's colour.
  canvas.FillRect(18, 18, 444, 224, Rgba{44, 28, 18, 255});
  canvas.FillPolygon({40, 60, 190, 40, 210, 160, 60, 180}, kParchment);
  // Two lines of writing on the paper.
  Bar(canvas, 70, 80, 180, 64, 2, Rgba{120, 100, 150, 255});
  Bar(canvas, 76, 110, 190, 96, 2, Rgba{120, 100, 150, 255});
  canvas.FillRoundRect(240, 180, 190, 40, 6, Rgba{40, 90, 150, 255});
  canvas.FillRect(240, 196, 190, 6, kGold);
  // Three beads on the gold band, at x 264, 300 and 340.
  for (float x : {264.0f, 300.0f, 340.0f}) canvas.FillEllipse(x, 199, 5, 5, Rgba{220, 180, 80, 255});
  canvas.FillEllipse(150, 210, 14, 6, Rgba{160, 150, 140, 255});
  Save(canvas, "pictures/drawer.png");

  CCanvas front(480, 260);
  // The cloth, on its own front layer over the close-up.
  front.FillPolygon({300, 70, 420, 84, 404, 150, 318, 136}, Rgba{150, 60, 60, 255});
  // A narrow strip that shares the cloth's top edge and is 12 px deep, forming a darker fold.
  front.FillPolygon({300, 70, 420, 84, 416, 96, 302, 82}, Rgba{120, 44, 44, 255});
  Save(front, "pictures/drawer_front.png");
}

void TowerThings() {
  // Each thing is drawn by its lambda into a canvas of the given width and height; here the candle
  // is 18×36. All coordinates below stay inside that box.
  SaveThing("candle", 18, 36, [](CCanvas& c) {
    // A faint halo (alpha 90) comes before the brighter flame inside it. The wick at y 10..13
    // joins the flame to the candle top at 12.
    c.FillEllipse(9, 6, 5, 7, Rgba{255, 220, 120, 90});
    c.FillEllipse(9, 7, 3, 5, Rgba{255, 200, 80, 255});
    c.FillRoundRect(4, 12, 10, 24, 2, Rgba{210, 196, 160, 255});
    c.FillRect(8, 10, 2, 3, kInk);
  });
  SaveThing("quill", 44, 14, [](CCanvas& c) {
    c.FillPolygon({2, 10, 12, 4, 30, 1, 43, 2, 30, 8, 14, 11}, kParchment);
    c.FillPolygon({14, 11, 30, 8, 43, 2, 32, 9}, Rgba{190, 170, 130, 255});
    // The shaft runs diagonally from the bottom left (0, 13) to (40, 3), under the feather.
    Bar(c, 0, 13, 40, 3, 1.5f, kInk);
  });
  SaveThing("hourglass", 22, 32, [](CCanvas& c) {
    // The glass narrows to 2 px at y 16, between (10, 16) and (12, 16). The sand triangles sit
    // above and below this waist.
    c.FillPolygon({4, 4, 18, 4, 12, 16, 18, 28, 4, 28, 10, 16}, Rgba{160, 150, 190, 160});
    c.FillPolygon({7, 8, 15, 8, 11, 14}, kBrass);
    c.FillPolygon({11, 20, 16, 28, 6, 28}, kBrass);
    c.FillRoundRect(1, 0, 20, 4, 1, kStone);
    c.FillRoundRect(1, 28, 20, 4, 1, kStone);
  });
  SaveThing("compass", 24, 24, [](CCanvas& c) {
    c.FillEllipse(12, 12, 11, 11, kBrass);
    c.FillEllipse(12, 12, 8, 8, Rgba{230, 224, 200, 255});
    // The two needle halves share a base from x 10 to 14 at y 12. The red half points up.
    c.FillPolygon({12, 5, 14, 12, 10, 12}, Rgba{190, 50, 50, 255});
    c.FillPolygon({12, 19, 14, 12, 10, 12}, Rgba{60, 60, 80, 255});
  });
  SaveThing("scroll", 38, 14, [](CCanvas& c) {
    c.FillRect(4, 2, 30, 10, kParchment);
    c.FillRoundRect(0, 0, 6, 14, 3, Rgba{200, 184, 140, 255});
    c.FillRoundRect(32, 0, 6, 14, 3, Rgba{200, 184, 140, 255});
    c.FillRect(16, 2, 4, 10, Rgba{150, 50, 50, 255});
  });
  SaveThing("inkpot", 18, 20, [](CCanvas& c) {
    c.FillRoundRect(1, 6, 16, 14, 4, Rgba{40, 40, 70, 255});
    c.FillRect(5, 2, 8, 5, Rgba{40, 40, 70, 255});
    c.FillRect(4, 0, 10, 3, kDarkWood);
    c.FillEllipse(6, 11, 2, 3, Rgba{110, 110, 160, 200});
  });
  SaveThing("crystal", 16, 24, [](CCanvas& c) {
    c.FillPolygon({8, 0, 15, 8, 12, 24, 4, 24, 1, 8}, Rgba{170, 140, 210, 230});
    // The left facet is redrawn lighter over the whole crystal, so the crystal shows two shades.
    c.FillPolygon({8, 0, 8, 24, 4, 24, 1, 8}, Rgba{200, 180, 240, 230});
  });
  SaveThing("goblet", 20, 28, [](CCanvas& c) {
    c.FillPolygon({1, 0, 19, 0, 15, 12, 5, 12}, Rgba{170, 170, 180, 255});
    c.FillRect(8, 12, 4, 10, Rgba{150, 150, 160, 255});
    c.FillEllipse(10, 24, 7, 3, Rgba{150, 150, 160, 255});
    c.FillEllipse(10, 6, 3, 2, Rgba{120, 40, 60, 255});
  });
  SaveThing("pawn", 14, 24, [](CCanvas& c) {
    c.FillEllipse(7, 5, 4.5f, 4.5f, Rgba{40, 30, 26, 255});
    c.FillPolygon({4, 8, 10, 8, 12, 20, 2, 20}, Rgba{40, 30, 26, 255});
    c.FillRoundRect(0, 19, 14, 5, 2, Rgba{40, 30, 26, 255});
    c.FillEllipse(5, 4, 1.5f, 1.5f, Rgba{110, 90, 80, 255});
  });
  SaveThing("moth", 24, 16, [](CCanvas& c) {
    c.FillEllipse(7, 7, 7, 6, Rgba{160, 150, 130, 255});
    c.FillEllipse(17, 7, 7, 6, Rgba{160, 150, 130, 255});
    c.FillEllipse(8, 12, 5, 3.5f, Rgba{140, 130, 112, 255});
    c.FillEllipse(16, 12, 5, 3.5f, Rgba{140, 130, 112, 255});
    c.FillRoundRect(10.5f, 3, 3, 12, 1.5f, Rgba{100, 90, 80, 255});
  });
  SaveThing("magnet", 22, 22, [](CCanvas& c) {
    // The whole box except its rounded corners is filled with kHitArea before the horseshoe is
    // drawn.
    c.FillRoundRect(0, 0, 22, 21, 8, kHitArea);
    c.Fill([](float x, float y) {
      const float r = std::hypot(x - 11, y - 11);
      // Above y 11: a ring between radius 4.5 and 10.5 around (11, 11); e.g. (11, 2) has r=9 and
      // is filled, while (11, 8) has r=3 and is left. Below: two legs, x 0..7 and 15..22, down to
      // y 21.
      return y <= 11 ? r < 10.5f && r > 4.5f : (std::fabs(x - 3.5f) < 3.5f || std::fabs(x - 18.5f) < 3.5f) && y < 21;
    }, Rgba{180, 50, 50, 255}, 0, 0, 22, 22);
    // Silver tips cover the last 4 px of each leg.
    c.FillRect(0, 17, 7, 4, kSilver);
    c.FillRect(15, 17, 7, 4, kSilver);
  });

  SaveThing("lens", 40, 40, [](CCanvas& c) {
    c.FillEllipse(20, 20, 19, 19, kBrass);
    // The glass colour matches the one used in pictures/lensed.png.
    c.FillEllipse(20, 20, 14, 14, Rgba{150, 200, 240, 255});
    c.FillEllipse(15, 15, 5, 3, Rgba{255, 255, 255, 200});
  });
  SaveThing("coin", 18, 18, [](CCanvas& c) {
    c.FillEllipse(9, 9, 8.5f, 8.5f, Rgba{210, 170, 70, 255});
    c.FillEllipse(9, 9, 6, 6, Rgba{235, 195, 90, 255});
    c.FillStar(9, 9, 4, 1.6f, 5, Rgba{200, 150, 60, 255});
  });
  SaveThing("stamp", 20, 24, [](CCanvas& c) {
    c.Fill([](float x, float y) {
      const bool edge = x < 2 || x > 18 || y < 2 || y > 22;
      // The 2 px edge is perforated: the cast truncates x+y, which equals flooring because both
      // are non-negative here. Pixels with (x+y) % 4 < 2 are kept, e.g. (0,0) is kept and (3,0) is
      // left out.
      return !edge || (static_cast<int>(x + y) % 4) < 2;
    }, Rgba{236, 226, 200, 255}, 0, 0, 20, 24);
    c.FillRect(4, 4, 12, 16, Rgba{150, 120, 170, 255});
    c.FillEllipse(10, 11, 4, 4, Rgba{230, 200, 120, 255});
  });

  SaveThing("owl", 36, 44, [](CCanvas& c) {
    const Rgba feather{86, 78, 104, 255};
    // The ear tufts are drawn first, so the head drawn later covers their bases.
    c.FillPolygon({5, 2, 12, 11, 5, 14}, feather);
    c.FillPolygon({31, 2, 24, 11, 31, 14}, feather);
    c.FillEllipse(18, 28, 15, 16, feather);
    c.FillEllipse(18, 32, 9, 10, Rgba{120, 110, 140, 255});
    c.FillEllipse(18, 14, 14, 10, feather);
    // Each eye is a pale disc with a pupil drawn over it.
    for (float x : {12.0f, 24.0f}) {
      c.FillEllipse(x, 14, 5, 5, Rgba{200, 190, 140, 255});
      c.FillEllipse(x, 14, 2.5f, 2.5f, kInk);
    }
    c.FillPolygon({16, 18, 20, 18, 18, 22}, Rgba{180, 130, 60, 255});
  });
  SaveThing("bell", 30, 32, [](CCanvas& c) {
    const Rgba dullGold{150, 112, 56, 255};
    c.FillEllipse(15, 10, 9, 9, dullGold);
    c.FillPolygon({6, 10, 24, 10, 28, 26, 2, 26}, dullGold);
    c.FillRoundRect(0, 24, 30, 5, 2, Rgba{120, 90, 44, 255});
    c.FillEllipse(15, 29, 3, 3, kDarkWood);
  });
  SaveThing("bat", 34, 16, [](CCanvas& c) {
    const Rgba wing{42, 38, 64, 255};
    // The right wing mirrors the left about x=17: each point x becomes 34−x, e.g. (0,2) becomes
    // (34,2).
    c.FillPolygon({17, 6, 0, 2, 4, 8, 2, 12, 8, 10, 12, 14, 17, 10}, wing);
    c.FillPolygon({17, 6, 34, 2, 30, 8, 32, 12, 26, 10, 22, 14, 17, 10}, wing);
    c.FillEllipse(17, 8, 4, 5, wing);
    c.FillPolygon({14, 4, 15, 0, 17, 4}, wing);
    c.FillPolygon({20, 4, 19, 0, 17, 4}, wing);
  });
  SaveThing("cat", 40, 30, [](CCanvas& c) {
    c.FillEllipse(22, 22, 12, 8, kCatFur);
    c.FillEllipse(12, 12, 7, 7, kCatFur);
    c.FillPolygon({6, 8, 7, 0, 11, 6}, kCatFur);
    c.FillPolygon({13, 6, 17, 0, 18, 8}, kCatFur);
    // The tail rises from the body's right end up to (39, 10).
    Bar(c, 32, 24, 39, 10, 3, kCatFur);
    c.FillEllipse(10, 12, 1.3f, 1, Rgba{230, 210, 90, 255});
    c.FillEllipse(15, 12, 1.3f, 1, Rgba{230, 210, 90, 255});
  });
  SaveThing("broom", 16, 60, [](CCanvas& c) {
    c.FillRect(7, 0, 3, 42, Rgba{130, 90, 50, 255});
    c.FillPolygon({5, 40, 11, 40, 16, 60, 0, 60}, Rgba{190, 160, 90, 255});
    c.FillRect(4, 42, 9, 3, Rgba{120, 60, 40, 255});
  });
  SaveThing("teapot", 34, 26, [](CCanvas& c) {
    c.FillEllipse(16, 16, 11, 9, Rgba{90, 130, 140, 255});
    // The spout runs up and right from the body's side.
    Bar(c, 25, 16, 33, 8, 3, Rgba{90, 130, 140, 255});
    c.Fill([](float x, float y) {
      // The handle's distance is normalised by the radii 5 and 6 around (5, 15). Values between
      // 0.55 and 1 with x<6 give the left half of a ring, e.g. (0.5, 15) gives r=0.9 and is
      // filled. The box 0..8 × 8..22 bounds the test.
      const float r = std::hypot((x - 5) / 5.0f, (y - 15) / 6.0f);
      return r < 1.0f && r > 0.55f && x < 6;
    }, Rgba{80, 116, 126, 255}, 0, 8, 8, 14);
    c.FillEllipse(16, 7, 6, 2, Rgba{80, 116, 126, 255});
    c.FillEllipse(16, 4, 2, 2, Rgba{80, 116, 126, 255});
    c.FillRect(7, 14, 18, 2, kCream);
  });
  SaveThing("slipper", 28, 12, [](CCanvas& c) {
    c.FillEllipse(14, 7, 13, 5, Rgba{120, 60, 90, 255});
    c.FillEllipse(19, 6, 7, 4, Rgba{150, 90, 120, 255});
    c.FillEllipse(6, 6, 3, 2, Rgba{90, 44, 70, 255});
  });
  SaveThing("umbrella", 16, 50, [](CCanvas& c) {
    c.FillPolygon({8, 0, 15, 34, 1, 34}, Rgba{60, 90, 130, 255});
    c.FillPolygon({8, 0, 10, 34, 6, 34}, Rgba{80, 110, 150, 255});
    c.FillRect(7, 34, 2, 12, kDarkWood);
    Bar(c, 8, 46, 12, 49, 2, kDarkWood);
  });
  SaveThing("chime", 24, 40, [](CCanvas& c) {
    // The same kHitArea backing as the magnet, covering the area where the tubes hang.
    c.FillRoundRect(1, 8, 22, 30, 4, kHitArea);
    c.FillRect(11.5f, 0, 1, 8, Rgba{200, 190, 160, 255});
    c.FillEllipse(12, 9, 10, 3, kSilver);
    for (int i = 0; i < 4; ++i) {
      // Tubes at x 4, 9.3, 14.6 and 19.9, with lengths alternating 14 and 22.
      const float x = 4 + i * 5.3f;
      c.FillRect(x, 11, 1, 4, Rgba{200, 190, 160, 255});
      c.FillRoundRect(x - 1.5f, 15, 4, 14 + (i % 2) * 8.0f, 1.5f, kSilver);
    }
  });
  SaveThing("spyglass", 40, 12, [](CCanvas& c) {
    c.FillPolygon({0, 3, 16, 2, 16, 10, 0, 9}, kBrass);
    c.FillRect(16, 1, 14, 10, Rgba{150, 110, 50, 255});
    c.FillRect(30, 0, 10, 12, kBrass);
    // A dark ring where the middle tube meets the wide end.
    c.FillRect(29, 0, 2, 12, kDarkWood);
  });
  SaveThing("mitten", 24, 26, [](CCanvas& c) {
    c.FillRoundRect(3, 2, 16, 20, 7, Rgba{120, 140, 90, 255});
    c.FillEllipse(19, 12, 4, 6, Rgba{120, 140, 90, 255});
    c.FillRect(3, 20, 16, 6, Rgba{200, 190, 160, 255});
    // Three stripes across the back of the mitten.
    for (int i = 0; i < 3; ++i) c.FillRect(5, 8 + i * 4.0f, 12, 1.5f, Rgba{160, 90, 80, 255});
  });

  // The telescope's open end once the lens is in.
  CCanvas lensed(48, 48);
  lensed.FillEllipse(24, 24, 21, 21, Rgba{130, 90, 40, 255});
  lensed.FillEllipse(24, 24, 15, 15, Rgba{150, 200, 240, 255});
  lensed.FillStar(19, 19, 10, 2.5f, 4, Rgba{255, 255, 255, 230});
  Save(lensed, "pictures/lensed.png");

  // The comet that the mended telescope finds.
  CCanvas comet(200, 80);
  for (int i = 0; i < 12; ++i) {
    // t runs 0, 1/11, …, 1 across the 12 ellipses.
    const float t = i / 11.0f;
    // The tail grows along its path. At i=0 it is a 6 by 4 ellipse at (20, 60) with alpha 30; at
    // i=11 it is 18 by 12 at (170, 24) with alpha 90, which fits in a byte.
    comet.FillEllipse(20 + 150 * t, 60 - 36 * t, 6 + 12 * t, 4 + 8 * t,
                      Rgba{200, 230, 255, static_cast<std::uint8_t>(30 + 60 * t)});
  }
  // The bright head is drawn last, over the tail's largest ellipse.
  comet.FillEllipse(172, 24, 14, 14, Rgba{255, 255, 240, 255});
  Save(comet, "pictures/comet.png");
}

}  // namespace samplecontent
