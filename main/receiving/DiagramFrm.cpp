/*
 * Builds the composition tree of a set item afresh at each showing and keeps the tree and the
 * button in place while the window is resized. showEvent takes the item number from the form
 * parameters and starts AddSetNode at the root; AddSetNode reads the item and its parts, calls
 * itself for parts that are sets and adds the others as leaves through AddNode. Each level works
 * on its own copy of the path above it, which is how a circular composition comes to an end.
 */
#include "DiagramFrm.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTreeWidget>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ItemKeyFold.h"
#include "Kvwindowdef.h"
#include "SetGoodsDialogKit.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockRecord.h"

namespace fp = kv::FormParamName;

namespace {

// Stores the NodeImage number beside the icon, since a QIcon cannot be turned back into that
// number; NodeImageOf reads it.
constexpr int kImageRole = Qt::UserRole + 1;

// The three node pictures, drawn here: a set is a box holding two smaller
// boxes, a component one box, an error a red cross.
QIcon NodeIcon(TDiagramForm::NodeImage image) {
  QPixmap pixmap(16, 16);
  // A new QPixmap starts with undefined pixels, so it is cleared before anything is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (image) {
    case TDiagramForm::SetImage:
      p.setPen(QPen(QColor(0x10, 0x61, 0xA5), 1.2));
      p.setBrush(QColor(0xD6, 0xE6, 0xF6));
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
      p.setBrush(QColor(0x10, 0x61, 0xA5));
      p.drawRect(QRectF(4, 5, 3, 6));
      p.drawRect(QRectF(9, 5, 3, 6));
      break;
    case TDiagramForm::ComponentImage:
      p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1.2));
      p.setBrush(QColor(0xDC, 0xF0, 0xDC));
      p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
      break;
    case TDiagramForm::ErrorImage:
      p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
  }
  return QIcon(pixmap);
}

// The stored item of that number, read alone; false when it is not stored.
bool ReadItem(const QString& goodsTurn, StockRecord& record) {
  ClsStockDataList found;
  if (!ReloadStockItem(found, goodsTurn, false)) return false;
  const StockRecord* item = found.FindItem(goodsTurn);
  if (!item) return false;
  // Copied out so that the caller does not depend on the list, which ends with this function.
  record = *item;
  return true;
}

}  // namespace

TDiagramForm::TDiagramForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("DiagramForm"));
  setWindowTitle(QStringLiteral("セット商品構成図"));

  treeView_ = new QTreeWidget(this);
  treeView_->setObjectName(QStringLiteral("TreeView"));
  treeView_->setHeaderHidden(true);
  treeView_->setColumnCount(1);
  treeView_->setIndentation(20);
  treeView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeView_->setGeometry(12, 12, 376, 300);

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(308, 322, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  kv::FinishSetGoodsDialog(this, cancelBtn_, false);
  StyleButton(cancelBtn_);
  // The gaps are taken once the children have their places. QRect::right() is x + width - 1, here
  // 12 + 376 - 1 = 387, and setRight in resizeEvent counts the same way, so the two cancel out. In
  // a window 400 wide the gap would be 13, and widening it to 500 would put the tree's right edge
  // at 487.
  treeRightGap_ = width() - treeView_->geometry().right();
  treeBottomGap_ = height() - treeView_->geometry().bottom();
  buttonRightGap_ = width() - cancelBtn_->x();
  buttonBottomGap_ = height() - cancelBtn_->y();
  setMinimumSize(size() / 2);
}

int TDiagramForm::NodeImageOf(const QTreeWidgetItem* node) {
  const QVariant image = node ? node->data(0, kImageRole) : QVariant();
  // The validity check matters because toInt() of an unset value gives 0, which is the number of
  // SetImage.
  return image.isValid() ? image.toInt() : -1;
}

void TDiagramForm::resizeEvent(QResizeEvent* event) {
  kv::ModalDialog::resizeEvent(event);
  // A gap of 0 stands for "not measured yet". Without this return, a resize during construction
  // would lay out the children with zero gaps.
  if (treeRightGap_ == 0) return;  // still being built
  QRect tree = treeView_->geometry();
  tree.setRight(width() - treeRightGap_);
  tree.setBottom(height() - treeBottomGap_);
  treeView_->setGeometry(tree);
  cancelBtn_->move(width() - buttonRightGap_, height() - buttonBottomGap_);
}

void TDiagramForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  QString goodsTurn;
  FormParams::GetString(fp::GoodsTurn, goodsTurn);
  // Without this, a second showing would add another root below the first.
  treeView_->clear();
  AddSetNode(goodsTurn, nullptr, {});
}

QTreeWidgetItem* TDiagramForm::AddNode(QTreeWidgetItem* parent, const QString& text, NodeImage image) {
  // The parent given to the constructor takes ownership of the node, so clearing the tree deletes
  // it.
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeView_);
  node->setText(0, text);
  node->setIcon(0, NodeIcon(image));
  node->setData(0, kImageRole, static_cast<int>(image));
  return node;
}

void TDiagramForm::AddSetNode(const QString& goodsTurn, QTreeWidgetItem* parent, QStringList path) {
  StockRecord set;
  // For the root this leaves the tree empty. For a nested set the caller has already read the item
  // once, so it is normally found.
  if (!ReadItem(goodsTurn, set)) return;
  QTreeWidgetItem* node =
      AddNode(parent, set.品番 + QLatin1Char(':') + set.商品名 + QStringLiteral("(1)"), SetImage);
  if (set.isSet) {
    // The path ends the descent: a composition stored as A -> B -> A shows
    // the second A as an error instead of repeating without end.
    path.append(kv::FoldLetterCase(set.品番));
    // Has to come before the loop, which walks the parts this call reads.
    ReadSetComposition(set);
    for (const StockSetPart& part : set.setParts) {
      StockRecord component;
      // Both sides are folded, so numbers that differ only in letter case count as the same item.
      // Only the items above this node are compared: if A holds B and C and both of them hold D, D
      // is shown twice without an error, while A below B below A is one. Testing the path first
      // also spares reading an item that will not be shown.
      if (path.contains(kv::FoldLetterCase(part.子品番)) || !ReadItem(part.子品番, component)) {
        AddNode(node, part.子品番 + QStringLiteral(":エラー"), ErrorImage);
      } else if (component.isSet) {
        AddSetNode(part.子品番, node, path);
      } else {
        AddNode(node,
                component.品番 + QLatin1Char(':') + component.商品名 + QLatin1Char('(') +
                    kv::QuantityDisplayText(part.個数) + QLatin1Char(')'),
                ComponentImage);
      }
    }
  }
  node->setExpanded(true);
}
