#include "ListReportForm.h"

#include <QLabel>
#include <QScopeGuard>

#include "DialogRegistry.h"
#include "FileChooser.h"
#include "Kvcontroldef.h"
#include "Kvprintdef.h"
#include "MessageRoutines.h"
#include "SystemInfo.h"
#include "Yxqreppdf.h"

namespace {

constexpr double kMarginMm = 12.7;

// Recording for a PDF file off while it lives.
class NoPdfRecord {
 public:
  explicit NoPdfRecord(QRepPdfCollector& collector) : collector_(collector), was_(collector.Recording()) {
    collector_.SetRecording(false);
  }
  ~NoPdfRecord() { collector_.SetRecording(was_); }
  NoPdfRecord(const NoPdfRecord&) = delete;
  NoPdfRecord& operator=(const NoPdfRecord&) = delete;

 private:
  QRepPdfCollector& collector_;
  bool was_;
};

kv::ListPrintPreviewer& Previewer() {
  static kv::ListPrintPreviewer previewer;
  return previewer;
}

// After the first run of a print, before anything is printed or written:
// the columns that do not print whole, left out by the paper, shown in part
// because of the paper, or shown in part because their own print widths
// are too narrow for some of their values, asked about in one question and
// kept in the session's log. False when the user answers いいえ.
bool ConfirmColumnsOnPaper(QWidget* dialog) {
  const ListPrintLayout& engine = kv::ListPrintEngine();
  const QString separator = QStringLiteral("、");
  const QString outside = engine.ColumnsOutsideBand().join(separator);
  const QString partly = engine.ColumnsNotWhole().join(separator);
  const QString narrow = engine.ColumnsTooNarrow().join(separator);
  QString told;
  if (!outside.isEmpty()) told += kv::FormatMessageTextUncut("用紙の幅に収まらない列(%s)は印刷されません。\n", {outside});
  if (!partly.isEmpty())
    told += kv::FormatMessageTextUncut("用紙の幅に収まらない列(%s)は、一部の値が縮小・省略されて印刷されます。\n", {partly});
  if (!narrow.isEmpty())
    told += kv::FormatMessageTextUncut("印刷幅が足りない列(%s)は、一部の値が縮小・省略されて印刷されます。\n", {narrow});
  if (told.isEmpty()) return true;
  if (AskYesNoWarning(dialog, "%s印刷を続けますか？", told) != kv::kAnswerYes) return false;
  if (!outside.isEmpty()) AppendSessionLog(QStringLiteral("印刷されない列: ") + outside);
  if (!partly.isEmpty()) AppendSessionLog(QStringLiteral("一部の値が縮小・省略される列: ") + partly);
  if (!narrow.isEmpty()) AppendSessionLog(QStringLiteral("印刷幅が足りない列: ") + narrow);
  return true;
}

// After the first run: a table none of whose columns fits the paper would
// print its title alone. Nothing is printed or written; the message names
// the column that is wider than the paper. True when refused.
bool RefuseTableOfNoColumn(QWidget* dialog) {
  const ListPrintLayout& engine = kv::ListPrintEngine();
  if (!engine.NoColumnInsideBand()) return false;
  ShowErrorMessage(dialog,
                   "列(%s)の印刷幅が用紙の幅より広いため、印刷できません。\n"
                   "印刷幅を狭くするか、用紙サイズ、印刷方向または表の幅調整を変更してください。",
                   engine.ColumnsOutsideBand().front());
  return true;
}

}  // namespace

kv::ListReportForm::ListReportForm(const QString& objectName, const QString& titleCaption,
                                   const QString& jobName, std::optional<int> dataKind,
                                   QWidget* parent)
    : QWidget(parent), dataKind_(dataKind) {
  setObjectName(objectName);
  setAttribute(Qt::WA_DontShowOnScreen, true);

  report_.Units = qruPixels;
  report_.Font = TQRFont(QStringLiteral("ＭＳ ゴシック"), 9);
  report_.Font.SetHeight(-12);
  report_.Page.TopMargin = report_.Page.BottomMargin = kMarginMm;
  report_.Page.LeftMargin = report_.Page.RightMargin = kMarginMm;
  report_.Page.Columns = 1;
  report_.SetZoom(100);
  report_.FirstPageHeader = true;
  report_.LastPageFooter = true;
  report_.PrintIfEmpty = true;
  report_.ReportTitle = jobName;

  titleBand_ = report_.AddBand(rbPageHeader);
  titleBand_->SetHeight(30);
  const double width = titleBand_->Width();
  titleLabel_ = new TQRLabel(titleBand_);
  titleLabel_->SetBounds(0, 4, width, 22);
  titleLabel_->Alignment = 2;
  titleLabel_->Transparent = true;
  titleLabel_->SetFont(TQRFont(QStringLiteral("ＭＳ ゴシック"), 16));
  titleLabel_->Caption = titleCaption;
  folderNameLabel_ = new TQRLabel(titleBand_);
  folderNameLabel_->SetBounds(0, 0, width, 12);
  folderNameLabel_->Alignment = 1;
  folderNameLabel_->Transparent = true;
  folderNameLabel_->SetFont(TQRFont(QStringLiteral("ＭＳ ゴシック"), 8));

  columnHeaderBand_ = report_.AddBand(rbColumnHeader);
  columnHeaderBand_->SetHeight(20);
  detailBand_ = report_.AddBand(rbDetail);
  detailBand_->SetHeight(60);
  pageFooterBand_ = report_.AddBand(rbPageFooter);
  pageFooterBand_->SetHeight(24);
  footerLabel_ = new TQRLabel(pageFooterBand_);
  footerLabel_->SetBounds(0, 4, width, 16);
  footerLabel_->Alignment = 2;
  footerLabel_->Transparent = true;
  footerLabel_->SetFont(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9));

  wLabel_ = new QLabel(this);
  wLabel_->setObjectName(QStringLiteral("WLabel"));
  wLabel_->hide();

  report_.BeforePrint = [this] { BeforePrint(); };
  report_.NeedData = [this](bool& more) { NeedData(more); };
  report_.StartPage = [this] { StartPage(); };
  report_.EndPage = [this] { EndPage(); };
  report_.AfterPrint = [this] { AfterPrint(); };

  kv::RegisterApplicationWindow(this);
}

kv::ListReportForm::~ListReportForm() { kv::ListPrintEngine().ReleaseReport(&report_); }

void kv::ListReportForm::BeforePrint() {
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetTitleLabel(titleLabel_);
  engine.SetFooterLabel(footerLabel_);
  engine.SetFolderNameLabel(folderNameLabel_);
  engine.SetColumnHeaderBand(columnHeaderBand_);
  engine.SetDetailBand(detailBand_);
  engine.SetPageFooterBand(pageFooterBand_);
  if (dataKind_) engine.SetDataKind(*dataKind_);
  engine.SetLeadRow(LeadRow());
  engine.PrepareReport(&report_, wLabel_);
  currentRow_ = engine.FirstRow();
  engine.FitColumns();
  engine.BuildColumns();
}

void kv::ListReportForm::NeedData(bool& moreData) {
  ListPrintLayout& engine = kv::ListPrintEngine();
  if (currentRow_ > engine.LastRow()) {
    moreData = false;
    return;
  }
  engine.PrintRow(currentRow_);
  ++currentRow_;
  moreData = true;
}

void kv::ListReportForm::StartPage() {
  ListPrintLayout& engine = kv::ListPrintEngine();
  const int page = report_.PageNumber();
  footerLabel_->Caption = engine.PrintPageNumbers()
                              ? QStringLiteral("(%1/%2)").arg(QString::number(page), QString::number(engine.PageCount()))
                              : QString();
  if (page != 1) engine.SetRowsOnPage(0);
  engine.StartPage();
}

void kv::ListReportForm::EndPage() {
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetRowsOnPage(0);
  engine.EndPage();
}

void kv::ListReportForm::AfterPrint() { kv::ListPrintEngine().FreeColumns(); }

kv::ListPrintPreviewer kv::SetListPrintPreviewer(ListPrintPreviewer previewer) {
  ListPrintPreviewer previous = std::move(Previewer());
  Previewer() = std::move(previewer);
  return previous;
}

void kv::RunListPrint(QWidget* dialog, ListReportForm& form, bool pdf, const std::function<bool()>& fill) {
  clsControlEnabled disabled(dialog, false);
  ListPrintLayout& engine = kv::ListPrintEngine();
  TQuickRep& report = form.StockQuickRep();
  // The runs of this print measure the rows once.
  engine.KeepColumnMeasures(true);
  const auto forget = qScopeGuard([&engine] { engine.KeepColumnMeasures(false); });
  engine.SetPdfOutput(pdf);
  if (!fill()) return;
  if (!pdf) {
    // The first run only counts the pages; the second keeps them, the page
    // total in every footer, as drawing records for the preview, which
    // draws a page when it is shown (the previewer may draw the pages of
    // this run). A paper run records nothing for a PDF file: that record
    // would never be written. False when the paper is refused or the user
    // does not want the columns as they fit it.
    const auto keepPages = [&](bool ask) {
      const int pages = engine.CountPages(report);
      if (RefuseTableOfNoColumn(dialog)) return false;
      if (ask && !ConfirmColumnsOnPaper(dialog)) return false;
      engine.SetPageCount(pages);
      const NoPdfRecord noRecord(engine.PdfCollector());
      report.Prepare();
      return true;
    };
    if (!keepPages(true)) return;
    // The preview may turn the paper or choose another: the list is laid
    // out on it afresh, counted again for its footers. A paper on which no
    // column fits is refused (told), one whose columns the user does not
    // want as they fit is given up, and the list stays on the one before.
    report.LayOutOnPaper = [&](int paper, TPrinterOrientation orientation) {
      const int paperWas = engine.PaperSize();
      const int orientationWas = engine.Orientation();
      engine.SetPaperSize(paper);
      engine.SetOrientation(orientation == poLandscape ? 1 : 0);
      if (!keepPages(true)) {
        engine.SetPaperSize(paperWas);
        engine.SetOrientation(orientationWas);
        keepPages(false);
      }
    };
    const auto keepPaper = qScopeGuard([&report] { report.LayOutOnPaper = nullptr; });
    if (Previewer())
      Previewer()(report);
    else
      report.PreviewPages();
    // The pages served the preview only.
    report.ReleasePages();
    engine.PdfCollector().Clear();
    return;
  }
  // PDF: the first run only counts the pages; the second writes them one
  // by one.
  const int pages = engine.CountPages(report);
  if (RefuseTableOfNoColumn(dialog)) return;
  if (!ConfirmColumnsOnPaper(dialog)) return;
  kv::FileRequest request;
  request.parent = dialog;
  request.filter = QString::fromUtf8(kv::kPdfFileFilter).section(QLatin1Char('|'), 0, 0);
  request.defaultSuffix = QStringLiteral("pdf");
  const QString path = kv::ChooseSaveFile(request);
  if (path.isEmpty()) return;
  engine.SetPdfOutput(true);
  engine.SetPageCount(pages);
  PdfWriteReport written;
  const bool saved = engine.WritePdf(report, path, &written);
  kv::ShowPdfWriteResult(dialog, path, saved, written);
}
