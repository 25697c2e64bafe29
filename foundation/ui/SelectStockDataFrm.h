#pragma once

// TSelectStockDataForm: lets the user pick one stock item when a code read
// or typed matches several (one goods ID shared by several item numbers).
//
// One window for the whole run (SelectStockDataForm()). Its caller empties
// the candidates, adds one (item number, goods name) row per matching item,
// sets the title line and shows the window modally; after OK it maps
// ChosenGoodsTurn() back to its own copy of the item. The list shows the
// candidates in code-unit order of the item number (one row per item
// number), the first row selected and focused. 選択 or a double-click takes
// the selected row's item number when it is among the candidates; without
// such a row the chosen item number is emptied and the window stays open.

#include <QString>

#include <map>

#include "ModalDialog.h"

class QLabel;
class QTreeWidgetItem;
class TBitBtn2;
class TListView2;

class TSelectStockDataForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TSelectStockDataForm(QWidget* parent = nullptr);

  void ClearCandidates();
  // A later row with the same item number replaces the earlier one.
  void AddCandidate(const QString& goodsTurn, const QString& goodsName);
  void SetTitle(const QString& text);
  // The item number picked by the last OK; empty when none.
  const QString& ChosenGoodsTurn() const { return chosenGoodsTurn_; }

  QLabel* TitleLbl() const { return titleLbl_; }
  TListView2* StockListView() const { return stockListView_; }
  TBitBtn2* OkBtn() const { return okBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OkBtnClick();

  QLabel* titleLbl_ = nullptr;
  TListView2* stockListView_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  // Item number -> goods name, in code-unit order of the item number.
  std::map<QString, QString> candidates_;
  QString chosenGoodsTurn_;
};

// The one stock picker, created on first use.
TSelectStockDataForm* SelectStockDataForm();
