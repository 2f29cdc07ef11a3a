#pragma once
namespace tarn::misc {

// Clamps value into [a, b], swapping the bounds first when a > b.
template <class T>
constexpr T ClampValue(T value, T a, T b) {
  if (a > b) {
    const T lower = b;
    b = a;
    a = lower;
  }
  return value < a ? a : (value > b ? b : value);
}

}  // namespace tarn::misc
