#include "misc/StringTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "misc/LocalString.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "support/CollectedLog.h"

namespace tarn::misc {
namespace fs = std::filesystem;

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Old = fs::current_path();
    m_Dir = fs::temp_directory_path() / ("tarn_strings_" + std::to_string(getpid()));
    fs::create_directories(m_Dir / "properties");
    fs::current_path(m_Dir);
  }
  void TearDown() override {
    fs::current_path(m_Old);
    fs::remove_all(m_Dir);
  }
  // Writes properties/strings.xml with the given entries; the size changes with the
  // text, so the watcher sees every rewrite.
  static void WriteStrings(const std::string& entries) {
    std::ofstream("properties/strings.xml", std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<strings>\r\n" << entries << "</strings>\r\n";
  }

  fs::path m_Old, m_Dir;
};

TEST_F(StringTableTest, LoadsEntriesExactlyAsWritten) {
  WriteStrings(
      "<string id=\"1\">  two  words\r\nnext line </string>\r\n"
      "<string id=\"2\">Gr\xC3\xBC\xC3\x9F" "e &amp; &lt;x&gt;</string>\r\n"
      "<string id=\"3\">first</string><string id=\" 3\">second</string>\r\n"
      "<string id=\"4\"></string><string id=\"4\"><b/>tail</string>\r\n"
      "<string>no id</string><other id=\"5\">other</other>\r\n"
      "<string id=\"12abc\">twelve</string><string id=\"-6\">minus</string>\r\n"
      "<string id=\"99999999999\">big</string>\r\n");
  CStringTable table;
  ASSERT_TRUE(table.Load(L"Properties\\Strings.xml"));
  EXPECT_EQ(table.GetString(1), L"  two  words\nnext line ");
  EXPECT_EQ(table.GetString(2), L"Gr\u00FC\u00DFe & <x>");
  EXPECT_EQ(table.GetString(3), L"second");
  EXPECT_EQ(table.GetString(4), L"String \"$4\" has not found!");
  EXPECT_EQ(table.GetString(5), L"String \"$5\" has not found!");
  EXPECT_EQ(table.GetString(12), L"twelve");
  EXPECT_EQ(table.GetString(-6), L"minus");
  EXPECT_EQ(table.GetString(999999999), L"big");
}

// Text written in the file that the table does not take is named in the log with its line.
TEST_F(StringTableTest, TextTheTableCannotTakeIsLogged) {
  WriteStrings(
      "<string id=\"1\">Hello <b>bold</b> world</string>\r\n"
      "<string id=\"2\"><!-- a note -->Text</string>\r\n"
      "<string>no id</string>\r\n"
      "<string id=\"3\">plain</string><string id=\"4\"></string>\r\n");
  CStringTable table;
  test::CollectedLog collected;
  ASSERT_TRUE(table.Load(L"properties\\strings.xml"));
  EXPECT_EQ(table.GetString(1), L"Hello ");
  EXPECT_EQ(table.GetString(3), L"plain");
  const std::string& log = collected.Text();
  for (const char* line :
       {"[misc 20] properties/strings.xml: line 3: <string id=\"1\"> holds markup or a comment: only the text before "
        "it is used",
        "[misc 20] properties/strings.xml: line 4: <string id=\"2\"> begins with markup or a comment, not its text: "
        "it is left out",
        "[misc 20] properties/strings.xml: line 5: <string> has no id: it is left out"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("id=\"3\""), std::string::npos) << log;
  EXPECT_EQ(log.find("id=\"4\""), std::string::npos) << "an empty entry is no mistake\n" << log;
}

// A strings file needs no declaration: its text is UTF-8 either way, and a character
// reference gives its character.
TEST_F(StringTableTest, CharacterReferencesGiveTheirCharacterWithOrWithoutADeclaration) {
  const std::string entries = "<string id=\"1\">Caf&#233; &#x20AC;5 \xC3\xA9</string>";
  for (const std::string& declaration : {std::string(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")}) {
    SCOPED_TRACE(declaration.empty() ? "without a declaration" : "with a declaration");
    std::ofstream("refs.xml", std::ios::binary | std::ios::trunc) << declaration << "<strings>" << entries << "</strings>";
    CStringTable table;
    ASSERT_TRUE(table.Load(L"refs.xml"));
    EXPECT_EQ(table.GetString(1), L"Caf\u00E9 \u20AC5 \u00E9");
  }
}

// A file saved in another code page loads: each byte that is no UTF-8 reads as U+FFFD, and
// the log names the line of the first, so that the author learns why a letter is missing.
TEST_F(StringTableTest, BytesThatAreNoUtf8ReadAsReplacementCharacters) {
  WriteStrings("<string id=\"0\">fine \xC3\xA9</string>\r\n"
               "<string id=\"1\">Caf\xE9</string><string id=\"2\">na\xEFve \xC3\xA9</string>");
  CStringTable table;
  test::CollectedLog collected;
  ASSERT_TRUE(table.Load(L"properties/strings.xml"));
  EXPECT_EQ(table.GetString(1), L"Caf\uFFFD");
  EXPECT_EQ(table.GetString(2), L"na\uFFFDve \u00E9");
  EXPECT_NE(collected.Text().find("[misc 20] properties/strings.xml: line 4: a byte here is no UTF-8"), std::string::npos)
      << collected.Text();
  EXPECT_EQ(collected.Text().find("line 3"), std::string::npos) << collected.Text();
  WriteStrings("<string id=\"1\">Caf\xC3\xA9 \xEF\xBF\xBD</string>");
  collected.Clear();
  ASSERT_TRUE(table.Load(L"properties/strings.xml"));
  EXPECT_EQ(table.GetString(1), L"Caf\u00E9 \uFFFD");
  EXPECT_EQ(collected.Text().find("UTF-8"), std::string::npos) << collected.Text();
}

TEST_F(StringTableTest, ABadFileKeepsTheTable) {
  WriteStrings("<string id=\"1\">kept</string>");
  CStringTable table;
  ASSERT_TRUE(table.Load(L"properties/strings.xml"));
  std::ofstream("broken.xml") << "<strings><string id=\"1\">lost</strings>";
  std::ofstream("empty.xml") << "<?xml version=\"1.0\"?>";
  fs::create_directory("folder.xml");
  for (const wchar_t* path : {L"broken.xml", L"empty.xml", L"missing.xml", L"folder.xml"}) {
    EXPECT_FALSE(table.Load(path)) << path;
    EXPECT_EQ(table.GetString(1), L"kept") << path;
  }
}

// The XML library reads no element past a document type with declarations of its own.
TEST_F(StringTableTest, AFileWithoutARootElementSaysSo) {
  std::ofstream("doctype.xml") << "<!DOCTYPE strings [ <!ENTITY a \"b\"> ]>\n<strings><string id=\"1\">x</string></strings>";
  CStringTable table;
  test::CollectedLog collected;
  EXPECT_FALSE(table.Load(L"doctype.xml"));
  EXPECT_NE(collected.Text().find("[misc 30] Cannot parse strings file \"doctype.xml\": no root element"), std::string::npos)
      << collected.Text();
}

// A file cut inside a UTF-8 sequence is refused without reading past its end, whatever the
// length of the sequence its last byte begins.
TEST_F(StringTableTest, AFileEndingInALeadByteIsRefused) {
  WriteStrings("<string id=\"1\">kept</string>");
  CStringTable table;
  ASSERT_TRUE(table.Load(L"properties/strings.xml"));
  std::ifstream kept(fs::path(TARN_TEST_DATA) / "strings-ending-in-lead-byte.xml", std::ios::binary);
  const std::string found{std::istreambuf_iterator<char>(kept), {}};
  ASSERT_FALSE(found.empty());
  for (const std::string& bytes : {found, std::string("<strings>\xC3"), std::string("<s>\xF0"),
                                   std::string("<strings><string id=\"2\">\xF4")}) {
    std::ofstream("cut.xml", std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(table.Load(L"cut.xml"));
    EXPECT_EQ(table.GetString(1), L"kept");
  }
}

TEST_F(StringTableTest, ReferencesAreReplacedInOnePass) {
  WriteStrings(
      "<string id=\"0\">Zero</string><string id=\"5\">Hello</string>"
      "<string id=\"2147483647\">Max</string>");
  CStringTable table;
  ASSERT_TRUE(table.Load(L"properties/strings.xml"));
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"$5!", L"Hello!"},
      {L"$5$5", L"HelloHello"},
      {L"$$5", L"$5"},
      {L"$$$5", L"$Hello"},
      {L"$55", L""},
      {L"end$", L"endZero"},
      {L"$x", L"Zerox"},
      {L"", L""},
      {L"$2147483647", L"Max"},
      {L"$21474836470", L"Max0"},      // the digit that would overflow ends the id
      {L"$99999999999 ", L"99 "},       // id 999999999 is missing
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(table.FormatByStringsID(text), expected) << text;
}

TEST_F(StringTableTest, AReferenceTheFileLacksIsLoggedOnce) {
  WriteStrings("<string id=\"1\">one</string>");
  CStringTable table;
  test::CollectedLog collected;
  EXPECT_EQ(table.FormatByStringsID(L"$7"), L"");
  EXPECT_EQ(collected.Text(), "") << "no file set yet: nothing to report";
  table.SetFileName(L"properties\\strings.xml");
  EXPECT_EQ(table.FormatByStringsID(L"$1 $7 $7 $$7"), L"one   $7");
  EXPECT_EQ(table.FormatByStringsID(L"$7"), L"");
  const std::string& log = collected.Text();
  const std::string line = "[misc 20] \"$7\" names no string of \"properties/strings.xml\": it shows nothing";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("\"$1\""), std::string::npos) << log;
}

// Switching to a language file that is not there, or cannot be read, keeps the texts of the file
// read before: the log says so, and a reference the table lacks names that file, not the one
// that was asked for.
TEST_F(StringTableTest, ASwitchToAFileThatCannotBeReadNamesTheFileWhoseTextsStay) {
  WriteStrings("<string id=\"1\">one</string>");
  std::ofstream("properties/broken.xml") << "<strings><string id=\"1\">lost</strings>";
  CStringTable table;
  table.SetFileName(L"properties/strings.xml");
  test::CollectedLog collected;
  const std::pair<const wchar_t*, std::string> cases[] = {{L"properties/strings_xx.xml", "7"},
                                                           {L"properties/broken.xml", "8"}};
  for (const auto& [path, id] : cases) {
    collected.Clear();
    table.SetFileName(path);
    EXPECT_EQ(table.FormatByStringsID(L"$1$" + platform::Utf8ToWide(id)), L"one") << path;
    const std::string& log = collected.Text();
    const std::string name = platform::WideToUtf8(path);
    EXPECT_NE(log.find("[misc 20] The strings file \"" + name +
                       "\" was not read: the texts stay those of \"properties/strings.xml\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"$" + id + "\" names no string of \"properties/strings.xml\""), std::string::npos) << log;
    EXPECT_EQ(log.find("names no string of \"" + name), std::string::npos) << log;
  }
  // A game without a strings file of its own says so only as information.
  CStringTable empty;
  collected.Clear();
  empty.SetFileName(L"properties/none.xml");
  EXPECT_EQ(collected.Text().find("[misc 20]"), std::string::npos) << collected.Text();

  // A text shown keeps its text; its missing entry was said when it was made, with what made it,
  // and is not said again without it.
  CStringTable& shared = CStringTable::Instance();
  shared.SetFileName(L"properties/strings.xml");
  std::optional<CLocalString> shown;
  {
    const CStringTable::CReferenceScope where(L"window \"menu\"");
    shown.emplace(L"$1$9");
  }
  collected.Clear();
  shared.SetFileName(L"properties/strings_xx.xml");
  EXPECT_STREQ(shown->c_str(), L"one");
  EXPECT_EQ(collected.Text().find("] \"$9\""), std::string::npos) << collected.Text();
}

TEST_F(StringTableTest, LocalStringsFollowReloads) {
  WriteStrings("<string id=\"1\">old</string>");
  CStringTable& table = CStringTable::Instance();
  table.SetFileName(L"properties\\strings.xml");
  CLocalString text(L"[$1]");
  CLocalString copy(text);
  CLocalString later;
  later = L"$1";
  EXPECT_STREQ(text.c_str(), L"[old]");
  EXPECT_FALSE(text.IsReResolved());
  EXPECT_TRUE(later == L"$1");
  EXPECT_TRUE(copy == text);

  WriteStrings("<string id=\"1\">brand new</string>");
  table.SetFileName(L"properties\\strings.xml");
  for (const CLocalString* s : {&text, &copy}) {
    EXPECT_STREQ(s->c_str(), L"[brand new]");
    EXPECT_TRUE(s->IsReResolved());
  }
  EXPECT_EQ(later.GetResolved(), L"brand new");
  EXPECT_EQ(text.GetSource(), L"[$1]");
}

TEST_F(StringTableTest, CheckChangesReloadsAChangedFileAfterThePollInterval) {
  WriteStrings("<string id=\"1\">old</string>");
  platform::CManualClock clock;
  CStringTable table(clock);
  table.SetFileName(L"properties/strings.xml");
  WriteStrings("<string id=\"1\">newer</string>");
  table.CheckChanges();
  EXPECT_EQ(table.GetString(1), L"old");
  clock.Advance(10001.0);
  table.CheckChanges();
  EXPECT_EQ(table.GetString(1), L"newer");

  // A broken rewrite is seen but keeps the entries.
  std::ofstream("properties/strings.xml", std::ios::trunc) << "<strings><string id=\"1\">";
  table.CheckChanges();
  EXPECT_EQ(table.GetString(1), L"newer");
}

}  // namespace tarn::misc
