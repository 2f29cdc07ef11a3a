// Object holders: ownership, policies, members, operators, class tables, the host's
// global functions, and foreign userdata at every entry point.
#include <boost/intrusive_ptr.hpp>

#include <string>

#include "misc/RefCountedObj.h"
#include "support/CorvaneFixture.h"

namespace corvane::test {
namespace {

// CollectNow gets no lua_State from its binding, so SetUp stores the state here.
lua_State* g_State = nullptr;

struct Counted {
  Counted() { ++alive; }
  // Runs the collector while this object is in use by the call.
  int CollectNow() {
    // Two full collections during the call: if nothing kept the receiving object alive, it would
    // be deleted before value is read.
    lua_gc(g_State, LUA_GCCOLLECT, 0);
    lua_gc(g_State, LUA_GCCOLLECT, 0);
    return value + 1;
  }
  // The copy constructor counts too, so copies made by bindings balance alive.
  Counted(const Counted&) { ++alive; }
  // Virtual, so deleting a Square or Circle through a Counted pointer runs its whole destructor.
  virtual ~Counted() { --alive; }
  int Get() const { return 1; }
  int Set(int v) { value = v; return 2; }
  Counted* Self() { return this; }
  int value = 0;
  static int alive;
};
int Counted::alive = 0;

struct Inner {
  int n = 3;
};

// These members cover every member kind the binding checks: plain int, nested struct, const,
// string, bool and pointer.
struct Shape : Counted {
  int Area() const { return area; }
  int Nested(int a) { return area * 100 + a; }
  int area = 1;
  Inner inner;
  const int fixed = 9;
  std::string label = "l";
  bool flag = false;
  Counted* link = nullptr;
};
struct Square : Shape {
  Square() { area = 4; }
};
struct Circle : Shape {
  Circle() { area = 3; }
};

struct Vec {
  Vec(float px = 0) : x(px) {}
  Vec operator+(const Vec& o) const { return Vec(x + o.x); }
  Vec operator*(float f) const { return Vec(x * f); }
  Vec operator-() const { return Vec(-x); }
  float Get() const { return x; }
  bool operator==(const Vec& o) const { return x == o.x; }
  float x;
};
// Free operators, reached through BinaryOperator, next to the member ones reached through
// Operator.
Vec operator-(const Vec& a, const Vec& b) { return Vec(a.x - b.x); }
Vec operator/(const Vec& a, float f) { return Vec(a.x / f); }
Vec operator/(float f, const Vec& a) { return Vec(f / a.x); }
bool operator<(const Vec& a, const Vec& b) { return a.x < b.x; }
const char* VecText(const Vec&) { return "vec"; }

Counted* g_Global = nullptr;
Counted* MakeCounted() { return new Counted(); }
Counted* Borrowed() { return g_Global; }
// Deletes its argument; registered with MakeAdoptPolicy(1), so the script must own argument 1 and
// gives it up.
int TakeOver(Counted* c) {
  delete c;
  return 1;
}
int Area(const Shape& s) { return s.Area(); }
int GetValue(const Shape& s) { return s.value; }
void SetValue(Shape& s, int v) { s.value = v; }

struct Widget : tarn::misc::CRefCountedObj {
  Widget() { ++alive; }
  ~Widget() override { --alive; }
  static int alive;
};
int Widget::alive = 0;
// Keeps a reference to a Widget beyond the script; Keep takes a raw pointer and adds one.
boost::intrusive_ptr<Widget> g_Parent;
void Keep(Widget* w) { g_Parent = w; }
Widget* Peek() { return g_Parent.get(); }

class HolderTest : public LuaFixture {
 protected:
  void SetUp() override {
    g_State = L;
    auto* ns = MakeNamespace("h");
    // Enum adds Flag = 4 to the class table, so objects and derived classes read it too.
    ns->AddClass(&(new impl::CustomClass<Counted>("Counted"))
                      ->Constructor<>()
                      .Method("Get", &Counted::Get)
                      .Method("Set", &Counted::Set)
                      .Method("Self", &Counted::Self)
                      .Method("CollectNow", &Counted::CollectNow)
                      .Enum("Flag", 4));
    ns->AddClass(&(new impl::CustomClass<Inner>("Inner"))->Member("n", &Inner::n));
    ns->AddClass(&(new impl::CustomClass<Shape>("Shape"))
                      ->Inherits<Counted>()
                      .Constructor<>()
                      .Method("Area", &Shape::Area)
                      .Method("Nested", &Shape::Nested)
                      .Member("area", &Shape::area)
                      .Member("inner", &Shape::inner)
                      .Member("fixed", &Shape::fixed)
                      .Member("label", &Shape::label)
                      .Member("flag", &Shape::flag)
                      .Member("link", &Shape::link)
                      .Property("value", &GetValue, &SetValue)
                      .Property("readonly", &Area));
    ns->AddClass(&(new impl::CustomClass<Square>("Square"))->Inherits<Shape>().Constructor<>());
    ns->AddClass(&(new impl::CustomClass<Circle>("Circle"))->Inherits<Shape>().Constructor<>());
    // Vec's operators map to Lua metamethods, either as members or through free functions picked
    // by BinaryOperator. The two Div registrations serve b / 2 and 8 / b.
    ns->AddClass(&(new impl::CustomClass<Vec>("Vec"))
                      ->Constructor<float>()
                      .Member("x", &Vec::x)
                      .Method("Get", &Vec::Get)
                      .Operator(impl::OperatorAdd, &Vec::operator+)
                      .Operator(impl::OperatorMul, &Vec::operator*)
                      .Operator(impl::OperatorUnm, static_cast<Vec (Vec::*)() const>(&Vec::operator-))
                      .Operator(impl::OperatorEq, &Vec::operator==)
                      .Operator(impl::OperatorToString, &VecText)
                      .BinaryOperator<impl::OperatorSub>()
                      .BinaryOperator<impl::OperatorLt, impl::SelfTypeTag>()
                      .BinaryOperator<impl::OperatorDiv, float>()
                      .BinaryOperator<impl::OperatorDiv, float, false>());
    ns->AddClass(&(new impl::CustomClass<Widget>("Widget"))->Constructor<>());
    // The -1 policy adopts the result, so the script deletes it. MakeLeaked, registered without
    // it, returns an object the script doesn't own.
    ns->AddFunction(MakeFunction("MakeCounted", &MakeCounted, MakeAdoptPolicy(-1)));
    ns->AddFunction(MakeFunction("MakeLeaked", &MakeCounted));
    ns->AddFunction(MakeFunction("Borrowed", &Borrowed));
    ns->AddFunction(MakeFunction("TakeOver", &TakeOver, MakeAdoptPolicy(1)));
    ns->AddFunction(MakeFunction("Area", &Area));
    ns->AddFunction(MakeFunction("Keep", &Keep));
    ns->AddFunction(MakeFunction("Peek", &Peek));
    // A namespace with the class's own name merges into its table, so h.Counted is both
    // constructor and holder of Make.
    ns->AddNamespace(&MakeNamespace("Counted")->AddFunction(MakeFunction("Make", &MakeCounted)));
    ns->AddConstant(MakeConstant("Answer", 42));
    host->RegisterNamespace(ns);
  }
  void TearDown() override {
    // Every test must leave no Counted alive once the script's objects are collected.
    Collect();
    EXPECT_EQ(Counted::alive, 0) << "objects alive after the test";
  }
};

TEST_F(HolderTest, OwnershipAndAdoptPolicies) {
  EXPECT_EQ(Run("local a = h.Counted() local b = h.MakeCounted() assert(__get_typeex(b) == 'h.Counted owned')"), "");
  Collect();
  EXPECT_EQ(Counted::alive, 0) << "constructed and adopted results are deleted once";
  Counted global;
  g_Global = &global;
  // Each call wraps the same object in a new holder, so two results compare unequal.
  EXPECT_EQ(Run("local g = h.Borrowed() assert(__get_typeex(g) == 'h.Counted') assert(h.Borrowed() ~= g)"), "");
  Collect();
  EXPECT_EQ(Counted::alive, 1) << "a borrowed object is never deleted by Lua";
  EXPECT_EQ(Run("local x = h.Counted() assert(h.TakeOver(x) == 1)"), "");
  Collect();
  EXPECT_EQ(Counted::alive, 1) << "the adopting call deleted it, Lua did not delete it again";
  Run("leak = h.MakeLeaked()");
  Collect();
  EXPECT_EQ(Counted::alive, 2) << "a pointer result without adopt is not owned";
  // leak isn't script-owned, so the adopting call refuses it instead of deleting it.
  EXPECT_EQ(Run("h.TakeOver(leak)"), "");
  EXPECT_NE(LastError().find("argument 1 (h.Counted) can't be taken over: the script does not own it."),
            std::string::npos) << LastError();
  EXPECT_EQ(Counted::alive, 2) << "what native code owns is never taken over by a script";
  lua_getglobal(L, "leak");
  // leak was never owned by Lua, so the test deletes it through its holder to bring alive back to
  // zero for TearDown.
  delete static_cast<Counted*>(impl::ToHolder(L, -1)->object);
  lua_pop(L, 1);
  // global is destroyed when the test returns, so the borrowed pointer is cleared first.
  g_Global = nullptr;
}

TEST_F(HolderTest, BaseMethodsActOnTheirOwnObject) {
  // A method read off an object stays bound to that object. c.Nested(1) is 3 × 100 + 1 = 301, and
  // s adds 4 × 100 for 701. m must keep its unnamed Square alive through collection.
  EXPECT_EQ(Run(R"(
    local s, c = h.Square(), h.Circle()
    assert(s.Get() == 1)
    assert(s.Set(5) == 2 and s.value == 5)
    local f, g = s.Set, c.Set
    f(6) g(7)
    assert(s.value == 6 and c.value == 7)
    assert(s.Nested(c.Nested(1)) == 400 + 301)
    assert(h.Area(s) == 4 and h.Area(c) == 3)
    local m = h.Square().Nested
    collectgarbage() collectgarbage()
    assert(m(2) == 402)
  )"), "");
  EXPECT_TRUE(host->errors.empty()) << LastError();
}

TEST_F(HolderTest, TemporaryLivesThroughItsCall) {
  EXPECT_EQ(Run("assert(h.Counted().CollectNow() == 1) assert(h.Square().CollectNow() == 1)"), "");
  // Self returns a plain pointer to the same temporary, so the owning temporary must live until
  // CollectNow returns.
  EXPECT_EQ(Run("assert(h.Counted().Self().CollectNow() == 1)"), "");
  Collect();
}

TEST_F(HolderTest, ObjectsThatReuseMethodsBehaveTheSame) {
  // The second look-up of a method gives the object a metatable of its own.
  EXPECT_EQ(Run(R"(
    local a, b, fresh = h.Vec(2), h.Vec(2), h.Vec(2)
    local s = h.Square()
    for i = 1, 3 do s.Set(i) a.x = i end
    assert(getmetatable(s) ~= getmetatable(h.Square()))
    assert(s.value == 3 and s.Area() == 4 and s.Flag == 4 and s.Get() == 1)
    assert(s.Set == s.Set and s.Set ~= h.Square().Set)
    for i = 1, 3 do local _ = a.Get() end
    assert(getmetatable(a) ~= getmetatable(b))
    assert(a == h.Vec(3) and h.Vec(3) == a and not (a == b) and (a + b).Get() == 5)
  )"), "");
  EXPECT_TRUE(host->errors.empty()) << LastError();
  // With a metatable of its own, the object must still reject numeric indexes and unknown names.
  Eval("(function() local s = h.Square() s.Get() s.Get() return s[1] end)()");
  EXPECT_EQ(LastError(), "MetaOperatorIndex: panic - currently supports only string indexes.\n");
  Eval("(function() local s = h.Square() s.Get() s.Get() return s.nothing end)()");
  EXPECT_EQ(LastError(), "MetaOperatorIndex: error - unknown symbol nothing.\n");
  Collect();
}

TEST_F(HolderTest, MembersAndProperties) {
  // inner comes from an unnamed Shape and must keep it alive. readonly is Area, so it reads 7.
  EXPECT_EQ(Run(R"(
    local s = h.Shape()
    s.area = 7 assert(s.Area() == 7 and s.area == 7)
    s.label = 'text' assert(s.label == 'text')
    s.flag = true assert(s.flag == true)
    local other = h.Counted() s.link = other assert(s.link.Get() == 1)
    local inner = h.Shape().inner
    collectgarbage() collectgarbage()
    inner.n = 11 assert(inner.n == 11)
    s.value = 3 assert(s.value == 3 and s.readonly == 7)
    assert(s.Flag == 4 and h.Shape.Flag == 4 and h.Square.Flag == 4)
  )"), "");
  EXPECT_TRUE(host->errors.empty()) << LastError();
  struct Row {
    const char* code;
    const char* error;
  };
  const Row rows[] = {
      {"s.area = {}", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"s.fixed = 1", "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n"},
      {"s.readonly = 1", "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n"},
      {"s.value = 'x'", "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n* string\n"},
      {"s.unknown = 1", "MetaOperatorIndex: error - unknown symbol unknown.\n"},
      {"local _ = s.unknown", "MetaOperatorIndex: error - unknown symbol unknown.\n"},
      {"local _ = s[1]", "MetaOperatorIndex: panic - currently supports only string indexes.\n"},
      {"s[1] = 2", "MetaOperatorNewIndex: panic - currently supports only string indexes.\n"},
      {"__const(s).area = 1", "MetaOperatorNewIndex: can't assign a value to a member 'area' of a const object.\n"},
      {"__const(s).inner.n = 1", "MetaOperatorNewIndex: can't assign a value to a member 'n' of a const object.\n"},
      {"__const(s).Set(1)", "Caused by: no one can be used.\n"},
  };
  for (const Row& row : rows) {
    host->errors.clear();
    // Each row's failed assignment or call must leave area at 7.
    EXPECT_EQ(Run(std::string("local s = h.Shape() s.area = 7 ") + row.code + " assert(s.area == 7)"), "")
        << row.code;
    EXPECT_NE(LastError().find(row.error), std::string::npos) << row.code << ": " << LastError();
  }
}

TEST_F(HolderTest, OperatorsAndClassTables) {
  EXPECT_EQ(Run(R"(
    local a, b = h.Vec(1), h.Vec(2)
    assert((a + b).x == 3 and (a * 3).x == 3 and (-a).x == -1)
    assert(a + b == h.Vec(3) and tostring(a) == 'vec')
    assert((b - a).x == 1 and a < b and not (b < a))
    assert((b / 2).x == 1 and (8 / b).x == 4)
    assert(h.Counted.Make ~= nil and h.Answer == 42)
    assert(h.Inner.__CORVANE_LUANAMESPACEDESCRIPTIONTAG == 'h.Inner')
    assert(not pcall(h.Inner))
    local x, y = h.Counted(), h.Counted()
    assert(x ~= y)
  )"), "");
  EXPECT_TRUE(host->errors.empty()) << LastError();
  // Only Vec * float is registered, so a number on the left matches nothing.
  Eval("2 * h.Vec(1)");
  EXPECT_NE(LastError().find("Can't match method to call 'h.Vec.__mul'"), std::string::npos) << LastError();
  Collect();
}

TEST_F(HolderTest, HostFunctions) {
  // __get_typeex adds "const" and "owned" as they apply. __cast goes up by name or class table and
  // goes down only to the object's real class, otherwise giving nil. __cast_unsafe refuses
  // unrelated classes and unknown names.
  EXPECT_EQ(Run(R"(
    assert(__get_type() == 'nil' and __get_type(5) == 'number' and __get_type(io.stdout) == 'userdata')
    assert(__get_typeex(io.stdout) == 'userdata' and __get_rtti_type(io.stdout) == 'userdata')
    local s = h.Square()
    assert(__get_type(s) == 'h.Square')
    assert(__get_rtti_type(s):find('Square', 1, true))
    assert(__const(s) == s and __get_typeex(s) == 'h.Square const owned')
    __const(s, false) assert(__get_typeex(s) == 'h.Square owned')
    local base = __cast(s, 'h.Shape') assert(__get_typeex(base) == 'h.Shape' and base.Area() == 4)
    local back = __cast(base, h.Square) assert(__get_type(back) == 'h.Square' and back.Area() == 4)
    assert(__cast(base, h.Circle) == nil)
    assert(__cast(s, h.Inner) == nil)
    assert(__cast_unsafe(s, h.Vec) == nil, 'an unrelated class is refused')
    local unsafe = __cast_unsafe(base, h.Square) assert(__get_type(unsafe) == 'h.Square' and unsafe.Area() == 4)
    assert(__cast_unsafe(s, 'nothing') == nil)
    assert(__cast(io.stdout, h.Shape) == nil)
    assert(__const(io.stdout) == io.stdout)
  )"), "");
  // The last error logged by the script comes from the cast of io.stdout.
  EXPECT_EQ(LastError(), "LuaCast: missings parameters");
  host->errors.clear();
  Run("__cast(h.Shape(), 'none')");
  EXPECT_EQ(LastError(), "LuaCast: can't target generic class for none");
  Run("__cast(h.Shape(), {})");
  EXPECT_EQ(LastError(), "LuaCast: can't retreive target type name");
  Run("__cast_unsafe(io.stdout, 'h.Shape')");
  EXPECT_EQ(LastError(), "LuaCastUnsafe: missings parameters");
  Collect();
}

// A cast result is the same object seen as another class: it must not outlive what keeps
// the object (a script-owned source, or the references of a counted one).
TEST_F(HolderTest, CastResultsKeepTheirObjectAlive) {
  // Every source is unnamed, so only the cast results keep the objects through collection.
  EXPECT_EQ(Run(R"(
    local base = __cast(h.Square(), 'h.Shape')
    local unsafe = __cast_unsafe(h.Square(), h.Shape)
    local widget = __cast_unsafe(h.Widget(), h.Widget)
    collectgarbage() collectgarbage()
    assert(base.Area() == 4 and unsafe.Area() == 4 and __get_type(widget) == 'h.Widget')
  )"), "");
  EXPECT_TRUE(host->errors.empty()) << LastError();
  Collect();
  EXPECT_EQ(Widget::alive, 0);
}

TEST_F(HolderTest, ForeignUserdataIsRefused) {
  struct Row {
    const char* call;
    const char* error;
  };
  // Each row hands io.stdout to a different entry point, covering overload choice, adoption,
  // operators, __index, __newindex and casts.
  const Row rows[] = {
      {"h.Area(io.stdout)", "Caused by: no one can be used."},
      {"h.TakeOver(io.stdout)", "* userdata\nCaused by: no one can be used."},
      {"getmetatable(h.Vec(1)).__add(io.stdout, io.stdout)",
       "can't find a variable to call operator handler for '__add'"},
      {"getmetatable(h.Vec(1)).__index(io.stdout, 'x')", "MetaOperatorIndex: panic - the indexed value is not a bound object."},
      {"getmetatable(h.Vec(1)).__newindex(io.stdout, 'x', 1)",
       "MetaOperatorNewIndex: panic - the indexed value is not a bound object."},
      {"__cast(io.stdout, h.Shape)", "LuaCast: missings parameters"},
  };
  for (const Row& row : rows) {
    host->errors.clear();
    EXPECT_EQ(Run(std::string("local _ = ") + row.call), "") << row.call;
    EXPECT_NE(LastError().find(row.error), std::string::npos) << row.call << ": " << LastError();
  }
  // A bound __gc given a foreign userdata must leave it usable.
  EXPECT_EQ(Run("getmetatable(h.Vec(1)).__gc(io.stdout) io.stdout:write('')"), "") << "io.stdout is untouched";
  // A script overwriting this global must not stop bound calls from working.
  EXPECT_EQ(Run("___CORVANE_HOST_PTR = 5 assert(h.Area(h.Square()) == 4)"), "");
  Collect();
}

TEST_F(HolderTest, ReplacedClassesOutliveTheirObjects) {
  EXPECT_EQ(Run("old = h.Counted()"), "");
  // Re-registering Counted without its methods: objects made before keep the old class, new ones
  // lack Get, and the test expects Flag to stay on the table.
  host->RegisterNamespace(&MakeNamespace("h")->AddClass(&(new impl::CustomClass<Counted>("Counted"))->Constructor<>()));
  EXPECT_EQ(Run("assert(old.Get() == 1) fresh = h.Counted() assert(h.Counted.Flag == 4)"), "");
  EXPECT_NE(Run("fresh.Get()"), "") ;
  Run("old = nil fresh = nil");
  Collect();
  EXPECT_EQ(Counted::alive, 0);
  struct Both : Inner, Vec {};
  host->errors.clear();
  // Two registered bases resolve without an error.
  host->RegisterClass(&(new impl::CustomClass<Both>("Both"))->Inherits<Inner>().Inherits<Vec>());
  EXPECT_TRUE(host->errors.empty()) << "registered bases resolve";
  struct Unknown {};
  struct Lost : Unknown {};
  // A base that was never registered logs the panic below.
  host->RegisterClass(&(new impl::CustomClass<Lost>("Lost"))->Inherits<Unknown>());
  EXPECT_NE(LastError().find("ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for"),
            std::string::npos);
}

TEST_F(HolderTest, ReferenceCountedObjectsLiveWhileAnyoneHoldsThem) {
  // Keep adds a reference, so the widget made by the script survives once the script drops it.
  EXPECT_EQ(Run("local w = h.Widget() h.Keep(w) w = nil"), "");
  Collect();
  EXPECT_EQ(Widget::alive, 1) << "the parent keeps the script-made widget";
  // Peek returns a plain pointer, yet its holder takes a reference, so resetting g_Parent doesn't
  // free the widget.
  EXPECT_EQ(Run("held = h.Peek()"), "");
  g_Parent.reset();
  Collect();
  EXPECT_EQ(Widget::alive, 1) << "a non-owning holder holds a reference too";
  Run("held = nil");
  Collect();
  EXPECT_EQ(Widget::alive, 0);
}

}  // namespace
}  // namespace corvane::test
