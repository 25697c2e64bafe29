/*
 * Lets the user arrange the goods-master columns on a working copy and puts that copy in place of
 * the global columns on OK. Showing the window loads the copy, drops and edits change it, and
 * OkBtnClick stores and saves it. A single column is edited in a second modal window, with the
 * values passed through the form values.
 */
#include "GoodsMasterListSettingFrm.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>

#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterDispItemEditFrm.h"

TGoodsMasterListSettingForm::TGoodsMasterListSettingForm(QWidget* parent)
    : kv::ColumnSettingDialog(QStringLiteral("GoodsMasterListSettingForm"), QStringLiteral("商品マスタ表示設定"), 120,
                              parent) {
  FinishLayout(ColumnGroupBottom() + 12);
}

void TGoodsMasterListSettingForm::showEvent(QShowEvent* event) {
  kv::ColumnSettingDialog::showEvent(event);
  LoadEditItems(GoodsMasterListItems);
}

// Exchanges the two rows and leaves those between them alone. A drop on empty space has no target,
// and SwapListItems then does nothing.
void TGoodsMasterListSettingForm::DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  List().SwapListItems(dragged, target);
}

void TGoodsMasterListSettingForm::EditListItem(QTreeWidgetItem* row) {
  ItemDef* item = List().EntryOf(row);
  if (!item) return;
  FormParams::SetString(kv::FormParamName::StdItemName,
                        GoodsMasterListItemDefaults[static_cast<std::size_t>(item->id)].displayName);
  FormParams::SetString(kv::FormParamName::DispItemName, item->displayName);
  FormParams::SetInt(kv::FormParamName::DispItemWidth, item->width);
  if (GoodsMasterDispItemEditForm()->exec() != kv::mrOk) return;
  QString name;
  std::int32_t width = item->width;
  FormParams::GetString(kv::FormParamName::DispItemName, name);
  FormParams::GetInt(kv::FormParamName::DispItemWidth, width);
  item->displayName = name;
  item->width = width;
  // The id is passed as the entry index, so this relies on the working copy being in id order.
  List().FillListItem(row, item->id);
}

void TGoodsMasterListSettingForm::OkBtnClick() {
  std::vector<ItemDef> items = EditItems();
  // Sorts a copy by id, not by display order; the chosen order lives on in each item's order
  // field.
  std::sort(items.begin(), items.end(), [](const ItemDef& a, const ItemDef& b) { return a.id < b.id; });
  GoodsMasterListItems = std::move(items);
  // Takes no argument, so the global columns must be replaced first.
  SaveGoodsMasterListItems();
  SetModalResult(kv::mrOk);
}

TGoodsMasterListSettingForm* GoodsMasterListSettingForm() {
  static QPointer<TGoodsMasterListSettingForm> form;
  if (!form) {
    form = new TGoodsMasterListSettingForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
