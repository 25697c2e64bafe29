// Set goods in the receiving panel: the set list's buttons, the
// composition tree, and dividing sets back into their parts.

#include <QDate>
#include <QTime>
#include <QTreeWidgetItem>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "DialogFields.h"
#include "DialogOpeners.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ModalResult.h"
#include "SetDivideWrites.h"
#include "SetGoodsDialogKit.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "UnsetMarkers.h"
#include "WarehousingFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

QString StockName(const char* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Stock, QString::fromUtf8(key));
}

// Goods numbers that differ only in case count as the same, so "ab-1" and "AB-1" cannot both be
// parts of one set.
bool SameGoodsTurn(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Gives the first selected row, or null when none is selected. The row still belongs to the list.
QTreeWidgetItem* SelectedPart(TListView2* list) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

}  // namespace

void TWarehousingForm::BuildSetButtons() {
  connect(AddSetBtn, &QPushButton::clicked, this, [this] { AddSetBtnClick(); });
  connect(ModifySetBtn, &QPushButton::clicked, this, [this] { ModifySetBtnClick(); });
  connect(DeleteSetBtn, &QPushButton::clicked, this, [this] { DeleteSetBtnClick(); });
  connect(DiagramBtn, &QPushButton::clicked, this, [this] { DiagramBtnClick(); });
}

// ---------------------------------------------------------------- set list

void TWarehousingForm::AddSetBtnClick() {
  // The number as typed in the panel, trimmed, serves the dialog and the check that a set does not
  // contain itself.
  const QString setGoodsTurn = GoodsTurnEdit->text().trimmed();
  kv::SetComponentEntry entry;
  // A cancelled dialog or a part without a number adds nothing and shows no message.
  if (ShowAddSetDialog(setGoodsTurn, entry) != kv::mrOk || entry.childGoodsTurn.isEmpty()) return;
  // Both refusals must come before the row is created, because a QTreeWidgetItem built with the
  // list as its parent is in the list at once.
  for (int i = 0; i < SetListView->topLevelItemCount(); ++i)
    if (SameGoodsTurn(SetListView->topLevelItem(i)->text(0), entry.childGoodsTurn)) {
      ShowErrorMessage(this, "セット商品構成の中で同じ品番は設定できません");
      return;
    }
  if (SameGoodsTurn(entry.childGoodsTurn, setGoodsTurn)) {
    ShowErrorMessage(this, "品番とセット商品構成の品番は同じ品番は設定できません");
    return;
  }
  // The list owns the new row. Only the list changes here; nothing is stored by this handler.
  auto* item = new QTreeWidgetItem(SetListView);
  item->setText(0, entry.childGoodsTurn);
  item->setText(1, entry.goodsName);
  item->setText(2, kv::QuantityDisplayText(entry.count));
}

void TWarehousingForm::ModifySetBtnClick() {
  QTreeWidgetItem* part = SelectedPart(SetListView);
  if (!part) {
    ShowErrorMessage(this, "セット商品構成の行を選択してください");
    return;
  }
  // Works on a copy of the cell, so cancelling the dialog leaves the row untouched.
  QString text = part->text(2);
  if (ShowCellNumDialog(text) != kv::mrOk) return;
  double count = 0;
  QString shown;
  // Empty text, text over 64 characters and text that fails to read leave shown empty, which
  // blanks the cell. A reading that neither failed nor gave a number is shown as quantity 0.
  if (!text.isEmpty() && text.size() <= 64) {
    const kv::TypedNumber read = kv::ReadTypedNumber(text, count);
    if (read != kv::TypedNumber::Failed)
      shown = kv::QuantityDisplayText(read == kv::TypedNumber::Number ? count : 0);
  }
  part->setText(2, shown);
}

void TWarehousingForm::DeleteSetBtnClick() {
  QTreeWidgetItem* part = SelectedPart(SetListView);
  if (!part) {
    ShowErrorMessage(this, "セット商品構成の行を選択してください");
    return;
  }
  // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
  delete part;
}

void TWarehousingForm::DiagramBtnClick() {
  // The diagram is offered in panel modes 0 and 1 only.
  if (panelMode_ != 0 && panelMode_ != 1) {
    ShowErrorMessage(this, "構成図は在庫参照時のみのご利用となります。\n処理を中止します。");
    return;
  }
  // Tests the record on display, not the input fields, and the same record supplies the number for
  // the diagram.
  if (!StockRecordHasGoodsTurn(shown_) || !shown_.isSet) {
    ShowErrorMessage(this, "構成図はセット商品のみ表示の対象となります。\n処理を中止します。");
    return;
  }
  ShowDiagramDialog(shown_.品番);
}

// ---------------------------------------------------------------- dividing

bool TWarehousingForm::DivideSetStock(const QString& goodsTurn, double quantity) {
  // The set as stored now, into a list of its own.
  ClsStockDataList fresh;
  // Filled from a fresh read, so the checks below use the stock as it is now and not the possibly
  // older record on display.
  StockRecord set;
  if (kv::RereadStockItem(fresh, goodsTurn, set) != kv::StockReread::Found) {
    ShowErrorMessage(this, "品番[%s]の在庫情報取得に失敗しました。", goodsTurn);
    return false;
  }
  // ReadSetComposition has to run before the parts are counted. A set with fewer than two parts is
  // refused with the same message as an item that is no set.
  if (!set.isSet || !ReadSetComposition(set) || set.setParts.size() < 2) {
    ShowErrorMessage(this, "分解はセット商品以外行う事は出来ません。");
    return false;
  }
  // An unset stock counts as 0, so any quantity of 1 or more is then refused below.
  const double stock = kv::IsUnsetDouble(set.在庫数) ? 0.0 : set.在庫数;
  // Only a quantity under 1 brings up the dialog. With a stock of 5, a caller passing 3 goes
  // straight to the confirmation, while 6 is refused.
  if (quantity < 1 && ShowDivideNumDialog(stock, quantity) != kv::mrOk) return false;
  if (quantity > stock) {
    ShowErrorMessage(
        this,
        "品番[%s]の在庫数[%s]より分解数が大きいです。\n分解数は在庫数以下に設定してください。",
        set.品番, kv::QuantityDisplayText(stock));
    return false;
  }
  if (AskYesNo(this, "%s[%s] %s[%s]を分解してもよろしいですか", StockName("品番"), set.品番,
               StockName("商品名"), set.商品名) != kv::kAnswerYes)
    return false;

  // The request names the set and the quantity but not the parts read above. The time is written
  // without separators, so 09:05:07 becomes 090507.
  kv::SetDivideRequest request;
  request.setGoodsTurn = set.品番;
  request.quantity = quantity;
  request.supplier = SupplierEdit->text().trimmed();
  request.date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  request.time = QTime::currentTime().toString(QStringLiteral("HHmmss"));
  const kv::SetDivideResult result = kv::WriteSetDivide(request);
  switch (result.outcome) {
    case kv::SetDivide::Done:
      // The main window is told only after a completed division; the failure paths leave it alone.
      MainStockSelectionChanged();
      return true;
    case kv::SetDivide::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return false;
    case kv::SetDivide::SetGone:
      ShowErrorMessage(this, "品番[%s]の在庫情報取得に失敗しました。", set.品番);
      return false;
    case kv::SetDivide::NotASet:
      ShowErrorMessage(this, "分解はセット商品以外行う事は出来ません。");
      return false;
    // The outcomes from here on break instead of returning, so the user sees the specific message
    // first and then the general one after the switch.
    case kv::SetDivide::HistoryFailed:
      ShowErrorMessage(this, "入庫履歴の追加に失敗しました。");
      break;
    case kv::SetDivide::StockDateFailed:
      ShowErrorMessage(this, "在庫テーブル更新に失敗しました。");
      break;
    case kv::SetDivide::TotalsFailed:
      ShowErrorMessage(this, "在庫追加に失敗しました。");
      break;
    case kv::SetDivide::GoodsMasterFailed:
      ShowErrorMessage(this, "商品マスタの更新に失敗しました。");
      break;
    // These two have no message of their own and show only the general one.
    case kv::SetDivide::PartGone:
    case kv::SetDivide::ShipFailed:
      break;
  }
  ShowErrorMessage(this, "分解に関するデータベース操作に失敗しました。\n処理を中止します。");
  return false;
}
