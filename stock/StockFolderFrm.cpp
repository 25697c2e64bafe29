/*
 * Shows the folder sets as tabs and the chosen set's folders as a tree, and makes the selected
 * node the current folder whose stock list the main window shows. The tab bar and tree subclasses
 * catch mouse, key and wheel input first, so that MayLeaveFolder can stop a change before the form
 * acts on it. A tab change loads StockFolders, builds the tree from it and selects the root;
 * selecting a node reads its search condition and refreshes the list. Edits go the other way: the
 * tree is changed, SaveTreeToList copies it into StockFolders and stores it, and a failed save
 * reloads the stored state. While code changes the selection itself, buildingTree_ and signal
 * blockers keep the handlers quiet, so the caller must then update the list or CurrentFolder.
 */
#include "StockFolderFrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <vector>

#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ControlClasses.h"
#include "DialogOpeners.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ProjectRecord.h"
#include "Srchconddef.h"
#include "TickCount.h"

namespace {

// Indexes into NodeImages. Index 4 gets no drawing there, so its entry stays a null pixmap.
constexpr int kImageRoot = 0, kImageFolder = 1, kImageFolderSelected = 2, kImageTrash = 3,
              kImageVirtual = 5, kImageVirtualSelected = 6;
// The selected node's face (0xA56110 as a desktop colour value).
const QColor kSelectedFace(16, 97, 165);
// Presses on the current tab this soon after a tab change do not start a drag.
constexpr std::uint32_t kTabDragDelay = 300;

// The node pictures, 16 x 16, drawn here once.
const std::array<QPixmap, 7>& NodeImages() {
  // Built on the first call and not at program start, because a QPixmap needs the application
  // object to exist.
  static const std::array<QPixmap, 7> images = [] {
    std::array<QPixmap, 7> out;
    // Runs one drawing function on a fresh pixmap. The transparent fill is needed because a new
    // QPixmap has undefined content.
    auto make = [](auto draw) {
      QPixmap pixmap(16, 16);
      pixmap.fill(Qt::transparent);
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing);
      draw(p);
      return pixmap;
    };
    // Draws the tab and back first, then the front over them: a slanted flap when open, a plain
    // rectangle when closed. The half-pixel coordinates put the one-pixel outline on pixel
    // centres, so antialiasing does not blur it over two pixels.
    auto folder = [](QPainter& p, QColor back, QColor front, bool open) {
      p.setPen(back.darker(140));
      p.setBrush(back);
      p.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.setBrush(front);
      if (open) {
        QPainterPath path;
        path.moveTo(1.5, 13.5);
        path.lineTo(4.5, 7.5);
        path.lineTo(15.5, 7.5);
        path.lineTo(12.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
      } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
      }
    };
    out[kImageRoot] = make([](QPainter& p) {
      p.setPen(QColor(60, 60, 60));
      p.setBrush(QColor(200, 220, 240));
      p.drawRect(QRectF(2.5, 2.5, 11, 8));
      p.setBrush(QColor(120, 120, 120));
      p.drawRect(QRectF(5.5, 11.5, 5, 2));
    });
    out[kImageFolder] = make([&](QPainter& p) { folder(p, QColor(222, 178, 72), QColor(246, 210, 110), false); });
    out[kImageFolderSelected] =
        make([&](QPainter& p) { folder(p, QColor(222, 178, 72), QColor(252, 226, 150), true); });
    out[kImageTrash] = make([](QPainter& p) {
      p.setPen(QColor(70, 70, 70));
      p.setBrush(QColor(190, 190, 190));
      p.drawRect(QRectF(3.5, 4.5, 9, 10));
      p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
      p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
      p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
      p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
    });
    // Marks a folder as virtual. It has to be drawn after the folder, or the folder's front would
    // cover it.
    auto lens = [](QPainter& p) {
      p.setPen(QPen(QColor(40, 40, 40), 1.5));
      p.setBrush(QColor(255, 255, 255, 200));
      p.drawEllipse(QRectF(7, 6, 5.5, 5.5));
      p.drawLine(QPointF(11.8, 10.8), QPointF(14.5, 13.5));
    };
    out[kImageVirtual] = make([&](QPainter& p) {
      folder(p, QColor(90, 140, 210), QColor(150, 190, 240), false);
      lens(p);
    });
    out[kImageVirtualSelected] = make([&](QPainter& p) {
      folder(p, QColor(90, 140, 210), QColor(180, 210, 250), true);
      lens(p);
    });
    return out;
  }();
  return images;
}

// An index outside the array gives a null pixmap, which the delegate tests for before drawing. The
// range is checked before the cast, so a negative index cannot turn into a huge unsigned one.
QPixmap NodeImage(int index) {
  return index >= 0 && index < static_cast<int>(NodeImages().size()) ? NodeImages()[static_cast<std::size_t>(index)]
                                                                      : QPixmap();
}

// No node gives the unset value, so callers can pass a failed lookup or a missing current item
// straight on.
std::int32_t FolderIdOf(const QTreeWidgetItem* node) {
  return node ? node->data(0, TStockFolderForm::kFolderIdRole).toInt() : kv::kUnsetInt;
}

// Counts the ancestors: the project root is 0, a folder directly under it 1, a folder inside that
// one 2. No node also gives 0.
int LevelOf(const QTreeWidgetItem* node) {
  int level = 0;
  for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
  return level;
}

// Every node in pre-order (the order of the node index).
void CollectNodes(QTreeWidgetItem* node, std::vector<QTreeWidgetItem*>& out) {
  out.push_back(node);
  for (int i = 0; i < node->childCount(); ++i) CollectNodes(node->child(i), out);
}

// Makes a new list at each call. Moving a node keeps the pointers in it good but makes the order
// out of date; clearing the tree makes the pointers dangle.
std::vector<QTreeWidgetItem*> AllNodes(QTreeWidget* tree) {
  std::vector<QTreeWidgetItem*> out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) CollectNodes(tree->topLevelItem(i), out);
  return out;
}

// The node of the folder `id`; none when the tree holds none.
QTreeWidgetItem* NodeOfFolder(QTreeWidget* tree, std::int32_t id) {
  for (QTreeWidgetItem* node : AllNodes(tree))
    if (FolderIdOf(node) == id) return node;
  return nullptr;
}

// A node counts as inside itself, which ReparentNodes relies on to refuse a folder named as its
// own parent.
bool IsInside(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* p = node; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// Stores both pictures on the node; the delegate picks one by the selection state when it paints,
// so a selection change needs no update here.
void SetImages(QTreeWidgetItem* node, int image, int selectedImage) {
  node->setData(0, TStockFolderForm::kImageRole, image);
  node->setData(0, TStockFolderForm::kSelectedImageRole, selectedImage);
}

// The standard set's id as a QString, converted once because it is compared in many places.
const QString& Standard() {
  static const QString id = QString::fromUtf8(kStandardFolderSetId);
  return id;
}

}  // namespace

namespace kv {

// The tree with the window's own right-button handling.
class FolderTreeView : public QTreeWidget {
 public:
  FolderTreeView(TStockFolderForm* form, QWidget* parent) : QTreeWidget(parent), form_(form) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      // The base class does not see a right press, so the current node stays as it was until the
      // form has asked whether the folder may be left.
      form_->StockTreeViewMouseDown(e->button(), e->position().toPoint());
      e->accept();
      return;
    }
    // A press on another folder chooses it: whether the folder may be left
    // is asked before the tree shows the other one chosen.
    QTreeWidgetItem* node = itemAt(e->position().toPoint());
    // The rectangle test leaves out presses beside the node, such as on its expand mark, which
    // open or close a branch without choosing the folder.
    if (e->button() == Qt::LeftButton && node && node != currentItem() &&
        visualItemRect(node).contains(e->position().toPoint()) && !form_->MayLeaveFolder()) {
      e->accept();
      return;
    }
    // Even an allowed press goes through the guard, which holds the change handler back while the
    // base class works and then carries out the selection itself.
    form_->GuardTreeChange([&] { QTreeWidget::mousePressEvent(e); });
  }
  // Which node a key leads to is not known beforehand, so the guard lets the base class move
  // first, then puts the old node back and asks.
  void keyPressEvent(QKeyEvent* e) override {
    form_->GuardTreeChange([&] { QTreeWidget::keyPressEvent(e); });
  }

 private:
  TStockFolderForm* form_;
};

// The tabs, with the window's own drag of a tab onto another.
class FolderSetTabBar : public QTabBar {
 public:
  FolderSetTabBar(TStockFolderForm* form, QWidget* parent) : QTabBar(parent), form_(form) {}

  // Only remembers the press. The drag starts in mouseMoveEvent once the mouse has gone far
  // enough, so a plain click remains a click.
  void ArmDrag(const QPoint& pos) {
    armed_ = true;
    dragging_ = false;
    pressPos_ = pos;
  }
  // Ends an armed or a running drag and takes back the cursor that mouseMoveEvent has set.
  void CancelDrag() {
    armed_ = dragging_ = false;
    unsetCursor();
  }
  bool Dragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // The tab changes first, then the window sees the press. A press on
    // another tab chooses another set (and its root folder).
    const int index = tabAt(e->position().toPoint());
    // Asked before the base class gets the press, because its tab change would load the other set
    // at once. The right button is included since FolderSetTabControlMouseDown also changes the
    // tab for it.
    if ((e->button() == Qt::LeftButton || e->button() == Qt::RightButton) && index >= 0 &&
        index != currentIndex() && !form_->MayLeaveFolder()) {
      e->accept();
      return;
    }
    QTabBar::mousePressEvent(e);
    // Must follow the base class call: when the press has just changed the tab, LastTabChangeTick
    // is fresh by now and the handler does not arm a drag for it.
    form_->FolderSetTabControlMouseDown(e->button(), e->position().toPoint());
    e->accept();
  }
  void wheelEvent(QWheelEvent* e) override {
    form_->GuardTabChange([&] { QTabBar::wheelEvent(e); });
  }
  void keyPressEvent(QKeyEvent* e) override {
    form_->GuardTabChange([&] { QTabBar::keyPressEvent(e); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint pos = e->position().toPoint();
    // Below the system's drag distance the movement counts as an unsteady click. The left button
    // must still be down.
    if (armed_ && !dragging_ && (e->buttons() & Qt::LeftButton) &&
        (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
      dragging_ = true;
    if (dragging_) {
      // A drop is accepted only on a tab.
      setCursor(tabAt(pos) >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
      e->accept();
      return;
    }
    QTabBar::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Read before CancelDrag clears the flag.
    const bool drop = dragging_ && e->button() == Qt::LeftButton;
    const int index = tabAt(e->position().toPoint());
    // The drag is ended before the base class and the drop handler run, so no drag state or cursor
    // is left while the drop rebuilds the tree.
    if (e->button() == Qt::LeftButton) CancelDrag();
    QTabBar::mouseReleaseEvent(e);
    // Comes last because the drop swaps tabs and loads a set. Released outside the tabs, index is
    // -1 and the drag has no effect.
    if (drop && index >= 0) form_->FolderSetTabControlDragDrop(index);
  }

 private:
  TStockFolderForm* form_;
  bool armed_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
};

// Draws a node: its picture and its text, the selected node's text on the
// selection face in white. A text wider than the tree's room is cut with
// "…" and shown whole as the node's tooltip.
class FolderNodeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Paints the whole row without the base class, so the style adds no highlight or focus frame of
  // its own.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const auto* view = qobject_cast<const QTreeWidget*>(option.widget);
    const QColor treeColor = view ? view->palette().color(QPalette::Base) : QColor(Qt::white);
    const QColor fontColor = view ? view->palette().color(QPalette::Text) : QColor(Qt::black);
    const bool selected = option.state & QStyle::State_Selected;
    const QPixmap image = NodeImage(
        index.data(selected ? TStockFolderForm::kSelectedImageRole : TStockFolderForm::kImageRole)
            .toInt());
    const QRect row = option.rect;
    // Centres the 16-pixel picture in the row: a row 18 high leaves 1 pixel above and below.
    const QRect imageRect(row.left() + 2, row.top() + (row.height() - 16) / 2, 16, 16);
    const Label label = LabelOf(option, index);

    // The painter is shared with the other rows, so its pen and font must be put back at the end.
    painter->save();
    painter->fillRect(QRect(row.left(), row.top(), label.rect.left() - row.left() - 1, row.height()),
                      treeColor);
    if (!image.isNull()) painter->drawPixmap(imageRect.topLeft(), image);
    if (selected) {
      // The face reaches 2 pixels beyond the label on the right; LabelOf keeps room for that. The
      // text below starts 2 pixels inside the label.
      painter->fillRect(label.rect.adjusted(0, 0, 2, 0), kSelectedFace);
      painter->setPen(Qt::white);
    } else {
      painter->fillRect(label.rect, treeColor);
      painter->setPen(fontColor);
    }
    painter->setFont(option.font);
    painter->drawText(label.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label.text);
    painter->restore();
  }

  // Compares the text as painted with the whole text, so a tooltip comes up only for a name that
  // was cut. For a name shown whole, a tooltip still open from another row is hidden.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = index.data(Qt::DisplayRole).toString();
    if (LabelOf(option, index).text != whole) {
      QToolTip::showText(event->globalPos(), whole, view);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }

 private:
  // Shared by paint and helpEvent, so both agree on whether the text was cut.
  struct Label {
    QRect rect;
    QString text;
  };
  // Where the node's text stands and what of it fits: up to the visible
  // right edge of the tree.
  static Label LabelOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QRect row = option.rect;
    // 2 pixels of margin, 16 of picture and 4 of gap: the text label begins 22 pixels into the
    // row.
    const int left = row.left() + 2 + 16 + 4;
    int right = row.right();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
      right = std::min(right, view->viewport()->width() - 1);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The 6 pixels are the label's 4 of padding and the 2 by which the selected face is wider.
    // With left 41 and right 199 the room is 153; a text that wide gives a label from 41 to 197,
    // and its face ends at 199. In a very narrow tree the room stops at 0.
    const int room = std::max(0, right - left + 1 - 6);
    const QString shown = option.fontMetrics.horizontalAdvance(text) <= room
                              ? text
                              : option.fontMetrics.elidedText(text, Qt::ElideRight, room);
    return {QRect(left, row.top(), option.fontMetrics.horizontalAdvance(shown) + 4, row.height()), shown};
  }

 public:
  // Asks for the width of the uncut text plus 30 pixels, so a text of 50 gives 80. The height is
  // at least 18, which holds the 16-pixel picture even with a small font.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    return QSize(16 + 8 + option.fontMetrics.horizontalAdvance(text) + 6,
                 std::max(18, option.fontMetrics.height() + 2));
  }
};

}  // namespace kv

// --- construction ------------------------------------------------------------

namespace {

// Places the label and the four move buttons of the folder-move panel: in
// one row when the panel is wide enough, else the label (wrapped as needed)
// above the buttons, the panel as high as that takes.
class MovePanelPlacer : public QObject {
 public:
  // The panel is the parent and so deletes the placer. Label and buttons are only pointed to, and
  // must live as long as the panel does.
  MovePanelPlacer(QWidget* panel, QLabel* label, std::vector<QWidget*> buttons)
      : QObject(panel), panel_(panel), label_(label), buttons_(std::move(buttons)) {
    panel->installEventFilter(this);
    Place();
  }

  // Returns false so that the panel still handles its own events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && event->type() == QEvent::Resize) Place();
    return false;
  }

 private:
  void Place() {
    constexpr int kButtonH = 20;
    const int count = int(buttons_.size());
    // 24 pixels each, 4 apart; narrower (down to 18 and 2) in a narrow dock.
    int buttonW = 24, gap = 4;
    // Four buttons need 4 + 96 + 12 + 4 = 116 pixels. At a panel width of 100 the gap becomes 2
    // and each button (100 - 8 - 6) / 4 = 21 wide. Below 86 the 18-pixel minimum holds and the row
    // no longer fits.
    if (4 + count * buttonW + (count - 1) * gap + 4 > panel_->width()) {
      gap = 2;
      buttonW = std::max(18, (panel_->width() - 8 - (count - 1) * gap) / count);
    }
    const int buttonsW = count * buttonW + (count - 1) * gap;
    const QFontMetrics fm(label_->font());
    const int labelW = fm.horizontalAdvance(label_->text());
    const int width = panel_->width();
    int x = 0, y = 0, height = 33;
    // Label and buttons share a row when both fit with their margins: a label of 120 with four
    // full buttons needs 8 + 120 + 6 + 108 + 4 = 246 pixels.
    if (8 + labelW + 6 + buttonsW + 4 <= width) {
      label_->setGeometry(8, 8, labelW, 18);
      x = 8 + labelW + 6;
      y = 6;
    } else {
      // At least 1 keeps the wrapping rectangle valid in a panel narrower than its margins. The
      // height of 1000 is only an upper bound for measuring.
      const int room = std::max(1, width - 8);
      const int labelH = fm.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, label_->text()).height();
      label_->setGeometry(4, 4, room, labelH);
      x = 4;
      y = 4 + labelH + 3;
      // Label height, button height and margins added up: a label 30 high puts the buttons at 37
      // and makes the panel 62 high.
      height = y + kButtonH + 5;
    }
    for (QWidget* b : buttons_) {
      b->setGeometry(x, y, buttonW, kButtonH);
      x += buttonW + gap;
    }
    // Setting the height sends a resize event that leads back into Place. The height depends on
    // the width alone, so the second pass finds it already right and the recursion ends.
    if (panel_->height() != height) panel_->setFixedHeight(height);
  }

  QWidget* panel_;
  QLabel* label_;
  std::vector<QWidget*> buttons_;
};

}  // namespace

TStockFolderForm::TStockFolderForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StockFolderForm"));
  setWindowTitle(QStringLiteral("在庫フォルダ"));
  resize(352, 497);
  kv::ApplyVclFont(this, kv::VclFont{QStringLiteral("ＭＳ Ｐゴシック"), 12, 0, clBlack});

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  mainPanel_ = new QWidget(this);
  mainPanel_->setObjectName(QStringLiteral("MainPanel"));
  auto* mainLayout = new QVBoxLayout(mainPanel_);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(0);
  outer->addWidget(mainPanel_, 1);

  tabs_ = new kv::FolderSetTabBar(this, mainPanel_);
  tabs_->setObjectName(QStringLiteral("FolderSetTabControl"));
  tabs_->setExpanding(false);
  tabs_->setMovable(false);
  tabs_->setDrawBase(true);
  mainLayout->addWidget(tabs_);
  // The index is dropped because the handler reads the current tab itself, as it must when it is
  // called directly.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { FolderSetTabControlChange(); });

  tree_ = new kv::FolderTreeView(this, mainPanel_);
  tree_->setObjectName(QStringLiteral("StockTreeView"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setIndentation(19);
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setFocusPolicy(Qt::ClickFocus);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The tree does not take ownership of a delegate, so the tree is also given as its parent.
  tree_->setItemDelegate(new kv::FolderNodeDelegate(tree_));
  tree_->setIconSize(QSize(16, 16));
  {
    // The delegate takes its background and text colours from this palette.
    QPalette palette = tree_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // The nodes draw their own selection; the rows stay white.
    palette.setColor(QPalette::Highlight, Qt::white);
    tree_->setPalette(palette);
  }
  mainLayout->addWidget(tree_, 1);
  // Clearing, building and moving nodes also change the current item. Without the flag, such steps
  // would search and refresh the stock list.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
            if (!buildingTree_) StockTreeViewChange(current);
          });

  folderMovePanel_ = new QWidget(this);
  folderMovePanel_->setObjectName(QStringLiteral("FolderMovePanel"));
  // The one-row height to start with; the placer below raises it when the label needs a row of its
  // own.
  folderMovePanel_->setFixedHeight(33);
  outer->addWidget(folderMovePanel_);
  auto* moveLabel = new QLabel(QStringLiteral("選択フォルダの移動"), folderMovePanel_);
  moveLabel->setWordWrap(true);
  std::vector<QWidget*> moveButtons;
  // One row of the button table; target is the address of the member that receives the new button.
  struct ButtonDef {
    TBitBtn2** target;
    const char* name;
    const char* caption;
    const char* hint;
    void (TStockFolderForm::*click)();
  };
  const ButtonDef buttons[] = {
      {&upBtn_, "UpBtn", "↑", "上へ", &TStockFolderForm::UpBtnClick},
      {&downBtn_, "DownBtn", "↓", "下へ", &TStockFolderForm::DownBtnClick},
      {&leftBtn_, "LeftBtn", "←", "左へ", &TStockFolderForm::LeftBtnClick},
      {&rightBtn_, "RightBtn", "→", "右へ", &TStockFolderForm::RightBtnClick},
  };
  for (const ButtonDef& def : buttons) {
    auto* button = new TBitBtn2(folderMovePanel_);
    button->setObjectName(QString::fromLatin1(def.name));
    button->SetCaption(QString::fromUtf8(def.caption));
    button->setToolTip(QString::fromUtf8(def.hint));
    // A click on a move button leaves the keyboard focus where it was, so the tree can still be
    // used with the keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(24, 20);
    // Copied out of the table because the click handler outlives both the loop and the local
    // array.
    const auto click = def.click;
    button->SetOnClick([this, click](QObject*) { (this->*click)(); });
    StyleButton(button);
    *def.target = button;
    moveButtons.push_back(button);
  }
  // Made last, since its constructor already measures the label and places the buttons. The panel
  // owns it.
  new MovePanelPlacer(folderMovePanel_, moveLabel, std::move(moveButtons));

  BuildMenus();
  StylePanel(mainPanel_);
  StylePanel(folderMovePanel_);
  kv::SetControlColor(mainPanel_, clWhite);
  kv::SetControlColor(folderMovePanel_, clWhite);
  kv::RegisterApplicationWindow(this);
}

TStockFolderForm::~TStockFolderForm() = default;

void TStockFolderForm::BuildMenus() {
  // Makes a menu entry that calls the given method. The object name is what MenuItem looks for
  // later; an image of -1 means no icon.
  auto addItem = [this](QMenu* menu, const char* name, const char* caption, void (TStockFolderForm::*click)(),
                        int image = -1) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (image >= 0) action->setIcon(QIcon(NodeImage(image)));
    connect(action, &QAction::triggered, this, [this, click] { (this->*click)(); });
    return action;
  };
  rootNodeMenu_ = new QMenu(this);
  rootNodeMenu_->setObjectName(QStringLiteral("RootNodeMenu"));
  addItem(rootNodeMenu_, "NewFolderMenu", "新しいフォルダ(&N)...", &TStockFolderForm::NewFolderMenuClick,
          kImageFolder);
  addItem(rootNodeMenu_, "NewVirtualFolderMenu", "新しい仮想フォルダ(&V)...",
          &TStockFolderForm::NewVirtualFolderMenuClick, kImageVirtual);
  // Decided at each opening because the current set changes meanwhile: ordinary folders can be
  // made only in the standard set, virtual ones in the other sets too. MenuItem's result is used
  // directly, so the name here must match the one given to addItem.
  connect(rootNodeMenu_, &QMenu::aboutToShow, this, [this] {
    MenuItem(QStringLiteral("NewFolderMenu"))->setVisible(CurrentFolderSet.fsid == Standard());
  });

  folderNodeMenu_ = new QMenu(this);
  folderNodeMenu_->setObjectName(QStringLiteral("FolderNodeMenu"));
  addItem(folderNodeMenu_, "VirtualSrchCondMenu", "検索条件の設定(&S)...",
          &TStockFolderForm::VirtualSrchCondMenuClick);
  folderNodeMenu_->addSeparator();
  addItem(folderNodeMenu_, "NewFolderFromFolderMenu", "新しいフォルダ(&N)...",
          &TStockFolderForm::NewFolderMenuClick, kImageFolder);
  addItem(folderNodeMenu_, "NewVirtualFolderFromFolderMenu", "新しい仮想フォルダ(&V)...",
          &TStockFolderForm::NewVirtualFolderMenuClick, kImageVirtual);
  folderNodeMenu_->addSeparator();
  addItem(folderNodeMenu_, "ChangeFolderNameMenu", "フォルダ名称を変更(&R)...",
          &TStockFolderForm::ChangeFolderNameMenuClick);
  addItem(folderNodeMenu_, "DeleteFolderMenu", "フォルダの削除(&D)", &TStockFolderForm::DeleteFolderMenuClick);
  // The search condition entry is offered only for a folder with a virtual id.
  connect(folderNodeMenu_, &QMenu::aboutToShow, this, [this] {
    MenuItem(QStringLiteral("NewFolderFromFolderMenu"))->setVisible(CurrentFolderSet.fsid == Standard());
    MenuItem(QStringLiteral("VirtualSrchCondMenu"))
        ->setVisible(!kv::TrimBlanks(CurrentFolder.virtualId).isEmpty());
  });

  trushBoxMenu_ = new QMenu(this);
  trushBoxMenu_->setObjectName(QStringLiteral("TrushBoxMenu"));
  addItem(trushBoxMenu_, "VoidTrushBoxMenu", "ごみ箱を空にする(&Y)", &TStockFolderForm::VoidTrushBoxMenuClick);

  folderSetPopupMenu_ = new QMenu(this);
  folderSetPopupMenu_->setObjectName(QStringLiteral("FolderSetPopupMenu"));
  addItem(folderSetPopupMenu_, "ChangeFolderSetNameMenu", "タブ名称変更(&R)...",
          &TStockFolderForm::ChangeFolderSetNameMenuClick);
  addItem(folderSetPopupMenu_, "NewFolderSetMenu", "新規タブ作成(&N)...", &TStockFolderForm::NewFolderSetMenuClick);
  folderSetPopupMenu_->addSeparator();
  addItem(folderSetPopupMenu_, "DeleteTabMenu", "タブの削除(&D)", &TStockFolderForm::DeleteTabMenuClick);
  // The standard tab can be neither renamed nor deleted. The right press has made the tab under
  // the mouse current before the menu opens, so the current tab is the one meant.
  connect(folderSetPopupMenu_, &QMenu::aboutToShow, this, [this] {
    FolderSetRecord set;
    if (!CurrentTabSet(set)) return;
    const bool own = set.fsid != Standard();
    MenuItem(QStringLiteral("ChangeFolderSetNameMenu"))->setVisible(own);
    MenuItem(QStringLiteral("DeleteTabMenu"))->setVisible(own);
  });
}

// Returns the first match over the four menus. Object names must therefore differ between menus,
// which is why the folder menu's entries for new folders have longer names than those of the root
// menu.
QAction* TStockFolderForm::MenuItem(const QString& name) const {
  for (QMenu* menu : {rootNodeMenu_, folderNodeMenu_, trushBoxMenu_, folderSetPopupMenu_})
    for (QAction* action : menu->actions())
      if (action->objectName() == name) return action;
  return nullptr;
}

QTabBar* TStockFolderForm::FolderSetTabControl() const { return tabs_; }
QTreeWidget* TStockFolderForm::StockTreeView() const { return tree_; }

void TStockFolderForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  MainRestoreDockSize(this);
}

// The dock's close handler is told before the window hides.
void TStockFolderForm::closeEvent(QCloseEvent* event) {
  kv::Raise(onDockClose_, this);
  hide();
  event->accept();
}

// --- tabs --------------------------------------------------------------------

void TStockFolderForm::BuildFolderSetTabs() {
  // Removing and adding tabs changes the current index, and the signal would load a set for each
  // step. The caller therefore has to choose a tab and load its folders afterwards.
  const QSignalBlocker blocker(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  tabSets_.clear();
  for (std::size_t i = 0; i < FolderSets.size(); ++i) {
    const int index = tabs_->addTab(FolderSets[i].name);
    // The tab carries a key into tabSets_, not its own position. A dropped tab swaps its key with
    // another, and tabSets_ needs no change.
    tabs_->setTabData(index, static_cast<int>(i));
    tabSets_[static_cast<int>(i)] = FolderSets[i].fsid;
  }
}

// False when there is no tab, when its key is unknown or when the set can no longer be found;
// callers then leave everything as it is.
bool TStockFolderForm::CurrentTabSet(FolderSetRecord& set) const {
  const int index = tabs_->currentIndex();
  if (index < 0) return false;
  const auto it = tabSets_.find(tabs_->tabData(index).toInt());
  return it != tabSets_.end() && FindFolderSet(it->second, set);
}

// Returns true only when the wanted set has a tab. Otherwise the standard tab, or the first one if
// there is none, is chosen and loaded, and the result is false.
bool TStockFolderForm::SelectFolderSet(const QString& fsid) {
  int standardTab = -1;
  for (int i = 0; i < tabs_->count(); ++i) {
    const auto it = tabSets_.find(tabs_->tabData(i).toInt());
    FolderSetRecord set;
    if (it == tabSets_.end() || !FindFolderSet(it->second, set)) return false;
    if (set.fsid == fsid) {
      {
        // No signal would come if this tab were already current, so the signal is blocked and the
        // handler called directly: the set is loaded exactly once in both cases.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(i);
      }
      FolderSetTabControlChange();
      return true;
    }
    if (standardTab < 0 && set.fsid == Standard()) standardTab = i;
  }
  if (tabs_->count() > 0) {
    {
      const QSignalBlocker blocker(tabs_);
      tabs_->setCurrentIndex(standardTab >= 0 ? standardTab : 0);
    }
    FolderSetTabControlChange();
  }
  return false;
}

// The order matters: the folders are loaded before the tree is built from them, and the tree must
// stand before its root can be selected. Selecting the root then refreshes the stock list.
void TStockFolderForm::FolderSetTabControlChange() {
  FolderSetRecord set;
  if (!CurrentTabSet(set)) return;
  CurrentFolderSet = set;
  LoadStockFolders(StockFolders, set.fsid);
  BuildFolderTree();
  SelectNode(rootNode_);
  // Taken after the loading, so that a slow load does not use up the delay before a tab can be
  // dragged.
  LastTabChangeTick = kv::GetTickCount32();
}

void TStockFolderForm::FolderSetTabControlMouseDown(Qt::MouseButton button, const QPoint& pos) {
  const int index = tabs_->tabAt(pos);
  if (button == Qt::RightButton) {
    if (index < 0) return;
    // The popup commands work on the current tab, so the tab under the mouse is made current
    // first.
    if (index != tabs_->currentIndex()) {
      {
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(index);
      }
      FolderSetTabControlChange();
    }
    folderSetPopupMenu_->popup(tabs_->mapToGlobal(pos));
    return;
  }
  if (button != Qt::LeftButton) return;
  const std::uint32_t now = kv::GetTickCount32();
  const auto doubleClick = static_cast<std::uint32_t>(QApplication::doubleClickInterval());
  // A second press within the double-click time must not begin a drag. With an interval of 400,
  // presses at 1000 and 1250 cancel it, while one at 1700 may arm it if the last tab change is
  // more than the drag delay ago.
  if (!kv::LongPressElapsed(lastLeftPressTick_, now, doubleClick)) {
    tabs_->CancelDrag();
  } else if (index >= 0 && index == tabs_->currentIndex() &&
             kv::LongPressElapsed(LastTabChangeTick, now, kTabDragDelay)) {
    tabs_->ArmDrag(pos);
    // Remembered for the drop, which is told only the target tab.
    DragTabIndex = index;
  }
  lastLeftPressTick_ = now;
}

// Swaps the dragged tab with the one it is dropped on, without shifting those between: dropping A
// on C in A, B, C gives C, B, A. A drop on the same tab, or an index that is out of range, does
// nothing.
void TStockFolderForm::FolderSetTabControlDragDrop(int dropIndex) {
  if (dropIndex < 0 || dropIndex >= tabs_->count() || DragTabIndex < 0 || DragTabIndex >= tabs_->count() ||
      dropIndex == DragTabIndex)
    return;
  {
    const QSignalBlocker blocker(tabs_);
    const QString caption = tabs_->tabText(DragTabIndex);
    const QVariant value = tabs_->tabData(DragTabIndex);
    // Caption and key have to move together, or a tab would show one set's name and open another.
    tabs_->setTabText(DragTabIndex, tabs_->tabText(dropIndex));
    tabs_->setTabData(DragTabIndex, tabs_->tabData(dropIndex));
    tabs_->setTabText(dropIndex, caption);
    tabs_->setTabData(dropIndex, value);
  }
  // Each set's rank becomes its tab position, counted from 0. A tab whose set cannot be found ends
  // the work before the list is saved.
  for (int i = 0; i < tabs_->count(); ++i) {
    const auto it = tabSets_.find(tabs_->tabData(i).toInt());
    FolderSetRecord set;
    if (it == tabSets_.end() || !FindFolderSet(it->second, set)) return;
    set.rank = i;
    UpdateFolderSet(set.fsid, set);
  }
  // The sets in their new order, so that tabs built again keep it.
  std::stable_sort(FolderSets.begin(), FolderSets.end(),
                   [](const FolderSetRecord& a, const FolderSetRecord& b) { return a.rank < b.rank; });
  SaveFolderSetList();
  {
    // The selection follows the dragged set to its new place; its tree is then loaded by the
    // direct call below.
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(dropIndex);
  }
  FolderSetTabControlChange();
}

// Rebuilds the tabs after a set was added or deleted and goes to the standard set. The current set
// may just have been deleted, so nothing is taken over from it.
void TStockFolderForm::ReloadAfterSetChange() {
  BuildFolderSetTabs();
  FolderSetRecord standard;
  if (!FindFolderSet(Standard(), standard)) {
    // When the list has no standard set, one is made up in memory so that its folders can still be
    // loaded.
    standard.fsid = Standard();
    standard.name = QString::fromUtf8(kStandardFolderSetName);
    standard.rank = 0;
  }
  CurrentFolderSet = standard;
  for (int i = 0; i < tabs_->count(); ++i) {
    const auto it = tabSets_.find(tabs_->tabData(i).toInt());
    if (it != tabSets_.end() && it->second == Standard()) {
      const QSignalBlocker blocker(tabs_);
      tabs_->setCurrentIndex(i);
      break;
    }
  }
  LoadStockFolders(StockFolders, CurrentFolderSet.fsid);
  BuildFolderTree();
  SelectNode(rootNode_);
}

void TStockFolderForm::NewFolderSetMenuClick() {
  // A new tab shows the standard set's root afterwards.
  if (!MayLeaveFolder()) return;
  QString name;
  if (ShowNameInputDialog(name, QStringLiteral("新しいタブ名を入力"), QStringLiteral("タブ名"),
                          QStringLiteral("新しいタブ名編集"), 0, 16, false) != kv::mrOk)
    return;
  // Names are compared exactly, so a difference in letter case makes another name.
  if (std::any_of(FolderSets.begin(), FolderSets.end(),
                  [&](const FolderSetRecord& s) { return s.name == name; })) {
    ShowErrorMessage(this, "タブ[%s]は既に存在します。", name);
    return;
  }
  // An empty id from AddFolderSet means that the set was not stored.
  if (AddFolderSet(name).isEmpty()) {
    ShowErrorMessage(this, "新規タブ[%s]の保存に失敗しました。", name);
    return;
  }
  ReloadAfterSetChange();
}

void TStockFolderForm::ChangeFolderSetNameMenuClick() {
  QTreeWidgetItem* selected = tree_->currentItem();
  FolderSetRecord set;
  if (!selected || !CurrentTabSet(set)) return;
  QString name = set.name;
  if (ShowNameInputDialog(name, QStringLiteral("新しいタブ名称を入力"), QStringLiteral("タブ名"),
                          QStringLiteral("新しいタブ名称編集"), 0, 32, false) != kv::mrOk ||
      name == set.name)
    return;
  if (!RenameFolderSet(set.fsid, name)) {
    ShowErrorMessage(this, "タブ[%s]の名称変更に失敗しました", set.name);
    return;
  }
  // The tab keeps its place and key, so changing its text is enough. CurrentFolderSet is a
  // separate copy and needs the new name too.
  tabs_->setTabText(tabs_->currentIndex(), name);
  if (CurrentFolderSet.fsid == set.fsid) CurrentFolderSet.name = name;
  // Noted before the tree is rebuilt, so that the same folder can be selected again without a new
  // search.
  const std::int32_t folderId = CurrentFolder.folderId;
  LoadStockFolders(StockFolders, CurrentFolderSet.fsid);
  BuildFolderTree();
  SelectListedFolder(folderId);
}

void TStockFolderForm::DeleteTabMenuClick() {
  FolderSetRecord set;
  // MayLeaveFolder is asked after the tab's set is known and before the user is asked to confirm
  // the deletion.
  if (!CurrentTabSet(set) || !MayLeaveFolder()) return;
  if (AskYesNo(this, "タブ[%ls]を削除してもよろしいですか。", set.name) != kv::kAnswerYes) return;
  if (!DeleteFolderSet(set.fsid)) {
    ShowErrorMessage(this, "タブ[%ls]の削除に失敗しました", set.name);
    return;
  }
  ReloadAfterSetChange();
}

// --- tree --------------------------------------------------------------------

bool TStockFolderForm::FindFolder(const QTreeWidgetItem* node, StockFolderRecord& folder) const {
  // Looks up the node's id in StockFolders. False for no node or for an id that is not in the
  // list.
  return node && StockFolders.FindById(FolderIdOf(node), folder);
}

// Clearing deletes the nodes, so the remembered pointers are reset with it. The flag is false
// afterwards, even if the caller had set it.
void TStockFolderForm::ClearTree() {
  buildingTree_ = true;
  tree_->clear();
  buildingTree_ = false;
  rootNode_ = trashNode_ = lastSelectedNode_ = nullptr;
}

void TStockFolderForm::BuildFolderTree() {
  // A hidden window builds nothing and keeps its old tree and node pointers.
  if (!isVisible()) return;
  ClearTree();
  // Has to come after ClearTree, which leaves the flag false.
  buildingTree_ = true;
  rootNode_ = new QTreeWidgetItem(tree_, QStringList(CurrentProject.Name));
  rootNode_->setData(0, kFolderIdRole, ROOT_FOLDER_ID);
  SetImages(rootNode_, kImageRoot, kImageRoot);
  // The first and last list entries are the root and the trash, which get their nodes separately:
  // with 5 entries the loop takes 1 to 3. The folders are first put directly under the root;
  // ReparentNodes then nests them.
  for (int i = 1; i <= StockFolders.Count() - 2; ++i) {
    const StockFolderRecord& folder = StockFolders.IdAt(i);
    auto* node = new QTreeWidgetItem(rootNode_, QStringList(folder.name));
    node->setData(0, kFolderIdRole, folder.folderId);
    if (folder.virtualId.isEmpty()) SetImages(node, kImageFolder, kImageFolderSelected);
    else SetImages(node, kImageVirtual, kImageVirtualSelected);
  }
  StockFolderRecord trash;
  StockFolders.FindById(TRASH_FOLDER_ID, trash);
  // Added after the folders, so that the trash is the root's last child. SaveTreeToList stops at
  // it, and new folders are inserted before it.
  trashNode_ = new QTreeWidgetItem(rootNode_, QStringList(trash.name));
  trashNode_->setData(0, kFolderIdRole, TRASH_FOLDER_ID);
  SetImages(trashNode_, kImageTrash, kImageTrash);
  rootNode_->setExpanded(true);
  // Nesting comes before expanding, because a node taken out of the tree loses its expanded state.
  ReparentNodes();
  ApplyExpandedState();
  buildingTree_ = false;
}

// Moves each folder under its stored parent. When the parent stands before the node, the node goes
// to the same or an earlier place and later nodes keep their index: in root, A, B, C with C
// belonging to A, the order becomes root, A, C, B and the walk ends.
void TStockFolderForm::ReparentNodes() {
  for (std::size_t i = 0;; ++i) {
    // The node index order changes as nodes move.
    const std::vector<QTreeWidgetItem*> nodes = AllNodes(tree_);
    if (i >= nodes.size()) break;
    QTreeWidgetItem* node = nodes[i];
    StockFolderRecord folder;
    if (!FindFolder(node, folder) || folder.folderId == TRASH_FOLDER_ID) continue;
    // An unset parent or 0 means directly under the root, where the node already is.
    // SaveTreeToList writes 0 for such folders.
    if (kv::IsUnsetInt(folder.parent) || folder.parent == 0) continue;
    const auto target = std::find_if(nodes.begin(), nodes.end(), [&](QTreeWidgetItem* n) {
      StockFolderRecord f;
      return FindFolder(n, f) && f.folderId == folder.parent;
    });
    // A parent that is the node itself or lies below it would cut the
    // sub-tree off the tree: such a node stays where it is.
    if (target == nodes.end() || IsInside(*target, node)) continue;
    node->parent()->removeChild(node);
    (*target)->addChild(node);
  }
}

// The root was already expanded when it was built. A folder with no stored state is closed.
void TStockFolderForm::ApplyExpandedState() {
  for (QTreeWidgetItem* node : AllNodes(tree_)) {
    if (node == rootNode_ || node == trashNode_) continue;
    StockFolderRecord folder;
    if (!FindFolder(node, folder)) continue;
    node->setExpanded(!kv::IsUnsetInt(folder.open) && folder.open != 0);
  }
}

// Writes the shape of the tree into StockFolders and stores the list. The rank is the place in
// pre-order, counted from 1 after the root; the walk ends at the trash, whose record is left
// unchanged.
bool TStockFolderForm::SaveTreeToList() {
  int counter = 1;
  const std::vector<QTreeWidgetItem*> nodes = AllNodes(tree_);
  for (std::size_t i = 1; i < nodes.size(); ++i, ++counter) {
    QTreeWidgetItem* node = nodes[i];
    StockFolderRecord folder;
    if (!FindFolder(node, folder)) continue;
    if (folder.folderId == TRASH_FOLDER_ID) break;
    folder.rank = counter;
    folder.open = node->isExpanded() ? 1 : 0;
    // Only a nested folder gets a parent id: with B in A under the root, B at level 2 stores A's
    // id and A at level 1 stores 0.
    folder.parent = LevelOf(node) > 1 ? FolderIdOf(node->parent()) : 0;
    StockFolders.ReplaceById(folder.folderId, folder);
  }
  return SaveStockFolderList(StockFolders, CurrentFolderSet.fsid);
}

// CurrentFolder is set first, because the steps after it work on the current folder; a node with
// no record leaves it blank. Called from a Qt signal, so exceptions are caught here and do not
// pass through Qt's event handling.
void TStockFolderForm::StockTreeViewChange(QTreeWidgetItem* node) {
  try {
    if (!FindFolder(node, CurrentFolder)) StockFolderRecordInit(CurrentFolder);
    ReadSearchCondition(CurrentFolderSearchId());
    MainRefreshStockList(false, false);
    MainUpdateButtons();
  } catch (...) {
    // A failure here leaves the list as it was, and is told.
    kv::HandleAppException(QStringLiteral("在庫一覧を表示できませんでした。"));
  }
}

// Lets the input act, notes where it led, puts the old node back and only then asks. If allowed,
// the new node is chosen again with the handler active, so the list is refreshed once. Both nodes
// must still exist after the question.
void TStockFolderForm::GuardTreeChange(const std::function<void()>& handle) {
  QTreeWidgetItem* before = tree_->currentItem();
  {
    // The change is the user's only once it is allowed.
    const QScopedValueRollback<bool> holding(buildingTree_, true);
    handle();
  }
  QTreeWidgetItem* after = tree_->currentItem();
  if (after == before) return;
  // While asked, the tree shows the folder the list still shows.
  {
    const QScopedValueRollback<bool> holding(buildingTree_, true);
    tree_->setCurrentItem(before);
  }
  if (!MayLeaveFolder()) return;
  tree_->setCurrentItem(after);
}

// The same steps for the tabs. Signals are blocked for each index change, so the set is loaded by
// the one direct call at the end.
void TStockFolderForm::GuardTabChange(const std::function<void()>& handle) {
  const int before = tabs_->currentIndex();
  {
    const QSignalBlocker blocker(tabs_);
    handle();
  }
  const int after = tabs_->currentIndex();
  if (after == before) return;
  {
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(before);
  }
  if (!MayLeaveFolder()) return;
  {
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(after);
  }
  FolderSetTabControlChange();
}

void TStockFolderForm::SelectNode(QTreeWidgetItem* node) {
  if (!node) return;
  // Setting the current item to itself sends no signal, so the handler is called directly;
  // otherwise the list would not be refreshed.
  if (tree_->currentItem() == node) StockTreeViewChange(node);
  else tree_->setCurrentItem(node);
}

// Selects the folder and refreshes the list. An unknown id gives false and leaves the selection
// alone.
bool TStockFolderForm::SelectFolderById(std::int32_t id) {
  QTreeWidgetItem* node = NodeOfFolder(tree_, id);
  StockFolderRecord folder;
  if (!FindFolder(node, folder)) return false;
  SelectNode(node);
  lastSelectedNode_ = node;
  return true;
}

void TStockFolderForm::SelectFirstNode() {
  if (tree_->topLevelItemCount() > 0) SelectNode(tree_->topLevelItem(0));
}

void TStockFolderForm::StockTreeViewMouseDown(Qt::MouseButton button, const QPoint& pos) {
  if (button != Qt::RightButton) return;
  const QPoint global = tree_->viewport()->mapToGlobal(pos);
  QTreeWidgetItem* node = tree_->itemAt(pos);
  // A press on the empty area opens the root's menu but does not select the root; its commands act
  // on the node that is current.
  if (!node) {
    rootNodeMenu_->popup(global);
    return;
  }
  // The menu acts on the node under the mouse; pressed on the selected
  // one, the list stays as it is.
  if (node != tree_->currentItem()) {
    if (!MayLeaveFolder()) return;
    SelectNode(node);
  }
  StockFolderRecord folder;
  if (!FindFolder(node, folder)) return;
  if (node == rootNode_) rootNodeMenu_->popup(global);
  else if (folder.folderId == TRASH_FOLDER_ID) trushBoxMenu_->popup(global);
  else folderNodeMenu_->popup(global);
}

// --- folders -----------------------------------------------------------------

bool TStockFolderForm::CreateFolderWithImages(const QString& name, const QString& virtualId, int image,
                                              int selectedImage) {
  // The current node becomes the parent of the new folder.
  QTreeWidgetItem* parent = tree_->currentItem();
  if (!parent) return false;
  // A name may occur once in the whole set, whatever the level, and is compared exactly.
  if (std::any_of(StockFolders.Items().begin(), StockFolders.Items().end(),
                  [&](const StockFolderRecord& f) { return f.name == name; }))
    return false;
  const std::int32_t id = NextFolderId();
  auto* node = new QTreeWidgetItem(QStringList(name));
  SetImages(node, image, selectedImage);
  node->setData(0, kFolderIdRole, id);
  // Directly under the root, the new node goes in front of the trash to keep the trash last.
  if (parent == rootNode_ && trashNode_ && trashNode_->parent() == rootNode_)
    rootNode_->insertChild(rootNode_->indexOfChild(trashNode_), node);
  else
    parent->addChild(node);
  // The record must be in the list before SaveTreeToList runs, which skips nodes that have none.
  // Rank, open state and parent are filled in there from the node's place.
  StockFolderRecord folder;
  StockFolderRecordInitWithId(folder, id);
  folder.name = name;
  folder.virtualId = virtualId;
  // The list keeps the trash last.
  auto& items = StockFolders.Items();
  // BuildFolderTree takes the last entry for the trash. A list of root, A, trash therefore becomes
  // root, A, new folder, trash.
  const auto at = !items.empty() && items.back().folderId == TRASH_FOLDER_ID ? items.end() - 1 : items.end();
  items.insert(at, folder);
  if (!SaveTreeToList()) {
    // Drops the new node and its record by reloading. The parent's id is read before the tree is
    // cleared, which deletes the parent node.
    ReloadStoredTree(FolderIdOf(parent));
    return false;
  }
  parent->setExpanded(true);
  return true;
}

// An empty virtual id marks an ordinary folder.
bool TStockFolderForm::CreateFolder(const QString& name) {
  return CreateFolderWithImages(name, QString(), kImageFolder, kImageFolderSelected);
}

bool TStockFolderForm::CreateVirtualFolder(const QString& name) {
  // The fresh GUID in braces, in upper case, is what makes the folder a virtual one.
  return CreateFolderWithImages(name, QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), kImageVirtual,
                                kImageVirtualSelected);
}

void TStockFolderForm::NewFolderMenuClick() {
  if (!tree_->currentItem()) return;
  QString name;
  // An empty name is treated like a cancelled dialog, without a message.
  if (ShowNameInputDialog(name, QStringLiteral("新しいフォルダ名を入力"), QStringLiteral("フォルダ名"),
                          QStringLiteral("新しいフォルダ"), 0, 32, false) != kv::mrOk ||
      name.isEmpty())
    return;
  if (!CreateFolder(name)) ShowErrorMessage(this, "フォルダ[%s]の作成に失敗しました", name);
}

void TStockFolderForm::NewVirtualFolderMenuClick() {
  if (!tree_->currentItem()) return;
  QString name;
  if (ShowNameInputDialog(name, QStringLiteral("新しい仮想フォルダ名"), QStringLiteral("フォルダ名"),
                          QStringLiteral("新しい仮想フォルダ名入力"), 0, 32, false) != kv::mrOk ||
      name.isEmpty())
    return;
  if (!CreateVirtualFolder(name)) ShowErrorMessage(this, "仮想フォルダ[%s]の作成に失敗しました", name);
}

void TStockFolderForm::VirtualSrchCondMenuClick() {
  // The search window searches the list with the condition it stores.
  if (!MayLeaveFolder()) return;
  // The dialog takes no arguments; these settings are passed through FormParams and have to be set
  // before it opens.
  FormParams::SetBool(kv::FormParamName::IsSaveOnly, true);
  FormParams::SetBool(kv::FormParamName::IsSrchBtnCondChange, false);
  ShowSearchDialog();
}

void TStockFolderForm::DeleteFolderMenuClick() {
  if (!tree_->currentItem()) return;
  // A copy, because selecting the root at the end overwrites CurrentFolder.
  const StockFolderRecord folder = CurrentFolder;
  // The project and the trash are no folders to delete.
  if (!StockFolderRecordHasId(folder) || folder.folderId == ROOT_FOLDER_ID ||
      folder.folderId == TRASH_FOLDER_ID)
    return;
  // The list goes over to the root.
  if (!MayLeaveFolder()) return;
  // A virtual id of blanks alone counts as none. The two questions differ because deleting an
  // ordinary folder moves its stock to the root folder, while a virtual one has no effect on the
  // stock.
  const bool real = kv::TrimBlanks(folder.virtualId).isEmpty();
  const int answer =
      real ? AskYesNo(this,
                      "フォルダ[%s]を削除してもよろしいですか。\n(※)フォルダに存在する在庫情報はルートフォルダに移動します。",
                      folder.name)
           : AskYesNo(this,
                      "仮想フォルダ[%s]を削除してもよろしいですか。\n(※)フォルダを削除しても在庫情報には変化はありません。",
                      folder.name);
  if (answer != kv::kAnswerYes) return;
  if (!DeleteStockFolder(CurrentFolderSet.fsid, folder)) {
    ShowErrorMessage(this, "フォルダ[%s]の削除に失敗しました", folder.name);
    return;
  }
  // The list is loaded again from the store, so the tree shows what was really kept. Selecting the
  // root refreshes the stock list.
  LoadStockFolders(StockFolders, CurrentFolderSet.fsid);
  BuildFolderTree();
  SelectNode(rootNode_);
}

void TStockFolderForm::ChangeFolderNameMenuClick() {
  if (!tree_->currentItem()) return;
  const StockFolderRecord folder = CurrentFolder;
  QString name = folder.name;
  if (ShowNameInputDialog(name, QStringLiteral("変更後のフォルダ名入力"), QStringLiteral("フォルダ名"),
                          QStringLiteral("フォルダ名編集"), 0, 32, false) != kv::mrOk ||
      name == folder.name)
    return;
  if (!RenameStockFolder(StockFolders, CurrentFolderSet.fsid, folder.folderId, name)) {
    // RenameStockFolder is handed StockFolders itself, so a failure is undone by loading the
    // stored list again.
    ReloadStoredTree(folder.folderId);
    ShowErrorMessage(this, "フォルダ[%s]の名称変更に失敗しました", folder.name);
    return;
  }
  LoadStockFolders(StockFolders, CurrentFolderSet.fsid);
  BuildFolderTree();
  // Selects the folder without a search, since its contents are the same, and brings the new name
  // into CurrentFolder.
  SelectListedFolder(folder.folderId);
}

void TStockFolderForm::VoidTrushBoxMenuClick() {
  QTreeWidgetItem* selected = tree_->currentItem();
  // The folder's list is searched again afterwards.
  if (!selected || !MayLeaveFolder()) return;
  if (AskYesNo(this, "ごみ箱にある在庫情報を削除すると復活できません。\nごみ箱を空にしますか。") !=
      kv::kAnswerYes)
    return;
  if (!DeleteFolderStock(TRASH_FOLDER_ID)) {
    ShowErrorMessage(this, "ごみ箱の内容削除に失敗しました");
    return;
  }
  // The selection has not changed and sends no signal, so the list is refreshed by a direct call.
  StockTreeViewChange(selected);
}

// --- moves -------------------------------------------------------------------

void TStockFolderForm::MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, int index) {
  // The view forgets the expanded state of nodes that are taken out, so the state of the whole
  // sub-tree is noted first and set again after the insertion.
  std::vector<QTreeWidgetItem*> subtree;
  CollectNodes(node, subtree);
  std::vector<bool> expanded;
  for (QTreeWidgetItem* n : subtree) expanded.push_back(n->isExpanded());
  const bool wasCurrent = tree_->currentItem() == node;
  buildingTree_ = true;
  node->parent()->removeChild(node);
  // The index counts the children after the node has been removed. In A, B, C, moving A to index 1
  // inserts it into B, C and gives B, A, C.
  newParent->insertChild(index, node);
  for (std::size_t i = 0; i < subtree.size(); ++i) subtree[i]->setExpanded(expanded[i]);
  // Done while the flag is still set: the folder's contents have not changed, so no search is
  // needed.
  if (wasCurrent) tree_->setCurrentItem(node);
  buildingTree_ = false;
}

void TStockFolderForm::SaveMovedNode(QTreeWidgetItem* node) {
  if (SaveTreeToList()) return;
  // Copied first, because the reload deletes the node.
  const QString name = node->text(0);
  ReloadStoredTree(FolderIdOf(node));
  ShowErrorMessage(this, "フォルダ[%s]の移動に失敗しました", name);
}

// Throws away unsaved changes to tree and list and shows the stored state again.
void TStockFolderForm::ReloadStoredTree(std::int32_t selectId) {
  LoadStockFolders(StockFolders, CurrentFolderSet.fsid);
  BuildFolderTree();
  SelectListedFolder(selectId);
}

// Selects quietly after a rebuild, leaving the stock list as it is. A folder that no longer exists
// leads to the root instead, and that does refresh the list.
void TStockFolderForm::SelectListedFolder(std::int32_t id) {
  QTreeWidgetItem* node = NodeOfFolder(tree_, id);
  StockFolderRecord folder;
  if (!FindFolder(node, folder)) {
    SelectNode(rootNode_);
    return;
  }
  {
    const QScopedValueRollback<bool> holding(buildingTree_, true);
    tree_->setCurrentItem(node);
  }
  // The held-back handler would have done this; without it CurrentFolder would keep the values
  // from before the reload.
  StockFolderRecordAssign(CurrentFolder, folder);
  lastSelectedNode_ = node;
}

void TStockFolderForm::UpBtnClick() {
  QTreeWidgetItem* node = tree_->currentItem();
  // The root has no parent and the trash must stay last, so neither is moved.
  if (!node || node == trashNode_ || !node->parent()) return;
  QTreeWidgetItem* parent = node->parent();
  const int index = parent->indexOfChild(node);
  if (index <= 0) return;
  MoveNode(node, parent, index - 1);
  SaveMovedNode(node);
}

void TStockFolderForm::DownBtnClick() {
  QTreeWidgetItem* node = tree_->currentItem();
  if (!node || FolderIdOf(node) == ROOT_FOLDER_ID || !node->parent()) return;
  QTreeWidgetItem* parent = node->parent();
  const int index = parent->indexOfChild(node);
  QTreeWidgetItem* next = parent->child(index + 1);
  // There is no next node for the last child, which also covers the trash itself. Stopping before
  // the trash keeps it at the end.
  if (!next || next == trashNode_) return;
  MoveNode(node, parent, index + 1);
  SaveMovedNode(node);
}

void TStockFolderForm::LeftBtnClick() {
  QTreeWidgetItem* node = tree_->currentItem();
  // A folder directly under the root cannot go further out. From level 2 on, the grandparent is
  // sure to exist.
  if (!node || LevelOf(node) < 2) return;
  QTreeWidgetItem* parent = node->parent();
  QTreeWidgetItem* grandParent = parent->parent();
  // The folder goes right behind its former parent: B inside A, with C following A, gives A, B, C.
  MoveNode(node, grandParent, grandParent->indexOfChild(parent) + 1);
  SaveMovedNode(node);
}

void TStockFolderForm::RightBtnClick() {
  QTreeWidgetItem* node = tree_->currentItem();
  if (!node || !node->parent()) return;
  QTreeWidgetItem* parent = node->parent();
  const int index = parent->indexOfChild(node);
  // The first child has no folder above it that could take it in.
  if (index <= 0) return;
  QTreeWidgetItem* previous = parent->child(index - 1);
  // The folder becomes the last child of the one above it. It is not yet among that one's
  // children, so the count is still right after the removal.
  MoveNode(node, previous, previous->childCount());
  SaveMovedNode(node);
}

// Gives other windows the tree's own pictures, folders in their closed form. A value outside the
// enumeration gives a null pixmap.
QPixmap kv::FolderPicture(FolderPictureKind kind) {
  switch (kind) {
    case FolderPictureKind::Root:
      return NodeImage(kImageRoot);
    case FolderPictureKind::Folder:
      return NodeImage(kImageFolder);
    case FolderPictureKind::Trash:
      return NodeImage(kImageTrash);
  }
  return QPixmap();
}
