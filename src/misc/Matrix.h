#pragma once
// A 3 x 3 matrix for 2-D affine transforms. Points are row vectors, so a point (x, y)
// maps to (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21), and A * B applies A first.
#include <cstddef>

namespace tarn::misc {

template <class T>
struct Matrix {
  T m[3][3] = {};

  constexpr Matrix() = default;
  constexpr Matrix(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22)
      : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

  // Indices beyond 2 are held to 2, so a bad index never leaves the matrix.
  constexpr T& Elem(std::size_t row, std::size_t column) { return m[Fit(row)][Fit(column)]; }
  constexpr const T& Elem(std::size_t row, std::size_t column) const {
    return m[Fit(row)][Fit(column)];
  }

  constexpr Matrix& operator*=(const Matrix& o) { return *this = *this * o; }

  friend constexpr Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
  }
  friend constexpr Matrix operator+(const Matrix& a, const Matrix& b) {
    return Apply(a, [&](int i, int j) { return a.m[i][j] + b.m[i][j]; });
  }
  friend constexpr Matrix operator-(const Matrix& a, const Matrix& b) {
    return Apply(a, [&](int i, int j) { return a.m[i][j] - b.m[i][j]; });
  }
  friend constexpr Matrix operator*(const Matrix& a, T f) {
    return Apply(a, [&](int i, int j) { return a.m[i][j] * f; });
  }
  friend constexpr Matrix operator/(const Matrix& a, T f) {
    return Apply(a, [&](int i, int j) { return a.m[i][j] / f; });
  }
  friend constexpr Matrix operator-(const Matrix& a) {
    return Apply(a, [&](int i, int j) { return -a.m[i][j]; });
  }
  friend constexpr bool operator==(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (!(a.m[i][j] == b.m[i][j])) return false;
    return true;
  }
  friend constexpr bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

 private:
  static constexpr std::size_t Fit(std::size_t i) { return i < 3 ? i : 2; }
  template <class F>
  static constexpr Matrix Apply(const Matrix&, F f) {
    Matrix r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] = f(i, j);
    return r;
  }
};

// Inline, so that a product with one is worked out in registers: a matrix returned from
// another file is written a float at a time and read back in wider loads that must wait.
constexpr Matrix<float> MatrixIdentity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }
constexpr Matrix<float> MatrixScale(float sx, float sy) { return {sx, 0, 0, 0, sy, 0, 0, 0, 1}; }
constexpr Matrix<float> MatrixTranslation(float dx, float dy) { return {1, 0, 0, 0, 1, 0, dx, dy, 1}; }
// Rotation by angle radians about the origin: (1, 0) turns toward (0, 1).
Matrix<float> MatrixRotation(float angle);
// Rotation about the point (cx, cy).
Matrix<float> MatrixRotation(float angle, float cx, float cy);
// The adjugate divided by the determinant; a singular matrix gives non-finite elements.
Matrix<float> MatrixInvert(const Matrix<float>& matrix);

}  // namespace tarn::misc
