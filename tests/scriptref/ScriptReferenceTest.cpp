// The reference of the script API (docs/script-api.md) against what the game's Lua hosts
// publish: every published name has its line, every line names something published, and the
// committed file is what the generator makes today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptReference.h"
#include "bindings/EngineApi.h"
#include "corvane/Corvane.h"
#include "lua/Lua.h"

namespace game {
namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::path(TARN_TEST_DATA).parent_path().parent_path().parent_path(); }

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// The first line where the two texts differ, for a message that shows where to look.
std::string FirstDifference(const std::string& committed, const std::string& made) {
  std::istringstream a(committed), b(made);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
    if (!moreA && !moreB) return "none";
    if (!moreA || !moreB || x != y) {
      return "line " + std::to_string(line) + ":\n  committed: " + (moreA ? x : "(end)") +
             "\n  made:      " + (moreB ? y : "(end)");
    }
  }
}

class ScriptReference : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_Reference = new scriptref::Reference(scriptref::DescribeGameHosts()); }
  static void TearDownTestSuite() { delete s_Reference; }
  static scriptref::Reference* s_Reference;
};
scriptref::Reference* ScriptReference::s_Reference = nullptr;

TEST_F(ScriptReference, EveryPublishedNameHasItsLineAndEveryLineNamesWhatIsPublished) {
  EXPECT_TRUE(s_Reference->problems.empty()) << Lines(s_Reference->problems);
}

TEST_F(ScriptReference, TheCommittedReferenceIsWhatTheGeneratorMakes) {
  std::ifstream in(SourceRoot() / "docs" / "script-api.md", std::ios::binary);
  ASSERT_TRUE(in) << "docs/script-api.md is missing; make it with: " << scriptref::kRemakeCommand;
  const std::string committed{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(committed == s_Reference->text)
      << "docs/script-api.md is not what the hosts publish today; remake it with: " << scriptref::kRemakeCommand
      << "\nfirst difference at " << FirstDifference(committed, s_Reference->text);
}

// What an author needs to call a method without probing: its Lua argument and result types,
// the overloads, the hosts, and its line.
TEST_F(ScriptReference, SignaturesAreInTheTermsScriptsUse) {
  const std::string& text = s_Reference->text;
  for (const char* expected : {
           "- `GetSelectedLine() → number [const]` — ",
           "  - `GetWidget(string, boolean) → tarn.gui.CWidgetPtrT`",
           "  - `GetWidget(string) → const tarn.gui.CWidgetPtrT [const]`",
           "- `FindObjectById(string, boolean, boolean) → qe.CBaseSceneObject? [const]` — (id, search groups, ",
           "  - `tarn.misc.FloatVector(number, number)`",
           "  - `tarn.misc.FloatVector + tarn.misc.IntVector → tarn.misc.FloatVector`",
           "- `GetText() → std.wstring [const]` — ",
           "- `g_MainLua` = tarn.lua.CLua — ",
           "- `AnimationTypeOn\\241e` = 0, `AnimationTypeLoop` = 1, `AnimationTypePingPong` = 2 — ",
           "- `game.CharToInt(character) → number` — ",
           "*(host \"main\" only)*",
           "*(level hosts only)*",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

// A name a host publishes without a line, and a line for a name no host publishes, are both
// reported, and what has its line is not.
TEST(ScriptReferenceCheck, ReportsANameWithoutALineAndALineWithoutAName) {
  static const corvane::Doc kDocs[] = {
      {"", "a table of a test"},
      {"Documented", "has its line"},
      {"Missing", "describes nothing"},
  };
  tarn::lua::CLua host(L"", false);
  tarn::bindings::BindEngineApi(host);
  auto* table = corvane::MakeNamespace("extra");
  table->Document(corvane::Docs(kDocs));
  table->AddFunction(corvane::MakeFunction("Documented", +[](int) { return 1; }));
  table->AddFunction(corvane::MakeFunction("Undocumented", +[]() {}));
  host.RegisterNamespace(table);

  const scriptref::Reference reference = scriptref::Describe({{&host, "only here"}});
  const std::string problems = Lines(reference.problems);
  EXPECT_NE(problems.find("no line of the reference for function extra.Undocumented\n"), std::string::npos)
      << problems;
  EXPECT_NE(problems.find("a line of the reference for \"extra.Missing\", which no host publishes\n"),
            std::string::npos)
      << problems;
  EXPECT_EQ(problems.find("extra.Documented"), std::string::npos) << problems;
  EXPECT_NE(reference.text.find("- `extra.Documented(number) → number` — has its line"), std::string::npos);
}

}  // namespace
}  // namespace game
