#pragma once

// TSearchForm "詳細検索": the detailed search condition of the stock list,
// field by field. Opened through ShowSearchDialog; its openers store
// "CondChangeID", "IsSrchBtnCondChange" and "IsSaveOnly" in FormParams
// first (a missing value reads as empty or false).
//
// When shown it offers the names of the small masters in the drop-down
// boxes, names every field by the column's display name and fills the boxes
// from SrchCond. OK (also Shift+Enter in any box) writes every box back
// into SrchCond, stores the condition under the id being edited (the
// saved-search button's "CondChangeID", else the selected virtual folder's
// condition, else the main window's current search), makes the main window
// reload its list and closes. "閉じる" leaves SrchCond alone;
// "検索条件クリア" only empties the boxes.
//
// Texts to values on OK: an integer box gives the unset marker unless it
// holds a whole number (digits, commas, one leading '-'; at most 32
// characters); a real box gives the unset marker when empty or 65
// characters or longer, else the number its text begins with (commas
// dropped; 0 when it does not begin with one). Texts and dates are taken
// as typed.

#include <QString>
#include <cstdint>
#include <vector>

#include "ModalDialog.h"

class QLabel;
class QRadioButton;
class QWidget;
class TBitBtn2;
namespace kv {
class StateLineEdit;
}

class TSearchForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TSearchForm(QWidget* parent = nullptr);
  ~TSearchForm() override;

  TBitBtn2* OkBtn() const { return okBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }
  TBitBtn2* ClearSrchCondBtn() const { return clearSrchCondBtn_; }
  // A box of the form by its object name ("GoodsTurnEdit",
  // "SerialNumberLowerEdit" ...); null for an unknown name.
  kv::StateLineEdit* Edit(const QString& name) const;

  void OkBtnClick();
  void CancelBtnClick();
  void ClearSrchCondBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row;
  void BuildControls();
  void FillDropDowns();
  void ShowCondition();
  void WriteCondition();
  void EditKeyDown(QObject* sender, int& key, bool shift);
  void MoveFocus(QWidget* from, bool forward);

  std::vector<Row> rows_;
  QWidget* basePanel_ = nullptr;
  QLabel* checkLbl_ = nullptr;
  QLabel* opCheckLbl_ = nullptr;
  QRadioButton* checkOutRBtn_ = nullptr;
  QRadioButton* checkYesRBtn_ = nullptr;
  QRadioButton* checkNoRBtn_ = nullptr;
  QRadioButton* opCheckOutRBtn_ = nullptr;
  QRadioButton* opLessRBtn_ = nullptr;
  QRadioButton* opGreaterRBtn_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  TBitBtn2* clearSrchCondBtn_ = nullptr;

  bool saveOnly_ = false;
  bool srchBtnCondChange_ = false;
  QString condChangeId_;
};

namespace kv {

// The value of an integer box's text, or kv::kUnsetInt.
std::int32_t SearchIntOfText(const QString& text);
// The value of a real box's text, or kv::kUnsetDouble.
double SearchRealOfText(const QString& text);

}  // namespace kv
