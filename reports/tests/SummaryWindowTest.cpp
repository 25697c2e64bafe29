/*
 * Drives the summary window through its buttons, boxes and grid against a test database, and
 * checks what it shows, stores, writes as CSV and hands to the print dialog. A test puts rows into
 * the tables, opens the window, sets conditions and clicks a kind button, which reads the controls
 * and fills the one grid shared by the four tables. The window also works with globals such as
 * SummaryOptions, CurrentProject and CurrentFolder, so the order of inserting, opening and
 * clicking matters. Messages go to a presenter that records the text and returns a preset answer,
 * so no message box blocks a run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "../../controls/tests/GridTestUtil.h"
#include "AbcAnalysis.h"
#include "AnsiCodec.h"
#include "BitBtn2.h"
#include "ColumnNames.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "FoundationRegistration.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "ModalDialog.h"
#include "ModalTestSupport.h"
#include "PeriodSummary.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "ReportsRegistration.h"
#include "SortSettings.h"
#include "SpeedButton2.h"
#include "StockRegistration.h"
#include "ReportsDbSuite.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "TGroupBox2.h"
#include "summary/SummaryFrm.h"
#include "summary/SummaryPrintLink.h"

namespace {

using Page = TSummaryForm::Page;

class SummaryWindow : public kvtest::ReportsDbSuite {
 protected:
  // The base fixture prepares the database. A fatal failure there only leaves the base function,
  // so it has to be asked for here before going on.
  void SetUp() override {
    kvtest::ReportsDbSuite::SetUp();
    if (HasFatalFailure()) return;
    // A fixed day, 15 June 2024, keeps the expected lists stable: the year boxes end with 2024 and
    // the month box of the daily table starts on June.
    kv::SetSummaryOptionsClock([] { return QDate(2024, 6, 15); });
    // The handler uses members of this fixture through its captured pointer, so the presenter must
    // be gone before they are; TearDown resets it first.
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      messages_ << r.text;
      return answer_;
    });
  }
  // Undoes SetUp in reverse order. The clock is global and would otherwise stay fixed for tests
  // outside this fixture.
  void TearDown() override {
    presenter_.reset();
    kv::SetSummaryOptionsClock({});
    kvtest::ReportsDbSuite::TearDown();
  }

  // A window opened as the opener opens it, kept open for the test.
  std::unique_ptr<TSummaryForm> Open() {
    auto form = std::make_unique<TSummaryForm>();
    form->show();
    return form;
  }
  // The window is rejected first, as a user closing it would do, and then deleted. The pointer
  // comes in by reference and ends up null, so a test can open another window into it.
  static void Close(std::unique_ptr<TSummaryForm>& form) {
    form->reject();
    form.reset();
  }

  // The fixed columns are included. GetStr takes the row first and the column second, unlike
  // gridtest::CellCentre and the keys of gridtest::DrawnTexts, which take the column first.
  static QStringList RowTexts(XyxGrid* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColCount(); ++c) texts << grid->GetStr(row, c);
    return texts;
  }
  // Starts below the fixed rows, so the captions and, in tables that have one, the totals row are
  // left out.
  static QStringList ColumnTexts(XyxGrid* grid, int col) {
    QStringList texts;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) texts << grid->GetStr(r, col);
    return texts;
  }

  // The cost is always 100 and 在庫金額 is not given. A test that needs a stock amount for the ABC
  // table sets it later with an UPDATE or uses AddItem.
  static void AddStock(const std::string& turn, const std::string& name, int folder, const std::string& place = "") {
    Exec("INSERT INTO 在庫データ (品番,商品名,フォルダＩＤ,原価,保管場所) VALUES (" + kv::SqlQuote(turn) + "," +
         kv::SqlQuote(name) + "," + std::to_string(folder) + ",100," + kv::SqlQuote(place) + ")");
  }
  // Receipts and shipments are kept in two tables with column names of their own: 日付, 入庫数 and 入庫先
  // here, 販売日, 出庫数 and 出庫先 in AddOut. The in/out list brings both together.
  static void AddIn(const std::string& id, const std::string& turn, const std::string& date, int quantity,
                    const std::string& supplier = "") {
    Exec("INSERT INTO 入庫履歴 (ID,品番,日付,入庫数,種別,入庫先) VALUES (" + kv::SqlQuote(id) + "," + kv::SqlQuote(turn) +
         "," + kv::SqlQuote(date) + "," + std::to_string(quantity) + ",0," + kv::SqlQuote(supplier) + ")");
  }
  static void AddOut(const std::string& id, const std::string& turn, const std::string& date, int quantity,
                     const std::string& destination = "") {
    Exec("INSERT INTO 販売データ (ID,品番,販売日,出庫数,種別,出庫先) VALUES (" + kv::SqlQuote(id) + "," +
         kv::SqlQuote(turn) + "," + kv::SqlQuote(date) + "," + std::to_string(quantity) + ",2," +
         kv::SqlQuote(destination) + ")");
  }

  // Item numbers of the in/out list as shown, in grid order.
  static QStringList ShownTurns(TSummaryForm& form) {
    // A hidden grid counts as an empty list, whatever its cells still hold. isHidden() looks at
    // the grid's own state and does not depend on the window being on screen.
    if (form.SummaryGrid()->isHidden()) return {};
    return ColumnTexts(form.SummaryGrid(), 0);
  }

  // What the grid's attribute handler gives a cell.
  struct Attr {
    int font = 0;
    StrPosX x = spLeft;
    StrPosY y = spTop;
  };
  // Calls the handler directly, so the attributes can be checked without painting. The handler
  // fills its arguments by reference; those not kept in Attr are only there to complete the call.
  static Attr AttrOf(XyxGrid* grid, int row, int col) {
    Attr a;
    TColor back = clWhite;
    std::int16_t merge = 0, image = 0;
    int l = 0, r = 0, t = 0, b = 0, id = 0;
    grid->GetOnCellAttr()(grid, row, col, back, a.font, a.x, a.y, merge, l, r, t, b, image, id);
    return a;
  }

  QStringList messages_;
  int answer_ = kv::kAnswerYes;  // to every question
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
};

// ------------------------------------------------------------ opening

TEST_F(SummaryWindow, NewProjectOpensOnTheInOutListAndReopensAsLeft) {
  AddStock("A1", "箱", 2);
  AddIn("i1", "A1", "2024/01/05", 3);
  auto form = Open();
  EXPECT_TRUE(form->IsShownFlag());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("集計表"));
  EXPECT_EQ(form->ShownTable(), Page::pgInOut);
  EXPECT_EQ(form->Pages()->currentIndex(), Page::pgInOut);
  XyxGrid* grid = form->SummaryGrid();
  ASSERT_FALSE(grid->isHidden());
  // One row for the captions, one for the totals and one for the single movement, so the first
  // movement of the in/out list is in row 2.
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->GetStr(2, 0), QStringLiteral("A1"));
  // The widths of the column definitions.
  const std::vector<ItemDef>& columns = form->MovementList().Columns;
  // The grid may have more columns than there are definitions, hence the double bound. Definitions
  // with an empty key are passed over.
  for (int c = 0; c < grid->ColCount() && c < static_cast<int>(columns.size()); ++c)
    if (!columns[static_cast<std::size_t>(c)].key.isEmpty()) {
      EXPECT_EQ(grid->ColWidths(c), columns[static_cast<std::size_t>(c)].width) << c;
    }
  EXPECT_TRUE(form->KindButton(Page::pgInOut)->GetDown());
  EXPECT_EQ(form->KindButton(Page::pgInOut)->GetFont().color, clBlue);
  EXPECT_EQ(form->KindButton(Page::pgAbc)->GetFont().color, clBlack);

  // Every kind button shows its own table and page.
  for (int page : {Page::pgAbc, Page::pgMonth, Page::pgDay, Page::pgInOut}) {
    // The in/out list comes last in the loop, so its button is also tested as a way back from
    // another table and not just as the opening state.
    form->KindButton(page)->Click();
    EXPECT_EQ(form->ShownTable(), page);
    EXPECT_EQ(form->Pages()->currentIndex(), page);
    EXPECT_EQ(form->KindButton(page)->GetFont().color, clBlue);
  }
  form->KindButton(Page::pgMonth)->Click();
  form->Radio(QStringLiteral("FeeRBtn"))->setChecked(true);
  form->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
  form->Edit(QStringLiteral("RatioTotalAGrpEdit"))->setText(QStringLiteral("70"));
  form->Edit(QStringLiteral("WSHTradeNameEdit"))->setText(QStringLiteral("箱"));
  form->Radio(QStringLiteral("DRBtn"))->setChecked(true);
  // The year list starts with 2000, so entry 22 is 2022. Month entry 1 is February, and cutoff
  // entry 27 is the blank last one.
  form->Combo(QStringLiteral("YearCBox"))->SetItemIndex(22);
  form->Combo(QStringLiteral("CutoffDateCBox"))->SetItemIndex(27);
  form->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(1);
  form->KindButton(Page::pgMonth)->Click();  // takes the controls back
  Close(form);

  // The global record is put back to its defaults, so whatever the second window shows of the
  // first one's choices must have come from storage.
  SummaryOptions = SummaryOptionRecord();
  form = Open();
  EXPECT_EQ(form->ShownTable(), Page::pgMonth);
  EXPECT_TRUE(form->KindButton(Page::pgMonth)->GetDown());
  EXPECT_TRUE(form->Radio(QStringLiteral("FeeRBtn"))->isChecked());
  EXPECT_TRUE(form->Radio(QStringLiteral("ABCWholeRBtn"))->isChecked());
  EXPECT_EQ(form->Edit(QStringLiteral("RatioTotalAGrpEdit"))->text(), QStringLiteral("70"));
  // This limit was not changed before closing, so 90 shows that storing its neighbour left it
  // alone.
  EXPECT_EQ(form->Edit(QStringLiteral("RatioTotalBGrpEdit"))->text(), QStringLiteral("90"));
  EXPECT_EQ(form->Edit(QStringLiteral("WSHTradeNameEdit"))->text(), QStringLiteral("箱"));
  EXPECT_TRUE(form->Radio(QStringLiteral("DRBtn"))->isChecked());
  EXPECT_EQ(form->Combo(QStringLiteral("YearCBox"))->GetText(), QStringLiteral("2022年"));
  EXPECT_EQ(form->Combo(QStringLiteral("CutoffDateCBox"))->GetItemIndex(), 27);
  EXPECT_EQ(form->Combo(QStringLiteral("MonthDaySumCBox"))->GetText(), QStringLiteral("2月"));
  Close(form);
}

TEST_F(SummaryWindow, ControlsOfferTheListedEntries) {
  auto form = Open();
  TComboBox2* year = form->Combo(QStringLiteral("YearCBox"));
  // The years from 2000 up to the clock's 2024, both included, make 25 entries. The list grows
  // with the clock, which is why the clock has to be fixed.
  ASSERT_EQ(year->count(), 25);
  EXPECT_EQ(year->itemText(0), QStringLiteral("2000年"));
  EXPECT_EQ(year->itemText(24), QStringLiteral("2024年"));
  EXPECT_EQ(form->Combo(QStringLiteral("YearDaySumCBox"))->count(), 25);
  TComboBox2* months = form->Combo(QStringLiteral("SumMonthCBox"));
  ASSERT_EQ(months->count(), 12);
  // This month list has full-width digits, while the list of the daily table below has half-width
  // ones, so the two texts are not interchangeable.
  EXPECT_EQ(months->itemText(0), QStringLiteral("１月"));
  EXPECT_EQ(months->itemText(11), QStringLiteral("１２月"));
  TComboBox2* dayMonths = form->Combo(QStringLiteral("MonthDaySumCBox"));
  EXPECT_EQ(dayMonths->itemText(11), QStringLiteral("12月"));
  EXPECT_EQ(dayMonths->GetText(), QStringLiteral("6月"));  // the clock's month by default
  TComboBox2* cutoff = form->Combo(QStringLiteral("CutoffDateCBox"));
  // Entry 0 is the month's end, entries 1 to 26 stand for the 2nd to the 27th, and the last is
  // blank. Between the two ends the day is the entry number plus one.
  ASSERT_EQ(cutoff->count(), 28);
  EXPECT_EQ(cutoff->itemText(0), QStringLiteral("月末"));
  EXPECT_EQ(cutoff->itemText(1), QStringLiteral("２日"));
  EXPECT_EQ(cutoff->itemText(26), QStringLiteral("２７日"));
  EXPECT_EQ(cutoff->itemText(27), QString());

  // The date-range choice: silver and read-only off, white and editable on.
  TDateEdit* start = form->DateEdit(QStringLiteral("WSHStartDayEdit"));
  EXPECT_TRUE(start->GetReadOnly());
  EXPECT_EQ(start->GetStateColor(), clSilver);
  // click() emits clicked(), which setChecked() does not. The tests use click() where the choice
  // itself must act, and setChecked() to prepare a condition for a kind button pressed afterwards.
  form->Radio(QStringLiteral("WSHDayRangeRBtn"))->click();
  EXPECT_FALSE(start->GetReadOnly());
  EXPECT_EQ(start->GetStateColor(), clWhite);
  // The ABC range group only for the shipment measures.
  EXPECT_FALSE(form->AbcDayRangeGroup()->isEnabled());
  form->Radio(QStringLiteral("NumberDeliveryRBtn"))->click();
  EXPECT_TRUE(form->AbcDayRangeGroup()->isEnabled());
  form->Radio(QStringLiteral("NumberRemainRBtn"))->click();
  EXPECT_FALSE(form->AbcDayRangeGroup()->isEnabled());
  Close(form);
}

TEST_F(SummaryWindow, OpenerRegistersTheWindowAndClearsThePointer) {
  EXPECT_TRUE(kv::HasDialogFactory(QStringLiteral("TSummaryForm")));
  TSummaryForm* seen = nullptr;
  // Must be set up before ShowSummaryDialog, which does not return until the window is closed. The
  // window is looked up through a function because SummaryForm does not point to it yet.
  kvtest::WhenModal([] { return static_cast<QWidget*>(SummaryForm); },
                    [&] {
                      seen = SummaryForm;
                      SummaryForm->Button(QStringLiteral("CloseBtn"))->click();
                    });
  EXPECT_EQ(ShowSummaryDialog(), kv::mrCancel);
  // The pointer is only compared here and must not be followed, since the dialog has already
  // ended.
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(SummaryForm, nullptr);
}

// ------------------------------------------------------------ ABC analysis

TEST_F(SummaryWindow, AbcTableShowsTheComputedLines) {
  // The three amounts add up to 10,000, so the ratios can be read off directly. The items go in as
  // 1st, 3rd and 2nd by amount, which shows that the table sorts them.
  AddItem("X", "大箱", 2, "100", "70", "7000");
  AddItem("Y", "小箱", 2, "100", "12.345", "1234.5");
  AddItem("Z", "中箱", 2, "100", "17.655", "1765.5");
  auto form = Open();
  form->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
  form->KindButton(Page::pgAbc)->Click();
  XyxGrid* grid = form->SummaryGrid();
  ASSERT_FALSE(grid->isHidden());
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->FixedCols(), 1);
  const QString amount = kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("在庫金額"));
  // Captions are built from the display names and not typed in, so the test still holds when a
  // column is shown under another name.
  EXPECT_EQ(RowTexts(grid, 0),
            QStringList({"項番", kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("商品名")), amount,
                         amount + "累計", "構成比率(%)", "比率累計(%)", "グループ"}));
  const int widths[7] = {35, 400, 80, 80, 80, 80, 55};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(grid->ColWidths(c), widths[c]) << c;
  ASSERT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(RowTexts(grid, 1), QStringList({"1", "大箱", "7,000", "7,000", "70.0", "70.0", "A"}));
  // 1,765.5 of 10,000 is 17.655 %, shown as 17.7. The line takes the running ratio from 70.0 to
  // 87.7 and still counts to A; the next takes it to 100.0 and still counts to B.
  EXPECT_EQ(RowTexts(grid, 2), QStringList({"2", "中箱", "1,765.5", "8,765.5", "17.7", "87.7", "A"}));
  EXPECT_EQ(RowTexts(grid, 3), QStringList({"3", "小箱", "1,234.5", "10,000", "12.3", "100.0", "B"}));
  // The same lines the computation gives.
  AbcAnalysisList direct;
  // The call is given nothing but the list to fill, so it works from the shared state the window
  // has just set. The comparison would fail if the window altered the lines on their way to the
  // grid.
  ASSERT_TRUE(ComputeAbcAnalysis(direct));
  ASSERT_EQ(direct.Count(), form->GetAbcAnalysisList().Count());
  for (int i = 0; i < direct.Count(); ++i) EXPECT_EQ(direct.Row(i), form->GetAbcAnalysisList().Row(i));

  // The grid draws with the window's own attributes again (the window
  // opened on the in/out list, whose model had its own).
  auto attrOf = [grid](int row, int col) { return AttrOf(grid, row, col); };
  // Column 0 is the fixed column and has the second font, centred. Names stand left, figures
  // right, and the group letter is centred again.
  EXPECT_EQ(attrOf(1, 0).font, 1);
  EXPECT_EQ(attrOf(1, 0).x, spCenter);
  EXPECT_EQ(attrOf(1, 0).y, spMiddle);
  EXPECT_EQ(attrOf(0, 3).x, spCenter);
  EXPECT_EQ(attrOf(1, 1).x, spLeft);
  EXPECT_EQ(attrOf(1, 3).x, spRight);
  EXPECT_EQ(attrOf(1, 6).x, spCenter);
  // Only the in/out list has print columns of its own.
  std::vector<ItemDef> columns(3);
  // The vector comes in with three entries, so the empty result shows that the call clears what it
  // is given. It returns true even though there are no columns.
  EXPECT_TRUE(form->GetListColumns(columns));
  EXPECT_TRUE(columns.empty());
  form->KindButton(Page::pgInOut)->Click();
  EXPECT_TRUE(form->GetListColumns(columns));
  EXPECT_EQ(columns.size(), form->MovementList().Columns.size());
  EXPECT_FALSE(columns.empty());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
  Close(form);
}

TEST_F(SummaryWindow, AbcRefusalsHideTheGridAndTheInOutListShowsItAgain) {
  AddStock("A1", "箱", 2);
  AddIn("i1", "A1", "2024/01/05", 3);
  auto form = Open();
  // Empty analysis (no stock amount anywhere): hidden grid, no message.
  form->KindButton(Page::pgAbc)->Click();
  // AddStock gave no stock amount, so nothing is left to analyse. The window shows its label
  // instead of the grid and raises no message, unlike the refusal further down.
  EXPECT_TRUE(form->SummaryGrid()->isHidden());
  EXPECT_EQ(form->NoDataLabel()->text(), QStringLiteral("表示対象となる集計情報は存在しません"));
  EXPECT_TRUE(form->NoDataLabel()->isVisible());
  EXPECT_TRUE(messages_.isEmpty());
  form->KindButton(Page::pgInOut)->Click();
  EXPECT_FALSE(form->SummaryGrid()->isHidden());

  // Limits A >= B.
  Exec("UPDATE 在庫データ SET 在庫金額=500");
  // The other limit is still 90, so this makes the two equal, and equal limits are refused as
  // well. The amount set just above rules out the empty analysis as the reason for the hidden
  // grid.
  form->Edit(QStringLiteral("RatioTotalAGrpEdit"))->setText(QStringLiteral("90"));
  form->KindButton(Page::pgAbc)->Click();
  EXPECT_TRUE(form->SummaryGrid()->isHidden());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], QStringLiteral("ＡＢＣ分析の比率累計(%)は、ＡグループよりＢグループの方を大きくする必要があります。"));
  Close(form);
}

TEST_F(SummaryWindow, VirtualSelectedFolderIsRefusedByEveryTable) {
  AddStock("A1", "箱", 2);
  AddIn("i1", "A1", "2024/01/05", 3);
  auto form = Open();
  ASSERT_FALSE(form->SummaryGrid()->isHidden());
  // Set after the window has opened, so the first list is an ordinary one and the grid is seen to
  // go from shown to hidden.
  CurrentFolder.virtualId = QStringLiteral("V1");
  // Each kind has its own scope button and its own warning, so a table that looked at another
  // table's scope would show up here.
  struct Case {
    Page page;
    const char* scope;
    const char* warning;
  } cases[] = {
      {Page::pgAbc, "ABCSelectFolder", "仮想フォルダに対するABC分析表は表示できません。"},
      {Page::pgMonth, "MonthSummarySelectFolderRBtn", "仮想フォルダに対する月別集計表は表示できません。"},
      {Page::pgDay, "DaySummarySelectFolderRBtn", "仮想フォルダに対する日別集計表は表示できません。"},
      {Page::pgInOut, "WSHSelectFolderRBtn", "仮想フォルダに対する入出庫一覧表は表示できません。"},
  };
  for (const Case& c : cases) {
    messages_.clear();
    form->Radio(QString::fromLatin1(c.scope))->setChecked(true);
    form->KindButton(c.page)->Click();
    EXPECT_TRUE(form->SummaryGrid()->isHidden()) << c.warning;
    // Comparing the whole list also proves that the refusal gives just one message, with no
    // failure text after it.
    EXPECT_EQ(messages_, QStringList({QString::fromUtf8(c.warning)}));
  }
  // The whole-project scope shows the in/out list of the same folder state.
  messages_.clear();
  form->Radio(QStringLiteral("WSHWholeRBtn"))->click();
  EXPECT_FALSE(form->SummaryGrid()->isHidden());
  EXPECT_TRUE(messages_.isEmpty());
  // CurrentFolder is global, so the virtual folder is taken out again before the window closes and
  // other tests run.
  CurrentFolder.virtualId.clear();
  Close(form);
}

TEST_F(SummaryWindow, LimitSpinsStopWhereTheyShould) {
  auto form = Open();
  TBaseEdit* a = form->Edit(QStringLiteral("RatioTotalAGrpEdit"));
  TBaseEdit* b = form->Edit(QStringLiteral("RatioTotalBGrpEdit"));
  a->setText(QStringLiteral("99"));
  // UpDown(true) belongs to the A limit and UpDown(false) to the B limit. Three clicks from 99
  // would give 102 without the stop at 100; further down, three clicks from 1 must stop at 0.
  for (int i = 0; i < 3; ++i) form->UpDown(true)->UpButton()->click();
  EXPECT_EQ(a->text(), QStringLiteral("100"));
  // A spin click also reaches the global options at once, without a kind button taking the
  // controls back.
  EXPECT_EQ(SummaryOptions.aGroupRatio, 100);
  a->setText(QStringLiteral("1"));
  for (int i = 0; i < 3; ++i) form->UpDown(true)->DownButton()->click();
  EXPECT_EQ(a->text(), QStringLiteral("0"));
  EXPECT_EQ(SummaryOptions.aGroupRatio, 0);
  a->clear();
  form->UpDown(true)->UpButton()->click();
  EXPECT_EQ(a->text(), QStringLiteral("81"));  // 80 for a box without a number

  b->setText(QStringLiteral("100"));
  // The B limit is not held between 0 and 100 by its spin: one click leads from 100 to 101 and
  // from 0 to -1, and the option follows.
  form->UpDown(false)->UpButton()->click();
  EXPECT_EQ(b->text(), QStringLiteral("101"));
  b->setText(QStringLiteral("0"));
  form->UpDown(false)->DownButton()->click();
  EXPECT_EQ(b->text(), QStringLiteral("-1"));
  EXPECT_EQ(SummaryOptions.bGroupRatio, -1);
  // A spin computes nothing.
  EXPECT_EQ(form->ShownTable(), Page::pgInOut);
  EXPECT_TRUE(messages_.isEmpty());

  // An emptied limit plus Enter: the limit counts 0 and the limits error follows.
  form->KindButton(Page::pgAbc)->Click();
  // With 81 and -1 in the boxes the click above already raises the limits error, so its message is
  // dropped before the case under test.
  messages_.clear();
  b->setText(QStringLiteral("90"));
  a->setText(QStringLiteral("80"));
  b->clear();
  int key = Qt::Key_Return;
  // The handler is called directly with the Enter key. It takes the key by reference, which is why
  // a variable is needed.
  b->GetOnKeyDown()(b, key, {});
  EXPECT_EQ(SummaryOptions.bGroupRatio, 0);
  // A is 80 and the emptied B counts as 0, so A is the larger. No stock exists here, which shows
  // that the limits are checked before an empty analysis is noticed.
  EXPECT_EQ(messages_, QStringList({"ＡＢＣ分析の比率累計(%)は、ＡグループよりＢグループの方を大きくする必要があります。"}));
  Close(form);
}

// ------------------------------------------------------------ monthly and daily

TEST_F(SummaryWindow, MonthlyTableHasTheCarryOverTotalsAndFigures) {
  AddItem("M1", "箱", 2, "100");
  // Dated before the chosen year, so it goes into the carry-over line: 10 pieces at a cost of 100
  // make 1,000.
  AddReceipt("M1", "2023/12/10", "10");
  AddReceipt("M1", "2024/01/05", "5");
  AddShipment("M1", "2024/01/20", "3", "600", "300");
  auto form = Open();
  form->Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
  form->KindButton(Page::pgMonth)->Click();
  XyxGrid* grid = form->SummaryGrid();
  ASSERT_FALSE(grid->isHidden());
  // Captions, totals, carry-over and twelve months make 15 rows. Month m is therefore in row m +
  // 2, January in row 3 and December in row 14.
  ASSERT_EQ(grid->RowCount(), 15);
  EXPECT_EQ(grid->FixedRows(), 2);
  EXPECT_EQ(grid->FixedCols(), 2);
  EXPECT_EQ(grid->ColCount(), 11);
  EXPECT_EQ(grid->GetStr(0, 0), QStringLiteral("年"));
  EXPECT_EQ(grid->GetStr(0, 3), QStringLiteral("入庫金額"));
  EXPECT_EQ(grid->GetStr(0, 10), QStringLiteral("月間利益率(%)"));
  EXPECT_EQ(grid->ColWidths(8), 90);
  EXPECT_EQ(RowTexts(grid, 2).mid(0, 4), QStringList({"繰越", "", "10", "1,000"}));
  EXPECT_EQ(grid->GetStr(2, 9), QString());
  EXPECT_EQ(grid->GetStr(2, 10), QString());
  // January received 5 pieces for 500 and shipped 3, which cost 300 and brought in 600. The profit
  // of 300 over 600 gives the 50.00 in the last column.
  EXPECT_EQ(RowTexts(grid, 3).mid(0, 8), QStringList({"2024", "1", "5", "500", "3", "300", "600", "300"}));
  EXPECT_EQ(grid->GetStr(3, 10), QStringLiteral("50.00"));
  EXPECT_EQ(grid->GetStr(14, 0), QStringLiteral("2024"));
  EXPECT_EQ(grid->GetStr(14, 1), QStringLiteral("12"));
  // Totals of columns 2-6 with the carry-over; the others empty.
  EXPECT_EQ(RowTexts(grid, 1), QStringList({"", "", "15", "1,500", "3", "300", "600", "", "", "", ""}));

  MonthSummaryList direct;
  ASSERT_TRUE(ComputeMonthSummary(direct));
  EXPECT_EQ(grid->GetStr(3, 9), SummaryFigureText(MonthTurnover(direct, 1)));
  // Without this the comparison above would also pass if both sides gave an empty text.
  EXPECT_FALSE(grid->GetStr(3, 9).isEmpty());
  const SummarySpan spans[3] = {SummarySpan::FirstHalf, SummarySpan::SecondHalf, SummarySpan::Year};
  // Labels 0 to 2 hold the turnover of the first half, the second half and the year; labels 3 to 5
  // hold the profit ratio of the same spans in the same order.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(form->ValueLabel(i)->text(), SummaryFigureText(SpanTurnover(direct, spans[i]))) << i;
    EXPECT_EQ(form->ValueLabel(i + 3)->text(), SummaryFigureText(SpanProfitRatio(direct, spans[i]))) << i;
  }
  // A typed figure beside the computed ones: the year has a single shipment, so its ratio equals
  // January's.
  EXPECT_EQ(form->ValueLabel(5)->text(), QStringLiteral("50.00"));
  EXPECT_EQ(AttrOf(grid, 3, 1).font, 1);
  EXPECT_EQ(AttrOf(grid, 3, 1).x, spCenter);
  EXPECT_EQ(AttrOf(grid, 3, 10).x, spRight);
  EXPECT_EQ(AttrOf(grid, 1, 4).x, spRight);
  Close(form);
}

TEST_F(SummaryWindow, DailyTableTotalsEveryColumn) {
  AddItem("D1", "箱", 2, "100");
  // The receipts are on the first and the last day of March, so a range that lost either end would
  // show in the totals.
  AddReceipt("D1", "2024/03/01", "4");
  AddReceipt("D1", "2024/03/31", "6");
  AddShipment("D1", "2024/03/15", "2", "1000", "-50");
  auto form = Open();
  form->Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(24);
  form->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(2);
  form->KindButton(Page::pgDay)->Click();
  XyxGrid* grid = form->SummaryGrid();
  ASSERT_FALSE(grid->isHidden());
  // Two fixed rows and one row for each day of March. There is no carry-over line in this table,
  // so day d is in row d + 1.
  ASSERT_EQ(grid->RowCount(), 2 + 31);
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->GetStr(2, 0), QStringLiteral("1"));
  // Row 16 is the 15th. Two pieces at a cost of 100 went out, so the stock amount changes by -200;
  // the profit of -50 is shown with its sign.
  EXPECT_EQ(RowTexts(grid, 16).mid(3), QStringList({"2", "200", "1,000", "-50", "-200"}));
  // Receipts of 400 and 600 less the 200 shipped give the change of 800 in the last column.
  EXPECT_EQ(RowTexts(grid, 1), QStringList({"", "10", "1,000", "2", "200", "1,000", "-50", "800"}));
  EXPECT_EQ(AttrOf(grid, 16, 0).font, 1);
  EXPECT_EQ(AttrOf(grid, 16, 1).font, 0);
  EXPECT_EQ(AttrOf(grid, 16, 7).x, spRight);
  Close(form);
}

// Both tables' totals rows are the sums of the figures their rows show, so
// that the rows add up to what the totals row says: three shipments of
// 0.0035 (at a 原価 of 0.0035) show 0 on each day and 0 in the daily
// totals, not the 0.01 of the values added (the month's line, which holds
// all three, shows 0.01 itself); one piece received in the carry-over line,
// in January and in February shows 0 each, and 0 in the monthly totals.
TEST_F(SummaryWindow, TotalsRowsAddTheFiguresTheRowsShow) {
  AddItem("Y1", "小銭", 2, "0.0035");
  // One receipt falls before the year, one in January and one in February, so the monthly totals
  // have to add three lines which each hold a single piece.
  for (const char* day : {"2023/12/01", "2024/01/05", "2024/02/05"}) AddReceipt("Y1", day, "1");
  for (const char* day : {"2024/03/10", "2024/03/11", "2024/03/12"}) AddShipment("Y1", day, "1", "0.0035", "0");
  auto form = Open();
  XyxGrid* grid = form->SummaryGrid();
  form->Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(24);
  form->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(2);
  form->KindButton(Page::pgDay)->Click();
  ASSERT_FALSE(grid->isHidden());
  // Rows 11 to 13 are the 10th to the 12th of March. The pieces still add up to 3 in the totals
  // while the amounts stay 0.
  for (const int row : {11, 12, 13})
    EXPECT_EQ(RowTexts(grid, row).mid(1), QStringList({"", "", "1", "0", "0", "0", "0"})) << "row " << row;
  // 出庫数, 出庫金額, 振込金額, 粗利 and the stock's change.
  EXPECT_EQ(RowTexts(grid, 1), QStringList({"", "", "", "3", "0", "0", "0", "0"}));

  form->Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
  form->KindButton(Page::pgMonth)->Click();
  ASSERT_FALSE(grid->isHidden());
  EXPECT_EQ(RowTexts(grid, 2).mid(2, 7), QStringList({"1", "0", "", "", "", "", "0"})) << "the carry-over";
  EXPECT_EQ(RowTexts(grid, 3).mid(2, 7), QStringList({"1", "0", "", "", "", "", "0"})) << "January";
  EXPECT_EQ(RowTexts(grid, 4).mid(2, 7), QStringList({"1", "0", "", "", "", "", "0.01"})) << "February";
  EXPECT_EQ(RowTexts(grid, 5).mid(2, 7), QStringList({"", "", "3", "0.01", "0.01", "0", "0"})) << "March";
  // March holds all three shipments, 0.0105 together, and shows 0.01. The totals take that 0.01
  // over, but have 0 for the receipts, whose three lines each show 0.
  EXPECT_EQ(RowTexts(grid, 1).mid(2, 5), QStringList({"3", "0", "3", "0.01", "0.01"}));
  Close(form);
}

// ------------------------------------------------------------ in/out list

TEST_F(SummaryWindow, InOutListLeavesOutTheTrashAndKeepsToTheScope) {
  // Folder 2 is the one the tests work in, folder 3 another one, and folder 999999 the trash. T1
  // has movements of both kinds, so both histories must leave it out.
  AddStock("F1", "箱", 2, "棚A");
  AddStock("F2", "袋", 3, "棚B");
  AddStock("T1", "捨て箱", 999999, "棚C");
  AddIn("i1", "F1", "2024/01/05", 3, "山田");
  AddOut("o1", "F2", "2024/01/06", 1, "東京");
  AddIn("i2", "T1", "2024/01/07", 9);
  AddOut("o2", "T1", "2024/01/08", 1);
  auto form = Open();
  // A new window shows the whole project, so items of both ordinary folders appear.
  EXPECT_EQ(ShownTurns(*form), QStringList({"F1", "F2"}));

  form->Radio(QStringLiteral("WSHSelectFolderRBtn"))->click();
  XyxGrid* grid = form->SummaryGrid();
  EXPECT_EQ(ShownTurns(*form), QStringList({"F1"}));
  EXPECT_EQ(grid->GetStr(2, 3), QStringLiteral("棚A"));

  form->Radio(QStringLiteral("WSHWholeRBtn"))->click();
  form->Radio(QStringLiteral("DRBtn"))->click();
  // F1 has only a receipt and F2 only a shipment, so choosing shipments alone leaves F2.
  EXPECT_EQ(ShownTurns(*form), QStringList({"F2"}));
  form->Radio(QStringLiteral("WAndDRBtn"))->click();
  TBaseEdit* turn = form->Edit(QStringLiteral("WSHGoodsTurnEdit"));
  turn->setText(QStringLiteral("F1"));
  int key = Qt::Key_Return;
  // Setting the text does not filter by itself in this test; the Enter key handed to the box's
  // handler does.
  turn->GetOnKeyDown()(turn, key, {});
  EXPECT_EQ(ShownTurns(*form), QStringList({"F1"}));
  turn->clear();
  TDateEdit* end = form->DateEdit(QStringLiteral("WSHEndDayEdit"));
  // The day in the end box belongs to the range: F1's receipt of the 5th stays, F2's shipment of
  // the 6th goes. The start box is left as it was.
  end->setText(QStringLiteral("2024/01/05"));
  form->Radio(QStringLiteral("WSHDayRangeRBtn"))->click();
  EXPECT_EQ(ShownTurns(*form), QStringList({"F1"}));

  // Nothing left: the grid hides.
  end->setText(QStringLiteral("2023/01/01"));
  // The first call had the key by reference and may have changed it, so it is set again.
  key = Qt::Key_Return;
  end->GetOnKeyDown()(end, key, {});
  EXPECT_TRUE(grid->isHidden());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
  Close(form);
}

// The in/out list keeps its header sort under its own keys
// (SUMMARY_WAREHOUSINGSHIPMENT_*): the window shows the sort those keys
// hold, and a header click stores the new one there, leaving the item
// panel's and the movement windows' sorts as they were.
TEST_F(SummaryWindow, TheInOutListsHeaderSortIsKeptUnderItsOwnKeys) {
  AddStock("S1", "箱", 2);
  AddStock("S2", "袋", 2);
  AddIn("i1", "S1", "2024/01/05", 3);
  AddIn("i2", "S2", "2024/01/06", 7);
  const auto sortBy = [](const char* column, int direction) {
    SortKey key;
    key.columnName = QString::fromUtf8(column);
    key.direction = direction;
    return key;
  };
  const QString project = CurrentProject.Symbol;
  // Three stores get three different columns, so a window reading or writing the wrong one would
  // be seen. They are filled before Open, because the list is sorted when it first appears.
  ASSERT_TRUE(SaveSummaryWarehousingShipmentSortColumn(project, sortBy("入庫数", -1)));
  ASSERT_TRUE(SaveWarehousingShipmentSortColumn(project, sortBy("出庫数", -1)));
  ASSERT_TRUE(SaveDeliveryShipmentSortColumn(project, sortBy("仕入日", 1)));
  // Joins column and direction into one text, such as 品番1 or 出庫数-1, so a single comparison covers
  // both.
  const auto saved = [&](bool (*load)(const QString&, SortKey&)) {
    SortKey key;
    load(project, key);
    return key.columnName + QString::number(key.direction);
  };

  auto form = Open();
  XyxGrid* grid = form->SummaryGrid();
  const QString received = kv::ColumnDisplayName(kv::ColumnList::Shipment, QStringLiteral("入庫数"));
  int receivedCol = -1;
  // The caption of the sorted column has a marker in front of the name, so only the end of the
  // text is compared.
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->GetStr(0, c).endsWith(received)) receivedCol = c;
  ASSERT_GE(receivedCol, 0);
  // Direction -1 goes with △ and puts the larger quantity first: S2 with 7 pieces stands above S1
  // with 3. Direction 1 goes with ▽.
  EXPECT_EQ(grid->GetStr(0, receivedCol), QStringLiteral("△") + received);
  EXPECT_EQ(grid->GetStr(0, 0), kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("品番")));
  EXPECT_EQ(ShownTurns(*form), QStringList({"S2", "S1"}));

  gridtest::Click(*grid, gridtest::CellCentre(*grid, 0, 0));
  EXPECT_EQ(grid->GetStr(0, 0), QStringLiteral("▽") + kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("品番")));
  EXPECT_EQ(ShownTurns(*form), QStringList({"S1", "S2"}));
  EXPECT_EQ(saved(&LoadSummaryWarehousingShipmentSortColumn), QStringLiteral("品番1"));
  EXPECT_EQ(saved(&LoadWarehousingShipmentSortColumn), QStringLiteral("出庫数-1"));
  EXPECT_EQ(saved(&LoadDeliveryShipmentSortColumn), QStringLiteral("仕入日1"));
  // This column was sorted with -1 before, yet a click coming from another column starts it at 1
  // and does not take up the old direction.
  gridtest::Click(*grid, gridtest::CellCentre(*grid, receivedCol, 0));
  EXPECT_EQ(saved(&LoadSummaryWarehousingShipmentSortColumn), QStringLiteral("入庫数1"));
  EXPECT_EQ(saved(&LoadWarehousingShipmentSortColumn), QStringLiteral("出庫数-1"));
  EXPECT_EQ(saved(&LoadDeliveryShipmentSortColumn), QStringLiteral("仕入日1"));
  Close(form);
}

// A history that cannot be read leaves no list built from the other one
// (its balances would be wrong as well as its rows missing): the grid
// hides, the window says so, and the list the print reads is empty. The
// trash set failing is the same: the list would show deleted items.
TEST_F(SummaryWindow, InOutListOfAFailedHistoryShowsTheFailureAndNoRows) {
  for (const char* table : {"販売データ", "入庫履歴", "在庫データ"}) {
    SCOPED_TRACE(table);
    // The loop runs inside one test, so SetUp does not run between the rounds. Without these
    // deletions the second round would insert the same IDs again.
    Exec("DELETE FROM 在庫データ");
    Exec("DELETE FROM 入庫履歴");
    Exec("DELETE FROM 販売データ");
    AddStock("F1", "箱", 2);
    AddIn("i1", "F1", "2024/01/05", 3);
    AddOut("o1", "F1", "2024/01/06", 1);
    messages_.clear();
    auto form = Open();
    // One item number for the receipt and one for the shipment. Both rows are there before the
    // failure, so the empty list afterwards is the failure's doing.
    ASSERT_EQ(ShownTurns(*form), QStringList({"F1", "F1"}));

    // Renaming a table makes the next read of it fail without losing its rows. It gets its name
    // back right after the click, before any check, so a failed check cannot leave it renamed.
    Exec(std::string("ALTER TABLE ") + table + " RENAME TO 退避表");
    form->Radio(QStringLiteral("WRBtn"))->click();
    Exec(std::string("ALTER TABLE 退避表 RENAME TO ") + table);
    EXPECT_TRUE(form->SummaryGrid()->isHidden());
    EXPECT_EQ(form->MovementList().RowCount(), 0);
    // Exactly one message, whichever of the three tables failed.
    EXPECT_EQ(messages_, QStringList({"入出庫一覧表の集計に失敗しました。"}));

    // Read again, the list is whole.
    messages_.clear();
    form->Radio(QStringLiteral("WAndDRBtn"))->click();
    EXPECT_EQ(ShownTurns(*form), QStringList({"F1", "F1"}));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
    Close(form);
  }
}

TEST_F(SummaryWindow, KindButtonResetsDraggedWidthsAndConditionsKeepThem) {
  AddStock("W1", "箱", 2);
  AddIn("i1", "W1", "2024/01/05", 3);
  auto form = Open();
  XyxGrid* grid = form->SummaryGrid();
  const int defined = grid->ColWidths(2);
  ASSERT_EQ(form->MovementList().Columns[2].key, QStringLiteral("商品名"));
  ASSERT_EQ(defined, form->MovementList().Columns[2].width);
  // Stands for a user dragging the column. Any width other than the defined one would do.
  grid->SetColWidths(2, defined + 37);
  // A changed condition fills the grid again but keeps the user's widths; only the kind button
  // goes back to the defined ones.
  form->Radio(QStringLiteral("WRBtn"))->click();
  EXPECT_EQ(grid->ColWidths(2), defined + 37);
  form->KindButton(Page::pgInOut)->Click();
  EXPECT_EQ(grid->ColWidths(2), defined);
  Close(form);
}

// ------------------------------------------------------------ CSV

class SummaryCsv : public SummaryWindow {
 protected:
  void SetUp() override {
    SummaryWindow::SetUp();
    ASSERT_TRUE(out_.isValid());
  }
  // Runs the CSV button with `path` as the user's choice; the file's bytes.
  QByteArray WriteCsv(TSummaryForm& form, const QString& path) {
    // The chooser replaces the save dialog until the end of this function. It is not called at all
    // when the window refuses or the user cancels earlier, and chosen_ shows which it was.
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++chosen_;
      return path;
    });
    form.Button(QStringLiteral("CSVOutBtn"))->click();
    QFile file(path);
    // A file that was not written comes back as empty bytes. The tests use a new path for each
    // case, so an older file cannot be taken for a new one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }
  QString PathOf(const char* name) { return out_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir out_;
  int chosen_ = 0;  // save dialogs shown
};

TEST_F(SummaryCsv, WritesEveryRowQuotedInTheAnsiCodePage) {
  // The name has double quotes, which CSV must double, and a character outside plain ASCII and
  // kana.
  AddStock("Q1", "大\"特\"箱①", 2);
  AddIn("i1", "Q1", "2024/01/05", 1234);
  // The list sorted by item number: its caption carries the marker.
  SortKey sort;
  sort.direction = 1;
  sort.columnName = QStringLiteral("品番");
  // Stored before the window opens, since the list takes its sort from there when it is first
  // shown.
  ASSERT_TRUE(SaveSummaryWarehousingShipmentSortColumn(CurrentProject.Symbol, sort));
  auto form = Open();
  XyxGrid* grid = form->SummaryGrid();
  ASSERT_TRUE(grid->GetStr(0, 0).startsWith(QStringLiteral("▽")));
  const QByteArray bytes = WriteCsv(*form, PathOf("list.csv"));
  EXPECT_EQ(messages_, QStringList({"CSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。"}));
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  // Captions and totals are lines of the file too, so the count equals all rows of the grid. The
  // next check rules out a line feed without a carriage return.
  EXPECT_EQ(bytes.count("\r\n"), grid->RowCount());
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  // CP932 bytes that decode back; ① is in the code page.
  const QString text = AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  // Encoding the decoded text again must give the same bytes. A byte that did not belong to the
  // code page would be lost on the way.
  EXPECT_EQ(WideToAnsi(text), bytes.toStdString());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // The file ends with a line break, so splitting gives one empty entry after the last row.
  ASSERT_EQ(lines.size(), grid->RowCount() + 1);
  // The grid shows ▽ before this caption, but the file has the plain name.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"品番\",")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"Q1\",\"\",\"大\"\"特\"\"箱①\",")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("\"1,234\"")));
  // A separator between two quoted fields is counted as quote, comma, quote. One fewer than the
  // columns means that none is missing and none is extra.
  EXPECT_EQ(lines[0].count(QStringLiteral("\",\"")), grid->ColCount() - 1);
  Close(form);
}

// The ABC table shows, draws and writes an amount with the decimals it
// holds, and its running total is the decimal sum.
TEST_F(SummaryCsv, AbcAmountsKeepTheirDecimalsOnScreenAndInTheFile) {
  // The amounts add up to 18,480,658,901.1, so large whole numbers and a decimal place have to
  // survive together. 17,381,760,000 is 94.1 % of it.
  AddItem("X", "大箱", 2, "17381760000", "1", "17381760000");
  AddItem("Y", "小箱", 2, "1098898901.1", "1", "1098898901.1");
  auto form = Open();
  form->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
  form->KindButton(Page::pgAbc)->Click();
  XyxGrid* grid = form->SummaryGrid();
  ASSERT_EQ(grid->RowCount(), 3);
  const QStringList expected[] = {{"17,381,760,000", "17,381,760,000", "94.1", "94.1"},
                                  {"1,098,898,901.1", "18,480,658,901.1", "5.9", "100.0"}};
  // The name column is made narrow and the four figure columns wide, so that the long amounts have
  // room to be drawn.
  grid->SetColWidths(1, 60);
  for (int c = 2; c <= 5; ++c) grid->SetColWidths(c, 150);
  auto drawn = gridtest::DrawnTexts(*grid);
  for (int r = 1; r <= 2; ++r) {
    for (int c = 2; c <= 5; ++c) {
      EXPECT_EQ(grid->GetStr(r, c), expected[r - 1][c - 2]) << r << "," << c;
      // The painted text is compared as well as the cell text. The key is column and then row, the
      // reverse of GetStr.
      EXPECT_EQ(drawn[std::make_pair(c, r)], expected[r - 1][c - 2]) << r << "," << c;
    }
  }
  const QByteArray bytes = WriteCsv(*form, PathOf("abc.csv"));
  // Only ASCII figures are compared below, so the Japanese text in the line need not be decoded
  // correctly here.
  const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 2);
  EXPECT_TRUE(lines[2].contains(QStringLiteral("\"1,098,898,901.1\",\"18,480,658,901.1\",\"5.9\",\"100.0\"")))
      << lines[2].toStdString();
  Close(form);
}

// Characters the code page cannot hold are named, with their row and
// column, before the file is chosen: Yes writes UTF-8 (with its mark), No
// writes them as "?" and counts them, Cancel writes nothing.
TEST_F(SummaryCsv, CharactersTheCodePageCannotHoldAreNamedBeforeWriting) {
  // Both special characters lie outside the basic plane and take two UTF-16 units each. Each must
  // still count as one character and become one question mark.
  AddStock("Q1", "𠮷野の😀箱", 2);
  AddIn("i1", "Q1", "2024/01/05", 3);
  auto form = Open();
  const QString done = QStringLiteral("CSVファイルへの出力が完了しました。\nエクセル等で読込んで使用してください。");
  // The answer to the question decides the encoding. The expected bytes double as a switch: left
  // empty, they say that no file may appear and no chooser may open.
  struct Case {
    const char* name;
    int answer;
    QByteArray contains;  // empty: no file
    QString message;
  };
  const Case cases[] = {
      {"shift_jis", kv::kAnswerNo, QByteArray(WideToAnsi(QStringLiteral("\"?野の?箱\"")).c_str()),
       done + QStringLiteral("\nCSVファイルの文字コードで表せない2文字は「?」に置き換えて出力しました。")},
      {"utf-8", kv::kAnswerYes, QStringLiteral("\"𠮷野の😀箱\"").toUtf8(), done + QStringLiteral("\n文字コードはUTF-8です。")},
      {"cancel", kv::kAnswerCancel, QByteArray(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    // The presenter gives this answer to the closing message too, where it makes no difference to
    // what is checked.
    answer_ = c.answer;
    const QString path = PathOf(c.name);
    const int chosen = chosen_;
    const QByteArray bytes = WriteCsv(*form, path);
    EXPECT_EQ(chosen_ - chosen, c.contains.isEmpty() ? 0 : 1) << "the file is chosen after the question";
    ASSERT_FALSE(messages_.isEmpty());
    // The question counts cells and not characters: one cell has two of them, so it says 1件, while
    // the closing message for No speaks of 2 characters.
    EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("CSVファイルの文字コード（Shift_JIS）で表せない文字があります：1件\n")))
        << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("商品名 [𠮷野の😀箱] 「𠮷😀」"))) << messages_[0].toStdString();
    if (c.contains.isEmpty()) {
      EXPECT_FALSE(QFile::exists(path));
      EXPECT_EQ(messages_.size(), 1);
      continue;
    }
    EXPECT_TRUE(bytes.contains(c.contains));
    // The byte order mark must be there for UTF-8 and must not be there for the ANSI file.
    EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.answer == kv::kAnswerYes);
    EXPECT_EQ(messages_.last(), c.message);
  }
  Close(form);
}

TEST_F(SummaryCsv, TotalsRowIsCompleteWithoutPainting) {
  AddItem("M1", "箱", 2, "100");
  AddReceipt("M1", "2024/02/05", "5");
  AddShipment("M1", "2024/03/20", "3", "600", "300");
  SummaryOptions = SummaryOptionRecord();
  auto form = Open();
  form->hide();  // nothing gets drawn from here on
  form->Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
  form->KindButton(Page::pgMonth)->Click();
  const QByteArray bytes = WriteCsv(*form, PathOf("month.csv"));
  const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 2);
  EXPECT_EQ(lines[1], QStringLiteral("\"\",\"\",\"5\",\"500\",\"3\",\"300\",\"600\",\"\",\"\",\"\",\"\""));
  Close(form);
}

// Stock-takings and take-backs as every table of the window shows them and
// the CSV writes them: the figures worked by hand with the project (see
// AddStockTakingAndTakeBackProject), and the in/out list's totals equal to
// the summaries' over the same movements.
TEST_F(SummaryCsv, StockTakingsAndTakeBacksShowAsTheRealStockInEveryTable) {
  AddStockTakingAndTakeBackProject();
  auto form = Open();
  XyxGrid* grid = form->SummaryGrid();
  // Searches the captions at the time of the call, because the grid is shared and its columns
  // change with the table. The comparison is exact, so a caption with a sort marker would not be
  // found.
  const auto column = [&](const QString& caption) {
    for (int c = 0; c < grid->ColCount(); ++c)
      if (grid->GetStr(0, c) == caption) return c;
    return -1;
  };

  // The in/out list of the whole project, its totals row.
  ASSERT_FALSE(grid->isHidden());
  QStringList inOut;
  for (const char* caption : {"入庫数", "出庫数", "振込金額", "粗利"}) {
    const int c = column(QString::fromUtf8(caption));
    ASSERT_GE(c, 0) << caption;
    inOut << grid->GetStr(1, c);
  }
  // The take-backs (6 pieces) are no receipts: they come off what went out.
  EXPECT_EQ(inOut, QStringList({"119", "37", "855", "185"}));

  form->Radio(QStringLiteral("MonthSummaryWholeRBtn"))->setChecked(true);
  form->Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
  form->KindButton(Page::pgMonth)->Click();
  ASSERT_FALSE(grid->isHidden());
  for (const ShownLine& l : StockTakingAndTakeBackMonths()) {
    QStringList figures;
    for (const std::string& f : l.figures) figures << QString::fromStdString(f);
    EXPECT_EQ(RowTexts(grid, l.line + 2).mid(2), figures) << "line " << l.line;
  }
  // The in/out list's totals: received, shipped and transfer in the
  // totals row; the gross profit as the sum of the months.
  EXPECT_EQ(RowTexts(grid, 1).mid(2, 5), QStringList({"119", "2,250", "37", "670", "855"}));
  double profit = 0;
  for (int r = 2; r < grid->RowCount(); ++r) profit += grid->GetStr(r, 7).remove(QLatin1Char(',')).toDouble();
  EXPECT_EQ(profit, 185);
  QStringList spans;
  for (int i = 0; i < 6; ++i) spans << form->ValueLabel(i)->text();
  // The year's profit ratio follows from the in/out totals checked above: 185 of 855 is 21.64 %.
  EXPECT_EQ(spans, QStringList({"0.68", "0.10", "0.85", "33.33", "-100.00", "21.64"}));
  const QByteArray bytes = WriteCsv(*form, PathOf("month.csv"));
  const QStringList monthCsv =
      AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
          .split(QStringLiteral("\r\n"));
  ASSERT_GT(monthCsv.size(), 9);
  EXPECT_EQ(monthCsv[1], QStringLiteral("\"\",\"\",\"119\",\"2,250\",\"37\",\"670\",\"855\",\"\",\"\",\"\",\"\""));
  EXPECT_EQ(monthCsv[7], QStringLiteral("\"2024\",\"5\",\"10\",\"1,000\",\"2\",\"200\",\"300\",\"100\",\"1,520\","
                                        "\"0.19\",\"33.33\""));

  form->Radio(QStringLiteral("DaySummaryWholeRBtn"))->setChecked(true);
  form->Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(24);
  form->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(4);
  form->KindButton(Page::pgDay)->Click();
  ASSERT_FALSE(grid->isHidden());
  struct Row {
    int row;
    QStringList texts;  // columns 2 to 7
  };
  // May 1, 10 and 15, each in row day plus one. On the 10th the take-back is the only movement:
  // the shipped figures turn negative and the stock amount rises by 200.
  const Row days[] = {
      {2, {"1,000", "", "", "", "", "1,000"}},
      {11, {"", "-2", "-200", "-300", "-100", "200"}},
      {16, {"", "", "", "", "", "90"}},
  };
  for (const Row& r : days) EXPECT_EQ(RowTexts(grid, r.row).mid(2), r.texts) << "row " << r.row;
  // May's change of the stock amount: 1,520 at its end less 630 before it.
  EXPECT_EQ(RowTexts(grid, 1), QStringList({"", "10", "1,000", "2", "200", "300", "100", "890"}));

  form->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
  form->KindButton(Page::pgAbc)->Click();
  // The ABC table is already shown, so choosing another measure computes it again without the kind
  // button.
  form->Radio(QStringLiteral("PlusGrossProfitRBtn"))->click();
  ASSERT_FALSE(grid->isHidden());
  ASSERT_EQ(grid->RowCount(), 3);
  // Only items with a profit are in this table, so the ratios refer to 160 + 100 = 260: 160 is
  // 61.5 % of it.
  EXPECT_EQ(RowTexts(grid, 1).mid(1, 5), QStringList({"商品A", "160", "160", "61.5", "61.5"}));
  EXPECT_EQ(RowTexts(grid, 2).mid(1, 5), QStringList({"商品B", "100", "260", "38.5", "100.0"}));
  form->Radio(QStringLiteral("MinusGrossProfitRBtn"))->click();
  ASSERT_EQ(grid->RowCount(), 2);
  // The one item with a loss makes up 100 % of its table, and the amount keeps its sign. 260 less
  // 75 is again the 185 of the other tables.
  EXPECT_EQ(RowTexts(grid, 1).mid(1, 5), QStringList({"商品C", "-75", "-75", "100.0", "100.0"}));
  // Only failure texts are looked for here; the list also has the message of the finished CSV
  // file.
  EXPECT_TRUE(messages_.filter(QStringLiteral("失敗")).isEmpty()) << messages_.join("|").toStdString();
  Close(form);
}

TEST_F(SummaryCsv, RefusesWithoutATableAndForAPathThatCannotBeWritten) {
  auto form = Open();  // no movements: the in/out grid is hidden
  ASSERT_TRUE(form->SummaryGrid()->isHidden());
  int asked = 0;
  {
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++asked;
      return PathOf("none.csv");
    });
    form->Button(QStringLiteral("CSVOutBtn"))->click();
  }
  // The refusal must come before the save dialog, so the chooser may not have been called.
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(QFile::exists(PathOf("none.csv")));
  EXPECT_EQ(messages_, QStringList({"集計表が表示されていないので、CSVファイル出力は実行できません。"}));

  AddStock("A1", "箱", 2);
  AddIn("i1", "A1", "2024/01/05", 3);
  // The movements were added behind the open window's back. The kind button reads the tables
  // again, which brings the grid up.
  form->KindButton(Page::pgInOut)->Click();
  messages_.clear();
  // Neither folder of this path exists. The window must report the path it was given and must not
  // create the folders.
  const QString bad = PathOf("missing/folder/out.csv");
  EXPECT_TRUE(WriteCsv(*form, bad).isEmpty());
  EXPECT_FALSE(QFile::exists(bad));
  EXPECT_EQ(messages_, QStringList({"CSVファイル[" + bad +
                                    "]のオープンに失敗しました。\n正しくないパスかアクセス権が存在しない可能性があります。"}));
  Close(form);
}

TEST_F(SummaryCsv, SpreadsheetReadsAQuotedNameAsOneCell) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  // Needs an installed office program, so the test is skipped and not failed where there is none.
  if (office.isEmpty()) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
  AddStock("Q1", "大\"特\",箱", 2);
  AddIn("i1", "Q1", "2024/01/05", 2);
  auto form = Open();
  const QString csv = PathOf("sheet.csv");
  ASSERT_FALSE(WriteCsv(*form, csv).isEmpty());
  Close(form);
  // Convert to tab text as UTF-8 (filter options: tab, no quote, UTF-8).
  QProcess p;
  p.setWorkingDirectory(out_.path());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The office program keeps its profile under HOME. Pointing that to the temporary folder keeps
  // the run apart from the user's own profile and settings.
  env.insert(QStringLiteral("HOME"), out_.path());
  p.setProcessEnvironment(env);
  p.start(office, {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,64"),
                   QStringLiteral("--convert-to"), QStringLiteral("txt:Text - txt - csv (StarCalc):9,,76"),
                   QStringLiteral("--outdir"), out_.path(), csv});
  // Starting an office program can take long on a busy machine, so up to three minutes are allowed
  // before the test gives up.
  ASSERT_TRUE(p.waitForFinished(180000));
  QFile sheet(PathOf("sheet.txt"));
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
  const QStringList rows = QString::fromUtf8(sheet.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
  ASSERT_GT(rows.size(), 2);
  // Row 2 is the movement, after captions and totals. The tab is a usable divider here because the
  // name has quotes and a comma but no tab.
  const QStringList cells = rows[2].split(QLatin1Char('\t'));
  ASSERT_GT(cells.size(), 2);
  EXPECT_EQ(cells[0], QStringLiteral("Q1"));
  EXPECT_EQ(cells[2], QStringLiteral("大\"特\",箱"));
  // As many cells as captions: the comma inside the name did not split it in two.
  EXPECT_EQ(cells.size(), rows[0].split(QLatin1Char('\t')).size());
}

// ------------------------------------------------------------ print, Pareto, bad input

// A stand-in of the summary print dialog, found by its name.
class PrintStandIn : public kv::ModalDialog, public kv::SummaryPrintFields {
 public:
  // The window finds its print dialog by this object name among the registered application
  // windows, so both steps are needed.
  PrintStandIn() {
    setObjectName(QStringLiteral("ABCPrintForm"));
    kv::RegisterApplicationWindow(this);
  }
  void SetSummaryYear(int y) override { year = y; }
  void SetSummaryMonth(int m) override { month = m; }
  // All three start at 0, so a year or month that was never handed over cannot pass for a right
  // one.
  int year = 0, month = 0, shown = 0;
};

TEST_F(SummaryWindow, PrintHandsTheTableToThePrintDialog) {
  AddItem("D1", "箱", 2, "100");
  auto form = Open();
  ASSERT_TRUE(form->SummaryGrid()->isHidden());  // no movements: no in/out list
  form->Button(QStringLiteral("PrintBtn"))->click();
  EXPECT_EQ(messages_, QStringList({"集計表が表示されていないので、印刷は実行できません。"}));

  PrintStandIn dialog;
  ShipmentDispList* handed = nullptr;
  kv::SetSummaryMovementListSetter([&](ShipmentDispList* list) { handed = list; });
  // Has to be called before each click on the print button, because the dialog blocks until it is
  // rejected. It also counts the dialogs really shown.
  auto answer = [&] {
    kvtest::WhenModal([&] { return static_cast<QWidget*>(&dialog); },
                      [&] {
                        ++dialog.shown;
                        dialog.reject();
                      });
  };
  // Entry 23 is 2023 and entry 2 is March. The year is not the clock's, so the dialog cannot have
  // taken it from there.
  form->Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(23);
  form->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(2);
  form->KindButton(Page::pgDay)->Click();
  answer();
  form->Button(QStringLiteral("PrintBtn"))->click();
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.year, 2023);
  EXPECT_EQ(dialog.month, 3);
  // Printing the daily table does not hand over a movement list.
  EXPECT_EQ(handed, nullptr);

  // Gives the item a stock amount, without which the ABC table would be hidden and printing
  // refused.
  Exec("UPDATE 在庫データ SET 在庫金額=10");
  form->KindButton(Page::pgAbc)->Click();
  answer();
  form->Button(QStringLiteral("PrintBtn"))->click();
  EXPECT_EQ(dialog.shown, 2);
  EXPECT_EQ(handed, &form->MovementList());
  // The setter holds a reference to the local variable handed, so it has to be removed before this
  // test returns.
  kv::SetSummaryMovementListSetter({});
  Close(form);
}

TEST_F(SummaryWindow, FailedAnalysisShowsNoTableAndParetoRefuses) {
  AddItem("P1", "箱", 2, "100", "1", "100");
  AddShipment("P1", "2024/01/20", "3", "600", "300");
  auto form = Open();
  form->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
  form->KindButton(Page::pgAbc)->Click();
  ASSERT_EQ(form->GetAbcAnalysisList().Count(), 1);
  ASSERT_FALSE(form->SummaryGrid()->isHidden());

  // The stock amounts shown so far do not need this table; the shipment measure chosen next does,
  // so its computation fails.
  Exec("ALTER TABLE 販売データ RENAME TO 販売データ退避");
  form->Radio(QStringLiteral("ShipmentMoneyRBtn"))->click();
  Exec("ALTER TABLE 販売データ退避 RENAME TO 販売データ");
  EXPECT_TRUE(form->SummaryGrid()->isHidden());
  // The line of the earlier analysis must be gone as well. Otherwise the Pareto chart would be
  // drawn from figures that no longer fit the chosen measure.
  EXPECT_EQ(form->GetAbcAnalysisList().Count(), 0);
  EXPECT_EQ(messages_, QStringList({"ABC分析表の集計に失敗しました。"}));
  messages_.clear();
  form->Button(QStringLiteral("ParetoChartBtn"))->click();
  EXPECT_EQ(messages_, QStringList({"パレート図作成のためのデータが存在しません。"}));
  Close(form);
}

TEST_F(SummaryWindow, StoredValuesNoControlCanShowOpenOnTheDefaults) {
  {
    // The inner block ends the life of this object before the window opens and reads the settings.
    KVRegItems reg;
    const QString section = kv::CurrentProjectKeyName();
    // Each value lies outside what its control can show: 1999 is one year before the first entry,
    // 13 no month, 40 beyond the 28 cutoff entries, and -2 below the first measure.
    reg.WriteInteger(section, QStringLiteral("SUMMARYOPT_SUMMARYKIND"), 7);
    reg.WriteInteger(section, QStringLiteral("SUMMARYOPT_MONTHSUMMARYYEAR"), 1999);
    reg.WriteInteger(section, QStringLiteral("SUMMARYOPT_DAYSUMMARYMONTH"), 13);
    reg.WriteInteger(section, QStringLiteral("SUMMARYOPT_CUTOFFDATE"), 40);
    reg.WriteInteger(section, QStringLiteral("SUMMARYOPT_ABCITEM"), -2);
  }
  auto form = Open();
  EXPECT_EQ(form->ShownTable(), Page::pgInOut);
  EXPECT_TRUE(form->KindButton(Page::pgInOut)->GetDown());
  EXPECT_EQ(form->Combo(QStringLiteral("YearCBox"))->GetText(), QStringLiteral("2024年"));
  EXPECT_EQ(form->Combo(QStringLiteral("MonthDaySumCBox"))->GetText(), QStringLiteral("6月"));
  EXPECT_EQ(form->Combo(QStringLiteral("CutoffDateCBox"))->GetItemIndex(), 0);
  EXPECT_TRUE(form->Radio(QStringLiteral("StockMoneyRBtn"))->isChecked());
  // The kind button takes the controls back into the options, so the record now has what the
  // window shows and not the stored values that no control could show.
  form->KindButton(Page::pgMonth)->Click();
  EXPECT_EQ(SummaryOptions.monthSummaryYear, 2024);
  EXPECT_EQ(SummaryOptions.summaryKind, 1);
  EXPECT_EQ(SummaryOptions.abcItem, 0);
  Close(form);
}

}  // namespace
