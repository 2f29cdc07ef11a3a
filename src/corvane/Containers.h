#pragma once
// Standard containers, pairs, intrusive pointers and generic iterators published as
// script classes. Container methods keep the standard names ("end" is "_end").
// Misuse (reading the end, moving past either end, front/back/pop of an empty
// container, an iterator of another container) raises a Lua error.
#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/Bind.h"
#include "corvane/Namespace.h"

namespace corvane::impl {

// Gives a result object a reference to a value that it depends on (its container), so
// that the value lives as long as the result: the method's own object (source 0) or
// argument n.
class KeepAlivePolicy : public GenericMethodPolicy {
 public:
  explicit KeepAlivePolicy(int source) : m_Source(source) {}
  // The result refers to the source argument: it must be a script's object, never a
  // temporary made for the call.
  void BeforeCall(CHost& host, lua_State* L, ObjectHolder* self, bool isConst) override;
  int AfterCall(CHost& host, lua_State* L, ObjectHolder* self, bool isConst, int results) override;

 private:
  int m_Source;
};

inline GenericMethodPolicy* KeepAlive(int source = 0) { return new KeepAlivePolicy(source); }

// The lines of the script reference for the classes these bindings make (Containers.cpp): what
// every sequence has, and what vectors, deques and lists add.
DocSpan SequenceDocs();
DocSpan VectorDocs();
DocSpan DequeDocs();
DocSpan ListDocs();
DocSpan IteratorDocs(bool ordered);
DocSpan PairDocs();
DocSpan GenericIteratorDocs();
DocSpan IntrusivePtrDocs();

// The most elements one call of a script may ask a container for: a bigger count is a
// script error rather than an allocation that takes the machine's memory.
constexpr unsigned kScriptElementLimit = 1u << 16;
inline std::size_t CheckedCount(unsigned n) {
  if (n > kScriptElementLimit) RaiseError("container: more than 65536 elements asked for");
  return n;
}

template <class E, class = void>
struct IsSequence : std::false_type {};
template <class E>
struct IsSequence<E, std::void_t<typename E::value_type, decltype(std::declval<const E&>().begin())>>
    : std::true_type {};

template <class A, class B>
std::size_t ElementWeight(const std::pair<A, B>& value);

// How many elements a value stands for when a call copies it: the elements of a container
// or the characters of a string, counted all the way down; 1 for anything else.
template <class E>
std::size_t ElementWeight(const E& value) {
  if constexpr (IsSequence<E>::value) {
    std::size_t weight = 0;
    for (const auto& element : value) weight += ElementWeight(element);
    return std::max<std::size_t>(weight, 1);
  } else {
    return 1;
  }
}
template <class A, class B>
std::size_t ElementWeight(const std::pair<A, B>& value) {
  return ElementWeight(value.first) + ElementWeight(value.second);
}

// n copies of value, within the limit counted in elements all the way down: 65536 copies
// of a vector of 65536 elements would be four billion.
template <class E>
std::size_t CheckedCount(unsigned n, const E& value) {
  const std::size_t weight = ElementWeight(value);
  if (weight > kScriptElementLimit || n > kScriptElementLimit / weight) {
    RaiseError("container: more than 65536 elements asked for");
  }
  return n;
}
// An element count from a script; it becomes a size only within the limit.
struct ElementCount {
  unsigned n;
  operator std::size_t() const { return CheckedCount(n); }
};
template <>
struct Param<ElementCount> {
  using Storage = ElementCount;
  static int Rate(CHost&, lua_State* L, int i, bool) { return RateNumber(L, i); }
  static ElementCount Extract(CHost&, lua_State* L, int i) { return {NumberToInteger<unsigned>(ToNumber(L, i))}; }
  static ElementCount Get(ElementCount v) { return v; }
  static void Describe(CHost&, std::string& out) { out += "unsigned"; }
  static void ScriptType(std::string& out) { out += "number"; }
};

// An iterator of a sequence with indexed access (a vector or a deque): the container and an
// index in the iterator's own direction, so that it stays safe when the container reallocates.
template <class C, bool Const, bool Reverse>
struct IndexIterator {
  using Container = C;
  using Value = std::conditional_t<Const, const typename C::value_type, typename C::value_type>;
  Container* container = nullptr;
  std::ptrdiff_t position = 0;

  std::ptrdiff_t Size() const { return container ? static_cast<std::ptrdiff_t>(container->size()) : 0; }
  std::ptrdiff_t Index() const { return Reverse ? Size() - 1 - position : position; }
  Value& Get() const {
    if (!container || position < 0 || position >= Size()) RaiseError("iterator: no element at this position");
    return (*container)[static_cast<std::size_t>(Index())];
  }
  IndexIterator Moved(std::ptrdiff_t offset) const {
    std::ptrdiff_t target = position + offset;
    if (!container || target < 0 || target > Size()) {
      RaiseError("iterator: moved outside its container (before its start or past its end)");
    }
    return IndexIterator{container, target};
  }
  // The position as an index into the container for erase and insert (forward iterators).
  std::size_t Checked(const Container& owner, bool allowEnd) const {
    if (container != &owner || position < 0 || position > Size() - (allowEnd ? 0 : 1)) {
      RaiseError("iterator: not a valid position of this container");
    }
    return static_cast<std::size_t>(position);
  }
};

template <class It>
It IteratorPlus(const It& it, int offset) { return it.Moved(offset); }
template <class It>
It IteratorMinus(const It& it, int offset) { return it.Moved(-static_cast<std::ptrdiff_t>(offset)); }
template <class It>
bool IteratorEqual(const It& a, const It& b) { return a.container == b.container && a.position == b.position; }
template <class It>
bool IteratorLess(const It& a, const It& b) { return a.container == b.container && a.position < b.position; }
template <class It>
bool IteratorLessEqual(const It& a, const It& b) { return a.container == b.container && a.position <= b.position; }
template <class It>
void IteratorInc(It& it) { it = it.Moved(1); }
template <class It>
void IteratorDec(It& it) { it = it.Moved(-1); }
// An element of a class type reaches scripts as a copy: a reference into the container
// would dangle as soon as the container or native code moves its elements. Writes go
// through the container's own methods and the iterators' "value".
template <class E>
using ElementResult = std::conditional_t<std::is_class_v<std::remove_const_t<E>>, std::remove_const_t<E>, E&>;

template <class It>
ElementResult<typename It::Value> IteratorValue(const It& it) { return it.Get(); }
template <class It>
void IteratorSetValue(const It& it, const std::remove_const_t<typename It::Value>& value) {
  const_cast<std::remove_const_t<typename It::Value>&>(it.Get()) = value;
}

template <class It, bool Ordered>
CustomClass<It>* IteratorClass(const std::string& name, bool writable) {
  auto* cls = new CustomClass<It>(name);
  cls->Document(IteratorDocs(Ordered));
  cls->template Constructor<const It&>(KeepAlive(1));
  if (writable) {
    cls->Property("value", &IteratorValue<It>, &IteratorSetValue<It>);
  } else {
    cls->Property("value", &IteratorValue<It>);
  }
  cls->Method("inc", &IteratorInc<It>).Method("dec", &IteratorDec<It>);
  cls->Operator(OperatorEq, &IteratorEqual<It>);
  if constexpr (Ordered) {
    cls->Operator(OperatorLt, &IteratorLess<It>).Operator(OperatorLe, &IteratorLessEqual<It>);
    cls->Operator(OperatorAdd, &IteratorPlus<It>, KeepAlive(1));
    cls->Operator(OperatorSub, &IteratorMinus<It>, KeepAlive(1));
  }
  return cls;
}

// The name a sequence's errors give it.
template <class C>
constexpr const char* kSequenceKind = "vector";
template <class E>
constexpr const char* kSequenceKind<std::deque<E>> = "deque";

// The members that sequences with indexed access (vectors and deques) share.
template <class C>
struct IndexedMethods {
  using E = typename C::value_type;
  using It = IndexIterator<C, false, false>;
  using CIt = IndexIterator<C, true, false>;
  using RIt = IndexIterator<C, false, true>;
  using CRIt = IndexIterator<C, true, true>;

  static std::ptrdiff_t Count(const C& c) { return static_cast<std::ptrdiff_t>(c.size()); }
  static C* Mutable(const C& c) { return const_cast<C*>(&c); }
  [[noreturn]] static void Fail(const char* what) { RaiseError(std::string(kSequenceKind<C>) + ": " + what); }

  static It Begin(C& c) { return It{&c, 0}; }
  static CIt CBegin(const C& c) { return CIt{Mutable(c), 0}; }
  static It End(C& c) { return It{&c, Count(c)}; }
  static CIt CEnd(const C& c) { return CIt{Mutable(c), Count(c)}; }
  static RIt RBegin(C& c) { return RIt{&c, 0}; }
  static CRIt CRBegin(const C& c) { return CRIt{Mutable(c), 0}; }
  static RIt REnd(C& c) { return RIt{&c, Count(c)}; }
  static CRIt CREnd(const C& c) { return CRIt{Mutable(c), Count(c)}; }
  static void Clear(C& c) { c.clear(); }
  static bool Empty(const C& c) { return c.empty(); }
  static unsigned Size(const C& c) { return static_cast<unsigned>(c.size()); }
  static unsigned MaxSize(const C& c) { return static_cast<unsigned>(std::min<std::size_t>(c.max_size(), 0xFFFFFFFFu)); }
  static void Resize(C& c, unsigned n) { c.resize(CheckedCount(n)); }
  static void Swap(C& c, C& other) { c.swap(other); }
  static It Erase(C& c, const It& at) {
    std::size_t i = at.Checked(c, false);
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
    return It{&c, static_cast<std::ptrdiff_t>(i)};
  }
  static It EraseConst(C& c, const CIt& at) { return Erase(c, It{at.container, at.position}); }
  static It EraseRange(C& c, const It& first, const It& last) {
    std::size_t a = first.Checked(c, true), b = last.Checked(c, true);
    if (a > b) RaiseError("iterator: the range ends before it begins");
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(a), c.begin() + static_cast<std::ptrdiff_t>(b));
    return It{&c, static_cast<std::ptrdiff_t>(a)};
  }
  static It Insert(C& c, const It& at, const E& value) {
    std::size_t i = at.Checked(c, true);
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(i), value);
    return It{&c, static_cast<std::ptrdiff_t>(i)};
  }
  static void InsertCount(C& c, const It& at, unsigned n, const E& value) {
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(at.Checked(c, true)), CheckedCount(n, value), value);
  }
  static void AssignCount(C& c, unsigned n, const E& value) { c.assign(CheckedCount(n, value), value); }
  static void AssignCopy(C& c, const C& other) { c = other; }
  static ElementResult<E> At(C& c, unsigned i) {
    if (i >= c.size()) Fail("at - index out of range");
    return c[i];
  }
  static ElementResult<const E> CAt(const C& c, unsigned i) { return At(*Mutable(c), i); }
  static ElementResult<E> Front(C& c) {
    if (c.empty()) Fail("front of an empty container");
    return c.front();
  }
  static ElementResult<const E> CFront(const C& c) { return Front(*Mutable(c)); }
  static ElementResult<E> Back(C& c) {
    if (c.empty()) Fail("back of an empty container");
    return c.back();
  }
  static ElementResult<const E> CBack(const C& c) { return Back(*Mutable(c)); }
  static void PopBack(C& c) {
    if (c.empty()) Fail("pop_back of an empty container");
    c.pop_back();
  }
  static void PushBack(C& c, const E& value) { c.push_back(value); }
};

// A vector's members: the shared ones, its capacity, and ranges copied from other iterators.
template <class E>
struct VectorMethods : IndexedMethods<std::vector<E>> {
  using V = std::vector<E>;
  using It = typename IndexedMethods<V>::It;

  static unsigned Capacity(const V& v) { return static_cast<unsigned>(v.capacity()); }
  static void Reserve(V& v, unsigned n) { v.reserve(CheckedCount(n)); }
  template <class Source>
  static void InsertRange(V& v, const It& at, const Source& first, const Source& last) {
    std::vector<E> copy = Range(first, last);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at.Checked(v, true)), copy.begin(), copy.end());
  }
  template <class Source>
  static std::vector<E> Range(const Source& first, const Source& last) {
    if (first.container != last.container || !first.container || first.position > last.position ||
        last.position > first.Size()) {
      RaiseError("iterator: not a valid range");
    }
    std::vector<E> copy;
    for (Source it = first; it.position != last.position; it.position++) copy.push_back(it.Get());
    return copy;
  }
  template <class Source>
  static void AssignRange(V& v, const Source& first, const Source& last) { v = Range(first, last); }
};

// What vectors and lists share: the four iterator classes (added to iterators) and the
// container class with its constructors and common members.
// The constructor of n copies of a value; the count is checked against what the value
// weighs.
template <class C>
class FilledConstructor : public ConstructorClass<C, ElementCount, const typename C::value_type&> {
 public:
  explicit FilledConstructor(std::string name)
      : ConstructorClass<C, ElementCount, const typename C::value_type&>(std::move(name), nullptr, false) {}
  void* Create(CHost& host, lua_State* L, int first) override {
    C* result = nullptr;
    Args<ElementCount, const typename C::value_type&>::template Call<void>(
        host, L, first, [&result](ElementCount n, const typename C::value_type& value) {
          result = new C(CheckedCount(n.n, value), value);
        });
    return result;
  }
};

template <class C, class M, bool RandomAccess>
CustomClass<C>* BindSequence(const std::string& name, LuaNamespace* iterators) {
  iterators->AddClass(IteratorClass<typename M::It, RandomAccess>("iterator", true));
  iterators->AddClass(IteratorClass<typename M::CIt, RandomAccess>("const_iterator", false));
  iterators->AddClass(IteratorClass<typename M::RIt, RandomAccess>("reverse_iterator", true));
  iterators->AddClass(IteratorClass<typename M::CRIt, RandomAccess>("const_reverse_iterator", false));

  auto* cls = new CustomClass<C>(name);
  cls->Document(SequenceDocs());
  cls->template Constructor<>()
      .template Constructor<const C&>()
      .template Constructor<ElementCount>(nullptr, true);
  cls->OwnConstructor(new FilledConstructor<C>(name));
  cls->Method("begin", &M::Begin, KeepAlive()).Method("begin", &M::CBegin, KeepAlive());
  cls->Method("_end", &M::End, KeepAlive()).Method("_end", &M::CEnd, KeepAlive());
  cls->Method("rbegin", &M::RBegin, KeepAlive()).Method("rbegin", &M::CRBegin, KeepAlive());
  cls->Method("rend", &M::REnd, KeepAlive()).Method("rend", &M::CREnd, KeepAlive());
  cls->Method("clear", &M::Clear).Method("empty", &M::Empty).Method("size", &M::Size);
  cls->Method("max_size", &M::MaxSize).Method("swap", &M::Swap).Method("resize", &M::Resize);
  cls->Method("erase", &M::Erase, KeepAlive()).Method("erase", &M::EraseConst, KeepAlive());
  cls->Method("erase", &M::EraseRange, KeepAlive());
  cls->Method("insert", &M::Insert, KeepAlive()).Method("insert", &M::InsertCount);
  cls->Method("assign", &M::AssignCount).Method("assign", &M::AssignCopy);
  cls->Method("front", &M::Front, KeepAlive()).Method("front", &M::CFront, KeepAlive());
  cls->Method("back", &M::Back, KeepAlive()).Method("back", &M::CBack, KeepAlive());
  cls->Method("pop_back", &M::PopBack).Method("push_back", &M::PushBack);
  return cls;
}

// The container class and, in its scope, its iterator classes, as one namespace that the
// caller adds to its own with AddNamespace.
inline LuaNamespace* SequenceNamespace(GenericClass* cls, LuaNamespace* iterators) {
  auto* result = MakeNamespace();
  result->AddClass(cls);
  result->AddNamespace(iterators);
  return result;
}

template <class E>
LuaNamespace* BindVector(const std::string& name) {
  using M = VectorMethods<E>;
  auto* iterators = MakeNamespace(name);
  auto* cls = BindSequence<std::vector<E>, M, true>(name, iterators);
  cls->Document(VectorDocs());
  cls->Method("capacity", &M::Capacity).Method("reserve", &M::Reserve);
  cls->Method("insert", &M::template InsertRange<typename M::It>);
  cls->Method("insert", &M::template InsertRange<typename M::CIt>);
  cls->Method("assign", &M::template AssignRange<typename M::It>);
  cls->Method("assign", &M::template AssignRange<typename M::CIt>);
  cls->Method("at", &M::At, KeepAlive()).Method("at", &M::CAt, KeepAlive());
  return SequenceNamespace(cls, iterators);
}

// A list iterator: the container and an index in the iterator's own direction, as a vector
// iterator is. A standard list iterator would dangle once a script erases its element or
// clears the list; an index is checked on every use (at the cost of a walk of the list).
template <class E, bool Const, bool Reverse>
struct ListIterator {
  using Container = std::list<E>;
  using Value = std::conditional_t<Const, const E, E>;
  Container* container = nullptr;
  std::ptrdiff_t position = 0;

  std::ptrdiff_t Size() const { return container ? static_cast<std::ptrdiff_t>(container->size()) : 0; }
  Value& Get() const {
    if (!container || position < 0 || position >= Size()) RaiseError("iterator: no element at this position");
    if constexpr (Reverse) return *std::next(container->rbegin(), position);
    else return *std::next(container->begin(), position);
  }
  ListIterator Moved(std::ptrdiff_t offset) const {
    const std::ptrdiff_t target = position + offset;
    if (!container || target < 0 || target > Size()) {
      RaiseError("iterator: moved outside its container (before its start or past its end)");
    }
    return ListIterator{container, target};
  }
};

template <class E>
struct ListMethods {
  using L = std::list<E>;
  using It = ListIterator<E, false, false>;
  using CIt = ListIterator<E, true, false>;
  using RIt = ListIterator<E, false, true>;
  using CRIt = ListIterator<E, true, true>;

  static It Begin(L& l) { return It{&l, 0}; }
  static CIt CBegin(const L& l) { return CIt{const_cast<L*>(&l), 0}; }
  static It End(L& l) { return It{&l, static_cast<std::ptrdiff_t>(l.size())}; }
  static CIt CEnd(const L& l) { return CIt{const_cast<L*>(&l), static_cast<std::ptrdiff_t>(l.size())}; }
  static RIt RBegin(L& l) { return RIt{&l, 0}; }
  static CRIt CRBegin(const L& l) { return CRIt{const_cast<L*>(&l), 0}; }
  static RIt REnd(L& l) { return RIt{&l, static_cast<std::ptrdiff_t>(l.size())}; }
  static CRIt CREnd(const L& l) { return CRIt{const_cast<L*>(&l), static_cast<std::ptrdiff_t>(l.size())}; }
  static void Clear(L& l) { l.clear(); }
  static bool Empty(const L& l) { return l.empty(); }
  static unsigned Size(const L& l) { return static_cast<unsigned>(l.size()); }
  static unsigned MaxSize(const L& l) { return static_cast<unsigned>(std::min<std::size_t>(l.max_size(), 0xFFFFFFFFu)); }
  static void Resize(L& l, unsigned n) { l.resize(CheckedCount(n)); }
  static void ResizeValue(L& l, unsigned n, const E& value) { l.resize(CheckedCount(n, value), value); }
  static void Swap(L& l, L& other) { l.swap(other); }
  // The standard position of a forward iterator of l; the end only when allowEnd.
  static typename L::iterator Position(L& l, const It& at, bool allowEnd = true) {
    if (at.container != &l || at.position < 0 || at.position > at.Size() - (allowEnd ? 0 : 1)) {
      RaiseError("iterator: not a valid position of this container");
    }
    return std::next(l.begin(), at.position);
  }
  static It Erase(L& l, const It& at) {
    l.erase(Position(l, at, false));
    return at;
  }
  static It EraseConst(L& l, const CIt& at) { return Erase(l, It{at.container, at.position}); }
  static It EraseRange(L& l, const It& first, const It& last) {
    const auto from = Position(l, first), to = Position(l, last);
    if (first.position > last.position) RaiseError("iterator: the range ends before it begins");
    l.erase(from, to);
    return first;
  }
  static It Insert(L& l, const It& at, const E& value) {
    l.insert(Position(l, at), value);
    return at;
  }
  static void InsertCount(L& l, const It& at, unsigned n, const E& value) {
    l.insert(Position(l, at), CheckedCount(n, value), value);
  }
  static std::list<E> Range(const It& first, const It& last) {
    if (first.container != last.container || !first.container || first.position < 0 ||
        first.position > last.position || last.position > first.Size()) {
      RaiseError("iterator: not a valid range");
    }
    auto from = std::next(first.container->begin(), first.position);
    return std::list<E>(from, std::next(from, last.position - first.position));
  }
  static void InsertRange(L& l, const It& at, const It& first, const It& last) {
    std::list<E> copy = Range(first, last);
    l.splice(Position(l, at), copy);
  }
  static void AssignCount(L& l, unsigned n, const E& value) { l.assign(CheckedCount(n, value), value); }
  static void AssignCopy(L& l, const L& other) { l = other; }
  static void AssignRange(L& l, const It& first, const It& last) { l = Range(first, last); }
  static ElementResult<E> Front(L& l) {
    if (l.empty()) RaiseError("list: front of an empty container");
    return l.front();
  }
  static ElementResult<const E> CFront(const L& l) { return Front(const_cast<L&>(l)); }
  static ElementResult<E> Back(L& l) {
    if (l.empty()) RaiseError("list: back of an empty container");
    return l.back();
  }
  static ElementResult<const E> CBack(const L& l) { return Back(const_cast<L&>(l)); }
  static void PopBack(L& l) {
    if (l.empty()) RaiseError("list: pop_back of an empty container");
    l.pop_back();
  }
  static void PopFront(L& l) {
    if (l.empty()) RaiseError("list: pop_front of an empty container");
    l.pop_front();
  }
  static void PushBack(L& l, const E& value) { l.push_back(value); }
  static void PushFront(L& l, const E& value) { l.push_front(value); }
  static void Merge(L& l, L& other) {
    if (&l != &other) l.merge(other);
  }
  static void Remove(L& l, const E& value) { l.remove(value); }
  static void Reverse(L& l) { l.reverse(); }
};

template <class E>
LuaNamespace* BindList(const std::string& name) {
  using M = ListMethods<E>;
  auto* iterators = MakeNamespace(name);
  auto* cls = BindSequence<std::list<E>, M, false>(name, iterators);
  cls->Document(ListDocs());
  cls->Method("resize", &M::ResizeValue);
  cls->Method("insert", &M::InsertRange).Method("assign", &M::AssignRange);
  cls->Method("pop_front", &M::PopFront).Method("push_front", &M::PushFront);
  cls->Method("merge", &M::Merge).Method("remove", &M::Remove).Method("reverse", &M::Reverse);
  return SequenceNamespace(cls, iterators);
}

// A pair with the read/write members "first" and "second".
template <class A, class B>
GenericClass* BindPair(const std::string& name) {
  auto* cls = new CustomClass<std::pair<A, B>>(name);
  cls->Document(PairDocs());
  cls->template Constructor<>().template Constructor<const A&, const B&>();
  cls->Member("first", &std::pair<A, B>::first).Member("second", &std::pair<A, B>::second);
  return cls;
}

// A generic engine iterator (IsEnd, Get, Next); Get and Next at the end raise an error.
template <class It>
struct GenericIteratorMethods {
  using Value = std::remove_reference_t<decltype(std::declval<It&>().Get())>;
  static void Next(It& it) {
    if (it.IsEnd()) RaiseError("iterator: Next at the end");
    it.Next();
  }
  static Value& Get(It& it) {
    if (it.IsEnd()) RaiseError("iterator: Get at the end");
    return it.Get();
  }
  static const Value& CGet(const It& it) {
    if (it.IsEnd()) RaiseError("iterator: Get at the end");
    return it.Get();
  }
  static bool IsEnd(const It& it) { return it.IsEnd(); }
};

template <class It>
GenericClass* BindGenericIterator(const std::string& name) {
  using M = GenericIteratorMethods<It>;
  auto* cls = new CustomClass<It>(name);
  cls->Document(GenericIteratorDocs());
  cls->Method("Next", &M::Next).Method("IsEnd", &M::IsEnd);
  cls->Method("Get", &M::CGet).Method("Get", &M::Get);
  return cls;
}

// An intrusive pointer: built from a raw object it takes the object over; indexing it
// continues to the held object.
template <class E>
struct IntrusivePtrMethods {
  using P = boost::intrusive_ptr<E>;
  static E* Get(const P& p) { return p.get(); }
  static E* Held(P* p) { return p->get(); }
  static void Swap(P& p, P& other) { p.swap(other); }
};

template <class E>
GenericClass* BindIntrusivePtr(const std::string& name) {
  using M = IntrusivePtrMethods<E>;
  auto* cls = new CustomClass<boost::intrusive_ptr<E>>(name);
  cls->Document(IntrusivePtrDocs());
  cls->template Constructor<>().template Constructor<E*>(MakeAdoptPolicy(1));
  cls->Method("get", &M::Get).Method("swap", &M::Swap);
  cls->UpCast(&M::Held);
  return cls;
}

}  // namespace corvane::impl
