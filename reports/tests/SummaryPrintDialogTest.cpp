#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "ABCPrintFrm.h"
#include "ABCPrintQR.h"
#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "ComboBox2.h"
#include "FileChooser.h"
#include "FoundationRegistration.h"
#include "Kvsetsdef.h"
#include "ListPrintDialogBase.h"
#include "ListReportForm.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MoneyAmount.h"
#include "Monthsummarydef.h"
#include "NullMainWindow.h"
#include "PdfTools.h"
#include "PreviewSheets.h"
#include "PreviewWindow.h"
#include "PrintText.h"
#include "Yxqreppdf.h"
#include "PrintWidthFrm.h"
#include "ProjectRecord.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "ReportsRegistration.h"
#include "SpeedButton2.h"
#include "StockGridBinding.h"
#include "StockRegistration.h"
#include "ReportsDbSuite.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "UnsetMarkers.h"
#include "Warehousingshipmentprintdef.h"
#include "Wshistorydef.h"
#include "summary/SummaryFrm.h"
#include "summary/SummaryPrintLink.h"

namespace {

using Page = TSummaryForm::Page;

// The summary window on a small project, the long-lived print dialog, its
// report form and the width editor, and the engine at its start-up values.
class SummaryPrintDialog : public kvtest::ReportsDbSuite {
 protected:
  void SetUp() override {
    kvtest::ReportsDbSuite::SetUp();
    if (HasFatalFailure()) return;
    kv::SetSummaryOptionsClock([] { return QDate(2024, 6, 15); });
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      messages_ << r.text;
      return kv::kAnswerYes;
    });
    ResetEngine();
    report_ = std::make_unique<TABCQR>();
    width_ = std::make_unique<TPrintWidthForm>();
    dialog_ = std::make_unique<TABCPrintForm>();
    ASSERT_TRUE(out_.isValid());
  }
  void TearDown() override {
    dialog_.reset();
    width_.reset();
    report_.reset();
    if (form_) {
      form_->reject();
      form_.reset();
    }
    if (shipmentColumnsWere_) {
      ShipmentListItems = *shipmentColumnsWere_;
      EXPECT_TRUE(SaveShipmentListItems());
    }
    ResetEngine();
    presenter_.reset();
    kv::SetSummaryOptionsClock({});
    kvtest::ReportsDbSuite::TearDown();
  }

  static void ResetEngine() {
    ListPrintLayout& e = kv::ListPrintEngine();
    e.FreeColumns();
    e.ClearPrintItems();
    e.SetDataKind(0);
    e.SetPrintFolderName(false);
    e.SetPrintDate(false);
    e.SetPdfOutput(false);
    e.SetPrintPageNumbers(false);
    e.SetGrid(nullptr);
    e.SetMovementList(nullptr);
  }

  static void In(const std::string& id, const std::string& turn, const std::string& date, int quantity) {
    Exec("INSERT INTO 入庫履歴 (ID,品番,日付,入庫数,種別) VALUES (" + kv::SqlQuote(id) + "," + kv::SqlQuote(turn) + "," +
         kv::SqlQuote(date) + "," + std::to_string(quantity) + ",0)");
  }
  static void Out(const std::string& id, const std::string& turn, const std::string& date, int quantity,
                  const std::string& transfer, const std::string& profit) {
    Exec("INSERT INTO 販売データ (ID,品番,販売日,出庫数,種別,振込金額,粗利) VALUES (" + kv::SqlQuote(id) + "," +
         kv::SqlQuote(turn) + "," + kv::SqlQuote(date) + "," + std::to_string(quantity) + ",2," + transfer + "," +
         profit + ")");
  }

  // Three items of different stock amounts (ABC shares 70.0, 17.7, 12.3)
  // and the movements of one of them around the turn of 2023 and 2024.
  static void AddTable() {
    AddItem("X", "大箱", 2, "100", "70", "7000");
    AddItem("Y", "小箱", 2, "100", "12.345", "1234.5");
    AddItem("Z", "中箱", 2, "100", "17.655", "1765.5");
    In("i1", "X", "2023/12/10", 10);
    In("i2", "X", "2024/01/05", 5);
    Out("o1", "X", "2024/01/20", 3, "600", "300");
  }

  // The summary window showing the table of `kind`, as the print button
  // leaves it for the dialog.
  void ShowTable(int kind) {
    if (!form_) {
      form_ = std::make_unique<TSummaryForm>();
      form_->show();
    }
    switch (kind) {
      case Page::pgAbc:
        form_->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
        break;
      case Page::pgMonth:
        form_->Combo(QStringLiteral("YearCBox"))->SetItemIndex(form_->Combo(QStringLiteral("YearCBox"))->findText(QStringLiteral("2024年")));
        dialog_->SetSummaryYear(2024);
        break;
      case Page::pgDay:
        form_->Combo(QStringLiteral("YearDaySumCBox"))
            ->SetItemIndex(form_->Combo(QStringLiteral("YearDaySumCBox"))->findText(QStringLiteral("2024年")));
        form_->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(0);
        dialog_->SetSummaryYear(2024);
        dialog_->SetSummaryMonth(1);
        break;
      default: break;
    }
    form_->KindButton(kind)->Click();
    ASSERT_FALSE(form_->SummaryGrid()->isHidden()) << kind;
    ASSERT_EQ(SummaryOptions.summaryKind, kind);
    if (kind == Page::pgAbc || kind == Page::pgInOut) kv::SetPrintMovementList(&form_->MovementList());
  }

  void ShowDialog() {
    dialog_->hide();
    dialog_->show();
  }

  // Received 10 at 原価 0.3333, 3 shipped for 1.125 (振込金額 3.375, 粗利
  // 2.3751), 1.5 taken back (2 paid back).
  static void AddTakeBack() {
    AddItem("T", "戻り箱", 2, "0.3333");
    In("t1", "T", "2024/05/01", 10);
    Exec("INSERT INTO 販売データ (ID,品番,販売日,出庫数,種別,販売価格,振込金額,粗利) "
         "VALUES ('t2','T','2024/05/02',3,2,1.125,3.375,2.3751)");
    Exec("INSERT INTO 入庫履歴 (ID,品番,日付,入庫数,種別,仕入,粗利,原価) "
         "VALUES ('t3','T','2024/05/03',1.5,1,2,-2,0.3333)");
  }

  // The in/out table of every in/out column (shown in 出庫表示設定 until the
  // case ends, all ticked in the dialog) at the dialog's defaults (A4 across,
  // 自動縮小) with the totals row: a take-back, amounts of four decimals and
  // totals of eleven figures, as wide as the window's columns show whole.
  void ShowEveryColumnInOutTable() {
    shipmentColumnsWere_ = ShipmentListItems;
    for (ItemDef& def : ShipmentListItems) def.shown = true;
    NormalizeShipmentListItems();
    ASSERT_TRUE(SaveShipmentListItems());
    AddTakeBack();
    AddItem("L", "大口", 2, "9876.5432");
    In("l1", "L", "2024/05/04", 1000);
    Exec("INSERT INTO 販売データ (ID,品番,販売日,出庫数,種別,販売価格,手数料,振込金額,出庫経費,粗利) "
         "VALUES ('l2','L','2024/05/05',999,2,1234567.8912,123456.7891,1111111.2111,12345.6789,-891357.9137)");
    ShowTable(Page::pgInOut);
    ShowDialog();
    ASSERT_EQ(dialog_->LineCount(), 4 + kShipmentListItemCount);
    for (int i = 0; i < dialog_->LineCount(); ++i) ASSERT_TRUE(dialog_->LineTicked(i)) << i;
    ASSERT_EQ(dialog_->PaperSizeRGroup()->GetItemIndex(), 1);  // A4
    ASSERT_EQ(dialog_->PrintDirRGroup()->GetItemIndex(), 1);   // across
    ASSERT_EQ(dialog_->GridWidthRGroup()->GetItemIndex(), 1);  // 自動縮小
    dialog_->SummaryRGroup()->SetItemIndex(0);                 // the totals row too
    ASSERT_EQ(Grid()->RowCount(), 2 + 5);
    for (int c = 0; c < Grid()->ColCount(); ++c) {
      const QString caption = Grid()->GetStr(0, c);
      if (caption == QStringLiteral("出庫金額") || caption == QStringLiteral("販売価格") ||
          caption == QStringLiteral("振込金額")) {
        ASSERT_GE(Grid()->GetDispStr(1, c).size(), 14) << caption.toStdString();
      }
    }
  }

  XyxGrid* Grid() const { return form_->SummaryGrid(); }

  QString Path(const char* name) const { return out_.filePath(QString::fromUtf8(name)); }

  // The preview printing into `printed` as the printer would, then the PDF
  // button writing `written`.
  void PrintBoth(const QString& printed, const QString& written) {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printed);
      report.PrintTo(printer);
    });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return written; });
    dialog_->StockListPrintBtnClick(false);
    dialog_->StockListPrintBtnClick(true);
  }
  QString WritePdf(const char* name) {
    const QString path = Path(name);
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return path; });
    dialog_->StockListPrintBtnClick(true);
    return path;
  }

  // The record of the first page of a preview (the preview's run records
  // nothing for a PDF file: its record comes from the same run again).
  QRepPdfCollector::Page PreviewedPage() {
    QRepPdfCollector::Page page;
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      report.Prepare();
      ASSERT_FALSE(kv::ListPrintEngine().PdfCollector().Pages().empty());
      page = kv::ListPrintEngine().PdfCollector().Pages()[0];
    });
    dialog_->StockListPrintBtnClick(false);
    return page;
  }
  // The smallest frame of the page around a text's centre; none for a text
  // outside the table (the title, the top line).
  static const typQRepPDFData* FrameOf(const QRepPdfCollector::Page& page, const typQRepPDFData& text) {
    const typQRepPDFData* best = nullptr;
    const QPoint centre((text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2);
    for (const typQRepPDFData& f : page) {
      if (f.Kind != 5 || !QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)).contains(centre)) continue;
      if (!best || f.Right - f.Left < best->Right - best->Left) best = &f;
    }
    return best;
  }

  // What a run draws, by column: the texts of its cells, the totals row
  // first; and the columns where a cell or the name is not whole (a figure
  // "#", a text or code cut with "…", a date below the figures' least size
  // of the table's text).
  struct Drawn {
    std::map<QString, QStringList> cells;
    QStringList notWhole;
  };
  static Drawn DrawnByColumn(const QRepPdfCollector::Page& page) {
    Drawn d;
    std::map<int, QString> captionAt;
    std::map<int, std::map<int, const typQRepPDFData*>> rows;  // row top -> column left -> cell
    for (const typQRepPDFData& item : page) {
      if (item.Kind != 1 && item.Kind != 2) continue;
      const typQRepPDFData* frame = FrameOf(page, item);
      if (!frame) continue;  // the title
      if (item.Kind == 1)
        captionAt[frame->Left] = QString(item.Text).remove(QLatin1Char('\n'));
      else
        rows[frame->Top][frame->Left] = &item;
    }
    for (const auto& [left, caption] : captionAt) {
      bool whole = !caption.contains(QChar(kv::kCutMark));
      for (const auto& [top, row] : rows) {
        const auto cell = row.find(left);
        const QString text = cell == row.end() ? QString() : cell->second->Text;
        d.cells[caption] << text;
        if (text.contains(QLatin1Char('#')) || text.contains(QChar(kv::kCutMark))) whole = false;
        if (kv::IsDateText(text) && std::fabs(cell->second->FontSize) <
                                        12.0 * kv::ListPrintEngine().TextScale() * kv::kMinFigurePercent / 100.0 - 0.05)
          whole = false;
      }
      if (!whole) d.notWhole << caption;
    }
    return d;
  }

  static QString Stored(const QString& name) {
    return KVRegItems().ReadString(kv::CurrentProjectKeyName(), name, QStringLiteral("<none>"));
  }
  static QByteArray SettingsBytes() {
    QFile file(kv::SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir out_;
  QStringList messages_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
  std::unique_ptr<TSummaryForm> form_;
  std::unique_ptr<TABCQR> report_;
  std::unique_ptr<TPrintWidthForm> width_;
  std::unique_ptr<TABCPrintForm> dialog_;
  std::optional<std::vector<ItemDef>> shipmentColumnsWere_;
};

// ------------------------------------------------------------ showing

struct KindCase {
  int kind;
  const char* caption;
  const char* title;  // offered whatever title was stored
  bool totalsChoice;
};

TEST_F(SummaryPrintDialog, EachKindShowsItsCaptionTitleAndTheGridColumns) {
  AddTable();
  const KindCase cases[] = {
      {Page::pgAbc, "ABC分析表印刷", "保存した題", false},
      {Page::pgMonth, "月別集計表印刷", "月別集計表印刷 (2023年)", true},
      {Page::pgDay, "日別集計表印刷", "日別集計表印刷 (2024年5月)", true},
      {Page::pgInOut, "入出庫表印刷", "保存した題", true},
  };
  for (const KindCase& c : cases) {
    ShowTable(c.kind);
    // The year and month the window would have set.
    dialog_->SetSummaryYear(c.kind == Page::pgMonth ? 2023 : 2024);
    dialog_->SetSummaryMonth(5);
    ListPrintSettings stored;
    stored.Title = QStringLiteral("保存した題");
    stored.IsSummaryRow = true;
    switch (c.kind) {
      case Page::pgMonth: SaveMonthSummaryPrintSettings({}, stored); break;
      case Page::pgInOut: SaveWarehousingShipmentPrintSettings({}, stored); break;
      default: break;
    }
    KVRegItems().WriteString(kv::CurrentProjectKeyName(), QStringLiteral("ABC_TITLE"), QStringLiteral("保存した題"));
    KVRegItems().WriteString(kv::CurrentProjectKeyName(), QStringLiteral("DAYSUMMARY_TITLE"), QStringLiteral("保存した題"));
    ShowDialog();
    EXPECT_EQ(dialog_->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(dialog_->TitleEdit()->text(), QString::fromUtf8(c.title)) << c.kind;
    EXPECT_EQ(dialog_->SummaryRGroup()->isVisibleTo(dialog_.get()), c.totalsChoice) << c.kind;
    if (c.kind == Page::pgMonth || c.kind == Page::pgInOut) {
      EXPECT_EQ(dialog_->SummaryRGroup()->GetItemIndex(), 0);
    }
    EXPECT_EQ(dialog_->PaperSizeRGroup()->GetItemIndex(), 1);
    EXPECT_EQ(dialog_->PrintDirRGroup()->GetItemIndex(), 1);
    EXPECT_EQ(dialog_->GridWidthRGroup()->GetItemIndex(), 1);
    EXPECT_EQ(dialog_->CenteringRGroup()->GetItemIndex(), 0);
    EXPECT_EQ(dialog_->RowHeightEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog_->FontsCBox()->GetText(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(dialog_->FontSizeCBox()->GetText(), QStringLiteral("9"));
    // One ticked line per grid column, in grid order, at the column's width.
    XyxGrid* grid = Grid();
    ASSERT_EQ(dialog_->LineCount(), grid->ColCount()) << c.kind;
    TListView2* list = dialog_->ReadDataLV();
    ASSERT_EQ(list->topLevelItemCount(), grid->ColCount());
    for (int col = 0; col < grid->ColCount(); ++col) {
      EXPECT_EQ(list->topLevelItem(col)->text(0), grid->GetStr(0, col)) << c.kind << " " << col;
      EXPECT_EQ(list->topLevelItem(col)->text(1), QString::number(grid->ColWidths(col))) << c.kind << " " << col;
      EXPECT_TRUE(dialog_->LineTicked(col));
    }
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

// The dialog opens centred over the main window while that one is on the
// screen, and where it stood otherwise.
TEST_F(SummaryPrintDialog, OpensCentredOverTheMainWindowWhenItIsShown) {
  AddTable();
  ShowTable(Page::pgAbc);
  kvtest::PlainMainWindow main;
  main.window.setGeometry(120, 90, 1000, 760);
  dialog_->hide();
  dialog_->move(7, 9);
  ShowDialog();
  EXPECT_EQ(dialog_->pos(), QPoint(7, 9)) << "moved beside a main window that is not shown";

  main.window.show();
  ShowDialog();
  const QPoint offset = dialog_->frameGeometry().center() - main.window.frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(SummaryPrintDialog, StoredColumnValuesGiveTicksAndWidthsByCaption) {
  AddTable();
  ShowTable(Page::pgInOut);
  XyxGrid* grid = Grid();
  ASSERT_GE(grid->ColCount(), 5);
  const QString turn = grid->GetStr(0, 0);
  grid->SetStr(0, 0, QStringLiteral("▽") + turn);      // sorted by item number
  grid->SetStr(0, 3, QStringLiteral("保管=場所"));       // a caption the user named with '='
  const QString id = grid->GetStr(0, 1);
  const QString name = grid->GetStr(0, 2);
  auto stored = [](const QString& caption, bool printed, int width) {
    PrintItem item;
    item.Name = caption;
    item.Printed = printed;
    item.Width = width;
    return item;
  };
  ASSERT_TRUE(SaveWarehousingShipmentPrintSettings(
      {stored(turn, false, 120), stored(QStringLiteral("保管=場所"), false, 77)}, ListPrintSettings()));
  KVRegAnken anken(kv::CurrentProjectKeyName());
  anken.WriteString(QStringLiteral("WAREHOUSING_SHIPMENT_PRINTITEMS"), id, QStringLiteral("1"));
  anken.WriteString(QStringLiteral("WAREHOUSING_SHIPMENT_PRINTITEMS"), name, QStringLiteral("1,abc"));
  ShowDialog();

  struct Expect {
    QString caption;
    bool ticked;
    QString width;
  };
  const Expect expected[] = {
      {turn, false, QStringLiteral("120")},
      {id, true, QString::number(grid->ColWidths(1))},
      {name, true, QStringLiteral("5")},
      {QStringLiteral("保管=場所"), false, QStringLiteral("77")},
      {grid->GetStr(0, 4), true, QString::number(grid->ColWidths(4))},
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dialog_->LineCaption(i), expected[i].caption) << i;
    EXPECT_EQ(dialog_->LineTicked(i), expected[i].ticked) << i;
    EXPECT_EQ(dialog_->LineWidthText(i), expected[i].width) << i;
  }

  // A print stores the lines under their captions, the sort marker left
  // out, and the next showing finds every one of them again.
  dialog_->ToggleLine(0);
  WritePdf("inout.pdf");
  EXPECT_EQ(KVRegAnken(kv::CurrentProjectKeyName())
                .ReadString(QStringLiteral("WAREHOUSING_SHIPMENT_PRINTITEMS"), turn, QString()),
            QStringLiteral("1,120"));
  ShowDialog();
  EXPECT_TRUE(dialog_->LineTicked(0));
  EXPECT_EQ(dialog_->LineWidthText(0), QStringLiteral("120"));
  EXPECT_FALSE(dialog_->LineTicked(3));
  EXPECT_EQ(dialog_->LineWidthText(3), QStringLiteral("77"));
  EXPECT_EQ(dialog_->LineWidthText(2), QStringLiteral("5"));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(SummaryPrintDialog, TheWidthEditorTakesTheLineWidth) {
  const struct {
    const char* text;
    int value;
  } texts[] = {{"1,250", 1250}, {"-40", -40}, {"70", 70}, {"12-5", kv::kUnsetInt}, {"", kv::kUnsetInt},
               {"123456789012345678901234567890123", kv::kUnsetInt}, {"1.5", kv::kUnsetInt}};
  for (const auto& t : texts) EXPECT_EQ(kv::ReadWidthText(QString::fromLatin1(t.text)), t.value) << t.text;

  AddTable();
  ShowTable(Page::pgMonth);
  ShowDialog();
  dialog_->ReadDataLV()->SetItemIndex(2);
  QString shown;
  TPrintWidthForm* width = width_.get();
  kvtest::WhenModal([width] { return width; }, [&] {
    shown = width->PrintWidthEdit()->text();
    width->PrintWidthEdit()->setText(QStringLiteral("150"));
    width->SettingBtn()->click();
  });
  dialog_->EditBtn()->click();
  EXPECT_EQ(shown, QString::number(Grid()->ColWidths(2)));
  EXPECT_EQ(dialog_->ReadDataLV()->topLevelItem(2)->text(1), QStringLiteral("150"));
}

TEST_F(SummaryPrintDialog, FontSizeAndPaperFallBackAndB5GivesJisPages) {
  AddTable();
  ShowTable(Page::pgAbc);
  KVRegItems reg;
  const QString project = kv::CurrentProjectKeyName();
  reg.WriteString(project, QStringLiteral("ABC_FONTNAME"), QStringLiteral("どこにもない書体"));
  reg.WriteInteger(project, QStringLiteral("ABC_FONTSIZE"), 31);
  reg.WriteInteger(project, QStringLiteral("ABC_PAPERSIZE"), 4);
  reg.WriteInteger(project, QStringLiteral("ABC_PRINTDIR"), 0);
  ShowDialog();
  EXPECT_EQ(dialog_->FontsCBox()->GetText(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(dialog_->FontSizeCBox()->GetItemIndex(), -1);
  EXPECT_EQ(dialog_->PaperSizeRGroup()->GetItemIndex(), 4);

  const QString portrait = WritePdf("b5-portrait.pdf");
  EXPECT_EQ(kv::ListPrintEngine().PaperSize(), 13);
  EXPECT_EQ(kv::ListPrintEngine().FontSize(), 9);
  EXPECT_EQ(Stored(QStringLiteral("ABC_FONTSIZE")), QStringLiteral("9"));
  EXPECT_EQ(Stored(QStringLiteral("ABC_FONTNAME")), QStringLiteral("ＭＳ ゴシック"));
  QSizeF size = pdftest::PageSize(portrait);
  EXPECT_NEAR(size.width(), 515.91, 0.5);
  EXPECT_NEAR(size.height(), 728.50, 0.5);

  dialog_->PrintDirRGroup()->SetItemIndex(1);
  size = pdftest::PageSize(WritePdf("b5-landscape.pdf"));
  EXPECT_NEAR(size.width(), 728.50, 0.5);
  EXPECT_NEAR(size.height(), 515.91, 0.5);
  ShowDialog();
  EXPECT_EQ(dialog_->PaperSizeRGroup()->GetItemIndex(), 4);
  EXPECT_EQ(dialog_->FontSizeCBox()->GetText(), QStringLiteral("9"));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

// ------------------------------------------------------------ bad input

TEST_F(SummaryPrintDialog, NoTickedColumnPrintsAndStoresNothingForEveryKind) {
  AddTable();
  for (int kind : {Page::pgAbc, Page::pgMonth, Page::pgDay, Page::pgInOut}) {
    ShowTable(kind);
    ShowDialog();
    for (int i = 0; i < dialog_->LineCount(); ++i) dialog_->ToggleLine(i);
    dialog_->TitleEdit()->setText(QStringLiteral("変えた題"));
    const QByteArray before = SettingsBytes();
    messages_.clear();
    bool previewed = false;
    bool asked = false;
    {
      kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { previewed = true; });
      kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
        asked = true;
        return QString();
      });
      dialog_->StockListPrintBtnClick(false);
      dialog_->StockListPrintBtnClick(true);
    }
    EXPECT_FALSE(previewed) << kind;
    EXPECT_FALSE(asked) << kind;
    EXPECT_EQ(messages_, QStringList({"印刷対象の項目は１個以上必要です", "印刷対象の項目は１個以上必要です"})) << kind;
    EXPECT_EQ(SettingsBytes(), before) << kind;
    EXPECT_TRUE(kv::ListPrintEngine().PrintItems().empty());
    EXPECT_TRUE(dialog_->StockListPrintBtn()->isEnabled());
    EXPECT_TRUE(dialog_->isVisible());
  }
}

TEST_F(SummaryPrintDialog, RowHeightsOutsideFiveToNineHundredNinetyNineAreRefused) {
  AddTable();
  ShowTable(Page::pgDay);
  ShowDialog();
  const struct {
    const char* text;
    bool refused;
  } cases[] = {{"4", true}, {"2.5", true}, {"", true}, {"5", false}, {"999", false}};
  for (TBaseEdit* edit : {dialog_->RowHeightEdit(), dialog_->TitleRowHeightEdit()}) {
    for (const auto& c : cases) {
      messages_.clear();
      edit->setText(QString::fromLatin1(c.text));
      dialog_->CancelBtn()->setFocus();
      QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(edit, &leave);
      if (c.refused) {
        EXPECT_EQ(messages_, QStringList({"行の高さの設定は５～９９９の範囲で設定してください。"}))
            << edit->objectName().toStdString() << " '" << c.text << "'";
        EXPECT_EQ(dialog_->focusWidget(), edit) << c.text;
      } else {
        EXPECT_TRUE(messages_.isEmpty()) << c.text;
      }
    }
  }
}

TEST_F(SummaryPrintDialog, PdfIntoAMissingFolderIsToldAfterTheSettingsWereStored) {
  AddTable();
  ShowTable(Page::pgMonth);
  ShowDialog();
  dialog_->TitleEdit()->setText(QStringLiteral("保存される題"));
  const QString missing = Path("no/such/folder/summary.pdf");
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest& request) {
    EXPECT_EQ(request.filter, QStringLiteral("PDFファイル(*.pdf)"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("pdf"));
    EXPECT_FALSE(dialog_->StockListPDFBtn()->isEnabled());
    return missing;
  });
  dialog_->StockListPrintBtnClick(true);
  EXPECT_EQ(messages_, QStringList({QStringLiteral("PDFファイル[%1]の保存に失敗しました。").arg(missing)}));
  EXPECT_EQ(Stored(QStringLiteral("MONTHSUMMARY_TITLE")), QStringLiteral("保存される題"));
  EXPECT_TRUE(dialog_->StockListPDFBtn()->isEnabled());
  EXPECT_TRUE(kv::ListPrintEngine().PrintItems().empty());
}

TEST_F(SummaryPrintDialog, AnErrorWhilePrintingReachesTheErrorDisplayAfterTheDialogRecovers) {
  AddTable();
  ShowTable(Page::pgAbc);
  ShowDialog();
  QStringList shown;
  bool enabledWhenShown = false;
  std::size_t itemsWhenShown = 99;
  kv::SetAppExceptionHandler([&](const QString& message) {
    shown << message;
    enabledWhenShown = dialog_->StockListPrintBtn()->isEnabled();
    itemsWhenShown = kv::ListPrintEngine().PrintItems().size();
  });
  {
    kv::ScopedListPrintPreviewer preview([](TQuickRep&) { throw kv::ReportError(QStringLiteral("プリンタが見つかりません。")); });
    dialog_->StockListPrintBtnClick(false);
  }
  kv::SetAppExceptionHandler({});
  EXPECT_EQ(shown, QStringList{"プリンタが見つかりません。"});
  EXPECT_TRUE(enabledWhenShown);
  EXPECT_EQ(itemsWhenShown, 0u);
  EXPECT_EQ(Stored(QStringLiteral("ABC_TITLE")), QStringLiteral("ABC分析表"));
}

// What the program registers at start-up shows such an error as an error
// message of its own.
TEST_F(SummaryPrintDialog, AnErrorWhilePrintingIsShownByTheProgramsErrorDisplay) {
  AddTable();
  ShowTable(Page::pgAbc);
  ShowDialog();
  std::vector<kv::MessageRequest> shown;
  kv::ScopedMessagePresenter errors([&](const kv::MessageRequest& r) {
    shown.push_back(r);
    return kv::kAnswerYes;
  });
  {
    kv::ScopedListPrintPreviewer preview([](TQuickRep&) { throw kv::ReportError(QStringLiteral("プリンタが見つかりません。")); });
    dialog_->StockListPrintBtnClick(false);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("プリンタが見つかりません。"));
  EXPECT_EQ(shown[0].icon, kv::kIconError);
  EXPECT_EQ(shown[0].buttons, kv::MessageButtons::Ok);
}

// ------------------------------------------------------------ output

struct OutputCase {
  int kind;
  int paper;  // the in/out list's 21 columns need A3 to print unshrunk
  QSize page;  // page 1 at 96 dpi
  const char* title;
  std::vector<const char*> texts;  // besides the grid's captions
};

TEST_F(SummaryPrintDialog, EveryKindPrintsTheTableOnPaperAndInPdfAlike) {
  AddTable();
  const OutputCase cases[] = {
      {Page::pgAbc, 1, QSize(1123, 794), "ABC分析表", {"大箱", "7,000", "10,000", "12.3", "87.7", "100.0"}},
      {Page::pgMonth, 1, QSize(1123, 794), "月別集計表印刷 (2024年)", {"繰越", "1,000", "50.00"}},
      {Page::pgDay, 1, QSize(1123, 794), "日別集計表印刷 (2024年1月)", {"500", "600", "300"}},
      {Page::pgInOut, 0, QSize(1588, 1123), "入出庫表", {"大箱", "2023/", "1,000", "600"}},
  };
  for (const OutputCase& c : cases) {
    ShowTable(c.kind);
    ShowDialog();
    dialog_->PaperSizeRGroup()->SetItemIndex(c.paper);
    const QString printed = Path("printed.pdf");
    const QString written = Path("written.pdf");
    QFile::remove(printed);
    QFile::remove(written);
    PrintBoth(printed, written);
    ASSERT_TRUE(QFile::exists(printed)) << c.kind;
    ASSERT_TRUE(QFile::exists(written)) << c.kind;
    EXPECT_EQ(pdftest::PageCount(printed), pdftest::PageCount(written)) << c.kind;
    QString fonts;
    EXPECT_TRUE(pdftest::AllFacesEmbedded(written, &fonts)) << c.kind << "\n" << fonts.toStdString();
    XyxGrid* grid = Grid();
    for (const QString& pdf : {printed, written}) {
      const QString text = pdftest::Text(pdf);
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << c.kind << " " << pdf.toStdString();
      for (const char* t : c.texts) EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << c.kind << " " << t;
      // Captions stand whole in the header unless the column is too narrow.
      const QString words = pdftest::Text(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
      for (int col = 0; col < grid->ColCount(); ++col) {
        const QString caption = grid->GetStr(0, col);
        if (caption.size() <= 3) {
          EXPECT_TRUE(words.contains(caption)) << c.kind << " " << caption.toStdString();
        }
      }
    }
    if (c.kind == Page::pgInOut) {
      // Item number and name come from the movement rows.
      const QString text = pdftest::Text(written);
      EXPECT_EQ(text.count(QStringLiteral("大箱")), 3);
      EXPECT_GE(text.count(QStringLiteral("X")), 3);
    }
    // Page 1 as a user sees it: the table centred between the margins.
    const QImage page = pdftest::Render(written, 1, 96);
    ASSERT_EQ(page.size(), c.page) << c.kind;
    const QRect ink = pdftest::InkBox(page.copy(0, 90, page.width(), 600));
    ASSERT_FALSE(ink.isNull()) << c.kind;
    EXPECT_NEAR(ink.left(), page.width() - 1 - ink.right(), 6) << c.kind;
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(SummaryPrintDialog, APreviewAfterAPdfRunsWithoutCaptureAndBothStore) {
  AddTable();
  ShowTable(Page::pgDay);
  ShowDialog();
  dialog_->TitleEdit()->setText(QStringLiteral("一回目"));
  WritePdf("first.pdf");
  EXPECT_EQ(Stored(QStringLiteral("DAYSUMMARY_TITLE")), QStringLiteral("一回目"));
  dialog_->TitleEdit()->setText(QStringLiteral("二回目"));
  bool capturing = true;
  int pages = 0;
  {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      capturing = kv::ListPrintEngine().PdfOutput();
      pages = kv::ListPrintEngine().PageCount();
      EXPECT_EQ(report.PageCount(), pages);
    });
    dialog_->StockListPrintBtnClick(false);
  }
  EXPECT_FALSE(capturing);
  EXPECT_GE(pages, 1);
  EXPECT_EQ(Stored(QStringLiteral("DAYSUMMARY_TITLE")), QStringLiteral("二回目"));
}

// ------------------------------------------------------------ decided forms

TEST_F(SummaryPrintDialog, ASummaryPrintShowsNoFolderDateOrPageNumbersLeftByAListPrint) {
  AddTable();
  ShowTable(Page::pgMonth);
  ShowDialog();
  // What a stock-list print of the same run left in the engine.
  kv::ScopedListPrintDate date(QDate(2025, 1, 9));
  CurrentFolder.name = QStringLiteral("棚フォルダ");
  kv::ListPrintEngine().SetPrintFolderName(true);
  kv::ListPrintEngine().SetPrintDate(true);
  kv::ListPrintEngine().SetPrintPageNumbers(true);
  const QString text = pdftest::Text(WritePdf("month.pdf"));
  EXPECT_TRUE(text.contains(QStringLiteral("月別集計表印刷")));
  EXPECT_FALSE(text.contains(QStringLiteral("棚フォルダ")));
  EXPECT_FALSE(text.contains(QStringLiteral("2025/1/9")));
  EXPECT_FALSE(text.contains(QStringLiteral("(1/1)")));
}

// The words of the printed line that holds `word` (on its page), left to
// right.
QStringList PrintedLine(const QString& pdf, const QString& word) {
  const std::vector<pdftest::Word> words = pdftest::Words(pdf);
  double top = -1;
  int page = 0;
  for (const pdftest::Word& w : words)
    if (w.text == word) {
      top = w.box.center().y();
      page = w.page;
    }
  std::vector<pdftest::Word> line;
  for (const pdftest::Word& w : words)
    if (top >= 0 && w.page == page && std::abs(w.box.center().y() - top) < 2) line.push_back(w);
  std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
  QStringList texts;
  for (const pdftest::Word& w : line) texts << w.text;
  return texts;
}

// Stock-takings and take-backs print as the window shows them (the figures
// worked by hand with AddStockTakingAndTakeBackProject).
TEST_F(SummaryPrintDialog, StockTakingsAndTakeBacksPrintAsTheRealStock) {
  AddStockTakingAndTakeBackProject();
  ShowTable(Page::pgMonth);
  form_->Radio(QStringLiteral("MonthSummaryWholeRBtn"))->setChecked(true);
  form_->KindButton(Page::pgMonth)->Click();
  ShowDialog();
  dialog_->SummaryRGroup()->SetItemIndex(0);
  const QString month = WritePdf("month.pdf");
  EXPECT_EQ(PrintedLine(month, QStringLiteral("0.19")),
            QStringList({"2024", "5", "10", "1,000", "2", "200", "300", "100", "1,520", "0.19", "33.33"}));
  EXPECT_EQ(PrintedLine(month, QStringLiteral("-100.00")),
            QStringList({"2024", "7", "4", "200", "3", "150", "75", "-75", "1,570", "0.10", "-100.00"}));
  EXPECT_EQ(PrintedLine(month, QStringLiteral("2,250")), QStringList({"119", "2,250", "37", "670", "855"}));

  ShowTable(Page::pgDay);  // January
  form_->Radio(QStringLiteral("DaySummaryWholeRBtn"))->setChecked(true);
  form_->Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(4);
  form_->KindButton(Page::pgDay)->Click();
  dialog_->SetSummaryMonth(5);
  ShowDialog();
  dialog_->SummaryRGroup()->SetItemIndex(0);
  const QString day = WritePdf("day.pdf");
  EXPECT_EQ(PrintedLine(day, QStringLiteral("890")),
            QStringList({"10", "1,000", "2", "200", "300", "100", "890"}));
  EXPECT_EQ(PrintedLine(day, QStringLiteral("-100")), QStringList({"10", "-2", "-200", "-300", "-100", "200"}));

  form_->Radio(QStringLiteral("PlusGrossProfitRBtn"))->setChecked(true);
  ShowTable(Page::pgAbc);
  ShowDialog();
  const QString abc = WritePdf("abc.pdf");
  EXPECT_EQ(PrintedLine(abc, QStringLiteral("商品B")).mid(0, 6), QStringList({"2", "商品B", "100", "260", "38.5", "100.0"}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(SummaryPrintDialog, TheTotalsRowPrintsUnderTheHeaderOnlyWhenChosen) {
  AddTable();
  ShowTable(Page::pgMonth);
  ShowDialog();
  // 15 received (1,500) with the carry-over; only the totals row holds it.
  ASSERT_EQ(Grid()->GetStr(1, 3), QStringLiteral("1,500"));
  dialog_->SummaryRGroup()->SetItemIndex(1);
  const QString without = pdftest::Text(WritePdf("without.pdf"));
  EXPECT_FALSE(without.contains(QStringLiteral("1,500")));
  EXPECT_EQ(Stored(QStringLiteral("MONTHSUMMARY_ISSUMMARYROW")), QStringLiteral("0"));

  dialog_->SummaryRGroup()->SetItemIndex(0);
  const QString with = WritePdf("with.pdf");
  const QString text = pdftest::Text(with);
  EXPECT_TRUE(text.contains(QStringLiteral("1,500")));
  EXPECT_EQ(Stored(QStringLiteral("MONTHSUMMARY_ISSUMMARYROW")), QStringLiteral("1"));
  // It stands between the column names and the carry-over row.
  const std::vector<pdftest::Word> words = pdftest::Words(with);
  double totalsY = -1, carryY = -1;
  for (const pdftest::Word& w : words) {
    if (w.text == QStringLiteral("1,500")) totalsY = w.box.top();
    if (w.text == QStringLiteral("繰越")) carryY = w.box.top();
  }
  ASSERT_GE(totalsY, 0);
  ASSERT_GE(carryY, 0);
  EXPECT_LT(totalsY, carryY);

  // The in/out list: its totals row (received 15) prints from the grid's
  // texts while the rows come from the movements.
  ShowTable(Page::pgInOut);
  ShowDialog();
  dialog_->SummaryRGroup()->SetItemIndex(0);
  int received = -1;
  for (int col = 0; col < Grid()->ColCount(); ++col)
    if (Grid()->GetDispStr(1, col) == QStringLiteral("15")) received = col;
  ASSERT_GE(received, 0);
  const QString inout = pdftest::Text(WritePdf("inout.pdf"));
  EXPECT_EQ(inout.count(QStringLiteral("大箱")), 3);
  dialog_->SummaryRGroup()->SetItemIndex(1);
  const QString inoutWithout = pdftest::Text(WritePdf("inout-without.pdf"));
  EXPECT_EQ(inoutWithout.count(QStringLiteral("大箱")), 3);
  // The running balance shows 15 too; the totals row adds one more.
  EXPECT_GT(inout.count(QStringLiteral("15")), inoutWithout.count(QStringLiteral("15")));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

}  // namespace
namespace {

// The print record of the in/out table, landscape and portrait at the
// default widths: every left-aligned cell keeps a gap from the rule before
// it, every row's texts stand on one baseline, dates print whole and are
// never "#", and every text, column names included, lies inside its frame.
TEST_F(SummaryPrintDialog, TheInOutTableReadsAsLaidOutOnEveryPaperDirection) {
  AddTable();
  for (int direction : {1, 0}) {
    SCOPED_TRACE(direction == 1 ? "landscape" : "portrait");
    ShowTable(Page::pgInOut);
    ShowDialog();
    dialog_->PrintDirRGroup()->SetItemIndex(direction);
    const QRepPdfCollector::Page page = PreviewedPage();
    ASSERT_FALSE(page.empty());
    std::map<int, std::vector<double>> baselines;  // by the frame's top
    QStringList dates;
    for (const typQRepPDFData& item : page) {
      if ((item.Kind != 1 && item.Kind != 2) || item.Text.isEmpty()) continue;
      const typQRepPDFData* frame = FrameOf(page, item);
      if (!frame) continue;  // the title and the top line
      SCOPED_TRACE(item.Text.toStdString());
      const kv::PrintTextMetrics drawn(item.Face, std::fabs(item.FontSize));
      const QStringList lines = item.Text.split(QLatin1Char('\n'));
      for (const QString& line : lines) EXPECT_LT(drawn.Width(line), item.Right - item.Left + 0.5);
      if (item.Kind == 1) {
        // A column name: its lines inside the frame's height, its box inside the frame.
        EXPECT_LE(lines.size() * drawn.LineHeight(), frame->Bottom - frame->Top);
        EXPECT_GE(item.Top, frame->Top);
        EXPECT_LE(item.Bottom, frame->Bottom);
        continue;
      }
      if (item.Alignment == 0) {
        EXPECT_GE(item.Left - frame->Left, 3) << "a left-aligned cell against its rule";
      }
      baselines[frame->Top].push_back(item.Top + drawn.Ascent());
      if (item.Text.count(QLatin1Char('/')) == 2) dates << item.Text;
    }
    EXPECT_EQ(dates, QStringList({QStringLiteral("2023/12/10"), QStringLiteral("2024/01/05"), QStringLiteral("2024/01/20")}));
    ASSERT_EQ(baselines.size(), 3u) << "three movement rows";
    for (const auto& [top, row] : baselines)
      for (double baseline : row) EXPECT_NEAR(baseline, row.front(), 0.6) << "row at " << top;
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

}  // namespace

namespace {

// A take-back prints as the window shows it, once, as sold pieces shipped
// back: 出庫数 −1.5, 出庫金額 −0.5 (0.3333 × 1.5 = 0.49995 rounded a half
// away from zero), what it paid back and its share of the profit; no
// 入庫数, 入庫金額 or unit 販売価格. Every figure prints the window's text,
// four decimals included (販売価格 1.125, 出庫金額 0.9999, 粗利 2.3751), so
// that on the page every totalled column adds up to the totals row printed
// above it.
TEST_F(SummaryPrintDialog, ATakeBackPrintsAsTheWindowShowsItAndTheColumnsAddToTheTotalsRow) {
  AddTakeBack();
  ShowTable(Page::pgInOut);
  ShowDialog();
  dialog_->SummaryRGroup()->SetItemIndex(0);
  const QStringList summed = {QStringLiteral("出庫数"),   QStringLiteral("入庫数"),   QStringLiteral("出庫金額"),
                              QStringLiteral("販売価格"), QStringLiteral("振込金額"), QStringLiteral("粗利")};
  // The window: the take-back's row and the totals.
  std::map<QString, int> gridColumn;
  for (int c = 0; c < Grid()->ColCount(); ++c) gridColumn[Grid()->GetStr(0, c)] = c;
  for (const QString& caption : summed) ASSERT_TRUE(gridColumn.count(caption)) << caption.toStdString();
  ASSERT_EQ(Grid()->RowCount(), 5);
  QStringList totals;
  for (const QString& caption : summed) totals << Grid()->GetDispStr(1, gridColumn[caption]);
  EXPECT_EQ(totals.join(QLatin1Char('|')), QStringLiteral("1.5|10|0.4999|1.125|1.375|0.3751"));

  const QRepPdfCollector::Page page = PreviewedPage();
  // The page's cells by column (the left of their frame) and row (its top).
  std::map<int, QString> captionAt;
  std::map<int, std::map<int, QString>> cells;  // row top -> column left -> text
  for (const typQRepPDFData& item : page) {
    if ((item.Kind != 1 && item.Kind != 2) || item.Text.isEmpty()) continue;
    const typQRepPDFData* frame = FrameOf(page, item);
    if (!frame) continue;  // the title
    if (item.Kind == 1)
      captionAt[frame->Left] = QString(item.Text).remove(QLatin1Char('\n'));
    else
      cells[frame->Top][frame->Left] = item.Text;
  }
  ASSERT_EQ(cells.size(), 4u) << "the totals row and three movements";
  std::map<QString, QString> takeBack;
  for (const auto& [left, caption] : captionAt) {
    SCOPED_TRACE(caption.toStdString());
    // Every cell as the window shows it, the totals row first.
    for (int r = 1; r < Grid()->RowCount(); ++r)
      EXPECT_EQ(std::next(cells.begin(), r - 1)->second[left], Grid()->GetDispStr(r, gridColumn[caption])) << r;
    if (!summed.contains(caption)) continue;
    kv::MoneySum rows;
    for (auto row = std::next(cells.begin()); row != cells.end(); ++row) {
      double value = 0;
      if (kv::ReadGridNumber(row->second[left], value)) rows.Add(value);
    }
    EXPECT_EQ(kv::MovementFigureText(rows.Value()), cells.begin()->second[left]) << "the rows add up to the totals row";
    takeBack[caption] = cells.rbegin()->second[left];
  }
  EXPECT_EQ(takeBack, (std::map<QString, QString>{{QStringLiteral("出庫数"), QStringLiteral("-1.5")},
                                                  {QStringLiteral("入庫数"), QString()},
                                                  {QStringLiteral("出庫金額"), QStringLiteral("-0.5")},
                                                  {QStringLiteral("販売価格"), QString()},
                                                  {QStringLiteral("振込金額"), QStringLiteral("-2")},
                                                  {QStringLiteral("粗利"), QStringLiteral("-2")}}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

// The in/out table of its default columns is wider than A4 across: shrunk
// to the page, text and all, it prints the largest shop figures (999,999
// pieces, 9,999,999 yen), the movement kinds and a 13-digit goods ID whole
// and smaller, on paper and in the PDF, with no "#" and no "…".
TEST_F(SummaryPrintDialog, TheInOutTableShrunkToThePagePrintsFiguresKindsAndCodesWhole) {
  AddItem("P", "大口", 2, "1");
  AddItem("Q", "高額品", 2, "9999999");
  Exec("UPDATE 在庫データ SET 商品ID='4901234567894' WHERE 品番='P'");
  In("p1", "P", "2024/01/05", 999999);
  In("q1", "Q", "2024/01/06", 1);
  Out("o1", "P", "2024/01/20", 3, "600", "300");
  ShowTable(Page::pgInOut);
  ShowDialog();
  ASSERT_EQ(dialog_->PaperSizeRGroup()->GetItemIndex(), 1);  // A4
  ASSERT_EQ(dialog_->PrintDirRGroup()->GetItemIndex(), 1);   // across
  ASSERT_EQ(dialog_->GridWidthRGroup()->GetItemIndex(), 1);  // shrunk to the page
  const QStringList whole = {QStringLiteral("999,999"), QStringLiteral("9,999,999"), QStringLiteral("入庫"),
                             QStringLiteral("出庫"), QStringLiteral("4901234567894")};

  // What the run draws (its record, made by the same run again, as the
  // preview's run records nothing for a PDF file): every one of those texts,
  // smaller than the report font's 12 pixels.
  const QRepPdfCollector::Page page = PreviewedPage();
  QStringList drawn;
  for (const typQRepPDFData& item : page) {
    if (item.Kind != 2 || !whole.contains(item.Text)) continue;
    drawn << item.Text;
    EXPECT_LT(std::fabs(item.FontSize), 12.0) << item.Text.toStdString();
  }
  for (const QString& text : whole) EXPECT_TRUE(drawn.contains(text)) << text.toStdString();

  const QString printed = Path("inout-printed.pdf");
  const QString written = Path("inout-written.pdf");
  PrintBoth(printed, written);
  for (const QString& pdf : {printed, written}) {
    SCOPED_TRACE(pdf.toStdString());
    const QString text = pdftest::Text(pdf);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& value : whole) EXPECT_TRUE(words.contains(value)) << value.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(kv::kCutMark))) << text.toStdString();
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

}  // namespace

namespace {

// The in/out table of its default columns kept at its widths (行わない) on A4
// across, 1,587 units in a band of 1,027: the columns from the first that
// does not fit whole are left out, told once a run before it prints or
// writes; everything the run draws lies inside the band, never a figure cut
// at the paper's edge. An item number of digits keeps its start and its
// end around "…".
TEST_F(SummaryPrintDialog, TheInOutTableKeptAtItsWidthsLeavesOutTheColumnsBeyondThePaper) {
  const QString digits = QStringLiteral("123456789012345678901234567890");
  AddItem(digits.toStdString(), "大口", 2, "1");
  In("p1", digits.toStdString(), "2024/01/05", 720);
  Out("o1", digits.toStdString(), "2024/01/20", 3, "600", "300");
  ShowTable(Page::pgInOut);
  ShowDialog();
  ASSERT_EQ(dialog_->PrintDirRGroup()->GetItemIndex(), 1);  // A4 across
  dialog_->GridWidthRGroup()->SetItemIndex(0);

  QRepPdfCollector::Page page;
  double bandRight = 0;
  QStringList outside, placed;
  {
    // The preview's run records nothing for a PDF file: its record comes
    // from the same run again.
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      ListPrintLayout& engine = kv::ListPrintEngine();
      report.Prepare();
      ASSERT_FALSE(engine.PdfCollector().Pages().empty());
      page = engine.PdfCollector().Pages()[0];
      bandRight = report.Width() - QRepPdfCollector::ToReportUnits(report, report.Page.RightMargin, false);
      for (const PrintItem& item : engine.PrintItems()) {
        if (item.Printed) (item.OutsideBand ? outside : placed) << item.Caption;
      }
    });
    dialog_->StockListPrintBtnClick(false);
  }
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(outside.isEmpty());
  ASSERT_FALSE(placed.isEmpty());
  EXPECT_EQ(kv::ListPrintEngine().ColumnsOutsideBand(), outside);
  // The item number its own width shortens is named in the same question.
  const QString told =
      QStringLiteral("用紙の幅に収まらない列(%1)は印刷されません。\n"
                     "印刷幅が足りない列(品番)は、一部の値が縮小・省略されて印刷されます。\n印刷を続けますか？")
          .arg(outside.join(QStringLiteral("、")));
  EXPECT_EQ(messages_, QStringList{told});

  QStringList captions;
  for (const typQRepPDFData& item : page) {
    if (item.Kind == 0) continue;
    EXPECT_LE(item.Right, bandRight + 1) << item.Kind << " " << item.Text.toStdString();
    if (item.Kind == 1) captions << item.Text.split(QLatin1Char('\n')).join(QString());
    if (item.Kind == 2 && item.Text.startsWith(QStringLiteral("1234567"))) {
      const qsizetype mark = item.Text.indexOf(QChar(kv::kCutMark));
      ASSERT_GT(mark, 0) << item.Text.toStdString();
      EXPECT_TRUE(digits.startsWith(item.Text.left(mark))) << item.Text.toStdString();
      EXPECT_TRUE(digits.endsWith(item.Text.mid(mark + 1))) << item.Text.toStdString();
    }
  }
  for (const QString& caption : outside) EXPECT_FALSE(captions.contains(caption)) << caption.toStdString();
  EXPECT_TRUE(captions.contains(placed.front())) << captions.join('|').toStdString();

  const QString pdf = WritePdf("inout-kept.pdf");
  EXPECT_EQ(messages_, (QStringList{told, told}));
  const QString text = pdftest::Text(pdf);
  EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("720"))) << text.toStdString();
}

}  // namespace

namespace {

// The in/out table with every in/out column shown and ticked, on A4 at the
// dialog's defaults (across, 自動縮小), with a take-back, amounts of four
// decimals and totals of eleven figures: the many empty columns give their
// width to the figures, and every cell of the run prints whole: each
// movement's 種別 whole on every row, no "#", no "…", so nothing is asked.
// Upright the paper cannot hold them all: before anything is previewed or
// written the dialog asks, naming the columns the paper leaves not whole;
// いいえ prints and writes nothing, はい prints them as named, no other
// column losing anything.
TEST_F(SummaryPrintDialog, TheInOutTableOfEveryColumnPrintsWholeOrAsksFirst) {
  ShowEveryColumnInOutTable();
  if (HasFatalFailure()) return;
  std::map<QString, int> gridColumn;
  for (int c = 0; c < Grid()->ColCount(); ++c) gridColumn[Grid()->GetStr(0, c)] = c;
  ASSERT_TRUE(gridColumn.count(QStringLiteral("種別")));

  const QStringList kinds = {QStringLiteral("入庫"), QStringLiteral("出庫"), QStringLiteral("取戻"),
                             QStringLiteral("入庫"), QStringLiteral("出庫")};

  // Across: every column whole; nothing asked.
  {
    const Drawn across = DrawnByColumn(PreviewedPage());
    ASSERT_EQ(across.cells.size(), static_cast<std::size_t>(Grid()->ColCount()));
    EXPECT_TRUE(across.notWhole.isEmpty()) << across.notWhole.join(' ').toStdString();
    QStringList shownKinds = across.cells.at(QStringLiteral("種別"));
    shownKinds.removeFirst();  // the totals row
    std::sort(shownKinds.begin(), shownKinds.end());
    QStringList expectedKinds = kinds;
    std::sort(expectedKinds.begin(), expectedKinds.end());
    EXPECT_EQ(shownKinds, expectedKinds);
    for (const auto& [caption, texts] : across.cells) {
      if (!gridColumn.count(caption)) continue;
      for (int r = 1; r < Grid()->RowCount(); ++r)
        EXPECT_TRUE(texts.contains(Grid()->GetDispStr(r, gridColumn[caption])))
            << caption.toStdString() << " row " << r << ": " << Grid()->GetDispStr(r, gridColumn[caption]).toStdString();
    }
    const QString pdf = Path("every-column-across.pdf");
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
    dialog_->StockListPDFBtn()->click();
    const QString text = pdftest::Text(pdf);
    EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(kv::kCutMark))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("取戻")), 1) << text.toStdString();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
  }

  // Upright: asked first. いいえ: nothing previewed, no file asked for.
  dialog_->PrintDirRGroup()->SetItemIndex(0);
  std::vector<kv::MessageRequest> asked;
  int previews = 0, files = 0;
  {
    kv::ScopedMessagePresenter no([&](const kv::MessageRequest& r) {
      asked.push_back(r);
      return kv::kAnswerNo;
    });
    kv::ScopedListPrintPreviewer preview([&](TQuickRep&) { ++previews; });
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
      ++files;
      return Path("never.pdf");
    });
    dialog_->StockListPrintBtn()->click();
    dialog_->StockListPDFBtn()->click();
  }
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(files, 0);
  EXPECT_FALSE(QFile::exists(Path("never.pdf")));
  const QStringList named = kv::ListPrintEngine().ColumnsNotWhole();
  ASSERT_FALSE(named.isEmpty());
  const QString question = QStringLiteral("用紙の幅に収まらない列(%1)は、一部の値が縮小・省略されて印刷されます。\n印刷を続けますか？")
                               .arg(named.join(QStringLiteral("、")));
  ASSERT_EQ(asked.size(), 2u);
  for (const kv::MessageRequest& r : asked) {
    EXPECT_EQ(r.text, question);
    EXPECT_EQ(r.buttons, kv::MessageButtons::YesNo);
    EXPECT_EQ(r.icon, kv::kIconWarning);
  }
  EXPECT_TRUE(dialog_->StockListPrintBtn()->isEnabled());
  EXPECT_TRUE(kv::ListPrintEngine().PrintItems().empty());

  // はい: the table prints; the columns named are those it prints not whole.
  const Drawn upright = DrawnByColumn(PreviewedPage());
  EXPECT_EQ(upright.notWhole, named);
  EXPECT_TRUE(messages_.contains(question));
  const QString pdf = WritePdf("every-column-upright.pdf");
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(messages_.count(question), 2);
}

// The in/out table of its default columns with 999 shipped at a cost of
// 1,234,567.89: its 出庫金額, "1,233,333,322.11" in the row and in the
// totals row, is 16 characters under a column of 70 units, too narrow for
// it even at the figures' least size. Fitted to the paper (自動縮小,
// 自動最大幅) the column gets the width it needs, the width set in the
// dialog staying as it is, and the PDF holds no "#", where the paper has
// room for it (A3 across); where it has none (A4 across, the table shrunk)
// and kept at its widths (行わない), the dialog asks once before it
// writes, naming the columns the paper leaves out and those too narrow for
// their figures, exactly the ones that print a value not whole; いいえ
// writes nothing.
TEST_F(SummaryPrintDialog, AFigureTooWideForItsColumnPrintsWholeOrIsNamedBeforePrinting) {
  AddItem("L", "大口", 2, "1234567.89");
  In("l1", "L", "2024/05/04", 1000);
  Out("l2", "L", "2024/05/05", 999, "1111111.21", "-891357.91");
  ShowTable(Page::pgInOut);
  ShowDialog();
  dialog_->SummaryRGroup()->SetItemIndex(0);  // the totals row too
  int amount = -1;
  for (int c = 0; c < Grid()->ColCount(); ++c)
    if (Grid()->GetStr(0, c) == QStringLiteral("出庫金額")) amount = c;
  ASSERT_GE(amount, 0);
  ASSERT_EQ(Grid()->GetDispStr(1, amount), QStringLiteral("1,233,333,322.11"));
  ASSERT_EQ(Grid()->ColWidths(amount), 70);
  const QString amountCaption = QStringLiteral("出庫金額");

  const struct {
    const char* what;
    int paper;  // the dialog's line: A3, A4, …
    int widthMode;
    bool named;
  } cases[] = {
      {"A3 across, 自動縮小", 0, 1, false},
      {"A3 across, 自動最大幅", 0, 2, false},
      {"A4 across, 自動縮小: no room left", 1, 1, true},
      {"A3 across, 行わない", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialog_->PaperSizeRGroup()->SetItemIndex(c.paper);
    dialog_->PrintDirRGroup()->SetItemIndex(1);
    dialog_->GridWidthRGroup()->SetItemIndex(c.widthMode);
    messages_.clear();
    const Drawn drawn = DrawnByColumn(PreviewedPage());
    const ListPrintLayout& engine = kv::ListPrintEngine();
    const QStringList narrow = engine.ColumnsTooNarrow();
    EXPECT_EQ(narrow.contains(amountCaption), c.named) << narrow.join(' ').toStdString();
    EXPECT_TRUE(engine.ColumnsNotWhole().isEmpty()) << engine.ColumnsNotWhole().join(' ').toStdString();
    // What prints not whole is what is named.
    EXPECT_EQ(drawn.notWhole, narrow);
    if (!c.named) {
      EXPECT_TRUE(drawn.cells.count(amountCaption));
      EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
      const QString pdf = Path("wide-total.pdf");
      kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
      dialog_->StockListPDFBtn()->click();
      const QString text = pdftest::Text(pdf);
      EXPECT_TRUE(text.contains(QStringLiteral("1,233,333,322.11"))) << text.toStdString();
      EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
      EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
      // The width set in the dialog stays as it was.
      int line = -1;
      for (int i = 0; i < dialog_->LineCount(); ++i)
        if (dialog_->LineCaption(i) == amountCaption) line = i;
      ASSERT_GE(line, 0);
      EXPECT_EQ(dialog_->LineWidthText(line), QStringLiteral("70"));
      continue;
    }
    // One question: the columns beyond the paper (kept at its widths), then
    // those too narrow for their figures.
    const QStringList outside = engine.ColumnsOutsideBand();
    EXPECT_EQ(outside.isEmpty(), c.widthMode != 0);
    QString question;
    if (!outside.isEmpty())
      question = QStringLiteral("用紙の幅に収まらない列(%1)は印刷されません。\n").arg(outside.join(QStringLiteral("、")));
    question += QStringLiteral("印刷幅が足りない列(%1)は、一部の値が縮小・省略されて印刷されます。\n印刷を続けますか？")
                    .arg(narrow.join(QStringLiteral("、")));
    EXPECT_EQ(messages_, QStringList{question});
    // いいえ: nothing written.
    std::vector<kv::MessageRequest> asked;
    const QString never = Path("never.pdf");
    {
      kv::ScopedMessagePresenter no([&](const kv::MessageRequest& r) {
        asked.push_back(r);
        return kv::kAnswerNo;
      });
      kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return never; });
      dialog_->StockListPDFBtn()->click();
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, question);
    EXPECT_EQ(asked[0].buttons, kv::MessageButtons::YesNo);
    EXPECT_EQ(asked[0].icon, kv::kIconWarning);
    EXPECT_FALSE(QFile::exists(never));
    // はい: written as asked, the figure marked.
    const QString text = pdftest::Text(WritePdf("kept.pdf"));
    EXPECT_TRUE(text.contains(QLatin1Char('#'))) << text.toStdString();
    EXPECT_EQ(messages_, (QStringList{question, question}));
  }
}

}  // namespace

namespace {

// The same table turned upright in the preview: the paper is asked about
// as the dialog asks; いいえ keeps the pages across as they were, はい lays
// the table out upright.
TEST_F(SummaryPrintDialog, APaperTurnedInThePreviewIsAskedAboutFirst) {
  ShowEveryColumnInOutTable();
  if (HasFatalFailure()) return;
  std::vector<kv::MessageRequest> asked;
  int answer = kv::kAnswerNo;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    asked.push_back(r);
    return answer;
  });
  struct Seen {
    std::size_t questions;
    TPrinterOrientation orientation;
    bool uprightSheet;
  };
  std::vector<Seen> seen;
  {
    kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      kvtest::WhenModal([] { return QApplication::activeModalWidget(); },
                        [&] {
                          auto* window = qobject_cast<kv::PreviewWindow*>(QApplication::activeModalWidget());
                          ASSERT_NE(window, nullptr);
                          auto look = [&] {
                            const QRect sheet = window->Sheets()->SheetRect(1);
                            seen.push_back({asked.size(), report.Page.Orientation, sheet.height() > sheet.width()});
                          };
                          look();
                          window->findChild<QAction*>(QStringLiteral("portrait"))->trigger();
                          look();
                          answer = kv::kAnswerYes;
                          window->findChild<QAction*>(QStringLiteral("landscape"))->trigger();
                          window->findChild<QAction*>(QStringLiteral("portrait"))->trigger();
                          look();
                          window->reject();
                        });
      report.PreviewPages();
    });
    dialog_->StockListPrintBtn()->click();
  }
  ASSERT_EQ(seen.size(), 3u);
  // Across: nothing to ask.
  EXPECT_EQ(seen[0].questions, 0u);
  EXPECT_EQ(seen[0].orientation, poLandscape);
  EXPECT_FALSE(seen[0].uprightSheet);
  // Upright asked, いいえ: still across.
  EXPECT_EQ(seen[1].questions, 1u);
  EXPECT_EQ(seen[1].orientation, poLandscape);
  EXPECT_FALSE(seen[1].uprightSheet);
  // はい: upright.
  EXPECT_EQ(seen[2].questions, 2u);
  EXPECT_EQ(seen[2].orientation, poPortrait);
  EXPECT_TRUE(seen[2].uprightSheet);
  ASSERT_EQ(asked.size(), 2u);
  for (const kv::MessageRequest& r : asked) {
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("用紙の幅に収まらない列("))) << r.text.toStdString();
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("は、一部の値が縮小・省略されて印刷されます。\n印刷を続けますか？")))
        << r.text.toStdString();
    EXPECT_EQ(r.buttons, kv::MessageButtons::YesNo);
  }
}

}  // namespace
