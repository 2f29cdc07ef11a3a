// The table "std": standard math and conversion functions and the string classes.
#include <cmath>
#include <cstdlib>

#include "bindings/EngineApi.h"
#include "bindings/StdString.h"
#include "misc/Random.h"

namespace tarn::bindings {
namespace {

using Unary = double (*)(double);

// Call pins each overloaded library function to its double form: the template argument must
// convert to Unary, so &Call<std::sqrt> picks sqrt(double) from the float, double and long double
// overloads, and MakeFunction receives one exact signature.
template <Unary F>
double Call(double x) { return F(x); }

// Pow, Atan2 and Abs wrap their library calls in the same way, giving MakeFunction a single plain
// function each instead of an overload set.
double Pow(double x, double y) { return std::pow(x, y); }
// Arguments are taken y first, as in std::atan2: Atan2(1, 0) is the angle of the point (0, 1),
// about 1.5708.
double Atan2(double y, double x) { return std::atan2(y, x); }
// fabs keeps the fraction, so Abs(-2.5) gives 2.5 rather than a truncated 2.
double Abs(double x) { return std::fabs(x); }
// A null pointer gives 0.0 without reaching atof; atof reads a leading number and stops there, so
// "12.5kg" gives 12.5 and "kg" gives 0.
double Atof(const char* text) { return text ? std::atof(text) : 0.0; }
// The engine's own generator: 0 to 32767, shared with the engine's other uses.
void SRand(int seed) { misc::SRand(static_cast<unsigned>(seed)); }
int Rand() { return misc::Rand(); }

// Each entry pairs a name, or several space-separated names sharing one description, with its
// text; the entry with an empty name describes the table as a whole.
const corvane::Doc kStdDocs[] = {
    {"", "standard mathematics and the native string classes"},
    {"sqrt", "the square root"},
    {"log10", "the logarithm to base 10"},
    {"log", "the natural logarithm"},
    {"floor", "the greatest whole number not above x"},
    {"ceil", "the least whole number not below x"},
    {"exp", "e to the power x"},
    {"pow", "x to the power y"},
    {"sin cos tan", "the sine, cosine or tangent of an angle in radians"},
    {"asin acos atan", "the arc sine, arc cosine or arc tangent, in radians"},
    {"atan2", "the angle in radians of the point (x, y), from y and x in that order"},
    {"sinh cosh tanh", "the hyperbolic sine, cosine or tangent"},
    {"abs", "the absolute value (not truncated)"},
    {"atof", "the number a text starts with, 0 when it starts with none"},
    {"srand", "seeds the engine's random generator, which the engine's own draws share"},
    {"rand", "the next number of the engine's random generator, 0 to 32767"},
};

// Both std.string and std.wstring are documented from this one array through StringDocs, so its
// lines speak of characters for bytes and wide characters alike.
const corvane::Doc kStringDocs[] = {
    {"",
     "a native text: std.string holds bytes (UTF-8 from Lua), std.wstring wide characters; tostring() gives the Lua "
     "string. Positions and counts start at 0; npos is \"no position\""},
    {"()",
     "(): empty; (other): a copy; (text): the text; (text, n): its first n characters; (other, pos): other from pos "
     "on; (other, pos, n): n characters of other from pos; (n, c): n times the character c"},
    {"npos", "\"no position\": what the find family gives when nothing is found, and \"to the end\" as a count"},
    {"append",
     "adds at the end: a text, its first n characters, n characters of another string from a position, another "
     "string, n times a character, or a range of iterators; returns the string"},
    {"assign", "replaces the text with what append would add; returns the string"},
    {"at", "the character at a position (an error past the end)"},
    {"c_str", "the text as a Lua string"},
    {"length size", "the number of characters"},
    {"capacity", "the number of characters the string has room for"},
    {"max_size", "the most characters a string could hold"},
    {"compare",
     "compares with another string or text (optionally only n characters from a position of this one): less than 0, "
     "0 or more than 0"},
    {"erase",
     "(pos, n): removes n characters from pos and returns the string; (iterator) or (first, last): removes those "
     "characters and returns an iterator at the character after them"},
    {"find", "the first position at or after pos where the text (or its first n characters) starts; npos when none"},
    {"rfind",
     "the last position at or before pos where the text (or its first n characters, or the character) starts; npos "
     "when none"},
    {"find_first_of", "the first position at or after pos of a character that is in the text; npos when none"},
    {"find_first_not_of", "the first position at or after pos of a character that is not in the text; npos when none"},
    {"find_last_of", "the last position at or before pos of a character that is in the text; npos when none"},
    {"find_last_not_of", "the last position at or before pos of a character that is not in the text; npos when none"},
    {"insert",
     "inserts at a position or before an iterator: a text, its first n characters, another string or part of it, n "
     "times a character, one character, or a range of iterators"},
    {"push_back", "adds one character at the end"},
    {"replace",
     "replaces n characters from pos with a text, another string, the first n2 characters of a text, or n2 times a "
     "character; returns the string"},
    {"reserve", "makes room for n characters"},
    {"resize", "keeps the first n characters, or pads with the character up to n"},
    {"substr", "a new string of n characters from pos (npos: to the end)"},
    {"begin", "an iterator at the first character (on a const string a const_iterator)"},
    {"_end", "an iterator past the last character (\"end\" is a keyword of Lua)"},
    {"rbegin", "a reverse iterator at the last character"},
    {"rend", "a reverse iterator past the first character"},
    {"clear", "removes every character"},
    {"empty", "true when the string has no character"},
    {"swap", "exchanges the texts of two strings"},
    {"__tostring", "the text as a Lua string"},
    {"__add __concat", "a new string of the two texts joined"},
    {"__eq", "true when the two texts are equal"},
};

}  // namespace

// kStringDocs has internal linkage, so this function is how the header's BindStdString template
// reaches it for each string class.
corvane::DocSpan StringDocs() { return corvane::Docs(kStringDocs); }

// Every function and both string classes are added to the table before RegisterNamespace hands it
// to the host, so the host receives the table complete.
void BindStdApi(lua::CLua& host) {
  using corvane::MakeFunction;
  auto* table = corvane::MakeNamespace("std");
  table->Document(corvane::Docs(kStdDocs));
  // Each Call<...> below is a separate instantiation, so each script name gets its own function
  // pointer.
  table->AddFunction(MakeFunction("sqrt", &Call<std::sqrt>));
  // The script's int seed is converted to unsigned, so a negative seed wraps to a large unsigned
  // value rather than being refused.
  table->AddFunction(MakeFunction("srand", &SRand));
  table->AddFunction(MakeFunction("rand", &Rand));
  table->AddFunction(MakeFunction("pow", &Pow));
  table->AddFunction(MakeFunction("log10", &Call<std::log10>));
  table->AddFunction(MakeFunction("log", &Call<std::log>));
  table->AddFunction(MakeFunction("floor", &Call<std::floor>));
  table->AddFunction(MakeFunction("exp", &Call<std::exp>));
  table->AddFunction(MakeFunction("tanh", &Call<std::tanh>));
  table->AddFunction(MakeFunction("sinh", &Call<std::sinh>));
  table->AddFunction(MakeFunction("cosh", &Call<std::cosh>));
  table->AddFunction(MakeFunction("tan", &Call<std::tan>));
  table->AddFunction(MakeFunction("sin", &Call<std::sin>));
  table->AddFunction(MakeFunction("cos", &Call<std::cos>));
  table->AddFunction(MakeFunction("ceil", &Call<std::ceil>));
  table->AddFunction(MakeFunction("atof", &Atof));
  table->AddFunction(MakeFunction("atan2", &Atan2));
  table->AddFunction(MakeFunction("atan", &Call<std::atan>));
  table->AddFunction(MakeFunction("asin", &Call<std::asin>));
  table->AddFunction(MakeFunction("acos", &Call<std::acos>));
  table->AddFunction(MakeFunction("abs", &Abs));
  // The wide and narrow string classes, with their iterator namespaces, go into this same table,
  // which is why scripts reach them under std.
  BindWideString(*table);
  BindNarrowString(*table);
  host.RegisterNamespace(table);
}

}  // namespace tarn::bindings
