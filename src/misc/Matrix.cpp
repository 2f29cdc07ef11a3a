/*
 * Builds rotation matrices and the inverse for the row-vector matrices of Matrix.h.
 */
#include "misc/Matrix.h"

#include <cmath>

namespace tarn::misc {

Matrix<float> MatrixRotation(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // The row (1, 0) times this matrix gives (c, s), turning toward (0, 1).
  return {c, s, 0, -s, c, 0, 0, 0, 1};
}

Matrix<float> MatrixRotation(float angle, float cx, float cy) {
  // Because A * B applies A first, this moves (cx, cy) to the origin, rotates, then moves it back.
  return MatrixTranslation(-cx, -cy) * MatrixRotation(angle) * MatrixTranslation(cx, cy);
}

Matrix<float> MatrixInvert(const Matrix<float>& matrix) {
  const auto& m = matrix.m;
  // Cofactor of element (r, c), from the 2 x 2 minor of the other rows and columns.
  const auto cofactor = [&](int r, int c) {
    // r0 and r1 are the two rows other than r, in order; r 1 gives rows 0 and 2. Columns are
    // picked the same way.
    const int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
    const int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
    const float minor = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
    return (r + c) % 2 == 0 ? minor : -minor;
  };
  const float determinant =
      m[0][0] * cofactor(0, 0) + m[0][1] * cofactor(0, 1) + m[0][2] * cofactor(0, 2);
  Matrix<float> inverse;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = cofactor(c, r) / determinant;
  return inverse;
}

}  // namespace tarn::misc
