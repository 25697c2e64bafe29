#include <gtest/gtest.h>

#include "AppExceptionHook.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "PdfTools.h"
#include "PreviewSheets.h"
#include "PreviewWindow.h"
#include "QtTestPrinters.h"
#include "QuickRep.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <memory>
#include <set>

namespace {

// Record r of the report (1-based) draws a black square in cell r - 1 of
// an 8 x 8 grid on its band and its caption "ページ r"; a band filling the
// page between its margins gives one record a page.
constexpr double kGridLeft = 60, kGridTop = 100, kCell = 60, kSquare = 40;

struct MarkedReport {
  TQuickRep rep;
  TQRBand* detail;
  TQRLabel* caption;
  TQRShape* square;
  int records;
  double bandHeight;  // 0: the page between its margins
  int record = 0;
  int runs = 0;

  explicit MarkedReport(int count, double height = 0) : records(count), bandHeight(height) {
    rep.Page.TopMargin = rep.Page.BottomMargin = rep.Page.LeftMargin = rep.Page.RightMargin = 10;
    rep.ReportTitle = QStringLiteral("ページ見本");
    detail = rep.AddBand(rbDetail);
    caption = new TQRLabel(detail);
    caption->SetBounds(20, 20, 400, 40);
    caption->SetFont(TQRFont(QStringLiteral("ＭＳ ゴシック"), 20));
    square = new TQRShape(detail);
    square->BrushStyle = bsSolid;
    square->BrushColor = kQRBlack;
    rep.BeforePrint = [this] {
      record = 0;
      ++runs;
      detail->SetHeight(bandHeight > 0 ? bandHeight
                                       : rep.Height() - rep.TopMarginUnits() - rep.BottomMarginUnits() - 2);
    };
    rep.NeedData = [this](bool& more) {
      if (record >= records) return;
      ++record;
      caption->Caption = QStringLiteral("ページ %1").arg(record);
      const int cell = (record - 1) % 64;
      square->SetBounds(kGridLeft + (cell % 8) * kCell, kGridTop + (cell / 8) * kCell, kSquare, kSquare);
      more = true;
    };
  }
  // The preview's turn and page set-up lay it out on the paper given.
  void Relayable() {
    rep.LayOutOnPaper = [this](int paper, TPrinterOrientation orientation) {
      rep.Page.PaperSize = paper;
      rep.Page.Orientation = orientation;
      rep.Prepare();
    };
  }
};

QAction* Tool(QWidget& window, const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); }

class PreviewWindowTest : public ::testing::Test {
 protected:
  void Open(MarkedReport& report) {
    report_ = &report;
    report.rep.Prepare();
    report.rep.SetUpPrinter(printer_);
    window_ = std::make_unique<kv::PreviewWindow>(report.rep, printer_);
    window_->resize(900, 700);
    window_->show();
    QApplication::processEvents();
  }
  kv::PreviewSheets& Sheets() { return *window_->Sheets(); }
  // What the window shows of the sheets now.
  QImage Shown() { return Sheets().viewport()->grab().toImage(); }

  // The cells of the grid that are inked on the sheet of `page` as shown.
  std::set<int> MarkedCells(const QImage& shown, int page) {
    const QRect sheet = Sheets().SheetRect(page);
    const double scale = sheet.width() / static_cast<double>(report_->rep.Width());
    const double left = report_->detail->Left() + kGridLeft + kSquare / 2;
    const double top = report_->detail->Top() + kGridTop + kSquare / 2;
    std::set<int> cells;
    for (int cell = 0; cell < 64; ++cell) {
      const QPoint at(sheet.left() + static_cast<int>((left + (cell % 8) * kCell) * scale),
                      sheet.top() + static_cast<int>((top + (cell / 8) * kCell) * scale));
      if (shown.rect().contains(at) && qGray(shown.pixel(at)) < 80) cells.insert(cell);
    }
    return cells;
  }
  // The top left corner of the sheet of `page` lies in the window, and the
  // sheet shows that page's square and no other.
  void ExpectShowsPage(int page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const QImage shown = Shown();
    const QRect sheet = Sheets().SheetRect(page);
    EXPECT_TRUE(shown.rect().contains(sheet.topLeft()))
        << "sheet at " << sheet.x() << "," << sheet.y() << " " << sheet.width() << "x" << sheet.height();
    EXPECT_EQ(MarkedCells(shown, page), std::set<int>{(page - 1) % 64});
  }

  QPrinter printer_{QPrinter::HighResolution};
  MarkedReport* report_ = nullptr;
  std::unique_ptr<kv::PreviewWindow> window_;
};

// Moving through the pages: each move brings the page's own sheet into the
// window, the page box and the total tell where one is, and the moves stop
// at either end.
TEST_F(PreviewWindowTest, EveryMoveShowsThatPagesSheetAndStopsAtTheEnds) {
  MarkedReport report(60);
  Open(report);
  Tool(*window_, "fitPage")->trigger();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("印刷プレビュー - ページ見本"));
  ASSERT_EQ(Sheets().PageCount(), 60);
  auto* pageBox = window_->findChild<QSpinBox*>(QStringLiteral("pageBox"));
  auto* total = window_->findChild<QLabel*>(QStringLiteral("pageTotal"));
  ASSERT_TRUE(pageBox && total);
  EXPECT_EQ(total->text(), QStringLiteral("/ 60"));
  EXPECT_EQ(pageBox->maximum(), 60);

  struct Move {
    const char* what;
    std::function<void()> act;
    int page;
  };
  const std::vector<Move> moves = {
      {"opened", [] {}, 1},
      {"next", [&] { Tool(*window_, "nextPage")->trigger(); }, 2},
      {"next again", [&] { Tool(*window_, "nextPage")->trigger(); }, 3},
      {"last", [&] { Tool(*window_, "lastPage")->trigger(); }, 60},
      {"previous", [&] { Tool(*window_, "previousPage")->trigger(); }, 59},
      {"typed 30",
       [&] {
         pageBox->selectAll();
         QTest::keyClicks(pageBox, QStringLiteral("30"));
         QTest::keyClick(pageBox, Qt::Key_Return);
       },
       30},
      {"first", [&] { Tool(*window_, "firstPage")->trigger(); }, 1},
      {"asked below the first", [&] { Sheets().ShowPage(0); }, 1},
      {"asked past the last", [&] { Sheets().ShowPage(61); }, 60},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    move.act();
    EXPECT_EQ(Sheets().CurrentPage(), move.page);
    EXPECT_EQ(pageBox->value(), move.page);
    ExpectShowsPage(move.page);
    const bool first = move.page == 1, last = move.page == 60;
    EXPECT_EQ(Tool(*window_, "previousPage")->isEnabled(), !first);
    EXPECT_EQ(Tool(*window_, "firstPage")->isEnabled(), !first);
    EXPECT_EQ(Tool(*window_, "nextPage")->isEnabled(), !last);
    EXPECT_EQ(Tool(*window_, "lastPage")->isEnabled(), !last);
  }
  // Scrolling by hand makes the sheet that takes the window the current
  // page.
  Tool(*window_, "fitWidth")->trigger();
  Tool(*window_, "firstPage")->trigger();
  EXPECT_EQ(Sheets().CurrentPage(), 1);
  Sheets().verticalScrollBar()->setValue(Sheets().verticalScrollBar()->value() +
                                         4 * (Sheets().SheetRect(2).top() - Sheets().SheetRect(1).top()));
  EXPECT_EQ(Sheets().CurrentPage(), 5);
  EXPECT_EQ(pageBox->value(), 5);
}

// Sheets are drawn from their records as they come into sight, once while
// they stay there; the others never.
TEST_F(PreviewWindowTest, OnlyTheSheetsInSightAreDrawn) {
  MarkedReport report(200);
  Open(report);
  Shown();
  const int opened = Sheets().PagesDrawn();
  EXPECT_GE(opened, 1);
  EXPECT_LE(opened, 3);
  Shown();
  Sheets().verticalScrollBar()->setValue(Sheets().verticalScrollBar()->value() + 5);
  Shown();
  EXPECT_EQ(Sheets().PagesDrawn(), opened) << "a sheet still in sight is not drawn again";
  Tool(*window_, "lastPage")->trigger();
  Shown();
  EXPECT_LE(Sheets().PagesDrawn(), opened + 3);
  ExpectShowsPage(200);
}

// The zoom: fitting the width or the whole sheet, the usual steps in and
// out up to their limits, and a typed zoom; a typed zoom that is no number
// of 10 to 800 is refused with a message and the box shows the zoom in use.
TEST_F(PreviewWindowTest, FitsZoomsWithinItsLimitsAndRefusesABadTypedZoom) {
  MarkedReport report(5);
  Open(report);
  std::vector<QString> told;
  kv::ScopedMessagePresenter messages([&](const kv::MessageRequest& r) {
    told.push_back(r.text);
    return 0;
  });
  auto* zoomBox = window_->findChild<QComboBox*>(QStringLiteral("zoomBox"));
  ASSERT_NE(zoomBox, nullptr);
  const QSize room = Sheets().viewport()->size();
  const double paperWidth = 210 / 25.4 * 96;  // A4 at its size on paper

  // Opened fitting the width.
  EXPECT_TRUE(Tool(*window_, "fitWidth")->isChecked());
  EXPECT_NEAR(Sheets().SheetRect(1).width(), room.width() - 40, 3);
  ExpectShowsPage(1);

  Tool(*window_, "fitPage")->trigger();
  EXPECT_TRUE(Tool(*window_, "fitPage")->isChecked());
  EXPECT_FALSE(Tool(*window_, "fitWidth")->isChecked());
  EXPECT_LE(Sheets().SheetRect(1).height(), room.height() - 40);
  EXPECT_GE(Sheets().SheetRect(1).height(), room.height() - 44);
  ExpectShowsPage(1);
  EXPECT_EQ(zoomBox->currentText(), QString::number(std::lround(Sheets().Zoom() * 100)) + QLatin1Char('%'));

  // In: the next usual zoom above; no longer fitting.
  const double fitted = Sheets().Zoom();
  Tool(*window_, "zoomIn")->trigger();
  EXPECT_GT(Sheets().Zoom(), fitted);
  EXPECT_FALSE(Tool(*window_, "fitPage")->isChecked());
  EXPECT_EQ(zoomBox->currentText(), QString::number(std::lround(Sheets().Zoom() * 100)) + QLatin1Char('%'));

  struct Typed {
    const char* text;
    double zoom;  // 0: refused
  };
  const Typed typed[] = {{"150", 1.5},   {"75%", 0.75}, {"１２０％", 1.2}, {" 33.5 ", 0.335}, {"abc", 0},
                         {"5", 0},       {"900%", 0},   {"1,00", 0},      {"", 0},           {"-50", 0}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    const double before = Sheets().Zoom();
    told.clear();
    zoomBox->lineEdit()->selectAll();
    zoomBox->lineEdit()->insert(QString::fromUtf8(t.text));  // typed
    QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
    if (t.zoom > 0) {
      EXPECT_NEAR(Sheets().Zoom(), t.zoom, 1e-9);
      EXPECT_NEAR(Sheets().SheetRect(1).width(), paperWidth * t.zoom, 1);
      EXPECT_TRUE(told.empty());
    } else {
      EXPECT_EQ(Sheets().Zoom(), before);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], QStringLiteral("倍率は10～800(%)の数値で入力して下さい。"));
    }
    EXPECT_EQ(zoomBox->currentText(), QString::number(std::lround(Sheets().Zoom() * 100)) + QLatin1Char('%'));
  }
  // A zoom picked from the list.
  zoomBox->setCurrentIndex(zoomBox->findText(QStringLiteral("200%")));
  emit zoomBox->textActivated(QStringLiteral("200%"));
  EXPECT_NEAR(Sheets().Zoom(), 2.0, 1e-9);
  ExpectShowsPage(1);

  // Out and in as far as they go.
  for (int i = 0; i < 20; ++i) Tool(*window_, "zoomOut")->trigger();
  EXPECT_NEAR(Sheets().Zoom(), kv::PreviewSheets::kMinZoom, 1e-9);
  EXPECT_FALSE(Tool(*window_, "zoomOut")->isEnabled());
  for (int i = 0; i < 20; ++i) Tool(*window_, "zoomIn")->trigger();
  EXPECT_NEAR(Sheets().Zoom(), kv::PreviewSheets::kMaxZoom, 1e-9);
  EXPECT_FALSE(Tool(*window_, "zoomIn")->isEnabled());
  Sheets().SetZoom(100);
  EXPECT_EQ(Sheets().Zoom(), kv::PreviewSheets::kMaxZoom);
  // At the largest zoom the sheet is drawn straight into the window: the
  // square of page 3 where it belongs, blank paper beside it.
  Tool(*window_, "nextPage")->trigger();
  Tool(*window_, "nextPage")->trigger();
  EXPECT_EQ(Sheets().CurrentPage(), 3);
  const double scale = Sheets().SheetRect(3).width() / static_cast<double>(report.rep.Width());
  const QPoint inSheet(static_cast<int>((report.detail->Left() + kGridLeft + 2 * kCell + kSquare / 2) * scale),
                       static_cast<int>((report.detail->Top() + kGridTop + kSquare / 2) * scale));
  // The square's middle to (200, 200) of the window.
  const QPoint sheetAt = Sheets().SheetRect(3).topLeft();
  Sheets().horizontalScrollBar()->setValue(Sheets().horizontalScrollBar()->value() + sheetAt.x() + inSheet.x() - 200);
  Sheets().verticalScrollBar()->setValue(Sheets().verticalScrollBar()->value() + sheetAt.y() + inSheet.y() - 200);
  EXPECT_EQ(Sheets().CurrentPage(), 3);
  const QImage shown = Shown();
  EXPECT_LT(qGray(shown.pixel(200, 200)), 80);
  EXPECT_EQ(shown.pixelColor(200 + static_cast<int>(kCell / 2 * scale), 200), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(200, 200 + static_cast<int>(kCell / 2 * scale)), QColor(Qt::white));
  EXPECT_LE(Sheets().PagesDrawn(), 30);
}

// The keys and the wheel as a user reaches for them: End and Home go to the
// last and the first page from the start, Ctrl+wheel zooms by the usual
// zooms while the plain wheel scrolls, and the zoom box shows the zoom in
// force after every change, a typed zoom replaced by the fit that followed.
TEST_F(PreviewWindowTest, EndHomeCtrlWheelAndTheZoomBoxFollowTheZoomInForce) {
  MarkedReport report(12);
  Open(report);
  QApplication::setActiveWindow(window_.get());
  QApplication::processEvents();
  QWidget* keys = QApplication::focusWidget();
  ASSERT_NE(keys, nullptr);
  QTest::keyClick(keys, Qt::Key_End);
  EXPECT_EQ(Sheets().CurrentPage(), 12);
  ExpectShowsPage(12);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  EXPECT_EQ(Sheets().CurrentPage(), 1);
  ExpectShowsPage(1);

  const auto wheel = [this](int notches, Qt::KeyboardModifiers modifiers) {
    const QPointF at(200, 200);
    QWheelEvent event(at, Sheets().viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Sheets().viewport(), &event);
  };
  const std::vector<int>& steps = kv::PreviewSheets::ZoomSteps();
  const double fitted = Sheets().Zoom();
  wheel(1, Qt::ControlModifier);
  const int above = *std::find_if(steps.begin(), steps.end(), [&](int step) { return step > fitted * 100 + 0.5; });
  EXPECT_NEAR(Sheets().Zoom(), above / 100.0, 1e-9);
  wheel(-2, Qt::ControlModifier);
  const auto at = std::find(steps.begin(), steps.end(), above);
  EXPECT_NEAR(Sheets().Zoom(), *(at - 2) / 100.0, 1e-9);
  const double zoomed = Sheets().Zoom();
  const int scrolled = Sheets().verticalScrollBar()->value();
  wheel(-1, Qt::NoModifier);
  EXPECT_EQ(Sheets().Zoom(), zoomed);
  EXPECT_GT(Sheets().verticalScrollBar()->value(), scrolled);

  auto* zoomBox = window_->findChild<QComboBox*>(QStringLiteral("zoomBox"));
  ASSERT_NE(zoomBox, nullptr);
  const auto percent = [](double zoom) { return QString::number(std::lround(zoom * 100)) + QLatin1Char('%'); };
  EXPECT_EQ(zoomBox->currentText(), percent(zoomed));
  zoomBox->lineEdit()->setFocus();
  zoomBox->lineEdit()->selectAll();
  QTest::keyClicks(zoomBox->lineEdit(), QStringLiteral("150"));
  QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
  EXPECT_NEAR(Sheets().Zoom(), 1.5, 1e-9);
  ASSERT_TRUE(zoomBox->lineEdit()->hasFocus());
  auto* tools = window_->findChild<QToolBar*>();
  ASSERT_NE(tools, nullptr);
  QTest::mouseClick(tools->widgetForAction(Tool(*window_, "fitPage")), Qt::LeftButton);
  EXPECT_TRUE(Tool(*window_, "fitPage")->isChecked());
  EXPECT_NE(Sheets().Zoom(), 1.5);
  EXPECT_EQ(zoomBox->currentText(), percent(Sheets().Zoom()));
  wheel(1, Qt::ControlModifier);
  EXPECT_EQ(zoomBox->currentText(), percent(Sheets().Zoom()));
}

// Facing pages lie two by two, and the moves go a pair at a time; all
// pages lie as many to a row as fit, every one of twelve in sight.
TEST_F(PreviewWindowTest, FacingAndAllPagesLayTheSheetsSideBySide) {
  MarkedReport report(12);
  Open(report);
  Tool(*window_, "fitPage")->trigger();
  Tool(*window_, "facingPages")->trigger();
  EXPECT_EQ(Sheets().RowLength(), 2);
  EXPECT_EQ(Sheets().SheetRect(2).top(), Sheets().SheetRect(1).top());
  EXPECT_GT(Sheets().SheetRect(2).left(), Sheets().SheetRect(1).right());
  ExpectShowsPage(1);
  ExpectShowsPage(2);
  Tool(*window_, "nextPage")->trigger();
  EXPECT_EQ(Sheets().CurrentPage(), 3);
  ExpectShowsPage(3);
  ExpectShowsPage(4);
  Tool(*window_, "lastPage")->trigger();
  EXPECT_FALSE(Tool(*window_, "nextPage")->isEnabled());
  ExpectShowsPage(11);
  ExpectShowsPage(12);
  Tool(*window_, "previousPage")->trigger();
  EXPECT_EQ(Sheets().CurrentPage(), 9);

  Tool(*window_, "allPages")->trigger();
  EXPECT_TRUE(Tool(*window_, "allPages")->isChecked());
  EXPECT_FALSE(Tool(*window_, "facingPages")->isChecked());
  EXPECT_GE(Sheets().RowLength(), 4);
  const int drawn = Sheets().PagesDrawn();
  for (int page = 1; page <= 12; ++page) ExpectShowsPage(page);
  EXPECT_EQ(Sheets().PagesDrawn(), drawn + 12) << "each sheet once";

  Tool(*window_, "onePage")->trigger();
  EXPECT_EQ(Sheets().RowLength(), 1);
  EXPECT_EQ(Sheets().CurrentPage(), 9);
  ExpectShowsPage(9);
  // The desk around the sheet.
  const QImage shown = Shown();
  EXPECT_EQ(shown.pixelColor(2, 2), kv::PreviewSheets::DeskColor());
}

// Turning the paper lays the report out again on it: the sheets turn, the
// printer is set so, and a run that fails leaves the report on the paper
// it had, told. A report whose owner cannot lay it out again keeps its
// paper: it offers neither turn nor page set-up.
TEST_F(PreviewWindowTest, TurningThePaperLaysTheReportOutAgain) {
  MarkedReport report(10, 300);  // three records a page upright, two across
  report.Relayable();
  Open(report);
  ASSERT_EQ(Sheets().PageCount(), 4);
  EXPECT_TRUE(Tool(*window_, "portrait")->isChecked());
  EXPECT_GT(Sheets().SheetRect(1).height(), Sheets().SheetRect(1).width());
  const int runs = report.runs;

  Tool(*window_, "landscape")->trigger();
  EXPECT_EQ(report.runs, runs + 1);
  EXPECT_EQ(report.rep.Page.Orientation, poLandscape);
  EXPECT_EQ(printer_.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(Sheets().PageCount(), 5);
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("pageTotal"))->text(), QStringLiteral("/ 5"));
  EXPECT_TRUE(Tool(*window_, "landscape")->isChecked());
  EXPECT_LT(Sheets().SheetRect(1).height(), Sheets().SheetRect(1).width());
  Tool(*window_, "lastPage")->trigger();
  // The last sheet holds the ninth and tenth records, the tenth's square
  // 300 units (five cells) under where its own band starts.
  EXPECT_EQ(MarkedCells(Shown(), 5), (std::set<int>{8, 9 + 5 * 8}));

  // Upright again, but the run fails: told, and the report as it was.
  report.rep.LayOutOnPaper = [&](int paper, TPrinterOrientation orientation) {
    report.rep.SetPageLimit(orientation == poPortrait ? 3 : kv::kReportPageLimit);
    report.rep.Page.PaperSize = paper;
    report.rep.Page.Orientation = orientation;
    report.rep.Prepare();
  };
  QStringList errors;
  kv::SetAppExceptionHandler([&](const QString& message) { errors << message; });
  EXPECT_FALSE(window_->Turn(false));
  kv::SetAppExceptionHandler({});
  EXPECT_EQ(errors, QStringList{QStringLiteral("印刷するページ数が多すぎます。")});
  EXPECT_EQ(report.rep.Page.Orientation, poLandscape);
  EXPECT_EQ(Sheets().PageCount(), 5);
  EXPECT_TRUE(Tool(*window_, "landscape")->isChecked());
  EXPECT_TRUE(window_->isVisible());

  MarkedReport fixed(2);
  kv::PreviewWindow other(fixed.rep, printer_);
  for (const char* name : {"portrait", "landscape", "pageSetup"}) EXPECT_FALSE(Tool(other, name)->isEnabled()) << name;
  EXPECT_TRUE(Tool(other, "print")->isEnabled());
  EXPECT_FALSE(other.Turn(true));
  EXPECT_EQ(fixed.rep.Page.Orientation, poPortrait);
}

// Print: the system print dialog, accepted, then every page on the
// printer (here a PDF file) on the paper the report was laid out on, and
// the preview closed accepted. Paper chosen in the print dialog lays the
// report out on it first; paper no report can be laid out on is refused,
// told, and nothing is printed.
TEST_F(PreviewWindowTest, PrintPutsEveryPageOnThePrinterAndCloses) {
  QTemporaryDir dir;
  struct Case {
    const char* what;
    QPageSize paper;
    QPageLayout::Orientation orientation;
    bool printed;
    QSizeF points;  // of the printed pages
  };
  const Case cases[] = {
      {"as laid out", QPageSize(QPageSize::A4), QPageLayout::Portrait, true, {595, 842}},
      {"A3 across chosen", QPageSize(QPageSize::A3), QPageLayout::Landscape, true, {1191, 842}},
      {"legal paper chosen", QPageSize(QPageSize::Legal), QPageLayout::Portrait, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkedReport report(5);
    report.Relayable();
    Open(report);
    std::vector<QString> told;
    kv::ScopedMessagePresenter messages([&](const kv::MessageRequest& r) {
      told.push_back(r.text);
      return 0;
    });
    const QString path = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".pdf"));
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
    printer_.setPageLayout(QPageLayout(c.paper, c.orientation, QMarginsF()));
    bool asked = false;
    kvtest::WhenModal([] { return QApplication::activeModalWidget(); },
                      [&] {
                        asked = true;
                        qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept();
                      });
    window_->Print();
    EXPECT_TRUE(asked);
    if (!c.printed) {
      EXPECT_FALSE(QFile::exists(path));
      EXPECT_TRUE(window_->isVisible());
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], QStringLiteral("この用紙には印刷できません。\nA3、A4、A5、B4、B5、レターのいずれかを選んで下さい。"));
      EXPECT_EQ(report.rep.Page.PaperSize, kQRPaperA4);
      window_.reset();
      continue;
    }
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_FALSE(window_->isVisible());
    ASSERT_EQ(pdftest::PageCount(path), 5);
    const QSizeF size = pdftest::PageSize(path);
    EXPECT_NEAR(size.width(), c.points.width(), 1);
    EXPECT_NEAR(size.height(), c.points.height(), 1);
    EXPECT_TRUE(pdftest::Text(path, 4).contains(QStringLiteral("ページ 4")));
    window_.reset();
  }
}

}  // namespace
