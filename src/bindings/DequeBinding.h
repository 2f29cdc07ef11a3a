#pragma once
// Double-ended queues published as script containers, with the members and iterator classes
// that vectors and lists have (private to src/bindings).
#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

#include "corvane/Containers.h"

namespace tarn::bindings {

// A deque iterator: the container and an index in the iterator's own direction.
template <class E, bool Const, bool Reverse>
struct DequeIterator {
  using Container = std::deque<E>;
  using Value = std::conditional_t<Const, const E, E>;
  Container* container = nullptr;
  std::ptrdiff_t position = 0;

  std::ptrdiff_t Size() const { return container ? static_cast<std::ptrdiff_t>(container->size()) : 0; }
  std::ptrdiff_t Index() const { return Reverse ? Size() - 1 - position : position; }
  Value& Get() const {
    if (!container || position < 0 || position >= Size()) corvane::RaiseError("iterator: no element at this position");
    return (*container)[static_cast<std::size_t>(Index())];
  }
  DequeIterator Moved(std::ptrdiff_t offset) const {
    std::ptrdiff_t target = position + offset;
    if (!container || target < 0 || target > Size()) {
      corvane::RaiseError("iterator: moved past the end of its container");
    }
    return DequeIterator{container, target};
  }
  std::size_t Checked(const Container& owner, bool allowEnd) const {
    if (container != &owner || position < 0 || position > Size() - (allowEnd ? 0 : 1)) {
      corvane::RaiseError("iterator: not a valid position of this container");
    }
    return static_cast<std::size_t>(position);
  }
};

template <class E>
struct DequeMethods {
  using D = std::deque<E>;
  using It = DequeIterator<E, false, false>;
  using CIt = DequeIterator<E, true, false>;
  using RIt = DequeIterator<E, false, true>;
  using CRIt = DequeIterator<E, true, true>;
  static std::ptrdiff_t Count(const D& d) { return static_cast<std::ptrdiff_t>(d.size()); }
  static D* Mutable(const D& d) { return const_cast<D*>(&d); }

  static It Begin(D& d) { return It{&d, 0}; }
  static CIt CBegin(const D& d) { return CIt{Mutable(d), 0}; }
  static It End(D& d) { return It{&d, Count(d)}; }
  static CIt CEnd(const D& d) { return CIt{Mutable(d), Count(d)}; }
  static RIt RBegin(D& d) { return RIt{&d, 0}; }
  static CRIt CRBegin(const D& d) { return CRIt{Mutable(d), 0}; }
  static RIt REnd(D& d) { return RIt{&d, Count(d)}; }
  static CRIt CREnd(const D& d) { return CRIt{Mutable(d), Count(d)}; }
  static void Clear(D& d) { d.clear(); }
  static bool Empty(const D& d) { return d.empty(); }
  static unsigned Size(const D& d) { return static_cast<unsigned>(d.size()); }
  static unsigned MaxSize(const D& d) { return static_cast<unsigned>(std::min<std::size_t>(d.max_size(), 0xFFFFFFFFu)); }
  static void Resize(D& d, unsigned n) { d.resize(corvane::impl::CheckedCount(n)); }
  static void Swap(D& d, D& other) { d.swap(other); }
  static It Erase(D& d, const It& at) {
    std::size_t i = at.Checked(d, false);
    d.erase(d.begin() + static_cast<std::ptrdiff_t>(i));
    return It{&d, static_cast<std::ptrdiff_t>(i)};
  }
  static It EraseConst(D& d, const CIt& at) { return Erase(d, It{at.container, at.position}); }
  static It EraseRange(D& d, const It& first, const It& last) {
    std::size_t a = first.Checked(d, true), b = last.Checked(d, true);
    if (a > b) corvane::RaiseError("iterator: the range ends before it begins");
    d.erase(d.begin() + static_cast<std::ptrdiff_t>(a), d.begin() + static_cast<std::ptrdiff_t>(b));
    return It{&d, static_cast<std::ptrdiff_t>(a)};
  }
  static It Insert(D& d, const It& at, const E& value) {
    std::size_t i = at.Checked(d, true);
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(i), value);
    return It{&d, static_cast<std::ptrdiff_t>(i)};
  }
  static void InsertCount(D& d, const It& at, unsigned n, const E& value) {
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(at.Checked(d, true)), corvane::impl::CheckedCount(n, value), value);
  }
  static void AssignCount(D& d, unsigned n, const E& value) { d.assign(corvane::impl::CheckedCount(n, value), value); }
  static void AssignCopy(D& d, const D& other) { d = other; }
  static E& At(D& d, unsigned i) {
    if (i >= d.size()) corvane::RaiseError("deque: at - index out of range");
    return d[i];
  }
  static const E& CAt(const D& d, unsigned i) { return At(*Mutable(d), i); }
  static E& Front(D& d) {
    if (d.empty()) corvane::RaiseError("deque: front of an empty container");
    return d.front();
  }
  static const E& CFront(const D& d) { return Front(*Mutable(d)); }
  static E& Back(D& d) {
    if (d.empty()) corvane::RaiseError("deque: back of an empty container");
    return d.back();
  }
  static const E& CBack(const D& d) { return Back(*Mutable(d)); }
  static void PopBack(D& d) {
    if (d.empty()) corvane::RaiseError("deque: pop_back of an empty container");
    d.pop_back();
  }
  static void PushBack(D& d, const E& value) { d.push_back(value); }
};

// The deque class with its iterator classes in its scope, for AddNamespace.
template <class E>
corvane::LuaNamespace* BindDeque(const std::string& name) {
  using M = DequeMethods<E>;
  auto* iterators = corvane::MakeNamespace(name);
  auto* cls = corvane::impl::BindSequence<std::deque<E>, M, true>(name, iterators);
  cls->Document(corvane::impl::DequeDocs());
  cls->Method("at", &M::At, corvane::impl::KeepAlive()).Method("at", &M::CAt, corvane::impl::KeepAlive());
  return corvane::impl::SequenceNamespace(cls, iterators);
}

}  // namespace tarn::bindings
