// Which host a call from a script finds.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "support/CorvaneFixture.h"

namespace corvane::test {
namespace {

struct Point {
  float y = 2;
};

// Hands a freed block straight to the next allocation of its size, in whichever state asks:
// a coroutine's memory then comes back as the next coroutine, as the C allocator often does.
class Recycler {
 public:
  ~Recycler() {
    for (auto& [size, blocks] : m_Free) {
      for (void* block : blocks) std::free(block);
    }
  }
  static void* Alloc(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& recycler = *static_cast<Recycler*>(self);
    if (newSize == 0) {
      if (block) recycler.m_Free[oldSize].push_back(block);
      return nullptr;
    }
    std::vector<void*>& free = recycler.m_Free[newSize];
    void* fresh = free.empty() ? std::malloc(newSize) : free.back();
    if (!free.empty()) free.pop_back();
    if (block) {
      std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
      recycler.m_Free[oldSize].push_back(block);
    }
    return fresh;
  }

 private:
  std::map<std::size_t, std::vector<void*>> m_Free;
};

struct State {
  explicit State(Recycler& recycler) : L(lua_newstate(&Recycler::Alloc, &recycler)) {
    luaL_openlibs(L);
    host = std::make_unique<RecordingHost>(L);
  }
  ~State() {
    lua_close(L);
    host.reset();
  }
  bool Run(const char* code) { return luaL_dostring(L, code) == 0; }
  lua_State* L;
  std::unique_ptr<RecordingHost> host;
};

// The memory of a collected coroutine of one host becomes a coroutine of another: the calls
// of each still reach their own host's classes.
TEST(HostTest, ACoroutineFindsItsOwnHostWhereAnotherHostsCoroutineWas) {
  Recycler recycler;
  State withPoint(recycler);
  State without(recycler);
  auto* ns = MakeNamespace("");
  ns->AddClass(&(new impl::CustomClass<Point>("Point"))->Constructor<>().Member("y", &Point::y));
  withPoint.host->RegisterNamespace(ns);
  const char* collect = "c = nil collectgarbage() collectgarbage()";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(without.Run("c = coroutine.create(function() return __get_type(1) end) assert(coroutine.resume(c))"));
    ASSERT_TRUE(without.Run(collect));
    ASSERT_TRUE(withPoint.Run(R"(
      c = coroutine.create(function() return Point().y end)
      local ok, y = coroutine.resume(c)
      assert(ok and y == 2, tostring(y))
    )")) << lua_tostring(withPoint.L, -1);
    ASSERT_TRUE(withPoint.Run(collect));
  }
  EXPECT_TRUE(withPoint.host->errors.empty()) << withPoint.host->errors.front();
  EXPECT_TRUE(without.host->errors.empty()) << without.host->errors.front();
}

}  // namespace
}  // namespace corvane::test
