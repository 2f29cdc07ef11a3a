/*
 * Tests the inventory box, the picture a group shows in the box and on the cursor, and the
 * cursor's hint placement, clearing, warnings and drawing. The box keeps its items in order, and
 * each entry carries an InventState: the item itself, or for a group one of its children. Every
 * test but the first uses the one global g_Cursor, and those that change it put it back at their
 * end so the next test starts from the same cursor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestTestUtil.h"
#include "graphics/Renderer.h"
#include "qe/Cursor.h"
#include "qe/ImageObject.h"
#include "qe/ObjectsBox.h"
#include "qe/SceneGroup.h"
#include "support/LogCapture.h"

namespace qe {
namespace {

using Ptr = boost::intrusive_ptr<CBaseSceneObject>;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

// Builds a bare image object with the given id and flags; by default no flag is set, so it is
// visible.
Ptr MakeImage(const std::wstring& id, int flags = 0) {
  Ptr object(new CImageObject());
  object->SetId(id);
  object->SetObjectFlags(flags);
  return object;
}

// Links each child both ways: it is inserted at the end (a nullptr position appends), and its
// parent pointer is then set separately.
boost::intrusive_ptr<CSceneGroup> MakeGroup(const std::wstring& id, std::initializer_list<Ptr> childs) {
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  group->SetId(id);
  for (const Ptr& child : childs) {
    group->InsertChild(child, nullptr);
    child->SetParentGroup(group.get());
  }
  return group;
}

// Walks the box's iterator front to back, so repeated ids and their order show up in the
// comparison.
std::vector<std::wstring> Ids(CObjectsBox& box) {
  std::vector<std::wstring> ids;
  for (auto it = box.GetObjects(); !it.IsEnd(); it.Next()) ids.push_back(it.Get().Item->GetIdRef());
  return ids;
}

// Inserting behind an item puts the new one after the first match, and a position not in the box
// appends: a gives [a]; b behind "stranger" gives [a,b]; a behind a gives [a,a,b]; c behind the
// first a gives [a,c,a,b]. RemoveObject then drops both copies of a.
TEST(ObjectsBox, InsertsBehindAnItemOrAppendsAndRemovesEveryMatch) {
  CObjectsBox box;
  const Ptr a = MakeImage(L"a"), b = MakeImage(L"b");
  box.InsertObject(a, nullptr);
  box.InsertObject(b, MakeImage(L"stranger").get());
  box.InsertObject(a, a.get());
  box.InsertObject(MakeImage(L"c"), a.get());
  EXPECT_EQ(Ids(box), (std::vector<std::wstring>{L"a", L"c", L"a", L"b"}));
  EXPECT_EQ(box.GetObject(3)->InventState, b) << "a plain object shows itself";
  // An index equal to the item count is past the end and gives nullptr.
  EXPECT_EQ(box.GetObject(box.EnumObjects()), nullptr);
  box.RemoveObject(L"a");
  EXPECT_EQ(Ids(box), (std::vector<std::wstring>{L"c", L"b"}));
  EXPECT_TRUE(box.FindObjectInBox(L"b"));
  EXPECT_FALSE(box.FindObjectInBox(L"a"));
}

// The group child named __inv is its picture in the box, and the child named __cur is its picture
// on the cursor; the plain first child is passed over for both.
TEST(ObjectsBox, PicturesOfGroupsInTheBoxAndOnTheCursor) {
  const Ptr inv = MakeImage(L"__inv", CBaseSceneObject::ObjectFlagHidden);
  const Ptr cur = MakeImage(L"__cur", CBaseSceneObject::ObjectFlagHidden);
  const auto special = MakeGroup(L"key", {MakeImage(L"plain"), cur, inv});
  EXPECT_EQ(FindObjectInventCondition(special.get()), inv.get());
  g_Cursor.SetCursorObject(special);
  EXPECT_EQ(g_Cursor.GetCursorPicture(), cur.get());

  const Ptr firstHidden = MakeImage(L"1", CBaseSceneObject::ObjectFlagHidden);
  const auto hidden = MakeGroup(L"h", {firstHidden, MakeImage(L"2", CBaseSceneObject::ObjectFlagHidden)});
  // Without those special children, the first child is the picture even when it is hidden. An
  // empty group has none.
  EXPECT_EQ(FindObjectInventCondition(hidden.get()), firstHidden.get());
  EXPECT_EQ(FindObjectInventCondition(MakeGroup(L"empty", {}).get()), nullptr);

  // Carrying an empty group leaves the picture of the group carried before it, so the cursor still
  // shows cur.
  g_Cursor.SetCursorObject(MakeGroup(L"empty", {}));
  EXPECT_EQ(g_Cursor.GetCursorPicture(), cur.get()) << "a group without children keeps the picture";
  // Resets the shared cursor so later tests do not see the carried group.
  g_Cursor.ClearCursor(true);
}

// The group's state starts at its visible child s1. Stepping moves to s2 and makes s2 the group's
// visible state, and a step from the last child stays there. An unknown state id changes nothing,
// and a plain object's state is always itself.
TEST(ObjectsBox, ItemStatesStepWithoutWrapping) {
  const auto group = MakeGroup(L"g", {MakeImage(L"s1"), MakeImage(L"s2", CBaseSceneObject::ObjectFlagHidden)});
  CObjectsBox box;
  box.InsertObject(group, nullptr);
  box.InsertObject(MakeImage(L"plain"), nullptr);
  EXPECT_EQ(box.GetObject(0)->InventState->GetIdRef(), L"s1");
  box.SetItemNextState(L"g");
  EXPECT_EQ(box.GetObject(0)->InventState->GetIdRef(), L"s2");
  EXPECT_EQ(group->GetFirstVisibleState(), L"s2");
  box.SetItemNextState(L"g");
  EXPECT_EQ(box.GetObject(0)->InventState->GetIdRef(), L"s2") << "no wrap-around";
  box.SetItemStateById(L"g", L"s1");
  EXPECT_EQ(group->GetFirstVisibleState(), L"s1");
  box.SetItemStateById(L"g", L"none");
  EXPECT_EQ(box.GetObject(0)->InventState->GetIdRef(), L"s1");
  box.SetItemNextState(L"plain");
  EXPECT_EQ(box.GetObject(1)->InventState->GetIdRef(), L"plain");
}

// With an 800x600 work area and a hint 50 wide, the results fit a hint moved 10 right and 10 down
// from the mouse and then pulled back inside. At (780,100) the shifted x of 790 plus 50 would pass
// 800, so x becomes 750. At (0,0) the result is (10,10).
TEST(Cursor, HintIsKeptInsideTheWorkAreaAndClearCursorKeepsItUnlessReset) {
  CCursor& cursor = g_Cursor;
  cursor.SetWorkAreaSize(FloatVector(800.0f, 600.0f));
  EXPECT_EQ(cursor.GetHintPosition(IntVector(780, 100), 50.0f), FloatVector(750.0f, 110.0f));
  EXPECT_EQ(cursor.GetHintPosition(IntVector(0, 0), 50.0f), FloatVector(10.0f, 10.0f));

  cursor.SetHintText(L"look");
  cursor.SetShowHints(false);
  cursor.SetCursorObject(MakeImage(L"x"));
  // ClearCursor(false) drops only the carried object. ClearCursor(true) also resets the hint text
  // to empty and turns hints back on.
  cursor.ClearCursor(false);
  EXPECT_EQ(cursor.GetCursorObject(), nullptr);
  EXPECT_EQ(cursor.GetHintText(), L"look");
  EXPECT_FALSE(cursor.GetShowHints());
  cursor.ClearCursor(true);
  EXPECT_EQ(cursor.GetHintText(), L"");
  EXPECT_TRUE(cursor.GetShowHints());
  // Resets the shared cursor's work area, which this test was the only one to change.
  cursor.SetWorkAreaSize(FloatVector(1024.0f, 768.0f));
}

// A hint font or a picture under the carried thing named by a script and not found is said.
TEST(Cursor, UnknownHintFontAndPictureAreWarned) {
  // An empty font or picture name is a reset, not a lookup, so the log must contain no quoted
  // empty name.
  const std::string log = tarn::graphics::test::CaptureLog([] {
    g_Cursor.SetHintFont(L"nofont");
    g_Cursor.SetPreObject(L"nopicture");
    g_Cursor.SetHintFont(L"");
    g_Cursor.SetPreObject(L"");
  });
  EXPECT_NE(log.find("there is no font \"nofont\""), std::string::npos) << log;
  EXPECT_NE(log.find("there is no picture \"nopicture\""), std::string::npos) << log;
  EXPECT_EQ(log.find("\"\""), std::string::npos) << "no name, nothing to say: " << log;
}

// Records where the cursor draws it: the origin and the point (width, 0) of its own frame.
class PlacedImage : public CImageObject {
 public:
  // Mutable, because Draw is const yet must record where it was drawn.
  mutable FloatVector origin, edge;
  // Maps two points of the picture's own frame through the renderer's current matrix, which shows
  // both the place and the scale the cursor chose.
  void Draw(tarn::graphics::CRenderer* renderer) const override {
    origin = FloatVector(0.0f, 0.0f) * renderer->GetMatrix();
    edge = FloatVector(GetSize().X, 0.0f) * renderer->GetMatrix();
  }
};

// The mouse at (200,100) plus the offset (-10.5,4) gives (189.5,104), and x is truncated to 189.
// The edge at 289 means the 50-wide picture is stretched to 100.
TEST(Cursor, DrawsThePictureAtTheMouseScaledToTheObjectWidth) {
  test::QuietHost host;
  tarn::graphics::CRenderer renderer(host);
  boost::intrusive_ptr<PlacedImage> picture(new PlacedImage());
  picture->SetSize(FloatVector(50.0f, 20.0f));
  g_Cursor.SetCursorObject(picture);
  g_Cursor.SetObjectOffset(FloatVector(-10.5f, 4.0f));
  g_Cursor.Draw(&renderer, IntVector(200, 100));
  EXPECT_EQ(picture->origin, FloatVector(189.0f, 104.0f)) << "the offset mouse position, truncated";
  EXPECT_EQ(picture->edge, FloatVector(289.0f, 104.0f)) << "drawn 100 wide";
  // Zeroes the offset and clears the shared cursor so later tests start unchanged.
  g_Cursor.SetObjectOffset(FloatVector(0.0f, 0.0f));
  g_Cursor.ClearCursor(true);
}

}  // namespace
}  // namespace qe
