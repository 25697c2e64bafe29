// The history grid's menus of the receiving panel: cancelling one shipment
// or receiving row of the shown item, and the documents of a shipment row.
// Each cancellation is one stock movement written by the data layer; the
// panel asks before it and tells after it.

#include <QAction>
#include <QMenu>

#include "ClsStockDataList.h"
#include "DialogOpeners.h"
#include "HistoryMovementWrites.h"
#include "ItemNaming.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "MovementKeys.h"
#include "MovementKind.h"
#include "ShipmentWrites.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"

namespace {

// Carries out the choices of the two history menus on the row picked in the grid. A cancelling
// handler fetches that row through CurrentMovement, checks it, asks the user and then runs one kv
// write. Shipment, part and division cancels end in CancelShipmentRow, the receiving ones in
// CancelReceivingSide, and the synthesis cancel calls a write of its own. A Busy result ends a
// handler after its message, while the other results go on to refresh the screen, failures
// included.
QString U(const char* text) { return QString::fromUtf8(text); }

// What the deletion of a shipment row says when it failed, by the row's
// kind.
QString ShipmentDeleteFailure(std::int32_t kind) {
  if (kv::IsKind(kind, kv::MovementKind::Return)) return U("返品情報の削除に失敗しました。");
  if (kv::IsKind(kind, kv::MovementKind::Divided)) return U("分解履歴の削除に失敗しました。");
  if (kv::IsKind(kind, kv::MovementKind::Part)) return U("部品履歴の削除に失敗しました。");
  // Reached by any kind not tested above, so a new kind gets the general shipment text until it
  // has a line of its own.
  return U("出庫情報の削除に失敗しました。");
}

}  // namespace

void TWarehousingForm::BuildHistoryMenus() {
  // The new action belongs to the menu it is added to; the returned pointer is kept in a member so
  // that the entry can be reached later. The name must be Latin-1, the caption is UTF-8.
  auto entry = [this](QMenu* menu, const char* name, const char* caption,
                      void (TWarehousingForm::*handler)()) {
    QAction* action = menu->addAction(U(caption));
    action->setObjectName(QString::fromLatin1(name));
    // handler is captured by value because the parameter is gone once entry returns. The inner
    // lambda also drops the checked flag that triggered carries, so handlers can go without
    // parameters.
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  ShipmentHistPopupMenu = new QMenu(this);
  ShipmentHistPopupMenu->setObjectName(QStringLiteral("ShipmentHistPopupMenu"));
  ShipmentCancelMenu = entry(ShipmentHistPopupMenu, "ShipmentCancelMenu", "出庫取消(&W)",
                             &TWarehousingForm::ShipmentCancelMenuClick);
  // Shares its handler with the entry above: the kind stored in the row, not the entry chosen,
  // decides which failure text CancelShipmentRow shows.
  ShipmentCancelPopupMenu = entry(ShipmentHistPopupMenu, "ShipmentCancelPopupMenu", "返品取消(&R)",
                                  &TWarehousingForm::ShipmentCancelMenuClick);
  CancelDivideMenu = entry(ShipmentHistPopupMenu, "CancelDivideMenu", "分解取消(&D)",
                           &TWarehousingForm::CancelDivideMenuClick);
  cancelPartsCancellation = entry(ShipmentHistPopupMenu, "cancelPartsCancellation", "部品取消(&U)",
                                  &TWarehousingForm::cancelPartsCancellationClick);
  ShipmentHistPopupMenu->addSeparator();
  BillMenu = entry(ShipmentHistPopupMenu, "BillMenu", "請求書・納品書の作成(&I)",
                   &TWarehousingForm::BillMenuClick);

  WHistPopupMenu = new QMenu(this);
  WHistPopupMenu->setObjectName(QStringLiteral("WHistPopupMenu"));
  DeleteWHistMenu = entry(WHistPopupMenu, "DeleteWHistMenu", "入庫取消(&W)",
                          &TWarehousingForm::DeleteWHistMenuClick);
  // This entry and the stock-taking one below run the same handler as the receiving cancel.
  // CancelReceivingSide picks the write from the row's kind, so choosing one or the other makes no
  // difference to what is written.
  ShipmentReturnPopupMenu = entry(WHistPopupMenu, "ShipmentReturnPopupMenu", "取戻取消(&R)",
                                  &TWarehousingForm::DeleteWHistMenuClick);
  InventoryPopupMenu = entry(WHistPopupMenu, "InventoryPopupMenu", "棚卸取消(&I)",
                             &TWarehousingForm::DeleteWHistMenuClick);
  CancelSynthesisMenu = entry(WHistPopupMenu, "CancelSynthesisMenu", "合成取消(&S)",
                              &TWarehousingForm::CancelSynthesisMenuClick);
  cancelReductionMenu = entry(WHistPopupMenu, "cancelReductionMenu", "還元取消",
                              &TWarehousingForm::cancelReductionMenuClick);

  // Every entry the grid shows for a row works on it.
  for (QMenu* menu : {ShipmentHistPopupMenu, WHistPopupMenu})
    connect(menu, &QMenu::aboutToShow, this, [menu] {
      // Runs at each opening, so an entry disabled in the meantime comes back. Rows that do not
      // fit are turned away by the handlers, not by greying entries here.
      for (QAction* action : menu->actions()) action->setEnabled(true);
    });
}

bool TWarehousingForm::CurrentMovement(MovementRow& row) const {
  // The keys are cleared so that a caller cannot go on with those of an earlier row. isHidden is
  // true only for a grid hidden itself, not for one whose parent is out of sight.
  if (ShipmentGrid->isHidden()) {
    MovementRowClearKeys(row);
    return false;
  }
  return choice_.Row(dispList_, row);
}

bool TWarehousingForm::HistoryMenusAct() const {
  // Stricter than the test in CurrentMovement: isVisible is also false when a parent is hidden.
  // The shipment and document handlers ask this first, so outside mode 1 they end without a
  // message.
  return panelMode_ == 1 && isVisible() && ShipmentGrid->isVisible();
}

void TWarehousingForm::RefreshAfterShipmentCancel(const QString& goodsTurn) {
  StockRecord record;
  // An item that has left the list is not shown again; the list itself is refreshed either way.
  // record only receives the result of the lookup and is not read.
  if (FindStockInList(GlobalStockList, goodsTurn, record)) {
    ShowItem(goodsTurn);
    HistoryRefTimerTimer();
  }
  MainRefreshStockList(false, false);
}

// ---------------------------------------------------------------- shipment rows

void TWarehousingForm::CancelShipmentRow(const MovementRow& row, const char* goneText) {
  // goneText names the item with "%1".
  StockRecord item;
  // Handed to the write by address and read only in the Held case, where it supplies the reason
  // for the message.
  kv::ShipmentHold hold;
  const kv::ShipmentWrite result = kv::DeleteSalesRow(row.品番, kv::KeyOf(row), item, &hold);
  switch (result) {
    case kv::ShipmentWrite::Done:
      break;
    // The only result that returns: the panel stays as it is and the user can try again.
    case kv::ShipmentWrite::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return;
    case kv::ShipmentWrite::Gone:
      // arg fills the %1 first, and the finished text then goes through "%s", so a percent sign in
      // an item number is not taken for a format mark.
      ShowErrorMessage(this, "%s", U(goneText).arg(row.品番));
      break;
    case kv::ShipmentWrite::Failed:
      ShowErrorMessage(this, "%s", ShipmentDeleteFailure(row.種別));
      break;
    case kv::ShipmentWrite::Held:
      ShowErrorMessage(this, "%s", kv::ShipmentHoldMessage(hold, true));
      break;
  }
  // Also after a failure: a row another copy deleted leaves the grid.
  RefreshAfterShipmentCancel(row.品番);
}

// The question is asked only for a row that can go: a shipment row whose
// take-backs do not hold it (the write checks again under its lock).
void TWarehousingForm::ShipmentCancelMenuClick() {
  MovementRow row;
  if (!HistoryMenusAct() || !CurrentMovement(row)) return;
  // Side 1 marks a shipment row. CancelReceivingSide makes the opposite test, so a row is accepted
  // by only one of the two.
  if (row.Side != 1) {
    ShowErrorMessage(this, "出庫履歴の削除は行うことは出来ません。");
    return;
  }
  // Has to come before the hold check and the write, since both identify the row by
  // kv::KeyOf(row).
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  const kv::ShipmentHold hold = kv::HoldOnShipment(row.品番, kv::KeyOf(row), nullptr);
  if (hold.reason != kv::ShipmentHold::Reason::None) {
    ShowErrorMessage(this, "%s", kv::ShipmentHoldMessage(hold, true));
    return;
  }
  if (AskYesNo(this, "出庫履歴の削除をしてもよろしいですか%s", kv::NamingLines(row)) != kv::kAnswerYes) return;
  CancelShipmentRow(row, "出庫履歴の削除に伴う品番[%1]の在庫情報の取得に失敗しました。");
}

void TWarehousingForm::cancelPartsCancellationClick() {
  MovementRow row;
  if (!HistoryMenusAct() || !CurrentMovement(row)) return;
  if (row.Side != 1) {
    ShowErrorMessage(this, "部品履歴の削除は行うことは出来ません。");
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  // No hold is looked up before this question; if the write reports one, CancelShipmentRow shows
  // it.
  if (AskYesNo(this, "部品履歴の削除をしてもよろしいですか%s", kv::NamingLines(row)) != kv::kAnswerYes) return;
  CancelShipmentRow(row, "部品履歴の削除に伴う品番[%1]の在庫情報の取得に失敗しました。");
}

void TWarehousingForm::CancelDivideMenuClick() {
  MovementRow row;
  if (!HistoryMenusAct() || !CurrentMovement(row)) return;
  StockRecord set;
  // Looked up before the question because the question names the set by its 商品名.
  if (!FindStockInList(GlobalStockList, row.品番, set)) {
    ShowErrorMessage(this, "セット商品分解に伴う品番[%s]の在庫情報の取得に失敗しました。",
                     row.品番);
    return;
  }
  // The order matters: the composition is read only for an item marked as a set, and setParts is
  // looked at only after that read succeeded. A set with no parts is refused like an ordinary
  // item.
  if (!set.isSet || !ReadSetComposition(set) || set.setParts.empty()) {
    ShowErrorMessage(this, "セット商品で無い在庫に対しては分解取消を行う事は出来ません。");
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this,
               "選択分解履歴の取消をしてもよろしいですか？\n分解の取消の場合は、\nセットの履歴が消"
               "去されてその分の"
               "在庫数が増えます。\nセットを構成する商品の在庫数は変化しません。\n("
               "※在庫情報の状態によっては処理が"
               "出来ない場合があります)%s",
               kv::NamingLines(row.品番, set.商品名, &row)) != kv::kAnswerYes)
    return;
  CancelShipmentRow(row, "分解履歴の削除に伴う品番[%1]の在庫情報の取得に失敗しました。");
}

// ---------------------------------------------------------------- receiving rows

void TWarehousingForm::CancelReceivingSide(bool reduction) {
  // The reduction flag changes only the wording of the messages; which write runs depends on
  // row.種別.
  MovementRow row;
  if (!CurrentMovement(row)) return;
  if (row.Side == 1) {
    ShowErrorMessage(this, "%s",
                     U(reduction ? "還元履歴の削除は行うことは出来ません。"
                                 : "入庫履歴の削除は行うことは出来ません。"));
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this, "%s%s",
               U(reduction ? "選択されている還元履歴を削除してもよろしいですか"
                           : "選択されている入庫履歴を削除してもよろしいですか"),
               kv::NamingLines(row)) != kv::kAnswerYes)
    return;
  // A stock-taking row leaves 仕入個数 alone: its count was never added to it.
  const kv::HistoryWrite result = kv::IsKind(row.種別, kv::MovementKind::StockTaking)
                                      ? kv::CancelStockCount(row.品番, kv::KeyOf(row))
                                      : kv::DeleteReceivingRow(row.品番, kv::KeyOf(row), kv::KindOfStored(row.種別));
  switch (result) {
    case kv::HistoryWrite::Done:
      break;
    // Returns before the refresh below, so the selection and the grid row stay untouched.
    case kv::HistoryWrite::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return;
    case kv::HistoryWrite::HistoryFailed:
      ShowErrorMessage(
          this, "%s",
          U(reduction ? "還元履歴の削除に失敗しました。" : "入庫履歴の削除に失敗しました。"));
      break;
    // Both results concern the stock record rather than the history row, so they share one text.
    case kv::HistoryWrite::ItemGone:
    case kv::HistoryWrite::StockFailed:
      ShowErrorMessage(this, "%s",
                       U(reduction ? "還元履歴の削除に伴う在庫変更に失敗しました。"
                                   : "入庫履歴の削除に伴う在庫変更に失敗しました。"));
      break;
  }
  MainStockSelectionChanged();
  GlobalStockGrid.RefreshSelectedRow();
}

void TWarehousingForm::DeleteWHistMenuClick() { CancelReceivingSide(false); }

void TWarehousingForm::cancelReductionMenuClick() { CancelReceivingSide(true); }

void TWarehousingForm::CancelSynthesisMenuClick() {
  // The row first: the question names it.
  MovementRow row;
  // CurrentMovement must come first: the key check needs a filled row, and the short circuit skips
  // it when there is none.
  if (!CurrentMovement(row) || kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this,
               "選択合成履歴の取消をしてもよろしいですか？\n合成の取消の場合は、\nセットの履歴が消"
               "去されてその分の"
               "在庫数が減ります。\nセットを構成する商品の在庫数は変化しません。\n("
               "※在庫情報の状態によっては処理が"
               "出来ない場合があります)%s",
               kv::NamingLines(row)) != kv::kAnswerYes)
    return;
  switch (kv::CancelSynthesisRow(row.品番, kv::KeyOf(row))) {
    case kv::HistoryWrite::Done:
      break;
    case kv::HistoryWrite::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return;
    case kv::HistoryWrite::ItemGone:
      ShowErrorMessage(this, "出庫履歴の削除に伴う品番[%s]の在庫情報の取得に失敗しました。",
                       row.品番);
      break;
    // Unlike in CancelReceivingSide, a stock failure is told here with the history text, and only
    // a vanished item has its own.
    case kv::HistoryWrite::HistoryFailed:
    case kv::HistoryWrite::StockFailed:
      ShowErrorMessage(this, "合成履歴の削除に失敗しました。");
      break;
  }
  StockRecord record;
  // The item is shown again only if it is still in the list; the two refreshes after it run in
  // either case.
  if (FindStockInList(GlobalStockList, row.品番, record)) ShowItem(row.品番);
  MainStockSelectionChanged();
  GlobalStockGrid.RefreshSelectedRow();
}

// ---------------------------------------------------------------- documents

void TWarehousingForm::BillMenuClick() {
  MovementRow row;
  if (!HistoryMenusAct() || !CurrentMovement(row)) return;
  if (row.Side != 1) {
    ShowErrorMessage(this, "入庫履歴から請求書・納品書の作成を行うことは出来ません。");
    return;
  }
  // The item as stored now: one another copy deleted opens nothing.
  StockRecord fresh, item;
  // The short circuit keeps fresh.品番 from being used unless the reread found the item. fresh
  // serves only for this check, and the dialog gets item, the record from the list.
  if (kv::RereadStockItem(row.品番, fresh) != kv::StockReread::Found ||
      !FindStockInList(GlobalStockList, fresh.品番, item)) {
    ShowErrorMessage(this, "請求書・納品書の作成に伴う品番[%s]の在庫情報の取得に失敗しました。",
                     row.品番);
    return;
  }
  ShowDocumentDialog(false, row, item);
}
