// The movement commands of the main window: the buttons of the item row,
// their twins in the grid's popup and in the 在庫管理 menu, and Enter in the
// grid. Each opens the receiving panel or the window of its movement on the
// selected item; the movements themselves belong to those windows.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <exception>
#include <optional>
#include <set>

#include <QDockWidget>

#include "BitBtn2.h"
#include "StockGridBinding.h"
#include "TBaseEdit.h"
#include "ClsStockDataList.h"
#include "DeliveryFrm.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ImportSource.h"
#include "ItemNaming.h"
#include "Kvsetsdef.h"
#include "MainFrm.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ReceivingPanelFrame.h"
#include "ReceivingPanelLink.h"
#include "ShipmentWrites.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"

namespace {

template <std::size_t N>
QString ColumnName(const std::vector<ItemDef>& items, const std::array<ItemDef, N>& defaults, int id) {
  if (id >= 0 && id < static_cast<int>(items.size())) return items[static_cast<std::size_t>(id)].displayName;
  if (id >= 0 && id < static_cast<int>(defaults.size())) return defaults[static_cast<std::size_t>(id)].key;
  return QString();
}

QString StockName(int id) { return ColumnName(StockListItems, StockListItemDefaults, id); }
QString ShipmentName(int id) { return ColumnName(ShipmentListItems, ShipmentListItemDefaults, id); }


}  // namespace

void TMainForm::ConnectMovementCommands() {
  WarehousingBtn->SetOnClick([this](QObject*) { WarehousingCommand(); });
  AddStockBtn->SetOnClick([this](QObject*) { AddStockCommand(); });
  StockChangeBtn->SetOnClick([this](QObject*) { StockChangeCommand(); });
  WarehousingRefBtn->SetOnClick([this](QObject*) { WarehousingRefCommand(); });
  ShipmentReferenceBtn->SetOnClick([this](QObject*) { ShipmentRefCommand(); });
  ShipmentBtn->SetOnClick([this](QObject*) { ShipmentCommand(); });
  ShipmentReturnBtn->SetOnClick([this](QObject*) { ShipmentReturnCommand(); });
  InventoryBtn->SetOnClick([this](QObject*) { InventoryCommand(); });
  DivideBtn->SetOnClick([this](QObject*) { DivideCommand(); });
  SummaryBtn->SetOnClick([this](QObject*) { SummaryCommand(); });
  connect(PasteFromExcelMenu, &QAction::triggered, this, [this] { PasteFromExcelCommand(); });
}

bool TMainForm::RefusedInPanelMode(const char* receivingText, const char* changingText) {
  const int mode = kv::ReceivingPanelMode();
  const char* text = mode == kv::kPanelReceiving ? receivingText : mode == kv::kPanelStockChange ? changingText : nullptr;
  if (!text) return false;
  ShowErrorMessage(this, "%s", QString::fromUtf8(text));
  return true;
}

// ------------------------------------------------------------------ the receiving panel's commands

void TMainForm::WarehousingCommand() {
  ShowBottomPanel(true);
  if (WarehousingForm) WarehousingForm->WarehousingManagementBtnClick();
}

void TMainForm::AddStockCommand() {
  ShowBottomPanel(true);
  if (WarehousingForm) WarehousingForm->AddStockBtnClick();
}

void TMainForm::StockChangeCommand() {
  ShowBottomPanel(true);
  if (WarehousingForm) WarehousingForm->ChangeStockBtnClick();
}

// ------------------------------------------------------------------ other windows

void TMainForm::WarehousingRefCommand() {
  if (RefusedInPanelMode("入庫中は入庫参照は行えません。", "在庫変更中は入庫参照は行えません。")) return;
  const QString goodsTurn = GlobalStockGrid.SelectedGoodsTurn();
  if (goodsTurn.isEmpty()) return;
  FormParams::SetString(kv::FormParamName::GoodsTurn, goodsTurn);
  // The reference window lives for the whole run; without it nothing opens.
  if (!FindFormByName(QStringLiteral("WarehousingRefForm"))) return;
  ShowWarehousingRefDialog(goodsTurn);
}

void TMainForm::ShipmentRefCommand() {
  PopupMenu->close();
  if (RefusedInPanelMode("入庫中は出庫参照は行えません。", "在庫変更中は出庫参照は行えません。")) return;
  StockRecord record;
  if (!GlobalStockGrid.GetSelected(record) || record.品番.isEmpty()) return;
  if (!ReloadStockRecord(record, true)) {
    ShowErrorMessage(this, "%s", kv::ItemGoneMessage(record.品番, QStringLiteral("出庫参照処理を中止します。")));
    return;
  }
  if (TDeliveryForm* form = DeliveryForm()) form->ShowReference(record.品番);
}

void TMainForm::ShipmentCommand() {
  PopupMenu->close();
  if (RefusedInPanelMode("入庫中は出庫は行えません。", "在庫変更中は出庫は行えません。")) return;
  if (!StockGridShown()) return;
  int top = 0, bottom = -1;
  if (!GlobalStockGrid.GetSelectionRows(top, bottom)) return;
  for (int row = top; row <= bottom; ++row) {
    StockRecord record;
    if (!GlobalStockGrid.GetRecordAtRow(row, record) || record.品番.isEmpty()) return;
    if (!ReloadStockRecord(record, true)) {
      ShowErrorMessage(this, "%s", kv::ItemGoneMessage(record.品番, QStringLiteral("出庫処理を中止します。")));
      return;
    }
  }
  QStringList goodsTurns;
  GlobalStockGrid.GetSelectedRecords(goodsTurns);
  goodsTurns.removeAll(QString());
  if (goodsTurns.isEmpty()) return;
  if (goodsTurns.size() > 1) {
    ShipSeveral(goodsTurns);
    return;
  }
  // One row: the chosen item, which the panel shows.
  StockRecord record;
  if (!GlobalStockGrid.GetSelected(record) || !ReloadStockRecord(record, true)) {
    ShowErrorMessage(this, "%s", kv::ItemGoneMessage(goodsTurns.front(), QStringLiteral("出庫を中止します。")));
    return;
  }
  if (targets_.ship && targets_.ship(record.品番, false)) RewriteItemRow(record.品番);
}

void TMainForm::ShipSeveral(const QStringList& goodsTurns) {
  // The question says how many items go out, and which.
  if (AskYesNoWarning(this, "複数の在庫を一括で出庫しようとしています。\n一括出庫処理を続行しますか。\n%s:1\n%s=%s\n%s%s",
                      ShipmentName(6), ShipmentName(14), StockName(23),
                      QStringLiteral("出庫する在庫%1件:").arg(goodsTurns.size()), kv::ListedItems(goodsTurns)) !=
      kv::kAnswerYes) {
    PopupMenu->close();
    return;
  }
  TDeliveryForm* form = DeliveryForm();
  if (!form) return;

  // Every question of the batch is asked before the write lock is taken;
  // a refusal there has written nothing.
  kv::ShipmentBatchPlan plan;
  if (!form->AskBatchShipment(goodsTurns, plan)) {
    MainRefreshStockList(false, false);
    ShowWarningMessage(this, "一括出庫処理を中止しました。");
    return;
  }

  // One movement in the data library; the outcome is told after it.
  kv::ShipmentWrite result = kv::ShipmentWrite::Failed;
  QString failedItem;
  std::optional<QString> error;
  try {
    result = kv::WriteShipmentBatch(plan, failedItem);
  } catch (const std::exception& e) {
    // The movement has rolled back on its way out.
    error = QString::fromUtf8(e.what());
  }

  // The list shows what the database holds, whatever the outcome.
  MainRefreshStockList(false, false);
  if (error) {
    ShowWarningMessage(this, "一括出庫処理中にエラーが発生しました。エラー内容[%s]\n処理を中止します。", *error);
    return;
  }
  switch (result) {
    case kv::ShipmentWrite::Done:
      ShowInfoMessage(this, "一括出庫処理が完了しました。");
      break;
    case kv::ShipmentWrite::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      break;
    case kv::ShipmentWrite::Gone:
    case kv::ShipmentWrite::Failed:
    case kv::ShipmentWrite::Held:
      ShowErrorMessage(this, "%s", TDeliveryForm::BatchFailureText(result, failedItem));
      ShowWarningMessage(this, "一括出庫処理を中止しました。");
      break;
  }
}

void TMainForm::ShipmentReturnCommand() {
  const QString goodsTurn = GlobalStockGrid.SelectedGoodsTurn();
  if (goodsTurn.isEmpty()) return;
  FormParams::SetString(kv::FormParamName::GoodsTurn, goodsTurn);
  ShowReturnDialog(goodsTurn);
  RunStockSearch(false, false);
}

void TMainForm::InventoryCommand() {
  std::set<int> rows;
  StockGrid()->GetSelectedRows(rows);
  if (rows.size() >= 2) {
    ShowErrorMessage(this, "棚卸では複数件の在庫情報は選択できません。");
    return;
  }
  const QString goodsTurn = GlobalStockGrid.SelectedGoodsTurn();
  if (goodsTurn.isEmpty()) return;
  ShowInventoryDialog(goodsTurn);
  RunStockSearch(false, false);
}

void TMainForm::DivideCommand() {
  StockRecord record;
  if (!GlobalStockGrid.GetSelected(record) || record.品番.isEmpty()) return;
  if (!record.isSet) {
    ShowErrorMessage(this, "分解はセット商品以外行う事は出来ません。");
    return;
  }
  if (AskYesNoWarning(this, "分解を行うと元に戻す事(分解取消)が出来ない可能性があります。\n処理を続行しますか？") !=
      kv::kAnswerYes)
    return;
  if (!WarehousingForm || !WarehousingForm->DivideSetStock(record.品番, -1.0)) return;
  ReloadStockRecord(record, true);
  RunStockSearch(false, false);
}

void TMainForm::SummaryCommand() {
  if (DropPanelEntry()) ShowSummaryDialog();
}

void TMainForm::PasteFromExcelCommand() {
  QString text;
  const kv::SourceReadResult pasted = kv::ReadPastedText(QApplication::clipboard()->mimeData(), text);
  if (!pasted.Ok()) {
    ShowErrorMessage(this, "%s", kv::SourceReadMessage(pasted));
    return;
  }
  // The import shows the list again with what it stored.
  if (text.isEmpty() || !DropPanelEntry()) return;
  ShowInportDialog(true, text, QString(), QString());
}

// ------------------------------------------------------------------ Enter in the grid

void TMainForm::GridEnterCommand() {
  // A reader's Enter after a code typed into the box while the grid had
  // the focus starts nothing.
  if (!BarCodeEdit->text().isEmpty()) return;
  // The panel shows the current row's item afresh: an entry in it ends.
  if (!DropPanelEntry()) return;
  if (!BottomPanel->isHidden()) {
    ShowCurrentStock();
    ShipmentRefCommand();
  } else {
    ShowBottomPanel(true);
    ShowCurrentStock();
  }
}
