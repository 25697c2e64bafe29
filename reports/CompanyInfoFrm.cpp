/*
 * Edits ten values of the project's settings in a dialog built from one table of fields. The table
 * gives each row's caption, box and, for nine of them, the settings member, so filling and storing
 * are the same loop run in opposite directions; the tax rate is converted separately. Showing the
 * dialog copies the global ProjectSettings into the boxes, and registering copies the boxes back
 * and saves. The postcode box is additionally tidied when it loses the focus and can be turned
 * into an address.
 */
#include "CompanyInfoFrm.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "GeneralSettings.h"
#include "Graphics.h"
#include "ImeMode.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "TBaseEdit.h"
#include "ZipList.h"

namespace {

struct FieldDef {
  const char* label;
  const char* edit;
  int maxLength;
  int width;
  QString ProjectSettingsRecord::*setting;  // null for the tax rate
};

// The position in this table is the index into edits_, the row on the panel and the number the
// header's accessors use. Moving or inserting a row means changing the constants below, the
// accessors and the loops' bound of 10 as well.
const FieldDef kFields[10] = {
    {"自社名(屋号)", "CompanyNameEdit", 256, 327, &ProjectSettingsRecord::COMPANY_COMPANYNAME},
    {"担当者名", "RepresentEdit", 128, 327, &ProjectSettingsRecord::COMPANY_REPRESENT},
    {"郵便番号", "ZipNumberEdit", 32, 122, &ProjectSettingsRecord::COMPANY_ZIPNUMBER},
    {"住所１", "AddressEdit1", 256, 327, &ProjectSettingsRecord::COMPANY_ADDRESS1},
    {"住所２", "AddressEdit2", 256, 327, &ProjectSettingsRecord::COMPANY_ADDRESS2},
    {"電話番号", "TELEdit", 64, 150, &ProjectSettingsRecord::COMPANY_TELEPHONE},
    {"FAX", "FAXEdit", 64, 150, &ProjectSettingsRecord::COMPANY_FAXNUMBER},
    {"振込先１", "TransferEdit1", 256, 327, &ProjectSettingsRecord::COMPANY_TRANSFER1},
    {"振込先２", "TransferEdit2", 256, 327, &ProjectSettingsRecord::COMPANY_TRANSFER2},
    {"消費税率", "TaxEdit", 2, 35, nullptr},
};

constexpr int kZip = 2, kTel = 5, kFax = 6, kTax = 9;

}  // namespace

TCompanyInfoForm::TCompanyInfoForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("CompanyInfoForm"));
  setWindowTitle(QStringLiteral("自社情報"));
  const kv::VclFont font{QStringLiteral("メイリオ"), 12, 0, clBlack};

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameShape(QFrame::Box);
  panel->setGeometry(4, 40, 421, 256);
  StylePanel(panel);

  for (int i = 0; i < 10; ++i) {
    const FieldDef& f = kFields[i];
    // Rows are 24 pixels apart: the postcode, row 2, starts at 54 and the tax rate, row 9, at 222,
    // ending at 243 within the panel's 256.
    const int top = 6 + i * 24;
    auto* label = new QLabel(QString::fromUtf8(f.label), panel);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    kv::ApplyVclFont(label, font);
    label->setGeometry(4, top + 2, 74, 18);
    auto* edit = new TBaseEdit(panel);
    edit->setObjectName(QString::fromLatin1(f.edit));
    kv::ApplyVclFont(edit, font);
    edit->SetMaxLength(f.maxLength);
    edit->setGeometry(80, top, f.width, 21);
    edits_[i] = edit;
  }
  for (int i : {kZip, kTel, kFax, kTax}) edits_[i]->SetImeMode(imDisable);
  // The postcode box takes full-width figures and dashes as the telephone
  // boxes do; the key filter then judges the ASCII form.
  edits_[kZip]->SetKeyFilter(TEditKeyFilter::PostCode);
  kv::InstallKeyFilter(edits_[kZip], &FilterKeyDigitsHyphen);
  edits_[kTel]->SetKeyFilter(TEditKeyFilter::Telephone);
  edits_[kFax]->SetKeyFilter(TEditKeyFilter::Telephone);
  edits_[kTax]->SetKeyFilter(TEditKeyFilter::RealNumber);
  kv::InstallKeyFilter(edits_[kTax], &FilterKeyDigitsDot);
  edits_[kZip]->installEventFilter(this);

  auto* taxNote = new QLabel(QStringLiteral("%  (※消費税率を使わない場合は空欄にします)"), panel);
  taxNote->setObjectName(QStringLiteral("TaxNoteLabel"));
  kv::ApplyVclFont(taxNote, font);
  taxNote->setGeometry(120, 6 + kTax * 24 + 2, 290, 18);

  zipToAddressBtn_ = new TBitBtn2(panel);
  zipToAddressBtn_->setObjectName(QStringLiteral("ZipToAddressBtn"));
  zipToAddressBtn_->SetCaption(QStringLiteral("郵便番号→住所変換"));
  zipToAddressBtn_->setGeometry(208, 6 + kZip * 24, 150, 21);
  // Without a focus of its own the button leaves the cursor in the box, so the click does not set
  // off the tidying on FocusOut. The conversion therefore picks out the digits itself.
  zipToAddressBtn_->setFocusPolicy(Qt::NoFocus);
  zipToAddressBtn_->SetOnClick([this](QObject*) { ZipToAddressBtnClick(); });

  resistBtn_ = new TBitBtn2(this);
  resistBtn_->setObjectName(QStringLiteral("ResistBtn"));
  resistBtn_->SetCaption(QStringLiteral("登録"));
  resistBtn_->setGeometry(215, 304, 100, 30);
  resistBtn_->SetOnClick([this](QObject*) { ResistBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(320, 304, 100, 30);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  for (int i = 0; i + 1 < 10; ++i) QWidget::setTabOrder(edits_[i], edits_[i + 1]);
  QWidget::setTabOrder(edits_[9], resistBtn_);
  QWidget::setTabOrder(resistBtn_, cancelBtn_);

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(zipToAddressBtn_);
  StyleButton(resistBtn_);
  StyleButton(cancelBtn_);
  for (TBaseEdit* edit : edits_) StyleBaseEdit(edit);
  StyleForm(this);
}

void TCompanyInfoForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Filled from the settings at showing, so text typed and then cancelled does not come back the
  // next time.
  for (int i = 0; i < 10; ++i)
    if (kFields[i].setting) edits_[i]->setText(ProjectSettings.*kFields[i].setting);
  edits_[kTax]->setText(FormatNumber(ProjectSettings.COMPANY_TAXRATIO, 2, 1, true).toQString());
}

bool TCompanyInfoForm::eventFilter(QObject* watched, QEvent* event) {
  // The box is only read and rewritten here; the event still goes on to the base class and to the
  // box itself.
  if (watched == edits_[kZip] && event->type() == QEvent::FocusOut)
    edits_[kZip]->setText(FormatZipNumber(edits_[kZip]->text()));
  return kv::ModalDialog::eventFilter(watched, event);
}

QString TCompanyInfoForm::FormatZipNumber(const QString& text) {
  QString zip = kv::TrimBlanks(text);
  // "1234567" becomes "123-4567". A code that already has its dash has eight characters and comes
  // back merely trimmed, so leaving the box repeatedly adds no second dash.
  if (zip.size() != 7) return zip;
  bool ok = false;
  const int number = zip.toInt(&ok, 10);
  // "12a4567" does not read as a number and stays. So does "-000001", which has seven characters
  // but reads as -1.
  if (!ok || number == -1) return zip;
  return zip.insert(3, u'-');
}

void TCompanyInfoForm::ZipToAddressBtnClick() {
  // Full-width figures are made half-width first, then everything but digits is dropped:
  // "１２３-４５６７" and "1234567" both give the seven digits the search needs.
  const QString half = ToHalfWidth(kv::TrimBlanks(edits_[kZip]->text()));
  QString digits;
  for (QChar c : half)
    if (c >= u'0' && c <= u'9') digits += c;
  if (digits.size() != 7) {
    ShowErrorMessage(this, "郵便番号の桁数が７桁ではありません。\n処理を中止します。");
    return;
  }
  QString prefecture, city, town;
  if (!FindZipAddress(kv::TheZipList(), digits, prefecture, city, town)) {
    // What the user typed stays.
    ShowErrorMessage(this, "郵便番号[%s]に該当する住所が見つかりません。", digits);
    return;
  }
  // The whole address goes into the first address line (index 3); the second, where a building may
  // stand, is not touched.
  edits_[3]->setText(prefecture + city + town);
}

void TCompanyInfoForm::ResistBtnClick() {
  // SaveProjectSettings takes no argument and works on the global record, so the new values must
  // be put there before it is known whether they can be written. This copy is what a failure
  // restores.
  const ProjectSettingsRecord before = ProjectSettings;
  for (int i = 0; i < 10; ++i)
    if (kFields[i].setting) ProjectSettings.*kFields[i].setting = edits_[i]->text();
  ProjectSettings.COMPANY_TAXRATIO = kv::ParseTaxRatio(edits_[kTax]->text());
  if (!SaveProjectSettings()) {
    // The file keeps the old values, and so does the program.
    ProjectSettings = before;
    ShowErrorMessage(this, "設定の保存に失敗しました。");
    return;
  }
  SetModalResult(kv::mrOk);
}
