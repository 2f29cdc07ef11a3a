#pragma once
// Double-ended queues published as script containers, with the members and iterator classes
// that vectors and lists have (private to src/bindings).
#include <deque>
#include <string>

#include "corvane/Containers.h"

namespace tarn::bindings {

// The deque class with its iterator classes in its scope, for AddNamespace.
template <class E>
corvane::LuaNamespace* BindDeque(const std::string& name) {
  using M = corvane::impl::IndexedMethods<std::deque<E>>;
  auto* iterators = corvane::MakeNamespace(name);
  auto* cls = corvane::impl::BindSequence<std::deque<E>, M, true>(name, iterators);
  cls->Document(corvane::impl::DequeDocs());
  cls->Method("at", &M::At, corvane::impl::KeepAlive()).Method("at", &M::CAt, corvane::impl::KeepAlive());
  return corvane::impl::SequenceNamespace(cls, iterators);
}

}  // namespace tarn::bindings
