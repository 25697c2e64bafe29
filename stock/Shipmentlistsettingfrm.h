#pragma once

// TShipmentListSettingForm "入庫・出庫情報表示設定": the columns of the
// in/out lists and whether they run from the past to the present or the
// other way round (SHIPMENTLIST_CURRENTTOPAST). Opened through
// ShowShipmentListSettingDialog. Moving a row, by 上へ / 下へ or by dropping
// it on another row, exchanges two orders. OK writes the columns to
// 出庫表示設定, renumbers the orders 1..28, lays the receiving window's
// history grid out again and reloads the stock list.

#include "ColumnSettingDialog.h"

class QRadioButton;

class TShipmentListSettingForm : public kv::ColumnSettingDialog {
  Q_OBJECT

 public:
  explicit TShipmentListSettingForm(QWidget* parent = nullptr);

  std::vector<ItemDef>& WorkingItems() { return EditItems(); }
  void EditListItem(QTreeWidgetItem* row) override;

  QRadioButton* PastAndPresentRankingsRBtn() const { return pastRBtn_; }
  QRadioButton* CurrentAndPastRankingsRBtn() const { return currentRBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) override;
  void OkBtnClick() override;

 private:
  QRadioButton* pastRBtn_ = nullptr;
  QRadioButton* currentRBtn_ = nullptr;
};
