// The commands that act on the rows of the stock grid: the popup menu and
// its entries, sorting, deleting, moving to another folder, the
// stock-taking marks, copying, selecting all and the font size.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "Component.h"
#include "DialogOpeners.h"
#include "ItemNaming.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "ModalResult.h"
#include "ProjectRecord.h"
#include "ReceivingPanelLink.h"
#include "ShiftState.h"
#include "SortSettings.h"
#include "StockFolderFrm.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "StockTakingMark.h"
#include "Stockfolderdef.h"
#include "UnsetMarkers.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

constexpr int kMinFontSize = 5;
constexpr int kMaxFontSize = 18;

std::int32_t FolderIdOrRoot(std::int32_t id) { return kv::IsUnsetInt(id) ? ROOT_FOLDER_ID : id; }

// The item numbers of the selected rows, top to bottom.
QStringList SelectedGoodsTurns() {
  QStringList goodsTurns;
  GlobalStockGrid.GetSelectedRecords(goodsTurns);
  return goodsTurns;
}

// The deletion question, naming what goes: the item by number and name, or
// how many and their numbers. In the trash a deletion is for good, and the
// question says so.
QString DeletionQuestion(const QStringList& goodsTurns, bool forGood) {
  const QString what = goodsTurns.size() == 1 ? U("選択されている在庫")
                                              : U("選択されている在庫") + QString::number(goodsTurns.size()) + U("件");
  QString text = forGood ? what + U("をごみ箱から完全に削除してもよろしいですか\n完全に削除した在庫は元に戻せません。")
                         : what + U("を削除してもよろしいですか");
  if (goodsTurns.size() == 1) {
    StockRecord record;
    const QString name = FindStockInList(GlobalStockList, goodsTurns.front(), record) ? record.商品名 : QString();
    return text + QLatin1Char('\n') + kv::NamedItem(goodsTurns.front(), name);
  }
  return text + kv::ListedItems(goodsTurns);
}

}  // namespace

// ------------------------------------------------------------------ popup menu

void TMainForm::BuildGridPopupMenu() {
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  auto addEntry = [&](QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(U(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  WarehousingMenu = addEntry(PopupMenu, "WarehousingMenu", "入庫");
  StockAddMenu = addEntry(PopupMenu, "StockAddMenu", "在庫追加(&A)");
  StockChangeMenu = addEntry(PopupMenu, "StockChangeMenu", "在庫変更(&H)");
  DeleteStockMenu = addEntry(PopupMenu, "DeleteStockMenu", "在庫削除(&D)");
  PopupMenu->addSeparator();
  ShipmentRefMenu = addEntry(PopupMenu, "ShipmentRefMenu", "出庫参照(&H)");
  ShipmentMenu = addEntry(PopupMenu, "ShipmentMenu", "出庫(&S)");
  PopupMenu->addSeparator();
  MoveStockMenu = PopupMenu->addMenu(U("在庫を移動(&M)"));
  MoveStockMenu->setObjectName(QStringLiteral("MoveStockMenu"));
  kv::SetTag(MoveStockMenu->menuAction(), -1);
  PopupMenu->addSeparator();
  InventoryMenu = addEntry(PopupMenu, "InventoryMenu", "棚卸(&I)");
  DivideMenu = addEntry(PopupMenu, "DivideMenu", "分解(&V)");
  ShipmentCancelMenu = PopupMenu->addMenu(U("「棚卸」チェック"));
  ShipmentCancelMenu->setObjectName(QStringLiteral("ShipmentCancelMenu"));
  CheckOnMenu = addEntry(ShipmentCancelMenu, "CheckOnMenu", "オン");
  CheckOffMenu = addEntry(ShipmentCancelMenu, "CheckOffMenu", "オフ");
  PopupMenu->addSeparator();
  GoodsPagePopupMenu = addEntry(PopupMenu, "GoodsPagePopupMenu", "商品ページ作成(&G)");
  PopupMenu->addSeparator();
  AllSelectMenu = addEntry(PopupMenu, "AllSelectMenu", "全て選択");
  StockGridCopyMenu = addEntry(PopupMenu, "StockGridCopyMenu", "在庫一覧表をコピー(&C)");

  // Entries of the movement commands run their button's handler.
  const std::pair<QAction*, TBitBtn2*> shared[] = {
      {WarehousingMenu, WarehousingBtn}, {StockAddMenu, AddStockBtn},   {StockChangeMenu, StockChangeBtn},
      {ShipmentRefMenu, ShipmentReferenceBtn}, {ShipmentMenu, ShipmentBtn}, {InventoryMenu, InventoryBtn},
      {DivideMenu, DivideBtn}};
  for (const auto& [action, button] : shared) {
    TBitBtn2* b = button;
    connect(action, &QAction::triggered, this, [b] { kv::Raise(b->GetOnClick(), b); });
  }
  connect(DeleteStockMenu, &QAction::triggered, this, [this] { DeleteStockCommand(); });
  connect(CheckOnMenu, &QAction::triggered, this, [this] { CheckStockTakingCommand(true); });
  connect(CheckOffMenu, &QAction::triggered, this, [this] { CheckStockTakingCommand(false); });
  connect(GoodsPagePopupMenu, &QAction::triggered, this, [this] { GoodsPageCommand(); });
  connect(AllSelectMenu, &QAction::triggered, this, [this] { SelectAllCommand(); });
  connect(StockGridCopyMenu, &QAction::triggered, this, [this] { CopyStockGridCommand(); });
  connect(MoveStockMenu, &QMenu::triggered, this, [this](QAction* entry) {
    if (entry->menu()) return;
    MoveStockCommand(kv::GetTag(entry));
  });

  XyxGrid* grid = StockGrid();
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& pos) { PopupGridMenu(grid->viewport()->mapToGlobal(pos)); });
  grid->SetOnKeyDown([this](QObject*, int& key, TShiftState shift) {
    const bool ctrl = shift & ssCtrl;
    if (ctrl && key == Qt::Key_C) {
      CopyStockGridCommand();
      key = 0;
    } else if (ctrl && key == Qt::Key_A) {
      SelectAllIn(StockGrid());
      key = 0;
    } else if (key == Qt::Key_Delete && !(shift & (ssCtrl | ssAlt | ssShift))) {
      DeleteStockCommand();
      key = 0;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(shift & (ssCtrl | ssAlt))) {
      key = 0;
      GridEnterCommand();
    }
  });
}

void TMainForm::PreparePopupMenu() {
  const int mode = kv::ReceivingPanelMode();
  const bool receiving = mode == kv::kPanelReceiving;
  const bool changing = mode == kv::kPanelStockChange;
  const bool adding = mode == kv::kPanelStockAdd;
  const bool other = !receiving && !changing && !adding;
  const bool notVirtual = !StockFolderRecordIsVirtual(CurrentFolder);

  // Moving is offered outside virtual folders only.
  MoveStockMenu->menuAction()->setVisible(notVirtual);

  StockRecord record;
  const bool divisible = other && CurrentItem(record) && record.isSet &&
                         (kv::IsUnsetDouble(record.在庫数) ? 0.0 : record.在庫数) > 0;

  WarehousingMenu->setEnabled((receiving || other) && notVirtual);
  StockAddMenu->setEnabled(adding || other);
  StockChangeMenu->setEnabled(changing || other);
  for (QAction* entry : {DeleteStockMenu, ShipmentRefMenu, ShipmentMenu, MoveStockMenu->menuAction(), InventoryMenu})
    entry->setEnabled(other);
  DivideMenu->setEnabled(divisible);
  for (QAction* entry : {ShipmentCancelMenu->menuAction(), GoodsPagePopupMenu, AllSelectMenu, StockGridCopyMenu})
    entry->setEnabled(true);

  RebuildMoveStockMenu();
}

void TMainForm::PopupGridMenu(const QPoint& globalPos) {
  PreparePopupMenu();
  PopupMenu->popup(globalPos);
}

void TMainForm::RebuildMoveStockMenu() {
  MoveStockMenu->clear();
  auto addEntry = [&](const QString& caption, kv::FolderPictureKind picture, int index) {
    QAction* entry = MoveStockMenu->addAction(QIcon(kv::FolderPicture(picture)), caption);
    kv::SetTag(entry, index);
    return entry;
  };
  // The root (index 0) is the project itself.
  addEntry(CurrentProject.Name, kv::FolderPictureKind::Root, 0);
  int trashIndex = -1;
  for (int i = 1; i < StockFolders.Count(); ++i) {
    const StockFolderRecord& folder = StockFolders.IdAt(i);
    if (StockFolderRecordIsVirtual(folder)) continue;
    if (folder.folderId == TRASH_FOLDER_ID) {
      trashIndex = i;
      continue;
    }
    addEntry(folder.name, kv::FolderPictureKind::Folder, i);
  }
  if (trashIndex >= 0)
    addEntry(StockFolders.IdAt(trashIndex).name, kv::FolderPictureKind::Trash, trashIndex);
}

// ------------------------------------------------------------------ sort

void TMainForm::SortStockCommand() {
  // The new order searches the list again: the panel's entry ends first.
  if (!DropPanelEntry()) return;
  LoadStockSortKeys(CurrentProject.Symbol, StockSortKeys);
  if (ShowChangeRowSetDialog(StockSortKeys) != kv::mrOk) return;
  SaveStockSortKeys(CurrentProject.Symbol, StockSortKeys);
  RunStockSearch(false, false);
}

// ------------------------------------------------------------------ delete and move

void TMainForm::DeleteStockCommand() {
  const int mode = kv::ReceivingPanelMode();
  if (mode == kv::kPanelReceiving) {
    ShowErrorMessage(this, "入庫中は在庫削除は行えません。");
    return;
  }
  if (mode == kv::kPanelStockChange) {
    ShowErrorMessage(this, "在庫変更中は在庫削除は行えません。");
    return;
  }
  // The rows are bound again afterwards (a stock add's entry would go).
  if (!DropPanelEntry()) return;
  // The items up to the first row without one go.
  QStringList goodsTurns = SelectedGoodsTurns();
  if (const qsizetype empty = goodsTurns.indexOf(QString()); empty >= 0) goodsTurns.resize(empty);
  if (goodsTurns.isEmpty()) return;
  const std::int32_t folderId = FolderIdOrRoot(CurrentFolder.folderId);
  const bool forGood = folderId == TRASH_FOLDER_ID;
  const QString question = DeletionQuestion(goodsTurns, forGood);
  if ((forGood ? AskYesNoWarning(this, "%s", question) : AskYesNo(this, "%s", question)) != kv::kAnswerYes) return;
  for (const QString& goodsTurn : goodsTurns) {
    if (!DeleteStockRecords(GlobalStockList, goodsTurn, folderId)) {
      ShowErrorMessage(this, "在庫データ削除処理に失敗しました");
      break;
    }
  }
  // Items deleted before a failure have left the list: the rows are bound
  // again either way, so none shows an item that is gone. They keep the
  // order the user sorted them in, and no row is left chosen: the rows
  // that held the deleted items now hold others, which nobody chose.
  XyxGrid* grid = StockGrid();
  const int firstDeleted = grid->Selection().Top;
  bool shown = false;
  GlobalStockGrid.KeepChosenThrough(false, [&] {
    if (!(shown = BindStockList())) return false;
    GlobalStockGrid.ApplySavedSort(grid->FixedRows(), grid->RowCount() - 1);
    // The first key from here chooses the row that took the first deleted
    // item's place.
    grid->SetRow(std::min(firstDeleted, grid->RowCount() - 1));
    grid->ClearChoice();
    return true;
  });
  // The focus leaves the delete button, which Space would press again.
  if (shown) grid->setFocus();
}

void TMainForm::MoveStockCommand(int folderIndex) {
  if (folderIndex < 0 || folderIndex >= StockFolders.Count()) return;
  PopupMenu->close();
  QStringList goodsTurns = SelectedGoodsTurns();
  goodsTurns.removeAll(QString());
  const std::int32_t folderId = FolderIdOrRoot(StockFolders.IdAt(folderIndex).folderId);
  if (!MoveStockToFolder(goodsTurns, folderId)) ShowErrorMessage(this, "在庫データ移動処理に失敗しました");
  RunStockSearch(false, false);
}

// ------------------------------------------------------------------ stock-taking marks

void TMainForm::CheckStockTakingCommand(bool on) {
  const kv::StockTakingMark mark = on ? kv::StockTakingMark::On : kv::StockTakingMark::Off;
  for (const QString& goodsTurn : SelectedGoodsTurns()) {
    if (goodsTurn.isEmpty()) continue;
    // The first item that cannot be marked ends the command; its message
    // has been shown.
    if (!kv::MarkStockTaking(GlobalStockList, goodsTurn, mark)) break;
  }
  StockGrid()->Invalidate();
}

// ------------------------------------------------------------------ copy and select all

QString TMainForm::StockGridText() {
  XyxGrid* grid = StockGrid();
  QStringList lines;
  for (int row = 0; row < grid->RowCount(); ++row) {
    if (row == 1) continue;  // the totals row
    QStringList cells;
    for (int col = 1; col < grid->ColCount(); ++col) cells << grid->GetDispStr(row, col);
    lines << cells.join(u'\t');
  }
  return lines.join(QStringLiteral("\r\n"));
}

void TMainForm::CopyStockGridCommand() {
  PopupMenu->close();
  if (!StockGridShown()) return;
  QApplication::clipboard()->setText(StockGridText());
}

void TMainForm::SelectAllCommand() { SelectAllIn(QApplication::focusWidget()); }

void TMainForm::SelectAllIn(QWidget* focus) {
  PopupMenu->close();
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    edit->selectAll();
  } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    text->selectAll();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    plain->selectAll();
  } else if (focus == StockGrid()) {
    // Every row is marked; the current row, and with it the item the panel
    // shows, stays where it is.
    StockGrid()->SelectAll();
  }
}

// ------------------------------------------------------------------ goods page

void TMainForm::GoodsPageCommand() {
  if (!StockGridShown()) {
    ShowWarningMessage(this,
                       "現在在庫情報が一件も表示されてないため、商品ページ作成を実行する事が出来ません。\n"
                       "詳細検索などの設定で在庫情報を表示した状態で、商品ページ作成を選択してください。");
    return;
  }
  StockRecord record;
  if (!GlobalStockGrid.GetSelected(record) || record.品番.isEmpty()) return;
  ShowMakeGoodsPageDialog(record);
}

// ------------------------------------------------------------------ font size

void TMainForm::ChangeStockGridFontSize(int step) {
  const int size = std::clamp(StockGrid()->Font().Size() + step, kMinFontSize, kMaxFontSize);
  SetStockGridFontSize(GlobalStockGrid, size);
}
