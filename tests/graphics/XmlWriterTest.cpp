/*
 * Checks the text formats used for attribute values, escaping of wide and narrow strings into
 * UTF-8 XML, and the chunked XML writer with its elements. The file tests save into a directory
 * named after the process and compare the exact bytes. They cover elements that are closed by
 * hand, out of order or not at all, chunk growth on large documents, a round trip through the
 * settings reader, and failed saves that must leave an existing file unchanged.
 */
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/Settings.h"
#include "graphics/Color.h"
#include "misc/NumberFormat.h"
#include "platform/Text.h"

namespace tarn::misc {
namespace {
namespace fs = std::filesystem;
using graphics::Color;

// Whole values print without a fraction and all others with three decimals, so 0.0004 prints
// "0.000". Colours print as one signed 32-bit ARGB number. Color(0, 0, 0) gives -16777216, which
// means the three-value form sets alpha to 255. Color(0, 1, 2, 3) gives 0x00010203 = 66051, and
// alpha 128 sets the sign bit, giving INT_MIN.
TEST(NumberFormat, Patterns) {
  const std::pair<std::string, std::string> cases[] = {
      {FormatFloat(2.0f), "2"},
      {FormatFloat(-1.25f), "-1.250"},
      {FormatFloat(0.0004f), "0.000"},  // has a fraction, even if it rounds away
      {FormatFloat(-0.0f), "-0"},
      {FormatFloat(1e9f), "1000000000"},
      {FormatInt(INT_MIN), "-2147483648"},
      {FormatBool(true) + FormatBool(false), "truefalse"},
      {FormatFloatVector({1.5f, 2.0f}), "1.500 2"},
      {FormatIntVector({-3, 4}), "-3 4"},
      {FormatFloatRect({0.5f, 1.0f, 2.0f, 3.25f}), "0.500 1 2 3.250"},
      {FormatInsets(1, 2, 3, 4.5f), "1 2 3 4.500"},
      {FormatPoly4(Poly4FromRect({0, 0, 10, 0.5f})), "0 0 10 0 10 0.500 0 0.500"},
      {FormatColor(Color(0, 0, 0)), "-16777216"},
      {FormatColor(Color(0, 1, 2, 3)), "66051"},
      {FormatColor(Color(128, 0, 0, 0)), "-2147483648"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
  EXPECT_EQ(FloatPrecision(3.0f), 0);
  EXPECT_EQ(FloatPrecision(3.1f), 3);
  // Huge values never overflow a buffer: six fields of 39 digits.
  const std::string poly = FormatPoly4(Poly4FromPoints({-3e38f, 3e38f}, {3e38f, 3e38f}, {3e38f, -3e38f}, {0, 0}));
  // Six of the eight fields are 3e38, printed as whole 39-digit numbers. Two of them carry a minus
  // sign, the last point is "0 0", and seven blanks separate the eight fields.
  EXPECT_EQ(poly.size(), 6 * 39 + 2 + 2 + 7u);  // digits, two signs, "0 0", blanks
  EXPECT_EQ(FormatFloat(std::nanf("")), "nan");
}

// Line feed, tab and other bytes below 0x20 become hex character references so that attribute
// values keep them, while 0x7F passes through unchanged. Characters beyond U+FFFF come out as four
// UTF-8 bytes. In the narrow version the high byte becomes three output bytes while < is still
// escaped.
TEST(XmlEscape, EscapesMarkupAndControlBytes) {
  EXPECT_EQ(XmlEscape(L"a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(XmlEscape(L"1\n2\t\x1F\x7F"), "1&#x0A;2&#x09;&#x1F;\x7F");
  EXPECT_EQ(XmlEscape(L"\u00e9\u20ac\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(XmlEscapeAnsi("x\xFF<"), "x\xEF\xBF\xBD&lt;");
}

// The directory name carries the process id, so separate test processes do not share files.
// TearDown removes the directory with everything in it.
class XmlWriterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = fs::temp_directory_path() / ("tarn_xmlwriter_" + std::to_string(getpid()));
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }
  std::wstring Path(const char* name) const { return platform::Utf8ToWide((m_Dir / name).string()); }
  static std::string Read(const std::wstring& path) {
    std::ifstream in(platform::WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t FileCount() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_Dir), {})); }
  fs::path m_Dir;
};

// The flag passed to the constructor adds the XML declaration. Every line ends in CR LF. A
// wide-string attribute is escaped, but the narrow "raw" one is written as given. An element with
// no children closes as " />", and one with children gets " >" and a closing tag. A writer with
// nothing in it still saves the declaration line.
TEST_F(XmlWriterFileTest, GoldenBytes) {
  CXmlWriter writer(true);
  {
    CXmlElement quest(writer, "quest");
    quest.Attr("id", 1);
    {
      CXmlElement level(quest, "level");
      level.Attr("id", 3);
      level.Flush();  // and the destructor closes nothing more
    }
    CXmlElement scene(quest, "scene");
    scene.Attr("name", std::wstring(L"a<b\n"));
    scene.Attr("raw", "x&y");
    scene.Attr("pos", 1.5f);
    scene.Attr("on", true);
    scene.WriteAttribute("p", Vector<float>(1.0f, 0.25f));
    scene.WriteAttribute("c", Color(0, 0, 0));
  }
  ASSERT_TRUE(writer.SaveToFile(Path("golden.xml")));
  EXPECT_EQ(Read(Path("golden.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<quest id=\"1\" >\r\n"
            "<level id=\"3\" />\r\n"
            "<scene name=\"a&lt;b&#x0A;\" raw=\"x&y\" pos=\"1.500\" on=\"true\" p=\"1 0.250\" c=\"-16777216\" />\r\n"
            "</quest>\r\n");

  CXmlWriter headerOnly(true);
  ASSERT_TRUE(headerOnly.SaveToFile(Path("header.xml")));
  EXPECT_EQ(Read(Path("header.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

// A script closes its elements by hand and may forget one: the element is closed when its next
// sibling opens or its parent closes, so that no element after it is lost to the reader.
TEST_F(XmlWriterFileTest, AChildLeftOpenIsClosedByItsNextSiblingOrItsParent) {
  // first is still open when second opens, so it is written as an empty element. The resets then
  // run in an order that does not match the nesting, yet the output nests correctly and holds no
  // repeated closing tags. No declaration is written because the writer was built with false.
  CXmlWriter writer(false);
  auto root = std::make_unique<CXmlElement>(writer, "save");
  auto first = std::make_unique<CXmlElement>(*root, "item");
  first->Attr("id", 1);
  auto second = std::make_unique<CXmlElement>(*root, "item");
  second->Attr("id", 2);
  auto inner = std::make_unique<CXmlElement>(*second, "part");
  root->Flush();
  first.reset();
  inner.reset();
  second.reset();
  root.reset();
  ASSERT_TRUE(writer.SaveToFile(Path("open.xml")));
  EXPECT_EQ(Read(Path("open.xml")),
            "<save >\r\n"
            "<item id=\"1\" />\r\n"
            "<item id=\"2\" >\r\n"
            "<part />\r\n"
            "</item>\r\n"
            "</save>\r\n");
}

// The same at the top of the document: a second top-level element is not opened inside the
// tag of the first, and a save made while elements are open reads back whole.
TEST_F(XmlWriterFileTest, ATopElementLeftOpenIsClosedByTheNextOneAndSavedClosed) {
  CXmlWriter writer(false);
  auto options = std::make_unique<CXmlElement>(writer, "options");
  options->Attr("volume", 80);
  auto records = std::make_unique<CXmlElement>(writer, "records");
  auto record = std::make_unique<CXmlElement>(*records, "record");
  record->Attr("score", 5);
  // This save is made while records and record are still open. Record is saved as " />" here but
  // later takes a child, so the closing text written for a save is not kept in the writer.
  ASSERT_TRUE(writer.SaveToFile(Path("open.xml")));
  EXPECT_EQ(Read(Path("open.xml")),
            "<options volume=\"80\" />\r\n"
            "<records >\r\n"
            "<record score=\"5\" />\r\n"
            "</records>\r\n");

  auto part = std::make_unique<CXmlElement>(*record, "part");
  part.reset();
  record.reset();
  records.reset();
  options.reset();
  ASSERT_TRUE(writer.SaveToFile(Path("closed.xml")));
  EXPECT_EQ(Read(Path("closed.xml")),
            "<options volume=\"80\" />\r\n"
            "<records >\r\n"
            "<record score=\"5\" >\r\n"
            "<part />\r\n"
            "</record>\r\n"
            "</records>\r\n");
}

// Each line holds eight bytes, so the loop fills the first chunk exactly. Write("tail", 2) writes
// only "ta". GetSize counts each line feed as one byte, while the saved file holds CR LF, so the
// expected bytes use "\r\n".
TEST_F(XmlWriterFileTest, ChunksGrowWithTheDocumentAndAreWrittenInOrder) {
  CXmlWriter writer(false);
  const std::string line = "0123456\n";  // 8 bytes: a chunk holds a whole number of them
  for (std::size_t i = 0; i < CXmlWriter::kFirstChunkSize / line.size(); ++i) writer.Write(line.c_str());
  EXPECT_EQ(writer.GetChunkCount(), 1u) << "exactly one full chunk, no empty one behind it";
  writer.Write("tail", 2);
  writer.Write(std::string(2 * CXmlWriter::kChunkSize, 'z'));
  // 4 + 8 + ... + 256 KiB, then one more of 256 KiB for the rest of the 512 KiB.
  EXPECT_EQ(writer.GetChunkCount(), 8u);
  EXPECT_EQ(writer.GetSize(), CXmlWriter::kFirstChunkSize + 2 + 2 * CXmlWriter::kChunkSize);
  ASSERT_TRUE(writer.SaveToFile(Path("big.xml")));
  std::string expected;
  for (std::size_t i = 0; i < CXmlWriter::kFirstChunkSize / line.size(); ++i) expected += "0123456\r\n";
  expected += "ta" + std::string(2 * CXmlWriter::kChunkSize, 'z');
  EXPECT_EQ(Read(Path("big.xml")), expected);
}

// The text mixes control characters, markup characters and non-ASCII characters up to a four-byte
// one, and all of them must read back unchanged. Color(200, 10, 20, 30) is 0xC80A141E, stored as
// the signed value -938863586.
TEST_F(XmlWriterFileTest, RoundTripThroughTheSettingsReader) {
  const std::wstring text = L"ctl\x01\x1F\t\n<>&\"' \u00e9\u20ac\U0001F600 end";
  CXmlWriter writer(true);
  {
    CXmlElement root(writer, "root");
    CXmlElement item(root, "item");
    item.Attr("text", text);
    item.WriteAttribute("c", Color(200, 10, 20, 30));
    item.WriteAttribute("p", Vector<float>(-2.5f, 7.0f));
    item.Attr("f", 0.125f);
  }
  ASSERT_TRUE(writer.SaveToFile(Path("round.xml")));
  core::CSettings tree;
  ASSERT_TRUE(tree.LoadXml(Path("round.xml")));
  const core::CSettingsGroup& item = tree.GetChild(L"root").GetChild(L"item");
  EXPECT_EQ(item.GetValue(L"text"), text);
  EXPECT_EQ(graphics::GetColor(item, L"c"), Color(200, 10, 20, 30));
  EXPECT_EQ(item.GetValue(L"c"), L"-938863586");
  EXPECT_EQ(item.GetFloatVector(L"p"), Vector<float>(-2.5f, 7.0f));
  EXPECT_EQ(item.GetFloat(L"f"), 0.125f);
}

// The environment variable makes the log reach stderr, where the test captures it. The save into a
// missing directory fails without creating that directory.
TEST_F(XmlWriterFileTest, FailedSavesKeepTheOldFile) {
  setenv("TARN_LOG_STDERR", "1", 1);
  CXmlWriter writer(true);
  writer.Write(std::string(100000, 'x'));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(writer.SaveToFile(Path("missing") + L"\\file.xml"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[misc 20] Cannot open file to save (\""), std::string::npos);
  EXPECT_FALSE(fs::exists(m_Dir / "missing"));

  // A file size limit makes a write fail part way, as a full disk would.
  std::ofstream(m_Dir / "save.xml") << "precious";
  // With SIGXFSZ ignored, a write past the 4096-byte limit returns an error instead of ending the
  // process. 100000 bytes therefore fail part way. The old limit is restored before the checks, so
  // a failed check cannot leave the limit in place. Only save.xml may remain, still holding its
  // old content.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  testing::internal::CaptureStderr();
  const bool saved = writer.SaveToFile(Path("save.xml"));
  const std::string log = testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(saved);
  EXPECT_NE(log.find("[misc 20] Cannot write file to save"), std::string::npos) << log;
  EXPECT_EQ(Read(Path("save.xml")), "precious");
  EXPECT_EQ(FileCount(), 1u) << "no temporary file left behind";
}

}  // namespace
}  // namespace tarn::misc
