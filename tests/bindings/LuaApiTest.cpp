// Script hosts created, found and run from scripts.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Fixture.h"

namespace tarn::bindings::test {
namespace {

// The test expects GetLua to find a host by the id it was made with, from Lua and from C++, while
// an empty id registers nothing, so GetLua('') gives nil even while the anonymous host is alive.
TEST_F(ScriptTest, AHostMadeByAScriptIsFoundByItsIdUntilCollected) {
  EXPECT_TRUE(Run(R"(
    other = tarn.lua.CLua('bindings_other', false)
    assert(tostring(other.GetId()) == 'bindings_other')
    assert(tostring(tarn.lua.CLua.GetLua('bindings_other').GetId()) == 'bindings_other')
    assert(tarn.lua.CLua.GetLua('bindings_none') == nil)
    local anonymous = tarn.lua.CLua('', false)
    assert(tarn.lua.CLua.GetLua('') == nil)
    assert(other.Run('x = 1') == true)
    assert(x == nil, 'the new host has its own state')
  )")) << LastError();
  // The global other still holds the host after the chunk ends, so its id must still be registered
  // here.
  EXPECT_NE(lua::CLua::GetLua(L"bindings_other"), nullptr);
  // Two collections are run because Lua frees an object with a finalizer only in the cycle after
  // the one that ran the finalizer; once the host is gone its id must no longer be found.
  EXPECT_TRUE(Run("other = nil collectgarbage() collectgarbage()"));
  EXPECT_EQ(lua::CLua::GetLua(L"bindings_other"), nullptr);
}

TEST_F(ScriptTest, RunReportsASyntaxErrorAndTheHostStaysUsable) {
  // The outer Run is expected to fail even though the chunk reaches its end (reached is true): the
  // inner host's syntax error counts as one reported error.
  EXPECT_FALSE(Run(R"(
    local h = tarn.lua.CLua('', false)
    assert(h.Run('this is not lua') == false)
    assert(h.Run(_T('y = 2')) == true)
    reached = true
  )"));
  EXPECT_EQ(errors.size(), 1u);
  // "near" is part of the text Lua gives for a syntax error, so finding it shows the parser's
  // message was passed on.
  EXPECT_NE(LastError().find("near"), std::string::npos) << LastError();
  EXPECT_EQ(Eval("reached"), "true");
  // bindings_test is the fixture's own host, which must still run code after the error.
  EXPECT_EQ(Eval("tarn.lua.CLua.GetLua('bindings_test').Run('z = 3')"), "true");
}

TEST_F(ScriptTest, NarrowAndWidePathsLoadTheSameScript) {
  namespace fs = std::filesystem;
  // The process id in the name keeps concurrent test runs from sharing the file.
  const fs::path file = fs::temp_directory_path() / ("tarn_bindings_" + std::to_string(getpid()) + ".lua");
  std::ofstream(file) << "loads = (loads or 0) + 1\n";
  const std::string path = file.string();
  // The same file is loaded once through a narrow string and once through a wide one; the script's
  // counter goes up on each load, so 2 proves both paths loaded it.
  EXPECT_TRUE(Run("local h = tarn.lua.CLua.GetLua('bindings_test') h.LoadScript('" + path + "') h.LoadScript(_T('" +
                  path + "'))"));
  EXPECT_EQ(Eval("loads"), "2");
  fs::remove(file);
  // With the file removed, LoadScript must fail, and the error must name the missing file.
  EXPECT_TRUE(Run("tarn.lua.CLua.GetLua('bindings_test').LoadScript('" + path + "')") == false);
  EXPECT_NE(LastError().find(file.filename().string()), std::string::npos) << LastError();
}

}  // namespace
}  // namespace tarn::bindings::test
