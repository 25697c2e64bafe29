#pragma once

// TSetMethodForm: how a set item is received, chosen before the receiving
// panel writes it: by collecting the existing stock of its components
// (CollectExisting true) or by receiving the set as it is (false).
//
// One window for the whole run, created at start-up (SetMethodForm()) and
// exec()-ed for each use. Cancel leaves the flag as it was; the receiving
// panel reads it only after OK.

#include <memory>

#include "ModalDialog.h"

class QLabel;
class TBitBtn2;

class TSetMethodForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TSetMethodForm(QWidget* parent = nullptr);

  bool CollectExisting = false;

  TBitBtn2* CollectBtn() const { return collectBtn_; }
  TBitBtn2* NormalBtn() const { return normalBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

 private:
  QLabel* titleLbl_ = nullptr;
  TBitBtn2* collectBtn_ = nullptr;
  TBitBtn2* normalBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

// The one window, registered by its name "SetMethodForm". The start-up's
// window table creates it (its ownership goes to the table); when the
// table has not, the first call creates it.
TSetMethodForm* SetMethodForm();

namespace kv {

// The factory of the start-up's window table: a new window that
// SetMethodForm() gives from then on.
std::unique_ptr<QWidget> CreateSetMethodForm();

}  // namespace kv
