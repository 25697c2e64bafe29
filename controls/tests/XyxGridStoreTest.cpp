// Text store, column map, records and row/column operations of the data grid.

#include "GridModes.h"
#include "XyxGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets its own fixture object and so a fresh 5 x 5 grid; column swaps, fonts and texts
// cannot carry over from one test to the next.
struct StoreFixture : ::testing::Test {
  XyxGrid grid;
  void SetUp() override {
    grid.SetColCount(5);
    grid.SetRowCount(5);
  }
};

// Row operations and measuring alike over the store and a source.
struct SharedStoreFixture : StoreFixture, ::testing::WithParamInterface<gridtest::GridMode> {
  // Bound to the grid of the base class, which is constructed before this member, so the reference
  // is valid from the start.
  gridtest::ModeFiller fill{grid, GetParam()};
  // The base sizes the grid first, because Cover() is meant to run on the final 5 x 5 layout.
  void SetUp() override {
    StoreFixture::SetUp();
    fill.Cover();
  }
};

// Every TEST_P of this fixture runs once per mode, so a check written there must hold for both;
// what only one mode does belongs in a TEST_F.
INSTANTIATE_TEST_SUITE_P(BothModes, SharedStoreFixture,
                         ::testing::Values(gridtest::GridMode::Store, gridtest::GridMode::Source),
                         gridtest::ModeName);

// SetStr and GetStr take row before column, GetCellStr and Cells column before row: (5, 2) and (2,
// 5) name the same cell. Row 5 is already one past the last row of the five-row grid.
TEST_F(StoreFixture, TextsLiveApartFromTheBaseStringsAndTheRowCount) {
  grid.SetStr(5, 2, QStringLiteral("t"));
  EXPECT_EQ(grid.GetCellStr(2, 5), QStringLiteral("t"));
  EXPECT_TRUE(grid.Cells(2, 5).isEmpty());

  // Shrinking the grid keeps the texts beyond it; growing shows them again.
  grid.SetStr(4, 1, QStringLiteral("row four"));
  grid.SetRowCount(2);
  EXPECT_EQ(grid.GetStr(4, 1), QStringLiteral("row four"));
  grid.SetRowCount(6);
  EXPECT_EQ(grid.GetStr(4, 1), QStringLiteral("row four"));

  // A cell never set reads empty and makes the row known to the store.
  EXPECT_TRUE(grid.GetStr(9, 3).isEmpty());
  // No text was ever written to row 9, the highest written row being 5, so the insert succeeds
  // only because of the read just above.
  EXPECT_TRUE(grid.InsertRows(9, 1));
}

TEST_F(StoreFixture, BadIndexesReadEmptyAndStoreNothing) {
  EXPECT_TRUE(grid.GetStr(-1, 0).isEmpty());
  // Column comes first in this call, so the negative index is the row; in the SetCellStr call
  // below it is the column.
  EXPECT_TRUE(grid.GetCellStr(0, -3).isEmpty());
  EXPECT_FALSE(grid.SetStr(-1, 0, QStringLiteral("x")));
  EXPECT_FALSE(grid.SetCellStr(-2, 0, QStringLiteral("x")));
  EXPECT_FALSE(grid.SwapRows(-1, 2));
  EXPECT_FALSE(grid.SwapCols(1, -1));
  EXPECT_FALSE(grid.CopyRow(-1, 0));
  // Reading far outside the filled area allocates nothing worth noting and
  // still answers; the store only learns that the row exists.
  EXPECT_TRUE(grid.GetStr(2000000000, 0).isEmpty());
  EXPECT_TRUE(grid.GetStr(0, 2000000000).isEmpty());
  // The index still fits a 32-bit int, but a store that allocated every row up to it would need
  // two billion entries.
  EXPECT_TRUE(grid.SetStr(2000000000, 1, QStringLiteral("far")));
  EXPECT_EQ(grid.GetStr(2000000000, 1), QStringLiteral("far"));
}

TEST_F(StoreFixture, InsertRowsShiftsTexts) {
  // A new grid already counts five rows, yet the insert is refused: the index is checked against
  // the rows the store knows, not against RowCount.
  XyxGrid empty;
  EXPECT_FALSE(empty.InsertRows(0, 2));

  for (int r = 0; r < 3; ++r) grid.SetStr(r, 1, QString::number(r));
  // Rows 0 to 2 are known, so 3 is one past the end. Inserting there is refused rather than
  // treated as appending.
  EXPECT_FALSE(grid.InsertRows(3, 1));
  EXPECT_FALSE(grid.InsertRows(-1, 1));
  ASSERT_TRUE(grid.InsertRows(0, 2));
  EXPECT_TRUE(grid.GetStr(0, 1).isEmpty());
  EXPECT_TRUE(grid.GetStr(1, 1).isEmpty());
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("0"));
  EXPECT_EQ(grid.GetStr(3, 1), QStringLiteral("1"));
  EXPECT_EQ(grid.GetStr(4, 1), QStringLiteral("2"));
}

TEST_F(StoreFixture, SwapColsTradesTextsAndInputSettingsButNotWidths) {
  for (int r = 0; r < 4; ++r) {
    grid.SetStr(r, 1, QStringLiteral("one%1").arg(r));
    grid.SetStr(r, 3, QStringLiteral("three%1").arg(r));
  }
  // Only column 3 is given a setting; column 1 keeps the defaults, type 0 and editable, which must
  // turn up at column 3 after the swap.
  grid.SetColInputType(3, 2, false);
  grid.SetColWidths(1, 30);
  grid.SetColWidths(3, 90);

  ASSERT_TRUE(grid.SwapCols(1, 3));
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(grid.GetStr(r, 1), QStringLiteral("three%1").arg(r));
    EXPECT_EQ(grid.GetStr(r, 3), QStringLiteral("one%1").arg(r));
  }
  EXPECT_EQ(grid.ColInputSetting(1).InputType, 2);
  EXPECT_FALSE(grid.ColInputSetting(1).Editable);
  EXPECT_EQ(grid.ColInputSetting(3).InputType, 0);
  EXPECT_TRUE(grid.ColInputSetting(3).Editable);
  // Widths belong to the position on screen, so 30 and 90 stay where they were set.
  EXPECT_EQ(grid.ColWidths(1), 30);
  EXPECT_EQ(grid.ColWidths(3), 90);

  // A text written after the swap lands where the column now reads it.
  grid.SetStr(0, 3, QStringLiteral("new"));
  EXPECT_EQ(grid.GetStr(0, 3), QStringLiteral("new"));
  EXPECT_EQ(grid.GetStr(0, 1), QStringLiteral("three0"));
  // Swapping back carries the text written at column 3 to column 1, which shows that the write
  // followed the swapped column and not the position.
  grid.SwapCols(1, 3);
  EXPECT_EQ(grid.GetStr(0, 1), QStringLiteral("new"));
}

TEST_P(SharedStoreFixture, SwapRowsKeepsKeysAndObjectsInStep) {
  // The four ints serve only as distinct addresses, so that an object landing in the wrong row or
  // column is noticed.
  int a = 0, b = 0, c = 0, d = 0;
  fill.Put(1, 1, QStringLiteral("first"));
  fill.Put(3, 1, QStringLiteral("third"));
  grid.SetCells(0, 1, QStringLiteral("K1"));
  grid.SetCells(0, 3, QStringLiteral("K3"));
  grid.SetObjects(0, 1, &a);
  grid.SetObjects(1, 1, &b);
  grid.SetObjects(0, 3, &c);
  grid.SetObjects(1, 3, &d);
  grid.SetCells(2, 1, QStringLiteral("base col 2"));
  std::vector<std::pair<int, int>> swaps;
  grid.SetOnSwapRow([&](QObject*, int r1, int r2) { swaps.emplace_back(r1, r2); });

  ASSERT_TRUE(grid.SwapRows(1, 3));
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("third"));
  EXPECT_EQ(grid.GetStr(3, 1), QStringLiteral("first"));
  EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("K3"));
  EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("K1"));
  EXPECT_EQ(grid.Objects(0, 1), &c);
  EXPECT_EQ(grid.Objects(1, 1), &d);
  EXPECT_EQ(grid.Objects(0, 3), &a);
  EXPECT_EQ(grid.Objects(1, 3), &b);
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("base col 2"));  // other base strings stay
  // The event comes exactly once per swap, with the rows in the order the caller gave them.
  EXPECT_EQ(swaps, (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST_F(StoreFixture, CopyRowCopiesTextsAndKeepsTheTargetsOwnRecords) {
  grid.SetStr(1, 1, QStringLiteral("a"));
  grid.SetStr(1, 2, QStringLiteral("b"));
  grid.SetStr(2, 3, QStringLiteral("old"));
  ASSERT_TRUE(grid.CopyRow(1, 2));
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("a"));
  EXPECT_EQ(grid.GetStr(2, 2), QStringLiteral("b"));
  // The copy replaces the target's texts as a whole: row 1 has nothing in column 3, so "old" must
  // go and not remain beside the copied texts.
  EXPECT_TRUE(grid.GetStr(2, 3).isEmpty());
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("a"));
  // The copy is independent of its source.
  grid.SetStr(1, 1, QStringLiteral("changed"));
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("a"));
}

TEST(XyxGridProperties, CreationValuesAndCustomFonts) {
  XyxGrid grid;
  // TColor holds blue in its high byte, so 0xFF0000 is blue, not red.
  EXPECT_EQ(grid.ActiveCellColor(), 0xFF0000u);
  EXPECT_EQ(grid.SelectCellColor(), 0xFF0000u);
  EXPECT_EQ(grid.EditBackColor(), 0xFFFFFFu);
  EXPECT_EQ(grid.DefaultCellBackColor(), 0xFFFFFFu);
  EXPECT_EQ(grid.CellBorderColor(), 0u);
  EXPECT_EQ(grid.DefaultCellX(), spLeft);
  EXPECT_EQ(grid.DefaultCellY(), spTop);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.LongMouseUpTime(), 2000u);
  EXPECT_EQ(grid.WheelType(), whBorland);
  EXPECT_FALSE(grid.CanEdit() || grid.EnableCtrlC() || grid.EnableCtrlV() || grid.MultiSelect());

  // A custom font is made as a copy of Font on first read and does not
  // follow later changes of Font.
  kv::VclFont f = grid.Font();
  f.height = 20;
  grid.SetFont(f);
  // This has to be asked before CustomFont3(), since that read creates the font and fixes its
  // height at 20.
  EXPECT_FALSE(grid.HasCustomFont(3));
  EXPECT_EQ(grid.CustomFont3(), f);
  f.height = 30;
  grid.SetFont(f);
  EXPECT_EQ(grid.CustomFont3().height, 20);

  // Grid lines never come on, whatever the options ask for.
  grid.SetOptions(grid.Options() | goVertLine | goHorzLine | goFixedVertLine | goFixedHorzLine | goRowSelect);
  EXPECT_EQ(grid.Options() & kGridLineOptions, 0u);
  // goRowSelect was passed in the same call, so this shows that only the line options are filtered
  // out.
  EXPECT_TRUE(grid.Options() & goRowSelect);
}

TEST(XyxGridProperties, ColumnZeroStringsAddIntoTheFirstEmptyEntry) {
  XyxGrid grid;
  grid.SetRowCount(3);
  auto col0 = grid.Cols(0);
  col0.Put(0, QStringLiteral("taken"));
  EXPECT_EQ(col0.Add(QStringLiteral("x")), 1);
  // An empty string is stored as a single space, so that its entry counts as taken. Entries 0 to 2
  // are then full, and the next Add finds no room and returns -1.
  EXPECT_EQ(col0.Add(QString()), 2);
  EXPECT_EQ(col0.Get(2), QStringLiteral(" "));
  EXPECT_EQ(col0.Add(QStringLiteral("y")), -1);
  EXPECT_EQ(col0.Count(), 3);
}

TEST_P(SharedStoreFixture, FitColWidthMeasuresEveryRowPlusSix) {
  grid.SetRowCount(3);
  fill.Put(0, 1, QStringLiteral("見出し"));
  fill.Put(2, 1, QStringLiteral("いちばん長いテキスト"));
  fill.Put(4, 1, QStringLiteral("行数の外にあるもっともっと長いテキスト"));  // beyond RowCount: not measured
  // The 6 matches the cell's side margins: the painting tests take the inner width as the cell
  // width less 6, so a fitted column leaves exactly the width of its longest text.
  const int expected = grid.Canvas().TextWidth(QStringLiteral("いちばん長いテキスト")) + 6;
  ASSERT_TRUE(grid.FitColWidth(1));
  EXPECT_EQ(grid.ColWidths(1), expected);
}

}  // namespace
