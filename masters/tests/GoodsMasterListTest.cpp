// The goods-master list: load order, the search filter, columns, header
// sorting, widths, deletes and the picture thumbnails of the grid.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "GoodsMasterList.h"
#include "GoodsMasterTestSupport.h"
#include "GoodsPictures.h"
#include "PixelTest.h"
#include "QtTestPrinters.h"
#include "SortSettings.h"
#include "XyxGrid.h"

namespace {

using gmtest::U;

// Fills the key slots from the front in list order; slots beyond the list keep what
// SortSettingInit put there. The list must fit into s.keys, since i is not checked against its
// size.
SortSetting Keys(std::initializer_list<std::pair<int, const char*>> keys) {
  SortSetting s;
  SortSettingInit(s);
  std::size_t i = 0;
  for (const auto& [direction, column] : keys) s.keys[i++] = {direction, U(column), 0};
  return s;
}

TEST(GoodsMasterLoadSql, OrderByTexts) {
  EXPECT_EQ(kv::GoodsMasterLoadSql(Keys({})), U("SELECT * FROM 商品マスタ"));
  // Direction 1 gives the bare column name, -1 and 2 both give DESC. The blank after each key is
  // part of the expected text, so the statement ends with one.
  EXPECT_EQ(kv::GoodsMasterLoadSql(Keys({{1, "商品名"}, {-1, "仕入"}})),
            U("SELECT * FROM 商品マスタ ORDER BY 商品名 , 仕入 DESC "));
  // Keys that are not set, and names that are no goods-master column, are left out.
  EXPECT_EQ(kv::GoodsMasterLoadSql(Keys({{0, "商品名"}, {1, "1; DROP TABLE 商品マスタ"}, {2, "単位"}})),
            U("SELECT * FROM 商品マスタ ORDER BY 単位 DESC "));
  // With its single key left out the statement has no ORDER BY at all, not one without columns.
  EXPECT_EQ(kv::GoodsMasterLoadSql(Keys({{1, "品番"}})), U("SELECT * FROM 商品マスタ"));
}

TEST(GoodsMasterFilter, PrefixContainsAndExactCase) {
  GoodsMasterRecord r;
  r.商品ID = U("AB-1");
  r.商品名 = U("赤いBag");
  r.担当者 = U("山田");
  struct Case {
    int field;
    const char* text;
    bool matches;
  };
  // The ID (field 0) matches from its start: "AB" fits AB-1, "B-1" does not. The name (1) and 担当者
  // (11) match anywhere in the text. Case counts, and a text for a field that is empty in the
  // record, as in the last case, rejects the record.
  const Case cases[] = {{0, "", true},     {0, "AB", true},    {0, "B-1", false}, {0, "ab", false},
                        {1, "Bag", true},  {1, "いB", true},    {1, "bag", false}, {11, "田", true},
                        {11, "佐藤", false}, {10, "x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kv::GoodsMasterSearchTexts texts;
    // One text is set per case; the others stay empty and so restrict nothing.
    texts[std::size_t(c.field)] = U(c.text);
    EXPECT_EQ(kv::GoodsMasterMatches(r, texts), c.matches);
  }
}

class GoodsMasterListTest : public gmtest::GoodsMasterDbTest {
 protected:
  void SetUp() override {
    gmtest::GoodsMasterDbTest::SetUp();
    // The header sort is a global. It is reset before and after each test, so a column clicked in
    // one test does not order the rows of the next.
    SortKeyInit(GoodsMasterHeaderSort);
    grid_ = std::make_unique<XyxGrid>();
    grid_->resize(1200, 500);
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(1);
    list_.AttachGrid(grid_.get());
    // The texts are fetched through this callback, so a test changes search_ and then calls Show()
    // for the new filter to apply.
    list_.SetSearchSource([this] { return search_; });
    list_.SetSelectButtonHider([this] { ++selectHidden_; });
    ASSERT_TRUE(list_.SetupColumns());
  }
  void TearDown() override {
    SortKeyInit(GoodsMasterHeaderSort);
    grid_.reset();
    gmtest::GoodsMasterDbTest::TearDown();
  }
  // The goods IDs of the shown rows, top to bottom, from the row keys.
  std::vector<std::string> ShownIds() {
    std::vector<std::string> ids;
    // A hidden grid counts as showing nothing, whatever rows it may still hold.
    if (grid_->isHidden()) return ids;
    for (int row = 1; row < grid_->RowCount(); ++row) {
      GoodsMasterRecord r;
      // Going through the row's record instead of the ID cell keeps this usable when the ID column
      // is not shown. A row without a record yields a marker that matches no expected ID.
      ids.push_back(list_.GetRowRecord(row, r) ? r.商品ID.toStdString() : "<none>");
    }
    return ids;
  }
  int ColumnOf(const char* key) {
    // Columns are found by key because the caption changes with the sort mark; -1 means the column
    // is not shown.
    for (int c = 0; c < grid_->ColCount(); ++c)
      if (list_.ColumnMap(c).key == U(key)) return c;
    return -1;
  }
  // The grid is drawn with its column captions and nothing below them.
  void ExpectOnlyCaptionsDrawn() {
    ASSERT_FALSE(grid_->isHidden());
    EXPECT_FALSE(list_.Listed());
    QStringList captions, below;
    // Row 0 holds the captions, so any text drawn in another row lands in below and fails the last
    // check.
    grid_->SetOnTextDrawn([&](int, int row, const QString& drawn, double) {
      if (!drawn.isEmpty()) (row == 0 ? captions : below) << drawn;
    });
    grid_->show();
    kv::test::Render(*grid_);
    // The callback refers to the local lists, so it has to be removed before they go out of scope.
    grid_->SetOnTextDrawn(nullptr);
    EXPECT_TRUE(captions.contains(U("商品ID"))) << captions.join(u' ').toStdString();
    EXPECT_TRUE(captions.contains(U("商品名"))) << captions.join(u' ').toStdString();
    EXPECT_EQ(below, QStringList{});
  }
  void ClickHeader(int col) {
    const TRect rect = grid_->CellRect(col, 0);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                      QPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2));
  }

  std::unique_ptr<XyxGrid> grid_;
  GoodsMasterList list_;
  kv::GoodsMasterSearchTexts search_;
  int selectHidden_ = 0;
};

TEST_F(GoodsMasterListTest, LoadFollowsStoredKeysAndKeepsRecordsOnFailure) {
  AddMaster(Master("B", "いちご"));
  AddMaster(Master("A", "りんご"));
  AddMaster(Master("C", "あんず"));
  ASSERT_TRUE(SaveGoodsMasterSortKeys(Keys({{1, "商品名"}})));
  ASSERT_TRUE(list_.Load());
  EXPECT_EQ(list_.LastLoadSql(), U("SELECT * FROM 商品マスタ ORDER BY 商品名 "));
  GoodsMasterRecord first;
  ASSERT_TRUE(list_.RecordAt(0, first));
  // By name the order is あんず, いちご, りんご, so C comes first although it was added last. RecordAt
  // counts from 0, RowNo from 1.
  EXPECT_EQ(first.商品ID, U("C"));
  EXPECT_EQ(first.RowNo, 1);

  // An unknown stored key is ignored; the table order comes back.
  ASSERT_TRUE(SaveGoodsMasterSortKeys(Keys({{1, "nothing) --"}})));
  ASSERT_TRUE(list_.Load());
  EXPECT_EQ(list_.LastLoadSql(), U("SELECT * FROM 商品マスタ"));

  // A failed query keeps what was loaded.
  ASSERT_TRUE(Exec(U("DROP TABLE 商品マスタ")) || true);
  EXPECT_FALSE(list_.Load());
  EXPECT_EQ(list_.Count(), 3);
  // After a failed query Show() is false and the grid hidden. An empty table also gives false, but
  // leaves the grid visible with its captions, as the next test shows.
  EXPECT_FALSE(list_.Show());
  EXPECT_TRUE(grid_->isHidden());
}

TEST_F(GoodsMasterListTest, ShowFiltersAndWithNothingToListShowsTheCaptions) {
  EXPECT_FALSE(list_.Show());
  EXPECT_EQ(selectHidden_, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectOnlyCaptionsDrawn());

  AddMaster(Master("AB-1", "青いカップ"));
  AddMaster(Master("ABC", "赤い皿"));
  AddMaster(Master("XAB", "青い皿"));
  AddMaster(Master("ab-2", "緑のカップ"));
  ASSERT_TRUE(list_.Show());
  EXPECT_EQ(ShownIds(), (std::vector<std::string>{"AB-1", "ABC", "XAB", "ab-2"}));

  search_[0] = U(" AB ");  // trimmed
  ASSERT_TRUE(list_.Show());
  // XAB has the text in the wrong place and ab-2 has it in lower case, so both drop out.
  EXPECT_EQ(ShownIds(), (std::vector<std::string>{"AB-1", "ABC"}));
  search_[1] = U("皿");
  ASSERT_TRUE(list_.Show());
  // All texts must match together: 皿 removes AB-1, while XAB has 皿 in its name but fails on the
  // ID.
  EXPECT_EQ(ShownIds(), (std::vector<std::string>{"ABC"}));
  EXPECT_EQ(grid_->GetStr(1, ColumnOf("商品名")), U("赤い皿"));

  EXPECT_TRUE(list_.Listed());

  search_[0] = U("Q");
  EXPECT_TRUE(list_.Show());  // nothing matched, yet loaded
  // Count() tells the loaded records, not the rows that passed the filter. The select button hider
  // is not called again here; it ran for the empty table.
  EXPECT_EQ(list_.Count(), 4);
  EXPECT_EQ(selectHidden_, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectOnlyCaptionsDrawn());
  std::vector<GoodsMasterRecord> selected;
  EXPECT_FALSE(list_.SelectedRecords(selected));
}

TEST_F(GoodsMasterListTest, RowsShowGridMoneyAndPictureNames) {
  GoodsMasterRecord r = Master("M1", "お金");
  r.仕入 = 1234.5678;
  r.予定価格 = 1234567.891;
  r.写真２ = U("001/p.jpg");
  AddMaster(r);
  ASSERT_TRUE(list_.Show());
  // Amounts are cut after two decimals, not rounded: 1234.5678 becomes 1,234.56 and not 1,234.57.
  EXPECT_EQ(grid_->GetStr(1, ColumnOf("仕入")), U("1,234.56"));
  EXPECT_EQ(grid_->GetStr(1, ColumnOf("予定価格")), U("1,234,567.89"));
  // An amount that was not set shows an empty cell, not 0.
  EXPECT_EQ(grid_->GetStr(1, ColumnOf("仕入税")), QString());
  EXPECT_EQ(grid_->GetStr(1, ColumnOf("写真２")), U("001/p.jpg"));
  EXPECT_EQ(grid_->GetStr(0, ColumnOf("仕入")), U("仕入"));
  EXPECT_EQ(grid_->ColInputSetting(ColumnOf("仕入")).InputType, 2);
  EXPECT_EQ(grid_->ColInputSetting(ColumnOf("商品名")).InputType, 1);
  EXPECT_EQ(grid_->RowHeights(0), 20);
}

TEST_F(GoodsMasterListTest, HeaderClicksCycleAndRowsKeepTheirRecords) {
  AddMaster(Master("B", "いちご"));
  AddMaster(Master("A", "りんご"));
  AddMaster(Master("C", "あんず"));
  // The goods-ID column is hidden: rows must still find their records.
  ASSERT_GE(LoadGoodsMasterListItems(false), 0);
  GoodsMasterListItems[0].shown = false;
  // The changed items have to be stored and SetupColumns() run again before the grid reflects
  // them; the check for -1 below makes sure the column is really gone.
  NormalizeGoodsMasterListItems();
  ASSERT_TRUE(SaveGoodsMasterListItems());
  ASSERT_TRUE(list_.SetupColumns());
  ASSERT_TRUE(list_.Show());
  ASSERT_EQ(ColumnOf("商品ID"), -1);
  const int nameCol = ColumnOf("商品名");
  ASSERT_GE(nameCol, 0);

  struct Step {
    const char* caption;
    std::vector<std::string> ids;
  };
  // The first click sorts ascending with ▽, the second descending with △, the third returns to the
  // load order B, A, C without a mark.
  const Step steps[] = {{"▽商品名", {"C", "B", "A"}}, {"△商品名", {"A", "B", "C"}}, {"商品名", {"B", "A", "C"}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    ClickHeader(nameCol);
    EXPECT_EQ(grid_->GetStr(0, nameCol), U(s.caption));
    EXPECT_EQ(ShownIds(), s.ids);
    for (int row = 1; row < grid_->RowCount(); ++row) {
      GoodsMasterRecord r;
      ASSERT_TRUE(list_.GetRowRecord(row, r));
      // Comparing the drawn name with the row's record shows that the row keys moved along with
      // the sorted cells.
      EXPECT_EQ(grid_->GetStr(row, nameCol), r.商品名);
    }
  }
  // A right click and a click on a data row change nothing.
  const TRect cell = grid_->CellRect(nameCol, 1);
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 3, cell.Top + 3));
  const TRect head = grid_->CellRect(nameCol, 0);
  QTest::mouseClick(grid_->viewport(), Qt::RightButton, {}, QPoint(head.Left + 3, head.Top + 3));
  // The third click above left the direction at 0; had one of these two clicks counted as a header
  // click, it would now be 1.
  EXPECT_EQ(GoodsMasterHeaderSort.direction, 0);
}

TEST_F(GoodsMasterListTest, NumericColumnPutsEmptyCellsFirstAscending) {
  GoodsMasterRecord a = Master("A"), b = Master("B"), c = Master("C"), d = Master("D");
  a.仕入 = 1000;
  c.仕入 = 0;
  d.仕入 = 25.5;
  for (const GoodsMasterRecord& r : {a, b, c, d}) AddMaster(r);
  ASSERT_TRUE(list_.Show());
  const int col = ColumnOf("仕入");
  ClickHeader(col);
  // The cells compare as numbers; as text "1,000" would come before "25.5". B has no amount and
  // ranks below the 0 of C, and the descending order puts it behind C again.
  EXPECT_EQ(ShownIds(), (std::vector<std::string>{"B", "C", "D", "A"}));  // 1,000 after 25.5
  ClickHeader(col);
  EXPECT_EQ(ShownIds(), (std::vector<std::string>{"A", "D", "C", "B"}));
  // A stored key without direction gives ascending on the first click.
  GoodsMasterHeaderSort = {0, U("仕入"), 0};
  ClickHeader(col);
  EXPECT_EQ(GoodsMasterHeaderSort.direction, 1);
}

TEST_F(GoodsMasterListTest, WidthsAreStoredForEveryShownColumn) {
  grid_->SetColWidths(0, 123);
  grid_->SetColWidths(5, 77);
  // Stores the widths now in the grid; the reload after it makes the checks read stored values and
  // not those left in memory.
  list_.ColWidthsChanged();
  ASSERT_GE(LoadGoodsMasterListItems(false), 0);
  // The id of the column map leads from a grid column to its list item; the two positions can
  // differ once a column is hidden.
  EXPECT_EQ(GoodsMasterListItems[std::size_t(list_.ColumnMap(0).id)].width, 123);
  EXPECT_EQ(GoodsMasterListItems[std::size_t(list_.ColumnMap(5).id)].width, 77);
}

TEST_F(GoodsMasterListTest, DeleteExistingAndMissing) {
  AddMaster(Master("D'1", "消す"));
  AddMaster(Master("K1", "残す"));
  ASSERT_TRUE(list_.Show());
  // Deleting an unknown ID is reported as false and leaves the loaded records alone.
  EXPECT_FALSE(list_.Delete(U("NONE")));
  EXPECT_EQ(list_.Count(), 2);
  ASSERT_TRUE(list_.Delete(U("D'1")));
  // The record leaves the loaded list with the delete itself, without another Show().
  EXPECT_EQ(list_.Count(), 1);
  EXPECT_FALSE(GoodsMasterExists(U("D'1")));
  EXPECT_TRUE(GoodsMasterExists(U("K1")));
  GoodsMasterRecord r;
  EXPECT_FALSE(list_.FindByID(U("D'1"), r));
  // A lookup that finds nothing leaves the record without an ID.
  EXPECT_FALSE(r.HasID());
}

TEST_F(GoodsMasterListTest, ThumbnailsAreDrawnAndBrokenOnesDeleted) {
  const QString good = U("001/good.png"), broken = U("001/broken.png");
  for (const QString& name : {good, broken}) {
    QDir().mkpath(QFileInfo(ProjectImagePath(name)).path());
    QImage image(QSize(120, 80), QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(ProjectImagePath(name), "PNG"));
  }
  // Puts unreadable content where the thumbnail belongs while the picture itself stays intact, so
  // the thumbnail can be made anew from it.
  QFile bad(ProjectThumbnailPath(broken));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  GoodsMasterRecord g = Master("G"), b = Master("B");
  g.写真１ = good;
  b.写真１ = broken;
  AddMaster(g);
  AddMaster(b);
  ASSERT_TRUE(list_.Show());
  const int col = ColumnOf("写真１");
  // Asks for one cell's drawing attributes. A view of -1 goes with an image id, 0 with no image;
  // the text position is passed in but not checked.
  const auto attr = [&](int row) {
    StrPosX x = spLeft;
    StrPosY y = spTop;
    std::int16_t view = 0;
    int id = 0;
    list_.CellAttr(row, col, x, y, view, id);
    return std::make_pair(view, id);
  };
  const auto [goodView, goodId] = attr(1);
  EXPECT_EQ(goodView, -1);
  EXPECT_TRUE(grid_->HasImage(goodId));
  // The test wrote no thumbnail for this picture, so the file found here was made from the picture
  // by the list.
  EXPECT_TRUE(QFile::exists(ProjectThumbnailPath(good)));
  EXPECT_EQ(attr(1).second, goodId);  // the same file is not loaded twice

  const auto [badView, badId] = attr(2);
  EXPECT_EQ(badView, 0);
  EXPECT_EQ(badId, 0);
  // The unreadable thumbnail is removed and the cell stays without an image this time.
  EXPECT_FALSE(QFile::exists(ProjectThumbnailPath(broken)));
  // The next drawing makes it again from the picture.
  EXPECT_EQ(attr(2).first, -1);
}

}  // namespace
