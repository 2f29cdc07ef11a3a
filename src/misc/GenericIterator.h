#pragma once
// Iterators over engine containers in the one shape scripts see: IsEnd, Get, Next.
//
// The position is an index, and the end is asked of the container on every call: elements
// appended during a walk are reached, and an iterator kept while elements are erased (a
// script may keep one across any call) reads the element now at its place, or is at the
// end, never freed memory. Erasing before the position moves the walk past one element;
// inserting into a hash map may reorder it. Over lists and hash maps each use walks from
// the first element; those containers are short (path points, settings). At the end, Next
// does nothing and TryGet gives null (what a script binding turns into nil); Get, which
// native callers use on a valid position, throws std::out_of_range there instead of
// reading past the end.
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tarn::misc {
namespace detail {

template <class Container>
class GenericIteratorBase {
 public:
  using ContainerT = Container;
  using ValueT = std::remove_reference_t<decltype(*std::begin(std::declval<Container&>()))>;

  bool IsEnd() const { return !m_Container || m_Index >= std::size(*m_Container); }
  bool IsValid() const { return !IsEnd(); }

  // The current element, or null at the end.
  ValueT* TryGet() const { return IsEnd() ? nullptr : Current(); }

  // The current element; throws std::out_of_range at the end.
  ValueT& Get() const {
    if (IsEnd()) throw std::out_of_range("generic iterator: Get at the end");
    return *Current();
  }

 protected:
  explicit GenericIteratorBase(Container* container) : m_Container(container) {}

  void Advance() {
    if (!IsEnd()) ++m_Index;
  }

 private:
  ValueT* Current() const { return &*std::next(std::begin(*m_Container), static_cast<std::ptrdiff_t>(m_Index)); }

  Container* m_Container;
  std::size_t m_Index = 0;
};

}  // namespace detail

// Read-write walk; a null container is a walk over nothing.
template <class Container>
class CGenericIterator : public detail::GenericIteratorBase<Container> {
 public:
  explicit CGenericIterator(Container* container = nullptr)
      : detail::GenericIteratorBase<Container>(container) {}

  // Moves to the next element; does nothing at the end.
  CGenericIterator& Next() {
    this->Advance();
    return *this;
  }
  CGenericIterator& operator++() { return Next(); }
};

// Read-only walk; a null container is a walk over nothing.
template <class Container>
class CConstGenericIterator : public detail::GenericIteratorBase<const Container> {
 public:
  explicit CConstGenericIterator(const Container* container = nullptr)
      : detail::GenericIteratorBase<const Container>(container) {}

  // Moves to the next element; does nothing at the end.
  CConstGenericIterator& Next() {
    this->Advance();
    return *this;
  }
  CConstGenericIterator& operator++() { return Next(); }
};

}  // namespace tarn::misc
