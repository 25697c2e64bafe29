/*
 * Shows a report's pages on screen as they would lie on the printer's paper and lets the user
 * zoom, turn, page through and print them. The dialog owns the toolbar and turns its actions into
 * calls on the view, which keeps one scene item per page and has the report draw it on demand. The
 * view answers with Changed, upon which the dialog reads page, page count and zoom back into its
 * controls. Both work on the caller's printer object, so an orientation or paper chosen here also
 * holds for printing. Sheets are measured in pixels at the printer's resolution, and the view's
 * transform alone brings them to screen size.
 */
#include "ReportPreview.h"

#include "QuickRep.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionGraphicsItem>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The texts of Qt's print preview, in the user's language from Qt's own
// catalogue.
QString Text(const char* source) { return QCoreApplication::translate("QPrintPreviewDialog", source); }

// Qt's print preview icons: the desktop theme's, else those of Qt's print
// support.
QIcon PreviewIcon(const char* name) {
  // For "go-next" the files are go-next-24.png and go-next-32.png, so a name passed here has to
  // exist both as a theme icon name and as the stem of these images.
  const QString path = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/") + QLatin1String(name);
  QIcon icon = QIcon::fromTheme(QLatin1String(name));
  icon.addFile(path + QStringLiteral("-24.png"), QSize(24, 24));
  icon.addFile(path + QStringLiteral("-32.png"), QSize(32, 32));
  return icon;
}

// The view of the sheets: tells when its size changed, without taking the
// scroll bar's move of a resize for a move to another page.
class SheetView : public QGraphicsView {
  Q_OBJECT
 public:
  using QGraphicsView::QGraphicsView;

 signals:
  // Because this Q_OBJECT class is declared in a .cpp file, moc's output is included at the end of
  // the file; without that include the signal has no definition.
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* event) override {
    {
      // The blocker lives only for this inner scope. It must be gone before Resized is emitted, so
      // that scrolling caused by the refit reaches FollowScroll again.
      const QSignalBlocker quiet(verticalScrollBar());
      QGraphicsView::resizeEvent(event);
    }
    emit Resized();
  }
  // Before it is shown the viewport may not have its final size, so a fit made then can be off;
  // announcing a resize here makes the view fit once more.
  void showEvent(QShowEvent* event) override {
    QGraphicsView::showEvent(event);
    emit Resized();
  }
};

// A line edit that goes back to the text it had when its text is left
// unacceptable.
class KeptLineEdit : public QLineEdit {
 public:
  explicit KeptLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    // With a validator set, returnPressed comes only for acceptable text, so kept_ never takes a
    // half-typed value by this way.
    connect(this, &QLineEdit::returnPressed, this, [this] { kept_ = text(); });
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    kept_ = text();
    QLineEdit::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    // Restoring comes before the base class's handling, which may emit editingFinished: its
    // listeners then read the restored text. A page field showing 3 that is emptied and left shows
    // 3 again. Texts set by the program clear the modified flag and are left alone.
    if (isModified() && !hasAcceptableInput()) setText(kept_);
    QLineEdit::focusOutEvent(event);
  }

 private:
  QString kept_;
};

// A zoom of 1 to 1000 percent with one decimal, the "%" allowed after it;
// number texts are read the same whatever the user's locale.
class ZoomValidator : public QDoubleValidator {
 public:
  explicit ZoomValidator(QObject* parent) : QDoubleValidator(1, 1000, 1, parent) { setLocale(QLocale::c()); }
  // The base class knows only plain numbers, so a trailing "%" is taken off for its check and put
  // back afterwards; input is the line edit's own text, and a "%" not restored would vanish while
  // typing. "1234" stays Intermediate, being out of range but open to editing, while "12345" is
  // refused at once.
  State validate(QString& input, int& pos) const override {
    const bool percent = input.endsWith(QLatin1Char('%'));
    if (percent) input.chop(1);
    const State state = QDoubleValidator::validate(input, pos);
    if (percent) input += QLatin1Char('%');
    // At most four digits before the decimal point.
    if (state == Intermediate) {
      const qsizetype point = input.indexOf(QLatin1Char('.'));
      if ((point < 0 && input.size() > 4) || point > 4) return Invalid;
    }
    return state;
  }
};

// The toolbar's window: no menu of its own for showing and hiding bars.
class ToolWindow : public QMainWindow {
 public:
  using QMainWindow::QMainWindow;
  QMenu* createPopupMenu() override { return nullptr; }
};

}  // namespace

// One sheet: the paper with its shadow, the page drawn on it from its
// record whenever it is painted (the view caches what it shows).
class ReportPreviewPage : public QGraphicsItem {
 public:
  ReportPreviewPage(ReportPreviewView& view, int number, QSize paper)
      : view_(view), number_(number), paper_(paper) {
    // The border holds the shadow and sets sheets apart. For paper of 2480 x 3508 pixels it is
    // 3508 / 25 = 140.32 on each side, while the shadow is 24.8 wide. The shadow must stay
    // narrower than the border, since an item may not paint outside its boundingRect.
    const double border = std::max(paper.width(), paper.height()) / 25.0;
    bounds_ = QRectF(-border, -border, paper.width() + 2 * border, paper.height() + 2 * border);
    setCacheMode(DeviceCoordinateCache);
  }
  int Number() const { return number_; }
  QRectF boundingRect() const override { return bounds_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
    const QRectF paper(QPointF(0, 0), QSizeF(paper_));
    const double shadow = paper.width() / 100.0;
    painter->setClipRect(option->exposedRect);
    // A shadow right of and below the sheet, fading out.
    const QRectF right(paper.right(), paper.top() + shadow, shadow, paper.height() - shadow);
    QLinearGradient toRight(right.topLeft(), right.topRight());
    toRight.setColorAt(0.0, QColor(0, 0, 0, 255));
    toRight.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter->fillRect(right, toRight);
    const QRectF below(paper.left() + shadow, paper.bottom(), paper.width() - shadow, shadow);
    QLinearGradient downward(below.topLeft(), below.bottomLeft());
    downward.setColorAt(0.0, QColor(0, 0, 0, 255));
    downward.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter->fillRect(below, downward);
    const QRectF corner(paper.bottomRight(), QSizeF(shadow, shadow));
    QRadialGradient round(corner.topLeft(), shadow, corner.topLeft());
    round.setColorAt(0.0, QColor(0, 0, 0, 255));
    round.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter->fillRect(corner, round);

    // This replaces the earlier clip, which had to let the shadow through; from here on nothing
    // the report draws can leave the paper.
    painter->setClipRect(paper & option->exposedRect);
    painter->fillRect(paper, Qt::white);
    // Sheets are numbered from 1, the report's pages from 0. The painter's origin is the paper's
    // top left corner, and one unit is one printer pixel.
    view_.DrawPage(*painter, number_ - 1);
  }

 private:
  ReportPreviewView& view_;
  int number_;
  QSize paper_;
  QRectF bounds_;
};

// ---------------------------------------------------------------- the view

ReportPreviewView::ReportPreviewView(const TQuickRep& report, QPrinter& printer, QWidget* parent)
    : QWidget(parent), report_(report), printer_(printer) {
  // The signal Resized is known only to SheetView, so the connection below needs this typed
  // pointer; view_ serves for the rest.
  auto* view = new SheetView;
  view_ = view;
  // Items get no mouse events, yet dragging by hand still scrolls a view that is not interactive.
  view_->setInteractive(false);
  view_->setDragMode(QGraphicsView::ScrollHandDrag);
  view_->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  scene_ = new QGraphicsScene(view_);
  scene_->setBackgroundBrush(Qt::gray);
  view_->setScene(scene_);
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowScroll(); });
  connect(view, &SheetView::Resized, this, [this] { Fit(false); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Comes last because it needs the scene and the view. Its Changed signal reaches nobody yet, so
  // an owner has to read the first state for itself.
  Rebuild();
}

ReportPreviewView::~ReportPreviewView() = default;

void ReportPreviewView::DrawPage(QPainter& painter, int index) {
  // Counts real drawings of pages; a sheet shown from the view's cache does not come through here.
  ++drawn_;
  report_.PaintPage(painter, index, printer_.resolution());
}

// Makes the sheets anew from the printer's present page layout. It must run after each change of
// paper or orientation, because a sheet takes its size once, when it is constructed.
void ReportPreviewView::Rebuild() {
  for (ReportPreviewPage* page : pages_) {
    // removeItem hands ownership back from the scene, hence the delete. Sheets still in the scene
    // when the view goes are deleted by the scene.
    scene_->removeItem(page);
    delete page;
  }
  pages_.clear();
  // The full paper including its margins, not just the printable part.
  const QSize paper = printer_.pageLayout().fullRectPixels(printer_.resolution()).size();
  for (int i = 0; i < report_.PageCount(); ++i) {
    pages_.push_back(new ReportPreviewPage(*this, i + 1, paper));
    scene_->addItem(pages_.back());
  }
  LayOut();
  // The current page survives a rebuild as far as it still exists: page 7 of a report that now has
  // 4 becomes page 4. An empty report keeps current_ at 1 with a page count of 0, which is why
  // other methods check the range before they index pages_.
  current_ = pages_.empty() ? 1 : std::clamp(current_, 1, PageCount());
  if (fitting_) Fit(false);
  emit Changed();
}

// Gives each sheet a place counted row by row, with column place % columns and row place /
// columns. With one column the sheets form a single stack.
void ReportPreviewView::LayOut() {
  const int count = PageCount();
  if (count < 1) return;
  int columns = 1;
  int place = 0;  // the place of the first page
  if (mode_ == Mode::AllPages) {
    // Five portrait pages: the root 2.24 rounds up to 3, made even gives 4 columns. Five landscape
    // pages, being wide, round down to 2 columns.
    const double root = std::sqrt(static_cast<double>(count));
    columns = static_cast<int>(Orientation() == QPageLayout::Portrait ? std::ceil(root) : std::floor(root));
    columns += columns % 2;  // an even number of columns reads better
  } else if (mode_ == Mode::FacingPages) {
    columns = 2;
    place = 1;  // the first page faces nothing: it stands on the right
  }
  // All sheets share one size, so the first one's bounds, border included, serve as the grid's
  // cell. In facing mode page 1 gets place 1 (row 0, right), page 2 place 2 (row 1, left) and page
  // 3 place 3 (row 1, right).
  const QRectF sheet = pages_.front()->boundingRect();
  for (ReportPreviewPage* page : pages_) {
    page->setPos((place % columns) * sheet.width(), (place / columns) * sheet.height());
    ++place;
  }
  // Set explicitly because a scene's automatic rectangle only grows; after a change to a smaller
  // layout one could otherwise scroll into empty space.
  scene_->setSceneRect(scene_->itemsBoundingRect());
}

QPageLayout::Orientation ReportPreviewView::Orientation() const { return printer_.pageLayout().orientation(); }

void ReportPreviewView::SetOrientation(QPageLayout::Orientation orientation) {
  printer_.setPageOrientation(orientation);
  Rebuild();
}

// Compares the visible areas of the sheets in viewport pixels. With 300 x 200 of page 2 and 300 x
// 500 of page 3 in sight, 150000 beats 60000 and page 3 wins; on equal areas the lower number
// wins. With no sheet in sight the current page stays.
int ReportPreviewView::MostVisiblePage() const {
  const QRect inSight = view_->viewport()->rect();
  int best = current_;
  long long bestArea = 0;
  for (QGraphicsItem* item : view_->items(inSight)) {
    const auto* page = dynamic_cast<const ReportPreviewPage*>(item);
    if (!page) continue;
    const QRect overlap = view_->mapFromScene(page->sceneBoundingRect()).boundingRect() & inSight;
    const long long area = static_cast<long long>(overlap.width()) * overlap.height();
    if (area > bestArea || (area == bestArea && page->Number() < best)) {
      bestArea = area;
      best = page->Number();
    }
  }
  return best;
}

void ReportPreviewView::FollowScroll() {
  // In the overview scrolling does not choose a page.
  if (mode_ == Mode::AllPages) return;
  const int page = MostVisiblePage();
  // Changed is sent only when the page really differs, not on each scroll step.
  if (page == current_) return;
  current_ = page;
  emit Changed();
}

// Sets the scale that fits the current page. With anew false it renews a fit after a resize or
// rebuild and does nothing while the user's own zoom is in force. With anew true it answers a
// request to fit and first takes the page most in sight as the current one.
void ReportPreviewView::Fit(bool anew) {
  if (current_ < 1 || current_ > PageCount()) return;
  if (!anew && !fitting_) return;
  if (anew && fitting_) {
    // Asked to fit again: the page already wholly in sight stays as it is.
    if (zoom_ == Zoom::FitPage) {
      const QRect inSight = view_->viewport()->rect();
      for (QGraphicsItem* item : view_->items(inSight, Qt::ContainsItemBoundingRect)) {
        const auto* page = dynamic_cast<const ReportPreviewPage*>(item);
        if (page && page->Number() == current_) return;
      }
    }
    current_ = MostVisiblePage();
  }
  QRectF target = pages_[static_cast<std::size_t>(current_ - 1)]->sceneBoundingRect();
  // Facing pages are fitted as a pair. Odd pages stand on the right, so the target grows to the
  // left by one sheet; even pages stand on the left, so it grows to the right. Page 1 is thus
  // fitted together with the empty place beside it.
  if (mode_ == Mode::FacingPages) {
    if (current_ % 2)
      target.setLeft(target.left() - target.width());
    else
      target.setRight(target.right() + target.width());
  } else if (mode_ == Mode::AllPages) {
    target = scene_->itemsBoundingRect();
  }
  if (zoom_ == Zoom::FitWidth) {
    const double scale = view_->viewport()->width() / target.width();
    view_->setTransform(QTransform::fromScale(scale, scale));
    if (anew && fitting_) {
      QRectF inSight = view_->viewportTransform().mapRect(QRectF(view_->viewport()->rect()));
      inSight.moveTop(target.top());
      view_->ensureVisible(inSight);
    }
  } else {
    // Reached for Zoom::Custom too: that is what zoom_ holds when SetViewMode leaves the overview
    // and turns fitting on again.
    view_->fitInView(target, Qt::KeepAspectRatio);
    if (zoom_ == Zoom::FitPage) {
      // One scroll step moves by one row of sheets. A sheet 3788.64 units high at a scale of 0.2
      // gives 758 pixels. The transform must already be the fitted one here.
      const int step = static_cast<int>(std::lround(view_->transform().mapRect(target).height()));
      view_->verticalScrollBar()->setSingleStep(step);
      view_->verticalScrollBar()->setPageStep(step);
    }
  }
  factor_ = view_->transform().m11() * printer_.logicalDpiY() / logicalDpiY();
  emit Changed();
}

// Makes a page current and scrolls to it; numbers out of range are ignored, so callers may pass
// page - 1 or page + 1 unchecked. It does not emit Changed itself.
void ReportPreviewView::SetCurrentPage(int page) {
  if (page < 1 || page > PageCount()) return;
  const int before = current_;
  // Set before scrolling, because the scroll bars call FollowScroll at once and it compares with
  // current_.
  current_ = page;
  if (before == current_ || before < 1 || before > PageCount()) return;
  ReportPreviewPage* sheet = pages_[static_cast<std::size_t>(page - 1)];
  if (zoom_ == Zoom::FitPage) {
    view_->centerOn(sheet);
  } else {
    // Scroll bar values count in transformed scene coordinates, so the sheet's position is mapped
    // by the transform alone, without the scroll offset. The 10 pixels leave a strip visible above
    // and left of the paper.
    const QPointF corner = view_->transform().map(sheet->pos());
    view_->verticalScrollBar()->setValue(static_cast<int>(corner.y()) - 10);
    view_->horizontalScrollBar()->setValue(static_cast<int>(corner.x()) - 10);
  }
}

void ReportPreviewView::SetViewMode(Mode mode) {
  // Must be set first: LayOut arranges by it, and FollowScroll, which may run during the scaling
  // below, looks at it.
  mode_ = mode;
  LayOut();
  if (mode_ == Mode::AllPages) {
    view_->fitInView(scene_->itemsBoundingRect(), Qt::KeepAspectRatio);
    // The overview is fitted once and then counts as a zoom of the user's own, so a later resize
    // leaves its scale alone.
    fitting_ = false;
    zoom_ = Zoom::Custom;
    factor_ = view_->transform().m11() * printer_.logicalDpiY() / logicalDpiY();
    emit Changed();
  } else {
    fitting_ = true;
    Fit(false);
  }
}

void ReportPreviewView::SetZoomMode(Zoom zoom) {
  zoom_ = zoom;
  // Set before Fit(true), which relies on it to tell a renewed request and choose the page.
  fitting_ = zoom_ != Zoom::Custom;
  if (fitting_) Fit(true);
}

void ReportPreviewView::ScaleTo(double factor) {
  fitting_ = false;
  zoom_ = Zoom::Custom;
  factor_ = factor;
  // A factor of 1 shows the paper at its real size by the logical resolutions: with a printer of
  // 1200 dpi and a screen of 96 dpi the scale is 96 / 1200 = 0.08. Fit and SetViewMode compute the
  // inverse to get factor_ from the scale.
  const double scale = factor * logicalDpiY() / printer_.logicalDpiY();
  view_->setTransform(QTransform::fromScale(scale, scale));
}

void ReportPreviewView::SetZoomFactor(double factor) { ScaleTo(factor); }

void ReportPreviewView::ZoomIn(double step) {
  fitting_ = false;
  zoom_ = Zoom::Custom;
  // Factor and transform are multiplied by the same step and so stay in proportion. ZoomOut uses
  // the reciprocal, so one step in and one step out cancel each other.
  factor_ *= step;
  view_->scale(step, step);
}

void ReportPreviewView::ZoomOut(double step) { ZoomIn(1.0 / step); }

// ---------------------------------------------------------------- the dialog

ReportPreviewDialog::ReportPreviewDialog(const TQuickRep& report, QPrinter& printer, QWidget* parent)
    : QDialog(parent), report_(report), printer_(printer) {
  view_ = new ReportPreviewView(report, printer, this);
  // Needs view_, whose orientation decides which action starts checked; the toolbar in turn needs
  // these actions and the two input fields made below.
  MakeActions();

  pageNumber_ = new KeptLineEdit;
  pageNumber_->setAlignment(Qt::AlignRight);
  pageNumber_->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
  pageNumbers_ = new QIntValidator(1, 1, pageNumber_);
  pageNumber_->setValidator(pageNumbers_);
  pageTotal_ = new QLabel;
  connect(pageNumber_, &QLineEdit::editingFinished, this, [this] { PageNumberEdited(); });

  zoomBox_ = new QComboBox;
  zoomBox_->setEditable(true);
  zoomBox_->setMinimumContentsLength(7);
  zoomBox_->setInsertPolicy(QComboBox::NoInsert);
  auto* zoomEdit = new KeptLineEdit;
  zoomEdit->setValidator(new ZoomValidator(zoomEdit));
  // Replaces the combo box's own line edit, so connections to lineEdit() have to be made after
  // this.
  zoomBox_->setLineEdit(zoomEdit);
  for (const double percent : {12.5, 25.0, 50.0, 100.0, 125.0, 150.0, 200.0, 400.0, 800.0})
    zoomBox_->addItem(Text("%1%").arg(percent));
  connect(zoomBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] { ZoomBoxChanged(); });
  // Connected only after the list is filled: the first item added to an empty combo box becomes
  // the current one and would otherwise be applied as a zoom of 12.5%. Picked and typed values
  // share one handler, which reads the text.
  connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this] { ZoomBoxChanged(); });

  MakeToolBar();

  QString caption = Text("Print Preview");
  if (!printer_.docName().isEmpty()) caption += QStringLiteral(": ") + printer_.docName();
  setWindowTitle(caption);
  if (!printer_.isValid()) pageSetup_->setEnabled(false);
  connect(view_, &ReportPreviewView::Changed, this, [this] { ShowState(); });
  // The view's first Changed was sent while it was being constructed, before the connection above,
  // so the controls are filled by hand once.
  ShowState();
  view_->setFocus();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::MakeActions() {
  navigation_ = new QActionGroup(this);
  // These actions are grouped for their common signal and for being enabled together, not as a
  // choice of one.
  navigation_->setExclusive(false);
  nextPage_ = navigation_->addAction(Text("Next page"));
  previousPage_ = navigation_->addAction(Text("Previous page"));
  firstPage_ = navigation_->addAction(Text("First page"));
  lastPage_ = navigation_->addAction(Text("Last page"));
  nextPage_->setIcon(PreviewIcon("go-next"));
  previousPage_->setIcon(PreviewIcon("go-previous"));
  firstPage_->setIcon(PreviewIcon("go-first"));
  lastPage_->setIcon(PreviewIcon("go-last"));
  connect(navigation_, &QActionGroup::triggered, this, [this](QAction* action) { Navigate(action); });

  fitting_ = new QActionGroup(this);
  fitWidth_ = fitting_->addAction(Text("Fit width"));
  fitPage_ = fitting_->addAction(Text("Fit page"));
  fitWidth_->setObjectName(QStringLiteral("fitWidthAction"));
  fitPage_->setObjectName(QStringLiteral("fitPageAction"));
  fitWidth_->setCheckable(true);
  fitPage_->setCheckable(true);
  fitWidth_->setIcon(PreviewIcon("zoom-fit-width"));
  fitPage_->setIcon(PreviewIcon("zoom-fit-page"));
  connect(fitting_, &QActionGroup::triggered, this, [this](QAction* action) {
    SetFitting(true);
    view_->SetZoomMode(action == fitPage_ ? ReportPreviewView::Zoom::FitPage : ReportPreviewView::Zoom::FitWidth);
  });

  auto* zooms = new QActionGroup(this);
  zoomIn_ = zooms->addAction(Text("Zoom in"));
  zoomOut_ = zooms->addAction(Text("Zoom out"));
  zoomIn_->setIcon(PreviewIcon("zoom-in"));
  zoomOut_->setIcon(PreviewIcon("zoom-out"));

  auto* orientations = new QActionGroup(this);
  portrait_ = orientations->addAction(Text("Portrait"));
  landscape_ = orientations->addAction(Text("Landscape"));
  portrait_->setCheckable(true);
  landscape_->setCheckable(true);
  portrait_->setIcon(PreviewIcon("layout-portrait"));
  landscape_->setIcon(PreviewIcon("layout-landscape"));
  connect(portrait_, &QAction::triggered, this, [this] { view_->SetOrientation(QPageLayout::Portrait); });
  connect(landscape_, &QAction::triggered, this, [this] { view_->SetOrientation(QPageLayout::Landscape); });

  modes_ = new QActionGroup(this);
  singleMode_ = modes_->addAction(Text("Show single page"));
  facingMode_ = modes_->addAction(Text("Show facing pages"));
  overviewMode_ = modes_->addAction(Text("Show overview of all pages"));
  singleMode_->setIcon(PreviewIcon("view-pages-single"));
  facingMode_->setIcon(PreviewIcon("view-pages-facing"));
  overviewMode_->setIcon(PreviewIcon("view-pages-overview"));
  singleMode_->setObjectName(QStringLiteral("singleModeAction"));
  facingMode_->setObjectName(QStringLiteral("facingModeAction"));
  overviewMode_->setObjectName(QStringLiteral("overviewModeAction"));
  singleMode_->setCheckable(true);
  facingMode_->setCheckable(true);
  overviewMode_->setCheckable(true);
  connect(modes_, &QActionGroup::triggered, this, [this](QAction* action) { ChangeMode(action); });

  auto* printing = new QActionGroup(this);
  print_ = printing->addAction(Text("Print"));
  pageSetup_ = printing->addAction(Text("Page setup"));
  print_->setObjectName(QStringLiteral("printAction"));
  print_->setIcon(PreviewIcon("printer"));
  pageSetup_->setIcon(PreviewIcon("page-setup"));
  connect(print_, &QAction::triggered, this, [this] { Print(); });
  connect(pageSetup_, &QAction::triggered, this, [this] { PageSetup(); });

  // setChecked emits toggled but not triggered, so the starting state is shown without running the
  // handlers above.
  fitPage_->setChecked(true);
  singleMode_->setChecked(true);
  (view_->Orientation() == QPageLayout::Portrait ? portrait_ : landscape_)->setChecked(true);
}

void ReportPreviewDialog::MakeToolBar() {
  auto* window = new ToolWindow(this);
  auto* bar = new QToolBar(window);
  bar->addAction(fitWidth_);
  bar->addAction(fitPage_);
  bar->addSeparator();
  bar->addWidget(zoomBox_);
  bar->addAction(zoomOut_);
  bar->addAction(zoomIn_);
  bar->addSeparator();
  bar->addAction(portrait_);
  bar->addAction(landscape_);
  bar->addSeparator();
  bar->addAction(firstPage_);
  bar->addAction(previousPage_);
  // The page number and the page total on one line, their texts aligned.
  auto* pageBox = new QWidget(bar);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout;
  form->setWidget(0, QFormLayout::LabelRole, pageNumber_);
  form->setWidget(0, QFormLayout::FieldRole, pageTotal_);
  column->addLayout(form);
  column->setAlignment(Qt::AlignVCenter);
  pageBox->setLayout(column);
  bar->addWidget(pageBox);
  bar->addAction(nextPage_);
  bar->addAction(lastPage_);
  bar->addSeparator();
  bar->addAction(singleMode_);
  bar->addAction(facingMode_);
  bar->addAction(overviewMode_);
  bar->addSeparator();
  bar->addAction(pageSetup_);
  bar->addAction(print_);

  // Zooming repeats while its button is held.
  for (QAction* action : {zoomIn_, zoomOut_}) {
    // The zoom is connected to the button and not to the action, as auto-repeat belongs to
    // buttons: while held, the button emits clicked about every 200 ms.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (!button) continue;
    button->setAutoRepeat(true);
    button->setAutoRepeatInterval(200);
    button->setAutoRepeatDelay(200);
    const bool in = action == zoomIn_;
    connect(button, &QToolButton::clicked, this, [this, in] {
      SetFitting(false);
      if (in)
        view_->ZoomIn();
      else
        view_->ZoomOut();
      // ZoomIn and ZoomOut do not announce the new factor themselves, so the zoom box is refreshed
      // here.
      ShowZoom();
    });
  }

  window->addToolBar(bar);
  window->setCentralWidget(view_);
  // A main window is a window of its own until it is put into this one.
  window->setParent(this, Qt::Widget);
  auto* layout = new QVBoxLayout;
  layout->addWidget(window);
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
}

// Whether fitting is on is kept in the group itself: it is exclusive just while a fit holds, and a
// checked action alone is not enough.
bool ReportPreviewDialog::Fitting() const {
  return fitting_->isExclusive() && (fitWidth_->isChecked() || fitPage_->isChecked());
}

void ReportPreviewDialog::SetFitting(bool on) {
  if (Fitting() == on) return;
  // Without exclusivity both actions may be unchecked, which is how a free zoom is shown.
  fitting_->setExclusive(on);
  if (!on) {
    fitWidth_->setChecked(false);
    fitPage_->setChecked(false);
    return;
  }
  // Keeps a choice just made by the user; with neither action checked, as after a free zoom, it
  // falls back to fitting the page.
  QAction* action = fitWidth_->isChecked() ? fitWidth_ : fitPage_;
  action->setChecked(true);
  if (fitting_->checkedAction() != action) {
    // The group takes the action for its checked one only when added anew.
    fitting_->removeAction(action);
    fitting_->addAction(action);
  }
}

void ReportPreviewDialog::FitPage() {
  SetFitting(true);
  fitPage_->setChecked(true);
  view_->SetZoomMode(ReportPreviewView::Zoom::FitPage);
}

void ReportPreviewDialog::Navigate(QAction* action) {
  const int page = view_->CurrentPage();
  if (action == previousPage_)
    view_->SetCurrentPage(page - 1);
  else if (action == nextPage_)
    view_->SetCurrentPage(page + 1);
  else if (action == firstPage_)
    view_->SetCurrentPage(1);
  else if (action == lastPage_)
    view_->SetCurrentPage(view_->PageCount());
  // Needed because SetCurrentPage may change the page without a Changed signal.
  ShowState();
}

void ReportPreviewDialog::ChangeMode(QAction* action) {
  if (action == overviewMode_) {
    view_->SetViewMode(ReportPreviewView::Mode::AllPages);
    // Follows SetViewMode, which has already ended fitting in the view; this brings the two fit
    // buttons into line.
    SetFitting(false);
  } else {
    view_->SetViewMode(action == facingMode_ ? ReportPreviewView::Mode::FacingPages
                                             : ReportPreviewView::Mode::SinglePage);
  }
  const bool pages = action != overviewMode_;
  fitting_->setEnabled(pages);
  navigation_->setEnabled(pages);
  pageNumber_->setEnabled(pages);
  pageTotal_->setEnabled(pages);
  if (pages) SetFitting(true);
}

void ReportPreviewDialog::PageNumberEdited() {
  bool ok = false;
  const int page = pageNumber_->text().toInt(&ok);
  if (ok) view_->SetCurrentPage(page);
}

void ReportPreviewDialog::ZoomBoxChanged() {
  QString text = zoomBox_->lineEdit()->text();
  bool ok = false;
  // toFloat does not accept a "%", hence its removal from this local copy. "250%" gives 250 and a
  // factor of 2.5; "0.5" is raised to 1. Text that is no number leaves the zoom as it was.
  const double percent = std::clamp(static_cast<double>(text.remove(QLatin1Char('%')).toFloat(&ok)), 1.0, 1000.0);
  if (!ok) return;
  view_->SetZoomFactor(percent / 100.0);
  zoomBox_->setEditText(QStringLiteral("%1%").arg(percent));
  SetFitting(false);
}

void ReportPreviewDialog::PageSetup() {
  QPageSetupDialog dialog(&printer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The paper may have turned.
  const QPageLayout::Orientation orientation = view_->Orientation();
  (orientation == QPageLayout::Portrait ? portrait_ : landscape_)->setChecked(true);
  // Checking the action does not trigger it, so the view is told directly. The call is needed even
  // when the orientation is the same, since the rebuild also takes over a new paper size.
  view_->SetOrientation(orientation);
}

void ReportPreviewDialog::Print() {
  QPrintDialog dialog(&printer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Stored before accept() closes the dialog, so the result is there once exec() returns.
  // Cancelling the print dialog leaves the preview open.
  printedUnwritable_ = PaintReportPages(report_, printer_);
  accept();
}

void ReportPreviewDialog::ShowState() {
  const int page = view_->CurrentPage();
  const int pages = view_->PageCount();
  nextPage_->setEnabled(page < pages);
  previousPage_->setEnabled(page > 1);
  firstPage_->setEnabled(page > 1);
  lastPage_->setEnabled(page < pages);
  // Setting the text from here does not emit editingFinished, so the display does not call back
  // into navigation.
  pageNumber_->setText(QString::number(page));
  ShowPageTotal();
  ShowZoom();
}

void ReportPreviewDialog::ShowPageTotal() {
  const int pages = view_->PageCount();
  pageTotal_->setText(QStringLiteral("/ %1").arg(pages));
  // Room for the widest page number.
  const int digits = fontMetrics().horizontalAdvance(QString(QString::number(pages).size(), QLatin1Char('8')));
  const int width = pageNumber_->minimumSizeHint().width() + digits;
  pageNumber_->setMinimumWidth(width);
  pageNumber_->setMaximumWidth(width);
  // The upper bound is at least 1, so the range stays valid for an empty report, where the field
  // shows 1.
  pageNumbers_->setRange(1, std::max(1, pages));
}

void ReportPreviewDialog::ShowZoom() {
  // asprintf writes a point as decimal sign whatever the locale, which is what ZoomValidator and
  // toFloat read. A factor of 0.6667 shows as "66.7%".
  zoomBox_->lineEdit()->setText(QString::asprintf("%.1f%%", view_->ZoomFactor() * 100));
}

}  // namespace kv

#include "ReportPreview.moc"
