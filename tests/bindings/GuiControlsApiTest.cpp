// The controls, the tree, the time line and the editor widgets as scripts drive them.
#include <tuple>

#include "Fixture.h"
#include "app/ResourceManager.h"
#include "corvane/Convert.h"
#include "gui/TimeLineWidget.h"
#include "gui/Window.h"
#include "support/GuiTestSupport.h"
#include "support/SyntheticFont.h"

namespace tarn::bindings::test {
namespace {

// A host with a font for the text controls in the global "font".
class GuiControlsApiTest : public ScriptTest {
 protected:
  // The base SetUp runs first, so the host and its Lua state exist before the font is pushed.
  void SetUp() override {
    ScriptTest::SetUp();
    // Pushes the address of the fixture's synthetic font as a const CFont* and stores it in the
    // global font. The list and edit controls then use it, and the font lives as long as the test.
    corvane::impl::PushValue<const graphics::CFont*>(*host, host->GetLuaState(), &synthetic.font);
    lua_setglobal(host->GetLuaState(), "font");
  }
  graphics::test::SyntheticFont synthetic;
};

TEST_F(GuiControlsApiTest, ScriptsBuildAndDriveTheControls) {
  EXPECT_TRUE(Run(R"(
    local gui, G = tarn.gui, tarn.graphics
    local img = G.CImage('no such texture')
    local panel = gui.CWidget('panel', 0, 0)

    local label = gui.CLabelWidgetPtrT(gui.CLabelWidget())
    local button = gui.CButtonWidget(img, label, 'ok', 0, 0)
    panel.AddWidget(gui.CButtonWidgetPtrT(button))
    button.SetText('OK')
    assert(tostring(button.GetText()) == 'OK')
    assert(button.GetButtonState() == button.GetButtonStateInt())
    button.DisableButton(true)
    assert(button.GetButtonStateInt() == gui.CButtonWidget.StateDisabled)
    button.SetLabelColor(gui.CButtonWidget.StateOver, G.Color(1, 2, 3))

    local box = gui.CCheckboxWidget(img, img, nil, 'remember', 'check', 0, 0)
    box.Check(true, false)
    assert(box.IsChecked())
    box.SetUnspecifiedState()
    assert(not box.IsChecked())

    local combo = gui.CComboBoxWidget('combo', 0, 0)
    combo.ClearLines()
    assert(combo.EnumLines() == 0 and combo.GetSelectedLine() == -1)

    local list = gui.CListWidget(img, nil, font, 'list', 0, 0)
    list.AddLine('a') list.AddLine('b') list.SetLine(1, 'c')
    assert(tostring(list.GetLine(1)) == 'c')
    assert(list.FindLine('c') == 1)
    list.SelectLine(1, false)
    list.RemoveLine(0)
    assert(list.EnumLines() == 1 and list.GetSelectedLine() == 0)
    list.SetListColors(gui.CListWidget.ListColorSelection, G.Color(0, 0, 0))

    local edit = gui.CEditWidget(img, img, 'start', font, gui.FloatInsets(), 'edit', 0, 0)
    edit.SetMaxChars(10)
    edit.SetText('typed')
    assert(tostring(edit.GetText()) == 'typed')
    edit.SetEditColors(2, G.Color(9, 9, 9))

    local scroll = gui.CScrollWidget(img, img, img, img, true, 'scroll', 0, 0)
    scroll.SetMaxValue(100) scroll.SetValue(40)
    assert(scroll.GetValue() == 40 and scroll.GetMaxValue() == 100)

    local slider = gui.CSliderWidget(img, img, 'slider', 0, 0)
    slider.SetValue(0.25, false)
    assert(slider.GetValue() == 0.25)

    local bar = gui.CProgressBarWidget()
    bar.SetImages(img, img) bar.SetValue(0.5)
    local tabs = gui.CTabWidget('tabs', 0, 0)
    assert(tabs.EnumPanels() == 0 and tabs.GetPanelContent('none') == nil)
    local table = gui.CTableWidget('table', 0, 0)
    assert(table.GetCellsCount().X == 0 and table.GetCell(3, 3) == nil)
    local radio = gui.CRadioButtonGroupWidget('', '', nil, 'radio', 0, 0)
    assert(radio.GetChecked() == -1)
    local clip = gui.CClipWidgetPtrT(gui.CClipWidget('clip', 0, 0))
    assert(clip.GetClip() ~= nil)
    assert(gui.CListWidget.ListColorTextOver == 2 and gui.CButtonWidget.StatePressed == 2)
  )")) << LastError();
  // An index past the three edit colours is refused, not written past the table.
  EXPECT_FALSE(Run(R"(
    local img = tarn.graphics.CImage('no such texture')
    local edit = tarn.gui.CEditWidget(img, img, '', nil, tarn.gui.FloatInsets(), 'e', 0, 0)
    edit.SetEditColors(3, tarn.graphics.Color(1, 1, 1))
  )"));
  // Only the construction is tried, and it must fail.
  EXPECT_FALSE(Run("tarn.gui.CToolbarWidget()")) << "the toolbar has no script constructor";
}

// Buttons made with one caption label each add it, so it lies under all of them. The label
// cannot take in the first button: that loop kept both alive for ever and sent every search
// of the tree round it until the stack ran out.
TEST_F(GuiControlsApiTest, ACaptionSharedByButtonsCannotTakeInOneOfThem) {
  // label is the caption of both buttons, so adding first under label would close a loop, and it
  // is refused. label finds no 'first' in its subtree, and a deep search from first ends with
  // nothing.
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local img = tarn.graphics.CImage('no such texture')
    local label = gui.CLabelWidgetPtrT(gui.CLabelWidget())
    local first = gui.CButtonWidget(img, label, 'first', 0, 0)
    local second = gui.CButtonWidget(img, label, 'second', 0, 0)
    label.AddWidget(gui.CWidgetPtrT(first))
    assert(label.GetWidget('first', true).get() == nil)
    assert(first.GetWidget('none', true).get() == nil)
  )")) << LastError();
}

// on_tree is called for each added node with the event, the node and a nil second node, and it
// returns true. AddNode takes user data before user type. seen[2] begins with '0' because
// EventNodeAdded is 0. Adding under a leaf gives nil, since only a group node takes children.
TEST_F(GuiControlsApiTest, TheTreeTakesNodesAndAsksItsScriptHandler) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local Node = gui.CTreeWidget.CNode
    tree = gui.CTreeWidgetPtrT(gui.CTreeWidget())
    seen = {}
    function on_tree(t, event, node, other)
      seen[#seen + 1] = event .. tostring(node.GetText())
      assert(t.GetFirstNode() ~= nil and other == nil)
      return true
    end
    tree.SetEventHandler(tarn.lua.CLua.GetLua('bindings_test'), 'on_tree')
    local img = tarn.graphics.CImage('no such texture')
    local group = tree.AddNode(img, 'group', 7, 3)
    group.RaiseFlag(Node.FlagGroup + Node.FlagExpanded)
    local leaf = tree.AddNode(img, 'leaf', group, 8, 4)
    assert(group.GetUserData() == 7 and group.GetUserType() == 3, 'user data comes before user type')
    assert(leaf.GetParent().GetUserData() == 7 and group.GetFirstChild().GetUserData() == 8)
    assert(group.ReadFlag(Node.FlagGroup) and not leaf.ReadFlag(Node.FlagGroup))
    assert(tree.FindNodeByUserData(8).GetUserType() == 4 and tree.FindNodeByUserData(99) == nil)
    assert(tree.AddNode(img, 'orphan', leaf, 9, 0) == nil, 'a leaf is no group')
    assert(seen[1] == gui.CTreeWidget.EventNodeAdded .. 'group' and seen[2] == '0leaf')

    local selected = gui.CTreeWidget.SelectedNodesT()
    leaf.RaiseFlag(Node.FlagSelected)
    tree.GetSelectedNodes(selected)
    assert(selected.size() == 1 and tostring(selected.at(0).GetText()) == 'leaf')
    assert(tostring(selected.begin().value.GetText()) == 'leaf' and selected.begin() + 1 == selected._end())
    selected.push_back(group)
    assert(selected.back().GetUserData() == 7)
    assert(gui.CTreeWidget.EventOnNodeSelection == 6 and Node.FlagExpanded == 2)
  )")) << LastError();
  // at(0) on a fresh, empty selection list is an error whose text carries the deque's out-of-range
  // message.
  EXPECT_FALSE(Run("tarn.gui.CTreeWidget.SelectedNodesT().at(0)"));
  EXPECT_NE(LastError().find("deque: at - index out of range"), std::string::npos) << LastError();
  // A handler that answers nothing, or a string, is reported.
  for (const char* body : {"", "return 'yes'"}) {
    EXPECT_FALSE(Run(std::string("function on_tree() ") + body + " end "
                     "tree.AddNode(tarn.graphics.CImage('no such texture'), 'late', 1, 0)")) << body;
    EXPECT_FALSE(errors.empty());
  }
}

TEST_F(GuiControlsApiTest, TheTimeLineGivesItsRowsKeyPointsAndPairs) {
  // window is kept global, so C++ can reach it and the later chunk can find the time line inside
  // it.
  ASSERT_TRUE(Run("window = tarn.gui.CWindowPtrT(tarn.gui.CWindow())")) << LastError();
  auto* window = static_cast<gui::CWindow*>(const_cast<void*>(ObjectOf("window.get()")));
  ASSERT_NE(window, nullptr);
  core::CResourceManager resources;
  // Each texture is registered under the id, width and height in its tuple. The ids match the ones
  // the Load attributes name below.
  for (auto [id, w, h] : {std::tuple{L"kp", 40, 10}, {L"an", 40, 8}, {L"aa", 40, 8}, {L"bar", 10, 10},
                          {L"thumb", 6, 30}, {L"scale", 10, 30}}) {
    graphics::CAnimatedTexture texture;
    texture.SetSize(w, h);
    resources.AddTexture(id, texture);
  }
  // At 25 frames per second, which the script reads back, frame 25 comes to 1000 ms.
  boost::intrusive_ptr<gui::CTimeLineWidget> line(new gui::CTimeLineWidget(L"timeline", 100, 25, 4.0f));
  window->AddWidget(line);
  line->SetSize(400, 200);
  // Each panel is a plain widget, 80 wide and h high, under the given id.
  const auto panel = [](const wchar_t* id, float h) {
    gui::WidgetPtrT widget(new gui::CWidget(id, 0, 0));
    widget->SetSize(80, h);
    return widget;
  };
  // The close button, the labels panel with its animation bar, and the main panel with its scale
  // and animations are added as children before Load runs.
  const gui::WidgetPtrT labels = panel(L"panel_labels", 0), main = panel(L"panel_main", 0);
  labels->AddWidget(panel(L"panel_animation_bar", 24));
  main->AddWidget(panel(L"panel_scale", 30));
  main->AddWidget(panel(L"panel_animations", 0));
  line->AddWidget(panel(L"button_close", 20));
  line->AddWidget(labels);
  line->AddWidget(main);
  // The node's attributes give the length, the step, the scale offset and the texture ids
  // registered above. The second node is named GUITemplates.
  line->Load(*gui::test::Node(L"time_line_widget", {{L"length", L"10"}, {L"step_line", L"5"}, {L"scale_offset", L"20"}, {L"keypoint_image", L"kp"}, {L"anim_image_normal", L"an"},
                                                     {L"anim_image_assigned", L"aa"}, {L"anim_bar_image", L"bar"},
                                                     {L"thumb_image", L"thumb"}, {L"scale_bar_image", L"scale"}}),
             *gui::test::Node(L"GUITemplates"));
  // Key points come back in frame order, and GetNearestKeyPointByFrame(21) picks 20. Each
  // animation bar from the walk is a pair of the row and its label. Removing the row leaves no
  // bars.
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local line = __cast(window.GetWidget('timeline').get(), gui.CTimeLineWidget)
    assert(line.GetFramesPerSecond() == 25)
    assert(line.FrameToTime(25) == 1000)
    local row = line.AddAnimationBar('walk', 42)
    assert(line.EnumAnimationBars() == 1 and row.GetUserData() == 42)
    assert(line.GetAnimationBarByUserData(42).GetUserData() == 42)
    assert(line.GetAnimationBarByUserData(7) == nil)
    local first = row.InsertKeyPoint(10, true, 0)
    row.InsertKeyPoint(20, false, 0)
    assert(row.EnumKeyPoints() == 2 and row.GetKeyPointByFrame(10).GetFrame() == 10)
    assert(first.IsInterpolate() and row.GetNearestKeyPointByFrame(21).GetFrame() == 20)

    local frames = {}
    local it = row.GetKeyPoints()
    while not it.IsEnd() do frames[#frames + 1] = it.Get().GetFrame() it.Next() end
    assert(#frames == 2 and frames[1] == 10 and frames[2] == 20)
    local spans = row.GetAnimations()
    assert(not spans.IsEnd() and spans.Get().GetLeft().GetFrame() == 10)

    local bars = line.GetAnimationBars()
    local pair = bars.Get()
    assert(pair.first.GetUserData() == 42 and tostring(pair.second.GetText()) == 'walk')
    assert(gui.CTimeLineWidget[''] == nil, 'the pair has no table')
    assert(line.RemoveAnimationBar(row) and line.EnumAnimationBars() == 0)
  )")) << LastError();
  // The time line has no script constructor, so this call fails.
  EXPECT_FALSE(Run("tarn.gui.CTimeLineWidget()"));
}

// FlagCanResize + FlagCanRotate gives 3. A gizmo with nothing to transform answers false for its
// first location. The CLuaWidget's overload table name reads back as set. Effects are accepted
// with or without a holder, and then all are removed.
TEST_F(GuiControlsApiTest, EditorWidgetsAndEffectsComeFromScripts) {
  EXPECT_TRUE(Run(R"(
    local gui = tarn.gui
    local T = gui.CTransformationWidget
    local gizmo = T()
    gizmo.SetTransformFlags(T.FlagCanResize + T.FlagCanRotate)
    assert(gizmo.GetTransformFlags() == 3 and gizmo.GetDragType() == T.NoDrag)
    assert(tostring(T('named').GetId()) == 'named' and T.DragAll == 4 and T.FlagMaintainRatio == 8)
    gizmo.SetPivot(tarn.misc.FloatVector(2, 3))
    assert(gizmo.GetPivot().Y == 3)
    local out = tarn.misc.Location()
    assert(not gizmo.GetFirstTransformingLocation(out))

    local scripted = gui.CLuaWidget('scripted', 0, 0)
    scripted.SetOverloadTable('hooks')
    assert(tostring(scripted.GetOverloadTable()) == 'hooks')

    local w = gui.CWidget('moving', 0, 0)
    w.AddEffect(gui.CPositionChangeEffectPtrT(gui.CPositionChangeEffect(tarn.misc.FloatVector(5, 5), 100, 0, nil)))
    w.AddEffect(gui.CColorChangeEffect(tarn.graphics.Color(1, 2, 3), 100, 0, nil))
    w.RemoveAllEffects()
  )")) << LastError();
}

}  // namespace
}  // namespace tarn::bindings::test
