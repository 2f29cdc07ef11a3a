#pragma once
// Two-component vectors in float and int forms. Float-to-int conversions truncate
// toward zero (saturating, NaN to 0); int arithmetic wraps on 32 bits instead of
// overflowing, and an int division by 0 (or INT_MIN by -1) gives 0.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "misc/Matrix.h"
#include "misc/NumberCast.h"

namespace tarn::misc {

namespace detail {
constexpr int WrapInt(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }
// a*b + c*d on 32 bits; the 64-bit sum of two such products may overflow, so it wraps unsigned.
constexpr int WrapProducts(int a, int b, int c, int d) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::int64_t{a} * b) +
                                                     static_cast<std::uint64_t>(std::int64_t{c} * d)));
}
constexpr int SafeDivide(int a, int b) {
  return (b == 0 || (b == -1 && a == INT32_MIN)) ? 0 : a / b;
}
template <class T, class U>
constexpr T ConvertTo(U v) {
  if constexpr (std::is_integral_v<T> && std::is_floating_point_v<U>)
    return NumberCast<T>(v);
  else
    return static_cast<T>(v);
}
}  // namespace detail

template <class T>
struct Vector {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, int>, "float or int vector");
  T X = 0;
  T Y = 0;

  constexpr Vector() = default;
  template <class A, class B,
            std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B>, int> = 0>
  constexpr Vector(A x, B y) : X(detail::ConvertTo<T>(x)), Y(detail::ConvertTo<T>(y)) {}
  // An int vector widens to a float one implicitly; the other way truncates and is explicit.
  template <class U, std::enable_if_t<!std::is_same_v<T, U> && std::is_same_v<T, float>, int> = 0>
  constexpr Vector(const Vector<U>& o) : Vector(o.X, o.Y) {}
  template <class U, std::enable_if_t<!std::is_same_v<T, U> && std::is_same_v<T, int>, int> = 0>
  constexpr explicit Vector(const Vector<U>& o) : Vector(o.X, o.Y) {}

  // x^2 + y^2 (wrapping on 32 bits for the int form).
  constexpr T ModSqr() const {
    if constexpr (std::is_same_v<T, int>)
      return detail::WrapProducts(X, X, Y, Y);
    else
      return X * X + Y * Y;
  }
  // Float form: a float; int form: an int (a float partner is multiplied in float
  // and truncated).
  template <class U>
  constexpr T Dot(const Vector<U>& o) const {
    if constexpr (std::is_same_v<T, int> && std::is_same_v<U, int>)
      return detail::WrapProducts(X, o.X, Y, o.Y);
    else
      return detail::ConvertTo<T>(static_cast<float>(X) * static_cast<float>(o.X) +
                                  static_cast<float>(Y) * static_cast<float>(o.Y));
  }

  template <class U>
  constexpr Vector& operator+=(const Vector<U>& o);
  template <class U>
  constexpr Vector& operator-=(const Vector<U>& o);
  constexpr Vector& operator*=(float f);
  constexpr Vector& operator*=(const Matrix<float>& m);
};

using FloatVector = Vector<float>;
using IntVector = Vector<int>;

// Float vector operations.
constexpr FloatVector operator+(const FloatVector& a, const FloatVector& b) {
  return {a.X + b.X, a.Y + b.Y};
}
constexpr FloatVector operator-(const FloatVector& a, const FloatVector& b) {
  return {a.X - b.X, a.Y - b.Y};
}
constexpr FloatVector operator+(const FloatVector& a, const IntVector& b) {
  return a + FloatVector(b);
}
constexpr FloatVector operator-(const FloatVector& a, const IntVector& b) {
  return a - FloatVector(b);
}
constexpr FloatVector operator*(const FloatVector& a, float f) { return {a.X * f, a.Y * f}; }
constexpr FloatVector operator*(float f, const FloatVector& a) { return a * f; }
constexpr FloatVector operator/(const FloatVector& a, float f) { return {a.X / f, a.Y / f}; }
constexpr FloatVector operator/(const FloatVector& a, int d) {
  return a / static_cast<float>(d);
}
constexpr FloatVector operator-(const FloatVector& a) { return {-a.X, -a.Y}; }
constexpr FloatVector operator*(const FloatVector& p, const Matrix<float>& m) {
  return {p.X * m.m[0][0] + p.Y * m.m[1][0] + m.m[2][0],
          p.X * m.m[0][1] + p.Y * m.m[1][1] + m.m[2][1]};
}

// Int vector operations.
constexpr IntVector operator+(const IntVector& a, const IntVector& b) {
  return {detail::WrapInt(std::int64_t{a.X} + b.X), detail::WrapInt(std::int64_t{a.Y} + b.Y)};
}
constexpr IntVector operator-(const IntVector& a, const IntVector& b) {
  return {detail::WrapInt(std::int64_t{a.X} - b.X), detail::WrapInt(std::int64_t{a.Y} - b.Y)};
}
// The float sum, truncated.
constexpr IntVector operator+(const IntVector& a, const FloatVector& b) {
  return {static_cast<float>(a.X) + b.X, static_cast<float>(a.Y) + b.Y};
}
// Each float component is truncated first, then subtracted.
constexpr IntVector operator-(const IntVector& a, const FloatVector& b) {
  return a - IntVector(b);
}
constexpr IntVector operator*(const IntVector& a, int f) {
  return {detail::WrapInt(std::int64_t{a.X} * f), detail::WrapInt(std::int64_t{a.Y} * f)};
}
constexpr IntVector operator*(int f, const IntVector& a) { return a * f; }
constexpr IntVector operator/(const IntVector& a, int d) {
  return {detail::SafeDivide(a.X, d), detail::SafeDivide(a.Y, d)};
}
constexpr IntVector operator-(const IntVector& a) {
  return {detail::WrapInt(-std::int64_t{a.X}), detail::WrapInt(-std::int64_t{a.Y})};
}
// Transformed in float, truncated.
constexpr IntVector operator*(const IntVector& p, const Matrix<float>& m) {
  return IntVector(FloatVector(p) * m);
}

// Exact comparison; int components are compared as floats.
template <class A, class B>
constexpr bool operator==(const Vector<A>& a, const Vector<B>& b) {
  return static_cast<float>(a.X) == static_cast<float>(b.X) &&
         static_cast<float>(a.Y) == static_cast<float>(b.Y);
}
template <class A, class B>
constexpr bool operator!=(const Vector<A>& a, const Vector<B>& b) {
  return !(a == b);
}

template <class T>
template <class U>
constexpr Vector<T>& Vector<T>::operator+=(const Vector<U>& o) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<U, int>, "int += int only");
  return *this = *this + o;
}
template <class T>
template <class U>
constexpr Vector<T>& Vector<T>::operator-=(const Vector<U>& o) {
  static_assert(std::is_same_v<T, float>, "float vectors only");
  return *this = *this - o;
}
template <class T>
constexpr Vector<T>& Vector<T>::operator*=(float f) {
  static_assert(std::is_same_v<T, float>, "float vectors only");
  return *this = *this * f;
}
template <class T>
constexpr Vector<T>& Vector<T>::operator*=(const Matrix<float>& m) {
  static_assert(std::is_same_v<T, float>, "float vectors only");
  return *this = *this * m;
}

// The length of the vector.
inline float CalculateFloatVectorModule(const FloatVector& v) { return std::sqrt(v.ModSqr()); }

// Reads "x y" as two floats (as "%f %f" scans); components that do not scan stay 0.
FloatVector ParseFloatVector(std::wstring_view text);

}  // namespace tarn::misc
