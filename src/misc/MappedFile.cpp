#include "misc/MappedFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tarn::misc {

void CMappedFile::Close() {
  if (m_View) munmap(m_View, m_Size);
  if (m_File >= 0) close(m_File);
  m_File = -1;
  m_View = nullptr;
  m_Size = 0;
}

}  // namespace tarn::misc
