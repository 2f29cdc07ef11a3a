/*
 * Tests the layout box: how it divides a row or column between fixed and flexible children, how it
 * packs them along the main axis and aligns them across it, how it sizes itself to its content,
 * its minimum size, and how a widget builds boxes from a loaded node. Each child widget gets its
 * own box; AddChild links that box into its parent's box. A box with an owner sizes and places the
 * owner's widget; a box without an owner keeps its size itself.
 */
#include <gtest/gtest.h>

#include "gui/LayoutBox.h"
#include "gui/WidgetFactory.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

using BoxPtrT = CBaseWidget::CLayoutBox::BoxPtrT;
using Box = CBaseWidget::CLayoutBox;

// A widget with its own box and a given size.
struct Sized {
  // The probe widget that owns the box, and the box that lays it out. The box is given only a raw
  // pointer to the widget, so the widget must be kept alive by this struct.
  ProbePtrT widget;
  BoxPtrT box;
};

// Sets the widget's size before creating its box, so the box starts from that size as its base.
Sized MakeSized(const std::wstring& id, float w, float h, std::uint32_t flex = 0) {
  Sized s{MakeProbe(id, nullptr), nullptr};
  s.widget->SetSize(w, h);
  s.box = std::make_shared<Box>(s.widget.get());
  s.box->SetFlex(flex);
  return s;
}

struct RowCase {
  const char* name;
  bool horizontal;
  int pack;
  int align;
  std::uint32_t flexA, flexB, flexC;
  // Expected offsets and sizes of A, B, C.
  misc::FloatVector pos[3];
  misc::FloatVector size[3];
};

TEST(LayoutBox, DistributesAndPlacesRowsAndColumns) {
  const float third = 200.0f / 3.0f;
  // Every case uses children of 100 x 10, 50 x 20 and 50 x 20 in a 300 x 50 row or a 50 x 50
  // column. In "flex stretch", the 200 left after A's 100 goes 1 : 2 to B and C, giving 66.7 and
  // 133.3. Their own widths of 50 add nothing. In "pack center", the 200 of children are centred
  // in 300, starting at 50. Align center puts B at y = (50 - 20) / 2 = 15. In the column case, A
  // and C split the 30 left after B's 20, 15 each.
  const RowCase cases[] = {
      {"flex stretch",
       true,
       Box::PackStart,
       Box::AlignStretch,
       0,
       1,
       2,
       {{0, 0}, {100, 0}, {100 + third, 0}},
       {{100, 50}, {third, 50}, {2 * third, 50}}},
      {"pack end",
       true,
       Box::PackEnd,
       Box::AlignStretch,
       0,
       0,
       0,
       {{100, 0}, {200, 0}, {250, 0}},
       {{100, 50}, {50, 50}, {50, 50}}},
      {"pack center, align center",
       true,
       Box::PackCenter,
       Box::AlignCenter,
       0,
       0,
       0,
       {{50, 20}, {150, 15}, {200, 15}},
       {{100, 10}, {50, 20}, {50, 20}}},
      {"align end",
       true,
       Box::PackStart,
       Box::AlignEnd,
       0,
       0,
       0,
       {{0, 40}, {100, 30}, {150, 30}},
       {{100, 10}, {50, 20}, {50, 20}}},
      {"vertical flex, align start",
       false,
       Box::PackStart,
       Box::AlignStart,
       1,
       0,
       1,
       {{0, 0}, {0, 15}, {0, 35}},
       {{100, 15}, {50, 20}, {50, 15}}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProbePtrT owner = MakeProbe(L"o", nullptr);
    auto box = std::make_shared<Box>(owner.get());
    box->SetOrient(c.horizontal);
    box->SetPack(c.pack);
    box->SetAlign(c.align);
    Sized parts[] = {MakeSized(L"a", 100, 10, c.flexA), MakeSized(L"b", 50, 20, c.flexB),
                     MakeSized(L"c", 50, 20, c.flexC)};
    for (Sized& part : parts) {
      owner->AddWidget(part.widget);
      box->AddChild(part.box);
    }
    const Sized loose = MakeSized(L"abs", 7, 7);
    loose.box->SetAbsolute(true);
    box->AddChild(loose.box);
    owner->SetSize(c.horizontal ? 300 : 50, c.horizontal ? 50 : 50);
    // Sizes are set first, then the children are placed from (0, 0). Offsets are read only after
    // both calls.
    box->ResizeChildren();
    box->Place(0, 0, true);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(parts[i].widget->GetOffset(), c.pos[i]) << i;
      EXPECT_EQ(parts[i].widget->GetSize(), c.size[i]) << i;
    }
    // The absolute child takes part in neither step, so it stays at its own offset.
    EXPECT_EQ(loose.widget->GetOffset(), misc::FloatVector(0, 0));
  }
}

TEST(LayoutBox, FitSizesToContent) {
  const ProbePtrT owner = MakeProbe(L"o", nullptr);
  auto box = std::make_shared<Box>(owner.get());
  box->SetInsets({5, 0, 5, 0});
  const Sized a = MakeSized(L"a", 40, 10), b = MakeSized(L"b", 60, 30);
  box->AddChild(a.box);
  box->AddChild(b.box);
  box->SetAlign(Box::AlignStart);
  // In a row, the content is 40 + 60 = 100 wide, plus the left and right insets of 5, giving 110.
  // The height is the tallest child, 30. Fit also hands the box's insets on to the owner.
  box->Fit();
  EXPECT_EQ(owner->GetSize(), misc::FloatVector(110, 30));
  EXPECT_EQ(owner->GetInsets().Left, 5);

  // A flexible child of main size 30 with flex 1 of 3 asks for a main length of 90.
  auto flexBox = std::make_shared<Box>(nullptr);
  const Sized f1 = MakeSized(L"f", 30, 5, 1), f2 = MakeSized(L"g", 10, 5, 2);
  flexBox->AddChild(f1.box);
  flexBox->AddChild(f2.box);
  flexBox->SetAlign(Box::AlignStart);
  // f2 needs 10 * 3 / 2 = 15 to get its share, while f1 needs 90. The box asks for the larger of
  // the two.
  EXPECT_EQ(flexBox->CalcMinSize(), misc::FloatVector(90, 5));
  EXPECT_EQ(flexBox->GetSize(), misc::FloatVector(0, 0)) << "CalcMinSize changes nothing";
  flexBox->Fit();
  // The box has no owner, so Fit keeps the size on the box itself.
  EXPECT_EQ(flexBox->GetSize(), misc::FloatVector(90, 5));

  auto onlyAbsolute = std::make_shared<Box>(nullptr);
  const Sized loose = MakeSized(L"l", 20, 20);
  loose.box->SetAbsolute(true);
  onlyAbsolute->AddChild(loose.box);
  // Absolute children count for nothing, so a box holding only absolute children fits to zero.
  onlyAbsolute->Fit();
  EXPECT_EQ(onlyAbsolute->GetSize(), misc::FloatVector(0, 0));
}

TEST(LayoutBox, MinimumSizeOnlyGrows) {
  const ProbePtrT owner = MakeProbe(L"o", nullptr);
  owner->SetSize(300, 10);
  Box box(owner.get());
  // A minimum below the owner's current size leaves the owner as it is. A later, smaller minimum
  // is ignored.
  box.SetMinSize(200, 0);
  EXPECT_EQ(owner->GetSize(), misc::FloatVector(300, 10));
  box.SetMinSize(100, 0);
  EXPECT_EQ(box.GetMinSize(), misc::FloatVector(200, 0));
  // The width of 50 is raised to the minimum of 200, while the height of 50 is taken as given.
  box.Resize(50, 50);
  EXPECT_EQ(owner->GetSize(), misc::FloatVector(200, 50));
}

TEST(LayoutBox, LoadBuildsBoxesAndWidgetsFromTheNode) {
  CWidgetFactory::Instance().Register(
      L"probe_widget", [] { return static_cast<CWidget*>(new CProbe(L"", nullptr)); });
  const auto node =
      Node(L"panel", {{L"width", L"200"}, {L"height", L"40"}, {L"orient", L"horizontal"}});
  // The panel's row holds the left widget, a spacer of 10, and a flexible column whose content is
  // centred across it. "insets" sets the panel's insets. "lines" is an element the layout does not
  // know.
  Add(node, Node(L"probe_widget", {{L"id", L"left"}, {L"width", L"50"}}));
  Add(node, Node(L"spacer", {{L"width", L"10"}}));
  const auto vbox = Add(node, Node(L"vbox", {{L"flex", L"1"}, {L"align", L"center"}}));
  Add(vbox, Node(L"probe_widget", {{L"id", L"inner"}, {L"width", L"20"}, {L"height", L"10"}}));
  Add(node, Node(L"insets", {{L"left", L"4"}, {L"right", L"6"}}));
  Add(node, Node(L"lines"));
  Add(node, Node(L"no_such_widget"));

  const ProbePtrT panel = MakeProbe(L"", nullptr);
  const std::string log =
      CaptureLog([&] { panel->Load(*node, core::CSettingsGroup::GetEmptyGroup()); });
  // Only the element whose name looks like a widget type is reported. The other elements are read
  // or skipped silently, and loading goes on.
  EXPECT_EQ(log, "[gui 30] <no_such_widget id=\"\"> is no widget type: it is left out\n")
      << "other elements are the widget's own; one named like a widget is a mistake";
  // The widget inside the vbox becomes a child of the panel itself. The boxes add no widgets of
  // their own.
  EXPECT_EQ(ChildIds(*panel), L"innerleft");
  EXPECT_EQ(panel->GetInsets(), FloatInsets(4, 0, 6, 0));
  panel->UpdateLayout();
  const auto left = panel->GetWidget(L"left");
  const auto inner = panel->GetWidget(L"inner");
  EXPECT_EQ(panel->GetSize(), misc::FloatVector(200, 40));
  EXPECT_EQ(left->GetOffset(), misc::FloatVector(4, 0));
  // The default alignment stretches left to the panel's full height of 40.
  EXPECT_EQ(left->GetSize(), misc::FloatVector(50, 40));
  // The column takes the rest: 200 - 10 of insets - 50 - 10 of spacer = 130, from x 64.
  EXPECT_EQ(inner->GetOffset(), misc::FloatVector(64 + 55, 0));

  // A dead child leaves the box tree with it: the column now starts at 14 and is 180 wide.
  panel->RemoveWidget(left);
  // Update runs between the removal and the layout.
  panel->Update();
  panel->UpdateLayout();
  // Centred in 180: (180 - 20) / 2 = 80.
  EXPECT_EQ(inner->GetOffset(), misc::FloatVector(14 + 80, 0));
}

TEST(LayoutBox, AWidgetThatDroppedItsChildrenStaysInItsParentsLayout) {
  CWidgetFactory::Instance().Register(
      L"probe_widget", [] { return static_cast<CWidget*>(new CProbe(L"", nullptr)); });
  // a (with a child of its own) and b side by side in a row.
  const auto node = Node(L"panel", {{L"width", L"300"}, {L"height", L"100"}});
  const auto first = Add(node, Node(L"probe_widget", {{L"id", L"a"}, {L"width", L"50"}}));
  Add(first, Node(L"probe_widget", {{L"id", L"a1"}, {L"width", L"10"}}));
  Add(node, Node(L"probe_widget", {{L"id", L"b"}, {L"width", L"60"}}));
  const ProbePtrT panel = MakeProbe(L"", nullptr);
  panel->Load(*node, core::CSettingsGroup::GetEmptyGroup());
  const auto a = panel->GetWidget(L"a");
  const auto b = panel->GetWidget(L"b");

  // a keeps its place in the panel's row, so a stays stretched across the panel's height and b
  // stays right after a's 50.
  a->RemoveAllWidgets();  // drops a's own box, not a's place in the panel's layout
  panel->SetSize(400, 200);
  panel->UpdateLayout();
  EXPECT_EQ(a->GetSize(), misc::FloatVector(50, 200));
  EXPECT_EQ(b->GetOffset(), misc::FloatVector(50, 0));

  // A widget loaded anew keeps its place too.
  a->Load(*Node(L"probe_widget", {{L"id", L"a"}, {L"width", L"50"}}), core::CSettingsGroup::GetEmptyGroup());
  panel->SetSize(400, 150);
  panel->UpdateLayout();
  EXPECT_EQ(a->GetSize().Y, 150);
  EXPECT_EQ(b->GetOffset(), misc::FloatVector(50, 0));
}

TEST(LayoutBox, BadNumbersAndDeepNestingAreRefused) {
  // Width "wide" and x "nan" are not numbers, and the hbox elements nest 100 deep. Each problem is
  // logged with the value quoted, and the rest of the node is still read, so the layer 3 still
  // applies.
  auto node = Node(L"panel", {{L"width", L"wide"}, {L"x", L"nan"}, {L"layer", L"3"}});
  auto at = node;
  for (int i = 0; i < 100; ++i) at = Add(at, Node(L"hbox"));
  const ProbePtrT panel = MakeProbe(L"", nullptr);
  const std::string log =
      CaptureLog([&] { panel->Load(*node, core::CSettingsGroup::GetEmptyGroup()); });
  EXPECT_NE(log.find("\"wide\""), std::string::npos);
  EXPECT_NE(log.find("\"nan\""), std::string::npos);
  EXPECT_NE(log.find("nested deeper"), std::string::npos);
  // The rejected x leaves the offset at its default.
  EXPECT_EQ(panel->GetOffset(), misc::FloatVector(0, 0));
  EXPECT_EQ(panel->GetLayer(), 3u);
}

}  // namespace
}  // namespace tarn::gui::test
