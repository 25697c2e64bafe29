// The barcode box of the main window: its bar with the mode, key and
// continuous-capture buttons, the keys typed elsewhere in the window that
// land in it, the re-focus timer, and the way from a scanned code to one
// item handed over to the window of the pressed mode.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "ControlTypes.h"
#include "DeliveryFrm.h"
#include "DialogOpeners.h"
#include "Graphics.h"
#include "ImeMode.h"
#include "Kvsetsdef.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ReceivingPanelLink.h"
#include "SpeedButton2.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockPicker.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Group indexes of the bar's latched buttons; in each group every button
// may be raised.
constexpr int kBarModeGroup = 201;
// Buttons that share a number raise one another, so mode, key and continuous capture need three
// different ones; otherwise choosing a key would raise the pressed mode.
constexpr int kBarKeyGroup = 202;
constexpr int kContinuousGroup = 203;

// The box's focus is given back this long after its last change.
constexpr qint64 kRefocusAfterMs = 3000;

// Display name of stock column `id`, or its key while the table is not
// loaded.
QString StockName(int id) {
  // Both tables are checked for their size first, so a negative or too large ID ends at the empty
  // string instead of reading outside a table.
  if (id >= 0 && id < static_cast<int>(StockListItems.size()))
    return StockListItems[static_cast<std::size_t>(id)].displayName;
  if (id >= 0 && id < static_cast<int>(StockListItemDefaults.size()))
    return StockListItemDefaults[static_cast<std::size_t>(id)].key;
  return QString();
}

// Forwards the key presses of the whole application to the window, which
// takes those meant for the barcode box.
class BarcodeKeyForwarder : public QObject {
 public:
  // The window is also the parent, so the forwarder is deleted with it, and Qt drops a deleted
  // object from the application's event filters.
  explicit BarcodeKeyForwarder(TMainForm* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // BarcodeKeyFilter casts the event to QKeyEvent without looking at its type, so nothing but
    // key presses may get past this line.
    if (event->type() != QEvent::KeyPress) return false;
    return form_->BarcodeKeyFilter(watched, event);
  }

 private:
  TMainForm* form_;
};

}  // namespace

// ------------------------------------------------------------------ the bar

void TMainForm::BuildBarcodeBar() {
  ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  Label1 = new QLabel(U("バーコード"), ToolBar1);
  Label1->setObjectName(QStringLiteral("Label1"));
  ToolBar1->addWidget(Label1);
  Image1 = new QLabel(ToolBar1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
  Image1->setToolTip(U("バーコード取込時動作・対象データ"));
  ToolBar1->addWidget(Image1);

  BarCodeEdit = new TBaseEdit(ToolBar1);
  BarCodeEdit->setObjectName(QStringLiteral("BarCodeEdit"));
  BarCodeEdit->setMinimumWidth(140);
  BarCodeEdit->SetKeyFilter(TEditKeyFilter::Alphanumeric);
  BarCodeEdit->SetCharCase(ecUpperCase);
  // The input method is kept off so that a reader's keys arrive as plain characters and are not
  // held back in a composition.
  BarCodeEdit->SetImeMode(imDisable);
  BarCodeEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
  BarCodeEdit->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhUppercaseOnly);
  // Entering and leaving colours are the same, so moving the focus leaves the box white and a
  // change of colour tells only that it is read-only.
  BarCodeEdit->SetEnterColor(clWhite);
  BarCodeEdit->SetExitColor(clWhite);
  BarCodeEdit->SetReadOnlyColor(kv::RGB(235, 235, 235));
  ToolBar1->addWidget(BarCodeEdit);

  auto makeToggle = [this](const char* name, const QString& caption, int group) {
    auto* button = new TSpeedButton2(ToolBar1);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->SetGroupIndex(group);
    // The pressed button can be raised by a second click, so the click handlers must cope with a
    // group in which nothing is pressed.
    button->SetAllowAllUp(true);
    button->setFixedSize(64, 28);
    ToolBar1->addWidget(button);
    return button;
  };
  BarWarehousingBtn = makeToggle("BarWarehousingBtn", U("入庫"), kBarModeGroup);
  BarShipmentBtn = makeToggle("BarShipmentBtn", U("出庫"), kBarModeGroup);
  BarShipmentReturnBtn = makeToggle("BarShipmentReturnBtn", U("取戻"), kBarModeGroup);
  BarInventoryBtn = makeToggle("BarInventoryBtn", U("棚卸"), kBarModeGroup);
  BarWareHousingReturnBtn = makeToggle("BarWareHousingReturnBtn", U("返品"), kBarModeGroup);
  ToolBar1->addSeparator();
  // Columns 2 and 3 are the item number and the goods ID; FindScannedItem names the same two
  // columns in its messages.
  BarGoodsTurnBtn = makeToggle("BarGoodsTurnBtn", StockName(2), kBarKeyGroup);
  BarGoodsIDBtn = makeToggle("BarGoodsIDBtn", StockName(3), kBarKeyGroup);
  ToolBar1->addSeparator();
  ContinuousCaptureBtn = makeToggle("ContinuousCaptureBtn", U("連続取込"), kContinuousGroup);
  ContinuousCaptureBtn->setFixedSize(80, 28);

  for (kv::SpeedButton* b :
       {BarWarehousingBtn, BarShipmentBtn, BarShipmentReturnBtn, BarInventoryBtn, BarWareHousingReturnBtn})
    b->SetOnClick([this](QObject*) { BarModeBtnClick(); });
  for (kv::SpeedButton* b : {BarGoodsTurnBtn, BarGoodsIDBtn}) b->SetOnClick([this](QObject*) { BarKeyBtnClick(); });
  ContinuousCaptureBtn->SetOnClick([this](QObject*) { ContinuousCaptureBtnClick(); });

  // A clock already set through SetBarcodeClock is kept. The clock must exist before the
  // connection below, whose handler calls it at the first change of the text.
  if (!barcodeClock_) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    barcodeClock_ = [clock] { return clock->elapsed(); };
  }
  // textChanged also fires for setText and clear, so characters that BarcodeKeyFilter puts into
  // the box count as changes just like typed ones.
  connect(BarCodeEdit, &QLineEdit::textChanged, this, [this] {
    barcodeChanged_ = true;
    barcodeChangedAt_ = barcodeClock_();
  });
  BarCodeEdit->SetOnExit([this](QObject*) { BarCodeEdit->clear(); });

  // Keys pressed in other controls never reach the box by themselves, so the filter has to sit on
  // the application and not on the box.
  keyForwarder_ = new BarcodeKeyForwarder(this);
  qApp->installEventFilter(keyForwarder_);

  // WarehousingForm is looked up at each call, not when the bar is built, so the panel may be
  // created later; without it the hand-over does nothing.
  targets_.stockAdd = [this](const QString& goodsTurn, bool continuous) {
    if (!WarehousingForm) return;
    ShowBottomPanel(true);
    WarehousingForm->StartStockAdd(goodsTurn, continuous);
  };
  // The code is written after StartReceiving, so it lands in the entry just started, in the field
  // that matches the pressed key button.
  targets_.newReceiving = [this](const QString& code, bool goodsIdKey) {
    if (!WarehousingForm) return;
    ShowBottomPanel(true);
    WarehousingForm->StartReceiving();
    if (goodsIdKey)
      WarehousingForm->GoodsIDEdit->setText(code);
    else
      WarehousingForm->GoodsTurnEdit->setText(code);
  };
  // Without a delivery window the result is false, which BarcodeShip takes as nothing written, and
  // it leaves the row alone.
  targets_.ship = [](const QString& goodsTurn, bool continuous) {
    TDeliveryForm* form = DeliveryForm();
    return form && form->StartShipment(goodsTurn, continuous);
  };
  targets_.returnItem = [](const QString& goodsTurn) {
    TDeliveryForm* form = DeliveryForm();
    return form && form->ShowForReturn(goodsTurn);
  };
}

void TMainForm::SetBarcodeClock(std::function<qint64()> clock) {
  barcodeClock_ = std::move(clock);
  // A change time taken from the old clock cannot be compared with the new one, so the recorded
  // change is dropped.
  barcodeChanged_ = false;
}

void TMainForm::BarModeBtnClick() {
  // The stored numbers do not follow the order of the buttons: 0 入庫, 1 取戻, 2 棚卸, 3 出庫, 4 返品. The
  // start value 3 also covers the case that no button is pressed. BarcodeFormShow reads the same
  // numbers back, so both places must change together.
  int mode = 3;
  if (BarWarehousingBtn->GetDown())
    mode = 0;
  else if (BarShipmentReturnBtn->GetDown())
    mode = 1;
  else if (BarInventoryBtn->GetDown())
    mode = 2;
  else if (BarWareHousingReturnBtn->GetDown())
    mode = 4;
  ProjectSettings.MODE_BARMODE = mode;
  for (kv::SpeedButton* b :
       {BarWarehousingBtn, BarShipmentBtn, BarShipmentReturnBtn, BarInventoryBtn, BarWareHousingReturnBtn})
    PaintToggleCaption(b);
}

void TMainForm::BarKeyBtnClick() {
  // With neither key button pressed the setting becomes 1, the goods ID. FindScannedItem agrees,
  // as it tests BarGoodsTurnBtn alone and otherwise searches by goods ID.
  ProjectSettings.MODE_BARSRCHKEY = BarGoodsTurnBtn->GetDown() ? 0 : 1;
  PaintToggleCaption(BarGoodsTurnBtn);
  PaintToggleCaption(BarGoodsIDBtn);
}

void TMainForm::ContinuousCaptureBtnClick() {
  ProjectSettings.MODE_CONTINUOUSCAPTURE = ContinuousCaptureBtn->GetDown();
  PaintToggleCaption(ContinuousCaptureBtn);
}

void TMainForm::BarcodeFormShow() {
  ContinuousCaptureBtn->SetDown(ProjectSettings.MODE_CONTINUOUSCAPTURE);
  PaintToggleCaption(ContinuousCaptureBtn);

  // An unknown mode presses no button; the handler then makes it shipping.
  for (kv::SpeedButton* b :
       {BarWarehousingBtn, BarShipmentBtn, BarShipmentReturnBtn, BarInventoryBtn, BarWareHousingReturnBtn})
    b->SetDown(false);
  switch (ProjectSettings.MODE_BARMODE) {
    case 0:
      BarWarehousingBtn->SetDown(true);
      break;
    case 1:
      BarShipmentReturnBtn->SetDown(true);
      break;
    case 2:
      BarInventoryBtn->SetDown(true);
      break;
    case 3:
      BarShipmentBtn->SetDown(true);
      break;
    case 4:
      BarWareHousingReturnBtn->SetDown(true);
      break;
    default:
      break;
  }
  // Called directly to paint all five captions for the state just set and to store the mode that
  // results from it.
  BarModeBtnClick();

  BarGoodsTurnBtn->SetDown(false);
  BarGoodsIDBtn->SetDown(false);
  // Unlike the mode, an unknown key value is not replaced here: both buttons stay raised and the
  // setting keeps its value until one is clicked.
  if (ProjectSettings.MODE_BARSRCHKEY == 0)
    BarGoodsTurnBtn->SetDown(true);
  else if (ProjectSettings.MODE_BARSRCHKEY == 1)
    BarGoodsIDBtn->SetDown(true);
  PaintToggleCaption(BarGoodsTurnBtn);
  PaintToggleCaption(BarGoodsIDBtn);

  if (BarcodeBoxCanFocus()) BarCodeEdit->setFocus(Qt::OtherFocusReason);
  // Cleared last, so that text changes made during the show do not let the timer pull the focus
  // into the box.
  barcodeChanged_ = false;
}

// ------------------------------------------------------------------ the box

bool TMainForm::BarcodeBoxCanFocus() const {
  // The last two conditions keep the box from taking the focus away from another window or an open
  // modal dialog.
  return BarCodeEdit->isEnabled() && BarCodeEdit->isVisible() && isActiveWindow() &&
         QApplication::activeModalWidget() == nullptr;
}

void TMainForm::BarEditTimerTimer() {
  if (kv::StockMovementScope::AnyOpen()) return;
  // Leaving the box empties it, so this mostly concerns text that BarcodeKeyFilter added while
  // another control had the focus. The flag is not cleared afterwards: as long as text remains,
  // later ticks focus and select it again.
  if (!barcodeChanged_ || BarCodeEdit->text().isEmpty()) return;
  // Exactly three seconds is still too early. For a change at 10000 ms, a tick at 13000 gives 3000
  // and returns, while one at 13500 gives 3500 and goes on.
  if (barcodeClock_() - barcodeChangedAt_ <= kRefocusAfterMs) return;
  if (!BarcodeBoxCanFocus()) return;
  BarCodeEdit->setFocus(Qt::OtherFocusReason);
  BarCodeEdit->selectAll();
}

bool TMainForm::BarcodeKeyFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt sends a key first to the native window object, which is no QWidget, and then to the widget;
  // the cast skips the first, so one press is not handled twice. Keys in dialogs and other
  // top-level windows pass untouched.
  if (!widget || widget->window() != this || !BarCodeEdit) return false;
  auto* key = static_cast<QKeyEvent*>(event);

  if (widget == BarCodeEdit) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // A reader's Enter while a scan is still being handled starts nothing:
    // the code it follows stays selected for the next one.
    if (handlingBarcode_)
      BarCodeEdit->selectAll();
    else
      HandleBarcode();
    return true;
  }

  // Keys typed elsewhere in the window while an item is shown go into the
  // box, so that a reader works whatever has the focus.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // In the panel's input modes the typed characters belong to its fields, so they are redirected
  // only in reference mode.
  if (!isActiveWindow() || kv::ReceivingPanelMode() != kv::kPanelReference) return false;
  QWidget* focus = QApplication::focusWidget();
  // The quick search keeps its own typing. The box is tested too because Qt offers a key the box
  // did not accept to its parent widgets, and adding it there would get round the box's own key
  // filter.
  if (focus == BarCodeEdit || focus == QuickSrchCBox || (focus && focus == QuickSrchCBox->lineEdit())) return false;
  const QString text = key->text();
  if (text.size() != 1) return false;
  QChar c = text.front();
  // Small letters become capitals before the range test: "a" is taken as "A". The ranges cover
  // digits, capitals and most signs but leave out the space, "[" to "`" and control characters, so
  // Space and Enter still work on the focused control.
  if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  const bool printable = (c >= u'!' && c <= u'Z') || (c >= u'{' && c <= u'~');
  if (!printable) return false;
  QString boxText = BarCodeEdit->text();
  // Selected text is replaced as in normal typing. With "ABC" fully selected, the key "1" leaves
  // "1"; setText drops the selection, so a following "2" gives "12".
  if (BarCodeEdit->hasSelectedText()) boxText.remove(BarCodeEdit->selectionStart(), BarCodeEdit->selectedText().size());
  BarCodeEdit->setText(boxText + c);
  // Taking the key keeps the focused control, such as the grid, from acting on the same character.
  return true;
}

void TMainForm::HandleBarcode() {
  // The windows opened below run while this method is still active, so the reader's next Enter can
  // arrive meanwhile; BarcodeKeyFilter tests the flag. The guard restores it on every way out.
  const QScopedValueRollback<bool> guard(handlingBarcode_, true);
  switch (kv::ReceivingPanelMode()) {
    // An entry under way in the panel must be finished first. The refused code stays selected, so
    // the next scan overwrites it.
    case kv::kPanelReceiving:
      ShowErrorMessage(this, "入庫中です。");
      BarCodeEdit->selectAll();
      return;
    case kv::kPanelStockChange:
      ShowErrorMessage(this, "在庫変更中です。");
      BarCodeEdit->selectAll();
      return;
    case kv::kPanelStockAdd:
      ShowErrorMessage(this, "在庫追加中です。");
      BarCodeEdit->selectAll();
      return;
    default:
      break;
  }
  const QString scanned = BarCodeEdit->text();
  const QString code = kv::TrimBlanks(scanned);
  BarCodeEdit->selectAll();
  // A box that is empty or holds only blanks ends here without a message.
  if (code.isEmpty()) return;
  if (BarWarehousingBtn->GetDown())
    BarcodeReceive(code, StockFolderRecordIsVirtual(CurrentFolder));
  else if (BarShipmentBtn->GetDown())
    BarcodeShip(code);
  else if (BarInventoryBtn->GetDown())
    BarcodeStockTake(code);
  else if (BarShipmentReturnBtn->GetDown())
    BarcodeTakeBack(code);
  else if (BarWareHousingReturnBtn->GetDown())
    BarcodeReturn(code);
  // Unless the panel now waits for input, it shows the row the scan made
  // current (the windows handed to may have searched again meanwhile), and
  // the code stays selected in the box for the next scan, also when the
  // panel passed the focus around on the way (leaving the box empties it).
  if (kv::ReceivingPanelMode() > kv::kPanelReference) return;
  // This runs after a failed or cancelled operation too, since the mode methods report nothing
  // back.
  ShowCurrentStock();
  if (BarCodeEdit->text().isEmpty()) BarCodeEdit->setText(scanned);
  if (BarcodeBoxCanFocus() && QApplication::focusWidget() != BarCodeEdit) BarCodeEdit->setFocus(Qt::OtherFocusReason);
  BarCodeEdit->selectAll();
}

// ------------------------------------------------------------------ from a code to one item

bool TMainForm::FindScannedItem(BarMode mode, const QString& code, StockRecord& record, bool& reloaded,
                                bool& missing) {
  reloaded = false;
  missing = false;
  const bool receiving = mode == BarMode::Receive;
  // Both branches must leave a filled record or return false; the steps after them treat the two
  // keys alike.
  if (BarGoodsTurnBtn->GetDown()) {
    // An item received by another running copy since the last search is
    // read in once before the code counts as unknown.
    if (!FindStockInList(GlobalStockList, code, record))
      reloaded = ReloadStockItem(GlobalStockList, code, true) && FindStockInList(GlobalStockList, code, record);
    // An empty 品番 is the sign that neither lookup found the item, so callers must pass a freshly
    // made record; one left from an earlier scan would count as found.
    if (record.品番.isEmpty()) {
      missing = true;
      if (!receiving) ShowErrorMessage(this, "%s[%s]の在庫情報が見つかりません。", StockName(2), code);
      return false;
    }
    // An item just read in may have no row yet, and it needs one to be selected below. ItemRow
    // also gives -1 while the grid is hidden, in which case appending shows the grid again.
    if (reloaded && ItemRow(record.品番) < 0) {
      if (mode == BarMode::TakeBack || mode == BarMode::Return)
        AppendStockRows({record});
      else
        AppendStockRow(record);
    }
  } else {
    QStringList goodsTurns;
    // A goods ID can belong to several items: none counts as missing, one is taken directly, and
    // from two on the user picks. Unlike the item number, an unknown goods ID is not read in from
    // the table here.
    GlobalStockList.CollectByGoodsId(code, goodsTurns);
    if (goodsTurns.isEmpty()) {
      missing = true;
      if (!receiving) ShowErrorMessage(this, "%s[%s]の在庫情報が見つかりません。", StockName(3), code);
      return false;
    }
    if (goodsTurns.size() == 1) {
      if (!FindStockInList(GlobalStockList, goodsTurns.front(), record)) {
        missing = receiving;
        return false;
      }
    } else {
      const char* caption = "在庫追加を行う在庫データを選択してください";
      switch (mode) {
        case BarMode::Receive:
          break;
        case BarMode::Ship:
          caption = "出庫を行う在庫データを選択してください";
          break;
        case BarMode::StockTake:
          caption = "棚卸を行う在庫データを選択してください";
          break;
        case BarMode::TakeBack:
          caption = "取戻を行う在庫データを選択してください";
          break;
        case BarMode::Return:
          caption = "返品を行う在庫データを選択してください";
          break;
      }
      kv::StockPickerChooser picker;
      // `missing` stays false when nothing is picked, so BarcodeReceive ends there and does not
      // start a new receiving for a code that does exist.
      if (!ChooseStockRecord(GlobalStockList, goodsTurns, record, U(caption), picker)) return false;
    }
  }

  // The list may be older than the stored data, so the item is read again before any window gets
  // it; one that has gone meanwhile ends the operation.
  if (!ReloadStockRecord(record, true)) {
    // Indexed by BarMode, so the order must match the enum: TakeBack is 3 and picks "取戻を中止します。". A
    // new mode needs its text at the same position.
    static const char* const kEndings[] = {"在庫追加を中止します。", "出庫を中止します。", "棚卸を中止します。",
                                           "取戻を中止します。", "返品を中止します。"};
    ShowErrorMessage(this, "%s", kv::ItemGoneMessage(record.品番, U(kEndings[static_cast<int>(mode)])));
    return false;
  }

  // The scanned item is the chosen one from here: the panel shows it at
  // once, behind the window it is handed to.
  const int row = ItemRow(record.品番);
  // Without a row the selection stays as it was, but the operation still goes on, because the item
  // is handed over by its number and not by the current row.
  if (row >= 0) GlobalStockGrid.SelectRow(row);
  return true;
}

int TMainForm::ItemRow(const QString& goodsTurn) const {
  // While the grid is hidden no row counts as showing an item, so callers neither select nor
  // rewrite one.
  if (!StockGridShown()) return -1;
  return GlobalStockGrid.FindRowOfGoodsTurn(goodsTurn);
}

void TMainForm::RewriteItemRow(const QString& goodsTurn) {
  // The window handed to has searched again: the row that shows the item
  // now is rewritten, never simply the current one.
  StockRecord record;
  // The record is fetched from the list again, since the caller's copy dates from before the
  // movement. An item no longer in the list leaves the grid as it is.
  if (!FindStockInList(GlobalStockList, goodsTurn, record)) return;
  const int row = ItemRow(record.品番);
  if (row >= 0) GlobalStockGrid.SetRowRecord(row, record);
}

// The button is null until the bar is built, which counts as off.
bool TMainForm::ContinuousCapture() const { return ContinuousCaptureBtn && ContinuousCaptureBtn->GetDown(); }

// ------------------------------------------------------------------ the five modes

void TMainForm::BarcodeReceive(const QString& code, bool virtualFolder) {
  StockRecord record;
  bool reloaded = false, missing = false;
  if (FindScannedItem(BarMode::Receive, code, record, reloaded, missing)) {
    GlobalStockGrid.RefreshSelectedRow();
    if (targets_.stockAdd) targets_.stockAdd(record.品番, ContinuousCapture());
    return;
  }
  // A false result without `missing` means that the user picked nothing or the item has gone, so
  // no new receiving may start.
  if (!missing) return;
  const bool goodsIdKey = !BarGoodsTurnBtn->GetDown();
  // Only an unknown item number is refused in a virtual folder; an unknown goods ID starts a new
  // receiving there as well.
  if (!goodsIdKey && virtualFolder) {
    ShowWarningMessage(this,
                       "仮想フォルダ(青色フォルダ)選択中は、%s指定のバーコード取込による入庫操作を行うことは出来ません。\n"
                       "通常フォルダを選択してから操作してください。",
                       StockName(2));
    return;
  }
  if (targets_.newReceiving) targets_.newReceiving(code, goodsIdKey);
}

void TMainForm::BarcodeShip(const QString& code) {
  StockRecord record;
  bool reloaded = false, missing = false;
  if (!FindScannedItem(BarMode::Ship, code, record, reloaded, missing)) return;
  // The row is rewritten only when the shipping window reports that it wrote; a cancelled shipment
  // leaves it untouched.
  if (targets_.ship && targets_.ship(record.品番, ContinuousCapture())) RewriteItemRow(record.品番);
}

void TMainForm::BarcodeStockTake(const QString& code) {
  StockRecord record;
  bool reloaded = false, missing = false;
  if (!FindScannedItem(BarMode::StockTake, code, record, reloaded, missing)) return;
  if (BarGoodsTurnBtn->GetDown()) {
    GlobalStockGrid.RefreshSelectedRow();
    ShowInventoryDialog(record.品番);
  } else {
    ShowInventoryDialog(record.品番);
    // The dialog must have closed before this, because the row takes the values the list holds at
    // that moment.
    RewriteItemRow(record.品番);
  }
}

void TMainForm::BarcodeTakeBack(const QString& code) {
  StockRecord record;
  bool reloaded = false, missing = false;
  if (!FindScannedItem(BarMode::TakeBack, code, record, reloaded, missing)) return;
  ShowReturnDialog(record.品番);
  // The dialog's outcome is not asked for, so the row is rewritten from the list in either case.
  RewriteItemRow(record.品番);
}

void TMainForm::BarcodeReturn(const QString& code) {
  StockRecord record;
  bool reloaded = false, missing = false;
  if (!FindScannedItem(BarMode::Return, code, record, reloaded, missing)) return;
  // The result is not used here, unlike in BarcodeShip: the row is rewritten whether or not a
  // return was written.
  if (targets_.returnItem) targets_.returnItem(record.品番);
  RewriteItemRow(record.品番);
}
