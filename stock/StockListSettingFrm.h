#pragma once

// TStockListSettingForm "在庫一覧表示設定": the columns of the stock list
// (shown, order, display name, width), the three row heights of the stock
// grid and whether a folder's list includes its sub-folders. Opened through
// ShowStockListSettingDialog.
//
// A row dropped on another row moves there (above the target; below the
// last row at the end) and every order is renumbered 1..40; 上へ / 下へ
// exchange two orders. The row heights are checked when an edit is left and
// again on OK ("行の高さは数字のみ(0～9)で入力してください。",
// "行の高さの設定は５～５１２の範囲で設定してください。"); an empty photo
// height keeps its value, an empty normal or title height becomes 17.
//
// OK writes the columns to 表示設定, sets the heights and the folder scope,
// clears the stock grid's header sort, removes the picture thumbnails (they
// are made again at the new height), lays the main grid out again and runs
// the current search again. Cancel changes nothing.

#include "ColumnSettingDialog.h"

class QRadioButton;
class TBaseEdit;

class TStockListSettingForm : public kv::ColumnSettingDialog {
  Q_OBJECT

 public:
  explicit TStockListSettingForm(QWidget* parent = nullptr);

  void EditListItem(QTreeWidgetItem* row) override;
  void MoveListItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target) { List().MoveListItem(dragged, target); }

  TBaseEdit* PhotoRowHeightEdit() const { return photoRowHeightEdit_; }
  TBaseEdit* RowHeightEdit() const { return rowHeightEdit_; }
  TBaseEdit* TitleRowHeightEdit() const { return titleRowHeightEdit_; }
  QRadioButton* SelectFolderRBtn() const { return selectFolderRBtn_; }
  QRadioButton* WithChildFolderRBtn() const { return withChildFolderRBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) override;
  void OkBtnClick() override;

 private:
  // Checks one height edit; shows the message and gives it the focus back
  // when the text is no number or lies outside 5..512. An empty edit passes.
  bool CheckRowHeight(TBaseEdit* edit);

  TBaseEdit* photoRowHeightEdit_ = nullptr;
  TBaseEdit* rowHeightEdit_ = nullptr;
  TBaseEdit* titleRowHeightEdit_ = nullptr;
  QRadioButton* selectFolderRBtn_ = nullptr;
  QRadioButton* withChildFolderRBtn_ = nullptr;
  bool checkingHeight_ = false;
};
