/*
 * Exposes std::basic_string to Lua through static wrappers that take the string as their first
 * argument. StringMethods sits between the script and the library: Pos and Result translate 32-bit
 * script positions to and from npos, Text turns a null text into an empty one, Count caps counts
 * at a text's length, and Room refuses growth past a length limit. StringIterator stores a
 * container pointer and an index instead of a native iterator, and it checks that index against
 * the current size on every access, so a reallocation of the string's buffer leaves it usable.
 * BindStdString registers the wrappers as overloads of the script names, together with four
 * iterator classes.
 */
#pragma once
// The standard narrow and wide string classes of the table "std", with their iterator
// classes. Positions and counts are unsigned 32-bit numbers; 4294967295 is "npos".
// Counts that name characters of a zero-terminated text never reach past its end.
#include <cstdint>
#include <string>
#include <type_traits>

#include "bindings/Registration.h"
#include "corvane/Containers.h"

namespace tarn::bindings {

// An iterator of a string: the string and an index in the iterator's own direction, so
// that it stays safe when the string reallocates.
template <class S, bool Const, bool Reverse>
struct StringIterator {
  using Container = S;
  using E = typename S::value_type;
  using Value = std::conditional_t<Const, const E, E>;
  // Null for an iterator that is tied to no string; Size then reads 0, so Get and Moved raise
  // instead of dereferencing it.
  Container* container = nullptr;
  // Counts in the iterator's own direction: for a reverse iterator 0 is the last character, and
  // Size() is rend.
  std::ptrdiff_t position = 0;

  std::ptrdiff_t Size() const { return container ? static_cast<std::ptrdiff_t>(container->size()) : 0; }
  // For a reverse iterator over 5 characters, position 0 maps to index 4 and position 4 to index
  // 0; position 5 would give -1, but Get refuses it first because it equals Size.
  std::ptrdiff_t Index() const { return Reverse ? Size() - 1 - position : position; }
  Value& Get() const {
    // A position equal to Size is the end (or rend) position: an iterator may stand there but may
    // not read.
    if (!container || position < 0 || position >= Size()) corvane::RaiseError("iterator: no element at this position");
    return (*container)[static_cast<std::size_t>(Index())];
  }
  // Moving may reach Size but not go beyond it, so with 3 characters, position 2 moved by 1 gives
  // the end, while moved by 2 raises; the iterator itself is left unchanged.
  StringIterator Moved(std::ptrdiff_t offset) const {
    std::ptrdiff_t target = position + offset;
    if (!container || target < 0 || target > Size()) corvane::RaiseError("iterator: moved past the end of its container");
    return StringIterator{container, target};
  }
};

template <class S>
struct StringMethods {
  using C = typename S::value_type;
  using Traits = typename S::traits_type;
  using It = StringIterator<S, false, false>;
  using CIt = StringIterator<S, true, false>;
  using RIt = StringIterator<S, false, true>;
  using CRIt = StringIterator<S, true, true>;
  // S::npos is the largest size_t, which a 32-bit script number cannot carry where size_t is
  // wider, so Pos and Result swap the two values at the boundary.
  static constexpr unsigned kNoPosition = 0xFFFFFFFFu;

  // The function-local static array outlives the call, so the pointer returned for a null text
  // stays valid after Text returns.
  static const C* Text(const C* text) {
    static const C empty[1] = {};
    return text ? text : empty;
  }
  // Count("abc", 10) gives 3 and Count("abc", 2) gives 2; a null text counts as empty, giving 0.
  static std::size_t Count(const C* text, unsigned count) {
    const std::size_t length = Traits::length(Text(text));
    return count < length ? count : length;
  }
  static std::size_t Pos(unsigned position) { return position == kNoPosition ? S::npos : position; }
  static unsigned Result(std::size_t position) {
    return position == S::npos ? kNoPosition : static_cast<unsigned>(position);
  }
  // A script's string grows by at most kScriptElementLimit characters of one repeated
  // character per call and to at most kLengthLimit in all, so that a script that keeps
  // doubling a string gets an error rather than taking the machine's memory.
  static constexpr std::size_t kLengthLimit = std::size_t{1} << 26;
  // The test is written as length > limit - added so that no sum can overflow. With the limit at
  // 2^26, a length of 2^26 - 10 passes with added 10 and raises with added 11. added is returned
  // so that the check can sit inline as an argument.
  static std::size_t Room(std::size_t length, std::size_t added) {
    if (added > kLengthLimit || length > kLengthLimit - added) {
      corvane::RaiseError("string: longer than 67108864 characters asked for");
    }
    return added;
  }
  // Checks the other string's whole length against s and returns that string unchanged, so
  // s.append(Room(s, o)) checks and appends in one expression.
  static const S& Room(const S& s, const S& added) {
    Room(s.size(), added.size());
    return added;
  }
  // Reads through Get, so a reverse-iterator range yields its characters in reverse order. Callers
  // build this copy before changing their string, so a range over that same string reads the old
  // text. The loop compares positions, not storage indices, so it works the same in both
  // directions.
  template <class Source>
  static S Range(const Source& first, const Source& last) {
    if (!first.container || first.container != last.container || first.position > last.position ||
        last.position > first.Size()) {
      corvane::RaiseError("iterator: not a valid range");
    }
    S result;
    for (Source it = first; it.position != last.position; ++it.position) result.push_back(it.Get());
    return result;
  }
  // Only a mutable forward iterator of this very string is accepted. The end position is allowed
  // because it is a valid insertion point. The result is the iterator's storage index.
  static std::size_t Checked(const S& s, const It& at) {
    if (at.container != &s || at.position < 0 || at.position > at.Size()) {
      corvane::RaiseError("iterator: not a valid position of this container");
    }
    return static_cast<std::size_t>(at.position);
  }

  // Constructors.
  static S* FromText(const C* text) { return new S(Text(text)); }
  static S* FromTextCount(const C* text, unsigned count) { return new S(Text(text), Count(text, count)); }
  static S* FromPosition(const S& s, unsigned position) { return new S(s, Pos(position)); }
  // Both values go through Pos, so (other, 2, 4294967295) copies other from position 2 to its end.
  static S* FromPositionCount(const S& s, unsigned position, unsigned count) {
    return new S(s, Pos(position), Pos(count));
  }
  static S* Repeated(unsigned count, C c) { return new S(corvane::impl::CheckedCount(count), c); }

  // append and assign.
  static S& Append(S& s, const C* text) { return s.append(Text(text)); }
  static S& AppendCount(S& s, const C* text, unsigned n) { return s.append(Text(text), Count(text, n)); }
  static S& AppendPart(S& s, const S& o, unsigned p, unsigned n) { return s.append(Room(s, o), Pos(p), Pos(n)); }
  static S& AppendString(S& s, const S& o) { return s.append(Room(s, o)); }
  // CheckedCount works on n before Room checks it against the current size, and Room's result is
  // the count that append receives.
  static S& AppendRepeated(S& s, unsigned n, C c) { return s.append(Room(s.size(), corvane::impl::CheckedCount(n)), c); }
  template <class Source>
  static void AppendRange(S& s, const Source& first, const Source& last) { s.append(Range(first, last)); }
  static S& Assign(S& s, const C* text) { return s.assign(Text(text)); }
  static S& AssignCount(S& s, const C* text, unsigned n) { return s.assign(Text(text), Count(text, n)); }
  static S& AssignPart(S& s, const S& o, unsigned p, unsigned n) { return s.assign(o, Pos(p), Pos(n)); }
  static S& AssignString(S& s, const S& o) { return s.assign(o); }
  static S& AssignRepeated(S& s, unsigned n, C c) { return s.assign(corvane::impl::CheckedCount(n), c); }
  template <class Source>
  static void AssignRange(S& s, const Source& first, const Source& last) { s.assign(Range(first, last)); }

  // std::basic_string::at throws std::out_of_range for p at or past the size.
  static C At(const S& s, unsigned p) { return s.at(p); }
  static const C* CStr(const S& s) { return s.c_str(); }
  static unsigned Capacity(const S& s) { return Result(s.capacity()); }
  static unsigned Length(const S& s) { return Result(s.length()); }
  // Capped at 4294967294 so that a very large max_size never reaches a script as npos.
  static unsigned MaxSize(const S& s) { return Result(std::min<std::size_t>(s.max_size(), kNoPosition - 1)); }
  static int Compare(const S& s, const S& o) { return s.compare(o); }
  static int ComparePart(const S& s, unsigned p, unsigned n, const S& o) { return s.compare(Pos(p), Pos(n), o); }
  static int CompareText(const S& s, const C* t) { return s.compare(Text(t)); }
  static int ComparePartText(const S& s, unsigned p, unsigned n, const C* t) {
    return s.compare(Pos(p), Pos(n), Text(t));
  }
  // (p, 4294967295) removes everything from p to the end.
  static S& Erase(S& s, unsigned p, unsigned n) { return s.erase(Pos(p), Pos(n)); }
  // Checked lets the end position through for insertion, so erasing needs its own test that a
  // character stands there. The returned iterator keeps index i, which now names the character
  // that followed the removed one.
  static It EraseAt(S& s, const It& at) {
    const std::size_t i = Checked(s, at);
    if (i >= s.size()) corvane::RaiseError("iterator: no element at this position");
    s.erase(i, 1);
    return It{&s, static_cast<std::ptrdiff_t>(i)};
  }
  // Both ends come from Checked. With a at 1 and b at 3, the characters at 1 and 2 are removed,
  // and the result sits at 1, on what used to be index 3.
  static It EraseRange(S& s, const It& first, const It& last) {
    const std::size_t a = Checked(s, first), b = Checked(s, last);
    if (a > b) corvane::RaiseError("iterator: the range ends before it begins");
    s.erase(a, b - a);
    return It{&s, static_cast<std::ptrdiff_t>(a)};
  }

  // The find family: one template per member, bound for each name.
  using FindText = std::size_t (S::*)(const C*, std::size_t) const noexcept;
  using FindTextCount = std::size_t (S::*)(const C*, std::size_t, std::size_t) const noexcept;
  using FindString = std::size_t (S::*)(const S&, std::size_t) const noexcept;
  // Member-pointer types shaped like the standard overloads make &S::find, as a template argument,
  // select exactly one overload. On "hello", FindT<&S::find> with "lo" and 0 gives 3; with "xy" it
  // gives 4294967295, the script's npos.
  template <FindText F>
  static unsigned FindT(const S& s, const C* t, unsigned p) { return Result((s.*F)(Text(t), Pos(p))); }
  // The count is capped by Count, so only the first n characters of t are searched for.
  template <FindTextCount F>
  static unsigned FindTN(const S& s, const C* t, unsigned p, unsigned n) {
    return Result((s.*F)(Text(t), Pos(p), Count(t, n)));
  }
  template <FindString F>
  static unsigned FindS(const S& s, const S& o, unsigned p) { return Result((s.*F)(o, Pos(p))); }
  static unsigned RFindChar(const S& s, C c, unsigned p) { return Result(s.rfind(c, Pos(p))); }
  static unsigned RFindT(const S& s, const C* t, unsigned p) { return Result(s.rfind(Text(t), Pos(p))); }
  static unsigned RFindTN(const S& s, const C* t, unsigned p, unsigned n) {
    return Result(s.rfind(Text(t), Pos(p), Count(t, n)));
  }
  static unsigned RFindS(const S& s, const S& o, unsigned p) { return Result(s.rfind(o, Pos(p))); }

  static S& Insert(S& s, unsigned p, const C* t) { return s.insert(p, Text(t)); }
  static S& InsertCount(S& s, unsigned p, const C* t, unsigned n) { return s.insert(p, Text(t), Count(t, n)); }
  // Room checks the inserted string against the current length before insert runs.
  static S& InsertString(S& s, unsigned p, const S& o) { return s.insert(p, Room(s, o)); }
  static S& InsertPart(S& s, unsigned p, const S& o, unsigned p2, unsigned n) {
    return s.insert(p, Room(s, o), Pos(p2), Pos(n));
  }
  static S& InsertRepeated(S& s, unsigned p, unsigned n, C c) { return s.insert(p, Room(s.size(), corvane::impl::CheckedCount(n)), c); }
  static void InsertRepeatedAt(S& s, const It& at, unsigned n, C c) {
    s.insert(Checked(s, at), Room(s.size(), corvane::impl::CheckedCount(n)), c);
  }
  static It InsertCharAt(S& s, const It& at, C c) {
    const std::size_t i = Checked(s, at);
    s.insert(i, 1, c);
    return It{&s, static_cast<std::ptrdiff_t>(i)};
  }
  template <class Source>
  static void InsertRange(S& s, const It& at, const Source& first, const Source& last) {
    s.insert(Checked(s, at), Range(first, last));
  }
  static void PushBack(S& s, C c) { s.push_back(c); }
  static S& Replace(S& s, unsigned p, unsigned n, const C* t) { return s.replace(Pos(p), Pos(n), Text(t)); }
  static S& ReplaceString(S& s, unsigned p, unsigned n, const S& o) { return s.replace(Pos(p), Pos(n), Room(s, o)); }
  static S& ReplaceCount(S& s, unsigned p, unsigned n, const C* t, unsigned n2) {
    return s.replace(Pos(p), Pos(n), Text(t), Count(t, n2));
  }
  static S& ReplaceRepeated(S& s, unsigned p, unsigned n, unsigned n2, C c) {
    // Room checks n2 against the current size of s, before the n replaced characters are removed.
    return s.replace(Pos(p), Pos(n), Room(s.size(), corvane::impl::CheckedCount(n2)), c);
  }
  static void Reserve(S& s, unsigned n) { s.reserve(corvane::impl::CheckedCount(n)); }
  static void Resize(S& s, unsigned n, C c) { s.resize(corvane::impl::CheckedCount(n), c); }
  // n goes through Pos, so (2, 4294967295) gives everything from position 2 on.
  static S Substr(const S& s, unsigned p, unsigned n) { return s.substr(p, Pos(n)); }

  // Forward iterators stand at 0 and at the size. Reverse iterators count from the last character,
  // so their position 0 is rbegin and the size is rend.
  static It Begin(S& s) { return It{&s, 0}; }
  // const_cast only lets the pointer be stored; CIt's Value is const, so Get gives no writable
  // character through it.
  static CIt CBegin(const S& s) { return CIt{const_cast<S*>(&s), 0}; }
  static It End(S& s) { return It{&s, static_cast<std::ptrdiff_t>(s.size())}; }
  static CIt CEnd(const S& s) { return CIt{const_cast<S*>(&s), static_cast<std::ptrdiff_t>(s.size())}; }
  static RIt RBegin(S& s) { return RIt{&s, 0}; }
  static CRIt CRBegin(const S& s) { return CRIt{const_cast<S*>(&s), 0}; }
  static RIt REnd(S& s) { return RIt{&s, static_cast<std::ptrdiff_t>(s.size())}; }
  static CRIt CREnd(const S& s) { return CRIt{const_cast<S*>(&s), static_cast<std::ptrdiff_t>(s.size())}; }
  static void Clear(S& s) { s.clear(); }
  static bool Empty(const S& s) { return s.empty(); }
  static unsigned Size(const S& s) { return Result(s.size()); }
  static void Swap(S& s, S& o) { s.swap(o); }

  static const C* ToString(const S& s) { return s.c_str(); }
  // Plus and Concat check the right operand against the left's length before joining the two into
  // a new string.
  static S Plus(const S& a, const S& b) { return a + Room(a, b); }
  static bool Equal(const S& a, const S& b) { return a == b; }
  static bool EqualText(const S& a, const C* b) { return a == Text(b); }
  static bool TextEqual(const C* a, const S& b) { return Text(a) == b; }
  static S Concat(const S& a, const S& b) { return a + Room(a, b); }
  static S ConcatText(const S& a, const C* b) { return a + Text(b); }
  static S TextConcat(const C* a, const S& b) { return Text(a) + b; }
};

// The lines of the script reference for both string classes (StdApi.cpp).
corvane::DocSpan StringDocs();

// Registers the string class named `name` with its iterator classes into `table`.
template <class S>
void BindStdString(corvane::LuaNamespace& table, const std::string& name) {
  using namespace corvane::impl;
  using M = StringMethods<S>;
  using It = typename M::It;
  using CIt = typename M::CIt;
  using RIt = typename M::RIt;
  using CRIt = typename M::CRIt;

  // The iterator classes live in a namespace named like the string class, which is added to the
  // same table that the class goes into.
  auto* iterators = corvane::MakeNamespace(name);
  iterators->AddClass(IteratorClass<It, true>("iterator", true));
  iterators->AddClass(IteratorClass<CIt, true>("const_iterator", false));
  iterators->AddClass(IteratorClass<RIt, true>("reverse_iterator", true));
  iterators->AddClass(IteratorClass<CRIt, true>("const_reverse_iterator", false));
  table.AddNamespace(iterators);

  auto* cls = new ScriptClass<S>(name);
  cls->Document(StringDocs());
  // The default and copy constructors come from the class itself; the Factory calls add the forms
  // built by the StringMethods factories.
  cls->template Constructor<>().template Constructor<const S&>();
  cls->Factory(&M::FromText).Factory(&M::FromTextCount).Factory(&M::FromPosition);
  cls->Factory(&M::FromPositionCount).Factory(&M::Repeated);

  // Registering one name several times gives the script one method with several forms, one per
  // wrapper, as the reference lines list them.
  cls->Method("append", &M::Append, KeepAlive()).Method("append", &M::AppendCount, KeepAlive());
  cls->Method("append", &M::AppendPart, KeepAlive()).Method("append", &M::AppendString, KeepAlive());
  cls->Method("append", &M::AppendRepeated, KeepAlive());
  cls->Method("append", &M::template AppendRange<It>).Method("append", &M::template AppendRange<CIt>);
  cls->Method("append", &M::template AppendRange<RIt>).Method("append", &M::template AppendRange<CRIt>);
  cls->Method("assign", &M::Assign, KeepAlive()).Method("assign", &M::AssignCount, KeepAlive());
  cls->Method("assign", &M::AssignPart, KeepAlive()).Method("assign", &M::AssignString, KeepAlive());
  cls->Method("assign", &M::AssignRepeated, KeepAlive());
  cls->Method("assign", &M::template AssignRange<It>).Method("assign", &M::template AssignRange<CIt>);
  cls->Method("assign", &M::template AssignRange<RIt>).Method("assign", &M::template AssignRange<CRIt>);
  cls->Method("at", &M::At).Method("c_str", &M::CStr);
  cls->Method("capacity", &M::Capacity).Method("length", &M::Length);
  cls->Method("max_size", &M::MaxSize).Method("size", &M::Size);
  cls->Method("compare", &M::Compare).Method("compare", &M::ComparePart);
  cls->Method("compare", &M::CompareText).Method("compare", &M::ComparePartText);
  cls->Method("erase", &M::Erase, KeepAlive()).Method("erase", &M::EraseAt, KeepAlive());
  cls->Method("erase", &M::EraseRange, KeepAlive());

  // Every find method gets three forms: a text from a position, a text with a count, and another
  // string.
  cls->Method("find", &M::template FindT<&S::find>).Method("find", &M::template FindTN<&S::find>);
  cls->Method("find", &M::template FindS<&S::find>);
  cls->Method("find_first_of", &M::template FindT<&S::find_first_of>);
  cls->Method("find_first_of", &M::template FindTN<&S::find_first_of>);
  cls->Method("find_first_of", &M::template FindS<&S::find_first_of>);
  cls->Method("find_first_not_of", &M::template FindT<&S::find_first_not_of>);
  cls->Method("find_first_not_of", &M::template FindTN<&S::find_first_not_of>);
  cls->Method("find_first_not_of", &M::template FindS<&S::find_first_not_of>);
  cls->Method("find_last_of", &M::template FindT<&S::find_last_of>);
  cls->Method("find_last_of", &M::template FindTN<&S::find_last_of>);
  cls->Method("find_last_of", &M::template FindS<&S::find_last_of>);
  cls->Method("find_last_not_of", &M::template FindT<&S::find_last_not_of>);
  cls->Method("find_last_not_of", &M::template FindTN<&S::find_last_not_of>);
  cls->Method("find_last_not_of", &M::template FindS<&S::find_last_not_of>);
  // A one-letter Lua string would match the narrow character and text forms alike; the
  // text form gives the same answer, so only wide strings publish the character form.
  if constexpr (std::is_same_v<typename M::C, wchar_t>) cls->Method("rfind", &M::RFindChar);
  cls->Method("rfind", &M::RFindT);
  cls->Method("rfind", &M::RFindTN).Method("rfind", &M::RFindS);

  cls->Method("insert", &M::Insert, KeepAlive()).Method("insert", &M::InsertCount, KeepAlive());
  cls->Method("insert", &M::InsertString, KeepAlive()).Method("insert", &M::InsertPart, KeepAlive());
  cls->Method("insert", &M::InsertRepeated, KeepAlive()).Method("insert", &M::InsertRepeatedAt);
  cls->Method("insert", &M::InsertCharAt, KeepAlive());
  cls->Method("insert", &M::template InsertRange<It>).Method("insert", &M::template InsertRange<CIt>);
  cls->Method("insert", &M::template InsertRange<RIt>).Method("insert", &M::template InsertRange<CRIt>);
  cls->Method("push_back", &M::PushBack);
  cls->Method("replace", &M::Replace, KeepAlive()).Method("replace", &M::ReplaceString, KeepAlive());
  cls->Method("replace", &M::ReplaceCount, KeepAlive()).Method("replace", &M::ReplaceRepeated, KeepAlive());
  cls->Method("reserve", &M::Reserve).Method("resize", &M::Resize).Method("substr", &M::Substr);

  // begin, _end, rbegin and rend each have a mutable and a const form, returning the matching
  // iterator class.
  cls->Method("begin", &M::Begin, KeepAlive()).Method("begin", &M::CBegin, KeepAlive());
  cls->Method("_end", &M::End, KeepAlive()).Method("_end", &M::CEnd, KeepAlive());
  cls->Method("rbegin", &M::RBegin, KeepAlive()).Method("rbegin", &M::CRBegin, KeepAlive());
  cls->Method("rend", &M::REnd, KeepAlive()).Method("rend", &M::CREnd, KeepAlive());
  cls->Method("clear", &M::Clear).Method("empty", &M::Empty).Method("swap", &M::Swap);

  cls->Operator(OperatorToString, &M::ToString).Operator(OperatorAdd, &M::Plus);
  cls->Operator(OperatorEq, &M::Equal).Operator(OperatorEq, &M::EqualText).Operator(OperatorEq, &M::TextEqual);
  cls->Operator(OperatorConcat, &M::Concat).Operator(OperatorConcat, &M::ConcatText);
  cls->Operator(OperatorConcat, &M::TextConcat);
  // Script numbers carry npos as 4294967295.0, the value that Pos turns back into S::npos.
  cls->AddConstant("npos", 4294967295.0);
  table.AddClass(cls);
}

// Defined in StdNarrowString.cpp and StdWideString.cpp, each instantiating BindStdString for one
// character type.
void BindNarrowString(corvane::LuaNamespace& table);
void BindWideString(corvane::LuaNamespace& table);

}  // namespace tarn::bindings
