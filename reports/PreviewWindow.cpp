#include "PreviewWindow.h"

#include "AppExceptionHook.h"
#include "MessageRoutines.h"
#include "PreviewSheets.h"
#include "QuickRep.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// The papers a report can be laid out on, upright, in millimetres.
struct Paper {
  int code;
  QSizeF mm;
};

std::vector<Paper> KnownPapers() {
  std::vector<Paper> papers;
  for (int code : {kQRPaperA3, kQRPaperA4, kQRPaperA5, kQRPaperB4, kQRPaperB5, kQRPaperLetter}) {
    TQRPage page;
    page.PaperSize = code;
    papers.push_back({code, QSizeF(page.Width(), page.Length())});
  }
  return papers;
}

// The report's paper code of a printer's paper; none for one a report
// cannot be laid out on.
std::optional<int> PaperCodeOf(const QPageSize& size) {
  const QSizeF mm = size.size(QPageSize::Millimeter);
  const QSizeF upright(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
  for (const Paper& paper : KnownPapers())
    if (std::abs(paper.mm.width() - upright.width()) < 1.0 && std::abs(paper.mm.height() - upright.height()) < 1.0)
      return paper.code;
  return std::nullopt;
}

// A typed zoom in percent: blanks around, a number with one decimal point
// at most, "%" after it or not; full-width digits and signs as their plain
// forms.
std::optional<double> ZoomPercentOf(const QString& typed) {
  static const QRegularExpression number(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)\\s*%?$"));
  const QRegularExpressionMatch match = number.match(typed.normalized(QString::NormalizationForm_KC).trimmed());
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toDouble();
}

QString PercentText(double zoom) { return QString::number(std::lround(zoom * 100)) + QLatin1Char('%'); }

QAction* AddTool(QToolBar* bar, const QString& name, const QString& text, bool checkable = false) {
  QAction* action = bar->addAction(text);
  action->setObjectName(name);
  action->setCheckable(checkable);
  return action;
}

}  // namespace

namespace kv {

PreviewWindow::PreviewWindow(TQuickRep& report, QPrinter& printer, QWidget* parent)
    : QDialog(parent), report_(report), printer_(printer) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowTitle(report.ReportTitle.isEmpty() ? QStringLiteral("印刷プレビュー")
                                              : QStringLiteral("印刷プレビュー - ") + report.ReportTitle);
  sheets_ = new PreviewSheets(report, this);
  MakeToolBar();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools_);
  layout->addWidget(sheets_, 1);
  connect(sheets_, &PreviewSheets::Moved, this, &PreviewWindow::ShowState);
  // The keys of the pages (Home, End, PgUp, PgDn, arrows) work from the
  // start.
  sheets_->setFocusPolicy(Qt::StrongFocus);
  sheets_->setFocus();
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableSize();
    resize(room.width() * 85 / 100, room.height() * 85 / 100);
  }
  ShowState();
}

PreviewWindow::~PreviewWindow() {
  // The zoom box ends its editing when it loses the focus as the window's
  // widgets go: this window is no longer there to take the zoom.
  QObject::disconnect(zoomBox_->lineEdit(), nullptr, this, nullptr);
  QObject::disconnect(zoomBox_, nullptr, this, nullptr);
}

void PreviewWindow::MakeToolBar() {
  tools_ = new QToolBar(this);
  tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools_->setMovable(false);

  print_ = AddTool(tools_, QStringLiteral("print"), QStringLiteral("印刷"));
  connect(print_, &QAction::triggered, this, &PreviewWindow::Print);
  pageSetup_ = AddTool(tools_, QStringLiteral("pageSetup"), QStringLiteral("ページ設定"));
  connect(pageSetup_, &QAction::triggered, this, &PreviewWindow::PageSetup);
  tools_->addSeparator();

  fitWidth_ = AddTool(tools_, QStringLiteral("fitWidth"), QStringLiteral("幅に合わせる"), true);
  fitPage_ = AddTool(tools_, QStringLiteral("fitPage"), QStringLiteral("ページ全体"), true);
  connect(fitWidth_, &QAction::triggered, this, [this] { sheets_->SetFit(PreviewSheets::Fit::Width); });
  connect(fitPage_, &QAction::triggered, this, [this] { sheets_->SetFit(PreviewSheets::Fit::Page); });
  zoomBox_ = new QComboBox(tools_);
  zoomBox_->setObjectName(QStringLiteral("zoomBox"));
  zoomBox_->setEditable(true);
  zoomBox_->setInsertPolicy(QComboBox::NoInsert);
  // What is typed counts as typed, not completed to a zoom of the list.
  zoomBox_->setCompleter(nullptr);
  for (int step : PreviewSheets::ZoomSteps()) zoomBox_->addItem(QString::number(step) + QLatin1Char('%'));
  zoomBox_->setMinimumContentsLength(5);
  tools_->addWidget(zoomBox_);
  // A zoom picked from the list, or typed and ended with Enter or by
  // leaving the box.
  connect(zoomBox_, &QComboBox::textActivated, this, &PreviewWindow::ApplyZoomText);
  connect(zoomBox_->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { ApplyZoomText(zoomBox_->lineEdit()->text()); });
  zoomOut_ = AddTool(tools_, QStringLiteral("zoomOut"), QStringLiteral("縮小"));
  zoomIn_ = AddTool(tools_, QStringLiteral("zoomIn"), QStringLiteral("拡大"));
  connect(zoomOut_, &QAction::triggered, this, [this] { sheets_->ZoomOut(); });
  connect(zoomIn_, &QAction::triggered, this, [this] { sheets_->ZoomIn(); });
  tools_->addSeparator();

  firstPage_ = AddTool(tools_, QStringLiteral("firstPage"), QStringLiteral("先頭ページ"));
  previousPage_ = AddTool(tools_, QStringLiteral("previousPage"), QStringLiteral("前ページ"));
  pageBox_ = new QSpinBox(tools_);
  pageBox_->setObjectName(QStringLiteral("pageBox"));
  pageBox_->setAlignment(Qt::AlignRight);
  pageBox_->setKeyboardTracking(false);
  pageBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // Room for a page number of four digits whatever the page count: the box
  // keeps its width as the pages come and go.
  pageBox_->setRange(1, 9999);
  pageBox_->setMinimumWidth(pageBox_->sizeHint().width());
  tools_->addWidget(pageBox_);
  pageTotal_ = new QLabel(tools_);
  pageTotal_->setObjectName(QStringLiteral("pageTotal"));
  pageTotal_->setContentsMargins(4, 0, 4, 0);
  tools_->addWidget(pageTotal_);
  nextPage_ = AddTool(tools_, QStringLiteral("nextPage"), QStringLiteral("次ページ"));
  lastPage_ = AddTool(tools_, QStringLiteral("lastPage"), QStringLiteral("最終ページ"));
  connect(firstPage_, &QAction::triggered, this, [this] { sheets_->ShowPage(1); });
  connect(previousPage_, &QAction::triggered, this, [this] { sheets_->PreviousRow(); });
  connect(nextPage_, &QAction::triggered, this, [this] { sheets_->NextRow(); });
  connect(lastPage_, &QAction::triggered, this, [this] { sheets_->ShowPage(sheets_->PageCount()); });
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
    if (page != sheets_->CurrentPage()) sheets_->ShowPage(page);
  });
  tools_->addSeparator();

  auto* spreads = new QActionGroup(this);
  onePage_ = AddTool(tools_, QStringLiteral("onePage"), QStringLiteral("1ページ"), true);
  facingPages_ = AddTool(tools_, QStringLiteral("facingPages"), QStringLiteral("見開き"), true);
  allPages_ = AddTool(tools_, QStringLiteral("allPages"), QStringLiteral("全ページ"), true);
  for (QAction* action : {onePage_, facingPages_, allPages_}) spreads->addAction(action);
  connect(onePage_, &QAction::triggered, this, [this] { sheets_->SetSpread(PreviewSheets::Spread::One); });
  connect(facingPages_, &QAction::triggered, this, [this] { sheets_->SetSpread(PreviewSheets::Spread::Facing); });
  connect(allPages_, &QAction::triggered, this, [this] {
    // The overview fits the window unless a zoom is chosen afterwards.
    sheets_->SetSpread(PreviewSheets::Spread::All);
    sheets_->SetFit(PreviewSheets::Fit::Page);
  });
  tools_->addSeparator();

  auto* turns = new QActionGroup(this);
  portrait_ = AddTool(tools_, QStringLiteral("portrait"), QStringLiteral("縦向き"), true);
  landscape_ = AddTool(tools_, QStringLiteral("landscape"), QStringLiteral("横向き"), true);
  turns->addAction(portrait_);
  turns->addAction(landscape_);
  connect(portrait_, &QAction::triggered, this, [this] { Turn(false); });
  connect(landscape_, &QAction::triggered, this, [this] { Turn(true); });
  // Only a report that can be laid out on other paper is offered any.
  const bool relayable = static_cast<bool>(report_.LayOutOnPaper);
  portrait_->setEnabled(relayable);
  landscape_->setEnabled(relayable);
  pageSetup_->setEnabled(relayable);

  auto* room = new QWidget(tools_);
  room->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tools_->addWidget(room);
  QAction* close = AddTool(tools_, QStringLiteral("close"), QStringLiteral("閉じる"));
  connect(close, &QAction::triggered, this, &QDialog::reject);
}

void PreviewWindow::ShowState() {
  const int pages = sheets_->PageCount();
  const int page = sheets_->CurrentPage();
  pageBox_->blockSignals(true);
  pageBox_->setRange(1, std::max(1, pages));
  pageBox_->setValue(page);
  pageBox_->blockSignals(false);
  pageBox_->setEnabled(pages > 1);
  pageTotal_->setText(QStringLiteral("/ %1").arg(pages));
  firstPage_->setEnabled(sheets_->HasPreviousRow());
  previousPage_->setEnabled(sheets_->HasPreviousRow());
  nextPage_->setEnabled(sheets_->HasNextRow());
  lastPage_->setEnabled(sheets_->HasNextRow());
  fitWidth_->setChecked(sheets_->FitMode() == PreviewSheets::Fit::Width);
  fitPage_->setChecked(sheets_->FitMode() == PreviewSheets::Fit::Page);
  zoomOut_->setEnabled(sheets_->Zoom() * 100 > PreviewSheets::ZoomSteps().front() + 0.5);
  zoomIn_->setEnabled(sheets_->Zoom() * 100 < PreviewSheets::ZoomSteps().back() - 0.5);
  switch (sheets_->SpreadMode()) {
    case PreviewSheets::Spread::One: onePage_->setChecked(true); break;
    case PreviewSheets::Spread::Facing: facingPages_->setChecked(true); break;
    case PreviewSheets::Spread::All: allPages_->setChecked(true); break;
  }
  (report_.Page.Orientation == poLandscape ? landscape_ : portrait_)->setChecked(true);
  ShowZoom();
}

void PreviewWindow::ShowZoom() {
  // The box shows the zoom in force: at once when the zoom changes (a fit,
  // a step, Ctrl+wheel, a resize while fitted), whether or not the box has
  // the focus; a text being typed stays while the zoom stays.
  const double zoom = sheets_->Zoom();
  if (zoom != shownZoom_ || !zoomBox_->lineEdit()->hasFocus() || zoomBox_->lineEdit()->text().isEmpty())
    zoomBox_->setEditText(PercentText(zoom));
  shownZoom_ = zoom;
}

void PreviewWindow::ApplyZoomText(const QString& text) {
  const QString shown = PercentText(sheets_->Zoom());
  if (text == shown) return;
  const std::optional<double> percent = ZoomPercentOf(text);
  if (!percent || *percent < PreviewSheets::kMinZoom * 100 || *percent > PreviewSheets::kMaxZoom * 100) {
    // The box shows the zoom in use again before the message takes the
    // focus (leaving the box ends its editing once more).
    zoomBox_->setEditText(shown);
    ShowErrorMessage(this, "倍率は10～800(%%)の数値で入力して下さい。");
    return;
  }
  sheets_->SetZoom(*percent / 100.0);
  zoomBox_->setEditText(PercentText(sheets_->Zoom()));
}

bool PreviewWindow::LayOutOn(int paper, bool landscape) {
  const int paperWas = report_.Page.PaperSize;
  const bool landscapeWas = report_.Page.Orientation == poLandscape;
  setCursor(Qt::WaitCursor);
  bool laidOut = true;
  try {
    report_.LayOutOnPaper(paper, landscape ? poLandscape : poPortrait);
  } catch (...) {
    laidOut = false;
    kv::HandleAppException();
    // The paper it was laid out on before.
    try {
      report_.LayOutOnPaper(paperWas, landscapeWas ? poLandscape : poPortrait);
    } catch (...) {
      kv::HandleAppException();
      unsetCursor();
      reject();
      return false;
    }
  }
  unsetCursor();
  report_.SetUpPrinter(printer_);
  sheets_->PagesChanged();
  ShowState();
  return laidOut;
}

bool PreviewWindow::Turn(bool landscape) {
  if (!report_.LayOutOnPaper) {
    ShowState();
    return false;
  }
  if (landscape == (report_.Page.Orientation == poLandscape)) return true;
  return LayOutOn(report_.Page.PaperSize, landscape);
}

// The paper the printer was given in a dialog, for the report: laid out
// again on it when it differs from the report's, refused (told, and the
// report's paper back on the printer) when no report can be laid out on
// it. A report that keeps its paper prints on it.
bool PreviewWindow::TakePrinterPaper() {
  const QPageLayout layout = printer_.pageLayout();
  const bool landscape = layout.orientation() == QPageLayout::Landscape;
  const std::optional<int> paper = PaperCodeOf(layout.pageSize());
  const bool same = paper && *paper == report_.Page.PaperSize && landscape == (report_.Page.Orientation == poLandscape);
  if (same || !report_.LayOutOnPaper) {
    report_.SetUpPrinter(printer_);
    return true;
  }
  if (!paper) {
    report_.SetUpPrinter(printer_);
    ShowErrorMessage(this, "この用紙には印刷できません。\nA3、A4、A5、B4、B5、レターのいずれかを選んで下さい。");
    return false;
  }
  return LayOutOn(*paper, landscape);
}

void PreviewWindow::PageSetup() {
  if (!report_.LayOutOnPaper) return;
  QPageSetupDialog dialog(&printer_, this);
  if (dialog.exec() != QDialog::Accepted) {
    report_.SetUpPrinter(printer_);
    return;
  }
  TakePrinterPaper();
}

void PreviewWindow::Print() {
  QPrintDialog dialog(&printer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!TakePrinterPaper()) return;
  printedUnwritable_ = PaintReportPages(report_, printer_);
  accept();
}

}  // namespace kv
