/*
 * Closing frees the bytes and zeroes the size, so GetData then returns null.
 */
#include "misc/MappedFile.h"

namespace tarn::misc {

void CMappedFile::Close() {
  m_View.reset();
  m_Size = 0;
}

}  // namespace tarn::misc
