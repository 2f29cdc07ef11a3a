#include "misc/RefCountedObj.h"

namespace tarn::misc {

CRefCountedObj::~CRefCountedObj() = default;

void CRefCountedObj::Release() const noexcept {
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace tarn::misc
