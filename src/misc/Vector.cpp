/*
 * Parses a float pair from a terminated copy of the view, since swscanf reads up to a terminator.
 */
#include "misc/Vector.h"

#include <cwchar>
#include <string>

namespace tarn::misc {

FloatVector ParseFloatVector(std::wstring_view text) {
  const std::wstring terminated(text);
  FloatVector v;
  std::swscanf(terminated.c_str(), L"%f %f", &v.X, &v.Y);
  return v;
}

}  // namespace tarn::misc
