#pragma once

// The common part of the list-settings dialogs: the column list
// "StockListView" in the group " 表示列ごとの設定 " with 上へ, 下へ and 編集,
// and Ok (default) / キャンセル (cancel). The dialog edits EditItems, a
// working copy of a column table, and writes it back only on OK.

#include <memory>
#include <vector>

#include "ColumnSettingList.h"
#include "Kvsetsdef.h"
#include "ModalDialog.h"

class QTreeWidgetItem;
class TBitBtn2;
class TGroupBox2;
class TListView2;

namespace kv {

class ColumnSettingDialog : public ModalDialog {
  Q_OBJECT

 public:
  // nameWidth: width of the name columns of the list.
  ColumnSettingDialog(const QString& objectName, const QString& caption, int nameWidth, QWidget* parent);

  std::vector<ItemDef>& EditItems() { return editItems_; }
  const std::vector<ItemDef>& EditItems() const { return editItems_; }
  ColumnSettingList& List() { return *list_; }
  TListView2* StockListView() const { return listView_; }
  TBitBtn2* UpBtn() const { return upBtn_; }
  TBitBtn2* DownBtn() const { return downBtn_; }
  TBitBtn2* EditBtn() const { return editBtn_; }
  TBitBtn2* OkBtn() const { return okBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

  // A drop of a row of this list at a point of its viewport; drops from
  // elsewhere are ignored.
  void StockListViewDragDrop(QObject* source, const QPoint& pos);
  // Edits the entry of the row.
  virtual void EditListItem(QTreeWidgetItem* row) = 0;

 protected:
  // The right edge of the column group, for the controls the dialogs add.
  int ColumnGroupRight() const;
  int ColumnGroupBottom() const;
  // Places Ok and キャンセル at the top given, sizes the form and applies the
  // house style; the last step of a derived constructor. The buttons end at
  // `right`, by default the column group's right edge.
  void FinishLayout(int buttonsTop, int right = -1);
  // Copies the table into EditItems and fills the list.
  void LoadEditItems(const std::vector<ItemDef>& table);
  // What a drop of `dragged` on `target` (null: below the last row) does.
  virtual void DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) = 0;
  virtual void OkBtnClick() = 0;

 private:
  std::vector<ItemDef> editItems_;
  std::unique_ptr<ColumnSettingList> list_;
  TGroupBox2* colGroupBox_ = nullptr;
  TListView2* listView_ = nullptr;
  TBitBtn2* upBtn_ = nullptr;
  TBitBtn2* downBtn_ = nullptr;
  TBitBtn2* editBtn_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

}  // namespace kv
