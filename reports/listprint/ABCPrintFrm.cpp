/*
 * Lets the user choose columns, page layout and fonts for printing the summary table on screen,
 * then sends it to paper or PDF through the shared list print engine. On show, the summary kind
 * selects which stored settings fill the controls, and each grid column becomes one entry of
 * lines_. Ticks and widths are changed in lines_ first and then shown in the list, so the list
 * view is never read back. A print builds the engine's items from lines_, saves the settings from
 * those items, and then passes the page choices on; saving before the items exist would store no
 * columns.
 */
#include "ABCPrintFrm.h"

#include "PrintDialogControls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>

#include <array>
#include <exception>

#include "ABCPrintQR.h"
#include "Abcprintdef.h"
#include "AppEnvironment.h"
#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "ComboBox2.h"
#include "Daysummarydef.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "Graphics.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "LineSplit.h"
#include "ListPrintDialogBase.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "Monthsummarydef.h"
#include "StavrokStart.h"
#include "SummaryPrintSettings.h"
#include "Summaryoptiondef.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "UnsetMarkers.h"
#include "Warehousingshipmentprintdef.h"
#include "XyxGrid.h"
#include "summary/SummaryFrm.h"

namespace {

// Width of the tick box area in viewport pixels. Both ends count, so x from 0 to 16 toggles the
// line and x = 17 is an ordinary click.
constexpr int kTickZone = 16;
// Chosen in ShowSettings when the stored font is not in the font list.
const QString kDefaultFont = QStringLiteral("ＭＳ ゴシック");

// Summary kinds.
constexpr int kAbc = 0;
// These values are compared with SummaryOptions.summaryKind, so they must keep the numbering used
// there.
constexpr int kMonth = 1;
constexpr int kDay = 2;
constexpr int kInOut = 3;

// A kind without a case of its own counts as ABC. The switches that load, save and build items
// have the same default, so a new kind needs a case in each of them.
const kv::SummaryPrintSet& SetOfKind(int kind) {
  switch (kind) {
    case kMonth: return kv::kMonthSummaryPrintSet;
    case kDay: return kv::kDaySummaryPrintSet;
    case kInOut: return kv::kWarehousingShipmentPrintSet;
    default: return kv::kAbcPrintSet;
  }
}

// Serves as the window title and also as the first part of the month and day report titles.
QString CaptionOfKind(int kind) {
  switch (kind) {
    case kMonth: return QStringLiteral("月別集計表印刷");
    case kDay: return QStringLiteral("日別集計表印刷");
    case kInOut: return QStringLiteral("入出庫表印刷");
    default: return QStringLiteral("ABC分析表印刷");
  }
}

// A radio group with all its items on one row.
TRadioGroup2* MakeRadioRow(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                           const QRect& geometry) {
  // The item count is passed as the column count, which is what keeps the group on a single row.
  return kv::MakeRadioGroup(parent, name, caption, items, static_cast<int>(items.size()), geometry);
}

// Callers pick the fallback to suit their use: 20 gives a usable row height for printing, while
// CheckHeightEdit passes -1 so that an unset value fails its range test.
int EditIntOr(const TBaseEdit* edit, int fallback) {
  const int value = edit->GetIntValue();
  return kv::IsUnsetInt(value) ? fallback : value;
}

// Kinds of the grid tables by column; columns past the table use the last.
int KindAt(const std::vector<int>& kinds, int rest, std::size_t p) { return p < kinds.size() ? kinds[p] : rest; }

// Kinds of the in/out columns by item id.
int InOutKindOfId(int id) {
  // Indexed directly by item id, so the order matters: id 0 gives 3, id 5 gives 1, id 9 gives 4.
  static constexpr std::array<int, 19> kinds = {3, 1, 1, 1, 1, 1, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 1, 1, 4};
  // An id outside 0 to 18 gets kind 1 instead of reading past the table.
  return id >= 0 && id < static_cast<int>(kinds.size()) ? kinds[static_cast<std::size_t>(id)] : 1;
}

}  // namespace

// The controls must exist before the rest of the constructor runs, because sizing uses the cancel
// button and the styling walks over the created widgets. Settings are not read here but at each
// show.
TABCPrintForm::TABCPrintForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("ABCPrintForm"));
  setWindowTitle(QStringLiteral("ABC分析表印刷"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
  BuildControls();

  // FormCreate: the size and the house styles.
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  for (TBitBtn2* button : {editBtn_, allSelectBtn_, pdfBtn_, printBtn_, cancelBtn_}) StyleButton(button);
  StyleComboBox(fonts_);
  StyleComboBox(fontSize_);
  for (TBaseEdit* edit : {titleEdit_, titleRowHeight_, rowHeight_}) StyleBaseEdit(edit);
  StyleForm(this);
  kv::RegisterApplicationWindow(this);
}

// Creates the widgets at fixed positions and connects their handlers. The font list stays empty
// and no stored value is set until showEvent, so the form can be built before any summary is open.
void TABCPrintForm::BuildControls() {
  // The column list on the left.
  itemBox_ = kv::MakeGroupBox(this, "GroupBox4", QStringLiteral("印刷項目設定"), QRect(8, 8, 262, 372));
  list_ = new TListView2(itemBox_);
  list_->setObjectName(QStringLiteral("ReadDataLV"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("出力データ項目"), QStringLiteral("印刷幅")});
  list_->setColumnWidth(0, 150);
  list_->setColumnWidth(1, 60);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Row i of the list stands for lines_[i]. Sorting or dragging rows would break that match, and a
  // toggle would then change the wrong column.
  list_->setSortingEnabled(false);
  list_->setDragEnabled(false);
  list_->setGeometry(8, 24, 246, 300);
  list_->SetOnCustomDrawItem(&DrawCheckListItem);
  // Qt delivers the mouse events of an item view to its viewport, so a filter on the list itself
  // would miss the clicks.
  list_->viewport()->installEventFilter(this);
  // Space ticks the current line as a press on its box does.
  list_->SetOnTickToggle([this](QObject*, QTreeWidgetItem* item) { ToggleLine(list_->indexOfTopLevelItem(item)); });
  editBtn_ = kv::MakeButton(itemBox_, "EditBtn", QStringLiteral("印刷幅設定"), QRect(8, 332, 118, 30));
  editBtn_->SetOnClick([this](QObject*) { EditBtnClick(); });
  allSelectBtn_ = kv::MakeButton(itemBox_, "AllSelectBtn", QStringLiteral("全て選択"), QRect(136, 332, 118, 30));
  allSelectBtn_->SetOnClick([this](QObject*) { AllSelectBtnClick(); });
  allSelectBtn_->hide();

  // The page, table and font choices on the right.
  const int left = 280;
  // The right-hand column spans x = 280 to 563, the same right edge as the cancel button (453 +
  // 110). Two groups share a row as 138 + 7 + 138 = 283.
  const int w = 283;
  kv::MakeLabel(this, QStringLiteral("タイトル"), QRect(left, 12, 60, 20));
  titleEdit_ = kv::MakeEdit(this, "TitleEdit", 128, QRect(left + 62, 10, w - 62, 24));

  // The item index is what gets stored and what ListPaperSizeOfIndex turns into a paper size, so
  // reordering these items would change the meaning of saved settings.
  paperSize_ = MakeRadioRow(this, "PaperSizeRGroup", QStringLiteral("用紙サイズ"),
                              {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B4"),
                               QStringLiteral("B5")},
                              QRect(left, 40, w, 46));
  // "Yes" is index 0, so the code that sets and reads these groups maps true to 0 and false to 1.
  const QStringList yesNo{QStringLiteral("はい"), QStringLiteral("いいえ")};
  printDir_ = MakeRadioRow(this, "PrintDirRGroup", QStringLiteral("印刷方向"),
                             {QStringLiteral("縦"), QStringLiteral("横")}, QRect(left, 90, 138, 46));
  centering_ = MakeRadioRow(this, "CenteringRGroup", QStringLiteral("表の中央揃え"), yesNo,
                              QRect(left + 145, 90, w - 145, 46));
  // The index is the grid width mode itself: 0 leaves the widths alone, 1 shrinks, 2 widens to the
  // maximum.
  gridWidth_ = MakeRadioRow(this, "GridWidthRGroup", QStringLiteral("表の幅調整"),
                              {QStringLiteral("行わない"), QStringLiteral("自動縮小"), QStringLiteral("自動最大幅")},
                              QRect(left, 140, w, 46));
  summaryRow_ = MakeRadioRow(this, "SummaryRGroup", QStringLiteral("合計行の印刷"), yesNo,
                               QRect(left, 190, 138, 46));

  fontBox_ = kv::MakeGroupBox(this, "FontSettingGroupBox", QStringLiteral("フォントの設定"), QRect(left, 240, w, 80));
  kv::MakeLabel(fontBox_, QStringLiteral("フォント名"), QRect(8, 22, 70, 20));
  fonts_ = new TComboBox2(fontBox_);
  fonts_->setObjectName(QStringLiteral("FontsCBox"));
  fonts_->SetStyle(csDropDownList);
  fonts_->setGeometry(80, 20, w - 88, 24);
  kv::MakeLabel(fontBox_, QStringLiteral("サイズ"), QRect(8, 50, 70, 20));
  fontSize_ = new TComboBox2(fontBox_);
  fontSize_->setObjectName(QStringLiteral("FontSizeCBox"));
  fontSize_->SetStyle(csDropDownList);
  // A stored size outside 6 to 30 is not found by ShowSettings, which then selects no entry.
  for (int size = 6; size <= 30; ++size) fontSize_->addItem(QString::number(size));
  fontSize_->setGeometry(80, 48, 60, 24);

  heightBox_ = kv::MakeGroupBox(this, "RowHeightGroupBox", QStringLiteral("行の高さ"), QRect(left, 324, w, 56));
  kv::MakeLabel(heightBox_, QStringLiteral("項目名行"), QRect(8, 26, 64, 20));
  titleRowHeight_ = kv::MakeEdit(heightBox_, "TitleRowHeightEdit", 3, QRect(74, 24, 50, 22));
  kv::MakeLabel(heightBox_, QStringLiteral("データ行"), QRect(142, 26, 64, 20));
  rowHeight_ = kv::MakeEdit(heightBox_, "RowHeightEdit", 3, QRect(208, 24, 50, 22));
  for (TBaseEdit* edit : {titleRowHeight_, rowHeight_}) {
    edit->SetKeyFilter(TEditKeyFilter::Number);  // a number box
    kv::InstallKeyFilter(edit, &FilterKeyDigitsDot);
    // Brings the edits' FocusOut events to eventFilter, where the height range is checked.
    edit->installEventFilter(this);
  }

  // The buttons; the cancel button's corner sizes the form.
  pdfBtn_ = kv::MakeButton(this, "StockListPDFBtn", QStringLiteral("一覧表PDF出力"), QRect(165, 388, 140, 33));
  // Both output buttons run the same handler; the flag alone decides between PDF and paper.
  pdfBtn_->SetOnClick([this](QObject*) { StockListPrintBtnClick(true); });
  printBtn_ = kv::MakeButton(this, "StockListPrintBtn", QStringLiteral("一覧表印刷"), QRect(313, 388, 130, 33));
  printBtn_->SetOnClick([this](QObject*) { StockListPrintBtnClick(false); });
  cancelBtn_ = kv::MakeButton(this, "CancelBtn", QStringLiteral("閉じる"), QRect(453, 388, 110, 33));
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });
}

// Null while there is no summary window. ShowSettings then leaves lines_ empty, and a print stops
// because no column is ticked.
XyxGrid* TABCPrintForm::SummaryGrid() { return ::SummaryForm ? ::SummaryForm->SummaryGrid() : nullptr; }

void TABCPrintForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. Reloading then would discard what the user has changed since opening the dialog.
  if (event->spontaneous()) return;
  if (QWidget* main = MainWindowWidget(); main && main->isVisible() && main != this)
    move(main->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  // The fonts must be in the box before ShowSettings, which looks the stored name up in it.
  fonts_->clear();
  fonts_->addItems(kv::ListPrintFontNames());
  ShowSettings();
}

// Loads the settings of the current summary kind into the controls and rebuilds lines_ from the
// grid. The grid decides which columns exist and in what order; the stored entries only supply
// ticks and widths, so an entry whose column is gone is ignored.
void TABCPrintForm::ShowSettings() {
  const int kind = SummaryOptions.summaryKind;
  const kv::SummaryPrintSet& set = SetOfKind(kind);
  const QString caption = CaptionOfKind(kind);
  setWindowTitle(caption);

  QStringList stored;
  // An unreadable settings file: the table's defaults and no stored columns.
  ListPrintSettings s = kv::SummaryPrintDefaults(set);
  switch (kind) {
    case kMonth: LoadMonthSummaryPrintSettings(stored, s); break;
    case kDay: LoadDaySummaryPrintSettings(stored, s); break;
    case kInOut: LoadWarehousingShipmentPrintSettings(stored, s); break;
    default: LoadABCPrintSettings(stored, s); break;
  }

  // Month and day titles are made anew from the period at each show, for example "月別集計表印刷
  // (2024年)", so their stored title is not used. The other kinds show the stored title.
  switch (kind) {
    case kMonth: titleEdit_->setText(QStringLiteral("%1 (%2年)").arg(caption, QString::number(SummaryYear))); break;
    case kDay:
      titleEdit_->setText(QStringLiteral("%1 (%2年%3月)")
                                .arg(caption, QString::number(SummaryYear), QString::number(SummaryMonth)));
      break;
    default: titleEdit_->setText(s.Title); break;
  }

  paperSize_->SetItemIndex(s.PaperSize);
  printDir_->SetItemIndex(s.PrintDir);
  gridWidth_->SetItemIndex(s.GridWidthMode);
  centering_->SetItemIndex(s.Centering ? 0 : 1);
  // ABC offers no totals choice. Its hidden group keeps whatever index it had, which is why
  // PreparePrint tests the kind as well before it prints a summary row.
  const bool withTotals = kind == kMonth || kind == kDay || kind == kInOut;
  summaryRow_->setVisible(withTotals);
  if (withTotals) summaryRow_->SetItemIndex(s.IsSummaryRow ? 0 : 1);

  rowHeight_->setText(QString::number(s.RowHeight));
  titleRowHeight_->setText(QString::number(s.TitleRowHeight));

  // Tries the stored font, then the default one. If neither is in the list the index stays -1 and
  // no font is selected.
  int font = fonts_->findText(s.FontName);
  if (font < 0) font = fonts_->findText(kDefaultFont);
  fonts_->SetItemIndex(font);
  fontSize_->SetItemIndex(fontSize_->findText(QString::number(s.FontSize)));

  lines_.clear();
  if (XyxGrid* grid = SummaryGrid()) {
    for (int c = 0; c < grid->ColCount(); ++c) {
      Line line;
      line.column = c;
      line.caption = grid->GetStr(0, c);
      // The header text may carry a leading mark that is not part of the name. Stored entries are
      // matched by name, so "△数量" must become "数量" or its tick and width would not be found.
      if (line.caption.startsWith(QStringLiteral("△")) || line.caption.startsWith(QStringLiteral("▽")))
        line.caption.remove(0, 1);
      QString value;
      // The first entry with the same name wins, so two columns with equal captions both take
      // their tick and width from it.
      for (const QString& entry : stored) {
        const auto [name, text] = kv::SplitSummaryItemLine(entry);
        if (name == line.caption) {
          value = text;
          break;
        }
      }
      // Used when nothing is stored for the column, or when the stored value has no width part.
      int width = grid->ColWidths(c);
      // The value holds a tick flag and an optional width. "1,80" gives a ticked line of width 80,
      // "0,80" keeps the width unticked, and "1" alone keeps the grid's width. A width part that
      // is no number gives 5.
      if (!value.isEmpty()) {
        QStringList parts;
        SplitCsvLineToList(parts, value);
        line.ticked = kv::ReadIntOr(parts.value(0), 0) != 0;
        if (parts.size() > 1) width = kv::ReadIntOr(parts[1], 5);
      }
      line.widthText = QString::number(width);
      lines_.push_back(line);
    }
  }
  FillList();
}

// Makes one row per entry in the order of lines_, so a row index can be used as an index into
// lines_. Must run again whenever lines_ is rebuilt.
void TABCPrintForm::FillList() {
  list_->clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Ticks change only through the tick zone, never through the view.
    auto* item = new QTreeWidgetItem(list_);
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable & ~Qt::ItemIsDragEnabled);
    item->setData(0, Qt::UserRole, lines_[i].column);
    ShowLine(static_cast<int>(i));
  }
}

// Copies one entry to its row. Does nothing when the row or the entry does not exist, so callers
// may pass an index without a row.
void TABCPrintForm::ShowLine(int index) {
  QTreeWidgetItem* item = list_->topLevelItem(index);
  if (!item || index < 0 || index >= LineCount()) return;
  const Line& line = lines_[static_cast<std::size_t>(index)];
  item->setText(0, line.caption);
  item->setText(1, line.widthText);
  item->setCheckState(0, line.ticked ? Qt::Checked : Qt::Unchecked);
}

// This and the next two accessors accept any index; outside the list they answer with an empty
// text or false.
QString TABCPrintForm::LineCaption(int index) const {
  return index >= 0 && index < LineCount() ? lines_[static_cast<std::size_t>(index)].caption : QString();
}
bool TABCPrintForm::LineTicked(int index) const {
  return index >= 0 && index < LineCount() && lines_[static_cast<std::size_t>(index)].ticked;
}
QString TABCPrintForm::LineWidthText(int index) const {
  return index >= 0 && index < LineCount() ? lines_[static_cast<std::size_t>(index)].widthText : QString();
}

// Both the mouse and the space key end here, so the entry and its row change together.
void TABCPrintForm::ToggleLine(int index) {
  if (index < 0 || index >= LineCount()) return;
  Line& line = lines_[static_cast<std::size_t>(index)];
  line.ticked = !line.ticked;
  ShowLine(index);
}

// Sets every tick instead of toggling, so lines already ticked stay ticked.
void TABCPrintForm::AllSelectBtnClick() {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i].ticked = true;
    ShowLine(static_cast<int>(i));
  }
}

void TABCPrintForm::EditBtnClick() {
  const int index = list_->GetItemIndex();
  if (index < 0 || index >= LineCount()) return;
  Line& line = lines_[static_cast<std::size_t>(index)];
  // The dialog takes the width by reference and returns the new one in it. The line is written
  // only after OK, so a cancelled dialog leaves it as it was.
  int width = kv::ReadWidthText(line.widthText);
  if (ShowPrintWidthDialog(width) != kv::mrOk) return;
  // An unset width is kept as an empty text, which FillItems later reads as 20.
  line.widthText = kv::IsUnsetInt(width) ? QString() : QString::number(width);
  ShowLine(index);
}

// Serves two kinds of watched objects: the list's viewport for ticks and width editing, and the
// two height edits for their range check. Returning true keeps an event from the watched widget.
bool TABCPrintForm::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends the second press of a quick pair as a double-click event. Handling both types makes
  // two fast clicks on a tick box toggle twice, as two slow ones do.
  if (watched == list_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    QTreeWidgetItem* item = list_->itemAt(pos);
    // A click below the last row has no item; -1 then leaves the event to the view.
    const int index = item ? list_->indexOfTopLevelItem(item) : -1;
    if (mouse->button() == Qt::LeftButton && index >= 0) {
      // The line is made current first, because EditBtnClick works on the current line and a
      // handled event never reaches the view to select it.
      list_->SetItemIndex(index);
      // Tested before the double-click case, so a double click on the tick box does not open the
      // width dialog.
      if (pos.x() >= 0 && pos.x() <= kTickZone) {
        ToggleLine(index);
        return true;
      }
      if (event->type() == QEvent::MouseButtonDblClick) {
        EditBtnClick();
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusOut && (watched == rowHeight_ || watched == titleRowHeight_)) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Leaving the edit inside the dialog; not the dialog losing the
    // activation to another window (the message itself among them).
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      CheckHeightEdit(static_cast<TBaseEdit*>(watched));
  }
  return kv::ModalDialog::eventFilter(watched, event);
}

// Complains about a height outside 5 to 999 and puts the focus back on the edit. The text itself
// is left for the user to correct.
void TABCPrintForm::CheckHeightEdit(TBaseEdit* edit) {
  // Stops a second message while the first is being handled. Going from one height edit to the
  // other with a bad value, the focus is moved back below; that makes the other edit lose focus
  // and calls this method again.
  if (checkingHeight_) return;
  const int value = EditIntOr(edit, -1);
  if (value >= 5 && value <= 999) return;
  checkingHeight_ = true;
  ShowErrorMessage(this, "行の高さの設定は５～９９９の範囲で設定してください。");
  kv::ControlDef().TrySetFocus(edit);
  checkingHeight_ = false;
}

// ---------------------------------------------------------------- printing

void TABCPrintForm::StockListPrintBtnClick(bool pdf) {
  try {
    // The print items go at the end of every run, also after an error.
    struct ClearItems {
      // Being local to the try block, this object is destroyed before a catch handler runs, so the
      // items are already cleared when the error is shown.
      ~ClearItems() { kv::ListPrintEngine().ClearPrintItems(); }
    } clear;
    TABCQR* report = ABCQR();
    if (!report) {
      kv::ReportUnopenableDialog(QStringLiteral("TABCQR"), "the long-lived report form is not registered");
      return;
    }
    // PreparePrint is passed as a callback, so the items and page choices are taken from the
    // controls within the run, and its false result tells the run that there is nothing to print.
    kv::RunListPrint(this, *report, pdf, [this] { return PreparePrint(); });
  } catch (const std::exception& error) {
    // Exceptions end here because Qt does not support throwing them through its event loop.
    kv::HandleAppException(error);
  } catch (...) {
    kv::HandleAppException();
  }
}

// Moves the dialog's state into the shared engine. A false result comes before anything is saved,
// so a refused print leaves the stored settings as they were.
bool TABCPrintForm::PreparePrint() {
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.ClearPrintItems();
  const int kind = SummaryOptions.summaryKind;
  bool built = false;
  switch (kind) {
    case kMonth: built = BuildMonthSummaryItems(); break;
    case kDay: built = BuildDaySummaryItems(); break;
    case kInOut: built = BuildWarehousingShipmentItems(); break;
    default: built = BuildABCItems(); break;
  }
  if (!built) return false;
  // Must follow the build step, since the saved columns are the engine's items. The result is not
  // used, so a failed save does not stop the print.
  StoreSettings();

  XyxGrid* grid = SummaryGrid();
  engine.SetGrid(grid);
  engine.SetRowHeight(EditIntOr(rowHeight_, 20));
  engine.SetTitleRowHeight(EditIntOr(titleRowHeight_, 20));
  engine.SetFontName(fonts_->GetText());
  engine.SetFontSize(kv::ReadIntOr(fontSize_->GetText(), 9));
  // The report form has a font of its own, so the choice is copied from the engine to keep the two
  // equal.
  if (TABCQR* report = ABCQR()) {
    report->StockQuickRep().Font.Name = engine.FontName();
    report->StockQuickRep().Font.SetSize(engine.FontSize());
  }
  engine.SetPaperSize(kv::ListPaperSizeOfIndex(paperSize_->GetItemIndex()));
  const int mode = gridWidth_->GetItemIndex();
  // Any index other than 0 or 1, including -1 for no selection, becomes mode 2. ReadControls
  // applies the same rule.
  engine.SetGridWidthMode(mode == 0 || mode == 1 ? mode : 2);
  engine.SetCentering(centering_->GetItemIndex() == 0);
  engine.SetTitle(titleEdit_->text());
  engine.SetOrientation(printDir_->GetItemIndex() == 1 ? 1 : 0);
  engine.SetAllRows(true);
  // A summary print looks the same in every run, whatever an earlier list
  // print of the run switched on.
  engine.SetPrintFolderName(false);
  engine.SetPrintDate(false);
  engine.SetPrintPageNumbers(false);
  if (TABCQR* report = ABCQR())
    report->SetPrintSummaryRow(kind != kAbc && summaryRow_->GetItemIndex() == 0 && grid && grid->FixedRows() >= 2);
  // By now the report's summary row switch has been set either way, which matters because the
  // report outlives this run and would otherwise keep the choice of an earlier one. The row needs
  // a grid with at least two fixed rows.
  return true;
}

// Uses the same fallbacks as PreparePrint (20 for heights, 9 for the font size), so the saved
// settings agree with what is printed. Change them in both places.
ListPrintSettings TABCPrintForm::ReadControls() const {
  ListPrintSettings s;
  s.Title = titleEdit_->text();
  s.PaperSize = paperSize_->GetItemIndex();
  s.PrintDir = printDir_->GetItemIndex();
  s.RowHeight = EditIntOr(rowHeight_, 20);
  s.TitleRowHeight = EditIntOr(titleRowHeight_, 20);
  s.Centering = centering_->GetItemIndex() == 0;
  s.IsSummaryRow = summaryRow_->GetItemIndex() == 0;
  s.FontName = fonts_->GetText();
  s.FontSize = kv::ReadIntOr(fontSize_->GetText(), 9);
  const int mode = gridWidth_->GetItemIndex();
  s.GridWidthMode = mode == 0 || mode == 1 ? mode : 2;
  return s;
}

// Each kind saves to its own settings, and the cases must pair with the loads in ShowSettings.
// Reads the columns from the engine, so FillItems must have run.
bool TABCPrintForm::StoreSettings() {
  const ListPrintSettings s = ReadControls();
  const std::vector<PrintItem>& items = kv::ListPrintEngine().PrintItems();
  switch (SummaryOptions.summaryKind) {
    case kMonth: return SaveMonthSummaryPrintSettings(items, s);
    case kDay: return SaveDaySummaryPrintSettings(items, s);
    case kInOut: return SaveWarehousingShipmentPrintSettings(items, s);
    default: return SaveABCPrintSettings(items, s);
  }
}

// Turns every line into a print item, with id and kind taken from idKinds at the same position.
// idKinds must have at least as many entries as lines_, as it is indexed without a check.
bool TABCPrintForm::FillItems(int dataKind, const std::vector<std::pair<int, int>>& idKinds) {
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetDataKind(dataKind);
  std::vector<PrintItem>& items = engine.PrintItems();
  // Unticked lines get an item too, with Printed false. Item p thus stays grid column p, and the
  // widths of unticked columns are saved as well.
  items.assign(lines_.size(), PrintItem());
  bool any = false;
  for (std::size_t p = 0; p < lines_.size(); ++p) {
    const Line& line = lines_[p];
    PrintItem& item = items[p];
    item.Printed = line.ticked;
    item.Name = line.caption;
    item.Caption = line.caption;
    item.Width = kv::ReadIntOr(line.widthText, 20);
    item.FittedWidth = 0;
    item.ItemId = idKinds[p].first;
    item.Kind = idKinds[p].second;
    any = any || line.ticked;
  }
  // The items are already in the engine at this point; the cleanup in StockListPrintBtnClick
  // removes them after a refusal.
  if (!any) {
    ShowErrorMessage(this, "印刷対象の項目は１個以上必要です");
    return false;
  }
  return true;
}

bool TABCPrintForm::BuildABCItems() {
  // Kinds by column position, so they rely on the grid's column order. With seven entries, column
  // 0 gets 2, column 6 gets 2 and any later column gets 0.
  static const std::vector<int> kinds = {2, 1, 4, 4, 5, 5, 2};
  std::vector<std::pair<int, int>> idKinds;
  for (std::size_t p = 0; p < lines_.size(); ++p) idKinds.emplace_back(-1, KindAt(kinds, 0, p));
  return FillItems(2, idKinds);
}

bool TABCPrintForm::BuildMonthSummaryItems() {
  // Eleven fixed columns; here later columns get kind 1, not 0 as in the ABC and day tables.
  static const std::vector<int> kinds = {2, 2, 3, 3, 3, 4, 4, 4, 4, 6, 6};
  std::vector<std::pair<int, int>> idKinds;
  for (std::size_t p = 0; p < lines_.size(); ++p) idKinds.emplace_back(-1, KindAt(kinds, 1, p));
  return FillItems(2, idKinds);
}

bool TABCPrintForm::BuildDaySummaryItems() {
  // Eight fixed columns, then kind 0. The id is -1 throughout, as these columns are told apart by
  // position alone.
  static const std::vector<int> kinds = {2, 3, 3, 3, 4, 4, 4, 4};
  std::vector<std::pair<int, int>> idKinds;
  for (std::size_t p = 0; p < lines_.size(); ++p) idKinds.emplace_back(-1, KindAt(kinds, 0, p));
  return FillItems(2, idKinds);
}

bool TABCPrintForm::BuildWarehousingShipmentItems() {
  // The shown list's column definitions, one per grid column; without them
  // the print stops quietly.
  std::vector<ItemDef> columns;
  if (!::SummaryForm || !::SummaryForm->GetListColumns(columns)) return false;
  // Each line from the fifth on reads the definition at its own position, so too few would mean
  // reading past the end. Extra definitions do no harm.
  if (columns.size() < lines_.size()) return false;
  std::vector<std::pair<int, int>> idKinds;
  for (std::size_t p = 0; p < lines_.size(); ++p) {
    if (p < 4) {
      // The first four columns get the fixed ids -1 to -4 (p = 0 gives -1, p = 3 gives -4) and
      // kind 1, whatever their definitions say.
      idKinds.emplace_back(-1 - static_cast<int>(p), 1);
    } else {
      const int id = columns[p].id;
      idKinds.emplace_back(id, InOutKindOfId(id));
    }
  }
  // Data kind 1 marks the in/out table; the other three builders pass 2.
  return FillItems(1, idKinds);
}

// ---------------------------------------------------------------- registration

void kv::RegisterSummaryPrint() {
  // Gives the summary side a way to hand its movement list to the print engine through a callback.
  kv::SetSummaryMovementListSetter([](ShipmentDispList* list) { kv::ListPrintEngine().SetMovementList(list); });
  kv::RegisterLongLivedWindow(QStringLiteral("TABCPrintForm"), [] { return std::make_unique<TABCPrintForm>(); });
  // The print button looks this report up through ABCQR() and reports an error instead of printing
  // when it gets none.
  kv::RegisterLongLivedWindow(QStringLiteral("TABCQR"), [] { return std::make_unique<TABCQR>(); });
}
