// The import engine on real controls, offscreen: the preview a source gives,
// linking and unlinking columns, and the stored link patterns against a real
// project database, with the name dialog and the messages played by fakes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QUuid>
#include <deque>
#include <vector>

#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "ImportPatternStore.h"
#include "MessageRoutines.h"
#include "ModalDialog.h"
#include "MovementData.h"
#include "PixelTest.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SqlQuote.h"
#include "TListView2.h"
#include "UnsetMarkers.h"
#include "XyxGrid.h"
#include "QtTestPrinters.h"


namespace {

// An import window's controls as its form sets them up, and its engine.
struct ImportWindow {
  // The controls are children of form, which deletes them. Bind comes last because it hands the
  // engine their addresses. Row 0 of the grid takes linked target names, row 1 the column names,
  // and data starts at row 2.
  explicit ImportWindow(std::int32_t importType = 0) {
    form.resize(600, 400);
    grid = new XyxGrid(&form);
    grid->SetRowCount(3);
    grid->SetFixedRows(2);
    grid->SetFixedCols(0);
    combo = new TComboBox2(&form);
    sources = new TListView2(&form);
    sources->setColumnCount(1);
    sources->setGeometry(0, 0, 200, 200);
    targets = new TListView2(&form);
    // Column 0 of a target holds the caption of the source linked to it, or nothing while it is
    // free; column 1 holds the target's own display name.
    targets->setColumnCount(2);
    targets->setGeometry(200, 0, 300, 200);
    header = new QCheckBox(&form);
    header->setChecked(true);
    engine.Bind(importType, combo, grid, sources, targets, header);
  }

  // The window's target items, in the order it adds them.
  void FillTargets(const QStringList& names) {
    targets->clear();
    // Names are added with display order i + 1, so the list keeps the order given. Key and display
    // name are the same text here, which lets equal names link.
    for (int i = 0; i < names.size(); ++i)
      ImportPatternStore::AddTargetItem(targets,
                                        ItemDefInit(i, i + 1, true, i, names[i], names[i], 1, 80));
  }

  // The window's sequence after reading a source or choosing a pattern.
  void Show(const QString& csv, const QStringList& targetNames) {
    // The order matters. The header option decides whether the first line names the columns, the
    // layout builds those names, the source list is filled from them, and links can be made once
    // both lists are complete.
    EXPECT_TRUE(engine.SplitCsvText(csv).Ok());
    engine.ApplyHeaderOption();
    engine.LayoutPreview(false);
    engine.FillSourceList();
    FillTargets(targetNames);
    engine.ApplyPatternLinks();
  }

  QStringList GridRow(int row) const {
    QStringList cells;
    for (int c = 0; c < grid->ColCount(); ++c) cells << grid->GetStr(row, c);
    return cells;
  }
  QStringList Captions(TListView2* list, int column = 0) const {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
  }
  // The source column feeding each linked target, as the import asks it.
  std::map<QString, int> LinkedColumns() const {
    // Goes from the target back to the source, as an import does. A target with an empty caption
    // is free and skipped, and so is a caption the engine cannot match to a column.
    std::map<QString, int> out;
    for (int i = 0; i < targets->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* t = targets->topLevelItem(i);
      int column = -1;
      if (!t->text(0).isEmpty() && engine.SourceColumnOf(t->text(0), column))
        out[t->text(1)] = column;
    }
    return out;
  }

  // Members are destroyed in reverse order: the engine goes first, while the controls it points to
  // still exist, and form, which owns them, goes last.
  QWidget form;
  XyxGrid* grid;
  TComboBox2* combo;
  TListView2* sources;
  TListView2* targets;
  QCheckBox* header;
  ImportPatternStore engine;  // last: it goes before the controls
};

// ------------------------------------------------------------------ layout

TEST(ImportPreview, LaysOutHeaderNamesAndDataRows) {
  struct Case {
    const char* name;
    QString csv;
    bool header;
    QStringList names;
    std::vector<QStringList> data;
  };
  // In the duplicate case the empty second name becomes 列2. The third column repeats 価格 and
  // becomes 価格(列3); the fourth is really called 列2, which is now taken, and becomes 列2(列4). Short
  // rows are padded and long ones cut to the first line's width.
  const Case cases[] = {
      {"header line",
       QStringLiteral("品番,価格\n1,100\n2,200\n"),
       true,
       {"品番", "価格"},
       {{"1", "100"}, {"2", "200"}}},
      {"no header line",
       QStringLiteral("品番,価格\n1,100\n"),
       false,
       {"列1", "列2"},
       {{"品番", "価格"}, {"1", "100"}}},
      {"duplicate and empty names made unique",
       QStringLiteral("価格,,価格,列2,価格\n1,2,3,4,5"),
       true,
       {"価格", "列2", "価格(列3)", "列2(列4)", "価格(列5)"},
       {{"1", "2", "3", "4", "5"}}},
      {"rows shorter and longer than the first",
       QStringLiteral("a,b,c\n1\n1,2,3,4\n\n"),
       true,
       {"a", "b", "c"},
       {{"1", "", ""}, {"1", "2", "3"}, {"", "", ""}}},
      {"header line only", QStringLiteral("a,b"), true, {"a", "b"}, {}},
      {"empty source", QString(), true, {}, {}},
      {"empty first line", QStringLiteral("\nx,y\n"), true, {}, {}},
      {"empty first line, no header", QStringLiteral("\nx,y\n"), false, {}, {}},
  };
  // One window serves all cases, so whatever a wider or longer source left in the grid or the
  // lists would show up in the next case.
  ImportWindow w;
  for (const auto& c : cases) {
    // What the previous layout left in row 0 must not stay.
    for (int col = 0; col < w.grid->ColCount(); ++col)
      w.grid->SetStr(0, col, QStringLiteral("old"));
    w.header->setChecked(c.header);
    ASSERT_TRUE(w.engine.SplitCsvText(c.csv).Ok()) << c.name;
    w.engine.LayoutPreview(false);
    EXPECT_TRUE(w.engine.FillSourceList());

    // The grid keeps at least one column and one data row even when the source has none. An empty
    // source gives a grid of 1 column and 2 + 1 rows, while the engine reports 0 and 0.
    const int shownColumns = std::max<int>(static_cast<int>(c.names.size()), 1);
    const int shownRows = std::max<int>(static_cast<int>(c.data.size()), 1);
    EXPECT_EQ(w.engine.ColumnCount(), c.names.size()) << c.name;
    EXPECT_EQ(w.engine.DataRowCount(), static_cast<int>(c.data.size())) << c.name;
    EXPECT_EQ(w.grid->FixedRows(), 2) << c.name;
    EXPECT_EQ(w.grid->ColCount(), shownColumns) << c.name;
    EXPECT_EQ(w.grid->RowCount(), 2 + shownRows) << c.name;
    EXPECT_EQ(w.GridRow(0), QStringList(shownColumns, QString())) << c.name;
    EXPECT_EQ(w.GridRow(1), c.names.isEmpty() ? QStringList{QString()} : c.names) << c.name;
    for (std::size_t r = 0; r < c.data.size(); ++r)
      EXPECT_EQ(w.GridRow(2 + static_cast<int>(r)), c.data[r]) << c.name;
    if (c.data.empty()) {
      EXPECT_EQ(w.GridRow(2), QStringList(shownColumns, QString())) << c.name;
    }
    EXPECT_EQ(w.Captions(w.sources), c.names) << c.name;
    // Since names are made unique, the map holds one entry per column. A shared name would
    // overwrite an entry, and one column could no longer be reached.
    EXPECT_EQ(w.engine.ColumnsByName.size(), static_cast<std::size_t>(c.names.size())) << c.name;
    for (int i = 0; i < c.names.size(); ++i) {
      int column = -1;
      EXPECT_TRUE(w.engine.SourceColumnOf(c.names[i], column)) << c.name;
      EXPECT_EQ(column, i) << c.name;
    }
  }
}

// Splitting the second source replaces the engine's rows at once. LayoutPreview(true) then
// rewrites the column names alone, so the grid still shows 1, 2 under c and d until a layout with
// false draws the new rows.
TEST(ImportPreview, KeepRowsRenamesColumnsButLeavesTheDataRows) {
  ImportWindow w;
  ASSERT_TRUE(w.engine.SplitCsvText(QStringLiteral("a,b\n1,2\n")).Ok());
  w.engine.LayoutPreview(false);
  ASSERT_TRUE(w.engine.SplitCsvText(QStringLiteral("c,d\n3,4\n")).Ok());
  w.engine.LayoutPreview(true);
  EXPECT_EQ(w.GridRow(1), (QStringList{"c", "d"}));
  EXPECT_EQ(w.GridRow(2), (QStringList{"1", "2"}));
  w.engine.LayoutPreview(false);
  EXPECT_EQ(w.GridRow(2), (QStringList{"3", "4"}));
}

TEST(ImportPreview, ARefusedSourceLeavesTheRowsHeld) {
  ImportWindow w;
  ASSERT_TRUE(w.engine.SplitTabText(QStringLiteral("a\tb\n1\t2")).Ok());
  // The quote opened on the second line has no end, so the split is refused. It must not leave a
  // half-read "x" behind: the two rows of the previous source stay.
  const auto r = w.engine.SplitTabText(QStringLiteral("x\n\"open\n"));
  EXPECT_EQ(r.status, kv::SourceStatus::UnclosedQuote);
  ASSERT_EQ(w.engine.Rows.RowCount(), 2);
  EXPECT_EQ(w.engine.Rows.Fields(1), (QStringList{"1", "2"}));
}

TEST(ImportPreview, LoadCsvFileNamesTheFileInItsRefusals) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("在庫.csv"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,b\r\n\"x\r\n");
  }
  ImportWindow w;
  auto r = w.engine.LoadCsvFile(path);
  EXPECT_EQ(kv::SourceReadMessage(r),
            QStringLiteral("CSVファイル[") + path +
                QStringLiteral("]の2行目で始まる項目の引用符が閉じられていません。\n"
                               "取り込みを中止します。"));
  {
    // The inner block closes the file before it is loaded, so the bytes are written out first.
    // Truncating removes the earlier, longer content.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\x95\x69\x94\xD4,x\r\n1,2\r\n");  // 品番 in CP932
  }
  r = w.engine.LoadCsvFile(path);
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(w.engine.Rows.RowCount(), 2);
  EXPECT_EQ(w.engine.Rows.Fields(0), (QStringList{"品番", "x"}));
}

// ------------------------------------------------------------------- links

TEST(ImportLinks, LinkAndUnlinkMoveColumnsBetweenTheLists) {
  ImportWindow w;
  w.Show(QStringLiteral("品番,名前,価格,価格\n1,a,10,20\n"), {});
  // Targets come in display order, whatever order the window adds them in.
  w.targets->clear();
  // The second argument is the display order. Added as 3, 1, 2, the items end up as 商品名, 単価, 品番,
  // so list positions below do not follow the order of these calls.
  ImportPatternStore::AddTargetItem(w.targets, ItemDefInit(2, 3, true, 2, "品番", "品番", 1, 80));
  ImportPatternStore::AddTargetItem(w.targets,
                                    ItemDefInit(7, 1, true, 7, "商品名", "商品名", 1, 80));
  ImportPatternStore::AddTargetItem(w.targets, ItemDefInit(9, 2, true, 9, "原価", "単価", 3, 80));
  ASSERT_EQ(w.Captions(w.targets, 1), (QStringList{"商品名", "単価", "品番"}));
  ItemDef def;
  // A target item carries its definition, and its key may differ from what the list shows: the row
  // displayed as 単価 has the key 原価.
  ASSERT_TRUE(ImportPatternStore::TargetItemDef(w.targets->topLevelItem(1), def));
  EXPECT_EQ(def.key, QStringLiteral("原価"));

  // Nothing selected, indexes out of range: nothing happens.
  w.sources->SetItemIndex(-1);
  w.targets->SetItemIndex(-1);
  // An index of -1 stands for the list's own selection. With nothing selected there is nothing to
  // link, and the 7 in the next call lies beyond the three targets.
  EXPECT_FALSE(w.engine.LinkSelected(-1, -1));
  EXPECT_FALSE(w.engine.LinkSelected(0, 7));
  EXPECT_FALSE(w.engine.UnlinkSelected());

  w.sources->SetItemIndex(1);  // 名前
  w.targets->SetItemIndex(0);  // 商品名
  ASSERT_TRUE(w.engine.LinkSelected(-1, -1));
  // Linking moves the caption: it leaves the source list, appears in column 0 of the target, and
  // the target's display name is written above the source column in grid row 0.
  EXPECT_EQ(w.Captions(w.targets), (QStringList{"名前", "", ""}));
  EXPECT_EQ(w.Captions(w.sources), (QStringList{"品番", "価格", "価格(列4)"}));
  EXPECT_EQ(w.GridRow(0), (QStringList{"", "商品名", "", ""}));

  // A linked target takes no second source.
  EXPECT_FALSE(w.engine.LinkSelected(0, 0));
  EXPECT_EQ(w.Captions(w.sources).size(), 3);

  // The second of two equally named columns is the one read.
  ASSERT_TRUE(w.engine.LinkSelected(2, 1));
  // After 名前 has left the list, source index 2 is 価格(列4). Its unique caption leads to column 3; a
  // lookup by the bare name 価格 would have read column 2.
  EXPECT_EQ(w.LinkedColumns(), (std::map<QString, int>{{"商品名", 1}, {"単価", 3}}));
  EXPECT_EQ(w.GridRow(0), (QStringList{"", "商品名", "", "単価"}));

  // Unlinking puts the column back in column order.
  w.targets->SetItemIndex(0);
  ASSERT_TRUE(w.engine.UnlinkSelected());
  // 名前 returns to its place between 品番 and 価格, not to the end of the list, so the list again
  // follows the order of the file.
  EXPECT_EQ(w.Captions(w.sources), (QStringList{"品番", "名前", "価格"}));
  EXPECT_EQ(w.Captions(w.targets), (QStringList{"", "価格(列4)", ""}));
  EXPECT_EQ(w.GridRow(0), (QStringList{"", "", "", "単価"}));
  EXPECT_FALSE(w.engine.UnlinkSelected());  // now free

  // A caption that names no column.
  w.targets->topLevelItem(2)->setText(0, QStringLiteral("ない列"));
  // The caption is overwritten by hand with one no column has. Unlinking must refuse it and must
  // not add the unknown caption to the source list.
  w.targets->SetItemIndex(2);
  EXPECT_FALSE(w.engine.UnlinkSelected());
  EXPECT_EQ(w.Captions(w.sources), (QStringList{"品番", "名前", "価格"}));
}

TEST(ImportLinks, ListsAndHeaderRowsAreDrawnInTheHouseColours) {
  ImportWindow w;
  w.Show(QStringLiteral("品番,名前\n1,a\n"), {"品番", "商品名"});  // 品番 links itself
  w.sources->SetItemIndex(0);
  w.targets->SetItemIndex(1);
  w.form.show();

  const QColor current = kv::toQColor(0xA56110), other = kv::toQColor(0xFCFCFC);
  // ItemBounds is relative to the viewport, but the image shows the whole widget. Without the
  // shift the probes would be off by whatever lies between the widget's edge and its viewport.
  auto rowArea = [](TListView2* list, int index) {
    QRect r = list->ItemBounds(list->topLevelItem(index));
    return r.translated(list->viewport()->mapTo(list, QPoint(0, 0)));
  };
  const QImage sources = kv::test::Render(*w.sources);
  ASSERT_EQ(w.sources->topLevelItemCount(), 1);  // 名前
  const QRect s0 = rowArea(w.sources, 0);
  // One pixel inside the row's corner is probed because it shows the background clear of the
  // caption text.
  EXPECT_TRUE(kv::test::PixelIs(sources, s0.left() + 1, s0.top() + 1, current));
  EXPECT_FALSE(kv::test::AreaLacks(sources, s0, Qt::white)) << "the current caption is white";

  const QImage targets = kv::test::Render(*w.targets);
  for (int i = 0; i < 2; ++i) {
    const QRect r = rowArea(w.targets, i);
    EXPECT_TRUE(kv::test::PixelIs(targets, r.left() + 1, r.top() + 1, i == 1 ? current : other))
        << i;
    const QRect name = w.targets->ItemLabelRect(w.targets->topLevelItem(i), 1)
                           .translated(w.targets->viewport()->mapTo(w.targets, QPoint(0, 0)));
    EXPECT_FALSE(kv::test::AreaLacks(targets, name, Qt::red))
        << "display name of row " << i << " in red";
  }

  // Header rows of the preview centred, the target row in custom font 1.
  for (int row = 0; row < 3; ++row) {
    // The variables start with plain defaults that the callback may overwrite through its
    // references. The data row is expected to keep font 0, left and top; the header rows must
    // change their alignment.
    TColor back = clWhite;
    int font = 0, l = 0, r = 0, t = 0, b = 0, id = 0;
    StrPosX x = spLeft;
    StrPosY y = spTop;
    std::int16_t merge = 0, image = 0;
    w.grid->GetOnCellAttr()(w.grid, row, 0, back, font, x, y, merge, l, r, t, b, image, id);
    EXPECT_EQ(font, row == 0 ? 1 : 0) << row;
    EXPECT_EQ(x, row < 2 ? spCenter : spLeft) << row;
    EXPECT_EQ(y, row < 2 ? spMiddle : spTop) << row;
  }
}

// ---------------------------------------------------------------- patterns

ImportPattern MakePattern(const QString& form, int rank, const QString& name, int type,
                          std::vector<std::pair<QString, QString>> links) {
  ImportPattern p;
  // The ID is a GUID in braces and capitals, 38 characters long: 32 digits, 4 hyphens and 2
  // braces.
  p.ID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  p.FORM_NAME = form;
  p.RANK = rank;
  p.NAME = name;
  p.TYPE = type;
  for (auto& [from, to] : links) p.Links.push_back({ItemDef{}, from, to});
  return p;
}

// Reduces the links to their two names and leaves out the ItemDef, which MakePattern leaves empty.
// Patterns built here and patterns loaded then compare by content and order.
std::vector<std::pair<QString, QString>> LinksOf(const ImportPattern& p) {
  std::vector<std::pair<QString, QString>> out;
  for (const auto& l : p.Links) out.emplace_back(l.P_FROM, l.P_TO);
  return out;
}

std::string Count(const QString& table, const QString& id) {
  return kvtest::Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID=%2")
                            .arg(table, kv::SqlQuote(id))
                            .toStdString());
}

class ImportPatterns : public kvtest::ProjectDbTest {};

TEST_F(ImportPatterns, SaveLoadAndDeleteRoundTrip) {
  const QString form = QStringLiteral("InportForm");
  // The apostrophes in the name and the links check that values are quoted on their way into the
  // SQL. Rank 2 makes this pattern follow the second one although it is saved first.
  ImportPattern quoted = MakePattern(form, 2, "O'Neil", 1, {{"a'b", "品'番"}, {"列2", "商品名"}});
  ImportPattern second = MakePattern(form, 1, "二", 0, {{"価格", "単価"}});
  ImportPattern other = MakePattern("DelivImportForm", 1, "出庫", 0, {});
  for (const ImportPattern* p : {&quoted, &second, &other})
    ASSERT_TRUE(SaveImportPattern(*p)) << p->NAME.toStdString();
  // This row leaves RANK and TYPE NULL. They must load as kUnsetInt, not 0, which is a valid type.
  ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral(
      "INSERT INTO 取込パターンマスタ (ID,FORM_NAME,NAME) VALUES('{EMPTY}','InportForm','空')")));

  ImportWindow w;
  bool comboChanged = false;
  QObject::connect(w.combo, &QComboBox::currentIndexChanged, [&] { comboChanged = true; });
  ASSERT_TRUE(w.engine.LoadPatterns(form));
  EXPECT_FALSE(comboChanged) << "loading is no choice of the user";
  // NULL ranks sort first; the unsaved pattern leads.
  ASSERT_EQ(w.combo->count(), 4);
  // Four entries are the unsaved pattern and the three stored for this form; the one saved for
  // DelivImportForm is filtered out.
  EXPECT_EQ(w.combo->itemText(0), QStringLiteral("新規パターン"));
  EXPECT_EQ(w.combo->itemText(1), QStringLiteral("空"));
  EXPECT_EQ(w.combo->itemText(2), QStringLiteral("二"));
  EXPECT_EQ(w.combo->itemText(3), QStringLiteral("O'Neil"));
  ImportPattern p;
  ASSERT_TRUE(w.engine.PatternAt(0, p));
  EXPECT_FALSE(p.IsStored());
  EXPECT_EQ(p.Key, 0);
  ASSERT_TRUE(w.engine.PatternAt(1, p));
  EXPECT_EQ(p.RANK, kv::kUnsetInt);
  EXPECT_EQ(p.TYPE, kv::kUnsetInt);
  ASSERT_TRUE(w.engine.PatternAt(3, p));
  // Key is the pattern's position in the combo, 0 for the unsaved one, and differs from ID, which
  // identifies the stored row.
  EXPECT_EQ(p.Key, 3);
  EXPECT_EQ(p.ID, quoted.ID);
  EXPECT_EQ(p.FORM_NAME, form);
  EXPECT_EQ(p.RANK, 2);
  EXPECT_EQ(p.NAME, QStringLiteral("O'Neil"));
  EXPECT_EQ(p.TYPE, 1);
  EXPECT_EQ(LinksOf(p), LinksOf(quoted));
  EXPECT_FALSE(w.engine.PatternAt(4, p));
  // p still held the pattern of index 3. A failed lookup has to clear it, or a caller that goes on
  // using p would work with the wrong pattern.
  EXPECT_TRUE(p.ID.isEmpty());

  // Saving again updates the one row and replaces the links.
  quoted.NAME = QStringLiteral("O'Neil 2");
  quoted.TYPE = 0;
  quoted.Links = {{ItemDef{}, "x", "y"}};
  // The ID decides between insert and update: it already exists, so its row is changed, and the
  // two old links give way to the single new one.
  ASSERT_TRUE(SaveImportPattern(quoted));
  EXPECT_EQ(Count("取込パターンマスタ", quoted.ID), "1");
  ASSERT_TRUE(w.engine.LoadPatterns(form));
  ASSERT_TRUE(w.engine.FindPatternByName(QStringLiteral("O'Neil 2"), p));
  EXPECT_EQ(p.TYPE, 0);
  EXPECT_EQ(LinksOf(p), LinksOf(quoted));

  ASSERT_TRUE(DeleteImportPattern(quoted.ID));
  EXPECT_EQ(Count("取込パターンデータ", quoted.ID), "0");
  // The first call removed the pattern and its links. Repeating it finds no row and reports false.
  EXPECT_FALSE(DeleteImportPattern(quoted.ID));
  ASSERT_TRUE(w.engine.LoadPatterns(form));
  EXPECT_EQ(w.combo->count(), 3);
  EXPECT_FALSE(w.engine.FindPatternByName(QStringLiteral("O'Neil 2"), p));
}

TEST_F(ImportPatterns, AFailedSaveLeavesTheStoredPatternAsItWas) {
  ImportPattern p = MakePattern("InportForm", 1, "A", 0, {{"品番", "品番"}});
  ASSERT_TRUE(SaveImportPattern(p));
  // A header longer than the column holds.
  p.NAME = QStringLiteral("B");
  // The first link is valid and the second fails, so the save breaks off part way. The new name
  // and the first new link must both be undone, leaving name A with its one old link.
  p.Links = {{ItemDef{}, "名前", "商品名"}, {ItemDef{}, QString(65, u'x'), "単価"}};
  EXPECT_FALSE(SaveImportPattern(p));
  EXPECT_EQ(kvtest::Scalar("SELECT NAME FROM 取込パターンマスタ"), "A");
  EXPECT_EQ(kvtest::Scalar("SELECT P_FROM FROM 取込パターンデータ"), "品番");
  EXPECT_EQ(Count("取込パターンデータ", p.ID), "1");
  // Old links that cannot be deleted fail the save (and the delete of the
  // pattern) instead of ending up beside the new ones.
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("CREATE TRIGGER keep BEFORE DELETE ON 取込パターンデータ BEGIN SELECT RAISE(ABORT,'kept'); END"),
            0);
  p.Links = {{ItemDef{}, "名前", "商品名"}};
  EXPECT_FALSE(SaveImportPattern(p));
  EXPECT_FALSE(DeleteImportPattern(p.ID));
  EXPECT_EQ(kvtest::Scalar("SELECT NAME FROM 取込パターンマスタ"), "A");
  EXPECT_EQ(kvtest::Scalar("SELECT P_FROM FROM 取込パターンデータ"), "品番");
  EXPECT_EQ(Count("取込パターンデータ", p.ID), "1");
  ASSERT_EQ(other.Exec("DROP TRIGGER keep"), 0);
}

TEST_F(ImportPatterns, AnotherCopyOfTheProgramSeesAndDeletesTheSameTable) {
  yxDAODataBase other;
  ASSERT_TRUE(other.CreateEngine());
  ASSERT_TRUE(other.Open(DbPath(), false, false, kv::DatabasePassword()));
  ImportWindow w;
  ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
  EXPECT_EQ(w.combo->count(), 1);
  // The row is added through a second connection, as another running copy would do. The next
  // LoadPatterns has to read it from the database and not from anything the engine still holds.
  ASSERT_TRUE(
      other.Execute(std::string("INSERT INTO 取込パターンマスタ (ID,FORM_NAME,RANK,NAME,TYPE) "
                                "VALUES('{X}','InportForm',1,'他',0)")));
  ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
  ASSERT_EQ(w.combo->count(), 2);
  EXPECT_EQ(w.combo->itemText(1), QStringLiteral("他"));
  ASSERT_TRUE(other.Execute(std::string("DELETE FROM 取込パターンマスタ WHERE ID='{X}'")));
  // The other connection has already deleted the row, so there is nothing left to delete and the
  // result is false.
  EXPECT_FALSE(DeleteImportPattern(QStringLiteral("{X}")));
  other.Close();
}

TEST_F(ImportPatterns, ApplyingAPatternSetsTheHeaderOptionAndRelinks) {
  ASSERT_TRUE(SaveImportPattern(
      MakePattern("InportForm", 1, "見出しなし", 1,
                  {{"列1", "品番"}, {"列2", "商品名"}, {"列2", "単価"}, {"列9", "商品名"}})));
  ImportWindow w;
  bool clicked = false;
  QObject::connect(w.header, &QCheckBox::toggled, [&] { clicked = true; });
  const QStringList targets{"品番", "商品名", "単価"};
  const QString csv = QStringLiteral("品番,名前,単価\n1,a,10\n");

  // The unsaved pattern: the header option on, equal names linked.
  ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
  w.combo->SetItemIndex(0);
  // The box is cleared first so that applying the pattern has something to change. That fires
  // toggled once, hence the reset of clicked; the engine's own change must then stay silent.
  w.header->setChecked(false);
  clicked = false;
  w.Show(csv, targets);
  EXPECT_TRUE(w.header->isChecked());
  EXPECT_FALSE(clicked);
  EXPECT_EQ(w.LinkedColumns(), (std::map<QString, int>{{"品番", 0}, {"単価", 2}}));
  EXPECT_EQ(w.Captions(w.sources), QStringList{"名前"});

  // The stored one: no header line, later links win, missing columns skipped.
  w.combo->SetItemIndex(1);
  // 列2 goes first to 商品名 and then to 単価, which takes it over. 列9 does not exist in a source of
  // three columns and is skipped, so 商品名 ends up free and 列3 stays in the source list.
  w.Show(csv, targets);
  EXPECT_FALSE(w.header->isChecked());
  EXPECT_FALSE(clicked);
  EXPECT_EQ(w.LinkedColumns(), (std::map<QString, int>{{"品番", 0}, {"単価", 1}}));
  EXPECT_EQ(w.Captions(w.sources), QStringList{"列3"});
  // The stored pattern has type 1, no header line, so the first line of the CSV counts as data
  // too.
  EXPECT_EQ(w.engine.DataRowCount(), 2);
}

// ------------------------------------------------------- the name dialog

struct NameAnswer {
  int result;
  QString entered;
};

// The name dialog as the user answers it.
struct NameDialogScript {
  std::deque<NameAnswer> answers;
  QStringList proposals;  // the text the dialog opened with, each time
  QString message, label, caption;
  int filterMode = -1, maxLength = -1;
  bool allowEmpty = false;
};
// The dialog is created by a registered factory that a test cannot pass arguments to, so it finds
// its script through this pointer. SetUp sets it and TearDown clears it.
NameDialogScript* nameScript = nullptr;

// Stands in for the name dialog under the two interfaces it is used through: the modal dialog that
// is run and the fields that are set before and read after. No event loop runs; exec takes the
// next scripted answer.
class FakeNameDialog : public kv::ModalDialog, public kv::NameInputFields {
 public:
  using ModalDialog::ModalDialog;
  int exec() override {
    NameDialogScript& s = *nameScript;
    s.proposals << text_;
    s.caption = windowTitle();
    // Running out of answers counts as Cancel, so code that asks more often than the test planned
    // comes to an end instead of looping.
    if (s.answers.empty()) return kv::mrCancel;
    const NameAnswer a = s.answers.front();
    s.answers.pop_front();
    entered_ = a.entered;
    return a.result;
  }
  void SetNameInput(const QString& text, const QString& message, const QString& label, int filter,
                    int maxLength, bool allowEmpty) override {
    text_ = text;
    nameScript->message = message;
    nameScript->label = label;
    nameScript->filterMode = filter;
    nameScript->maxLength = maxLength;
    nameScript->allowEmpty = allowEmpty;
  }
  // Returns the text exactly as scripted, blanks included, so trimming is left to the code under
  // test.
  QString EnteredText() const override { return entered_; }

 private:
  QString text_, entered_;
};

// Runs AskPatternName against a project database with the name dialog scripted and the message
// replies queued. Each test fills script.answers and replies, calls Ask, and compares the dialogs
// and messages seen with the stored tables and settings.
class AskPatternNameTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    nameScript = &script;
    kv::RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"), [](QWidget* parent) {
      return std::unique_ptr<QDialog>(new FakeNameDialog(parent));
    });
    CurrentProject.Symbol = QStringLiteral("P1");
    // The text "before" marks the three settings, so a test can tell a key that was left alone
    // from one that was written.
    ProjectSettings.STOCKCSVPATTERN = ProjectSettings.DELIVCSVPATTERN =
        ProjectSettings.GMASTCSVPATTERN = QStringLiteral("before");
  }
  void TearDown() override {
    kv::WithdrawDialogFactory(QStringLiteral("TsetFolderNameForm"));
    nameScript = nullptr;
    ProjectRecordInit(CurrentProject);
    kvtest::ProjectDbTest::TearDown();
  }

  // A window showing a source whose 品番 and 単価 columns link themselves.
  void Open(ImportWindow& w) {
    ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
    w.combo->SetItemIndex(0);
    w.Show(QStringLiteral("品番,名前,単価\n1,a,10\n"), {"品番", "商品名", "単価"});
  }
  bool Ask(ImportWindow& w, bool modified) {
    return AskPatternName(w.engine, &w.form, modified, QStringLiteral("InportForm"));
  }
  // What was stored in the settings file for the key.
  static QString StoredSetting(QString ProjectSettingsRecord::*field) {
    ProjectSettings.*field = QString();
    LoadProjectSettings();
    return ProjectSettings.*field;
  }

  NameDialogScript script;
  std::vector<kv::MessageRequest> shown;
  std::deque<int> replies;
  // Declared after shown and replies, which the lambda uses, so it is also destroyed before them.
  // An unexpected question is answered No, which keeps an unplanned overwrite from going through.
  kv::ScopedMessagePresenter presenter{[this](const kv::MessageRequest& r) {
    shown.push_back(r);
    if (replies.empty()) return int(kv::kAnswerNo);
    const int reply = replies.front();
    replies.pop_front();
    return reply;
  }};
};

TEST_F(AskPatternNameTest, CancelChangesNothing) {
  ImportWindow w;
  Open(w);
  // A name is supplied together with Cancel to show that the result decides and the text is
  // ignored.
  script.answers = {{kv::mrCancel, "A"}};
  EXPECT_FALSE(Ask(w, false));
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 取込パターンマスタ"), "0");
  EXPECT_EQ(ProjectSettings.STOCKCSVPATTERN, QStringLiteral("before"));
  EXPECT_EQ(w.engine.Patterns.size(), 1u);
  EXPECT_EQ(script.message, QStringLiteral("関連付けパターン名称入力"));
  EXPECT_EQ(script.label, QStringLiteral("パターン名称"));
  EXPECT_EQ(script.caption, QStringLiteral("関連付けパターン名称入力"));
  EXPECT_EQ(script.filterMode, 1);
  EXPECT_EQ(script.maxLength, 32);
  // The dialog lets an empty name through because AskPatternName rejects it itself, with its own
  // message and another round.
  EXPECT_TRUE(script.allowEmpty);
}

TEST_F(AskPatternNameTest, AnEmptyNameAsksAgainAndANewPatternIsSavedAndRemembered) {
  ImportWindow w;
  Open(w);
  // Without a header line the columns are 列n; the user links two of them.
  w.header->setChecked(false);
  // The steps are repeated by hand instead of through Show, which would apply the unsaved
  // pattern's header option and check the box again.
  w.engine.LayoutPreview(false);
  w.engine.FillSourceList();
  w.FillTargets({"品番", "商品名", "単価"});
  ASSERT_TRUE(w.engine.LinkSelected(2, 2));
  ASSERT_TRUE(w.engine.LinkSelected(0, 0));
  // The first answer is all blanks and counts as empty. The second is saved without its outer
  // blanks, while the apostrophe inside stays.
  script.answers = {{kv::mrOk, "   "}, {kv::mrOk, " 在庫'用 "}};
  ASSERT_TRUE(Ask(w, false));
  EXPECT_EQ(script.proposals, (QStringList{"", ""}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("関連付けパターン名称が未入力です。"));
  EXPECT_EQ(shown[0].icon, kv::kIconError);

  ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
  ImportPattern p;
  ASSERT_TRUE(w.engine.FindPatternByName(QStringLiteral("在庫'用"), p));
  EXPECT_EQ(p.ID.size(), 38);
  EXPECT_EQ(p.RANK, 1);
  EXPECT_EQ(p.TYPE, 1);
  // 列3 was linked before 列1, but the links are saved in the order of the lists, not in the order
  // in which the user made them.
  EXPECT_EQ(LinksOf(p),
            (std::vector<std::pair<QString, QString>>{{"列1", "品番"}, {"列3", "単価"}}));
  EXPECT_EQ(ProjectSettings.STOCKCSVPATTERN, p.ID);
  // The line above checks the value in memory; this one reloads it, so the chosen pattern is found
  // again after a restart.
  EXPECT_EQ(StoredSetting(&ProjectSettingsRecord::STOCKCSVPATTERN), p.ID);
}

TEST_F(AskPatternNameTest, TheDuplicateQuestionOverwritesOnYesAndAsksAgainOnNo) {
  const ImportPattern stored = MakePattern("InportForm", 1, "A", 0, {{"x", "y"}});
  ASSERT_TRUE(SaveImportPattern(stored));
  ImportWindow w;
  Open(w);
  const int entries = w.combo->count();
  script.answers = {{kv::mrOk, "A"}, {kv::mrOk, "A"}};
  // No opens the dialog again with the rejected name A as the proposal; Yes, on the second round,
  // overwrites the stored pattern.
  replies = {kv::kAnswerNo, kv::kAnswerYes};
  ASSERT_TRUE(Ask(w, true));
  EXPECT_EQ(script.proposals, (QStringList{"", "A"}));
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& m : shown)
    EXPECT_EQ(m.text, QStringLiteral("関連付けパターン名称が重複しています。上書きしますか？"));
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 取込パターンマスタ"), "1");
  EXPECT_EQ(kvtest::Scalar("SELECT P_FROM FROM 取込パターンデータ WHERE P_TO='単価'"), "単価");
  // The old link from x to y is gone and the two self-linked columns stand in its place, under the
  // stored pattern's ID, so no second pattern appears.
  EXPECT_EQ(Count("取込パターンデータ", stored.ID), "2");
  EXPECT_EQ(ProjectSettings.STOCKCSVPATTERN, stored.ID);
  EXPECT_EQ(w.combo->count(), entries);  // not refilled
}

TEST_F(AskPatternNameTest, KeepingAStoredPatternsNameAsksNothing) {
  const ImportPattern stored = MakePattern("InportForm", 1, "A", 0, {{"x", "y"}});
  ASSERT_TRUE(SaveImportPattern(stored));
  ImportWindow w;
  Open(w);
  w.combo->SetItemIndex(1);
  w.Show(QStringLiteral("x,品番\n1,2\n"), {"y", "品番"});
  // The pattern links x to y and nothing more, so 品番 is still free as the one remaining source and
  // is linked to target 1 by hand.
  w.sources->SetItemIndex(0);
  w.targets->SetItemIndex(1);
  ASSERT_TRUE(w.engine.LinkSelected(-1, -1));
  script.answers = {{kv::mrOk, "A"}};
  ASSERT_TRUE(Ask(w, true));
  EXPECT_EQ(script.proposals, QStringList{"A"});
  // The name belongs to the very pattern chosen in the combo, so saving under it is no duplicate
  // and needs no question.
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 取込パターンマスタ"), "1");
  EXPECT_EQ(Count("取込パターンデータ", stored.ID), "2");
}

TEST_F(AskPatternNameTest, TheUnsavedEntrysNameMakesANewPattern) {
  ImportWindow w;
  Open(w);
  // The patterns are not reloaded between the rounds, so the second can know the first one's
  // pattern from the engine's memory alone.
  for (int round = 0; round < 2; ++round) {
    script.answers = {{kv::mrOk, "新規パターン"}};
    ASSERT_TRUE(Ask(w, false));
  }
  EXPECT_TRUE(shown.empty());  // the combo never showed a stored one of that name
  // The second save found the first in memory and overwrote it.
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 取込パターンマスタ WHERE NAME='新規パターン'"),
            "1");
}

TEST_F(AskPatternNameTest, AnUnchangedStoredPatternIsOnlyRememberedUnderItsWindowsKey) {
  const ImportPattern stored = MakePattern("InportForm", 1, "A", 0, {});
  ASSERT_TRUE(SaveImportPattern(stored));
  struct Case {
    std::int32_t importType;
    QString ProjectSettingsRecord::*key;
  };
  // The import type picks the setting that remembers the pattern. Type 7 has no key of its own and
  // falls back to the one of type 0.
  const Case cases[] = {{0, &ProjectSettingsRecord::STOCKCSVPATTERN},
                        {1, &ProjectSettingsRecord::DELIVCSVPATTERN},
                        {2, &ProjectSettingsRecord::GMASTCSVPATTERN},
                        {7, &ProjectSettingsRecord::STOCKCSVPATTERN}};
  for (const auto& c : cases) {
    ProjectSettings.STOCKCSVPATTERN = ProjectSettings.DELIVCSVPATTERN =
        ProjectSettings.GMASTCSVPATTERN = QStringLiteral("before");
    ImportWindow w(c.importType);
    ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
    w.combo->SetItemIndex(1);
    // A stored pattern with no modification needs no name and no save, so the call succeeds
    // without opening the dialog; the empty proposals list below confirms it.
    ASSERT_TRUE(Ask(w, false));
    EXPECT_EQ(ProjectSettings.*c.key, stored.ID) << c.importType;
    EXPECT_EQ(StoredSetting(c.key), stored.ID) << c.importType;
    for (auto key :
         {&ProjectSettingsRecord::STOCKCSVPATTERN, &ProjectSettingsRecord::DELIVCSVPATTERN,
          &ProjectSettingsRecord::GMASTCSVPATTERN})
      if (key != c.key) {
        EXPECT_EQ(ProjectSettings.*key, QStringLiteral("before")) << c.importType;
      }
  }
  EXPECT_TRUE(script.proposals.isEmpty());
  EXPECT_EQ(kvtest::Scalar("SELECT NAME FROM 取込パターンマスタ"), "A");
}

TEST_F(AskPatternNameTest, AFailedSaveIsReportedAndTheImportGoesOn) {
  ImportWindow w;
  ASSERT_TRUE(w.engine.LoadPatterns(QStringLiteral("InportForm")));
  w.combo->SetItemIndex(0);
  const QString longHeader(65, u'x');
  // Source and target carry the same 65-character name, so they link by themselves, and that name
  // is too long for the link table, which makes the save fail.
  w.Show(longHeader + QStringLiteral(",b\n1,2\n"), {longHeader});
  ASSERT_EQ(w.LinkedColumns().size(), 1u);
  script.answers = {{kv::mrOk, "B"}};
  // The result is true although nothing was stored: a failed save gives a warning, and the caller
  // may still go on with the import.
  ASSERT_TRUE(Ask(w, false));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("関連付けパターン[B]の保存に失敗しました。"));
  EXPECT_EQ(shown[0].icon, kv::kIconWarning);
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 取込パターンマスタ"), "0");
  ImportPattern p;
  ASSERT_TRUE(w.engine.FindPatternByName(QStringLiteral("B"), p));  // kept for the open window
  EXPECT_EQ(ProjectSettings.STOCKCSVPATTERN, p.ID);
}

}  // namespace
