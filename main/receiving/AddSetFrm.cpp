/*
 * Runs the search, pick and quantity steps that yield one new component for a set. Enter in an
 * edit or a search button leads to Search, which fills the list with the stock items found. A
 * double click, Enter in the list or the add button leads to AddSelected, which asks for the
 * quantity, fills added_ and ends the dialog with mrOk. SetSetGoodsTurn has to run before that,
 * since it supplies the parent's number and empties the entry of an earlier use.
 */
#include "AddSetFrm.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidgetItem>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "DialogOpeners.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "SetGoodsDialogKit.h"
#include "StockListLoad.h"
#include "StockListQuery.h"
#include "StockRecord.h"
#include "TBaseEdit.h"
#include "TListView2.h"

namespace {

// These two names are also the keys showEvent looks up in ColumnDisplayName, so changing one
// alters the lookup as well as the first label text.
const QString kGoodsTurnColumn = QStringLiteral("品番");
const QString kTradeNameColumn = QStringLiteral("商品名");

// Enter in an edit runs the search instead of reaching the window.
void RunOnEnter(TBaseEdit* edit, std::function<void()> action) {
  edit->SetOnKeyDown([action = std::move(action)](QObject*, int& key, TShiftState) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The key comes in by reference, and setting it to 0 is what keeps Enter from the window. It
      // is done before the action, which may open a message box.
      key = 0;
      action();
    }
  });
}

}  // namespace

TAddSetForm::TAddSetForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("AddSetForm"));
  setWindowTitle(QStringLiteral("セット商品構成商品追加"));

  goodTurnLbl_ = new QLabel(kGoodsTurnColumn, this);
  goodTurnLbl_->setObjectName(QStringLiteral("GoodTurnLbl"));
  goodTurnLbl_->setGeometry(12, 15, 80, 18);

  goodsTurnEdit_ = new TBaseEdit(this);
  goodsTurnEdit_->setObjectName(QStringLiteral("GoodsTurnEdit"));
  goodsTurnEdit_->setGeometry(96, 12, 280, 24);
  goodsTurnEdit_->SetMaxLength(32);
  goodsTurnEdit_->SetCharCase(ecUpperCase);
  goodsTurnEdit_->SetImeMode(imClose);
  goodsTurnEdit_->SetKeyFilter(TEditKeyFilter::Code);
  RunOnEnter(goodsTurnEdit_, [this] { SearchByGoodsTurn(); });

  goodsTurnBtn_ = new TBitBtn2(this);
  goodsTurnBtn_->setObjectName(QStringLiteral("GoodsTurnBtn"));
  goodsTurnBtn_->SetCaption(QStringLiteral("検索"));
  goodsTurnBtn_->setGeometry(384, 11, 78, 26);
  goodsTurnBtn_->SetOnClick([this](QObject*) { SearchByGoodsTurn(); });

  tradeNameLbl_ = new QLabel(kTradeNameColumn, this);
  tradeNameLbl_->setObjectName(QStringLiteral("TradeNameLbl"));
  tradeNameLbl_->setGeometry(12, 47, 80, 18);

  tradeNameEdit_ = new TBaseEdit(this);
  tradeNameEdit_->setObjectName(QStringLiteral("TradeNameEdit"));
  tradeNameEdit_->setGeometry(96, 44, 280, 24);
  tradeNameEdit_->SetMaxLength(128);
  RunOnEnter(tradeNameEdit_, [this] { SearchByTradeName(); });

  tradeNameBtn_ = new TBitBtn2(this);
  tradeNameBtn_->setObjectName(QStringLiteral("TradeNameBtn"));
  tradeNameBtn_->SetCaption(QStringLiteral("検索"));
  tradeNameBtn_->setGeometry(384, 43, 78, 26);
  tradeNameBtn_->SetOnClick([this](QObject*) { SearchByTradeName(); });

  cellListView_ = new TListView2(this);
  cellListView_->setObjectName(QStringLiteral("CellListView"));
  cellListView_->setColumnCount(3);
  cellListView_->setHeaderLabels({QStringLiteral("品番"), QStringLiteral("商品名"), QStringLiteral("在庫数")});
  cellListView_->SetCodeColumn(0, true);
  cellListView_->setRootIsDecorated(false);
  cellListView_->setItemsExpandable(false);
  cellListView_->setSelectionMode(QAbstractItemView::SingleSelection);
  cellListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  cellListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cellListView_->setAllColumnsShowFocus(true);
  cellListView_->header()->setSectionsClickable(false);
  cellListView_->header()->setStretchLastSection(false);
  cellListView_->setColumnWidth(0, 120);
  cellListView_->setColumnWidth(1, 250);
  cellListView_->setColumnWidth(2, 60);
  cellListView_->setGeometry(12, 80, 450, 240);
  cellListView_->SetOnCustomDrawItem(&DrawListItem);
  // Lets eventFilter see the list's key presses before the list does.
  cellListView_->installEventFilter(this);
  QObject::connect(cellListView_, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });

  addBtn_ = new TBitBtn2(this);
  addBtn_->setObjectName(QStringLiteral("AddBtn"));
  addBtn_->SetCaption(QStringLiteral("追加"));
  addBtn_->setGeometry(294, 332, 80, 26);
  addBtn_->SetOnClick([this](QObject*) { AddSelected(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(382, 332, 80, 26);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  kv::FinishSetGoodsDialog(this, cancelBtn_, true);
  for (TBitBtn2* button : {goodsTurnBtn_, tradeNameBtn_, addBtn_, cancelBtn_}) StyleButton(button);
  StyleBaseEdit(goodsTurnEdit_);
  StyleBaseEdit(tradeNameEdit_);
  StyleForm(this);
}

void TAddSetForm::SetSetGoodsTurn(const QString& setGoodsTurn) {
  setGoodsTurn_ = setGoodsTurn;
  // Emptied with each new set, so that a cancelled dialog does not hand back the component added
  // the time before.
  added_ = kv::SetComponentEntry{};
}

void TAddSetForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // Lines and texts of an earlier showing are dropped here, but setGoodsTurn_ is kept because the
  // opener has already set it.
  cellListView_->clear();
  goodsTurnEdit_->ClearText();
  tradeNameEdit_->ClearText();
  // The labels are set again at each showing, so a display name changed since construction is
  // picked up.
  goodTurnLbl_->setText(kv::ColumnDisplayName(kv::ColumnList::Stock, kGoodsTurnColumn));
  tradeNameLbl_->setText(kv::ColumnDisplayName(kv::ColumnList::Stock, kTradeNameColumn));
  kv::ControlDef().TrySetFocus(goodsTurnEdit_);
}

bool TAddSetForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cellListView_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main Enter key and Key_Enter the one on the keypad. Returning true ends
    // the event here, so the list does not act on the same key press.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      AddSelected();
      return true;
    }
  }
  return kv::ModalDialog::eventFilter(watched, event);
}

void TAddSetForm::SearchByGoodsTurn() {
  // An empty edit and a search without a hit both show a message and fall through to the focus
  // line at the end, so the user can correct the text at once. Only a hit returns early and leaves
  // the focus where it is.
  if (goodsTurnEdit_->IsEmpty()) {
    ShowErrorMessage(this, "検索する品番の全部または一部を一文字以上入力してください");
  } else if (!Search(kv::StockTextColumn::GoodsTurn, goodsTurnEdit_->text())) {
    ShowErrorMessage(this, "検索に該当する在庫情報は一件もありません。\n検索品番を確認してください。");
  } else {
    return;
  }
  kv::ControlDef().TrySetFocus(goodsTurnEdit_);
}

void TAddSetForm::SearchByTradeName() {
  if (tradeNameEdit_->IsEmpty()) {
    ShowErrorMessage(this, "検索する商品名の全部または一部を一文字以上入力してください");
  } else if (!Search(kv::StockTextColumn::GoodsName, tradeNameEdit_->text())) {
    ShowErrorMessage(this, "検索に該当する在庫情報は一件もありません。\n検索商品名を確認してください。");
  } else {
    return;
  }
  kv::ControlDef().TrySetFocus(tradeNameEdit_);
}

bool TAddSetForm::Search(kv::StockTextColumn column, const QString& text) {
  ClsStockDataList found;
  // Returning before the list is cleared keeps the lines of the previous search on screen when
  // this one brings nothing.
  if (!LoadStockList(found, kv::StockItemsHoldingQuery(column, text), false) || found.Count() == 0) return false;
  QStringList goodsTurns;
  found.CollectGoodsTurns(goodsTurns);
  cellListView_->clear();
  // The lines appear in the order in which CollectGoodsTurns lists the item numbers.
  for (const QString& goodsTurn : goodsTurns) {
    const StockRecord* item = found.FindItem(goodsTurn);
    if (!item) continue;
    // Constructing the line with the list as parent both adds it and makes the list its owner.
    // AddSelected reads columns 0 and 1 back as item number and goods name, so a change of the
    // column order has to be made there too.
    new QTreeWidgetItem(cellListView_,
                        QStringList{item->品番, item->商品名, kv::QuantityDisplayText(item->在庫数)});
  }
  return true;
}

void TAddSetForm::AddSelected() {
  const int index = cellListView_->GetItemIndex();
  // With no line selected the negative index gives null, which leads to the message below instead
  // of an access to a missing line.
  QTreeWidgetItem* line = index >= 0 ? cellListView_->topLevelItem(index) : nullptr;
  if (!line) {
    ShowErrorMessage(this, "追加する商品の行を選択してください");
    return;
  }
  QString quantityText;
  if (ShowCellNumDialog(quantityText) != kv::mrOk) {
    // Cancelling the quantity cancels this dialog as well, instead of going back to the list.
    // added_ has not been touched at this point and stays empty.
    SetModalResult(kv::mrCancel);
    return;
  }
  // The entry is complete before SetModalResult ends the dialog, because the opener reads it
  // through AddedComponent afterwards.
  added_.parentGoodsTurn = setGoodsTurn_;
  added_.childGoodsTurn = line->text(0);
  added_.goodsName = line->text(1);
  // TCellNumForm accepts only a number above 0, so after mrOk the zero fallback of this conversion
  // is not the expected case.
  added_.count = kv::TypedNumberOrZero(quantityText);
  added_.rank = 0;
  SetModalResult(kv::mrOk);
}
