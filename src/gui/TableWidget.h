#pragma once
// Rows of cells laid out as a grid. Every cell is a plain widget container loaded from a
// definition, over a background picture of its own; columns and rows are sized from the
// cells' preferred sizes, flexible columns share the spare width, a frame and grid lines
// come from one strip of 15 pieces, an optional title row stays put while the other rows
// scroll under it, and a selected row swaps its cell backgrounds.
//
// The cells' widgets are hidden children of the table: the table draws them itself, while
// mouse routing reaches them as usual.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Image.h"
#include "gui/ImageWidget.h"
#include "gui/ScrollWidget.h"

namespace tarn::gui {

class CTableWidget : public CWidget {
 public:
  // One cell: its content, its background and its share of the spare width. Padding cells
  // have neither content nor background.
  struct CCell {
    WidgetPtrT Content;
    boost::intrusive_ptr<CImageWidget> Background;
    int Flex = 0;
    std::wstring OwnBackground;
    misc::FloatVector Size;

    void SetSize(const misc::FloatVector& size);
    void SetOffset(float x, float y);
    void SetBackground(const std::wstring& textureId);
    misc::FloatVector GetPreferredSize() const;
  };
  using RowT = std::vector<CCell>;

  CTableWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CTableWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;
  // Tells the parent "row_selected".
  virtual void OnRowSelected();

  // Appends one row; the table is laid out again only by FitCells.
  void LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
  void FitCells();
  void ClearTable();
  WidgetPtrT GetCell(int row, int column) const;
  const misc::Vector<int>& GetCellsCount() const { return m_CellsCount; }
  void SelectRow(int row);
  int GetSelectedRow() const { return m_SelectedRow; }

  CScrollWidget* GetScrollBar() const { return m_ScrollBar.get(); }
  const std::vector<float>& GetColumnWidths() const { return m_ColumnWidths; }
  const std::vector<float>& GetRowHeights() const { return m_RowHeights; }

 private:
  struct Grid {
    std::vector<float> widths;
    std::vector<float> heights;
    std::vector<int> flexes;
    std::int64_t totalFlex = 0;  // flexes come from files: their sum may pass the int range
    float fixedWidth = 0.0f;
  };
  static constexpr std::size_t kPieces = 15;

  Grid MeasureGrid() const;
  float ScrollBarWidth() const;
  bool IsScrollBarActive() const;
  bool IsHeightLimited() const;
  // The heights of the first visible rows, or of all, over the given heights.
  float VisibleHeight(const std::vector<float>& heights) const;
  void UpdateScrollBar();
  void PlaceCells();
  // Where each row of those heights begins, the scroll taken off all but a title row.
  std::vector<float> RowTops(const std::vector<float>& heights) const;
  void ReadLines(const std::wstring& textureId);
  void DrawPiece(graphics::CRenderer& renderer, std::size_t piece, float x, float y, float w,
                 float h) const;
  void DrawRow(graphics::CRenderer& renderer, std::size_t row) const;
  // Draws the rows of those heights from first on, the last first.
  void DrawRows(graphics::CRenderer& renderer, const std::vector<float>& heights, std::size_t first) const;
  // What the lines of the grid are drawn from: a line piece's size, the table's width, its
  // visible and its whole height, the scroll offset, and where the inner lines lie.
  struct GridLines {
    float pieceWidth = 0.0f, pieceHeight = 0.0f;
    float width = 0.0f, height = 0.0f, total = 0.0f;
    float scroll = 0.0f;
    std::vector<float> columns, rows;
  };
  // The title row (h0 high) with its lines; the rows drawn after it are clipped beneath it
  // until the caller pops the renderer's state.
  void DrawTitle(graphics::CRenderer& renderer, const GridLines& lines, float h0) const;
  void DrawInnerLines(graphics::CRenderer& renderer, const GridLines& lines) const;
  // The outer edges, where the inner lines meet them, and the corners.
  void DrawBorder(graphics::CRenderer& renderer, const GridLines& lines) const;
  // Rows and columns that both the cells and the last layout know.
  std::size_t LaidRows() const;
  std::size_t LaidColumns() const;
  // On a title row, the cells of the rows scrolled beneath it take nothing.
  bool IsReachableAt(const CWidget& child, const misc::IntVector& point) const override;
  // The indices of the rows whose cell contents hold the point.
  std::vector<std::size_t> RowsAt(const misc::IntVector& point) const;
  // Whether the point lies on a title row, which covers the rows that scroll beneath it.
  bool IsOnTitle(const misc::IntVector& point) const;

  std::vector<RowT> m_Rows;
  std::wstring m_DefaultBackground;
  misc::Vector<int> m_CellsCount;
  std::vector<float> m_ColumnWidths;
  std::vector<float> m_RowHeights;
  int m_VisibleRows = 0;
  boost::intrusive_ptr<CScrollWidget> m_ScrollBar;
  bool m_HasTitle = false;
  bool m_SelectionEnabled = false;
  std::wstring m_SelectionBackground;
  int m_SelectedRow = -1;
  std::array<graphics::CImage, kPieces> m_Lines;
};

}  // namespace tarn::gui
