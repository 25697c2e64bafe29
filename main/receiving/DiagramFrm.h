#pragma once

// TDiagramForm: the composition of a set item as a tree, nested sets
// included. Opened by ShowDiagramDialog, which stores the set's item number
// under the form parameter "GoodsTurn"; the tree is built when the dialog
// shows, from the database as stored.
//
// Node texts: a set "品番:商品名(1)" (image 0), a component
// "品番:商品名(個数)" (image 1), a component that is gone, or that leads back
// to an item already on its own path, "品番:エラー" (image 2). Every set node
// is expanded.

#include <QString>
#include <QStringList>

#include "ModalDialog.h"

class QTreeWidget;
class QTreeWidgetItem;
class TBitBtn2;

class TDiagramForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  // The images of the nodes.
  enum NodeImage { SetImage = 0, ComponentImage = 1, ErrorImage = 2 };

  explicit TDiagramForm(QWidget* parent = nullptr);

  QTreeWidget* TreeView() const { return treeView_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }
  // The image index of a node (NodeImage), -1 for a node of another kind.
  static int NodeImageOf(const QTreeWidgetItem* node);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Adds the node of the set item below `parent` (the tree's root for
  // null). `path` holds the folded item numbers from the root down to the
  // caller. Nothing is added when the item is not stored.
  void AddSetNode(const QString& goodsTurn, QTreeWidgetItem* parent, QStringList path);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, NodeImage image);

  QTreeWidget* treeView_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  // Distances kept while the window is resized: the tree's right and bottom
  // edges and the button's position from the window's right and bottom.
  int treeRightGap_ = 0;
  int treeBottomGap_ = 0;
  int buttonRightGap_ = 0;
  int buttonBottomGap_ = 0;
};
