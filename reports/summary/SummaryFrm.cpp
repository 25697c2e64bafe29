/*
 * Runs a window that shows one of four summary tables in a single shared grid. Opening copies the
 * stored options into the controls; each display copies the controls back into the global
 * SummaryOptions, computes its list and fills the grid. shown_ blocks the displays until the
 * controls are set, and table_ tells later steps which table was selected last. A hidden grid
 * means that there is no table: it uncovers the label beneath it and makes CSV output and printing
 * refuse.
 */
#include "SummaryFrm.h"

#include <QDialog>
#include <array>
#include <optional>
#include <vector>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include "CsvEncodingQuestion.h"
#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ColumnNames.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "FormPosition.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "ScreenFit.h"
#include "SettingsStore.h"
#include "SortSettings.h"
#include "SpeedButton2.h"
#include "Stockfolderdef.h"
#include "SummaryCsv.h"
#include "SummaryFigures.h"
#include "SummaryInOutList.h"
#include "SummaryPrintLink.h"
#include "Summaryoptiondef.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "TGroupBox2.h"
#include "ProjectRecord.h"

TSummaryForm* SummaryForm = nullptr;

namespace {

// The position in this list is the value stored as SummaryOptions.abcItem, and must agree with the
// am constants and with the captions in BuildAbcPage. Reordering the names would make a stored
// option select another measure.
const char* const kMeasureButtons[7] = {"StockMoneyRBtn",    "NumberRemainRBtn", "ShipmentMoneyRBtn",
                                        "NumberDeliveryRBtn", "FeeRBtn",          "PlusGrossProfitRBtn",
                                        "MinusGrossProfitRBtn"};
// The position is the stored wshDataType: 0 for receipts and shipments together, 1 for receipts, 2
// for shipments.
const char* const kDataKindButtons[3] = {"WAndDRBtn", "WRBtn", "DRBtn"};
// First entry of both year lists, so a year stands at position year - 2000: 2024 at 24.
constexpr int kFirstYear = 2000;
constexpr TColor kFixedCellColor = 0xD9D9D9;

QString Shipment(const char* key) { return kv::ColumnDisplayName(kv::ColumnList::Shipment, QString::fromUtf8(key)); }
QString Stock(const char* key) { return kv::ColumnDisplayName(kv::ColumnList::Stock, QString::fromUtf8(key)); }

// A quantity or amount as the tables show it; "" for an unset value.
QString Figure(double value) { return kv::SummaryFigureOf(value); }

// The figures of a monthly line and of a day, in the order of their
// columns from 入庫数 on.
std::array<double, 7> LineFigures(const MonthSummaryRow& line) {
  // The order is a contract with the tables: figure c goes to column c + 2 of the monthly table
  // and c + 1 of the daily one, and FigureTotals takes the figures from the front. Moving one
  // shifts cells and totals alike.
  return {line.receivedQuantity, line.receivedAmount, line.shippedQuantity, line.shippedAmount,
          line.transferAmount,   line.grossProfit,    line.stockAmount};
}
std::array<double, 7> LineFigures(const DaySummaryRow& line) {
  // The last figure is the day's stock change, where the monthly line has a stock amount at the
  // same place. The daily totals include this column; the monthly totals end before it.
  return {line.receivedQuantity, line.receivedAmount, line.shippedQuantity, line.shippedAmount,
          line.transferAmount,   line.grossProfit,    line.stockChange};
}

// The totals of the first `columns` figures of the lines: each the sum of
// the figures as the lines show them, added as decimals, so
// that the rows add up to the totals row the user reads; "" where no line
// has a value.
template <class Lines>
std::vector<QString> FigureTotals(const Lines& lines, std::size_t columns) {
  std::vector<kv::MoneySum> sums(columns);
  // Records for each column whether a value was met: a column of unset figures gives "", while one
  // whose figures cancel out, such as 500 and -500, gives the text for 0.
  std::vector<bool> any(columns, false);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::array<double, 7> figures = LineFigures(lines.Row(i));
    for (std::size_t c = 0; c < columns; ++c) {
      // An unset figure is skipped before the sum, since the value that marks it as unset would
      // otherwise be added as a number.
      if (kv::IsUnsetDouble(figures[c])) continue;
      sums[c].Add(kv::ShownSummaryFigure(figures[c]));
      any[c] = true;
    }
  }
  std::vector<QString> texts(columns);
  for (std::size_t c = 0; c < columns; ++c) texts[c] = any[c] ? Figure(sums[c].Value()) : QString();
  return texts;
}

// A share rounded half up to one decimal.
QString Share(double value) {
  if (kv::IsUnsetDouble(value)) return {};
  return FormatNumber(value, 1, 2, false).toQString();
}

// The number a text begins with ("2024年" gives 2024); 0 without digits.
int LeadingNumber(const QString& text) {
  int value = 0;
  for (const QChar ch : text) {
    // The guard keeps the int from overflowing: value is at most 100000000 when another digit is
    // taken, so the result is at most 1000000009. Only ASCII digits count; the full-width １２月
    // gives 0, so SumMonthCBox has to be read by its index.
    if (ch < u'0' || ch > u'9' || value > 100000000) break;
    value = value * 10 + (ch.unicode() - u'0');
  }
  return value;
}

// The integer of a limit box; `fallback` when the text is not a number.
int LimitValue(const TBaseEdit* edit, int fallback) {
  const std::int32_t value = edit->GetIntValue();
  // The fallback depends on the caller: StoreControlsToOptions takes a box without a number as 0,
  // while the step buttons start from 80 for A and 90 for B.
  return kv::IsUnsetInt(value) ? fallback : value;
}

QString FullWidthDigits(int value) {
  QString text = QString::number(value);
  // Each digit moves by the distance from '0' to '０', so 12 becomes １２. A minus sign would be
  // shifted as well and turn into another character, so the value must not be negative.
  for (QChar& ch : text) ch = QChar(static_cast<char16_t>(ch.unicode() - u'0' + u'０'));
  return text;
}

// Qt reports the Enter key of the numeric keypad as Key_Enter and the main one as Key_Return, so
// both are tested.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

namespace kv {

// Holds no number of its own: a click only passes the direction to onChanging, true for up, and
// the owner reads and writes the edit box. Without a handler a click does nothing.
SummaryUpDown::SummaryUpDown(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  up_->setObjectName(QStringLiteral("UpButton"));
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  down_->setObjectName(QStringLiteral("DownButton"));
  up_->setGeometry(0, 0, 16, 11);
  down_->setGeometry(0, 11, 16, 11);
  // Holding a button down repeats clicked, so onChanging runs once for each step.
  up_->setAutoRepeat(true);
  down_->setAutoRepeat(true);
  QObject::connect(up_, &QToolButton::clicked, this, [this] {
    if (onChanging) onChanging(true);
  });
  QObject::connect(down_, &QToolButton::clicked, this, [this] {
    if (onChanging) onChanging(false);
  });
}

}  // namespace kv

// Building ------------------------------------------------------------------

TSummaryForm::TSummaryForm(QWidget* parent) : kv::ModalDialog(parent) {
  // The controls are built before FormCreate runs, because its styling finds them by type. Nothing
  // is computed here: the options are loaded and the first table is filled in FormShow, on the
  // first show event.
  setObjectName(QStringLiteral("SummaryForm"));
  setWindowTitle(QStringLiteral("集計表"));
  resize(1008, 700);
  SummaryForm = this;
  ShipmentDispListInit(movements_);

  upperPanel_ = new QWidget(this);
  upperPanel_->setObjectName(QStringLiteral("UpperPanel"));
  // FormCreate moves the panel down by 16, so it ends at 212, just above the grid's top edge at
  // 216.
  upperPanel_->setGeometry(0, 0, 1008, 196);
  BuildKindButtons(upperPanel_);

  pages_ = new QStackedWidget(upperPanel_);
  pages_->setObjectName(QStringLiteral("PageControl"));
  pages_->setGeometry(4, 48, 1000, 146);
  // The order fixes the page indexes and must match pgAbc to pgInOut; kindBtns_, summaryKind and
  // table_ use the same numbers.
  const char* pageNames[4] = {"ABCSheet", "MonthSummarySheet", "DaySummarySheet", "WarehousingShipmentSheet"};
  for (int i = 0; i < 4; ++i) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(pageNames[i]));
    pages_->addWidget(page);
  }
  BuildAbcPage(pages_->widget(pgAbc));
  BuildMonthPage(pages_->widget(pgMonth));
  BuildDayPage(pages_->widget(pgDay));
  BuildInOutPage(pages_->widget(pgInOut));

  noDataLabel_ = new QLabel(QStringLiteral("表示対象となる集計情報は存在しません"), this);
  noDataLabel_->setObjectName(QStringLiteral("NoDataLabel"));
  // The same rectangle as the grid created next: the label is covered while the grid shows and
  // appears as soon as the grid is hidden, so no display has to switch it.
  noDataLabel_->setGeometry(4, 216, 1000, 430);
  noDataLabel_->setAlignment(Qt::AlignCenter);

  grid_ = new XyxGrid(this);
  grid_->setObjectName(QStringLiteral("SummaryGrid"));
  grid_->setGeometry(4, 216, 1000, 430);
  grid_->SetOptions(grid_->Options() | goRowSelect | goColSizing);
  grid_->SetEnableCtrlC(true);
  grid_->SetDefaultRowHeight(18);
  grid_->SetFixedColor(kFixedCellColor);
  kv::VclFont font = grid_->Font();
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.SetSize(9);
  grid_->SetFont(font);
  // Font numbers start at 1, so number 1 takes the first colour, blue; SummaryGridCellAttr picks
  // it for the leading columns.
  const TColor fontColors[4] = {clBlue, clBlack, clRed, clWindowText};
  for (int n = 1; n <= 4; ++n) {
    kv::VclFont custom = font;
    custom.color = fontColors[n - 1];
    grid_->SetCustomFont(n, custom);
  }
  // Only the font number and the position are handed on; the other attributes keep the values the
  // grid passed in.
  grid_->SetOnCellAttr([this](QObject*, int row, int col, TColor&, int& fontNumber, StrPosX& posX, StrPosY& posY,
                              std::int16_t&, int&, int&, int&, int&, std::int16_t&,
                              int&) { SummaryGridCellAttr(row, col, fontNumber, posX, posY); });
  grid_->hide();

  struct Def {
    const char* name;
    const char* caption;
    int x;
  };
  const Def defs[] = {{"PrintBtn", "一覧表印刷", 640}, {"CSVOutBtn", "CSVファイル出力", 762}, {"CloseBtn", "閉じる", 884}};
  for (const Def& d : defs) {
    auto* b = new TBitBtn2(this);
    b->setObjectName(QString::fromLatin1(d.name));
    b->SetCaption(QString::fromUtf8(d.caption));
    b->setGeometry(d.x, 656, 116, 32);
  }
  Button(QStringLiteral("PrintBtn"))->SetOnClick([this](QObject*) { PrintBtnClick(); });
  Button(QStringLiteral("CSVOutBtn"))->SetOnClick([this](QObject*) { CSVOutBtnClick(); });
  // reject ends in done, so this button saves the position and the options on the same path as any
  // other way of closing.
  Button(QStringLiteral("CloseBtn"))->SetOnClick([this](QObject*) { reject(); });

  FormCreate();
}

TSummaryForm::~TSummaryForm() {
  // movements_ is a member and the grid a child widget, and members are destroyed before the
  // QWidget base deletes its children. Detaching here breaks the link while both still exist.
  movements_.DetachGrid();
  // Cleared only while it still points to this form, so that the end of an older form does not
  // wipe the pointer to a newer one.
  if (SummaryForm == this) SummaryForm = nullptr;
}

QRadioButton* TSummaryForm::AddRadio(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
  // Radio buttons with the same parent exclude one another in Qt, so each choice needs a group box
  // of its own as parent. Placed on the page directly, scope, range and measure would share a
  // single selection.
  auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
  r->setObjectName(QString::fromLatin1(name));
  r->setGeometry(x, y, w, 18);
  return r;
}

TBaseEdit* TSummaryForm::AddEdit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new TBaseEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, w, 22);
  return e;
}

TDateEdit* TSummaryForm::AddDateEdit(QWidget* parent, const char* name, int x, int y) {
  auto* e = new TDateEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, 110, 22);
  e->SetButtonUse(true);
  return e;
}

TComboBox2* TSummaryForm::AddCombo(QWidget* parent, const char* name, int x, int y, int w) {
  auto* c = new TComboBox2(parent);
  c->setObjectName(QString::fromLatin1(name));
  // The user can pick entries but not type, so the text StoreControlsToOptions reads back is one
  // this form added, or empty.
  c->SetStyle(csDropDownList);
  c->setGeometry(x, y, w, 22);
  return c;
}

TGroupBox2* TSummaryForm::AddGroup(QWidget* parent, const char* caption, int x, int y, int w, int h) {
  auto* g = new TGroupBox2(parent);
  g->SetCaption(QString::fromUtf8(caption));
  g->setGeometry(x, y, w, h);
  return g;
}

void TSummaryForm::BuildKindButtons(QWidget* panel) {
  TGroupBox2* group = AddGroup(panel, " 集計表種類", 4, 0, 520, 46);
  group->setObjectName(QStringLiteral("KindGroup"));
  // In the order of the pages.
  const char* names[4] = {"ABCAnlizeBtn", "MonthSummaryBtn", "DaySummaryBtn", "WarehousingShipmentBtn"};
  const char* captions[4] = {"ABC分析表", "月別集計表", "日別集計表", "入出庫一覧表"};
  // The order on screen differs from the page order: 入出庫一覧表, last in the arrays, stands at x 6,
  // left of the others.
  const int xs[4] = {132, 258, 384, 6};
  for (int i = 0; i < 4; ++i) {
    auto* b = new TSpeedButton2(group);
    b->setObjectName(QString::fromLatin1(names[i]));
    b->SetCaption(QString::fromUtf8(captions[i]));
    // The shared group index lets one of the four be down at a time; StoreControlsToOptions takes
    // the kind from that button.
    b->SetGroupIndex(1);
    // A click leaves the keyboard focus where it was, for example in an edit box.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(xs[i], 16, 124, 26);
    kindBtns_[static_cast<std::size_t>(i)] = b;
  }
  kindBtns_[pgAbc]->SetOnClick([this](QObject*) { ABCAnalizeBtnClick(); });
  kindBtns_[pgMonth]->SetOnClick([this](QObject*) { MonthSummaryBtnClick(); });
  kindBtns_[pgDay]->SetOnClick([this](QObject*) { DaySummaryBtnClick(); });
  kindBtns_[pgInOut]->SetOnClick([this](QObject*) { WarehousingShipmentBtnClick(); });
}

void TSummaryForm::BuildAbcPage(QWidget* page) {
  TGroupBox2* scope = AddGroup(page, " 対象範囲 ", 0, 0, 130, 64);
  AddRadio(scope, "ABCWholeRBtn", "案件全体", 10, 18, 110);
  AddRadio(scope, "ABCSelectFolder", "選択フォルダ", 10, 40, 110);
  // Radio looks the buttons up by name, so they must be added before this loop. setChecked does
  // not emit clicked, so filling the controls from the options starts no display.
  for (const char* name : {"ABCWholeRBtn", "ABCSelectFolder"})
    connect(Radio(QString::fromLatin1(name)), &QRadioButton::clicked, this, [this] { ABCAnalizeBtnClick(); });

  abcDayRangeGroup_ = AddGroup(page, "日付の範囲", 0, 68, 330, 74);
  abcDayRangeGroup_->setObjectName(QStringLiteral("DayRangeGroup"));
  AddRadio(abcDayRangeGroup_, "NoDayRangeRBtn", "指定しない", 10, 18, 100);
  AddRadio(abcDayRangeGroup_, "DayRangeRBtn", "範囲指定", 10, 44, 88);
  TDateEdit* start = AddDateEdit(abcDayRangeGroup_, "StartDayEdit", 100, 42);
  TDateEdit* end = AddDateEdit(abcDayRangeGroup_, "EndDayEdit", 216, 42);
  for (const char* name : {"NoDayRangeRBtn", "DayRangeRBtn"})
    connect(Radio(QString::fromLatin1(name)), &QRadioButton::clicked, this, [this] { NoDayRangeRBtnClick(); });
  start->SetOnButtonClick([this](QObject*) { StartDayRefBtnClick(); });
  end->SetOnButtonClick([this](QObject*) { EndDayRefBtnClick(); });
  for (TDateEdit* box : {start, end})
    box->SetOnKeyDown([this, box](QObject*, int& key, TShiftState) {
      // CheckDate is called only once the key is Enter, and the analysis starts only if it returns
      // true. box is captured by value, so each handler checks its own box.
      if (IsEnter(key) && box->CheckDate()) ShowAbcAnalysis();
    });

  TGroupBox2* measure = AddGroup(page, " ABC分析項目対象 ", 136, 0, 400, 64);
  const char* captions[7] = {"在庫金額", "在庫数", "出庫金額", "出庫数", "振込金額", "粗利(黒字)", "粗利(赤字)"};
  for (int i = 0; i < 7; ++i) {
    // Four buttons to a row: i = 5 lands in the second column of the second row, at x 106 and y
    // 40.
    QRadioButton* r = AddRadio(measure, kMeasureButtons[i], captions[i], 10 + (i % 4) * 96, 18 + (i / 4) * 22, 94);
    connect(r, &QRadioButton::clicked, this, [this] { StockMoneyRBtnClick(); });
  }

  TGroupBox2* limits = AddGroup(page, " 比率累計(%) ", 542, 0, 230, 64);
  auto* aLabel = new QLabel(QStringLiteral("Aグループ"), limits);
  aLabel->setGeometry(8, 20, 58, 18);
  TBaseEdit* a = AddEdit(limits, "RatioTotalAGrpEdit", 66, 18, 34);
  aUpDown_ = new kv::SummaryUpDown(limits);
  aUpDown_->setObjectName(QStringLiteral("RatioTotalAGrpUpDownBtn"));
  aUpDown_->setGeometry(100, 18, 16, 22);
  auto* bLabel = new QLabel(QStringLiteral("Bグループ"), limits);
  bLabel->setGeometry(118, 20, 58, 18);
  TBaseEdit* b = AddEdit(limits, "RatioTotalBGrpEdit", 176, 18, 34);
  bUpDown_ = new kv::SummaryUpDown(limits);
  bUpDown_->setObjectName(QStringLiteral("RatioTotalBGrpUpDownBtn"));
  bUpDown_->setGeometry(210, 18, 16, 22);
  for (TBaseEdit* e : {a, b}) {
    e->SetMaxLength(2);
    e->SetKeyFilter(TEditKeyFilter::Number);
    e->SetOnKeyDown([this](QObject*, int& key, TShiftState) {
      // A typed limit takes effect with Enter or with the next display, which reads both boxes
      // again; typing alone starts nothing.
      if (IsEnter(key)) ShowAbcAnalysis();
    });
  }
  // The step buttons change the box and the option but start no analysis, so the group letters on
  // screen stay until the next display.
  aUpDown_->onChanging = [this](bool up) { RatioTotalAGrpUpDownBtnChangingEx(up); };
  bUpDown_->onChanging = [this](bool up) { RatioTotalBGrpUpDownBtnChangingEx(up); };

  auto* pareto = new TBitBtn2(page);
  pareto->setObjectName(QStringLiteral("ParetoChartBtn"));
  pareto->SetCaption(QStringLiteral("パレート図"));
  pareto->setGeometry(542, 74, 116, 32);
  pareto->SetOnClick([this](QObject*) { ParetoChartBtnClick(); });
}

void TSummaryForm::BuildInOutPage(QWidget* page) {
  struct Def {
    const char* name;
    const char* caption;
    int x, y;
  };
  const Def edits[] = {{"WSHGoodsTurnEdit", "品番", 0, 4},
                       {"WSHTradeNameEdit", "商品名", 0, 32},
                       {"SupplierNameEdit", "仕入先", 0, 60},
                       {"ShipmentNameEdit", "出庫先", 0, 88}};
  for (const Def& d : edits) {
    auto* label = new QLabel(QString::fromUtf8(d.caption), page);
    label->setGeometry(d.x, d.y + 2, 50, 18);
    TBaseEdit* e = AddEdit(page, d.name, d.x + 52, d.y, 220);
    e->SetOnKeyDown([this](QObject*, int& key, TShiftState) {
      if (IsEnter(key)) ShowInOutList(false);
    });
  }
  Edit(QStringLiteral("WSHGoodsTurnEdit"))->SetCharCase(ecUpperCase);

  TGroupBox2* range = AddGroup(page, "日付の範囲", 284, 0, 330, 74);
  AddRadio(range, "WSHNoDayRangeRBtn", "指定しない", 10, 18, 100);
  AddRadio(range, "WSHDayRangeRBtn", "範囲指定", 10, 44, 88);
  TDateEdit* start = AddDateEdit(range, "WSHStartDayEdit", 100, 42);
  TDateEdit* end = AddDateEdit(range, "WSHEndDayEdit", 216, 42);
  for (const char* name : {"WSHNoDayRangeRBtn", "WSHDayRangeRBtn"})
    connect(Radio(QString::fromLatin1(name)), &QRadioButton::clicked, this, [this] { WSHNoDayRangeRBtnClick(); });
  start->SetOnButtonClick([this](QObject*) { WSHStartDayRefBtnClick(); });
  end->SetOnButtonClick([this](QObject*) { WSHEndDayRefBtnClick(); });
  for (TDateEdit* box : {start, end})
    box->SetOnKeyDown([this](QObject*, int& key, TShiftState) {
      if (IsEnter(key)) ShowInOutList(false);
    });

  TGroupBox2* scope = AddGroup(page, " 対象範囲 ", 620, 0, 130, 64);
  AddRadio(scope, "WSHWholeRBtn", "案件全体", 10, 18, 110);
  AddRadio(scope, "WSHSelectFolderRBtn", "選択フォルダ", 10, 40, 110);
  TGroupBox2* kind = AddGroup(page, " 対象データ種別 ", 756, 0, 150, 88);
  AddRadio(kind, "WAndDRBtn", "入庫/出庫データ", 10, 18, 130);
  AddRadio(kind, "WRBtn", "入庫データ", 10, 40, 130);
  AddRadio(kind, "DRBtn", "出庫データ", 10, 62, 130);
  // Scope and data kind need the same reaction, so all five buttons share one handler; the new
  // choice is read back from the controls.
  for (const char* name : {"WSHWholeRBtn", "WSHSelectFolderRBtn", "WAndDRBtn", "WRBtn", "DRBtn"})
    connect(Radio(QString::fromLatin1(name)), &QRadioButton::clicked, this, [this] { WSHWholeRBtnClick(); });
}

void TSummaryForm::BuildMonthPage(QWidget* page) {
  TGroupBox2* scope = AddGroup(page, " 対象範囲 ", 0, 0, 130, 64);
  AddRadio(scope, "MonthSummaryWholeRBtn", "案件全体", 10, 18, 110);
  AddRadio(scope, "MonthSummarySelectFolderRBtn", "選択フォルダ", 10, 40, 110);
  for (const char* name : {"MonthSummaryWholeRBtn", "MonthSummarySelectFolderRBtn"})
    connect(Radio(QString::fromLatin1(name)), &QRadioButton::clicked, this, [this] { MonthSummaryBtnClick(); });

  const char* labels[3] = {"集計対象年度", "集計開始月", "締め日"};
  const char* names[3] = {"YearCBox", "SumMonthCBox", "CutoffDateCBox"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(QString::fromUtf8(labels[i]), page);
    label->setGeometry(140, 4 + i * 28, 80, 18);
    TComboBox2* box = AddCombo(page, names[i], 222, 2 + i * 28, 100);
    // activated is emitted only for a choice made by the user, so setting the index in
    // ApplyOptionsToControls computes nothing.
    connect(box, &QComboBox::activated, this, [this] { MonthSummaryBtnClick(); });
  }
  TComboBox2* months = Combo(QStringLiteral("SumMonthCBox"));
  for (int m = 1; m <= 12; ++m) months->addItem(FullWidthDigits(m) + QStringLiteral("月"));
  TComboBox2* cutoff = Combo(QStringLiteral("CutoffDateCBox"));
  cutoff->addItem(QStringLiteral("月末"));
  // Index 0 is the end of the month, and day d stands at index d - 1: 2日 at 1, 27日 at 26. The
  // blank entry added next is index 27, the highest that ApplyOptionsToControls accepts.
  for (int d = 2; d <= 27; ++d) cutoff->addItem(FullWidthDigits(d) + QStringLiteral("日"));
  cutoff->addItem(QString());

  const char* captions[6] = {"上期在庫回転率：", "下期在庫回転率：", "年間在庫回転率：",
                             "上期利益率(%)：",  "下期利益率(%)：",  "年間利益率(%)："};
  // The three turnovers come first, then the three profit ratios: ShowMonthSummary writes span i
  // to labels i and i + 3, so this order must hold.
  const char* valueNames[6] = {"FirstHalfTurnoverLabel", "SecondHalfTurnoverLabel", "YearTurnoverLabel",
                               "FirstHalfProfitLabel",   "SecondHalfProfitLabel",   "YearProfitLabel"};
  for (int i = 0; i < 6; ++i) {
    // Three labels to a column: i = 4 gives x 570 and y 32.
    const int x = 340 + (i / 3) * 230, y = 4 + (i % 3) * 28;
    auto* caption = new QLabel(QString::fromUtf8(captions[i]), page);
    caption->setGeometry(x, y, 130, 18);
    auto* value = new QLabel(page);
    value->setObjectName(QString::fromLatin1(valueNames[i]));
    value->setGeometry(x + 130, y, 90, 18);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueLabels_[static_cast<std::size_t>(i)] = value;
  }
}

void TSummaryForm::BuildDayPage(QWidget* page) {
  TGroupBox2* scope = AddGroup(page, " 対象範囲 ", 0, 0, 130, 64);
  AddRadio(scope, "DaySummaryWholeRBtn", "案件全体", 10, 18, 110);
  AddRadio(scope, "DaySummarySelectFolderRBtn", "選択フォルダ", 10, 40, 110);
  for (const char* name : {"DaySummaryWholeRBtn", "DaySummarySelectFolderRBtn"})
    connect(Radio(QString::fromLatin1(name)), &QRadioButton::clicked, this, [this] { DaySummaryBtnClick(); });
  const char* labels[2] = {"集計対象年度", "対象月"};
  const char* names[2] = {"YearDaySumCBox", "MonthDaySumCBox"};
  for (int i = 0; i < 2; ++i) {
    auto* label = new QLabel(QString::fromUtf8(labels[i]), page);
    label->setGeometry(140, 4 + i * 28, 80, 18);
    TComboBox2* box = AddCombo(page, names[i], 222, 2 + i * 28, 100);
    connect(box, &QComboBox::activated, this, [this] { DaySummaryBtnClick(); });
  }
  TComboBox2* months = Combo(QStringLiteral("MonthDaySumCBox"));
  // Half-width digits are needed here, because the month is read back from the text: LeadingNumber
  // turns 3月 into 3 but would give 0 for a full-width digit.
  for (int m = 1; m <= 12; ++m) months->addItem(QString::number(m) + QStringLiteral("月"));
}

// Controls are reached by object name, through all levels of children. An unknown name gives null
// where the callers expect a control, so a rename must cover both the place that builds it and
// every use.
QRadioButton* TSummaryForm::Radio(const QString& name) const { return findChild<QRadioButton*>(name); }
TBaseEdit* TSummaryForm::Edit(const QString& name) const { return findChild<TBaseEdit*>(name); }
TDateEdit* TSummaryForm::DateEdit(const QString& name) const { return findChild<TDateEdit*>(name); }
TComboBox2* TSummaryForm::Combo(const QString& name) const { return findChild<TComboBox2*>(name); }
TBitBtn2* TSummaryForm::Button(const QString& name) const { return findChild<TBitBtn2*>(name); }

// Lifecycle -----------------------------------------------------------------

void TSummaryForm::FormCreate() {
  // The pages carry no tabs: the kind buttons switch them.
  upperPanel_->move(upperPanel_->x(), upperPanel_->y() + 16);
  // Runs at the end of the constructor, since findChildren returns only the controls that exist by
  // then; one added later would stay unstyled.
  StyleTitleBar(this);
  for (TBitBtn2* b : findChildren<TBitBtn2*>()) StyleButton(b);
  for (TSpeedButton2* b : kindBtns_) StyleSpeedButton(b);
  for (TComboBox2* c : findChildren<TComboBox2*>()) StyleComboBox(c);
  for (TDateEdit* d : findChildren<TDateEdit*>()) StyleDateEdit(d);
  for (TBaseEdit* e : findChildren<TBaseEdit*>()) StyleBaseEdit(e);
  StyleForm(this);
  kv::ScrollWhenScreenIsSmall(this, {Button(QStringLiteral("PrintBtn")), Button(QStringLiteral("CSVOutBtn")),
                                     Button(QStringLiteral("CloseBtn"))});
}

void TSummaryForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // A show event can come again, for instance after the window was hidden; without this test the
  // options would be loaded again over the user's changes.
  if (opened_) return;
  opened_ = true;
  FormShow();
}

void TSummaryForm::FormShow() {
  try {
    RestoreFormPosition(this, false);
  } catch (const SettingsError&) {
    // An unreadable settings file leaves the window where it opened.
  }
  StyleGrid(grid_);
  grid_->SetWheelType(ProjectSettings.MOUSEWHEEL ? whNormal : whBorland);
  // While shown_ is false the displays return before they store anything, so a control that
  // reports a change while being filled cannot write half-filled controls over the loaded options.
  shown_ = false;
  LoadSummaryOptions();
  ApplyOptionsToControls();
  shown_ = true;
  // A stored kind out of range reaches the default branch and opens the in/out list, the same
  // choice ApplyOptionsToControls makes for its button and page.
  switch (SummaryOptions.summaryKind) {
    case pgAbc: ShowAbcAnalysis(); break;
    case pgMonth: ShowMonthSummary(); break;
    case pgDay: ShowDaySummary(); break;
    default: ShowInOutList(true); break;
  }
  ColorKindButtons();
}

void TSummaryForm::done(int result) {
  // accept, reject and the window's close button all end in done, so position and options are
  // saved on each of these paths.
  FormClose();
  kv::ModalDialog::done(result);
}

void TSummaryForm::FormClose() {
  // closed_ limits the saving to one time. Without the test of opened_, a form that was never
  // shown would save a position and options it never loaded.
  if (closed_ || !opened_) return;
  closed_ = true;
  try {
    SaveFormPosition(this, false);
  } catch (const SettingsError&) {
    // The window's place is not worth a message at closing.
  }
  // Saves the record as the last display or step button left it; the controls are not read again
  // here.
  SaveSummaryOptions();
}

// Options and controls --------------------------------------------------------

void TSummaryForm::FillYearLists() {
  // A clock set before 2000 still leaves one entry, the year 2000, so the lists do not end up
  // empty.
  const int thisYear = std::max(kFirstYear, kv::SummaryOptionsToday().year());
  for (const char* name : {"YearCBox", "YearDaySumCBox"}) {
    TComboBox2* box = Combo(QString::fromLatin1(name));
    box->clear();
    for (int y = kFirstYear; y <= thisYear; ++y) box->addItem(QString::number(y) + QStringLiteral("年"));
  }
}

void TSummaryForm::ApplyOptionsToControls() {
  SummaryOptionRecord& o = SummaryOptions;
  const QDate today = kv::SummaryOptionsToday();
  // Must come before yearIndex below, which compares a year with the number of entries in its
  // list.
  FillYearLists();

  // A stored value no control can show falls back to the option's default.
  const int kind = o.summaryKind >= pgAbc && o.summaryKind <= pgInOut ? o.summaryKind : pgInOut;
  // The record itself is left as it is; the next StoreControlsToOptions replaces the bad value
  // with what the controls show.
  kindBtns_[static_cast<std::size_t>(kind)]->SetDown(true);
  pages_->setCurrentIndex(kind);

  // The check also keeps the index inside kMeasureButtons: a stored 9 selects 0, 在庫金額.
  const int measure = o.abcItem >= 0 && o.abcItem <= 6 ? o.abcItem : 0;
  Radio(QString::fromLatin1(kMeasureButtons[measure]))->setChecked(true);
  Radio(o.abcWholeProject ? QStringLiteral("ABCWholeRBtn") : QStringLiteral("ABCSelectFolder"))->setChecked(true);
  Radio(o.abcDayRange ? QStringLiteral("DayRangeRBtn") : QStringLiteral("NoDayRangeRBtn"))->setChecked(true);
  DateEdit(QStringLiteral("StartDayEdit"))->setText(o.abcStartDay);
  DateEdit(QStringLiteral("EndDayEdit"))->setText(o.abcEndDay);
  // An unset limit appears as an empty box and not as the number that marks it;
  // StoreControlsToOptions then reads it back as 0.
  auto limitText = [](std::int32_t v) { return kv::IsUnsetInt(v) ? QString() : QString::number(v); };
  Edit(QStringLiteral("RatioTotalAGrpEdit"))->setText(limitText(o.aGroupRatio));
  Edit(QStringLiteral("RatioTotalBGrpEdit"))->setText(limitText(o.bGroupRatio));

  Radio(o.WshWholeProject() ? QStringLiteral("WSHWholeRBtn") : QStringLiteral("WSHSelectFolderRBtn"))
      ->setChecked(true);
  const int dataKind = o.wshDataType >= 0 && o.wshDataType <= 2 ? o.wshDataType : 0;
  Radio(QString::fromLatin1(kDataKindButtons[dataKind]))->setChecked(true);
  Radio(o.wshDayRange ? QStringLiteral("WSHDayRangeRBtn") : QStringLiteral("WSHNoDayRangeRBtn"))->setChecked(true);
  DateEdit(QStringLiteral("WSHStartDayEdit"))->setText(o.wshStartDay);
  DateEdit(QStringLiteral("WSHEndDayEdit"))->setText(o.wshEndDay);
  Edit(QStringLiteral("WSHGoodsTurnEdit"))->setText(o.wshGoodsTurn);
  Edit(QStringLiteral("WSHTradeNameEdit"))->setText(o.wshTradeName);
  Edit(QStringLiteral("SupplierNameEdit"))->setText(o.wshSupplierName);
  Edit(QStringLiteral("ShipmentNameEdit"))->setText(o.wshShipmentName);

  auto yearIndex = [&](TComboBox2* box, int year) {
    // With a list from 2000 to 2025, 2019 gives index 19, while 1999 gives -1 and 2030 gives 30;
    // both lie outside, so today's year is chosen instead.
    const int index = year - kFirstYear;
    return index >= 0 && index < box->count() ? index : today.year() - kFirstYear;
  };
  Radio(o.monthSummaryWholeProject ? QStringLiteral("MonthSummaryWholeRBtn")
                                   : QStringLiteral("MonthSummarySelectFolderRBtn"))
      ->setChecked(true);
  TComboBox2* year = Combo(QStringLiteral("YearCBox"));
  year->SetItemIndex(yearIndex(year, o.monthSummaryYear));
  Combo(QStringLiteral("SumMonthCBox"))
      ->SetItemIndex(o.monthSummaryMonth >= 0 && o.monthSummaryMonth <= 11 ? o.monthSummaryMonth : 0);
  Combo(QStringLiteral("CutoffDateCBox"))->SetItemIndex(o.cutoffDate >= 0 && o.cutoffDate <= 27 ? o.cutoffDate : 0);

  Radio(o.daySummaryWholeProject ? QStringLiteral("DaySummaryWholeRBtn")
                                 : QStringLiteral("DaySummarySelectFolderRBtn"))
      ->setChecked(true);
  TComboBox2* dayYear = Combo(QStringLiteral("YearDaySumCBox"));
  dayYear->SetItemIndex(yearIndex(dayYear, o.daySummaryYear));
  // daySummaryMonth counts from 1, as it is read from the entry's text, while monthSummaryMonth is
  // a list index from 0: April is 4 in one and 3 in the other. So the - 1 belongs here alone.
  Combo(QStringLiteral("MonthDaySumCBox"))
      ->SetItemIndex(o.daySummaryMonth >= 1 && o.daySummaryMonth <= 12 ? o.daySummaryMonth - 1 : today.month() - 1);

  // The date range applies to the measures from 出庫金額 on; the two stock measures before it leave
  // the group disabled. StockMoneyRBtnClick repeats this rule when the user changes the measure.
  abcDayRangeGroup_->setEnabled(measure >= amShippedAmount);
  SetDateBoxesEnabled(DateEdit(QStringLiteral("StartDayEdit")), DateEdit(QStringLiteral("EndDayEdit")),
                      o.abcDayRange);
  SetDateBoxesEnabled(DateEdit(QStringLiteral("WSHStartDayEdit")), DateEdit(QStringLiteral("WSHEndDayEdit")),
                      o.wshDayRange);
}

void TSummaryForm::StoreControlsToOptions() {
  SummaryOptionRecord& o = SummaryOptions;
  // With no button down the stored kind stays as it was; the same holds for the measure below.
  for (int page : {pgAbc, pgMonth, pgDay, pgInOut})
    if (kindBtns_[static_cast<std::size_t>(page)]->GetDown()) {
      o.summaryKind = page;
      break;
    }
  for (int i = 0; i < 7; ++i)
    if (Radio(QString::fromLatin1(kMeasureButtons[i]))->isChecked()) {
      o.abcItem = i;
      break;
    }
  o.abcWholeProject = Radio(QStringLiteral("ABCWholeRBtn"))->isChecked();
  o.abcDayRange = Radio(QStringLiteral("DayRangeRBtn"))->isChecked();
  o.abcStartDay = DateEdit(QStringLiteral("StartDayEdit"))->GetTrimText();
  o.abcEndDay = DateEdit(QStringLiteral("EndDayEdit"))->GetTrimText();
  o.aGroupRatio = LimitValue(Edit(QStringLiteral("RatioTotalAGrpEdit")), 0);
  o.bGroupRatio = LimitValue(Edit(QStringLiteral("RatioTotalBGrpEdit")), 0);

  o.SetWshWholeProject(Radio(QStringLiteral("WSHWholeRBtn"))->isChecked());
  for (int i = 0; i < 3; ++i)
    if (Radio(QString::fromLatin1(kDataKindButtons[i]))->isChecked()) o.wshDataType = i;
  o.wshDayRange = Radio(QStringLiteral("WSHDayRangeRBtn"))->isChecked();
  o.wshStartDay = DateEdit(QStringLiteral("WSHStartDayEdit"))->GetTrimText();
  o.wshEndDay = DateEdit(QStringLiteral("WSHEndDayEdit"))->GetTrimText();
  // The goods number is stored trimmed, the three names below exactly as typed, blanks included.
  o.wshGoodsTurn = Edit(QStringLiteral("WSHGoodsTurnEdit"))->GetTrimText();
  o.wshTradeName = Edit(QStringLiteral("WSHTradeNameEdit"))->text();
  o.wshSupplierName = Edit(QStringLiteral("SupplierNameEdit"))->text();
  o.wshShipmentName = Edit(QStringLiteral("ShipmentNameEdit"))->text();

  o.monthSummaryWholeProject = Radio(QStringLiteral("MonthSummaryWholeRBtn"))->isChecked();
  // The year is taken from the text, "2024年" giving 2024. Without a selection the result is 0,
  // which ApplyOptionsToControls would show as today's year.
  o.monthSummaryYear = LeadingNumber(Combo(QStringLiteral("YearCBox"))->GetText());
  o.monthSummaryMonth = Combo(QStringLiteral("SumMonthCBox"))->GetItemIndex();
  o.cutoffDate = Combo(QStringLiteral("CutoffDateCBox"))->GetItemIndex();
  o.daySummaryWholeProject = Radio(QStringLiteral("DaySummaryWholeRBtn"))->isChecked();
  o.daySummaryYear = LeadingNumber(Combo(QStringLiteral("YearDaySumCBox"))->GetText());
  o.daySummaryMonth = LeadingNumber(Combo(QStringLiteral("MonthDaySumCBox"))->GetText());
}

void TSummaryForm::SetDateBoxesEnabled(TDateEdit* start, TDateEdit* end, bool enabled) {
  for (TDateEdit* box : {start, end}) {
    // The boxes become read-only instead of disabled: their dates stay in place and are still
    // stored, so switching the range on again brings them back. Silver marks them as not in use.
    const TColor color = enabled ? clWhite : clSilver;
    box->SetExitColor(color);
    box->SetReadOnlyColor(color);
    box->SetReadOnly(!enabled);
    box->update();
  }
}

void TSummaryForm::ColorKindButtons() {
  // All four are recoloured, since the button that was down before must go back to black.
  for (TSpeedButton2* b : kindBtns_) {
    kv::VclFont font = b->GetFont();
    font.color = b->GetDown() ? clBlue : clBlack;
    b->SetFont(font);
  }
}

bool TSummaryForm::GetListColumns(std::vector<ItemDef>& columns) {
  // Only the in/out list keeps its columns in movements_; for the other tables the answer comes
  // from ownColumns_.
  if (SummaryOptions.summaryKind == pgInOut) return CopyItemDefs(movements_.Columns, columns);
  CopyItemDefs(ownColumns_, columns);
  return true;
}

// Displays ----------------------------------------------------------------------

void TSummaryForm::SelectPage(Page page) {
  // table_ follows the page even where the display then stops with a hidden grid. Cell alignment,
  // the totals row and printing depend on it, so a display must call this before it fills the
  // grid.
  pages_->setCurrentIndex(page);
  table_ = page;
}

void TSummaryForm::HideGrid() { grid_->hide(); }

void TSummaryForm::ShowGrid() {
  grid_->show();
  // Label and grid share one rectangle, so the grid has to lie on top to cover the label.
  grid_->raise();
}

void TSummaryForm::EmptyGrid(int rows, int cols) {
  // Blanks the larger of the old and the new size in each direction: going from 15 rows and 11
  // columns to 3 and 8 clears all 15 by 11 cells. Callers therefore run it before they set the new
  // counts, while the old size can still be read.
  const int oldRows = grid_->RowCount(), oldCols = grid_->ColCount();
  for (int r = 0; r < std::max(rows, oldRows); ++r)
    for (int c = 0; c < std::max(cols, oldCols); ++c) grid_->SetStr(r, c, QString());
  // The in/out list's code columns are no codes of the tables.
  for (int c = 0; c < std::max(cols, oldCols); ++c) grid_->SetCodeColumn(c, false);
}

void TSummaryForm::ShowAbcAnalysis() {
  if (!shown_) return;
  // Comes before the checks below, so the user's choice is kept in the options even where no table
  // can be shown.
  StoreControlsToOptions();
  // The grid is shared with the in/out list, which has to let go of it before this table sets up
  // its own columns and cells.
  movements_.DetachGrid();
  SelectPage(pgAbc);
  // Only the selected folder can be refused; with the whole project chosen it does not matter
  // whether the current folder is virtual.
  if (!SummaryOptions.abcWholeProject && StockFolderRecordIsVirtual(CurrentFolder)) {
    HideGrid();
    ShowWarningMessage(this, "仮想フォルダに対するABC分析表は表示できません。");
    return;
  }
  if (!ComputeAbcAnalysis(abcList_)) {
    // Lines of an earlier computation must not stand under the new caption.
    abcList_.Clear();
    // With the list cleared, ParetoChartBtnClick refuses as well, since it tests the same count.
    HideGrid();
    ShowErrorMessage(this, "%sの集計に失敗しました。", QStringLiteral("ABC分析表"));
    return;
  }
  SetupAbcGrid();
  const std::int32_t aLimit = kv::IsUnsetInt(SummaryOptions.aGroupRatio) ? 0 : SummaryOptions.aGroupRatio;
  const std::int32_t bLimit = kv::IsUnsetInt(SummaryOptions.bGroupRatio) ? 0 : SummaryOptions.bGroupRatio;
  // The A limit must be the smaller one: 80 and 90 pass, 80 and 80 do not. Two boxes without a
  // number both count as 0 and are refused too.
  if (aLimit >= bLimit) {
    HideGrid();
    // The message is a format string, so the percent sign is doubled to appear once.
    ShowErrorMessage(this, "ＡＢＣ分析の比率累計(%%)は、ＡグループよりＢグループの方を大きくする必要があります。");
    return;
  }
  if (abcList_.Count() == 0) {
    HideGrid();
    return;
  }
  grid_->SetRowCount(1 + abcList_.Count());
  for (int i = 0; i < abcList_.Count(); ++i) {
    const AbcAnalysisRow& line = abcList_.Row(i);
    const int r = i + 1;
    grid_->SetStr(r, 0, QString::number(i + 1));
    grid_->SetStr(r, 1, line.goodsName);
    grid_->SetStr(r, 2, Figure(line.value));
    grid_->SetStr(r, 3, Figure(line.runningTotal));
    grid_->SetStr(r, 4, Share(line.share));
    grid_->SetStr(r, 5, Share(line.cumulativeShare));
    // The letter is worked out from the limits while the grid is filled, so new limits show only
    // after another run.
    grid_->SetStr(r, 6, AbcGroupLetter(abcList_, i, aLimit, bLimit));
  }
  ShowGrid();
  grid_->Invalidate();
}

void TSummaryForm::SetupAbcGrid() {
  EmptyGrid(2, 7);
  grid_->SetColCount(7);
  grid_->SetRowCount(2);
  grid_->SetFixedRows(1);
  grid_->SetFixedCols(1);
  // Removes the totals row that a monthly or daily table may have left on the shared grid.
  grid_->SetTotalsRow(-1, {});
  QString measure;
  switch (SummaryOptions.abcItem) {
    case amStockAmount: measure = Stock("在庫金額"); break;
    case amStockQuantity: measure = Stock("在庫数"); break;
    case amShippedAmount: measure = Shipment("出庫金額"); break;
    case amShippedQuantity: measure = Shipment("出庫数"); break;
    case amTransferAmount: measure = Shipment("振込金額"); break;
    // Covers both 粗利 measures, profit and loss, which share one caption.
    default: measure = Shipment("粗利"); break;
  }
  const QString captions[7] = {QStringLiteral("項番"),        Stock("商品名"),
                               measure,                       measure + QStringLiteral("累計"),
                               QStringLiteral("構成比率(%)"), QStringLiteral("比率累計(%)"),
                               QStringLiteral("グループ")};
  const int widths[7] = {35, 400, 80, 80, 80, 80, 55};
  for (int c = 0; c < 7; ++c) {
    grid_->SetStr(0, c, captions[c]);
    grid_->SetColWidths(c, widths[c]);
    grid_->SetColInputType(c, c == 1 ? 1 : 2, false);
  }
}

void TSummaryForm::ShowMonthSummary() {
  if (!shown_) return;
  StoreControlsToOptions();
  movements_.DetachGrid();
  SelectPage(pgMonth);
  if (!SummaryOptions.monthSummaryWholeProject && StockFolderRecordIsVirtual(CurrentFolder)) {
    HideGrid();
    ShowWarningMessage(this, "仮想フォルダに対する月別集計表は表示できません。");
    return;
  }
  // Cleared before the computation, so a failure leaves no ratios of an earlier run above the
  // hidden grid.
  for (QLabel* label : valueLabels_) label->clear();
  if (!ComputeMonthSummary(monthList_)) {
    monthList_.Clear();
    HideGrid();
    ShowErrorMessage(this, "%sの集計に失敗しました。", QStringLiteral("月別集計表"));
    return;
  }
  SetupMonthGrid();
  // Always 15 rows: captions, totals, carry-over and twelve months. The loop stops after 13 lines
  // to stay inside them; with fewer lines the last rows stay blank.
  grid_->SetRowCount(15);
  for (int i = 0; i < monthList_.Count() && i < 13; ++i) {
    const MonthSummaryRow& line = monthList_.Row(i);
    const int r = i + 2;
    // The carry-over is the first line of the list and belongs to no month, so it gets no year, no
    // turnover and no profit ratio.
    if (i == 0) {
      grid_->SetStr(r, 0, QStringLiteral("繰越"));
      grid_->SetStr(r, 1, QString());
    } else {
      grid_->SetStr(r, 0, QString::number(line.year));
      grid_->SetStr(r, 1, QString::number(line.month));
    }
    const std::array<double, 7> values = LineFigures(line);
    for (int c = 0; c < 7; ++c) grid_->SetStr(r, c + 2, Figure(values[static_cast<std::size_t>(c)]));
    grid_->SetStr(r, 9, i == 0 ? QString() : SummaryFigureText(MonthTurnover(monthList_, i)));
    grid_->SetStr(r, 10, i == 0 ? QString() : SummaryFigureText(MonthProfitRatio(monthList_, i)));
  }
  FillTotalsRow();
  const SummarySpan spans[3] = {SummarySpan::FirstHalf, SummarySpan::SecondHalf, SummarySpan::Year};
  for (int i = 0; i < 3; ++i) {
    valueLabels_[static_cast<std::size_t>(i)]->setText(SummaryFigureText(SpanTurnover(monthList_, spans[i])));
    valueLabels_[static_cast<std::size_t>(i + 3)]->setText(SummaryFigureText(SpanProfitRatio(monthList_, spans[i])));
  }
  ShowGrid();
  grid_->Invalidate();
}

void TSummaryForm::SetupMonthGrid() {
  EmptyGrid(3, 11);
  grid_->SetColCount(11);
  grid_->SetRowCount(3);
  // Captions and totals are both fixed rows, so the totals stay in view while the months scroll.
  // Data starts at row 2, as the filling loop assumes.
  grid_->SetFixedRows(2);
  grid_->SetFixedCols(2);
  // Row 1 totals 入庫数 to 振込金額 (FillTotalsRow).
  grid_->SetTotalsRow(1, [](int col) { return col >= 2 && col <= 6; });
  const QString captions[11] = {QStringLiteral("年"),      QStringLiteral("月"),
                                Shipment("入庫数"),        QStringLiteral("入庫金額"),
                                Shipment("出庫数"),        Shipment("出庫金額"),
                                Shipment("振込金額"),      Shipment("粗利"),
                                Stock("在庫金額"),         QStringLiteral("月間在庫回転率"),
                                QStringLiteral("月間利益率(%)")};
  const int widths[11] = {50, 35, 70, 70, 70, 70, 70, 70, 90, 90, 90};
  for (int c = 0; c < 11; ++c) {
    grid_->SetStr(0, c, captions[c]);
    grid_->SetColWidths(c, widths[c]);
    grid_->SetColInputType(c, 2, false);
  }
}

void TSummaryForm::ShowDaySummary() {
  if (!shown_) return;
  StoreControlsToOptions();
  movements_.DetachGrid();
  SelectPage(pgDay);
  if (!SummaryOptions.daySummaryWholeProject && StockFolderRecordIsVirtual(CurrentFolder)) {
    HideGrid();
    ShowWarningMessage(this, "仮想フォルダに対する日別集計表は表示できません。");
    return;
  }
  if (!ComputeDaySummary(dayList_)) {
    dayList_.Clear();
    HideGrid();
    ShowErrorMessage(this, "%sの集計に失敗しました。", QStringLiteral("日別集計表"));
    return;
  }
  SetupDayGrid();
  // SetupDayGrid has already emptied the cells, so no lines of an earlier table remain in the
  // hidden grid.
  if (dayList_.Count() == 0) {
    HideGrid();
    return;
  }
  grid_->SetRowCount(2 + dayList_.Count());
  for (int i = 0; i < dayList_.Count(); ++i) {
    const DaySummaryRow& line = dayList_.Row(i);
    const int r = i + 2;
    // The day number comes from the line itself, not from its position in the list.
    grid_->SetStr(r, 0, QString::number(line.day));
    const std::array<double, 7> values = LineFigures(line);
    for (int c = 0; c < 7; ++c) grid_->SetStr(r, c + 1, Figure(values[static_cast<std::size_t>(c)]));
  }
  FillTotalsRow();
  ShowGrid();
  grid_->Invalidate();
}

void TSummaryForm::SetupDayGrid() {
  EmptyGrid(3, 8);
  grid_->SetColCount(8);
  grid_->SetRowCount(3);
  grid_->SetFixedRows(2);
  grid_->SetFixedCols(1);
  // Row 1 totals every figure column (FillTotalsRow).
  grid_->SetTotalsRow(1, [](int col) { return col >= 1; });
  const QString captions[8] = {QStringLiteral("日"), Shipment("入庫数"), QStringLiteral("入庫金額"),
                               Shipment("出庫数"),   Shipment("出庫金額"), Shipment("振込金額"),
                               Shipment("粗利"),     Stock("在庫金額")};
  const int widths[8] = {35, 70, 70, 70, 70, 70, 70, 90};
  for (int c = 0; c < 8; ++c) {
    grid_->SetStr(0, c, captions[c]);
    grid_->SetColWidths(c, widths[c]);
    grid_->SetColInputType(c, 2, false);
  }
}

// The totals row of the monthly and daily tables, computed once when the
// table is filled: the screen, the CSV file and the print all show it whole.
// The monthly table totals 入庫数 to 振込金額, the carry-over line
// included; the daily table every column. Each total adds the figures its
// rows show.
void TSummaryForm::FillTotalsRow() {
  // Every column is cleared first, because those without a total, such as 粗利 and 在庫金額 in the
  // monthly table, get no text below.
  for (int c = 0; c < grid_->ColCount(); ++c) grid_->SetStr(1, c, QString());
  const bool month = table_ == pgMonth;
  // The column of the first figure: five monthly totals fill columns 2 to 6, seven daily ones
  // columns 1 to 7. The SetTotalsRow calls name the same ranges and must change together with
  // these numbers.
  const int first = month ? 2 : 1;
  const std::vector<QString> totals = month ? FigureTotals(monthList_, 5) : FigureTotals(dayList_, 7);
  for (std::size_t c = 0; c < totals.size(); ++c) grid_->SetStr(1, first + static_cast<int>(c), totals[c]);
}

void TSummaryForm::SummaryGridCellAttr(int row, int col, int& fontNumber, StrPosX& posX, StrPosY& posY) {
  posY = spMiddle;
  if (row == 0) {
    posX = spCenter;
    return;
  }
  // The monthly table has two leading columns, year and month, the others one. The totals row has
  // no case of its own: its cells are aligned like the figures below them.
  if (col == 0 || (table_ == pgMonth && col == 1)) {
    posX = spCenter;
    fontNumber = 1;
    return;
  }
  switch (table_) {
    case pgAbc:
      // Column 1, the goods name, is left out and keeps the position the grid passed in.
      if (col >= 2 && col <= 5) posX = spRight;
      if (col == 6) posX = spCenter;
      break;
    case pgMonth:
      if (col >= 2 && col <= 10) posX = spRight;
      break;
    case pgDay:
      if (col >= 1 && col <= 7) posX = spRight;
      break;
    default:
      break;
  }
}

void TSummaryForm::ShowInOutList(bool resetWidths) {
  SortKey sort;
  try {
    LoadSummaryWarehousingShipmentSortColumn(CurrentProject.Symbol, sort);
  } catch (const SettingsError&) {
    // A settings file that cannot be read costs only the stored sorting; the list still opens,
    // with the initial key.
    SortKeyInit(sort);
  }
  // The other displays detach the list from the grid, so it is attached again on each call, with
  // the sort key loaded just before.
  movements_.AttachGrid(this, grid_, sort, 4);
  if (!shown_) return;
  StoreControlsToOptions();
  SelectPage(pgInOut);
  if (!SummaryOptions.WshWholeProject() && StockFolderRecordIsVirtual(CurrentFolder)) {
    HideGrid();
    ShowWarningMessage(this, "仮想フォルダに対する入出庫一覧表は表示できません。");
    return;
  }
  movements_.SetupColumns(resetWidths);
  // Without the trash set the list would show deleted items; without one
  // of the histories it would miss its movements: either shows no list.
  QSet<QString> trash;
  if (!kv::LoadTrashGoodsTurns(trash) ||
      !kv::LoadInOutMovements(movements_, kv::InOutConditionsOf(SummaryOptions), trash)) {
    // Swapping with an empty vector also gives the memory back, which clear() need not do, and
    // leaves no partly loaded rows behind.
    std::vector<MovementRow>().swap(movements_.Rows);
    HideGrid();
    ShowErrorMessage(this, "%sの集計に失敗しました。", QStringLiteral("入出庫一覧表"));
    return;
  }
  if (FillMovementGrid(movements_)) grid_->raise();
}

// Handlers -----------------------------------------------------------------------

void TSummaryForm::ABCAnalizeBtnClick() {
  // Serves the kind button and the two scope buttons alike: ShowAbcAnalysis reads the controls, so
  // nothing has to say which one was clicked.
  ShowAbcAnalysis();
  ColorKindButtons();
}

void TSummaryForm::MonthSummaryBtnClick() {
  ShowMonthSummary();
  ColorKindButtons();
}

void TSummaryForm::DaySummaryBtnClick() {
  ShowDaySummary();
  ColorKindButtons();
}

void TSummaryForm::WarehousingShipmentBtnClick() {
  // true is passed when the list is newly selected, here and at opening; a changed condition
  // passes false.
  ShowInOutList(true);
  ColorKindButtons();
}

void TSummaryForm::WSHWholeRBtnClick() {
  ShowInOutList(false);
  ColorKindButtons();
}

void TSummaryForm::StockMoneyRBtnClick() {
  int measure = 0;
  // Taken from the buttons and not from abcItem, because the option is brought up to date only in
  // ShowAbcAnalysis below.
  for (int i = 0; i < 7; ++i)
    if (Radio(QString::fromLatin1(kMeasureButtons[i]))->isChecked()) measure = i;
  abcDayRangeGroup_->setEnabled(measure >= amShippedAmount);
  ShowAbcAnalysis();
}

void TSummaryForm::NoDayRangeRBtnClick() {
  // Both buttons of the pair call this, so the new state is read from the button. The boxes are
  // switched before the analysis runs.
  SetDateBoxesEnabled(DateEdit(QStringLiteral("StartDayEdit")), DateEdit(QStringLiteral("EndDayEdit")),
                      !Radio(QStringLiteral("NoDayRangeRBtn"))->isChecked());
  ShowAbcAnalysis();
}

void TSummaryForm::WSHNoDayRangeRBtnClick() {
  SetDateBoxesEnabled(DateEdit(QStringLiteral("WSHStartDayEdit")), DateEdit(QStringLiteral("WSHEndDayEdit")),
                      !Radio(QStringLiteral("WSHNoDayRangeRBtn"))->isChecked());
  ShowInOutList(false);
}

void TSummaryForm::StartDayRefBtnClick() {
  // A calendar closed without OK leaves the table as it is and computes nothing.
  if (ShowCalendarDialog(DateEdit(QStringLiteral("StartDayEdit"))) == kv::mrOk) ShowAbcAnalysis();
}

void TSummaryForm::EndDayRefBtnClick() {
  if (ShowCalendarDialog(DateEdit(QStringLiteral("EndDayEdit"))) == kv::mrOk) ShowAbcAnalysis();
}

void TSummaryForm::WSHStartDayRefBtnClick() {
  if (ShowCalendarDialog(DateEdit(QStringLiteral("WSHStartDayEdit"))) == kv::mrOk) ShowInOutList(false);
}

void TSummaryForm::WSHEndDayRefBtnClick() {
  if (ShowCalendarDialog(DateEdit(QStringLiteral("WSHEndDayEdit"))) == kv::mrOk) ShowInOutList(false);
}

void TSummaryForm::RatioTotalAGrpUpDownBtnChangingEx(bool up) {
  TBaseEdit* edit = Edit(QStringLiteral("RatioTotalAGrpEdit"));
  // A box without a number counts as 80, so the first step up gives 81. A step below 0 or above
  // 100 is dropped and leaves both box and option unchanged.
  const int v = LimitValue(edit, 80) + (up ? 1 : -1);
  if (v < 0 || v > 100) return;
  edit->setText(QString::number(v));
  SummaryOptions.aGroupRatio = v;
}

void TSummaryForm::RatioTotalBGrpUpDownBtnChangingEx(bool up) {
  TBaseEdit* edit = Edit(QStringLiteral("RatioTotalBGrpEdit"));
  // Starts from 90 when the box holds no number, so the first step down gives 89.
  const int v = LimitValue(edit, 90) + (up ? 1 : -1);
  edit->setText(QString::number(v));
  SummaryOptions.bGroupRatio = v;
}

void TSummaryForm::ParetoChartBtnClick() {
  // Tests the computed list and not the grid, so the chart can be opened even when the grid was
  // hidden because the limits were refused.
  if (abcList_.Count() == 0) {
    ShowErrorMessage(this, "パレート図作成のためのデータが存在しません。");
    return;
  }
  ShowParetoChartDialog();
}

void TSummaryForm::CSVOutBtnClick() {
  // isHidden reports the grid's own state as the last display left it, not whether something else
  // covers the window.
  if (grid_->isHidden()) {
    ShowWarningMessage(this, "集計表が表示されていないので、CSVファイル出力は実行できません。");
    return;
  }
  // Characters CP932 cannot hold are named before anything is written.
  const std::vector<QStringList> rows = kv::SummaryCsvRows(*grid_);
  // The rows are read once and serve both the question and the file, so the characters asked about
  // are the ones written. Without an encoding the export ends here, before a path is chosen.
  const std::optional<kv::CsvEncoding> encoding = kv::AskCsvEncoding(rows, grid_->ColCount());
  if (!encoding) return;
  kv::FileRequest request;
  request.parent = this;
  request.filter = QStringLiteral("CSVファイル(*.csv)");
  request.defaultSuffix = QStringLiteral("csv");
  const QString path = kv::ChooseSaveFile(request);
  if (path.isEmpty()) return;
  std::size_t replaced = 0;
  // The conversion is finished before the file is opened; replaced is filled here and passed on to
  // the closing message.
  const std::string bytes = kv::CsvFileBytes(kv::SummaryCsvText(rows), *encoding, &replaced);
  if (!kv::WriteSummaryCsvFile(path, bytes)) {
    kv::TellCsvNotWritten(path, kv::CsvFailure::Open);
    return;
  }
  kv::TellCsvWritten(QString(), *encoding, replaced);
}

void TSummaryForm::PrintBtnClick() {
  if (grid_->isHidden()) {
    ShowWarningMessage(this, "集計表が表示されていないので、印刷は実行できません。");
    return;
  }
  auto* dialog = qobject_cast<QDialog*>(FindFormByName(QStringLiteral("ABCPrintForm")));
  // The print window is looked up and not created here. The cast gives null both when no form has
  // that name and when the form found is no QDialog.
  if (!dialog) {
    kv::ReportUnopenableDialog(QStringLiteral("TABCPrintForm"), "the long-lived window is not registered");
    return;
  }
  auto* fields = dynamic_cast<kv::SummaryPrintFields*>(dialog);
  // Goes by table_, the table selected last; the year and month were stored in the options by the
  // display that filled it. A dialog without the setters leaves fields null and is opened without
  // them.
  switch (table_) {
    case pgDay:
      if (fields) {
        fields->SetSummaryYear(SummaryOptions.daySummaryYear);
        fields->SetSummaryMonth(SummaryOptions.daySummaryMonth);
      }
      break;
    case pgMonth:
      if (fields) fields->SetSummaryYear(SummaryOptions.monthSummaryYear);
      break;
    default:
      // Also reached for the ABC table. The list is passed by address, so movements_ must stay
      // alive while the dialog uses it; exec below returns only once the dialog is closed.
      kv::SetPrintMovementList(&movements_);
      break;
  }
  dialog->exec();
}
