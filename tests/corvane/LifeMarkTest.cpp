// Life-marked objects: a script's handles to an object that native code frees read it as
// gone, through every way a script can use them, and never touch its memory.
#include <memory>
#include <string>
#include <vector>

#include "support/CorvaneFixture.h"

namespace corvane::test {
namespace {

struct Part {
  int n = 7;
};

// Node carries the life mark that scripts' handles are checked against. Its destructor is virtual
// so that g_Nodes, which holds Leaf objects through unique_ptr<Node>, destroys each one as a Leaf.
struct Node : CLifeMarked {
  virtual ~Node() = default;
  int Value() const { return value; }
  void Join(Node* other) { value += other ? other->value : 0; }
  int value = 1;
  Part part;
};
struct Leaf : Node {
  int Leaves() const { return 2; }
};

// Native code owns the nodes; scripts only borrow them.
std::vector<std::unique_ptr<Node>> g_Nodes;
// Make always builds a Leaf but returns it as a Node*, so a script's handle is typed m.Node until
// it is cast. The object stays owned by g_Nodes.
Node* Make() {
  g_Nodes.push_back(std::make_unique<Leaf>());
  return g_Nodes.back().get();
}
// FreeAll destroys every native node while scripts may still hold handles to them. The tests use
// it to make those handles go stale.
void FreeAll() { g_Nodes.clear(); }
// Sum takes its nodes by reference, so a destroyed argument is reported by its position and the
// class of its handle.
int Sum(const Node& a, const Node& b) { return a.value + b.value; }

class LifeMarkTest : public LuaFixture {
 protected:
  void SetUp() override {
    auto* ns = MakeNamespace("m");
    // Part is registered so that node.part yields a handle into memory inside a Node. That handle
    // must read as gone once its node is freed.
    ns->AddClass(&(new impl::CustomClass<Part>("Part"))->Member("n", &Part::n));
    ns->AddClass(&(new impl::CustomClass<Node>("Node"))
                      ->Constructor<>()
                      .Method("Value", &Node::Value)
                      .Method("Join", &Node::Join)
                      .Member("value", &Node::value)
                      .Member("part", &Node::part));
    ns->AddClass(&(new impl::CustomClass<Leaf>("Leaf"))->Inherits<Node>().Method("Leaves", &Leaf::Leaves));
    ns->AddFunction(MakeFunction("Make", &Make));
    ns->AddFunction(MakeFunction("FreeAll", &FreeAll));
    ns->AddFunction(MakeFunction("Sum", &Sum));
    host->RegisterNamespace(ns);
  }
  // Collect runs first so that the script handles a test left behind are released before the
  // remaining native nodes are destroyed.
  void TearDown() override {
    Collect();
    g_Nodes.clear();
  }
};

TEST_F(LifeMarkTest, EveryUseOfAGoneObjectIsReportedByClassAndMethod) {
  // Every use is first shown to work while the object lives: bound methods, the embedded part, a
  // cast and Sum (1 + 1 = 2). fresh comes from the script's constructor, so FreeAll leaves it
  // alive.
  ASSERT_EQ(Run(R"(
    node = m.Make()
    leaf = __cast(node, m.Leaf)
    join, leaves = node.Join, leaf.Leaves
    part = node.part
    assert(node.Value() == 1 and leaf.Leaves() == 2 and part.n == 7 and m.Sum(node, leaf) == 2)
    fresh = m.Node()
    m.FreeAll()
  )"), "");
  struct Row {
    const char* code;
    const char* error;
  };
  // leaf and node are the same object, yet each error names the class of the handle used. The
  // __cast row expects an error without a trailing newline.
  const Row rows[] = {
      {"node.Value()", "m.Node.Value: the object was destroyed.\n"},
      {"leaf.Value()", "m.Leaf.Value: the object was destroyed.\n"},
      {"leaves()", "m.Leaf.Leaves: the object was destroyed.\n"},
      {"join(fresh)", "m.Node.Join: the object was destroyed.\n"},
      {"fresh.Join(leaf)", "m.Node.Join: argument 1 (m.Leaf) was destroyed.\n"},
      {"m.Sum(fresh, node)", "m.Sum: argument 2 (m.Node) was destroyed.\n"},
      {"node.value", "m.Node.value: the object was destroyed.\n"},
      {"nil node.value = 3", "m.Node.value: the object was destroyed.\n"},
      {"part.n", "m.Part.n: the object was destroyed.\n"},
      {"__cast(node, m.Leaf)", "LuaCast: the m.Node object was destroyed"},
  };
  for (const Row& row : rows) {
    // Clearing host->errors lets LastError show only this row's error.
    host->errors.clear();
    std::string code = row.code;
    // Rows starting with "nil " are statements run after the prefix is stripped, so "nil
    // node.value = 3" runs "node.value = 3". Other rows are expressions and are wrapped as "local
    // _ = ...". The chunk is expected to return an empty string while the error is recorded in
    // host->errors.
    EXPECT_EQ(Run(code.rfind("nil ", 0) == 0 ? code.substr(4) : "local _ = " + code), "") << row.code;
    EXPECT_EQ(LastError(), row.error) << row.code;
  }
  EXPECT_EQ(Run("assert(fresh.Value() == 1)"), "") << "other objects are untouched";
}

TEST_F(LifeMarkTest, ObjectsTheScriptOwnsAndCollectedHandlesStaySound) {
  // A script-made node is deleted once by Lua; handles collected after the native object
  // went release the mark without touching the object.
  EXPECT_EQ(Run("local own = m.Node() own.value = 4 assert(own.Value() == 4)"), "");
  // a and b refer to freed nodes when they are set to nil. Collect then releases those handles
  // without reaching the freed memory.
  EXPECT_EQ(Run("a = m.Make() b = m.Make() m.FreeAll() a = nil b = nil"), "");
  Collect();
  // The new node may sit at a freed node's address, and it must still read as alive.
  EXPECT_EQ(Run("c = m.Make() assert(c.Value() == 1)"), "") << "a new object at an old address is alive";
  EXPECT_TRUE(host->errors.empty()) << LastError();
}

}  // namespace
}  // namespace corvane::test
