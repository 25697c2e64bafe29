#pragma once

// TShipDispItemEditForm "入庫・出庫情報表示項目の編集": the editor of one
// in/out-list column, one long-lived window (ShipDispItemEditForm()). The
// settings dialog fills its edits directly and reads them after OK. OK
// refuses an empty display name ("表示項目名を入力してください") and an
// empty width ("表示幅を入力してください").

#include "DispItemEditBase.h"

class TShipDispItemEditForm : public kv::DispItemEditBase {
  Q_OBJECT

 public:
  explicit TShipDispItemEditForm(QWidget* parent = nullptr);

 protected:
  void OkBtnClick() override;
};

TShipDispItemEditForm* ShipDispItemEditForm();
