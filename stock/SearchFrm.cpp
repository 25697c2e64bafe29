/*
 * Builds, fills and reads the detailed search form from one table of FieldDef entries, each tying
 * a line's boxes to members of SrchCondRecord. BuildControls turns each entry into a Row once.
 * Every show copies the shared SrchCond into the boxes through ShowCondition, and OkBtnClick
 * copies them back through WriteCondition before it stores the condition and refreshes the main
 * window. Key presses pass the form's eventFilter before the control they are meant for; what it
 * lets through can reach EditKeyDown, which moves the focus between controls.
 */
#include "SearchFrm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <charconv>
#include <cmath>
#include <string>

#include "BitBtn2.h"
#include "ColumnNames.h"
#include "DialogOpeners.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MainWindowHooks.h"
#include "NameMasterNames.h"
#include "NumberFormat.h"
#include "Srchconddef.h"
#include "StateLineEdit.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "XyxSrchItemEdit.h"

namespace {

// Decides three things: the box class in BuildControls, the member array of FieldDef that applies
// (ints for Int, reals for Real, texts for the rest), and the conversion between text and value.
enum class Kind { Text, Int, Real, Date, DropDown };
// Where the label comes from: the display name in the Stock or Shipment column list, or for Fixed
// the column text itself.
enum class Source { Stock, Shipment, Fixed };

using TextField = QString SrchCondRecord::*;
using IntField = std::int32_t SrchCondRecord::*;
using RealField = double SrchCondRecord::*;

// One line of the form: a label and one box, or a lower and an upper box.
struct FieldDef {
  const char* column;  // the label's column key (or its caption for Source::Fixed)
  Source source;
  const char* lower;  // box names: the only box, or the lower one
  const char* upper;  // null for a single box
  Kind kind;
  int maxLength = 0;       // 0: no limit
  int lowerMaxLength = 0;  // the lower box's limit where it differs
  bool upperCase = false;
  bool imeOff = false;
  TEditKeyFilter filter = TEditKeyFilter::None;
  // Index 0 belongs to the lower or only box, 1 to the upper. Just the array that matches kind is
  // filled, and ShowCondition and WriteCondition use it without a null test, so an entry must set
  // a pointer for each box it has.
  TextField texts[2] = {nullptr, nullptr};
  IntField ints[2] = {nullptr, nullptr};
  RealField reals[2] = {nullptr, nullptr};
  // Read only for DropDown; the default has no effect on the other kinds.
  kv::NameMaster master = kv::NameMaster::ChargePerson;
  bool autoSelect = true;
};

using R = SrchCondRecord;
constexpr auto kNum = TEditKeyFilter::Number;
constexpr auto kReal = TEditKeyFilter::RealNumber;

// One box over the full width. upper stays null, so texts[0] is enough. The source is Stock unless
// the caller changes it afterwards.
FieldDef TextDef(const char* column, const char* box, int maxLength, TextField field) {
  FieldDef d{column, Source::Stock, box, nullptr, Kind::Text};
  d.maxLength = maxLength;
  d.texts[0] = field;
  return d;
}

// The filter goes to the box for typing, while Kind::Int decides how the text is read, so a range
// given kReal still ends in 32-bit integers.
FieldDef IntRange(const char* column, const char* lower, const char* upper, TEditKeyFilter filter,
                  IntField from, IntField to, int lowerMaxLength = 0) {
  FieldDef d{column, Source::Stock, lower, upper, Kind::Int};
  d.filter = filter;
  d.imeOff = true;
  d.ints[0] = from;
  d.ints[1] = to;
  d.lowerMaxLength = lowerMaxLength;
  return d;
}

FieldDef RealRange(const char* column, const char* lower, const char* upper, RealField from,
                   RealField to, int lowerMaxLength = 0, bool imeOff = true) {
  FieldDef d{column, Source::Stock, lower, upper, Kind::Real};
  d.filter = kReal;
  d.imeOff = imeOff;
  d.reals[0] = from;
  d.reals[1] = to;
  d.lowerMaxLength = lowerMaxLength;
  return d;
}

// Dates use TextField members because the record holds them as text; no conversion takes place in
// either direction.
FieldDef DateRange(const char* column, Source source, const char* lower, const char* upper,
                   TextField from, TextField to) {
  FieldDef d{column, source, lower, upper, Kind::Date};
  d.imeOff = true;
  d.texts[0] = from;
  d.texts[1] = to;
  return d;
}

// A maxLength of 0 leaves the box without a limit. The master selects the names that FillDropDowns
// loads.
FieldDef DropDown(const char* column, Source source, const char* box, kv::NameMaster master,
                  int maxLength, TextField field) {
  FieldDef d{column, source, box, nullptr, Kind::DropDown};
  d.master = master;
  d.maxLength = maxLength;
  d.texts[0] = field;
  return d;
}

// The fields in the order OK reads them (also the order of the Enter key).
const std::vector<FieldDef>& Fields() {
  // Built once on first use and constant afterwards. Rows keep pointers into this vector, so it
  // must not be changed or rebuilt while a form exists.
  static const std::vector<FieldDef> fields = [] {
    std::vector<FieldDef> f;
    FieldDef goodsTurn = TextDef("品番", "GoodsTurnEdit", 32, &R::goodsTurn);
    goodsTurn.upperCase = true;
    f.push_back(goodsTurn);
    f.push_back(IntRange("通し番号", "SerialNumberLowerEdit", "SerialNumberUpperEdit", kNum,
                         &R::serialFrom, &R::serialTo));
    FieldDef goodsId = TextDef("商品ID", "GoodsIDEdit", 64, &R::goodsId);
    goodsId.upperCase = true;
    goodsId.imeOff = true;
    goodsId.autoSelect = false;
    f.push_back(goodsId);
    f.push_back(TextDef("商品名", "TradeNameEdit", 128, &R::goodsName));
    f.push_back(TextDef("商品説明", "PrdExplanEdit", 128, &R::description));
    f.push_back(TextDef("URL", "URLEdit", 128, &R::url));
    f.push_back(TextDef("備考", "NoteEdit", 128, &R::remarks));
    f.push_back(TextDef("追加１", "ExStr1Edit", 50, &R::extra1));
    f.push_back(TextDef("追加２", "ExStr2Edit", 50, &R::extra2));
    f.push_back(TextDef("追加３", "ExStr3Edit", 50, &R::extra3));
    f.push_back(TextDef("追加４", "ExStr4Edit", 50, &R::extra4));
    f.push_back(DropDown("保管場所", Source::Stock, "StockPlaceEdit", kv::NameMaster::StockPlace, 0,
                         &R::storagePlace));
    f.push_back(DropDown("担当者", Source::Stock, "ChargePersonEdit", kv::NameMaster::ChargePerson, 0,
                         &R::chargePerson));
    f.push_back(IntRange("仕入個数", "StockNumLowerEdit", "StockNumUpperEdit", kReal,
                         &R::purchaseCountFrom, &R::purchaseCountTo));
    f.push_back(IntRange("発注点", "OPLowerEdit", "OPUpperEdit", kReal, &R::reorderPointFrom,
                         &R::reorderPointTo));
    f.push_back(IntRange("発注量", "OQLowerEdit", "OQUpperEdit", kReal, &R::orderQuantityFrom,
                         &R::orderQuantityTo));
    f.push_back(RealRange("仕入", "StockingFeeLowerEdit", "StockingFeeUpperEdit", &R::purchaseFrom,
                          &R::purchaseTo, 9, false));
    f.push_back(RealRange("仕入税", "StockingTaxLowerEdit", "StockingTaxUpperEdit",
                          &R::purchaseTaxFrom, &R::purchaseTaxTo));
    f.push_back(RealRange("経費１", "ProcessCostLowerEdit", "ProcessCostUpperEdit",
                          &R::expense1From, &R::expense1To, 9));
    f.push_back(RealRange("経費２", "DiscrimDocLowerEdit", "DiscrimDocUpperEdit", &R::expense2From,
                          &R::expense2To));
    f.push_back(RealRange("原価", "CostLowerEdit", "CostUpperEdit", &R::costFrom, &R::costTo));
    f.push_back(DateRange("仕入日", Source::Stock, "StockingDayLowerEdit", "StockingDayUpperEdit",
                          &R::purchaseDateFrom, &R::purchaseDateTo));
    f.push_back(DateRange("初回仕入日", Source::Stock, "FirstStockingDayLowerEdit",
                          "FirstStockingDayUpperEdit", &R::firstPurchaseDateFrom,
                          &R::firstPurchaseDateTo));
    f.push_back(IntRange("在庫数", "NumberRemainLowerEdit", "NumberRemainUpperEdit", kReal,
                         &R::stockFrom, &R::stockTo, 9));
    f.push_back(IntRange("出庫数", "NumberDeliveryLowerEdit", "NumberDeliveryUpperEdit", kReal,
                         &R::shippedFrom, &R::shippedTo));
    f.push_back(RealRange("在庫金額", "StockMoneyLowerEdit", "StockMoneyUpperEdit",
                          &R::stockValueFrom, &R::stockValueTo, 9));
    f.push_back(RealRange("販売価格", "SellingPriceLowerEdit", "SellingPriceUpperEdit",
                          &R::sellingPriceFrom, &R::sellingPriceTo));
    f.push_back(RealRange("手数料", "FeeLowerEdit", "FeeUpperEdit", &R::feeFrom, &R::feeTo));
    f.push_back(RealRange("振込金額", "PaymentPriceLowerEdit", "PaymentPriceUpperEdit",
                          &R::transferFrom, &R::transferTo));
    f.push_back(RealRange("粗利", "GrossProfitLowerEdit", "GrossProfitUpperEdit",
                          &R::grossProfitFrom, &R::grossProfitTo));
    f.push_back(RealRange("出庫経費", "ShipmentCostLowerEdit", "ShipmentCostUpperEdit",
                          &R::shippingExpenseFrom, &R::shippingExpenseTo));
    f.push_back(RealRange("予定価格", "PlannedPriceLowerEdit", "PlannedPriceUpperEdit",
                          &R::plannedPriceFrom, &R::plannedPriceTo));
    FieldDef destination = TextDef("出庫先", "ShipmentNameEdit", 128, &R::destination);
    // TextDef has set Stock, but this label's name is looked up among the shipment columns.
    destination.source = Source::Shipment;
    f.push_back(destination);
    f.push_back(DateRange("販売日", Source::Shipment, "SalesDayLowerEdit", "SalesDayUpperEdit",
                          &R::salesDateFrom, &R::salesDateTo));
    f.push_back(DropDown("仕入先", Source::Shipment, "SupplierEdit", kv::NameMaster::Supplier, 128,
                         &R::supplier));
    f.push_back(DropDown("単位", Source::Fixed, "UnitEdit", kv::NameMaster::Unit, 128, &R::unit));
    return f;
  }();
  return fields;
}

QString LabelText(const FieldDef& def) {
  const QString key = QString::fromUtf8(def.column);
  switch (def.source) {
    case Source::Stock: return kv::ColumnDisplayName(kv::ColumnList::Stock, key);
    case Source::Shipment: return kv::ColumnDisplayName(kv::ColumnList::Shipment, key);
    case Source::Fixed: break;
  }
  return key;
}

// An unset number shows as an empty box and 0 as "0", so the two stay apart, and an empty box
// reads back as unset on OK.
QString IntText(std::int32_t value) {
  return kv::IsUnsetInt(value) ? QString() : QString::number(value);
}

QString RealText(double value) {
  return kv::IsUnsetDouble(value) ? QString() : FormatNumber(value, 2, 1, true).toQString();
}

const QColor kFormColor(0xFE, 0xFE, 0xFE);

}  // namespace

// One line of the form with its boxes.
struct TSearchForm::Row {
  // Points into the static list of Fields(), which outlives the form.
  const FieldDef* def = nullptr;
  QLabel* label = nullptr;
  // Children of basePanel_, which deletes them. The second stays null for a single box, so loops
  // over the boxes must expect null.
  kv::StateLineEdit* boxes[2] = {nullptr, nullptr};
};

// --- text to value -----------------------------------------------------------

std::int32_t kv::SearchIntOfText(const QString& text) { return kv::ParseStoredInt(text); }

// Reads the leading number and ignores what follows it: "1,234.5abc" gives 1234.5, "-.5" gives
// -0.5, "abc" and a lone blank give 0, and "1e999" gives the unset marker. Commas count towards
// the length limit, as it is tested before they are removed.
double kv::SearchRealOfText(const QString& text) {
  if (text.isEmpty() || text.size() >= 65) return kv::kUnsetDouble;
  std::string plain = QString(text).remove(u',').toStdString();
  // The number the text begins with, read as a decimal number whatever the
  // locale: blanks, an optional sign, digits with an optional point and
  // exponent. Anything else reads as 0.
  std::size_t pos = 0;
  while (pos < plain.size() && (plain[pos] == ' ' || plain[pos] == '\t')) ++pos;
  // The sign is taken by hand because std::from_chars accepts no leading '+'; it is applied to the
  // result at the end.
  bool negative = false;
  if (pos < plain.size() && (plain[pos] == '+' || plain[pos] == '-')) negative = plain[pos++] == '-';
  const char* first = plain.data() + pos;
  const char* last = plain.data() + plain.size();
  // After the sign only a digit or a point may follow. This turns away "+-5", and also "inf" and
  // "nan", which std::from_chars would read as values.
  if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '.'))
    return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // Reached by a lone point, which passes the test above but holds no digits.
  if (end == first) return 0.0;
  // A number beyond the range of a double is no value to search by.
  if (error == std::errc::result_out_of_range || !std::isfinite(value)) return kv::kUnsetDouble;
  return negative ? -value : value;
}

// --- form --------------------------------------------------------------------

TSearchForm::TSearchForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("SearchForm"));
  setWindowTitle(QStringLiteral("詳細検索"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  kv::ApplyVclFont(this, kv::VclFont{QStringLiteral("ＭＳ Ｐゴシック"), 12, 0, clBlack});
  // Must come before the styling: the control pointers passed below are null, and rows_ is empty,
  // until this has run.
  BuildControls();

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(okBtn_);
  StyleButton(cancelBtn_);
  StyleButton(clearSrchCondBtn_);
  StylePanelEdits(basePanel_);
  // A single-box line has a null second box; qobject_cast returns null for null, so both casts
  // simply skip it.
  for (const Row& row : rows_) {
    for (kv::StateLineEdit* box : row.boxes) {
      if (auto* date = qobject_cast<TDateEdit*>(box)) StyleDateEdit(date);
      if (auto* search = qobject_cast<XyxSrchItemEdit*>(box)) StyleSearchEdit(search);
    }
  }
  StyleForm(this);
  // Settings of single boxes that the styles would otherwise overwrite.
  for (const Row& row : rows_) {
    for (int i = 0; i < 2; ++i) {
      kv::StateLineEdit* box = row.boxes[i];
      if (!box) continue;
      if (row.def->imeOff) box->SetImeMode(imDisable);
      if (auto* search = qobject_cast<XyxSrchItemEdit*>(box)) {
        search->SetButtonUse(true);
        search->SetButtonDisp(true);
        search->SetBorderColor(clGray);
      }
    }
  }

  // Key preview: the form sees every key of its controls first.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Defined here because the header only declares Row, and destroying the vector of rows needs the
// complete type.
TSearchForm::~TSearchForm() = default;

// Places the fields in two columns, filled downwards, with the radio panels and the buttons below.
// Qt's default focus chain follows the order of creation and MoveFocus walks that chain, so
// creating controls in another order changes where Enter goes.
void TSearchForm::BuildControls() {
  basePanel_ = new QWidget(this);
  basePanel_->setObjectName(QStringLiteral("BasePanel"));

  const auto& fields = Fields();
  rows_.resize(fields.size());
  constexpr int kRowHeight = 26, kLabelWidth = 92, kBoxWidth = 104, kTildeWidth = 18;
  // 92 + 2 * 104 + 18 + 24 = 342 pixels, which puts the second column at x = 350.
  constexpr int kColumnWidth = kLabelWidth + 2 * kBoxWidth + kTildeWidth + 24;
  // Rounded up, so an odd count puts the extra field on the left. The 36 fields give 37 / 2 = 18
  // lines per column.
  const int perColumn = static_cast<int>((fields.size() + 1) / 2);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& def = fields[i];
    Row& row = rows_[i];
    row.def = &def;
    const int column = static_cast<int>(i) / perColumn;
    const int x = 8 + column * kColumnWidth;
    const int y = 8 + (static_cast<int>(i) % perColumn) * kRowHeight;

    // The label's name is derived from the box's: SerialNumberLowerEdit becomes SerialNumberLower
    // and then SerialNumberLbl, and GoodsTurnEdit becomes GoodsTurnLbl.
    const QString base = QString::fromLatin1(def.lower).remove(QStringLiteral("Edit"));
    // The raw column key is the caption until ShowCondition sets the display name; for a Fixed
    // field it stays.
    row.label = new QLabel(QString::fromUtf8(def.column), basePanel_);
    row.label->setObjectName(
        QString(base).remove(QStringLiteral("Lower")).append(QStringLiteral("Lbl")));
    row.label->setGeometry(x, y + 3, kLabelWidth, 18);

    // As wide as two boxes and the tilde, 2 * 104 + 18 = 226, so single boxes end at the same
    // right edge as ranges.
    const int singleWidth = 2 * kBoxWidth + kTildeWidth;
    for (int b = 0; b < (def.upper ? 2 : 1); ++b) {
      kv::StateLineEdit* box = nullptr;
      switch (def.kind) {
        case Kind::Date: box = new TDateEdit(basePanel_); break;
        case Kind::DropDown: box = new XyxSrchItemEdit(basePanel_); break;
        default: {
          auto* edit = new TBaseEdit(basePanel_);
          // Only this class is given the key filter; date and drop-down boxes do not use
          // def.filter.
          edit->SetKeyFilter(def.filter);
          box = edit;
          break;
        }
      }
      box->setObjectName(QString::fromLatin1(b == 0 ? def.lower : def.upper));
      // For 仕入 the lower box gets 9, while the upper one falls back to maxLength 0 and so has no
      // limit set at all.
      const int limit = b == 0 && def.lowerMaxLength > 0 ? def.lowerMaxLength : def.maxLength;
      if (limit > 0) box->SetMaxLength(limit);
      if (def.upperCase) box->SetCharCase(ecUpperCase);
      box->SetAutoSelect(def.autoSelect);
      const int bx = x + kLabelWidth + (b == 0 ? 0 : kBoxWidth + kTildeWidth);
      box->setGeometry(bx, y, def.upper ? kBoxWidth : singleWidth, 22);
      // key is handed on by reference, so EditKeyDown can clear it for the box.
      box->SetOnKeyDown([this](QObject* sender, int& key, TShiftState shift) {
        EditKeyDown(sender, key, (shift & ssShift) != 0);
      });
      if (auto* date = qobject_cast<TDateEdit*>(box))
        date->SetOnButtonClick([date](QObject*) { ShowCalendarDialog(date); });
      row.boxes[b] = box;
      // Made in the first pass only, so a range gets one tilde, in the gap left between its boxes.
      if (b == 0 && def.upper) {
        auto* tilde = new QLabel(QStringLiteral("～"), basePanel_);
        tilde->setAlignment(Qt::AlignCenter);
        tilde->setGeometry(bx + kBoxWidth, y + 3, kTildeWidth, 18);
      }
    }
  }
  const int panelHeight = 8 + perColumn * kRowHeight + 4;
  basePanel_->setGeometry(0, 0, 8 + 2 * kColumnWidth, panelHeight);

  // Builds one question with its choices in a panel of its own. Qt makes radio buttons exclusive
  // among siblings, so separate panels let the two questions be answered independently. The
  // created widgets go back to the form's members through label and the button pointers.
  auto radioPanel = [this](const char* name, int x, int y, QLabel*& label,
                           std::initializer_list<std::pair<const char*, QRadioButton**>> buttons) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(name));
    label = new QLabel(panel);
    label->setGeometry(4, 4, 80, 18);
    int bx = 88;
    for (const auto& [caption, target] : buttons) {
      auto* button = new QRadioButton(QString::fromUtf8(caption), panel);
      // Each choice is as wide as its caption needs, so the panel's width is known only after the
      // loop.
      const int width = button->sizeHint().width() + 8;
      button->setGeometry(bx, 2, width, 22);
      bx += width;
      *target = button;
    }
    panel->setGeometry(x, y, bx + 4, 26);
    // The window widens to the last choice rather than cutting it off.
    if (panel->geometry().right() + 8 >= basePanel_->width())
      basePanel_->resize(panel->geometry().right() + 9, basePanel_->height());
  };
  const int radioTop = panelHeight + 4;
  radioPanel("Panel1", 8, radioTop, checkLbl_,
             {{"検索外", &checkOutRBtn_}, {"はい", &checkYesRBtn_}, {"いいえ", &checkNoRBtn_}});
  radioPanel("Panel3", 8 + kColumnWidth, radioTop, opCheckLbl_,
             {{"検索外", &opCheckOutRBtn_},
              {"在庫数≦発注点", &opLessRBtn_},
              {"在庫数＞発注点", &opGreaterRBtn_}});
  checkLbl_->setObjectName(QStringLiteral("CheckLbl"));
  opCheckLbl_->setObjectName(QStringLiteral("OPCheckLbl"));
  checkOutRBtn_->setObjectName(QStringLiteral("CheckOutRBtn"));
  checkYesRBtn_->setObjectName(QStringLiteral("CheckYesRBtn"));
  checkNoRBtn_->setObjectName(QStringLiteral("CheckNoRBtn"));
  opCheckOutRBtn_->setObjectName(QStringLiteral("OPCheckOutRBtn"));
  opLessRBtn_->setObjectName(QStringLiteral("OPLessRBtn"));
  opGreaterRBtn_->setObjectName(QStringLiteral("OPGreaterRBtn"));
  // Both questions start at 検索外, which WriteCondition reads as unset.
  checkOutRBtn_->setChecked(true);
  opCheckOutRBtn_->setChecked(true);

  const int buttonTop = radioTop + 36;
  clearSrchCondBtn_ = new TBitBtn2(this);
  clearSrchCondBtn_->setObjectName(QStringLiteral("ClearSrchCondBtn"));
  clearSrchCondBtn_->SetCaption(QStringLiteral("検索条件クリア"));
  // MoveFocus passes over a control with NoFocus, and a click on it leaves the input in the box
  // that had it.
  clearSrchCondBtn_->setFocusPolicy(Qt::NoFocus);
  clearSrchCondBtn_->setGeometry(8, buttonTop, 130, 30);
  clearSrchCondBtn_->SetOnClick([this](QObject*) { ClearSrchCondBtnClick(); });

  okBtn_ = new TBitBtn2(this);
  okBtn_->setObjectName(QStringLiteral("OkBtn"));
  okBtn_->SetCaption(QStringLiteral("検索(SHIFT+ENTER)"));
  // Measured from the right edge, so this must follow the radio panels, which may have widened
  // basePanel_. At the plain width of 692 this button starts at 692 - 296 = 396 and the close
  // button at 574.
  okBtn_->setGeometry(basePanel_->width() - 8 - 110 - 8 - 170, buttonTop, 170, 30);
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });

  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(basePanel_->width() - 8 - 110, buttonTop, 110, 30);
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });
}

kv::StateLineEdit* TSearchForm::Edit(const QString& name) const {
  for (const Row& row : rows_)
    for (kv::StateLineEdit* box : row.boxes)
      if (box && box->objectName() == name) return box;
  return nullptr;
}

// Reloads at each show, so a form shown again starts from the present SrchCond and not from what
// was last typed.
void TSearchForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  FillDropDowns();
  namespace fp = kv::FormParamName;
  // The results of the FormParams calls are not looked at, so the defaults have to be set first;
  // otherwise a value from an earlier show could remain when a parameter is missing.
  condChangeId_.clear();
  srchBtnCondChange_ = false;
  saveOnly_ = false;
  FormParams::GetString(fp::CondChangeID, condChangeId_);
  FormParams::GetBool(fp::IsSrchBtnCondChange, srchBtnCondChange_);
  FormParams::GetBool(fp::IsSaveOnly, saveOnly_);
  ShowCondition();
  // saveOnly_ picks only the caption; OK runs the same steps either way.
  okBtn_->SetCaption(saveOnly_ ? QStringLiteral("保存(SHIFT+ENTER)")
                               : QStringLiteral("検索(SHIFT+ENTER)"));
  kv::ControlDef().TrySetFocus(Edit(QStringLiteral("SerialNumberLowerEdit")));
}

// Asks for the names again at each show. Looking at the first box is enough, because a drop-down
// field has just one.
void TSearchForm::FillDropDowns() {
  for (const Row& row : rows_) {
    auto* box = qobject_cast<XyxSrchItemEdit*>(row.boxes[0]);
    if (!box) continue;
    // Without this, each further show would add the same names once more.
    box->Items().Clear();
    for (const QString& name : kv::NameMasterNames(row.def->master)) box->Items().Add(name);
  }
}

void TSearchForm::ShowCondition() {
  const SrchCondRecord& cond = SrchCond;
  for (const Row& row : rows_) {
    const FieldDef& def = *row.def;
    // Looked up at each show and not when the form is built, so a changed display name appears the
    // next time.
    if (def.source != Source::Fixed) row.label->setText(LabelText(def));
    for (int b = 0; b < 2; ++b) {
      kv::StateLineEdit* box = row.boxes[b];
      // Also keeps the second member pointer, which is null for a single box, from being used.
      if (!box) continue;
      switch (def.kind) {
        case Kind::Int: box->setText(IntText(cond.*def.ints[b])); break;
        case Kind::Real: box->setText(RealText(cond.*def.reals[b])); break;
        default: box->setText(cond.*def.texts[b]); break;
      }
    }
  }
  checkLbl_->setText(kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("棚卸")));
  opCheckLbl_->setText(kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("発注点")));
  // 1 selects yes, 0 no and the unset marker out; another value leaves the choice as it was.
  // Checking one button unchecks its siblings.
  auto choose = [](std::int32_t value, QRadioButton* yes, QRadioButton* no, QRadioButton* out) {
    if (value == 1) yes->setChecked(true);
    else if (value == 0) no->setChecked(true);
    else if (kv::IsUnsetInt(value)) out->setChecked(true);
  };
  choose(cond.stockTaking, checkYesRBtn_, checkNoRBtn_, checkOutRBtn_);
  // Here 1 stands for 在庫数≦発注点 and 0 for 在庫数＞発注点.
  choose(cond.reorderCheck, opLessRBtn_, opGreaterRBtn_, opCheckOutRBtn_);
}

// Overwrites every member the table names and the two radio choices, so an emptied box removes its
// old condition. Other members of SrchCond keep their values.
void TSearchForm::WriteCondition() {
  SrchCondRecord& cond = SrchCond;
  for (const Row& row : rows_) {
    const FieldDef& def = *row.def;
    for (int b = 0; b < 2; ++b) {
      kv::StateLineEdit* box = row.boxes[b];
      if (!box) continue;
      const QString text = box->text();
      switch (def.kind) {
        case Kind::Int: cond.*def.ints[b] = kv::SearchIntOfText(text); break;
        case Kind::Real: cond.*def.reals[b] = kv::SearchRealOfText(text); break;
        default: cond.*def.texts[b] = text; break;
      }
    }
  }
  // The reverse of choose in ShowCondition: with neither yes nor no checked, the value is unset.
  cond.stockTaking = checkYesRBtn_->isChecked() ? 1 : checkNoRBtn_->isChecked() ? 0 : kv::kUnsetInt;
  cond.reorderCheck = opLessRBtn_->isChecked()      ? 1
                      : opGreaterRBtn_->isChecked() ? 0
                                                    : kv::kUnsetInt;
}

// The order matters. WriteSearchCondition is given only the id, so SrchCond must already hold the
// new values and searchId, and the list is refreshed only after the condition is stored. The
// dialog is closed last.
void TSearchForm::OkBtnClick() {
  WriteCondition();
  QString id;
  if (srchBtnCondChange_) id = condChangeId_;
  else if (!CurrentFolder.virtualId.isEmpty()) id = CurrentFolder.virtualId;
  else MainCurrentSearchId(id);
  SrchCond.searchId = id;
  WriteSearchCondition(id);
  MainRefreshStockList(false, false);
  SetModalResult(kv::mrOk);
}

void TSearchForm::CancelBtnClick() { SetModalResult(kv::mrCancel); }

// SrchCond is not touched, so closing afterwards keeps the old condition, while OK stores one with
// these fields unset or empty.
void TSearchForm::ClearSrchCondBtnClick() {
  for (const Row& row : rows_)
    for (kv::StateLineEdit* box : row.boxes)
      if (box) box->clear();
  checkOutRBtn_->setChecked(true);
  opCheckOutRBtn_->setChecked(true);
}

// Returning true stops the key before the control sees it. The constructor installs this filter on
// the children that exist at its end, so a control added later needs its own installEventFilter
// call.
bool TSearchForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Handled here and not in EditKeyDown, so it also works while a button or a radio button has
    // the focus.
    if (enter && (key->modifiers() & Qt::ShiftModifier)) {
      OkBtnClick();
      return true;
    }
    if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
      // The key goes to the box that has the input.
      auto* edit = qobject_cast<QLineEdit*>(watched);
      // When the watched control is no line edit, the one with the form's focus is used. Ctrl+A is
      // consumed even if that is none either.
      if (!edit) edit = qobject_cast<QLineEdit*>(focusWidget());
      if (edit) edit->selectAll();
      return true;
    }
  }
  return kv::ModalDialog::eventFilter(watched, event);
}

// Enter goes on to the next control and Up back to the previous one; both clear key. With Shift
// nothing happens here, since eventFilter has already dealt with Shift+Enter. Other keys stay with
// the box.
void TSearchForm::EditKeyDown(QObject* sender, int& key, bool shift) {
  auto* box = qobject_cast<QWidget*>(sender);
  if (!box || shift) return;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    key = 0;
    MoveFocus(box, true);
  } else if (key == Qt::Key_Up) {
    key = 0;
    // The list is hidden before the focus leaves, so it does not stay open while another control
    // has the input.
    if (auto* search = qobject_cast<XyxSrchItemEdit*>(box); search && search->GetListShowing())
      HideSrchItemList();
    MoveFocus(box, false);
  }
}

// Walks the focus chain from the box and gives the input to the first
// control that takes it.
void TSearchForm::MoveFocus(QWidget* from, bool forward) {
  // Qt's focus chain is a ring, so coming back to the starting box means that no other control
  // took the input, and the walk ends.
  QWidget* w = from;
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return;
    // Labels and plain panels have NoFocus by default, so the walk passes over them. isVisibleTo
    // judges visibility relative to the form, even when the form itself is not on screen.
    if (!w->isVisibleTo(this) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
    // A control that refuses the input does not end the walk; the next one is tried.
    if (kv::ControlDef().EnterControl(w)) return;
  }
}
