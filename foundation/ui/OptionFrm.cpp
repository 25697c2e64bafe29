/*
 * Builds the options dialog in code and moves its values between the controls and the global
 * settings records. The constructor creates the pages from a table of build methods and then lets
 * FormCreate style the finished controls. A programmatic show runs FormShow, which fills the
 * controls from the records; OkBtnClick checks the input, has StoreControls write the controls
 * back, then saves and reloads. Until then an edit lives in the controls alone, a chosen colour as
 * the background of its panel. A new option therefore needs three matching places: a build method,
 * FormShow and StoreControls.
 */
#include "OptionFrm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <array>

#include "BitBtn2.h"
#include "ColumnNames.h"
#include "Component.h"
#include "ControlClasses.h"
#include "GeneralSettings.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ReflectFlagBoxes.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "UnsetMarkers.h"

namespace {

// Shared by the tab sheets and the group boxes on them, so a group does not stand out as a patch
// of another colour.
constexpr TColor kPageColor = 0xFEFEFE;

struct ColorRow {
  std::uint32_t ColorSettingsRecord::*color;
  const char16_t* caption;
};

// The position of a row ties everything together: row i gets panel and button number i + 1, and
// FormShow and StoreControls use the same i for colorPanels_. The third row, for instance, is
// CPanel_03, Btn_03 and tag 3. The page has room for these eight; a ninth would start at y = 10 +
// 8 * 31 = 258 and run into the check box at 262.
constexpr std::array<ColorRow, 8> kColorRows = {{
    {&ColorSettingsRecord::COLOR_GRIDCOLOR, u"表の背景"},
    {&ColorSettingsRecord::COLOR_GRIDSELROWCOLOR, u"表の選択行"},
    {&ColorSettingsRecord::COLOR_SHIPMENTNONECOLOR, u"出庫なし"},
    {&ColorSettingsRecord::COLOR_SHIPMENTCOLOR, u"在庫・出庫あり"},
    {&ColorSettingsRecord::COLOR_SHIPMENTALLCOLOR, u"在庫なし"},
    {&ColorSettingsRecord::COLOR_MINUSREMAINCOLOR, u"マイナス在庫数"},
    {&ColorSettingsRecord::COLOR_NECESSARYCOLOR, u"在庫数≦発注点(発注必要)"},
    {&ColorSettingsRecord::COLOR_UNNECESSARYCOLOR, u"在庫数＞発注点(発注不要)"},
}};

struct FlagBox {
  const char* name;
  const char16_t* caption;
  bool ProjectSettingsRecord::*flag;
};

// Entry i belongs to stockingNumCBoxes_[i], which BuildStockListPage fills in this order; loading
// and storing rely on the two staying parallel.
constexpr std::array<FlagBox, 5> kStockingNumBoxes = {{
    {"StockingFeeStockingNumCBox", u"仕入を「仕入個数×仕入」で表示する",
     &ProjectSettingsRecord::STOCKINGFEESTOCKINGNUM},
    {"StockingTaxStockingNumCBox", u"仕入税を「仕入個数×仕入税」で表示する",
     &ProjectSettingsRecord::STOCKINGTAXSTOCKINGNUM},
    {"ProcessCostStockingNumCBox", u"経費１を「仕入個数×経費１」で表示する",
     &ProjectSettingsRecord::PROCESSCOSTSTOCKINGNUM},
    {"DiscrimDocStockingNumCBox", u"経費２を「仕入個数×経費２」で表示する",
     &ProjectSettingsRecord::DISCRIMDOCSTOCKINGNUM},
    {"CostStockingNumCBox", u"原価を「仕入個数×原価」で表示する",
     &ProjectSettingsRecord::COSTSTOCKINGNUM},
}};

QString StockName(const char16_t* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Stock, QString::fromUtf16(key));
}
QString ShipmentName(const char16_t* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Shipment, QString::fromUtf16(key));
}

// Gives back the widget it was passed with its own type, so creating, naming and assigning fit in
// one expression. Some of these names are looked up again with findChild, so renaming a widget can
// break code further down.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int width) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, width, 20);
  return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, int x, int y,
                     int width) {
  auto* box = Named(new QCheckBox(text, parent), name);
  box->setGeometry(x, y, width, 20);
  return box;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& text, int x, int y,
                        int width) {
  auto* button = Named(new QRadioButton(text, parent), name);
  button->setGeometry(x, y, width, 20);
  return button;
}

TGroupBox2* MakeGroup(QWidget* parent, const char* name, const QString& caption,
                      const QRect& rect) {
  auto* group = Named(new TGroupBox2(parent), name);
  group->SetCaption(caption);
  group->SetColor(kPageColor);
  group->setGeometry(rect);
  return group;
}

// The filter and the length limit act on typing; OkBtnClick still checks the content before it is
// stored.
TBaseEdit* MakeEdit(QWidget* parent, const char* name, TEditKeyFilter filter, int maxLength,
                    const QRect& rect) {
  auto* edit = Named(new TBaseEdit(parent), name);
  edit->SetKeyFilter(filter);
  edit->setMaxLength(maxLength);
  edit->SetAlignmentEdit(taRightJustify);
  edit->setGeometry(rect);
  return edit;
}

// Checks the button of the index and no other; an index out of range
// checks none.
void CheckOnly(const QList<QRadioButton*>& buttons, int index) {
  // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is lifted
  // while each state is set. Without this, index -1 or 3 on three buttons would leave the earlier
  // choice checked instead of clearing it.
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    buttons[i]->setAutoExclusive(false);
    buttons[i]->setChecked(i == index);
    buttons[i]->setAutoExclusive(true);
  }
}

int CheckedIndex(const QList<QRadioButton*>& buttons) {
  for (qsizetype i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return static_cast<int>(i);
  // No button is checked, which CheckOnly produces for a stored value out of range; StoreControls
  // then leaves that value as it is.
  return -1;
}

// Surrounding blanks are ignored, so " 1 " gives 1, and text that is no integer gives 2.
// OkBtnClick refuses an empty box before this runs, so the fallback does not silently replace a
// missing entry.
int DecimalsOf(const TBaseEdit* edit) {
  bool ok = false;
  const int value = edit->text().trimmed().toInt(&ok);
  return ok ? value : 2;
}

// Hands the painting of the tabs to a callback. While none is set, the bar paints itself the
// standard way.
class DrawnTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;
  kv::DrawnTabWidget::DrawTab drawTab;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!drawTab) {
      QTabBar::paintEvent(event);
      return;
    }
    QPainter painter(this);
    // One painter serves all tabs in turn, so a pen or brush set for one tab is still set for the
    // next; the callback has to choose its own colours each time.
    for (int i = 0; i < count(); ++i) drawTab(painter, i, tabRect(i), i == currentIndex());
  }
};

}  // namespace

namespace kv {

DrawnTabWidget::DrawnTabWidget(QWidget* parent) : QTabWidget(parent) {
  // Qt wants a replacement tab bar in place before the first tab is added, hence the constructor.
  setTabBar(new DrawnTabBar(this));
}

void DrawnTabWidget::SetOnDrawTab(DrawTab handler) {
  // The cast holds because the constructor installed a DrawnTabBar and setTabBar() is protected in
  // QTabWidget. A derived class that replaced the bar would break it.
  static_cast<DrawnTabBar*>(tabBar())->drawTab = std::move(handler);
  // Repaints tabs that may already be on screen in the earlier style.
  tabBar()->update();
}

// A null QChar stands for a refused key. Backspace (0x08) passes, '2' passes, '3' is refused, and
// the full-width '３' (U+FF13) passes through the first test.
QChar FilterKeyDecimals(QChar key) {
  const char16_t c = key.unicode();
  if (c >= 0x80) return key;
  // Enter has to be tested before the control characters: 0x0D lies below 0x20 and would pass on
  // the next line.
  if (c == u'\r' || c == u' ' || c == 0x7F) return QChar();
  if (c < 0x20) return key;
  return (c >= u'0' && c <= u'2') ? key : QChar();
}

}  // namespace kv

TOptionForm::TOptionForm(QWidget* parent)
    : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("OptionForm"));
  setWindowTitle(QStringLiteral("オプション"));
  kv::VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  kv::ApplyVclFont(this, font);

  pageControl_ = Named(new kv::DrawnTabWidget(this), "SettingPageControl");
  pageControl_->setGeometry(8, 8, 464, 334);
  // The callback runs at paint time and reads the captions through pageControl_, so it can be set
  // before the tabs exist.
  pageControl_->SetOnDrawTab([this](QPainter& painter, int index, const QRect& rect, bool active) {
    SettingPageControlDrawTab(painter, index, rect, active);
  });
  // The order here is the order of the tabs, and FormShow opens the first. OkBtnClick finds the
  // rates page by the name "RatioTabSheet".
  const struct {
    const char* name;
    const char16_t* caption;
    void (TOptionForm::*build)(QWidget*);
  } pages[] = {
      {"RatioTabSheet", u"掛け率", &TOptionForm::BuildRatioPage},
      {"ColorTabSheet", u"色の設定", &TOptionForm::BuildColorPage},
      {"CostTabSheet", u"計算方法", &TOptionForm::BuildCostPage},
      {"GoodsMasterTabSheet", u"商品マスタ", &TOptionForm::BuildGoodsMasterPage},
      {"TabSheet1", u"在庫一覧表", &TOptionForm::BuildStockListPage},
      {"TabSheet2", u"基本動作", &TOptionForm::BuildBasicPage},
  };
  for (const auto& page : pages) {
    // Created without a parent; addTab below makes the tab widget its owner.
    auto* sheet = Named(new QWidget, page.name);
    kv::SetControlColor(sheet, kPageColor);
    (this->*page.build)(sheet);
    pageControl_->addTab(sheet, QString::fromUtf16(page.caption));
  }

  okBtn_ = Named(new TBitBtn2(this), "OkBtn");
  okBtn_->SetCaption(QStringLiteral("OK"));
  okBtn_->setGeometry(296, 350, 85, 26);
  okBtn_->SetDefault(true);
  okBtn_->SetOnClick([this](QObject*) { OkBtnClick(); });
  cancelBtn_ = Named(new TBitBtn2(this), "CancelBtn");
  cancelBtn_->SetCaption(QStringLiteral("キャンセル"));
  cancelBtn_->setGeometry(387, 350, 85, 26);
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });

  // Has to come last, since it works on the buttons, edits and colour buttons created above.
  FormCreate();
}

void TOptionForm::BuildRatioPage(QWidget* page) {
  stockingTaxGBox_ = MakeGroup(page, "StockingTaxGBox", QString(), QRect(10, 8, 436, 122));
  // Labels and group captions left empty on this page contain list column names, which can change;
  // FormShow fills them in at each show.
  stockingFeeLbl_ = Named(MakeLabel(stockingTaxGBox_, QString(), 16, 26, 120), "StockingFeeLbl");
  stockingTaxRatioEdit_ = MakeEdit(stockingTaxGBox_, "StockingTaxRatioEdit",
                                   TEditKeyFilter::RealNumber, 6, QRect(140, 24, 60, 22));
  MakeLabel(stockingTaxGBox_, QStringLiteral("％"), 204, 26, 20);
  MakeLabel(stockingTaxGBox_, QStringLiteral("小数点以下"), 16, 56, 120);
  stockingTaxRatioCNumEdit_ = MakeEdit(stockingTaxGBox_, "StockingTaxRatioCNumEdit",
                                       TEditKeyFilter::Number, 1, QRect(140, 54, 30, 22));
  MakeLabel(stockingTaxGBox_, QStringLiteral("桁"), 174, 56, 20);
  // The position in the list is the value stored in RATETYP01: 0 rounds down, 1 rounds up, 2
  // rounds half up. Reordering the buttons would change the meaning of saved settings. Each set of
  // three has its own group box as parent, so checking one here does not clear the fee's choice.
  taxRounding_ = {MakeRadio(stockingTaxGBox_, "RB00", QStringLiteral("切捨て"), 16, 88, 100),
                  MakeRadio(stockingTaxGBox_, "RB01", QStringLiteral("切り上げ"), 126, 88, 100),
                  MakeRadio(stockingTaxGBox_, "RB02", QStringLiteral("四捨五入"), 236, 88, 100)};

  feeGBox_ = MakeGroup(page, "FeeGBox", QString(), QRect(10, 138, 436, 150));
  sellingPriceLbl_ = Named(MakeLabel(feeGBox_, QString(), 16, 26, 120), "SellingPriceLbl");
  feeEdit_ = MakeEdit(feeGBox_, "FeeEdit", TEditKeyFilter::RealNumber, 6, QRect(140, 24, 60, 22));
  MakeLabel(feeGBox_, QStringLiteral("％"), 204, 26, 20);
  MakeLabel(feeGBox_, QStringLiteral("小数点以下"), 16, 56, 120);
  feeCNumEdit_ =
      MakeEdit(feeGBox_, "FeeCNumEdit", TEditKeyFilter::Number, 1, QRect(140, 54, 30, 22));
  MakeLabel(feeGBox_, QStringLiteral("桁"), 174, 56, 20);
  // Same order as taxRounding_, stored in RATETYP02.
  feeRounding_ = {MakeRadio(feeGBox_, "RB10", QStringLiteral("切捨て"), 16, 88, 100),
                  MakeRadio(feeGBox_, "RB11", QStringLiteral("切り上げ"), 126, 88, 100),
                  MakeRadio(feeGBox_, "RB12", QStringLiteral("四捨五入"), 236, 88, 100)};
  paymentMoneyCalcCBox_ = MakeCheck(feeGBox_, "PaymentMoneyCalcCBox", QString(), 16, 118, 410);

  // Narrows the number filter given by MakeEdit to the digits 0 to 2; with a length of one
  // character, typed ASCII input can be no more than 2 decimals.
  for (TBaseEdit* edit : {stockingTaxRatioCNumEdit_, feeCNumEdit_})
    kv::InstallKeyFilter(edit, &kv::FilterKeyDecimals);
}

void TOptionForm::BuildColorPage(QWidget* page) {
  for (std::size_t i = 0; i < kColorRows.size(); ++i) {
    const int y = 10 + static_cast<int>(i) * 31;
    MakeLabel(page, QString::fromUtf16(kColorRows[i].caption), 16, y + 2, 190);
    auto* panel = new QWidget(page);
    panel->setObjectName(QString::asprintf("CPanel_%02d", static_cast<int>(i) + 1));
    panel->setGeometry(210, y, 90, 24);
    colorPanels_ << panel;
    auto* button = new TBitBtn2(page);
    button->setObjectName(QString::asprintf("Btn_%02d", static_cast<int>(i) + 1));
    button->SetCaption(QStringLiteral("変更"));
    button->setGeometry(310, y, 64, 24);
    // The tag is how the shared click handler finds the panel to recolour, so it has to equal the
    // number in the panel's name.
    kv::SetTag(button, static_cast<int>(i) + 1);
    button->SetOnClick([this](QObject* sender) { ColorChangeBtnClick(sender); });
    colorButtons_ << button;
  }
  useOPColorCBox_ =
      MakeCheck(page, "UseOPColorCBox",
                QStringLiteral("発注点による色分けを在庫状態の色より優先する"), 16, 262, 420);
}

void TOptionForm::BuildCostPage(QWidget* page) {
  expense1CBox_ =
      MakeCheck(page, "Expense1CBox", QStringLiteral("経費１を原価に含める"), 16, 16, 420);
  expense2CBox_ =
      MakeCheck(page, "Expense2CBox", QStringLiteral("経費２を原価に含める"), 16, 46, 420);
  paymentMoneyCBox_ =
      MakeCheck(page, "PaymentMoneyCBox",
                QStringLiteral("振込金額が入力されていなくても粗利を計算する"), 16, 76, 420);
  defaultPaymentMoneyCBox_ =
      MakeCheck(page, "DefaultPaymentMoneyCBox",
                QStringLiteral("販売予定価格を振込金額の初期値にする"), 16, 106, 420);
  // Hidden, yet still loaded by FormShow and stored by StoreControls, so pressing OK carries the
  // saved value through unchanged. Dropping just the load would reset the setting to false.
  defaultPaymentMoneyCBox_->setVisible(false);
}

void TOptionForm::BuildGoodsMasterPage(QWidget* page) {
  updateGoodsMasterCBox_ =
      MakeCheck(page, "UpdateGoodsMasterCBox",
                QStringLiteral("入庫・在庫情報の変更を商品マスタにも保存する"), 16, 12, 420);
  auto* group =
      MakeGroup(page, "ReflectGBox", QStringLiteral(" 商品マスタから在庫情報へ反映する項目 "),
                QRect(10, 42, 436, 220));
  // Counts the boxes placed, not the entries visited, so a skipped entry leaves no gap.
  int slot = 0;
  for (const kv::ReflectFlagBox& box : kv::ReflectFlagBoxes()) {
    if (!box.inOptionForm) continue;
    // Fills columns of six, top to bottom: slot 7 lands at x = 16 + 1 * 140 = 156, y = 26 + 1 * 30
    // = 56. Three columns fit the group's width of 436, so there is room for 18 boxes. The boxes
    // have no text and no member yet; FormShow and StoreControls pass the whole form to the kv
    // reflect-flag functions instead.
    MakeCheck(group, box.boxName, QString(), 16 + (slot / 6) * 140, 26 + (slot % 6) * 30, 130);
    ++slot;
  }
}

void TOptionForm::BuildStockListPage(QWidget* page) {
  for (std::size_t i = 0; i < kStockingNumBoxes.size(); ++i)
    stockingNumCBoxes_ << MakeCheck(page, kStockingNumBoxes[i].name,
                                    QString::fromUtf16(kStockingNumBoxes[i].caption), 16,
                                    16 + static_cast<int>(i) * 30, 420);
  // Display ranges of the in/out lists: kept on the page but not in use.
  auto* warehousing =
      MakeGroup(page, "WarehousingRangeGBox", QStringLiteral(" 入庫 "), QRect(10, 170, 210, 60));
  MakeCheck(warehousing, "WarehousingRangeCBox", QStringLiteral("表示期間を限定する"), 12, 26, 190);
  auto* shipment =
      MakeGroup(page, "ShipmentRangeGBox", QStringLiteral(" 出庫 "), QRect(236, 170, 210, 60));
  MakeCheck(shipment, "ShipmentRangeCBox", QStringLiteral("表示期間を限定する"), 12, 26, 190);
  warehousing->setVisible(false);
  shipment->setVisible(false);
}

void TOptionForm::BuildBasicPage(QWidget* page) {
  // The two pairs of radio buttons sit in separate group boxes because Qt makes radio buttons
  // exclusive per parent; on one parent, choosing a backup interval would clear the wheel choice.
  auto* wheel = MakeGroup(page, "MouseWheelGBox", QStringLiteral(" マウスホイールの動作 "),
                          QRect(10, 8, 436, 84));
  moveSelRBtn_ = MakeRadio(wheel, "MoveSelRBtn", QStringLiteral("選択行が移動する"), 16, 26, 400);
  scrollRBtn_ =
      MakeRadio(wheel, "ScrolllRBtn", QStringLiteral("全体がスクロールする"), 16, 54, 400);
  auto* backup = MakeGroup(page, "BackupGBox", QStringLiteral(" バックアップの間隔 "),
                           QRect(10, 102, 436, 84));
  onceParDayRBtn_ =
      MakeRadio(backup, "OnceParDayRBtn", QStringLiteral("一日に最高一回"), 16, 26, 400);
  everyTimeRBtn_ =
      MakeRadio(backup, "EveryTimeRBtn", QStringLiteral("毎回バックアップ"), 16, 54, 400);
}

void TOptionForm::FormCreate() {
  // The cancel button is the one furthest right and down, ending at x = 472 and y = 376, so it
  // marks the extent of the form.
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  for (TBitBtn2* button : {okBtn_, cancelBtn_}) StyleButton(button);
  for (TBitBtn2* button : colorButtons_) StyleButton(button);
  for (TBaseEdit* edit : {stockingTaxRatioEdit_, stockingTaxRatioCNumEdit_, feeEdit_, feeCNumEdit_})
    StyleBaseEdit(edit);
  StyleForm(this);
}

void TOptionForm::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Reloading the controls then would throw away what the user has entered so far.
  if (!event->spontaneous()) FormShow();
  kv::ModalDialog::showEvent(event);
}

void TOptionForm::FormShow() {
  // Starts from the first page and reloads every stored control, so edits left over from a
  // cancelled showing disappear.
  pageControl_->setCurrentIndex(0);

  const QString taxName = StockName(u"仕入税");
  const QString feeName = ShipmentName(u"手数料");
  const QString sellingName = ShipmentName(u"販売価格");
  sellingPriceLbl_->setText(sellingName + QStringLiteral("の"));
  stockingFeeLbl_->setText(StockName(u"仕入") + QStringLiteral("の"));
  stockingTaxGBox_->SetCaption(QStringLiteral(" ") + taxName + QStringLiteral("の自動計算 "));
  feeGBox_->SetCaption(QStringLiteral(" ") + feeName + QStringLiteral("の自動計算 "));
  paymentMoneyCalcCBox_->setText(ShipmentName(u"振込金額") + QStringLiteral("を") + sellingName +
                                 QStringLiteral("+") + feeName + QStringLiteral("にする"));

  stockingTaxRatioEdit_->setText(ProjectSettings.RATE01);
  feeEdit_->setText(ProjectSettings.RATE02);
  stockingTaxRatioCNumEdit_->setText(QString::number(ProjectSettings.RATEACCURACY01));
  feeCNumEdit_->setText(QString::number(ProjectSettings.RATEACCURACY02));
  // A stored value outside 0 to 2 leaves all three buttons unchecked, and OK keeps it unless the
  // user picks one.
  CheckOnly(taxRounding_, ProjectSettings.RATETYP01);
  CheckOnly(feeRounding_, ProjectSettings.RATETYP02);
  paymentMoneyCalcCBox_->setChecked(ProjectSettings.ISPAYMENTMONEYCALC);

  // The panel's background is the working copy of the colour: the colour dialog changes it and
  // StoreControls reads it back.
  for (std::size_t i = 0; i < kColorRows.size(); ++i)
    kv::SetControlColor(colorPanels_[static_cast<qsizetype>(i)],
                        ColorSettings.*kColorRows[i].color);
  useOPColorCBox_->setChecked(ColorSettings.COLOR_USEOPCOLOR);
  expense1CBox_->setChecked(ProjectSettings.EXPENSE1);
  expense2CBox_->setChecked(ProjectSettings.EXPENSE2);
  paymentMoneyCBox_->setChecked(ProjectSettings.PAYMENTMONEY);
  defaultPaymentMoneyCBox_->setChecked(ProjectSettings.DEFAULTPAYMENTMONEY);
  updateGoodsMasterCBox_->setChecked(ProjectSettings.ISUPDATEGOODSMASTER);
  kv::ShowReflectFlags(this);
  for (std::size_t i = 0; i < kStockingNumBoxes.size(); ++i)
    stockingNumCBoxes_[static_cast<qsizetype>(i)]->setChecked(ProjectSettings.*
                                                              kStockingNumBoxes[i].flag);

  CheckOnly({moveSelRBtn_, scrollRBtn_}, ProjectSettings.MOUSEWHEEL ? 1 : 0);
  // An interval of 1 means once a day; any other value shows as a backup every time and becomes 0
  // when OK is pressed.
  CheckOnly({onceParDayRBtn_, everyTimeRBtn_}, GetBackupInterval() == 1 ? 0 : 1);
}

void TOptionForm::OkBtnClick() {
  const QString taxName = StockName(u"仕入税");
  const QString feeName = ShipmentName(u"手数料");
  // The page is switched first because a control on a hidden page cannot take the focus. The fault
  // may be found while another page is open.
  auto refuse = [this](TBaseEdit* edit) {
    pageControl_->setCurrentWidget(findChild<QWidget*>(QStringLiteral("RatioTabSheet")));
    kv::ControlDef().TrySetFocus(edit);
  };
  // The checks run before any record is touched, so returning from one of them needs no undoing.
  if (kv::IsUnsetDouble(stockingTaxRatioEdit_->GetRealValue())) {
    ShowErrorMessage(this, "%sの掛け率の値が不正です。", taxName);
    return refuse(stockingTaxRatioEdit_);
  }
  if (kv::IsUnsetDouble(feeEdit_->GetRealValue())) {
    ShowErrorMessage(this, "%sの掛け率の値が不正です。", feeName);
    return refuse(feeEdit_);
  }
  // An empty box has to be stopped here, since DecimalsOf would otherwise turn it into 2 without
  // telling the user.
  if (stockingTaxRatioCNumEdit_->GetTrimText().isEmpty()) {
    ShowErrorMessage(this, "%sの小数点以下の桁数が入力されていません。", taxName);
    return refuse(stockingTaxRatioCNumEdit_);
  }
  if (feeCNumEdit_->GetTrimText().isEmpty()) {
    ShowErrorMessage(this, "%sの小数点以下の桁数が入力されていません。", feeName);
    return refuse(feeCNumEdit_);
  }

  // What OK changes, to be put back when the save fails.
  const ProjectSettingsRecord projectBefore = ProjectSettings;
  // The copies have to be taken before StoreControls, which overwrites the global records in
  // place.
  const ColorSettingsRecord colorBefore = ColorSettings;
  const int intervalBefore = GetBackupInterval();

  StoreControls();
  // The backup interval is not part of the two records, so it is set, and on failure restored, on
  // its own.
  SetBackupInterval(onceParDayRBtn_->isChecked() ? 1 : 0);
  if (!SaveProjectSettings()) {
    // Put back before the message appears, so that code running while it is open already sees the
    // earlier settings. The controls keep the user's input for another try.
    ProjectSettings = projectBefore;
    ColorSettings = colorBefore;
    SetBackupInterval(intervalBefore);
    ShowErrorMessage(this, "設定の保存に失敗しました。");
    return;
  }
  // Comes before the modal result, so the reload is done by the time exec() returns to the opener.
  LoadProjectSettings();
  SetModalResult(kv::mrOk);
}

// The counterpart of FormShow. It expects the checks of OkBtnClick to have passed and changes the
// records in memory; saving is left to the caller.
void TOptionForm::StoreControls() {
  // The rates are kept as the text typed, not as numbers, and FormShow puts that text back
  // unchanged.
  ProjectSettings.RATE01 = stockingTaxRatioEdit_->text();
  ProjectSettings.RATE02 = feeEdit_->text();
  ProjectSettings.RATEACCURACY01 = DecimalsOf(stockingTaxRatioCNumEdit_);
  ProjectSettings.RATEACCURACY02 = DecimalsOf(feeCNumEdit_);
  ProjectSettings.ISPAYMENTMONEYCALC = paymentMoneyCalcCBox_->isChecked();
  // With no button checked, the index is -1 and the stored rounding stays as it was.
  if (const int choice = CheckedIndex(taxRounding_); choice >= 0)
    ProjectSettings.RATETYP01 = choice;
  if (const int choice = CheckedIndex(feeRounding_); choice >= 0)
    ProjectSettings.RATETYP02 = choice;
  for (std::size_t i = 0; i < kColorRows.size(); ++i)
    ColorSettings.*kColorRows[i].color =
        kv::GetControlColor(colorPanels_[static_cast<qsizetype>(i)]);
  ColorSettings.COLOR_USEOPCOLOR = useOPColorCBox_->isChecked();
  ProjectSettings.EXPENSE1 = expense1CBox_->isChecked();
  ProjectSettings.EXPENSE2 = expense2CBox_->isChecked();
  ProjectSettings.DEFAULTPAYMENTMONEY = defaultPaymentMoneyCBox_->isChecked();
  ProjectSettings.PAYMENTMONEY = paymentMoneyCBox_->isChecked();
  ProjectSettings.ISUPDATEGOODSMASTER = updateGoodsMasterCBox_->isChecked();
  kv::StoreReflectFlags(this);
  for (std::size_t i = 0; i < kStockingNumBoxes.size(); ++i)
    ProjectSettings.*kStockingNumBoxes[i].flag =
        stockingNumCBoxes_[static_cast<qsizetype>(i)]->isChecked();
  // True means the whole list scrolls, false that the selected row moves, matching the index
  // FormShow passes to CheckOnly.
  ProjectSettings.MOUSEWHEEL = !moveSelRBtn_->isChecked();
}

// Nothing needs undoing: the records are untouched until OK, and the next showing overwrites the
// controls and panel colours.
void TOptionForm::CancelBtnClick() { SetModalResult(kv::mrCancel); }

void TOptionForm::ColorChangeBtnClick(QObject* Sender) {
  // Tag 3, for example, leads to "CPanel_03". A sender whose tag matches no panel is ignored.
  auto* panel = findChild<QWidget*>(QString::asprintf("CPanel_%02d", kv::GetTag(Sender)));
  if (!panel) return;
  QColorDialog dialog(kv::toQColor(kv::GetControlColor(panel)), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Recolours the panel alone; the record follows when OK runs StoreControls. Cancelling the
  // colour dialog leaves the panel as it was.
  if (dialog.exec() == QDialog::Accepted)
    kv::SetControlColor(panel, kv::fromQColor(dialog.selectedColor()));
}

void TOptionForm::SettingPageControlDrawTab(QPainter& painter, int index, const QRect& rect,
                                            bool active) {
  // Fills the whole rectangle because DrawnTabBar skips the standard painting once a callback is
  // set, so nothing else draws a background here.
  painter.fillRect(rect, kv::toQColor(active ? clWhite : clBtnFace));
  painter.setPen(kv::toQColor(active ? clBlue : clBlack));
  const QString caption = pageControl_->tabText(index);
  const QFontMetrics metrics(painter.font());
  const int width = metrics.horizontalAdvance(caption);
  const int height = metrics.height();
  // Centres the caption by its measured size: in a tab 100 wide, a caption 60 wide starts (100 -
  // 60) / 2 = 20 from the left edge. The same is done for the height, which is why the text itself
  // is drawn left and top aligned.
  const QRect textRect(rect.left() + (rect.width() - width) / 2,
                       rect.top() + (rect.height() - height) / 2, width, height);
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}
