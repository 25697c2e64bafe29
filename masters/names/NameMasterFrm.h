#pragma once

// The window family of the five small masters: a list of names the user
// adds to, edits, deletes and reorders; 保存 rewrites the master in the
// order shown. Each member (StockPlaceMasterFrm.h and its four siblings)
// only gives its texts, list, check box and loader/saver.
//
// A person in charge keeps its KEYSTR through moves and edits; a person
// added here has none. A save the database refuses is reported and the
// window stays open with the list.

#include <QString>

#include <functional>
#include <vector>

#include "ModalDialog.h"
#include "ProjectSettings.h"

class QCheckBox;
class QGroupBox;
class QTreeWidgetItem;
class TBitBtn2;
class TListView2;

namespace kv {

// One entry as the window holds it.
struct NameMasterItem {
  QString name;
  QString keyStr;  // persons in charge only; empty for a person added here
};

struct NameMasterWindowSpec {
  const char* objectName;
  const char* caption;
  const char* groupCaption;
  const char* listViewName;
  const char* checkCaption = nullptr;  // none without a check box
  bool ProjectSettingsRecord::*checkSetting = nullptr;
  // The storage-place window writes the project settings at once; the
  // supplier window leaves its flag to the next write.
  bool writesSettings = false;
  const char* addMessage;
  const char* addLabel;
  const char* addCaption;
  const char* editMessage;
  const char* editLabel;
  const char* editCaption;
  const char* saveQuestion;
  const char* masterWord;  // names the master in the failure message
  int maxLength = 32;
  std::function<bool(std::vector<NameMasterItem>&)> load;
  std::function<bool(const std::vector<NameMasterItem>&)> save;
};

class NameMasterWindow : public ModalDialog {
  Q_OBJECT

 public:
  NameMasterWindow(QWidget* parent, NameMasterWindowSpec spec);

  TListView2* ListView() const { return listView_; }
  QCheckBox* DefaultCBox() const { return defaultCBox_; }
  // The names in list order.
  QStringList Names() const;

  void AddBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void UpBtnClick();
  void DownBtnClick();
  void OkBtnClick();
  void CancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  QTreeWidgetItem* AddItem(const NameMasterItem& item);
  void ExchangeWith(int offset);

  NameMasterWindowSpec spec_;
  QGroupBox* groupBox_ = nullptr;
  TListView2* listView_ = nullptr;
  QCheckBox* defaultCBox_ = nullptr;
  TBitBtn2* upBtn_ = nullptr;
  TBitBtn2* downBtn_ = nullptr;
  TBitBtn2* editBtn_ = nullptr;
  TBitBtn2* addBtn_ = nullptr;
  TBitBtn2* deleteBtn_ = nullptr;
  TBitBtn2* okBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

// Registers the five windows with their openers.
void RegisterNameMasterWindows();

}  // namespace kv
