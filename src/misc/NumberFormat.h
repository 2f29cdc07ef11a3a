#pragma once
// The fixed text patterns in which numbers and value types are saved as attributes.
// Each returns its own string, so no pattern can overflow a buffer, however large
// the value.
#include <string>

#include "misc/Poly.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::graphics {
// Colours are a type of the graphics layer above this one, which defines the colour forms
// declared here beside the colour itself.
struct Color;
}  // namespace tarn::graphics

namespace tarn::misc {

// Decimals a float is saved with: 3 when its fractional part times 1000 is not 0 as a
// float, else 0, so whole values are written without a decimal point. A fraction that
// vanishes at three decimals still gets them: -1.9999925 is written "-2.000".
int FloatPrecision(float x);

std::string FormatFloat(float x);
std::string FormatInt(int x);
std::string FormatBool(bool x);
std::string FormatFloatVector(const Vector<float>& v);
std::string FormatIntVector(const Vector<int>& v);
std::string FormatFloatRect(const Rect<float>& r);
std::string FormatInsets(float left, float top, float right, float bottom);
std::string FormatPoly4(const Poly4& p);
// The packed 0xAARRGGBB word as a signed decimal: alpha 128 and up is negative.
std::string FormatColor(const graphics::Color& c);

}  // namespace tarn::misc
