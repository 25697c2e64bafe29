/*
 * Draws a report list whose header, rows and cell texts can be painted by the program. The header
 * reads its colours and font back from the list at paint time, so the list's setters store a value
 * and refresh it. For rows, drawRow hands a canvas to the custom handler, which can call
 * DrawCellText; that records cut texts in cutTexts_, where viewportEvent later finds them for
 * tooltips. The entries are keyed by item pointer, so removing rows or resetting the list clears
 * them.
 */
#include "TListView2.h"

#include "FigureFit.h"

#include <QHelpEvent>
#include <QToolTip>

#include <QStyledItemDelegate>
#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace kv {

namespace {
// The header's caption stands this far from each side of its section.
constexpr int kHeaderTextInset = 6;
}  // namespace

ListViewHeader::ListViewHeader(TListView2* view) : QHeaderView(Qt::Horizontal, view), view_(view) {
  setSectionsClickable(true);
}

// The base paintEvent is not called, so its sort arrow and its hover or pressed look do not
// appear. Sections are walked in visual order but addressed by logical index, which keeps captions
// with their columns after a column has been moved.
void ListViewHeader::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), toQColor(view_->GetHeaderColor()));
  for (int visual = 0; visual < count(); ++visual) {
    const int logical = logicalIndex(visual);
    if (isSectionHidden(logical)) continue;
    const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
    // Sections scrolled wholly out of the viewport are skipped.
    if (r.right() < 0 || r.left() >= viewport()->width()) continue;
    painter.save();
    paintSection(&painter, r, logical);
    painter.restore();
  }
}

void ListViewHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  Canvas canvas(*painter);
  // Separators of the classic header: a shadow line at the right edge and at the bottom.
  canvas.pen = Pen{clBtnShadow, 1, psSolid, {}};
  canvas.MoveTo(rect.right(), rect.top() + 2);
  canvas.LineTo(rect.right(), rect.bottom() - 1);
  canvas.MoveTo(rect.left(), rect.bottom());
  canvas.LineTo(rect.right() + 1, rect.bottom());

  const QAbstractItemModel* m = model();
  if (!m) return;
  const QString text = m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
  const QVariant align = m->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole);
  const Qt::Alignment h = (align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft) & Qt::AlignHorizontal_Mask;

  canvas.font = view_->GetFont();
  canvas.font.color = view_->isEnabled() ? clBlack : view_->GetDisableFontColor();
  canvas.brush.style = bsClear;
  // The bottom row is left out so that the caption's fill and centring stay clear of the separator
  // line.
  const QRect textArea = rect.adjusted(kHeaderTextInset, 0, -kHeaderTextInset, -1);
  const int tw = canvas.TextWidth(text);
  const int th = canvas.TextHeight(text.isEmpty() ? QStringLiteral("あ") : text);
  // QRect::right() is the last pixel inside, hence the + 1. For a section at 0 that is 100 wide,
  // the text area runs from 6 to 93 (88 wide); a caption 30 wide starts at 6 on the left, at 94 -
  // 30 = 64 on the right and at 6 + 58 / 2 = 35 when centred.
  int x = textArea.left();
  if (h & Qt::AlignRight)
    x = textArea.right() + 1 - tw;
  else if (h & Qt::AlignHCenter)
    x = textArea.left() + (textArea.width() - tw) / 2;
  canvas.TextRect(textArea, x, textArea.top() + (textArea.height() - th) / 2, text);
}

namespace {

// Rows hold the 16-pixel pictures the windows draw at a row's top-left
// (check boxes, icons), whatever the font's line height.
class ListRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 18));
    return size;
  }
  // The windows keep the ticks of their rows: a release over the place of
  // Qt's own check indicator, or Space, changes none behind their back.
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
    return false;
  }
};

}  // namespace

}  // namespace kv

TListView2::TListView2(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new kv::ListRowDelegate(this));
  // This has to come before the calls on header() below: it replaces the tree's first header, and
  // settings or connections made on that one would be lost.
  setHeader(new kv::ListViewHeader(this));
  setRootIsDecorated(false);
  setIndentation(0);
  // Qt then measures one row and uses its height for the others, so rows cannot differ in height.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The tree view turns header clicks off with sorting; the list's windows sort on column clicks themselves.
  header()->setSectionsClickable(true);
  kv::ApplyVclFont(this, font_);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { kv::Raise(onColumnClick_, this, column); });
}

void TListView2::SetHeaderColor(TColor value) {
  if (value == headerColor_) return;
  headerColor_ = value;
  header()->viewport()->update();
}

void TListView2::SetDisableFontColor(TColor value) {
  disableFontColor_ = value;
  update();
  header()->viewport()->update();
}

void TListView2::SetFont(const kv::VclFont& value) {
  font_ = value;
  kv::ApplyVclFont(this, font_);
  kv::ApplyVclFont(header(), font_);
  viewport()->update();
}

// Searches the selection, not the current item, so it gives -1 after clearSelection even though Qt
// keeps a current item. The cost grows with the number of rows.
int TListView2::GetItemIndex() const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected()) return i;
  return -1;
}

void TListView2::SetItemIndex(int index) {
  // topLevelItem gives null for an index past the end, so such an index clears the selection just
  // as -1 does.
  QTreeWidgetItem* item = index >= 0 ? topLevelItem(index) : nullptr;
  clearSelection();
  if (!item) return;
  setCurrentItem(item);
  item->setSelected(true);
}

QRect TListView2::ItemBounds(const QTreeWidgetItem* item) const { return item ? visualItemRect(item) : QRect(); }

QRect TListView2::ItemLabelRect(const QTreeWidgetItem* item, int column) const {
  if (!item) return QRect();
  return visualRect(indexFromItem(item, column));
}

void TListView2::keyPressEvent(QKeyEvent* e) {
  QTreeWidgetItem* item = currentItem();
  // Only a plain Space counts, the keypad flag being ignored; with Ctrl, Shift or Alt, or without
  // a handler or a current item, the key goes on to the tree view.
  if (onTickToggle_ && item && e->key() == Qt::Key_Space && !(e->modifiers() & ~Qt::KeypadModifier)) {
    onTickToggle_(this, item);
    viewport()->update();
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void TListView2::SetOnCustomDrawItem(TCustomDrawItemEvent handler) {
  onCustomDrawItem_ = std::move(handler);
  viewport()->update();
}

// The handler runs before the standard drawing, so if it leaves defaultDraw true, the row is
// painted over what it drew. Save and restore keep its pen, font or clip changes from reaching
// that drawing or the next rows.
void TListView2::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (onCustomDrawItem_) {
    if (QTreeWidgetItem* item = itemFromIndex(index)) {
      bool defaultDraw = true;
      painter->save();
      {
        kv::Canvas canvas(*painter);
        canvas.font = font_;
        onCustomDrawItem_(const_cast<TListView2*>(this), item, canvas, defaultDraw);
      }
      painter->restore();
      if (!defaultDraw) return;
    }
  }
  QTreeWidget::drawRow(painter, option, index);
}

void TListView2::DrawCellText(kv::Canvas& canvas, const QTreeWidgetItem* item, int column, const QRect& r, int x,
                              int y, const QString& text) const {
  // Room is counted from x, not from the left edge of r: with r from 100 to 179 and x = 104 it is
  // 76, and a text exactly 76 wide is still drawn whole.
  const int room = r.right() + 1 - x;
  QString shown = text;
  if (codeColumns_.count(column) == 0)
    shown = canvas.FitText(text, room);
  else if (canvas.TextWidth(text) > room)
    // A text fits when it is at most `room` wide.
    shown = kv::ShortenCode(text, room + 0.5, [&canvas](const QString& t) { return double(canvas.TextWidth(t)); });
  canvas.TextRect(r, x, y, shown);
  if (!item) return;
  const std::pair<const QTreeWidgetItem*, int> cell(item, column);
  // A cell that fits again, for instance after its column was widened, must lose its old entry, or
  // its tooltip would remain.
  if (shown == text)
    cutTexts_.erase(cell);
  else
    cutTexts_[cell] = text;
}

void TListView2::SetCodeColumn(int column, bool code) {
  if (code)
    codeColumns_.insert(column);
  else
    codeColumns_.erase(column);
  viewport()->update();
}

int TListView2::HeaderTextRoom(int column) const {
  const QString caption = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  // The image is never shown; it gives the canvas something to measure on outside a paint event.
  QImage scratch(1, 1, QImage::Format_ARGB32);
  kv::Canvas canvas(&scratch);
  canvas.font = font_;
  // Matches the insets used by paintSection, with one pixel spare: a caption 50 wide gives 63,
  // which leaves a text area of 51.
  return canvas.TextWidth(caption) + 2 * kv::kHeaderTextInset + 1;
}

QString TListView2::CutCellText(const QTreeWidgetItem* item, int column) const {
  if (!item) return QString();
  const auto found = cutTexts_.find({item, column});
  return found == cutTexts_.end() ? QString() : found->second;
}

// The cut cells are known by their items: once items go, all are
// forgotten, and the next paint tells the rest again.
void TListView2::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // A new item may be allocated at the address of a deleted one and would otherwise inherit its
  // tooltip text.
  cutTexts_.clear();
  QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void TListView2::reset() {
  cutTexts_.clear();
  QTreeWidget::reset();
}

bool TListView2::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QModelIndex index = indexAt(help->pos());
    // Away from any cell the index is invalid, the item null and the text empty, so the event
    // falls through to the tree view.
    const QString whole = CutCellText(itemFromIndex(index), index.column());
    if (!whole.isEmpty()) {
      // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves that cell.
      QToolTip::showText(help->globalPos(), whole.trimmed(), viewport(), visualRect(index));
      return true;
    }
  }
  return QTreeWidget::viewportEvent(e);
}

void TListView2::changeEvent(QEvent* e) {
  QTreeWidget::changeEvent(e);
  // The header's caption colour depends on whether the list is enabled, so the header is repainted
  // too.
  if (e->type() == QEvent::EnabledChange) header()->viewport()->update();
}
