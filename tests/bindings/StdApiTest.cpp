// The table "std": math functions, the engine's random generator and the string classes.
#include "Fixture.h"

namespace tarn::bindings::test {
namespace {

// Each case pairs a script expression with the text Eval must return. Whole results print without
// a fraction, so sqrt(16) gives "4".
TEST_F(ScriptTest, MathFunctions) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"std.abs(-2.5)", "2.5"},      {"std.sqrt(16)", "4"},        {"std.pow(2, 10)", "1024"},
      {"std.floor(-1.5)", "-2"},     {"std.ceil(1.2)", "2"},       {"std.atan2(0, 1)", "0"},
      {"std.log10(1000)", "3"},      {"std.atof('2.5kg')", "2.5"}, {"std.atof('kg')", "0"},
  };
  // Streaming the expression names the failing case, since all cases share one test.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ScriptTest, RandRepeatsAfterTheSameSeedWithinItsRange) {
  // Two draws of fifty after the same seed must match element by element. Every value must be a
  // whole number from 0 to 32767, and a % 1 == 0 checks the whole part.
  EXPECT_TRUE(Run(R"(
    local function draw() local t = {} for i = 1, 50 do t[i] = std.rand() end return t end
    std.srand(1234) local a = draw()
    std.srand(1234) local b = draw()
    for i = 1, 50 do assert(a[i] == b[i] and a[i] >= 0 and a[i] <= 32767 and a[i] % 1 == 0) end
  )")) << LastError();
}

TEST_F(ScriptTest, NarrowAndWideStrings) {
  for (const char* cls : {"std.string", "std.wstring"}) {
    // The same script runs for both classes. For example, after push_back, "HELLO world!?" is
    // resized to "HEL" and then padded with '-' to "HEL--".
    EXPECT_TRUE(Run(std::string("local S, name = ") + cls + ", '" + cls + "'" + R"(
      local s = S('hello world')
      assert(s.find('xyz', 0) == S.npos and s.find('world', 0) == 6)
      assert(s.rfind('o', S.npos) == 7 and s.find_first_of('ol', 0) == 2)
      assert(tostring(S('abcdef', 3)) == 'abc' and tostring(S('abc', 100)) == 'abc')
      assert(tostring(S(3, 'x')) == 'xxx' and tostring(S(s, 6)) == 'world' and tostring(S(s, 0, 5)) == 'hello')
      assert(tostring(s .. '!') == 'hello world!' and tostring('>' .. s) == '>hello world')
      assert(__get_typeex(s .. '!') == name .. ' owned')
      assert(tostring(S('a') + S('b')) == 'ab')
      assert(s.at(4) == 'o' and s.length() == 11 and s.size() == 11 and not s.empty())
      s.append('!').insert(0, '[')
      assert(tostring(s) == '[hello world!')
      s.replace(1, 5, 'HELLO').erase(0, 1)
      assert(tostring(s.c_str()) == 'HELLO world!')
      assert(tostring(s.substr(6, S.npos)) == 'world!' and s.compare('HELLO world!') == 0)
      s.push_back('?') s.resize(3, '-') s.resize(5, '-')
      assert(tostring(s) == 'HEL--')
      local other = S('x')
      s.swap(other)
      assert(tostring(s) == 'x' and tostring(other) == 'HEL--')
    )")) << cls << ": " << LastError();
  }
}

TEST_F(ScriptTest, StringIterators) {
  // Iterators compare with <, step with +, and read or write one character through value. rbegin()
  // + 2 moves backwards and lands on 'a'.
  EXPECT_TRUE(Run(R"(
    local s = std.string('abc')
    local seen = ''
    local it = s.begin()
    while it < s._end() do seen = seen .. it.value it = it + 1 end
    assert(seen == 'abc')
    local r = s.rbegin()
    assert(r.value == 'c' and (r + 2).value == 'a')
    s.begin().value = 'X'
    assert(tostring(s) == 'Xbc')
    local copy = std.string()
    copy.assign(s.rbegin(), s.rend())
    assert(tostring(copy) == 'cbX')
    s.erase(s.begin())
    assert(tostring(s) == 'bc')
    s.insert(s._end(), copy.begin(), copy._end())
    assert(tostring(s) == 'bccbX')
  )")) << LastError();
}

TEST_F(ScriptTest, AtReadsConstAndModifiableStringsByValue) {
  // at returns a script string, so c keeps 'b' after assign changes s. __const(s) shows at also
  // works on a const view.
  EXPECT_TRUE(Run(R"(
    local s = std.string('abc')
    local c = s.at(1)
    s.assign('xyz')
    assert(c == 'b' and type(c) == 'string')
    assert(__const(s).at(2) == 'z')
  )")) << LastError();
}

// A call that no string constructor fits lists each constructor with its parameters in the
// order a script passes them.
TEST_F(ScriptTest, StringConstructorsAreListedWithTheirParametersInOrder) {
  // 'ab' is two characters, so string(unsigned, char) does not fit. The expected message lists the
  // second argument as a string.
  EXPECT_FALSE(Run("local _ = std.string(3, 'ab')"));
  EXPECT_EQ(LastError(),
            "Can't match constructor to create std.string, candidates are:\n"
            "string()\nstring(const std.string&)\nstring(const char*)\nstring(const char*, unsigned)\n"
            "string(const std.string&, unsigned)\nstring(const std.string&, unsigned, unsigned)\n"
            "string(unsigned, char)\n"
            "Parameters are:\n* number\n* string\nCaused by: no one can be used.");
}

TEST_F(ScriptTest, PositionsBeyondTheEndAreScriptErrors) {
  // Each call goes one step past "abc": at(3), substr from 4, begin() + 4 past end(), and value
  // read at _end().
  for (const char* call : {"std.string('abc').at(3)", "std.string('abc').substr(4, 1)",
                           "std.string('abc').erase(9, 1)", "std.string('abc').begin() + 4",
                           "std.string('abc')._end().value"}) {
    EXPECT_FALSE(Run(std::string("local _ = ") + call)) << call;
  }
  // After the failures a fresh evaluation still works, so an error leaves the interpreter usable.
  EXPECT_EQ(Eval("std.string('still here')"), "still here");
}

// Growing a string past what a script may ask for is an error, whether in one call with a
// huge count or by doubling the string again and again; the string stays as it was.
TEST_F(ScriptTest, StringsGrowOnlyWithinTheLimit) {
  // 4294967295 is the largest unsigned 32-bit count, and each call is expected to fail.
  for (const char* call : {"std.wstring('abc').replace(0, 1, 4294967295, 'x')",
                           "std.string('abc').append(4294967295, 'x')", "std.string('abc').insert(1, 70000, 'x')"}) {
    EXPECT_FALSE(Run(std::string("local _ = ") + call)) << call;
  }
  // s is global, so it survives the failed run. Starting from 65536 = 2^16, ten appends reach
  // 67108864 = 2^26, and the eleventh is refused.
  EXPECT_FALSE(Run(R"(
    s = std.string(65536, 'x')
    for i = 1, 12 do s.append(s) end
  )"));
  EXPECT_EQ(Eval("s.size()"), "67108864");
  // Adding a single character past the limit fails, whether by + or by insert, and the size is
  // unchanged.
  EXPECT_FALSE(Run("local _ = s + std.string('y')"));
  EXPECT_FALSE(Run("s.insert(0, std.string('y'))"));
  EXPECT_EQ(Eval("s.size()"), "67108864");
  // Releasing s and collecting frees the large string before later tests.
  Run("s = nil collectgarbage()");
}

}  // namespace
}  // namespace tarn::bindings::test
