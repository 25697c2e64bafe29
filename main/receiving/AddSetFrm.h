#pragma once

// TAddSetForm: picks a stock item as a new component of a set item. The
// user finds items by a part of their item number or goods name, selects
// one line and gives its quantity (TCellNumForm). Opened by
// ShowAddSetDialog, which passes the set's item number in and reads the
// added component back; without an added component the entry holds empty
// texts and zeros.
//
// A search loads only the items it finds (the program-wide per-item sums
// are not re-filled). The typed text is looked for anywhere in the column,
// the wildcards of the program's search (* ? # [ ]) keep their meaning and
// a quote in the text is an ordinary character.

#include <QString>

#include "DialogFields.h"
#include "ModalDialog.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;
class TListView2;

namespace kv {
enum class StockTextColumn;
}

class TAddSetForm : public kv::ModalDialog, public kv::AddSetFields {
  Q_OBJECT

 public:
  explicit TAddSetForm(QWidget* parent = nullptr);

  void SetSetGoodsTurn(const QString& setGoodsTurn) override;
  kv::SetComponentEntry AddedComponent() const override { return added_; }

  QLabel* GoodTurnLbl() const { return goodTurnLbl_; }
  QLabel* TradeNameLbl() const { return tradeNameLbl_; }
  TBaseEdit* GoodsTurnEdit() const { return goodsTurnEdit_; }
  TBaseEdit* TradeNameEdit() const { return tradeNameEdit_; }
  TBitBtn2* GoodsTurnBtn() const { return goodsTurnBtn_; }
  TBitBtn2* TradeNameBtn() const { return tradeNameBtn_; }
  TListView2* CellListView() const { return cellListView_; }
  TBitBtn2* AddBtn() const { return addBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SearchByGoodsTurn();
  void SearchByTradeName();
  // Looks for the text anywhere in the column and, when items are found,
  // shows them in place of the lines before. False when nothing is found.
  bool Search(kv::StockTextColumn column, const QString& text);
  void AddSelected();

  QLabel* goodTurnLbl_ = nullptr;
  QLabel* tradeNameLbl_ = nullptr;
  TBaseEdit* goodsTurnEdit_ = nullptr;
  TBaseEdit* tradeNameEdit_ = nullptr;
  TBitBtn2* goodsTurnBtn_ = nullptr;
  TBitBtn2* tradeNameBtn_ = nullptr;
  TListView2* cellListView_ = nullptr;
  TBitBtn2* addBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;

  QString setGoodsTurn_;
  kv::SetComponentEntry added_;
};
