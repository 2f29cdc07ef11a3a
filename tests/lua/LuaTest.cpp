// The script host: registry by id, running and loading scripts, error reports, reloads,
// and calling script functions from native code.
#include "lua/Lua.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "corvane/Corvane.h"
#include "lua/ErrorSink.h"
#include "misc/FileWatcher.h"
#include "platform/Clock.h"

namespace tarn::lua {
namespace {
namespace fs = std::filesystem;

struct Point {
  Point() = default;
  Point(float px, float py) : x(px), y(py) {}
  float x = 0, y = 0;
};
struct Unregistered {};

class LuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Script errors the host reports through the observer are appended here as text, so tests
    // count and search these strings rather than parsing standard error.
    CLua::SetErrorObserver([this](const std::string& text) { errors.push_back(text); });
    // The directory name joins the process id and the test's name, for example
    // tarn_lua_4242_ChangedScriptsAreLoadedAgain, so parallel processes and separate tests never
    // share files.
    dir = fs::temp_directory_path() / ("tarn_lua_" + std::to_string(getpid()) + "_" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The observer is cleared before the directory goes so that no later host calls a lambda that
    // captured this destroyed fixture.
    CLua::SetErrorObserver(nullptr);
    fs::remove_all(dir);
  }
  // Writes the text to a file in the scratch directory and pins its access and modification times
  // to 1000000 + stamp seconds. A rewrite with a larger stamp therefore looks newer however fast
  // the test runs. Returns the full path as a wide string for the host's loaders.
  std::wstring Write(const char* name, const std::string& text, long stamp = 0) {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // With stamp 1 the second write is dated 1000001 s, one second after a write with the default
    // stamp of 0.
    const timespec times[2] = {{1000000 + stamp, 0}, {1000000 + stamp, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path.wstring();
  }
  // Pushes the global, reads it as a number and pops it, leaving the stack as it was; a missing or
  // non-numeric global reads as 0 because lua_tonumber gives 0 for those.
  static double Number(CLua& lua, const char* global) {
    lua_getglobal(lua.GetLuaState(), global);
    double value = lua_tonumber(lua.GetLuaState(), -1);
    lua_pop(lua.GetLuaState(), 1);
    return value;
  }

  std::vector<std::string> errors;
  fs::path dir;
};

// The registry names the first host of an id; when either of two hosts of one id goes, the entry
// goes with it, and the next host made of that id is registered again.
TEST_F(LuaTest, RegistryNamesTheFirstHostOfAnIdUntilAnyHostOfItGoes) {
  // An empty id is not registered: the lookup by it gives null even though this host of that id is
  // alive.
  CLua anonymous(L"", false);
  EXPECT_EQ(CLua::GetLua(L""), nullptr);
  EXPECT_EQ(CLua::GetLua(L"nobody"), nullptr);
  // Both orders of destruction are checked, since losing either host of the id removes the entry.
  for (const bool secondGoesFirst : {true, false}) {
    SCOPED_TRACE(secondGoesFirst ? "the second host goes first" : "the first host goes first");
    auto first = std::make_unique<CLua>(L"level", false);
    auto second = std::make_unique<CLua>(L"level", false);
    EXPECT_EQ(CLua::GetLua(L"level"), first.get());
    // The ref tracks the first host itself, not the registry entry: below it still equals
    // first.get(), which is null once the first host has been reset.
    CLuaRef ref = first->GetRef();
    (secondGoesFirst ? second : first).reset();
    EXPECT_EQ(CLua::GetLua(L"level"), nullptr) << "the entry goes with either host";
    EXPECT_EQ(ref.Get(), first.get());
    // With the entry gone, a new host of the same id takes it even while an older host of that id
    // is still alive.
    auto third = std::make_unique<CLua>(L"level", false);
    EXPECT_EQ(CLua::GetLua(L"level"), third.get());
    third.reset();
    first.reset();
    second.reset();
    // Once the first host is destroyed the ref tests false.
    EXPECT_FALSE(ref);
    EXPECT_EQ(CLua::GetLua(L"level"), nullptr);
  }
}

// A fresh state starts with an empty stack and already holds the standard libraries, lfs and the
// binding helpers as globals.
TEST_F(LuaTest, StateHasStandardLibrariesAndFileSystem) {
  CLua lua(L"", false);
  EXPECT_EQ(lua_gettop(lua.GetLuaState()), 0);
  EXPECT_TRUE(lua.Run("assert(type(lfs.currentdir) == 'function' and string and io and os and debug)"));
  // The wide-string overload of Run is used here, so both overloads are exercised.
  EXPECT_TRUE(lua.Run(L"assert(__cast and __const and ___CORVANE_HOST_PTR)"));
  EXPECT_TRUE(errors.empty());
}

// Content written on Windows names its files with backslashes and in any case: a script's own
// dofile, loadfile, io.open and io.lines find them as the engine's loaders do.
TEST_F(LuaTest, StandardFileFunctionsTakeTheGamesPaths) {
  // The file on disk is Scripts/Helper.lua, while the script below names it with other cases and
  // with backslashes.
  fs::create_directories(dir / "Scripts");
  // The helper counts its runs in a global, so dofile plus loadfile make helped reach 2, and its
  // two lines let io.lines be counted.
  std::ofstream(dir / "Scripts" / "Helper.lua") << "helped = (helped or 0) + 1\nreturn 'line one'\n";
  const fs::path old = fs::current_path();
  // Switching the working directory makes the script's relative names resolve inside the scratch
  // directory.
  fs::current_path(dir);
  CLua lua(L"", false);
  EXPECT_TRUE(lua.Run(R"(
    dofile("scripts\\helper.lua")
    assert(loadfile("SCRIPTS/HELPER.LUA"))()
    assert(helped == 2)
    local file = assert(io.open("scripts\\Helper.lua"))
    assert(file:read("*l") == "helped = (helped or 0) + 1")
    file:close()
    local count = 0
    for _ in io.lines("scripts/helper.lua") do count = count + 1 end
    assert(count == 2)
    local new = assert(io.open("scripts\\made.txt", "w"))
    new:write("made")
    new:close()
    assert(select(2, io.open("no such file")):find("no such file", 1, true))
  )"));
  // The working directory is restored before TearDown removes the scratch directory.
  fs::current_path(old);
  // A file opened for writing under a backslashed, lower-case name lands in the existing Scripts
  // directory.
  EXPECT_TRUE(fs::exists(dir / "Scripts" / "made.txt"));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A script may localise dates, but not numbers: the files the engine writes keep "." whatever
// the player's locale is.
TEST_F(LuaTest, ScriptsCannotChangeHowNumbersAreWritten) {
  CLua lua(L"", false);
  // The script asserts that requests to change all categories, numeric or ctype give nil, that
  // numeric still reads C, that time and collate can still be set, and that an unknown category
  // raises an error.
  EXPECT_TRUE(lua.Run(R"(
    assert(os.setlocale("") == nil and os.setlocale("", "numeric") == nil and os.setlocale("C", "ctype") == nil)
    assert(os.setlocale(nil, "numeric") == "C" and os.setlocale() ~= nil)
    assert(os.setlocale("C", "time") == "C" and os.setlocale("", "collate") ~= nil)
    assert(tostring(0.5) == "0.5" and tonumber("2.25") == 2.25)
    assert(not pcall(os.setlocale, "C", "no such category"))
  )"));
  // The process's own C numeric locale is still C after the script ran.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_TRUE(errors.empty());
}

TEST_F(LuaTest, ErrorsAreReportedLiterallyAndTheStateStaysUsable) {
  CLua lua(L"", false);
  EXPECT_FALSE(lua.Run("x = = 1"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("unexpected symbol near '='"), std::string::npos) << errors[0];
  // Format specifiers in an error message come through unchanged, so the text is never used as a
  // printf format; level 0 stops Lua from prefixing a position.
  EXPECT_FALSE(lua.Run("error('100%s %n %d', 0)"));
  EXPECT_EQ(errors.back().substr(0, errors.back().find('\n')), "100%s %n %d");
  // A non-string error object gives this fixed text alone, with nothing after it.
  EXPECT_FALSE(lua.Run("error({})"));
  EXPECT_EQ(errors.back(), "(error object is not a string)");
  EXPECT_TRUE(lua.Run("y = 2"));
  EXPECT_EQ(Number(lua, "y"), 2);
  // Failed runs leave nothing behind on the stack.
  EXPECT_EQ(lua_gettop(lua.GetLuaState()), 0);
}

// A script error says where it was raised and how the script got there, and reaches each
// destination once: standard error once (the log's own line when the log is mirrored there).
TEST_F(LuaTest, ErrorsCarryATracebackAndAreReportedOnce) {
  CLua lua(L"", false);
  auto* ns = corvane::MakeNamespace("");
  // A bound function that raises through the binding layer, to show that a native error still gets
  // the calling script's position.
  ns->AddFunction(corvane::MakeFunction("native", +[] { corvane::RaiseError("the native side refused"); }));
  lua.RegisterNamespace(ns);
  lua.LoadScript(Write("boom.lua",
                       "function Inner()\n  local t = nil\n  return t.x\nend\n"
                       "function Outer()\n  Inner()\nend\n"
                       "function Cast()\n  return __cast(nil, 'CLua')\nend\n"
                       "function Native()\n  native()\nend\n"));
  const struct {
    const char* function;
    std::vector<std::string> lines;  // what each line of the report holds, in order
  } cases[] = {
      {"Outer",
       {"boom.lua:3: attempt to index local 't' (a nil value)", "stack traceback:", "boom.lua:3: in function 'Inner'",
        "boom.lua:6: in function <"}},
      // Found by native code that the script called: the script's line is named all the same.
      {"Cast", {"boom.lua:9: LuaCast: missings parameters", "stack traceback:", "boom.lua:9: in function <"}},
      {"Native", {"boom.lua:12: the native side refused", "stack traceback:", "boom.lua:12: in function <"}},
  };
  for (const auto& c : cases) {
    errors.clear();
    // Standard error is captured around each call so the test can count how often the report's
    // first line appears there.
    testing::internal::CaptureStderr();
    lua.TryCallLuaFunction(c.function);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(errors.size(), 1u) << c.function;
    std::istringstream report(errors[0]);
    std::string line;
    for (const std::string& expected : c.lines) {
      ASSERT_TRUE(std::getline(report, line)) << errors[0];
      EXPECT_NE(line.find(expected), std::string::npos) << expected << "\n" << errors[0];
    }
    const std::string first = c.lines[0];
    EXPECT_NE(err.find(first), std::string::npos) << err;
    // A second search from one past the first hit must find nothing, so the first line appears
    // exactly once.
    EXPECT_EQ(err.find(first, err.find(first) + 1), std::string::npos) << "once on standard error\n" << err;
  }
}

// A standard library exception inside a bound call (a string position past its end) is a binding
// error like any other: reported with the script's line and the call's name, and the script goes on.
TEST_F(LuaTest, NativeExceptionsAreReportedAndTheScriptGoesOn) {
  CLua lua(L"", false);
  auto* ns = corvane::MakeNamespace("");
  // std::string::at throws std::out_of_range for position 7 of "abc"; the binding turns this into
  // a script error that carries the bound name.
  ns->AddFunction(corvane::MakeFunction("at", +[](const char* text, unsigned position) {
    return static_cast<int>(std::string(text).at(position));
  }));
  lua.RegisterNamespace(ns);
  testing::internal::CaptureStderr();
  // Run still returns true: the failing call is reported and the next statement runs.
  EXPECT_TRUE(lua.Run("first = at('abc', 7)\nafter = at('abc', 1)", "chunk"));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(errors.size(), 1u);
  const std::string line = errors[0].substr(0, errors[0].find('\n'));
  // The report starts with the chunk name, the line, the bound name and the exception's what()
  // text.
  EXPECT_EQ(line.find("[string \"chunk\"]:1: at: basic_string::at"), 0u) << errors[0];
  EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos) << errors[0];
  // Position 1 of "abc" is 'b', compared here as its character code.
  EXPECT_EQ(Number(lua, "after"), 'b');
  EXPECT_EQ(lua_gettop(lua.GetLuaState()), 0);
}

// The same error again is counted, not shown again, and never lost: about once a second of the
// process clock one line says how often it came since, and the end of the run writes the rest.
TEST_F(LuaTest, RepeatedErrorsAreSummedUpAboutOnceASecond) {
  // A manual clock installed as the process clock lets the test step time by exactly 16 ms a
  // frame.
  platform::CManualClock clock(5000.0);
  platform::SetProcessClock(&clock);
  CLua lua(L"", false);
  ASSERT_TRUE(lua.Run("function EveryFrame() local t = nil return t.repeated_each_frame end"));
  testing::internal::CaptureStderr();
  // Frame n runs at 5000 + 16n ms. The first frame at least 1000 ms after the report is n = 63 (62
  // frames make only 992 ms), so frames 1 to 63 form the first summary and 64 to 126 the second.
  // That leaves frames 127 to 149 for the flush.
  for (int frame = 0; frame < 150; ++frame) {
    lua.TryCallLuaFunction("EveryFrame");
    clock.Advance(16.0);
  }
  const std::string during = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  // Writes the counts still pending, here the 23 repeats since the last summary.
  FlushScriptErrorRepeats();
  const std::string after = testing::internal::GetCapturedStderr();
  // The process clock is put back so later tests use the real one.
  platform::SetProcessClock(nullptr);

  EXPECT_EQ(errors.size(), 150u) << "every repeat is observed";
  const std::string text = "attempt to index local 't' (a nil value)";
  std::vector<std::string> lines;
  std::istringstream read(during + after);
  // Keeps only what follows the error text on each line: nothing for the full first report, the
  // count suffix for a summary.
  for (std::string line; std::getline(read, line);)
    if (line.find(text) != std::string::npos) lines.push_back(line.substr(line.find(text) + text.size()));
  // Shown at 5000 ms; summed up at 6008 and 7016 ms (63 frames each); the last 23 at the end.
  EXPECT_EQ(lines, (std::vector<std::string>{"", " ... and 63 more times", " ... and 63 more times",
                                             " ... and 23 more times"}))
      << during << after;
  // The flush writes only the remainder, not an earlier summary again.
  EXPECT_EQ(after.find("63 more"), std::string::npos) << after;
}

TEST_F(LuaTest, LoadScriptKeepsTheStackOfTheRunningScript) {
  CLua lua(L"", false);
  auto* ns = corvane::MakeNamespace("");
  // Exposes Run and LoadScript to scripts through the host constant, so a running script can load
  // another; the cast picks the std::string overload of Run.
  ns->AddClass(&(new corvane::impl::CustomClass<CLua>("CLua"))
                    ->Method("Run", static_cast<bool (CLua::*)(const std::string&)>(&CLua::Run))
                    .Method("LoadScript", &CLua::LoadScript));
  ns->AddConstant(corvane::MakeConstant("host", &lua));
  lua.RegisterNamespace(ns);
  std::wstring inner = Write("inner.lua", "count = (count or 0) + 1 return 1, 2, 3");
  // outer.lua loads inner.lua, which returns three values, then runs a chunk returning two, then
  // checks that its own local survived. Return values left behind by the nested calls must not
  // disturb the outer script's stack.
  std::wstring outer = Write("outer.lua", "local a = 'kept' host.LoadScript(" + fs::path(inner).string().insert(0, "'") +
                                              "') assert(host.Run('return 4, 5')) assert(a == 'kept') return 9");
  // Three loads of outer make count 3, one per nested load of inner, and the stack ends empty.
  for (int i = 0; i < 3; ++i) lua.LoadScript(outer);
  EXPECT_EQ(lua_gettop(lua.GetLuaState()), 0);
  EXPECT_EQ(Number(lua, "count"), 3);
  EXPECT_TRUE(errors.empty()) << errors.front();
  // A missing file is reported once, with its name in the text.
  lua.LoadScript((dir / "missing.lua").wstring());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing.lua"), std::string::npos);
}

TEST_F(LuaTest, ChangedScriptsAreLoadedAgain) {
  platform::CManualClock clock(5000);
  // The watcher reads time from the manual clock; the test advances that clock past 1000 ms before
  // it expects an edit to be seen.
  auto watcher = std::make_shared<misc::CFileWatcher>(false, 1000, clock, std::chrono::milliseconds(1000));
  CLua lua(L"", watcher);
  std::wstring script = Write("main.lua", "loads = (loads or 0) + 1");
  // Loading through the host puts the file under watch, since CheckFileChanges later runs it
  // again.
  lua.LoadScript(script);
  // A check straight after loading reloads nothing, so loads stays 1.
  lua.CheckFileChanges();
  EXPECT_EQ(Number(lua, "loads"), 1);
  // The new text adds 10 rather than 1, so a value of 11 proves exactly one reload; stamp 1 makes
  // the file's modification time newer.
  Write("main.lua", "loads = loads + 10", 1);
  clock.Advance(1001);
  lua.CheckFileChanges();
  EXPECT_EQ(Number(lua, "loads"), 11);
  // A second check with no new edit runs nothing.
  lua.CheckFileChanges();
  EXPECT_EQ(Number(lua, "loads"), 11);
}

// A script that checks its host for changes while it is being reloaded finds nothing more to
// load: one edit runs the file once.
TEST_F(LuaTest, AScriptThatChecksForChangesWhileReloadedRunsOnce) {
  platform::CManualClock clock(5000);
  auto watcher = std::make_shared<misc::CFileWatcher>(false, 1000, clock, std::chrono::milliseconds(1000));
  CLua lua(L"", watcher);
  auto* ns = corvane::MakeNamespace("");
  ns->AddClass(&(new corvane::impl::CustomClass<CLua>("CLua"))->Method("CheckFileChanges", &CLua::CheckFileChanges));
  ns->AddConstant(corvane::MakeConstant("host", &lua));
  lua.RegisterNamespace(ns);
  // The script itself calls CheckFileChanges while it is running.
  std::wstring script = Write("main.lua", "loads = (loads or 0) + 1 host.CheckFileChanges()");
  lua.LoadScript(script);
  Write("main.lua", "loads = loads + 10 host.CheckFileChanges()", 1);
  clock.Advance(1001);
  // The reload runs the new text, whose own check finds nothing pending, so loads is 1 + 10 and
  // not 21.
  lua.CheckFileChanges();
  EXPECT_EQ(Number(lua, "loads"), 11);
  EXPECT_TRUE(errors.empty()) << errors.front();
  lua.CheckFileChanges();
  EXPECT_EQ(Number(lua, "loads"), 11);
}

// Scripts that call through one host after another nest deeper than any one state counts;
// past the limit the next call is refused and reported, so the stack never runs out.
std::vector<std::unique_ptr<CLua>> g_Ring;
// Runs the code in the host at index modulo the ring size, so index 40 wraps to host 0; a null
// code becomes an empty chunk.
bool RunInNext(int index, const char* code) {
  return g_Ring[static_cast<std::size_t>(index) % g_Ring.size()]->Run(std::string(code ? code : ""));
}

TEST_F(LuaTest, CallsThroughManyHostsStopAtTheNestingLimit) {
  // Forty hosts each define Go, which records its depth and calls the next host's Go one level
  // deeper; the ring lets the depth climb well past 40.
  for (int i = 0; i < 40; ++i) {
    g_Ring.push_back(std::make_unique<CLua>(L"", false));
    auto* ns = corvane::MakeNamespace("");
    ns->AddFunction(corvane::MakeFunction("RunInNext", &RunInNext));
    g_Ring.back()->RegisterNamespace(ns);
    ASSERT_TRUE(g_Ring.back()->Run("ME = " + std::to_string(i) + R"(
      function Go(depth)
        deepest = depth
        RunInNext(ME + 1, 'Go(' .. (depth + 1) .. ')')
      end)"));
  }
  // Run still succeeds at the top even though the chain is cut off further down.
  EXPECT_TRUE(g_Ring[0]->Run("Go(1)"));
  double deepest = 0;
  // Each host keeps its own deepest, so the maximum over all hosts is the depth reached: 200, the
  // nesting limit.
  for (auto& host : g_Ring) deepest = std::max(deepest, Number(*host, "deepest"));
  // The hosts are destroyed before the expectations, so the global ring does not outlive this
  // test.
  g_Ring.clear();
  EXPECT_EQ(deepest, 200);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("C stack overflow (calls into scripts nest more than 200 deep)"), std::string::npos)
      << errors.front();
}

// Adds a host with Point registered and script globals that cover each way a call can fail or
// convert.
class CallTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    lua = std::make_unique<CLua>(L"", false);
    auto* ns = corvane::MakeNamespace("");
    ns->AddClass(&(new corvane::impl::CustomClass<Point>("Point"))
                      ->Constructor<>()
                      .Constructor<float, float>()
                      .Member("x", &Point::x)
                      .Member("y", &Point::y));
    lua->RegisterNamespace(ns);
    ASSERT_TRUE(lua->Run(R"(
      t = { inner = { f = function(a) return a end } }
      function echo(...) return ... end
      function count(...) return select('#', ...) end
      function types(...) local r = {} for i = 1, select('#', ...) do r[i] = type((select(i, ...))) end return table.concat(r, ',') end
      function fail(text) error(text, 0) end
      function failobj() error({}) end
      function half() return 0.5 end
      function point() return Point(1, 2) end
      notfunction = 5
      bare = newproxy()
      raising = setmetatable({}, { __index = function() error('index raised', 0) end })
    )"));
  }
  // Current stack height, used to check that calls leave nothing behind.
  int Top() const { return lua_gettop(lua->GetLuaState()); }
  std::unique_ptr<CLua> lua;
};

TEST_F(CallTest, FailuresReportTheirTextAndLeaveTheStack) {
  struct Row {
    const char* name;
    const char* text;
  };
  // Dotted names resolve through tables: a missing step gives the can't-find text, a raising
  // __index gives its own error, and an unindexable proxy gives Lua's index error.
  const Row rows[] = {
      {"missing", "CallLuaFunction: error - can't find function missing."},
      {"t.nothing.f", "CallLuaFunction: error - can't find function t.nothing.f."},
      {"notfunction.f", "CallLuaFunction: error - can't find function notfunction.f."},
      {"raising.f", "index raised"},
      {"bare.f", "attempt to index"},
      {"notfunction", "attempt to call a number value (calling notfunction)"},
      {"fail", "%s%n"},
      {"failobj", "(error object is not a string) (calling failobj, [string \"...\"]:7)"},
  };
  lua_pushinteger(lua->GetLuaState(), 42);  // something of the caller's on the stack
  for (const Row& row : rows) {
    errors.clear();
    // The argument reaches fail, whose error text must arrive literally as %s%n.
    CallResult<int> result = lua->TryCallLuaFunction<int>(row.name, std::string("%s%n"));
    EXPECT_FALSE(result.succeeded) << row.name;
    // A failed call yields the default int, 0.
    EXPECT_EQ(result.value, 0);
    ASSERT_EQ(errors.size(), 1u) << row.name;
    EXPECT_NE(errors[0].find(row.text), std::string::npos) << row.name << ": " << errors[0];
    // Only the caller's 42 is left on the stack.
    EXPECT_EQ(Top(), 1) << row.name;
  }
  EXPECT_EQ(lua_tointeger(lua->GetLuaState(), 1), 42);
}

// A hook that native code calls while scripts run (a hint generator started by a script) has a
// traceback of those scripts after its error: an error without a place of its own still names it.
TEST_F(CallTest, FailuresUnderScriptsNameTheHookBeforeTheTraceback) {
  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"notfunction", "attempt to call a number value (calling notfunction)\nstack traceback:"},
      {"fail", "%s%n (calling fail, [string \"...\"]:6)\nstack traceback:"},
      {"raising.f", "index raised (calling raising.f)\nstack traceback:"},
  };
  lua_State* L = lua->GetLuaState();
  // A C closure with the host as its upvalue, so that TryCallLuaFunction runs while a script is
  // already on the stack.
  lua_pushlightuserdata(L, lua.get());
  lua_pushcclosure(
      L,
      [](lua_State* state) -> int {
        auto* host = static_cast<CLua*>(lua_touserdata(state, lua_upvalueindex(1)));
        host->TryCallLuaFunction<int>(lua_tostring(state, 1), std::string("%s%n"));
        return 0;
      },
      1);
  lua_setglobal(L, "callhook");
  // placed raises an error with a position of its own, so no calling note is added to it.
  ASSERT_TRUE(lua->Run("function placed() local none = nil; return none.x end"));
  for (const Row& row : rows) {
    errors.clear();
    ASSERT_TRUE(lua->Run(std::string("callhook('") + row.name + "')"));
    ASSERT_EQ(errors.size(), 1u) << row.name;
    EXPECT_NE(errors[0].find(row.text), std::string::npos) << row.name << ": " << errors[0];
  }
  errors.clear();
  ASSERT_TRUE(lua->Run("callhook('placed')"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("attempt to index local 'none' (a nil value)\nstack traceback:"), std::string::npos)
      << errors[0];
  EXPECT_EQ(errors[0].find("(calling"), std::string::npos) << errors[0];
}

TEST_F(CallTest, ResultsConvertOrGiveTheDefault) {
  // Worked conversions: 0.5 gives false and 2 gives true, true gives 1, -2.7 truncates to -2, and
  // 12 becomes "12".
  EXPECT_FALSE(lua->CallLuaFunction<bool>("half"));
  EXPECT_TRUE(lua->CallLuaFunction<bool>("echo", 2));
  EXPECT_EQ(lua->CallLuaFunction<int>("echo", true), 1);
  EXPECT_EQ(lua->CallLuaFunction<int>("echo", -2.7), -2);
  EXPECT_EQ(lua->CallLuaFunction<std::string>("echo", 12), "12");
  EXPECT_EQ(lua->CallLuaFunction<std::string>("t.inner.f", "text"), "text");
  // Registering std::string as a class lets a script return a boxed string, which converts back to
  // std::string as well.
  lua->RegisterClass(&(new corvane::impl::CustomClass<std::string>("string"))->Constructor<const char*>());
  ASSERT_TRUE(lua->Run("function object() return string('held') end"));
  EXPECT_EQ(lua->CallLuaFunction<std::string>("object"), "held");
  // The UTF-8 bytes of é become the single wide character U+00E9.
  EXPECT_EQ(lua->CallLuaFunction<std::wstring>("echo", "w\xc3\xa9"), L"w\u00e9");
  Point p = lua->CallLuaFunction<Point>("point");
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  EXPECT_TRUE(errors.empty());

  CallResult<bool> answer = lua->TryCallLuaFunction<bool>("echo", false);
  EXPECT_TRUE(answer.succeeded);
  EXPECT_FALSE(answer.value);
  // A string is not taken as a bool; the Try form reports the failure instead.
  CallResult<bool> text = lua->TryCallLuaFunction<bool>("echo", "x");
  EXPECT_FALSE(text.succeeded);
  // The report names the function, where it is defined, what it gave and what was wanted.
  EXPECT_EQ(errors.back(),
            "CallLuaFunction: return value can't be converted to desired type. echo ([string \"...\"]:3) returned "
            "string, not bool.");
  // Asking for a Point and getting a number is reported in the same form, naming where t.inner.f
  // is defined.
  lua->TryCallLuaFunction<Point>("t.inner.f", 3);
  EXPECT_EQ(errors.back(),
            "CallLuaFunction: return value can't be converted to desired type. t.inner.f ([string \"...\"]:2) "
            "returned number, not Point.");
  EXPECT_EQ(Top(), 0);
}

TEST_F(CallTest, ArgumentsArePushedByKind) {
  Point point(3, 4);
  const Point* constPoint = &point;
  Unregistered unregistered;
  // Bools are pushed as boolean, ints and doubles as number, and chars, wide chars and each kind
  // of string as string.
  EXPECT_EQ(lua->CallLuaFunction<std::string>("types", true, 1, 2.5, 'c', L'\u00e9', "n", L"w", std::wstring(L"s")),
            "boolean,number,number,string,string,string,string,string");
  // Pointers, const pointers and values of a registered class all become userdata, while a null
  // pointer becomes nil.
  EXPECT_EQ(lua->CallLuaFunction<std::string>("types", &point, constPoint, point, static_cast<Point*>(nullptr)),
            "userdata,userdata,userdata,nil");
  // Wide text is pushed as UTF-8.
  EXPECT_EQ(lua->CallLuaFunction<std::string>("echo", L'\u00e9'), "\xc3\xa9");
  EXPECT_EQ(lua->CallLuaFunction<std::string>("echo", L"\u00e9t\u00e9"), "\xc3\xa9t\xc3\xa9");
  // An object of a class that is not registered is reported and passed as nil.
  EXPECT_EQ(lua->CallLuaFunction<std::string>("types", &unregistered, 1), "nil,number");
  EXPECT_NE(errors.back().find("CreateCustomLuaVariable<ByPtr> can't find GenericClass for"), std::string::npos);
  ASSERT_TRUE(lua->Run("function setx(p, v) p.x = v end function isconst(p) return __get_typeex(p) end"));
  // A pointer argument lets the script write into the caller's object.
  lua->CallLuaFunction("setx", &point, 7);
  EXPECT_EQ(point.x, 7);
  // A const pointer arrives marked const, and a value argument arrives as an object the script
  // owns.
  EXPECT_EQ(lua->CallLuaFunction<std::string>("isconst", constPoint), "Point const");
  EXPECT_EQ(lua->CallLuaFunction<std::string>("isconst", point), "Point owned");
  // All ten arguments arrive.
  EXPECT_EQ(lua->CallLuaFunction<int>("count", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 10);
  EXPECT_EQ(Top(), 0);
}

}  // namespace
}  // namespace tarn::lua
