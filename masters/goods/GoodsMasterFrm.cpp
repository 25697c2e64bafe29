/*
 * Runs the modal window that searches, lists and maintains goods masters, and lets a caller pick
 * one of them. The twelve search boxes feed the list object, which fills the grid; most handlers
 * here change something and then ask the list to show again and refresh the button states. Records
 * travel to and from the editor through FormParams: they are stored before the editor runs and
 * read back afterwards. The same channel brings in the reference mode and the default ID, and
 * carries out the picked ID. Window geometry is read on show and written on close.
 */
#include "GoodsMasterFrm.h"

#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "FormPosition.h"
#include "GoodsMasterEditFrm.h"
#include "GoodsMasterListSettingFrm.h"
#include "Goodsmastersortsettingfrm.h"
#include "ImeMode.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "ListedLines.h"
#include "MessageRoutines.h"
#include "RegistrySettings.h"
#include "TBaseEdit.h"
#include "XyxGrid.h"

namespace fp = kv::FormParamName;

// Set by the constructor and cleared by the destructor, so it is null while no window exists.
TGoodsMasterForm* GoodsMasterForm = nullptr;

namespace {

const QString kSection = QStringLiteral("STANDARD");

// Ties one search box to its caption and to a goods-master column. The array index is shared by
// labels_, edits_ and the search texts, but it is not the column: entry 5, ExStr1Edit, belongs to
// column 10.
struct SearchField {
  const char* edit;
  const char* label;
  int column;  // goods-master column whose display name is the label
};

// In the order of kv::GoodsMasterSearchTexts.
constexpr SearchField kSearchFields[12] = {
    {"GoodsIDEdit", "GoodsIDLbl", 0},           {"TradeNameEdit", "TradeNameLbl", 1},
    {"PrdExplanEdit", "PrdExplanLbl", 2},       {"URLEdit", "URLLbl", 3},
    {"NoteEdit", "NoteLbl", 4},                 {"ExStr1Edit", "ExStr1Lbl", 10},
    {"ExStr2Edit", "ExStr2Lbl", 11},            {"ExStr3Edit", "ExStr3Lbl", 12},
    {"ExStr4Edit", "ExStr4Lbl", 13},            {"StockPlaceEdit", "StockPlaceLbl", 14},
    {"SupplierNameEdit", "SupplierNameLbl", 15}, {"ChargePersonEdit", "ChargePersonLbl", 16},
};

// Prefers the configured display name and falls back to the built-in one when the configured list
// is too short for the column. The fallback is indexed without a check, so the column must exist
// in the defaults.
QString DisplayNameOf(int column) {
  if (column >= 0 && std::size_t(column) < GoodsMasterListItems.size())
    return GoodsMasterListItems[std::size_t(column)].displayName;
  return GoodsMasterListItemDefaults[std::size_t(column)].displayName;
}

}  // namespace

// Builds the controls in code and ends with FormCreate, which needs the grid, the boxes and the
// buttons to exist already.
TGoodsMasterForm::TGoodsMasterForm(QWidget* parent)
    : kv::ModalDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
  setObjectName(QStringLiteral("GoodsMasterForm"));
  setWindowTitle(QStringLiteral("商品マスタ管理"));
  kv::VclFont font;
  font.name = QStringLiteral("ＭＳ Ｐゴシック");
  font.height = 12;
  kv::ApplyVclFont(this, font);
  GoodsMasterForm = this;

  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("BodyPanel"));
  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  searchPanel_ = new QWidget(body_);
  searchPanel_->setObjectName(QStringLiteral("SearchPanel"));
  searchPanel_->setFixedHeight(94);
  for (int i = 0; i < 12; ++i) {
    // Four boxes to a row, three rows. Box 6, for example, lands in column 2 of row 1: x = 8 + 2 *
    // 184 = 376, y = 6 + 29 = 35. The last row starts at 64 and ends at 88, inside the panel
    // height of 94.
    const int x = 8 + (i % 4) * 184, y = 6 + (i / 4) * 29;
    auto* label = new QLabel(searchPanel_);
    label->setObjectName(QLatin1String(kSearchFields[i].label));
    label->setGeometry(x, y + 4, 64, 16);
    // Built-in names serve until FormShow puts in the configured ones.
    label->setText(GoodsMasterListItemDefaults[std::size_t(kSearchFields[i].column)].displayName);
    auto* edit = new TBaseEdit(searchPanel_);
    edit->setObjectName(QLatin1String(kSearchFields[i].edit));
    edit->setGeometry(x + 66, y, 110, 24);
    edit->SetOnKeyDown([this](QObject*, int& key, TShiftState) {
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
      // Enter in whichever box repeats the search with the texts of all twelve.
      list_.Show();
      SetButtonStates();
      key = 0;  // swallowed
    });
    labels_[std::size_t(i)] = label;
    edits_[std::size_t(i)] = edit;
  }
  kv::ApplyImeMode(edits_[0], imDisable);

  grid_ = new XyxGrid(body_);
  grid_->setObjectName(QStringLiteral("GoodsMasterGrid"));
  grid_->SetFixedCols(0);
  // Row 0 is the header, so records start at row 1; the row loops and AddBtnClick rely on this.
  grid_->SetFixedRows(1);
  grid_->SetRowCount(2);
  grid_->SetDefaultRowHeight(60);
  grid_->SetOptions(grid_->Options() | goRowSelect | goRangeSelect | goColSizing);

  bottomPanel_ = new QWidget(body_);
  bottomPanel_->setObjectName(QStringLiteral("BottomPanel"));
  bottomPanel_->setFixedHeight(76);
  const auto button = [this](const char* name, const char* caption, int x, int y, int w) {
    auto* b = new TBitBtn2(bottomPanel_);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(QString::fromUtf8(caption));
    b->setGeometry(x, y, w, 28);
    return b;
  };
  addBtn_ = button("AddBtn", "追加", 8, 6, 80);
  editBtn_ = button("EditBtn", "編集", 92, 6, 80);
  deleteBtn_ = button("DeleteBtn", "削除", 176, 6, 80);
  sortSettingBtn_ = button("SortSettingBtn", "ソート設定", 270, 6, 110);
  reflectSettingBtn_ = button("ReflectSettingBtn", "在庫情報反映設定", 384, 6, 140);
  listSettingBtn_ = button("GoodsMasterListSettingBtn", "商品マスタ表示設定", 528, 6, 150);
  csvInputBtn_ = button("CSVInputBtn", "商品マスタCSV取込", 8, 40, 150);
  csvOutputBtn_ = button("CSVOutputBtn", "商品マスタCSV出力", 162, 40, 150);
  selectBtn_ = button("SelectBtn", "選択", 486, 40, 100);
  cancelBtn_ = button("CancelBtn", "閉じる", 590, 40, 100);
  cancelBtn_->SetCancel(true);
  // Stays hidden until FormShow finds reference mode. EditBtnClick also reads this state to decide
  // between picking and editing.
  selectBtn_->setVisible(false);

  addBtn_->SetOnClick([this](QObject*) { AddBtnClick(); });
  editBtn_->SetOnClick([this](QObject*) { EditBtnClick(false); });
  deleteBtn_->SetOnClick([this](QObject*) { DeleteBtnClick(); });
  sortSettingBtn_->SetOnClick([this](QObject*) { SortSettingBtnClick(); });
  reflectSettingBtn_->SetOnClick([this](QObject*) { ReflectSettingBtnClick(); });
  listSettingBtn_->SetOnClick([this](QObject*) { GoodsMasterListSettingBtnClick(); });
  csvInputBtn_->SetOnClick([this](QObject*) { CSVInputBtnClick(); });
  csvOutputBtn_->SetOnClick([this](QObject*) { CSVOutputBtnClick(); });
  selectBtn_->SetOnClick([this](QObject*) { SelectBtnClick(); });
  cancelBtn_->SetOnClick([this](QObject*) { CancelBtnClick(); });

  layout->addWidget(searchPanel_);
  layout->addWidget(grid_, 1);
  layout->addWidget(bottomPanel_);
  body_->setGeometry(0, 0, 750, 475);
  resize(750, 475);

  FormCreate();
}

TGoodsMasterForm::~TGoodsMasterForm() {
  // Clears the global only if it still points here, since a window constructed later would have
  // taken it over.
  if (GoodsMasterForm == this) GoodsMasterForm = nullptr;
}

void TGoodsMasterForm::FormCreate() {
  // Must come before the mouse handler is read below, because that handler is kept and called from
  // the window's own one.
  list_.AttachGrid(grid_);
  list_.SetSearchSource([this] { return SearchTexts(); });
  list_.SetSelectButtonHider([this] { selectBtn_->setVisible(false); });
  // The list sorts by header clicks; the window also remembers where a
  // double click came from.
  const auto listMouseDown = grid_->GetOnMouseDown();
  grid_->SetOnMouseDown([this, listMouseDown](QObject* sender, TMouseButton button, TShiftState shift,
                                               int x, int y) {
    lastMouse_ = QPoint(x, y);
    if (listMouseDown) listMouseDown(sender, button, shift, x, y);
  });
  grid_->SetOnDblClick([this](QObject*) { EditBtnClick(true); });

  StyleTitleBar(this);
  // Taken after StyleTitleBar, so that LayoutBody keeps the body at the top it has at this point.
  bodyTop_ = body_->y();
  for (TBitBtn2* b : {addBtn_, editBtn_, deleteBtn_, sortSettingBtn_, reflectSettingBtn_, listSettingBtn_,
                      csvInputBtn_, csvOutputBtn_, selectBtn_, cancelBtn_})
    StyleButton(b);
  for (TBaseEdit* e : edits_) StyleBaseEdit(e);
  StylePanel(searchPanel_);
  StylePanel(bottomPanel_);
  StyleForm(this);
}

void TGoodsMasterForm::resizeEvent(QResizeEvent* event) {
  kv::ModalDialog::resizeEvent(event);
  LayoutBody();
}

void TGoodsMasterForm::LayoutBody() {
  // The clamp keeps the height from going negative when the window is shorter than bodyTop_.
  if (body_) body_->setGeometry(0, bodyTop_, width(), std::max(0, height() - bodyTop_));
}

kv::GoodsMasterSearchTexts TGoodsMasterForm::SearchTexts() const {
  kv::GoodsMasterSearchTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = edits_[i]->text();
  return texts;
}

void TGoodsMasterForm::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. Running FormShow for them would clear the search boxes and move the window.
  if (!event->spontaneous()) FormShow();
  kv::ModalDialog::showEvent(event);
}

// Prepares each showing afresh: geometry, parameters, empty search boxes, columns and captions,
// then the list. The boxes are cleared before the list is shown because the list takes its search
// texts from them.
void TGoodsMasterForm::FormShow() {
  try {
    KVRegIni ini;
    const int left = ini.ReadInteger(kSection, QStringLiteral("WINLEFT_GOODMASTER"), 70);
    const int top = ini.ReadInteger(kSection, QStringLiteral("WINTOP_GOODMASTER"), 70);
    const int w = ini.ReadInteger(kSection, QStringLiteral("WINWIDTH_GOODMASTER"), 750);
    const int h = ini.ReadInteger(kSection, QStringLiteral("WINHEIGHT_GOODMASTER"), 475);
    const QRect kept = kv::FitIntoScreen(QRect(left, top, w, h), this);
    move(kept.topLeft());
    resize(kept.size());
  } catch (const std::exception&) {
    move(70, 70);
    resize(750, 475);
  }
  // Both parameters are reset before reading, so a value from an earlier showing cannot linger if
  // the read stores nothing.
  defaultGoodsId_.clear();
  FormParams::GetString(fp::DefaultGoodsID, defaultGoodsId_);
  selectMode_ = false;
  FormParams::GetBool(fp::isMasterRefMode, selectMode_);
  for (TBaseEdit* e : edits_) e->clear();
  if (selectMode_) selectBtn_->setVisible(true);
  StyleGrid(grid_);
  list_.SetupColumns();
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(DisplayNameOf(kSearchFields[i].column));
  list_.Show();
  if (MastersListed() && !defaultGoodsId_.isEmpty()) {
    // Puts the cursor on the caller's default record, starting below the header. If no row has
    // that ID, the cursor stays where it was.
    for (int row = 1; row < grid_->RowCount(); ++row) {
      GoodsMasterRecord r;
      if (list_.GetRowRecord(row, r) && r.商品ID == defaultGoodsId_) {
        grid_->SetRow(row);
        break;
      }
    }
  }
  SetButtonStates();
}

void TGoodsMasterForm::done(int result) {
  // Saves the geometry before the base class ends the dialog, whatever the result is.
  FormClose();
  kv::ModalDialog::done(result);
}

void TGoodsMasterForm::FormClose() {
  try {
    KVRegIni ini;
    ini.WriteInteger(kSection, QStringLiteral("WINLEFT_GOODMASTER"), x());
    ini.WriteInteger(kSection, QStringLiteral("WINTOP_GOODMASTER"), y());
    ini.WriteInteger(kSection, QStringLiteral("WINWIDTH_GOODMASTER"), width());
    ini.WriteInteger(kSection, QStringLiteral("WINHEIGHT_GOODMASTER"), height());
  } catch (const std::exception&) {
    // A settings file that cannot be written keeps the previous position.
  }
  if (selectMode_) selectBtn_->setVisible(false);
}

bool TGoodsMasterForm::MastersListed() const { return list_.Listed(); }

bool TGoodsMasterForm::SeveralRowsSelected() const {
  const TGridRect sel = grid_->Selection();
  // A single row has Top equal to Bottom; rows 3 to 5 give 5 > 3 and count as several.
  return sel.Bottom > sel.Top;
}

void TGoodsMasterForm::SetButtonStates() {
  // The house buttons' own flag: they draw their captions by it.
  addBtn_->SetEnabled(true);
  csvInputBtn_->SetEnabled(true);
  csvOutputBtn_->SetEnabled(true);
  editBtn_->SetEnabled(MastersListed());
  deleteBtn_->SetEnabled(MastersListed());
}

// Hands the ID of the current row to the caller and closes with mrOk. With several rows selected,
// or no record in the row, the window stays open.
void TGoodsMasterForm::SelectBtnClick() {
  if (SeveralRowsSelected()) {
    ShowInfoMessage(this, "商品マスタを一件だけ選択してください。");
    return;
  }
  GoodsMasterRecord record;
  if (!list_.GetRowRecord(grid_->Row(), record)) return;
  FormParams::SetString(fp::SelectGoodsID, record.商品ID);
  SetModalResult(kv::mrOk);
}

void TGoodsMasterForm::CancelBtnClick() { SetModalResult(kv::mrCancel); }

// Stores an empty record and runs the editor in add mode. The editor's result code is not used: a
// record that comes back with an ID counts as added.
void TGoodsMasterForm::AddBtnClick() {
  GoodsMasterRecord record;
  GoodsMasterRecordInit(record);
  record.ResetRow();
  FormParams::SetGoodsMasterRecord(fp::MasterData, record);
  FormParams::SetBool(fp::Mode, false);
  TGoodsMasterEditForm* editor = GoodsMasterEditForm();
  if (!editor) return;
  editor->exec();
  FormParams::GetGoodsMasterRecord(fp::MasterData, record);
  if (record.HasID()) {
    list_.Add(record);
    const bool wasListed = MastersListed();
    // The row count is the index just past the last row. With a header and five records it is 6,
    // so the new record goes to row 6 and the count becomes 7. With nothing listed, the record
    // takes row 1.
    const int target = wasListed ? grid_->RowCount() : 1;
    grid_->SetRowCount(target + 1);
    list_.WriteRow(target, record);
    grid_->SetRow(target);
    if (!wasListed) {
      grid_->setVisible(true);
      list_.Show();
    }
  }
  SetButtonStates();
}

// Serves both the button and a double click on the grid; only the latter has a mouse position to
// check.
void TGoodsMasterForm::EditBtnClick(bool fromGrid) {
  if (fromGrid) {
    int col = -1, row = -1;
    grid_->MouseToCell(lastMouse_.x(), lastMouse_.y(), col, row);
    // Leaves on a double click in the header, and when the row is still -1 because no cell was
    // hit.
    if (row < grid_->FixedRows()) return;
  }
  if (!MastersListed()) {
    ShowWarningMessage(this, "商品マスタが一件も表示されていません。");
    return;
  }
  if (SeveralRowsSelected()) {
    ShowInfoMessage(this, "商品マスタを一件だけ選択してください。");
    return;
  }
  const int row = grid_->Row();
  GoodsMasterRecord record;
  if (!list_.GetRowRecord(row, record)) return;
  // While the select button is on offer, a double click or the edit button picks the record
  // instead of editing it. isHidden is tested rather than selectMode_, as the list can hide the
  // button too.
  if (!selectBtn_->isHidden()) {
    SelectBtnClick();
    return;
  }
  TGoodsMasterEditForm* editor = GoodsMasterEditForm();
  if (!editor) return;
  // The ID is kept from before the edit, because the list entry is looked up by it even if the
  // record returns with another one.
  const QString id = record.商品ID;
  FormParams::SetBool(fp::Mode, true);
  FormParams::SetGoodsMasterRecord(fp::MasterData, record);
  editor->exec();
  FormParams::GetGoodsMasterRecord(fp::MasterData, record);
  list_.UpdateByID(id, record);
  list_.WriteRow(row, record);
  SetButtonStates();
}

void TGoodsMasterForm::DeleteBtnClick() {
  std::vector<GoodsMasterRecord> records;
  if (!list_.SelectedRecords(records)) {
    ShowWarningMessage(this, "商品マスタが表示されていません。");
    return;
  }
  // The question names the entries it deletes.
  const QString listed = kv::ListedLines(qsizetype(records.size()), [&](qsizetype i) {
    const GoodsMasterRecord& r = records[std::size_t(i)];
    return DisplayNameOf(0) + QLatin1Char('[') + r.商品ID + QStringLiteral("] ") + DisplayNameOf(1) +
           QLatin1Char('[') + r.商品名 + QLatin1Char(']');
  });
  // AskYesNo gives 0 for yes; another answer leaves the records alone.
  if (AskYesNo(this, "選択されている商品マスタを削除してもよろしいですか%s", listed) != 0) return;
  for (const GoodsMasterRecord& record : records) {
    // Stops at the first failure. Records deleted before it stay deleted, so the list is shown
    // again on this path as well.
    if (!list_.Delete(record.商品ID)) {
      ShowErrorMessage(this, "商品マスタ削除処理に失敗しました");
      list_.Show();
      SetButtonStates();
      return;
    }
  }
  list_.Show();
  SetButtonStates();
}

void TGoodsMasterForm::SortSettingBtnClick() {
  SortSetting keys;
  SortSettingInit(keys);
  try {
    LoadGoodsMasterSortKeys(keys);
  } catch (const std::exception&) {
    // A load that throws may have filled some keys already, so they are set back to their initial
    // state before the dialog gets them.
    SortSettingInit(keys);
  }
  TGoodsMasterSortSettingForm* dialog = GoodsMasterSortSettingForm();
  // A false return ends here, with nothing saved and the list untouched. After a failed save, by
  // contrast, the list is still shown again.
  if (!dialog || !dialog->LoadKeysToControls(keys)) return;
  try {
    SaveGoodsMasterSortKeys(keys);
  } catch (const std::exception&) {
    ShowErrorMessage(this, "設定の保存に失敗しました。");
  }
  list_.Show();
  SetButtonStates();
}

void TGoodsMasterForm::ReflectSettingBtnClick() { ShowReflectSettingDialog(); }

void TGoodsMasterForm::GoodsMasterListSettingBtnClick() {
  QDialog* dialog = GoodsMasterListSettingForm();
  if (!dialog || dialog->exec() != kv::mrOk) return;
  // Normalises the items first, since both the columns and the captions are then built from them.
  NormalizeGoodsMasterListItems();
  list_.SetupColumns();
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(DisplayNameOf(kSearchFields[i].column));
  list_.Show();
  SetButtonStates();
}

void TGoodsMasterForm::CSVInputBtnClick() {
  kv::FileRequest request;
  request.parent = this;
  request.filter = QStringLiteral("CSVファイル(*.csv)");
  request.defaultSuffix = QStringLiteral("csv");
  const QString path = kv::ChooseOpenFile(request);
  if (path.isEmpty()) return;
  // Result 3 means the file could not be opened. Other results, whatever they are, lead to a
  // refresh of the list.
  if (ShowGoodsMasterInportDialog(path) == 3) {
    ShowErrorMessage(this,
                     "CSVファイル[%s]のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。",
                     path);
    return;
  }
  list_.Show();
  SetButtonStates();
}

void TGoodsMasterForm::CSVOutputBtnClick() {
  ShowGoodsMasterExportDialog(list_);
}
