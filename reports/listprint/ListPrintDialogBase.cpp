/*
 * Builds and runs the page setup shared by the list-print dialogs: a derived dialog has the
 * controls built on its panel and then finishes the form. On show, the font list is refilled
 * before LoadDialog, because ShowSettings selects a face by looking it up there. The controls are
 * the working copy of the settings: ReadSettings turns them back into a ListPrintSettings, while
 * ApplyPageToLayout passes them straight to the print engine. Presses on the column list and focus
 * leaving a height edit arrive through one event filter, which leads to ToggleLine, the pop-up or
 * the range check.
 */
#include "ListPrintDialogBase.h"

#include "DisplayFonts.h"
#include "PrintDialogControls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidgetItem>

#include "AppEnvironment.h"
#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ComboBox2.h"
#include "EditNumbers.h"
#include "Graphics.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "DialogOpeners.h"
#include "Kvwindowdef.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "TBaseEdit.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "TextHelpers.h"
#include "UnsetMarkers.h"

namespace {

// The face ShowSettings falls back on when the stored font name is not in the combo box.
const QString kDefaultFont = QStringLiteral("ＭＳ ゴシック");

// The yes/no groups list はい first, so true is button 0 and false is button 1. The readers test for
// index 0, so another index reads as false.
int YesNoIndex(bool value) { return value ? 0 : 1; }

}  // namespace

// The installed faces come first. A house face is appended only if it begins with the full-width
// ＭＳ and its exact name is not in the list yet, so none is appended twice.
QStringList kv::ListPrintFontNames() {
  QStringList names;
  ListFontNames(names);
  for (const QString& face : kv::HouseFontNames()) {
    // The Japanese faces of the substitution table (full-width "ＭＳ").
    if (face.startsWith(QStringLiteral("ＭＳ")) && !names.contains(face)) names.append(face);
  }
  return names;
}

int kv::ReadWidthText(const QString& text) {
  return kv::ReadDisplayInt(text).value_or(kv::kUnsetInt);
}

// What is left after trimming must be a decimal number as a whole: "12" gives 12, while "12pt", an
// empty text or a value beyond the range of int gives the fallback.
int kv::ReadIntOr(const QString& text, int fallback) {
  bool ok = false;
  const int value = kv::TrimBlanks(text).toInt(&ok, 10);
  return ok ? value : fallback;
}

// The control pointers stay null until the derived dialog calls BuildPageControls, so nothing that
// reads or styles the controls may run before that.
kv::ListPrintDialogBase::ListPrintDialogBase(QWidget* parent, const QString& objectName,
                                             const QString& caption, const QString& printCaption,
                                             const QString& pdfCaption, bool withPhotoHeight)
    : ModalDialog(parent),
      withPhotoHeight_(withPhotoHeight),
      printCaption_(printCaption),
      pdfCaption_(pdfCaption) {
  setObjectName(objectName);
  setWindowTitle(caption);
}

// The panel must already have its final position and size, because the button row is placed from
// its geometry.
void kv::ListPrintDialogBase::BuildPageControls(QFrame* panel, int left, const QString& rangeCaption) {
  panel_ = panel;
  // Width of the whole control strip. The rows add up to it: 186 + 8 + 186 for the pairs, 230 + 8
  // + 142 for the heights and 124 + 4 + 124 + 4 + 124 for the last row.
  const int w = 380;

  rangeBox_ = new TGroupBox2(panel);
  rangeBox_->setObjectName(QStringLiteral("PrintRangeGroupBox"));
  kv::ApplyVclFont(rangeBox_, kv::PrintDialogFont());
  rangeBox_->SetCaption(rangeCaption);
  rangeBox_->setGeometry(left, 6, w, 66);
  allDataRBtn_ = new QRadioButton(QStringLiteral("現在表示中の在庫一覧表の在庫データ"), rangeBox_);
  allDataRBtn_->setObjectName(QStringLiteral("AllDataRBtn"));
  kv::ApplyVclFont(allDataRBtn_, kv::PrintDialogFont());
  allDataRBtn_->setGeometry(10, 20, w - 20, 20);
  selDataRBtn_ = new QRadioButton(QStringLiteral("在庫一覧表で選択されている範囲の在庫データ"), rangeBox_);
  selDataRBtn_->setObjectName(QStringLiteral("SelDataRBtn"));
  kv::ApplyVclFont(selDataRBtn_, kv::PrintDialogFont());
  selDataRBtn_->setGeometry(10, 42, w - 20, 20);

  // ListPrintSettings.PaperSize is the button index, so 0 means A3 and 1 means A4, and
  // ListPaperSizeOfIndex receives the same index. Reordering the captions would change what
  // existing settings mean.
  paperSize_ = kv::MakeRadioGroup(panel, "PaperSizeRGroup", QStringLiteral("用紙サイズ"),
                              {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                               QStringLiteral("B4"), QStringLiteral("B5")},
                              5, QRect(left, 76, w, 46));
  const QStringList yesNo{QStringLiteral("はい"), QStringLiteral("いいえ")};
  printDir_ = kv::MakeRadioGroup(panel, "PrintDirRGroup", QStringLiteral("印刷方向"),
                             {QStringLiteral("縦"), QStringLiteral("横")}, 2, QRect(left, 126, 186, 46));
  centering_ = kv::MakeRadioGroup(panel, "CenteringRGroup", QStringLiteral("表の中央揃え"), yesNo, 2,
                              QRect(left + 194, 126, 186, 46));
  gridWidth_ = kv::MakeRadioGroup(panel, "GridWidthRGroup", QStringLiteral("表の幅調整"),
                              {QStringLiteral("行わない"), QStringLiteral("自動縮小"),
                               QStringLiteral("自動最大幅")},
                              3, QRect(left, 176, w, 46));

  auto* fontBox = new TGroupBox2(panel);
  fontBox->setObjectName(withPhotoHeight_ ? QStringLiteral("FontSettingGroupBox")
                                          : QStringLiteral("FontGroupBox"));
  kv::ApplyVclFont(fontBox, kv::PrintDialogFont());
  fontBox->SetCaption(QStringLiteral("フォントの設定"));
  fontBox->setGeometry(left, 226, w, 54);
  kv::MakeLabel(fontBox, QStringLiteral("フォント名"), QRect(8, 24, 70, 20));
  fonts_ = new TComboBox2(fontBox);
  fonts_->setObjectName(QStringLiteral("FontsCBox"));
  fonts_->SetStyle(csDropDownList);
  fonts_->setGeometry(80, 22, 170, 24);
  kv::MakeLabel(fontBox, QStringLiteral("サイズ"), QRect(262, 24, 44, 20));
  fontSize_ = new TComboBox2(fontBox);
  fontSize_->setObjectName(QStringLiteral("FontSizeCBox"));
  fontSize_->SetStyle(csDropDownList);
  // The list starts at 6, so size 9, the fallback when reading, sits at index 3. ShowSettings
  // looks a size up by its text, not by this offset.
  for (int size = 6; size <= 30; ++size) fontSize_->addItem(QString::number(size));
  fontSize_->setGeometry(308, 22, 60, 24);

  auto* dataBox = new TGroupBox2(panel);
  dataBox->setObjectName(QStringLiteral("DataRowHeightGroupBox"));
  kv::ApplyVclFont(dataBox, kv::PrintDialogFont());
  dataBox->SetCaption(QStringLiteral("データ行の高さ"));
  dataBox->setGeometry(left, 284, 230, 54);
  // Only this branch creates the picture-height edit. Otherwise photoRowHeight_ stays null, and
  // the other methods test that pointer rather than the flag.
  if (withPhotoHeight_) {
    kv::MakeLabel(dataBox, QStringLiteral("写真あり"), QRect(8, 24, 56, 20));
    photoRowHeight_ = kv::MakeEdit(dataBox, "PhotoRowHeightEdit", 3, QRect(64, 22, 44, 22));
    kv::MakeLabel(dataBox, QStringLiteral("写真なし"), QRect(118, 24, 56, 20));
    rowHeight_ = kv::MakeEdit(dataBox, "RowHeightEdit", 3, QRect(174, 22, 44, 22));
  } else {
    kv::MakeLabel(dataBox, QStringLiteral("高さ"), QRect(8, 24, 40, 20));
    rowHeight_ = kv::MakeEdit(dataBox, "RowHeightEdit", 3, QRect(50, 22, 44, 22));
  }
  auto* itemBox = new TGroupBox2(panel);
  itemBox->setObjectName(QStringLiteral("ItemRowHeightGroupBox"));
  kv::ApplyVclFont(itemBox, kv::PrintDialogFont());
  itemBox->SetCaption(QStringLiteral("項目名行の高さ "));
  itemBox->setGeometry(left + 238, 284, w - 238, 54);
  kv::MakeLabel(itemBox, QStringLiteral("高さ"), QRect(8, 24, 40, 20));
  titleRowHeight_ = kv::MakeEdit(itemBox, "TitleRowHeightEdit", 3, QRect(50, 22, 44, 22));
  // The list holds a null entry when there is no picture height, hence the check before use.
  for (TBaseEdit* edit : {photoRowHeight_, rowHeight_, titleRowHeight_}) {
    if (!edit) continue;
    edit->SetKeyFilter(TEditKeyFilter::Number);  // a number box
    if (!withPhotoHeight_) kv::InstallKeyFilter(edit, &FilterKeyDigitsDot);
    // The dialog has to watch the edits itself: their FocusOut events are what lead eventFilter to
    // CheckHeightEdit.
    edit->installEventFilter(this);
  }

  folderName_ = kv::MakeRadioGroup(panel, "FolderNameRGroup", QStringLiteral("フォルダ名称の印字"), yesNo, 2,
                               QRect(left, 342, 124, 46));
  day_ = kv::MakeRadioGroup(panel, "DayRGroup", QStringLiteral("日付の印字"), yesNo, 2,
                        QRect(left + 128, 342, 124, 46));
  pageNum_ = kv::MakeRadioGroup(panel, "PageNumRGroup", QStringLiteral("ページ番号の印字"), yesNo, 2,
                            QRect(left + 256, 342, 124, 46));

  // Hidden here, yet still in use: ShowSettings puts the title into it, and ReadSettings and
  // ApplyPageToLayout take the title from it.
  title_ = new TBaseEdit(panel);
  title_->setObjectName(QStringLiteral("TitleEdit"));
  title_->hide();

  // The buttons are children of the dialog, not of the panel, so their places are worked out in
  // dialog coordinates. With a panel at x = 8 and 400 wide, right is 408 and the buttons span 8 to
  // 138, 143 to 293 and 298 to 408.
  const int buttonsTop = panel->y() + panel->height() + 8;
  const int right = panel->x() + panel->width();
  printBtn_ = new TBitBtn2(this);
  printBtn_->setObjectName(QStringLiteral("StockListPrintBtn"));
  printBtn_->SetCaption(printCaption_);
  printBtn_->setGeometry(right - 400, buttonsTop, 130, 30);
  // RunPrint is pure virtual here; the call is made on a click, not during construction, so it
  // reaches the derived dialog's version.
  printBtn_->SetOnClick([this](QObject*) { RunPrint(false); });
  pdfBtn_ = new TBitBtn2(this);
  pdfBtn_->setObjectName(QStringLiteral("StockListPDFBtn"));
  pdfBtn_->SetCaption(pdfCaption_);
  pdfBtn_->setGeometry(right - 265, buttonsTop, 150, 30);
  pdfBtn_->SetOnClick([this](QObject*) { RunPrint(true); });
  cancelBtn_ = new TBitBtn2(this);
  cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
  cancelBtn_->SetCaption(QStringLiteral("閉じる"));
  cancelBtn_->SetCancel(true);
  cancelBtn_->setGeometry(right - 110, buttonsTop, 110, 30);
  cancelBtn_->SetOnClick([this](QObject*) { SetModalResult(kv::mrCancel); });

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PrintPopupMenu"));
  printWidthMenu_ = popup_->addAction(QStringLiteral("印刷幅設定"));
  printWidthMenu_->setObjectName(QStringLiteral("PrintWidthMenu"));
}

// Call this last, after the derived dialog has added its own controls: findChildren styles the
// buttons that exist at this moment, and the form is sized to the close button, the rightmost of
// the row.
void kv::ListPrintDialogBase::FinishForm() {
  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  for (TBitBtn2* button : findChildren<TBitBtn2*>()) StyleButton(button);
  StyleComboBox(fonts_);
  StyleComboBox(fontSize_);
  for (TBaseEdit* edit : {photoRowHeight_, rowHeight_, titleRowHeight_})
    if (edit) StyleBaseEdit(edit);
  StyleForm(this);
}

// The font combo box must be filled before this runs, or neither the stored face nor the default
// can be found.
void kv::ListPrintDialogBase::ShowSettings(const ListPrintSettings& s) {
  paperSize_->SetItemIndex(s.PaperSize);
  printDir_->SetItemIndex(s.PrintDir);
  // A mode outside 0 to 2 is shown as 0, no adjustment; ReadSettings applies the same rule on the
  // way back.
  gridWidth_->SetItemIndex(s.GridWidthMode >= 0 && s.GridWidthMode <= 2 ? s.GridWidthMode : 0);
  centering_->SetItemIndex(YesNoIndex(s.Centering));
  folderName_->SetItemIndex(YesNoIndex(s.FolderName));
  day_->SetItemIndex(YesNoIndex(s.DayPrint));
  pageNum_->SetItemIndex(YesNoIndex(s.PageNum));
  if (photoRowHeight_) photoRowHeight_->setText(QString::number(s.PhotoRowHeight));
  rowHeight_->setText(QString::number(s.RowHeight));
  titleRowHeight_->setText(QString::number(s.TitleRowHeight));
  int font = fonts_->findText(s.FontName);
  if (font < 0) font = fonts_->findText(kDefaultFont);
  fonts_->SetItemIndex(font);
  fontSize_->SetItemIndex(fontSize_->findText(QString::number(s.FontSize)));
  title_->setText(s.Title);
}

namespace {
// Covers both a missing edit and one without a number. A number that is present is returned as it
// is, without a range check.
int EditIntOr(const TBaseEdit* edit, int fallback) {
  if (!edit) return fallback;
  const int value = edit->GetIntValue();
  return kv::IsUnsetInt(value) ? fallback : value;
}
}  // namespace

ListPrintSettings kv::ListPrintDialogBase::ReadSettings(int photoRowHeight) const {
  ListPrintSettings s;
  s.PaperSize = paperSize_->GetItemIndex();
  s.PrintDir = printDir_->GetItemIndex();
  // Without a picture-height edit the caller's value passes through, so the setting is not
  // replaced by the 60 that stands in for an empty edit.
  s.PhotoRowHeight = photoRowHeight_ ? EditIntOr(photoRowHeight_, 60) : photoRowHeight;
  s.RowHeight = EditIntOr(rowHeight_, 20);
  s.TitleRowHeight = EditIntOr(titleRowHeight_, 20);
  s.Centering = centering_->GetItemIndex() == 0;
  s.FolderName = folderName_->GetItemIndex() == 0;
  s.DayPrint = day_->GetItemIndex() == 0;
  s.PageNum = pageNum_->GetItemIndex() == 0;
  s.FontName = fonts_->GetText();
  s.FontSize = ReadIntOr(fontSize_->GetText(), 9);
  s.Title = kv::TrimBlanks(title_->text());
  const int mode = gridWidth_->GetItemIndex();
  s.GridWidthMode = mode >= 0 && mode <= 2 ? mode : 0;
  return s;
}

// Although const for the dialog, this changes the engine, which keeps the values for the report
// run that follows.
void kv::ListPrintDialogBase::ApplyPageToLayout(bool photoRow) const {
  ListPrintLayout& engine = kv::ListPrintEngine();
  // The picture height applies only if the caller asks for it and the edit exists; in the other
  // cases the plain row height is used.
  engine.SetRowHeight(photoRow && photoRowHeight_ ? EditIntOr(photoRowHeight_, 60) : EditIntOr(rowHeight_, 20));
  engine.SetTitleRowHeight(EditIntOr(titleRowHeight_, 20));
  engine.SetFontName(fonts_->GetText());
  engine.SetFontSize(ReadIntOr(fontSize_->GetText(), 9));
  engine.SetTitle(kv::TrimBlanks(title_->text()));
  engine.SetPaperSize(kv::ListPaperSizeOfIndex(paperSize_->GetItemIndex()));
  engine.SetOrientation(kv::ListOrientationOfIndex(printDir_->GetItemIndex()));
  engine.SetGridWidthMode(gridWidth_->GetItemIndex());
  engine.SetCentering(centering_->GetItemIndex() == 0);
  engine.SetPrintFolderName(folderName_->GetItemIndex() == 0);
  engine.SetPrintDate(day_->GetItemIndex() == 0);
  engine.SetPrintPageNumbers(pageNum_->GetItemIndex() == 0);
  // The selected-range button is not read: anything but a checked all-data button means the
  // selection.
  engine.SetAllRows(allDataRBtn_->isChecked());
  engine.SetGrid(MainStockGrid());
}

void kv::ListPrintDialogBase::showEvent(QShowEvent* event) {
  ModalDialog::showEvent(event);
  // Cleared first, since addItems appends and a second show would list the faces twice.
  fonts_->clear();
  fonts_->addItems(ListPrintFontNames());
  LoadDialog();
  // Set after LoadDialog, so the range starts at all data whatever was chosen at the previous
  // show.
  allDataRBtn_->setChecked(true);
}

// The number of headers decides the number of columns. If widths has fewer entries, the remaining
// columns keep their default width.
TListView2* kv::ListPrintDialogBase::AddColumnList(QFrame* panel, const QString& name, const QStringList& headers,
                                                   const std::vector<int>& widths, const QRect& geometry,
                                                   int tickZone) {
  auto* list = new TListView2(panel);
  list->setObjectName(name);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  for (std::size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i), widths[i]);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // ToggleLine is given a row index, so the lines must stay in the order in which they were added.
  list->setSortingEnabled(false);
  list->setGeometry(geometry);
  list->SetOnCustomDrawItem(&DrawCheckListItem);
  WatchColumnList(list, tickZone);
  return list;
}

// On cancel widthText is left alone, but width has already been overwritten with the value read
// from it.
bool kv::ListPrintDialogBase::EditWidthText(QString& widthText, int& width) {
  width = ReadWidthText(widthText);
  if (ShowPrintWidthDialog(width) != kv::mrOk) return false;
  // No value is written back as an empty text, which ReadWidthText turns into kUnsetInt again.
  widthText = kv::IsUnsetInt(width) ? QString() : QString::number(width);
  return true;
}

// Unticked columns can be passed too; the engine tells them apart by Printed.
void kv::ListPrintDialogBase::AddPrintColumn(const ItemDef& def, bool ticked, const QString& caption, int width) {
  PrintItem item;
  item.Printed = ticked;
  item.ItemId = def.id;
  item.Kind = def.kind;
  item.Name = def.key;
  item.Caption = caption;
  item.Width = width;
  kv::ListPrintEngine().AddPrintItem(item);
}

// One list is watched for presses: a second call would replace columnList_ and its tick zone.
void kv::ListPrintDialogBase::WatchColumnList(TListView2* list, int tickZone) {
  columnList_ = list;
  tickZone_ = tickZone;
  // In a Qt item view the mouse events go to the viewport, so a filter on the list itself would
  // not see them.
  list->viewport()->installEventFilter(this);
  // Space ticks the current line as a press on its box does.
  list->SetOnTickToggle([this, list](QObject*, QTreeWidgetItem* item) { ToggleLine(list->indexOfTopLevelItem(item)); });
}

// A press that is taken does not reach the tree, so the line is made current here before anything
// acts on it.
bool kv::ListPrintDialogBase::ColumnListPress(QMouseEvent* mouse) {
  const QPoint pos = mouse->position().toPoint();
  QTreeWidgetItem* item = columnList_->itemAt(pos);
  // Below the last line there is no item; that and a nested item both give -1, and the press is
  // left to the tree.
  const int index = item ? columnList_->indexOfTopLevelItem(item) : -1;
  if (index < 0) return false;
  // The zone excludes its right edge: with a tickZone of 20, x = 19 ticks the line and x = 20 only
  // selects it in the usual way.
  if (mouse->button() == Qt::LeftButton && pos.x() < tickZone_) {
    columnList_->SetItemIndex(index);
    ToggleLine(index);
    return true;
  }
  // This limit is fixed and independent of tickZone_: x = 16 opens the menu, x = 15 does not.
  if (mouse->button() == Qt::RightButton && pos.x() > 15) {
    columnList_->SetItemIndex(index);
    popup_->popup(mouse->globalPosition().toPoint());
    return true;
  }
  return false;
}

bool kv::ListPrintDialogBase::eventFilter(QObject* watched, QEvent* event) {
  // Qt reports the second of two quick clicks as a double click instead of a press. Without that
  // case, fast clicking on a box would lose every other toggle.
  if (columnList_ && watched == columnList_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      ColumnListPress(static_cast<QMouseEvent*>(event)))
    return true;
  if (event->type() == QEvent::FocusOut) {
    auto* edit = qobject_cast<TBaseEdit*>(watched);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Leaving the edit inside the dialog; not the dialog losing the
    // activation to another window (the message itself among them).
    if (edit && (edit == photoRowHeight_ || edit == rowHeight_ || edit == titleRowHeight_) &&
        reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      CheckHeightEdit(edit);
  }
  return ModalDialog::eventFilter(watched, event);
}

// 5 and 999 themselves pass; 4, 1000 and an empty edit bring the message. The text stays as typed
// and the focus goes back to the edit.
void kv::ListPrintDialogBase::CheckHeightEdit(TBaseEdit* edit) {
  // The message and the return of focus can cause another FocusOut while this call is still
  // running; the flag keeps that from opening a second message.
  if (checkingHeight_) return;
  const int value = edit->GetIntValue();
  if (!kv::IsUnsetInt(value) && value >= 5 && value <= 999) return;
  checkingHeight_ = true;
  ShowErrorMessage(this, "行の高さの設定は５～９９９の範囲で設定してください。");
  kv::ControlDef().TrySetFocus(edit);
  checkingHeight_ = false;
}
