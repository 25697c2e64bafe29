#include <gtest/gtest.h>

#include "PdfTools.h"
#include "QuickRep.h"
#include "ReportPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// A report of one numbered page per record: a detail band as tall as a
// page between its margins.
struct PagedReport {
  TQuickRep rep;
  TQRLabel* label;
  int pages;
  int page = 0;

  explicit PagedReport(int count) : pages(count) {
    rep.Page.TopMargin = rep.Page.BottomMargin = rep.Page.LeftMargin = rep.Page.RightMargin = 10;
    rep.ReportTitle = QStringLiteral("ページ見本");
    TQRBand* detail = rep.AddBand(rbDetail);
    detail->SetHeight(1000);
    label = new TQRLabel(detail);
    label->SetBounds(20, 20, 400, 40);
    label->SetFont(TQRFont(QStringLiteral("ＭＳ ゴシック"), 20));
    rep.BeforePrint = [this] { page = 0; };
    rep.NeedData = [this](bool& more) {
      if (page >= pages) return;
      label->Caption = QStringLiteral("ページ %1").arg(++page);
      more = true;
    };
  }
};

QAction* ActionOf(QWidget& dialog, const char* text) {
  const QString wanted = QCoreApplication::translate("QPrintPreviewDialog", text);
  for (QAction* action : dialog.findChildren<QAction*>())
    if (action->text() == wanted) return action;
  return nullptr;
}

// The page number's edit: the one with a range of page numbers.
QLineEdit* PageNumberEdit(QWidget& dialog) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    if (edit->alignment() & Qt::AlignRight && !edit->text().endsWith(QLatin1Char('%'))) return edit;
  return nullptr;
}

class ReportPreviewTest : public ::testing::Test {
 protected:
  void Open(PagedReport& report) {
    report.rep.Prepare();
    report.rep.SetUpPrinter(printer_);
    dialog_ = std::make_unique<kv::ReportPreviewDialog>(report.rep, printer_);
    dialog_->resize(900, 700);
    dialog_->show();
    Paint();
  }
  // Lets the view paint what is in sight.
  void Paint() {
    QApplication::processEvents();
    dialog_->grab();
  }
  kv::ReportPreviewView& View() { return *dialog_->View(); }

  QPrinter printer_{QPrinter::HighResolution};
  std::unique_ptr<kv::ReportPreviewDialog> dialog_;
};

// The preview as Qt's dialog shows it (the page total, the page number,
// the navigation, zoom and the view modes), each sheet drawn from its
// record only when it comes into sight.
TEST_F(ReportPreviewTest, NavigatesZoomsAndDrawsOnlyThePagesInSight) {
  PagedReport report(60);
  Open(report);
  EXPECT_EQ(dialog_->windowTitle(),
            QCoreApplication::translate("QPrintPreviewDialog", "Print Preview") + QStringLiteral(": ページ見本"));
  ASSERT_EQ(View().PageCount(), 60);
  EXPECT_EQ(View().CurrentPage(), 1);
  bool total = false;
  for (QLabel* label : dialog_->findChildren<QLabel*>()) total = total || label->text() == QStringLiteral("/ 60");
  EXPECT_TRUE(total);
  QLineEdit* pageNumber = PageNumberEdit(*dialog_);
  ASSERT_NE(pageNumber, nullptr);
  EXPECT_EQ(pageNumber->text(), QStringLiteral("1"));
  // The whole first page fits; the sheets out of sight were never drawn.
  EXPECT_GE(View().PagesDrawn(), 1);
  EXPECT_LE(View().PagesDrawn(), 3);

  QAction* next = ActionOf(*dialog_, "Next page");
  QAction* last = ActionOf(*dialog_, "Last page");
  QAction* previous = ActionOf(*dialog_, "Previous page");
  ASSERT_TRUE(next && last && previous);
  EXPECT_FALSE(previous->isEnabled());
  next->trigger();
  EXPECT_EQ(View().CurrentPage(), 2);
  EXPECT_EQ(pageNumber->text(), QStringLiteral("2"));
  last->trigger();
  EXPECT_EQ(View().CurrentPage(), 60);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(previous->isEnabled());
  pageNumber->setText(QStringLiteral("30"));
  Q_EMIT pageNumber->editingFinished();
  EXPECT_EQ(View().CurrentPage(), 30);
  Paint();
  EXPECT_LE(View().PagesDrawn(), 12) << "only the sheets that came into sight";

  // Zoom in: ten per cent larger, no longer fitting the page.
  QAction* fitPage = ActionOf(*dialog_, "Fit page");
  ASSERT_TRUE(fitPage && fitPage->isChecked());
  const double before = View().ZoomFactor();
  QToolButton* zoomIn = nullptr;
  for (QToolButton* button : dialog_->findChildren<QToolButton*>())
    if (button->defaultAction() == ActionOf(*dialog_, "Zoom in")) zoomIn = button;
  ASSERT_NE(zoomIn, nullptr);
  zoomIn->click();
  EXPECT_NEAR(View().ZoomFactor(), before * 1.1, 1e-9);
  EXPECT_FALSE(fitPage->isChecked());
  ActionOf(*dialog_, "Fit width")->trigger();
  EXPECT_EQ(View().ZoomMode(), kv::ReportPreviewView::Zoom::FitWidth);
  EXPECT_GT(View().ZoomFactor(), before);

  // All pages: no page to go to.
  ActionOf(*dialog_, "Show overview of all pages")->trigger();
  EXPECT_EQ(View().ViewMode(), kv::ReportPreviewView::Mode::AllPages);
  EXPECT_FALSE(next->isEnabled() && next->actionGroup()->isEnabled());
  EXPECT_FALSE(pageNumber->isEnabled());
  ActionOf(*dialog_, "Show single page")->trigger();
  EXPECT_TRUE(pageNumber->isEnabled());
}

// The sheet in sight shows its page: the grabbed view holds the page's ink
// where the page image has it, on white paper over grey.
TEST_F(ReportPreviewTest, TheSheetInSightShowsItsPage) {
  PagedReport report(3);
  Open(report);
  const QImage shown = View().GraphicsView()->viewport()->grab().toImage();
  const QRect ink = pdftest::InkBox(shown, 100);
  ASSERT_FALSE(ink.isNull());
  // Grey around the sheet, white on it, the caption's ink near its top left.
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::gray));
  const QRect sheet = View().GraphicsView()->mapFromScene(QRectF(0, 0, 10, 10)).boundingRect();
  EXPECT_EQ(shown.pixelColor(sheet.center()), QColor(Qt::white));
  EXPECT_LT(ink.top() - sheet.top(), shown.height() / 8);
}

// The print button prints every page onto the printer as it is then set up
// (the print dialog accepted) and closes the preview accepted.
TEST_F(ReportPreviewTest, PrintPaintsEveryPageOntoThePrinterAndCloses) {
  PagedReport report(5);
  Open(report);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("preview.pdf"));
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(path);
  QTimer::singleShot(0, [] {
    if (auto* asked = qobject_cast<QDialog*>(QApplication::activeModalWidget())) asked->accept();
  });
  dialog_->Print();
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  ASSERT_EQ(pdftest::PageCount(path), 5);
  EXPECT_TRUE(pdftest::Text(path, 4).contains(QStringLiteral("ページ 4")));
}

}  // namespace
