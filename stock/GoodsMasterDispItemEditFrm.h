#pragma once

// TGoodsMasterDispItemEditForm "商品マスタ表示項目の編集": the editor of one
// goods-master column, one long-lived window
// (GoodsMasterDispItemEditForm()). It takes "StdItemName", "DispItemName"
// and "DispItemWidth" from the form values when shown and, on OK, stores
// the trimmed display name and the width back. OK refuses a display name of
// blanks ("表示項目名を入力してください") and a width that is no number or
// 0 or less ("表示幅を入力してください").

#include "DispItemEditBase.h"

class QTimer;

class TGoodsMasterDispItemEditForm : public kv::DispItemEditBase {
  Q_OBJECT

 public:
  explicit TGoodsMasterDispItemEditForm(QWidget* parent = nullptr);

  QTimer* ShowAfterTimer() const { return showAfterTimer_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void OkBtnClick() override;

 private:
  QTimer* showAfterTimer_ = nullptr;
};

TGoodsMasterDispItemEditForm* GoodsMasterDispItemEditForm();
