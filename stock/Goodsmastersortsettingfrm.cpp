/*
 * Asks for the three sort keys of the goods-master list. LoadKeysToControls fills the key boxes,
 * runs the window modally and hands the keys back only after OK. The settings button runs a check
 * for clashing keys before it sets that result, while cancel closes through its own modal result.
 */
#include "Goodsmastersortsettingfrm.h"

#include <QApplication>
#include <QPointer>
#include <vector>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "DialogRegistry.h"
#include "Kvcontroldef.h"
#include "Kvsetsdef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "SortKeyBoxes.h"

namespace {

// Ids of the picture columns 写真１ to 写真３, which the list cannot sort by.
bool IsPictureColumn(const ItemDef& item) { return item.id >= 18 && item.id <= 20; }

}  // namespace

TGoodsMasterSortSettingForm::TGoodsMasterSortSettingForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("GoodsMasterSortSettingForm"));
  setWindowTitle(QStringLiteral("ソート設定"));

  // The boxes must exist before StyleComboBox below looks them up; the returned bottom edge places
  // the buttons 12 pixels beneath them.
  const int bottom = kv::BuildSortKeyGroups(this, 12);

  settingBtn_ = new TBitBtn2(this);
  settingBtn_->setObjectName(QStringLiteral("SettingBtn"));
  settingBtn_->SetCaption(QStringLiteral("設定"));
  settingBtn_->setGeometry(170, bottom + 12, 80, 28);
  settingBtn_->SetOnClick([this](QObject*) { SettingBtnClick(); });

  cancelButton_ = new TBitBtn2(this);
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));
  cancelButton_->SetCaption(QStringLiteral("キャンセル"));
  cancelButton_->SetCancel(true);
  cancelButton_->SetModalResult(kv::mrCancel);
  cancelButton_->setGeometry(262, bottom + 12, 80, 28);

  SizeFormToButton(this, cancelButton_);
  StyleTitleBar(this);
  StyleButton(settingBtn_);
  StyleButton(cancelButton_);
  for (int j = 0; j < 3; ++j) StyleComboBox(kv::SortKeyBox(this, j));
  StyleForm(this);
}

bool TGoodsMasterSortSettingForm::LoadKeysToControls(SortSetting& setting) {
  std::vector<kv::SortColumnChoice> offered;
  // Built anew on each call, so the choices carry the current display names. They come in the
  // order of the global vector, not sorted by the order field.
  for (const ItemDef& item : GoodsMasterListItems)
    if (!IsPictureColumn(item)) offered.push_back({item.displayName, item});
  kv::LoadSortKeyBoxes(this, std::move(offered), setting, true);
  if (exec() != kv::mrOk) return false;
  // Reads into a copy and takes over just the three keys, so whatever else the caller's setting
  // holds stays as it was.
  SortSetting read = setting;
  kv::ReadSortKeyBoxes(this, read);
  for (int j = 0; j < 3; ++j) kv::SortSettingKey(setting, j) = kv::SortSettingKey(read, j);
  return true;
}

void TGoodsMasterSortSettingForm::SettingBtnClick() {
  if (kv::SortKeyBoxesClash(this)) {
    // The result is not set on a clash, so exec in LoadKeysToControls keeps running and the user
    // can correct the keys.
    ShowErrorMessage(this, "同一の項目は指定できません");
    return;
  }
  SetModalResult(kv::mrOk);
}

TGoodsMasterSortSettingForm* GoodsMasterSortSettingForm() {
  // Created on first use and reused until it is deleted, which is requested when the application
  // is about to quit.
  static QPointer<TGoodsMasterSortSettingForm> form;
  if (!form) {
    form = new TGoodsMasterSortSettingForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
