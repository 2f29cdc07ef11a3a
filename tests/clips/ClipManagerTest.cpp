/*
 * Tests load clip definitions from XML files that the ClipFiles fixture writes into the working
 * folder: either one file per guid under clips/, or a single properties/clips.xml. They check how
 * the manager arranges the definitions under the "Clips" settings group, following
 * clips/groups.xml. Clips are then instantiated with CClip::Load, and the tests check that changed
 * files reload every instance and that duplicates, broken files and missing strings are logged.
 * They also check the bounds on self-containment, nesting depth and object count. Layout renders a
 * group tree as text to compare against, and CountObjects counts objects through nested clips.
 */
#include "clips/ClipManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "clips/Clip.h"
#include "clips/ClipViewObject.h"
#include "clips/TextObject.h"
#include "misc/StringTable.h"
#include "platform/Text.h"
#include "support/ClipFiles.h"
#include "support/CollectedLog.h"

namespace tarn::misc::anim {
namespace {

class ClipManagerTest : public test::ClipFiles {
 protected:
  // The file name supplies the guid that groups.xml refers to, so WriteClip("a", ...) defines the
  // clip reached by <Clip guid="a"/>.
  void WriteClip(const std::string& guid, const std::string& body) { Write("clips/" + guid + ".xml", Declared(body)); }

  // The ids of a group's children, with the "guid" or "name" of each.
  static std::string Layout(const core::CSettingsGroup& group) {
    // Each entry is rendered as id, colon, then name followed by id: a group carries only a name
    // and a Clip only an id, so one of the two is empty, as the expected strings show.
    std::string text;
    for (const core::CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
      text += platform::WideToUtf8(child->GetId() + L":" + child->GetValue(L"name") + child->GetValue(L"id"));
      // Only "group" children with children are bracketed, so an empty group prints bare, as in
      // "group:g ".
      if (child->GetFirstChildRef() && child->GetId() == L"group") text += "(" + Layout(*child) + ")";
      // Every entry ends in a space, so expected layouts end in one too.
      text += " ";
    }
    return text;
  }
};

// The missing guid and other.xml, whose element is not <Clip>, add nothing. beta and gamma come
// after the groups, ordered by their guids b and c.
TEST_F(ClipManagerTest, GroupsArrangeTheDefinitionsAndTheRestFollowInGuidOrder) {
  WriteClip("c", R"(<Clip id="gamma"/>)");
  WriteClip("a", R"(<Clip id="alpha" w="10"/>)");
  WriteClip("b", R"(<Clip id="beta"/>)");
  Write("clips/other.xml", Declared("<Other id=\"x\"/>"));
  Write("clips/groups.xml", Declared(R"(<groups><group name="g1"><Clip guid="a" note="first"/>
    <group name="inner"><Clip guid="a"/></group></group><Clip guid="missing"/></groups>)"));
  Manager().LoadClips();
  const core::CSettingsGroup& clips = Manager().GetClipsRoot().GetChild(L"Clips");
  EXPECT_EQ(Layout(clips), "group:g1(Clip:alpha group:inner(Clip:alpha ) ) Clip:beta Clip:gamma ");
  // A definition referenced twice is found at its first place, depth first.
  EXPECT_EQ(&Manager().FindClip("alpha"), clips.GetFirstChildRef()->GetFirstChildRef());
  // An unknown id yields the shared empty group, so the check compares addresses.
  EXPECT_EQ(&Manager().FindClip("nobody"), &core::CSettingsGroup::GetEmptyGroup());
  CClip clip;
  clip.Load("alpha");
  // w from the definition becomes the view width.
  EXPECT_EQ(clip.GetViewSize().X, 10.0f);
  clip.Load("nobody");
  // Loading an unknown id leaves the clip with no objects and an empty instance id.
  EXPECT_TRUE(clip.GetObjectList().empty());
  EXPECT_EQ(*Manager().GetInstanceId(&clip), L"");
}

// Neither <folder> nor the capitalised <Group> is a group, so the references inside them are not
// placed. g stays empty and both definitions follow it.
TEST_F(ClipManagerTest, AReferenceTheGroupsDoNotReachLeavesItsDefinitionAfterThem) {
  WriteClip("a", R"(<Clip id="alpha"/>)");
  WriteClip("b", R"(<Clip id="beta"/>)");
  Write("clips/groups.xml", Declared(R"(<groups><folder><Clip guid="a"/></folder><group name="g">
    <Group><Clip guid="b"/></Group></group></groups>)"));
  Manager().LoadClips();
  EXPECT_EQ(Layout(Manager().GetClipsRoot().GetChild(L"Clips")), "group:g Clip:alpha Clip:beta ");
  EXPECT_NE(&Manager().FindClip("alpha"), &core::CSettingsGroup::GetEmptyGroup());
}

// a.xml and b.xml both define "same". The file first in guid order wins, so w stays "10", and
// b.xml is named in the log as never shown.
TEST_F(ClipManagerTest, AClipIdDefinedTwiceAndAFileThatDefinesNoClipAreLogged) {
  WriteClip("a", R"(<Clip id="same" w="10"/>)");
  WriteClip("b", R"(<Clip id="same" w="20"/>)");
  WriteClip("c", R"(<Clip id="listed"/>)");
  WriteClip("many", R"(<Clips><Clip id="inside"/></Clips>)");
  Write("clips/Groups.xml", Declared(R"(<groups><Clip guid="c"/><group name="g"><Clip guid="c"/></group></groups>)"));
  // collected gathers the log lines written while LoadClips runs, which are then searched as one
  // text.
  tarn::test::CollectedLog collected;
  Manager().LoadClips();
  const std::string& log = collected.Text();
  EXPECT_NE(log.find("[misc 20] Clip id \"same\" is defined twice: clips/b.xml (guid \"b\") is never shown, since "
                     "clips/a.xml (guid \"a\") is found first"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[misc 20] clips/many.xml: its first element is <Clips>, not <Clip>: it defines no clip"),
            std::string::npos)
      << log;
  // One clip that the groups file lists twice is no second definition; the groups file is none.
  EXPECT_EQ(log.find("\"listed\" is defined twice"), std::string::npos) << log;
  // The groups file is spelled Groups.xml here. It is still not reported as a file whose first
  // element is not <Clip>.
  EXPECT_EQ(log.find("Groups.xml: its first element"), std::string::npos) << log;
  EXPECT_EQ(Manager().FindClip("same").GetValue(L"w"), L"10");
}

// Once properties/clips.xml exists, each <Clip> in it takes its guid from an attribute, and
// clips/a.xml is no longer read. groups.xml still arranges the result.
TEST_F(ClipManagerTest, ASingleDefinitionFileReplacesTheFolder) {
  WriteClip("a", R"(<Clip id="folder"/>)");
  std::filesystem::create_directory("properties");
  Write("properties/clips.xml", Declared(R"(<Clips><Clip guid="k" id="kappa"/><Clip guid="l" id="lambda"/></Clips>)"));
  Write("clips/groups.xml", Declared(R"(<groups><group name="g"><Clip guid="l"/></group></groups>)"));
  Manager().LoadClips();
  EXPECT_EQ(Layout(Manager().GetClipsRoot().GetChild(L"Clips")), "group:g(Clip:lambda ) Clip:kappa ");
  EXPECT_EQ(&Manager().FindClip("folder"), &core::CSettingsGroup::GetEmptyGroup());
}

// Each broken version of the definition file must log the condition that failed, taken from the
// expression text. kappa, from the good first load, must stay findable after every case.
TEST_F(ClipManagerTest, AFailedCheckOfTheDefinitionFileIsReportedAndKeepsTheOldDefinitions) {
  std::filesystem::create_directory("properties");
  Write("properties/clips.xml", Declared(R"(<Clips><Clip guid="k" id="kappa"/></Clips>)"));
  Manager().LoadClips();
  const struct {
    const char* text;
    const char* expression;
  } cases[] = {
      {R"(<Clips><Clip id="nog"/></Clips>)", "clip->IsValue(L\"guid\")"},
      {R"(<Clips><Other guid="x"/></Clips>)", "clip->GetId() == L\"Clip\""},
      {R"(<Wrong/>)", "clip->GetId() == L\"Clips\""},
  };
  for (const auto& c : cases) {
    Write("properties/clips.xml", Declared(c.text));
    // These messages go to stderr rather than the collected log, so stderr is captured around the
    // load.
    testing::internal::CaptureStderr();
    Manager().LoadClips();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.expression), std::string::npos) << log;
    EXPECT_NE(&Manager().FindClip("kappa"), &core::CSettingsGroup::GetEmptyGroup());
  }
}

// Each rewrite is followed by Frame(16), so the next Update sees the file as changed.
TEST_F(ClipManagerTest, ChangedFilesReloadEveryInstanceAndBrokenOnesChangeNothing) {
  WriteClip("a", R"(<Clip id="alpha" w="100" h="50"><image id="one"/></Clip>)");
  Manager().LoadClips();
  CClip clip;
  clip.Load("alpha");
  clip.SetPos({7, 8});
  CClip other;  // never loaded: reloads as the empty id
  clip.Update();
  ASSERT_EQ(clip.GetObjectList().size(), 1u);

  WriteClip("a", R"(<Clip id="alpha" w="100" h="50"><image id="one"/><text id="two"/></Clip>)");
  Frame(16);
  // other was never loaded, yet its Update reloads clip as well.
  other.Update();  // any instance's update reloads them all
  ASSERT_EQ(clip.GetObjectList().size(), 2u);
  // The reloaded instance keeps its position and its new objects, and they are already playing.
  EXPECT_EQ(clip.GetPos(), FloatVector(7, 8));
  EXPECT_EQ(clip.GetObjectList()[0]->GetAnimationState(), AnimationStatePlaying);

  // Unterminated XML: the reload fails and the logged message says the clip keeps its previous
  // version, so both objects, including "two", remain.
  WriteClip("a", R"(<Clip id="alpha" w="100"><image id="broken")");
  Frame(16);
  testing::internal::CaptureStderr();
  clip.Update();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("keeps its previous version"), std::string::npos) << log;
  EXPECT_EQ(clip.GetObjectList().size(), 2u);
  EXPECT_NE(clip.FindObject("two"), nullptr);

  // A broken groups file keeps the arrangement of last time.
  Write("clips/groups.xml", Declared(R"(<groups><group name="g"><Clip guid="a"/></group></groups>)"));
  // The first ReloadAll places group g. The second reads a groups file cut short, and g must still
  // be there afterwards.
  Manager().ReloadAll();
  Write("clips/groups.xml", Declared(R"(<groups><group name="g">)"));
  Manager().ReloadAll();
  EXPECT_NE(Manager().GetClipsRoot().GetChild(L"Clips").GetChildRef(L"group"), nullptr);
}

// outer holds inner and also itself through nest2. The self-reference stays empty, so outer has
// exactly 2 objects.
TEST_F(ClipManagerTest, NestedClipsReloadWithTheirParents) {
  WriteClip("inner", R"(<Clip id="inner"><image id="leaf"/></Clip>)");
  WriteClip("outer", R"(<Clip id="outer"><clip id="nest" clip_id="inner"/><clip id="nest2" clip_id="outer"/></Clip>)");
  Manager().LoadClips();
  CClip clip;
  clip.Load("outer");  // embeds itself: the inner copy stays empty
  ASSERT_EQ(clip.GetObjectList().size(), 2u);
  WriteClip("inner", R"(<Clip id="inner"><image id="leaf"/><image id="leaf2"/></Clip>)");
  Frame(16);
  clip.Update();
  auto* nest = static_cast<CClipViewObject*>(clip.FindObject("nest"));
  ASSERT_NE(nest, nullptr);
  // Rewriting inner reaches the copy nested in outer, which now holds two images.
  EXPECT_EQ(nest->GetClip().GetObjectList().size(), 2u);
}

// The key at time 0 sets position, angle, flip and colour. The polygon spans -50..50 by -25..25,
// so the nested clip is sized 100 by 50, overriding b's own 40 by 20 after the swap.
TEST_F(ClipManagerTest, ANestedClipShownInPlaceOfAnotherKeepsTheObjectsPlaceAndLook) {
  WriteClip("a", R"(<Clip id="a" w="200" h="100"/>)");
  WriteClip("b", R"(<Clip id="b" w="40" h="20"/>)");
  WriteClip("outer", R"(<Clip id="outer" w="800" h="600"><clip id="nest" clip_id="a">
    <kp t="0" p="150 450" py="-50 -25 50 -25 50 25 -50 25" a="0.5" fl="1" c="#128 255 0 0"/></clip></Clip>)");
  Manager().LoadClips();
  CClip clip;
  clip.Load("outer");
  Frame(16);
  clip.Update();
  auto* nest = static_cast<CClipViewObject*>(clip.FindObject("nest"));
  ASSERT_NE(nest, nullptr);
  // Sounds disabled on the object carry over to the clip set later, as the check at 605 shows.
  nest->DisableSounds(true);
  // Its only key is applied: nothing puts the object back in place after the change.
  nest->SetClip("b");
  Frame(16);
  clip.Update();
  EXPECT_EQ(nest->GetClipId(), "b");
  EXPECT_EQ(nest->GetPos(), FloatVector(150, 450));
  EXPECT_EQ(nest->GetClip().GetSize(), FloatVector(100, 50));
  EXPECT_FLOAT_EQ(nest->GetAngle(), 0.5f);
  EXPECT_EQ(nest->GetFlipFlags(), CClip::FlipHorizontal);
  EXPECT_EQ(nest->GetColor(), graphics::Color(128, 255, 0, 0));
  EXPECT_TRUE(nest->GetClip().IsSoundsDisabled());
  // A new object, made with a clip or given one later, takes the clip's view size.
  EXPECT_EQ(CClipViewObject("b").GetClip().GetSize(), FloatVector(40, 20));
  CClipViewObject empty;
  empty.SetClip("a");
  EXPECT_EQ(empty.GetClip().GetSize(), FloatVector(200, 100));
  EXPECT_EQ(empty.GetPos(), FloatVector(0, 0));
}

TEST_F(ClipManagerTest, AStringReferenceThatATextLacksIsLoggedWithItsClipAndObject) {
  std::filesystem::create_directory("properties");
  // String 1 exists, so "$1" becomes "one". "$4711" finds no entry and contributes nothing, which
  // leaves "one " with its trailing space.
  Write("properties/strings.xml", Declared("<strings><string id=\"1\">one</string></strings>"));
  CStringTable& table = CStringTable::Instance();
  table.SetFileName(L"properties\\strings.xml");
  WriteClip("title", R"(<Clip id="title"><text id="name" tx="$1 $4711"/></Clip>)");
  Manager().LoadClips();
  tarn::test::CollectedLog collected;
  {
    // Loaded while a window loads, the clip still names itself.
    const CStringTable::CReferenceScope window(L"window \"menu\"");
    CClip clip;
    clip.Load("title");
    EXPECT_EQ(static_cast<CTextObject*>(clip.FindObject("name"))->GetText(), L"one ");
  }
  // Clearing the table's file name keeps these strings out of later tests.
  table.SetFileName(L"");
  // The table was set with a backslash path, but the message names it with forward slashes.
  EXPECT_NE(collected.Text().find("clips/title.xml: clip \"title\", <text id=\"name\">: \"$4711\" names no string of "
                                  "\"properties/strings.xml\""),
            std::string::npos)
      << collected.Text();
}

// The number of objects the clip and every clip nested in it hold.
std::size_t CountObjects(const CClip& clip) {
  // The count covers each view object itself plus everything its clip holds, at any depth, so it
  // can exceed the top-level list.
  std::size_t count = 0;
  for (const CClipObject* object : clip.GetObjectList()) {
    ++count;
    // Only nested clip views are recursed into; other objects count once.
    if (const auto* nested = dynamic_cast<const CClipViewObject*>(object)) count += CountObjects(nested->GetClip());
  }
  return count;
}

TEST_F(ClipManagerTest, AClipThatContainsItselfIsRefusedWhereItRecurs) {
  // Directly and through another clip, several times over: without the refusal this is 4^16 loads.
  std::string loop = "<Clip id=\"loop\">";
  // Four direct self-references, then one path back through "other".
  for (int i = 0; i < 4; ++i) loop += "<clip id=\"self" + std::to_string(i) + "\" clip_id=\"loop\" vis=\"true\"/>";
  WriteClip("loop", loop + "<clip id=\"via\" clip_id=\"other\" vis=\"true\"/></Clip>");
  WriteClip("other", R"(<Clip id="other"><clip id="back" clip_id="loop" vis="true"/><image id="leaf" vis="true"/></Clip>)");
  Manager().LoadClips();
  testing::internal::CaptureStderr();
  CClip clip;
  clip.Load("loop");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Clip 'loop' contains itself; the inner one stays empty"), std::string::npos) << log;
  // All five references exist as objects, but each self-copy is empty.
  ASSERT_EQ(clip.GetObjectList().size(), 5u);
  EXPECT_TRUE(static_cast<CClipViewObject*>(clip.FindObject("self0"))->GetClip().GetObjectList().empty());
  // The other clip is whole, and its way back to the first stays empty.
  EXPECT_EQ(CountObjects(clip), 5u + 2u);
}

TEST_F(ClipManagerTest, ClipsNestedTooDeeplyNameTheClipThatStaysEmpty) {
  // Eighteen clips, each holding the next: the seventeenth level is too deep.
  for (int i = 0; i < 18; ++i) {
    const std::string id = "c" + std::to_string(i);
    const std::string next = "c" + std::to_string(i + 1);
    // Only c17 lacks a next clip; every clip also holds a nested clip with no clip id.
    const std::string inner = i < 17 ? "<clip id=\"n\" clip_id=\"" + next + "\" vis=\"true\"/>" : "";
    WriteClip(id, "<Clip id=\"" + id + "\">" + inner + "<clip id=\"none\" vis=\"true\"/></Clip>");
  }
  Manager().LoadClips();
  testing::internal::CaptureStderr();
  CClip clip;
  clip.Load("c0");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Clip 'c17' nests too deeply and stays empty"), std::string::npos) << log;
  // A nested clip without a clip id holds nothing, deep or not: no line names an empty id.
  EXPECT_EQ(log.find("Clip '' nests"), std::string::npos) << log;
}

TEST_F(ClipManagerTest, OneInstantiationMakesABoundedNumberOfObjects) {
  // Four levels of thirty: 30^4 images without a bound.
  const char* levels[] = {"a", "b", "c", "d"};
  for (int level = 0; level < 4; ++level) {
    std::string body = std::string("<Clip id=\"") + levels[level] + "\">";
    for (int i = 0; i < 30; ++i) {
      // Levels a to c hold thirty clips of the next level; d holds thirty images.
      body += level < 3 ? std::string("<clip id=\"n") + std::to_string(i) + "\" clip_id=\"" + levels[level + 1] +
                              "\" vis=\"true\"/>"
                        : "<image id=\"i" + std::to_string(i) + "\" vis=\"true\"/>";
    }
    WriteClip(levels[level], body + "</Clip>");
  }
  Manager().LoadClips();
  testing::internal::CaptureStderr();
  CClip first;
  first.Load("a");
  const std::string log = testing::internal::GetCapturedStderr();
  // The instantiation stops at exactly 10000 objects, counting nested clip views as well as
  // images.
  EXPECT_EQ(CountObjects(first), 10000u);
  EXPECT_NE(log.find("at most 10000 objects"), std::string::npos) << log;
  // Each instantiation has a bound of its own.
  CClip second;
  testing::internal::CaptureStderr();
  // A separate load of d yields all 30 images, so the bound is counted per Load.
  second.Load("d");
  // This output is discarded; only the count matters here.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountObjects(second), 30u);
}

}  // namespace
}  // namespace tarn::misc::anim
