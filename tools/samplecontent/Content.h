#pragma once
// What the parts of samplecontent share: the palette, saving a picture into the game folder,
// a fixed sky of stars, bars and a seeded scatter of clutter (the same on every build).
#include <functional>
#include <string>

#include "Painter.h"

namespace samplecontent {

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
constexpr Rgba kSilver{176, 180, 190, 255};
// Painted under the open parts of a thing (a ring's hole, between a chime's rods): not seen, but
// a click there still finds the thing, whose picture is its outline for clicks.
constexpr Rgba kHitArea{0, 0, 0, 6};
// The spines of books on every shelf.
constexpr Rgba kSpines[5] = {Rgba{150, 40, 40, 255}, Rgba{40, 90, 140, 255}, Rgba{60, 120, 60, 255},
                             Rgba{180, 150, 60, 255}, Rgba{100, 60, 130, 255}};

// Writes the canvas as name (a path in the game folder); a failure makes the tool fail.
void Save(const CCanvas& canvas, const std::string& name);
// A thing to find: its own transparent picture of w x h, painted by paint, as pictures/NAME.png.
void SaveThing(const std::string& name, int w, int h, const std::function<void(CCanvas&)>& paint);
// A few fixed stars above the given height.
void Stars(CCanvas& canvas, int count, float height);
// A bar of the given width from one point to another: a tube, a leg, a line of a chart.
void Bar(CCanvas& canvas, float x0, float y0, float x1, float y1, float width, Rgba color);

// Numbers from a seed, so that scattered clutter lies where it lay on the last build.
class CDice {
 public:
  explicit CDice(unsigned seed) : m_Seed(seed) {}
  // A number in [low, high).
  float Next(float low, float high);

 private:
  unsigned m_Seed;
};

// The scenes and their things, by level.
void Study();
void Garden();
void StudyThings();
void Observatory();
void Balcony();
void Drawer();
void TowerThings();

}  // namespace samplecontent
