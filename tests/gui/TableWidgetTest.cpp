#include <gtest/gtest.h>

#include <tuple>

#include "ControlsTestSupport.h"
#include "graphics/Surface.h"
#include "gui/TableWidget.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui::test {
namespace {

using CellSpec = std::tuple<int, int, int>;  // width, height, flex
using RowSpec = std::vector<CellSpec>;

// A parent that also records focus requests.
class CFocusSink : public CActionSink {
 public:
  void SetChildFocused(CWidget* widget) override { focused.push_back(widget); }
  std::vector<CWidget*> focused;
};

class TableTest : public TexturesFixture {
 protected:
  void SetUp() override {
    TexturesFixture::SetUp();
    AddTextures({{L"back", 8, 8}, {L"sel", 8, 8}, {L"sb", 16, 16}});
    templates = Node(L"templates");
    Add(templates, Node(L"table_template", {{L"id", L"t"},
                                            {L"lines_image", L"lines"},
                                            {L"default_back_image", L"back"},
                                            {L"default_selection_back", L"sel"},
                                            {L"scroll_template", L"sb"}}));
    Add(templates, Node(L"table_template", {{L"id", L"plain"}, {L"lines_image", L"lines"}}));
    Add(templates, Node(L"scroll_template", {{L"id", L"sb"},
                                             {L"vertical", L"true"},
                                             {L"back_image", L"sb"},
                                             {L"thumb_image", L"sb"},
                                             {L"top_image", L"sb"},
                                             {L"bottom_image", L"sb"}}));
    sink->AddWidget(table);
  }

  std::shared_ptr<core::CSettingsGroup> TableNode(
      const std::vector<RowSpec>& rows, std::vector<std::pair<std::wstring, std::wstring>> keys) {
    const auto node = Node(L"table", std::move(keys));
    const auto rowsGroup = Add(node, Node(L"rows"));
    for (const RowSpec& row : rows) {
      const auto rowGroup = Add(rowsGroup, Node(L"row"));
      lastRow = rowGroup;
      for (const auto& [w, h, flex] : row)
        Add(rowGroup, Node(L"cell", {{L"width", std::to_wstring(w)},
                                     {L"height", std::to_wstring(h)},
                                     {L"flex", std::to_wstring(flex)}}));
    }
    return node;
  }
  void Load(const std::vector<RowSpec>& rows,
            std::vector<std::pair<std::wstring, std::wstring>> keys) {
    table->Load(*TableNode(rows, std::move(keys)), *templates);
  }
  static std::vector<RowSpec> Rows(int count, int height = 20) {
    return std::vector<RowSpec>(count, RowSpec{{50, height, 0}, {60, height, 0}});
  }
  float CellY(int row) const { return table->GetCell(row, 0)->GetOffset().Y; }
  std::wstring Background(int row) {
    // The background is the child added right before the cell's content.
    const CWidget* content = table->GetCell(row, 0).get();
    const CWidget* previous = nullptr;
    for (auto it = table->GetWidgets(); !it.IsEnd(); it.Next()) {
      if (it.Get().get() == content) break;
      previous = it.Get().get();
    }
    auto* image = dynamic_cast<const CImageWidget*>(previous);
    return image && image->GetImage().GetTexture() == resources.GetTexture(L"sel") ? L"sel" : L"own";
  }

  std::shared_ptr<core::CSettingsGroup> templates;
  std::shared_ptr<core::CSettingsGroup> lastRow;
  const boost::intrusive_ptr<CFocusSink> sink = new CFocusSink;
  const boost::intrusive_ptr<CTableWidget> table = new CTableWidget(L"table", 1, 0);
};

// A negative flex is a mistake of the definition: said with the table's id, and taken as 0.
TEST_F(TableTest, ANegativeFlexIsNamedAndTakenAsNone) {
  const std::string log = graphics::test::CaptureLog(
      [&] { Load({{{10, 10, -7}, {100, 30, 1}}}, {{L"table_template", L"plain"}}); });
  EXPECT_NE(log.find("The table_widget \"table\" has a cell of flex -7, taken as 0"), std::string::npos) << log;
  table->SetSize(210, 30);
  EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{10, 200}));
}

TEST_F(TableTest, FlexibleColumnsShareTheSpareWidth) {
  const auto node = TableNode({{{10, 10, 1}, {100, 30, 0}, {10, 10, 2}}, {{40, 20, 1}}},
                              {{L"table_template", L"plain"}});
  Add(lastRow, Node(L"note"));
  Add(lastRow, Node(L"note"));
  Add(lastRow, Node(L"note"));  // not cells, yet they count as columns
  table->Load(*node, *templates);
  EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(4, 2));
  // Flex unit: the largest width * total flex / flex = 40 * 3 / 1.
  EXPECT_EQ(table->GetPreferredSize(), misc::FloatVector(120 + 100, 50));
  EXPECT_EQ(table->GetSize(), misc::FloatVector(220, 50));
  EXPECT_EQ(table->GetCell(1, 1), nullptr) << "padding cell";
  EXPECT_EQ(table->GetCell(1, 3), nullptr);
  EXPECT_EQ(table->GetCell(2, 0), nullptr);
  EXPECT_EQ(table->GetCell(0, -1), nullptr);
  EXPECT_EQ(table->GetCell(0, 4), nullptr);
  EXPECT_TRUE(table->GetFlags() & CBaseWidget::FlagClipDraw);

  table->SetSize(400, 50);
  EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{100, 100, 200, 0}));
  EXPECT_EQ(table->GetRowHeights(), (std::vector<float>{30, 20}));
  EXPECT_EQ(table->GetCell(0, 2)->GetOffset(), misc::FloatVector(200, 0));
  EXPECT_EQ(table->GetCell(1, 0)->GetOffset(), misc::FloatVector(0, 30));
  EXPECT_EQ(table->GetCell(0, 2)->GetSize(), misc::FloatVector(200, 30));
  EXPECT_TRUE(table->GetCell(0, 0)->GetFlags() & CBaseWidget::FlagHidden);
}

// Flexes as large as a file can write still share the spare width by their ratio.
TEST_F(TableTest, FlexesBeyondTheIntRangeTogetherShareTheWidth) {
  Load({{{10, 10, 2000000000}, {20, 10, 2000000000}}}, {{L"table_template", L"plain"}});
  EXPECT_EQ(table->GetPreferredSize(), misc::FloatVector(40, 10));
  table->SetSize(100, 10);
  EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{50, 50}));
}

TEST_F(TableTest, VisibleRowsLimitTheHeightAndShowTheScrollBar) {
  Load(Rows(10), {{L"table_template", L"t"}, {L"table_height", L"3"}});
  CScrollWidget* bar = table->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  const float barWidth = bar->GetSize().X;
  EXPECT_GT(barWidth, 0);
  EXPECT_EQ(table->GetSize(), misc::FloatVector(110 + barWidth, 60));
  EXPECT_EQ(bar->GetFlags() & 3, 0);
  EXPECT_EQ(bar->GetMaxValue(), 200);
  EXPECT_EQ(bar->GetPageSize(), 60);
  EXPECT_EQ(bar->GetWheelStep(), 12);
  EXPECT_EQ(bar->GetButtonValue(), 35);
  EXPECT_EQ(bar->GetOffset(), misc::FloatVector(110, 0));
  bar->SetValue(30);
  EXPECT_EQ(CellY(0), -30);
  EXPECT_EQ(CellY(2), 10);
  // A wheel turn over no cell widget goes to the scroll bar.
  EXPECT_TRUE(table->OnMouseWheel({5, 5}, -1, 0, false));
  EXPECT_NE(bar->GetValue(), 30);

  for (const wchar_t* height : {L"0", L"10", L"12"}) {
    Load(Rows(10), {{L"table_template", L"t"}, {L"table_height", height}});
    bar = table->GetScrollBar();
    EXPECT_EQ(table->GetSize().Y, 200) << height;
    EXPECT_EQ(bar->GetFlags() & 3, 3) << height;
  }
  // Loading again keeps one scroll bar among the children.
  sink->Update();
  int bars = 0;
  for (auto it = table->GetWidgets(); !it.IsEnd(); it.Next())
    bars += dynamic_cast<CScrollWidget*>(it.Get().get()) != nullptr;
  EXPECT_EQ(bars, 1);
}

// The bar that the first layout of a loaded table turns on is kept out of its flexible columns.
TEST_F(TableTest, AFlexibleColumnEndsWhereTheScrollBarBegins) {
  Load(std::vector<RowSpec>(10, RowSpec{{120, 20, 0}, {80, 20, 1}}), {{L"table_template", L"t"}, {L"table_height", L"3"}});
  CScrollWidget* bar = table->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  const float barWidth = bar->GetSize().X;
  EXPECT_EQ(table->GetSize().X, 200 + barWidth);
  EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{120, 80}));
  EXPECT_EQ(bar->GetOffset().X, 200);
}

TEST_F(TableTest, TheTitleRowStaysWhileTheOthersScrollUnderIt) {
  Load(Rows(10), {{L"table_template", L"t"}, {L"table_height", L"4"}, {L"has_title", L"true"}});
  CScrollWidget* bar = table->GetScrollBar();
  EXPECT_EQ(bar->GetMaxValue(), 180);
  EXPECT_EQ(bar->GetPageSize(), 60);
  EXPECT_EQ(bar->GetOffset().Y, 20);
  EXPECT_EQ(bar->GetSize().Y, 60);
  EXPECT_EQ(table->GetCell(0, 0)->GetLayer(), CWidget::LayerAlwaysOnTop);
  bar->SetValue(50);
  EXPECT_EQ(CellY(0), 0);
  EXPECT_EQ(CellY(1), -30);
  EXPECT_EQ(CellY(3), 10);
  // Drawing runs the title branch and draws the hidden cell contents itself.
  JournalT journal;
  table->GetCell(3, 1)->AddWidget(MakeProbe(L"p", &journal));
  table->Draw(*renderer);
  EXPECT_EQ(journal, JournalT{"p:draw"});
}

TEST_F(TableTest, SelectionSwapsBackgroundsAndIgnoresInvalidRows) {
  Load(Rows(4), {{L"table_template", L"t"}, {L"has_title", L"true"}});
  EXPECT_EQ(table->GetSelectedRow(), -1);
  for (int row : {4, -1, 0}) table->SelectRow(row);
  EXPECT_TRUE(sink->actions.empty());
  table->SelectRow(2);
  table->SelectRow(2);
  EXPECT_EQ(sink->actions, std::vector<std::wstring>{L"row_selected"});
  EXPECT_EQ(Background(2), L"sel");
  table->SelectRow(1);
  EXPECT_EQ(table->GetSelectedRow(), 1);
  EXPECT_EQ(Background(2), L"own");
  EXPECT_EQ(Background(1), L"sel");
}

TEST_F(TableTest, PressesSelectOnlyWhenEnabledAndAlwaysReachTheCells) {
  for (const wchar_t* enabled : {L"false", L"true"}) {
    Load(Rows(3), {{L"table_template", L"t"}, {L"enable_selection", enabled}});
    JournalT journal;
    const ProbePtrT probe = MakeProbe(L"p", &journal);
    probe->SetSize(50, 20);
    table->GetCell(1, 0)->AddWidget(probe);
    table->OnMouseDown({10, 25}, CBaseWidget::RightButton, 0, false);
    EXPECT_EQ(journal, JournalT{"p:down"}) << enabled;
    EXPECT_EQ(table->GetSelectedRow(), enabled == std::wstring(L"true") ? 1 : -1);
  }
}

// The cells abut: the pixel row or column where one cell ends is the first of the next, so a
// press there selects a row and a double click there is reported, as everywhere else on a cell.
TEST_F(TableTest, WhereTwoCellsMeetTheLaterOneIsHit) {
  Load(Rows(4), {{L"table_template", L"t"}, {L"enable_selection", L"true"}});
  for (const int row : {1, 2, 3}) {
    table->OnMouseDown({10, 20 * row}, CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(table->GetSelectedRow(), row);
  }
  sink->actions.clear();
  table->OnDoubleClick({50, 20}, 0, false);
  EXPECT_EQ(sink->actions, std::vector<std::wstring>{L"table_double_click"});
}

TEST_F(TableTest, DoubleClicksOnBodyCellsAreReported) {
  Load(Rows(3), {{L"table_template", L"t"}, {L"has_title", L"true"}});
  table->OnDoubleClick({10, 5}, 0, false);
  EXPECT_TRUE(sink->actions.empty());
  table->OnDoubleClick({10, 45}, 0, false);
  EXPECT_EQ(sink->actions, std::vector<std::wstring>{L"table_double_click"});
}

TEST_F(TableTest, ClearTableDropsTheFocusBeforeTheCells) {
  Load(Rows(2), {{L"table_template", L"plain"}});
  table->SelectRow(1);
  const WidgetPtrT cell = table->GetCell(0, 0);
  table->ClearTable();
  EXPECT_EQ(sink->focused, std::vector<CWidget*>{nullptr});
  EXPECT_TRUE(cell->GetFlags() & CBaseWidget::FlagDead);
  EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(0, 0));
  EXPECT_EQ(table->GetSelectedRow(), -1);
  // Rows added by a script wait for FitCells; the old layout is never applied to them.
  table->LoadRow(*Node(L"row"), *templates);
  table->Draw(*renderer);
  table->FitCells();
  EXPECT_EQ(table->GetCellsCount(), misc::Vector<int>(0, 1));

  sink->focused.clear();
  table->ClearTable();
  EXPECT_TRUE(sink->focused.empty()) << "no columns: nothing to clear";
}

// A lines strip with a real surface, so that its pieces reach the recording device: 15
// pieces of pitch 10, each drawn 8 by 6.
// Rows that scroll under a fixed title row are covered by it: a press or a double click on
// the title reaches only the title, never the hidden row beneath it.
TEST_F(TableTest, TheTitleCoversTheRowsScrolledUnderIt) {
  Load(Rows(10), {{L"table_template", L"t"}, {L"table_height", L"4"}, {L"has_title", L"true"},
                  {L"enable_selection", L"true"}});
  JournalT journal;
  for (const int row : {2, 3}) {
    const ProbePtrT probe = MakeProbe(row == 2 ? L"hidden" : L"shown", &journal);
    probe->SetSize(50, 20);
    table->GetCell(row, 0)->AddWidget(probe);
  }
  table->GetScrollBar()->SetValue(50);  // row 2 now spans y -10..10, under the title
  sink->actions.clear();
  table->OnMouseDown({10, 5}, CBaseWidget::LeftButton, 0, false);
  table->OnDoubleClick({10, 5}, 0, false);
  EXPECT_EQ(table->GetSelectedRow(), -1);
  EXPECT_TRUE(sink->actions.empty());
  EXPECT_TRUE(journal.empty()) << "a widget of a row out of sight under the title took the press";
  table->OnMouseDown({10, 25}, CBaseWidget::LeftButton, 0, false);  // row 3, shown below the title
  EXPECT_EQ(table->GetSelectedRow(), 3);
  EXPECT_EQ(journal, JournalT{"shown:down"});
}

// A table filled again with fewer rows while scrolled to its end shows its rows, not the room
// past them: the scroll value is brought back into the new range.
TEST_F(TableTest, RowsLoadedAgainAreNotLeftScrolledPastTheirEnd) {
  const struct {
    int rows;
    float value;  // the bar's value once the table holds `rows` rows
  } cases[] = {{4, 20}, {2, 0}};  // four rows of 20 seen three at a time; two rows need no bar
  for (const auto& c : cases) {
    Load(Rows(10), {{L"table_template", L"t"}, {L"table_height", L"3"}});
    table->GetScrollBar()->SetValue(140);  // the last three rows
    table->ClearTable();
    const auto rows = TableNode(Rows(c.rows), {});
    for (auto* row = rows->GetChild(L"rows").GetFirstChildRef(); row; row = row->GetNextSiblingRef())
      table->LoadRow(*row, *templates);
    table->FitCells();
    EXPECT_EQ(table->GetScrollBar()->GetValue(), c.value) << c.rows;
    EXPECT_EQ(CellY(0), -c.value) << c.rows;
  }
}

class TableDrawTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    platform::video::IDirectDrawSurface7::Shape shape;
    shape.width = 150;
    shape.height = 6;
    surface.SetDDSurface(new platform::video::IDirectDrawSurface7(nullptr, shape));
    graphics::CAnimatedTexture lines;
    lines.GetFrames().push_back({graphics::CTexture(&surface), 0.0f});
    lines.SetSize(150, 6);
    resources.AddTexture(L"lines", lines);
  }
  // Every drawn quad as "piece:x,y,w,h" (the piece told by its source x).
  std::vector<std::string> DrawnPieces() {
    renderer->FlushBatch();
    std::vector<std::string> pieces;
    for (const auto& draw : device.draws) {
      for (std::size_t q = 0; q + 6 <= draw.size(); q += 6) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u = 1e9f;
        for (std::size_t i = q; i < q + 6; ++i) {
          x0 = std::min(x0, draw[i].x);
          y0 = std::min(y0, draw[i].y);
          x1 = std::max(x1, draw[i].x);
          y1 = std::max(y1, draw[i].y);
          u = std::min(u, draw[i].u);
        }
        const int piece = static_cast<int>((u * 150 - 1) / 10 + 0.5f);
        pieces.push_back(std::to_string(piece) + ":" + std::to_string(int(x0 + 0.5f)) + "," +
                         std::to_string(int(y0 + 0.5f)) + "," + std::to_string(int(x1 - x0)) +
                         "," + std::to_string(int(y1 - y0)));
      }
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
  }
  graphics::CSurface surface{150, 6, graphics::PF_A8R8G8B8, 0};
};

TEST_F(TableDrawTest, FrameAndGridPiecesFollowTheColumnsAndRows) {
  Load(Rows(2), {{L"table_template", L"plain"}});
  table->DoDraw(*renderer);  // without the outline clip, every piece stays one quad
  std::vector<std::string> expected = {
      "13:0,17,110,6", "14:46,0,8,40", "8:46,17,8,6",                       // grid
      "9:0,0,110,6",   "10:0,34,110,6", "11:0,0,8,40",  "12:102,0,8,40",   // edges
      "5:46,0,8,6",    "7:46,34,8,6",   "4:0,17,8,6",   "6:102,17,8,6",    // joints
      "0:0,0,8,6",     "1:102,0,8,6",   "3:102,34,8,6", "2:0,34,8,6"};     // corners
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DrawnPieces(), expected);
}

TEST(TableFactory, CreatesATable) {
  RegisterWidgetTypes();
  EXPECT_NE(dynamic_cast<CTableWidget*>(CreateWidget(L"table_widget").get()), nullptr);
}

}  // namespace
}  // namespace tarn::gui::test
