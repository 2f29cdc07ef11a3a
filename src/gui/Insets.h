#pragma once
// Inner margins of a widget, stored in the order Left, Right, Top, Bottom; the four-value
// constructor takes them as left, top, right, bottom, as scripts and definitions give them.
#include <type_traits>

namespace tarn::gui {

template <class T>
struct Insets {
  static_assert(std::is_arithmetic_v<T>, "numeric insets");
  T Left = 0;
  T Right = 0;
  T Top = 0;
  T Bottom = 0;

  constexpr Insets() = default;
  constexpr Insets(T left, T top, T right, T bottom)
      : Left(left), Right(right), Top(top), Bottom(bottom) {}

  friend constexpr bool operator==(const Insets& a, const Insets& b) {
    return a.Left == b.Left && a.Right == b.Right && a.Top == b.Top && a.Bottom == b.Bottom;
  }
  friend constexpr bool operator!=(const Insets& a, const Insets& b) { return !(a == b); }
};

using FloatInsets = Insets<float>;
using IntInsets = Insets<int>;

}  // namespace tarn::gui
