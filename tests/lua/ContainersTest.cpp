// Containers, iterators, pairs, intrusive pointers and generic iterators in scripts.
#include "corvane/Containers.h"

#include <vector>

#include "misc/GenericIterator.h"
#include "misc/RefCountedObj.h"
#include "support/CorvaneFixture.h"

namespace corvane::test {
namespace {

// alive counts live instances, so the tests can see when collection really deletes the object that
// holders share.
struct Node : tarn::misc::CRefCountedObj {
  Node() { ++alive; }
  ~Node() override { --alive; }
  int Value() const { return 5; }
  static int alive;
};
int Node::alive = 0;

struct Item {
  int n = 3;
};

int ValueOf(const Node& node) { return node.Value(); }
bool IsNone(const Node* node) { return node == nullptr; }

// The generic iterator keeps only a pointer to this vector, so the vector has to outlive every
// iterator a script makes.
std::vector<int> g_Numbers{1, 2, 3};
tarn::misc::CGenericIterator<std::vector<int>> Numbers() {
  return tarn::misc::CGenericIterator<std::vector<int>>(&g_Numbers);
}

class ContainersTest : public LuaFixture {
 protected:
  void SetUp() override {
    auto* ns = MakeNamespace("c");
    ns->AddNamespace(impl::BindVector<int>("IntsT"));
    ns->AddNamespace(impl::BindVector<std::vector<int>>("IntRowsT"));
    ns->AddNamespace(impl::BindList<int>("IntListT"));
    ns->AddClass(&(new impl::CustomClass<Item>("Item"))->Constructor<>().Member("n", &Item::n));
    ns->AddNamespace(impl::BindVector<Item>("ItemsT"));
    ns->AddClass(impl::BindPair<int, std::string>("PairT"));
    ns->AddClass(&(new impl::CustomClass<Node>("Node"))->Constructor<>().Method("Value", &Node::Value));
    ns->AddClass(impl::BindIntrusivePtr<Node>("NodePtrT"));
    ns->AddClass(impl::BindGenericIterator<tarn::misc::CGenericIterator<std::vector<int>>>("NumbersIteratorT"));
    ns->AddFunction(MakeFunction("Numbers", &Numbers));
    ns->AddFunction(MakeFunction("ValueOf", &ValueOf));
    ns->AddFunction(MakeFunction("IsNone", &IsNone));
    host->RegisterNamespace(ns);
  }
};

TEST_F(ContainersTest, VectorWalksAndEdits) {
  // end is a Lua keyword, hence _end. at is zero-based: with 10, 20, 30, 40, at(2) is 30, begin()
  // + 2 reads 30 and one step back reads 20.
  EXPECT_EQ(Run(R"(
    local v = c.IntsT()
    for i = 1, 4 do v.push_back(i * 10) end
    local it, steps = v.begin(), 0
    while not (it == v._end()) do steps = steps + 1 it.inc() end
    assert(steps == 4 and v.size() == 4)
    assert(v.at(2) == 30 and v.front() == 10 and v.back() == 40)
    local r = v.rbegin() assert(r.value == 40) r.inc() assert(r.value == 30)
    local b = v.begin() + 2 assert(b.value == 30 and (b - 1).value == 20)
    assert(v.begin() < b and b <= b)
    b.value = 33 assert(v.at(2) == 33)
    v.erase(v.begin()) assert(v.front() == 20 and v.size() == 3)
    v.insert(v.begin(), 5) assert(v.front() == 5)
    local copy = c.IntsT(v) copy.pop_back() assert(copy.size() == 3 and v.size() == 4)
    local filled = c.IntsT(3, 7) assert(filled.size() == 3 and filled.back() == 7)
  )"), "");
  // Binding errors go to host->errors without stopping the script, so an empty Run result alone
  // proves nothing.
  EXPECT_TRUE(host->errors.empty()) << LastError();
}

// Misuse is reported through the host like every other binding error; the call gives nothing.
TEST_F(ContainersTest, MisuseIsReported) {
  // Each case reads past an empty container or steps an iterator out of range. Numbers holds three
  // values, so three Next calls reach the end and Get fails.
  const char* cases[] = {
      "c.IntsT().front()",         "c.IntsT().back()",          "c.IntsT().pop_back()",
      "c.IntsT()._end().value",    "c.IntsT().begin().dec()",   "c.IntsT()._end().inc()",
      "c.IntsT().begin() + 1",     "c.IntsT().at(0)",           "c.IntListT().front()",
      "c.IntListT().pop_front()",  "c.IntListT()._end().value", "c.IntListT().begin().dec()",
      "c.Numbers()  local n = c.Numbers() n.Next() n.Next() n.Next() n.Get()",
  };
  for (const char* code : cases) {
    host->errors.clear();
    EXPECT_EQ(Run(std::string("local _ = ") + code), "") << code;
    EXPECT_FALSE(host->errors.empty()) << code;
  }
  // Writing through a const iterator is refused and changes nothing.
  EXPECT_EQ(Run("v = c.IntsT(1, 4) it = __const(v).begin() it.value = 9 assert(v.front() == 4)"), "");
  EXPECT_EQ(LastError(), "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
}

// Copies of a container count with all their elements: 65536 copies of a vector of 65536
// numbers would be four billion of them in one call.
TEST_F(ContainersTest, CopiesOfContainersCountEveryElement) {
  // small holds 256 × 256 = 65536 numbers in all, which is exactly the limit and is accepted. Each
  // failing call would make at least 2 × 65536 copies of row's numbers.
  ASSERT_EQ(Run("row = c.IntsT(65536, 1) rows = c.IntRowsT(1, row) small = c.IntRowsT(256, c.IntsT(256, 0))"), "");
  for (const char* code : {"c.IntRowsT(65536, row)", "rows.assign(2, row)", "rows.insert(rows.begin(), 2, row)"}) {
    host->errors.clear();
    EXPECT_EQ(Run(std::string("local _ = ") + code), "") << code;
    ASSERT_FALSE(host->errors.empty()) << code;
    EXPECT_EQ(host->errors.back(), "container: more than 65536 elements asked for") << code;
  }
  // The refused calls left rows at its one row.
  EXPECT_EQ(Run("assert(rows.size() == 1 and small.size() == 256 and small.at(255).size() == 256)"), "");
  // {1, "abc"} weighs 1 + 3 = 4 and {2, ""} weighs 1 + 1 = 2, since an empty string still counts
  // 1; 4 + 2 = 6.
  EXPECT_EQ(impl::ElementWeight(std::vector<std::pair<int, std::string>>{{1, "abc"}, {2, ""}}), 6u)
      << "pairs count both halves, strings their characters, and nothing counts less than 1";
}

TEST_F(ContainersTest, IteratorsStaySafeAcrossGrowthAndCollection) {
  // The script also reads the cleared iterator, which leaves the error checked below. Iterators
  // and elements taken from unnamed containers must keep them alive through collection.
  EXPECT_EQ(Run(R"(
    local v = c.IntsT() v.push_back(1)
    local it = v.begin()
    for i = 1, 1000 do v.push_back(i) end
    assert(it.value == 1)
    v.clear()
    assert(it.value == nil, 'an iterator of a cleared container reads nothing')
    local kept = c.IntsT(2, 6).begin()
    local element = c.ItemsT(2, c.Item()).begin().value
    local front = c.ItemsT(1, c.Item()).front()
    collectgarbage() collectgarbage()
    assert(kept.value == 6 and element.n == 3 and front.n == 3)
    element.n = 4 assert(element.n == 4)
  )"), "");
  EXPECT_EQ(LastError(), "iterator: no element at this position");
}

// A script's list iterator is a position: erasing, clearing or resizing the list under it
// leaves it reading nothing rather than freed memory.
TEST_F(ContainersTest, ListIteratorsStaySafeWhenTheListChanges) {
  // The list holds 7, 7, 7. last ends on the third element and r on the second; resize(2, 5)
  // removes only the third. After erase, second moves on to the element that followed it, 3.
  EXPECT_EQ(Run(R"(
    local l = c.IntListT(3, 7)
    local last, r = l.begin(), l.rbegin()
    last.inc() last.inc() r.inc()
    assert(last.value == 7 and r.value == 7)
    l.resize(2, 5)
    assert(last.value == nil and r.value == 7)
    l.clear()
    assert(r.value == nil)
    l.push_back(1) l.push_back(2) l.push_back(3)
    local second = l.begin() second.inc()
    assert(l.erase(second).value == 3 and second.value == 3 and l.size() == 2)
    assert(l.insert(second, 9).value == 9 and l.back() == 3)
    l.erase(l.begin(), l._end())
    assert(l.empty() and second.value == nil)
  )"), "");
  EXPECT_EQ(LastError(), "iterator: no element at this position");
}

TEST_F(ContainersTest, ListPairAndGenericIterator) {
  // After push_front the list is 1, 2, 3; reversing puts 3 first.
  EXPECT_EQ(Run(R"(
    local l = c.IntListT()
    l.push_back(2) l.push_front(1) l.push_back(3)
    local sum, it = 0, l.begin()
    while not (it == l._end()) do sum = sum + it.value it.inc() end
    assert(sum == 6 and l.size() == 3)
    l.reverse() assert(l.front() == 3) l.remove(2) assert(l.size() == 2)
    local p = c.PairT(4, 'four') p.first = 5 assert(p.first == 5 and p.second == 'four')
    local n, total = c.Numbers(), 0
    while not n.IsEnd() do total = total + n.Get() n.Next() end
    assert(total == 6)
  )"), "");
  EXPECT_TRUE(host->errors.empty()) << LastError();
}

TEST_F(ContainersTest, IntrusivePointerTakesTheObjectOver) {
  // Handing the node to NodePtrT drops "owned" from it, since the holder's reference now keeps it.
  // Calling Value on the empty holder yields nil and logs the error checked below. Assigning empty
  // to the global ptr keeps one node alive until ptr is cleared.
  EXPECT_EQ(Run(R"(
    local node = c.Node()
    assert(__get_typeex(node) == 'c.Node owned')
    ptr = c.NodePtrT(node)
    assert(__get_typeex(node) == 'c.Node')
    assert(ptr.Value() == 5 and ptr.get().Value() == 5)
    local empty = c.NodePtrT() assert(empty.get() == nil)
    assert(empty.Value() == nil, 'an empty holder reports its use')
    empty.swap(ptr) assert(ptr.get() == nil and empty.get() ~= nil)
    ptr = empty
  )"), "");
  EXPECT_EQ(LastError(), "c.Node.Value: the object is empty (null).\n");
  Collect();
  EXPECT_EQ(Node::alive, 1);
  Run("ptr = nil");
  Collect();
  EXPECT_EQ(Node::alive, 0);
}

// A holder passed where its object is expected keeps its own value: the new holder takes
// one more reference, and both free their own when collected.
TEST_F(ContainersTest, AHolderPassedToAnotherHolderKeepsItsReference) {
  // first stays script-owned even after second is built from it; both holders are collected and
  // the node goes with them.
  EXPECT_EQ(Run(R"(
    local first = c.NodePtrT(c.Node())
    local second = c.NodePtrT(first)
    assert(__get_typeex(first) == 'c.NodePtrT owned')
    assert(first.Value() == 5 and second.Value() == 5)
  )"), "");
  Collect();
  EXPECT_EQ(Node::alive, 0);
}

// An empty holder stands for no object: nil where a pointer takes nil, and an error naming
// the argument where an object is needed.
TEST_F(ContainersTest, AnEmptyHolderIsNoObject) {
  // IsNone takes a pointer, so the empty holder arrives as nullptr; ValueOf takes a reference, so
  // the empty holder fails there and gives nil.
  EXPECT_EQ(Run(R"(
    local empty = c.NodePtrT()
    assert(c.IsNone(empty) == true and c.IsNone(c.NodePtrT(c.Node())) == false)
    assert(c.NodePtrT(empty).get() == nil)
    assert(c.ValueOf(c.NodePtrT(c.Node())) == 5)
    assert(c.ValueOf(empty) == nil)
  )"), "");
  EXPECT_EQ(LastError(), "c.ValueOf: argument 1 (c.NodePtrT) is empty (null).\n");
}

}  // namespace
}  // namespace corvane::test
