#pragma once

// TDispItemEditForm "在庫データ項目の編集": the editor of one stock-list
// column, one long-lived window (DispItemEditForm()). The settings dialog
// fills its edits directly and reads them after OK. OK refuses a display
// name of blanks ("表示項目名を入力してください") and a width that is no
// number or lies outside 8..512 ("表示幅は８～５１２の間で設定してください").

#include "DispItemEditBase.h"

class TDispItemEditForm : public kv::DispItemEditBase {
  Q_OBJECT

 public:
  explicit TDispItemEditForm(QWidget* parent = nullptr);

 protected:
  void OkBtnClick() override;
};

TDispItemEditForm* DispItemEditForm();
