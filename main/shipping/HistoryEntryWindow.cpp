/*
 * Builds and runs a modal window with a strip of supplier, person, quantity and date inputs above
 * a grid of one item's stock movements and a row of buttons. LoadMovements queries the rows and
 * fills the grid; the choice object follows the grid's current row and reports to GridClick, which
 * keeps the inputs in step with it. For an entry the inputs are unlocked and guarded, the check
 * methods validate them, and EntryFromInputs packs them into a record. ReportWrite then turns the
 * outcome of the write into a message. Buttons must be created with AddButton before FinishLayout
 * places them.
 */
#include "HistoryEntryWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTime>
#include <QToolButton>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ColumnNames.h"
#include "Chargepersonmasterdef.h"
#include "ClsStockDataList.h"
#include "DialogOpeners.h"
#include "FormPosition.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "MoneyInputCheck.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ShellDialogs.h"
#include "StockGridBinding.h"
#include "StockMovementScope.h"
#include "Suppliermasterdef.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "TextHelpers.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

namespace kv {

namespace {

constexpr int kWidth = 860;
constexpr int kPanelHeight = 112;
constexpr int kGridTitleHeight = 26;
// The vertical positions build on each other: the grid starts at 112 + 26 = 138, the bottom strip
// at 138 + 300 + 6 = 444, and the window is 444 + 46 = 490 high at first.
constexpr int kGridTop = kPanelHeight + kGridTitleHeight;
constexpr int kGridHeight = 300;
constexpr int kGridMargin = 8;
constexpr int kBottomTop = kGridTop + kGridHeight + 6;
constexpr int kBottomHeight = 46;
// A light green whose red and blue parts are equal, so it is the same colour in either byte order.
constexpr TColor kViewingCellColor = 0xC4FFC4;

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, 18);
  return label;
}

}  // namespace

// The arrows only report +1 or -1 through onStep_; without a handler a click does nothing. They
// take no focus, so the cursor stays in the input while the user steps.
DateStepper::DateStepper(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DateUpDown"));
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  up_->setFocusPolicy(Qt::NoFocus);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  down_->setFocusPolicy(Qt::NoFocus);
  up_->setGeometry(0, 0, 18, 12);
  down_->setGeometry(0, 12, 18, 12);
  resize(18, 24);
  connect(up_, &QToolButton::clicked, this, [this] {
    if (onStep_) onStep_(1);
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    if (onStep_) onStep_(-1);
  });
}

HistoryEntryWindow::HistoryEntryWindow(QWidget* parent, const QString& quantityName,
                                       const QString& dateName)
    : ModalDialog(parent) {
  ShipmentDispListInit(list_);
  resize(kWidth, kBottomTop + kBottomHeight);

  cPanel_ = new QWidget(this);
  cPanel_->setObjectName(QStringLiteral("CPanel"));
  cPanel_->setGeometry(0, 0, kWidth, kPanelHeight);
  supplierLabel_ = MakeLabel(cPanel_, QString(), 12, 8, 300);
  supplierEdit_ = new XyxSrchItemEdit(cPanel_);
  supplierEdit_->setObjectName(QStringLiteral("ShipmentNameEdit"));
  supplierEdit_->setGeometry(12, 28, 300, 24);
  personLabel_ = MakeLabel(cPanel_, QStringLiteral("担当者"), 324, 8, 200);
  personEdit_ = new XyxSrchItemEdit(cPanel_);
  personEdit_->setObjectName(QStringLiteral("ChargePersonEdit"));
  personEdit_->setGeometry(324, 28, 200, 24);
  quantityLabel_ = MakeLabel(cPanel_, QString(), 12, 58, 120);
  quantityEdit_ = new TBaseEdit(cPanel_);
  quantityEdit_->setObjectName(quantityName);
  quantityEdit_->setGeometry(12, 78, 120, 24);
  quantityEdit_->SetMaxLength(9);
  quantityEdit_->SetKeyFilter(TEditKeyFilter::Number);
  quantityEdit_->SetImeMode(imDisable);
  dateLabel_ = MakeLabel(cPanel_, QString(), 144, 58, 150);
  dateEdit_ = new TDateEdit(cPanel_);
  dateEdit_->setObjectName(dateName);
  dateEdit_->setGeometry(144, 78, 130, 24);
  dateEdit_->SetDayFormat(QStringLiteral("yyyy/mm/dd"));
  dateEdit_->SetButtonUse(true);
  dateEdit_->SetImeMode(imDisable);
  dateEdit_->SetOnButtonClick([this](QObject*) { ShowCalendarDialog(dateEdit_); });
  dateUpDown_ = new DateStepper(cPanel_);
  dateUpDown_->move(276, 78);
  // An empty or locked date is left alone, and a text that ShiftDateText refuses stays as it was
  // typed.
  dateUpDown_->SetOnStep([this](int days) {
    const QString text = dateEdit_->text();
    if (text.isEmpty() || dateEdit_->isReadOnly()) return;
    QString shifted;
    if (ShiftDateText(shifted, text, QStringLiteral("yyyy/mm/dd"), days))
      dateEdit_->setText(shifted);
  });

  gridTitlePanel_ = new QWidget(this);
  gridTitlePanel_->setObjectName(QStringLiteral("GridTitlePanel"));
  gridTitlePanel_->setGeometry(0, kPanelHeight, kWidth, 26);
  gridTitle_ = MakeLabel(gridTitlePanel_, QStringLiteral("現在の入出庫情報"), 12, 4, 300);
  gridTitle_->setObjectName(QStringLiteral("Label35"));
  gridLeftPanel_ = new QWidget(this);
  gridLeftPanel_->setObjectName(QStringLiteral("GridLeftPanel"));
  gridLeftPanel_->setGeometry(0, kGridTop, kGridMargin, kGridHeight);

  noShipmentLabel_ = new QLabel(QStringLiteral("入庫は行われていません"), this);
  noShipmentLabel_->setObjectName(QStringLiteral("NoShipmentLabel"));
  noShipmentLabel_->setAlignment(Qt::AlignCenter);
  noShipmentLabel_->setGeometry(8, kGridTop, kWidth - 16, kGridHeight);
  grid_ = new XyxGrid(this);
  grid_->setObjectName(QStringLiteral("ShipmentGrid"));
  grid_->setGeometry(8, kGridTop, kWidth - 16, kGridHeight);
  // Two header rows make row 2 the first data row, so the row count of 3 leaves a single data row
  // until the list is filled. Loops over data must start at FixedRows().
  grid_->SetFixedRows(2);
  grid_->SetFixedCols(1);
  grid_->SetRowCount(3);
  grid_->SetOptions(grid_->Options() | goRowSelect);
  // The chosen movement follows the grid's current row, however it moved
  // (a click, the keys, the wheel), and the inputs show the row every
  // button acts on. The header sort is the movement windows' own
  // (DELIVERYSHIPMENT_*).
  list_.AttachGrid(this, grid_, SortKey{}, 0);
  list_.SaveSortColumn = &SaveDeliveryShipmentSortColumn;
  choice_.Follow(list_, [this] { GridClick(); });
  entryGuard_.Attach(grid_, [this](int row) { return choice_.IsAt(list_, row); }, this);

  bottomPanel_ = new QWidget(this);
  bottomPanel_->setObjectName(QStringLiteral("BottomPanel"));
  bottomPanel_->setGeometry(0, kBottomTop, kWidth, kBottomHeight);

  // The strip of inputs and the buttons keep their heights; the grid takes
  // the rest and shrinks with the window, so that the buttons stay on a
  // small screen.
  cPanel_->setFixedHeight(kPanelHeight);
  // Lets eventFilter see the strip's resize events and pass the new width to InputPanelResized.
  cPanel_->installEventFilter(this);
  gridTitlePanel_->setFixedHeight(kGridTitleHeight);
  gridLeftPanel_->setFixedWidth(kGridMargin);
  bottomPanel_->setFixedHeight(kBottomHeight);
  auto* gridRow = new QHBoxLayout;
  gridRow->setContentsMargins(0, 0, kGridMargin, 0);
  gridRow->setSpacing(0);
  gridRow->addWidget(gridLeftPanel_);
  // The label and the grid share one cell. The grid was created later and therefore lies on top,
  // so hiding it is all that is needed to uncover the label.
  auto* gridCell = new QGridLayout;
  gridCell->addWidget(noShipmentLabel_, 0, 0);
  gridCell->addWidget(grid_, 0, 0);
  gridRow->addLayout(gridCell, 1);
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  frame->addWidget(cPanel_);
  frame->addWidget(gridTitlePanel_);
  frame->addLayout(gridRow, 1);
  // Keeps the 6 pixel gap of the fixed positions: 444 - 138 - 300.
  frame->addSpacing(kBottomTop - kGridTop - kGridHeight);
  frame->addWidget(bottomPanel_);
  buttonRow_ = new QHBoxLayout(bottomPanel_);
  // The bottom margin is 46 - 7 - 32 = 7, equal to the top one, which centres buttons of height
  // 32. A change of the button height in AddButton needs the same change here.
  buttonRow_->setContentsMargins(12, 7, 12, kBottomHeight - 7 - 32);
  buttonRow_->setSpacing(8);
  // The stretch comes before the buttons and takes the spare width, so they stand at the right
  // edge.
  buttonRow_->addStretch(1);

  supplierLabel_->setText(ColumnDisplayName(ColumnList::Shipment, QStringLiteral("仕入先")));

  // The shared keys of eventFilter reach it only from widgets that carry the filter; the buttons
  // get theirs in AddButton.
  for (QWidget* input : std::initializer_list<QWidget*>{supplierEdit_, personEdit_, quantityEdit_,
                                                        dateEdit_, grid_})
    input->installEventFilter(this);

  StyleSearchEdit(supplierEdit_);
  StyleSearchEdit(personEdit_);
  StyleBaseEdit(quantityEdit_);
  StyleDateEdit(dateEdit_);
  StylePanel(cPanel_);
}

// list_ is a member and is destroyed before QWidget deletes the child grid, so the two are
// separated here while both still exist.
HistoryEntryWindow::~HistoryEntryWindow() { list_.DetachGrid(); }

// Only creates and records the button; it joins the layout in FinishLayout. Until then a caller
// may still resize it, because FinishLayout fixes whatever size it finds.
TBitBtn2* HistoryEntryWindow::AddButton(const QString& objectName, const QString& caption) {
  auto* button = new TBitBtn2(bottomPanel_);
  button->setObjectName(objectName);
  button->SetCaption(caption);
  button->resize(110, 32);
  button->installEventFilter(this);
  StyleButtonRed(button);
  buttons_.push_back(button);
  return button;
}

// Call after the last AddButton: a button added later would stay outside the layout. The order of
// the AddButton calls is the order from left to right.
void HistoryEntryWindow::FinishLayout() {
  for (TBitBtn2* button : buttons_) {
    button->setFixedSize(button->size());
    buttonRow_->addWidget(button);
  }
  StyleTitleBar(this);
}

bool HistoryEntryWindow::LoadMovements(const QString& goodsTurn) {
  sales_.Query(goodsTurn);
  receipts_.Query(goodsTurn, false);
  // The second builder runs only when the first one reports that it could not build the rows.
  if (!BuildMovementRows(list_, goodsTurn, receipts_, sales_))
    BuildItemMovementRows(list_, goodsTurn, receipts_, sales_);
  // The fill puts the cursor back onto the chosen movement (its OnFilled).
  const bool shown = FillMovementGrid(list_);
  // With nothing to show the grid is hidden, which also makes CurrentRow report that no row is
  // chosen.
  grid_->setVisible(shown);
  return shown;
}

// Fills the grid from the rows already held in list_, without a new query. Unlike LoadMovements it
// does not change whether the grid is visible.
void HistoryEntryWindow::RefillGrid() { FillMovementGrid(list_); }

bool HistoryEntryWindow::CurrentRow(MovementRow& row) const {
  // isVisibleTo asks whether the grid itself was hidden, so the answer also holds while the window
  // is not on screen. The keys are cleared so that a caller cannot act on a movement left in
  // `row`.
  if (!grid_->isVisibleTo(this)) {
    MovementRowClearKeys(row);
    return false;
  }
  return choice_.Row(list_, row);
}

void HistoryEntryWindow::ResetChoice() { choice_.Reset(); }

void HistoryEntryWindow::ForgetChoice() { choice_.Clear(); }

// Relies on the grid's visibility, so the movements must be loaded again first. If the deletion
// emptied the list, the focus goes to the cancel button, since a hidden grid cannot take it.
void HistoryEntryWindow::FocusAfterDeletion() {
  if (grid_->isVisibleTo(this))
    grid_->setFocus();
  else
    cancelBtn_->setFocus();
}

void HistoryEntryWindow::BeginEntryGuard() {
  entryGuard_.Begin({supplierEdit_, personEdit_, quantityEdit_, dateEdit_});
}

void HistoryEntryWindow::EndEntryGuard() { entryGuard_.End(); }

void HistoryEntryWindow::LoadSortColumn() {
  LoadDeliveryShipmentSortColumn(CurrentProject.Symbol, list_.SortColumn);
}

// Searches the data rows for the ID and makes the match the current row, which the choice then
// follows. When the ID is not listed, the current row stays where it was.
bool HistoryEntryWindow::SelectMovement(const QString& id) {
  for (int r = grid_->FixedRows(); r < grid_->RowCount(); ++r) {
    MovementRow row;
    if (list_.GetRowAt(r, row) && row.ID == id) {
      grid_->SetRow(r);
      return true;
    }
  }
  return false;
}

// Selected and active cells get the same colour, so the row looks uniform. The stepper is hidden
// along with the locking because a locked date cannot be stepped.
void HistoryEntryWindow::SetViewingLook() {
  grid_->SetSelectCellColor(kViewingCellColor);
  grid_->SetActiveCellColor(kViewingCellColor);
  for (QObject* input : std::initializer_list<QObject*>{supplierEdit_, personEdit_, quantityEdit_,
                                                        dateEdit_})
    LockInputControl(input);
  dateUpDown_->hide();
}

// The false argument keeps the texts in the inputs, so values filled in beforehand survive the
// unlocking.
void HistoryEntryWindow::SetEntryLook() {
  for (QObject* input : std::initializer_list<QObject*>{supplierEdit_, personEdit_, quantityEdit_,
                                                        dateEdit_})
    UnlockInputControl(input, false);
  dateUpDown_->show();
}

void HistoryEntryWindow::FillFromReceiving(const MovementRow& row) {
  quantityEdit_->setText(QuantityText(row.入庫数));
  dateEdit_->setText(row.日付);
  supplierEdit_->setText(row.仕入先);
  personEdit_->setText(row.担当者);
}

void HistoryEntryWindow::ClearInputs() {
  quantityEdit_->clear();
  dateEdit_->clear();
  supplierEdit_->clear();
  personEdit_->clear();
}

// Each list is cleared before its load, so repeated calls add no duplicates and a failed load
// leaves the list empty instead of outdated.
void HistoryEntryWindow::LoadMasterLists() {
  ChargePersonList persons;
  personEdit_->Items().Clear();
  if (LoadChargePersons(persons))
    for (const ChargePersonEntry& entry : persons) personEdit_->Items().Add(entry.Name);
  NameMasterList suppliers;
  supplierEdit_->Items().Clear();
  if (LoadSuppliers(suppliers))
    for (const NameMasterEntry& entry : suppliers) supplierEdit_->Items().Add(entry.Name);
}

QString HistoryEntryWindow::QuantityText(double value) {
  // The unset marker is shown as an empty box, never as a number.
  if (IsUnsetDouble(value)) return QString();
  const NumberText plain = FormatNumber(value, 2, 1, true);
  return AddThousandsSeparators(plain.view()).toQString();
}

// Text that cannot be read as a number gives the unset marker, so callers must test for it before
// calculating with the result.
double HistoryEntryWindow::QuantityValue() const {
  double value = 0;
  if (!ReadGridNumber(quantityEdit_->text(), value)) return kUnsetDouble;
  return value;
}

bool HistoryEntryWindow::QuantityFits(const QString& name, double value) {
  return CheckMoneyInputs(this, {{quantityEdit_, name, value}});
}

// Sets `date` only on success; on failure the user has been told and the cursor is back in the
// date input.
bool HistoryEntryWindow::CheckDateInput(const QString& name, QString& date) {
  const QString text = TrimBlanks(dateEdit_->text());
  if (text.isEmpty()) {
    ShowErrorMessage(this, "%sが入力されてません。", name);
    ControlDef().EnterControl(dateEdit_);
    return false;
  }
  // CheckDate reads the control and not a passed text, so the trimmed text has to be written back
  // first.
  dateEdit_->setText(text);
  if (!dateEdit_->CheckDate()) {
    ShowErrorMessage(this, "%s[%s]が不正です。", name, text);
    ControlDef().EnterControl(dateEdit_);
    return false;
  }
  // Rebuilt from the parsed year, month and day, so the result has one fixed form however the date
  // was typed.
  date = FormatDayPattern(QStringLiteral("yyyy/mm/dd"), dateEdit_->GetYear(),
                          dateEdit_->GetMonth(), dateEdit_->GetDay());
  return true;
}

// Measures the trimmed texts, the same ones EntryFromInputs takes over. A text of exactly the
// maximum length passes. Lengths are in UTF-16 units, so a character outside the basic plane
// counts as two. The check stops at the first input that is too long.
bool HistoryEntryWindow::CheckTextLengths() {
  const QString supplier = TrimBlanks(supplierEdit_->text());
  if (supplier.size() > kSupplierMaxLength) {
    ShowErrorMessage(this, "%sの文字列が長すぎます。(%d文字以内)", supplierLabel_->text(),
                     kSupplierMaxLength);
    ControlDef().EnterControl(supplierEdit_);
    return false;
  }
  const QString person = TrimBlanks(personEdit_->text());
  if (person.size() > kPersonMaxLength) {
    ShowErrorMessage(this, "%sの文字列が長すぎます。(%d文字以内)", personLabel_->text(),
                     kPersonMaxLength);
    ControlDef().EnterControl(personEdit_);
    return false;
  }
  return true;
}

// Checks nothing itself: quantity and date are taken as given, so the checks must have run before.
// The time is the moment of the call, even when the date is another day.
HistoryEntry HistoryEntryWindow::EntryFromInputs(double quantity, const QString& date) const {
  HistoryEntry entry;
  entry.supplier = TrimBlanks(supplierEdit_->text());
  entry.person = TrimBlanks(personEdit_->text());
  entry.quantity = quantity;
  entry.date = date;
  entry.time = NowTime();
  return entry;
}

// Returns true only for Done. Busy has one shared message, while the other failures run the
// matching callback. A callback must not be empty if its outcome can occur, since calling an empty
// std::function throws.
bool HistoryEntryWindow::ReportWrite(HistoryWrite result, const std::function<void()>& itemGone,
                                     const std::function<void()>& historyFailed,
                                     const std::function<void()>& stockFailed) {
  switch (result) {
    case HistoryWrite::Done:
      return true;
    case HistoryWrite::Busy:
      TellStockBusy();
      break;
    case HistoryWrite::ItemGone:
      itemGone();
      break;
    case HistoryWrite::HistoryFailed:
      historyFailed();
      break;
    case HistoryWrite::StockFailed:
      stockFailed();
      break;
  }
  return false;
}

void HistoryEntryWindow::TellStockBusy() { ShowErrorMessage(this, "%s", StockBusyMessage()); }

QString HistoryEntryWindow::Today() {
  // Qt's own pattern needs MM for the month, as mm means minutes there; the date input's pattern
  // writes the month as mm.
  return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
}

QString HistoryEntryWindow::NowTime() {
  // Six digits without separators on a 24 hour clock: 14:05:09 becomes 140509.
  return QTime::currentTime().toString(QStringLiteral("HHmmss"));
}

// Does not hide the window; it stores the position and restores the cancel caption and unlocked
// inputs, so a viewing state does not carry over to the next use.
void HistoryEntryWindow::CloseWindow(bool clearInputs) {
  SaveFormPosition(this, false);
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  for (QObject* input : std::initializer_list<QObject*>{supplierEdit_, personEdit_, quantityEdit_,
                                                        dateEdit_})
    UnlockInputControl(input, clearInputs);
}

void HistoryEntryWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancelBtn_) {
    // Escape goes through the button's click, so closing by key and by mouse take the same path.
    cancelBtn_->Click();
    return;
  }
  ModalDialog::keyPressEvent(event);
}

// Returning true consumes a key, while false lets the watched widget handle it. The resize of the
// input strip is only noted and then goes on to the base class.
bool HistoryEntryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == cPanel_) InputPanelResized(cPanel_->width());
  if (event->type() != QEvent::KeyPress) return ModalDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  if (key->key() == Qt::Key_F1) {
    OpenHelpFile();
    return true;
  }
  if (key->key() == Qt::Key_F2) {
    // In an editable date input F2 opens the calendar; elsewhere it stands for the main button.
    // The key is consumed even when that button is absent or hidden.
    if (watched == dateEdit_ && !dateEdit_->isReadOnly()) {
      ShowCalendarDialog(dateEdit_);
      return true;
    }
    TBitBtn2* main = MainButton();
    if (main && main->isVisibleTo(this)) MainButtonClick();
    return true;
  }
  if (ctrl && (key->key() == Qt::Key_Z || key->key() == Qt::Key_A)) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      if (key->key() == Qt::Key_Z)
        edit->undo();
      else
        edit->selectAll();
      return true;
    }
    return false;
  }
  const bool isInput = watched == supplierEdit_ || watched == personEdit_ ||
                       watched == quantityEdit_ || watched == dateEdit_;
  // Moving by Enter and Up applies to the four inputs only, so the grid and the buttons keep their
  // own use of these keys.
  if (!isInput || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    focusNextPrevChild(true);
    return true;
  }
  if (key->key() == Qt::Key_Up) {
    auto* search = qobject_cast<XyxSrchItemEdit*>(watched);
    // An open list keeps Up for its own selection.
    if (search && search->GetListShowing() && UpBlockedByOpenList()) return false;
    // Walks the focus chain backwards past widgets that are hidden, disabled or not reachable by
    // Tab. The chain is a ring, so coming back to the start means there is no other candidate.
    QWidget* previous = widget->previousInFocusChain();
    while (previous && previous != widget &&
           (!previous->isVisible() || !previous->isEnabled() ||
            !(previous->focusPolicy() & Qt::TabFocus)))
      previous = previous->previousInFocusChain();
    // Accepts only a widget at the same height or higher. From the quantity at 78 the focus can go
    // to the person at 28, but from the first input the ring leads round to a lower widget, and
    // the focus stays.
    if (previous && previous != widget &&
        previous->mapTo(this, QPoint(0, 0)).y() <= widget->mapTo(this, QPoint(0, 0)).y())
      previous->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

}  // namespace kv
