// The root of the engine's script API: tables, scopes, constants and error texts.
#include "Fixture.h"
#include "log/LogClient.h"
#include "log/SubSystemLogClient.h"

namespace tarn::bindings::test {
namespace {

TEST_F(ScriptTest, EveryEngineTableExistsAfterOneRegistration) {
  // One registration in the fixture must create every engine table and the global text functions,
  // and the test expects the names tminigames, game and qe to stay unset.
  EXPECT_TRUE(Run(R"(
    for _, t in ipairs({tarn.core, tarn.graphics, tarn.misc, tarn.lua, tarn.sound, std}) do
      assert(type(t) == 'table')
    end
    assert(type(FormatString) == 'function' and type(T_) == 'function' and type(_T) == 'function')
    assert(tminigames == nil and game == nil and qe == nil)
    assert(type(tarn.lua.CLua.GetLua) == 'function')
  )")) << LastError();
}

TEST_F(ScriptTest, ClassConstantsAreNumbersOfTheirClassTables) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"tarn.core.CLogClient.Trace", "0"},          {"tarn.core.CLogClient.Error", "30"},
      {"tarn.core.CLogClient.Fatal", "50"},         {"tarn.core.CApplication.DebugHeavy", "3"},
      {"tarn.graphics.CImage.FlagIntDest", "2"},    {"tarn.graphics.CParticleSystem.IsStopEmit", "32768"},
      {"tarn.graphics.CParticleSystem.IsContinuous", "2048"},
      {"tarn.graphics.CSurface.PF_X8R8G8B8", "4"},  {"tarn.graphics.CRenderer.BlendAdditive", "1"},
      {"tarn.graphics.CRenderer.TextWordBreak", "8"}, {"std.string.npos", "4294967295"},
      {"std.wstring.npos", "4294967295"},
  };
  // The expression is added to the failure message so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ScriptTest, EveryGetLogIsTheScriptChannel) {
  for (const char* call : {"tarn.core.GetLog()", "tarn.graphics.GetLog()", "tarn.lua.GetLog()"}) {
    // ObjectOf gives the native object behind the value, so all three tables must return the same
    // log object.
    EXPECT_EQ(ObjectOf(call), &lua::GetLog()) << call;
  }
  // Wide text is accepted, and the result is checked to be a boolean.
  EXPECT_EQ(Eval("type(tarn.core.GetLog().LogString(tarn.core.CLogClient.Info, _T('wide')))"), "boolean");
}

// LogString answers for the line it was given: a critical line always reaches standard error,
// a trace line only when the log takes lines of its level.
TEST_F(ScriptTest, LogStringSaysWhetherThatLineWentOut) {
  EXPECT_EQ(Eval("tarn.core.GetLog().LogString(tarn.core.CLogClient.Critical, 'shown whatever the mirror')"), "true");
  // No collector runs here: a trace line goes to a log service or to a mirror that takes level 0.
  const bool traceGoesOut = core::GetLogClient().IsEnabled() || core::GetLogClient().IsMirrored(core::Trace);
  EXPECT_EQ(Eval("tarn.core.GetLog().LogString(tarn.core.CLogClient.Trace, 'trace')"), traceGoesOut ? "true" : "false");
}

TEST_F(ScriptTest, AWrongCallNamesTheCandidatesAndGoesOn) {
  // Arguments of the wrong types match no overload; the chunk fails and the error names the
  // function.
  EXPECT_FALSE(Run("tarn.misc.BitwiseAnd('a', {})"));
  EXPECT_NE(LastError().find("BitwiseAnd"), std::string::npos) << LastError();
  // Color with two arguments is expected to match none of its constructors.
  EXPECT_FALSE(Run("tarn.graphics.Color(1, 2)"));
  EXPECT_NE(LastError().find("Color"), std::string::npos) << LastError();
  // After both failures the same host must still evaluate calls.
  EXPECT_EQ(Eval("tarn.misc.BitwiseOr(6, 3)"), "7") << "the host stays usable";
}

TEST_F(ScriptTest, UnknownNamesOfAnObjectAreReportedAsNilAndClassConstantsShowThroughIt) {
  // Reading an unknown member fails the chunk with the exact message below, and the global it was
  // assigned to stays nil.
  EXPECT_FALSE(Run("missing = tarn.graphics.CImage('none').NoSuchMember"));
  EXPECT_EQ(LastError(), "MetaOperatorIndex: error - unknown symbol NoSuchMember.");
  EXPECT_EQ(Eval("missing"), "nil");
  // A class constant is also read through an instance, not only through the class table.
  EXPECT_EQ(Eval("tarn.graphics.CImage('none').FlagBoxImage"), "1");
}

}  // namespace
}  // namespace tarn::bindings::test

namespace tarn::bindings::test {
namespace {

TEST_F(ScriptTest, EachHostNeedsItsOwnRegistration) {
  // A host made from C++ starts with no engine API, as the first assert shows, until BindEngineApi
  // is called on it.
  lua::CLua level(L"bindings_level", false);
  EXPECT_TRUE(level.Run("assert(tarn == nil)"));
  BindEngineApi(level);
  // The default alpha of a color made from three values is expected to be 255.
  EXPECT_TRUE(level.Run("assert(tarn.graphics.Color(1, 2, 3).Alpha == 255)"));
  EXPECT_EQ(Eval("tarn.misc.BitwiseOr(1, 2)"), "3") << "the first host is untouched";
}

TEST_F(ScriptTest, ASecondRegistrationChangesNothing) {
  // Registering again on the fixture's host must leave functions, classes and constants working as
  // before.
  BindEngineApi(*host);
  EXPECT_EQ(Eval("tarn.misc.BitwiseOr(1, 2)"), "3");
  EXPECT_EQ(Eval("tarn.misc.FloatVector(1, 2).Y"), "2");
  EXPECT_EQ(Eval("tarn.core.CLogClient.Error"), "30");
}

}  // namespace
}  // namespace tarn::bindings::test
