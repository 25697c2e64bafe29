// The receiving panel's three movements: the buttons that start and commit
// receiving, stock add and stock change, the checks and questions of each
// commit, and the record it writes. The writes themselves are one movement
// each in ReceivingWrites: the panel asks everything first, then calls the
// movement, then tells its outcome and refreshes the main window.

#include <QDate>
#include <QTime>
#include <QMenu>
#include <QTreeWidgetItem>

#include <charconv>
#include <cmath>

#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "MainFrm.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "MoneyInputCheck.h"
#include "MovementScope.h"
#include "ProjectSettings.h"
#include "ReceivingWrites.h"
#include "SetMethodFrm.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockListQuery.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TListView2.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The display name of a stock column: labels and messages use it.
QString Name(const char* key) { return kv::ColumnDisplayName(kv::ColumnList::Stock, U(key)); }


// Without a main grid the focus simply stays where it is, so the commits may call this at their
// end unconditionally.
void FocusMainGrid() {
  if (XyxGrid* grid = MainStockGrid()) grid->setFocus();
}

// The edits whose text has a column of limited length, with the limit.
struct LengthLimit {
  const char* key;
  int length;
};


}  // namespace

// ---------------------------------------------------------------- buttons

void TWarehousingForm::ConnectCommitEvents() {
  // Each handler decides from panelMode_ whether its click starts a movement or commits the one
  // already open. By the messages and branches below, 2 is receiving, 3 stock change and 4 stock
  // add.
  connect(WarehousingManagementBtn, &QPushButton::clicked, this, [this] { WarehousingManagementBtnClick(); });
  connect(AddStockBtn, &QPushButton::clicked, this, [this] { AddStockBtnClick(); });
  connect(ChangeStockBtn, &QPushButton::clicked, this, [this] { ChangeStockBtnClick(); });
  // Each input holds no more than its column takes.
  const std::pair<QLineEdit*, int> limits[] = {
      {GoodsTurnEdit, 32}, {GoodsIDEdit, 64},    {TradeNameEdit, 255},  {URLEdit, 255},
      {NoteEdit, 255},     {ExStr1Edit, 255},    {ExStr2Edit, 255},     {ChargePersonEdit, 255},
      {UnitEdit, 16},      {SupplierEdit, 50},   {ExStr3Edit, 50},      {ExStr4Edit, 50},
      {StockPlaceEdit, 64},
  };
  // The same limits stand in the lengths table of CheckCommitInputs, which tests them again at
  // commit. A column that changes its length needs both tables changed.
  for (const auto& [edit, length] : limits) edit->setMaxLength(length);
}

// One button both opens and commits receiving. In modes 3 and 4 the click starts nothing and
// commits nothing, but the command state is still set to 1.
void TWarehousingForm::WarehousingManagementBtnClick() {
  SetCommandState(1);
  if (panelMode_ == 2)
    CommitReceiving();
  else if (panelMode_ == 0 || panelMode_ == 1)
    StartReceiving();
}

void TWarehousingForm::AddStockBtnClick() {
  TMainForm* main = MainWindow();
  if (main && main->PopupMenu) main->PopupMenu->close();
  if (panelMode_ == 3) {
    ShowErrorMessage(this, "在庫変更中は在庫追加は行えません。");
    return;
  }
  if (panelMode_ == 2) {
    ShowErrorMessage(this, "入庫中は在庫追加は行えません。");
    return;
  }
  // The selection is tested before the mode 4 branch, so the committing click needs exactly one
  // selected row just as the starting click does.
  int top = 0, bottom = 0;
  if (!GlobalStockGrid.GetSelectionRows(top, bottom)) {
    ShowErrorMessage(this, "在庫情報の行を選択した状態ではありません。");
    return;
  }
  if (top != bottom) {
    ShowErrorMessage(this, "複数行を選択した状態で在庫追加は行えません。");
    return;
  }
  if (panelMode_ == 4) {
    WarehousingBtnClick(AddStockBtn);
    return;
  }
  // The grid may show an item that has since been deleted, so it is read again before the panel
  // opens. An empty number is reported like a vanished item, without a read.
  const QString goodsTurn = GlobalStockGrid.SelectedGoodsTurn();
  StockRecord fresh;
  if (goodsTurn.isEmpty() || kv::RereadStockItem(goodsTurn, fresh) != kv::StockReread::Found) {
    ShowErrorMessage(this, "%s", kv::ItemGoneMessage(goodsTurn, U("在庫追加を中止します。")));
    return;
  }
  StartStockAdd(fresh.品番, false);
  GlobalStockGrid.RefreshSelectedRow();
}

void TWarehousingForm::ChangeStockBtnClick() {
  TMainForm* main = MainWindow();
  if (main && main->PopupMenu) main->PopupMenu->close();
  if (panelMode_ == 3) {
    WarehousingBtnClick(ChangeStockBtn);
    return;
  }
  if (panelMode_ == 2) {
    ShowErrorMessage(this, "入庫中は在庫変更は行えません。");
    return;
  }
  // With no item chosen the click ends silently, unlike stock add, which shows a message.
  const QString goodsTurn = GlobalStockGrid.SelectedGoodsTurn();
  if (goodsTurn.isEmpty()) return;
  // An exception from the reread, the start or the row refresh ends here as a message and does not
  // leave the click handler.
  try {
    StockRecord fresh;
    if (kv::RereadStockItem(goodsTurn, fresh) != kv::StockReread::Found) {
      ShowErrorMessage(this, "%s", kv::ItemGoneMessage(goodsTurn, U("在庫変更を中止します。")));
    } else {
      StartChangingStock(fresh.品番);
      GlobalStockGrid.RefreshSelectedRow();
    }
  } catch (...) {
    kv::HandleAppException(QStringLiteral("在庫変更を開始できませんでした。"));
  }
  // Reached after a successful start, a vanished item and a caught exception alike; the early
  // returns above skip it.
  GoodsIDEdit->SetShowList(true);
}

// ---------------------------------------------------------------- receiving front

void TWarehousingForm::CommitReceiving() {
  // Sorts receiving by the number of rows in the set list: none is a plain item, one is refused,
  // and two or more ask how the set comes into stock. Column 0 of a row is the part's number, and
  // a set may not contain itself.
  const QString goodsTurn = kv::TrimBlanks(GoodsTurnEdit->text());
  const int rows = SetListView->topLevelItemCount();
  for (int i = 0; i < rows; ++i)
    if (SetListView->topLevelItem(i)->text(0) == goodsTurn) {
      ShowErrorMessage(this, "セット商品構成の中で同じ品番は設定できません");
      return;
    }
  if (rows == 1) {
    ShowErrorMessage(this, "セット商品を構成する場合は、２個以上の商品を設定してください");
    return;
  }
  if (rows >= 2) {
    TSetMethodForm* method = SetMethodForm();
    // Closing the dialog without OK writes nothing and leaves receiving open with its inputs.
    if (method->exec() != kv::mrOk) return;
    // A set collected from existing parts takes its own path through ReceiveComposedSet, and the
    // list is reloaded only if that wrote the set. The other choice falls through to the ordinary
    // commit below.
    if (method->CollectExisting) {
      if (ReceiveComposedSet()) MainRefreshStockList(false, false);
      return;
    }
  }
  WarehousingBtnClick(WarehousingManagementBtn);
}

// ---------------------------------------------------------------- checks

bool TWarehousingForm::CheckCommitInputs(int mode) {
  // Shows the message, puts the focus on the input at fault and returns false, so a check can be
  // written as one return. The text goes in as an argument of "%s", so a percent sign in an item's
  // number is not read as a format.
  auto fail = [this](QWidget* input, const QString& text) {
    ShowErrorMessage(this, "%s", text);
    input->setFocus();
    return false;
  };
  auto format = [](kv::MessageFormat f, std::initializer_list<kv::MessageArg> args) {
    return kv::FormatMessageText(f, args);
  };
  const QString goodsTurn = kv::TrimBlanks(GoodsTurnEdit->text());
  if (goodsTurn.isEmpty())
    return fail(GoodsTurnEdit, format("%sが入力されていません", {kv::MessageArg(Name("品番"))}));
  for (int i = 0; i < SetListView->topLevelItemCount(); ++i)
    if (SetListView->topLevelItem(i)->text(0) == goodsTurn)
      return fail(GoodsTurnEdit, U("セット商品構成の中で同じ品番は設定できません"));
  // A new item may not use a number that exists at all. The other modes test only a number that
  // differs from the shown one, since an unchanged number would find the item itself: changing A1
  // to A2 looks for A2, keeping A1 looks for nothing.
  if (mode == 2 && GoodsTurnExists(goodsTurn))
    return fail(GoodsTurnEdit,
                format("%s[%s]は既に登録済みです。\n以前同じ%sを使用して在庫削除した場合はごみ箱に残っている場合があります。",
                       {kv::MessageArg(Name("品番")), kv::MessageArg(goodsTurn), kv::MessageArg(Name("品番"))}));
  if (mode != 2 && goodsTurn != shown_.品番 && GoodsTurnExists(goodsTurn))
    return fail(GoodsTurnEdit,
                format("%s[%s]は既に登録済みです。\n\n以前同じ%sを使用して在庫削除した場合はごみ箱に残っている場合があります。",
                       {kv::MessageArg(Name("品番")), kv::MessageArg(goodsTurn), kv::MessageArg(Name("品番"))}));
  // Only a blank quantity is refused here. A typed 0 passes, and BuildCommitRecord then leaves the
  // received total as it was.
  if (mode == 4 && kv::TrimBlanks(NStockEdit->text()).isEmpty())
    return fail(NStockEdit, format("[%s]を入力してください。", {kv::MessageArg(Name("仕入個数"))}));
  if (TradeNameEdit->text().isEmpty())
    return fail(TradeNameEdit, format("%sが入力されていません", {kv::MessageArg(Name("商品名"))}));
  // A stock change may leave the receiving day empty and the stock number unset; receiving and
  // stock add need both.
  if (mode != 3 && kv::TrimBlanks(StockingDayEdit->text()).isEmpty())
    return fail(StockingDayEdit, format("%sが入力されていません", {kv::MessageArg(Name("仕入日"))}));
  if (mode != 3 && kv::IsUnsetDouble(kv::ReadPanelNumber(StockNumEdit->text())))
    return fail(StockNumEdit, format("%sが無効です。", {kv::MessageArg(Name("在庫数"))}));
  // Dates are stored as "yyyy/mm/dd": a text that is no date is refused.
  for (auto [edit, key] : {std::pair<TDateEdit*, const char*>{StockingDayEdit, "仕入日"},
                           std::pair<TDateEdit*, const char*>{FirstStockingDayEdit, "初回仕入日"}}) {
    if (mode == 2 && edit == FirstStockingDayEdit) continue;  // it takes 仕入日
    const QString text = kv::TrimBlanks(edit->text());
    // An empty date passes this test, so the first receiving day may stay blank in stock add and
    // stock change.
    if (!text.isEmpty() && !edit->CheckDate())
      return fail(edit, format("%s[%s]が不正です。", {kv::MessageArg(Name(key)), kv::MessageArg(text)}));
  }
  // Texts longer than their column would be refused by the database (a
  // goods-master transfer can bring them).
  const std::tuple<QWidget*, QString, const char*, int> lengths[] = {
      {GoodsTurnEdit, goodsTurn, "品番", 32},
      {GoodsIDEdit, kv::TrimBlanks(GoodsIDEdit->text()), "商品ID", 64},
      {TradeNameEdit, TradeNameEdit->text(), "商品名", 255},
      {URLEdit, URLEdit->text(), "URL", 255},
      {NoteEdit, NoteEdit->text(), "備考", 255},
      {ExStr1Edit, ExStr1Edit->text(), "追加１", 255},
      {ExStr2Edit, ExStr2Edit->text(), "追加２", 255},
      {ChargePersonEdit, ChargePersonEdit->text(), "担当者", 255},
      {UnitEdit, UnitEdit->text(), "単位", 16},
      {SupplierEdit, SupplierEdit->text(), "仕入先", 50},
      {ExStr3Edit, ExStr3Edit->text(), "追加３", 50},
      {ExStr4Edit, ExStr4Edit->text(), "追加４", 50},
      {StockPlaceEdit, StockPlaceEdit->text(), "保管場所", 64},
  };
  // The size counts UTF-16 units, so a character outside the basic plane counts as two. The key is
  // compared as a string_view because comparing the bare pointers would not compare the text.
  for (const auto& [edit, text, key, length] : lengths)
    if (text.size() > length)
      return fail(edit, format("%sの文字列が長すぎます。(%d文字以内)",
                               {kv::MessageArg(key == std::string_view("単位") ? U(key) : Name(key)),
                                kv::MessageArg(length)}));
  // Amounts and quantities the currency columns could not hold would make
  // the write fail without saying why.
  const auto typed = [](TBaseEdit* e) { return kv::ReadPanelNumber(e->text()); };
  // This check comes last and its answer is the answer of the whole function, so a true result
  // means that every test above has passed as well.
  return kv::CheckMoneyInputs(this, {{NStockEdit, Name("仕入個数"), typed(NStockEdit)},
                                     {StockNumEdit, Name("在庫数"), typed(StockNumEdit)},
                                     {StockingFeeEdit, Name("仕入"), typed(StockingFeeEdit)},
                                     {StockingTaxEdit, Name("仕入税"), typed(StockingTaxEdit)},
                                     {Cost1Edit, Name("経費１"), typed(Cost1Edit)},
                                     {Cost2Edit, Name("経費２"), typed(Cost2Edit)},
                                     {CostEdit, Name("原価"), typed(CostEdit)},
                                     {PlannedPriceEdit, Name("予定価格"), typed(PlannedPriceEdit)},
                                     {OPEdit, Name("発注点"), typed(OPEdit)},
                                     {OQEdit, Name("発注量"), typed(OQEdit)}});
}

// ---------------------------------------------------------------- the record

void TWarehousingForm::SetPartsFromList(StockRecord& record) const {
  // The record's 品番 must be set before this call, because each part copies it as its parent
  // number. That way the parts of a renamed set carry the new number.
  record.isSet = true;
  record.setParts.clear();
  for (int i = 0; i < SetListView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = SetListView->topLevelItem(i);
    StockSetPart part;
    part.親品番 = record.品番;
    part.子品番 = row->text(0);
    // Column 2 holds how many of the part one set takes. A text that gives no number counts as 0,
    // so no unset value gets into the part.
    const double count = kv::ReadPanelNumber(row->text(2));
    part.個数 = kv::IsUnsetDouble(count) ? 0.0 : count;
    // The order of the parts is the order of the rows, counted from 0.
    part.順位 = i;
    record.setParts.push_back(part);
  }
  record.setPartsKnown = true;
}

// A new item starts from an initialised record. The other modes start from shown_, so a field not
// assigned below keeps the value the item was shown with.
StockRecord TWarehousingForm::BuildCommitRecord(int mode) const {
  StockRecord record;
  if (mode == 2)
    StockRecordInit(record);
  else
    record = shown_;
  // Tells whether shown_ holds an item at all; if it does not, the received total counts from 0.
  const bool known = StockRecordHasGoodsTurn(shown_);
  record.品番 = kv::TrimBlanks(GoodsTurnEdit->text());
  record.商品ID = kv::TrimBlanks(GoodsIDEdit->text());
  record.商品名 = TradeNameEdit->text();
  // The memo gives its lines with a bare line feed, while the record holds them with carriage
  // return and line feed.
  record.商品説明 = ProductsMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  record.単位 = UnitEdit->text();
  // A stock change keeps the stored value of an amount whose box still
  // shows it: the box shows it cut to two decimals.
  const auto number = [this, mode](const TBaseEdit* box) { return AmountOf(box, mode); };
  record.発注点 = number(OPEdit);
  record.発注量 = number(OQEdit);
  const double quantity = kv::ReadPanelNumber(NStockEdit->text());
  if (mode == 2) {
    record.仕入個数 = quantity;
  } else if (mode == 4) {
    // Stock add sums up the received total: with 10 stored and 5 typed it becomes 15, with 0 or
    // nothing typed it stays 10. If the stored total is unset, the typed 5 becomes the total,
    // because adding to an unset value would give no usable number.
    const double old = known ? shown_.仕入個数 : 0.0;
    if (kv::IsUnsetDouble(quantity) || quantity == 0)
      record.仕入個数 = old;
    else
      record.仕入個数 = kv::IsUnsetDouble(old) ? quantity : old + quantity;
  } else {
    // A stock change never takes the total from the quantity box: what was received so far stays
    // as it was.
    record.仕入個数 = known ? shown_.仕入個数 : 0.0;
  }
  record.仕入 = number(StockingFeeEdit);
  record.仕入税 = number(StockingTaxEdit);
  record.経費１ = number(Cost1Edit);
  record.経費２ = number(Cost2Edit);
  record.原価 = number(CostEdit);
  record.予定価格 = number(PlannedPriceEdit);
  // Dates as "yyyy/mm/dd" (the checks proved them dates).
  auto date = [](TDateEdit* edit) {
    const QString text = kv::TrimBlanks(edit->text());
    // CheckDate has to come before the year, month and day are read from the edit. An empty text
    // stays empty and is not turned into a date.
    if (text.isEmpty() || !edit->CheckDate()) return text;
    return kv::FormatDayPattern(QStringLiteral("yyyy/mm/dd"), edit->GetYear(), edit->GetMonth(), edit->GetDay());
  };
  record.仕入日 = date(StockingDayEdit);
  record.初回仕入日 = mode == 2 ? record.仕入日 : date(FirstStockingDayEdit);
  record.写真１ = slotNames_[0];
  record.写真２ = slotNames_[1];
  record.写真３ = slotNames_[2];
  record.備考 = NoteEdit->text();
  // Only a new item is put into the current folder; in the other modes the folder comes along with
  // shown_.
  if (mode == 2) record.フォルダＩＤ = kv::ScopeFolderId();
  record.URL = URLEdit->text();
  record.追加１ = ExStr1Edit->text();
  record.追加２ = ExStr2Edit->text();
  record.追加３ = ExStr3Edit->text();
  record.追加４ = ExStr4Edit->text();
  record.保管場所 = StockPlaceEdit->text();
  record.担当者 = ChargePersonEdit->text();
  record.仕入先 = SupplierEdit->text();
  // These four amounts are set to 0 in every mode, so values copied from shown_ do not reach the
  // write.
  record.販売価格 = 0;
  record.振込金額 = 0;
  record.手数料 = 0;
  record.出庫経費 = 0;
  // Stock add does not take the parts from the list on the panel. They are marked as not known,
  // while isSet keeps the shown value, by which WarehousingBtnClick decides whether to read the
  // composition.
  if (mode == 4) {
    record.setParts.clear();
    record.setPartsKnown = false;
  } else if (SetListView->topLevelItemCount() > 0) {
    SetPartsFromList(record);
  } else {
    // An empty list: no set, and a stock change says so to the database.
    record.isSet = false;
    // Empty and known means that there are no parts; empty and not known, as in stock add, makes
    // no statement about them.
    record.setParts.clear();
    record.setPartsKnown = true;
  }
  return record;
}

// Goes through the parts before anything is written and returns false at the first one that cannot
// be read or that the user declines. With shipping false only their existence is tested, since no
// part then leaves the stock.
bool TWarehousingForm::AskSetParts(const StockRecord& set, double quantity, bool shipping) {
  ClsStockDataList parts;
  for (const StockSetPart& part : set.setParts) {
    StockRecord found;
    if (kv::RereadStockItem(parts, part.子品番, found) != kv::StockReread::Found) {
      ShowErrorMessage(this, "セット商品の構成要素(品番:%s)の在庫情報が取得できません。\n処理を中止します。",
                       part.子品番);
      return false;
    }
    if (!shipping) continue;
    // For 3 sets with 2 of this part each, 6 are needed; a stock of 5 brings the question, a stock
    // of 6 does not. An unset stock is not compared.
    const double needed = part.個数 * quantity;
    if (!kv::IsUnsetDouble(found.在庫数) && found.在庫数 < needed &&
        AskYesNoWarning(this, "%s[%s]の%sが0未満になります。\n処理を続行しますか。", Name("品番"), part.子品番,
                        Name("在庫数")) != kv::kAnswerYes) {
      ShowErrorMessage(this, "「いいえ」を選択しましたので、処理を中止します。");
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- commits

namespace {

// The text of a movement's outcome; empty for Done.
QString OutcomeText(const kv::ReceivingOutcome& outcome, int mode, const QString& goodsTurn) {
  using kv::ReceivingWrite;
  auto text = [](kv::MessageFormat f, std::initializer_list<kv::MessageArg> args) {
    return kv::FormatMessageText(f, args);
  };
  // The caller's mode chooses the wording where one result can come from several movements.
  // Results about a single part name it from outcome.part, not from the number of the set.
  switch (outcome.result) {
    case ReceivingWrite::Done:
      return QString();
    case ReceivingWrite::Busy:
      return kv::StockBusyMessage();
    case ReceivingWrite::Exists:
      return mode == 2
                 ? text("%s[%s]は既に登録済みです。\n以前同じ%sを使用して在庫削除した場合はごみ箱に残っている場合があります。",
                        {kv::MessageArg(Name("品番")), kv::MessageArg(goodsTurn), kv::MessageArg(Name("品番"))})
                 : text("%s[%s]は既に登録済みです。\n\n以前同じ%sを使用して在庫削除した場合はごみ箱に残っている場合があります。",
                        {kv::MessageArg(Name("品番")), kv::MessageArg(goodsTurn), kv::MessageArg(Name("品番"))});
    case ReceivingWrite::ItemGone:
      return kv::ItemGoneMessage(goodsTurn, U(mode == 4 ? "在庫追加を中止します。" : "在庫変更を中止します。"));
    case ReceivingWrite::PartMissing:
      return text("セット商品の構成要素(品番:%s)の在庫情報が取得できません。\n処理を中止します。",
                  {kv::MessageArg(outcome.part)});
    case ReceivingWrite::PartFailed:
      return text("セット商品の構成要素(品番:%s)の出庫に失敗しました。\n処理を中止します。",
                  {kv::MessageArg(outcome.part)});
    case ReceivingWrite::SetPartsFailed:
      return U("セット商品関連情報の設定に失敗しました。");
    case ReceivingWrite::RenameFailed:
      return text("%sの変更に失敗しました", {kv::MessageArg(Name("品番"))});
    case ReceivingWrite::HistoryFailed:
      return U("入庫履歴の追加に失敗しました。");
    case ReceivingWrite::StockFailed:
      return mode == 2 ? U("入庫処理に失敗しました。")
                       : mode == 4 ? U("在庫追加に失敗しました。") : U("在庫情報の更新に失敗しました。");
    case ReceivingWrite::GoodsMasterFailed:
      return U("商品マスタの更新に失敗しました。");
  }
  return QString();
}

// The receiving row of a write from the panel: the supplier typed,
// `quantity`, the goods-master switch of the project, the time now.
kv::ReceivingEntry PanelReceivingEntry(const QString& supplierText, double quantity) {
  kv::ReceivingEntry entry;
  entry.supplier = kv::TrimBlanks(supplierText);
  entry.quantity = quantity;
  entry.saveGoodsMaster = ProjectSettings.ISUPDATEGOODSMASTER;
  // Hours, minutes and seconds have two digits each, so five past nine and seven seconds gives
  // "090507".
  entry.time = QTime::currentTime().toString(QStringLiteral("HHmmss"));
  return entry;
}

}  // namespace

// Commits the movement that belongs to the button: checks, questions, record, write, then refresh.
// Each return before the write leaves the database untouched and, except after an unchanged stock
// change, the panel still open with its inputs.
void TWarehousingForm::WarehousingBtnClick(TBitBtn2* button) {
  const int mode = button == WarehousingManagementBtn ? 2 : button == AddStockBtn ? 4 : button == ChangeStockBtn ? 3 : -1;
  // A button commits only the movement that is open; any other combination does nothing.
  if (mode < 0 || mode != panelMode_) return;
  // This comes before the checks, so an item that was opened but not edited can be left even if
  // its stored values would not pass them.
  if (mode == 3 && CurrentInputs() == changeStart_) {
    // Nothing was changed: the item stays as stored, the change ends.
    CancelBtnClick();
    FocusMainGrid();
    return;
  }
  if (!CheckCommitInputs(mode)) return;
  const QString goodsTurn = kv::TrimBlanks(GoodsTurnEdit->text());
  if (mode == 2 && AskYesNo(this, "%s[%s] %s[%s]を入庫してもよろしいですか", Name("品番"), goodsTurn, Name("商品名"),
                            TradeNameEdit->text()) != kv::kAnswerYes) {
    FocusMainGrid();
    return;
  }
  // Continuous stock add skips this question, but not the warning about a negative stock below.
  if (mode == 4 && !continuous_ &&
      AskYesNo(this, "%s[%s] %s[%s]の在庫追加してもよろしいですか", Name("品番"), goodsTurn, Name("商品名"),
               TradeNameEdit->text()) != kv::kAnswerYes) {
    FocusMainGrid();
    return;
  }
  const double stock = kv::ReadPanelNumber(StockNumEdit->text());
  // The unset test is needed for a stock change, which passes the checks without a stock number.
  if (!kv::IsUnsetDouble(stock) && stock < 0 &&
      AskYesNoWarning(this, "%sが0未満になります。\n処理を続行しますか。", Name("在庫数")) != kv::kAnswerYes) {
    StockNumEdit->setFocus();
    return;
  }

  StockRecord record = BuildCommitRecord(mode);
  // The quantity stays unset if nothing usable was typed, while count turns that into 0 for the
  // multiplication in AskSetParts.
  const double quantity = kv::ReadPanelNumber(NStockEdit->text());
  const kv::ReceivingEntry entry = PanelReceivingEntry(SupplierEdit->text(), quantity);
  const double count = kv::IsUnsetDouble(quantity) ? 0.0 : quantity;

  if (mode == 4) {
    // A set of two or more parts: collected from their stock, or received
    // as it is.
    bool collected = false;
    // BuildCommitRecord left the parts empty, so ReadSetComposition has to fill them before they
    // are counted; the order of the conditions matters. With fewer than two parts the dialog is
    // skipped and the stock is added without collecting.
    if (record.isSet && ReadSetComposition(record) && record.setParts.size() >= 2) {
      TSetMethodForm* method = SetMethodForm();
      if (method->exec() != kv::mrOk) return;
      collected = method->CollectExisting;
      if (collected && !AskSetParts(record, count, true)) return;
    }
    // AddStockWithHistory shows its own error and does its own refresh, so the shared ending below
    // must not run after it.
    AddStockWithHistory(record, quantity, collected);
    return;
  }

  kv::ReceivingOutcome outcome;
  if (mode == 2) {
    const bool isSet = !record.setParts.empty();
    // Here the set is received as it is and its parts keep their stock, so they only have to
    // exist. Sets collected from parts go through ReceiveComposedSet.
    if (isSet && !AskSetParts(record, count, false)) return;
    outcome = kv::ReceiveNewItem(record, entry, isSet ? kv::NewSetReceipt::Checked : kv::NewSetReceipt::Plain);
  } else {
    // The old number is copied because shown_ is overwritten after a rename. The row is looked up
    // before the write, while the grid still shows that number.
    const QString shown = shown_.品番;
    const int row = GlobalStockGrid.FindRowOfGoodsTurn(shown);
    outcome = kv::ChangeStock(record, shown, entry);
    if (outcome.result == kv::ReceivingWrite::Done && record.品番 != shown) {
      // The grid row of the old number now shows the new one, which stays
      // the chosen item.
      if (row >= 1) GlobalStockGrid.SetRowGoodsTurn(row, record.品番);
      // The panel's own numbers are renewed and the entry guard is ended before the row is
      // selected, so whatever reacts to the selection already meets the new number.
      shown_.品番 = record.品番;
      shownGoodsTurn_ = record.品番;
      entryGuard_.End();
      if (row >= 1) GlobalStockGrid.SelectRow(row);
    }
  }
  // On failure the entry guard stays in force and nothing is refreshed, so the inputs can be
  // corrected and committed again. Exists can still come back after the earlier check, if the
  // number was taken in between.
  if (outcome.result != kv::ReceivingWrite::Done) {
    ShowErrorMessage(this, "%s", OutcomeText(outcome, mode, goodsTurn));
    if (outcome.result == kv::ReceivingWrite::Exists) GoodsTurnEdit->setFocus();
    return;
  }
  // What was typed is stored: the list may choose the item it wrote.
  entryGuard_.End();
  // The list is reloaded before the new item is selected, because its row has to be there first.
  // Stock add and stock change have an existing row, and here that row is simply read again.
  if (mode == 2) {
    SetLastGoodsTurn(GlobalStockList, record.品番);
    MainRefreshStockList(false, false);
    MainSelectGoodsTurn(record.品番);
  } else {
    MainStockSelectionChanged();
    GlobalStockGrid.RefreshSelectedRow();
  }
  FocusMainGrid();
}

// Writes a stock add whose questions are already answered and returns whether it was done. On
// success the caller's record is replaced by the item as the stock list now holds it, if it is
// found there.
bool TWarehousingForm::AddStockWithHistory(StockRecord& record, double quantity, bool collected) {
  const kv::ReceivingEntry entry =
      PanelReceivingEntry(SupplierEdit->text(), kv::IsUnsetDouble(quantity) ? 0.0 : quantity);
  const kv::ReceivingOutcome outcome = kv::AddToStock(record, entry, collected);
  if (outcome.result != kv::ReceivingWrite::Done) {
    ShowErrorMessage(this, "%s", OutcomeText(outcome, 4, record.品番));
    return false;
  }
  entryGuard_.End();
  StockRecord fresh;
  if (FindStockInList(GlobalStockList, record.品番, fresh)) record = fresh;
  // In continuous mode the whole list is not reloaded after each item: a missing row is appended,
  // an existing one is selected.
  if (continuous_) {
    if (GlobalStockGrid.FindRowOfGoodsTurn(record.品番) < 1) {
      if (TMainForm* main = MainWindow()) main->AppendStockRow(record);
    } else if (!GlobalStockGrid.SelectGoodsTurn(record.品番)) {
      // The row chosen shows the item again (its choice is told once);
      // only where it could not be chosen is the item shown here.
      MainStockSelectionChanged();
    }
  } else {
    // A single stock add shows the item again, renews its row and then reloads the list.
    MainStockSelectionChanged();
    GlobalStockGrid.RefreshSelectedRow();
    MainRefreshStockList(false, false);
  }
  FocusMainGrid();
  return true;
}

// Receives a new set whose parts are taken from their existing stock. It does not pass through
// WarehousingBtnClick, so it repeats the checks and questions of mode 2 itself. False means that
// nothing was received, and CommitReceiving then skips its refresh.
bool TWarehousingForm::ReceiveComposedSet() {
  if (!CheckCommitInputs(2)) return false;
  const QString goodsTurn = kv::TrimBlanks(GoodsTurnEdit->text());
  if (AskYesNo(this, "%s[%s] %s[%s]を入庫してもよろしいですか", Name("品番"), goodsTurn, Name("商品名"),
               TradeNameEdit->text()) != kv::kAnswerYes) {
    FocusMainGrid();
    return false;
  }
  const double stock = kv::ReadPanelNumber(StockNumEdit->text());
  if (!kv::IsUnsetDouble(stock) && stock < 0 &&
      AskYesNoWarning(this, "%sが0未満になります。\n処理を続行しますか。", Name("在庫数")) != kv::kAnswerYes) {
    StockNumEdit->setFocus();
    return false;
  }
  StockRecord record = BuildCommitRecord(2);
  const double quantity = kv::ReadPanelNumber(NStockEdit->text());
  const double count = kv::IsUnsetDouble(quantity) ? 0.0 : quantity;
  // Collecting takes the parts out of stock, so shortages are asked about here, before the write.
  // With 0 sets nothing is needed, and only a part already below 0 brings the question.
  if (!AskSetParts(record, count, true)) return false;
  const kv::ReceivingEntry entry = PanelReceivingEntry(SupplierEdit->text(), quantity);
  const kv::ReceivingOutcome outcome = kv::ReceiveNewItem(record, entry, kv::NewSetReceipt::Composed);
  if (outcome.result != kv::ReceivingWrite::Done) {
    ShowErrorMessage(this, "%s", OutcomeText(outcome, 2, goodsTurn));
    if (outcome.result == kv::ReceivingWrite::Exists) GoodsTurnEdit->setFocus();
    return false;
  }
  // The guard is ended before the row is appended, because what was typed is stored by now and the
  // grid may move to another item.
  entryGuard_.End();
  SetLastGoodsTurn(GlobalStockList, record.品番);
  StockRecord fresh;
  // The appended row shows the values from the stock list; if the item is not found there, it
  // shows the record as built from the panel.
  if (FindStockInList(GlobalStockList, record.品番, fresh)) record = fresh;
  if (TMainForm* main = MainWindow()) main->AppendStockRow(record);
  FocusMainGrid();
  return true;
}
