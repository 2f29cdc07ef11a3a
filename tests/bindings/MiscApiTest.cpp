// The table "misc" and the global text functions.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "misc/StringTable.h"
#include "support/LogCapture.h"

namespace tarn::bindings::test {
namespace {

// Each expression is evaluated and compared with the text of its result: arguments fill
// placeholders in order whatever their types, a width such as %5d pads 42 to three spaces and two
// digits, a wide argument prints as narrow text, and an argument with no placeholder is dropped.
TEST_F(ScriptTest, GlobalTextFunctions) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"FormatString('%s=%d', 'a', 5)", "a=5"},
      {"FormatString('%d-%s', 5, 'a')", "5-a"},
      {"FormatString('%d+%d', 2, 3)", "2+3"},
      {"FormatString('%s%s', 'a', 'b')", "ab"},
      {"FormatString('[%5d]', 42)", "[   42]"},
      {"FormatString('<%s>', _T('wide'))", "<wide>"},
      {"FormatString('no placeholder', 1)", "no placeholder"},
      {"T_(_T('h\xc3\xa9llo'))", "h\xc3\xa9llo"},
      {"T_('plain')", "plain"},
      {"_T(std.string('narrow'))", "narrow"},
      {"__get_typeex(_T('x'))", "std.wstring owned"},
      {"__get_typeex(T_(_T('x')))", "std.string owned"},
  };
  // The expression is added to the failure message so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// 6 is 110 and 3 is 011 in binary, so And gives 010 = 2, Or 111 = 7 and Xor 101 = 5; -1 has every
// bit set, so And with 255 keeps 255. StringCompare is expected to give true when the first string
// sorts at or before the second.
TEST_F(ScriptTest, BitwiseAndComparisonFunctions) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"tarn.misc.BitwiseAnd(6, 3)", "2"},       {"tarn.misc.BitwiseOr(6, 3)", "7"},
      {"tarn.misc.BitwiseXor(6, 3)", "5"},       {"tarn.misc.BitwiseAnd(-1, 255)", "255"},
      {"tarn.misc.StringCompare('a', 'a')", "true"}, {"tarn.misc.StringCompare('b', 'a')", "false"},
      {"tarn.misc.StringCompare('a', 'ab')", "true"}, {"tarn.misc.StringCompare('ab', 'a')", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// Traced: (1,2)+(3,4) = (4,6); minus (1,1) gives X 3; negated Y is -6; times 0.5 or divided by 2
// gives (2,3); ModSqr of (1,2) is 1+4 = 5; Dot with (3,4) is 3+8 = 11; translating (1,1) by (2,3)
// gives Y 4; 2.9 and -2.9 truncate toward zero to 2 and -2.
TEST_F(ScriptTest, VectorsRectsAndMatrices) {
  // The rect from (4,5) and (0,1) spans between the two points, so X 0, Y 1, width and height 4; x
  // = 4 is its right edge and is not contained. Its overlap with (2,2,10,10) runs x 2..4 and y
  // 2..5, giving (2,2,2,3); the union of (0,0,2,2) and (3,3,1,1) reaches (4,4). The matrix is
  // filled 2..18 row by row, so halving puts 9 at (2,2) and 2 at (0,1), doubling puts 16 at (1,0),
  // and inverting a scale by 4 leaves 0.25 at (1,1).
  EXPECT_TRUE(Run(R"(
    local m = tarn.misc
    local v = m.FloatVector(1, 2) + m.FloatVector(3, 4)
    assert(v.X == 4 and v.Y == 6)
    assert((v - m.IntVector(1, 1)).X == 3)
    assert((-v).Y == -6 and (v * 0.5).X == 2 and (v / 2).Y == 3)
    assert(v == m.FloatVector(4, 6) and m.FloatVector(1, 2).ModSqr() == 5)
    assert(m.FloatVector(1, 2).Dot(m.IntVector(3, 4)) == 11)
    local i = m.IntVector(m.FloatVector(2.9, -2.9))
    assert(i.X == 2 and i.Y == -2, 'float to int truncates')
    assert((m.IntVector(7, 9) / 0).X == 0, 'division by zero gives zero')
    v.X = 10
    assert(v.X == 10)
    assert((m.FloatVector(1, 1) * m.MatrixTranslation(2, 3)).Y == 4)

    local r = m.FloatRect(m.FloatVector(4, 5), m.FloatVector(0, 1))
    assert(r.X == 0 and r.Y == 1 and r.Width == 4 and r.Height == 4)
    assert(r.IsContains(1, 2) and not r.IsContains(4, 2))
    assert(r.GetIntersection(m.FloatRect(2, 2, 10, 10)) == m.FloatRect(2, 2, 2, 3))
    assert(m.IntRect(0, 0, 2, 2).GetUnion(m.IntRect(3, 3, 1, 1)) == m.IntRect(0, 0, 4, 4))

    local a = m.FloatMatrix(2, 4, 6, 8, 10, 12, 14, 16, 18)
    assert((a / 2).Elem(2, 2) == 9 and (a / 2).Elem(0, 1) == 2)
    assert((a * 2).Elem(1, 0) == 16)
    assert(a * m.MatrixIdentity() == a and -(-a) == a)
    assert(m.MatrixInvert(m.MatrixScale(2, 4)).Elem(1, 1) == 0.25)
  )")) << LastError();
}

// Lua compares two objects only when both metatables hold the same __eq, so the overloads
// between a FloatVector and an IntVector are reached only through one shared operator.
TEST_F(ScriptTest, EqualityBetweenAFloatAndAnIntVector) {
  struct Case {
    const char* expression;
    const char* value;
  };
  // Each mixed pair is compared in both orders, so each side of the shared operator is reached;
  // 3.5 against 3 checks that the float is not truncated before comparing.
  const Case cases[] = {
      {"tarn.misc.FloatVector(3, 4) == tarn.misc.IntVector(3, 4)", "true"},
      {"tarn.misc.IntVector(3, 4) == tarn.misc.FloatVector(3, 4)", "true"},
      {"tarn.misc.FloatVector(3.5, 4) == tarn.misc.IntVector(3, 4)", "false"},
      {"tarn.misc.IntVector(3, 4) == tarn.misc.FloatVector(3, 5)", "false"},
      // Objects of classes that no overload compares are unequal, with no error.
      {"tarn.misc.FloatVector(0, 0) == tarn.misc.FloatRect(0, 0, 0, 0)", "false"},
      {"tarn.graphics.Color(1, 2, 3) == tarn.misc.FloatVector(1, 2)", "false"},
  };
  // The expression is added to the failure message so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ScriptTest, PolygonsAndLocations) {
  // square turns a rect with origin (x,y) and the given side into a four-corner polygon. After
  // corner 2 is moved to X 5, Scale(2,3) gives X 10 there and Y 3 at corner 3, so the bounds are
  // (0,0,10,3). The location's contour spans -2..2 around its position 5 after scaling, so (6,6)
  // lies inside and (8,8) outside. The lines (0,0)-(2,2) and (0,2)-(2,0) cross at (1,1), which is
  // written into out.
  EXPECT_TRUE(Run(R"(
    local m = tarn.misc
    local function square(x, y, size) return m.Poly4FromRect(m.FloatRect(x, y, size, size)) end
    assert(square(0, 0, 10).IsIntersects(square(2, 2, 2)), 'inside')
    assert(square(2, 2, 2).IsIntersects(square(0, 0, 10)), 'around')
    assert(square(0, 0, 4).IsIntersects(square(2, 2, 4)), 'crossing')
    assert(not square(0, 0, 2).IsIntersects(square(5, 5, 2)), 'apart')

    local p = m.Poly4FromPoints(m.FloatVector(0, 0), m.FloatVector(1, 0), m.FloatVector(1, 1), m.FloatVector(0, 1))
    assert(p.Point(2).X == 1 and p.Point(3).Y == 1)
    p.Point(2).X = 5
    assert(p.Point(2).X == 5, 'corners change in place')
    p.Scale(2, 3)
    assert(p.Point(2).X == 10 and p.Point(3).Y == 3)
    assert(p.GetBoundingRect() == m.FloatRect(0, 0, 10, 3))
    assert((p + m.FloatVector(1, 1)).Point(0).X == 1)

    local location = m.Location(m.FloatVector(5, 5), square(-1, -1, 2), 0)
    location.Scale(2, 2)
    assert(location.Pos.X == 5 and location.Contour.Point(0).X == -2, 'only the contour scales')
    assert(location.IsContains(m.FloatVector(6, 6)) and not location.IsContains(m.FloatVector(8, 8)))

    local pair = m.GetAngle(m.FloatVector(1, 0), m.FloatVector(0, 0), m.FloatVector(0, 1))
    assert(__get_typeex(pair) == 'tarn.misc.BoolFloatPair owned' and type(pair.first) == 'boolean')
    local out = m.FloatVector(0, 0)
    assert(m.GetLinesIntersect(m.FloatVector(0, 0), m.FloatVector(2, 2), m.FloatVector(0, 2), m.FloatVector(2, 0), out))
    assert(out.X == 1 and out.Y == 1)
  )")) << LastError();
}

TEST_F(ScriptTest, PointOfAPolygonKeepsThePolygonAlive) {
  // Point(0) is taken from a polygon no variable holds; the test expects that reference to keep
  // the polygon from being collected, so the corner still reads the rect's origin (3,4).
  EXPECT_TRUE(Run(R"(
    corner = tarn.misc.Poly4FromRect(tarn.misc.FloatRect(3, 4, 1, 1)).Point(0)
    collectgarbage() collectgarbage()
    assert(corner.X == 3 and corner.Y == 4)
  )")) << LastError();
}

// Gives each test its own temporary folder and puts the working directory back afterwards, since
// the scripts call SetCurrentDirectory, which changes it for the whole process.
class MiscFilesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Process id and test name together keep the folders of concurrent runs and of separate tests
    // apart.
    folder = std::filesystem::temp_directory_path() /
             ("tarn_bindings_misc_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    // Saved before any script changes the directory so TearDown can restore it.
    start = std::filesystem::current_path();
  }
  void TearDown() override {
    // Restored before the folder is removed, so the process is not left inside a deleted directory
    // where later relative paths would fail.
    std::filesystem::current_path(start);
    std::filesystem::remove_all(folder);
    ScriptTest::TearDown();
  }
  // Reads the whole file in binary mode so line endings and zero bytes come back exactly as
  // written.
  std::string Read(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder;
  std::filesystem::path start;
};

TEST_F(MiscFilesTest, CurrentDirectoryAndFiles) {
  EXPECT_TRUE(Run("tarn.misc.SetCurrentDirectory('" + folder.string() + "')"));
  EXPECT_EQ(Eval("tarn.misc.GetCurrentDirectory()"), folder.string());
  // The third argument is a byte count and the fourth an append flag: 3 bytes of 'abcdef' give
  // 'abc', then 'xyz' is appended, giving 'abcxyz'.
  EXPECT_TRUE(Run(R"(
    local m = tarn.misc
    assert(m.WriteFile('bytes.txt', 'abcdef', 3, false))
    assert(m.WriteFile('bytes.txt', 'xyz', 100, true), 'a size beyond the text stops at its end')
    assert(m.WriteFile('text.txt', _T('line'), false, false))
    assert(m.CheckExistPath('text.txt') and not m.CheckExistPath('none.txt'))
    assert(tostring(m.AppendPath('a', 'b.txt')) ~= '')
    assert(m.ShDeleteFile('text.txt') and not m.CheckExistPath('text.txt'))
  )")) << LastError();
  EXPECT_EQ(Read("bytes.txt"), "abcxyz");
}

// Bytes are written as many as asked, zero bytes among them, up to the string's end.
TEST_F(MiscFilesTest, WriteFileWritesZeroBytes) {
  EXPECT_TRUE(Run("tarn.misc.SetCurrentDirectory('" + folder.string() + "')"));
  EXPECT_TRUE(Run(R"(
    local m = tarn.misc
    assert(m.WriteFile('zeros.bin', 'x\0y\0z', 4, false))
    assert(m.WriteFile('zeros.bin', '\0\1', 10, true))
    assert(m.WriteFile('none.bin', nil, 3, false))
  )")) << LastError();
  // 'x\0y\0z' cut to 4 bytes leaves x, 0, y, 0; '\0\1' appended with size 10 stops after its 2
  // bytes, so 6 bytes in all; a nil text makes an empty file.
  EXPECT_EQ(Read("zeros.bin"), std::string("x\0y\0\0\1", 6));
  EXPECT_EQ(Read("none.bin"), "");
}

// A plain string with the two flags is text, not bytes with a flag taken as their size.
TEST_F(MiscFilesTest, WriteFileTakesAPlainStringAsText) {
  EXPECT_TRUE(Run("tarn.misc.SetCurrentDirectory('" + folder.string() + "')"));
  EXPECT_TRUE(Run(R"(
    local m = tarn.misc
    assert(m.WriteFile('narrow.txt', 'a\nb', false, false))
    assert(m.WriteFile('narrow.txt', 'c', true, false))
    assert(m.WriteFile('wide.txt', 'hi', false, true))
    assert(m.WriteFile('wide.txt', '!', true, true))
    assert(m.WriteFile('bytes.txt', 'abc', 2, false))
  )")) << LastError();
  // With two boolean flags the first appends and the second selects wide output; narrow text turns
  // \n into \r\n before 'c' is appended. A numeric third argument is a byte count, so 2 keeps
  // 'ab'.
  EXPECT_EQ(Read("narrow.txt"), "a\r\nbc");
  EXPECT_EQ(Read("wide.txt"), std::string("\xFF\xFEh\0i\0!\0", 8));
  EXPECT_EQ(Read("bytes.txt"), "ab");
}

// A joined path opens with Lua's own io functions, and the engine's functions still take
// backslashes.
TEST_F(MiscFilesTest, AppendPathGivesThePathInTheSystemsForm) {
  EXPECT_TRUE(Run("tarn.misc.SetCurrentDirectory('" + folder.string() + "')"));
  // Writing to 'scripts\\x.lua' is expected to create x.lua inside a scripts folder. AppendPath
  // must join with '/', and the test expects 'scripts\\old' with '..\\X.LUA' to resolve the parent
  // step and match the existing x.lua.
  EXPECT_TRUE(Run(R"(
    local m = tarn.misc
    local function join(a, b) return tostring(m.AppendPath(a, b)) end
    assert(m.WriteFile('scripts\\x.lua', 'return 1', 8, false))
    local script = join('scripts', 'x.lua')
    assert(script == 'scripts/x.lua', script)
    assert(io.open(script)):close()
    assert(join('scripts\\old', '..\\X.LUA') == 'scripts/x.lua')
    local saves = join(tostring(m.GetCurrentDirectory()), 'saves')
    assert(m.WriteFile(saves .. '\\keep', '', 0, false))
    local file = assert(io.open(join(saves, 'slot1.sav'), 'w'))
    file:write('saved')
    file:close()
    assert(m.CheckExistPath('saves\\slot1.sav'))
  )")) << LastError();
  // Reading through a forward-slash path confirms the file landed inside a saves folder, not in a
  // file with a backslash in its name.
  EXPECT_EQ(Read("saves/slot1.sav"), "saved");
}

TEST_F(MiscFilesTest, AnXmlElementKeepsItsWriterAlive) {
  const std::string path = (folder / "out.xml").string();
  // root is made from the writer, then the writer's last script reference is dropped and
  // collected; creating a child under root afterwards only works if root keeps the writer alive.
  EXPECT_TRUE(Run(R"(
    local writer = tarn.misc.CXmlWriter(false)
    root = tarn.misc.CXmlElement(writer, 'root')
    writer = nil
    collectgarbage() collectgarbage()
    local child = tarn.misc.CXmlElement(root, 'child')
    child.Attr('name', 'value')
    child.Flush()
    child = nil
    collectgarbage() collectgarbage()
  )")) << LastError();
  EXPECT_TRUE(Run(R"(
    root.Flush()
    w = tarn.misc.CXmlWriter()
    w.Write('<a/>', 4)
    assert(w.SaveToFile(')" + path + R"('))
  )")) << LastError();
  EXPECT_NE(Read("out.xml").find("<a/>"), std::string::npos) << Read("out.xml");
  // rfind from position 0 only matches at the start, so this checks the file begins with the
  // declaration.
  EXPECT_EQ(Read("out.xml").rfind("<?xml", 0), 0u) << "the default writer starts with the declaration";
}

// The settings reader takes letters, digits and "_" for names: a script that wrote another
// name would read its save back with values renamed or lost.
TEST_F(MiscFilesTest, AnXmlNameTheSettingsReaderCannotReadIsRefused) {
  // 'Save_2' is a valid name and is the parent the refused names are tried under.
  ASSERT_TRUE(Run("w = tarn.misc.CXmlWriter() root = tarn.misc.CXmlElement(w, 'Save_2')")) << LastError();
  // Each bad name is tried in three places: as an attribute name, as an element under an element,
  // and as an element directly under the writer.
  for (const std::string name : {"best-time", "player.name", "ns:x", "\xC3\xA9t\xC3\xA9", "two words", ""}) {
    const std::string quoted = "'" + name + "'";
    for (const std::string& call : {"root.Attr(" + quoted + ", 'v')", "tarn.misc.CXmlElement(root, " + quoted + ")",
                                   "tarn.misc.CXmlElement(w, " + quoted + ")"}) {
      EXPECT_FALSE(Run(call)) << call;
      EXPECT_NE(LastError().find("\"" + name + "\" is no name"), std::string::npos) << call << ": " << LastError();
    }
  }
  // A nil attribute name must also fail.
  EXPECT_FALSE(Run("root.Attr(nil, 'v')"));
  const std::string path = (folder / "save.xml").string();
  // After the refusals the valid names still round-trip through the settings reader: one attribute
  // on Save_2 and one child level1 with its own attribute.
  EXPECT_TRUE(Run(R"(
    root.Attr('best_time', '12')
    local level = tarn.misc.CXmlElement(root, 'level1')
    level.Attr('done', 'true')
    level.Flush()
    root.Flush()
    assert(w.SaveToFile(')" + path + R"('))
    local read = tarn.core.CSettings()
    assert(read.LoadXml(')" + path + R"('))
    local save = read.GetChild('Save_2', false)
    assert(save.EnumAttributes() == 1 and tostring(save.GetValue('best_time')) == '12')
    assert(save.EnumChildren('') == 1 and tostring(save.GetChild('level1', false).GetValue('done')) == 'true')
  )")) << LastError() << "\n" << Read("save.xml");
}

// Lua closes nothing at the end of a scope: a script that leaves its elements open still saves
// every one of them, each closed when the next opens or the root closes.
TEST_F(MiscFilesTest, ElementsLeftOpenAreAllSaved) {
  const std::string path = (folder / "open.xml").string();
  // The loop opens three items without flushing any; the test expects each to close when the next
  // opens and the last when root flushes, so reading back walks exactly three siblings and then
  // nil.
  EXPECT_TRUE(Run(R"(
    local w = tarn.misc.CXmlWriter()
    local root = tarn.misc.CXmlElement(w, 'save')
    for i = 1, 3 do tarn.misc.CXmlElement(root, 'item').Attr('id', tostring(i)) end
    root.Flush()
    assert(w.SaveToFile(')" + path + R"('))
    local read = tarn.core.CSettings()
    assert(read.LoadXml(')" + path + R"('))
    local item = read.GetChild('save', false).GetFirstChildRef()
    for i = 1, 3 do assert(tostring(item.GetValue('id')) == tostring(i)) item = item.GetNextSiblingRef() end
    assert(item == nil)
  )")) << LastError() << "\n" << Read("open.xml");
}

// Written into an element already closed, or as an attribute after the element's children, a
// value would land outside the element or among its children, where the reader reads none.
TEST_F(MiscFilesTest, WritingIntoAClosedElementOrAnAttributeAfterChildrenIsAnError) {
  // Sets up a root with one attribute and a child already closed by Flush, which the calls below
  // then misuse.
  ASSERT_TRUE(Run(R"(
    w = tarn.misc.CXmlWriter()
    root = tarn.misc.CXmlElement(w, 'save')
    root.Attr('version', '2')
    item = tarn.misc.CXmlElement(root, 'item')
    item.Flush()
  )")) << LastError();
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"root.Attr('late', '1')", "<save> has elements in it already"},
      {"item.Attr('late', '1')", "<item> is closed (Flush) already: the attribute"},
      {"tarn.misc.CXmlElement(item, 'inner')", "<item> is closed (Flush) already: a new element in it"},
  };
  // Each call must fail and its error must name the element and say why.
  for (const auto& c : cases) {
    EXPECT_FALSE(Run(c.call)) << c.call;
    EXPECT_NE(LastError().find(c.error), std::string::npos) << c.call << ": " << LastError();
  }
  const std::string path = (folder / "save.xml").string();
  EXPECT_TRUE(Run("root.Flush() assert(w.SaveToFile('" + path + "'))")) << LastError();
  // The file shows the refused writes added nothing: only the version attribute and an empty item,
  // each line ending in \r\n.
  EXPECT_EQ(Read("save.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<save version=\"2\" >\r\n<item />\r\n</save>\r\n");
}

TEST_F(ScriptTest, TheChangedFilesListHasNoScriptClass) {
  // The call is expected to fail because its result type has no script class, so the assignment
  // never runs and changed stays nil.
  EXPECT_FALSE(Run("changed = tarn.misc.CFileWatcher(false, 100).GetChangedFiles()"));
  EXPECT_NE(LastError().find("can't find GenericClass"), std::string::npos) << LastError();
  EXPECT_EQ(Eval("changed"), "nil");
}

TEST_F(MiscFilesTest, AReferenceToNoStringNamesTheScriptLineThatResolvesIt) {
  // The file defines only string 1, so any other id is unknown.
  std::ofstream(folder / "strings.xml") << "<?xml version=\"1.0\"?>\n<strings><string id=\"1\">One</string></strings>";
  const std::string log = graphics::test::CaptureLog([&] {
    EXPECT_TRUE(Run("local table = tarn.misc.g_StringTable.Instance()\n"
                    "table.SetFileName('" + (folder / "strings.xml").string() + "')\n"
                    "assert(tostring(table.FormatByStringsID('$1 $9997')) == 'One ')\n"
                    "tarn.gui.CLabelWidget().SetText('$9998')\n"))
        << LastError();
  });
  EXPECT_NE(log.find("]:3: \"$9997\" names no string of"), std::string::npos) << log;
  EXPECT_NE(log.find("]:4: \"$9998\" names no string of"), std::string::npos) << log;
  // The table is a process-wide instance, so its file name is cleared before TearDown deletes the
  // folder that file lives in.
  misc::CStringTable::Instance().SetFileName(std::wstring());
}

TEST_F(ScriptTest, StringTableSingletonAndLocalStrings) {
  // Unlike the new strings in the text-function cases, the instance's type carries no 'owned'
  // mark.
  EXPECT_TRUE(Run(R"(
    local table = tarn.misc.g_StringTable.Instance()
    assert(__get_typeex(table) == 'tarn.misc.CStringTable')
    assert(tostring(tarn.misc.CLocalString('plain text').c_str()) == 'plain text')
  )")) << LastError();
}

}  // namespace
}  // namespace tarn::bindings::test
