/*
 * Lays out a grid of cells, each a content widget over a background image widget, with an optional
 * fixed title row, a scroll bar and grid lines cut from one image. Load reads the template and
 * rows, then FitCells sizes the table: MeasureGrid takes column widths and row heights from the
 * cells' layout boxes, SetSize shares spare width among flex columns and sizes each cell,
 * UpdateScrollBar sets the bar's range, and PlaceCells offsets the cells by the scroll value.
 * Cells are added hidden and DoDraw draws them itself, then the lines. Clicks select rows;
 * selections and double clicks notify the parent.
 */
#include "gui/TableWidget.h"

#include <algorithm>
#include <numeric>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/KeepAlive.h"
#include "gui/LayoutBox.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "misc/Rect.h"

namespace tarn::gui {
namespace {

constexpr int kBackgroundFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

// Sums the first count values, fewer if the vector is shorter: Sum({10, 20, 30}, 2) is 30.
float Sum(const std::vector<float>& values, std::size_t count) {
  count = std::min(count, values.size());
  return std::accumulate(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count), 0.0f);
}

// The running sums after every element but the last, each shifted by start.
std::vector<float> InnerBoundaries(const std::vector<float>& sizes, std::size_t count,
                                   float start) {
  std::vector<float> bounds;
  // Example: sizes {50, 30, 40}, count 3 and start 0 give {50, 80}; count must not exceed
  // sizes.size().
  for (std::size_t i = 0; i + 1 < count; ++i) bounds.push_back(start += sizes[i]);
  return bounds;
}

}  // namespace

// Size is kept so that a later SetBackground can stretch a new image to the cell.
void CTableWidget::CCell::SetSize(const misc::FloatVector& size) {
  Size = size;
  if (Content) Content->SetSize(size.X, size.Y);
  if (Background) Background->SetSize(size.X, size.Y);
}

void CTableWidget::CCell::SetOffset(float x, float y) {
  if (Content) Content->SetOffset(x, y);
  if (Background) Background->SetOffset(x, y);
}

void CTableWidget::CCell::SetBackground(const std::wstring& textureId) {
  if (!Background) return;
  Background->SetImage(textureId);
  // Flags and size are set again after the image changes, so the new background is boxed to the
  // cell like the first.
  Background->GetImage().SetFlags(kBackgroundFlags);
  Background->SetSize(Size.X, Size.Y);
}

misc::FloatVector CTableWidget::CCell::GetPreferredSize() const {
  // A cell without content or without a layout box asks for no space.
  if (!Content || !Content->GetLayoutBox()) return {0.0f, 0.0f};
  return Content->GetLayoutBox()->CalcMinSize();
}

CTableWidget::CTableWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask) {
  // Drawing is clipped to the table, which DrawRows and DoDraw rely on to skip rows and lines
  // outside it.
  AddFlags(FlagClipDraw);
}

CTableWidget::~CTableWidget() = default;

CTableWidget::Grid CTableWidget::MeasureGrid() const {
  Grid grid;
  // Each column's width and flex and each row's height are the maxima over the cells in it;
  // fixedWidth sums only the columns whose flex is 0. A negative column count gives an empty grid.
  const auto columns = static_cast<std::size_t>(std::max(m_CellsCount.X, 0));
  grid.widths.assign(columns, 0.0f);
  grid.flexes.assign(columns, 0);
  for (const RowT& row : m_Rows) {
    float height = 0.0f;
    for (std::size_t c = 0; c < row.size() && c < columns; ++c) {
      const misc::FloatVector size = row[c].GetPreferredSize();
      height = std::max(height, size.Y);
      grid.widths[c] = std::max(grid.widths[c], size.X);
      grid.flexes[c] = std::max(grid.flexes[c], row[c].Flex);
    }
    grid.heights.push_back(height);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    grid.totalFlex += grid.flexes[c];
    if (grid.flexes[c] == 0) grid.fixedWidth += grid.widths[c];
  }
  return grid;
}

float CTableWidget::ScrollBarWidth() const { return m_ScrollBar ? m_ScrollBar->GetSize().X : 0.0f; }

bool CTableWidget::IsScrollBarActive() const {
  return m_ScrollBar && (m_ScrollBar->GetFlags() & FlagDisabled) == 0;
}

// Example: table_height 3 with five rows limits the height; 0, or a count of at least the row
// count, does not.
bool CTableWidget::IsHeightLimited() const {
  return m_VisibleRows > 0 && static_cast<std::size_t>(m_VisibleRows) < m_Rows.size();
}

// The visible rows include the title row.
float CTableWidget::VisibleHeight(const std::vector<float>& heights) const {
  return IsHeightLimited() ? Sum(heights, static_cast<std::size_t>(m_VisibleRows))
                           : Sum(heights, heights.size());
}

misc::FloatVector CTableWidget::GetPreferredSize() const {
  const Grid grid = MeasureGrid();
  float flexUnit = 0.0f;
  // The flex space must give every flex column at least its measured width. Example: flexes 1 and
  // 3 with widths 40 and 90 need 40 × 4 / 1 = 160 and 90 × 4 / 3 = 120, so 160, shared as 40 and
  // 120.
  for (std::size_t c = 0; c < grid.flexes.size(); ++c) {
    if (grid.flexes[c] != 0)
      flexUnit = std::max(flexUnit, grid.widths[c] * static_cast<float>(grid.totalFlex) /
                                        static_cast<float>(grid.flexes[c]));
  }
  // The scroll bar's width is counted whenever a bar exists; the height is that of the visible
  // rows, title included.
  return {flexUnit + grid.fixedWidth + ScrollBarWidth(), VisibleHeight(grid.heights)};
}

void CTableWidget::SetSize(float width, float height) {
  CBaseWidget::SetSize(width, height);
  // The bar's state after this layout (UpdateScrollBar below), not its state before it:
  // otherwise flex columns laid out while the bar was still off reach under it.
  const bool barShown =
      m_ScrollBar && m_CellsCount.X > 0 && m_CellsCount.Y > 0 ? IsHeightLimited() : IsScrollBarActive();
  const float available = width - (barShown ? ScrollBarWidth() : 0.0f);
  Grid grid = MeasureGrid();
  // Spare width is shared in flex proportion. Example: available 300, fixedWidth 100 and flexes 1
  // and 3 give 50 and 150.
  for (std::size_t c = 0; c < grid.flexes.size(); ++c) {
    if (grid.flexes[c] != 0)
      grid.widths[c] = static_cast<float>(grid.flexes[c]) * (available - grid.fixedWidth) /
                       static_cast<float>(grid.totalFlex);
  }
  m_ColumnWidths = std::move(grid.widths);
  m_RowHeights = std::move(grid.heights);
  for (std::size_t r = 0; r < m_Rows.size(); ++r)
    for (std::size_t c = 0; c < m_Rows[r].size() && c < m_ColumnWidths.size(); ++c)
      m_Rows[r][c].SetSize({m_ColumnWidths[c], m_RowHeights[r]});
  // UpdateScrollBar then places the cells for the new sizes and scroll value.
  UpdateScrollBar();
}

void CTableWidget::UpdateScrollBar() {
  // With no cells, neither the bar nor the cells are touched.
  if (m_CellsCount.X <= 0 || m_CellsCount.Y <= 0) return;
  if (m_ScrollBar) {
    if (IsHeightLimited()) {
      // The title stays put, so it is left out of both the range and the page. Example: five rows
      // of 20 with a title and three visible give a range of 80 and a page of 40; the wheel then
      // moves 8.
      const float title = m_HasTitle && !m_RowHeights.empty() ? m_RowHeights[0] : 0.0f;
      const float total = Sum(m_RowHeights, m_RowHeights.size()) - title;
      const float visible = VisibleHeight(m_RowHeights) - title;
      m_ScrollBar->RemFlags(FlagHidden | FlagDisabled);
      m_ScrollBar->SetMaxValue(total);
      m_ScrollBar->SetPageSize(visible);
      m_ScrollBar->SetWheelStep(0.2f * visible);
      const float barWidth = ScrollBarWidth();
      // The bar starts below the title at the right edge and runs to the bottom.
      m_ScrollBar->SetOffset(GetSize().X - barWidth, title);
      m_ScrollBar->SetSize(barWidth, GetSize().Y - title);
    } else {
      m_ScrollBar->SetMaxValue(0.0f);
      m_ScrollBar->SetPageSize(0.0f);
      m_ScrollBar->AddFlags(FlagHidden | FlagDisabled);
    }
    // Fewer rows than before can leave the value past the new end, which would scroll the rows
    // out of sight.
    if (m_ScrollBar->GetValue() > m_ScrollBar->GetMaxValue() - m_ScrollBar->GetPageSize())
      m_ScrollBar->SetValue(m_ScrollBar->GetValue());
  }
  PlaceCells();
}

std::vector<float> CTableWidget::RowTops(const std::vector<float>& heights) const {
  std::vector<float> tops(heights.size());
  // Rows start the scroll value above the top, but the title row is pinned at 0 while still taking
  // up its height. Example: heights {20, 30, 30} with scroll 10 give tops {0, 10, 40}.
  float y = m_ScrollBar ? -m_ScrollBar->GetValue() : 0.0f;
  for (std::size_t r = 0; r < heights.size(); ++r) {
    tops[r] = (r == 0 && m_HasTitle) ? 0.0f : y;
    y += heights[r];
  }
  return tops;
}

void CTableWidget::PlaceCells() {
  // Only rows and columns the last layout measured: a script may add rows before FitCells.
  const auto laid = m_RowHeights.begin() + static_cast<std::ptrdiff_t>(LaidRows());
  const std::vector<float> tops = RowTops(std::vector<float>(m_RowHeights.begin(), laid));
  for (std::size_t r = 0; r < tops.size(); ++r) {
    // Each cell's x is the sum of the column widths before it.
    float x = 0.0f;
    for (std::size_t c = 0; c < m_Rows[r].size() && c < m_ColumnWidths.size(); ++c) {
      m_Rows[r][c].SetOffset(x, tops[r]);
      x += m_ColumnWidths[c];
    }
  }
}

void CTableWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  const CKeepAlive self(*this);
  CWidget::OnChildAction(action, sender);
  // A move of the scroll bar shifts the cells to its new value.
  if (m_ScrollBar && sender == m_ScrollBar.get() && action == L"value_changed") PlaceCells();
}

// The point is in the table's coordinates; the title band is the first row's height from the top.
bool CTableWidget::IsOnTitle(const misc::IntVector& point) const {
  return m_HasTitle && !m_RowHeights.empty() && static_cast<float>(point.Y) < m_RowHeights[0];
}

bool CTableWidget::IsReachableAt(const CWidget& child, const misc::IntVector& point) const {
  // A title row covers the rows that scroll under it: their cells take nothing on it.
  if (!IsOnTitle(point)) return true;
  // The loop starts at 1, so the title row's own cells stay reachable, and so do children that are
  // not cells, such as the scroll bar.
  for (std::size_t r = 1; r < m_Rows.size(); ++r) {
    for (const CCell& cell : m_Rows[r])
      if (&child == cell.Content.get() || &child == cell.Background.get()) return false;
  }
  return true;
}

std::vector<std::size_t> CTableWidget::RowsAt(const misc::IntVector& point) const {
  // A title row covers the rows that scroll under it: a point on it is on the title alone.
  const std::size_t rowCount =
      IsOnTitle(point) ? std::min<std::size_t>(1, m_Rows.size()) : m_Rows.size();
  // The cells abut: the row or column where one cell ends is the next one's first, not a gap.
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < rowCount; ++r) {
    for (const CCell& cell : m_Rows[r]) {
      if (!cell.Content) continue;
      const misc::FloatVector& at = cell.Content->GetOffset();
      const misc::FloatVector& size = cell.Content->GetSize();
      if (misc::FloatRect(at.X, at.Y, size.X, size.Y)
              .IsContains(static_cast<float>(point.X), static_cast<float>(point.Y)))
        rows.push_back(r);
    }
  }
  return rows;
}

bool CTableWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                               bool broadcast) {
  const CKeepAlive self(*this);
  // Collected first: a handler of "row_selected" may rebuild the table.
  if (m_SelectionEnabled)
    for (const std::size_t row : RowsAt(point)) SelectRow(static_cast<int>(row));
  return CWidget::OnMouseDown(point, button, modifiers, broadcast);
}

bool CTableWidget::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  const CKeepAlive self(*this);
  // The parent is told once for each non-title row under the point; the title row never raises a
  // double click.
  for (const std::size_t row : RowsAt(point)) {
    if (row == 0 && m_HasTitle) continue;
    if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"table_double_click", this);
  }
  return CWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CTableWidget::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                                bool broadcast) {
  // If the base handling does not take the wheel, it goes to the scroll bar; whenever a bar
  // exists, hidden or not, the table reports the wheel as handled.
  if (CWidget::OnMouseWheel(point, steps, modifiers, broadcast)) return true;
  if (!m_ScrollBar) return false;
  m_ScrollBar->OnMouseWheel(point, steps, modifiers, broadcast);
  return true;
}

void CTableWidget::ReadLines(const std::wstring& textureId) {
  graphics::CImage lines(textureId);
  lines.SetFlags(graphics::CImage::FlagIntDest);
  const misc::Vector<int> size = lines.GetTextureSize();
  // The image is split into kPieces columns of equal width, each trimmed by one pixel on either
  // side. Example: a pitch of 10 gives piece k the source x 1 + 10k and a width of 8.
  const int pitch = size.X / static_cast<int>(kPieces);
  for (std::size_t k = 0; k < kPieces; ++k) {
    m_Lines[k] = lines;
    m_Lines[k].SetSourceRect({1 + static_cast<int>(k) * pitch, 0, std::max(pitch - 2, 0), size.Y});
  }
}

void CTableWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  ClearTable();
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"table_template");
  look.ReadString(L"default_back_image", m_DefaultBackground);
  ReadLines(look.GetValue(L"lines_image"));
  // table_height is the count of rows shown before the table scrolls, title included; 0 shows them
  // all.
  ReadIntValue(node, L"table_height", m_VisibleRows);
  node.ReadBool(L"has_title", m_HasTitle);
  node.ReadBool(L"enable_selection", m_SelectionEnabled);
  node.ReadString(L"selection_back", m_SelectionBackground);
  // Without a node value, the template's default selection background is used.
  if (m_SelectionBackground.empty()) m_SelectionBackground = look.GetValue(L"default_selection_back");

  // A scroll bar exists only when the template names a scroll template; it stays hidden until
  // UpdateScrollBar finds the height limited.
  if (!look.GetValue(L"scroll_template").empty()) {
    // A table loaded again replaces its scroll bar instead of stacking another.
    if (m_ScrollBar) RemoveWidget(m_ScrollBar);
    const graphics::CImage none;
    m_ScrollBar = new CScrollWidget(none, none, none, none, true, L"", 0, 0);
    m_ScrollBar->Load(look, templates);
    m_ScrollBar->AddFlags(FlagHidden | FlagDisabled);
    m_ScrollBar->SetButtonValue(35.0f);
  }

  const core::CSettingsGroup& rows = node.GetChild(L"rows");
  for (const core::CSettingsGroup* row = rows.GetFirstChildRef(); row;
       row = row->GetNextSiblingRef()) {
    if (row->GetId() != L"row") continue;
    LoadRow(*row, templates);
    // Only the first child, and only if it is a row, becomes the title; its cells are lifted over
    // the rows that scroll beneath it.
    if (!m_HasTitle || row != rows.GetFirstChildRef()) continue;
    for (const CCell& cell : m_Rows.back()) {
      cell.Content->SetLayer(LayerAlwaysOnTop);
      cell.Background->SetLayer(LayerAlwaysOnTop);
    }
  }
  // Every row is padded with default-constructed cells up to the widest row's cell count.
  for (RowT& row : m_Rows) row.resize(static_cast<std::size_t>(m_CellsCount.X));

  FitCells();
  if (m_ScrollBar) {
    // A loaded table starts scrolled to the top.
    m_ScrollBar->SetValue(0.0f);
    m_ScrollBar->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
    m_ScrollBar->SetOffset(GetSize().X - ScrollBarWidth(), 0.0f);
    m_ScrollBar->SetSize(0.0f, GetSize().Y);
    AddWidget(m_ScrollBar);
    UpdateScrollBar();
  }
  CWidget::Load(node, templates);
}

void CTableWidget::LoadRow(const core::CSettingsGroup& rowGroup,
                           const core::CSettingsGroup& templates) {
  RowT row;
  for (const core::CSettingsGroup* group = rowGroup.GetFirstChildRef(); group;
       group = group->GetNextSiblingRef()) {
    if (group->GetId() != L"cell") continue;
    CCell cell;
    // Content and background are both added hidden, the background first; DrawRow draws them in
    // that same order.
    cell.Content = new CWidget(L"", 0, 0);
    cell.Content->Load(*group, templates);
    cell.Content->AddFlags(FlagHidden);
    cell.OwnBackground = group->GetValue(L"back_image");
    if (cell.OwnBackground.empty()) cell.OwnBackground = m_DefaultBackground;
    cell.Background = new CImageWidget(cell.OwnBackground, L"", 0, 0);
    cell.Background->AddFlags(FlagHidden);
    cell.Background->GetImage().SetFlags(kBackgroundFlags);
    ReadIntValue(*group, L"flex", cell.Flex);
    // A negative flex is reported and taken as 0, which makes a fixed column.
    if (cell.Flex < 0) {
      CWindow::ReportDefinitionMistake(
          core::Warning, misc::FormatW(L"The table_widget \"%s\"%s has a cell of flex %d, taken as 0", GetId(),
                                       CWindow::OfLoadingWindow(), cell.Flex));
      cell.Flex = 0;
    }
    AddWidget(cell.Background);
    AddWidget(cell.Content);
    row.push_back(std::move(cell));
  }
  m_Rows.push_back(std::move(row));
  // The column count is the largest child count of any row group.
  m_CellsCount.X = std::max(m_CellsCount.X, static_cast<int>(rowGroup.EnumChildren()));
  ++m_CellsCount.Y;
}

void CTableWidget::FitCells() {
  const misc::FloatVector size = GetPreferredSize();
  SetSize(size.X, size.Y);
}

void CTableWidget::ClearTable() {
  // Widgets are removed, after focus is dropped, only when the table had cells; the rows, counts
  // and selection are reset in any case.
  if (m_CellsCount.X >= 1 && m_CellsCount.Y >= 1) {
    SetChildFocused(nullptr);
    for (const RowT& row : m_Rows) {
      for (const CCell& cell : row) {
        if (cell.Content) RemoveWidget(cell.Content);
        if (cell.Background) RemoveWidget(cell.Background);
      }
    }
  }
  m_Rows.clear();
  m_CellsCount = {0, 0};
  m_SelectedRow = -1;
}

WidgetPtrT CTableWidget::GetCell(int row, int column) const {
  // Indices outside the row and column counts give null.
  if (row < 0 || column < 0 || row >= m_CellsCount.Y || column >= m_CellsCount.X) return nullptr;
  const RowT& cells = m_Rows[static_cast<std::size_t>(row)];
  const auto c = static_cast<std::size_t>(column);
  return c < cells.size() ? cells[c].Content : nullptr;
}

void CTableWidget::SelectRow(int row) {
  // Out-of-range rows, the current row and the title row are ignored, so a repeated click sends no
  // second row_selected.
  if (row < 0 || static_cast<std::size_t>(row) >= m_Rows.size() || row == m_SelectedRow ||
      (row == 0 && m_HasTitle))
    return;
  // The previous row goes back to each cell's own background.
  if (m_SelectedRow >= 0 && static_cast<std::size_t>(m_SelectedRow) < m_Rows.size())
    for (CCell& cell : m_Rows[static_cast<std::size_t>(m_SelectedRow)])
      cell.SetBackground(cell.OwnBackground);
  m_SelectedRow = row;
  for (CCell& cell : m_Rows[static_cast<std::size_t>(row)]) cell.SetBackground(m_SelectionBackground);
  OnRowSelected();
}

void CTableWidget::OnRowSelected() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"row_selected", this);
}

// Rows and columns added since the last SetSize are left out of placing and drawing until the next
// layout.
std::size_t CTableWidget::LaidRows() const { return std::min(m_Rows.size(), m_RowHeights.size()); }

std::size_t CTableWidget::LaidColumns() const {
  return std::min(static_cast<std::size_t>(std::max(m_CellsCount.X, 0)), m_ColumnWidths.size());
}

void CTableWidget::DrawPiece(graphics::CRenderer& renderer, std::size_t piece, float x, float y,
                             float w, float h) const {
  m_Lines[piece].Draw(renderer, {x, y, w, h});
}

void CTableWidget::DrawRow(graphics::CRenderer& renderer, std::size_t row) const {
  for (const CCell& cell : m_Rows[row]) {
    if (cell.Background) cell.Background->Draw(renderer);
    if (cell.Content) cell.Content->Draw(renderer);
  }
}

void CTableWidget::DrawRows(graphics::CRenderer& renderer, const std::vector<float>& heights,
                            std::size_t first) const {
  // The table clips its drawing to itself: rows wholly outside it, with a row's height to spare
  // for content that reaches past its cell, would only be clipped away, every frame.
  const std::vector<float> tops = RowTops(heights);
  // Rows are drawn last to first, so an earlier row lies over a later one. Example: a row 30 high
  // at top -70 fails -70 + 60 > 0 and is skipped.
  for (std::size_t r = heights.size(); r-- > first;) {
    if (tops[r] + 2.0f * heights[r] > 0.0f && tops[r] - heights[r] < GetSize().Y) DrawRow(renderer, r);
  }
}

void CTableWidget::DoDraw(graphics::CRenderer& renderer) {
  CWidget::DoDraw(renderer);
  const std::size_t rows = LaidRows(), columns = LaidColumns();
  const std::vector<float> heights(m_RowHeights.begin(),
                                   m_RowHeights.begin() + static_cast<std::ptrdiff_t>(rows));
  GridLines lines;
  lines.pieceWidth = static_cast<float>(m_Lines[0].GetSourceRect().Width);
  lines.pieceHeight = static_cast<float>(m_Lines[0].GetSourceRect().Height);
  lines.width = Sum(m_ColumnWidths, columns);
  lines.height = VisibleHeight(heights);
  lines.total = Sum(heights, rows);
  // The scroll counts only while the bar is active; a hidden bar's value is ignored.
  lines.scroll = IsScrollBarActive() ? -m_ScrollBar->GetValue() : 0.0f;
  lines.columns = InnerBoundaries(m_ColumnWidths, columns, 0.0f);
  // The title is drawn on its own only while the height is limited; otherwise it is an ordinary
  // row drawn by DrawRows.
  const bool title = m_HasTitle && IsHeightLimited() && rows > 0;
  // DrawTitle leaves a clip below the title pushed, so rows, inner lines and border are clipped to
  // it until PopState below.
  if (title) DrawTitle(renderer, lines, heights[0]);
  DrawRows(renderer, heights, title ? 1u : 0u);
  // Row boundaries move with the scroll; column boundaries do not.
  lines.rows = InnerBoundaries(heights, rows, lines.scroll);
  // Only the boundaries whose pieces reach into the table, which clips its drawing to itself.
  const float half = lines.pieceHeight / 2.0f, height = GetSize().Y;
  lines.rows.erase(std::remove_if(lines.rows.begin(), lines.rows.end(),
                                  [&](float r) { return r + half <= 0.0f || r - half >= height; }),
                   lines.rows.end());
  DrawInnerLines(renderer, lines);
  DrawBorder(renderer, lines);
  if (title) renderer.PopState();
}

void CTableWidget::DrawTitle(graphics::CRenderer& renderer, const GridLines& lines, float h0) const {
  const float pw = lines.pieceWidth, ph = lines.pieceHeight, W = lines.width, H = lines.height;
  // The title row and its frame are drawn before the clip below, so they stay whole.
  DrawRow(renderer, 0);
  DrawPiece(renderer, 9, 0, 0, W, ph);
  DrawPiece(renderer, 11, 0, 0, pw, H);
  DrawPiece(renderer, 12, W - pw, 0, pw, H);
  DrawPiece(renderer, 13, 0, h0 - ph / 2, W, ph);
  for (const float b : lines.columns) {
    DrawPiece(renderer, 14, b - pw / 2, 0, pw, h0);
    DrawPiece(renderer, 8, b - pw / 2, h0 - ph / 2, pw, ph);
  }
  DrawPiece(renderer, 4, 0, h0 - ph / 2, pw, ph);
  DrawPiece(renderer, 6, W - pw, h0 - ph / 2, pw, ph);
  // The other rows scroll beneath the title.
  renderer.PushState();
  // The clip spans from the bottom of the title to the bottom of the visible height, across the
  // laid-out width.
  renderer.SetClipPoly(misc::Poly4FromRect({0.0f, h0, W, H - h0}));
}

void CTableWidget::DrawInnerLines(graphics::CRenderer& renderer, const GridLines& lines) const {
  const float pw = lines.pieceWidth, ph = lines.pieceHeight;
  // Each row boundary gets a horizontal piece across the width; vertical pieces start at the
  // scroll offset and run the total height of all rows, so they scroll with the rows, with a
  // crossing piece at each row boundary.
  for (const float r : lines.rows) DrawPiece(renderer, 13, 0, r - ph / 2, lines.width, ph);
  for (const float b : lines.columns) {
    DrawPiece(renderer, 14, b - pw / 2, lines.scroll, pw, lines.total);
    for (const float r : lines.rows) DrawPiece(renderer, 8, b - pw / 2, r - ph / 2, pw, ph);
  }
}

void CTableWidget::DrawBorder(graphics::CRenderer& renderer, const GridLines& lines) const {
  const float pw = lines.pieceWidth, ph = lines.pieceHeight, W = lines.width, H = lines.height;
  DrawPiece(renderer, 9, 0, 0, W, ph);
  DrawPiece(renderer, 10, 0, H - ph, W, ph);
  DrawPiece(renderer, 11, 0, 0, pw, H);
  DrawPiece(renderer, 12, W - pw, 0, pw, H);
  // Each column boundary gets a piece at the top and bottom edges, and each row boundary one at
  // the left and right edges.
  for (const float b : lines.columns) {
    DrawPiece(renderer, 5, b - pw / 2, 0, pw, ph);
    DrawPiece(renderer, 7, b - pw / 2, H - ph, pw, ph);
  }
  for (const float r : lines.rows) {
    DrawPiece(renderer, 4, 0, r - ph / 2, pw, ph);
    DrawPiece(renderer, 6, W - pw, r - ph / 2, pw, ph);
  }
  // The corners are drawn last, so they lie over the edges and line ends.
  DrawPiece(renderer, 0, 0, 0, pw, ph);
  DrawPiece(renderer, 1, W - pw, 0, pw, ph);
  DrawPiece(renderer, 3, W - pw, H - ph, pw, ph);
  DrawPiece(renderer, 2, 0, H - ph, pw, ph);
}

}  // namespace tarn::gui
