#pragma once
// Iterators over engine containers in the one shape scripts see: IsEnd, Get, Next.
//
// The end is asked of the container on every call, so elements appended during a
// walk are reached. Over random-access containers (vectors) the position is an index,
// so appending never leaves the iterator dangling. At the end, Next does nothing and
// TryGet gives null (what a script binding turns into nil); Get, which native callers
// use on a valid position, throws std::out_of_range there instead of reading past the end.
// Over lists and hash maps the position is the container's own iterator: erasing the
// current element, or inserting into a hash map (which may rehash), during a walk ends
// the walk's validity, as it does for the container's own iterators.
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tarn::misc {
namespace detail {

template <class Container>
using ContainerIteratorT = decltype(std::begin(std::declval<Container&>()));

template <class Container>
constexpr bool kIndexedWalk = std::is_base_of_v<
    std::random_access_iterator_tag,
    typename std::iterator_traits<ContainerIteratorT<Container>>::iterator_category>;

// The position inside a container; Container may be const-qualified.
template <class Container, bool Indexed = kIndexedWalk<Container>>
class GenericPosition {
 public:
  explicit GenericPosition(Container*) {}
  bool AtEnd(Container& container) const { return m_Index >= std::size(container); }
  void Advance(Container&) { ++m_Index; }
  auto* Current(Container& container) const { return &container[m_Index]; }

 private:
  std::size_t m_Index = 0;
};

template <class Container>
class GenericPosition<Container, false> {
 public:
  explicit GenericPosition(Container* container)
      : m_Position(container ? std::begin(*container) : ContainerIteratorT<Container>{}) {}
  bool AtEnd(Container& container) const { return m_Position == std::end(container); }
  void Advance(Container&) { ++m_Position; }
  auto* Current(Container&) const { return &*m_Position; }

 private:
  ContainerIteratorT<Container> m_Position;
};

template <class Container>
class GenericIteratorBase {
 public:
  using ContainerT = Container;
  using ValueT = std::remove_reference_t<decltype(*std::begin(std::declval<Container&>()))>;

  bool IsEnd() const { return !m_Container || m_Position.AtEnd(*m_Container); }
  bool IsValid() const { return !IsEnd(); }

  // The current element, or null at the end.
  ValueT* TryGet() const { return IsEnd() ? nullptr : m_Position.Current(*m_Container); }

  // The current element; throws std::out_of_range at the end.
  ValueT& Get() const {
    if (IsEnd()) throw std::out_of_range("generic iterator: Get at the end");
    return *m_Position.Current(*m_Container);
  }

 protected:
  explicit GenericIteratorBase(Container* container)
      : m_Container(container), m_Position(container) {}

  void Advance() {
    if (!IsEnd()) m_Position.Advance(*m_Container);
  }

 private:
  Container* m_Container;
  GenericPosition<Container> m_Position;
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
