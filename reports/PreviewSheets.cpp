/*
 * Shows the pages of a report as sheets in a scrolling view, with zoom, fitting and one or more
 * sheets to a row. The layout is worked out afresh from the zoom, the spread, the page count and
 * the window size, so no positions are stored. Changes to any of these go through ShowPage, which
 * refits, sets the scroll bars and brings the current page into sight; scrolling by the user goes
 * the other way, through FollowScroll, which picks the current page from the position. Painting
 * takes sheet images from a small store. Pages count from 1 here and from 0 in the report's
 * PaintPage.
 */
#include "PreviewSheets.h"

#include "QuickRep.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kScreenDpi = 96.0;
// Room around the sheets and between them, in pixels.
constexpr int kMargin = 20;
constexpr int kGap = 14;
// The drop line under and right of a sheet.
constexpr int kDrop = 3;
// Images of the sheets in sight are kept up to this many bytes; a sheet
// larger than half of it (a high zoom) is drawn straight into the window.
constexpr qint64 kImageBudget = 64LL * 1024 * 1024;

// Rounds up for positive numbers: 7 pages in rows of 2 make (7 + 1) / 2 = 4 rows.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

namespace kv {

QColor PreviewSheets::DeskColor() { return QColor(0x7c, 0x82, 0x8a); }

const std::vector<int>& PreviewSheets::ZoomSteps() {
  static const std::vector<int> steps{10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800};
  return steps;
}

PreviewSheets::PreviewSheets(const TQuickRep& report, QWidget* parent)
    : QAbstractScrollArea(parent), report_(report) {
  setObjectName(QStringLiteral("previewSheets"));
  // A steady vertical bar: fitting the width never makes it come and go.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  // paintEvent fills the whole exposed area itself, so a background fill beforehand would be
  // wasted.
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(40);
  horizontalScrollBar()->setSingleStep(40);
}

PreviewSheets::~PreviewSheets() = default;

int PreviewSheets::PageCount() const { return report_.PageCount(); }

// The paper at 100 percent, left unrounded so that rounding happens once, after the zoom: 210 mm
// are 793.7 pixels.
QSizeF PreviewSheets::PaperPixels() const {
  return {report_.Page.Width() / kMmPerInch * kScreenDpi, report_.Page.Length() / kMmPerInch * kScreenDpi};
}

QSize PreviewSheets::SheetSize() const {
  const QSizeF paper = PaperPixels();
  return {std::max(1, static_cast<int>(std::lround(paper.width() * zoom_))),
          std::max(1, static_cast<int>(std::lround(paper.height() * zoom_)))};
}

int PreviewSheets::RowLength() const {
  const int pages = std::max(1, PageCount());
  switch (spread_) {
    case Spread::One: return 1;
    case Spread::Facing: return std::min(2, pages);
    case Spread::All: break;
  }
  // A row of n sheets has n - 1 gaps; adding one gap to the room lets it be divided by sheet plus
  // gap. A window 1000 wide with sheets of 300 gives 974 / 314 = 3. One sheet is the least, even
  // when it does not fit.
  const int room = viewport()->width() - 2 * kMargin + kGap;
  return std::clamp(room / (SheetSize().width() + kGap), 1, pages);
}

int PreviewSheets::Rows() const { return PageCount() > 0 ? CeilDiv(PageCount(), RowLength()) : 0; }

QSize PreviewSheets::ContentSize() const {
  const QSize sheet = SheetSize();
  const int columns = RowLength();
  const int rows = Rows();
  return {2 * kMargin + columns * sheet.width() + (columns - 1) * kGap,
          2 * kMargin + rows * sheet.height() + std::max(0, rows - 1) * kGap};
}

QPoint PreviewSheets::ContentOrigin() const {
  const QSize content = ContentSize();
  const QSize room = viewport()->size();
  // Where the content starts in window coordinates, separately for each direction: centred when it
  // is smaller than the window, otherwise shifted by the scroll bar.
  return {content.width() < room.width() ? (room.width() - content.width()) / 2 : -horizontalScrollBar()->value(),
          content.height() < room.height() ? (room.height() - content.height()) / 2 : -verticalScrollBar()->value()};
}

int PreviewSheets::RowTop(int row) const { return kMargin + row * (SheetSize().height() + kGap); }

// The place of a page in window coordinates, so it changes with scrolling; RowTop alone is in
// content coordinates.
QRect PreviewSheets::SheetRect(int page) const {
  const int index = page - 1;
  const int columns = RowLength();
  const QSize sheet = SheetSize();
  const QPoint origin = ContentOrigin();
  return {origin.x() + kMargin + (index % columns) * (sheet.width() + kGap), origin.y() + RowTop(index / columns),
          sheet.width(), sheet.height()};
}

void PreviewSheets::FitToWindow() {
  if (fit_ == Fit::None) return;
  const int pages = std::max(1, PageCount());
  // The sheets the fit is for: a row of one or two, or a square of them
  // all.
  int columns = 1;
  int rows = 1;
  if (spread_ == Spread::Facing) {
    columns = std::min(2, pages);
  } else if (spread_ == Spread::All) {
    // Seven pages give 3 columns, as the root of 7 is rounded up, and 3 rows.
    columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pages))));
    rows = CeilDiv(pages, columns);
  }
  const QSizeF paper = PaperPixels();
  // A pixel a sheet to spare, so that rounding never pushes a sheet off
  // its row.
  const double width = viewport()->width() - 2 * kMargin - (columns - 1) * kGap - columns;
  double zoom = width / (columns * paper.width());
  if (fit_ == Fit::Page) {
    const double height = viewport()->height() - 2 * kMargin - (rows - 1) * kGap - rows;
    zoom = std::min(zoom, height / (rows * paper.height()));
  }
  // In a very small window the margins can use up all the room and make the computed zoom
  // negative; the clamp turns that into kMinZoom.
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void PreviewSheets::UpdateScrollBars() {
  const QSize content = ContentSize();
  const QSize room = viewport()->size();
  // setRange can move a bar's value and so call scrollContentsBy; the flag keeps that from being
  // taken for scrolling by the user and changing the current page.
  scrolling_ = true;
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
  horizontalScrollBar()->setPageStep(room.width());
  verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
  verticalScrollBar()->setPageStep(room.height());
  scrolling_ = false;
}

// With no pages the current page is 1, so current_ - 1 is a valid start for the row arithmetic.
void PreviewSheets::SetCurrent(int page) { current_ = std::clamp(page, 1, std::max(1, PageCount())); }

void PreviewSheets::ShowPage(int page) {
  // The order matters: the scroll range depends on the fitted zoom, and the bars limit a value to
  // their range, so both steps must come before setValue.
  SetCurrent(page);
  FitToWindow();
  UpdateScrollBars();
  const int columns = RowLength();
  const int index = current_ - 1;
  scrolling_ = true;
  verticalScrollBar()->setValue(RowTop(index / columns) - kMargin);
  // Across: the sheet whole in sight when it can be.
  const int left = kMargin + (index % columns) * (SheetSize().width() + kGap);
  const int right = left + SheetSize().width() + kMargin;
  QScrollBar* across = horizontalScrollBar();
  // The horizontal bar moves only when part of the sheet is out of sight. A sheet wider than the
  // window is lined up at its left edge.
  if (left - kMargin < across->value() || right > across->value() + viewport()->width())
    across->setValue(left - kMargin);
  scrolling_ = false;
  viewport()->update();
  // Sent on every call, even when the page has stayed the same, because the zoom or the spread may
  // have changed.
  emit Moved();
}

bool PreviewSheets::HasNextRow() const { return (current_ - 1) / RowLength() < Rows() - 1; }
bool PreviewSheets::HasPreviousRow() const { return (current_ - 1) / RowLength() > 0; }

void PreviewSheets::NextRow() {
  // Goes to the first page of the next row: from page 4 in rows of 3, (1 + 1) * 3 + 1 = 7.
  if (HasNextRow()) ShowPage(((current_ - 1) / RowLength() + 1) * RowLength() + 1);
}

void PreviewSheets::PreviousRow() {
  if (HasPreviousRow()) ShowPage(((current_ - 1) / RowLength() - 1) * RowLength() + 1);
}

void PreviewSheets::SetSpread(Spread spread) {
  spread_ = spread;
  ShowPage(current_);
}

void PreviewSheets::SetFit(Fit fit) {
  fit_ = fit;
  ShowPage(current_);
}

void PreviewSheets::SetZoom(double zoom) {
  // The fit has to be off before ShowPage runs, or FitToWindow would overwrite the zoom set here.
  fit_ = Fit::None;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  ShowPage(current_);
}

void PreviewSheets::ZoomIn() {
  const double percent = zoom_ * 100;
  for (int step : ZoomSteps())
    if (step > percent + 0.5) {
      SetZoom(step / 100.0);
      return;
    }
}

void PreviewSheets::ZoomOut() {
  const double percent = zoom_ * 100;
  const std::vector<int>& steps = ZoomSteps();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    if (*step < percent - 0.5) {
      SetZoom(*step / 100.0);
      return;
    }
}

void PreviewSheets::PagesChanged() {
  // Stored images are found by page and size alone, so those of the old contents would otherwise
  // still be shown.
  DropDrawings();
  ShowPage(current_);
}

void PreviewSheets::DropDrawings() { drawings_.clear(); }

void PreviewSheets::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The window size decides the fit and the sheets in a row, so the layout is redone around the
  // current page.
  ShowPage(current_);
}

void PreviewSheets::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // Everything is repainted instead of shifting the pixels. FollowScroll is left out while this
  // class moves the bars itself.
  viewport()->update();
  if (!scrolling_) FollowScroll();
}

void PreviewSheets::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
    ShowPage(event->key() == Qt::Key_Home ? 1 : PageCount());
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void PreviewSheets::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    // Drops a part notch left from earlier zooming, so it does not count towards the next one.
    zoomWheel_ = 0;
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // A fine wheel sends parts of a notch; a notch is 120.
  zoomWheel_ += event->angleDelta().y();
  // The rest stays for the next event: three turns of 50 make 150, one step in with 30 left over.
  for (; zoomWheel_ >= 120; zoomWheel_ -= 120) ZoomIn();
  for (; zoomWheel_ <= -120; zoomWheel_ += 120) ZoomOut();
  event->accept();
}

void PreviewSheets::FollowScroll() {
  if (PageCount() < 1) return;
  // The row that takes most of the window's height.
  const int columns = RowLength();
  const int height = SheetSize().height();
  const int top = ContentOrigin().y();
  int best = -1;
  int bestShown = 0;
  for (int row = 0; row < Rows(); ++row) {
    const int y = top + RowTop(row);
    if (y >= viewport()->height()) break;
    const int shown = std::min(y + height, viewport()->height()) - std::max(y, 0);
    // On a tie the upper row stays, as a later one must show strictly more.
    if (shown > bestShown) {
      best = row;
      bestShown = shown;
    }
  }
  // A current page anywhere in the best row is kept; otherwise slight scrolling would turn page 5
  // of a row 4 to 6 into page 4.
  if (best < 0 || (current_ - 1) / columns == best) return;
  SetCurrent(best * columns + 1);
  emit Moved();
}

// Returns the stored image of a page or draws a new one, and null when the sheet is too large to
// store. The pointer leads into drawings_, so it holds until the next call that adds or removes an
// image; PaintSheet uses it at once.
const QImage* PreviewSheets::DrawingOf(int page, QSize size) {
  for (const Drawn& drawn : drawings_)
    if (drawn.page == page && drawn.image.deviceIndependentSize().toSize() == size) return &drawn.image;
  const double ratio = viewport()->devicePixelRatioF();
  // Rounded up so that the image covers the sheet. A width of 101 at ratio 1.5 gives 152 pixels,
  // and 152 / 1.5 = 101.3 rounds back to 101 for the lookup above.
  const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
  const qint64 bytes = 4LL * pixels.width() * pixels.height();
  // Format_RGB32 takes 4 bytes a pixel, so the limit of 32 MiB is reached at 8,388,608 pixels.
  if (bytes > kImageBudget / 2) return nullptr;
  qint64 held = 0;
  for (const Drawn& drawn : drawings_) held += drawn.image.sizeInBytes();
  // New images go to the end, so the ones drawn longest ago are given up first.
  while (!drawings_.empty() && held + bytes > kImageBudget) {
    held -= drawings_.front().image.sizeInBytes();
    drawings_.erase(drawings_.begin());
  }
  QImage image(pixels, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  {
    // The painter must end with this block, before the image is moved into the store.
    QPainter painter(&image);
    report_.PaintPage(painter, page - 1, kScreenDpi * zoom_);
  }
  ++drawn_;
  drawings_.push_back({page, std::move(image)});
  return &drawings_.back().image;
}

void PreviewSheets::PaintSheet(QPainter& painter, int page, const QRect& sheet, const QRect& exposed) {
  painter.fillRect(sheet.translated(kDrop, kDrop), QColor(0x3a, 0x3d, 0x42));
  if (const QImage* image = DrawingOf(page, sheet.size())) {
    painter.drawImage(sheet.topLeft(), *image);
  } else {
    painter.save();
    // Confines the direct drawing to the part that needs repainting. The restore below lifts clip
    // and translation again before the outline is drawn.
    painter.setClipRect(sheet & exposed);
    painter.fillRect(sheet, Qt::white);
    painter.translate(sheet.topLeft());
    report_.PaintPage(painter, page - 1, kScreenDpi * zoom_);
    ++drawn_;
    painter.restore();
  }
  painter.setPen(QColor(0x2a, 0x2c, 0x30));
  painter.setBrush(Qt::NoBrush);
  // drawRect reaches one pixel past the rectangle's size, so with this adjustment the outline lies
  // just outside the sheet on all four sides.
  painter.drawRect(sheet.adjusted(-1, -1, 0, 0));
}

void PreviewSheets::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  painter.fillRect(exposed, DeskColor());
  const int pages = PageCount();
  if (pages < 1) return;
  const int columns = RowLength();
  const QSize sheet = SheetSize();
  const QPoint origin = ContentOrigin();
  const QRect window = viewport()->rect();
  std::vector<int> inSight;
  // Skips the rows above the window: with the origin at -1000 and sheets 500 high, 980 / 514 = 1,
  // and row 1 ends at 1034, still in sight. A centred content has a positive origin and starts at
  // row 0.
  const int first = std::max(0, (-origin.y() - kMargin) / (sheet.height() + kGap));
  for (int row = first; row < Rows(); ++row) {
    const int y = origin.y() + RowTop(row);
    if (y > window.bottom()) break;
    for (int column = 0; column < columns; ++column) {
      const int page = row * columns + column + 1;
      if (page > pages) break;
      const QRect place = SheetRect(page);
      if (!place.adjusted(-1, -1, kDrop, kDrop).intersects(window)) continue;
      // Collected for the whole window, not just the exposed part, so that a small repaint does
      // not discard the images of other sheets in sight.
      inSight.push_back(page);
      if (place.adjusted(-1, -1, kDrop, kDrop).intersects(exposed)) PaintSheet(painter, page, place, exposed);
    }
  }
  // Only the sheets in sight, at their size now, stay drawn.
  std::erase_if(drawings_, [&](const Drawn& drawn) {
    return drawn.image.deviceIndependentSize().toSize() != sheet ||
           std::find(inSight.begin(), inSight.end(), drawn.page) == inSight.end();
  });
}

}  // namespace kv
