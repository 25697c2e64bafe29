/*
 * Drives the modal window that records and corrects the outgoing side of one stock item: new
 * shipments, changes and cancellations, returns of a receiving, and the undoing of divided and
 * part rows. The same window serves many requests, so mode_ (new, reference, change, return)
 * decides what a button or a grid click does. An entry point such as StartShipment or
 * ShowReference sets goodsTurn_, loads the history into dispList_ and sets mode_ before exec(),
 * because FormShow picks buttons and focus from them. A command takes its row from choice_,
 * checks, asks, writes through a kv:: function and then reads the history again. The money fields
 * recompute one another through textChanged, so the order in which they are filled matters.
 */
#include "DeliveryFrm.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTextBlock>
#include <QTime>
#include <QTimer>

#include <algorithm>

#include "ApplyInputTargets.h"
#include "BitBtn2.h"
#include "BlankTrim.h"
#include "Chargepersonmasterdef.h"
#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "Component.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "ExternalPrograms.h"
#include "FormPosition.h"
#include "ImeMode.h"
#include "ItemMovementRecords.h"
#include "ItemNaming.h"
#include "InputTarget.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "MoneyAmount.h"
#include "MoneyInputCheck.h"
#include "MovementKeys.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ShellHelpers.h"
#include "ShipSummaryList.h"
#include "Shipmentnamemasterdef.h"
#include "SortSettings.h"
#include "StavrokStart.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"
#include "ZipList.h"

namespace {

constexpr TColor kReferenceCellColor = 0xC4FFC4;
constexpr TColor kMemoEnterColor = 0xAAFFFF;
constexpr int kColumnTextLimit = 255;
// The decimals a figure of 販売データ holds; a figure carried into the
// window keeps them.
constexpr int kStoredDecimals = 4;
// The panel of the fields and the history, and the button strip below it.
constexpr int kWindowWidth = 960;
// Together with the button strip this gives the initial window height, 624 + 46 = 670. It is also
// the panel's minimum height, below which the scroll area starts to scroll.
constexpr int kContentHeight = 624;
constexpr int kButtonBarHeight = 46;
constexpr int kGridLeft = 370;
constexpr int kGridTop = 36;
constexpr int kGridMinWidth = 300;
// 370 + 300 + 12 = 682: the narrowest panel on which the grid still has its minimum width and a
// right margin. PlaceGrid uses the same 12.
constexpr int kContentMinWidth = kGridLeft + kGridMinWidth + 12;

// The key must be a column of the stock list, such as 品番 or 在庫数; movement columns go through
// MoveName, which asks the shipment list instead.
QString StockName(const char* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Stock, QString::fromUtf8(key));
}
QString MoveName(const char* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Shipment, QString::fromUtf8(key));
}

// An unset figure gives an empty text and not "0", so that reading the field back through
// kv::TextValueOf yields unset again. `type` selects the rounding.
QString MoneyText(double value, int decimals, int type) {
  if (kv::IsUnsetDouble(value)) return QString();
  const kv::NumberText plain = FormatNumber(value, decimals, type, true);
  return QString::fromStdString(std::string(AddThousandsSeparators(std::string_view(plain))));
}

// A stored figure as the window shows it: whole, up to its four decimals.
QString RowNumberText(double value) { return MoneyText(value, kStoredDecimals, 1); }

QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

// Plain ASCII digits pass, full-width ones do not. "1234567" is accepted; "123-4567" has eight
// characters and fails, which is why ZipLookup takes the hyphen out first.
bool IsSevenDigits(const QString& z) {
  if (z.size() != 7) return false;
  return std::all_of(z.begin(), z.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The fee rate: an empty text counts 0, a text that is no number 1.
double FeeRate() {
  const QString text = kv::TrimBlanks(ProjectSettings.RATE02);
  if (text.isEmpty()) return 0;
  bool ok = false;
  const double rate = text.toDouble(&ok);
  return ok ? rate : 1.0;
}

// For sums and comparisons in which a missing figure counts nothing. Figures that go into a record
// are not passed through it, since unset and 0 would then become the same.
double Or0(double v) { return kv::IsUnsetDouble(v) ? 0 : v; }

// The parent widget owns the button, so callers keep plain pointers and never delete them.
TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& r) {
  auto* b = new TBitBtn2(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setGeometry(r);
  return b;
}

}  // namespace

namespace {

// The three arguments fill the three placeholders in order: the column label, the item number, the
// label again.
QString RereadGoneText(const QString& goodsTurn) {
  return kv::FormatMessageText("指定の%s[%s]の在庫情報は他のMorvaneによって削除されたか、%sが変更されました。",
                               {kv::MessageArg(QStringLiteral("品番")), kv::MessageArg(goodsTurn),
                                kv::MessageArg(QStringLiteral("品番"))});
}

// `format` must hold exactly one %s, which takes the item number.
QString MissingText(kv::MessageFormat format, const QString& goodsTurn) {
  return kv::FormatMessageText(format, {kv::MessageArg(goodsTurn)});
}

}  // namespace

// ------------------------------------------------------------------ up-down

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

// Without a handler a click does nothing. BuildControls sets OnStep so that the step moves the
// sales date.
void TUpDown::Step(int step) {
  if (OnStep) OnStep(step);
}

// The upper half steps up and the rest steps down, the exact middle included: at a height of 24, y
// = 11 gives +1 and y = 12 gives -1. One press makes one step; holding the button does not repeat
// it.
void TUpDown::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  Step(e->position().y() < height() / 2.0 ? 1 : -1);
}

void TUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  p.setPen(palette().buttonText().color());
  const int w = width(), h = height();
  p.drawLine(0, h / 2, w, h / 2);
  p.setBrush(palette().buttonText());
  // Each arrow is kept inside its half of the control. At 17 by 24 the upper one runs through
  // (8,2), (14,10) and (2,10), and the lower one mirrors it below the dividing line at 12.
  const QPoint up[3] = {{w / 2, 2}, {w - 3, h / 2 - 2}, {2, h / 2 - 2}};
  const QPoint down[3] = {{2, h / 2 + 2}, {w - 3, h / 2 + 2}, {w / 2, h - 2}};
  p.drawPolygon(up, 3);
  p.drawPolygon(down, 3);
}

// ------------------------------------------------------------------ helpers

double kv::TextValueOf(const QString& text) {
  // Tells "nothing entered" from "not a number": an empty text, or one longer than 64 characters,
  // is unset, while other text without a leading number is 0. So "1,234.5" gives 1234.5, "12abc"
  // gives 12, and "abc" or a single blank gives 0.
  if (text.isEmpty() || text.size() > 64) return kv::kUnsetDouble;
  QString plain = text;
  plain.remove(QLatin1Char(','));
  // The pattern is anchored only at the start, so that whatever follows the number is ignored.
  // Being static, it is compiled once, although this runs at each keystroke in a money field.
  static const QRegularExpression number(
      QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  const QRegularExpressionMatch m = number.match(plain);
  if (!m.hasMatch()) return 0;
  bool ok = false;
  const double v = m.captured(0).trimmed().toDouble(&ok);
  // A number that matches the pattern but does not fit a double, such as 1e999, fails here and
  // counts 0.
  return ok ? v : 0;
}

// The postal code gets the 〒 mark in front, and each part is percent-encoded by itself. The '+'
// between them is added afterwards, so that it stays a separator and is not encoded. With neither
// part given the result is empty and carries no base address.
QString kv::MapAddressFor(const QString& zip, const QString& address) {
  if (zip.isEmpty() && address.isEmpty()) return QString();
  QString query;
  if (!zip.isEmpty() && !address.isEmpty())
    query = PercentEncodeUtf8(QStringLiteral("〒") + zip) + QLatin1Char('+') + PercentEncodeUtf8(address);
  else if (zip.isEmpty())
    query = PercentEncodeUtf8(address);
  else
    query = PercentEncodeUtf8(QStringLiteral("〒") + zip);
  return QString::fromUtf16(kMapSearchAddress) + query;
}

// ------------------------------------------------------------------ window

TDeliveryForm::TDeliveryForm(QWidget* parent) : kv::ModalDialog(parent) {
  // The object name is a key: DeliveryForm() finds the window by it, and the stored input-target
  // settings are looked up under it. A different name would cut off both.
  setObjectName(QStringLiteral("DeliveryForm"));
  setWindowTitle(QStringLiteral("出庫処理"));
  BuildControls();
  // The house title bar, once the controls are placed (it moves them down).
  StyleTitleBar(this);
  kv::RegisterApplicationWindow(this);

  // Both timers are single-shot, and their handlers start them again while a stock movement is
  // open. DeliveryTimer registers a continuous shipment unattended; ShowAfterTimer places the
  // focus once the window is up.
  DeliveryTimer = new QTimer(this);
  DeliveryTimer->setObjectName(QStringLiteral("DeliveryTimer"));
  DeliveryTimer->setSingleShot(true);
  DeliveryTimer->setInterval(100);
  connect(DeliveryTimer, &QTimer::timeout, this, &TDeliveryForm::DeliveryTimerTimer);
  ShowAfterTimer = new QTimer(this);
  ShowAfterTimer->setObjectName(QStringLiteral("ShowAfterTimer"));
  ShowAfterTimer->setSingleShot(true);
  ShowAfterTimer->setInterval(200);
  connect(ShowAfterTimer, &QTimer::timeout, this, &TDeliveryForm::ShowAfterTimerTimer);

  // The list and the remembered row get a defined, empty state before the grid is attached and
  // before anything can choose a row.
  ShipmentDispListInit(dispList_);
  MovementRowInit(selectedRow_);
  MovementRowClearKeys(selectedRow_);
  dispList_.AttachGrid(this, ShipmentGrid, DeliveryShipmentSortColumn, 0);
  // The movement windows keep their own header sort (DELIVERYSHIPMENT_*).
  dispList_.SaveSortColumn = &SaveDeliveryShipmentSortColumn;
  // The chosen movement follows the grid's current row, however it moved
  // (a click, the keys, the wheel): the fields show the row every button
  // acts on.
  choice_.Follow(dispList_, [this] { ShipmentGridClick(); });
  // The guard is told through this predicate whether a grid row is the chosen movement, so that it
  // can tell leaving that row from staying on it.
  entryGuard_.Attach(ShipmentGrid, [this](int row) { return choice_.IsAt(dispList_, row); }, this);
  UnlockFormInputs(this, true);
  HideModeButtons();
  NoShipmentLabel->show();
  ShipmentGrid->hide();
}

// MakeBillBtn and CancelBtn are not in this list. The strip keeps them between modes, where they
// are only enabled, disabled or given another caption.
void TDeliveryForm::HideModeButtons() {
  // Each mode shows its own buttons: hidden between uses, they do not widen
  // the window beyond what the buttons of its mode need.
  for (TBitBtn2* b : {ShipmentManagementBtn, ShipmentChangeBtn, ShipmentCancelBtn, WarehousingReturnBtn,
                      ReturnCancelBtn, cancelDivideBtn, PartsCancelBtn})
    b->hide();
}

// Members are destroyed after this body, and the child widgets later still, in QWidget's
// destructor. Detaching here happens while both the list and the grid are alive.
TDeliveryForm::~TDeliveryForm() { dispList_.DetachGrid(); }

// The order in which fields are created here is part of the behaviour: each one is appended to
// inputs_, and MoveFocus walks inputs_ for Enter and Up. A field inserted in between takes that
// place in the keyboard order too.
void TDeliveryForm::BuildControls() {
  StyleForm(this);
  // The fields and the history stand on a panel that scrolls when the
  // window is smaller than they need (a small screen); the buttons stay in
  // the strip below it, always in view.
  contentArea_ = new QScrollArea(this);
  contentArea_->setObjectName(QStringLiteral("ContentArea"));
  contentArea_->setFrameShape(QFrame::NoFrame);
  // The panel grows with the viewport but does not go below its minimum size; from there on the
  // scroll bars appear.
  contentArea_->setWidgetResizable(true);
  contentArea_->setFocusPolicy(Qt::NoFocus);
  // Created without a parent on purpose: setWidget hands it to the scroll area, which owns it from
  // then on.
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ContentPanel"));
  content->setMinimumSize(kContentMinWidth, kContentHeight);
  StylePanel(content);
  contentArea_->setWidget(content);
  contentArea_->viewport()->setAutoFillBackground(false);
  // The filter turns resizes of the panel into PlaceGrid calls. It is installed before the grid
  // exists, and PlaceGrid returns early until then.
  content->installEventFilter(this);
  const int labelX = 12, editX = 100, rowH = 28;
  int y = 12;
  auto label = [content](const QString& text, int x, int yy) {
    auto* l = new QLabel(text, content);
    l->setGeometry(x, yy, 86, 24);
    return l;
  };
  // Places a field at the given spot without moving y, so the caller can put a button beside it
  // and advance the row itself. numberEdit and searchEdit below do advance y.
  auto baseEdit = [this, content](const char* name, int x, int yy, int w, int maxLength) {
    auto* e = new TBaseEdit(content);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, yy, w, 24);
    e->SetMaxLength(maxLength);
    StyleBaseEdit(e);
    inputs_.push_back(e);
    return e;
  };
  // Captures y by reference and moves it down one row after placing the field, so calls in
  // sequence stack up by themselves.
  auto numberEdit = [&](const char* name, const QString& caption) {
    label(caption, labelX, y);
    TBaseEdit* e = baseEdit(name, editX, y, 160, 9);
    e->SetDataType(TEditDataType::Real);
    StyleNumberEdit(e);
    e->SetUseComma(true);
    // A stored figure keeps the four decimals its column holds.
    e->SetNumberOfDecimal(kStoredDecimals);
    e->SetAlignmentEdit(taRightJustify);
    kv::ApplyImeMode(e, imClose);
    y += rowH;
    return e;
  };
  auto searchEdit = [&](const char* name, const QString& caption) {
    label(caption, labelX, y);
    auto* e = new XyxSrchItemEdit(content);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(editX, y, 200, 24);
    StyleSearchEdit(e);
    inputs_.push_back(e);
    y += rowH;
    return e;
  };

  // This sequence is the order of entry: Enter goes from 出庫先 to 担当者, then through the figures from
  // top to bottom.
  ShipmentNameEdit = searchEdit("ShipmentNameEdit", QStringLiteral("出庫先"));
  ChargePersonEdit = searchEdit("ChargePersonEdit", QStringLiteral("担当者"));
  SalesNumberEdit = numberEdit("SalesNumberEdit", QStringLiteral("出庫数"));
  ShipmentMoneyEdit = numberEdit("ShipmentMoneyEdit", QStringLiteral("出庫金額"));
  SellingPriceEdit = numberEdit("SellingPriceEdit", QStringLiteral("販売価格"));
  FeeEdit = numberEdit("FeeEdit", QStringLiteral("手数料"));
  PaymentMoneyEdit = numberEdit("PaymentMoneyEdit", QStringLiteral("振込金額"));
  ProcessCostEdit = numberEdit("ProcessCostEdit", QStringLiteral("出庫経費"));
  GrossProfitEdit = numberEdit("GrossProfitEdit", QStringLiteral("粗利"));
  // A tag other than 0 hides the 入力対象 entry in ShowEditMenu, so the user cannot exclude the
  // quantity, the amount or the date from entry.
  kv::SetTag(SalesNumberEdit, 1);
  kv::SetTag(ShipmentMoneyEdit, 1);

  label(QStringLiteral("販売日"), labelX, y);
  SalesDayEdit = new TDateEdit(content);
  SalesDayEdit->setObjectName(QStringLiteral("SalesDayEdit"));
  SalesDayEdit->setGeometry(editX, y, 130, 24);
  SalesDayEdit->SetDayFormat(QStringLiteral("yyyy/mm/dd"));
  SalesDayEdit->SetButtonUse(true);
  StyleDateEdit(SalesDayEdit);
  kv::SetTag(SalesDayEdit, 1);
  inputs_.push_back(SalesDayEdit);
  // The stepper is not added to inputs_ and takes no focus, so Enter and Up pass it by.
  DateUpDown = new TUpDown(content);
  DateUpDown->setObjectName(QStringLiteral("DateUpDown"));
  DateUpDown->setGeometry(editX + 132, y, 17, 24);
  DateUpDown->OnStep = [this](int step) { DateUpDownChangingEx(step); };
  SalesDayEdit->SetOnButtonClick([this](QObject*) { SalesDayBtnClick(); });
  y += rowH;

  label(QStringLiteral("郵便番号"), labelX, y);
  // Eight characters are seven digits plus the hyphen that FormatZip inserts.
  ZipNumberEdit = baseEdit("ZipNumberEdit", editX, y, 100, 8);
  ZipNumberEdit->SetKeyFilter(TEditKeyFilter::PostCode);
  ZipToAddressBtn = MakeButton(content, "ZipToAddressBtn", QStringLiteral("〒検索"), QRect(editX + 104, y, 60, 24));
  ZipToAddressBtn->setToolTip(QStringLiteral("郵便番号から住所を検索します(ショートカット:SHIFT+ENTER)"));
  y += rowH;
  label(QStringLiteral("住所"), labelX, y);
  AddressEdit = baseEdit("AddressEdit", editX, y, 200, 255);
  y += rowH;
  label(QStringLiteral("住所２"), labelX, y);
  Address2Edit = baseEdit("Address2Edit", editX, y, 200, 255);
  MapBtn = MakeButton(content, "MapBtn", QStringLiteral("地図"), QRect(editX + 204, y, 48, 24));
  MapBtn->setToolTip(QStringLiteral("住所から地図表示"));
  y += rowH;
  label(QStringLiteral("電話番号"), labelX, y);
  TELEdit = baseEdit("TELEdit", editX, y, 160, 32);
  TELEdit->SetKeyFilter(TEditKeyFilter::Telephone);
  y += rowH;
  label(QStringLiteral("FAX番号"), labelX, y);
  FAXEdit = baseEdit("FAXEdit", editX, y, 160, 32);
  FAXEdit->SetKeyFilter(TEditKeyFilter::Telephone);
  y += rowH;
  label(QStringLiteral("メール"), labelX, y);
  MailEdit = baseEdit("MailEdit", editX, y, 200, 255);
  MailEdit->SetKeyFilter(TEditKeyFilter::Mail);
  MailBtn = MakeButton(content, "MailBtn", QStringLiteral("✉"), QRect(editX + 204, y, 48, 24));
  MailBtn->setToolTip(QStringLiteral("メールの作成"));
  y += rowH;
  label(QStringLiteral("備考"), labelX, y);
  NoteEdit = baseEdit("NoteEdit", editX, y, 200, 255);
  y += rowH;
  label(QStringLiteral("追加１"), labelX, y);
  ExStr1Edit = baseEdit("ExStr1Edit", editX, y, 200, 50);
  y += rowH;
  label(QStringLiteral("追加２"), labelX, y);
  ExStr2Edit = baseEdit("ExStr2Edit", editX, y, 200, 50);
  y += rowH;
  label(QStringLiteral("出庫先詳細"), labelX, y);
  ProductsMemo = new TBaseMemo(content);
  ProductsMemo->setObjectName(QStringLiteral("ProductsMemo"));
  ProductsMemo->setGeometry(editX, y, 250, 72);
  ProductsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ProductsMemo->SetEnterColor(kMemoEnterColor);
  // The memo is the last input, so MoveFocus forward from it finds nothing and returns false. The
  // Tab handling in eventFilter relies on that to go on to the window's next control.
  inputs_.push_back(ProductsMemo);

  auto* gridCaption = new QLabel(QStringLiteral("現在の入庫・出庫情報"), content);
  gridCaption->setGeometry(kGridLeft, 12, 300, 20);
  ShipmentGrid = new XyxGrid(content);
  ShipmentGrid->setObjectName(QStringLiteral("ShipmentGrid"));
  // Row 0 the header, row 1 the item's totals; the movements below them.
  ShipmentGrid->SetRowCount(3);
  ShipmentGrid->SetFixedRows(2);
  NoShipmentLabel = new QLabel(QStringLiteral("出庫は行われていません"), content);
  NoShipmentLabel->setObjectName(QStringLiteral("NoShipmentLabel"));
  // The label takes the same spot as the grid and lies beneath it. LoadItemHistory shows exactly
  // one of the two.
  NoShipmentLabel->setGeometry(kGridLeft, kGridTop, 300, 24);
  NoShipmentLabel->lower();
  PlaceGrid();

  // The command buttons of the modes share one row: only those of the
  // current mode show, side by side from the left, and never reach 閉じる.
  auto* buttonBar = new QWidget(this);
  buttonBar->setObjectName(QStringLiteral("CommandBar"));
  buttonBar->setFixedHeight(kButtonBarHeight);
  auto* commandRow = new QHBoxLayout(buttonBar);
  // (46 - 30) / 2 = 8 pixels above and below centre the buttons, which are 30 high.
  commandRow->setContentsMargins(12, (kButtonBarHeight - 30) / 2, 12, (kButtonBarHeight - 30) / 2);
  commandRow->setSpacing(6);
  // Each button is its width where the strip has room and narrows down to
  // its caption where it has not, so that the strip never makes the window
  // wider than a small screen, whichever buttons show. The buttons stretch
  // by their widths, far beyond the gap before 閉じる, so that they narrow
  // alike and the gap takes only what is left when they are whole.
  auto next = [&](const char* name, const char* caption, int w = 100) {
    TBitBtn2* b = MakeButton(buttonBar, name, QString::fromUtf8(caption), QRect(0, 0, w, 30));
    b->setFixedHeight(30);
    // The minimum never exceeds the width w, which also becomes the maximum below. With w = 100, a
    // caption that needs 60 gives a minimum of 68, and one that needs 120 gives 100.
    b->setMinimumWidth(std::min(w, b->minimumSizeHint().width() + 8));
    b->setMaximumWidth(w);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The stretch factor equals the width, so MakeBillBtn with 140 and a button with 100 share the
    // room 7 to 5.
    commandRow->addWidget(b, w);
    return b;
  };
  ShipmentManagementBtn = next("ShipmentManagementBtn", "出庫");
  ShipmentChangeBtn = next("ShipmentChangeBtn", "出庫変更");
  ShipmentCancelBtn = next("ShipmentCancelBtn", "出庫取消");
  WarehousingReturnBtn = next("WarehousingReturnBtn", "入庫返品");
  ReturnCancelBtn = next("ReturnCancelBtn", "返品取消");
  cancelDivideBtn = next("cancelDivideBtn", "分解取消");
  PartsCancelBtn = next("PartsCancelBtn", "部品取消");
  MakeBillBtn = next("MakeBillBtn", "請求書・納品書作成", 140);
  commandRow->addStretch(1);
  commandRow->addSpacing(6);
  CancelBtn = next("CancelBtn", "閉じる");

  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  // Only the scroll area stretches; the strip has a fixed height, so extra window height goes to
  // the fields and the history.
  frame->addWidget(contentArea_, 1);
  frame->addWidget(buttonBar);
  resize(kWindowWidth, kContentHeight + kButtonBarHeight);
  for (TBitBtn2* b : {ShipmentChangeBtn, ShipmentCancelBtn, WarehousingReturnBtn, ReturnCancelBtn,
                      cancelDivideBtn, MakeBillBtn, CancelBtn, ZipToAddressBtn, MapBtn, MailBtn})
    StyleButton(b);
  StyleGrid(ShipmentGrid);

  ShipmentManagementBtn->SetOnClick([this](QObject*) { ShipmentManagementBtnClick(); });
  ShipmentChangeBtn->SetOnClick([this](QObject*) { ShipmentChangeBtnClick(); });
  ShipmentCancelBtn->SetOnClick([this](QObject*) { ShipmentCancelBtnClick(); });
  WarehousingReturnBtn->SetOnClick([this](QObject*) { WarehousingReturnBtnClick(); });
  ReturnCancelBtn->SetOnClick([this](QObject*) { ReturnCancelBtnClick(); });
  cancelDivideBtn->SetOnClick([this](QObject*) { cancelDivideBtnClick(); });
  PartsCancelBtn->SetOnClick([this](QObject*) { PartsCancelBtnClick(); });
  MakeBillBtn->SetOnClick([this](QObject*) { BillMenuClick(); });
  CancelBtn->SetOnClick([this](QObject*) { CancelBtnClick(); });
  // Esc does what the button says: キャンセル leaves a change or a return
  // and keeps the window, 閉じる closes it.
  CancelBtn->SetCancel(true);
  ZipToAddressBtn->SetOnClick([this](QObject*) { ZipToAddressBtnClick(); });
  MapBtn->SetOnClick([this](QObject*) { MapBtnClick(); });
  MailBtn->SetOnClick([this](QObject*) { MailBtnClick(); });

  // textChanged also fires when the program sets a text, so filling the fields runs the same money
  // rules as typing. Code that writes several of these fields must write a source before the
  // figures derived from it.
  connect(SalesNumberEdit, &QLineEdit::textChanged, this, [this] { SalesNumberEditChange(); });
  connect(SellingPriceEdit, &QLineEdit::textChanged, this, [this] { SellingPriceEditChange(); });
  // These four amounts feed the gross profit. The quantity reaches it indirectly, through the
  // amount and the payment that SalesNumberEditChange rewrites.
  for (TBaseEdit* e : {ShipmentMoneyEdit, PaymentMoneyEdit, ProcessCostEdit, FeeEdit})
    connect(e, &QLineEdit::textChanged, this, [this] { MoneyRelatedShipmentEditChange(); });
  connect(GrossProfitEdit, &QLineEdit::textChanged, this, [this] { GrossProfitEditChange(); });

  EditPopupMenu = new QMenu(this);
  EditPopupMenu->setObjectName(QStringLiteral("EditPopupMenu"));
  auto addItem = [this](const QString& text, const char* name) {
    QAction* a = EditPopupMenu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  QAction* undo = addItem(QStringLiteral("元に戻す(&U)"), "UndoMenu");
  EditPopupMenu->addSeparator();
  QAction* cut = addItem(QStringLiteral("切り取り(&T)"), "CutMenu");
  QAction* copy = addItem(QStringLiteral("コピー(&C)"), "CopyMenu");
  QAction* paste = addItem(QStringLiteral("貼り付け(&P)"), "PasteMenu");
  EditPopupMenu->addSeparator();
  QAction* all = addItem(QStringLiteral("すべて選択(&A)"), "SelectAllMenu");
  EditPopupMenu->addSeparator();
  InputTargetMenu = addItem(QStringLiteral("入力対象(&I)"), "InputTargetMenu");
  InputTargetMenu->setCheckable(true);
  // Wraps one action for both kinds of field. menuTarget_ is read when the action fires and not
  // when it is built, so one menu serves all inputs; if the target is gone, neither cast succeeds
  // and nothing happens.
  auto onTarget = [this](auto fnLine, auto fnMemo) {
    return [this, fnLine, fnMemo] {
      if (auto* l = qobject_cast<QLineEdit*>(menuTarget_.data())) fnLine(l);
      if (auto* m = qobject_cast<QPlainTextEdit*>(menuTarget_.data())) fnMemo(m);
    };
  };
  connect(undo, &QAction::triggered, this,
          onTarget([](QLineEdit* l) { l->undo(); }, [](QPlainTextEdit* m) { m->undo(); }));
  connect(cut, &QAction::triggered, this,
          onTarget([](QLineEdit* l) { l->cut(); }, [](QPlainTextEdit* m) { m->cut(); }));
  connect(copy, &QAction::triggered, this,
          onTarget([](QLineEdit* l) { l->copy(); }, [](QPlainTextEdit* m) { m->copy(); }));
  connect(paste, &QAction::triggered, this,
          onTarget([](QLineEdit* l) { l->paste(); }, [](QPlainTextEdit* m) { m->paste(); }));
  connect(all, &QAction::triggered, this,
          onTarget([](QLineEdit* l) { l->selectAll(); }, [](QPlainTextEdit* m) { m->selectAll(); }));
  connect(InputTargetMenu, &QAction::triggered, this, [this] { InputTargetMenuClick(); });

  // Every input shares the window's event filter, which handles Enter, Up and the shortcuts, and
  // the one edit menu, which is opened for the field that asked.
  for (QWidget* w : inputs_) {
    w->installEventFilter(this);
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& p) { ShowEditMenu(w, w->mapToGlobal(p)); });
  }
  // The window filters its own events as well, so that Ctrl+Z and Ctrl+A are handled when the key
  // event arrives at the window itself.
  installEventFilter(this);
}

// Null when no form of that name is found or when the form found is of another type.
TDeliveryForm* DeliveryForm() { return qobject_cast<TDeliveryForm*>(FindFormByName(QStringLiteral("DeliveryForm"))); }

void kv::RegisterDeliveryForm() {
  // Hands over a factory; no window is built by this call.
  kv::RegisterLongLivedWindow(QStringLiteral("TDeliveryForm"),
                              [] { return std::make_unique<TDeliveryForm>(); });
}

// ------------------------------------------------------------------ look-ups

bool TDeliveryForm::LookUpItem(const QString& goodsTurn, StockRecord& item) const {
  // The list in memory is asked first, and the store only for an item that is not in it. The
  // figures may therefore be older than the stored ones, which is why FreshStock is called before
  // a write.
  if (goodsTurn.isEmpty()) return false;
  if (FindStockInList(GlobalStockList, goodsTurn, item)) return true;
  return kv::RereadStockItem(goodsTurn, item) == kv::StockReread::Found;
}

// Brings `stock` up to date for the check against going below zero. It comes in holding the
// caller's value and is replaced when the item is read. Only an item that is gone stops the
// command, after showing `goneText`.
bool TDeliveryForm::FreshStock(double& stock, const QString& goneText) {
  StockRecord item;
  switch (kv::RereadStockItem(goodsTurn_, item)) {
    case kv::StockReread::Found:
      stock = item.在庫数;
      return true;
    case kv::StockReread::Gone:
      ShowErrorMessage(this, "%s", goneText);
      return false;
    case kv::StockReread::Failed:
      break;
  }
  // The read was refused (another copy writing): the held value stands.
  if (FindStockInList(GlobalStockList, goodsTurn_, item)) stock = item.在庫数;
  return true;
}

bool TDeliveryForm::LoadItemHistory(const QString& goodsTurn) {
  // Makes the item current and rebuilds the grid from its movements. On an unknown item it reports
  // and returns before anything changes, so goodsTurn_, the fields and the grid keep what they
  // had.
  StockRecord item;
  if (!LookUpItem(goodsTurn, item)) {
    ShowErrorMessage(this, "品番[%s]は存在しません", goodsTurn);
    return false;
  }
  // Must come before the fields are cleared: emptying the quantity runs SalesNumberEditChange,
  // which looks up goodsTurn_ and has to find the new item.
  goodsTurn_ = goodsTurn;
  for (QLineEdit* e : std::initializer_list<QLineEdit*>{SalesNumberEdit, SellingPriceEdit, FeeEdit,
                                                        PaymentMoneyEdit, SalesDayEdit, GrossProfitEdit})
    e->clear();
  // The item's rows as the scan's last read left them when nothing changed
  // since (the re-read before, the totals after a write), else read now.
  // When they cannot be read no rows are shown, not even those of the item
  // shown before.
  const std::shared_ptr<const kv::ItemMovementRecords> rows = kv::ItemMovementsOf(goodsTurn);
  StockRecord listed;
  // Build is not called when the rows could not be read. It gets the item's record from the stock
  // list, or null when the item is not listed.
  if (!rows || !history_.Build(dispList_, goodsTurn,
                               FindStockInList(GlobalStockList, goodsTurn, listed) ? &listed : nullptr, rows))
    dispList_.Rows.clear();
  const bool hasRows = FillMovementGrid(dispList_);
  // The visibility set here doubles as a result: ShowForReturn takes a hidden grid to mean that
  // the item has no history.
  ShipmentGrid->setVisible(hasRows);
  NoShipmentLabel->setVisible(!hasRows);
  return true;
}

// ------------------------------------------------------------------ new shipment

void TDeliveryForm::PrepareNewShipment(const StockRecord& item) {
  // Selected and active cells get the normal background, because a new shipment acts on no row of
  // the history.
  ShipmentGrid->SetActiveCellColor(ShipmentGrid->DefaultCellBackColor());
  ShipmentGrid->SetSelectCellColor(ShipmentGrid->DefaultCellBackColor());
  // Locks the fields the user has excluded from entry. They are still filled below and stored with
  // the record.
  ApplyInputTargets(this, objectName(), [](QWidget* w) { LockInputControl(w); });
  LockInputControl(ShipmentMoneyEdit);
  MapBtn->hide();
  MailBtn->hide();
  ShipmentManagementBtn->show();
  // The quantity comes first, since its change handler fills the amount and the price. The
  // explicit values after it stand whatever mode_ still holds from the last use: one piece at cost
  // 800 and a planned price of 1000 show 800 and 1000.
  SalesNumberEdit->setText(QStringLiteral("1"));
  ShipmentMoneyEdit->setText(RowNumberText(item.原価));
  SalesDayEdit->setText(Today());
  SellingPriceEdit->setText(RowNumberText(item.予定価格));
  mode_ = ModeNew;
  SetItemCaption(QStringLiteral("出庫処理"), item);
}

void TDeliveryForm::SetItemCaption(const QString& caption, const StockRecord& item) {
  setWindowTitle(caption + QStringLiteral("　") + kv::NamedItem(item.品番, item.商品名));
}

// Runs one shipment from the look-up to the closed window. It returns true only if the dialog
// ended with mrOk, which the handlers set after a successful registration. With `continuous` the
// window registers by itself, driven by DeliveryTimer.
bool TDeliveryForm::StartShipment(const QString& goodsTurn, bool continuous) {
  goodsTurn_ = goodsTurn;
  StockRecord item;
  if (!LookUpItem(goodsTurn, item)) {
    ShowErrorMessage(this, "出庫処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn);
    return false;
  }
  LoadSortColumn();
  dispList_.SetupColumns(false);
  if (!LoadItemHistory(goodsTurn)) return false;
  // Only a stock of exactly 0 asks here. An unset stock passes, and a quantity above the stock is
  // caught later in PrepareNewRecord. An answer of 0 means yes, so any other value stops.
  if (!kv::IsUnsetDouble(item.在庫数) && item.在庫数 == 0 &&
      AskYesNoWarning(nullptr, "指定された%s[%s]の在庫はありません。\n出庫処理を続行しますか。",
                      StockName("品番"), goodsTurn) != 0)
    return false;
  PrepareNewShipment(item);
  RestoreFormPosition(this, false);
  // Must be set before exec(): FormShow reads it while the window appears and decides whether to
  // start the timer.
  continuous_ = continuous;
  return exec() == kv::mrOk;
}

// The bill button stays visible but disabled, since there is no stored movement yet that a
// document could be made for.
void TDeliveryForm::ApplyNewShipmentButtons() {
  ShipmentManagementBtn->show();
  ShipmentChangeBtn->hide();
  ShipmentChangeBtn->SetEnabled(false);
  for (TBitBtn2* b : {WarehousingReturnBtn, ShipmentCancelBtn, cancelDivideBtn, ReturnCancelBtn, PartsCancelBtn})
    b->hide();
  MakeBillBtn->show();
  MakeBillBtn->SetEnabled(false);
}

void TDeliveryForm::showEvent(QShowEvent* e) {
  kv::ModalDialog::showEvent(e);
  FormShow();
}

void TDeliveryForm::FormShow() {
  // A timer left running from an earlier use must not register a shipment in this one.
  DeliveryTimer->stop();
  // The name lists are read again at each show, so entries added to the masters meanwhile appear.
  // If a list cannot be read, its field merely has no suggestions.
  ChargePersonEdit->Items().Clear();
  ShipmentNameEdit->Items().Clear();
  ChargePersonList persons;
  if (LoadChargePersons(persons))
    for (const ChargePersonEntry& p : persons) ChargePersonEdit->Items().Add(p.Name);
  NameMasterList names;
  if (LoadShipmentNames(names))
    for (const NameMasterEntry& n : names) ShipmentNameEdit->Items().Add(n.Name);
  StyleGrid(ShipmentGrid);
  // Buttons and focus depend on the mode the caller set before the show: viewing starts on 閉じる, a
  // new shipment on 出庫先.
  if (mode_ == ModeReference) {
    focusTarget_ = CancelBtn;
  } else if (mode_ == ModeNew) {
    ApplyNewShipmentButtons();
    focusTarget_ = ShipmentNameEdit;
    if (continuous_) DeliveryTimer->start();
  }
  ShowAfterTimer->start();
}

void TDeliveryForm::ShowAfterTimerTimer() {
  // While a movement is open the focus is left alone, and the timer tries again after another 200
  // ms.
  if (kv::StockMovementScope::AnyOpen()) {
    ShowAfterTimer->start();
    return;
  }
  // The button handlers also call this directly, so a timer still pending has to be stopped, or it
  // would run a second time.
  ShowAfterTimer->stop();
  // The target is used once: it is cleared before the focus moves, so a later call without a new
  // target does nothing.
  QWidget* target = focusTarget_;
  focusTarget_ = nullptr;
  if (!target) return;
  auto* line = qobject_cast<QLineEdit*>(target);
  // A target that is disabled, hidden or read-only cannot take the entry; MoveFocus then looks for
  // the next input after it. With 出庫先 excluded from entry the focus lands on 担当者.
  const bool editable = target->isEnabled() && target->isVisible() && (!line || !line->isReadOnly());
  if (editable) {
    if (!kv::ControlDef().EnterControl(target)) target->setFocus();
  } else {
    MoveFocus(target, true);
  }
}

void TDeliveryForm::DeliveryTimerTimer() {
  // A shipment waits until a movement that is open has ended.
  if (kv::StockMovementScope::AnyOpen()) {
    DeliveryTimer->start();
    return;
  }
  DeliveryTimer->stop();
  // continuous_ is still true during the registration, which spares the question in
  // PrepareNewRecord. It is dropped afterwards whatever the result, so after a failure the user
  // goes on by hand and is asked as usual.
  const bool ok = RegisterShipment();
  continuous_ = false;
  if (ok) SetModalResult(kv::mrOk);
}

void TDeliveryForm::ShipmentManagementBtnClick() {
  // The window closes only after a successful write; otherwise it stays open with the input as
  // typed.
  if (RegisterShipment()) SetModalResult(kv::mrOk);
}

// ------------------------------------------------------------------ money rules

void TDeliveryForm::SetEditNumber(TBaseEdit* edit, double value) { edit->setText(RowNumberText(value)); }

// Puts the planned price and the cost amount in place for the new quantity, then has the fee and
// the payment follow.
void TDeliveryForm::SalesNumberEditChange() {
  // Nothing is computed before an item is set, nor while FormClose resets the fields.
  if (goodsTurn_.isEmpty() || closing_) return;
  StockRecord item;
  if (!LookUpItem(goodsTurn_, item)) {
    ShowErrorMessage(this, "品番[%s]は存在しません", goodsTurn_);
    return;
  }
  const double q = SalesNumberEdit->GetRealValue();
  // For an item with a planned price, each change of the quantity puts that price back, also over
  // one typed before. Without a planned price the selling price stays as entered.
  if (!kv::IsUnsetDouble(item.予定価格)) {
    if (kv::IsUnsetDouble(q))
      SellingPriceEdit->clear();
    else
      SetEditNumber(SellingPriceEdit, item.予定価格);
  }
  double cost = item.原価;
  // A return is valued at the cost of the chosen receiving and not at the item's present cost.
  // Without a chosen row the cost is unset and the amount is cleared.
  if (mode_ == ModeReturn) {
    MovementRow row;
    cost = ChosenRow(row) ? row.原価 : kv::kUnsetDouble;
  }
  if (kv::IsUnsetDouble(q) || kv::IsUnsetDouble(cost))
    ShipmentMoneyEdit->clear();
  else
    // The one exact product, as the stored row's 出庫金額 is worked out.
    SetEditNumber(ShipmentMoneyEdit, kv::MoneyProduct(q, cost));
  // Called directly because setText with an unchanged text emits no textChanged. When the quantity
  // goes from 2 to 3 at a constant price, the payment would otherwise stay at two pieces.
  SellingPriceEditChange();
}

// Derives the fee per piece from the price, and the payment from quantity, price and fee. At a
// rate of 5, a price of 1000 and a quantity of 3 the fee is 50; the payment is 3150 with
// ISPAYMENTMONEYCALC set and 3000 without.
void TDeliveryForm::SellingPriceEditChange() {
  const double rate = FeeRate();
  double p = kv::TextValueOf(SellingPriceEdit->text());
  if (kv::IsUnsetDouble(p)) {
    PaymentMoneyEdit->clear();
    return;
  }
  const int type = kv::RoundingTypeOfChoice(ProjectSettings.RATETYP02);
  // A setting outside the supported range is brought to its nearest limit before it reaches the
  // formatting.
  const int decimals = std::clamp(static_cast<int>(ProjectSettings.RATEACCURACY02), 0, kv::kMaxDecimals);
  FeeEdit->setText(MoneyText(rate * p / 100.0, decimals, type));
  // The fee is read back from the field, so the payment is built on the rounded figure the user
  // sees and not on the exact product.
  const double f = kv::TextValueOf(FeeEdit->text());
  p = kv::TextValueOf(SellingPriceEdit->text());
  const double q = kv::TextValueOf(SalesNumberEdit->text());
  // With no quantity there is no total to work out, so the payment keeps what it shows.
  if (kv::IsUnsetDouble(q)) return;
  const double pay = ProjectSettings.ISPAYMENTMONEYCALC ? q * (Or0(p) + Or0(f)) : q * Or0(p);
  PaymentMoneyEdit->setText(MoneyText(pay, decimals, type));
}

// Works out the gross profit as payment minus cost amount, expenses and fees. With a payment of
// 3150, an amount of 2400, a fee of 50 and a quantity of 3 it shows 3150 - 2400 - 150 = 600.
void TDeliveryForm::MoneyRelatedShipmentEditChange() {
  const double m = ShipmentMoneyEdit->GetRealValue();
  const double p = PaymentMoneyEdit->GetRealValue();
  const double c = ProcessCostEdit->GetRealValue();
  const double f = FeeEdit->GetRealValue();
  const double q = SalesNumberEdit->GetRealValue();
  const bool paymentGiven = ProjectSettings.PAYMENTMONEY || !PaymentMoneyEdit->text().isEmpty();
  // The cost amount is required. The payment may be missing only if paymentGiven holds and there
  // are expenses or a fee; it then counts 0. In the remaining cases the field is emptied, so that
  // it shows no misleading figure.
  const bool computable =
      !kv::IsUnsetDouble(m) &&
      (!kv::IsUnsetDouble(p) || (paymentGiven && (!kv::IsUnsetDouble(c) || !kv::IsUnsetDouble(f))));
  if (!computable) {
    GrossProfitEdit->clear();
    return;
  }
  double g = Or0(p) - m;
  if (!kv::IsUnsetDouble(c)) g -= c;
  // The fee is per piece and is multiplied by the quantity; when the quantity is unset, no fee is
  // taken off.
  if (!kv::IsUnsetDouble(f) && !kv::IsUnsetDouble(q)) g -= f * q;
  GrossProfitEdit->setText(MoneyText(g, 2, 1));
}

void TDeliveryForm::GrossProfitEditChange() {
  // Only the colour changes here. An empty text or one without a number counts 0 and is black; a
  // loss is red.
  const double g = Or0(kv::TextValueOf(GrossProfitEdit->text()));
  kv::VclFont font = GrossProfitEdit->GetFont();
  font.color = g < 0 ? clRed : clBlack;
  GrossProfitEdit->SetFont(font);
}

// ------------------------------------------------------------------ registration

QString TDeliveryForm::NormalisedDay() const {
  // Callers run CheckDateField first, so the date is known to be valid at this point; a bad one
  // would not be reported here.
  SalesDayEdit->CheckDate();
  return kv::FormatDayPattern(QStringLiteral("yyyy/mm/dd"), SalesDayEdit->GetYear(), SalesDayEdit->GetMonth(),
                              SalesDayEdit->GetDay());
}

// Checks for a missing date and then an invalid one, each with its own message. `changeWording`
// selects the text of the first and also sends the focus to the date field.
bool TDeliveryForm::CheckDateField(bool changeWording) {
  const QString day = kv::TrimBlanks(SalesDayEdit->text());
  if (day.isEmpty()) {
    if (changeWording)
      ShowErrorMessage(this, "%sが入力されてません。", MoveName("販売日"));
    else
      ShowErrorMessage(this, "%sが入力されていません", MoveName("販売日"));
    if (changeWording) kv::ControlDef().EnterControl(SalesDayEdit);
    return false;
  }
  if (!SalesDayEdit->CheckDate()) {
    ShowErrorMessage(this, "%s[%s]が不正です。", MoveName("販売日"), day);
    if (changeWording) kv::ControlDef().EnterControl(SalesDayEdit);
    return false;
  }
  return true;
}

// Lengths are counted in QString units, not in bytes. The first text that is too long is reported
// and ends the check.
bool TDeliveryForm::CheckTextLengths(bool destinationLimits, bool noteLimit, bool returnWording) {
  if (destinationLimits) {
    const std::pair<XyxSrchItemEdit*, const char*> texts[] = {{ShipmentNameEdit, "出庫先"},
                                                              {ChargePersonEdit, "担当者"}};
    for (const auto& [edit, key] : texts) {
      if (edit->text().size() > kColumnTextLimit) {
        ShowErrorMessage(this, "%sの文字列が長すぎます。(255文字以内)", MoveName(key));
        return false;
      }
    }
  }
  // 4096 is the last length accepted. `returnWording` alters the message and not the limit.
  if (ProductsMemo->toPlainText().size() >= 4097) {
    if (returnWording)
      ShowErrorMessage(this, "%sの文字列が長すぎます。(全角2048文字以内)", MoveName("出庫先詳細"));
    else
      ShowErrorMessage(this, "%sの文字列が長すぎます。(4096文字以内)", MoveName("出庫先詳細"));
    return false;
  }
  // Checked only when the caller asks for it: a new shipment does, a return and a change do not.
  if (noteLimit && NoteEdit->text().size() >= 257) {
    ShowErrorMessage(this, "%sの文字列が長すぎます。(256文字以内)", MoveName("備考"));
    return false;
  }
  return true;
}

namespace {

// The quantity and the amounts as a movement will store them, `typed` as the
// user wrote them (else as the edits read them), checked against what the
// currency columns hold before anything is asked.
bool AmountsFit(TDeliveryForm* form, bool typed) {
  // `typed` must match how the caller later fills its record, or another figure is checked than
  // the one stored. Returns and changes store TextValueOf, new shipments GetRealValue; the gross
  // profit is read from its text in both cases.
  const auto stored = [typed](TBaseEdit* e) { return typed ? kv::TextValueOf(e->text()) : e->GetRealValue(); };
  return kv::CheckMoneyInputs(form, {{form->SalesNumberEdit, MoveName("出庫数"), stored(form->SalesNumberEdit)},
                                     {form->ProcessCostEdit, MoveName("出庫経費"), stored(form->ProcessCostEdit)},
                                     {form->SellingPriceEdit, MoveName("販売価格"), stored(form->SellingPriceEdit)},
                                     {form->FeeEdit, MoveName("手数料"), stored(form->FeeEdit)},
                                     {form->PaymentMoneyEdit, MoveName("振込金額"), stored(form->PaymentMoneyEdit)},
                                     {form->GrossProfitEdit, MoveName("粗利"), kv::TextValueOf(form->GrossProfitEdit->text())}});
}

}  // namespace

// Fills the date and the texts only, untrimmed. The quantity, the amounts, the time and the kind
// are left to the caller, because they differ between a new record and a change.
void TDeliveryForm::FillRecordTexts(SalesDataRecord& record) const {
  record.販売日 = NormalisedDay();
  record.出庫先 = ShipmentNameEdit->text();
  record.出庫情報 = ProductsMemo->toPlainText();
  record.郵便番号 = ZipNumberEdit->text();
  record.住所 = AddressEdit->text();
  record.住所２ = Address2Edit->text();
  record.電話番号 = TELEdit->text();
  record.FAX番号 = FAXEdit->text();
  record.メール = MailEdit->text();
  record.備考 = NoteEdit->text();
  record.追加１ = ExStr1Edit->text();
  record.追加２ = ExStr2Edit->text();
  record.担当者 = ChargePersonEdit->text();
}

// The common way to a new outgoing row, for a shipment or a return: checks, question, fresh stock,
// warning, and only then the record. False means that there is nothing to write and that `record`
// was not touched.
bool TDeliveryForm::PrepareNewRecord(Entry entry, SalesDataRecord& record) {
  const bool isReturn = entry == Entry::Return;
  StockRecord item;
  if (!LookUpItem(goodsTurn_, item)) {
    if (isReturn)
      ShowErrorMessage(this, "返品処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_);
    else
      ShowErrorMessage(this, "品番[%s]は存在しません", goodsTurn_);
    return false;
  }
  if (SalesNumberEdit->text().isEmpty()) {
    ShowErrorMessage(this, "%sが入力されていません", MoveName("出庫数"));
    return false;
  }
  if (!CheckDateField(false)) return false;
  if (!CheckTextLengths(true, !isReturn, isReturn)) return false;
  if (!AmountsFit(this, isReturn)) return false;
  const double q = kv::TextValueOf(SalesNumberEdit->text());
  // A return is confirmed each time. A shipment is confirmed unless it runs in a continuous or
  // batch operation; the stock warning below is given even there.
  if (isReturn) {
    if (AskYesNo(this, "%s[%s] %s[%s]を返品してもよろしいですか", StockName("品番"), goodsTurn_,
                 StockName("商品名"), item.商品名) != 0)
      return false;
  } else if (!continuous_) {
    if (AskYesNo(this, "%s[%s] %s[%s]を出庫してもよろしいですか", StockName("品番"), goodsTurn_,
                 StockName("商品名"), item.商品名) != 0)
      return false;
  }
  // The stock is read after the question, since another copy may have changed it while the
  // question stood open. If the read fails, the value from the look-up serves.
  double stock = item.在庫数;
  if (!FreshStock(stock, isReturn ? MissingText("返品処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_)
                                  : RereadGoneText(goodsTurn_)))
    return false;
  // With a stock of 2, a quantity of 3 asks and a quantity of 2 does not. An unset stock counts 0.
  if (Or0(q) > Or0(stock) &&
      AskYesNoWarning(this, "%sが%sの場合、%sが0未満になります。\n処理を続行しますか。", MoveName("出庫数"),
                      QString::fromStdString(std::string(FormatNumber(Or0(q), 15, 1, true))),
                      StockName("在庫数")) != 0)
    return false;

  SalesDataRecordInitGoodsTurn(record, goodsTurn_);
  if (isReturn) {
    // A return is stored as an outgoing row like a shipment; its kind is what later makes
    // ShowMovementRow offer 返品取消 for it.
    record.出庫数 = kv::TextValueOf(SalesNumberEdit->text());
    record.出庫経費 = kv::TextValueOf(ProcessCostEdit->text());
    record.販売価格 = kv::TextValueOf(SellingPriceEdit->text());
    record.手数料 = kv::TextValueOf(FeeEdit->text());
    record.振込金額 = kv::TextValueOf(PaymentMoneyEdit->text());
    record.種別 = kv::Stored(kv::MovementKind::Return);
  } else {
    record.出庫数 = SalesNumberEdit->GetRealValue();
    record.出庫経費 = ProcessCostEdit->GetRealValue();
    record.販売価格 = SellingPriceEdit->GetRealValue();
    record.手数料 = FeeEdit->GetRealValue();
    record.振込金額 = PaymentMoneyEdit->GetRealValue();
    record.種別 = kv::Stored(kv::MovementKind::Shipment);
  }
  // A new row is stamped with the present time, while a change keeps the time of the stored row.
  record.時刻 = QTime::currentTime().toString(QStringLiteral("HHmmss"));
  record.粗利 = kv::TextValueOf(GrossProfitEdit->text());
  FillRecordTexts(record);
  return true;
}

// Turns a failed write into one message. `goneText` is for an item that no longer exists; a busy
// store has a fixed text of its own. Commands that pass a hold to the write deal with Held before
// they come here.
void TDeliveryForm::TellFailure(kv::ShipmentWrite result, const QString& goneText, const QString& failText) {
  switch (result) {
    case kv::ShipmentWrite::Done:
      return;
    case kv::ShipmentWrite::Busy:
      ShowErrorMessage(this, "%s", kv::StockBusyMessage());
      return;
    case kv::ShipmentWrite::Gone:
      ShowErrorMessage(this, "%s", goneText);
      return;
    case kv::ShipmentWrite::Failed:
    case kv::ShipmentWrite::Held:
      ShowErrorMessage(this, "%s", failText);
      return;
  }
}

// A null `changed` means that the shipment is to be deleted, otherwise it carries the new values.
// True means refused and already reported, so callers simply return.
bool TDeliveryForm::RefusedForTakeBacks(const kv::ShipmentHold& hold, const SalesDataRecord* changed) {
  if (hold.reason == kv::ShipmentHold::Reason::None) return false;
  ShowErrorMessage(this, "%s", kv::ShipmentHoldMessage(hold, !changed, changed));
  return true;
}


// Writes the fields as one new shipment. The history and the main window's list are refreshed only
// after a successful write.
bool TDeliveryForm::RegisterShipment() {
  SalesDataRecord record;
  if (!PrepareNewRecord(Entry::Shipment, record)) return false;
  StockRecord item;
  const kv::ShipmentWrite result = kv::AddSalesRow(record, item);
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, RereadGoneText(goodsTurn_), QStringLiteral("出庫処理に伴う出庫情報の追加に失敗しました。"));
    return false;
  }
  LoadItemHistory(goodsTurn_);
  MainRefreshStockList(false, false);
  return true;
}

// ------------------------------------------------------------------ several items

bool TDeliveryForm::AskBatchShipment(const QStringList& goodsTurns, kv::ShipmentBatchPlan& plan) {
  // Collects a record for each item before anything is written, so a failed look-up or a refusal
  // of the zero-stock question abandons the whole batch with no row stored. Each way out restores
  // continuous_.
  plan.rows.clear();
  const bool wasContinuous = continuous_;
  for (const QString& goodsTurn : goodsTurns) {
    StockRecord item;
    if (!LookUpItem(goodsTurn, item)) {
      ShowErrorMessage(this, "自動出庫処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn);
      continuous_ = wasContinuous;
      return false;
    }
    if (!LoadItemHistory(goodsTurn)) {
      continuous_ = wasContinuous;
      return false;
    }
    if (!kv::IsUnsetDouble(item.在庫数) && item.在庫数 == 0 &&
        AskYesNoWarning(nullptr, "指定された%s[%s]の在庫はありません。\n出庫処理を続行しますか。",
                        StockName("品番"), goodsTurn) != 0) {
      continuous_ = wasContinuous;
      return false;
    }
    // The fields serve as a template: one piece, today's date and the planned price are set, and
    // PrepareNewRecord then reads the record from them.
    PrepareNewShipment(item);
    for (TBitBtn2* b : {ShipmentCancelBtn, ShipmentChangeBtn, MakeBillBtn, WarehousingReturnBtn, ReturnCancelBtn,
                        cancelDivideBtn, PartsCancelBtn})
      b->hide();
    // Spares the yes/no question for each item of the batch.
    continuous_ = true;
    SalesDataRecord record;
    // An item refused in here is left out and the rest go on: of three items with the second
    // declined, the plan holds two rows.
    if (PrepareNewRecord(Entry::Shipment, record)) plan.rows.push_back(record);
  }
  continuous_ = wasContinuous;
  return true;
}

// Writes the collected plan with a single call. `failure` receives the text to show and is empty
// on success.
bool TDeliveryForm::WriteBatchShipment(kv::ShipmentBatchPlan& plan, QString& failure) {
  QString failedItem;
  const kv::ShipmentWrite result = kv::WriteShipmentBatch(plan, failedItem);
  failure = BatchFailureText(result, failedItem);
  return result == kv::ShipmentWrite::Done;
}

// `failedItem` is used only when an item is gone, since that text has to name the one concerned.
QString TDeliveryForm::BatchFailureText(kv::ShipmentWrite result, const QString& failedItem) {
  switch (result) {
    case kv::ShipmentWrite::Done:
      return QString();
    case kv::ShipmentWrite::Busy:
      return kv::StockBusyMessage();
    case kv::ShipmentWrite::Gone:
      return RereadGoneText(failedItem);
    case kv::ShipmentWrite::Failed:
    case kv::ShipmentWrite::Held:  // a new shipment holds nothing back
      break;
  }
  return QStringLiteral("出庫処理に伴う出庫情報の追加に失敗しました。");
}

// Asks first and writes afterwards. An empty selection counts as success.
bool TDeliveryForm::ShipWithoutDialog(const QStringList& goodsTurns) {
  if (goodsTurns.isEmpty()) return true;
  kv::ShipmentBatchPlan plan;
  if (!AskBatchShipment(goodsTurns, plan)) return false;
  QString failure;
  if (!WriteBatchShipment(plan, failure)) {
    ShowErrorMessage(this, "%s", failure);
    return false;
  }
  // If each item was declined there is nothing to refresh. Otherwise the history is loaded again
  // for goodsTurn_, which is the last item the questions went through.
  if (!plan.rows.empty()) {
    LoadItemHistory(goodsTurn_);
    MainRefreshStockList(false, false);
  }
  return true;
}

// ------------------------------------------------------------------ reference and rows

void TDeliveryForm::ApplyReferenceLook() {
  // Viewing marks the current row in colour, because the buttons act on it. The inputs are locked,
  // and the address search and date stepper are hidden, since they would write into locked fields.
  ShipmentGrid->SetActiveCellColor(kReferenceCellColor);
  ShipmentGrid->SetSelectCellColor(kReferenceCellColor);
  LockFormInputs(this);
  ZipToAddressBtn->hide();
  DateUpDown->hide();
  MakeBillBtn->show();
  CancelBtn->show();
}

bool TDeliveryForm::ChosenRow(MovementRow& row) const { return choice_.Row(dispList_, row); }

void TDeliveryForm::ShowChosenRow() {
  MovementRow row;
  if (ChosenRow(row))
    ShowMovementRow(row);
  else
    ShowNoRow();
}

void TDeliveryForm::ShowReferenceMode(const QString& goodsTurn) {
  // The guard ends before the rows are rebuilt, so that moving the current row during the rebuild
  // does not count as leaving an entry.
  entryGuard_.End();
  dispList_.SetupColumns(false);
  LoadItemHistory(goodsTurn);
  mode_ = ModeReference;
  goodsTurn_ = goodsTurn;
  // Shows whichever row choice_ still names; after a deletion has cleared it, the fields are
  // emptied instead.
  ShowChosenRow();
  ApplyReferenceLook();
}

bool TDeliveryForm::ShowReference(const QString& goodsTurn) {
  // The stored sort is loaded only when the window opens; in a window already open the present
  // sort stays.
  if (!isVisible()) LoadSortColumn();
  choice_.Reset();
  ShowReferenceMode(goodsTurn);
  // Only a hidden window is positioned and run modally, and the call then lasts until it closes.
  // An open one just changes its contents, without a second exec().
  if (!isVisible()) {
    StockRecord item;
    if (LookUpItem(goodsTurn, item))
      SetItemCaption(QStringLiteral("出庫参照"), item);
    else
      setWindowTitle(QStringLiteral("出庫参照"));
    RestoreFormPosition(this, false);
    exec();
  }
  return true;
}

// Opens on the history for viewing. The return itself begins when the user chooses a receiving and
// presses 入庫返品.
bool TDeliveryForm::ShowForReturn(const QString& goodsTurn) {
  if (!isVisible()) LoadSortColumn();
  if (!LoadItemHistory(goodsTurn)) return false;
  // isHidden and not isVisible: as long as the window itself is not shown, isVisible is false for
  // every child and would report a missing history each time.
  if (ShipmentGrid->isHidden()) {
    ShowErrorMessage(this, "指定の%s[%s]の在庫情報には入出庫の履歴が存在しません。\n返品処理を中止します。",
                     StockName("品番"), goodsTurn);
    return false;
  }
  entryGuard_.End();
  choice_.Reset();
  choice_.Apply(dispList_);
  ShowChosenRow();
  ApplyReferenceLook();
  ShipmentManagementBtn->hide();
  goodsTurn_ = goodsTurn;
  // Set before exec(), since FormShow chooses the first focus by the mode.
  mode_ = ModeReference;
  if (!isVisible()) {
    StockRecord item;
    if (LookUpItem(goodsTurn, item))
      SetItemCaption(QStringLiteral("返品処理"), item);
    else
      setWindowTitle(QStringLiteral("返品処理"));
    RestoreFormPosition(this, false);
    exec();
  }
  return true;
}

// The order keeps the stored figures from being overwritten. Setting the quantity refills price,
// fee and payment, and setting the price recomputes fee and payment, so each field is set after
// those that drive it. The gross profit comes last and shows the stored value.
void TDeliveryForm::SetFieldsFromRow(const MovementRow& row) {
  SetEditNumber(SalesNumberEdit, row.出庫数);
  SetEditNumber(ProcessCostEdit, row.出庫経費);
  SetEditNumber(SellingPriceEdit, row.販売価格);
  SetEditNumber(FeeEdit, row.手数料);
  SetEditNumber(PaymentMoneyEdit, row.振込金額);
  SetEditNumber(GrossProfitEdit, row.粗利);
  SalesDayEdit->setText(row.日付);
  ShipmentNameEdit->SetText(row.出庫先);
  ChargePersonEdit->SetText(row.担当者);
  ProductsMemo->setPlainText(row.出庫先詳細);
  ZipNumberEdit->setText(row.郵便番号);
  AddressEdit->setText(row.住所);
  Address2Edit->setText(row.住所２);
  TELEdit->setText(row.電話番号);
  FAXEdit->setText(row.FAX番号);
  MailEdit->setText(row.メール);
  NoteEdit->setText(row.備考);
  ExStr1Edit->setText(row.追加１);
  ExStr2Edit->setText(row.追加２);
}

void TDeliveryForm::ClearEntryFields() {
  // 出庫金額 is not in the list: when the quantity held a text, clearing it runs
  // SalesNumberEditChange, which empties the amount as well.
  for (QLineEdit* e : std::initializer_list<QLineEdit*>{
           ChargePersonEdit, SalesNumberEdit, SellingPriceEdit, FeeEdit, PaymentMoneyEdit, ProcessCostEdit,
           SalesDayEdit, GrossProfitEdit, ShipmentNameEdit, ZipNumberEdit, AddressEdit, Address2Edit, TELEdit,
           FAXEdit, MailEdit, NoteEdit, ExStr1Edit, ExStr2Edit})
    e->clear();
  ProductsMemo->clear();
}

void TDeliveryForm::ShowMovementRow(const MovementRow& row) {
  ShipmentManagementBtn->hide();
  // A row with its item is a stored movement, with or without an ID: its
  // kind decides the buttons, and each command asks for its key.
  const bool shipment = row.Side == 1 && !row.品番.isEmpty();
  // One flag per button, in the order the rows below fill them. The set starts with all flags
  // false, and a single block after the choice applies it, so no button keeps its state from the
  // row shown before.
  struct Set {
    bool changeEnabled, cancel, giveBack, returnCancel, divide, parts, bill, mapMail;
  } set{};
  if (shipment) {
    // Returns, divided rows and parts can each only be undone, by a command of their own. Ordinary
    // shipments can be changed, cancelled and billed.
    switch (kv::KindOfStored(row.種別)) {
      case kv::MovementKind::Return:
        set = {false, false, false, true, false, false, false, true};
        break;
      case kv::MovementKind::Divided:
        set = {false, false, false, false, true, false, false, true};
        break;
      case kv::MovementKind::Part:
        set = {false, false, false, false, false, true, false, true};
        break;
      default:
        set = {true, true, false, false, false, false, true, true};
        break;
    }
  } else if (kv::IsKind(row.種別, kv::MovementKind::TakeBack) || kv::IsKind(row.種別, kv::MovementKind::StockTaking) ||
             kv::IsKind(row.種別, kv::MovementKind::Composed)) {
    // These kinds offer no command at all here, not even 入庫返品.
    set = {false, false, false, false, false, false, false, false};
  } else {
    // What remains on the incoming side can be returned, and that is its only command.
    set = {false, false, true, false, false, false, false, false};
  }
  // The change button stays in view and is merely disabled, unlike the other commands, which
  // disappear.
  ShipmentChangeBtn->show();
  ShipmentChangeBtn->SetEnabled(set.changeEnabled);
  ShipmentCancelBtn->setVisible(set.cancel);
  WarehousingReturnBtn->setVisible(set.giveBack);
  ReturnCancelBtn->setVisible(set.returnCancel);
  cancelDivideBtn->setVisible(set.divide);
  PartsCancelBtn->setVisible(set.parts);
  MakeBillBtn->SetEnabled(set.bill);
  MapBtn->setVisible(set.mapMail);
  MailBtn->setVisible(set.mapMail);
  if (shipment) {
    SetFieldsFromRow(row);
    selectedRow_ = row;
  } else {
    ClearEntryFields();
    selectedRow_ = row;
    // The row's other values are kept but not its keys, as it names no outgoing movement.
    MovementRowClearKeys(selectedRow_);
  }
}

// The state for an empty history or no choice: nothing to act on, empty fields, and a remembered
// row without keys.
void TDeliveryForm::ShowNoRow() {
  ShipmentManagementBtn->hide();
  ShipmentChangeBtn->show();
  ShipmentChangeBtn->SetEnabled(false);
  for (TBitBtn2* b : {ShipmentCancelBtn, WarehousingReturnBtn, ReturnCancelBtn, cancelDivideBtn, PartsCancelBtn, MapBtn,
                      MailBtn})
    b->hide();
  MakeBillBtn->SetEnabled(false);
  ClearEntryFields();
  MovementRowInit(selectedRow_);
  MovementRowClearKeys(selectedRow_);
}

void TDeliveryForm::AfterRowDeleted() {
  // The focus would pass to whichever button stands next; on the grid a
  // key chooses the next row to act on.
  QWidget* next = ShipmentGrid->isVisible() ? static_cast<QWidget*>(ShipmentGrid) : CancelBtn;
  // When the last movement was deleted, LoadItemHistory has hidden the grid, and the focus goes to
  // 閉じる.
  next->setFocus();
}

void TDeliveryForm::BeginEntryGuard() {
  // Both callers fill the fields first, so the prefilled values are in place when the guard starts
  // watching.
  entryGuard_.Begin(inputs_);
}

void TDeliveryForm::PlaceGrid() {
  // A resize can arrive while BuildControls is still running and the grid does not exist yet.
  if (!ShipmentGrid) return;
  const QWidget* content = contentArea_->widget();
  // The grid takes the room to the right of the fields: a panel 960 wide gives 960 - 370 - 12 =
  // 578, and the minimum panel of 682 gives 300.
  ShipmentGrid->setGeometry(kGridLeft, kGridTop, std::max(kGridMinWidth, content->width() - kGridLeft - 12),
                            std::max(100, content->height() - kGridTop - 12));
}

void TDeliveryForm::LoadSortColumn() {
  // The sort is kept per project. It has to be loaded before the history is built, which is why
  // the entry points call this first.
  LoadDeliveryShipmentSortColumn(CurrentProject.Symbol, dispList_.SortColumn);
}

void TDeliveryForm::ShipmentGridClick() {
  // Another row chosen ends a change or a return (the guard asked first
  // when it held typed input).
  switch (mode_) {
    case ModeReference:
      ShowChosenRow();
      break;
    case ModeChange:
      MakeBillBtn->SetEnabled(true);
      CancelBtn->SetCaption(QStringLiteral("閉じる"));
      // Reads the rows again and returns to viewing, now on the row just chosen.
      ShowReferenceMode(goodsTurn_);
      break;
    case ModeReturn:
      // In this mode CancelBtnClick takes the branch that ends the return, so the window stays
      // open.
      CancelBtnClick();
      break;
    // During a new shipment a click in the history only moves the current row; the entry is left
    // alone.
    default:
      break;
  }
}

void TDeliveryForm::CancelBtnClick() {
  // The first press leaves a change or a return and drops its input; only from viewing or a new
  // shipment does the button close the window.
  if (mode_ == ModeChange || mode_ == ModeReturn) {
    CancelBtn->SetCaption(QStringLiteral("閉じる"));
    if (mode_ == ModeChange) ShipmentCancelBtn->SetEnabled(true);
    ShowReferenceMode(goodsTurn_);
    return;
  }
  // QDialog's reject goes through done(), where FormClose does the clearing up.
  reject();
}

// The change button now commits the change. The other commands are hidden so that the row under
// change cannot be cancelled or returned meanwhile.
void TDeliveryForm::ApplyChangeButtons() {
  ShipmentChangeBtn->show();
  ShipmentChangeBtn->SetEnabled(true);
  for (TBitBtn2* b : {ShipmentManagementBtn, ShipmentCancelBtn, WarehousingReturnBtn, ReturnCancelBtn,
                      cancelDivideBtn, PartsCancelBtn})
    b->hide();
  MakeBillBtn->SetEnabled(false);
}

// Common end of a successful change, deletion or return: viewing mode with rows read again, then
// the main window's list. A deleting caller clears choice_ first; the others keep their row
// chosen.
void TDeliveryForm::RefreshAfterWrite() {
  CancelBtn->SetCaption(QStringLiteral("閉じる"));
  ShowReferenceMode(goodsTurn_);
  MainRefreshStockList(false, false);
}

void TDeliveryForm::ShipmentChangeBtnClick() {
  // The same button works in two steps: the first press opens the chosen shipment for entry, the
  // second checks and stores it.
  if (mode_ == ModeReference) {
    MovementRow chosen;
    if (!ChosenRow(chosen) || kv::RefuseUnkeyedMovement(this, chosen)) return;
    // The fields show the movement the change is made to.
    ShowMovementRow(chosen);
    // All fields are unlocked first and the excluded ones locked again after that; in the opposite
    // order the exclusions would be lost.
    UnlockFormInputs(this, false);
    ApplyInputTargets(this, objectName(), [](QWidget* w) { LockInputControl(w); });
    ApplyChangeButtons();
    MapBtn->hide();
    MailBtn->hide();
    CancelBtn->SetCaption(QStringLiteral("キャンセル"));
    mode_ = ModeChange;
    BeginEntryGuard();
    focusTarget_ = ShipmentNameEdit;
    // Called directly to place the focus at once; if a movement is open, the call starts the timer
    // and the focus follows later.
    ShowAfterTimerTimer();
    return;
  }
  if (mode_ != ModeChange) return;
  MovementRow shipment;
  if (!ChosenRow(shipment)) return;
  if (!CheckDateField(true)) return;
  StockRecord item;
  if (!LookUpItem(goodsTurn_, item)) {
    ShowWarningMessage(this, "指定された%s[%s]の在庫在庫情報は存在しません。\n出庫変更処理を行う事が出来ません。",
                       StockName("品番"), goodsTurn_);
    return;
  }
  if (SalesNumberEdit->text().isEmpty()) {
    ShowErrorMessage(this, "%sが入力されていません", MoveName("出庫数"));
    return;
  }
  if (!CheckTextLengths(true, false, false)) return;
  if (!AmountsFit(this, true)) return;
  const double n = kv::TextValueOf(SalesNumberEdit->text());
  // Neither fewer pieces than came back from it, nor a date after them.
  SalesDataRecord changed;
  // Only the quantity, the date and the time are filled, for the check against pieces already
  // taken back. The complete record is built after the questions.
  changed.出庫数 = n;
  changed.販売日 = NormalisedDay();
  changed.時刻 = shipment.時刻;
  // Refusals come before the question, so the user is not asked to confirm something that cannot
  // be done.
  if (kv::RefuseUnkeyedMovement(this, shipment) ||
      RefusedForTakeBacks(kv::HoldOnShipment(goodsTurn_, kv::KeyOf(shipment), &changed), &changed))
    return;
  if (AskYesNo(this, "出庫情報の変更をしてもよろしいですか%s", kv::NamingLines(goodsTurn_, item.商品名, &shipment)) !=
      0)
    return;
  double stock = item.在庫数;
  if (!FreshStock(stock, MissingText("出庫情報の変更に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_))) return;
  // The old quantity is still taken off the stock, so it is added back first. With a stock of 2
  // and 5 pieces shipped, a new quantity of 7 gives 2 - 7 + 5 = 0 and passes, while 8 gives -1 and
  // asks.
  if (Or0(stock) - Or0(n) + Or0(shipment.出庫数) < 0 &&
      AskYesNoWarning(this, "%sが%sの場合、%sが0未満になります。処理を続行しますか。", MoveName("出庫数"),
                      QString::fromStdString(std::string(FormatNumber(Or0(n), 15, 1, true))),
                      StockName("在庫数")) != 0)
    return;
  SalesDataRecord record;
  SalesDataRecordInitGoodsTurn(record, goodsTurn_);
  // The stored row is the one the shipment's ID and serial number name.
  record.ID = shipment.ID;
  record.通し番号 = shipment.通し番号;
  record.出庫数 = n;
  record.出庫経費 = kv::TextValueOf(ProcessCostEdit->text());
  record.販売価格 = kv::TextValueOf(SellingPriceEdit->text());
  record.手数料 = kv::TextValueOf(FeeEdit->text());
  record.振込金額 = kv::TextValueOf(PaymentMoneyEdit->text());
  record.粗利 = kv::TextValueOf(GrossProfitEdit->text());
  // The stored time is kept, so that a change does not make the shipment look as if it were made
  // now.
  record.時刻 = shipment.時刻;
  record.種別 = kv::Stored(kv::MovementKind::Shipment);
  FillRecordTexts(record);
  kv::ShipmentHold hold;
  const kv::ShipmentWrite result = kv::ChangeSalesRow(record, item, &hold);
  // The write checks the take-backs again. After a refusal, as after any other failure, the window
  // stays in change mode with the input kept for correction.
  if (result == kv::ShipmentWrite::Held) {
    // Another copy took pieces back since the check.
    RefusedForTakeBacks(hold, &record);
    return;
  }
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, MissingText("出庫情報の変更に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_),
                QStringLiteral("出庫情報の変更に失敗しました。"));
    return;
  }
  // The changed shipment stays chosen wherever its new date puts it.
  RefreshAfterWrite();
}

void TDeliveryForm::ShipmentCancelBtnClick() {
  // The stored key, the take-backs and the question come before the deletion, in this order, so
  // nothing is asked about a row that cannot be deleted.
  MovementRow row;
  if (!ChosenRow(row) || kv::RefuseUnkeyedMovement(this, row)) return;
  // A shipment whose pieces came back stays as long as its take-backs.
  if (RefusedForTakeBacks(kv::HoldOnShipment(goodsTurn_, kv::KeyOf(row), nullptr), nullptr)) return;
  // The question names the shipment it deletes.
  if (AskYesNo(this, "選択出庫情報の削除をしてもよろしいですか%s", kv::NamingLines(row)) != 0) return;
  StockRecord item;
  kv::ShipmentHold hold;
  const kv::ShipmentWrite result = kv::DeleteSalesRow(goodsTurn_, kv::KeyOf(row), item, &hold);
  // The refusal means that the rows shown are out of date, so they are read again. No typed input
  // is lost by this, unlike in a change.
  if (result == kv::ShipmentWrite::Held) {
    RefusedForTakeBacks(hold, nullptr);
    RefreshAfterWrite();
    return;
  }
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, MissingText("出庫情報の削除に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_),
                QStringLiteral("出庫情報の削除に失敗しました。"));
    return;
  }
  // Cleared before the refresh, so that the rebuilt list does not look for the movement just
  // deleted.
  choice_.Clear();
  RefreshAfterWrite();
  AfterRowDeleted();
}

void TDeliveryForm::ReturnCancelBtnClick() {
  // Works like the cancelling of a shipment but without the check for take-backs. No hold is
  // passed to the write, so a Held result would be reported as a plain failure.
  MovementRow row;
  if (!ChosenRow(row) || kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this, "選択返品情報の削除をしてもよろしいですか%s", kv::NamingLines(row)) != 0) return;
  StockRecord item;
  const kv::ShipmentWrite result = kv::DeleteSalesRow(goodsTurn_, kv::KeyOf(row), item);
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, MissingText("返品情報の削除に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_),
                QStringLiteral("返品情報の削除に失敗しました。"));
    return;
  }
  choice_.Clear();
  RefreshAfterWrite();
  AfterRowDeleted();
}

void TDeliveryForm::WarehousingReturnBtnClick() {
  // Works in two steps like the change: the first press prefills the return from the chosen
  // receiving, the second stores it as a new outgoing row.
  if (mode_ == ModeReference) {
    MovementRow row;
    // Side 0 is the receiving side; an outgoing row cannot be given back to a supplier.
    if (!ChosenRow(row) || row.Side != 0) return;
    UnlockFormInputs(this, false);
    ShipmentManagementBtn->hide();
    WarehousingReturnBtn->show();
    for (TBitBtn2* b : {ShipmentChangeBtn, ShipmentCancelBtn, ReturnCancelBtn, cancelDivideBtn, PartsCancelBtn})
      b->hide();
    MakeBillBtn->SetEnabled(false);
    // The amount is worked out from quantity and cost and is not meant for typing.
    LockInputControl(ShipmentMoneyEdit);
    CancelBtn->SetCaption(QStringLiteral("キャンセル"));
    // Must be set before the quantity is filled below, because SalesNumberEditChange takes the
    // cost of the chosen receiving only in this mode.
    mode_ = ModeReturn;
    ShipmentNameEdit->SetText(row.仕入先);
    // The handler may put the planned price into the price field, so the receiving's cost is
    // written after the quantity. Ten pieces received at 800 show an amount of 8000 and a price of
    // 800.
    SalesNumberEdit->setText(RowNumberText(row.入庫数));
    SellingPriceEdit->setText(RowNumberText(row.原価));
    SalesDayEdit->setText(Today());
    BeginEntryGuard();
    focusTarget_ = ShipmentNameEdit;
    ShowAfterTimerTimer();
    return;
  }
  if (mode_ != ModeReturn) return;
  SalesDataRecord record;
  // The stock may be smaller than the quantity received if pieces went out since; PrepareNewRecord
  // then warns before the return is stored.
  if (!PrepareNewRecord(Entry::Return, record)) return;
  StockRecord item;
  const kv::ShipmentWrite result = kv::AddSalesRow(record, item);
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, MissingText("返品処理に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_),
                QStringLiteral("返品処理に伴う出庫情報の追加に失敗しました。"));
    return;
  }
  RefreshAfterWrite();
}

void TDeliveryForm::cancelDivideBtnClick() {
  MovementRow row;
  if (!ChosenRow(row)) return;
  StockRecord item;
  // The row's own item number is used here and in the write below, not goodsTurn_.
  if (!LookUpItem(row.品番, item)) {
    ShowErrorMessage(this, "セット商品分解に伴う品番[%s]の在庫情報の取得に失敗しました。", row.品番);
    return;
  }
  // isSet is tested only after this call, which reads the set composition into the item.
  ReadSetComposition(item);
  if (!item.isSet) {
    ShowErrorMessage(this, "セット商品で無い在庫に対しては分解取消を行う事は出来ません。");
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this,
               "選択分解履歴の取消をしてもよろしいですか？\n分解の取消の場合は、\nセットの履歴が消去されてその分の在"
               "庫数が増えます。\nセットを構成する商品の在庫数は変化しません。\n(※在庫情報の状態によっては処理が出来"
               "ない場合があります)%s",
               kv::NamingLines(row.品番, item.商品名, &row)) != 0)
    return;
  // Only the chosen row of the set is named for deletion; as the question says, the stock of its
  // components does not change.
  const kv::ShipmentWrite result = kv::DeleteSalesRow(row.品番, kv::KeyOf(row), item);
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, MissingText("分解履歴の削除に伴う品番[%s]の在庫情報の取得に失敗しました。", row.品番),
                QStringLiteral("分解履歴の削除に失敗しました。"));
    return;
  }
  choice_.Clear();
  RefreshAfterWrite();
  AfterRowDeleted();
}

void TDeliveryForm::PartsCancelBtnClick() {
  MovementRow row;
  if (!ChosenRow(row)) return;
  // The button shows only for part rows, but the kind is tested again before anything is deleted.
  if (!kv::IsKind(row.種別, kv::MovementKind::Part)) {
    ShowErrorMessage(this, "選択行は部品履歴ではありません。");
    return;
  }
  StockRecord item;
  if (!LookUpItem(row.品番, item)) {
    ShowErrorMessage(this, "部品取消に伴う品番[%s]の在庫情報の取得に失敗しました。", row.品番);
    return;
  }
  if (kv::RefuseUnkeyedMovement(this, row)) return;
  if (AskYesNo(this, "部品履歴の削除をしてもよろしいですか%s", kv::NamingLines(row.品番, item.商品名, &row)) != 0)
    return;
  const kv::ShipmentWrite result = kv::DeleteSalesRow(row.品番, kv::KeyOf(row), item);
  if (result != kv::ShipmentWrite::Done) {
    TellFailure(result, MissingText("部品履歴の削除に伴う品番[%s]の在庫情報の取得に失敗しました。", row.品番),
                QStringLiteral("部品履歴の削除に失敗しました。"));
    return;
  }
  choice_.Clear();
  RefreshAfterWrite();
  AfterRowDeleted();
}

// ------------------------------------------------------------------ documents, map, mail

void TDeliveryForm::BillMenuClick() {
  MovementRow row;
  if (!ChosenRow(row)) return;
  StockRecord item;
  // A row that carries no item number of its own belongs to the item the window shows.
  if (!LookUpItem(row.品番.isEmpty() ? goodsTurn_ : row.品番, item)) {
    ShowErrorMessage(this, "請求書・納品書作成に伴う品番[%s]の在庫情報の取得に失敗しました。", goodsTurn_);
    return;
  }
  ShowDocumentDialog(false, row, item);
}

void TDeliveryForm::MapBtnClick() {
  const QString zip = kv::TrimBlanks(ZipNumberEdit->text());
  // The two address lines are joined with a blank. When both are empty, trimming removes that
  // blank as well, so the test below still sees an empty address.
  const QString address = kv::TrimBlanks(AddressEdit->text() + QLatin1Char(' ') + Address2Edit->text());
  if (zip.isEmpty() && address.isEmpty()) {
    ShowErrorMessage(this, "住所が指定されていません。\n処理を中止します。");
    return;
  }
  OpenDocument(kv::MapAddressFor(zip, address));
}

void TDeliveryForm::MailBtnClick() {
  MailRequest request;
  MailRequestInit(request);
  request.recipientAddress = kv::TrimBlanks(MailEdit->text());
  kv::OpenMailProgram(this, request);
}

void TDeliveryForm::FormatZip() {
  const QString z = kv::TrimBlanks(ZipNumberEdit->text());
  // "1234567" becomes "123-4567". A code that already has its hyphen is eight characters long and
  // is left as it is, so repeated calls change nothing.
  if (IsSevenDigits(z)) ZipNumberEdit->setText(z.left(3) + QLatin1Char('-') + z.mid(3));
}

// Serves both the button, which explains each failure, and the leaving of the field, which must
// stay silent.
void TDeliveryForm::ZipLookup(bool withMessages) {
  QString z = kv::TrimBlanks(ZipNumberEdit->text());
  if (z.isEmpty()) return;
  // Hyphens are dropped, so "123-4567" and "1234567" are looked up alike. The length is tested
  // before the digits, so that each mistake gets its own message.
  z.remove(QLatin1Char('-'));
  if (z.size() != 7) {
    if (withMessages) ShowErrorMessage(this, "郵便番号の桁数が７桁ではありません。\n処理を中止します。");
    return;
  }
  if (!IsSevenDigits(z)) {
    if (withMessages) ShowErrorMessage(this, "郵便番号に不要な文字が入力されています。\n処理を中止します。");
    return;
  }
  QString prefecture, city, town;
  if (FindZipAddress(kv::TheZipList(), z, prefecture, city, town)) {
    // Replaces the first address line with prefecture, city and town; the second line is not
    // touched.
    AddressEdit->setText(prefecture + city + town);
    return;
  }
  // What the user typed stays.
  if (withMessages) ShowErrorMessage(this, "郵便番号[%s]に該当する住所が見つかりません。", z);
}

void TDeliveryForm::ZipToAddressBtnClick() {
  if (kv::TrimBlanks(ZipNumberEdit->text()).isEmpty()) return;
  ZipLookup(true);
  FormatZip();
}

void TDeliveryForm::ZipNumberEditExit() {
  FormatZip();
  // On leaving the field the address is looked up only while it is empty, so an address already
  // entered is not overwritten. The button does overwrite it.
  if (AddressEdit->text().isEmpty()) ZipLookup(false);
}

void TDeliveryForm::SalesDayBtnClick() {
  if (!SalesDayEdit->isReadOnly()) ShowCalendarDialog(SalesDayEdit);
}

void TDeliveryForm::DateUpDownChangingEx(int step) {
  // Without a valid date there is nothing to step from. The date parts are read only after
  // CheckDate has accepted the text.
  if (SalesDayEdit->text().isEmpty() || !SalesDayEdit->CheckDate()) return;
  // QDate carries over month and year ends, so stepping up from the last day of a month gives the
  // first of the next.
  const QDate day = QDate(SalesDayEdit->GetYear(), SalesDayEdit->GetMonth(), SalesDayEdit->GetDay()).addDays(step);
  if (day.isValid()) SalesDayEdit->setText(day.toString(QStringLiteral("yyyy/MM/dd")));
}

// ------------------------------------------------------------------ keys and menus

std::vector<QWidget*> TDeliveryForm::InputOrder() const { return inputs_; }

bool TDeliveryForm::IsInputTarget(QWidget* control) const {
  // The stored flag says "not for input", hence the negation.
  return !FindInputTarget(objectName(), control->objectName()).InputNG;
}

// Moves to the nearest input before or after `from` that can take typing, and returns false at
// either end without wrapping round. Read-only, disabled and hidden fields are skipped.
bool TDeliveryForm::MoveFocus(QWidget* from, bool forward) {
  const std::vector<QWidget*> order = InputOrder();
  auto takesInput = [](QWidget* w) {
    if (!w->isVisible() || !w->isEnabled()) return false;
    if (auto* l = qobject_cast<QLineEdit*>(w)) return !l->isReadOnly();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return !m->isReadOnly();
    return true;
  };
  auto it = std::find(order.begin(), order.end(), from);
  const int n = static_cast<int>(order.size());
  // A widget that is not among the inputs, such as a button, starts before the first or after the
  // last, so the search covers them all.
  int i = it == order.end() ? (forward ? -1 : n) : static_cast<int>(it - order.begin());
  for (int k = 0; k < n; ++k) {
    i = forward ? i + 1 : i - 1;
    if (i < 0 || i >= n) return false;
    if (takesInput(order[i])) {
      if (!kv::ControlDef().EnterControl(order[i])) order[i]->setFocus();
      return true;
    }
  }
  return false;
}

// One filter serves the window, the panel and the inputs, so the order of the tests matters:
// special keys first, the memo next, and the plain rules for the other inputs last. Returning true
// consumes the key.
bool TDeliveryForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Resize && contentArea_ && watched == contentArea_->widget()) PlaceGrid();
  // A field that takes the focus is scrolled into view on a small screen.
  if (e->type() == QEvent::FocusIn && contentArea_ && watched != this)
    if (auto* w = qobject_cast<QWidget*>(watched)) contentArea_->ensureWidgetVisible(w);
  if (e->type() == QEvent::FocusOut && watched == ZipNumberEdit) ZipNumberEditExit();
  // Resizes and focus changes are only observed above and still go on to the base class.
  if (e->type() != QEvent::KeyPress) return kv::ModalDialog::eventFilter(watched, e);
  auto* key = static_cast<QKeyEvent*>(e);
  auto* w = qobject_cast<QWidget*>(watched);
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  // Applied to the widget that has the focus, which need not be the watched one. The key is
  // consumed even if that widget is no text field.
  if (ctrl && (key->key() == Qt::Key_Z || key->key() == Qt::Key_A)) {
    QWidget* active = QApplication::focusWidget();
    if (auto* l = qobject_cast<QLineEdit*>(active)) key->key() == Qt::Key_Z ? l->undo() : l->selectAll();
    if (auto* m = qobject_cast<QPlainTextEdit*>(active)) key->key() == Qt::Key_Z ? m->undo() : m->selectAll();
    return true;
  }
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Must be tested before the plain Enter below, which would leave the field without a search.
  if (enter && (key->modifiers() & Qt::ShiftModifier) && watched == ZipNumberEdit && !ZipNumberEdit->isReadOnly()) {
    ZipToAddressBtnClick();
    return true;
  }
  if (watched == ProductsMemo) {
    // A memo that cannot be edited keeps its normal keys, such as moving the cursor with the
    // arrows.
    if (ProductsMemo->isReadOnly()) return false;
    const QTextCursor cursor = ProductsMemo->textCursor();
    // A block is a whole paragraph, so Up leaves the memo from any wrapped line of the first
    // paragraph.
    if (key->key() == Qt::Key_Up && cursor.block().blockNumber() == 0) {
      MoveFocus(ProductsMemo, false);
      return true;
    }
    // Tab leaves the memo (typing no tab): for the next input, or past the
    // last one for the window's next control.
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
      if (!MoveFocus(ProductsMemo, true)) focusNextPrevChild(true);
      return true;
    }
    if (enter) {
      // Enter normally makes a new line. It goes on at the very start of the text, or at the end
      // after an empty last line: after "abc" the first Enter breaks the line and the second moves
      // the focus.
      const QString text = ProductsMemo->toPlainText();
      const bool atStart = cursor.position() == 0;
      const bool afterEmptyLast = cursor.atEnd() && (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')));
      if (atStart || afterEmptyLast) {
        MoveFocus(ProductsMemo, true);
        return true;
      }
    }
    return false;
  }
  // Keys that arrive at the window or the panel are not field input and pass through.
  if (!w || std::find(inputs_.begin(), inputs_.end(), w) == inputs_.end()) return false;
  if (enter) {
    MoveFocus(w, true);
    return true;
  }
  if (key->key() == Qt::Key_Up) {
    // The suggestion list is closed first, so that it does not stay open when the focus has left
    // its field.
    HideSrchItemList();
    MoveFocus(w, false);
    return true;
  }
  if (key->key() == Qt::Key_F2 && watched == SalesDayEdit && !SalesDayEdit->isReadOnly()) {
    SalesDayBtnClick();
    return true;
  }
  return false;
}

// Fits the shared menu to the field it is opened for, and remembers the field in menuTarget_ for
// the actions.
void TDeliveryForm::ShowEditMenu(QWidget* control, const QPoint& globalPos) {
  menuTarget_ = control;
  bool editable = true, hasSelection = false, hasText = false;
  if (auto* l = qobject_cast<QLineEdit*>(control)) {
    editable = !l->isReadOnly();
    hasSelection = l->hasSelectedText();
    hasText = !l->text().isEmpty();
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(control)) {
    editable = !m->isReadOnly();
    hasSelection = m->textCursor().hasSelection();
    hasText = !m->toPlainText().isEmpty();
  }
  const bool memo = control == ProductsMemo;
  // The entries are recognised by the object names given in BuildControls, so the two places must
  // be changed together.
  for (QAction* a : EditPopupMenu->actions()) {
    const QString name = a->objectName();
    if (name == QLatin1String("UndoMenu")) a->setEnabled(editable);
    if (name == QLatin1String("CutMenu")) a->setEnabled(editable && (memo || hasSelection));
    if (name == QLatin1String("CopyMenu")) a->setEnabled(memo || hasSelection);
    if (name == QLatin1String("PasteMenu")) a->setEnabled(editable);
    if (name == QLatin1String("SelectAllMenu")) a->setEnabled(memo || hasText);
  }
  // Fields with a tag other than 0 cannot be excluded from entry and are not offered the choice.
  InputTargetMenu->setVisible(kv::GetTag(control) == 0);
  InputTargetMenu->setEnabled(true);
  InputTargetMenu->setChecked(IsInputTarget(control));
  // A null position brings the entries up to date without opening the menu.
  if (!globalPos.isNull()) EditPopupMenu->popup(globalPos);
}

void TDeliveryForm::InputTargetMenuClick() {
  QWidget* control = menuTarget_;
  if (!control) return;
  InputTarget target;
  target.FormName = objectName();
  target.CtrlName = control->objectName();
  // This toggles: a field that is an input now is stored as "not for input", and the other way
  // round. The tick is then read back from the stored setting.
  target.InputNG = IsInputTarget(control);
  target.Save();
  InputTargetMenu->setChecked(IsInputTarget(control));
  // The entry in progress keeps its locks, because they are applied only when a shipment or a
  // change begins; the message says so while one is open.
  if (mode_ == ModeNew || mode_ == ModeChange)
    ShowInfoMessage(this, "入力対象の有無の設定を行いました。\n次回入力時(出庫、出庫変更)に反映されます。");
}

// ------------------------------------------------------------------ closing

void TDeliveryForm::FormClose() {
  HideSrchItemList();
  // The timers must not fire in a hidden window, where DeliveryTimer could still register a
  // shipment.
  DeliveryTimer->stop();
  ShowAfterTimer->stop();
  SaveFormPosition(this, false);
  CancelBtn->SetCaption(QStringLiteral("閉じる"));
  // While the flag is set, texts changed by the unlocking do not start the recalculation or its
  // item look-up. It is dropped again at once, so that the next use computes as usual.
  closing_ = true;
  UnlockFormInputs(this, true);
  HideModeButtons();
  closing_ = false;
  // The same window is used again, so a continuous run must not carry over to the next request.
  continuous_ = false;
}

void TDeliveryForm::done(int result) {
  // Runs before the base class ends the dialog, so the position is saved while the window is still
  // on the screen.
  FormClose();
  kv::ModalDialog::done(result);
}
