/*
 * Builds and runs the window in which one goods master item is added or edited. Mode and record
 * come in through FormParams when the window is shown; a short timer then fills the inputs, and
 * the save buttons check them, copy them back into record_, store it and hand it back through
 * FormParams. The names of the three media files live in slotNames_ until a save copies them into
 * the record. One window is kept and reused, so each show loads its state afresh and each close
 * empties the inputs and stops the players.
 */
#include "GoodsMasterEditFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QTextBlock>
#include <QTimer>

#include <exception>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ColumnNames.h"
#include "Chargepersonmasterdef.h"
#include "DialogRegistry.h"
#include "EditNumbers.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsPictures.h"
#include "ImageBase.h"
#include "ImageFrm.h"
#include "ImageSettingFrm.h"
#include "ImeMode.h"
#include "Kvcontroldef.h"
#include "Kvsetsdef.h"
#include "Kvwindowdef.h"
#include "MoneyInputCheck.h"
#include "MediaSlots.h"
#include "MessageRoutines.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "ScreenFit.h"
#include "Stockplacemasterdef.h"
#include "Suppliermasterdef.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "Unitnamemasterdef.h"
#include "XyxSrchItemEdit.h"

namespace fp = kv::FormParamName;

namespace {

QString StockColumnName(const char16_t* key) {
  return kv::ColumnDisplayName(kv::ColumnList::Stock, QString::fromUtf16(key));
}

// The display name from GoodsMasterListItems when that list reaches far enough, otherwise the
// default one. The column must be a valid index into the defaults.
QString GoodsColumnName(int column) {
  if (column >= 0 && std::size_t(column) < GoodsMasterListItems.size())
    return GoodsMasterListItems[std::size_t(column)].displayName;
  return GoodsMasterListItemDefaults[std::size_t(column)].displayName;
}

// A money input as the user typed it: commas dropped, the leading number;
// empty or over 64 characters is no value.
double MoneyOf(const QString& text) {
  // An unset value differs from 0: StockingFeeEditChange clears the tax for it, where a fee of 0
  // gives a tax of 0.
  const std::optional<double> value = kv::ReadDisplayReal(text);
  return value ? *value : kv::kUnsetDouble;
}

QString MemoText(const QString& stored) { return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// Line breaks are folded to \n first, so that a \r\n already in the text does not turn into
// \r\r\n. Together with MemoText this brings a stored "a\r\nb" back unchanged.
QString StoredText(const QString& memo) {
  return QString(memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
}

}  // namespace

// The controls are made in code. FormCreate has to stay at the end, because it styles them and
// sizes the window by the cancel button, and so needs all of them to exist.
TGoodsMasterEditForm::TGoodsMasterEditForm(QWidget* parent)
    : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("GoodsMasterEditForm"));
  setWindowTitle(QStringLiteral("商品マスタ編集"));
  kv::VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  kv::ApplyVclFont(this, font);

  // Top of the next row, shared by the input helpers below through capture by reference. Each of
  // them moves it down by 30, so the order of the calls is the order on screen: the first input
  // sits at 10, the second at 40.
  int y = 10;
  // A column of 0 or more registers the label in captionLabels_, and ApplyItemCaptions then
  // replaces the caption given here on each show.
  const auto label = [this](const char* name, const char* caption, int column, int x, int top) {
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, top + 4, 90, 16);
    if (column >= 0) captionLabels_.push_back({l, column});
    return l;
  };
  const auto edit = [&](const char* name, const char* labelName, const char* caption, int column, int maxLength,
                        int width) {
    label(labelName, caption, column, 10, y);
    auto* e = new TBaseEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(104, y, width, 24);
    e->SetMaxLength(maxLength);
    y += 30;
    return e;
  };
  const auto search = [&](const char* name, const char* labelName, const char* caption, int column,
                          int maxLength) {
    label(labelName, caption, column, 10, y);
    auto* e = new XyxSrchItemEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(104, y, 200, 24);
    e->SetMaxLength(maxLength);
    y += 30;
    return e;
  };

  goodsIdEdit_ = edit("GoodsIDEdit", "GoodsIDLbl", "商品ID", 0, 20, 200);
  goodsIdEdit_->SetCharCase(ecUpperCase);
  goodsIdEdit_->SetKeyFilter(TEditKeyFilter::Alphanumeric);
  kv::ApplyImeMode(goodsIdEdit_, imDisable);
  stockPlaceEdit_ = search("StockPlaceEdit", "StockPlaceLbl", "保管場所", 14, 20);
  tradeNameEdit_ = edit("TradeNameEdit", "TradeNameLbl", "商品名", 1, 128, 330);
  label("PrdExplanLbl", "商品説明", 2, 10, y);
  productsMemo_ = new TBaseMemo(this);
  productsMemo_->setObjectName(QStringLiteral("ProductsMemo"));
  productsMemo_->setGeometry(104, y, 330, 84);
  productsMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  y += 90;
  urlEdit_ = edit("URLEdit", "URLLabel", "URL", 3, 128, 330);
  noteEdit_ = edit("NoteEdit", "NoteLbl", "備考", 4, 64, 330);
  const char* exNames[] = {"ExStr1Edit", "ExStr2Edit", "ExStr3Edit", "ExStr4Edit"};
  const char* exLabels[] = {"ExStr1Lbl", "ExStr2Lbl", "ExStr3Lbl", "ExStr4Lbl"};
  const char* exCaptions[] = {"追加１", "追加２", "追加３", "追加４"};
  for (int i = 0; i < 4; ++i) exStrEdits_[std::size_t(i)] = edit(exNames[i], exLabels[i], exCaptions[i], 10 + i, 50, 330);
  // 単位 holds at most 16 characters in every table that keeps it.
  unitEdit_ = search("UnitEdit", "UnitLbl", "単位", 17, 16);
  supplierNameEdit_ = search("SupplierNameEdit", "SupplierNameLbl", "仕入先", 15, 20);
  chargePersonEdit_ = search("ChargePersonEdit", "ChargePersonLbl", "担当者", 16, 20);

  // The money inputs stand in a second column.
  y = 10;
  const auto money = [&](const char* name, const char* labelName, const char* caption, int column) {
    label(labelName, caption, column, 460, y);
    auto* e = new TBaseEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(554, y, 120, 24);
    e->SetMaxLength(9);
    StyleNumberEdit(e);
    e->SetAlignmentEdit(taRightJustify);
    kv::ApplyImeMode(e, imDisable);
    auto* yen = new QLabel(QStringLiteral("円"), this);
    yen->setGeometry(678, y + 4, 16, 16);
    y += 30;
    return e;
  };
  stockingFeeEdit_ = money("StockingFeeEdit", "StockingFeeLbl", "仕入単価", 5);
  stockingTaxEdit_ = money("StockingTaxEdit", "StockingTaxLbl", "仕入税", 6);
  plannedPriceEdit_ = money("PlannedPriceEdit", "PlannedPriceLbl", "予定価格", 7);
  cost1Edit_ = money("Cost1Edit", "Cost1Lbl", "経費１", 8);
  cost2Edit_ = money("Cost2Edit", "Cost2Lbl", "経費２", 9);
  // textChanged also fires when the code sets the text, so filling in or clearing the fee rewrites
  // the tax as well.
  connect(stockingFeeEdit_, &QLineEdit::textChanged, this, [this] { StockingFeeEditChange(); });

  // The three media slots.
  for (int i = 0; i < 3; ++i) {
    // Four widgets share the place of one slot. The panel and both labels let the mouse through,
    // so a click anywhere in the slot reaches the photo and, by its event filter, eventFilter
    // below.
    const int x = 460 + i * 110, top = 170;
    auto* photo = new kv::ImageBase(this);
    photo->setObjectName(QStringLiteral("PhotoImage%1").arg(i + 1));
    photo->setGeometry(x, top, 100, 100);
    photo->SetCenter(true);
    photo->SetProportional(true);
    photo->SetStretch(true);
    photo->installEventFilter(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ImagePanel%1").arg(i + 1));
    panel->setGeometry(x, top, 100, 100);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* placeholder = new QLabel(QStringLiteral("画像未設定"), this);
    placeholder->setObjectName(i == 0 ? QStringLiteral("ImageUnSetupLabel")
                                      : QStringLiteral("ImageUnSetupLabel%1").arg(i + 1));
    placeholder->setGeometry(x, top + 40, 100, 20);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* error = new QLabel(this);
    error->setObjectName(QStringLiteral("SlotErrorLbl0%1").arg(i + 1));
    error->setGeometry(x, top + 60, 100, 20);
    error->setAlignment(Qt::AlignCenter);
    error->setAttribute(Qt::WA_TransparentForMouseEvents);
    error->setVisible(false);
    players_[std::size_t(i)].setObjectName(QStringLiteral("MediaPlayer%1").arg(i + 1));
    photos_[std::size_t(i)] = photo;
    panels_[std::size_t(i)] = panel;
    placeholders_[std::size_t(i)] = placeholder;
    errorLabels_[std::size_t(i)] = error;
  }

  const auto button = [this](const char* name, const char* caption, int x, int w) {
    auto* b = new TBitBtn2(this);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(QString::fromUtf8(caption));
    b->setGeometry(x, 620, w, 30);
    return b;
  };
  okBtn_ = button("OKBtn", "商品マスタに保存", 300, 150);
  saveAndReflectBtn_ = button("SaveAndReflectBtn", "商品マスタ保存して在庫情報にも反映", 454, 250);
  cancelBtn_ = button("CancelBtn", "キャンセル", 708, 100);
  cancelBtn_->SetCancel(true);
  okBtn_->SetOnClick([this](QObject*) { OKBtnClick(); });
  saveAndReflectBtn_->SetOnClick([this](QObject*) { SaveAndReflectBtnClick(); });
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });

  // tabOrder_ serves more than the Tab key: MoveFocus walks it for Enter and Up, the loop below
  // takes the key handlers from it, and ShowForAdd and FormClose clear the line edits in it. An
  // input left out would keep its old text in the reused window.
  tabOrder_ = {goodsIdEdit_, stockPlaceEdit_, tradeNameEdit_, productsMemo_, urlEdit_, noteEdit_};
  for (TBaseEdit* e : exStrEdits_) tabOrder_.push_back(e);
  for (QWidget* w : std::initializer_list<QWidget*>{unitEdit_, supplierNameEdit_, chargePersonEdit_,
                                                   stockingFeeEdit_, stockingTaxEdit_, plannedPriceEdit_,
                                                   cost1Edit_, cost2Edit_, okBtn_, saveAndReflectBtn_, cancelBtn_})
    tabOrder_.push_back(w);
  for (std::size_t i = 0; i + 1 < tabOrder_.size(); ++i) setTabOrder(tabOrder_[i], tabOrder_[i + 1]);
  for (QWidget* w : tabOrder_) {
    // The memo and the buttons are no StateLineEdit and get no handler here; the memo's keys go
    // through eventFilter and MemoKeyPress.
    if (auto* line = qobject_cast<kv::StateLineEdit*>(w))
      line->SetOnKeyDown([this, line](QObject*, int& key, TShiftState) { InputKeyDown(line, key); });
  }

  // Slot menu and the memo's text menu.
  photoMenu_ = new QMenu(this);
  photoMenu_->setObjectName(QStringLiteral("PhotoPopupMenu"));
  stockImageSettingMenu_ = photoMenu_->addAction(QStringLiteral("商品画像設定"));
  stockImageSettingMenu_->setObjectName(QStringLiteral("StockImageSettingMenu"));
  photoMenu_->addSeparator();
  imagePathCopyMenu_ = photoMenu_->addAction(QStringLiteral("画像ファイルパスのコピー"));
  imagePathCopyMenu_->setObjectName(QStringLiteral("ImagePathCopyMenu"));
  photoMenu_->addSeparator();
  viewImageMenu_ = photoMenu_->addAction(QStringLiteral("写真を原寸大で見る"));
  viewImageMenu_->setObjectName(QStringLiteral("ViewImageMenu"));
  connect(stockImageSettingMenu_, &QAction::triggered, this, [this] { PhotoImageClick(PhotoMenuSlot()); });
  connect(imagePathCopyMenu_, &QAction::triggered, this, [this] { ImagePathCopy(); });
  connect(viewImageMenu_, &QAction::triggered, this, [this] { ViewImage(); });

  textMenu_ = new QMenu(this);
  textMenu_->setObjectName(QStringLiteral("PopupMenu"));
  connect(textMenu_->addAction(QStringLiteral("元に戻す(&U)")), &QAction::triggered, productsMemo_, &QPlainTextEdit::undo);
  connect(textMenu_->addAction(QStringLiteral("切り取り(&T)")), &QAction::triggered, productsMemo_, &QPlainTextEdit::cut);
  connect(textMenu_->addAction(QStringLiteral("コピー(&C)")), &QAction::triggered, productsMemo_, &QPlainTextEdit::copy);
  connect(textMenu_->addAction(QStringLiteral("貼り付け(&P)")), &QAction::triggered, productsMemo_, &QPlainTextEdit::paste);
  connect(textMenu_->addAction(QStringLiteral("すべて選択(&A)")), &QAction::triggered, productsMemo_,
          &QPlainTextEdit::selectAll);
  productsMemo_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(productsMemo_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { textMenu_->popup(productsMemo_->mapToGlobal(pos)); });
  productsMemo_->installEventFilter(this);
  productsMemo_->SetOnEnter([this](QObject*) { kv::ControlDef().EnterControl(productsMemo_); });
  productsMemo_->SetOnExit([this](QObject*) { kv::ControlDef().LeaveControl(productsMemo_); });

  showAfterTimer_ = new QTimer(this);
  showAfterTimer_->setObjectName(QStringLiteral("ShowAfterTimer"));
  showAfterTimer_->setSingleShot(true);
  showAfterTimer_->setInterval(100);
  connect(showAfterTimer_, &QTimer::timeout, this, [this] { ShowAfterTimerTimer(); });

  FormCreate();
}

TGoodsMasterEditForm::~TGoodsMasterEditForm() {
  // The players are given panels that are child widgets of this window, and those are deleted only
  // after this body has run, so playback ends first.
  for (kv::MediaPlayer& player : players_) StopMediaPlayer(&player);
}

void TGoodsMasterEditForm::FormCreate() {
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  StyleButton(okBtn_);
  StyleButton(saveAndReflectBtn_);
  StyleButton(cancelBtn_);
  for (XyxSrchItemEdit* e : {stockPlaceEdit_, unitEdit_, supplierNameEdit_, chargePersonEdit_}) StyleSearchEdit(e);
  for (TBaseEdit* e : {goodsIdEdit_, tradeNameEdit_, urlEdit_, noteEdit_, exStrEdits_[0], exStrEdits_[1],
                       exStrEdits_[2], exStrEdits_[3], stockingFeeEdit_, stockingTaxEdit_, plannedPriceEdit_,
                       cost1Edit_, cost2Edit_})
    StyleBaseEdit(e);
  productsMemo_->SetEnterColor(0xAAFFFF);
  StyleForm(this);
  kv::ScrollWhenScreenIsSmall(this, {okBtn_, saveAndReflectBtn_, cancelBtn_});
}

// ---- showing

void TGoodsMasterEditForm::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system, such as restoring a minimised window. Loading
  // again then would overwrite what the user has typed.
  if (!event->spontaneous()) FormShow();
  kv::ModalDialog::showEvent(event);
}

void TGoodsMasterEditForm::FormShow() {
  // Mode and record start from neutral values before the parameters are read, since both still
  // hold what the previous show left in them.
  editMode_ = false;
  FormParams::GetBool(fp::Mode, editMode_);
  GoodsMasterRecordInit(record_);
  FormParams::GetGoodsMasterRecord(fp::MasterData, record_);
  ApplyItemCaptions();
  LoadInputLists();
  // Reflecting to the stock is offered only for an existing item; SaveAndReflectBtnClick relies on
  // that and does not look for a duplicate ID.
  saveAndReflectBtn_->setVisible(editMode_);
  showAfterTimer_->start();
}

void TGoodsMasterEditForm::ApplyItemCaptions() {
  for (const auto& [l, column] : captionLabels_) l->setText(GoodsColumnName(column));
}

// Offers the names of the four small masters in the search edits. A master that fails to load
// leaves its edit with an empty list, and the others go on.
void TGoodsMasterEditForm::LoadInputLists() {
  const auto fill = [](XyxSrchItemEdit* e, const QStringList& names) {
    e->Items().Clear();
    for (const QString& n : names) e->Items().Add(n);
  };
  QStringList names;
  NameMasterList list;
  if (LoadUnitNames(list))
    for (const NameMasterEntry& n : list) names << n.Name;
  fill(unitEdit_, names);
  // names is reused for each master; without emptying it, the units would turn up among the
  // persons.
  names.clear();
  ChargePersonList persons;
  if (LoadChargePersons(persons))
    for (const ChargePersonEntry& p : persons) names << p.Name;
  fill(chargePersonEdit_, names);
  names.clear();
  list.clear();
  if (LoadSuppliers(list))
    for (const NameMasterEntry& n : list) names << n.Name;
  fill(supplierNameEdit_, names);
  names.clear();
  list.clear();
  if (LoadStockPlaces(list))
    for (const NameMasterEntry& n : list) names << n.Name;
  fill(stockPlaceEdit_, names);
}

void TGoodsMasterEditForm::ShowAfterTimerTimer() {
  showAfterTimer_->stop();
  if (editMode_) ShowForEdit();
  else ShowForAdd();
}

void TGoodsMasterEditForm::ShowForEdit() {
  setWindowTitle(QStringLiteral("商品マスタ編集"));
  goodsIdEdit_->setText(record_.商品ID);
  goodsIdEdit_->SetReadOnlyColor(0xEBEBEB);
  // The ID identifies the item for the update and for the stock rows that ReflectToStock matches,
  // so it is locked while editing.
  goodsIdEdit_->SetReadOnly(true);
  tradeNameEdit_->setText(record_.商品名);
  productsMemo_->setPlainText(MemoText(record_.商品説明));
  urlEdit_->setText(record_.URL);
  noteEdit_->setText(record_.備考);
  exStrEdits_[0]->setText(record_.追加１);
  exStrEdits_[1]->setText(record_.追加２);
  exStrEdits_[2]->setText(record_.追加３);
  exStrEdits_[3]->setText(record_.追加４);
  stockPlaceEdit_->setText(record_.保管場所);
  chargePersonEdit_->setText(record_.担当者);
  supplierNameEdit_->setText(record_.仕入先);
  unitEdit_->setText(record_.単位);
  // The fee first: its change proposes a tax, which the stored tax replaces.
  stockingFeeEdit_->setText(kv::GoodsMasterGridMoneyText(record_.仕入));
  stockingTaxEdit_->setText(kv::GoodsMasterGridMoneyText(record_.仕入税));
  plannedPriceEdit_->setText(kv::GoodsMasterGridMoneyText(record_.予定価格));
  cost1Edit_->setText(kv::GoodsMasterGridMoneyText(record_.経費１));
  cost2Edit_->setText(kv::GoodsMasterGridMoneyText(record_.経費２));
  slotNames_ = {record_.写真１, record_.写真２, record_.写真３};
  for (int i = 0; i < 3; ++i) ShowSlot(i);
  stockPlaceEdit_->setFocus();
}

void TGoodsMasterEditForm::ShowForAdd() {
  setWindowTitle(QStringLiteral("商品マスタ追加"));
  goodsIdEdit_->SetReadOnly(false);
  goodsIdEdit_->SetExitColor(0xFFFFFF);
  for (QWidget* w : tabOrder_)
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->clear();
  productsMemo_->clear();
  for (int i = 0; i < 3; ++i) {
    // DetachMedia brings back the placeholder but leaves the error label alone, so it is hidden
    // here.
    errorLabels_[std::size_t(i)]->setVisible(false);
    DetachMedia(i);
  }
  goodsIdEdit_->setFocus();
}

// ---- media slots

void TGoodsMasterEditForm::ShowSlot(int slot) {
  // An empty name shows the placeholder, a picture goes through ShowMediaInSlot, and whatever else
  // is tried as a video. An exception on the way ends as an error in this slot only, so the
  // remaining slots are still shown.
  const std::size_t i = std::size_t(slot);
  QLabel* error = errorLabels_[i];
  try {
    const QString name = slotNames_[i];
    if (name.isEmpty()) {
      photos_[i]->GetPicture().Clear();
      photos_[i]->update();
      placeholders_[i]->setVisible(true);
      error->setVisible(false);
      return;
    }
    const QString full = ProjectImagePath(name);
    if (MediaKindOfExt(kv::ExtOfPath(full)) == 1) {
      const kv::SlotPlaceholders holders{placeholders_[0], placeholders_[1], placeholders_[2]};
      const kv::SlotPlayers players{&players_[0], &players_[1], &players_[2]};
      const kv::SlotPanels panels{panels_[0], panels_[1], panels_[2]};
      // A picture that cannot be shown leaves the slot blank but keeps its name in slotNames_, so
      // a later save still stores it.
      if (!ShowMediaInSlot(slot, name, photos_, holders, players, panels)) {
        photos_[i]->GetPicture().Clear();
        photos_[i]->update();
      }
      error->setVisible(false);
      return;
    }
    if (ShowVideoSlot(slot)) {
      placeholders_[i]->setVisible(false);
      error->setVisible(false);
    } else {
      // Here the name is dropped, so a later save stores the slot without a file.
      slotNames_[i].clear();
      placeholders_[i]->setVisible(false);
      error->setText(QStringLiteral("エラー"));
      error->setVisible(true);
    }
  } catch (const std::exception&) {
    slotNames_[i].clear();
    photos_[i]->GetPicture().Clear();
    photos_[i]->update();
    error->setText(QStringLiteral("エラー"));
    error->setVisible(true);
  }
}

bool TGoodsMasterEditForm::ShowVideoSlot(int slot) {
  const std::size_t i = std::size_t(slot);
  return PlayVideoIfExists(ProjectImagePath(slotNames_[i]), &players_[i], panels_[i], photos_[i]);
}

// Puts a stored file into a slot. The range is tested first, because the later term and lines
// index by slot. slotNames_ changes only after the media is showing, so a failed call keeps the
// former name. The record itself follows when FillRecord runs.
bool TGoodsMasterEditForm::AttachMedia(int slot, const QString& storedName) {
  const kv::SlotPlaceholders holders{placeholders_[0], placeholders_[1], placeholders_[2]};
  const kv::SlotPlayers players{&players_[0], &players_[1], &players_[2]};
  const kv::SlotPanels panels{panels_[0], panels_[1], panels_[2]};
  if (slot < 0 || slot > 2 || !ShowMediaInSlot(slot, storedName, photos_, holders, players, panels)) {
    ShowErrorMessage(this, "写真/動画の取り込みに失敗しました");
    return false;
  }
  slotNames_[std::size_t(slot)] = storedName;
  placeholders_[std::size_t(slot)]->setVisible(false);
  errorLabels_[std::size_t(slot)]->setVisible(false);
  return true;
}

bool TGoodsMasterEditForm::DetachMedia(int slot) {
  const kv::SlotPlaceholders holders{placeholders_[0], placeholders_[1], placeholders_[2]};
  const kv::SlotPlayers players{&players_[0], &players_[1], &players_[2]};
  if (slot < 0 || slot > 2 || !ClearMediaSlot(slot, photos_, holders, players)) {
    ShowErrorMessage(this, "写真/動画の解除に失敗しました");
    return false;
  }
  slotNames_[std::size_t(slot)].clear();
  placeholders_[std::size_t(slot)]->setVisible(true);
  return true;
}

// False for a number outside 0 to 2, so callers can pass the menu's slot unchecked.
bool TGoodsMasterEditForm::SlotShowsPicture(int slot) const {
  return slot >= 0 && slot <= 2 && !photos_[std::size_t(slot)]->GetPicture().IsEmpty();
}

// PhotoImageRightClick stores the slot in the menu's Tag property. Before that the property is
// missing and reads as 0, the first slot.
int TGoodsMasterEditForm::PhotoMenuSlot() const { return photoMenu_->property("Tag").toInt(); }

// Opens the picture settings for one slot. The window gets the slot, its file name and this form
// through fields, which must be set before exec, since exec returns only when the window closes.
void TGoodsMasterEditForm::PhotoImageClick(int slot) {
  if (slot < 0 || slot > 2) return;
  const std::size_t i = std::size_t(slot);
  TImageSettingForm* setting = ImageSettingForm();
  if (!setting) return;
  setting->EditAllowed = true;
  setting->SlotStoredName = slotNames_[i];
  setting->SlotIndex = slot;
  setting->CallerWindow = this;
  // Playback stops while the settings are open; unless they end with OK, a video is started again
  // below.
  if (players_[i].IsOpen()) StopMediaPlayer(&players_[i]);
  const int result = setting->exec();
  if (result == kv::mrOk || slotNames_[i].isEmpty()) return;
  const QString full = ProjectImagePath(slotNames_[i]);
  if (MediaKindOfExt(kv::ExtOfPath(full)) == 1) {
    // Made again from the picture, which an editor may have changed.
    QFile::remove(ThumbnailPathOf(full));
  } else {
    PlayVideoMuted(full, &players_[i], panels_[i], photos_[i]);
  }
}

// Readies the menu for a slot and pops it up, or with onlyPrepare just readies it. Copying the
// path and viewing need a picture in the slot; the settings entry stays on so that an empty slot
// can be given one.
void TGoodsMasterEditForm::PhotoImageRightClick(int slot, const QPoint& globalPos, bool onlyPrepare) {
  photoMenu_->setProperty("Tag", slot);
  const bool picture = SlotShowsPicture(slot);
  imagePathCopyMenu_->setEnabled(picture);
  viewImageMenu_->setEnabled(picture);
  stockImageSettingMenu_->setEnabled(true);
  if (!onlyPrepare) photoMenu_->popup(globalPos);
}

void TGoodsMasterEditForm::ImagePathCopy() {
  const int slot = PhotoMenuSlot();
  if (slot < 0 || slot > 2 || slotNames_[std::size_t(slot)].isEmpty()) return;
  QApplication::clipboard()->setText(ProjectImagePath(slotNames_[std::size_t(slot)]));
}

void TGoodsMasterEditForm::ViewImage() {
  const int slot = PhotoMenuSlot();
  if (!SlotShowsPicture(slot)) return;
  TImageForm* viewer = ImageForm();
  if (!viewer) return;
  kv::Picture picture;
  // Loaded from the stored file and not taken from the slot; if that fails, no viewer opens.
  if (!picture.LoadFromFile(ProjectImagePath(slotNames_[std::size_t(slot)]))) return;
  viewer->Image()->SetPicture(picture);
  viewer->exec();
}

// ---- closing

void TGoodsMasterEditForm::done(int result) {
  // QDialog's accept and reject both end in done, so closing by button, Escape or the title bar
  // empties the window here. The save handlers must have passed on the record by then, because
  // FormClose clears the inputs and slotNames_.
  FormClose();
  kv::ModalDialog::done(result);
}

void TGoodsMasterEditForm::FormClose() {
  // Without this, a window closed within 100 ms of being shown would be filled after it was
  // closed.
  showAfterTimer_->stop();
  for (std::size_t i = 0; i < 3; ++i) {
    photos_[i]->GetPicture().Clear();
    photos_[i]->update();
    placeholders_[i]->setVisible(true);
    StopMediaPlayer(&players_[i]);
    slotNames_[i].clear();
  }
  for (QWidget* w : tabOrder_)
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->clear();
  productsMemo_->clear();
  HideSrchItemList();
}

void TGoodsMasterEditForm::CancelBtnClick() { SetModalResult(kv::mrCancel); }

// ---- saving

bool TGoodsMasterEditForm::CheckNameAndId(QString& id, QString& name) {
  // id and name come back without surrounding blanks, and FillRecord stores these same texts, so
  // an ID of blanks only counts as missing. The first missing one is reported, gets the focus and
  // ends the save.
  id = kv::TrimBlanks(goodsIdEdit_->text());
  name = kv::TrimBlanks(tradeNameEdit_->text());
  if (id.isEmpty()) {
    ShowErrorMessage(this, "%sが入力されていません", StockColumnName(u"商品ID"));
    goodsIdEdit_->setFocus();
    return false;
  }
  if (name.isEmpty()) {
    ShowErrorMessage(this, "%sが入力されていません", StockColumnName(u"商品名"));
    tradeNameEdit_->setFocus();
    return false;
  }
  // The amounts as they will be stored: one the currency columns could not
  // hold would make the save fail without saying why.
  return kv::CheckMoneyInputs(this, {{stockingFeeEdit_, StockColumnName(u"仕入"), MoneyOf(stockingFeeEdit_->text())},
                                     {stockingTaxEdit_, StockColumnName(u"仕入税"), MoneyOf(stockingTaxEdit_->text())},
                                     {plannedPriceEdit_, StockColumnName(u"予定価格"), MoneyOf(plannedPriceEdit_->text())},
                                     {cost1Edit_, StockColumnName(u"経費１"), MoneyOf(cost1Edit_->text())},
                                     {cost2Edit_, StockColumnName(u"経費２"), MoneyOf(cost2Edit_->text())}});
}

// Copies the inputs into record_. Only id and name arrive trimmed; the other texts are taken as
// typed, and an empty amount becomes unset, not 0. Fields without an input keep the values
// FormShow read.
void TGoodsMasterEditForm::FillRecord(const QString& id, const QString& name) {
  record_.商品ID = id;
  record_.商品名 = name;
  record_.商品説明 = StoredText(productsMemo_->toPlainText());
  record_.URL = urlEdit_->text();
  record_.備考 = noteEdit_->text();
  record_.追加１ = exStrEdits_[0]->text();
  record_.追加２ = exStrEdits_[1]->text();
  record_.追加３ = exStrEdits_[2]->text();
  record_.追加４ = exStrEdits_[3]->text();
  record_.保管場所 = stockPlaceEdit_->text();
  record_.仕入先 = supplierNameEdit_->text();
  record_.担当者 = chargePersonEdit_->text();
  record_.単位 = unitEdit_->text();
  record_.仕入 = MoneyOf(stockingFeeEdit_->text());
  record_.仕入税 = MoneyOf(stockingTaxEdit_->text());
  record_.予定価格 = MoneyOf(plannedPriceEdit_->text());
  record_.経費１ = MoneyOf(cost1Edit_->text());
  record_.経費２ = MoneyOf(cost2Edit_->text());
  record_.写真１ = slotNames_[0];
  record_.写真２ = slotNames_[1];
  record_.写真３ = slotNames_[2];
}

void TGoodsMasterEditForm::OKBtnClick() {
  QString id, name;
  if (!CheckNameAndId(id, name)) return;
  // Only an added item can collide; while editing, the ID is expected to exist.
  if (!editMode_ && GoodsMasterExists(id)) {
    ShowErrorMessage(this, "商品マスタには、%s[%s]が既に存在します。", StockColumnName(u"商品ID"), id);
    return;
  }
  FillRecord(id, name);
  if (!record_.Save()) {
    if (editMode_) ShowErrorMessage(this, "商品マスタの更新に失敗しました。");
    else ShowErrorMessage(this, "商品マスタの追加に失敗しました。");
    return;
  }
  FormParams::SetGoodsMasterRecord(fp::MasterData, record_);
  SetModalResult(kv::mrOk);
}

void TGoodsMasterEditForm::SaveAndReflectBtnClick() {
  QString id, name;
  if (!CheckNameAndId(id, name)) return;
  // AskYesNo gives 0 for yes, so any other answer ends here before a write.
  if (AskYesNo(this,
               "商品マスタと同時に在庫情報も更新してもよろしいですか。\n商品マスタの商品IDに一致する在庫情報が更新されます。\n写真は更新されません。") !=
      0)
    return;
  FillRecord(id, name);
  if (!record_.Save()) {
    ShowErrorMessage(this, "商品マスタの更新に失敗しました。");
    return;
  }
  // The master is saved first. If the stock update fails, the window stays open and pressing the
  // button again repeats both steps.
  if (!record_.ReflectToStock()) {
    ShowErrorMessage(this, "在庫情報の更新に失敗しました。");
    return;
  }
  FormParams::SetGoodsMasterRecord(fp::MasterData, record_);
  SetModalResult(kv::mrOk);
}

// Proposes the tax on each change of the fee, replacing a tax typed before. With a fee of 1,000
// and a rate of 10 the tax is 1000 * 10 / 100 = 100. An empty fee or rate clears the tax.
void TGoodsMasterEditForm::StockingFeeEditChange() {
  const double fee = MoneyOf(stockingFeeEdit_->text());
  const double rate = MoneyOf(ProjectSettings.RATE01);
  if (kv::IsUnsetDouble(fee) || kv::IsUnsetDouble(rate)) {
    stockingTaxEdit_->clear();
    return;
  }
  const double tax = fee * rate / 100;
  const kv::NumberText plain =
      FormatNumber(tax, ProjectSettings.RATEACCURACY01, kv::RoundingTypeOfChoice(ProjectSettings.RATETYP01), true);
  stockingTaxEdit_->setText(AddThousandsSeparators(plain.view()).toQString());
}

// ---- keyboard

void TGoodsMasterEditForm::MoveFocus(QWidget* from, bool forward) {
  // Walks tabOrder_ from the given widget and wraps at the ends. Going back adds n - 1 modulo n:
  // with 21 entries, index 0 leads to (0 + 20) % 21 = 20, the cancel button. The loop takes at
  // most n - 1 steps, so it stops before reaching the start again, and the focus stays put if
  // nothing accepts it.
  const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), from);
  if (it == tabOrder_.end()) return;
  if (auto* search = qobject_cast<XyxSrchItemEdit*>(from); search && search->GetListShowing()) HideSrchItemList();
  const int n = int(tabOrder_.size());
  int index = int(it - tabOrder_.begin());
  for (int step = 1; step < n; ++step) {
    index = (index + (forward ? 1 : n - 1)) % n;
    QWidget* w = tabOrder_[std::size_t(index)];
    // Passes over the reflect button while an item is being added, as it is hidden then.
    if (!w->isEnabled() || !w->isVisibleTo(this)) continue;
    // EnterControl may turn the widget down, and the search then goes on to the next.
    if (kv::ControlDef().EnterControl(w)) {
      w->setFocus();
      return;
    }
  }
}

// Setting key to 0 marks it as used up, so the edit does not act on it too. Other keys are left as
// they are.
void TGoodsMasterEditForm::InputKeyDown(QWidget* sender, int& key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    MoveFocus(sender, true);
    key = 0;
  } else if (key == Qt::Key_Up) {
    MoveFocus(sender, false);
    key = 0;
  }
}

// Returns true when the key has moved the focus and the memo must not see it. In a read-only memo
// no key is caught.
bool TGoodsMasterEditForm::MemoKeyPress(int key, Qt::KeyboardModifiers modifiers) {
  if (productsMemo_->GetReadOnly()) return false;
  const QTextCursor cursor = productsMemo_->textCursor();
  if (key == Qt::Key_Up) {
    // The line is the one on screen, not the paragraph: on the second wrapped line of the first
    // paragraph, Up still moves the cursor inside the memo.
    const QTextBlock block = cursor.block();
    const bool firstLine = block.blockNumber() == 0 &&
                           (!block.layout() || block.layout()->lineForTextPosition(cursor.positionInBlock()).lineNumber() <= 0);
    if (!firstLine) return false;
    MoveFocus(productsMemo_, false);
    return true;
  }
  // A plain text edit would otherwise insert a tab character.
  if (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier)) {
    MoveFocus(productsMemo_, true);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    const QString text = productsMemo_->toPlainText();
    // Enter leaves the memo at its very start, which covers an empty memo, or on an empty last
    // line. After "abc", the first Enter starts a new line and the second one moves on; anywhere
    // else Enter breaks the line.
    const bool atStart = cursor.position() == 0;
    const bool belowEmptyLastLine =
        cursor.position() == text.size() && cursor.block().text().isEmpty() && cursor.blockNumber() > 0;
    if (!atStart && !belowEmptyLastLine) return false;
    MoveFocus(productsMemo_, true);
    return true;
  }
  return false;
}

bool TGoodsMasterEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == productsMemo_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (MemoKeyPress(key->key(), key->modifiers())) return true;
  }
  // The right button acts when pressed and the left when released. Returning true keeps the event
  // from the photo widget; other buttons pass on.
  for (int i = 0; i < 3; ++i) {
    if (watched != photos_[std::size_t(i)]) continue;
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        PhotoImageRightClick(i, mouse->globalPosition().toPoint());
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        PhotoImageClick(i);
        return true;
      }
    }
  }
  return kv::ModalDialog::eventFilter(watched, event);
}

// Makes the window on first use and returns the same one afterwards. It has no parent, so its
// deletion is tied to the application quitting. The QPointer turns null once the window is gone,
// and a later call then makes a new one.
TGoodsMasterEditForm* GoodsMasterEditForm() {
  static QPointer<TGoodsMasterEditForm> form;
  if (!form) {
    form = new TGoodsMasterEditForm();
    kv::RegisterApplicationWindow(form);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
