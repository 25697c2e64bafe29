/*
 * Lets the user choose which stock-list columns are printed and how wide, and turns that choice
 * into the print engine's items. LoadDialog merges the stored choices into a copy of the column
 * table, held in lines_, and the list view shows lines_ row for row. Toggling a line or editing a
 * width changes lines_ first, then redraws the row and passes everything to the engine through
 * ApplyToLayout. Saving reads the columns back from the engine, so the engine must be filled
 * before StoreSettings runs.
 */
#include "StockListPrintFrm.h"

#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>

#include "BitBtn2.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "Graphics.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "StockListPrintQR.h"
#include "Stocklistprintsettingdef.h"
#include "TListView2.h"
#include "UnsetMarkers.h"

namespace {

constexpr int kTickZone = 16;

// The picture columns have the ids 37, 38 and 39; a ticked one changes what ApplyToLayout passes
// to the page setup.
bool IsPictureColumn(int id) { return id >= 37 && id <= 39; }

QString CaptionOf(const ItemDef& def) { return def.displayName.isEmpty() ? def.key : def.displayName; }

// The live column table, or the built-in one before it was loaded.
std::vector<ItemDef> StockColumns() {
  // Returned by value, so the dialog's ticks and widths never alter the shared column table.
  if (!StockListItems.empty()) return StockListItems;
  return std::vector<ItemDef>(StockListItemDefaults.begin(), StockListItemDefaults.end());
}

}  // namespace

TStockListPrintForm::TStockListPrintForm(QWidget* parent)
    : kv::ListPrintDialogBase(parent, QStringLiteral("StockListPrintForm"), QStringLiteral("在庫一覧印刷"),
                              QStringLiteral("在庫一覧印刷"), QStringLiteral("在庫一覧PDF出力"), true) {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("GroupBox"));
  panel->setFrameShape(QFrame::Box);
  panel->setGeometry(4, 40, 640, 396);
  StylePanel(panel);

  list_ = AddColumnList(panel, QStringLiteral("ReadDataLV"),
                        {QStringLiteral("出力データ項目"), QStringLiteral("印刷幅")}, {150, 60},
                        QRect(8, 8, 232, 346), kTickZone);

  editBtn_ = new TBitBtn2(panel);
  editBtn_->setObjectName(QStringLiteral("EditBtn"));
  editBtn_->SetCaption(QStringLiteral("印刷幅設定"));
  editBtn_->setGeometry(8, 358, 110, 30);
  editBtn_->SetOnClick([this](QObject*) { EditLineWidth(list_->GetItemIndex()); });
  allSelectBtn_ = new TBitBtn2(panel);
  allSelectBtn_->setObjectName(QStringLiteral("AllSelectBtn"));
  allSelectBtn_->SetCaption(QStringLiteral("全て選択"));
  allSelectBtn_->setGeometry(130, 358, 110, 30);
  allSelectBtn_->SetOnClick([this](QObject*) { AllSelectBtnClick(); });
  allSelectBtn_->hide();

  BuildPageControls(panel, 252, QStringLiteral("印刷するデータ範囲の選択"));
  connect(printWidthMenu_, &QAction::triggered, this, [this] { EditLineWidth(list_->GetItemIndex()); });
  FinishForm();
}

// Builds lines_ from the column table, not from the stored entries: a stored key that is no longer
// a column is ignored, and a column without an entry stays unticked at its grid width. Returns
// true even when nothing could be read.
bool TStockListPrintForm::LoadDialog() {
  QStringList stored;
  ListPrintSettings settings;
  if (!LoadStockListPrintSettings(stored, settings)) {
    // Unreadable: every line unticked at its grid width, the default page.
    stored.clear();
    settings = ListPrintSettings();
    settings.Title = QStringLiteral("在庫一覧表");
  }
  ShowSettings(settings);

  lines_.clear();
  for (const ItemDef& def : StockColumns()) {
    Line line;
    line.def = def;
    line.widthText = QString::number(def.width);
    // An entry reads key=flag,width. For example "GOODSID=1,85" ticks the column whose key is
    // GOODSID and sets its width text to "85". With "GOODSID=1" there is no second part, so the
    // grid width stays. The first matching entry wins.
    for (const QString& entry : stored) {
      const qsizetype eq = entry.indexOf(QLatin1Char('='));
      if (eq < 0 || entry.left(eq) != def.key) continue;
      const QStringList parts = entry.mid(eq + 1).split(QLatin1Char(','));
      line.ticked = kv::ReadIntOr(parts.value(0), 0) != 0;
      if (parts.size() > 1) line.widthText = QString::number(kv::ReadIntOr(parts[1], 5));
      break;
    }
    line.def.shown = line.ticked;
    lines_.push_back(line);
  }
  // Must come before FillList, because rows and lines_ are matched by index alone. Being stable,
  // the sort keeps columns of equal order in table order.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.def.order < b.def.order; });
  FillList();
  return true;
}

void TStockListPrintForm::FillList() {
  list_->clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Ticks change only through the tick zone, never through the view.
    auto* item = new QTreeWidgetItem(list_);
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    ShowLine(static_cast<int>(i));
  }
}

// Copies one line into its row; the view is never read back, so lines_ remains the one source of
// ticks and widths.
void TStockListPrintForm::ShowLine(int index) {
  QTreeWidgetItem* item = list_->topLevelItem(index);
  if (!item || index < 0 || index >= static_cast<int>(lines_.size())) return;
  const Line& line = lines_[static_cast<std::size_t>(index)];
  item->setText(0, CaptionOf(line.def));
  item->setText(1, line.widthText);
  item->setCheckState(0, line.ticked ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds the engine's items from lines_, saves, then sets the page. Returns false only when
// messages are wanted and no line is ticked; that exit comes before saving, so the stored settings
// stay as they were.
bool TStockListPrintForm::ApplyToLayout(bool withMessages) {
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.ClearPrintItems();
  bool anyTicked = false;
  bool picture = false;
  for (const Line& line : lines_) {
    // Unticked lines are added too, with their flag off. The save rewrites the stored column list
    // from these items, so a skipped line would lose its width. The definition's width stands in
    // when the text cannot be read.
    AddPrintColumn(line.def, line.ticked, CaptionOf(line.def), kv::ReadIntOr(line.widthText, line.def.width));
    anyTicked = anyTicked || line.ticked;
    picture = picture || (line.ticked && IsPictureColumn(line.def.id));
  }
  if (!anyTicked && withMessages) {
    ShowErrorMessage(this, "印刷対象の項目は１個以上必要です");
    return false;
  }
  // The result is not checked, so a failed save does not stop the print.
  StoreSettings();
  ApplyPageToLayout(picture);
  return true;
}

bool TStockListPrintForm::StoreSettings() {
  return SaveStockListPrintSettings(kv::ListPrintEngine().PrintItems(), ReadSettings(60));
}

// An index outside lines_, such as -1 for no row, is ignored.
void TStockListPrintForm::ToggleLine(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  Line& line = lines_[static_cast<std::size_t>(index)];
  line.ticked = !line.ticked;
  // The definition's shown flag has to follow the tick, because AddPrintColumn receives both.
  line.def.shown = line.ticked;
  ShowLine(index);
  ApplyToLayout(false);
  StoreSettings();
}

void TStockListPrintForm::EditLineWidth(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  Line& line = lines_[static_cast<std::size_t>(index)];
  int width = 0;
  if (!EditWidthText(line.widthText, width)) return;
  // Keeps the fallback width in step with the edit; the row and the engine take theirs from
  // widthText first.
  if (!kv::IsUnsetInt(width)) line.def.width = width;
  ShowLine(index);
  ApplyToLayout(false);
  StoreSettings();
}

void TStockListPrintForm::AllSelectBtnClick() {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i].ticked = true;
    lines_[i].def.shown = true;
    ShowLine(static_cast<int>(i));
  }
}

void TStockListPrintForm::RunPrint(bool pdf) {
  TStockListQRListForm* form = StockListQRListForm();
  if (!form) return;
  // The engine is filled inside the run through this callback, and its false ends the run when no
  // column is ticked.
  kv::RunListPrint(this, *form, pdf, [this] { return ApplyToLayout(true); });
}
