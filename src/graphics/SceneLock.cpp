/*
 * Gives the process a single scene lock, built on the first call.
 */
#include "graphics/SceneLock.h"

namespace tarn::graphics {

CSceneLock& GetSceneLock() {
  static CSceneLock lock;
  return lock;
}

}  // namespace tarn::graphics
