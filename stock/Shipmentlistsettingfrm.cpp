/*
 * Edits the columns and the time direction of the in/out lists and hands both to the global
 * settings. Each showing loads them afresh from ShipmentListItems and ColorSettings, and row edits
 * and swaps go through the base class's list. The globals are written in the OK handler alone, so
 * closing the dialog another way leaves them as they were.
 */
#include "Shipmentlistsettingfrm.h"

#include <QRadioButton>
#include <algorithm>

#include "FormPosition.h"
#include "MainWindowHooks.h"
#include "ProjectSettings.h"
#include "ReceivingWindowHooks.h"
#include "Shipdispitemeditfrm.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "UnsetMarkers.h"

TShipmentListSettingForm::TShipmentListSettingForm(QWidget* parent)
    : kv::ColumnSettingDialog(QStringLiteral("ShipmentListSettingForm"), QStringLiteral("入庫・出庫情報表示設定"), 120,
                              parent) {
  auto* group = new TGroupBox2(this);
  group->setObjectName(QStringLiteral("DisplayOrderByChronologyGroupBox"));
  group->SetCaption(QStringLiteral("時系列による表示順位"));
  group->setGeometry(12, ColumnGroupBottom() + 12, ColumnGroupRight() - 11, 54);
  pastRBtn_ = new QRadioButton(QStringLiteral("過去から現在の順位"), group);
  pastRBtn_->setObjectName(QStringLiteral("PastAndPresentRankingsRBtn"));
  pastRBtn_->setGeometry(12, 24, 170, 20);
  currentRBtn_ = new QRadioButton(QStringLiteral("現在から過去の順位"), group);
  currentRBtn_->setObjectName(QStringLiteral("CurrentAndPastRankingsRBtn"));
  currentRBtn_->setGeometry(190, 24, 170, 20);
  pastRBtn_->setChecked(true);
  // QRect::bottom() is the last pixel row inside the box, so adding 13 leaves a margin of 12.
  FinishLayout(group->geometry().bottom() + 13);
}

void TShipmentListSettingForm::showEvent(QShowEvent* event) {
  kv::ColumnSettingDialog::showEvent(event);
  LoadEditItems(ShipmentListItems);
  (ColorSettings.SHIPMENTLIST_CURRENTTOPAST ? currentRBtn_ : pastRBtn_)->setChecked(true);
  RestoreFormPosition(this, true);
}

void TShipmentListSettingForm::done(int result) {
  SaveFormPosition(this, false);
  kv::ColumnSettingDialog::done(result);
}

void TShipmentListSettingForm::DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  List().SwapListItems(dragged, target);
}

void TShipmentListSettingForm::EditListItem(QTreeWidgetItem* row) {
  ItemDef* item = List().EntryOf(row);
  if (!item) return;
  TShipDispItemEditForm* editor = ShipDispItemEditForm();
  // The id is used directly as the index into the defaults, so it must stay within that table.
  editor->StdItemNameLbl()->setText(ShipmentListItemDefaults[static_cast<std::size_t>(item->id)].displayName);
  editor->DispItemNameEdit()->setText(item->displayName);
  editor->DispItemWidthEdit()->setText(QString::number(item->width));
  if (editor->exec() != kv::mrOk) return;
  item->displayName = editor->DispItemNameEdit()->text();
  // An unset width keeps the previous one, while the name is taken as typed, even when empty.
  if (const std::int32_t width = editor->DispItemWidthEdit()->GetIntValue(); width != kv::kUnsetInt)
    item->width = width;
  List().FillListItem(row, item->id);
}

void TShipmentListSettingForm::OkBtnClick() {
  std::vector<ItemDef> items = EditItems();
  // Sorts a copy by id, so the stored list does not depend on the dialog's row order.
  std::sort(items.begin(), items.end(), [](const ItemDef& a, const ItemDef& b) { return a.id < b.id; });
  ShipmentListItems = std::move(items);
  SaveShipmentListItems();
  kv::SetReceivingHistoryGridColCount(NormalizeShipmentListItems());
  // Set before the grid settings are applied and the stock list loaded, so both run with the new
  // direction.
  ColorSettings.SHIPMENTLIST_CURRENTTOPAST = currentRBtn_->isChecked();
  kv::ApplyReceivingHistoryGridSettings();
  MainLoadStockList();
  SetModalResult(kv::mrOk);
}
