/*
 * Tests the XML reader behind CSettings::ParseXml by dumping parsed trees to compact text and
 * comparing them. The cases cover the accepted dialect (entities, quotes, comments, encodings,
 * long values scanned in blocks), named_object wrappers, documents that are rejected with a line
 * and a reason while the groups read so far stay in the tree, and notes about markup that was read
 * around. Further cases check how value texts are pooled, that loaded groups outlive their parsing
 * thread, grow after loading and are freed on any thread, and that no prefix of a document is read
 * past its end.
 */
#include "core/SettingsXmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "platform/Text.h"

namespace tarn::core {
namespace {

// The tree as compact text: id{name=value,...}[children], named children as name:id.
std::string Dump(const CSettingsGroup& group) {
  // Writes id{name=value,...} and then the children in brackets; the brackets appear only when the
  // group has a child, so a group a with x=1 and one empty child b gives a{x=1}[b{}], and a leaf
  // ends at its closing brace.
  std::string out = platform::WideToUtf8(group.GetId()) + "{";
  for (unsigned i = 0; i < group.EnumAttributes(); ++i) {
    const std::wstring& name = group.GetAttribute(i);
    // Values are looked up by attribute name, so when two attributes share a name, both print the
    // value that lookup finds.
    out += (i ? "," : "") + platform::WideToUtf8(name) + "=" + platform::WideToUtf8(group.GetValue(name));
  }
  out += "}";
  if (const CSettingsGroup* child = group.GetFirstChildRef()) {
    out += "[";
    for (; child; child = child->GetNextSiblingRef()) out += Dump(*child);
    out += "]";
  }
  return out;
}

// The root's own id is left out and children are joined without separators; a tree with no
// children gives an empty string, which is what a document holding only the declaration is
// expected to produce.
std::string DumpChildren(const CSettingsGroup& root) {
  std::string out;
  for (const CSettingsGroup* child = root.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    out += Dump(*child);
  }
  return out;
}

// Parses with no error record and no notes; the read and pooling tests use it where only success
// and the resulting tree matter.
bool Parse(CSettings& tree, const std::string& text) { return tree.ParseXml(text.data(), text.size()); }

const char kUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char kAnsi[] = "<?xml version=\"1.0\"?>\n";

struct ReadCase {
  const char* what;
  // tree holds the DumpChildren text expected after the document is parsed.
  std::string document;
  std::string tree;
};

TEST(SettingsXmlReader, ReadsTheDialect) {
  const std::string u = kUtf8, a = kAnsi;
  const ReadCase cases[] = {
      {"entities", u + "<a v=\"x&lt;&gt;&amp;&quot;&apos;y\" w='b&amp;c'/>", "a{v=x<>&\"'y,w=b&c}"},
      {"character references", u + "<a lf=\"1&#x0A;2\" us='&#x1F;' z=\"&#x41;\"/>", "a{lf=1\n2,us=\x1F,z=A}"},
      {"ampersand near the end", u + "<a v=\"x&\" w=\"&#x4\" y=\"&q\"/>", "a{v=x&,w=&#x4,y=&q}"},
      // The other kind of quote is part of the value, in short and in long (block-scanned) values.
      {"a value ends at its own quote", u + "<a v='it\"s' w=\"don't\"/><b x='1'/>", "a{v=it\"s,w=don't}b{x=1}"},
      {"long value holding the other quote",
       u + "<a v=\"Level.Say('The balcony: the whole sky is out tonight.')\" w='1'/>",
       "a{v=Level.Say('The balcony: the whole sky is out tonight.'),w=1}"},
      {"nesting and text", u + "<a>text<b x=\"1\"/><c y=\"2\">more</c></a>", "a{}[b{x=1}c{y=2}]"},
      {"end tag names are not compared", u + "<a><b></zzz><c/></a>", "a{}[b{}c{}]"},
      {"comments", u + "<!-- <x a=\"1\"/> --><a><!--<b/>--></a>", "a{}"},
      {"self-closing with and without blank", u + "<a><b p=\"1\" q=\"2\" /><c/></a>", "a{}[b{p=1,q=2}c{}]"},
      {"duplicate names: both kept, the first found", u + "<a k=\"1\" k=\"2\"/>", "a{k=1,k=1}"},
      {"UTF-8 values", u + "<a v=\"\xC3\xA9\xE2\x82\xAC\"/>", "a{v=\xC3\xA9\xE2\x82\xAC}"},
      // A quote byte inside a sequence is part of the character in UTF-8 mode only.
      {"UTF-8 sequence hides a quote", u + "<a v=\"\xC3\"\" w=\"1\"/>", "a{v=\xEF\xBF\xBD\",w=1}"},
      {"ANSI stops at the quote", a + "<a v=\"\xC3\"\" w=\"1\"/>", "a{v=\xEF\xBF\xBD,w=1}"},
      {"lower-case declaration", "<?xml encoding='utf-8'?><a v=\"\xC3\"\"/>", "a{v=\xEF\xBF\xBD\"}"},
      // Values long enough to be scanned in blocks, with what stops the scan at
      // different places in a block.
      {"long values",
       u + "<a v=\"0123456789abcdef\xE2\x82\xAC" "0123456789abcde&lt;0123456789abcdefg\" w='0123456789abcdef'/>",
       "a{v=0123456789abcdef\xE2\x82\xAC" "0123456789abcde<0123456789abcdefg,w=0123456789abcdef}"},
      {"long value hiding a quote in UTF-8", u + "<a v=\"0123456789abcdefghi\xC3\"\" w=\"1\"/>",
       "a{v=0123456789abcdefghi\xEF\xBF\xBD\",w=1}"},
      {"long ANSI value stops at the quote", a + "<a v=\"0123456789abcdefghi\xC3\"\" w=\"1\"/>",
       "a{v=0123456789abcdefghi\xEF\xBF\xBD,w=1}"},
      {"stray end tag", u + "</x><a/></y><b/>", "a{}b{}"},
      {"declaration only", u, ""},
      {"slash not closing ends reading", u + "<a/><b / ><c/>", "a{}b{}"},
  };
  // Each case uses a fresh tree, so no group left by an earlier case can leak into the dump.
  for (const ReadCase& c : cases) {
    CSettings tree;
    EXPECT_TRUE(Parse(tree, c.document)) << c.what;
    EXPECT_EQ(DumpChildren(tree), c.tree) << c.what;
  }
}

TEST(SettingsXmlReader, NamedObjectsRegisterTheirChildren) {
  CSettings tree;
  // The wrappers disappear and their children are added to the enclosing group; element and
  // attribute names are matched whatever their case, as the second wrapper shows.
  ASSERT_TRUE(Parse(tree, std::string(kUtf8) +
                              "<Resources><named_object name=\"item\"><image id=\"i\"/></named_object>"
                              "<NAMED_Object NAME='other'><font/></NAMED_Object>"
                              "<named_object><sound/></named_object></Resources>"));
  const CSettingsGroup& resources = tree.GetChild(L"Resources");
  EXPECT_EQ(Dump(resources), "Resources{}[image{id=i}font{}sound{}]");
  // A child wrapped with a name can be found under that name directly on the enclosing group.
  EXPECT_EQ(resources.GetNamedChild(L"item").GetValue(L"id"), L"i");
  EXPECT_EQ(resources.GetNamedChild(L"other").GetId(), L"font");
  // The third wrapper has no name, so its child is added without one and an empty name finds
  // nothing.
  EXPECT_EQ(resources.GetNamedChildRef(L""), nullptr);
}

TEST(SettingsXmlReader, RejectsWhatItCannotReadSaysWhereAndWhyAndKeepsWhatCameBefore) {
  const std::string u = kUtf8;  // one line: the document's own markup starts on line 2
  std::string deep = u, deeper = u;
  // 64 nested open elements are the most accepted; the 65th fails the "too deep" case below.
  for (int i = 0; i < 64; ++i) deep += "<e>";
  for (int i = 0; i < 65; ++i) deeper += "<e>";
  const char* const unfinished = "the file ends inside this markup";
  const char* const unclosed = "an attribute of this element has a value that is not closed";
  const char* const refused = "this element is refused";
  std::string nested64;  // the 64 open elements of deeper, which stay
  for (int i = 0; i < 64; ++i) nested64 += "e{}[";
  // The expected dump of the 64 elements that stay: the innermost has no children, so its "[" is
  // replaced by 63 closing brackets for the outer ones; with two levels the same steps turn
  // "e{}[e{}[" into "e{}[e{}]".
  nested64.replace(nested64.size() - 1, 1, std::string(63, ']'));
  const struct {
    const char* what;
    std::string document;
    std::size_t line;
    const char* reason;
    std::string kept;  // the groups read before the reader stopped
  } cases[] = {
      {"no tag end", "<?xml version", 1, "it does not begin with an XML declaration", ""},
      {"no xml in declaration", "<?XML?><a/>", 1, "it does not begin with an XML declaration", ""},
      {"UTF-16", std::string("\xFF\xFE<\0?\0x\0m\0l\0?\0>\0<\0a\0/\0>\0", 24), 1, "it is saved as UTF-16", ""},
      {"UTF-16 without a byte-order mark", std::string("<\0?\0x\0m\0l\0?\0>\0", 14), 1, "it is saved as UTF-16", ""},
      {"UTF-16 big-endian without a byte-order mark", std::string("\0<\0?\0x\0m\0l\0?\0>", 14), 1,
       "it is saved as UTF-16", ""},
      {"zero bytes, as a write cut off leaves", std::string(64, '\0'), 1, "it begins with zero bytes", ""},
      {"ends after <", u + "<a/><", 2, unfinished, "a{}"},
      {"ends in an element name", u + "<abc", 2, unfinished, ""},
      {"ends in attributes", u + "<a x=\"1\" ", 2, unfinished, "a{x=1}"},
      {"ends in a value", u + "<a>\n<b>\n<c x=\"1/>\n</b>\n</a>\n", 4, unclosed, "a{}[b{}[c{}]]"},
      {"ends before the value", u + "<a x=", 2, unclosed, "a{}"},
      {"ends after a slash", u + "<a/", 2, unfinished, "a{}"},
      {"ends in an end tag", u + "<a></a", 2, unfinished, "a{}"},
      {"ends in a comment", u + "<a/>\n<!-- x -", 3, "this comment is not closed", "a{}"},
      {"sequence runs past the end", u + "<a x=\"\xE2\x82", 2, unclosed, "a{}"},
      {"too deep", deeper, 2, "elements nest too deeply here", nested64},
      {"named_object at the top", u + "<named_object name=\"n\"><a/></named_object>", 2, refused, ""},
      {"named_object in named_object", u + "<a><named_object><named_object/></named_object></a>", 2, refused, "a{}"},
      // Text in another code page, in a file that says it is UTF-8: the byte that hid a quote is
      // what misled the reading.
      {"a byte that is no UTF-8 hides a quote", u + "<a/>\n<b t=\"caf\xE9\" x=\"1\"/>\n", 3,
       "a byte here that is no UTF-8 takes the quote after it", "a{}b{t=caf\xEF\xBF\xBD\" x=}"},
  };
  // Each tree already holds a group old, so the dump proves that a failed parse keeps earlier
  // children and adds what it read before stopping, rather than clearing the tree.
  for (const auto& [what, document, line, reason, kept] : cases) {
    CSettings tree;
    tree.AddChild(std::make_shared<CSettingsGroup>(L"old"));
    SettingsXmlError error;
    EXPECT_FALSE(tree.ParseXml(document.data(), document.size(), &error)) << what;
    EXPECT_EQ(DumpChildren(tree), "old{}" + kept) << what << ": what was read before the reader stopped stays";
    EXPECT_EQ(error.line, line) << what;
    // Only a substring of the reason is compared, so the message may go on with more detail.
    EXPECT_NE(std::string(error.reason).find(reason), std::string::npos) << what << ": " << error.reason;
  }
  CSettings tree;
  // The 64-deep document has no end tags and is still accepted, so unclosed elements at the end of
  // the file do not fail the parse.
  EXPECT_TRUE(Parse(tree, deep)) << "64 open elements are allowed";
}

// The reader reads on where markup is broken, building the tree it always built, and says
// where and what it made of it.
TEST(SettingsXmlReader, SaysWhereItReadAroundBrokenMarkup) {
  const std::string u = kUtf8;  // the document's own markup starts on line 2
  const struct {
    const char* what;
    std::string document;
    // An empty list means that the document is read without any note.
    std::vector<std::string> notes;  // "LINE: text" of each, in order
  } cases[] = {
      {"well formed", u + "<a x=\"1\">\n<b y='2'/>\n<!-- </c> -->\n</a>\n", {}},
      {"a missing closing quote merges two windows",
       u + "<GUI>\n<window id=\"menu\">\n<button id=\"play x=\"0\"/>\n</window>\n"
           "<window id=\"quit\" window_template=\"\">\n<button id=\"quit\"/>\n</window>\n</GUI>\n",
       {"4: the value of the attribute 0 of <button> runs on over a \"<\" to line 6: a closing quote is probably "
        "missing, and the markup up to there is read as part of that value",
        "6: the text '\"' in <button> is no attribute and is skipped",
        "8: the end tag </window> closes <button> of line 4",
        "9: the end tag </GUI> closes <window> of line 3",
        "2: <GUI> is still open where the file ends: its end tag, or one inside it, is missing (1 element is left "
        "open)"}},
      {"end tags", u + "</x>\n<a>\n</b>\n", {"2: the end tag </x> closes no element and is skipped",
                                                 "4: the end tag </b> closes <a> of line 3"}},
      {"a value without =", u + "<a id=5 b=\"c\"/>",
       {"2: the attribute id of <a> is followed by \"=5 b=\" instead of =\"...\": that is skipped and the next "
        "quoted text is taken for its value"}},
      {"references read as written", u + "<a s=\"x&#x0A;y&#x09;&amp;&lt;\" t=\"end &#1\"/>", {}},
      {"references not in the one form",
       u + "<a s=\"1 &lt; 2&#10;y\" t=\"Tom & Jerry\"\n u=\"&#x0a;\" v=\"&nbsp\u00e9x\"/>",
       {"2: the value of the attribute s of <a> holds \"&#10;y\", which is no entity and no reference of the form "
        "&#xHH; (two upper-case hexadecimal digits): those six bytes are read as one character",
        "2: the value of the attribute t of <a> holds \"& Jerr\", which is no entity and no reference of the form "
        "&#xHH; (two upper-case hexadecimal digits): those six bytes are read as one character",
        "3: the value of the attribute u of <a> holds \"&#x0a;\", which is no entity and no reference of the form "
        "&#xHH; (two upper-case hexadecimal digits): those six bytes are read as one character",
        "3: the value of the attribute v of <a> holds \"&nbsp\u00e9\", which is no entity and no reference of the form "
        "&#xHH; (two upper-case hexadecimal digits): those six bytes are read as one character"}},
      {"a byte that is no UTF-8 hides a quote", u + "<a t=\"caf\xE9\" u=\"\xE9\"/>",
       {"2: the value of the attribute t of <a> holds the byte 0xE9, which is no UTF-8 and takes the quote after "
        "it into its character, so the value runs on: the file is probably saved in another code page; save it "
        "as UTF-8",
        "2: the text '\xE9\"' in <a> is no attribute and is skipped"}},
      {"a slash that closes nothing", u + "<a/>\n<b / >\n<c/>",
       {"3: a \"/\" in <b> is not followed by \">\": the reading stops here, and the rest of the file is not read"}},
  };
  // Every case is parsed twice, with and without a notes vector, so collecting notes is shown to
  // leave the tree as it is.
  for (const auto& c : cases) {
    CSettings withNotes, without;
    std::vector<SettingsXmlNote> notes;
    ASSERT_TRUE(withNotes.ParseXml(c.document.data(), c.document.size(), nullptr, &notes)) << c.what;
    ASSERT_TRUE(Parse(without, c.document)) << c.what;
    EXPECT_EQ(DumpChildren(withNotes), DumpChildren(without)) << c.what << ": notes change nothing";
    std::vector<std::string> texts;
    // Notes are compared as "LINE: text" strings in the order they were recorded, which is why
    // each expected list is ordered by reading rather than by line.
    for (const SettingsXmlNote& note : notes) texts.push_back(std::to_string(note.line) + ": " + note.text);
    EXPECT_EQ(texts, c.notes) << c.what;
  }
  std::string many = u;
  for (int i = 0; i < 20; ++i) many += "</x>\n";
  std::vector<SettingsXmlNote> notes;
  CSettings tree;
  ASSERT_TRUE(tree.ParseXml(many.data(), many.size(), nullptr, &notes));
  // Notes stop at kSettingsXmlMaxNotes, and one summary note is added after them.
  ASSERT_EQ(notes.size(), kSettingsXmlMaxNotes + 1);
  EXPECT_EQ(notes.back().line, kSettingsXmlMaxNotes + 2);
  EXPECT_EQ(notes.back().text, "and 14 more places from here on where the markup was read around");
}

// Large files pool their value texts in batches: unique, repeated, long and
// immediately repeated texts all reach the right values, equal texts share one
// pooled copy, and neither a complete nor a rejected load leaves counts behind.
TEST(SettingsXmlReader, PoolsTheTextsOfLargeFiles) {
  // A live-size snapshot from before any parse, compared at the end to show that every reference
  // taken while loading is released.
  const auto before = CSettingsRefCountedConstString::GetPoolSize();
  std::string document = std::string(kUtf8) + "<root>";
  const std::string longText = "a text longer than any cached one, shared by all";
  for (int i = 0; i < 2000; ++i) {
    const std::string unique = "u" + std::to_string(i);
    // Each element mixes a unique text used twice, a short text repeated in every element, a long
    // shared text, and a long text that is different each time.
    document += "<e id=\"" + unique + "\" same=\"" + unique + "\" flag=\"true\" long=\"" + longText +
                "\" longer=\"" + longText + " " + unique + "\"/>";
  }
  {
    CSettings tree;
    ASSERT_TRUE(Parse(tree, document + "</root>"));
    int index = 0;
    const CSettingsGroup* first = tree.GetChild(L"root").GetFirstChildRef();
    for (const CSettingsGroup* e = first; e; e = e->GetNextSiblingRef(), ++index) {
      const std::wstring unique = L"u" + std::to_wstring(index);
      ASSERT_EQ(e->GetValue(L"id"), unique) << index;
      // Equal values in one element resolve to the same pooled text, so their addresses match.
      ASSERT_EQ(&e->GetValue(L"same"), &e->GetValue(L"id")) << index;
      ASSERT_EQ(&e->GetValue(L"flag"), &first->GetValue(L"flag")) << index;
      ASSERT_EQ(&e->GetValue(L"long"), &first->GetValue(L"long")) << index;
      ASSERT_EQ(e->GetValue(L"longer"), platform::Utf8ToWide(longText) + L" " + unique) << index;
    }
    EXPECT_EQ(index, 2000);
    CSettingsRefCountedConstString flag(L"true");
    // 2000 elements each hold one reference to the pooled "true", and this object adds the 2001st.
    EXPECT_EQ(flag.GetUseCount(), 2001);
  }
  {
    CSettings tree;
    // The document is cut inside a value, so the load fails after reading 2000 elements; their
    // pooled values must be released when the tree goes out of scope.
    EXPECT_FALSE(Parse(tree, document + "<e x=\"unfinished"));
  }
  {
    // More distinct names than the loader keeps at once.
    std::string many = std::string(kUtf8);
    // Two elements with the same 300 attribute names, more than the loader keeps at once, so the
    // second element's names are checked after the first has filled that store.
    for (int round = 0; round < 2; ++round) {
      many += "<element_" + std::to_string(round) + " ";
      for (int i = 0; i < 300; ++i) many += "name_" + std::to_string(i) + "=\"" + std::to_string(i) + "\" ";
      many += "/>";
    }
    CSettings tree;
    ASSERT_TRUE(Parse(tree, many));
    const CSettingsGroup& second = tree.GetChild(L"element_1");
    ASSERT_EQ(second.EnumAttributes(), 300u);
    for (int i = 0; i < 300; i += 7) EXPECT_EQ(second.GetValue(L"name_" + std::to_wstring(i)), std::to_wstring(i));
  }
  // All three trees are gone by now, so live must match the snapshot: neither a complete nor a
  // rejected load leaves counts behind.
  EXPECT_EQ(CSettingsRefCountedConstString::GetPoolSize().live, before.live);
}

// The groups of a file share their memory; it must last while any of them does,
// whichever thread lets go of them last.
TEST(SettingsXmlReader, LoadedGroupsLastWhileAnyIsHeld) {
  std::string document = std::string(kUtf8);
  // 3000 top-level elements, each with one child, parsed on a thread that ends before the groups
  // are used.
  for (int i = 0; i < 3000; ++i) document += "<top n=\"" + std::to_string(i) + "\"><inner v=\"x\"/></top>";
  auto tree = std::make_unique<CSettings>();
  std::thread([&] { ASSERT_TRUE(Parse(*tree, document)); }).join();
  // Parsing again into the same tree appends a second child instead of replacing the 3000 loaded
  // ones.
  ASSERT_TRUE(Parse(*tree, std::string(kUtf8) + "<second/>"));
  while (tree->EnumChildren() > 2) tree->RemoveChild(*tree->GetFirstChildRef());
  // Only the last of the 3000 groups from the first file is left, along with the group from the
  // second file.
  EXPECT_EQ(DumpChildren(*tree), "top{n=2999}[inner{v=x}]second{}");

  CSettings copy;
  // The copy is taken while the original still exists; the original is then destroyed on another
  // thread, and the copy must still read the same values.
  tree->CopyTo(copy);
  std::thread([&] { tree.reset(); }).join();
  EXPECT_EQ(DumpChildren(copy), "top{n=2999}[inner{v=x}]second{}");
}

// A loaded group's lists of children and values live in its file's memory; they may grow
// after loading, on any thread, and are freed with the group wherever they grew.
TEST(SettingsXmlReader, LoadedGroupsGrowAfterLoadingOnAnyThread) {
  std::string document = std::string(kUtf8) + "<root>";
  for (int i = 0; i < 200; ++i) document += "<item n=\"" + std::to_string(i) + "\"/>";
  document += "</root>";
  auto tree = std::make_unique<CSettings>();
  ASSERT_TRUE(Parse(*tree, document));
  // GetChild returns a const reference, so the cast is needed to add values and children to a
  // loaded group.
  auto& root = const_cast<CSettingsGroup&>(tree->GetChild(L"root"));
  std::thread([&] {
    auto& item = const_cast<CSettingsGroup&>(root.GetFirstChild());
    for (int i = 0; i < 100; ++i) {
      item.AddValue(L"added_" + std::to_wstring(i), std::to_wstring(i));
      // Each added group is registered under a name as well, so the lookup below checks the named
      // list that grew as well as the plain one.
      root.AddChild(std::make_shared<CSettingsGroup>(L"more"), L"named_" + std::to_wstring(i));
    }
  }).join();
  // Counting by id separates the 200 loaded items from the 100 groups added afterwards.
  EXPECT_EQ(root.EnumChildren(L"item"), 200u);
  EXPECT_EQ(root.EnumChildren(L"more"), 100u);
  EXPECT_EQ(root.GetFirstChild().GetValue(L"n"), L"0");
  EXPECT_EQ(root.GetFirstChild().GetValue(L"added_99"), L"99");
  EXPECT_EQ(root.GetNamedChild(L"named_99").GetId(), L"more");
  // The tree, with lists that grew on another thread, is destroyed on a third thread.
  std::thread([&] { tree.reset(); }).join();
}

// Every prefix, copied into a block of exactly its size, so the sanitizers see any
// read past the end.
TEST(SettingsXmlReader, NeverReadsPastAnyPrefix) {
  const std::string document = std::string(kUtf8) +
                               "<!-- c --><root a=\"1&amp;2&#x0A;\" b='\xE2\x82\xAC'>\n"
                               " <Named_Object name=\"n\"><leaf x=\"&lt;\" /></Named_Object>\n"
                               " <next/></root>";
  // Every length from 0 up to the whole document, so a prefix ends at each byte, including the
  // middle of the three-byte sequence and of every entity.
  for (std::size_t length = 0; length <= document.size(); ++length) {
    std::unique_ptr<char[]> block(new char[length]);
    std::memcpy(block.get(), document.data(), length);
    CSettings tree;
    const bool parsed = tree.ParseXml(block.get(), length);
    // A prefix may be accepted or rejected; only rejected ones are checked here.
    if (!parsed) {
      // What was read of the cut document stays: at most its one top-level element.
      EXPECT_LE(tree.EnumChildren(), 1u) << length;
      // A cut document has one top-level element, so any child kept after a failure can only be
      // root.
      if (tree.EnumChildren() == 1u) {
        EXPECT_EQ(tree.GetFirstChild().GetId(), L"root") << length;
      }
    }
  }
  CSettings tree;
  ASSERT_TRUE(Parse(tree, document));
  // The comment is dropped, the entity and the character reference are decoded, and the wrapper
  // disappears, leaving leaf as root's child next to next.
  EXPECT_EQ(DumpChildren(tree), "root{a=1&2\n,b=\xE2\x82\xAC}[leaf{x=<}next{}]");
}

}  // namespace
}  // namespace tarn::core
