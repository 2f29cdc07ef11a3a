#pragma once
// The lines of the script reference, kept beside the registrations they describe. A table of
// Doc entries is attached to a class or a namespace; the reference generator reads them back
// from the host. Only the pointers are stored: a description costs nothing but its bytes.
#include <cstddef>
#include <string>

namespace corvane {

// One line of the reference: the names it describes, separated by blanks and relative to the
// class or table it is attached to ("" the class or table itself, "()" a class's
// constructors, "__add" and the other metamethod names its operators, "g_Cursor.Instance"
// a name inside a nested table), and what they do.
struct Doc {
  const char* names;
  const char* text;
};

struct DocSpan {
  const Doc* first = nullptr;
  std::size_t count = 0;
  bool generic = false;  // the lines a generic binding gives every class it makes: others win
};

// Lines of the script reference and the full dotted name of the table they are relative to.
struct ScopedDocs {
  std::string scope;
  DocSpan docs;
};

template <std::size_t N>
DocSpan Docs(const Doc (&docs)[N]) {
  return {docs, N, false};
}
template <std::size_t N>
DocSpan GenericDocs(const Doc (&docs)[N]) {
  return {docs, N, true};
}

}  // namespace corvane
