/*
 * Runs one window class for five masters: a NameMasterWindowSpec supplies the texts, the optional
 * check box and the load and save functions, and the constructors at the end merely pick a spec.
 * Showing the window loads the entries into list rows, with the name as text and the KEYSTR as
 * hidden data. Add, edit, delete and move change these rows alone; the database is written when
 * OkBtnClick gathers them for spec_.save. Row position is the order, so no number is kept while
 * editing.
 */
#include "NameMasterFrm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QShowEvent>
#include <QTreeWidgetItem>

#include <memory>

#include "BitBtn2.h"
#include "ChargePersonMasterFrm.h"
#include "Chargepersonmasterdef.h"
#include "DelivShipmentNameMasterFrm.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "Shipmentnamemasterdef.h"
#include "StockPlaceMasterFrm.h"
#include "Stockplacemasterdef.h"
#include "SupplierMasterFrm.h"
#include "Suppliermasterdef.h"
#include "TListView2.h"
#include "UnitMasterFrm.h"
#include "Unitnamemasterdef.h"

namespace kv {

namespace {

// Item data role for the KEYSTR in column 0; it is not a display role, so the key travels with the
// row unseen.
constexpr int kKeyRole = Qt::UserRole + 1;

// Decodes as UTF-8 because the captions hold Japanese text, which a Latin-1 conversion would
// garble.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Loader and saver of a master of plain names.
void UseNameMaster(NameMasterWindowSpec& spec, bool (*load)(NameMasterList&),
                   bool (*save)(const NameMasterList&)) {
  // The stored order number is dropped, since the position in `items` carries it. `items` is
  // cleared after a successful load, so a failed one leaves it as it was.
  spec.load = [load](std::vector<NameMasterItem>& items) {
    NameMasterList list;
    if (!load(list)) return false;
    items.clear();
    for (const NameMasterEntry& e : list) items.push_back({e.Name, QString()});
    return true;
  };
  // Numbers the entries afresh from 1 by position: if the second of three names was deleted, the
  // remaining two are saved as 1 and 2, without a gap. The keyStr is not passed on, as these
  // masters have none.
  spec.save = [save](const std::vector<NameMasterItem>& items) {
    NameMasterList list;
    for (std::size_t i = 0; i < items.size(); ++i) list.push_back({std::int32_t(i + 1), items[i].name});
    return save(list);
  };
}

}  // namespace

// Builds the controls from the spec but loads nothing; the rows come with the first show. The
// spec's texts are bare pointers that are read again on later clicks, so they must outlive the
// window, as string literals do.
NameMasterWindow::NameMasterWindow(QWidget* parent, NameMasterWindowSpec spec)
    : ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      spec_(std::move(spec)) {
  setObjectName(Text(spec_.objectName));
  setWindowTitle(Text(spec_.caption));
  VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  ApplyVclFont(this, font);

  groupBox_ = new QGroupBox(Text(spec_.groupCaption), this);
  groupBox_->setObjectName(QStringLiteral("GroupBox1"));
  groupBox_->setGeometry(10, 8, 300, 330);
  // Without a caption defaultCBox_ stays null, which is why FormShow and OkBtnClick test it before
  // use.
  if (spec_.checkCaption) {
    defaultCBox_ = new QCheckBox(Text(spec_.checkCaption), groupBox_);
    defaultCBox_->setObjectName(QStringLiteral("DefaultCBox"));
    defaultCBox_->setGeometry(10, 20, 280, 20);
  }
  listView_ = new TListView2(groupBox_);
  listView_->setObjectName(Text(spec_.listViewName));
  listView_->setGeometry(10, 46, 200, 270);
  listView_->setColumnCount(1);
  listView_->setHeaderHidden(true);
  listView_->setRootIsDecorated(false);
  listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView_->header()->setStretchLastSection(true);
  listView_->SetOnCustomDrawItem(&DrawListItem);

  const auto button = [](QWidget* owner, const char* name, const char* caption, int x, int y) {
    auto* b = new TBitBtn2(owner);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(Text(caption));
    b->setGeometry(x, y, 75, 26);
    return b;
  };
  upBtn_ = button(groupBox_, "UpBtn", "上へ", 218, 46);
  downBtn_ = button(groupBox_, "DownBtn", "下へ", 218, 78);
  editBtn_ = button(groupBox_, "EditBtn", "編集", 218, 120);
  addBtn_ = button(this, "AddBtn", "追加", 10, 346);
  deleteBtn_ = button(this, "DeleteBtn", "削除", 90, 346);
  okBtn_ = button(this, "OkBtn", "保存", 150, 386);
  cancelBtn_ = button(this, "CancelBtn", "キャンセル", 235, 386);
  cancelBtn_->SetCancel(true);
  upBtn_->SetOnClick([this](QObject*) { UpBtnClick(); });
  downBtn_->SetOnClick([this](QObject*) { DownBtnClick(); });
  editBtn_->SetOnClick([this](QObject*) { EditBtnClick(); });
  addBtn_->SetOnClick([this](QObject*) { AddBtnClick(); });
  deleteBtn_->SetOnClick([this](QObject*) { DeleteBtnClick(); });
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });

  // The cancel button reaches furthest right and down: 235 + 75 = 310, level with the group box's
  // right edge, and 386 + 26 = 412. If another button is placed beyond it, pass that one here
  // instead.
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  for (TBitBtn2* b : {upBtn_, downBtn_, editBtn_, addBtn_, deleteBtn_, okBtn_, cancelBtn_}) StyleButton(b);
  StyleForm(this);
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window. Loading on those would throw away edits not yet saved.
void NameMasterWindow::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  ModalDialog::showEvent(event);
}

// Starts from the stored state: the check box takes the current project setting, and the old rows
// are cleared first, so showing the same window again does not double the entries.
void NameMasterWindow::FormShow() {
  if (defaultCBox_ && spec_.checkSetting) defaultCBox_->setChecked(ProjectSettings.*spec_.checkSetting);
  listView_->clear();
  std::vector<NameMasterItem> items;
  spec_.load(items);
  for (const NameMasterItem& item : items) AddItem(item);
}

// Giving the list as parent both appends the row at the end and makes the list its owner.
QTreeWidgetItem* NameMasterWindow::AddItem(const NameMasterItem& item) {
  auto* row = new QTreeWidgetItem(listView_, QStringList{item.name});
  row->setData(0, kKeyRole, item.keyStr);
  return row;
}

QStringList NameMasterWindow::Names() const {
  QStringList names;
  for (int i = 0; i < listView_->topLevelItemCount(); ++i) names << listView_->topLevelItem(i)->text(0);
  return names;
}

// A cancelled dialog or an empty text adds nothing. A name already in the list is accepted, and
// the new row goes last with an empty KEYSTR.
void NameMasterWindow::AddBtnClick() {
  QString text;
  if (ShowNameInputDialog(text, Text(spec_.addMessage), Text(spec_.addLabel), Text(spec_.addCaption), 1,
                          spec_.maxLength, false) != mrOk ||
      text.isEmpty())
    return;
  AddItem({text, QString()});
}

// Does nothing without a selected row. The dialog starts from the present name, and an empty
// result keeps it.
void NameMasterWindow::EditBtnClick() {
  const int index = listView_->GetItemIndex();
  if (index < 0) return;
  QTreeWidgetItem* item = listView_->topLevelItem(index);
  QString text = item->text(0);
  if (ShowNameInputDialog(text, Text(spec_.editMessage), Text(spec_.editLabel), Text(spec_.editCaption), 1,
                          spec_.maxLength, false) != mrOk ||
      text.isEmpty())
    return;
  item->setText(0, text);  // the item's KEYSTR stays
}

void NameMasterWindow::DeleteBtnClick() {
  const int index = listView_->GetItemIndex();
  if (index < 0) return;
  // takeTopLevelItem detaches the row and hands its ownership to the caller, so it has to be
  // deleted here.
  delete listView_->takeTopLevelItem(index);
}

// Swaps the contents of the selected row and its neighbour while the row objects stay in place.
// With offset -1, row 2 trades with row 1, and row 0 gives other = -1 and returns. The test of
// index itself is needed too: with no selection, index -1 and offset 1 would give the valid row 0.
void NameMasterWindow::ExchangeWith(int offset) {
  const int index = listView_->GetItemIndex();
  const int other = index + offset;
  if (index < 0 || other < 0 || other >= listView_->topLevelItemCount()) return;
  QTreeWidgetItem* a = listView_->topLevelItem(index);
  QTreeWidgetItem* b = listView_->topLevelItem(other);
  // Name and key must move together, or a person would end up with another one's KEYSTR. Both are
  // copied out before row a is overwritten.
  const QString name = a->text(0);
  const QVariant key = a->data(0, kKeyRole);
  a->setText(0, b->text(0));
  a->setData(0, kKeyRole, b->data(0, kKeyRole));
  b->setText(0, name);
  b->setData(0, kKeyRole, key);
  // The selection follows the moved entry, so repeated clicks carry it further.
  listView_->SetItemIndex(other);
  listView_->viewport()->update();
}

void NameMasterWindow::UpBtnClick() { ExchangeWith(-1); }
void NameMasterWindow::DownBtnClick() { ExchangeWith(1); }

// Saves in a fixed order: confirm, collect the rows, rewrite the master, then store the settings
// where the spec asks for it. Any answer but yes leaves the window open and unchanged.
void NameMasterWindow::OkBtnClick() {
  if (AskYesNo(this, "%s", Text(spec_.saveQuestion)) != kAnswerYes) return;
  std::vector<NameMasterItem> items;
  for (int i = 0; i < listView_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = listView_->topLevelItem(i);
    items.push_back({row->text(0), row->data(0, kKeyRole).toString()});
  }
  // Kept so that a failed save can put the settings in memory back as they were.
  const ProjectSettingsRecord before = ProjectSettings;
  // With writesSettings false the flag changes in memory before the master is saved, and a failed
  // save takes it back. SaveProjectSettings is not called on this path.
  if (defaultCBox_ && spec_.checkSetting && !spec_.writesSettings)
    ProjectSettings.*spec_.checkSetting = defaultCBox_->isChecked();
  if (!spec_.save(items)) {
    ProjectSettings = before;
    ShowErrorMessage(this, "%sマスタの更新に失敗しました。", Text(spec_.masterWord));
    return;
  }
  // With writesSettings true the flag is touched after the master has gone through. If storing the
  // settings fails, the flag is restored and reported, but the names are already saved, so the
  // window still closes with mrOk.
  if (defaultCBox_ && spec_.checkSetting && spec_.writesSettings) {
    ProjectSettings.*spec_.checkSetting = defaultCBox_->isChecked();
    if (!SaveProjectSettings()) {
      ProjectSettings = before;
      ShowErrorMessage(this, "設定の保存に失敗しました。");
    }
  }
  SetModalResult(mrOk);
}

void NameMasterWindow::CancelBtnClick() { SetModalResult(mrCancel); }

// The keys are the class names with their leading T, unlike the object names in the specs. Each
// call of a factory builds a new window, so no rows survive from an earlier opening.
void RegisterNameMasterWindows() {
  RegisterDialogFactory(QStringLiteral("TStockPlaceMasterForm"),
                        [](QWidget* parent) { return std::make_unique<TStockPlaceMasterForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TChargePersonMasterForm"),
                        [](QWidget* parent) { return std::make_unique<TChargePersonMasterForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TDelivShipmentNameMasterForm"),
                        [](QWidget* parent) { return std::make_unique<TDelivShipmentNameMasterForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TSupplierMasterForm"),
                        [](QWidget* parent) { return std::make_unique<TSupplierMasterForm>(parent); });
  RegisterDialogFactory(QStringLiteral("TUnitMasterForm"),
                        [](QWidget* parent) { return std::make_unique<TUnitMasterForm>(parent); });
}

namespace {

// The values are matched to the members of NameMasterWindowSpec by position, so inserting or
// reordering a member there means changing the five specs here. The two empty braces at the end
// are load and save, filled in by UseNameMaster. This is the one spec with writesSettings true.
NameMasterWindowSpec StockPlaceSpec() {
  NameMasterWindowSpec s{"StockPlaceMasterForm", "保管場所マスタ管理", " 保管場所 ", "StockPlaceListView",
                         "先頭の内容を入庫時設定", &ProjectSettingsRecord::ISSTOCKPLACESETTING, true,
                         "保管場所追加", "保管場所", "保管場所追加", "保管場所編集", "保管場所", "保管場所編集",
                         "保管場所マスタを更新します、よろしいですか。", "保管場所", 32, {}, {}};
  UseNameMaster(s, &LoadStockPlaces, &SaveStockPlaces);
  return s;
}

NameMasterWindowSpec ChargePersonSpec() {
  NameMasterWindowSpec s{"ChargePersonMasterForm", "担当者マスタ管理", " 担当者一覧 ", "ChargePersonListView",
                         nullptr, nullptr, false, "担当者追加", "担当者", "担当者追加", "担当者編集", "担当者",
                         "担当者編集", "担当者マスタを更新します、よろしいですか。", "担当者", 32, {}, {}};
  // UseNameMaster would drop the KEYSTR, so this master has its own pair of functions that copy it
  // in both directions.
  s.load = [](std::vector<NameMasterItem>& items) {
    ChargePersonList list;
    if (!LoadChargePersons(list)) return false;
    items.clear();
    for (const ChargePersonEntry& e : list) items.push_back({e.Name, e.KeyStr});
    return true;
  };
  // The order is renumbered from 1 while the key stays with its person: moving the third entry to
  // the top saves it as 1 with its old KEYSTR.
  s.save = [](const std::vector<NameMasterItem>& items) {
    ChargePersonList list;
    for (std::size_t i = 0; i < items.size(); ++i)
      list.push_back({std::int32_t(i + 1), items[i].name, items[i].keyStr});
    return SaveChargePersons(list);
  };
  return s;
}

NameMasterWindowSpec ShipmentNameSpec() {
  NameMasterWindowSpec s{"DelivShipmentNameMasterForm", "出庫先マスタ管理", " 出庫先一覧 ", "ShipmentNameListView",
                         nullptr, nullptr, false, "出庫先追加", "出庫先", "出庫先追加", "出庫先編集", "出庫先",
                         "出庫先編集", "出庫先マスタを更新します、よろしいですか。", "出庫先", 32, {}, {}};
  UseNameMaster(s, &LoadShipmentNames, &SaveShipmentNames);
  return s;
}

// Has a check box but writesSettings false, so OkBtnClick sets the flag before the save instead of
// after it.
NameMasterWindowSpec SupplierSpec() {
  NameMasterWindowSpec s{"SupplierMasterForm", "仕入先マスタ管理", " 仕入先一覧 ", "SupplierListView",
                         "先頭の内容を入庫/在庫追加時設定", &ProjectSettingsRecord::ISSUPPLIERMASTERSETTING, false,
                         "新しい仕入先を入力", "仕入先", "仕入先追加", "仕入先編集", "仕入先", "仕入先編集",
                         "仕入先マスタを更新します、よろしいですか。", "仕入先", 32, {}, {}};
  UseNameMaster(s, &LoadSuppliers, &SaveSuppliers);
  return s;
}

NameMasterWindowSpec UnitSpec() {
  // A unit holds at most 16 characters wherever it is stored.
  NameMasterWindowSpec s{"UnitMasterForm", "単位マスタ管理", " 単位一覧 ", "StockPlaceListView", nullptr, nullptr,
                         false, "単位追加", "単位", "単位追加", "単位編集", "単位", "単位編集",
                         "単位マスタを更新します、よろしいですか。", "単位", 16, {}, {}};
  UseNameMaster(s, &LoadUnitNames, &SaveUnitNames);
  return s;
}

}  // namespace

}  // namespace kv

// These constructors are defined in this source because the spec functions have internal linkage
// and cannot be called from another one.
TStockPlaceMasterForm::TStockPlaceMasterForm(QWidget* parent)
    : kv::NameMasterWindow(parent, kv::StockPlaceSpec()) {}
TChargePersonMasterForm::TChargePersonMasterForm(QWidget* parent)
    : kv::NameMasterWindow(parent, kv::ChargePersonSpec()) {}
TDelivShipmentNameMasterForm::TDelivShipmentNameMasterForm(QWidget* parent)
    : kv::NameMasterWindow(parent, kv::ShipmentNameSpec()) {}
TSupplierMasterForm::TSupplierMasterForm(QWidget* parent) : kv::NameMasterWindow(parent, kv::SupplierSpec()) {}
TUnitMasterForm::TUnitMasterForm(QWidget* parent) : kv::NameMasterWindow(parent, kv::UnitSpec()) {}
