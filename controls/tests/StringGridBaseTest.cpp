// Geometry, scrolling, navigation and column sizing of the string grid.

#include "GridTestUtil.h"
#include "StringGridBase.h"

#include <gtest/gtest.h>

using gridtest::Click;
using gridtest::Key;

namespace {

// 6 columns of 50 px and 30 rows of 20 px with one fixed row and column, in
// a viewport of 200 x 100: the fixed row and four body rows fit.
struct BaseFixture : ::testing::Test {
  StringGridBase grid;
  void SetUp() override {
    // With the scroll bars off, the viewport is the widget less its frame, so the sizes tested
    // below do not depend on the platform's style.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.SetColCount(6);
    grid.SetRowCount(30);
    grid.SetDefaultColWidth(50);
    grid.SetDefaultRowHeight(20);
    const int frame = grid.frameWidth();
    // The frame lies on both sides, so twice its width is added to leave exactly 200 x 100 for the
    // cells.
    grid.resize(200 + 2 * frame, 100 + 2 * frame);
    grid.show();
    QApplication::processEvents();
  }
  TGridCoord CellAt(int x, int y) const { return grid.MouseCoord(x, y); }
};

TEST_F(BaseFixture, LookupsFollowScrollingWhileFixedCellsStay) {
  // Nothing is scrolled yet, so left is 2 * 50 = 100 and top is 3 * 20 = 60. Right and bottom lie
  // one past the cell.
  EXPECT_EQ(grid.CellRect(2, 3), (TRect{100, 60, 150, 80}));
  EXPECT_EQ(CellAt(120, 65), (TGridCoord{2, 3}));
  EXPECT_EQ(grid.VisibleRowCount(), 4);

  grid.SetTopRow(10);
  grid.SetLeftCol(3);
  // Column 2 and row 3 now lie before the first scrolled column and row, and a cell out of view
  // has an empty rectangle. Cell (3, 10) takes the place right after the fixed cells.
  EXPECT_TRUE(grid.CellRect(2, 3).IsEmpty());
  EXPECT_EQ(grid.CellRect(0, 0), (TRect{0, 0, 50, 20}));
  EXPECT_EQ(grid.CellRect(3, 10), (TRect{50, 20, 100, 40}));
  EXPECT_EQ(CellAt(10, 30), (TGridCoord{0, 10}));
  EXPECT_EQ(CellAt(60, 5), (TGridCoord{3, 0}));
  // A point beyond the last column yields the default coordinate, not the nearest cell.
  EXPECT_EQ(CellAt(500, 5), (TGridCoord{}));
  // The visible part of a block that reaches above the top row.
  EXPECT_EQ(grid.BoxRect(3, 8, 4, 11), (TRect{50, 20, 150, 60}));

  // The top row stops where the last row is fully visible.
  grid.SetTopRow(1000);
  // The request for 1000 is clamped: four body rows fit, and 30 - 4 = 26 shows rows 26 to 29.
  EXPECT_EQ(grid.TopRow(), 26);
}

// A grid that changes its fixed rows or columns shows its first scrollable
// row and column right after them, with the current cell there.
TEST_F(BaseFixture, ChangingTheFixedCountsShowsTheFirstScrollableCellsAtTheTopLeft) {
  grid.SetFixedCols(0);
  grid.SetFixedRows(0);
  EXPECT_EQ(grid.CellRect(0, 0), (TRect{0, 0, 50, 20}));
  EXPECT_EQ(CellAt(10, 5), (TGridCoord{0, 0}));
  EXPECT_EQ(grid.Col(), 0);
  EXPECT_EQ(grid.Row(), 0);

  grid.SetLeftCol(2);
  grid.SetTopRow(5);
  // The grid is scrolled first to show that the change drops the old position. Two fixed rows put
  // row 2 at y = 40, one fixed column puts column 1 at x = 50.
  grid.SetFixedRows(2);
  grid.SetFixedCols(1);
  EXPECT_EQ(grid.CellRect(1, 2), (TRect{50, 40, 100, 60}));
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 2);
}

TEST_F(BaseFixture, KeysMoveTheCurrentCellAndScrollItIntoView) {
  struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    TGridCoord cell;
  };
  // The steps build on each other from cell (1, 1). A page is the four visible body rows: PageDown
  // goes from row 2 to 6, PageUp from 29 to 25. Home stops after the fixed column, and a move past
  // the first or last row changes nothing.
  const std::vector<Step> steps = {
      {Qt::Key_Down, Qt::NoModifier, {1, 2}},   {Qt::Key_Right, Qt::NoModifier, {2, 2}},
      {Qt::Key_PageDown, Qt::NoModifier, {2, 6}}, {Qt::Key_End, Qt::NoModifier, {5, 6}},
      {Qt::Key_Home, Qt::NoModifier, {1, 6}},   {Qt::Key_End, Qt::ControlModifier, {5, 29}},
      {Qt::Key_Down, Qt::NoModifier, {5, 29}},  {Qt::Key_PageUp, Qt::NoModifier, {5, 25}},
      {Qt::Key_Home, Qt::ControlModifier, {1, 1}}, {Qt::Key_Up, Qt::NoModifier, {1, 1}},
  };
  for (const Step& s : steps) {
    Key(&grid, s.key, s.mods);
    EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), s.cell) << "after key " << std::hex << s.key;
    EXPECT_FALSE(grid.CellRect(grid.Col(), grid.Row()).IsEmpty());
  }
  Key(&grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid.TopRow(), 26);

  // Escape and Enter reach the window's cancel and default buttons.
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&grid, &e);
    EXPECT_FALSE(e.isAccepted());
  }
}

TEST_F(BaseFixture, RangeSelectionByShiftKeysAndDragging) {
  grid.SetOptions(grid.Options() | goRangeSelect);
  // Shift keeps (1, 1) as the anchor while the current cell moves to (2, 2). The plain Down
  // afterwards drops the range and goes on from the current cell, hence (2, 3).
  Key(&grid, Qt::Key_Down, Qt::ShiftModifier);
  Key(&grid, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 2, 2}));
  Key(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.Selection(), (TGridRect{2, 3, 2, 3}));

  const QPoint from = gridtest::CellCentre(grid, 1, 1), to = gridtest::CellCentre(grid, 3, 2);
  gridtest::Mouse(grid.viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
  gridtest::Mouse(grid.viewport(), QEvent::MouseMove, to, Qt::LeftButton);
  gridtest::Mouse(grid.viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 3, 2}));
  EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), (TGridCoord{3, 2}));

  // The range is rebuilt from the cell where the drag began, (1, 1), not from the current cell (3,
  // 2).
  Click(grid, gridtest::CellCentre(grid, 3, 4), Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 3, 4}));

  // Row selection widens the range to columns 1 to 5; the fixed column 0 stays out.
  grid.SetOptions(grid.Options() | goRowSelect);
  Click(grid, gridtest::CellCentre(grid, 2, 3));
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 3, 5, 3}));
}

TEST_F(BaseFixture, SelectCellCanRefuseAMove) {
  // A refused Down leaves the current cell on row 2 and does not skip ahead to row 4, while a
  // click straight on row 4 is allowed.
  grid.SetOnSelectCell([](QObject*, int, int r, bool& can) { can = r != 3; });
  Key(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 2);
  Key(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 2);
  Click(grid, gridtest::CellCentre(grid, 1, 3));
  EXPECT_EQ(grid.Row(), 2);
  Click(grid, gridtest::CellCentre(grid, 1, 4));
  EXPECT_EQ(grid.Row(), 4);
}

TEST_F(BaseFixture, DraggingAColumnBorderInTheFixedRowResizesIt) {
  // x = 100 is the right border of column 1, after the fixed column (0 to 50) and the column
  // itself (50 to 100); y = 10 lies inside the fixed row. A drop 30 px further right gives 50 + 30
  // = 80.
  const QPoint border(100, 10), dropped(130, 10);
  gridtest::Mouse(grid.viewport(), QEvent::MouseButtonPress, border, Qt::LeftButton);
  gridtest::Mouse(grid.viewport(), QEvent::MouseMove, dropped, Qt::LeftButton);
  gridtest::Mouse(grid.viewport(), QEvent::MouseButtonRelease, dropped, Qt::LeftButton);
  EXPECT_EQ(grid.ColWidths(1), 50);  // without goColSizing nothing happens

  grid.SetOptions(grid.Options() | goColSizing);
  gridtest::Mouse(grid.viewport(), QEvent::MouseButtonPress, border, Qt::LeftButton);
  gridtest::Mouse(grid.viewport(), QEvent::MouseMove, dropped, Qt::LeftButton);
  gridtest::Mouse(grid.viewport(), QEvent::MouseButtonRelease, dropped, Qt::LeftButton);
  EXPECT_EQ(grid.ColWidths(1), 80);
  EXPECT_EQ(grid.Row(), 1);  // the press in the fixed row selected nothing
}

TEST(StringGridBaseCounts, ShrinkingKeepsTheCurrentCellInside) {
  StringGridBase grid;
  grid.SetRowCount(10);
  grid.SetRow(8);
  grid.SetRowCount(4);
  EXPECT_EQ(grid.Row(), 3);
  // A single row cannot be fixed and hold the current cell too, so the fixed count falls to 0
  // along with the current row.
  grid.SetRowCount(1);
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(grid.Row(), 0);
}

}  // namespace
