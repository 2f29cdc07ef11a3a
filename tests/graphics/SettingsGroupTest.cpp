/*
 * Tests a tree of settings groups. It covers lookups by id, name and attribute, sibling walks,
 * removal, and deep copies. It also covers typed and space-separated reads of string values, and
 * loading XML files from disk into the tree. SettingsGroupTest builds one small tree that the
 * first tests share. SettingsFileTest runs each test in a fresh per-process temporary directory
 * with a Props folder, so relative paths resolve there. The typed reads show that absent values
 * keep defaults or leave targets untouched, while malformed text throws boost::bad_lexical_cast.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/lexical_cast.hpp>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Settings.h"
#include "core/SettingsGroup.h"
#include "graphics/Color.h"
#include "support/CollectedLog.h"

namespace tarn::core {
namespace {

// Creates a detached group with the given id, ready for AddChild.
SettingsGroupPtrT Group(const wchar_t* id) { return std::make_shared<CSettingsGroup>(id); }

// Resources[image (named img){id=a,id=second} image{id=b} font[hidden (named deep)] (empty id) after]
class SettingsGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto resources = Group(L"Resources");
    // The raw pointer stays valid because m_Root holds the shared pointer for the whole test.
    m_Resources = resources.get();
    m_Root.AddChild(resources);
    m_Image = Group(L"image");
    m_Image->AddValue(L"id", L"a");
    m_Image->AddValue(L"id", L"second");
    resources->AddChild(m_Image, L"img");
    auto image2 = Group(L"image");
    image2->AddValue(L"id", L"b");
    resources->AddChild(image2);
    m_Font = Group(L"font");
    resources->AddChild(m_Font);
    resources->AddChild(Group(L""));
    resources->AddChild(Group(L"after"));
    auto hidden = Group(L"hidden");
    m_Font->AddChild(hidden, L"deep");  // named, but reachable only through an unnamed child
  }
  CSettings m_Root;
  CSettingsGroup* m_Resources = nullptr;
  SettingsGroupPtrT m_Image, m_Font;
};

TEST_F(SettingsGroupTest, Lookups) {
  // Missing children resolve to the shared empty group, so a chain of misses ends in an empty
  // value instead of a null.
  EXPECT_EQ(m_Root.GetChild(L"nothing").GetChild(L"more").GetValue(L"x"), L"");
  EXPECT_EQ(&m_Root.GetChild(L"nothing"), &CSettingsGroup::GetEmptyGroup());
  // Without the recursive flag only direct children are searched, and image sits one level below
  // the root.
  EXPECT_EQ(m_Root.GetChildRef(L"image"), nullptr);
  EXPECT_EQ(m_Root.GetChildRef(L"image", true), m_Image.get());
  EXPECT_EQ(m_Root.GetChildRef(L"hidden", true)->GetId(), L"hidden");
  EXPECT_EQ(m_Resources->EnumChildren(L""), 5u);
  EXPECT_EQ(m_Resources->EnumChildren(L"image"), 2u);
  EXPECT_EQ(m_Resources->GetNamedChildRef(L"img"), m_Image.get());
  EXPECT_EQ(m_Root.GetNamedChildRef(L"img", true), nullptr) << "Resources itself has no name";
  EXPECT_EQ(m_Resources->GetNamedChildRef(L"deep", true), nullptr) << "font is not named";
  EXPECT_EQ(m_Resources->GetChildByAttribute(L"image", L"id", L"b").GetValue(L"id"), L"b");
  // The image holding "second" is skipped, because matching uses only the first id value, "a".
  EXPECT_EQ(m_Resources->GetChildByAttributeRef(L"image", L"id", L"second"), nullptr) << "only the first value counts";
  EXPECT_EQ(m_Root.GetChildByAttributeRef(L"image", L"id", L"a", true), m_Image.get());
}

TEST_F(SettingsGroupTest, ValuesAndSiblings) {
  EXPECT_EQ(m_Image->GetValue(L"id"), L"a");
  EXPECT_EQ(m_Image->EnumAttributes(), 2u);
  // Attributes are indexed from 0, so index 1 is the second "id" value and index 2 is past the
  // end.
  EXPECT_EQ(m_Image->GetAttribute(1), L"id");
  EXPECT_EQ(m_Image->GetAttribute(2), L"");
  // Value names must match in full, so "i" does not find "id".
  EXPECT_FALSE(m_Image->IsValue(L"i"));

  std::wstring order;
  for (const CSettingsGroup* g = m_Resources->GetFirstChildRef(); g; g = g->GetNextSiblingRef())
    order += g->GetId() + L",";
  EXPECT_EQ(order, L"image,image,font,,");  // a group without id has no next sibling
  // Font's next sibling is the group without id, which has no next sibling, so a second step lands
  // on the empty group.
  EXPECT_EQ(&m_Font->GetNextSibling().GetNextSibling(), &CSettingsGroup::GetEmptyGroup());
}

TEST_F(SettingsGroupTest, RemoveChildByIdentity) {
  CSettingsGroup lookalike(L"image");
  // Removal compares addresses, not ids, so a separate group called image removes nothing.
  m_Resources->RemoveChild(lookalike);
  EXPECT_EQ(m_Resources->EnumChildren(L"image"), 2u);
  m_Resources->RemoveChild(*m_Image);
  // Removing the child clears its parent, drops its name "img", and links the remaining children
  // so the walk still reaches font.
  EXPECT_EQ(m_Image->GetParent(), nullptr);
  EXPECT_EQ(m_Resources->GetNamedChildRef(L"img"), nullptr);
  EXPECT_EQ(m_Resources->GetFirstChild().GetValue(L"id"), L"b");
  EXPECT_EQ(m_Resources->GetFirstChild().GetNextSiblingRef(), m_Font.get()) << "siblings after a removal";
}

TEST_F(SettingsGroupTest, CopyToReplacesValuesAndAppendsChildren) {
  CSettingsGroup target(L"target");
  target.AddValue(L"old", L"1");
  target.AddChild(Group(L"mine"));
  m_Resources->CopyTo(target);
  EXPECT_EQ(target.GetId(), L"Resources");
  EXPECT_FALSE(target.IsValue(L"old"));
  // One existing child plus five copied ones gives 6. The target's own child stays first, and
  // existing values are dropped, not merged.
  EXPECT_EQ(target.EnumChildren(), 6u);
  EXPECT_EQ(target.GetFirstChild().GetId(), L"mine");
  const CSettingsGroup* copy = target.GetNamedChildRef(L"img");
  ASSERT_NE(copy, nullptr);
  // Children are copied deeply, so the named copy is a new group and keeps its values, names and
  // grandchildren.
  EXPECT_NE(copy, m_Image.get());
  EXPECT_EQ(copy->EnumAttributes(), 2u);
  EXPECT_EQ(target.GetChild(L"font").GetNamedChild(L"deep").GetId(), L"hidden");

  m_Resources->CopyTo(*m_Resources);  // copying into itself terminates
  // Only the five children present before the copy are copied again, which gives 10.
  EXPECT_EQ(m_Resources->EnumChildren(), 10u);
}

TEST(SettingsGroupValues, TypedReads) {
  CSettingsGroup g;
  for (auto [name, text] : {std::pair{L"empty", L""},
                            {L"twelve", L"12"},
                            {L"neg", L"-7"},
                            {L"bad", L"12px"},
                            {L"True", L"True"},
                            {L"true", L"true"},
                            {L"f", L"2.5"},
                            {L"nan", L"nan"},
                            {L"inf", L"-infinity"},
                            {L"e", L"\u00e9"}}) {
    g.AddValue(name, text);
  }
  EXPECT_EQ(g.GetInt(L"empty"), 0);
  EXPECT_EQ(g.GetInt(L"missing"), 0);
  EXPECT_EQ(g.GetInt(L"twelve"), 12);
  EXPECT_EQ(g.GetUnsigned(L"twelve"), 12u);
  // Text with trailing characters is rejected as a whole rather than read as 12.
  EXPECT_THROW(g.GetInt(L"bad"), boost::bad_lexical_cast);
  EXPECT_THROW(g.GetFloat(L"bad"), boost::bad_lexical_cast);
  // Text that parses to NaN or infinity is rejected as well.
  EXPECT_THROW(g.GetFloat(L"nan"), boost::bad_lexical_cast);
  EXPECT_THROW(g.GetFloat(L"inf"), boost::bad_lexical_cast);
  // The error names the value and its text, for the log line or script error that shows it.
  try {
    g.GetUnsigned(L"bad");
    ADD_FAILURE() << "no error";
  } catch (const boost::bad_lexical_cast& error) {
    EXPECT_STREQ(error.what(), "bad=\"12px\" is not a number");
  }
  EXPECT_FLOAT_EQ(g.GetFloat(L"f"), 2.5f);
  // Only the lowercase text "true" reads as true.
  EXPECT_FALSE(g.GetBool(L"True"));
  EXPECT_TRUE(g.GetBool(L"true"));
  EXPECT_TRUE(g.GetValue<bool>(L"true"));
  EXPECT_FALSE(g.GetValue<bool>(L"missing"));
  // The wide character U+00E9 is returned as its two UTF-8 bytes.
  EXPECT_EQ(g.GetNarrowString(L"e"), "\xC3\xA9");

  int i = 5;
  unsigned u = 5;
  float f = 5;
  bool b = false;
  std::wstring s = L"keep";
  std::string n = "keep";
  g.ReadInt(L"missing", i);
  g.ReadInt(L"missing", u);
  g.ReadFloat(L"missing", f);
  g.ReadBool(L"missing", b);
  g.ReadString(L"missing", s);
  g.GetValueIfExists(L"missing", n);
  // Every Read call and GetValueIfExists leaves its target alone when the value is missing.
  EXPECT_EQ(std::tie(i, u, f, b, s, n),
            std::make_tuple(5, 5u, 5.0f, false, std::wstring(L"keep"), std::string("keep")));
  g.ReadInt(L"neg", i);
  g.ReadFloat(L"f", f);
  g.GetValue(L"true", b);
  g.ReadString(L"empty", s);
  g.GetValueIfExists(L"twelve", n);
  // A value that is present but empty still overwrites the string with nothing.
  EXPECT_EQ(std::tie(i, f, b, s, n), std::make_tuple(-7, 2.5f, true, std::wstring(), std::string("12")));
}

TEST(SettingsGroupValues, ScannedReads) {
  CSettingsGroup g;
  g.AddValue(L"two", L"3 4");
  g.AddValue(L"rect", L" -1 0x10 010 +7 99");
  g.AddValue(L"huge", L"99999999999 -99999999999");
  g.AddValue(L"half", L"1.5 x");
  g.AddValue(L"vec", L"-2.25\t1e2");
  g.AddValue(L"black", L"-16777216");
  g.AddValue(L"hash", L"#128 1 2");
  using misc::Rect;
  using misc::Vector;
  const auto rect = [](const Rect<int>& r) { return std::make_tuple(r.X, r.Y, r.Width, r.Height); };
  // Fields that are not given are read as 0.
  EXPECT_EQ(rect(g.GetIntRect(L"two")), std::make_tuple(3, 4, 0, 0));
  // The leading space is skipped, 0x10 reads as hex 16, 010 as octal 8, and +7 as 7. The fifth
  // number is ignored.
  EXPECT_EQ(rect(g.GetIntRect(L"rect")), std::make_tuple(-1, 16, 8, 7));
  EXPECT_EQ(rect(g.GetIntRect(L"missing")), std::make_tuple(0, 0, 0, 0));
  // Numbers beyond the range of int are clamped to its limits rather than wrapped.
  EXPECT_EQ(g.GetIntVector(L"huge"), (Vector<int>(INT_MAX, INT_MIN)));
  // Scanning stops at the first field that is not a number, and the rest stay 0.
  EXPECT_EQ(g.GetFloatVector(L"half"), (Vector<float>(1.5f, 0.0f)));
  EXPECT_EQ(g.GetFloatVector(L"vec"), (Vector<float>(-2.25f, 100.0f)));
  Vector<float> keep(9, 9);
  g.ReadFloatVector(L"missing", keep);
  EXPECT_EQ(keep, (Vector<float>(9, 9)));
  // As a 32-bit value, -16777216 is 0xFF000000: a full top byte with the rest zero.
  EXPECT_EQ(graphics::GetColor(g, L"black"), graphics::Color(255, 0, 0, 0));
  EXPECT_EQ(graphics::GetColor(g, L"hash"), graphics::Color(128, 1, 2, 255));
  EXPECT_EQ(graphics::GetColor(g, L"missing"), graphics::Color(0, 0, 0, 0));
  graphics::Color color(1, 2, 3);
  graphics::ReadColor(g, L"missing", color);
  EXPECT_EQ(color, graphics::Color(1, 2, 3));
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Old = std::filesystem::current_path();
    // The directory name includes the process id, so parallel test processes do not share files.
    m_Dir = std::filesystem::temp_directory_path() / ("tarn_settings_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_Dir / "Props");
    std::filesystem::current_path(m_Dir);
  }
  void TearDown() override {
    // The old working directory is restored before the temporary one is removed.
    std::filesystem::current_path(m_Old);
    std::filesystem::remove_all(m_Dir);
  }
  // The unnamed stream is flushed and closed at the end of the statement, before any read.
  static void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  std::filesystem::path m_Old, m_Dir;
};

TEST_F(SettingsFileTest, LoadXmlAppendsTopLevelGroups) {
  WriteFile("Props/Game.xml", "<?xml version=\"1.0\"?><settings debug=\"2\"/><other/>");
  CSettings tree;
  tree.AddChild(Group(L"first"));
  // The path differs from the written file in case and separator, yet it still loads. Its two
  // top-level elements are appended after "first", which gives 3.
  EXPECT_TRUE(tree.LoadXml(L"props\\game.xml"));
  EXPECT_EQ(tree.EnumChildren(), 3u);
  EXPECT_EQ(tree.GetChild(L"settings").GetInt(L"debug"), 2);
}

TEST_F(SettingsFileTest, FailedLoadsLogAndKeepWhatWasRead) {
  test::CollectedLog collected;
  WriteFile("Props/empty.xml", "");
  WriteFile("Props/broken.xml", "<?xml version=\"1.0\"?><a><b x=\"1");
  CSettings tree;
  // A file that is not there is no error (many are optional); one that cannot be read is. The
  // log shows paths with slashes, however the code wrote them.
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"Props\\missing.xml", "[core 10] CSettings::LoadXml: there is no file Props/missing.xml"},
      {L"Nowhere\\missing.xml", "[core 10] CSettings::LoadXml: there is no file Nowhere/missing.xml"},
      {L"Props\\empty.xml",
       "[core 30] CSettings::LoadXml failed on file Props/empty.xml: it is empty or cannot be read"},
      {L"Props\\broken.xml",
       "[core 30] CSettings::LoadXml failed on file Props/broken.xml: line 1: an attribute of this element has a "
       "value that is not closed"},
      {L"Props", "[core 30] CSettings::LoadXml failed on file Props"}};
  for (const auto& [path, line] : cases) {
    collected.Clear();
    EXPECT_FALSE(tree.LoadXml(path)) << path;
    const std::string& log = collected.Text();
    EXPECT_NE(log.find("[core 0] CSettings::LoadXml loading "), std::string::npos) << log;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // Index 6 is the first digit of the level, just after "[core ". A level-30 line must appear
    // exactly when the expected line is a level-30 failure.
    EXPECT_EQ(log.find("[core 30]") != std::string::npos, line[6] == '3') << log;
  }
  // Only the broken file had groups to give: those read before its unclosed value stay.
  EXPECT_EQ(tree.EnumChildren(), 1u);
  // The broken file still left its element a, with the one b read before the unclosed value.
  EXPECT_EQ(tree.GetChild(L"a").EnumChildren(L"b"), 1u);
}

TEST_F(SettingsFileTest, LoadXmlFilesGathersMatchingFiles) {
  std::filesystem::create_directories("particles");
  WriteFile("particles/B.XML", "<?xml?><templates><t id=\"b\"/></templates>");
  WriteFile("particles/a.xml", "<?xml?><templates><t id=\"a\"/><t id=\"a2\"/></templates><skip><t/></skip>");
  WriteFile("particles/c.txt", "<?xml?><templates><t id=\"c\"/></templates>");
  std::vector<std::wstring> files;
  FindFiles(files, L"particles/*.xml");
  // Only .xml files match, regardless of case. Paths come back with backslashes.
  EXPECT_EQ(files, (std::vector<std::wstring>{L"particles\\B.XML", L"particles\\a.xml"}));
  CSettingsGroup root;
  // The first pattern matches no files, and the call still succeeds.
  EXPECT_TRUE(LoadXmlFiles(root, L"none\\*.xml", L"particles\\*.xml", L"Particles", L"templates", true));
  const CSettingsGroup& gathered = root.GetChild(L"Particles");
  // Only children of the templates elements are gathered: 1 from B.XML and 2 from a.xml. The t
  // inside skip is left out.
  EXPECT_EQ(gathered.EnumChildren(L"t"), 3u);
  EXPECT_EQ(gathered.GetFirstChild().GetValue(L"id"), L"b");
}

}  // namespace
}  // namespace tarn::core
