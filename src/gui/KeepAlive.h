#pragma once
// Holds an owned object alive for a scope, so that code which drops its last owner from
// inside a call (a script, a handler) does not delete it under the running call. An object
// nobody owns yet is left alone: taking and dropping a reference would delete it.
#include "misc/RefCountedObj.h"

namespace tarn::gui {

class CKeepAlive {
 public:
  explicit CKeepAlive(const misc::CRefCountedObj& object)
      : m_Object(object.GetRefCount() > 0 ? &object : nullptr) {
    if (m_Object) m_Object->AddRef();
  }
  ~CKeepAlive() {
    if (m_Object) m_Object->Release();
  }
  CKeepAlive(const CKeepAlive&) = delete;
  CKeepAlive& operator=(const CKeepAlive&) = delete;

 private:
  const misc::CRefCountedObj* m_Object;
};

}  // namespace tarn::gui
