/*
 * Lays out the shared export dialog and runs an export from button click to message. A click first
 * has the derived window fill columns_ and rows_ through BuildExport, then writes a CSV file or
 * fills the clipboard, and after success calls ExportDone before Report. The check list is bound
 * to its view when the dialog is shown and released in done(), so its items live only while the
 * dialog is open. The table of the last export stays in the members after that.
 */
#include "ExportWindowBase.h"

#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>

#include <algorithm>
#include <optional>

#include "BitBtn2.h"
#include "CsvEncodingQuestion.h"
#include "FileChooser.h"
#include "Graphics.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "XyxGrid.h"

namespace {

// One font object shared by the labels, the group box and the radio buttons; it is built on first
// use.
const kv::VclFont& DialogFont() {
  static const kv::VclFont font{QStringLiteral("メイリオ"), 12, 0, clBlack};
  return font;
}

TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(QLatin1String(name));
  button->SetCaption(caption);
  button->setGeometry(geometry);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  kv::ApplyVclFont(label, DialogFont());
  label->setGeometry(geometry);
  return label;
}

}  // namespace

// With one fixed row and ten rows in total, all rows means 1 to 9, and a selection from 0 to 3 is
// cut to 1 to 3. A grid holding only its fixed row gives first 1 and last 0: the result is still
// true, but a loop from first to last does nothing.
bool kv::ExportRowRange(const XyxGrid* grid, bool allRows, int& first, int& last) {
  first = 0;
  last = -1;
  if (!grid) return false;
  if (allRows) {
    first = grid->FixedRows();
    last = grid->RowCount() - 1;
  } else {
    const TGridRect selection = grid->Selection();
    first = std::max(selection.Top, grid->FixedRows());
    last = std::min(selection.Bottom, grid->RowCount() - 1);
  }
  return true;
}

// Without the column list, readDataLV_ and allSelectBtn_ stay null and the right-hand controls
// move to the left edge. With it, they start at 224: 12 margin, 200 panel and 12 gap.
kv::ExportWindowBase::ExportWindowBase(QWidget* parent, const ExportWindowTexts& texts) : ModalDialog(parent) {
  setObjectName(texts.objectName);
  setWindowTitle(texts.caption);

  int left = 12;
  if (texts.withColumnList) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SettingPanel"));
    panel->setGeometry(12, 12, 200, 344);
    StylePanel(panel);
    MakeLabel(panel, "Label1", QStringLiteral("出力するデータ項目の選択"), QRect(8, 6, 184, 20));
    readDataLV_ = new TListView2(panel);
    readDataLV_->setObjectName(QStringLiteral("ReadDataLV"));
    readDataLV_->setColumnCount(1);
    readDataLV_->setHeaderLabels({QStringLiteral("出力データ項目")});
    readDataLV_->setColumnWidth(0, 150);
    readDataLV_->setRootIsDecorated(false);
    readDataLV_->setSelectionMode(QAbstractItemView::SingleSelection);
    readDataLV_->setSelectionBehavior(QAbstractItemView::SelectRows);
    readDataLV_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view must not sort by itself, as the item order decides the order of the exported
    // columns.
    readDataLV_->setSortingEnabled(false);
    readDataLV_->SetHeaderColor(clBtnFace);
    readDataLV_->setGeometry(8, 28, 184, 270);
    allSelectBtn_ = MakeButton(panel, "AllSelectBtn", QStringLiteral("全て選択"), QRect(8, 304, 184, 32));
    // The handler works on exportList_, which has items only between FormShow and done().
    allSelectBtn_->SetOnClick([this](QObject*) {
      exportList_.CheckAll();
      readDataLV_->viewport()->update();
    });
    left = 224;
  }

  rangeBox_ = new TGroupBox2(this);
  rangeBox_->setObjectName(texts.rangeBoxName);
  kv::ApplyVclFont(rangeBox_, DialogFont());
  rangeBox_->SetCaption(texts.rangeCaption);
  rangeBox_->setGeometry(left, 12, 380, 70);
  allDataRBtn_ = new QRadioButton(texts.allRowsCaption, rangeBox_);
  allDataRBtn_->setObjectName(QStringLiteral("AllDataRBtn"));
  kv::ApplyVclFont(allDataRBtn_, DialogFont());
  allDataRBtn_->setGeometry(10, 22, 360, 20);
  selDataRBtn_ = new QRadioButton(texts.selectedRowsCaption, rangeBox_);
  selDataRBtn_->setObjectName(QStringLiteral("SelDataRBtn"));
  kv::ApplyVclFont(selDataRBtn_, DialogFont());
  selDataRBtn_->setGeometry(10, 44, 360, 20);
  allDataRBtn_->setChecked(true);

  label2_ = MakeLabel(this, "Label2", texts.outputCaption, QRect(left, 96, 380, 20));
  csvOutBtn_ = MakeButton(this, "CSVOutBtn", QStringLiteral("CSVファイルとして出力する"), QRect(left, 120, 380, 34));
  htmlOutBtn_ = MakeButton(this, "HtmlOutBtn", QStringLiteral("Excel 貼り付用でコピーする"), QRect(left, 162, 380, 34));
  copyOutBtn_ = MakeButton(this, "CopyOutBtn", QStringLiteral("タブ区切りＣＳＶでコピーする"), QRect(left, 204, 380, 34));
  // With the list, the button ends at 322 + 34 = 356, level with the panel's lower edge (12 +
  // 344).
  cancelBtn_ = MakeButton(this, "CancelBtn", texts.cancelCaption,
                          QRect(left + 260, texts.withColumnList ? 322 : 254, 120, 34));
  cancelBtn_->SetCancel(true);

  csvOutBtn_->SetOnClick([this](QObject*) { CsvOutBtnClick(); });
  htmlOutBtn_->SetOnClick([this](QObject*) { ClipboardOutClick(true); });
  copyOutBtn_->SetOnClick([this](QObject*) { ClipboardOutClick(false); });
  cancelBtn_->SetOnClick([this](QObject*) { reject(); });

  SizeFormToButton(this, cancelBtn_);
  StyleTitleBar(this);
  // allSelectBtn_ is null in a window without the column list, hence the test in the loop.
  for (TBitBtn2* button : {allSelectBtn_, csvOutBtn_, htmlOutBtn_, copyOutBtn_, cancelBtn_})
    if (button) StyleButton(button);
  StyleForm(this);
}

void kv::ExportWindowBase::showEvent(QShowEvent* event) {
  ModalDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Running FormShow for them would reset the range choice while the user is working.
  if (!event->spontaneous()) FormShow();
}

void kv::ExportWindowBase::FormShow() {
  // Without a column list the view is null and Attach does nothing. The images are a static
  // object, so the pointer kept by the list stays valid.
  exportList_.Attach(readDataLV_, &ExportCheckImages());
  allDataRBtn_->setChecked(true);
}

void kv::ExportWindowBase::done(int result) {
  // Detaching deletes the list items, so whatever needs the ticks has to read them before the
  // dialog closes. accept() and reject() both end here.
  exportList_.Detach();
  ModalDialog::done(result);
}

// The table is built first because the encoding question looks at its cells. Giving up at the
// encoding question or the file choice ends the run without a message and without ExportDone.
void kv::ExportWindowBase::CsvOutBtnClick() {
  if (!BuildExport()) return;
  // Characters CP932 cannot hold are named before anything is written.
  const std::optional<CsvEncoding> encoding = AskCsvEncoding(rows_, static_cast<int>(columns_.size()));
  if (!encoding) return;
  FileRequest request;
  request.parent = this;
  request.filter = QStringLiteral("CSVファイル(*.csv)");
  request.defaultSuffix = QStringLiteral("csv");
  request.confirmOverwrite = false;
  const QString path = ChooseSaveFile(request);
  if (path.isEmpty()) return;
  CsvWriteError error = CsvWriteError::None;
  // Cleared before the write, so that a count from an earlier export is not reported again.
  replaced_ = 0;
  if (!WriteCsv(path, *encoding, error, replaced_)) {
    Report(error == CsvWriteError::Write ? Outcome::WriteFailed : Outcome::OpenFailed, path);
    return;
  }
  ExportDone();
  // UTF-8 is tested first; the count of replaced characters matters only for the other encoding.
  Report(*encoding == CsvEncoding::Utf8 ? Outcome::CsvDoneUtf8
         : replaced_ > 0                ? Outcome::CsvDoneReplaced
                                        : Outcome::CsvDone,
         path);
}

void kv::ExportWindowBase::ClipboardOutClick(bool html) {
  if (!BuildExport()) return;
  if (html)
    ClsExportDispList::CopyExcelHtmlToClipboard(rows_, columns_);
  else
    ClsExportDispList::CopyTabTextToClipboard(rows_, columns_);
  ExportDone();
  Report(html ? Outcome::HtmlDone : Outcome::TabDone, QString());
}

// Both CP932 outcomes share one call, since replaced_ is 0 for CsvDone and above 0 for
// CsvDoneReplaced. The path is used only by the two failure messages.
void kv::ExportWindowBase::ReportExport(Outcome outcome, const QString& path, const QString& subject) {
  switch (outcome) {
    case Outcome::CsvDone:
    case Outcome::CsvDoneReplaced:
      TellCsvWritten(subject, CsvEncoding::Cp932, replaced_);
      break;
    case Outcome::CsvDoneUtf8:
      TellCsvWritten(subject, CsvEncoding::Utf8, 0);
      break;
    case Outcome::OpenFailed:
      TellCsvNotWritten(path, CsvFailure::Open);
      break;
    case Outcome::WriteFailed:
      TellCsvNotWritten(path, CsvFailure::Write);
      break;
    case Outcome::HtmlDone:
    case Outcome::TabDone:
      ShowInfoMessage(this, "%sのクリップボードへの出力が完了しました。\nエクセルシート等に貼り付けてご使用下さい。", subject);
      break;
  }
}
