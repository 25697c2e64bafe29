/*
 * Carries the stock list settings between the program's live values and the controls of a dialog.
 * The constructor lays out the controls, and showEvent fills them from StockListItems and
 * ColorSettings. Row drops and the item editor change the entries held by the dialog's list;
 * OkBtnClick writes them back. It checks the heights first, then stores and reloads the columns,
 * then sets the heights, and redraws the main grid last, from values already in place.
 */
#include "StockListSettingFrm.h"

#include <QLabel>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <algorithm>

#include "DispItemEditFrm.h"
#include "FormPosition.h"
#include "GoodsThumbnails.h"
#include "ImeMode.h"
#include "Kvcontroldef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ReceivingWindowHooks.h"
#include "SortSettings.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "UnsetMarkers.h"

namespace {

// Accepts only the ASCII digits 0 to 9, so full-width digits, a sign or a decimal point fail, as
// does empty text. "-5" is thus refused as no number before its range is looked at.
bool IsDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

TStockListSettingForm::TStockListSettingForm(QWidget* parent)
    : kv::ColumnSettingDialog(QStringLiteral("StockListSettingForm"), QStringLiteral("在庫一覧表示設定"), 165,
                              parent) {
  const int left = ColumnGroupRight() + 12;

  auto* rowGroup = new TGroupBox2(this);
  rowGroup->setObjectName(QStringLiteral("RowGroupBox"));
  rowGroup->SetCaption(QStringLiteral(" 表示行高さの設定 "));
  rowGroup->setGeometry(left, 12, 180, 130);
  static const char16_t* const labels[3] = {u"写真あり", u"写真なし", u"タイトル"};
  static const char* const names[3] = {"PhotoRowHeightEdit", "RowHeightEdit", "TitleRowHeightEdit"};
  TBaseEdit* edits[3] = {};
  // The index ties label, object name and member together: 0 is the photo height, 1 the normal
  // one, 2 the title. The edits' tops come out at 26, 58 and 90.
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(QString::fromUtf16(labels[i]), rowGroup);
    label->setGeometry(12, 28 + i * 32, 70, 20);
    auto* edit = new TBaseEdit(rowGroup);
    edit->setObjectName(QString::fromLatin1(names[i]));
    edit->SetMaxLength(3);
    edit->SetKeyFilter(TEditKeyFilter::Number);
    edit->SetImeMode(imDisable);
    edit->setGeometry(90, 26 + i * 32, 60, 22);
    edit->SetOnExit([this, edit](QObject*) {
      // The dialog's own closing is no reason to complain about a height.
      if (isVisible()) CheckRowHeight(edit);
    });
    edits[i] = edit;
  }
  photoRowHeightEdit_ = edits[0];
  rowHeightEdit_ = edits[1];
  titleRowHeightEdit_ = edits[2];

  auto* folderGroup = new TGroupBox2(this);
  folderGroup->setObjectName(QStringLiteral("FolderGroupBox"));
  folderGroup->SetCaption(QStringLiteral(" 表示対象フォルダ "));
  folderGroup->setGeometry(left, 154, 180, 84);
  // Both buttons have the group box as parent, so Qt treats them as exclusive and checking one
  // clears the other.
  selectFolderRBtn_ = new QRadioButton(QStringLiteral("選択フォルダのみ"), folderGroup);
  selectFolderRBtn_->setObjectName(QStringLiteral("SelectFolderRBtn"));
  selectFolderRBtn_->setGeometry(12, 24, 160, 20);
  withChildFolderRBtn_ = new QRadioButton(QStringLiteral("選択フォルダと子フォルダ"), folderGroup);
  withChildFolderRBtn_->setObjectName(QStringLiteral("WithChildFolderRBtn"));
  withChildFolderRBtn_->setGeometry(12, 50, 160, 20);
  selectFolderRBtn_->setChecked(true);

  // The Ok and cancel buttons sit below the right-hand column.
  FinishLayout(ColumnGroupBottom() + 12, folderGroup->geometry().right());
}

void TStockListSettingForm::showEvent(QShowEvent* event) {
  kv::ColumnSettingDialog::showEvent(event);
  LoadEditItems(StockListItems);
  photoRowHeightEdit_->setText(QString::number(ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT));
  rowHeightEdit_->setText(QString::number(ColorSettings.STOCKGRID_ROW_HEIGHT));
  titleRowHeightEdit_->setText(QString::number(ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT));
  (ColorSettings.STOCKGRID_WIDTHCHILDFOLDER ? withChildFolderRBtn_ : selectFolderRBtn_)->setChecked(true);
  RestoreFormPosition(this, true);
}

// QDialog's accept and reject both end here, so the position is saved either way, before the base
// class hides the window.
void TStockListSettingForm::done(int result) {
  SaveFormPosition(this, false);
  kv::ColumnSettingDialog::done(result);
}

void TStockListSettingForm::DropRow(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  List().MoveListItem(dragged, target);
}

// Changes the entry in place and then redraws its row; a row without an entry or a cancelled
// editor changes nothing. The entry's id serves as index into StockListItemDefaults, so ids must
// match the positions in that table.
void TStockListSettingForm::EditListItem(QTreeWidgetItem* row) {
  ItemDef* item = List().EntryOf(row);
  if (!item) return;
  TDispItemEditForm* editor = DispItemEditForm();
  editor->StdItemNameLbl()->setText(StockListItemDefaults[static_cast<std::size_t>(item->id)].displayName);
  editor->DispItemNameEdit()->setText(item->displayName);
  editor->DispItemWidthEdit()->setText(QString::number(item->width));
  if (editor->exec() != kv::mrOk) return;
  // The editor has refused blanks and widths outside 8..512.
  item->displayName = editor->DispItemNameEdit()->text();
  item->width = editor->DispItemWidthEdit()->GetIntValue();
  List().FillListItem(row, item->id);
}

// The message box and the focus change can make an edit lose the focus and call this again.
// checkingHeight_ stays set until both are done, and a nested call passes at once. "4" and "513"
// bring the range message, "5" and "512" pass.
bool TStockListSettingForm::CheckRowHeight(TBaseEdit* edit) {
  if (checkingHeight_) return true;
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) return true;
  checkingHeight_ = true;
  bool ok = true;
  if (!IsDigits(text)) {
    ShowErrorMessage(this, "行の高さは数字のみ(0～9)で入力してください。");
    ok = false;
  } else if (const int height = text.toInt(); height < 5 || height > 512) {
    ShowErrorMessage(this, "行の高さの設定は５～５１２の範囲で設定してください。");
    ok = false;
  }
  if (!ok) kv::ControlDef().TrySetFocus(edit);
  checkingHeight_ = false;
  return ok;
}

void TStockListSettingForm::OkBtnClick() {
  // OK by the Enter key leaves no edit, so the heights are checked here too:
  // a height of 0 would leave the grid unusable.
  for (TBaseEdit* edit : {photoRowHeightEdit_, rowHeightEdit_, titleRowHeightEdit_})
    if (!CheckRowHeight(edit)) return;

  std::vector<ItemDef> items = EditItems();
  // The entries enter the live table in id order, whatever order the user gave the columns.
  std::sort(items.begin(), items.end(), [](const ItemDef& a, const ItemDef& b) { return a.id < b.id; });
  StockListItems = std::move(items);
  SaveStockListItems();
  // Read back what the table now holds; the live table is normalized next.
  {
    // The reload overwrites the live table, so a copy is held to put the edited columns back when
    // the result is negative.
    const std::vector<ItemDef> edited = StockListItems;
    if (LoadStockListItems(false) < 0) StockListItems = edited;
  }
  const int colCount = NormalizeStockListItems();

  if (const std::int32_t photo = photoRowHeightEdit_->GetIntValue(); photo != kv::kUnsetInt)
    ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT = photo;
  const std::int32_t normal = rowHeightEdit_->GetIntValue();
  ColorSettings.STOCKGRID_ROW_HEIGHT = normal != kv::kUnsetInt ? normal : 17;
  const std::int32_t title = titleRowHeightEdit_->GetIntValue();
  ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT = title != kv::kUnsetInt ? title : 17;
  ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = withChildFolderRBtn_->isChecked();

  SortKeyInit(StockGridSortColumn);
  SaveStockGridSortColumn(CurrentProject.Symbol, StockGridSortColumn);
  kv::DeleteAllGoodsThumbnails();

  SetMainGridColCount(colCount);
  SetMainGridDefaultRowHeight(StockListRowHeight());
  // The fixed rows get the title height after the default height is set, so theirs is the last
  // value applied.
  for (int row = 0, fixed = MainGridFixedRows(); row < fixed; ++row)
    SetMainGridRowHeight(row, ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT);
  MainRefreshCaptions();
  kv::ApplyReceivingHistoryGridSettings();
  MainRefreshStockList(false, false);
  SetModalResult(kv::mrOk);
}
