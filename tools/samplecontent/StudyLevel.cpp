// The first level: the study, the garden outside its window, the chest and its puzzle, and the
// things hidden in both rooms. Each room is a picture, a front layer drawn over the things
// (what stands in front of them) and the things themselves, each a picture of its own: small,
// in the colours around their place, among clutter of the same shapes and colours.
#include <cmath>

#include "Content.h"

namespace samplecontent {

namespace {

// Rug red, used for both the rug's outer field and its centre field, so the two layers match
// exactly.
constexpr Rgba kRug{150, 48, 44, 255};
// Paper colour for the desk's loose sheets and for the crumpled balls in the front layer's basket.
constexpr Rgba kPaper{232, 218, 180, 255};

// The study's wall: boards with a pattern of small diamonds, a framed picture and curtains.
void StudyWall(CCanvas& canvas) {
  // The wall fills the top 420 rows. StudyFloor starts its own gradient at y 420, so the two meet
  // without a gap.
  canvas.VerticalGradient(0, 0, 1024, 420, Rgba{110, 80, 70, 255}, Rgba{150, 110, 90, 255});
  // Fourteen rows 30 px apart, with every other row shifted 16 px. For row 1, column 0 the diamond
  // centres at (24, 44) and its dot sits at (40, 59), between that row and the next.
  for (int row = 0; row < 14; ++row) {
    for (int column = 0; column < 33; ++column) {
      const float x = column * 32.0f + (row % 2) * 16.0f + 8.0f, y = row * 30.0f + 14.0f;
      // Alpha 80 lets the wall gradient show through each diamond.
      canvas.FillPolygon({x, y - 6, x + 4, y, x, y + 6, x - 4, y}, Rgba{176, 126, 100, 80});
      canvas.FillEllipse(x + 16, y + 15, 1.6f, 1.6f, Rgba{90, 60, 50, 110});
    }
  }
  // Board seams every 64 px, drawn over the pattern so they cut through the diamonds.
  for (int x = 0; x < 1024; x += 64) canvas.FillRect(x, 0, 3, 420, Rgba{90, 60, 50, 120});
  // A dark skirting band in the wall's last 16 rows, just above where the floor begins.
  canvas.FillRect(0, 404, 1024, 16, Rgba{84, 56, 40, 255});
  // A moonlit landscape in a gilt frame.
  canvas.FillRect(462, 40, 110, 140, Rgba{170, 130, 60, 255});
  // The canvas inside the gilt frame is inset 8 px on every side, and the hills below keep to its
  // 470 to 564 span.
  canvas.FillRect(470, 48, 94, 124, Rgba{40, 44, 70, 255});
  canvas.FillEllipse(530, 80, 12, 12, Rgba{240, 230, 190, 255});
  // Two hill bands, the nearer one drawn second and lower; both close along the canvas's bottom at
  // y 172.
  canvas.FillPolygon({470, 140, 500, 118, 530, 134, 564, 112, 564, 172, 470, 172}, Rgba{40, 70, 60, 255});
  canvas.FillPolygon({470, 158, 520, 140, 564, 156, 564, 172, 470, 172}, Rgba{50, 84, 66, 255});
  // A lighter strip along the frame's top and left edges, painted last so it lies over the frame.
  canvas.FillRect(462, 40, 110, 4, Rgba{210, 170, 90, 255});
  canvas.FillRect(462, 40, 4, 140, Rgba{210, 170, 90, 255});
  // Curtains beside the window.
  for (float x : {578.0f, 896.0f}) {
    // The curtains at 578 and 896 straddle the window's sides (600 to 900). Study paints the
    // window later, so its frame covers the curtains' inner edges.
    canvas.FillRoundRect(x, 44, 30, 260, 10, Rgba{120, 40, 50, 255});
    // Three folds at x + 5, x + 14 and x + 23, each 3 px wide, inside the 30 px curtain.
    for (int fold = 0; fold < 3; ++fold) canvas.FillRect(x + 5 + fold * 9.0f, 54, 3, 240, Rgba{90, 28, 38, 200});
  }
  // The brass rod runs from 566 to 922, past both curtains' outer edges.
  canvas.FillRect(566, 36, 356, 10, kBrass);
}

// Floor boards and the rug, red with gold dots and diamonds: the ring and the spool lie on it.
void StudyFloor(CCanvas& canvas) {
  canvas.VerticalGradient(0, 420, 1024, 180, Rgba{90, 60, 40, 255}, Rgba{50, 32, 22, 255});
  // Floor seams every 34 px from 440: at 440, 474, 508, 542 and 576.
  for (int y = 440; y < 600; y += 34) canvas.FillRect(0, y, 1024, 2, Rgba{40, 26, 18, 140});
  // Board ends in each row: even rows at 40, 220, 400 and so on, odd rows shifted by 90 (130,
  // 310), so the joints stagger like laid boards.
  for (int row = 0; row < 5; ++row) {
    for (float x = (row % 2) * 90.0f + 40; x < 1024; x += 180) canvas.FillRect(x, 440 + row * 34.0f, 2, 34, Rgba{40, 26, 18, 120});
  }
  // Four nested rounded rects: dark border, rug, darker inner band and rug field, each inset 8 to
  // 14 px from the one before.
  canvas.FillRoundRect(390, 462, 620, 132, 16, Rgba{110, 34, 34, 255});
  canvas.FillRoundRect(400, 470, 600, 116, 12, kRug);
  canvas.FillRoundRect(414, 480, 572, 96, 8, Rgba{128, 40, 38, 255});
  canvas.FillRoundRect(424, 488, 552, 80, 6, kRug);
  // Forty-two gold dots per row (x 410 to 984 in steps of 14) at y 475 and 581, inside the strip
  // between the border and the inner band.
  for (float x = 410; x < 992; x += 14) {
    canvas.FillEllipse(x, 475, 2.2f, 2.2f, kGold);
    canvas.FillEllipse(x, 581, 2.2f, 2.2f, kGold);
  }
  // A lattice of 3 rows of 13 gold diamonds, 42 px apart, with odd rows shifted 21 px. Row 0,
  // column 0 centres at (448, 504), and its dot sits at (469, 504), midway to the next diamond.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 13; ++column) {
      const float x = 448 + column * 42.0f + (row % 2) * 21.0f, y = 504 + row * 24.0f;
      canvas.FillPolygon({x, y - 8, x + 9, y, x, y + 8, x - 9, y}, Rgba{196, 150, 70, 200});
      // A smaller dark-red diamond inside each gold one leaves a gold outline 4 to 5 px wide.
      canvas.FillPolygon({x, y - 4, x + 4, y, x, y + 4, x - 4, y}, Rgba{110, 30, 30, 255});
      canvas.FillEllipse(x + 21, y, 3, 3, Rgba{170, 60, 52, 255});
      canvas.FillEllipse(x + 21, y, 1.5f, 1.5f, kGold);
    }
  }
}

// Beside the chest: a pile of books and a ball of red wool like the spool.
void StudyFloorClutter(CCanvas& canvas) {
  // Books stacked on the boards just right of the chest, which ends at x 340.
  canvas.FillRect(344, 528, 44, 12, kSpines[0]);
  canvas.FillRect(348, 518, 38, 10, kSpines[2]);
  canvas.FillRect(346, 540, 46, 12, kSpines[4]);
  // The wool ball at (364, 578), red like the spool that lies on the rug.
  canvas.FillEllipse(364, 578, 11, 10, Rgba{160, 48, 46, 255});
  // Three slanted strands across the ball, each from (356 + 5i, 570) to (362 + 5i, 588).
  for (int i = 0; i < 3; ++i) Bar(canvas, 356 + i * 5.0f, 570, 362 + i * 5.0f, 588, 1.2f, Rgba{120, 30, 30, 255});
}

void StudyShelves(CCanvas& canvas) {
  // The two shelf boards, with their tops at y 120 and 250; the book heights below are chosen so
  // the bottoms rest on them.
  canvas.FillRect(80, 120, 360, 18, Rgba{70, 45, 30, 255});
  canvas.FillRect(80, 250, 360, 18, Rgba{70, 45, 30, 255});
  // Nine books 26 px apart (22 wide with 4 px gaps), their tops at 60, 66 and 72 in turn. A height
  // of 120 − top puts every bottom on the upper board.
  for (int i = 0; i < 9; ++i) {
    const float x = 96 + i * 26.0f, top = 60 + (i % 3) * 6.0f;
    canvas.FillRect(x, top, 22, 120 - top, kSpines[i % 5]);
    // One gilt band sits 8 px below each top and another at the fixed y 108, so the lower bands
    // line up across books of different heights.
    canvas.FillRect(x, top + 8, 22, 3, Rgba{230, 200, 120, 160});
    canvas.FillRect(x, 108, 22, 2, Rgba{230, 200, 120, 160});
  }
  // Five lower books 24 px apart and 20 wide, with tops alternating between 200 and 208, reaching
  // the lower board at 250.
  for (int i = 0; i < 5; ++i) {
    const float x = 96 + i * 24.0f, top = 200 + (i % 2) * 8.0f;
    canvas.FillRect(x, top, 20, 250 - top, kSpines[(i + 2) % 5]);
    canvas.FillRect(x + 8, top + 10, 4, 14, Rgba{230, 200, 120, 160});
  }
  // Yellow pencils in a cup and a leaning book beside the lower row: the lost pencil lies among them.
  canvas.FillRoundRect(222, 226, 22, 24, 3, Rgba{60, 90, 100, 255});
  // Each pencil rises from inside the cup at y 230 to y 204, leaning less with each i: i = 0 runs
  // from (228, 230) to (224, 204), and i = 2 stands straight at x 238.
  for (int i = 0; i < 3; ++i) Bar(canvas, 228 + i * 5.0f, 230, 224 + i * 7.0f, 204, 3, Rgba{210, 170, 60, 255});
  // A book leaning from the lower board at y 250 up to a top near (279, 204).
  canvas.FillPolygon({248, 250, 262, 250, 286, 206, 272, 202}, kSpines[3]);
  canvas.FillRect(340, 232, 60, 18, kSpines[1]);
  canvas.FillRect(346, 216, 50, 16, kSpines[3]);
  // On the upper shelf: a box, a jar and two books lying flat.
  canvas.FillRect(336, 104, 46, 16, kSpines[4]);
  canvas.FillRect(340, 92, 38, 12, kSpines[2]);
  canvas.FillRoundRect(396, 82, 30, 38, 5, Rgba{120, 150, 160, 200});
  canvas.FillRect(394, 78, 34, 6, Rgba{90, 60, 40, 255});
}

// The desk: papers, an inkwell, a candlestick and books; the letter, the spoon and the spectacles
// lie among them.
void StudyDesk(CCanvas& canvas) {
  // The desk top spans x 520 to 960 and y 380 to 420. Papers, books and the front layer's lamp and
  // candlestick stand on y 380.
  canvas.FillRoundRect(520, 380, 440, 40, 6, Rgba{100, 64, 40, 255});
  canvas.FillRect(520, 380, 440, 5, Rgba{130, 86, 56, 255});
  canvas.FillRect(540, 420, 24, 150, Rgba{80, 50, 32, 255});
  canvas.FillRect(916, 420, 24, 150, Rgba{80, 50, 32, 255});
  canvas.FillRect(840, 360, 70, 20, kSpines[4]);
  canvas.FillRect(846, 348, 58, 12, kSpines[1]);
  // Each sheet is {centre x, centre y, angle in radians}.
  const float sheets[][3] = {{560, 374, -0.1f}, {586, 376, 0.2f}, {528, 377, 0.05f}, {690, 377, -0.15f}};
  for (const auto& sheet : sheets) {
    // The corners of a 40 by 12 rectangle are rotated about the centre: a corner (x, y) goes to
    // (cx + x·c − y·s, cy + x·s + y·c). For the second sheet, at 0.2 rad, corner (20, −6) lands
    // near (606.8, 374.1).
    const float c = std::cos(sheet[2]), s = std::sin(sheet[2]);
    std::vector<float> xy;
    for (const auto& corner : {std::pair{-20.0f, -6.0f}, {20.0f, -6.0f}, {20.0f, 6.0f}, {-20.0f, 6.0f}}) {
      xy.push_back(sheet[0] + corner.first * c - corner.second * s);
      xy.push_back(sheet[1] + corner.first * s + corner.second * c);
    }
    canvas.FillPolygon(xy, kPaper);
  }
  // An inkwell: a dark round body, its neck above, and a cream quill leaning up and to the right
  // out of it.
  canvas.FillEllipse(700, 366, 8, 10, Rgba{30, 30, 50, 255});
  canvas.FillRect(696, 352, 8, 6, Rgba{30, 30, 50, 255});
  Bar(canvas, 706, 360, 722, 334, 2, kCream);
  canvas.FillRoundRect(940, 366, 18, 14, 3, Rgba{170, 170, 180, 255});
  // A sealing-wax stick, a pen and a small brass bell: shapes and colours like the things'.
  Bar(canvas, 760, 377, 790, 372, 4, Rgba{170, 40, 40, 255});
  Bar(canvas, 812, 378, 838, 370, 2, Rgba{40, 40, 40, 255});
  canvas.FillEllipse(930, 352, 7, 8, kBrass);
  canvas.FillRect(928, 340, 4, 6, kDarkWood);
}

// The chest, closed: the key opens it.
void Chest(CCanvas& canvas) {
  // The chest body runs from x 120 to 340 and y 420 to 550, on the bare boards left of the rug,
  // which starts at 390.
  canvas.FillRoundRect(120, 420, 220, 130, 12, Rgba{120, 80, 40, 255});
  // The dark band from 466 to 476 marks the lid's edge.
  canvas.FillRect(120, 466, 220, 10, Rgba{70, 45, 25, 255});
  for (float x : {126.0f, 318.0f}) canvas.FillRoundRect(x, 424, 16, 122, 4, Rgba{150, 110, 50, 255});
  for (float x : {150.0f, 190.0f, 270.0f, 310.0f}) canvas.FillEllipse(x, 490, 2.5f, 2.5f, kBrass);
  // The lock plate centres on x 230. The keyhole is a 4 px circle at (230, 494) over a slot just
  // below it.
  canvas.FillRoundRect(214, 480, 32, 36, 6, kBrass);
  canvas.FillEllipse(230, 494, 4, 4, kInk);
  canvas.FillRect(228, 496, 4, 10, kInk);
}

// What stands in front of the study's things: a vase, a lamp, a chair, a plant, a candlestick
// and a waste-paper basket.
void StudyFront() {
  // The default fill leaves this canvas transparent, so the picture holds only the shapes drawn
  // below.
  CCanvas front(1024, 600);
  // A vase standing on the lower board near x 292: a round body under a neck, with a dark mouth
  // and a pale highlight.
  front.FillEllipse(292, 232, 20, 20, Rgba{70, 110, 120, 255});
  front.FillRect(284, 198, 16, 24, Rgba{70, 110, 120, 255});
  front.FillEllipse(292, 198, 11, 4, Rgba{50, 84, 92, 255});
  front.FillEllipse(286, 226, 5, 10, Rgba{120, 160, 170, 200});
  // A desk lamp: a base on the desk top at y 378, a stem, and a trapezoid shade from y 284 to 322.
  front.FillEllipse(620, 378, 22, 6, Rgba{60, 40, 24, 255});
  front.FillRect(616, 318, 8, 60, Rgba{60, 40, 24, 255});
  front.FillPolygon({588, 322, 652, 322, 636, 284, 604, 284}, Rgba{210, 170, 110, 255});
  // A chair before the desk: a back, a red cushion with four studs, a seat at y 428, and legs down
  // to the bottom edge.
  front.FillRoundRect(700, 300, 110, 130, 14, Rgba{92, 58, 36, 255});
  front.FillRoundRect(712, 312, 86, 106, 10, Rgba{130, 60, 50, 255});
  for (int i = 0; i < 4; ++i) front.FillEllipse(730 + i * 16.0f, 330, 3, 3, Rgba{200, 150, 80, 255});
  front.FillRect(700, 428, 110, 22, Rgba{92, 58, 36, 255});
  front.FillRect(704, 450, 14, 150, Rgba{80, 50, 32, 255});
  front.FillRect(792, 450, 14, 150, Rgba{80, 50, 32, 255});
  // Seven leaves spread over −1.2 to 1.2 rad on an arc around (70, 470). Leaf i = 0 sits near
  // (32.7, 453.3) and i = 3 at (70, 424); their green rises from 100 to 148.
  for (int i = 0; i < 7; ++i) {
    const float a = -1.2f + i * 0.4f;
    front.FillEllipse(70 + std::sin(a) * 40, 470 - std::cos(a) * 46, 14, 26, Rgba{50, static_cast<std::uint8_t>(100 + i * 8), 60, 255});
  }
  // The pot, with its rim drawn afterwards so the rim covers the pot's top edge.
  front.FillPolygon({36, 500, 104, 500, 94, 590, 46, 590}, Rgba{150, 84, 54, 255});
  front.FillRect(32, 496, 76, 10, Rgba{120, 66, 42, 255});
  // A brass candlestick at the desk's end, before the spectacles.
  front.FillEllipse(900, 378, 14, 4, kBrass);
  front.FillRect(896, 324, 8, 54, kBrass);
  front.FillEllipse(900, 330, 10, 3, kBrass);
  front.FillRoundRect(895, 300, 10, 28, 2, kCream);
  front.FillEllipse(900, 296, 3, 5, Rgba{255, 210, 110, 255});
  // A basket of crumpled papers by the chest, before the scissors.
  front.FillPolygon({388, 420, 438, 420, 432, 470, 394, 470}, Rgba{150, 110, 60, 255});
  for (int i = 0; i < 4; ++i) front.FillRect(390, 428 + i * 11.0f, 46, 2, Rgba{110, 76, 40, 255});
  front.FillEllipse(404, 418, 9, 6, kPaper);
  front.FillEllipse(420, 416, 8, 6, Rgba{220, 206, 170, 255});
  Save(front, "pictures/study_front.png");
}

// The moonlit garden: trees, a fence, a pond with lily pads, flowers, grass and stones.
void GardenGround(CCanvas& canvas, CDice& dice) {
  canvas.VerticalGradient(0, 340, 1024, 260, Rgba{40, 80, 50, 255}, Rgba{20, 44, 30, 255});
  // Pickets every 22 px (x 0 to 1012, 47 in all), each a 12 px post with a triangular point rising
  // to y 290.
  for (float x = 0; x < 1024; x += 22) {
    canvas.FillRoundRect(x, 294, 12, 56, 4, Rgba{110, 100, 90, 255});
    canvas.FillPolygon({x, 298, x + 6, 290, x + 12, 298}, Rgba{110, 100, 90, 255});
  }
  // The rails are drawn after the pickets so they run across them.
  canvas.FillRect(0, 308, 1024, 5, Rgba{90, 80, 72, 255});
  canvas.FillRect(0, 332, 1024, 5, Rgba{90, 80, 72, 255});
  // Six trees 170 px apart, with green running from 70 to 100, so green − 8 and green + 24 stay
  // within 62 to 124 and the byte casts do not wrap.
  for (int i = 0; i < 6; ++i) {
    const float x = 80 + i * 170.0f;
    const std::uint8_t green = static_cast<std::uint8_t>(70 + i * 6);
    canvas.FillRect(x + 30, 250, 20, 110, Rgba{60, 40, 30, 255});
    canvas.FillEllipse(x + 40, 230, 70, 60, Rgba{30, green, 40, 255});
    canvas.FillEllipse(x + 12, 214, 34, 30, Rgba{36, static_cast<std::uint8_t>(green + 10), 46, 255});
    canvas.FillEllipse(x + 66, 206, 30, 28, Rgba{26, static_cast<std::uint8_t>(green - 8), 36, 255});
    // Fourteen leaf dabs per tree, scattered by the dice over x − 20 to x + 100 and y 180 to 280.
    // Every Next call advances the shared seed, so adding or removing a call shifts all later
    // random shapes, including those in GardenFront.
    for (int leaf = 0; leaf < 14; ++leaf) {
      canvas.FillEllipse(x + dice.Next(-20, 100), dice.Next(180, 280), 5, 3, Rgba{50, static_cast<std::uint8_t>(green + 24), 56, 200});
    }
  }
  // The pond, its lily pads and reeds.
  canvas.FillEllipse(620, 500, 140, 40, Rgba{60, 90, 140, 255});
  canvas.FillEllipse(620, 496, 120, 30, Rgba{90, 130, 180, 255});
  // Each pad gets a notch: a triangle in the water colour from its centre to its right edge.
  for (const auto& pad : {std::pair{548.0f, 494.0f}, {604.0f, 506.0f}, {672.0f, 490.0f}, {700.0f, 510.0f}}) {
    canvas.FillEllipse(pad.first, pad.second, 16, 7, Rgba{50, 110, 60, 255});
    canvas.FillPolygon({pad.first, pad.second, pad.first + 16, pad.second - 3, pad.first + 16, pad.second + 2}, Rgba{90, 130, 180, 255});
  }
  // Nine reeds with bases at 760 + 4i and tips at 756 + 6i, so they fan to the right; the tip
  // heights cycle through 444, 454 and 464.
  for (int i = 0; i < 9; ++i) Bar(canvas, 760 + i * 4.0f, 500, 756 + i * 6.0f, 444 + (i % 3) * 10.0f, 3, Rgba{60, 100, 50, 255});
  // The path back to the house, and stones beside it.
  canvas.FillPolygon({430, 600, 594, 600, 560, 520, 464, 520}, Rgba{90, 80, 70, 255});
  // Twelve stones down each side, 7 px apart from y 522, moving outward 2.4 px per step as the
  // path widens.
  for (int i = 0; i < 12; ++i) {
    const float y = 522 + i * 7.0f;
    canvas.FillEllipse(454 - i * 2.4f, y, 7, 4, Rgba{130, 120, 110, 255});
    canvas.FillEllipse(570 + i * 2.4f, y, 7, 4, Rgba{120, 112, 104, 255});
  }
  // Grass, flowers and pebbles everywhere else.
  for (int i = 0; i < 260; ++i) {
    const float x = dice.Next(0, 1024), y = dice.Next(350, 600);
    if (y > 460 && y < 540 && x > 470 && x < 780) continue;
    const std::uint8_t green = static_cast<std::uint8_t>(dice.Next(70, 130));
    Bar(canvas, x, y, x + dice.Next(-5, 5), y - dice.Next(8, 18), 2, Rgba{40, green, 50, 255});
  }
  const Rgba petals[3] = {Rgba{230, 140, 170, 255}, Rgba{240, 236, 220, 255}, Rgba{230, 200, 90, 255}};
  // Seventy flowers, skipping the same pond box. Colours cycle by i, so a skipped i also skips its
  // colour.
  for (int i = 0; i < 70; ++i) {
    const float x = dice.Next(0, 1024), y = dice.Next(360, 600);
    if (y > 460 && y < 540 && x > 470 && x < 780) continue;
    const Rgba petal = petals[i % 3];
    // Five petals 1.2566 rad apart (a fifth of a turn), each 3 px from the flower's centre.
    for (int p = 0; p < 5; ++p) {
      const float a = p * 1.2566f;
      canvas.FillEllipse(x + 3 * std::cos(a), y + 3 * std::sin(a), 2.2f, 2.2f, petal);
    }
    canvas.FillEllipse(x, y, 1.4f, 1.4f, Rgba{200, 150, 50, 255});
  }
  for (int i = 0; i < 40; ++i) {
    canvas.FillEllipse(dice.Next(0, 1024), dice.Next(380, 600), dice.Next(3, 7), dice.Next(2, 4), Rgba{100, 96, 90, 255});
  }
  // Twenty-four fireflies among the sky and the trees: a faint halo at alpha 60 around a bright
  // core.
  for (int i = 0; i < 24; ++i) {
    const float x = dice.Next(0, 1024), y = dice.Next(150, 440);
    canvas.FillEllipse(x, y, 4, 4, Rgba{250, 240, 140, 60});
    canvas.FillEllipse(x, y, 1.5f, 1.5f, Rgba{255, 250, 170, 255});
  }
}

// What stands in front of the garden's things: bushes, tufts of tall grass, leaves of the trees.
void GardenFront(CDice& dice) {
  CCanvas front(1024, 600);
  // Five bushes 60 px apart from x 760, with every odd one raised 16 px.
  for (int i = 0; i < 5; ++i) {
    const float x = 760 + i * 60.0f;
    front.FillEllipse(x, 470 - (i % 2) * 16, 48, 40, Rgba{24, static_cast<std::uint8_t>(56 + i * 6), 34, 255});
  }
  for (int i = 0; i < 4; ++i) front.FillEllipse(40 + i * 70.0f, 560, 56, 46, Rgba{22, static_cast<std::uint8_t>(50 + i * 6), 30, 255});
  // Sixty loose leaves over the right-hand bushes, placed at random within 740 to 1024 by 430 to
  // 500.
  for (int i = 0; i < 60; ++i) {
    const float x = dice.Next(740, 1024), y = dice.Next(430, 500);
    front.FillEllipse(x, y, 5, 3, Rgba{40, static_cast<std::uint8_t>(dice.Next(80, 110)), 44, 220});
  }
  // Tufts of tall grass before the trowel, the snail and the mushroom.
  for (const auto& tuft : {std::pair{186.0f, 480.0f}, {308.0f, 428.0f}, {150.0f, 374.0f}, {350.0f, 560.0f}}) {
    // Seven blades per tuft. The bases spread from −9 to +9 in steps of 3 and the tips from −15 to
    // +15 in steps of 5, so each tuft fans outward; the tips rise 16 to 28 px.
    for (int blade = 0; blade < 7; ++blade) {
      Bar(front, tuft.first + blade * 3.0f - 9, tuft.second, tuft.first + blade * 5.0f - 15, tuft.second - dice.Next(16, 28), 2.5f, Rgba{40, static_cast<std::uint8_t>(90 + blade * 6), 50, 255});
    }
  }
  // Leaves hanging before the nest and the kite.
  for (const auto& twig : {std::pair{640.0f, 222.0f}, {978.0f, 184.0f}}) {
    // Six leaves per twig, 6 px apart starting at x − 14, with every other one 5 px lower.
    for (int leaf = 0; leaf < 6; ++leaf) front.FillEllipse(twig.first + leaf * 6.0f - 14, twig.second + (leaf % 2) * 5.0f, 6, 4, Rgba{34, 96, 48, 255});
  }
  Save(front, "pictures/garden_front.png");
}

}  // namespace

// Order matters because each call paints over the last: the window covers the curtains' inner
// edges, and the chest and its clutter come after the floor.
void Study() {
  CCanvas canvas(1024, 600);
  StudyWall(canvas);
  StudyFloor(canvas);
  // The window to the garden, lit by the moon: the way out of the study.
  canvas.FillRoundRect(600, 60, 300, 220, 10, Rgba{60, 40, 30, 255});
  canvas.VerticalGradient(614, 74, 272, 192, kNight, kDusk);
  canvas.FillEllipse(800, 130, 30, 30, Rgba{250, 244, 210, 255});
  // The mullions are centred on the glass: the vertical bar at 746 to 754 (middle 750) and the
  // horizontal bar at 166 to 174 (middle 170).
  canvas.FillRect(746, 74, 8, 192, Rgba{60, 40, 30, 255});
  canvas.FillRect(614, 166, 272, 8, Rgba{60, 40, 30, 255});
  // The sill extends 10 px past the frame on each side.
  canvas.FillRect(590, 276, 320, 12, Rgba{80, 54, 40, 255});
  StudyShelves(canvas);
  StudyDesk(canvas);
  Chest(canvas);
  StudyFloorClutter(canvas);
  Save(canvas, "pictures/study.png");
  StudyFront();

  // The chest once open, and with the puzzle's stars lit inside.
  const auto openChest = [] {
    CCanvas open(240, 160);
    open.FillRoundRect(10, 30, 220, 130, 12, Rgba{120, 80, 40, 255});
    // The lid is drawn after the body and overlaps its top 10 rows.
    open.FillRoundRect(10, 0, 220, 40, 10, Rgba{90, 60, 30, 255});
    open.FillRect(24, 44, 192, 100, Rgba{40, 26, 14, 255});
    return open;
  };
  Save(openChest(), "pictures/chest_open.png");
  CCanvas lit = openChest();
  // A faint light (alpha 70) under one large gold star and two small cream ones.
  lit.FillEllipse(120, 94, 80, 44, Rgba{255, 220, 120, 70});
  lit.FillStar(120, 96, 40, 16, 5, kGold);
  lit.FillStar(70, 80, 12, 5, 5, kCream);
  lit.FillStar(172, 84, 14, 6, 5, kCream);
  Save(lit, "pictures/chest_stars.png");

  // The off and on tiles share the same layout (border 2 to 94, face 8 to 88), so they swap in
  // place; only the on tile gets a star at the centre.
  CCanvas tile(96, 96);
  tile.FillRoundRect(2, 2, 92, 92, 14, Rgba{60, 50, 90, 255});
  tile.FillRoundRect(8, 8, 80, 80, 10, Rgba{90, 80, 140, 255});
  Save(tile, "pictures/tile_off.png");
  CCanvas on(96, 96);
  on.FillRoundRect(2, 2, 92, 92, 14, kGold);
  on.FillRoundRect(8, 8, 80, 80, 10, Rgba{255, 220, 120, 255});
  on.FillStar(48, 48, 26, 11, 5, Rgba{255, 250, 220, 255});
  Save(on, "pictures/tile_on.png");
}

void Garden() {
  // A fixed seed makes the garden's random parts come out the same on every run.
  CDice dice(2024);
  CCanvas canvas(1024, 600);
  canvas.VerticalGradient(0, 0, 1024, 360, kNight, kDusk);
  // Stars restarts its own seed on every call, so these 50 stars repeat the x, size and alpha of
  // the backdrop's first 50, with y taken modulo 300 instead of 480.
  Stars(canvas, 50, 300);
  canvas.FillEllipse(160, 90, 44, 44, Rgba{250, 244, 210, 255});
  // Two distant dark hills near y 300, partly covered by the fence and ground that GardenGround
  // paints next.
  canvas.FillEllipse(320, 300, 260, 50, Rgba{36, 44, 70, 255});
  canvas.FillEllipse(820, 304, 300, 44, Rgba{32, 40, 64, 255});
  GardenGround(canvas, dice);
  Save(canvas, "pictures/garden.png");
  // Runs after GardenGround with the same dice, so its random shapes continue that sequence.
  GardenFront(dice);
}

// Each thing is painted on a transparent canvas of its own size and saved as pictures/NAME.png.
void StudyThings() {
  // Key: a bow ring with a hole at (8, 9), a shaft from x 14 to 35, and two bits hanging below it
  // at x 24 and 29.
  SaveThing("key", 36, 18, [](CCanvas& c) {
    c.FillEllipse(8, 9, 7, 7, kBrass);
    c.FillEllipse(8, 9, 3, 3, Rgba{70, 45, 25, 255});
    c.FillRect(14, 7, 21, 4, kBrass);
    c.FillRect(29, 11, 3, 5, kBrass);
    c.FillRect(24, 11, 3, 4, kBrass);
  });
  SaveThing("apple", 26, 28, [](CCanvas& c) {
    c.FillEllipse(13, 17, 11, 10, Rgba{150, 44, 40, 255});
    c.FillEllipse(9, 13, 3, 4, Rgba{190, 100, 90, 200});
    c.FillRect(12, 2, 2, 7, Rgba{90, 60, 30, 255});
    c.FillEllipse(17, 5, 5, 2, Rgba{60, 110, 60, 255});
  });
  // The handle is a solid ellipse on the right side, with a band across the cup.
  SaveThing("cup", 30, 26, [](CCanvas& c) {
    c.FillRoundRect(2, 4, 20, 20, 5, Rgba{200, 170, 120, 255});
    c.FillEllipse(23, 13, 6, 6, Rgba{200, 170, 120, 255});
    c.FillRect(2, 9, 20, 3, Rgba{130, 60, 50, 255});
  });
  SaveThing("book", 30, 20, [](CCanvas& c) {
    c.FillRoundRect(0, 0, 30, 20, 2, kSpines[1]);
    c.FillRect(3, 16, 27, 3, kCream);
    c.FillRect(10, 6, 14, 3, kSpines[3]);
  });
  SaveThing("clock", 26, 30, [](CCanvas& c) {
    c.FillRect(11, 0, 4, 5, kBrass);
    c.FillEllipse(13, 17, 12, 12, kBrass);
    c.FillEllipse(13, 17, 9, 9, Rgba{210, 190, 150, 255});
    c.FillRect(12, 10, 2, 8, kInk);
    c.FillRect(12, 16, 7, 2, kInk);
  });
  SaveThing("spectacles", 34, 14, [](CCanvas& c) {
    // kHitArea is laid over the whole picture first; the lenses and the bridge paint over it.
    c.FillRoundRect(0, 1, 34, 13, 5, kHitArea);
    for (float x : {8.0f, 26.0f}) {
      c.FillEllipse(x, 8, 7, 5.5f, kBrass);
      c.FillEllipse(x, 8, 5, 3.6f, Rgba{170, 190, 200, 200});
    }
    c.FillRect(14, 5, 6, 2, kBrass);
    c.FillRect(0, 4, 3, 2, kBrass);
    c.FillRect(31, 4, 3, 2, kBrass);
  });
  // kHitArea fills the ring's whole ellipse first, hole included.
  SaveThing("ring", 16, 14, [](CCanvas& c) {
    c.FillEllipse(8, 8, 7, 5.5f, kHitArea);
    // An elliptical band whose normalised radius must lie between 0.6 and 1, leaving a hole 4.2 by
    // 3.3 px. For (14, 8), r = 6/7 ≈ 0.86, inside the band; the centre (8, 8) has r = 0 and stays
    // clear.
    c.Fill([](float x, float y) {
      const float r = std::hypot((x - 8) / 7.0f, (y - 8) / 5.5f);
      return r < 1.0f && r > 0.6f;
    }, kGold, 0, 0, 16, 14);
    // A red stone at the ring's top, whose outer edge is at y 2.5, and a small gold clasp at the
    // bottom.
    c.FillEllipse(8, 3, 3, 3, Rgba{200, 40, 60, 255});
    c.FillEllipse(8, 12, 2, 1.5f, kGold);
  });
  SaveThing("scissors", 30, 18, [](CCanvas& c) {
    // Two blades crossing near (15, 9), where the pivot dot goes.
    Bar(c, 4, 4, 28, 13, 3, Rgba{150, 150, 160, 255});
    Bar(c, 4, 14, 28, 5, 3, Rgba{130, 130, 140, 255});
    for (float y : {4.0f, 14.0f}) {
      // Handle rings around (4, 4) and (4, 14), each a 0.5 to 1 band of a 4 by 3.5 ellipse. Each
      // Fill samples only its own 9 by 8 box, starting 4 px above the ring's centre.
      c.Fill([y](float px, float py) {
        const float r = std::hypot((px - 4) / 4.0f, (py - y) / 3.5f);
        return r < 1.0f && r > 0.5f;
      }, Rgba{60, 60, 70, 255}, 0, y - 4, 9, 8);
    }
    c.FillEllipse(15, 9, 2.5f, 2.5f, Rgba{60, 60, 70, 255});
  });
  // A yellow body with a darker line, a wooden point from x 0 to 6, a graphite tip, and a pink
  // eraser from x 36 to 40.
  SaveThing("pencil", 40, 8, [](CCanvas& c) {
    c.FillRect(6, 1, 30, 6, Rgba{210, 170, 60, 255});
    c.FillRect(6, 3, 30, 1, Rgba{180, 140, 50, 255});
    c.FillPolygon({6, 1, 6, 7, 0, 4}, Rgba{220, 190, 140, 255});
    c.FillPolygon({2, 3, 2, 5, 0, 4}, kInk);
    c.FillRect(36, 1, 4, 6, Rgba{210, 120, 130, 255});
  });
  // An envelope whose flap meets at (15, 11), sealed there with red wax.
  SaveThing("letter", 30, 20, [](CCanvas& c) {
    c.FillRect(0, 0, 30, 20, Rgba{236, 224, 190, 255});
    c.FillPolygon({0, 0, 30, 0, 15, 11}, Rgba{222, 208, 170, 255});
    c.FillEllipse(15, 11, 3.5f, 3.5f, Rgba{170, 40, 40, 255});
  });
  // Flanges at top and bottom, with four stripes on the thread between them at y 6, 9, 12 and 15.
  SaveThing("spool", 18, 22, [](CCanvas& c) {
    c.FillRoundRect(0, 0, 18, 4, 1, Rgba{190, 150, 100, 255});
    c.FillRoundRect(0, 18, 18, 4, 1, Rgba{190, 150, 100, 255});
    c.FillRect(3, 4, 12, 14, Rgba{170, 52, 48, 255});
    for (int i = 0; i < 4; ++i) c.FillRect(3, 6 + i * 3.0f, 12, 1, Rgba{130, 36, 36, 255});
  });
  SaveThing("spoon", 28, 8, [](CCanvas& c) {
    c.FillEllipse(6, 4, 6, 3.5f, kSilver);
    c.FillEllipse(5, 3, 3, 1.5f, Rgba{230, 232, 240, 255});
    c.FillRoundRect(11, 3, 17, 2.5f, 1, kSilver);
  });

  SaveThing("lantern", 28, 42, [](CCanvas& c) {
    c.FillRoundRect(9, 0, 10, 6, 2, Rgba{30, 40, 30, 255});
    c.FillRoundRect(2, 6, 24, 34, 6, Rgba{30, 40, 30, 255});
    c.FillRoundRect(6, 10, 16, 26, 4, Rgba{200, 170, 90, 255});
    c.FillEllipse(14, 24, 4, 7, Rgba{250, 230, 170, 255});
  });
  // A star fallen among the others of the sky: only a little bigger.
  SaveThing("star", 22, 22, [](CCanvas& c) { c.FillStar(11, 11, 10, 4, 5, Rgba{255, 250, 220, 230}); });
  // A foot, a shell of three rings, and a feeler rising from the foot's left end.
  SaveThing("snail", 26, 18, [](CCanvas& c) {
    c.FillRoundRect(0, 12, 24, 6, 3, Rgba{110, 120, 90, 255});
    c.FillEllipse(14, 9, 8, 8, Rgba{120, 90, 60, 255});
    c.FillEllipse(14, 9, 5, 5, Rgba{100, 72, 48, 255});
    c.FillEllipse(14, 9, 2, 2, Rgba{130, 100, 70, 255});
    Bar(c, 3, 13, 1, 5, 1.5f, Rgba{110, 120, 90, 255});
  });
  SaveThing("wateringcan", 40, 28, [](CCanvas& c) {
    c.FillRoundRect(8, 8, 20, 20, 3, Rgba{80, 104, 92, 255});
    Bar(c, 26, 20, 38, 6, 3, Rgba{80, 104, 92, 255});
    c.FillEllipse(38, 5, 3, 3, Rgba{70, 90, 80, 255});
    // The handle is the left half (x < 10) of a 0.7 to 1 elliptical band around (10, 14). The
    // point (2, 14) has r = 8/9 ≈ 0.89, so it is filled.
    c.Fill([](float x, float y) {
      const float r = std::hypot((x - 10) / 9.0f, (y - 14) / 12.0f);
      return r < 1.0f && r > 0.7f && x < 10;
    }, Rgba{70, 90, 80, 255}, 0, 0, 12, 28);
    c.FillRect(8, 12, 20, 2, Rgba{60, 80, 70, 255});
  });
  // kHitArea first under the neck (x 16 to 24), then the blade diamond, the neck and the wooden
  // grip.
  SaveThing("trowel", 34, 12, [](CCanvas& c) {
    c.FillRect(16, 3, 8, 6, kHitArea);
    c.FillPolygon({0, 6, 12, 0, 18, 6, 12, 12}, Rgba{150, 150, 150, 255});
    c.FillRect(18, 5, 4, 2, Rgba{110, 110, 110, 255});
    c.FillRoundRect(22, 3, 12, 6, 3, Rgba{120, 80, 40, 255});
  });
  SaveThing("frog", 26, 18, [](CCanvas& c) {
    c.FillEllipse(13, 11, 10, 6, Rgba{60, 120, 60, 255});
    c.FillEllipse(7, 5, 4, 4, Rgba{60, 120, 60, 255});
    c.FillEllipse(19, 5, 4, 4, Rgba{60, 120, 60, 255});
    c.FillEllipse(7, 5, 1.6f, 1.6f, kInk);
    c.FillEllipse(19, 5, 1.6f, 1.6f, kInk);
    c.FillEllipse(3, 15, 4, 2, Rgba{50, 104, 50, 255});
    c.FillEllipse(23, 15, 4, 2, Rgba{50, 104, 50, 255});
  });
  // A stem, a cap, a 2 px band that flattens the cap's underside at y 9 to 11, and three cream
  // dots.
  SaveThing("mushroom", 18, 20, [](CCanvas& c) {
    c.FillRoundRect(6, 9, 6, 11, 2, Rgba{220, 210, 190, 255});
    c.FillEllipse(9, 9, 9, 7, Rgba{170, 50, 40, 255});
    c.FillRect(0, 9, 18, 2, Rgba{170, 50, 40, 255});
    for (const auto& dot : {std::pair{5.0f, 6.0f}, {11.0f, 4.0f}, {13.0f, 8.0f}}) c.FillEllipse(dot.first, dot.second, 1.3f, 1.3f, kCream);
  });
  SaveThing("nest", 36, 18, [](CCanvas& c) {
    c.FillEllipse(18, 10, 17, 8, Rgba{90, 64, 40, 255});
    c.FillEllipse(18, 7, 12, 4, Rgba{50, 36, 24, 255});
    for (float x : {13.0f, 19.0f, 24.0f}) c.FillEllipse(x, 7, 3, 2.5f, Rgba{170, 200, 210, 255});
    for (int i = 0; i < 5; ++i) Bar(c, 4 + i * 7.0f, 12, 8 + i * 7.0f, 16, 1.2f, Rgba{120, 90, 56, 255});
  });
  // A palm, four fingers 3.5 px apart with alternate tops at y 1 and 3, a thumb on the right, and
  // a darker cuff.
  SaveThing("glove", 24, 26, [](CCanvas& c) {
    c.FillRoundRect(4, 10, 14, 16, 4, Rgba{200, 170, 90, 255});
    for (int i = 0; i < 4; ++i) c.FillRoundRect(4 + i * 3.5f, 1 + (i % 2) * 2.0f, 3.5f, 12, 1.7f, Rgba{200, 170, 90, 255});
    c.FillRoundRect(16, 12, 8, 4, 2, Rgba{200, 170, 90, 255});
    c.FillRect(4, 22, 14, 3, Rgba{150, 120, 60, 255});
  });
  // Nine spines at 3.3 + 0.32i rad (3.3 to 5.86, all in the upper half) from (16, 14), drawn
  // before the body so it hides their roots; i = 4 reaches about (14.0, 1.1).
  SaveThing("hedgehog", 34, 22, [](CCanvas& c) {
    for (int i = 0; i < 9; ++i) {
      const float a = 3.3f + i * 0.32f;
      Bar(c, 16, 14, 16 + 15 * std::cos(a), 14 + 13 * std::sin(a), 3, Rgba{80, 60, 44, 255});
    }
    c.FillEllipse(16, 14, 12, 8, Rgba{100, 76, 54, 255});
    c.FillEllipse(28, 16, 6, 4, Rgba{170, 140, 110, 255});
    c.FillEllipse(33, 16, 1.5f, 1.5f, kInk);
    c.FillEllipse(28, 14, 1.2f, 1.2f, kInk);
  });
  // A red diamond with gold triangles in two opposite quarters, plus a cream tail line with a blue
  // bow on it.
  SaveThing("kite", 30, 36, [](CCanvas& c) {
    c.FillPolygon({15, 0, 28, 12, 15, 26, 2, 12}, Rgba{190, 60, 60, 255});
    c.FillPolygon({15, 0, 28, 12, 15, 12}, Rgba{220, 180, 70, 255});
    c.FillPolygon({2, 12, 15, 26, 15, 12}, Rgba{220, 180, 70, 255});
    Bar(c, 15, 26, 18, 35, 1, kCream);
    c.FillPolygon({16, 30, 20, 28, 19, 32}, Rgba{70, 110, 170, 255});
  });
}

}  // namespace samplecontent
