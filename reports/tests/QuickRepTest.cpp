/*
 * Builds small reports in memory and checks that their pages agree when printed, previewed, drawn
 * as images or written as a PDF. In the list report the events of a TQuickRep run fill the bands
 * and feed a QRepPdfCollector at the same time, so a single run yields both the pages and the PDF
 * record. The other tests drive TQuickRep directly for columns, zoom, oversized bands, kept pages
 * and paper sizes. Band positions are in units of 96 per inch at zoom 100 unless a test switches
 * to millimetres; margins are in millimetres and PDF sizes in points. The pdftest helpers read
 * text, page sizes and dark pixels back from the results.
 */
#include <gtest/gtest.h>

#include "PdfTools.h"
#include "PrintText.h"
#include "QtTestPrinters.h"
#include "QuickRep.h"
#include "PreviewSheets.h"
#include "PreviewWindow.h"
#include "Yxqreppdf.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

constexpr double kPxPerMm = 96.0 / 25.4;

// A list print as the list forms build it: page header with a title, a
// column header with two framed captions, detail rows of two framed cells,
// a footer with "(page/total)"; PDF record fed from the events and a new
// page asked for whenever the next row would not fit.
struct ListReport {
  TQuickRep rep;
  TQRBand* header;
  TQRBand* columns;
  TQRBand* detail;
  TQRBand* footer;
  TQRLabel* footerLabel;
  TQRMemo* cells[2];
  QRepPdfCollector col;
  int rows = 100;
  // Zero-based index of the next row to deliver. It runs on across pages, while rowsOnPage starts
  // again on each page.
  int row = 0;
  // Rows already recorded on the current page. Record passes it to the collector with each
  // control, so it must be 0 while the header, column and footer bands are recorded.
  int rowsOnPage = 0;
  // Total shown in the footer. It stays 0 until PrepareTwice has counted the pages, so a single
  // Prepare gives footers such as "(1/0)".
  int pageCount = 0;
  // When false, NeedData never asks for a new page and the breaks are left to TQuickRep alone.
  bool askPageFull = true;

  explicit ListReport(double headerHeight = 30, double detailHeight = 20) {
    // 12.7 mm is half an inch, or 48 units. On A4, 794 units wide, that leaves 794 - 96 = 698 for
    // the bands, the width given to the title and footer labels below.
    rep.Page.TopMargin = rep.Page.BottomMargin = rep.Page.LeftMargin = rep.Page.RightMargin = 12.7;
    rep.Font = TQRFont(QStringLiteral("ＭＳ ゴシック"), 9);
    rep.ReportTitle = QStringLiteral("在庫一覧表");
    header = rep.AddBand(rbPageHeader);
    header->SetHeight(headerHeight);
    auto* title = new TQRLabel(header);
    title->SetBounds(0, 0, 698, headerHeight);
    title->Alignment = 2;
    title->Caption = QStringLiteral("在庫一覧表");
    columns = rep.AddBand(rbColumnHeader);
    columns->SetHeight(20);
    detail = rep.AddBand(rbDetail);
    detail->SetHeight(detailHeight);
    const char* captions[] = {"品番", "商品名"};
    for (int i = 0; i < 2; ++i) {
      // The two frames meet at x = 200, where the right edge of the first and the left edge of the
      // second fall on the same place. A list therefore shows three vertical lines, not four.
      Frame(columns, i * 200, 200, 20);
      auto* caption = new TQRLabel(columns);
      caption->SetBounds(i * 200 + 1, 4, 198, 12);
      caption->Alignment = 2;
      caption->Caption = QString::fromUtf8(captions[i]);
      Frame(detail, i * 200, 200, detailHeight);
      cells[i] = new TQRMemo(detail);
      cells[i]->SetBounds(i * 200 + 4, 2, 192, detailHeight - 4);
    }
    footer = rep.AddBand(rbPageFooter);
    footer->SetHeight(24);
    footerLabel = new TQRLabel(footer);
    footerLabel->SetBounds(0, 0, 698, 24);
    footerLabel->Alignment = 2;

    // The event handlers capture this, so a ListReport must stay where it was built; a copy's
    // handlers would still work on the first object.
    rep.BeforePrint = [this] {
      // Each run starts with an empty record and zeroed counters. That is what lets Prepare be
      // called repeatedly without rows or pages piling up from the run before.
      col.Clear();
      col.SetPaper(static_cast<std::uint8_t>(rep.Page.PaperSize), rep.Page.Orientation, 0, 0);
      col.SetReportSize(rep.Width(), rep.Height());
      col.SetZoom(rep.Zoom());
      row = 0;
      rowsOnPage = 0;
    };
    rep.StartPage = [this] {
      footerLabel->Caption = QString("(%1/%2)").arg(rep.PageNumber()).arg(pageCount);
      if (rep.PageNumber() != 1) rowsOnPage = 0;
      // PageNumber counts from 1 and the collector's pages from 0, hence the - 1 wherever a band
      // is recorded.
      Record(header, rep.PageNumber() - 1);
      Record(columns, rep.PageNumber() - 1);
    };
    rep.NeedData = [this](bool& more) {
      // Returning without touching more ends the run. With rows = 0 this happens on the first
      // call.
      if (row >= rows) return;
      cells[0]->Lines = {QString("A%1").arg(row + 1, 3, 10, QLatin1Char('0'))};
      cells[1]->Lines = {QString("行%1").arg(row + 1)};
      // The row is recorded before rowsOnPage goes up, so the first row of a page is recorded with
      // 0. The cells keep the same bounds for each row; only this count tells the collector one
      // row from another on the page.
      Record(detail, rep.PageNumber() - 1);
      ++rowsOnPage;
      // rowsOnPage now includes the row just recorded, so the question is whether yet another
      // would fit. The current row has already gone into the record for the old page, so the break
      // must take effect only after its band is placed; otherwise paper and PDF would disagree.
      if (askPageFull && QRepPdfCollector::IsPageFull(rep, *detail, rowsOnPage, footer)) rep.NewColumn();
      ++row;
      more = true;
    };
    rep.EndPage = [this] {
      // The reset has to come before the footer is recorded, or the footer would be stored with
      // the count of the page's rows.
      rowsOnPage = 0;
      Record(footer, rep.PageNumber() - 1);
    };
  }
  static void Frame(TQRBand* band, double x, double w, double h) {
    auto* f = new TQRShape(band);
    f->SetBounds(x, 0, w, h);
    // A clear brush leaves just the outline, so the frame does not cover what lies inside it.
    f->BrushStyle = bsClear;
  }
  void Record(TQRBand* band, int page) {
    for (TQRPrintable* c : band->Controls()) col.AddPrintable(page, c, band, rowsOnPage, 0, 0);
  }
  // Two runs as the list dialogs do: the first counts the pages.
  void PrepareTwice() {
    rep.Prepare();
    // The first run's footers carry the wrong total, but BeforePrint clears the collector at the
    // start of the second, so only footers with the right total remain in the record.
    pageCount = rep.PageCount();
    rep.Prepare();
  }
  QString PrintPdf(const QTemporaryDir& dir, const QString& name) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(name);
    printer.setOutputFileName(path);
    rep.PrintTo(printer);
    return path;
  }
};

int PreviewPageCount(TQuickRep& rep) {
  int pages = -1;
  // Preview runs a modal window and returns when it is closed, so the check has to be queued
  // beforehand; the timer fires inside the window's own event loop. The lambda writes to the local
  // pages, which is still alive because Preview has not returned by then. The result stays -1 if
  // the active modal widget is not a PreviewWindow.
  QTimer::singleShot(0, [&pages] {
    auto* dialog = qobject_cast<kv::PreviewWindow*>(QApplication::activeModalWidget());
    if (!dialog) return;
    pages = dialog->Sheets()->PageCount();
    dialog->close();
  });
  rep.Preview();
  return pages;
}

TEST(ReportLayer, ListPagesAgreeOnPaperPreviewAndPdf) {
  ListReport r;
  r.PrepareTwice();
  const int pages = r.rep.PageCount();
  // Rows start at 48 + 30 + 20 = 98 and the footer's top is 1123 - 48 - 24 = 1051, so 47 rows of
  // 20 fit on a page. The default 100 rows make pages of 47, 47 and 6.
  ASSERT_GT(pages, 2);
  EXPECT_EQ(r.detail->Left(), 48);
  EXPECT_EQ(r.detail->Width(), 698);
  EXPECT_EQ(PreviewPageCount(r.rep), pages);

  QTemporaryDir dir;
  const QString printed = r.PrintPdf(dir, "printed.pdf");
  EXPECT_EQ(pdftest::PageCount(printed), pages);
  EXPECT_TRUE(pdftest::Text(printed, 2).contains(QString("(2/%1)").arg(pages)));
  EXPECT_EQ(pdftest::PageSize(printed), QSizeF(595, 842));  // the print engine's whole points

  const QString written = dir.filePath("written.pdf");
  ASSERT_TRUE(WriteReportPdf(r.col, written));
  EXPECT_EQ(pdftest::PageCount(written), pages);
  EXPECT_TRUE(pdftest::Text(written, 2).contains(QString("(2/%1)").arg(pages)));

  // The same frames on both files, within 2 px at 100 dpi.
  const QImage paper = pdftest::Render(printed, 1, 100);
  const QImage pdf = pdftest::Render(written, 1, 100);
  // Reduces neighbouring pixel positions to the first of each run, so a line several pixels thick
  // counts once: 10, 11, 12, 40, 41 becomes 10, 40.
  auto lines = [](const std::vector<int>& v) {
    std::vector<int> starts;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i == 0 || v[i] != v[i - 1] + 1) starts.push_back(v[i]);
    }
    return starts;
  };
  const auto paperRows = lines(pdftest::DarkRows(paper, 200));
  const auto pdfRows = lines(pdftest::DarkRows(pdf, 200));
  const auto paperCols = lines(pdftest::DarkColumns(paper, 600));
  const auto pdfCols = lines(pdftest::DarkColumns(pdf, 600));
  ASSERT_GT(paperRows.size(), 20u);
  ASSERT_EQ(paperRows.size(), pdfRows.size());
  for (size_t i = 0; i < paperRows.size(); ++i) EXPECT_NEAR(paperRows[i], pdfRows[i], 2) << "row line " << i;
  ASSERT_EQ(paperCols.size(), 3u);
  ASSERT_EQ(paperCols.size(), pdfCols.size());
  for (size_t i = 0; i < paperCols.size(); ++i) EXPECT_NEAR(paperCols[i], pdfCols[i], 2) << "column line " << i;
  // First frame at the left margin: x = 48 at 96 dpi.
  const QImage screen = r.rep.PageImage(0, 96);
  EXPECT_EQ(lines(pdftest::DarkColumns(screen, 600)).front(), 48);
}

// The rows' frames of a list printed on paper and written as a PDF: each
// rule between two rows is one line of one weight in both files, not the
// frames of the two rows side by side.
TEST(ReportLayer, RulesWeighTheSameOnPaperAndInThePdf) {
  ListReport r;
  r.rows = 10;
  r.PrepareTwice();
  QTemporaryDir dir;
  const QString printed = r.PrintPdf(dir, "printed.pdf");
  const QString written = dir.filePath("written.pdf");
  ASSERT_TRUE(WriteReportPdf(r.col, written));
  constexpr int kDpi = 300;
  // Down the first column, clear of its caption: the dark runs and how
  // thick each is.
  const auto runs = [](const QImage& page) {
    std::vector<int> thickness;
    // The first column spans 48 to 248 units; 170 units into it gives x = 218 / 96 * 300, pixel
    // 681.
    const int x = static_cast<int>((48 + 170) / 96.0 * kDpi);
    int run = 0;
    for (int y = 0; y < page.height(); ++y) {
      if (qGray(page.pixel(x, y)) < 128) {
        ++run;
      } else if (run > 0) {
        // A run is stored at the first light pixel after it, so this counts on the blank bottom
        // margin to close the last one.
        thickness.push_back(run);
        run = 0;
      }
    }
    return thickness;
  };
  const std::vector<int> paper = runs(pdftest::Render(printed, 1, kDpi));
  const std::vector<int> pdf = runs(pdftest::Render(written, 1, kDpi));
  // The caption row's top, the rule between it and each of the ten rows,
  // the last row's bottom.
  ASSERT_EQ(pdf.size(), 12u);
  ASSERT_EQ(paper.size(), pdf.size());
  // Points are 72 to the inch, so this is the rule's width in pixels at the rendering resolution.
  const double rule = kv::kRuleWidthPoints / 72.0 * kDpi;
  for (std::size_t i = 0; i < pdf.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(pdf[i], rule, 1.5);
    EXPECT_NEAR(paper[i], pdf[i], 1);
  }
}

TEST(ReportLayer, RowReachingTheFooterGoesToTheNextPage) {
  // Header 35: rows start at 48 + 35 + 20 = 103; the footer's top is 1051.
  struct Case {
    double rowHeight;
    // From 103 to 1051 there are 948 units for rows. Twelve rows of 79 take exactly 948 and touch
    // the footer, which IsPageFull counts as full, so only 11 stay. Twelve of 78 take 936 and fit,
    // twelve of 80 take 960 and do not, and 18 of 50 take 900 where a 19th would need 950.
    int rowsOnPage1;
  } cases[] = {{79, 11}, {78, 12}, {80, 11}, {50, 18}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row height " << c.rowHeight);
    ListReport r(35, c.rowHeight);
    r.rows = 30;
    r.PrepareTwice();
    const QString printed = r.PrintPdf(dir, "boundary.pdf");
    const QString written = dir.filePath("boundary-pdf.pdf");
    ASSERT_TRUE(WriteReportPdf(r.col, written));
    for (const QString& file : {printed, written}) {
      const QString page1 = pdftest::Text(file, 1);
      const QString page2 = pdftest::Text(file, 2);
      // The row number must be followed by a line end or a space, so that a longer number starting
      // with the same digits cannot match. The two checks below can do without, as the numbers
      // sought have two digits and the rows stop at 30.
      EXPECT_TRUE(page1.contains(QString("行%1\n").arg(c.rowsOnPage1)) || page1.contains(QString("行%1 ").arg(c.rowsOnPage1)))
          << file.toStdString();
      EXPECT_FALSE(page1.contains(QString("行%1").arg(c.rowsOnPage1 + 1))) << file.toStdString();
      EXPECT_TRUE(page2.contains(QString("行%1").arg(c.rowsOnPage1 + 1))) << file.toStdString();
    }
  }
}

TEST(ReportLayer, OwnBreaksFitABandThatEndsAtTheLimit) {
  // 12 rows of 79 end exactly at the footer's top.
  for (const auto& [rows, pages] : {std::pair{12, 1}, std::pair{13, 2}}) {
    ListReport r(35, 79);
    // With the form's own question switched off, TQuickRep's rule decides: a band ending exactly
    // at the limit, 103 + 12 * 79 = 1051, still fits. IsPageFull is stricter and would turn the
    // page after 11 such rows.
    r.askPageFull = false;
    r.rows = rows;
    r.rep.Prepare();
    EXPECT_EQ(r.rep.PageCount(), pages) << rows << " rows";
  }
}

TEST(ReportLayer, LastPageFooterAndEmptyReports) {
  QTemporaryDir dir;
  for (bool lastFooter : {true, false}) {
    ListReport r;
    // 47 rows fill the first page and 13 go to the second, so the last page is partly empty and
    // its footer depends on LastPageFooter alone.
    r.rows = 60;
    r.rep.LastPageFooter = lastFooter;
    r.PrepareTwice();
    ASSERT_EQ(r.rep.PageCount(), 2);
    const QString printed = r.PrintPdf(dir, "footer.pdf");
    EXPECT_TRUE(pdftest::Text(printed, 1).contains("(1/2)"));
    EXPECT_EQ(pdftest::Text(printed, 2).contains("(2/2)"), lastFooter);
  }
  // A report without rows still makes one page, with its title and a footer that reads "(1/1)".
  ListReport empty;
  empty.rows = 0;
  empty.PrepareTwice();
  EXPECT_EQ(empty.rep.PageCount(), 1);
  const QString printed = empty.PrintPdf(dir, "empty.pdf");
  EXPECT_EQ(pdftest::PageCount(printed), 1);
  const QString text = pdftest::Text(printed);
  EXPECT_TRUE(text.contains("在庫一覧表"));
  EXPECT_TRUE(text.contains("(1/1)"));
}

// Label sheet as the item tags lay it out: millimetre units, r rows and c
// columns of C x D mm tags, the margins computed so the sheet is full.
TEST(ReportLayer, ColumnsFillTopToBottomThenTheNextColumn) {
  TQuickRep rep;
  rep.Units = qruMM;
  const int r = 3, c = 2;
  const double A = 22.5, B = 19.0, C = 84.0, D = 84.0, E = 4.0;
  rep.Page.Columns = c;
  rep.Page.ColumnSpace = E;
  rep.Page.LeftMargin = B;
  rep.Page.TopMargin = A;
  // The right margin comes to 210 - 19 - 4 - 168 = 19 and the bottom one to 297 - 22.5 - 252 =
  // 22.5. No space is left over, so the third tag of a column ends exactly on the bottom margin
  // and must still be accepted there.
  rep.Page.RightMargin = 210 - B - (c - 1) * E - c * C;
  rep.Page.BottomMargin = 297 - A - r * D;
  TQRBand* band = rep.AddBand(rbDetail);
  band->SetHeight(D);
  auto* tag = new TQRLabel(band);
  tag->SetBounds(1, 1, 40, 8);
  int t = 0;
  rep.NeedData = [&](bool& more) {
    // Six tags fill a sheet of 3 rows and 2 columns. Of the eight delivered, A to C go down the
    // first column, D to F down the second, and G and H start the next page.
    if (t >= 8) return;
    tag->Caption = QString("TAG") + QChar('A' + t++);
    more = true;
  };
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("tags.pdf"));
  rep.PrintTo(printer);
  EXPECT_EQ(rep.PageCount(), 2);
  const auto words = pdftest::Words(dir.filePath("tags.pdf"));
  auto at = [&](const QString& text) {
    for (const auto& w : words) {
      if (w.text == text) return std::pair{w.page, w.box.topLeft()};
    }
    // Pages count from 1, so page 0 marks a word that was not found and fails the page checks
    // below.
    return std::pair{0, QPointF()};
  };
  const double pt = 72 / 25.4;
  EXPECT_EQ(at("TAGA").first, 1);
  EXPECT_NEAR(at("TAGC").second.y() - at("TAGA").second.y(), 2 * D * pt, 1.0);
  EXPECT_EQ(at("TAGD").first, 1);
  EXPECT_NEAR(at("TAGD").second.y(), at("TAGA").second.y(), 0.5);
  EXPECT_NEAR(at("TAGD").second.x() - at("TAGA").second.x(), (C + E) * pt, 1.0);
  EXPECT_EQ(at("TAGF").first, 1);
  EXPECT_EQ(at("TAGG").first, 2);
  EXPECT_NEAR(at("TAGG").second.x(), at("TAGA").second.x(), 0.5);
  EXPECT_NEAR(at("TAGG").second.y(), at("TAGA").second.y(), 0.5);
}

TEST(ReportLayer, OversizedBandsArePlacedAloneAndTheRunEnds) {
  TQuickRep rep;
  rep.Page.TopMargin = rep.Page.BottomMargin = 10;
  TQRBand* band = rep.AddBand(rbDetail);
  // 1200 units is more than the whole height of an A4 page, 1123, so no page can ever hold the
  // band. Each of the three records must still be placed on a page of its own; a rule that kept
  // looking for a page with enough room would never finish.
  band->SetHeight(1200);
  int n = 0;
  rep.NeedData = [&](bool& more) { more = n++ < 3; };
  rep.Prepare();
  EXPECT_EQ(rep.PageCount(), 3);
}

TEST(ReportLayer, ZoomKeepsThePhysicalPlace) {
  auto build = [](TQuickRep& rep, int zoom) {
    rep.SetZoom(zoom);
    rep.Page.TopMargin = rep.Page.LeftMargin = 10;
    TQRBand* band = rep.AddBand(rbTitle);
    // Control bounds are given in zoomed units and so are scaled here, while margins in
    // millimetres and the font size stay as they are. At zoom 60 the box's left of 100 becomes 60,
    // which must land on the same spot of the paper.
    const double k = zoom / 100.0;
    band->SetHeight(630);
    auto* box = new TQRShape(band);
    box->SetBounds(100 * k, 150 * k, 300 * k, 200 * k);
    box->BrushStyle = bsClear;
    auto* text = new TQRLabel(band);
    text->SetBounds(120 * k, 170 * k, 200 * k, 30 * k);
    text->Caption = QStringLiteral("請求書");
    text->EditFont().SetSize(20);
  };
  TQuickRep at100, at60;
  build(at100, 100);
  build(at60, 60);
  // 794 * 0.6 = 476.4 and 1123 * 0.6 = 673.8, rounded to whole units.
  EXPECT_EQ(at60.Width(), 476);
  EXPECT_EQ(at60.Height(), 674);
  at100.Prepare();
  at60.Prepare();
  const QImage a = at100.PageImage(0, 100);
  const QImage b = at60.PageImage(0, 100);
  const QRect inkA = pdftest::InkBox(a), inkB = pdftest::InkBox(b);
  EXPECT_LE(std::abs(inkA.left() - inkB.left()), 1);
  EXPECT_LE(std::abs(inkA.top() - inkB.top()), 1);
  EXPECT_LE(std::abs(inkA.right() - inkB.right()), 1);
  EXPECT_LE(std::abs(inkA.bottom() - inkB.bottom()), 1);
  // Cutting 3 pixels off each side removes the box's outline, so the ink left is the text alone.
  // Both images are cut with inkA, which keeps the two results in the same coordinates.
  const QRect textA = pdftest::InkBox(a.copy(inkA.adjusted(3, 3, -3, -3)));
  const QRect textB = pdftest::InkBox(b.copy(inkA.adjusted(3, 3, -3, -3)));
  EXPECT_LE(std::abs(textA.left() - textB.left()), 2);
  EXPECT_LE(std::abs(textA.width() - textB.width()), 3);
}

TEST(ReportLayer, TallTitleBandOfADocumentPrintsOnePage) {
  // A zoom-60 A4 document band of 630 units is taller than the 628 between
  // the margins; it prints whole on one page.
  TQuickRep rep;
  rep.SetZoom(60);
  rep.Page.TopMargin = rep.Page.BottomMargin = rep.Page.LeftMargin = rep.Page.RightMargin = 10;
  TQRBand* band = rep.AddBand(rbTitle);
  band->SetHeight(630);
  // 10 mm is 37.8 units at zoom 100 and 22.7 at zoom 60, rounded to 23. The usable height is then
  // 674 - 2 * 23 = 628.
  EXPECT_EQ(band->Top(), 23);
  auto* line = new TQRLabel(band);
  line->SetBounds(0, 600, 200, 30);
  line->Caption = QStringLiteral("以上");
  int records = 0;
  rep.NeedData = [&](bool& more) { more = records++ == 0; };
  rep.Prepare();
  EXPECT_EQ(rep.PageCount(), 1);
  // The label starts at 23 + 600 = 623 zoomed units, which is 623 / 0.6 = 1038 pixels at 96 dpi.
  // Ink in the strip from 1030 down shows that the end of the band was drawn, not cut off at the
  // margin.
  EXPECT_FALSE(pdftest::InkBox(rep.PageImage(0, 96).copy(0, 1030, 794, 93)).isNull());
}

// A printable of a class of its own.
class Dot : public TQRPrintable {
 public:
  using TQRPrintable::TQRPrintable;
  int side = 6;
  // The copy is made as a Dot and takes side with it. The kept page test relies on this when it
  // casts the returned control to Dot and expects the side it had set.
  std::unique_ptr<TQRPrintable> Clone() const override { return std::make_unique<Dot>(*this); }
  void Paint(QPainter& painter, const QRectF& box, const TQRFont&, double) const override {
    painter.fillRect(QRectF(box.topLeft(), QSizeF(side, side)), Qt::black);
  }
};

// A kept page holds what its controls held where they were placed: the
// controls made again from its record have their contents, bounds, boxes
// and fonts, a control of another class comes back as itself, and the page
// draws exactly as the controls themselves draw.
TEST(ReportLayer, AKeptPageGivesBackAndDrawsWhatItsControlsHeld) {
  TQuickRep rep;
  rep.Page.LeftMargin = rep.Page.TopMargin = 10;
  TQRBand* band = rep.AddBand(rbTitle);
  band->SetHeight(400);
  auto* label = new TQRLabel(band);
  label->SetBounds(10, 10.5, 200, 40);
  label->Caption = QStringLiteral("品名\n二行目");
  label->Alignment = 2;
  label->Transparent = false;
  label->Color = 0x00E0F0FF;
  label->FontScale = 0.8;
  TQRFont bold(QStringLiteral("ＭＳ Ｐゴシック"), 12);
  bold.Bold = true;
  bold.Color = 0x00800000;
  label->SetFont(bold);
  auto* memo = new TQRMemo(band);
  memo->SetBounds(10, 60, 200, 60);
  memo->Lines = {QStringLiteral("1,234"), QString(), QStringLiteral("末行")};
  memo->Alignment = 1;
  memo->FontScale = 0.75;
  auto* empty = new TQRMemo(band);
  empty->SetBounds(220, 60, 100, 20);
  empty->Transparent = false;
  empty->Color = 0x00CCCCCC;
  auto* shape = new TQRShape(band);
  shape->SetBounds(10, 130, 150, 80);
  shape->Shape = qrsRoundRect;
  shape->PenColor = 0x000000FF;
  shape->PenWidth = 3;
  shape->BrushStyle = bsSolid;
  shape->BrushColor = 0x00FFEEDD;
  auto* image = new TQRImage(band);
  image->SetBounds(200, 130, 60, 60);
  image->Picture = QImage(20, 10, QImage::Format_RGB32);
  image->Picture.fill(Qt::red);
  auto* dot = new Dot(band);
  dot->SetBounds(300, 130, 20, 20);
  dot->side = 9;
  int records = 0;
  rep.NeedData = [&](bool& more) { more = records++ == 0; };
  rep.Prepare();
  ASSERT_EQ(rep.PageCount(), 1);

  // The items are expected in the order in which the controls were created on the band. The casts
  // by index further down depend on that order, so a control added in the middle shifts them.
  const std::vector<TQuickRep::PlacedItem> items = rep.PageItems(0);
  const std::vector<TQRPrintable*>& controls = band->Controls();
  ASSERT_EQ(items.size(), controls.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const TQRPrintable* c = controls[i];
    EXPECT_EQ(items[i].control->Kind(), c->Kind());
    EXPECT_EQ(items[i].box, QRectF(band->Left() + c->Left(), band->Top() + c->Top(), c->Width(), c->Height()));
    EXPECT_EQ(QRectF(items[i].control->DesignLeft(), items[i].control->DesignTop(), items[i].control->DesignWidth(),
                     items[i].control->DesignHeight()),
              QRectF(c->DesignLeft(), c->DesignTop(), c->DesignWidth(), c->DesignHeight()));
    EXPECT_TRUE(items[i].font == c->Font());
  }
  const auto* l = static_cast<const TQRLabel*>(items[0].control.get());
  EXPECT_EQ(l->Caption, label->Caption);
  EXPECT_EQ(l->Alignment, 2);
  EXPECT_FALSE(l->Transparent);
  EXPECT_EQ(l->Color, label->Color);
  EXPECT_DOUBLE_EQ(l->FontScale, 0.8);
  const auto* m = static_cast<const TQRMemo*>(items[1].control.get());
  EXPECT_EQ(m->Lines, memo->Lines);
  EXPECT_EQ(m->Alignment, 1);
  EXPECT_DOUBLE_EQ(m->FontScale, 0.75);
  const auto* e = static_cast<const TQRMemo*>(items[2].control.get());
  EXPECT_TRUE(e->Lines.isEmpty());
  EXPECT_FALSE(e->Transparent);
  EXPECT_EQ(e->Color, empty->Color);
  const auto* sh = static_cast<const TQRShape*>(items[3].control.get());
  EXPECT_EQ(sh->Shape, qrsRoundRect);
  EXPECT_EQ(sh->PenColor, shape->PenColor);
  EXPECT_EQ(sh->PenWidth, 3);
  EXPECT_EQ(sh->BrushStyle, bsSolid);
  EXPECT_EQ(sh->BrushColor, shape->BrushColor);
  EXPECT_EQ(static_cast<const TQRImage*>(items[4].control.get())->Picture, image->Picture);
  const auto* d = dynamic_cast<const Dot*>(items[5].control.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->side, 9);

  // At 96 dpi and zoom 100 one unit is one pixel, so the controls can be painted at their own
  // coordinates. Size and format must match too, because QImage's comparison takes both into
  // account.
  QImage expected(rep.PageImage(0, 96).size(), QImage::Format_RGB32);
  expected.fill(Qt::white);
  {
    // The painter lives in a block of its own so that painting on the image has ended before the
    // comparison.
    QPainter painter(&expected);
    for (const TQRPrintable* c : controls)
      c->Paint(painter, QRectF(band->Left() + c->Left(), band->Top() + c->Top(), c->Width(), c->Height()), c->Font(),
               rep.Zoom());
  }
  EXPECT_TRUE(rep.PageImage(0, 96) == expected);
}

TEST(ReportLayer, TwoLineCaptionPrintsBothLines) {
  TQuickRep rep;
  TQRBand* band = rep.AddBand(rbTitle);
  band->SetHeight(100);
  auto* label = new TQRLabel(band);
  label->SetBounds(100, 20, 120, 20);
  label->Caption = QStringLiteral("仕入\n単価");
  // No NeedData is set; the title band alone is enough to produce a page.
  rep.Prepare();
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("caption.pdf"));
  rep.PrintTo(printer);
  const QString text = pdftest::Text(dir.filePath("caption.pdf"));
  EXPECT_TRUE(text.contains("仕入")) << text.toStdString();
  EXPECT_TRUE(text.contains("単価")) << text.toStdString();
}

// Hands each page on to a PDF file, noting how many pages the collector
// held at that moment and the page's last text (its footer).
struct WatchingSink : QRepPdfCollector::PageSink {
  ReportPdfFile file;
  std::vector<std::size_t> held;
  std::vector<QString> lastTexts;
  void WritePage(const QRepPdfCollector& collector, const QRepPdfCollector::Page& page) override {
    held.push_back(collector.Pages().size());
    QString last;
    // Each match replaces the one before, so the last text recorded on the page remains. For a
    // ListReport that is the footer, since EndPage records it after the rows. A page handed over
    // before its footer was recorded would show a row's text here instead.
    for (const typQRepPDFData& item : page)
      if (item.Kind == 1 || item.Kind == 2) last = item.Text;
    lastTexts.push_back(last);
    file.WritePage(collector, page);
  }
};

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty array, and two of those compare equal, so callers
  // should first assert that both files were written.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A report run that keeps no page, its record streamed: every page is handed
// over whole (footer included) while the collector holds that page alone,
// and the file is byte for byte the one the whole kept record writes.
TEST(ReportLayer, AStreamedRecordHoldsOnePageAtATimeAndWritesTheSameFile) {
  for (const int rows : {0, 200}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    ListReport r;
    r.rows = rows;
    r.PrepareTwice();
    const int pages = r.rep.PageCount();
    // 200 rows at 47 to a page make four full pages and one of 12. The run without rows covers the
    // single page that has only header and footer.
    ASSERT_EQ(pages, rows == 0 ? 1 : 5);
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.pdf");
    ASSERT_TRUE(WriteReportPdf(r.col, kept));

    WatchingSink sink;
    {
      ScopedPdfPageStream stream(r.col, &sink);
      // pageCount still holds the total from PrepareTwice, so one more run is enough for correct
      // footers. Drop keeps no pages to paint, yet PageCount still reports how many there were.
      r.rep.Prepare(TQRPages::Drop);
      // Hands over what the collector still holds, the last page included. It has to run while the
      // stream is in scope, because the collector has no sink afterwards.
      r.col.FlushPages();
    }
    EXPECT_EQ(r.rep.PageCount(), pages);
    EXPECT_TRUE(r.col.Pages().empty());
    EXPECT_EQ(r.col.Sink(), nullptr);
    ASSERT_EQ(sink.held.size(), static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
      EXPECT_EQ(sink.held[std::size_t(i)], 1u) << "page " << i + 1;
      EXPECT_EQ(sink.lastTexts[std::size_t(i)], QString("(%1/%2)").arg(i + 1).arg(pages));
    }
    // Nothing of the run is left to paint.
    EXPECT_TRUE(pdftest::InkBox(r.rep.PageImage(0, 48)).isNull());

    const QString streamed = dir.filePath("streamed.pdf");
    ASSERT_TRUE(sink.file.Save(r.col, streamed));
    EXPECT_EQ(FileBytes(streamed), FileBytes(kept));
  }
}

TEST(ReportLayer, RunawayRunStopsWithAMessageAndNoFile) {
  ListReport r;
  r.rows = 1000;
  // 1000 rows at 47 to a page would need 22 pages, well past the limit. PrintTo runs the report
  // itself, and the error has to come before the printer creates its file.
  r.rep.SetPageLimit(5);
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("runaway.pdf"));
  try {
    r.rep.PrintTo(printer);
    FAIL() << "no error";
  } catch (const kv::ReportError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("印刷するページ数が多すぎます。"));
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("runaway.pdf")));
  EXPECT_EQ(r.rep.PageCount(), 0);
}

}  // namespace

namespace {

// The print engine writes page boxes in whole points, so printed sizes are
// checked to half a point; the PDF writer's own sizes are exact.
TEST(ReportLayer, PrintedPaperSizes) {
  struct Case {
    int paper;
    TPrinterOrientation orientation;
    // Custom width and length in millimetres, then the expected page in points: 100 mm is 100 /
    // 25.4 * 72 = 283.46. Landscape swaps the sides of the named sizes but leaves a custom size as
    // given, and a custom size of 0 by 0 falls back to A4. The B sizes are the JIS ones, B4 being
    // 257 by 364 mm.
    double cw, cl, w, h;
  } cases[] = {
      {kQRPaperA3, poPortrait, 0, 0, 841.89, 1190.55}, {kQRPaperA3, poLandscape, 0, 0, 1190.55, 841.89},
      {kQRPaperA4, poPortrait, 0, 0, 595.28, 841.89},  {kQRPaperB4, poPortrait, 0, 0, 728.50, 1031.81},
      {kQRPaperB5, poPortrait, 0, 0, 515.91, 728.50},  {kQRPaperB5, poLandscape, 0, 0, 728.50, 515.91},
      {kQRPaperCustom, poPortrait, 100, 50, 283.46, 141.73},
      {kQRPaperCustom, poLandscape, 100, 50, 283.46, 141.73},
      {kQRPaperCustom, poPortrait, 0, 0, 595.28, 841.89},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << int(c.orientation));
    TQuickRep rep;
    rep.Page.PaperSize = c.paper;
    rep.Page.Orientation = c.orientation;
    rep.Page.CustomWidth = c.cw;
    rep.Page.CustomLength = c.cl;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("paper.pdf"));
    rep.PrintTo(printer);
    const QSizeF size = pdftest::PageSize(dir.filePath("paper.pdf"));
    EXPECT_NEAR(size.width(), c.w, 0.5);
    EXPECT_NEAR(size.height(), c.h, 0.5);
  }
}

// Warnings about fonts while it lives.
class FontWarnings {
 public:
  // Qt takes a plain function as message handler, so the texts go into a static list rather than a
  // member. Two objects alive at once would share that list, and the first one destroyed would
  // empty it for both.
  FontWarnings() { previous_ = qInstallMessageHandler(&Keep); }
  ~FontWarnings() {
    qInstallMessageHandler(previous_);
    Kept().clear();
  }
  FontWarnings(const FontWarnings&) = delete;
  FontWarnings& operator=(const FontWarnings&) = delete;
  static QStringList& Kept() {
    static QStringList kept;
    return kept;
  }

 private:
  static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) {
    // Other messages are dropped, not passed on to the previous handler, for as long as the object
    // lives.
    if (text.contains(QLatin1String("QFont"))) Kept() << text;
  }
  QtMessageHandler previous_ = nullptr;
};

// The page set-up of the print dialog's printer properties draws a page
// preview in a font derived from the application's: no size below zero is
// asked for, and the application font stays 12 pixels high.
TEST(ReportLayer, ThePrintersPageSetupDrawsItsPreviewInAFontOfAPositiveSize) {
  EXPECT_EQ(QFontInfo(QApplication::font()).pixelSize(), 12);
  // Must exist before the printer and dialog are made, so that warnings from building them are
  // caught as well.
  const FontWarnings warnings;
  QPrinter printer(QPrinter::HighResolution);
  QPageSetupDialog dialog(&printer);
  dialog.resize(640, 480);
  dialog.show();
  // grab renders the dialog and its children at once, so the preview is painted without waiting
  // for the event loop.
  const QImage drawn = dialog.grab().toImage();
  EXPECT_FALSE(drawn.isNull());
  dialog.hide();
  EXPECT_EQ(FontWarnings::Kept(), QStringList{});
}

}  // namespace
