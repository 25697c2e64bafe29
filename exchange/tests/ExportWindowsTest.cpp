// The stock and in/out export windows on a real project: the main stock grid
// stands in a stand-in main window, the save dialog and the messages are
// answered in place, the outputs are read back from the file and the
// clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BitBtn2.h"
#include "StockGridExportWindow.h"
#include "TListView2.h"
#include "ClsStockDataList.h"
#include "DelivExportFrm.h"
#include "DialogRegistry.h"
#include "ExchangeRegistration.h"
#include "ExportFrm.h"
#include "ExportItems.h"
#include "ExportTestSupport.h"
#include "FileChooser.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "NullMainWindow.h"
#include "MovementTestSupport.h"
#include "PixelTest.h"
#include "UnsetMarkers.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

using kvtest::Cp932;
using kvtest::ReadBytes;

namespace {

// Answers the main-window hooks with the test's grid and its fixed rows, and leaves the rest to
// NullMainWindow. It keeps only a raw pointer, so the hooks must be withdrawn before the grid is
// destroyed.
class StockGridWindow : public kvtest::NullMainWindow {
 public:
  explicit StockGridWindow(XyxGrid* grid) : grid_(grid) {}
  XyxGrid* StockGrid() override { return grid_; }
  int GridFixedRows() override { return grid_->FixedRows(); }

 private:
  XyxGrid* grid_;
};

// Collects the texts of column 0 in list order, so a comparison checks the display order as well
// as the ticks. With checkedOnly, an item counts only in the full Checked state.
QStringList Captions(ClsExportDispList& list, bool checkedOnly) {
  QStringList out;
  for (int i = 0; i < list.ItemCount(); ++i)
    if (!checkedOnly || list.ItemAt(i)->checkState(0) == Qt::Checked) out << list.ItemAt(i)->text(0);
  return out;
}

// Sets the state of each item, so a column missing from captions ends up unticked whatever was
// stored. A caption that matches no item is passed over silently, and the order of captions has no
// effect on the output.
void Tick(ClsExportDispList& list, const QStringList& captions) {
  for (int i = 0; i < list.ItemCount(); ++i)
    list.ItemAt(i)->setCheckState(0, captions.contains(list.ItemAt(i)->text(0)) ? Qt::Checked : Qt::Unchecked);
}

// A test inserts records, calls ShowRows to put them in the grid, opens a form and clicks its
// buttons. The form then reaches the grid through the registered hooks, the path through chooser_,
// and its messages land in messages_, so each result can be read back without a user.
class ExportWindow : public kvtest::MovementProjectTest {
 protected:
  void SetUp() override {
    kvtest::MovementProjectTest::SetUp();
    // The column lists are globals that the forms build their check lists from, so they are loaded
    // before a form exists. A negative result ends the set-up, and googletest then skips the test
    // body.
    ASSERT_GE(LoadStockListItems(false), 0);
    ASSERT_GE(LoadShipmentListItems(false), 0);
    grid_ = std::make_unique<XyxGrid>();
    // Two fixed rows put the first data row at grid row 2. ShowRows and the selection test count
    // from there.
    grid_->SetFixedRows(2);
    grid_->SetFixedCols(1);
    grid_->SetColCount(2);
    grid_->SetRowCount(3);
    grid_->resize(400, 300);
    grid_->show();
    window_ = std::make_unique<StockGridWindow>(grid_.get());
    kv::RegisterMainWindowHooks(window_.get());
    messages_ = std::make_unique<kvtest::MessageDriver>();
    // The lambda reads answer_ when the dialog is asked for, not when it is installed, so a test
    // can change the path between two clicks. An empty answer stands for Cancel. The expectations
    // inside run at each request, in whichever test causes it.
    chooser_ = std::make_unique<kv::ScopedFileChooser>([this](kv::FileChoice choice, const kv::FileRequest& r) {
      ++choices_;
      EXPECT_EQ(choice, kv::FileChoice::SaveFile);
      EXPECT_EQ(r.defaultSuffix, QStringLiteral("csv"));
      EXPECT_FALSE(r.confirmOverwrite);
      return answer_;
    });
  }

  void TearDown() override {
    // The hooks hold window_ and GlobalStockGrid holds the grid as raw pointers. Both are released
    // before grid_ is destroyed, and the project is torn down last.
    chooser_.reset();
    messages_.reset();
    kv::WithdrawMainWindowHooks(window_.get());
    GlobalStockGrid.SetGrid(nullptr);
    grid_.reset();
    kvtest::MovementProjectTest::TearDown();
  }

  // The grid shows these item numbers, one per data row, the list read again.
  void ShowRows(const QStringList& goodsTurns) {
    // Records inserted just before are picked up by this reload, so ShowRows has to come after the
    // AddRecord calls. A failed ASSERT here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(LoadAllStock(GlobalStockList));
    BindStockGrid(GlobalStockGrid, grid_.get());
    // Two fixed rows plus one per number: four numbers give six rows, and number i stands in row 2
    // + i. A number that is not in the loaded list still takes up a row.
    grid_->SetRowCount(2 + static_cast<int>(goodsTurns.size()));
    for (int i = 0; i < goodsTurns.size(); ++i) GlobalStockGrid.SetRowGoodsTurn(2 + i, goodsTurns[i]);
  }

  // Only the fields the export tests look at are set. Passing kv::kUnsetDouble as a figure gives
  // an empty cell in the output, not a zero.
  static bool AddRecord(const QString& goodsTurn, const QString& name, double received, double orderPoint) {
    StockRecord r;
    StockRecordInitGoodsTurn(r, goodsTurn);
    r.商品名 = name;
    r.仕入個数 = received;
    r.発注点 = orderPoint;
    // The CR LF inside the text lets the CSV test see that a line break within a cell is written
    // as LF alone.
    r.商品説明 = QStringLiteral("一行\r\n二行");
    return InsertStockRecord(GlobalStockList, r, {.ownTransaction = true});
  }

  // Only builds a path inside the project's temporary folder. Nothing is created, so a name with a
  // subfolder such as "missing/stock.csv" cannot be opened for writing.
  QString Out(const QString& name) const { return tmp_.filePath(name); }

  std::unique_ptr<XyxGrid> grid_;
  std::unique_ptr<StockGridWindow> window_;
  std::unique_ptr<kvtest::MessageDriver> messages_;
  std::unique_ptr<kv::ScopedFileChooser> chooser_;
  // Starts empty, so a test that sets no path cancels the save dialog.
  QString answer_;
  // Counts the requests for a file, cancelled ones included. A zero therefore proves that the
  // export stopped before the dialog.
  int choices_ = 0;
};

// ------------------------------------------------------------------ stock export

TEST_F(ExportWindow, StockColumnsArePreTickedByStoredNamesInDisplayOrder) {
  // From here on the column answers to its new name only: the third case stores the old name and
  // gets no tick for it, the fourth stores the new one and does.
  StockListItems[3].displayName = QStringLiteral("コード");  // renamed in the list settings
  StockListItems[7].order = 0;  // 商品名 shown first in the main list
  struct Case {
    const char* name;
    QStringList stored;
    QStringList ticked;
  } cases[] = {
      {"nothing stored: 品番 alone", {}, {"品番"}},
      {"letter case ignored", {"url", "商品名"}, {"商品名", "品番", "URL"}},
      {"old name of a renamed column", {"商品ID"}, {"品番"}},
      {"new name of a renamed column", {"コード"}, {"品番", "コード"}},
  };
  // 品番 is ticked in all four cases although no case stores it. Storing "url" and 商品名 gives 商品名,
  // 品番, URL: three ticks from two names, in display order and not in stored order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Saved before the form is built, because each new form takes its ticks from the stored names.
    ASSERT_TRUE(SaveExportItems(c.stored));
    TExportForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("在庫情報外部出力"));
    EXPECT_EQ(form.ExportList().ItemCount(), 40);
    EXPECT_EQ(Captions(form.ExportList(), true), c.ticked);
    EXPECT_EQ(Captions(form.ExportList(), false).mid(0, 3), QStringList({"商品名", "通し番号", "棚卸"}));
    form.close();
  }
}

TEST_F(ExportWindow, StockRowsFollowTheRangeAndNumbersKeepTheirSeparators) {
  // The 1500 must come out as "1,500" and the unset order point as an empty cell.
  ASSERT_TRUE(AddRecord("A1", "一番", 1500, kv::kUnsetDouble));
  ASSERT_TRUE(AddRecord("A2", "二番", 2, 3));
  ASSERT_TRUE(AddRecord("A3", "三番", 3, 4));
  ShowRows({"A1", "A2", "GONE", "A3"});
  TExportForm form;
  form.show();
  Tick(form.ExportList(), {"品番", "商品名", "仕入個数", "発注点"});

  // No range has been picked yet, so all four data rows go out. The row for GONE keeps its place
  // as a line of empty cells, and the lines stay in step with the grid.
  form.CopyOutBtn()->Click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "\"品番\"\t\"商品名\"\t\"仕入個数\"\t\"発注点\"\r\n"
            "\"A1\"\t\"一番\"\t\"1,500\"\t\"\"\r\n"
            "\"A2\"\t\"二番\"\t\"2\"\t\"3\"\r\n"
            "\"\"\t\"\"\t\"\"\t\"\"\r\n"  // an item no longer loaded
            "\"A3\"\t\"三番\"\t\"3\"\t\"4\"\r\n");
  EXPECT_EQ(messages_->Shown().last(),
            "在庫情報のクリップボードへの出力が完了しました。\nエクセルシート等に貼り付けてご使用下さい。");

  // The selection rectangle; a row picked outside it is not exported.
  grid_->SetSelection(TGridRect{1, 3, 1, 3});
  form.SelDataRBtn()->setChecked(true);
  form.HtmlOutBtn()->Click();
  // The header and A2. The header row is part of ExportRows, so data starts at index 1.
  ASSERT_EQ(form.ExportRows().size(), 2u);
  EXPECT_EQ(form.ExportRows()[1], QStringList({"A2", "二番", "2", "3"}));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("<td>2</td>")));
}

TEST_F(ExportWindow, StockCsvIsWrittenAfterTheChoiceAndTheTicksAreKept) {
  ASSERT_TRUE(AddRecord("A1", "一番", 1500, kv::kUnsetDouble));
  ShowRows({"A1"});
  {
    // The inner scope destroys this form before the next one is built, so the ticks seen at the
    // end can only come from storage.
    TExportForm form;
    form.show();
    // 商品説明 is named last here but comes second in the file, because the columns follow the check
    // list.
    Tick(form.ExportList(), {"品番", "仕入個数", "発注点", "商品説明"});
    // Cancelling the save dialog writes nothing and stores nothing.
    answer_.clear();
    form.CSVOutBtn()->Click();
    EXPECT_EQ(choices_, 1);
    EXPECT_EQ(form.ExportRows().size(), 2u);  // built before the dialog
    EXPECT_TRUE(messages_->Shown().isEmpty());
    QStringList stored;
    ASSERT_TRUE(LoadExportItems(stored));
    EXPECT_TRUE(stored.isEmpty());

    answer_ = Out("stock.csv");
    form.CSVOutBtn()->Click();
    // The line break inside the description becomes LF, while each record still ends with CR LF.
    // This is how a reader tells the two apart.
    EXPECT_EQ(ReadBytes(answer_), Cp932("\"品番\",\"商品説明\",\"仕入個数\",\"発注点\"\r\n"
                                        "\"A1\",\"一行\n二行\",\"1,500\",\"\"\r\n"));
    // Comparing the whole list also shows that the cancelled attempt before it added no message.
    EXPECT_EQ(messages_->Shown(), QStringList({"在庫情報のCSVファイルへの出力が完了しました。\n"
                                               "エクセル等で読込んで使用してください。"}));
    EXPECT_TRUE(form.isVisible());  // the window stays open

    // The folder "missing" does not exist, so the dialog succeeds and opening the file fails.
    answer_ = Out("missing/stock.csv");
    form.CSVOutBtn()->Click();
    EXPECT_EQ(messages_->Shown().last(), "CSVファイル[" + answer_ +
                                             "]のオープンに失敗しました。\n"
                                             "正しくないパスかアクセス権が存在しない可能性があります。");
    form.close();
  }
  TExportForm again;
  again.show();
  // The ticks of the successful export are still there after the later attempt that failed.
  EXPECT_EQ(Captions(again.ExportList(), true), QStringList({"品番", "商品説明", "仕入個数", "発注点"}));
}

// An item's figures (a fractional shipment, unit prices and fees summed as
// amounts) go to the file as the stock list shows them.
TEST_F(ExportWindow, StockCsvHoldsTheFiguresTheListShows) {
  const QString item = QStringLiteral("F001");
  ASSERT_TRUE(kvtest::AddItem(item, QStringLiteral("数字の品"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(item, 20, QStringLiteral("2024/05/01")));
  // The price and fee are per piece, the last two values are totals. Sales are 4 × 150 + 2.5 × 200
  // = 1,100 and fees 4 × 15 + 2.5 × 20 = 110. Paid amounts add up to 600 + 500 = 1,100, and profit
  // to 140 + 200 = 340.
  ASSERT_FALSE(kvtest::AddPricedShipment(item, 4, {150, 15, 600, 140}, QStringLiteral("2024/05/02")).isEmpty());
  ASSERT_FALSE(kvtest::AddPricedShipment(item, 2.5, {200, 20, 500, 200}, QStringLiteral("2024/05/03")).isEmpty());
  ShowRows({item});
  // With 20 received and 6.5 shipped, 13.5 pieces remain. At a cost of 100 each that is 1,350 in
  // stock and 650 shipped. The margin is 340 / 1,100, shown as 30.9.
  const std::pair<const char*, const char*> figures[] = {
      {"品番", "F001"},       {"在庫数", "13.5"},   {"出庫数", "6.5"},  {"在庫金額", "1,350"},
      {"販売価格", "1,100"},  {"手数料", "110"},    {"振込金額", "1,100"}, {"粗利", "340"},
      {"出庫金額", "650"},    {"利益率(%)", "30.9"}};
  QStringList ticked;
  for (const auto& [name, value] : figures) ticked << QString::fromUtf8(name);
  TExportForm form;
  form.show();
  Tick(form.ExportList(), ticked);
  QStringList header, row;
  // Walks the ticked captions in list order and looks up each value, so the expected line follows
  // the form's column order and not the order of the table above.
  for (const QString& caption : Captions(form.ExportList(), true))
    for (const auto& [name, value] : figures)
      if (caption == QString::fromUtf8(name)) {
        header << '"' + caption + '"';
        row << '"' + QString::fromUtf8(value) + '"';
      }
  // A figure whose name matches no column would drop out of both the ticks and the expected line
  // unnoticed. The count catches that.
  ASSERT_EQ(header.size(), 10);
  answer_ = Out("figures.csv");
  form.CSVOutBtn()->Click();
  EXPECT_EQ(ReadBytes(answer_), Cp932(header.join(',') + "\r\n" + row.join(',') + "\r\n"));
  form.close();
}

// An amount goes into the file with the decimals it holds.
TEST_F(ExportWindow, StockCsvWritesAmountsWithTheirDecimals) {
  StockRecord r;
  StockRecordInitGoodsTurn(r, QStringLiteral("A1"));
  // Eleven significant digits: a conversion through float, or a format with fewer digits, would
  // lose the ".1".
  r.原価 = 1098898901.1;
  r.予定価格 = 75479012.1;
  ASSERT_TRUE(InsertStockRecord(GlobalStockList, r, {.ownTransaction = true}));
  ShowRows({"A1"});
  TExportForm form;
  form.show();
  Tick(form.ExportList(), {"品番", "原価", "予定価格"});
  answer_ = Out("stock.csv");
  form.CSVOutBtn()->Click();
  EXPECT_EQ(ReadBytes(answer_), Cp932("\"品番\",\"原価\",\"予定価格\"\r\n"
                                      "\"A1\",\"1,098,898,901.1\",\"75,479,012.1\"\r\n"));
}

// Characters the CSV file's code page cannot hold are named before anything
// is written; answered No, they are written as "?" and the completion
// message says how many; the tab text and the stored item keep them.
TEST_F(ExportWindow, ACsvThatCannotHoldEveryCharacterSaysHowManyItReplaced) {
  // The emoji takes two UTF-16 units in a QString, yet it must count as one character and become a
  // single "?".
  ASSERT_TRUE(AddRecord("A1", "コピー用紙😀", 1, 1));
  ASSERT_TRUE(AddRecord("A2", "鷗外の本", 2, 2));
  // CP932 does hold 髙, so this row goes through unchanged and, exported alone, raises no question.
  ASSERT_TRUE(AddRecord("A3", "髙橋の箱", 3, 3));
  TExportForm form;
  form.show();
  Tick(form.ExportList(), {"品番", "商品名"});
  struct Case {
    QStringList rows;
    QByteArray file;
    QString message;
    int icon;
  } cases[] = {
      {{"A1", "A2", "A3"},
       Cp932("\"品番\",\"商品名\"\r\n\"A1\",\"コピー用紙?\"\r\n\"A2\",\"?外の本\"\r\n\"A3\",\"髙橋の箱\"\r\n"),
       "在庫情報のCSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。\n"
       "CSVファイルの文字コードで表せない2文字は「?」に置き換えて出力しました。",
       kv::kIconWarning},
      {{"A3"},
       Cp932("\"品番\",\"商品名\"\r\n\"A3\",\"髙橋の箱\"\r\n"),
       "在庫情報のCSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。",
       kv::kIconInformation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.join(QLatin1Char(',')).toStdString());
    ShowRows(c.rows);
    answer_ = Out("names.csv");
    // Taken before the click, so the difference afterwards counts only the messages of this case.
    const qsizetype shown = messages_->Shown().size();
    // The answer is prepared only for the case that is asked. The warning case shows two messages,
    // the question and the completion; the other shows the completion alone.
    if (c.icon == kv::kIconWarning) messages_->Answer(QStringLiteral("で表せない文字があります"), kv::kAnswerNo);
    form.CSVOutBtn()->Click();
    EXPECT_EQ(ReadBytes(answer_), c.file);
    EXPECT_EQ(messages_->Shown().last(), c.message);
    EXPECT_EQ(messages_->ShownIcons().back(), c.icon);
    EXPECT_EQ(messages_->Shown().size() - shown, c.icon == kv::kIconWarning ? 2 : 1) << "asked only when needed";
  }
  EXPECT_EQ(messages_->Shown().at(0),
            QStringLiteral("CSVファイルの文字コード（Shift_JIS）で表せない文字があります：2件\n"
                           "　2行目 商品名 [コピー用紙😀] 「😀」\n"
                           "　3行目 商品名 [鷗外の本] 「鷗」\n"
                           "UTF-8で出力しますか？\n"
                           "はい：UTF-8で出力します（すべての文字をそのまま出力します）\n"
                           "いいえ：Shift_JISで出力し、表せない文字は「?」に置き換えます\n"
                           "キャンセル：出力しません"));
  // The clipboard takes Unicode, so the emoji survives there and the message keeps the plain
  // information icon.
  ShowRows({"A1"});
  form.CopyOutBtn()->Click();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\"コピー用紙😀\"")));
  EXPECT_EQ(messages_->ShownIcons().back(), kv::kIconInformation);
  StockRecord stored;
  StockRecordInitGoodsTurn(stored, QStringLiteral("A1"));
  // Read back from the database, to show that the replacement touched the file and not the record.
  ASSERT_TRUE(ReloadStockRecord(stored, false));
  EXPECT_EQ(stored.商品名, QStringLiteral("コピー用紙😀"));
}

// A write that fails half-way (the file-size limit of a child process) is
// reported as such, and the earlier file stays.
TEST_F(ExportWindow, AFailedWriteShowsItsOwnText) {
  // Even the item number alone, with quotes and CR LF, makes 8 bytes a row. 300 rows give 2,400,
  // past the 2,048 allowed below, so the write is bound to fail.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(AddRecord(QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0')), "品", i, i));
  QStringList all;
  for (int i = 0; i < 300; ++i) all << QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'));
  ShowRows(all);
  answer_ = Out("stock.csv");
  ASSERT_TRUE(kvtest::WriteBytes(answer_, "earlier"));
  TExportForm form;
  form.show();
  form.ExportList().CheckAll();
  // A file-size limit applies to the whole process, so it is set in a child. The parent can go on
  // writing files, and the other tests are not affected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error instead, and that is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    form.CSVOutBtn()->Click();
    const QString expected = "CSVファイル[" + answer_ +
                             "]への書き込みに失敗しました。\nディスクの空き容量やアクセス権を確認してください。";
    // _exit runs no destructors, so the child does not remove the temporary folder or close the
    // project that the parent still uses. The child's outcome reaches the parent only as this exit
    // code: 0 when the one expected message was shown.
    _exit(messages_->Shown() == QStringList({expected}) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Fails if a signal ended the child, in which case the exit code below would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the window did not report the failed write";
  EXPECT_EQ(ReadBytes(answer_), "earlier");
}

// With no column ticked there is nothing to export: each button of both
// windows says so and writes, copies and stores nothing (rows without a
// column would be empty lines).
TEST_F(ExportWindow, AnExportWithNoColumnTickedIsRefused) {
  ASSERT_TRUE(AddRecord("A1", "一番", 1, 1));
  ShowRows({"A1"});
  // Each window keeps its own stored list. Both are filled, so that the end of the test can show
  // that neither was overwritten by the empty selection.
  ASSERT_TRUE(SaveExportItems({"品番"}));
  ASSERT_TRUE(SaveDelivExportItems({"品番"}));
  const QString refused = QStringLiteral("出力するデータ項目が選択されていません。\n出力する項目にチェックを付けてください。");
  TExportForm stock;
  TDelivExportForm inOut;
  // Both windows derive from the same base, so one loop puts them through the same steps.
  for (kv::StockGridExportWindow* form : {static_cast<kv::StockGridExportWindow*>(&stock),
                                          static_cast<kv::StockGridExportWindow*>(&inOut)}) {
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    // The one ticked column unticked by a click in its check area.
    TListView2* view = form->ReadDataLV();
    ASSERT_EQ(Captions(form->ExportList(), true), QStringList({"品番"}));
    const QList<QTreeWidgetItem*> found = view->findItems(QStringLiteral("品番"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTreeWidgetItem* ticked = found[0];
    // Scrolled into view first, because the click position is taken from the item's bounds in the
    // viewport.
    view->scrollToItem(ticked);
    const QPoint at(8, view->ItemBounds(ticked).center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    ASSERT_TRUE(Captions(form->ExportList(), true).isEmpty());

    // A known text on the clipboard: if the HTML or the copy button still wrote something, it
    // would be gone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    answer_ = Out("none.csv");
    const qsizetype shown = messages_->Shown().size();
    for (TBitBtn2* button : {form->CSVOutBtn(), form->HtmlOutBtn(), form->CopyOutBtn()}) button->Click();
    EXPECT_EQ(messages_->Shown().mid(shown), QStringList({refused, refused, refused}));
    EXPECT_EQ(messages_->ShownIcons().back(), kv::kIconWarning);
    EXPECT_EQ(choices_, 0) << "no file is asked for";
    EXPECT_FALSE(QFile::exists(answer_));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    form->close();
  }
  QStringList stored;
  ASSERT_TRUE(LoadExportItems(stored));
  EXPECT_EQ(stored, QStringList({"品番"}));
  ASSERT_TRUE(LoadDelivExportItems(stored));
  EXPECT_EQ(stored, QStringList({"品番"}));
}

// ------------------------------------------------------------------ check list

TEST_F(ExportWindow, CheckListTogglesInItsCheckAreaAndDrawsItsFills) {
  TExportForm form;
  form.show();
  TListView2* view = form.ReadDataLV();
  ClsExportDispList& list = form.ExportList();
  Tick(list, {"品番"});
  const int row = 2;
  const QRect bounds = view->ItemBounds(view->topLevelItem(row));
  // Sends a left press at the given x on the middle of the row. sendEvent returns after the event
  // has been handled, so the state can be checked at once.
  auto press = [&](int x) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, bounds.center().y()), view->viewport()->mapToGlobal(QPointF(x, 0)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &e);
  };
  const Qt::CheckState before = list.ItemAt(row)->checkState(0);
  // The check area ends at x = 16. A press at 17 selects the row but leaves its tick alone; a
  // press at 16 switches it.
  press(17);
  EXPECT_EQ(list.ItemAt(row)->checkState(0), before);
  EXPECT_EQ(view->GetItemIndex(), row);
  press(16);
  EXPECT_NE(list.ItemAt(row)->checkState(0), before);

  // Selected: 0xA56110; unchecked and not selected: 0xFCFCFC.
  view->SetItemIndex(0);
  list.ItemAt(0)->setCheckState(0, Qt::Checked);
  list.ItemAt(1)->setCheckState(0, Qt::Unchecked);
  const QImage img = kv::test::Render(*view);
  // Item bounds are relative to the viewport while the image shows the whole view, so the
  // rectangles are shifted by the viewport's position.
  const QPoint origin = view->viewport()->pos();
  const QRect r0 = view->ItemBounds(view->topLevelItem(0)).translated(origin);
  const QRect r1 = view->ItemBounds(view->topLevelItem(1)).translated(origin);
  // The value 0xA56110 has red in its lowest byte: 0x10 is 16, 0x61 is 97, 0xA5 is 165. The sample
  // lies near the right edge, away from the check box.
  EXPECT_TRUE(kv::test::PixelIs(img, r0.right() - 2, r0.bottom(), QColor(16, 97, 165)));
  EXPECT_TRUE(kv::test::PixelIs(img, r1.right() - 2, r1.bottom(), QColor(0xFC, 0xFC, 0xFC)));
}

// ------------------------------------------------------------------ in/out export

TEST_F(ExportWindow, InOutRowsPerMovementWithTheItemColumnsFirst) {
  ASSERT_TRUE(kvtest::AddItem("B1", "箱"));
  ASSERT_TRUE(kvtest::AddReceipt("B1", 10, "2024/04/01"));
  // The movements are entered out of date order, receipts of the 1st and 3rd before the shipment
  // of the 2nd. The export must still list them by date.
  ASSERT_TRUE(kvtest::AddReceipt("B1", 5, "2024/04/03"));
  ASSERT_TRUE(kvtest::AddShipmentRow("B1", 3, "2024/04/02"));
  ASSERT_TRUE(kvtest::AddShipmentRow("B1", 1, "2024/04/04"));
  ASSERT_TRUE(kvtest::AddReceipt("B1", 2, "2024/04/05"));
  ASSERT_TRUE(kvtest::AddItem("C1", "動きなし"));
  ASSERT_TRUE(kvtest::AddItem("D1", "別の品"));
  ASSERT_TRUE(kvtest::AddReceipt("D1", 9, "2024/04/01"));
  // C1 has no movements and GONE is not loaded, so neither adds a row. D1 has a receipt but is not
  // in the grid, so it stays out too.
  ShowRows({"C1", "GONE", "B1"});
  ASSERT_TRUE(SaveDelivExportItems({"種別", "商品名", "入庫数", "出庫数"}));

  TDelivExportForm form;
  form.show();
  EXPECT_EQ(form.ExportList().ItemCount(), 30);
  EXPECT_EQ(Captions(form.ExportList(), false).mid(0, 5), QStringList({"品番", "商品ID", "商品名", "通し番号", "種別"}));
  EXPECT_EQ(Captions(form.ExportList(), true), QStringList({"商品名", "種別", "出庫数", "入庫数"}));

  form.CopyOutBtn()->Click();
  // Of the four ticked columns only 商品名 belongs to the item; the other three describe the movement
  // and come after it.
  EXPECT_EQ(form.StockExportColumnCount(), 1);
  const ExportRowTable& rows = form.ExportRows();
  ASSERT_EQ(rows.size(), 6u);  // the header and B1's five movements; C1, GONE and D1 none
  EXPECT_EQ(rows[0], QStringList({"商品名", "種別", "出庫数", "入庫数"}));
  EXPECT_EQ(rows[1], QStringList({"箱", "入庫", "", "10"}));
  EXPECT_EQ(rows[2], QStringList({"箱", "出庫", "3", ""}));
  EXPECT_EQ(rows[3], QStringList({"箱", "入庫", "", "5"}));
  EXPECT_EQ(rows[4], QStringList({"箱", "出庫", "1", ""}));
  EXPECT_EQ(rows[5], QStringList({"箱", "入庫", "", "2"}));
  EXPECT_EQ(messages_->Shown().last(),
            "入出庫情報のクリップボードへの出力が完了しました。\nエクセルシート等に貼り付けてご使用下さい。");

  answer_ = Out("inout.csv");
  form.CSVOutBtn()->Click();
  EXPECT_TRUE(ReadBytes(answer_).startsWith(Cp932("\"商品名\",\"種別\",\"出庫数\",\"入庫数\"\r\n\"箱\",\"入庫\"")));
  EXPECT_EQ(messages_->Shown().last(),
            "入出庫情報のCSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。");
}

// The in/out export writes each figure as the in/out list shows it: a
// take-back's pieces once, with their cost, as shipped back (−2, −200), no
// received pieces, and what it paid back; figures with separators.
TEST_F(ExportWindow, InOutFiguresAreTheListsTextsATakeBacksToo) {
  ASSERT_TRUE(kvtest::AddItem("T1", "戻り箱", 100));
  ASSERT_TRUE(kvtest::AddReceipt("T1", 1000, "2024/04/01"));
  // The shipment's key is kept because the take-back below refers to it.
  const QString shipment = kvtest::AddPricedShipment("T1", 4, {150, 0, 600, 200}, "2024/04/02");
  ASSERT_FALSE(shipment.isEmpty());
  // Two of four pieces come back: −2 pieces, 2 × 100 = −200 at cost, and half of the 600 paid,
  // −300.
  ASSERT_TRUE(kvtest::TakeBack("T1", shipment, 2, "2024/04/03"));
  ShowRows({"T1"});
  ASSERT_TRUE(SaveDelivExportItems({"種別", "出庫数", "入庫数", "出庫金額", "振込金額"}));

  TDelivExportForm form;
  form.show();
  form.CopyOutBtn()->Click();
  const ExportRowTable& rows = form.ExportRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], QStringList({"種別", "出庫数", "入庫数", "出庫金額", "振込金額"}));
  EXPECT_EQ(rows[1], QStringList({"入庫", "", "1,000", "", ""}));
  EXPECT_EQ(rows[2], QStringList({"出庫", "4", "", "400", "600"}));
  EXPECT_EQ(rows[3], QStringList({"取戻", "-2", "", "-200", "-300"}));
}

// An in/out export of a name CP932 cannot hold ("©") names its rows and
// the character before the save dialog: Cancel writes nothing, Yes writes
// the file in UTF-8 (with the mark spreadsheets read it by) holding "©", No
// writes Shift_JIS with "?" and says so.
TEST_F(ExportWindow, InOutCharactersCp932CannotHoldAreNamedBeforeWriting) {
  // Both movements of the item repeat its name, so a single "©" is reported for two lines and
  // counted as two replaced characters.
  ASSERT_TRUE(kvtest::AddItem("C1", "本©"));
  ASSERT_TRUE(kvtest::AddReceipt("C1", 3, "2024/04/01"));
  ASSERT_TRUE(kvtest::AddShipmentRow("C1", 1, "2024/04/02"));
  ShowRows({"C1"});
  ASSERT_TRUE(SaveDelivExportItems({"商品名", "種別"}));
  TDelivExportForm form;
  form.show();
  const QString question = QStringLiteral(
      "CSVファイルの文字コード（Shift_JIS）で表せない文字があります：2件\n"
      "　2行目 商品名 [本©] 「©」\n"
      "　3行目 商品名 [本©] 「©」\n"
      "UTF-8で出力しますか？\n"
      "はい：UTF-8で出力します（すべての文字をそのまま出力します）\n"
      "いいえ：Shift_JISで出力し、表せない文字は「?」に置き換えます\n"
      "キャンセル：出力しません");
  const QString done = QStringLiteral("入出庫情報のCSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。");
  // The same text serves both encodings: as UTF-8 after the three-byte mark, or as CP932 with "©"
  // turned into "?".
  const QString rows = QStringLiteral("\"商品名\",\"種別\"\r\n\"本©\",\"入庫\"\r\n\"本©\",\"出庫\"\r\n");
  struct Case {
    const char* name;
    int answer;
    bool written;
    QByteArray file;
    QString message;
  };
  const Case cases[] = {
      {"cancel", kv::kAnswerCancel, false, QByteArray(), QString()},
      {"utf-8", kv::kAnswerYes, true, QByteArray("\xEF\xBB\xBF") + rows.toUtf8(),
       done + QStringLiteral("\n文字コードはUTF-8です。")},
      {"shift_jis", kv::kAnswerNo, true, Cp932(QString(rows).replace(u'©', u'?')),
       done + QStringLiteral("\nCSVファイルの文字コードで表せない2文字は「?」に置き換えて出力しました。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file name, so a file left by one answer cannot pass for the result of
    // another.
    answer_ = Out(QStringLiteral("inout-%1.csv").arg(QString::fromUtf8(c.name)));
    const int choices = choices_;
    const qsizetype shown = messages_->Shown().size();
    messages_->Answer(QStringLiteral("で表せない文字があります"), c.answer);
    QTest::mouseClick(form.CSVOutBtn(), Qt::LeftButton);
    ASSERT_GT(messages_->Shown().size(), shown);
    EXPECT_EQ(messages_->Shown().at(shown), question);
    // Cancel at the question leaves the count unchanged, since the save dialog comes after it.
    EXPECT_EQ(choices_ - choices, c.written ? 1 : 0) << "the file is chosen after the question";
    EXPECT_EQ(QFileInfo::exists(answer_), c.written);
    if (!c.written) {
      EXPECT_EQ(messages_->Shown().size(), shown + 1);
      continue;
    }
    EXPECT_EQ(ReadBytes(answer_), c.file);
    EXPECT_EQ(messages_->Shown().last(), c.message);
  }
}

TEST_F(ExportWindow, InOutReadFailureExportsNothing) {
  ASSERT_TRUE(kvtest::AddItem("B1", "箱"));
  ASSERT_TRUE(kvtest::AddReceipt("B1", 10));
  // The items are loaded before the table is dropped, so what fails is the reading of the
  // movements and not of the stock list.
  ShowRows({"B1"});
  TDelivExportForm form;
  form.show();
  // All columns are ticked, otherwise the export would stop earlier with the message about an
  // empty selection.
  form.ExportList().CheckAll();
  (void)kv::TheDatabase().Execute(QStringLiteral("DROP TABLE 販売データ"));
  answer_ = Out("inout.csv");
  form.CSVOutBtn()->Click();
  // The movements are read before a file is asked for, so a failed read never opens the save
  // dialog.
  EXPECT_EQ(choices_, 0);
  EXPECT_FALSE(QFile::exists(answer_));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  form.HtmlOutBtn()->Click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  const QString failed = QStringLiteral("入出庫データの読み込みに失敗しました。\n出力は行われませんでした。");
  EXPECT_EQ(messages_->Shown(), QStringList({failed, failed}));
}

// Needs no project, so it does without the fixture. It checks that the names are registered; no
// window is built.
TEST(ExportRegistration, OpenersReachTheExportWindows) {
  kv::RegisterExchangeLibrary();
  EXPECT_TRUE(kv::HasDialogFactory(QStringLiteral("TExportForm")));
  EXPECT_TRUE(kv::HasDialogFactory(QStringLiteral("TDelivExportForm")));
}

}  // namespace
