#pragma once
// Rectangles {X, Y, Width, Height} in float and int forms. A rectangle covers
// X <= x < X + Width and Y <= y < Y + Height; the int form computes its edges in 64 bits.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "misc/Vector.h"

namespace tarn::misc {

template <class T>
struct Rect {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, int>, "float or int rect");
  T X = 0;
  T Y = 0;
  T Width = 0;
  T Height = 0;

  constexpr Rect() = default;
  // Any mix of float and int fields; float ones truncate for the int form.
  template <class A, class B, class C, class D,
            std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
                                 std::is_arithmetic_v<C> && std::is_arithmetic_v<D>,
                             int> = 0>
  constexpr Rect(A x, B y, C width, D height)
      : X(detail::ConvertTo<T>(x)),
        Y(detail::ConvertTo<T>(y)),
        Width(detail::ConvertTo<T>(width)),
        Height(detail::ConvertTo<T>(height)) {}
  template <class U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
  constexpr explicit Rect(const Rect<U>& o) : Rect(o.X, o.Y, o.Width, o.Height) {}
  // The rectangle spanned by two opposite corners, in either order.
  constexpr Rect(const Vector<T>& a, const Vector<T>& b)
      : X(std::min(a.X, b.X)),
        Y(std::min(a.Y, b.Y)),
        Width(Narrow(Wide(std::max(a.X, b.X)) - std::min(a.X, b.X))),
        Height(Narrow(Wide(std::max(a.Y, b.Y)) - std::min(a.Y, b.Y))) {}

  constexpr bool IsContains(T x, T y) const {
    return X <= x && Wide(x) < Right() && Y <= y && Wide(y) < Bottom();
  }
  // Edges may touch.
  constexpr bool IsContains(const Rect& o) const {
    return o.X >= X && o.Y >= Y && o.Right() <= Right() && o.Bottom() <= Bottom();
  }
  // Touching edges do not intersect.
  constexpr bool IsIntersects(const Rect& o) const {
    return !(X >= o.Right() || Y >= o.Bottom() || o.X >= Right() || o.Y >= Bottom());
  }
  // The common part; the all-zero rect when there is none (a zero width or height stays).
  constexpr Rect GetIntersection(const Rect& o) const {
    const auto left = std::max<Wide>(X, o.X);
    const auto top = std::max<Wide>(Y, o.Y);
    const auto right = std::min(Right(), o.Right());
    const auto bottom = std::min(Bottom(), o.Bottom());
    if (right - left < 0 || bottom - top < 0) return Rect();
    return Rect(Narrow(left), Narrow(top), Narrow(right - left), Narrow(bottom - top));
  }
  // The bounding rectangle of both.
  constexpr Rect GetUnion(const Rect& o) const {
    const auto left = std::min<Wide>(X, o.X);
    const auto top = std::min<Wide>(Y, o.Y);
    const auto right = std::max(Right(), o.Right());
    const auto bottom = std::max(Bottom(), o.Bottom());
    return Rect(Narrow(left), Narrow(top), Narrow(right - left), Narrow(bottom - top));
  }

  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
  }
  friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

 private:
  using Wide = std::conditional_t<std::is_same_v<T, int>, std::int64_t, T>;
  static constexpr T Narrow(Wide v) {
    if constexpr (std::is_same_v<T, int>)
      return detail::WrapInt(v);
    else
      return v;
  }
  constexpr Wide Right() const { return Wide(X) + Width; }
  constexpr Wide Bottom() const { return Wide(Y) + Height; }
};

using FloatRect = Rect<float>;
using IntRect = Rect<int>;

}  // namespace tarn::misc
