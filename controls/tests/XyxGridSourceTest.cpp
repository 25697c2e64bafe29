// The data grid's data-source mode where it differs from the text store:
// which rows the source answers, what it refuses, and that the grid asks
// only for what it shows.

#include "GridModes.h"
#include "PixelTest.h"
#include "XyxGrid.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

using gridtest::TableSource;

namespace {

// Four rows (one fixed), three columns; the source holds two rows.
struct SourceFixture : ::testing::Test {
  XyxGrid grid;
  TableSource source;
  void SetUp() override {
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetStr(0, 1, QStringLiteral("header"));
    for (int r = 1; r < 4; ++r) grid.SetStr(r, 1, QStringLiteral("stored %1").arg(r));
    source.SetRowCount(2);
    source.Set(0, 1, QStringLiteral("first"));
    source.Set(1, 1, QStringLiteral("second"));
    grid.SetDataSource(&source);
  }
};

TEST_F(SourceFixture, DataRowsShowTheSourceFixedAndFurtherRowsTheStore) {
  EXPECT_EQ(grid.GetStr(0, 1), QStringLiteral("header"));
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("first"));
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("second"));
  EXPECT_EQ(grid.GetStr(3, 1), QStringLiteral("stored 3"));
  EXPECT_TRUE(grid.GetStr(1, -1).isEmpty());
  EXPECT_EQ(grid.SourceRow(0), -1);
  EXPECT_EQ(grid.SourceRow(2), 1);
  EXPECT_EQ(grid.SourceRow(3), -1);

  // The display text still passes OnDispCellStr.
  grid.SetOnDispCellStr([](QObject*, int, int, QString& s) { s = s.toUpper(); });
  EXPECT_EQ(grid.GetDispStr(1, 1), QStringLiteral("FIRST"));

  // Without the source the store's texts show again, untouched.
  grid.SetDataSource(nullptr);
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("stored 1"));
  EXPECT_EQ(grid.SourceRow(1), -1);
}

TEST_F(SourceFixture, SourceRowsTakeNoTextsAndTheStoresLayoutIsLeftAlone) {
  EXPECT_FALSE(grid.SetStr(1, 1, QStringLiteral("typed")));
  EXPECT_FALSE(grid.SetEditedStr(2, 2, QStringLiteral("typed")));
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("first"));
  EXPECT_TRUE(grid.GetStr(2, 2).isEmpty());
  EXPECT_TRUE(grid.SetStr(0, 2, QStringLiteral("fixed")));
  EXPECT_TRUE(grid.SetStr(3, 2, QStringLiteral("below")));
  EXPECT_EQ(grid.GetStr(3, 2), QStringLiteral("below"));

  EXPECT_FALSE(grid.InsertRows(1, 1));
  EXPECT_FALSE(grid.CopyRow(1, 3));
  EXPECT_FALSE(grid.SwapCols(1, 2));
  EXPECT_FALSE(grid.SwapRows(2, 3));  // a source row and a stored one
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("second"));
  EXPECT_EQ(grid.GetStr(3, 1), QStringLiteral("stored 3"));

  grid.SetDataSource(nullptr);
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("stored 1"));
  EXPECT_TRUE(grid.GetStr(2, 2).isEmpty());
}

TEST_F(SourceFixture, TheOrderFollowsSortsUntilTheSourceChanges) {
  grid.SetOnSort([this](QObject*, int a, int b, int& s) { s = -QString::compare(grid.GetStr(a, 1), grid.GetStr(b, 1)); });
  ASSERT_TRUE(grid.SortRows(1, 2));
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("second"));
  EXPECT_EQ(grid.SourceRow(1), 1);

  // A row the source no longer holds shows the store; a reset shows the
  // source's own order again.
  source.SetRowCount(1);
  EXPECT_EQ(grid.SourceRow(1), -1);
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("stored 1"));
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("first"));
  source.SetRowCount(2);
  grid.ResetSourceOrder();
  EXPECT_EQ(grid.GetStr(1, 1), QStringLiteral("first"));
  EXPECT_EQ(grid.GetStr(2, 1), QStringLiteral("second"));
}

// A grid of 100,000 source rows asks for the texts of the cells it paints
// and of the cells copied, nothing per row.
TEST(XyxGridSource, PaintingAndCopyingAskOnlyForTheirCells) {
  XyxGrid grid;
  TableSource source;
  const int rows = 100000;
  source.SetRowCount(rows);
  source.Set(rows - 1, 1, QStringLiteral("last"));
  grid.SetColCount(4);
  grid.SetRowCount(rows + 1);
  grid.SetDefaultColWidth(50);
  grid.SetDefaultRowHeight(20);
  grid.resize(220, 230);
  grid.SetDataSource(&source);
  grid.show();
  kv::test::Render(grid);
  const int cells = 12 * 4;  // at most 12 rows of 4 cells are in sight
  EXPECT_GT(source.reads, 0);
  EXPECT_LE(source.reads, 2 * cells);

  source.reads = 0;
  grid.SetRow(rows);
  EXPECT_EQ(grid.TopRow(), rows - grid.VisibleRowCount() + 1);
  grid.CopySelection(1, 2, rows, rows);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("last\t"));
  EXPECT_EQ(source.reads, 2);
  kv::test::Render(grid);
  EXPECT_LE(source.reads, 2 + 2 * cells);
}

}  // namespace
