/*
 * Builds the sort-setting dialog and carries one SortSetting between its controls and the form
 * value. Showing the form fetches the setting and then fills the controls from it. The settings
 * button checks the keys and only then writes the first-priority order, reads the key boxes back
 * and publishes the setting before closing. Cancelling closes without writing either stored value.
 */
#include "Changerowsetfrm.h"

#include <QRadioButton>
#include <set>
#include <string>
#include <vector>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "Kvsetsdef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "SortKeyBoxes.h"
#include "TGroupBox2.h"
#include "yxDAODataBase.h"

TChangeRowSetForm::TChangeRowSetForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("ChangeRowSetForm"));
  setWindowTitle(QStringLiteral("ソート設定"));
  SortSettingInit(setting_);

  auto* lvGroup = new TGroupBox2(this);
  lvGroup->setObjectName(QStringLiteral("GroupBox4"));
  lvGroup->SetCaption(QStringLiteral(" 在庫数 - 発注点 によるソート(最優先) "));
  lvGroup->setGeometry(12, 12, 330, 54);
  static const char16_t* const lvCaptions[3] = {u"なし", u"昇順", u"降順"};
  for (int i = 0; i < 3; ++i) {
    lvButtons_[i] = new QRadioButton(QString::fromUtf16(lvCaptions[i]), lvGroup);
    lvButtons_[i]->setObjectName(QStringLiteral("RBtn_LV%1").arg(i));
    // The buttons start at x = 12, 92 and 172, each 72 wide, which leaves gaps of 8.
    lvButtons_[i]->setGeometry(12 + i * 80, 24, 72, 20);
  }
  lvButtons_[0]->setChecked(true);

  // The key groups start at 74, 8 below the group above (12 + 54 = 66). The returned bottom places
  // the buttons, so the groups are built first.
  const int bottom = kv::BuildSortKeyGroups(this, 74);

  settingBtn_ = new TBitBtn2(this);
  settingBtn_->setObjectName(QStringLiteral("SettingBtn"));
  settingBtn_->SetCaption(QStringLiteral("設定"));
  settingBtn_->SetDefault(true);
  settingBtn_->setGeometry(170, bottom + 12, 80, 28);
  settingBtn_->SetOnClick([this](QObject*) { SettingBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetModalResult(kv::mrCancel);
  cancelBtn_->setGeometry(262, bottom + 12, 80, 28);

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(settingBtn_);
  StyleButton(cancelBtn_);
  for (int j = 0; j < 3; ++j) StyleComboBox(kv::SortKeyBox(this, j));
  StyleForm(this);
}

void TChangeRowSetForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Fetched before the controls are filled, since LoadKeysToControls reads setting_.
  FormParams::Get(kv::FormParamName::Setting, setting_);
  LoadKeysToControls();
}

void TChangeRowSetForm::LoadKeysToControls() {
  std::vector<TableFieldInfo> fields;
  kv::TheDatabase().GetTableFields(QStringLiteral("在庫データ"), fields);
  std::set<QString> columns;
  for (const TableFieldInfo& field : fields) columns.insert(QString::fromStdString(field.name));

  std::vector<kv::SortColumnChoice> offered;
  // Walks StockListItems rather than the table's fields, so the choices keep the order of that
  // list and carry its definitions.
  for (const ItemDef& item : StockListItems)
    if (columns.count(item.key))
      offered.push_back({item.displayName.isEmpty() ? item.key : item.displayName, item});
  kv::LoadSortKeyBoxes(this, std::move(offered), setting_, false);

  const int vect = ProjectSettings.LV_SORT_VECT;
  // Any other value leaves the radio buttons as they are.
  if (vect == 0) lvButtons_[0]->setChecked(true);
  else if (vect == 1) lvButtons_[1]->setChecked(true);
  else if (vect == -1) lvButtons_[2]->setChecked(true);
}

void TChangeRowSetForm::SettingBtnClick() {
  // Checked before anything is written, so a refusal leaves the settings alone and the dialog
  // open.
  if (kv::SortKeyBoxesClash(this)) {
    ShowErrorMessage(this, "同一の項目は指定できません");
    return;
  }
  ProjectSettings.LV_SORT_VECT = lvButtons_[0]->isChecked() ? 0 : lvButtons_[1]->isChecked() ? 1 : -1;
  kv::ReadSortKeyBoxes(this, setting_);
  FormParams::Set(kv::FormParamName::Setting, setting_);
  SetModalResult(kv::mrOk);
}
