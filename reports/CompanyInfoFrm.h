#pragma once

// TCompanyInfoForm: the own company's data of the project in use, as the
// business documents print it (name, person in charge, postal code, two
// address lines, telephone, fax, two bank-transfer lines) and the
// consumption-tax rate of the documents. "登録" stores them with the
// project's settings and ends with OK (1); "キャンセル" and Escape end with
// Cancel (2) and change nothing. A settings file that cannot be written is
// reported and the dialog stays open with what was typed.

#include <QString>

#include "ModalDialog.h"

class QLabel;
class QFrame;
class TBaseEdit;
class TBitBtn2;

class TCompanyInfoForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TCompanyInfoForm(QWidget* parent = nullptr);

  TBaseEdit* CompanyNameEdit() const { return edits_[0]; }
  TBaseEdit* RepresentEdit() const { return edits_[1]; }
  TBaseEdit* ZipNumberEdit() const { return edits_[2]; }
  TBaseEdit* AddressEdit1() const { return edits_[3]; }
  TBaseEdit* AddressEdit2() const { return edits_[4]; }
  TBaseEdit* TELEdit() const { return edits_[5]; }
  TBaseEdit* FAXEdit() const { return edits_[6]; }
  TBaseEdit* TransferEdit1() const { return edits_[7]; }
  TBaseEdit* TransferEdit2() const { return edits_[8]; }
  TBaseEdit* TaxEdit() const { return edits_[9]; }
  TBitBtn2* ZipToAddressBtn() const { return zipToAddressBtn_; }
  TBitBtn2* ResistBtn() const { return resistBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

  // The postal code with "-" after its third character when it is seven
  // characters that read as a number; otherwise as it is.
  static QString FormatZipNumber(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ZipToAddressBtnClick();
  void ResistBtnClick();

  TBaseEdit* edits_[10] = {};
  TBitBtn2* zipToAddressBtn_ = nullptr;
  TBitBtn2* resistBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};
