#pragma once

// TGoodsMasterListSettingForm "商品マスタ表示設定": the columns of the goods
// master list, one long-lived window (GoodsMasterListSettingForm(), found
// by the goods-master window as "GoodsMasterListSettingForm"). Moving a row,
// by 上へ / 下へ or by dropping it on another row, exchanges two orders, so
// the 0-based orders stay a permutation of 0..20. OK writes the columns to
// 商品マスタ表示設定; normalizing and reloading the list is the caller's.

#include "ColumnSettingDialog.h"

class TGoodsMasterListSettingForm : public kv::ColumnSettingDialog {
  Q_OBJECT

 public:
  explicit TGoodsMasterListSettingForm(QWidget* parent = nullptr);

  void EditListItem(QTreeWidgetItem* row) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) override;
  void OkBtnClick() override;
};

TGoodsMasterListSettingForm* GoodsMasterListSettingForm();
