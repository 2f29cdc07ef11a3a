/*
 * Tests CRecordTable, the ten-place score list kept in records.xml. The fixture builds a table
 * from a parsed Constants group whose records_window default player name is empty, and points the
 * table at a temporary saves folder. Tests fill the table through AddRecord, which returns the
 * 1-based place a score took, or -1. They check the default rows after Clear, where equal scores
 * and a game's repeated entries go, the golden file and its round trip, files with too few, too
 * many or unsorted records, and that an unreadable file is set aside only once.
 */
#include "game/RecordTable.h"

#include <gtest/gtest.h>

#include "Fixture.h"
#include "game/Profile.h"
#include "misc/StringTable.h"
#include "platform/Text.h"
#include "support/CollectedLog.h"

namespace game {
namespace {

// Each test starts from a fresh saves folder and a table built from m_Constants.
class RecordTableTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    // Even with def_player_name empty, cleared rows are named Player, as the first test shows.
    m_Constants = test::ParseSettings("<Constants><records_window def_player_name=\"\"/></Constants>");
    m_Table = MakeTable();
  }
  std::unique_ptr<CRecordTable> MakeTable() const {
    // m_Constants is declared before m_Table, so the table is destroyed first, while the group it
    // was given still exists.
    auto table = std::make_unique<CRecordTable>(&m_Constants->GetChild(L"Constants"));
    table->SetSavesFolder(Saves());
    return table;
  }
  // Records are matched by game GUID, so every profile here shares the GUID guid and differs only
  // in its name and game.
  static CProfile Game(const wchar_t* name, const wchar_t* game) {
    CProfile profile(name, L"guid");
    profile.SetGameGUID(game);
    return profile;
  }
  std::vector<int> Scores() const {
    std::vector<int> scores;
    for (const RecordInfo& record : m_Table->GetRecordList()) scores.push_back(record.Score);
    return scores;
  }
  // Ten records of games g100 ... g10 with scores 100 down to 10.
  void FillTens() {
    // Each score beats a default 0 and pushes one default row out, so after ten adds only these
    // scores remain.
    m_Table->Clear();
    for (int score = 10; score <= 100; score += 10) {
      m_Table->AddRecord(Game(L"p", (L"g" + std::to_wstring(score)).c_str()), score);
    }
  }

  std::unique_ptr<tarn::core::CSettings> m_Constants;
  std::unique_ptr<CRecordTable> m_Table;
};

TEST_F(RecordTableTest, ClearedTableAndDefaultName) {
  m_Table->Clear();
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);
  EXPECT_EQ(m_Table->GetRecordList()[9].Name, L"Player");
  EXPECT_EQ(m_Table->GetLastRecordPos(), -1);
  EXPECT_EQ(m_Table->AddRecord(Game(L"a", L"g"), 0), -1) << "nothing scores less than 0";
  // Score 1 beats every default 0 and takes place 1; the last default drops out, so the list stays
  // at ten.
  EXPECT_EQ(m_Table->AddRecord(Game(L"a", L"g"), 1), 1);
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);
  int walked = 0;
  // The iterator from GetRecords walks all ten rows.
  for (auto it = m_Table->GetRecords(); !it.IsEnd(); it.Next()) ++walked;
  EXPECT_EQ(walked, 10);

  m_Table->Clear();
  EXPECT_EQ(m_Table->AddRecord(Game(L"b", L""), 0), 1) << "an empty game GUID matches a default record";
  EXPECT_EQ(m_Table->GetRecordList()[0].Name, L"b");

  // An empty settings group gives an empty default name.
  EXPECT_EQ(CRecordTable(&tarn::core::CSettingsGroup::GetEmptyGroup()).GetDefaultPlayerName(), L"");
  auto named = test::ParseSettings("<Constants><records_window def_player_name=\"Zoe $$1\"/></Constants>");
  // A doubled $ in the setting comes out as a single $.
  EXPECT_EQ(CRecordTable(&named->GetChild(L"Constants")).GetDefaultPlayerName(), L"Zoe $1");
}

// A default name naming a string the strings file lacks is logged with the key that names it.
TEST_F(RecordTableTest, AMissingStringOfTheDefaultNameNamesItsKey) {
  const std::string strings = m_Dir / "strings.xml";
  std::ofstream(strings, std::ios::binary) << test::kDeclaration << "<strings><string id=\"1\">one</string></strings>";
  tarn::misc::CStringTable::Instance().SetFileName(tarn::platform::Utf8ToWide(strings));
  tarn::test::CollectedLog collected;
  auto named = test::ParseSettings("<Constants><records_window def_player_name=\"$1 $77\"/></Constants>");
  // $1 is looked up in the strings file and becomes one; $77 has no string and becomes empty,
  // which leaves the trailing space.
  EXPECT_EQ(CRecordTable(&named->GetChild(L"Constants")).GetDefaultPlayerName(), L"one ");
  EXPECT_NE(collected.Text().find("properties/constants.xml: records_window def_player_name: \"$77\" names no string"),
            std::string::npos)
      << collected.Text();
}

TEST_F(RecordTableTest, InsertionOrderAndLimit) {
  FillTens();
  EXPECT_EQ(Scores(), (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
  // 55 falls between 60 and 50 and takes place 6; 10 drops off the end.
  EXPECT_EQ(m_Table->AddRecord(Game(L"n", L"new"), 55), 6);
  EXPECT_EQ(Scores(), (std::vector<int>{100, 90, 80, 70, 60, 55, 50, 40, 30, 20}));
  // 20 ties the last score and would sort after it, past place ten, so it is refused and the last
  // position stays 6.
  EXPECT_EQ(m_Table->AddRecord(Game(L"n", L"other"), 20), -1);
  EXPECT_EQ(m_Table->GetLastRecordPos(), 6);

  struct Case {
    std::vector<int> before;
    int score;
    int position;
  } cases[] = {{{100, 50, 50, 20}, 50, 4}, {{100, 50, 50, 20}, 101, 1}, {{100, 50, 50, 20}, 20, 5}, {{100, 50, 50, 20}, 0, -1}};
  for (const Case& c : cases) {
    m_Table->Clear();
    int n = 0;
    for (int score : c.before) m_Table->AddRecord(Game(L"p", (L"x" + std::to_wstring(n++)).c_str()), score);
    EXPECT_EQ(m_Table->AddRecord(Game(L"q", L"q"), c.score), c.position) << c.score;
  }
}

TEST_F(RecordTableTest, AGameImprovesItsOwnRecord) {
  FillTens();
  EXPECT_EQ(m_Table->AddRecord(Game(L"old", L"mine"), 80), 4) << "after the equal score";
  // A higher score from the same game moves that game's single record to place 1 and gives it the
  // new name, instead of adding a second row.
  EXPECT_EQ(m_Table->AddRecord(Game(L"renamed", L"mine"), 120), 1);
  EXPECT_EQ(m_Table->GetRecordList()[0].Name, L"renamed");
  int mine = 0;
  for (const RecordInfo& record : m_Table->GetRecordList()) mine += record.GameGUID == L"mine";
  EXPECT_EQ(mine, 1);
  // A lower score than the game's record enters a second record when it beats one.
  EXPECT_EQ(m_Table->AddRecord(Game(L"x", L"mine"), 75), 5);
  // 75 sorts after the remaining 80 and takes place 5.
  EXPECT_EQ(m_Table->GetRecordList()[4].GameGUID, L"mine");
}

TEST_F(RecordTableTest, GoldenFileAndRoundTrip) {
  m_Table->Clear();
  // The name and game GUID carry &, quotes and angle brackets, to check that they are escaped in
  // the file and restored on load.
  m_Table->AddRecord(Game(L"A&\"b\"", L"g<1>"), 7);
  m_Table->Save();
  std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<Records last_record_num=\"1\" >\r\n"
      "<record name=\"A&amp;&quot;b&quot;\" score=\"7\" game_guid=\"g&lt;1&gt;\" />\r\n";
  // The nine remaining cleared rows are written with the name Player, score 0 and an empty game
  // GUID.
  for (int i = 0; i < 9; ++i) expected += "<record name=\"Player\" score=\"0\" game_guid=\"\" />\r\n";
  expected += "</Records>\r\n";
  EXPECT_EQ(Read("records.xml"), expected);

  auto loaded = MakeTable();
  loaded->Load();
  // last_record_num is read back as the last position.
  EXPECT_EQ(loaded->GetLastRecordPos(), 1);
  ASSERT_EQ(loaded->GetRecordList().size(), 10u);
  EXPECT_EQ(loaded->GetRecordList()[0].Name, L"A&\"b\"");
  EXPECT_EQ(loaded->GetRecordList()[0].GameGUID, L"g<1>");
}

TEST_F(RecordTableTest, ShortLongAndUnsortedFiles) {
  auto file = [this](const std::string& records) {
    Write("records.xml", std::string(test::kDeclaration) + "<Records last_record_num=\"3\">" + records + "</Records>");
    m_Table->Load();
  };
  // The note child is skipped, and a record without a name still loads; the three records are kept
  // as read, with no padding.
  file("<record name=\"a\" score=\"30\"/><note/><record score=\"20\"/><record name=\"c\" score=\"10\"/>");
  EXPECT_EQ(Scores(), (std::vector<int>{30, 20, 10}));
  EXPECT_EQ(m_Table->GetLastRecordPos(), 3);
  EXPECT_EQ(m_Table->AddRecord(Game(L"n", L"n"), 5), -1);
  EXPECT_EQ(m_Table->AddRecord(Game(L"n", L"n"), 15), 3);
  // Once a record is added, the list is padded back to ten rows with zero scores.
  EXPECT_EQ(Scores(), (std::vector<int>{30, 20, 15, 10, 0, 0, 0, 0, 0, 0}));

  std::string twelve;
  for (int score = 120; score >= 10; score -= 10) twelve += "<record score=\"" + std::to_string(score) + "\"/>";
  file(twelve);
  // A file with twelve records keeps all twelve on load.
  EXPECT_EQ(m_Table->GetRecordList().size(), 12u);
  EXPECT_EQ(m_Table->AddRecord(Game(L"n", L"n"), 15), -1) << "a place beyond the tenth is no place";
  // A refused score leaves the last position read from the file.
  EXPECT_EQ(m_Table->GetLastRecordPos(), 3);
  EXPECT_EQ(m_Table->AddRecord(Game(L"n", L"n"), 115), 2);
  // Adding a record cuts the list back to ten.
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);

  file("<record score=\"10\" game_guid=\"u\"/><record score=\"50\"/><record score=\"99999999999\"/>");
  EXPECT_EQ(Scores(), (std::vector<int>{10, 50, 2147483647})) << "file order, neither sorted nor cut";
  EXPECT_EQ(m_Table->AddRecord(Game(L"u", L"u"), 60), 2) << "updating a game's record sorts the list";
  // Game u's record rose from 10 to 60 and the list was sorted, with the clamped 2147483647 first.
  EXPECT_EQ(Scores(), (std::vector<int>{2147483647, 60, 50}));
}

TEST_F(RecordTableTest, MissingEmptyAndCorruptFiles) {
  // With no file, Load leaves the ten cleared rows.
  m_Table->Load();
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);
  Write("records.xml", std::string(test::kDeclaration) + "<Records last_record_num=\"4\"/>");
  m_Table->Load();
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);
  // An empty Records element gives no last position, whatever last_record_num says.
  EXPECT_EQ(m_Table->GetLastRecordPos(), -1);
  // Children that are no records leave the table as cleared as no children do, so that
  // saving it and loading it again gives the same table.
  Write("records.xml", std::string(test::kDeclaration) + "<Records last_record_num=\"1\"><rec/></Records>");
  m_Table->Load();
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);
  EXPECT_EQ(m_Table->GetLastRecordPos(), -1);

  Write("records.xml", "\x01\x02 not xml");
  // Bytes that are no XML load as a cleared table.
  m_Table->Load();
  EXPECT_EQ(m_Table->GetRecordList().size(), 10u);
  m_Table->Save();
  // The first save sets the unreadable file aside before writing.
  EXPECT_EQ(Read("records.xml.bad"), "\x01\x02 not xml");
  m_Table->Save();
  EXPECT_EQ(Files(), (std::vector<std::string>{"records.xml", "records.xml.bad"})) << "set aside only once";
}

}  // namespace
}  // namespace game
