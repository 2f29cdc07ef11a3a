#pragma once
// Base of every object whose lifetime native code and scripts share through
// boost::intrusive_ptr.
#include <atomic>
#include <cstdint>

namespace tarn::misc {

class CRefCountedObj {
 public:
  CRefCountedObj() noexcept = default;
  // A copy is a new object with no owners: the count belongs to the object, never to its value.
  CRefCountedObj(const CRefCountedObj&) noexcept {}
  CRefCountedObj& operator=(const CRefCountedObj&) noexcept { return *this; }
  virtual ~CRefCountedObj();

  // Const, so that pointers to const objects can own them too.
  void AddRef() const noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the count drops from 1 to 0.
  void Release() const noexcept;
  std::int32_t GetRefCount() const noexcept { return m_RefCount.load(std::memory_order_relaxed); }

 private:
  // Atomic so that an owner held by a worker thread (the network clients) cannot corrupt it.
  mutable std::atomic<std::int32_t> m_RefCount{0};
};

// The hooks boost::intrusive_ptr finds by argument-dependent lookup.
inline void intrusive_ptr_add_ref(const CRefCountedObj* object) noexcept { object->AddRef(); }
inline void intrusive_ptr_release(const CRefCountedObj* object) noexcept { object->Release(); }

}  // namespace tarn::misc
