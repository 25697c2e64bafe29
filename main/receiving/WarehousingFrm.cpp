/*
 * Shows one stock item in a panel and takes the input for receiving, changing and adding stock.
 * panelMode_ holds the state: 0 idle, 1 reference, 2 receiving, 3 change, 4 add; an entry that
 * completes its start goes through FinishEntry. ShowItem copies the item from the global list into
 * shown_, fills the boxes and leaves pictures and history to two one-shot timers, which wait while
 * a stock movement is open. Typing reaches the live cost and stock values through textChanged;
 * fillingFields_ holds these still while stored values are written.
 */
#include "WarehousingFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "AppExceptionHook.h"
#include "BitBtn2.h"
#include "Chargepersonmasterdef.h"
#include "ClsStockDataList.h"
#include "HistoryEntryWindow.h"
#include "ItemMovementRecords.h"
#include "ColumnNames.h"
#include "ControlClasses.h"
#include "DialogRegistry.h"
#include "Graphics.h"
#include "ImageBase.h"
#include "InputHistory.h"
#include "ApplyInputTargets.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MainFrm.h"
#include "MainWindowHooks.h"
#include "MediaPlayer.h"
#include "MediaSlots.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "NumberFormat.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ReceivingWindowHooks.h"
#include "SortSettings.h"
#include "StavrokStart.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "Stockplacemasterdef.h"
#include "Suppliermasterdef.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TListView2.h"
#include "Unitnamemasterdef.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

// Set at the end of the constructor; the destructor clears it only while it still points to the
// panel being destroyed.
TWarehousingForm* WarehousingForm = nullptr;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }


// 2 decimals, cut, trailing zeros stripped, thousands separators; unset
// gives "".
QString ShowNumber(double value, int decimals = 2, int type = 1) {
  // ReadPanelNumber reads an empty text back as unset, so an unset amount survives the way through
  // its box.
  if (kv::IsUnsetDouble(value)) return QString();
  return AddThousandsSeparators(FormatNumber(value, decimals, type, true)).toQString();
}

QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

// The stock column key of each field label, in the order of the labels.
struct LabelKey {
  const char* name;
  const char* key;
};
// Each key must be spelled exactly as in BuildControls, where the label is recorded under it; a
// key that differs finds no label, and that label keeps its built-in caption.
constexpr LabelKey kLabelKeys[] = {
    {"GoodsTurnLbl", "品番"},       {"GoodsIDLbl", "商品ID"},         {"TradeNameLbl", "商品名"},
    {"PrdExplanLbl", "商品説明"},   {"StockingNumLbl", "仕入個数"},   {"SupplierLbl", "仕入先"},
    {"OPLbl", "発注点"},            {"OQLbl", "発注量"},              {"NumberRemainLbl", "在庫数"},
    {"StockingFeeLbl", "仕入"},     {"StockingTaxLbl", "仕入税"},     {"Cost1Lbl", "経費１"},
    {"Cost2Lbl", "経費２"},         {"CostLbl", "原価"},              {"PlannedPriceLbl", "予定価格"},
    {"StockingDayLbl", "仕入日"},   {"FirstStockingDayLbl", "初回仕入日"}, {"StockMoneyLbl", "在庫金額"},
    {"URLLabel", "URL"},            {"NoteLbl", "備考"},              {"ExStr1Lbl", "追加１"},
    {"ExStr2Lbl", "追加２"},        {"ExStr3Lbl", "追加３"},          {"ExStr4Lbl", "追加４"},
    {"StockPlaceLbl", "保管場所"},  {"ChargePersonLbl", "担当者"},
};

template <typename T>
T* Named(QWidget* parent, const char* name) {
  // The parent owns the widget, so the plain pointers kept in the members need no delete.
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

TBitBtn2* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = Named<TBitBtn2>(parent, name);
  b->SetCaption(U(caption));
  return b;
}

void FillSearchList(XyxSrchItemEdit* edit, const NameMasterList& list) {
  // The whole list is replaced, so names no longer in the master disappear from the box too.
  edit->Items().Clear();
  for (const NameMasterEntry& entry : list) edit->Items().Add(entry.Name);
}

}  // namespace

// A number text as the panel reads it: every ',' removed, the longest
// number at the start taken (blanks before it skipped). Empty texts and
// texts longer than 64 characters hold no value (unset); a text without a
// leading number reads 0 and `hasNumber` tells so.
double kv::ReadPanelNumber(const QString& text, bool* hasNumber) {
  if (hasNumber) *hasNumber = false;
  // The length is measured with the commas still in. Only these two cases are unset: "abc" or a
  // single blank goes on and reads 0, which a caller can tell from a typed 0 only through
  // hasNumber.
  if (text.isEmpty() || text.size() > 64) return kv::kUnsetDouble;
  QString plain = text;
  plain.remove(QLatin1Char(','));
  const QByteArray bytes = plain.trimmed().toLatin1();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+1,200" reads
  // 1200.
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  // Reading stops at the first character that does not fit, and the fixed format knows no
  // exponent: "12abc" reads 12 and "1e3" reads 1.
  const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
  // from_chars also accepts the words inf and nan; they count as no number, as does a value beyond
  // the range of a double.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  if (hasNumber) *hasNumber = true;
  return value;
}

// ---------------------------------------------------------------- creation

TWarehousingForm::TWarehousingForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WarehousingForm"));
  StockRecordInit(shown_);
  ShipmentDispListInit(dispList_);
  // The order counts: the controls must exist before their events are connected, and the styling
  // and ResetToIdle further down use them through plain pointers.
  BuildControls();
  BuildSlotMenus();
  ConnectEvents();
  BuildInputAids();
  BuildSetButtons();
  BuildHistoryMenus();

  // House styles.
  StyleForm(this);
  StylePanel(LPanel);
  StylePanel(RPanel);
  StyleButton(ShipmentBtn);
  StyleButton(ShipmentReferenceBtn);
  for (TBitBtn2* b : {WarehousingManagementBtn, AddStockBtn, ChangeStockBtn, CancelBtn, ShipmentReturnBtn})
    StyleButtonRed(b);
  for (QWidget* w : kv::FormControls(this)) {
    if (kv::IsExactly(w, kv::ControlClass::BaseEdit)) StyleBaseEdit(static_cast<TBaseEdit*>(w));
    if (kv::IsExactly(w, kv::ControlClass::SrchItemEdit)) StyleSearchEdit(static_cast<XyxSrchItemEdit*>(w));
    if (kv::IsExactly(w, kv::ControlClass::DateEdit)) StyleDateEdit(static_cast<TDateEdit*>(w));
  }
  ProductsMemo->SetEnterColor(0xAAFFFF);
  UnlockFormInputs(this, true);
  SortKey sort;
  LoadWarehousingShipmentSortColumn(CurrentProject.Symbol, sort);
  dispList_.AttachGrid(this, ShipmentGrid, sort, 0);
  // The history's commands act on the chosen movement, which follows the
  // grid's every change of its current row (a click, the keys, the wheel,
  // the right click that opens a menu) and stays on its movement through a
  // sort or a refill, as in the movement windows.
  choice_.Follow(dispList_, [this] { ShowChosenMovement(); });
  entryGuard_.SetOwner(this);
  SetListView->SetDisableFontColor(0x2D2D2D);
  ResetToIdle();

  // Made known to the rest of the program only when the panel is complete, since from here on
  // other code can reach it through the pointer, the links and the grid hooks. The hooks capture
  // this, so the destructor has to take them back.
  WarehousingForm = this;
  kv::RegisterApplicationWindow(this);
  kv::RegisterReceivingPanelLink(this);
  kv::RegisterReceivingPanelFrameLink(this);
  kv::SetReceivingHistoryGridHooks({[this](int count) { ShipmentGrid->SetColCount(count); },
                                    [this] { ApplyHistoryGridSettings(); }});
}

TWarehousingForm::~TWarehousingForm() {
  // The ways in from outside are closed first, in the reverse order of the constructor, so that
  // nothing calls into a panel that is half taken down.
  kv::SetReceivingHistoryGridHooks({});
  kv::WithdrawReceivingPanelFrameLink(this);
  kv::WithdrawReceivingPanelLink(this);
  if (WarehousingForm == this) WarehousingForm = nullptr;
  for (kv::MediaPlayer* player : MediaPlayers) StopMediaPlayer(player);
  // The grid is a child widget and outlives the members: QWidget's destructor deletes it after
  // dispList_ and choice_ are gone. It must therefore stop calling back and be detached while they
  // still exist.
  ShipmentGrid->SetOnCurrentChanged({});
  dispList_.OnFilled = nullptr;
  dispList_.DetachGrid();
}

// Builds the whole widget tree in code: the caption strip, the scroll box with its three columns
// and the button bar. The row counter walks down the field grid and each block leaves it at the
// next free row, so a block put in between moves the ones below it by itself.
void TWarehousingForm::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The caption of a panel that stands alone; in a dock, the dock's title
  // says it and this strip is hidden (its label is shown with the other
  // labels when the inputs are unlocked, the strip is not).
  captionStrip_ = Named<QWidget>(this, "CaptionStrip");
  auto* strip = new QHBoxLayout(captionStrip_);
  strip->setContentsMargins(0, 0, 0, 0);
  CaptionLabel = Named<QLabel>(captionStrip_, "CaptionLabel");
  strip->addWidget(CaptionLabel);
  outer->addWidget(captionStrip_);

  // The body lies on a page of the scroll box at its natural height (never
  // squeezed); the page ends 2 pixels below FirstStockingDayEdit unless the
  // view is taller, so what lies lower is cut off in a short dock.
  ScrollBox = Named<QScrollArea>(this, "ScrollBox");
  ScrollBox->setFrameShape(QFrame::NoFrame);
  // UpdateScrollRange sets the size of the page; a resizable scroll area would stretch the page to
  // the view and undo that.
  ScrollBox->setWidgetResizable(false);
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent; ScrollBox->setWidget further down takes it over.
  auto* page = Named<QWidget>(nullptr, "ScrollPage");
  auto* body = Named<QWidget>(page, "BodyPanel");
  bodyPanel_ = body;
  auto* bodyLayout = new QHBoxLayout(body);
  bodyLayout->setContentsMargins(2, 2, 2, 2);
  Label6 = Named<QLabel>(body, "Label6");
  Label6->setText(U("表示対象となる在庫情報が選択されていません"));
  Label6->setAlignment(Qt::AlignCenter);
  bodyLayout->addWidget(Label6);

  // Left: the item fields.
  LPanel = Named<QWidget>(body, "LPanel");
  auto* grid = new QGridLayout(LPanel);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  int row = 0;
  // Records each label under its fixed key. The key stays the same when ApplyItemCaptions changes
  // the text shown, so FieldLabel still finds the label afterwards.
  auto label = [&](const char* name, const char* key) {
    auto* l = Named<QLabel>(LPanel, name);
    l->setText(U(key));
    labels_.emplace_back(U(key), l);
    return l;
  };
  GoodsTurnEdit = Named<TBaseEdit>(LPanel, "GoodsTurnEdit");
  auto* turnButtons = new QWidget(LPanel);
  auto* turnLayout = new QHBoxLayout(turnButtons);
  turnLayout->setContentsMargins(0, 0, 0, 0);
  PrevGoodsTurnBtn = Button(turnButtons, "PrevGoodsTurnBtn", "<");
  PrevGoodsTurnBtn->setToolTip(U("前の在庫"));
  NextGoodsTurnBtn = Button(turnButtons, "NextGoodsTurnBtn", ">");
  NextGoodsTurnBtn->setToolTip(U("次の在庫"));
  turnLayout->addWidget(PrevGoodsTurnBtn);
  turnLayout->addWidget(NextGoodsTurnBtn);
  // The item number and the goods ID keep room for ten characters; the
  // small buttons beside them stay small.
  GoodsTurnEdit->setMinimumWidth(90);
  grid->addWidget(label("GoodsTurnLbl", "品番"), row, 0);
  grid->addWidget(GoodsTurnEdit, row, 1);
  grid->addWidget(turnButtons, row, 2);
  GoodsIDEdit = Named<XyxSrchItemEdit>(LPanel, "GoodsIDEdit");
  GoodsMasterRefBtn = Button(LPanel, "GoodsMasterRefBtn", "...");
  GoodsMasterRefBtn->setToolTip(U("商品マスタ参照"));
  GoodsIDEdit->setMinimumWidth(90);
  for (TBitBtn2* b : {PrevGoodsTurnBtn, NextGoodsTurnBtn, GoodsMasterRefBtn}) b->setFixedWidth(24);
  grid->addWidget(label("GoodsIDLbl", "商品ID"), row, 3);
  grid->addWidget(GoodsIDEdit, row, 4);
  grid->addWidget(GoodsMasterRefBtn, row, 5);
  ++row;
  TradeNameEdit = Named<XyxSrchItemEdit>(LPanel, "TradeNameEdit");
  grid->addWidget(label("TradeNameLbl", "商品名"), row, 0);
  grid->addWidget(TradeNameEdit, row, 1, 1, 5);
  ++row;
  ProductsMemo = Named<TBaseMemo>(LPanel, "ProductsMemo");
  ProductsMemo->setFixedHeight(44);
  grid->addWidget(label("PrdExplanLbl", "商品説明"), row, 0);
  grid->addWidget(ProductsMemo, row, 1, 1, 5);
  ++row;
  // Puts one or two labelled boxes in a row and moves on to the next row. With b null the right
  // half stays empty and lb and kb are not read, as for 備考.
  auto pair = [&](QWidget* a, const char* la, const char* ka, QWidget* b, const char* lb, const char* kb) {
    grid->addWidget(label(la, ka), row, 0);
    grid->addWidget(a, row, 1, 1, 2);
    if (b) {
      grid->addWidget(label(lb, kb), row, 3);
      grid->addWidget(b, row, 4, 1, 2);
    }
    ++row;
  };
  StockingFeeEdit = Named<TBaseEdit>(LPanel, "StockingFeeEdit");
  StockingTaxEdit = Named<TBaseEdit>(LPanel, "StockingTaxEdit");
  Cost1Edit = Named<TBaseEdit>(LPanel, "Cost1Edit");
  Cost2Edit = Named<TBaseEdit>(LPanel, "Cost2Edit");
  CostEdit = Named<TBaseEdit>(LPanel, "CostEdit");
  PlannedPriceEdit = Named<TBaseEdit>(LPanel, "PlannedPriceEdit");
  NStockEdit = Named<TBaseEdit>(LPanel, "NStockEdit");
  StockNumEdit = Named<TBaseEdit>(LPanel, "StockNumEdit");
  StockMoneyEdit = Named<TBaseEdit>(LPanel, "StockMoneyEdit");
  OPEdit = Named<TBaseEdit>(LPanel, "OPEdit");
  OQEdit = Named<TBaseEdit>(LPanel, "OQEdit");
  UnitEdit = Named<XyxSrchItemEdit>(LPanel, "UnitEdit");
  SupplierEdit = Named<XyxSrchItemEdit>(LPanel, "SupplierEdit");
  ChargePersonEdit = Named<XyxSrchItemEdit>(LPanel, "ChargePersonEdit");
  StockPlaceEdit = Named<XyxSrchItemEdit>(LPanel, "StockPlaceEdit");
  StockingDayEdit = Named<TDateEdit>(LPanel, "StockingDayEdit");
  FirstStockingDayEdit = Named<TDateEdit>(LPanel, "FirstStockingDayEdit");
  URLEdit = Named<TBaseEdit>(LPanel, "URLEdit");
  NoteEdit = Named<TBaseEdit>(LPanel, "NoteEdit");
  ExStr1Edit = Named<TBaseEdit>(LPanel, "ExStr1Edit");
  ExStr2Edit = Named<TBaseEdit>(LPanel, "ExStr2Edit");
  ExStr3Edit = Named<TBaseEdit>(LPanel, "ExStr3Edit");
  ExStr4Edit = Named<TBaseEdit>(LPanel, "ExStr4Edit");
  pair(SupplierEdit, "SupplierLbl", "仕入先", ChargePersonEdit, "ChargePersonLbl", "担当者");
  // 仕入個数 with its unit.
  {
    grid->addWidget(label("StockingNumLbl", "仕入個数"), row, 0);
    NStockEdit->setMinimumWidth(48);
    grid->addWidget(NStockEdit, row, 1);
    auto* unitLbl = Named<QLabel>(LPanel, "UnitLbl");
    unitLbl->setText(U("単位"));
    auto* unitBox = new QWidget(LPanel);
    auto* unitLayout = new QHBoxLayout(unitBox);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->addWidget(unitLbl);
    UnitEdit->setMinimumWidth(56);
    unitLayout->addWidget(UnitEdit);
    grid->addWidget(unitBox, row, 2);
    grid->addWidget(label("NumberRemainLbl", "在庫数"), row, 3);
    grid->addWidget(StockNumEdit, row, 4, 1, 2);
    ++row;
  }
  pair(StockingFeeEdit, "StockingFeeLbl", "仕入", StockingTaxEdit, "StockingTaxLbl", "仕入税");
  pair(Cost1Edit, "Cost1Lbl", "経費１", Cost2Edit, "Cost2Lbl", "経費２");
  pair(CostEdit, "CostLbl", "原価", StockMoneyEdit, "StockMoneyLbl", "在庫金額");
  pair(PlannedPriceEdit, "PlannedPriceLbl", "予定価格", StockPlaceEdit, "StockPlaceLbl", "保管場所");
  pair(OPEdit, "OPLbl", "発注点", OQEdit, "OQLbl", "発注量");
  {
    grid->addWidget(label("URLLabel", "URL"), row, 0);
    grid->addWidget(URLEdit, row, 1, 1, 4);
    URLJumpBtn = Button(LPanel, "URLJumpBtn", "...");
    URLJumpBtn->setFixedWidth(24);
    grid->addWidget(URLJumpBtn, row, 5);
    ++row;
  }
  pair(ExStr1Edit, "ExStr1Lbl", "追加１", ExStr2Edit, "ExStr2Lbl", "追加２");
  pair(ExStr3Edit, "ExStr3Lbl", "追加３", ExStr4Edit, "ExStr4Lbl", "追加４");
  // 備考 stands just above 仕入日, where Enter goes from it.
  pair(NoteEdit, "NoteLbl", "備考", nullptr, nullptr, nullptr);
  // The dates come last: the scroll range ends just below 初回仕入日, so
  // every field lies within it.
  {
    // Puts a date box and its day stepper side by side in a container and returns the container
    // for the field grid. The box was created under LPanel and moves into the container here; the
    // stepper is handed out through the reference, so that FinishEntry can show or hide it.
    auto dated = [&](TDateEdit* edit, QWidget*& stepper, const char* name) {
      auto* box = new QWidget(LPanel);
      auto* layout = new QHBoxLayout(box);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(1);
      edit->setParent(box);
      auto* upDown = new kv::DateStepper(box);
      upDown->setObjectName(QString::fromLatin1(name));
      upDown->SetOnStep([this, edit](int days) { StepDate(edit, days); });
      upDown->setFixedSize(18, 24);
      stepper = upDown;
      layout->addWidget(edit, 1);
      layout->addWidget(upDown);
      return box;
    };
    QWidget* stocking = dated(StockingDayEdit, SalesDayUpDownBtn, "SalesDayUpDownBtn");
    QWidget* first = dated(FirstStockingDayEdit, FirstStockingDayUpDownBtn, "FirstStockingDayUpDownBtn");
    pair(stocking, "StockingDayLbl", "仕入日", first, "FirstStockingDayLbl", "初回仕入日");
  }
  // Spare height stays below the fields.
  grid->setRowStretch(row, 1);
  // The amounts and quantities are numbers.
  for (TBaseEdit* e : {StockingFeeEdit, StockingTaxEdit, Cost1Edit, Cost2Edit, CostEdit, PlannedPriceEdit, NStockEdit,
                       StockNumEdit, StockMoneyEdit, OPEdit, OQEdit}) {
    e->setAlignment(Qt::AlignRight);
    StyleNumberEdit(e);
  }
  bodyLayout->addWidget(LPanel, 3);

  // Centre: the picture slotRow and the set composition.
  CPanel = Named<QWidget>(body, "CPanel");
  auto* centre = new QVBoxLayout(CPanel);
  centre->setContentsMargins(4, 4, 4, 4);
  auto* slotRow = new QHBoxLayout;
  static const char* const kPanels[] = {"ImagePanel1", "ImagePanel2", "ImagePanel3"};
  static const char* const kImages[] = {"PhotoImage", "PhotoImage2", "PhotoImage3"};
  static const char* const kPlaceholders[] = {"ImageUnSetupLabel", "ImageUnSetupLabel2", "ImageUnSetupLabel3"};
  for (std::size_t i = 0; i < 3; ++i) {
    ImagePanels[i] = Named<QWidget>(CPanel, kPanels[i]);
    // Wide enough for the placeholder's caption.
    ImagePanels[i]->setFixedSize(72, 72);
    PhotoImages[i] = Named<kv::ImageBase>(ImagePanels[i], kImages[i]);
    PhotoImages[i]->setGeometry(2, 2, 68, 68);
    ImageUnSetupLabels[i] = Named<QLabel>(ImagePanels[i], kPlaceholders[i]);
    ImageUnSetupLabels[i]->setText(U("画像/動画無"));
    ImageUnSetupLabels[i]->setAlignment(Qt::AlignCenter);
    ImageUnSetupLabels[i]->setGeometry(2, 2, 68, 68);
    // The placeholder lies over the slot: a click on an empty slot is the
    // slot's click.
    ImageUnSetupLabels[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    MediaPlayers[i] = new kv::MediaPlayer(this);
    MediaPlayers[i]->setObjectName(QStringLiteral("MediaPlayer%1").arg(i + 1));
    slotRow->addWidget(ImagePanels[i]);
  }
  centre->addLayout(slotRow);
  ColonyGroupBox = Named<QGroupBox>(CPanel, "ColonyGroupBox");
  ColonyGroupBox->setTitle(U(" セット商品構成 "));
  auto* colony = new QVBoxLayout(ColonyGroupBox);
  SetListView = Named<TListView2>(ColonyGroupBox, "SetListView");
  SetListView->setColumnCount(3);
  SetListView->setHeaderLabels({U("品番"), U("商品名"), U("個数")});
  SetListView->SetCodeColumn(0, true);
  // 個数 stays in view at the right, wide enough for a quantity of
  // -999,999; 商品名 takes the room the box leaves.
  SetListView->setColumnWidth(0, 80);
  SetListView->setColumnWidth(2, 60);
  // With the last section stretching, 個数 would take the spare width that is meant for 商品名.
  SetListView->header()->setStretchLastSection(false);
  SetListView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  SetListView->setRootIsDecorated(false);
  SetListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetListView->SetOnCustomDrawItem(&DrawListItem);
  colony->addWidget(SetListView);
  auto* setButtons = new QHBoxLayout;
  AddSetBtn = Button(ColonyGroupBox, "AddSetBtn", "追加");
  ModifySetBtn = Button(ColonyGroupBox, "ModifySetBtn", "変更");
  DeleteSetBtn = Button(ColonyGroupBox, "DeleteSetBtn", "削除");
  DiagramBtn = Button(ColonyGroupBox, "DiagramBtn", "構成図");
  for (TBitBtn2* b : {AddSetBtn, ModifySetBtn, DeleteSetBtn, DiagramBtn}) setButtons->addWidget(b);
  colony->addLayout(setButtons);
  centre->addWidget(ColonyGroupBox, 1);
  bodyLayout->addWidget(CPanel, 2);

  // Right: the in/out history.
  RPanel = Named<QWidget>(body, "RPanel");
  auto* right = new QVBoxLayout(RPanel);
  right->setContentsMargins(4, 4, 4, 4);
  Label1 = Named<QLabel>(RPanel, "Label1");
  Label1->setText(U("入庫・出庫は行われていません"));
  Label1->setAlignment(Qt::AlignCenter);
  ShipmentGrid = Named<XyxGrid>(RPanel, "ShipmentGrid");
  // Row 0 the header, row 1 the item's totals; the movements below them.
  ShipmentGrid->SetRowCount(3);
  // Two of the three rows are fixed, which leaves one ordinary row before the first fill.
  ShipmentGrid->SetFixedRows(2);
  right->addWidget(Label1);
  right->addWidget(ShipmentGrid, 1);
  bodyLayout->addWidget(RPanel, 4);
  ScrollBox->setWidget(page);
  outer->addWidget(ScrollBox, 1);

  // The bottom buttons.
  Panel2 = Named<QWidget>(this, "Panel2");
  auto* bottom = new QHBoxLayout(Panel2);
  bottom->setContentsMargins(4, 2, 4, 2);
  WarehousingManagementBtn = Button(Panel2, "WarehousingManagementBtn", "入庫");
  AddStockBtn = Button(Panel2, "AddStockBtn", "在庫追加");
  ChangeStockBtn = Button(Panel2, "ChangeStockBtn", "在庫変更");
  CancelBtn = Button(Panel2, "CancelBtn", "キャンセル");
  ShipmentBtn = Button(Panel2, "ShipmentBtn", "出庫");
  ShipmentReferenceBtn = Button(Panel2, "ShipmentReferenceBtn", "出庫参照");
  ShipmentReturnBtn = Button(Panel2, "ShipmentReturnBtn", "取戻");
  for (TBitBtn2* b : {WarehousingManagementBtn, AddStockBtn, ChangeStockBtn, CancelBtn})
    bottom->addWidget(b);
  bottom->addStretch(1);
  for (TBitBtn2* b : {ShipmentBtn, ShipmentReferenceBtn, ShipmentReturnBtn}) bottom->addWidget(b);
  outer->addWidget(Panel2);

  // Tab and Enter walk the fields as they stand; the small buttons beside
  // them are for the mouse (Enter on one would act on it).
  for (QWidget* w : std::initializer_list<QWidget*>{PrevGoodsTurnBtn, NextGoodsTurnBtn, GoodsMasterRefBtn, URLJumpBtn,
                                                    SalesDayUpDownBtn, FirstStockingDayUpDownBtn})
    kv::SetTabStop(w, false);
  // setTabOrder links only two neighbours, so the chain is made pair by pair. CurrentInputs and
  // InputsReading walk the same list: an input box missing from TabOrder() would also be missing
  // from what the entry guard reads.
  const std::vector<QWidget*> order = TabOrder();
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // Tab leaves 商品説明 for the next field instead of typing a tab.
  ProductsMemo->setTabChangesFocus(true);

  HistoryRefTimer = new QTimer(this);
  HistoryRefTimer->setObjectName(QStringLiteral("HistoryRefTimer"));
  HistoryRefTimer->setSingleShot(true);
  // Each ShowItem starts the timer anew, so while the selection moves on within 500 ms no history
  // is read; only the item it rests on gets one.
  HistoryRefTimer->setInterval(500);
  DispPhotoTimer = new QTimer(this);
  DispPhotoTimer->setObjectName(QStringLiteral("DispPhotoTimer"));
  DispPhotoTimer->setSingleShot(true);
  // The pictures come sooner than the history, after 100 ms of rest.
  DispPhotoTimer->setInterval(100);
}

void TWarehousingForm::ConnectEvents() {
  // Each box passes itself as the sender, because the quantity and the price have work of their
  // own in the handler; the other boxes only lead to a new cost.
  for (TBaseEdit* e : NumberEdits())
    connect(e, &QLineEdit::textChanged, this, [this, e] { StockingFeeEditChange(e); });
  for (TBaseEdit* e : {CostEdit, PlannedPriceEdit}) connect(e, &QLineEdit::textChanged, this, [this] { CostEditChange(); });
  // A text typed, computed or emptied replaces the stored amount a box was
  // filled with.
  for (TBaseEdit* e : AmountEdits())
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      if (!fillingFields_) shownAmounts_.erase(e);
    });
  // While an import holds a movement open, the one-shot timers wait until
  // it has ended.
  connect(HistoryRefTimer, &QTimer::timeout, this, [this] {
    // Starting the one-shot timer again gives it another full interval, so it asks again every 500
    // ms until no movement is open.
    if (kv::StockMovementScope::AnyOpen())
      HistoryRefTimer->start();
    else
      HistoryRefTimerTimer();
  });
  connect(DispPhotoTimer, &QTimer::timeout, this, [this] {
    if (kv::StockMovementScope::AnyOpen())
      DispPhotoTimer->start();
    else
      DispPhotoTimerTimer();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(NextGoodsTurnBtn, &QPushButton::clicked, this, [this] {
    const QString turn = GoodsTurnEdit->text();
    if (turn.isEmpty()) return;
    const QString next = IncrementGoodsTurn(turn);
    // An empty result means there is no number to go to; the box then keeps the one it has.
    if (!next.isEmpty()) GoodsTurnEdit->setText(next);
  });
  connect(PrevGoodsTurnBtn, &QPushButton::clicked, this, [this] {
    const QString turn = GoodsTurnEdit->text();
    if (turn.isEmpty()) return;
    const QString previous = DecrementGoodsTurn(turn);
    if (!previous.isEmpty()) GoodsTurnEdit->setText(previous);
  });
  // Shipping, shipment reference and take-back are the main window's own
  // commands; the buttons only forward to its buttons.
  auto forward = [this](TBitBtn2* own, TBitBtn2* TMainForm::*target) {
    connect(own, &QPushButton::clicked, this, [this, target] {
      if (TMainForm* main = MainWindow())
        if (TBitBtn2* button = main->*target) button->click();
    });
  };
  forward(ShipmentBtn, &TMainForm::ShipmentBtn);
  forward(ShipmentReferenceBtn, &TMainForm::ShipmentReferenceBtn);
  forward(ShipmentReturnBtn, &TMainForm::ShipmentReturnBtn);
  ConnectCommitEvents();
}

std::vector<QWidget*> TWarehousingForm::TabOrder() const {
  // The fields row by row, left to right; then the set composition, the
  // history and the buttons below.
  return {GoodsTurnEdit,    GoodsIDEdit,      TradeNameEdit,  ProductsMemo,
          SupplierEdit,     ChargePersonEdit, NStockEdit,     UnitEdit,
          StockNumEdit,     StockingFeeEdit,  StockingTaxEdit, Cost1Edit,
          Cost2Edit,        CostEdit,         StockMoneyEdit, PlannedPriceEdit,
          StockPlaceEdit,   OPEdit,           OQEdit,         URLEdit,
          ExStr1Edit,       ExStr2Edit,       ExStr3Edit,     ExStr4Edit,
          NoteEdit,         StockingDayEdit,  FirstStockingDayEdit,
          SetListView,      AddSetBtn,        ModifySetBtn,   DeleteSetBtn,
          DiagramBtn,       ShipmentGrid,     WarehousingManagementBtn, AddStockBtn,
          ChangeStockBtn,   CancelBtn,        ShipmentBtn,    ShipmentReferenceBtn,
          ShipmentReturnBtn};
}

std::array<TBaseEdit*, 8> TWarehousingForm::NumberEdits() const {
  return {StockingFeeEdit, StockingTaxEdit, Cost1Edit, Cost2Edit, NStockEdit, StockNumEdit, OPEdit, OQEdit};
}

// Looks a label up by its fixed key, not by its present text; an unknown key gives nullptr.
QLabel* TWarehousingForm::FieldLabel(const QString& key) const {
  for (const auto& [k, l] : labels_)
    if (k == key) return l;
  return nullptr;
}

// ---------------------------------------------------------------- helpers

TMainForm* TWarehousingForm::MainWindow() const {
  // Looked up by name at each call. Null when there is no such window or it is of another class,
  // so the result has to be tested before use.
  return qobject_cast<TMainForm*>(FindFormByName(QStringLiteral("MainForm")));
}

void TWarehousingForm::SetCommandState(int state) {
  if (TMainForm* main = MainWindow()) main->SetCommandState(state);
}

void TWarehousingForm::SetPanelColor(unsigned color) {
  for (QWidget* panel : {CPanel, LPanel, RPanel}) kv::SetControlColor(panel, TColor(color));
}

void TWarehousingForm::SetGridCellColors(unsigned color) {
  ShipmentGrid->SetActiveCellColor(TColor(color));
  ShipmentGrid->SetSelectCellColor(TColor(color));
}

void TWarehousingForm::SetPanelsVisible(bool visible) {
  for (QWidget* panel : {CPanel, LPanel, RPanel}) panel->setVisible(visible);
  // Label6 says that no item is chosen, so it is shown exactly when the three panels are not.
  Label6->setVisible(!visible);
}

void TWarehousingForm::ShowHistoryGrid(bool shown) {
  ShipmentGrid->setVisible(shown);
  Label1->setVisible(!shown);
}

QString TWarehousingForm::Caption() const {
  switch (panelMode_) {
    case 2:
      return U("入庫処理");
    case 3:
      return U("在庫変更");
    case 4:
      return U("在庫追加");
    default:
      return U("在庫参照");
  }
}

// Every entry ends here: caption, colours, the panels, the window shown.
void TWarehousingForm::FinishEntry(unsigned color) {
  // Caption() reads panelMode_, so a mode has to be set before its entry comes here.
  SetPanelColor(color);
  setWindowTitle(Caption());
  CaptionLabel->setText(Caption());
  if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(Caption());
  SetPanelsVisible(true);
  // A stepper beside a read-only date would still change it, so it is shown only where the box
  // takes input.
  SalesDayUpDownBtn->setVisible(!StockingDayEdit->isReadOnly());
  FirstStockingDayUpDownBtn->setVisible(!FirstStockingDayEdit->isReadOnly());
  // Unlocking shows every label; the label behind the grid follows it.
  Label1->setVisible(ShipmentGrid->isHidden());
  // isHidden() tells the widget's own state; isVisible() would also be false when only a parent,
  // such as a closed dock, is hidden.
  if (isHidden()) show();
  // Comes after show(), because the fields count towards the scroll range only while they are
  // visible.
  UpdateScrollRange();
}

void TWarehousingForm::ClearSlots() {
  kv::SlotPictures pictures{PhotoImages[0], PhotoImages[1], PhotoImages[2]};
  kv::SlotPlaceholders placeholders{ImageUnSetupLabels[0], ImageUnSetupLabels[1], ImageUnSetupLabels[2]};
  kv::SlotPlayers players{MediaPlayers[0], MediaPlayers[1], MediaPlayers[2]};
  for (int i = 0; i < 3; ++i) ClearMediaSlot(i, pictures, placeholders, players);
  // The names go with the pictures: a DispPhotoTimer still running would otherwise bring back the
  // pictures of the item shown before.
  for (QString& name : slotNames_) name.clear();
}

void TWarehousingForm::FocusFirstInput(QWidget* from) {
  QWidget* w = from;
  // The focus chain is a ring, so the walk ends when it is back at its start; the 200 steps are a
  // second bound in case the start is not met again.
  for (int guard = 0; w && guard < 200; ++guard) {
    auto* line = qobject_cast<QLineEdit*>(w);
    // A read-only line edit still accepts the Tab focus, so it has to be ruled out by a test of
    // its own.
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && (!line || !line->isReadOnly())) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
    w = w->nextInFocusChain();
    if (w == from) break;
  }
}

void TWarehousingForm::LoadInputLists() {
  NameMasterList places, suppliers, units;
  // The leading :: is needed, because inside the class the bare name finds the member function,
  // which takes no list. A list that cannot be loaded leaves the box with the entries it had.
  if (::LoadStockPlaces(places)) FillSearchList(StockPlaceEdit, places);
  ChargePersonList persons;
  if (LoadChargePersons(persons)) {
    ChargePersonEdit->Items().Clear();
    for (const ChargePersonEntry& entry : persons) ChargePersonEdit->Items().Add(entry.Name);
  }
  if (LoadSuppliers(suppliers)) FillSearchList(SupplierEdit, suppliers);
  if (LoadUnitNames(units)) FillSearchList(UnitEdit, units);
}

void TWarehousingForm::LoadStockPlaces() {
  NameMasterList places;
  if (::LoadStockPlaces(places)) FillSearchList(StockPlaceEdit, places);
}

void TWarehousingForm::StopAllPlayers() {
  for (kv::MediaPlayer* player : MediaPlayers) StopMediaPlayer(player);
}

bool TWarehousingForm::CancelWhenActive() {
  // Cancels only when the button itself could be clicked; true tells the caller that a cancel took
  // place.
  if (!CancelBtn->isVisible() || !CancelBtn->GetEnabled()) return false;
  CancelBtnClick();
  return true;
}

// ---------------------------------------------------------------- modes

void TWarehousingForm::ShowReference(const QString& goodsTurn) {
  // Ended before the boxes are filled again: what ShowItem writes is the stored item and no entry.
  entryGuard_.End();
  SetGridCellColors(ColorSettings.COLOR_GRIDSELROWCOLOR);
  if (panelMode_ != 1) {
    SetPanelColor(kReferenceColor);
    SetCommandState(0);
  }
  // A panel that is not visible takes only the colours and the command state; its fields and
  // panelMode_ stay as they are.
  if (!isVisible()) return;
  LockFormInputs(this);
  CancelBtn->hide();
  CancelBtn->SetEnabled(false);
  for (TBitBtn2* b : {GoodsMasterRefBtn, NextGoodsTurnBtn, PrevGoodsTurnBtn}) b->hide();
  // Comes after the general lock, so that this button stays usable in the reference.
  UnlockInputControl(URLJumpBtn, false);
  ShowItem(goodsTurn);
  for (TBitBtn2* b : {AddSetBtn, ModifySetBtn, DeleteSetBtn}) b->SetEnabled(false);
  // Read after ShowItem, so that it is about the item now in the fields.
  const bool isSet = StockRecordHasGoodsTurn(shown_) && shown_.isSet;
  DiagramBtn->SetEnabled(isSet);
  // A disabled group box would disable every control in it. It stays enabled for a set so that
  // DiagramBtn can be clicked, while the list inside is disabled on its own.
  ColonyGroupBox->setEnabled(isSet);
  SetListView->setEnabled(false);
  panelMode_ = 1;
  FinishEntry(kReferenceColor);
}

void TWarehousingForm::SetButtonEnabled(kv::PanelButton button, bool enabled) {
  TBitBtn2* target = nullptr;
  switch (button) {
    case kv::PanelButton::WarehousingManagement:
      target = WarehousingManagementBtn;
      break;
    case kv::PanelButton::AddStock:
      target = AddStockBtn;
      break;
    case kv::PanelButton::ChangeStock:
      target = ChangeStockBtn;
      break;
    case kv::PanelButton::Shipment:
      target = ShipmentBtn;
      break;
    case kv::PanelButton::ShipmentReference:
      target = ShipmentReferenceBtn;
      break;
    case kv::PanelButton::ShipmentReturn:
      target = ShipmentReturnBtn;
      break;
  }
  // A button value without a case above leaves the target null and changes nothing.
  if (target) target->SetEnabled(enabled);
}

void TWarehousingForm::ResetToIdle() {
  entryGuard_.End();
  panelMode_ = 0;
  setWindowTitle(Caption());
  CaptionLabel->setText(Caption());
  // With the number emptied, a history refresh still pending finds no item and reads nothing.
  shownGoodsTurn_.clear();
  SetPanelsVisible(false);
  UpdateScrollRange();
  // WarehousingManagementBtn is not in this list: receiving starts a new item and needs none to be
  // shown.
  for (TBitBtn2* b : {CancelBtn, ChangeStockBtn, AddStockBtn, ShipmentBtn, ShipmentReferenceBtn, ShipmentReturnBtn})
    b->SetEnabled(false);
  StockRecordClearGoodsTurn(shown_);
}

void TWarehousingForm::StartReceiving() {
  LoadInputLists();
  SetListView->clear();
  UnlockFormInputs(this, true);
  // The lock comes after the general unlock; the other way round the unlock would open these boxes
  // again.
  ApplyInputTargets(this, objectName(), [](QWidget* w) { LockInputControl(w); });
  SetCommandState(1);
  DiagramBtn->SetEnabled(false);
  CancelBtn->show();
  CancelBtn->SetEnabled(true);
  for (TBitBtn2* b : {AddSetBtn, ModifySetBtn, DeleteSetBtn}) b->SetEnabled(true);
  ColonyGroupBox->setEnabled(true);
  SetListView->setEnabled(true);
  SetGridCellColors(ColorSettings.COLOR_GRIDCOLOR);
  ClearSlots();
  ProductsMemo->show();
  QString next;
  NextGoodsTurn(GlobalStockList, next);
  // Without a proposal the box keeps its text.
  if (!next.isEmpty()) GoodsTurnEdit->setText(next);
  // Set before the quantities below. Live values apply only in the entry modes, so the quantity of
  // 1 now reaches the stock and the stock value through the change handlers.
  panelMode_ = 2;
  // In this mode the stock follows the received quantity, see StockingFeeEditChange, so it takes
  // no typing of its own.
  LockInputControl(StockNumEdit);
  StockNumEdit->setText(QStringLiteral("1"));
  NStockEdit->setText(QStringLiteral("1"));
  const QString today = Today();
  StockingDayEdit->setText(today);
  for (QWidget* w : {static_cast<QWidget*>(FirstStockingDayEdit), static_cast<QWidget*>(FieldLabel(U("初回仕入日")))})
    w->show();
  FirstStockingDayEdit->setText(today);
  // The first place of the list is the preset; the count is tested because an empty list has no
  // entry 0.
  if (ProjectSettings.ISSTOCKPLACESETTING && StockPlaceEdit->GetItems().Count() > 0)
    StockPlaceEdit->setText(StockPlaceEdit->GetItems().Strings(0));
  ChargePersonEdit->clear();
  SupplierEdit->clear();
  LoadInputLists();
  LockInputControl(StockMoneyEdit);
  LoadGoodsIdList();
  FillTradeNameList();
  // A new item has no history; a refresh still pending for the item shown
  // before would bring that item's back.
  HistoryRefTimer->stop();
  dispList_.Rows.clear();
  ShowHistoryGrid(false);
  FinishEntry(kReceivingColor);
  FocusFirstInput(GoodsIDEdit);
  // Started last, after every preset has been written, so that the presets are the state the entry
  // starts from.
  BeginEntryGuard();
}

bool TWarehousingForm::StartChangingStock(const QString& goodsTurn) {
  // Silent until the method returns, so that writing the stored ID does not run what is connected
  // to a typed one.
  const QSignalBlocker goodsIdBlocker(GoodsIDEdit);
  const int previous = panelMode_;
  try {
    // When the change mode is already on, only the item changes; the boxes are unlocked by then.
    if (panelMode_ != 3) {
      UnlockFormInputs(this, true);
      GoodsIDEdit->SetShowList(false);
    }
    ApplyInputTargets(this, objectName(), [](QWidget* w) { LockInputControl(w); });
    // Stock, received quantity and stock value are not open to typing in this mode, whatever the
    // input targets allow.
    for (TBaseEdit* e : {StockNumEdit, NStockEdit, StockMoneyEdit}) LockInputControl(e);
    CancelBtn->show();
    CancelBtn->SetEnabled(true);
    SetGridCellColors(ColorSettings.COLOR_GRIDCOLOR);
    ShowItem(goodsTurn);
    LoadInputLists();
    {
      // ShowItem has put the received total into this box. It is emptied silently, because with
      // mode 3 already on the signal would sum the cost anew and replace the stored 原価.
      const QSignalBlocker blocker(NStockEdit);
      NStockEdit->clear();
    }
    LoadGoodsIdList();
    FillTradeNameList();
  } catch (...) {
    // A failed start is told to the user and returns false with the earlier mode; panelMode_
    // becomes 3 only when everything above has gone through.
    panelMode_ = previous;
    kv::HandleAppException(QStringLiteral("在庫変更を開始できませんでした。"));
    return false;
  }
  panelMode_ = 3;
  for (TBitBtn2* b : {AddSetBtn, ModifySetBtn, DeleteSetBtn, DiagramBtn}) b->SetEnabled(true);
  ColonyGroupBox->setEnabled(true);
  SetListView->setEnabled(true);
  SetCommandState(3);
  FinishEntry(kChangeColor);
  GoodsTurnEdit->setFocus();
  // Holds the boxes as they were filled, before the user has typed anything.
  changeStart_ = CurrentInputs();
  BeginEntryGuard();
  return true;
}

// Flattens the inputs into one list in a fixed order: the boxes in tab order, the set rows, then
// the picture names. Two readings of unchanged inputs are therefore equal as lists. The texts are
// keyed by widget, so walking that container directly would not give the order on the screen.
QStringList TWarehousingForm::InputsReading() const {
  const ShownInputs inputs = CurrentInputs();
  QStringList reading;
  for (QWidget* box : TabOrder())
    if (const auto text = inputs.texts.find(box); text != inputs.texts.end()) reading << text->second;
  reading << inputs.setRows;
  for (const QString& name : inputs.slotNames) reading << name;
  return reading;
}

void TWarehousingForm::BeginEntryGuard() {
  // The guard gets a function and not a finished list, so each call reads the boxes as they are at
  // that moment.
  entryGuard_.Begin([this] { return InputsReading(); });
}

TWarehousingForm::ShownInputs TWarehousingForm::CurrentInputs() const {
  ShownInputs inputs;
  for (QWidget* box : TabOrder()) {
    // The search and date boxes are line edits too and are caught by this cast; the buttons, the
    // list and the grid in the tab order are passed over.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
      inputs.texts[box] = edit->text();
    else if (box == ProductsMemo)
      inputs.texts[box] = ProductsMemo->toPlainText();
  }
  for (int i = 0; i < SetListView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = SetListView->topLevelItem(i);
    // Part number and count with a tab between them; the name is left out, since the number
    // already says which part it is.
    inputs.setRows << row->text(0) + QLatin1Char('\t') + row->text(2);
  }
  inputs.slotNames = slotNames_;
  return inputs;
}

std::array<TBaseEdit*, 8> TWarehousingForm::AmountEdits() const {
  return {OPEdit, OQEdit, StockingFeeEdit, StockingTaxEdit, Cost1Edit, Cost2Edit, CostEdit, PlannedPriceEdit};
}

double TWarehousingForm::AmountOf(const TBaseEdit* box, int mode) const {
  // In a stock change, a box that still has its entry gives the stored amount and not its text. A
  // stored 0.3333 is shown as 0.33, and reading the box would lose the rest. In the other modes
  // the text counts.
  if (mode == kv::kPanelStockChange)
    if (const auto shown = shownAmounts_.find(box); shown != shownAmounts_.end()) return shown->second;
  return kv::ReadPanelNumber(box->text());
}

void TWarehousingForm::StartStockAdd(const QString& goodsTurn, bool continuous) {
  if (panelMode_ != 4) UnlockFormInputs(this, true);
  // Everything is locked first, then only the boxes that describe one receipt are opened, so the
  // other fields of the item cannot be edited while stock is added.
  LockFormInputs(this);
  for (QWidget* w : std::initializer_list<QWidget*>{SupplierEdit, ChargePersonEdit, NStockEdit, StockingFeeEdit,
                                                    StockingTaxEdit, Cost1Edit, Cost2Edit, StockingDayEdit})
    UnlockInputControl(w, true);
  LoadInputLists();
  continuous_ = continuous;
  for (TBitBtn2* b : {GoodsMasterRefBtn, NextGoodsTurnBtn, PrevGoodsTurnBtn}) b->hide();
  AddStockBtn->SetEnabled(true);
  CancelBtn->show();
  CancelBtn->SetEnabled(true);
  for (TBitBtn2* b : {AddSetBtn, ModifySetBtn, DeleteSetBtn, DiagramBtn}) b->SetEnabled(false);
  ColonyGroupBox->setEnabled(false);
  SetListView->setEnabled(false);
  // The item added to is the one asked for, also when the grid does not
  // show it (a barcode of an item the search hid).
  ShowItem(goodsTurn);
  {
    // The quantity is set silently, because the resulting stock is worked out right here; the
    // handler would do nothing while panelMode_ is not yet an entry mode.
    const QSignalBlocker blocker(NStockEdit);
    const double stock = shown_.在庫数;
    // The item's 発注量 is the first choice for the quantity. With 発注量 5 and stock 12.5, the quantity
    // box shows 5 and the stock box 17, the sum 17.5 cut to a whole number.
    if (!kv::IsUnsetDouble(shown_.発注量)) {
      NStockEdit->setText(ShowNumber(shown_.発注量));
      const double sum = shown_.発注量 + (kv::IsUnsetDouble(stock) ? 0.0 : stock);
      StockNumEdit->setText(ShowNumber(std::trunc(sum), 0));
    } else if (continuous) {
      NStockEdit->setText(QStringLiteral("1"));
      StockNumEdit->setText(kv::IsUnsetDouble(stock) ? QStringLiteral("1") : ShowNumber(std::trunc(stock + 1), 0));
    } else {
      NStockEdit->clear();
    }
  }
  StockingDayEdit->setText(Today());
  ChargePersonEdit->setText(shown_.担当者);
  SupplierEdit->setText(shown_.仕入先);
  FillTradeNameList();
  // With this setting on, the first supplier of the master replaces the item's own supplier set
  // just above; an empty or unreadable list leaves the item's.
  if (ProjectSettings.ISSUPPLIERMASTERSETTING) {
    NameMasterList suppliers;
    if (LoadSuppliers(suppliers) && !suppliers.empty()) SupplierEdit->setText(suppliers.front().Name);
  }
  // Set after the boxes are filled and before FinishEntry, which takes the caption from it.
  panelMode_ = 4;
  SetGridCellColors(0xFFFFFF);
  SetCommandState(2);
  FinishEntry(kAddColor);
  FocusFirstInput(SupplierEdit);
  BeginEntryGuard();
  // A barcode read in continuous capture adds at once.
  if (continuous) WarehousingBtnClick(AddStockBtn);
}

void TWarehousingForm::CancelBtnClick() {
  // The focus leaves the panel's boxes, which the reference locks, for the
  // stock list (after Esc it stood in one of them).
  const QWidget* focused = QApplication::focusWidget();
  // Asked before the selection is shown again, because the locking that follows can already take
  // the focus away from the box.
  const bool focusHere = focused && isAncestorOf(focused);
  MainStockSelectionChanged();
  SetCommandState(0);
  if (focusHere)
    if (XyxGrid* grid = MainStockGrid(); grid && grid->isVisible()) grid->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- display

void TWarehousingForm::ShowItem(const QString& goodsTurn) {
  StockRecord record;
  // An item that is not in the list leaves the panel as it was: no field, number or timer changes.
  if (!FindStockInList(GlobalStockList, goodsTurn, record)) return;
  shown_ = record;
  shownGoodsTurn_ = record.品番;
  if (StockRecordHasGoodsTurn(record)) FillItemFields(record);
  // The fields are filled at once; the history and the pictures wait for their timers, so that
  // moving quickly through the list stays smooth.
  HistoryRefTimer->start();
  LoadSlotNames();
}

void TWarehousingForm::FillItemFields(const StockRecord& record) {
  // Every box shows the stored item: the live values, which belong to
  // typing, stay still while it is written (they would put 仕入 + 仕入税
  // into 原価 where the item stores another cost).
  const QScopedValueRollback<bool> filling(fillingFields_, true);
  GoodsTurnEdit->setText(record.品番);
  GoodsIDEdit->setText(record.商品ID);
  TradeNameEdit->setText(record.商品名);
  // The memo gives its text back with plain line feeds, so the stored line ends are brought to
  // that form when they go in.
  ProductsMemo->setPlainText(QString(record.商品説明).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  NoteEdit->setText(record.備考);
  StockingFeeEdit->setText(ShowNumber(record.仕入));
  StockingTaxEdit->setText(ShowNumber(record.仕入税));
  Cost1Edit->setText(ShowNumber(record.経費１));
  Cost2Edit->setText(ShowNumber(record.経費２));
  CostEdit->setText(ShowNumber(record.原価));
  // Here the box shows the total received so far. StartChangingStock empties it afterwards, and
  // StartStockAdd empties it or puts a proposed quantity in its place.
  NStockEdit->setText(ShowNumber(record.receivedTotal));
  UnitEdit->setText(record.単位);
  OPEdit->setText(ShowNumber(record.発注点));
  OQEdit->setText(ShowNumber(record.発注量));
  PlannedPriceEdit->setText(ShowNumber(record.予定価格));
  StockingDayEdit->setText(record.仕入日);
  FirstStockingDayEdit->setText(record.初回仕入日);
  StockNumEdit->setText(ShowNumber(record.在庫数));
  // An unset cost or stock counts as 0 here, so the stored item shows a stock value of 0; while
  // the user types, CostEditChange empties the box instead.
  const double cost = kv::IsUnsetDouble(record.原価) ? 0.0 : record.原価;
  const double stock = kv::IsUnsetDouble(record.在庫数) ? 0.0 : record.在庫数;
  // The one exact product, as the stock list's 在庫金額: 0.3333 × 1.5 is 0.5.
  StockMoneyEdit->setText(ShowNumber(kv::MoneyProduct(cost, stock)));
  URLEdit->setText(record.URL);
  ExStr1Edit->setText(record.追加１);
  ExStr2Edit->setText(record.追加２);
  ExStr3Edit->setText(record.追加３);
  ExStr4Edit->setText(record.追加４);
  StockPlaceEdit->setText(record.保管場所);
  ChargePersonEdit->setText(record.担当者);
  SupplierEdit->setText(record.仕入先);
  // The amounts at full precision, kept beside the shortened texts for AmountOf. The whole map is
  // replaced, so no entry of the item shown before remains.
  shownAmounts_ = {{OPEdit, record.発注点},         {OQEdit, record.発注量},
                   {StockingFeeEdit, record.仕入},  {StockingTaxEdit, record.仕入税},
                   {Cost1Edit, record.経費１},      {Cost2Edit, record.経費２},
                   {CostEdit, record.原価},         {PlannedPriceEdit, record.予定価格}};
  SetListView->clear();
  if (record.isSet) {
    // A copy, because reading the composition fills the parts into the record and the one passed
    // in is const. If the read fails, the list stays empty.
    StockRecord parts = record;
    if (ReadSetComposition(parts))
      for (const StockSetPart& part : parts.setParts) {
        // Created with the list as its parent, the row is appended to the list and owned by it.
        auto* item = new QTreeWidgetItem(SetListView);
        item->setText(0, part.子品番);
        item->setText(1, part.componentName);
        item->setText(2, FormatNumber(part.個数, 2, 1, true).toQString());
      }
  }
}

void TWarehousingForm::LoadSlotNames() {
  // The pictures of the item the fields show: the grid's selection can
  // start at another row (a range selected upwards or with Shift) or not be
  // on the item at all (a barcode of an item the search hid).
  if (StockRecordHasGoodsTurn(shown_)) {
    shownGoodsTurn_ = shown_.品番;
    slotNames_ = {shown_.写真１, shown_.写真２, shown_.写真３};
  } else {
    StockRecordClearGoodsTurn(shown_);
    shownGoodsTurn_.clear();
    for (QString& name : slotNames_) name.clear();
  }
  // Started without an item as well, so that the slots also follow the emptied names.
  DispPhotoTimer->start();
}

void TWarehousingForm::DispPhotoTimerTimer() {
  DispPhotoTimer->stop();
  // Reads slotNames_ only now, so a change made since the timer was started is what the slots
  // show.
  for (int i = 0; i < 3; ++i) ShowSlotMedia(i, slotNames_[std::size_t(i)]);
}

void TWarehousingForm::HistoryRefTimerTimer() {
  HistoryRefTimer->stop();
  // The history of the item the fields show, read again from the list:
  // whatever the grid's selection holds by now, the rows below the fields
  // are that item's.
  StockRecord item;
  if (!shownGoodsTurn_.isEmpty() && FindStockInList(GlobalStockList, shownGoodsTurn_, item) &&
      StockRecordHasGoodsTurn(item)) {
    // Takes the list's present record, which can be newer than the one the fields were filled
    // from. The boxes are not filled again, so text being typed stays.
    shown_ = item;
    shownGoodsTurn_ = item.品番;
    // Another item's history starts at its first movement; the same item's
    // keeps the movement chosen.
    if (std::exchange(historyOf_, item.品番) != item.品番) choice_.Reset();
    try {
      // The item's rows as the scan's own reads left them, when nothing
      // changed since.
      const std::shared_ptr<const kv::ItemMovementRecords> rows = kv::ItemMovementsOf(shown_.品番);
      if (rows && history_.Build(dispList_, shown_.品番, &item, rows)) {
        MovementRow last;
        // The stock comes from the last movement, so that it agrees with the history on the
        // screen; without a row or with an unset stock it is 0. In stock add, the quantity typed
        // is added to this value.
        shown_.在庫数 = dispList_.GetLastRow(last) && !kv::IsUnsetDouble(last.在庫数) ? last.在庫数 : 0.0;
        if (!FillMovementGrid(dispList_)) dispList_.ClearGrid();
      } else {
        dispList_.ClearGrid();
      }
    } catch (...) {
      // An exception must not leave a function called by the Qt event loop, so it ends here. The
      // grid is emptied, so that no rows of another item stay below these fields.
      dispList_.ClearGrid();
      kv::HandleAppException(QStringLiteral("入出庫履歴を読み込めませんでした。"));
    }
    // The label stands in for the grid, but only while the history panel itself is on the screen.
    Label1->setVisible(ShipmentGrid->isHidden() && RPanel->isVisible());
  } else {
    shownGoodsTurn_.clear();
  }
  ShowChosenMovement();
}

void TWarehousingForm::ShowChosenMovement() {
  if (!StockRecordHasGoodsTurn(shown_)) return;
  TMainForm* main = MainWindow();
  // A hidden grid means that there is no movement to act on, so the main window's shipping and
  // shipment reference buttons are switched off.
  if (ShipmentGrid->isHidden()) {
    if (main) {
      main->ShipmentReferenceBtn->SetEnabled(false);
      main->ShipmentBtn->SetEnabled(false);
    }
    return;
  }
  MovementRow row;
  // In the modes 2 to 4 these same boxes hold what the user is typing, so a movement chosen there
  // must not write into them.
  if (!CurrentMovement(row) || (panelMode_ != 0 && panelMode_ != 1)) return;
  switch (kv::KindOfStored(row.種別)) {
    case kv::MovementKind::Composed:
    case kv::MovementKind::Divided:
      // These two kinds also switch off the take-back, then share the clearing of quantity and
      // date with the kinds below.
      if (main) main->ShipmentReturnBtn->SetEnabled(false);
      [[fallthrough]];
    case kv::MovementKind::TakeBack:
    case kv::MovementKind::Return:
    case kv::MovementKind::StockTaking:
      NStockEdit->clear();
      StockingDayEdit->clear();
      break;
    default:
      // For a row of side 1 the four boxes are emptied; for the others, person and supplier come
      // from the movement itself and the remaining boxes keep their contents.
      if (row.Side == 1) {
        for (QLineEdit* field : std::initializer_list<QLineEdit*>{ChargePersonEdit, SupplierEdit, NStockEdit,
                                                                   StockingDayEdit})
          field->clear();
      } else {
        ChargePersonEdit->setText(row.担当者);
        SupplierEdit->setText(row.仕入先);
      }
  }
}

// Searched by object name among the panel's children; an unknown name gives nullptr.
QMenu* TWarehousingForm::MovementMenu(const QString& name) { return findChild<QMenu*>(name); }

QAction* TWarehousingForm::MovementMenuItem(const QString& name) { return findChild<QAction*>(name); }

void TWarehousingForm::ApplyItemCaptions() {
  for (const LabelKey& entry : kLabelKeys) {
    const QString key = U(entry.key);
    // A key without a label is passed over. The lookup goes by key, so this can run again at each
    // showing and pick up the caption in force.
    if (QLabel* l = FieldLabel(key)) l->setText(kv::ColumnDisplayName(kv::ColumnList::Stock, key));
  }
}

bool TWarehousingForm::ApplyHistoryGridSettings() {
  dispList_.SetupColumns(false);
  return true;
}

// ---------------------------------------------------------------- live values

bool TWarehousingForm::LiveValuesApply() const {
  // True only in the three entry modes and never during a fill, where the computed values would
  // replace the stored ones.
  return !fillingFields_ && (panelMode_ == kv::kPanelReceiving || panelMode_ == kv::kPanelStockChange ||
                             panelMode_ == kv::kPanelStockAdd);
}

// Runs for each of the number boxes. The sender decides on the extra work: a quantity gives a new
// stock, a price a new tax. The cost is then summed for every sender, and writing it into CostEdit
// leads to CostEditChange, which works out the stock value.
void TWarehousingForm::StockingFeeEditChange(QObject* sender) {
  if (!LiveValuesApply()) return;
  const double quantity = kv::ReadPanelNumber(NStockEdit->text());
  const double price = kv::ReadPanelNumber(StockingFeeEdit->text());
  if (sender == NStockEdit) {
    // Both boxes are silent here: a signal from StockNumEdit would enter this method again. As
    // that signal is missing, CostEditChange is called directly after the stock has been set.
    const QSignalBlocker b1(NStockEdit);
    const QSignalBlocker b2(StockNumEdit);
    if (panelMode_ == 2) {
      StockNumEdit->setText(ShowNumber(quantity));
      CostEditChange();
    } else if (panelMode_ == 4) {
      const double stock = shown_.在庫数;
      // With a stock of 10, typing 3 shows 13; with an unset stock or no item, the 3 stands alone.
      // Emptying the quantity brings back the stock as it was.
      if (!kv::IsUnsetDouble(quantity)) {
        const bool alone = kv::IsUnsetDouble(stock) || !StockRecordHasGoodsTurn(shown_);
        StockNumEdit->setText(ShowNumber(alone ? quantity : stock + quantity));
      } else {
        StockNumEdit->setText(kv::IsUnsetDouble(stock) ? QString() : FormatNumber(stock, 2, 1, true).toQString());
      }
      CostEditChange();
    }
  }
  if (sender == StockingFeeEdit) {
    bool rateRead = false;
    const double rate = kv::ReadPanelNumber(ProjectSettings.RATE01, &rateRead);
    // A rate setting that is no number leaves the tax as it stands. With rate 10 and price 1,500
    // the tax is 150, to which the project's decimals and rounding are then applied.
    if (rateRead) {
      const QSignalBlocker blocker(StockingTaxEdit);
      if (kv::IsUnsetDouble(price))
        StockingTaxEdit->clear();
      else
        StockingTaxEdit->setText(ShowNumber(rate * price / 100.0, ProjectSettings.RATEACCURACY01,
                                            kv::RoundingTypeOfChoice(ProjectSettings.RATETYP01)));
    }
  }
  // The cost: the sum of the amounts present; the tax alone is no cost.
  const double tax = kv::ReadPanelNumber(StockingTaxEdit->text());
  // An expense that is switched off in the project counts as unset, whatever its box holds.
  const double expense1 = ProjectSettings.EXPENSE1 ? kv::ReadPanelNumber(Cost1Edit->text()) : kv::kUnsetDouble;
  const double expense2 = ProjectSettings.EXPENSE2 ? kv::ReadPanelNumber(Cost2Edit->text()) : kv::kUnsetDouble;
  // Price 1,000, expense 50 and tax 100 give 1,150. With the tax alone, any stays false and the
  // cost box is emptied; a price of 0 still counts as present.
  double sum = 0;
  bool any = false;
  for (double v : {price, expense1, expense2})
    if (!kv::IsUnsetDouble(v)) {
      sum += v;
      any = true;
    }
  if (any && !kv::IsUnsetDouble(tax)) sum += tax;
  CostEdit->setText(any ? ShowNumber(sum, ProjectSettings.ACCURACY) : QString());
}

void TWarehousingForm::CostEditChange() {
  if (!LiveValuesApply()) return;
  const double cost = kv::ReadPanelNumber(CostEdit->text());
  const double stock = kv::ReadPanelNumber(StockNumEdit->text());
  // If either value is missing, the box is emptied and does not show 0, so a half-finished entry
  // does not look like a stock worth nothing.
  StockMoneyEdit->setText(kv::IsUnsetDouble(cost) || kv::IsUnsetDouble(stock)
                              ? QString()
                              : ShowNumber(kv::MoneyProduct(cost, stock), ProjectSettings.ACCURACY));
}

// ---------------------------------------------------------------- lifecycle

void TWarehousingForm::FormShow() {
  // Grid style, columns and captions are applied anew at each showing, so they follow the settings
  // in force at that time.
  StyleGrid(ShipmentGrid);
  dispList_.SetupColumns(false);
  ApplyItemCaptions();
  // Only a receiving or a change in progress takes the focus: the change goes to the name,
  // receiving to the item number. In the reference the focus stays where it is.
  if (panelMode_ == 2 || panelMode_ == 3) {
    FillTradeNameList();
    (panelMode_ == 3 ? static_cast<QWidget*>(TradeNameEdit) : GoodsTurnEdit)->setFocus();
  }
  MainRestoreDockSize(this);
}

void TWarehousingForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Docked or floating, the dock's own title says the caption: the panel
  // says it only when it stands alone.
  captionStrip_->setVisible(!qobject_cast<QDockWidget*>(parentWidget()));
  FormShow();
  // Comes after FormShow, whose captions and styles can change the heights that are measured.
  UpdateScrollRange();
}

void TWarehousingForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateScrollRange();
}

void TWarehousingForm::UpdateScrollRange() {
  QWidget* page = ScrollBox->widget();
  const QSize view = ScrollBox->viewport()->size();
  // The body gets the height of the view or its own minimum, whichever is larger. With a view of
  // 300, a minimum of 500 and the last date box ending at 420, the body is 500 high and the page
  // 422, so the user can scroll down to the dates and no further.
  bodyPanel_->setGeometry(0, 0, view.width(), std::max(view.height(), bodyPanel_->minimumSizeHint().height()));
  // The layouts are carried out at once, the outer one before the inner one; otherwise the
  // position taken below would still be the one from before the resize.
  if (QLayout* layout = bodyPanel_->layout()) layout->activate();
  if (QLayout* layout = LPanel->layout()) layout->activate();
  int end = view.height();
  // Without visible fields the page is as high as the view, and there is nothing to scroll.
  if (LPanel->isVisible()) {
    const QPoint bottom = FirstStockingDayEdit->mapTo(bodyPanel_, QPoint(0, FirstStockingDayEdit->height()));
    end = bottom.y() + 2;
  }
  page->resize(view.width(), std::max(view.height(), end));
}

bool TWarehousingForm::FormCloseQuery() {
  try {
    // The mode goes first, so that no live value is worked out while the boxes are cleared and
    // unlocked below.
    panelMode_ = 0;
    TMainForm* main = MainWindow();
    GoodsIDEdit->clear();
    // Docked, the dock goes (which also releases the main window's
    // StockRefBtn); the panel itself stays shown inside it for the next
    // time the dock opens.
    if (main && main->BottomPanel && main->BottomPanel->widget() == this)
      main->ShowBottomPanel(false);
    else
      hide();
    // A film or sound must not go on playing behind a closed panel.
    StopAllPlayers();
    UnlockFormInputs(this, true);
  } catch (...) {
    // The close goes on; what failed is told.
    kv::HandleAppException();
  }
  // No path refuses the close, not even a failure above; closeEvent accepts the event without
  // asking for this result.
  return true;
}

void TWarehousingForm::closeEvent(QCloseEvent* event) {
  // The method is called for its clearing up, which leaves the panel idle and its boxes unlocked.
  FormCloseQuery();
  event->accept();
}

// ---------------------------------------------------------------- start-up

void kv::RegisterWarehousingForm() {
  // Only registers a factory; the panel is built when the factory is called, and the main window
  // is looked up at that time.
  kv::RegisterLongLivedWindow(QStringLiteral("TWarehousingForm"), []() -> std::unique_ptr<QWidget> {
    // Created after the main window: the panel lives in its bottom dock,
    // which owns it from then on.
    if (auto* main = qobject_cast<TMainForm*>(FindFormByName(QStringLiteral("MainForm")))) {
      auto* panel = new TWarehousingForm(main);
      main->SetReceivingPanelWidget(panel);
      // Null, because the main window owns the panel by now; a unique_ptr to it would give it a
      // second owner and delete it twice.
      return nullptr;
    }
    // Without a main window the panel stands alone and belongs to the caller.
    return std::make_unique<TWarehousingForm>();
  });
}
