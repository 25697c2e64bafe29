/*
 * Holds the user's column choices in lines_, which the list control mirrors row by row, so an
 * index means the same entry in both. LoadDialog fills lines_ from the stored settings; ticks,
 * moves and width edits change lines_ and then the control. RunPrint gives ApplyToLayout to the
 * shared print run, and that step turns lines_ into print items and stores the settings.
 */
#include "InventoryListPrintFrm.h"

#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>
#include <exception>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "InventoryListPrintQR.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "Stocklistprintsettingdef.h"
#include "TListView2.h"
#include "UnsetMarkers.h"

namespace {

constexpr int kTickZone = 38;

// Ids past the end of StockListItems fall back to the defaults; a negative id, as the blank
// columns have, gives null, and the caller must then supply its own caption and definition.
const ItemDef* StockColumn(int id) {
  if (id < 0) return nullptr;
  if (id < static_cast<int>(StockListItems.size())) return &StockListItems[static_cast<std::size_t>(id)];
  if (id < kStockListItemCount) return &StockListItemDefaults[static_cast<std::size_t>(id)];
  return nullptr;
}

}  // namespace

TInventoryListPrintForm::TInventoryListPrintForm(QWidget* parent)
    : kv::ListPrintDialogBase(parent, QStringLiteral("InventoryListPrintForm"),
                              QStringLiteral("棚卸支援表印刷"), QStringLiteral("棚卸支援表印刷"),
                              QStringLiteral("棚卸支援表PDF出力"), false) {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("MainPanel"));
  panel->setFrameShape(QFrame::Box);
  panel->setGeometry(4, 40, 640, 396);
  StylePanel(panel);

  list_ = AddColumnList(panel, QStringLiteral("ListView"),
                        {QStringLiteral("印刷"), QStringLiteral("項目名"), QStringLiteral("印刷幅")}, {40, 75, 55},
                        QRect(8, 8, 190, 346), kTickZone);

  upBtn_ = new TBitBtn2(panel);
  upBtn_->setObjectName(QStringLiteral("UpBtn"));
  upBtn_->SetCaption(QStringLiteral("上へ"));
  upBtn_->setGeometry(204, 8, 40, 30);
  upBtn_->SetOnClick([this](QObject*) { MoveSelected(-1); });
  downBtn_ = new TBitBtn2(panel);
  downBtn_->setObjectName(QStringLiteral("DownBtn"));
  downBtn_->SetCaption(QStringLiteral("下へ"));
  downBtn_->setGeometry(204, 42, 40, 30);
  downBtn_->SetOnClick([this](QObject*) { MoveSelected(1); });
  editBtn_ = new TBitBtn2(panel);
  editBtn_->setObjectName(QStringLiteral("EditBtn"));
  editBtn_->SetCaption(QStringLiteral("編集"));
  editBtn_->setGeometry(8, 358, 80, 30);
  editBtn_->SetOnClick([this](QObject*) { EditWidth(list_->GetItemIndex()); });

  BuildPageControls(panel, 252, QStringLiteral("印刷するデータの範囲を選択"));
  connect(printWidthMenu_, &QAction::triggered, this, [this] { EditWidth(list_->GetItemIndex()); });
  FinishForm();
}

bool TInventoryListPrintForm::LoadDialog() {
  InventoryListSettings settings;
  LoadInventoryListPrintSettings(settings);
  ShowSettings(settings.Page);
  kv::ListPrintEngine().SetGridWidthMode(settings.Page.GridWidthMode);
  photoRowHeight_ = settings.Page.PhotoRowHeight;
  // AddColumnEntry only appends, so a second load without this would list the columns twice.
  lines_.clear();
  for (std::size_t i = 0; i < kv::kInventoryColumns.size(); ++i) {
    const int id = kv::kInventoryColumns[i].itemId;
    QString caption = id == -1 ? QStringLiteral("実在庫数") : QStringLiteral("確認");
    if (const ItemDef* def = StockColumn(id)) caption = def->displayName.isEmpty() ? def->key : def->displayName;
    // Columns[i] belongs to kInventoryColumns[i], whatever rank the user gave it; StoreSettings
    // writes by the same pairing.
    const InventoryListColumnSetting& c = settings.Columns[i];
    AddColumnEntry(id, c.Print, caption, c.Width, c.Rank);
  }
  return true;
}

bool TInventoryListPrintForm::AddColumnEntry(int columnId, bool print, const QString& caption, int width,
                                             int rank) {
  Line line;
  line.columnId = columnId;
  // A stock column keeps its whole definition, width included; the width that prints comes from
  // widthText. Only the rank is overwritten for both sorts of column.
  if (const ItemDef* def = StockColumn(columnId)) {
    line.def = *def;
  } else {
    line.def.id = columnId;
    line.def.kind = ikText;
    line.def.key = caption;
    line.def.displayName = caption;
    line.def.width = width;
    line.def.shown = print;
  }
  line.def.order = rank;
  line.ticked = print;
  line.caption = caption;
  line.widthText = QString::number(width);
  lines_.push_back(line);
  SortLines();
  FillList();
  return true;
}

void TInventoryListPrintForm::SortLines() {
  // Stable, so entries of equal rank stay in the order they were added.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.def.order < b.def.order; });
}

void TInventoryListPrintForm::FillList() {
  const int selected = list_->GetItemIndex();
  list_->clear();
  for (const Line& line : lines_) {
    auto* item = new QTreeWidgetItem(list_);
    // The box is shown but Qt must not toggle it by itself, or it would differ from line.ticked;
    // ToggleLine changes both.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setText(1, line.caption);
    item->setText(2, line.widthText);
    item->setCheckState(0, line.ticked ? Qt::Checked : Qt::Unchecked);
  }
  if (selected >= 0 && selected < list_->topLevelItemCount()) list_->SetItemIndex(selected);
}

// With ranks 0, 0, 1, swapping the first two entries renumbers them to 0, 1, 2, exchanges to 1, 0,
// 2, and the sort then puts the second entry first.
bool TInventoryListPrintForm::SwapEntries(int first, int second) {
  const int n = static_cast<int>(lines_.size());
  if (first < 0 || second < 0 || first >= n || second >= n) return false;
  // Ranks as they stand in the list, so that equal stored ranks still move.
  for (int i = 0; i < n; ++i) lines_[static_cast<std::size_t>(i)].def.order = i;
  std::swap(lines_[static_cast<std::size_t>(first)].def.order, lines_[static_cast<std::size_t>(second)].def.order);
  SortLines();
  FillList();
  return true;
}

void TInventoryListPrintForm::MoveSelected(int offset) {
  const int selected = list_->GetItemIndex();
  const int target = selected + offset;
  // With nothing selected (-1), a move down gives target 0, which is in range, so the selection
  // needs its own test.
  if (selected < 0 || target < 0 || target >= static_cast<int>(lines_.size())) return;
  SwapEntries(selected, target);
  // FillList reselects the old row number, where the neighbour now stands; this follows the moved
  // entry, so repeated presses carry it on.
  list_->SetItemIndex(target);
}

void TInventoryListPrintForm::ToggleLine(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  Line& line = lines_[static_cast<std::size_t>(index)];
  line.ticked = !line.ticked;
  line.def.shown = line.ticked;
  if (QTreeWidgetItem* item = list_->topLevelItem(index))
    item->setCheckState(0, line.ticked ? Qt::Checked : Qt::Unchecked);
}

bool TInventoryListPrintForm::EditWidth(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return false;
  Line& line = lines_[static_cast<std::size_t>(index)];
  int width = 0;
  if (!EditWidthText(line.widthText, width)) return false;
  if (QTreeWidgetItem* item = list_->topLevelItem(index)) item->setText(2, line.widthText);
  // Writes the whole dialog, so ticks and moves made before this edit are stored with the new
  // width.
  StoreSettings();
  return true;
}

bool TInventoryListPrintForm::StoreSettings() {
  InventoryListSettings settings;
  // Starts from the stored values, so a column without a matching line keeps its setting.
  LoadInventoryListPrintSettings(settings);
  settings.Page = ReadSettings(photoRowHeight_);
  for (std::size_t position = 0; position < lines_.size(); ++position) {
    const Line& line = lines_[position];
    for (std::size_t k = 0; k < kv::kInventoryColumns.size(); ++k) {
      if (kv::kInventoryColumns[k].itemId != line.columnId) continue;
      settings.Columns[k].Print = line.ticked;
      settings.Columns[k].Width = kv::ReadIntOr(line.widthText, 85);
      // The place in the list becomes the rank: the third line gets 2, even if equal or gapped
      // ranks were loaded.
      settings.Columns[k].Rank = static_cast<int>(position);
    }
  }
  return SaveInventoryListPrintSettings(settings);
}

bool TInventoryListPrintForm::ApplyToLayout() {
  ListPrintLayout& engine = kv::ListPrintEngine();
  // The engine is shared by the list prints, so items left by an earlier print must go first.
  engine.ClearPrintItems();
  bool anyTicked = false;
  for (const Line& line : lines_) {
    // Unticked lines are passed too, marked as not printed.
    AddPrintColumn(line.def, line.ticked, line.def.displayName.isEmpty() ? line.caption : line.def.displayName,
                   kv::ReadIntOr(line.widthText, 75));
    anyTicked = anyTicked || line.ticked;
  }
  // Refuses before StoreSettings, so a choice with no column ticked is not stored by a print.
  if (!anyTicked) {
    ShowErrorMessage(this, "印刷対象の項目は１個以上必要です");
    return false;
  }
  StoreSettings();
  ApplyPageToLayout(false);
  return true;
}

void TInventoryListPrintForm::RunPrint(bool pdf) {
  TInventoryQRListForm* form = InventoryQRListForm();
  if (!form) return;
  try {
    // ApplyToLayout goes in as a callback whose false result reports a refused print. Exceptions
    // end here as messages, since Qt does not support throwing through its event handling; the
    // "%s" keeps a percent sign in the text from being read as a format.
    kv::RunListPrint(this, *form, pdf, [this] { return ApplyToLayout(); });
  } catch (const kv::ReportError& e) {
    ShowErrorMessage(this, "%s", e.Message());
  } catch (const std::exception& e) {
    ShowErrorMessage(this, "%s", QString::fromUtf8(e.what()));
  }
}
