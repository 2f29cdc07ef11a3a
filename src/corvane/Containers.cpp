/*
 * Holds the out-of-line parts of the container bindings: the keep-alive method policy and the
 * reference text for the script classes. The policy checks its source argument before a call and,
 * after a call that returns one object, ties that object's life to the source. The doc tables are
 * static arrays in an anonymous namespace, each handed out as a span through GenericDocs. The
 * sequence table holds what every container shares, and the vector, deque and list tables add only
 * their own members, so a binding documents one class with both.
 */
#include "corvane/Containers.h"

namespace corvane::impl {

// Only a positive source that is present on the stack is checked; source 0 and an absent argument
// pass unchecked. For KeepAlive(1) on an iterator's copy constructor, argument 1 must be a holder,
// or there would be nothing for the copy to borrow its life from.
void KeepAlivePolicy::BeforeCall(CHost&, lua_State* L, ObjectHolder*, bool) {
  if (m_Source >= 1 && m_Source <= lua_gettop(L) && !ToHolder(L, m_Source)) {
    RaiseError("argument " + std::to_string(m_Source) + " must be an object: the result refers to it");
  }
}

// Every path returns results unchanged. The policy acts only when exactly one value came back and
// that value is a holder; multiple results or a plain value skip it.
int KeepAlivePolicy::AfterCall(CHost&, lua_State* L, ObjectHolder*, bool, int results) {
  ObjectHolder* result = results == 1 ? ToHolder(L, -1) : nullptr;
  if (!result) return results;
  // Source 0 reads the first upvalue of the called closure rather than a stack slot; any other
  // value is an argument index, such as 1 for the first argument.
  int source = m_Source == 0 ? lua_upvalueindex(1) : m_Source;
  // A source that is not userdata, such as nil or a number, leaves the result unlinked rather than
  // raising an error.
  if (lua_type(L, source) != LUA_TUSERDATA) return results;
  // The result refers into the source (an iterator into its container), so it goes with
  // the source's object, even as a copy that Lua owns.
  BorrowLife(result, ToHolder(L, source));
  KeepValueAlive(L, -1, source);
  return results;
}

}  // namespace corvane::impl

namespace corvane::impl {

namespace {

// The members that vectors, deques and lists share, and those each adds.
const Doc kSequenceDocs[] = {
    {"", "a native container of elements; its iterator classes are in its class table"},
    {"()", "(): empty; (other): a copy of another container of this class; (n): n elements made new; (n, value): n "
           "copies of value (at most 65536 elements)"},
    {"begin", "an iterator at the first element (on a const container a const_iterator)"},
    {"_end", "an iterator past the last element (\"end\" is a keyword of Lua)"},
    {"rbegin", "a reverse iterator at the last element"},
    {"rend", "a reverse iterator past the first element"},
    {"clear", "removes every element"},
    {"empty", "true when there is no element"},
    {"size", "the number of elements"},
    {"max_size", "the most elements the container could hold"},
    {"swap", "exchanges the elements with another container of this class"},
    {"resize", "keeps the first n elements, or adds new ones (copies of the value, when one is given) up to n"},
    {"erase", "removes the element at an iterator, or the elements from first up to last; returns an iterator at the "
              "element after them"},
    {"insert", "inserts before an iterator: one value (returning an iterator at it), n copies of a value, or copies "
               "of the elements of a range, as the forms take them"},
    {"assign", "replaces the elements: n copies of a value, a copy of another container, or copies of a range"},
    {"front", "the first element (a copy when it is an object); an error when empty"},
    {"back", "the last element (a copy when it is an object); an error when empty"},
    {"pop_back", "removes the last element; an error when empty"},
    {"push_back", "appends a copy of the value"},
};

// Shared by the vector and deque tables, since both bind the same At and CAt members.
constexpr const char* kAt = "the element at a 0-based index (a copy when it is an object); an error past the end";

const Doc kVectorDocs[] = {
    {"at", kAt},
    {"capacity", "the number of elements the vector has room for"},
    {"reserve", "makes room for n elements (at most 65536)"},
};

const Doc kDequeDocs[] = {
    {"at", kAt},
};

const Doc kListDocs[] = {
    {"pop_front", "removes the first element; an error when empty"},
    {"push_front", "puts a copy of the value before the first element"},
    {"merge", "moves the elements of another sorted list into this sorted list, in order"},
    {"remove", "removes every element equal to the value"},
    {"reverse", "reverses the order of the elements"},
};

// These strings are used by both iterator tables, so the ordered and plain kinds describe their
// common members in the same words.
constexpr const char* kIterator =
    "a position in a container: a number of elements from its start (from its end for the reverse "
    "kinds); it stays valid while the container lives";
constexpr const char* kIteratorCtor = "(other): a copy of the iterator";
constexpr const char* kValue = "the element at the position; the kinds without const_ assign it too";
constexpr const char* kInc = "moves to the next element (an error past the end)";
constexpr const char* kDec = "moves to the previous element (an error before the start)";
constexpr const char* kIteratorEq = "true when both stand at the same position of the same container";

// For vector and deque iterators (BindSequence passes RandomAccess as true). It adds the
// comparison and arithmetic entries that IteratorClass binds only when Ordered is true.
const Doc kOrderedIteratorDocs[] = {
    {"", kIterator}, {"()", kIteratorCtor}, {"value", kValue}, {"inc", kInc}, {"dec", kDec},
    {"__eq", kIteratorEq},
    {"__lt __le", "compares the positions of two iterators of the same container"},
    {"__add __sub", "a new iterator moved forward (+) or back (-) by a number of elements"},
};

// For list iterators: the same text without the comparison and arithmetic operators, which list
// iterators do not bind.
const Doc kIteratorDocs[] = {
    {"", kIterator}, {"()", kIteratorCtor}, {"value", kValue}, {"inc", kInc}, {"dec", kDec},
    {"__eq", kIteratorEq},
};

const Doc kPairDocs[] = {
    {"", "a pair of two values"},
    {"()", "(): both values made new; (first, second): the two values"},
    {"first", "the first value"},
    {"second", "the second value"},
};

// The member keys match the methods that BindGenericIterator binds: Next, Get and IsEnd.
const Doc kGenericIteratorDocs[] = {
    {"", "walks the elements of an engine container: while not IsEnd(), Get() then Next(); valid while "
         "the container is unchanged"},
    {"Next", "moves to the next element (an error at the end)"},
    {"Get", "the current element (an error at the end)"},
    {"IsEnd", "true when the iterator stands past the last element"},
};

const Doc kIntrusivePtrDocs[] = {
    {"", "holder of the class named before PtrT: keeps one reference of its object, so that the object "
         "lives while a holder holds it, and answers the object's methods and properties"},
    {"()", "(): empty; (object): takes the object over from the script and holds it"},
    {"get", "the held object, nil when the holder is empty"},
    {"swap", "exchanges the held objects of two holders"},
};

}  // namespace

// Each accessor wraps a static table through GenericDocs, so the tables outlive any span over
// them.
DocSpan SequenceDocs() { return GenericDocs(kSequenceDocs); }
DocSpan VectorDocs() { return GenericDocs(kVectorDocs); }
DocSpan DequeDocs() { return GenericDocs(kDequeDocs); }
DocSpan ListDocs() { return GenericDocs(kListDocs); }
// The flag must agree with the Ordered argument of IteratorClass; otherwise the reference would
// list operators the class lacks, or leave out ones it has.
DocSpan IteratorDocs(bool ordered) { return ordered ? GenericDocs(kOrderedIteratorDocs) : GenericDocs(kIteratorDocs); }
DocSpan PairDocs() { return GenericDocs(kPairDocs); }
DocSpan GenericIteratorDocs() { return GenericDocs(kGenericIteratorDocs); }
DocSpan IntrusivePtrDocs() { return GenericDocs(kIntrusivePtrDocs); }

}  // namespace corvane::impl
