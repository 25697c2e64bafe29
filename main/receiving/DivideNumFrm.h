#pragma once

// TDivideNumForm: how many sets of an item to divide back into their
// components, greater than 0 and at most the item's stock. Opened by
// ShowDivideNumDialog: it reads the stock from the form parameter
// "NumberRemain" when shown and, on OK, stores the count under "DivideNum".

#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;

class TDivideNumForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TDivideNumForm(QWidget* parent = nullptr);

  QLabel* MesLabel() const { return mesLabel_; }
  TBaseEdit* CellNumEdit() const { return cellNumEdit_; }
  TBitBtn2* DivideBtn() const { return divideBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DivideBtnClick();
  void Refuse();

  QLabel* mesLabel_ = nullptr;
  QLabel* divideNumLbl_ = nullptr;
  TBaseEdit* cellNumEdit_ = nullptr;
  TBitBtn2* divideBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  double numberRemain_ = 0;
};
