// Overload resolution by conversion cost and its error texts.
#include <string>
#include <string_view>

#include "support/CorvaneFixture.h"

namespace corvane::test {
namespace {

struct Base {
  virtual ~Base() = default;
  int Which() const { return 1; }
};
// Registered as inheriting Base, so a Derived object also matches the Base parameters of TakesBase
// and TakesMutable.
struct Derived : Base {};
struct Two {
  Two(int, const char*) {}
};
// Its implicit constructor from const char* lets a script string reach a const Text& parameter;
// alive counts live instances so the test can see the temporary destroyed.
struct Text {
  Text(const char* t) : value(t) { ++alive; }  // implicit from a Lua string
  Text(const Text& other) : value(other.value) { ++alive; }
  ~Text() { --alive; }
  std::string value;
  static int alive;
};
int Text::alive = 0;

int IntArg(int) { return 1; }
int BoolArg(bool) { return 2; }
int Narrow(const char*) { return 1; }
int Wide(const wchar_t*) { return 2; }
int IntBool(int, bool) { return 1; }
int BoolInt(bool, int) { return 2; }
int TakesBase(const Base&) { return 1; }
int TakesDerived(const Derived&) { return 2; }
// Called with 'abc' the one temporary is alive, giving 1 × 100 + 3 = 103.
int TakesText(const Text& t) { return Text::alive * 100 + static_cast<int>(t.value.size()); }
int TakesMutable(Base&) { return 1; }
int NoArgs() { return 7; }
// Encodes length times ten plus one if a NUL byte is inside: 'a\0bc' is four bytes with a NUL,
// giving 41, so the view keeps the script string's full length.
int ViewSize(std::string_view v) { return static_cast<int>(v.size()) * 10 + (v.find('\0') != v.npos); }
template <int N>
int Same(int) { return N; }
double AsUnsigned(unsigned v) { return v; }
double AsByte(unsigned char v) { return v; }
double AsInt(int v) { return v; }
double AsShort(short v) { return v; }
bool AsBool(bool v) { return v; }
// Scripts may pass any number: an enumeration they pass has a fixed underlying type.
enum Mode : int { ModeA = 1 };
double AsMode(Mode m) { return m; }

class DispatchTest : public LuaFixture {
 protected:
  void SetUp() override {
    auto* ns = MakeNamespace("t");
    ns->AddClass(&(new impl::CustomClass<Base>("Base"))->Constructor<>().Method("Which", &Base::Which));
    ns->AddClass(&(new impl::CustomClass<Derived>("Derived"))->Constructor<>().Inherits<Base>());
    ns->AddClass(&(new impl::CustomClass<Text>("Text"))->Constructor<const char*>());
    ns->AddClass(&(new impl::CustomClass<Two>("Two"))->Constructor<int, const char*>());
    // Registering two functions under one name makes them overloads of that name, chosen per call
    // by the conversions each argument needs.
    ns->AddFunction(MakeFunction("num", &IntArg)).AddFunction(MakeFunction("num", &BoolArg));
    ns->AddFunction(MakeFunction("str", &Narrow)).AddFunction(MakeFunction("str", &Wide));
    ns->AddFunction(MakeFunction("pair", &IntBool)).AddFunction(MakeFunction("pair", &BoolInt));
    ns->AddFunction(MakeFunction("cls", &TakesBase)).AddFunction(MakeFunction("cls", &TakesDerived));
    ns->AddFunction(MakeFunction("text", &TakesText));
    ns->AddFunction(MakeFunction("mut", &TakesMutable));
    ns->AddFunction(MakeFunction("none", &NoArgs));
    ns->AddFunction(MakeFunction("view", &ViewSize));
    host->RegisterNamespace(ns);
  }
};

TEST_F(DispatchTest, OverloadTable) {
  struct Row {
    const char* call;
    const char* expected;  // the result, or the cause of the reported error
  };
  // A string never becomes a number nor a number a string; nil picks the narrow string; t.pair(1,
  // 1) is ambiguous because each overload needs one number-to-bool conversion; a const object does
  // not bind to Base&.
  const Row rows[] = {
      {"t.num(1)", "1"},
      {"t.num(true)", "2"},
      {"t.str('a')", "1"},
      {"t.str(nil)", "1"},
      {"t.cls(t.Derived())", "2"},
      {"t.cls(t.Base())", "1"},
      {"t.pair(1, 1)", "ambiguity"},
      {"t.pair(1, true)", "1"},
      {"t.num(1, 2)", "no one can be used"},
      {"t.num()", "no one can be used"},
      {"t.num('1')", "no one can be used"},
      {"t.str(5)", "no one can be used"},
      {"t.none()", "7"},
      {"t.none(1)", "no one can be used"},
      {"t.text('abc')", "103"},
      {"t.text(5)", "no one can be used"},
      {"t.mut(__const(t.Base()))", "no one can be used"},
      {"t.mut(t.Derived())", "1"},
      {"t.num(io.stdout)", "no one can be used"},
      {"t.view('a\\0bc')", "41"},
      {"t.view('')", "0"},
      {"t.view(5)", "no one can be used"},
  };
  // Each row starts with no errors recorded, so a failing call is told apart from one that
  // returns; a failed call yields nil and its cause follows Caused by in the error text.
  for (const Row& row : rows) {
    host->errors.clear();
    std::string result = Eval(row.call);
    if (host->errors.empty()) {
      EXPECT_EQ(result, row.expected) << row.call;
    } else {
      EXPECT_NE(LastError().find(std::string("Caused by: ") + row.expected + "."), std::string::npos)
          << row.call << "\n" << LastError();
      EXPECT_EQ(result, "nil") << row.call;
    }
  }
  EXPECT_EQ(Text::alive, 0) << "the implicit temporary is destroyed when the call returns";
}

TEST_F(DispatchTest, NumbersBecomeIntegersWithoutUndefinedBehaviour) {
  auto* ns = MakeNamespace("n");
  ns->AddFunction(MakeFunction("u", &AsUnsigned)).AddFunction(MakeFunction("byte", &AsByte));
  ns->AddFunction(MakeFunction("i", &AsInt)).AddFunction(MakeFunction("s", &AsShort));
  ns->AddFunction(MakeFunction("b", &AsBool)).AddFunction(MakeFunction("mode", &AsMode));
  host->RegisterNamespace(ns);
  struct Row {
    const char* call;
    const char* expected;
  };
  // Unsigned targets wrap modulo 2^32 after truncation (4294967301.9 gives 4294967301 - 4294967296
  // = 5), signed ones saturate (1e20 gives 2147483647, 70000 gives 32767 for a short), and NaN and
  // infinities give 0. In 2^70 + 2^33 + 7 the 7 is lost to double rounding and both powers are
  // multiples of 2^32, hence 0. n.b(0.5) is false, so a number is truncated before it becomes a
  // bool.
  const Row rows[] = {
      {"n.u(-1)", "4294967295"},       {"n.u(4294967301.9)", "5"},   {"n.u(2^70 + 2^33 + 7)", "0"},
      {"n.u(0/0)", "0"},               {"n.u(math.huge)", "0"},      {"n.u(true)", "1"},
      {"n.byte(-1)", "255"},           {"n.i(-2.9)", "-2"},          {"n.i(1e20)", "2147483647"},
      {"n.i(-1e20)", "-2147483648"},   {"n.i(-math.huge)", "0"},     {"n.s(70000)", "32767"},
      {"n.b(0.5)", "false"},           {"n.b(-1)", "true"},          {"n.b(0/0)", "false"},
      {"n.mode(1)", "1"},              {"n.mode(17.9)", "17"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.call), row.expected) << row.call;
  // None of these conversions reports an error, out-of-range ones included.
  EXPECT_TRUE(host->errors.empty()) << LastError();
}

TEST_F(DispatchTest, ErrorTextListsCandidatesAndArguments) {
  // The expected text lists each candidate's parameter types as its C++ signature gives them, then
  // each argument's Lua type.
  Eval("t.pair(1, 1)");
  EXPECT_EQ(LastError(),
            "Can't match function to call t.pair, candidates are:\n"
            "t.pair(int, bool)\nt.pair(bool, int)\n"
            "Parameters are:\n* number\n* number\n"
            "Caused by: ambiguity.\n");
  Eval("t.cls(nil, io.stdout, {}, 'x', true)");
  // nil is shown as lua type: nil while the other arguments show their plain Lua type names.
  EXPECT_NE(LastError().find("Parameters are:\n* lua type: nil\n* userdata\n* table\n* string\n* boolean\n"),
            std::string::npos)
      << LastError();
  Eval("t.num()");
  EXPECT_NE(LastError().find("Parameters are:\nNone\n"), std::string::npos);
  // Constructors use their own wording, naming the class being created.
  Eval("t.Text(1, 2)");
  EXPECT_EQ(LastError(),
            "Can't match constructor to create t.Text, candidates are:\nText(const char*)\n"
            "Parameters are:\n* number\n* number\nCaused by: no one can be used.");
  Eval("t.Two()");
  EXPECT_NE(LastError().find("candidates are:\nTwo(int, const char*)\n"), std::string::npos)
      << "constructor parameters are listed in their order\n" << LastError();
}

TEST_F(DispatchTest, CandidateListsAreCapped) {
  auto* ns = MakeNamespace("");
  // 25 identical overloads tie, so the cause is ambiguity, but only 19 candidates are listed.
  for (int i = 0; i < 25; ++i) ns->AddFunction(MakeFunction("many", &Same<0>));
  host->RegisterNamespace(ns);
  Eval("many(1)");
  std::string text = LastError();
  std::size_t listed = 0;
  // Each search starts one past the last hit, counting every listing of many(int).
  for (std::size_t at = text.find("many(int)"); at != std::string::npos; at = text.find("many(int)", at + 1)) ++listed;
  EXPECT_EQ(listed, 19u);
  EXPECT_NE(text.find("Caused by: ambiguity."), std::string::npos);
}

TEST_F(DispatchTest, PlainHostRaisesItsErrorsAsLuaErrors) {
  // A bare state without the recording host, so a dispatch failure is raised as a Lua error.
  lua_State* state = luaL_newstate();
  {
    // The host sits in its own block so it is destroyed before lua_close.
    CHost plain(state);
    plain.RegisterFunction(MakeFunction("num", &IntArg));
    // luaL_dostring yields 1 on any failure, as it ORs the load and call results, and leaves the
    // message on the stack.
    ASSERT_EQ(luaL_dostring(state, "return num('x')"), 1);
    std::string text = lua_tostring(state, -1);
    EXPECT_NE(text.find("Can't match function to call num"), std::string::npos) << text;
    // Clearing the stack puts the next result at index -1.
    lua_settop(state, 0);
    ASSERT_EQ(luaL_dostring(state, "return num(3)"), 0);
    EXPECT_EQ(lua_tonumber(state, -1), 1);
  }
  lua_close(state);
}

}  // namespace
}  // namespace corvane::test
