/*
 * Builds the controls of a CSV import window and carries the import from reading to reporting.
 * Showing calls PrepareShow, where a derived window loads its file, passes the result to
 * RefusedSource and then calls ShowPatterns, which relies on source_. The user's changes to
 * pattern, header, reading and links go through engine_, and Links and PreviewRows hand the result
 * to the importer. An import runs StartImport, SetImporting(true), the writer with ProgressOver,
 * then SetImporting(false). While importing_ is set, the handlers that change the layout return
 * early and closing is at most a request to cancel.
 */
#include "ImportWindowBase.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidgetItem>

#include <memory>

#include "BitBtn2.h"
#include "BlankTrim.h"
#include "ComboBox2.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ScreenFit.h"
#include "StockMovementScope.h"
#include "TGroupBox2.h"
#include "TListView2.h"
#include "XyxGrid.h"

namespace kv {

namespace {

// Where the encoding of a file read ends, right of the preview's caption.
constexpr int kEncodingRight = 794;

TBitBtn2* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
  auto* button = new TBitBtn2(parent);
  button->setObjectName(QLatin1String(name));
  button->SetCaption(caption);
  button->setGeometry(geometry);
  return button;
}

TListView2* MakeList(QWidget* parent, const char* name, int columns, const QRect& geometry) {
  auto* list = new TListView2(parent);
  list->setObjectName(QLatin1String(name));
  list->setColumnCount(columns);
  list->setGeometry(geometry);
  list->setRootIsDecorated(false);
  return list;
}

}  // namespace

ImportWindowBase::ImportWindowBase(QWidget* parent, const QString& objectName, const QString& caption,
                                   std::int32_t importType, const QString& formName,
                                   const Captions& captions, bool styledButtons)
    : ModalDialog(parent), formName_(formName) {
  setObjectName(objectName);
  setWindowTitle(caption);
  resize(820, 640);

  SettingPanel = new TGroupBox2(this);
  SettingPanel->setObjectName(QStringLiteral("SettingPanel"));
  SettingPanel->SetCaption(QStringLiteral("データ関連付け"));
  SettingPanel->setGeometry(8, 8, 804, 300);
  ReadDataLV = MakeList(SettingPanel, "ReadDataLV", 1, QRect(10, 24, 250, 230));
  ReadDataLV->setHeaderLabels({QStringLiteral("読み込みデータ項目")});
  LinkBtn = MakeButton(SettingPanel, "LinkBtn", captions.link, QRect(270, 90, 100, 30));
  UnlinkBtn = MakeButton(SettingPanel, "UnlinkBtn", captions.unlink, QRect(270, 130, 100, 30));
  RightDataLV = MakeList(SettingPanel, "RightDataLV", 2, QRect(380, 24, 414, 230));
  RightDataLV->setHeaderLabels({QStringLiteral("読み込みデータ項目"), QStringLiteral("取り込み先項目")});
  // Every column at least as wide as its caption.
  for (TListView2* list : {ReadDataLV, RightDataLV})
    for (int column = 0; column < list->columnCount(); ++column)
      list->setColumnWidth(column, std::max(list->columnWidth(column), list->HeaderTextRoom(column)));
  FirstRowItemNameChkBox = new QCheckBox(SettingPanel);
  FirstRowItemNameChkBox->setObjectName(QStringLiteral("FirstRowItemNameChkBox"));
  FirstRowItemNameChkBox->setText(QStringLiteral("読み込みデータの一行目を項目名とする"));
  FirstRowItemNameChkBox->setGeometry(10, 264, 300, 24);
  Label1 = new QLabel(QStringLiteral("関連付けパターン名称"), SettingPanel);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(330, 266, 130, 20);
  PatternCBox = new TComboBox2(SettingPanel);
  PatternCBox->setObjectName(QStringLiteral("PatternCBox"));
  PatternCBox->setGeometry(464, 264, 240, 24);
  DeleteBtn = MakeButton(SettingPanel, "DeleteBtn", QStringLiteral("削除"), QRect(712, 262, 82, 28));

  BottomPanel = new TGroupBox2(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->SetCaption(QStringLiteral("データプレビュー"));
  BottomPanel->setGeometry(8, 314, 804, 250);
  Grid = new XyxGrid(BottomPanel);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setGeometry(10, 24, 784, 216);
  Grid->SetRowCount(3);
  // Two fixed rows out of three leave one scrolling row in the empty preview.
  Grid->SetFixedRows(2);
  Grid->SetFixedCols(0);
  // Which encoding a file was read in, right of the caption (with the other
  // reading of a file that reads both ways); nothing for pasted text. The
  // file's own text is shown as it stands, never as markup.
  EncodingLabel = new QLabel(BottomPanel);
  EncodingLabel->setObjectName(QStringLiteral("EncodingLabel"));
  EncodingLabel->setTextFormat(Qt::PlainText);
  EncodingLabel->setGeometry(124, 2, kEncodingRight - 124, 20);
  EncodingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EncodingLabel->hide();
  ReadingBtn =
      MakeButton(BottomPanel, "ReadingBtn", QString(), QRect(kEncodingRight - 120, 0, 120, 22));
  ReadingBtn->hide();

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setGeometry(8, 576, 500, 20);
  ProgressBar->hide();
  OkBtn = MakeButton(this, "OkBtn", QStringLiteral("取り込み"), QRect(540, 572, 130, 32));
  CancelBtn = MakeButton(this, "CancelBtn", QStringLiteral("キャンセル"), QRect(682, 572, 130, 32));

  // engine_ must have the controls before a signal can reach a handler that uses it.
  engine_.Bind(importType, PatternCBox, Grid, ReadDataLV, RightDataLV, FirstRowItemNameChkBox);

  // This signal also fires when code changes the index, which is why ChooseLastPattern blocks it.
  connect(PatternCBox, &QComboBox::currentIndexChanged, this, [this](int) { PatternCBoxChange(); });
  // clicked, unlike toggled, is not sent when code sets the box, so applying a pattern's header
  // option does not run the handler.
  connect(FirstRowItemNameChkBox, &QCheckBox::clicked, this, [this](bool) { FirstRowItemNameChkBoxClick(); });
  LinkBtn->SetOnClick([this](QObject*) { LinkBtnClick(); });
  UnlinkBtn->SetOnClick([this](QObject*) { UnlinkBtnClick(); });
  DeleteBtn->SetOnClick([this](QObject*) { DeleteBtnClick(); });
  ReadingBtn->SetOnClick([this](QObject*) { ReadingBtnClick(); });
  // OkBtnClick is virtual, so the click reaches the derived window's import.
  OkBtn->SetOnClick([this](QObject*) { OkBtnClick(); });
  CancelBtn->SetOnClick([this](QObject*) { CancelBtnClick(); });

  SizeFormToButton(this, CancelBtn);
  StyleTitleBar(this);
  StyleForm(this);
  StyleComboBox(PatternCBox);
  if (styledButtons)
    for (TBitBtn2* button : {OkBtn, CancelBtn, DeleteBtn, UnlinkBtn, LinkBtn, ReadingBtn})
      StyleButton(button);
  kv::ScrollWhenScreenIsSmall(this, {ProgressBar, OkBtn, CancelBtn});
}

ImportWindowBase::~ImportWindowBase() = default;

namespace {

// The two encodings are treated as a pair: Utf8 gives Cp932, and anything else gives Utf8.
SourceEncoding OtherReading(const SourceReadResult& read) {
  return read.encoding == SourceEncoding::Utf8 ? SourceEncoding::Cp932 : SourceEncoding::Utf8;
}

}  // namespace

// True means the source cannot be used: the message has been shown and closeResult_ holds the
// result showEvent closes the window with, provided PrepareShow then returns false. A good source
// is kept in source_ for the later choice of a reading, and the note about a passed-over reading
// is dropped because it belonged to the file before.
bool ImportWindowBase::RefusedSource(const SourceReadResult& result, int closeResult) {
  if (result.Ok()) {
    source_ = result;
    keptNotRead_.reset();
    ShowEncoding();
    return false;
  }
  EncodingLabel->hide();
  ReadingBtn->hide();
  ShowErrorMessage(this, "%s", SourceReadMessage(result));
  closeResult_ = closeResult;
  return true;
}

void ImportWindowBase::ShowEncoding() {
  const bool file = source_.Ok() && !source_.pasted;
  EncodingLabel->setVisible(file);
  EncodingLabel->setText(SourceEncodingText(source_, keptNotRead_));
  // Tells why a pattern's reading was passed over, as when it keeps Cp932 but the file was read as
  // Utf8.
  EncodingLabel->setToolTip(
      keptNotRead_ ? QStringLiteral("パターンの指定は") + SourceEncodingName(*keptNotRead_) +
                         QStringLiteral("ですが、このファイルは") + SourceEncodingName(source_.encoding) +
                         QStringLiteral("として読むのが確かなため、") + SourceEncodingName(source_.encoding) +
                         QStringLiteral("で読みました。")
                   : QString());
  // The button offers the other reading; the label then ends left of it.
  const bool both = file && !source_.otherReading.isEmpty();
  ReadingBtn->setVisible(both);
  ReadingBtn->SetCaption(SourceEncodingName(OtherReading(source_)) + QStringLiteral("で読む"));
  // The width is worked out from the fixed left edge, not from the present width, so repeated
  // calls do not shrink the label. With the constructor's geometry it is 794 - 124 = 670 without
  // the button and 674 - 6 - 124 = 544 with it.
  const QRect label = EncodingLabel->geometry();
  EncodingLabel->setGeometry(label.left(), label.top(),
                             (both ? ReadingBtn->x() - 6 : kEncodingRight) - label.left(),
                             label.height());
}

// The order matters. The pattern must be chosen before its options are applied, and both the
// header box and the file's reading must be settled before Relayout, which lays out the rows from
// them. The links then match the pattern, so they count as unmodified.
void ImportWindowBase::ShowPatterns() {
  engine_.LoadPatterns(formName_);
  ChooseLastPattern();
  engine_.ApplyHeaderOption();
  ApplyPatternReading();
  Relayout(false);
  linksModified_ = false;
}

// Takes over the reading the selected pattern keeps. True means the file was read again, so the
// caller must lay out the rows anew instead of keeping those in the grid. ChosenReading is set
// before the early return and so follows the pattern for pasted text too.
bool ImportWindowBase::ApplyPatternReading() {
  ImportPattern pattern;
  engine_.SelectedPattern(pattern);
  const std::optional<SourceEncoding> kept = ImportPatternStore::PatternReading(pattern);
  engine_.ChosenReading = kept;
  if (!source_.Ok() || source_.pasted) return false;
  // The file is weighed afresh: a kept reading is taken where the file
  // reads both ways and the rule's own choice is not far likelier; a file
  // that reads one way only, or far likelier the other, is read so and the
  // label says which reading the pattern keeps.
  std::optional<SourceEncoding> ask;
  keptNotRead_.reset();
  // Say the pattern keeps Cp932 and the likely reading is Utf8. If the file reads both ways and
  // Utf8 is not far likelier, Cp932 is asked for. Otherwise ask stays empty, Utf8 is used and
  // keptNotRead_ holds Cp932 for the label.
  if (kept && *kept != source_.likely) {
    if (!source_.otherReading.isEmpty() && !source_.farLikelier)
      ask = kept;
    else
      keptNotRead_ = kept;
  }
  // Read again only where that reads it otherwise (the rule's choice for
  // none asked).
  if (ask.value_or(source_.likely) == source_.encoding) {
    // The text stays as it is, but keptNotRead_ may have changed and the label shows it.
    ShowEncoding();
    return false;
  }
  // ask can be empty here: when an earlier pattern had the file read as Cp932 and the likely
  // reading is Utf8, changing to a pattern without a reading goes back to Utf8.
  return ReadFileIn(ask);
}

// source_ is replaced after a successful read alone. After a failure it still describes the
// earlier read, the label is drawn from that, and false tells the caller that no new text was
// taken.
bool ImportWindowBase::ReadFileIn(std::optional<SourceEncoding> encoding) {
  const SourceReadResult read = engine_.LoadCsvFile(source_.path, encoding);
  if (!read.Ok()) {
    ShowErrorMessage(this, "%s", SourceReadMessage(read));
    ShowEncoding();
    return false;
  }
  source_ = read;
  ShowEncoding();
  return true;
}

void ImportWindowBase::ReadingBtnClick() {
  if (importing_ || source_.pasted || source_.otherReading.isEmpty()) return;
  const SourceEncoding other = OtherReading(source_);
  // The user now decides the reading, so a note about the pattern's own choice no longer applies.
  keptNotRead_.reset();
  if (!ReadFileIn(other)) return;
  // The reading is an option of the pattern, as the header option is: the
  // user's choice is what a saved pattern keeps.
  engine_.ChosenReading = other;
  // Another reading can change the texts and the header names, so the rows are not kept.
  Relayout(false);
  linksModified_ = true;
}

// Selects the pattern used last without running the change handler. With the entries new, A and B,
// a stored ID of B gives index 2. An empty ID gives the first entry that is not stored, an ID that
// is no longer listed gives index 0, and an empty list gives -1.
void ImportWindowBase::ChooseLastPattern() {
  const QString last = LastPatternSetting();
  int chosen = 0;
  for (int i = 0; i < PatternCBox->count(); ++i) {
    ImportPattern pattern;
    if (!engine_.PatternAt(i, pattern)) continue;
    if (pattern.IsStored() ? pattern.ID == last : last.isEmpty()) {
      chosen = i;
      break;
    }
  }
  // Without the blocker setCurrentIndex would run PatternCBoxChange, laying everything out before
  // the caller has applied the pattern's options.
  const QSignalBlocker block(PatternCBox);
  PatternCBox->setCurrentIndex(PatternCBox->count() > 0 ? chosen : -1);
}

// Rebuilds the preview, the source list, the targets and the links between them. The two lists are
// filled first because the pattern's links join entries of both. Passing true for keepRows is
// right just when neither the file's text nor the header option has changed.
void ImportWindowBase::Relayout(bool keepRows) {
  // rowsHeader_ goes with the rows as they were laid out; PreviewRows uses it to skip the header
  // row, so it stays when the rows do.
  if (!keepRows) rowsHeader_ = FirstRowItemNameChkBox->isChecked() ? 1 : 0;
  engine_.LayoutPreview(keepRows);
  engine_.FillSourceList();
  FillTargets();
  engine_.ApplyPatternLinks();
}

void ImportWindowBase::PatternCBoxChange() {
  if (importing_) return;
  // A pattern that keeps a reading reads the file in it.
  const bool readAgain = ApplyPatternReading();
  if (PatternChangeAppliesHeader()) {
    // Taken before ApplyHeaderOption, which may change the box; the rows can be kept if it ends up
    // the same and the file was not read again.
    const bool before = FirstRowItemNameChkBox->isChecked();
    engine_.ApplyHeaderOption();
    Relayout(!readAgain && FirstRowItemNameChkBox->isChecked() == before);
    linksModified_ = false;
  } else {
    Relayout(!readAgain);
    // The header box keeps the user's setting here and may differ from the pattern's, so the state
    // counts as modified.
    linksModified_ = true;
  }
}

void ImportWindowBase::LinkBtnClick() {
  // A click that links nothing leaves linksModified_ as it was.
  if (!importing_ && engine_.LinkSelected(-1, -1)) linksModified_ = true;
}

void ImportWindowBase::UnlinkBtnClick() {
  if (!importing_ && engine_.UnlinkSelected()) linksModified_ = true;
}

void ImportWindowBase::FirstRowItemNameChkBoxClick() {
  if (importing_) return;
  Relayout(false);
  linksModified_ = true;
}

void ImportWindowBase::DeleteBtnClick() {
  if (importing_) return;
  ImportPattern pattern;
  // Index 0, no selection and a pattern that is not stored are refused alike, before the user is
  // asked.
  if (PatternCBox->currentIndex() <= 0 || !engine_.SelectedPattern(pattern) || !pattern.IsStored()) {
    ShowErrorMessage(this, "「新規パターン」は削除できません。");
    return;
  }
  // AskYesNo gives 0 for yes, as in AskCheck.
  if (AskYesNo(this, "関連付けパターン[%s]を削除してもよろしいですか", pattern.NAME) != 0) return;
  if (!DeleteImportPattern(pattern.ID)) {
    ShowErrorMessage(this, "関連付けパターン[%s]の削除に失敗しました。", pattern.NAME);
    return;
  }
  // The setting must not go on naming the deleted pattern. Emptied, it also makes
  // ChooseLastPattern pick the entry that is not stored.
  LastPatternSetting().clear();
  SaveProjectSettings();
  const bool before = FirstRowItemNameChkBox->isChecked();
  engine_.LoadPatterns(formName_);
  ChooseLastPattern();
  engine_.ApplyHeaderOption();
  const bool readAgain = ApplyPatternReading();
  Relayout(!readAgain && FirstRowItemNameChkBox->isChecked() == before);
  linksModified_ = false;
}

void ImportWindowBase::CancelBtnClick() {
  if (!importing_) {
    reject();
    return;
  }
  // This just sets a flag; the importer learns of it through the cancelRequested callback made in
  // ProgressOver.
  if (CancelDuringImport()) cancelRequested_ = true;
}

void ImportWindowBase::reject() {
  if (importing_) {
    // The close box or Escape during an import: a request to cancel where
    // the import can be cancelled, otherwise nothing until it ends.
    if (CancelDuringImport()) cancelRequested_ = true;
    return;
  }
  ModalDialog::reject();
}

void ImportWindowBase::closeEvent(QCloseEvent* event) {
  if (importing_) {
    if (CancelDuringImport()) cancelRequested_ = true;
    // Ignoring the event keeps the window, and with it the objects the running import uses, in
    // place until the import returns.
    event->ignore();
    return;
  }
  ModalDialog::closeEvent(event);
}

void ImportWindowBase::showEvent(QShowEvent* event) {
  ModalDialog::showEvent(event);
  // Going on would call PrepareShow and load the file again in the middle of the import.
  if (importing_) return;  // shown again as application-modal, see SetImporting
  // The preview's selected row in the house colours, readable as in every
  // other grid.
  StyleGrid(Grid);
  if (!PrepareShow()) {
    const int result = closeResult_;
    // Queued so that the window finishes showing before it is closed. The result is copied into
    // the call, so a later change of closeResult_ does not affect it.
    QMetaObject::invokeMethod(this, [this, result] { SetModalResult(result); }, Qt::QueuedConnection);
  }
}

// Collects the pairing as it stands in the target list. names gets each readable target, linked or
// not, while columns gets those whose source text leads to a column. StartImport finds a missing
// link by the key's absence from columns and can still name the target in its message.
ImportLinks ImportWindowBase::Links() const {
  ImportLinks links;
  for (int i = 0; i < RightDataLV->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = RightDataLV->topLevelItem(i);
    ItemDef def;
    if (!ImportPatternStore::TargetItemDef(item, def)) continue;
    links.names.emplace(def.key, def.displayName);
    int column = -1;
    if (!item->text(0).isEmpty() && engine_.SourceColumnOf(item->text(0), column)) links.columns[def.key] = column;
  }
  return links;
}

QString ImportWindowBase::TargetName(const QString& key) const { return Links().NameOf(key); }

ImportRows ImportWindowBase::PreviewRows() const {
  ImportRows rows;
  rows.columnCount = engine_.ColumnCount();
  rows.table = engine_.Rows;
  // Both limits keep the range inside the table. With 5 rows and one header row, first is 1 and
  // count at most 4; an empty table gives 0 and 0 even when the header box is ticked.
  rows.first = std::min(rowsHeader_, engine_.Rows.RowCount());
  rows.count = std::min(engine_.DataRowCount(), engine_.Rows.RowCount() - rows.first);
  return rows;
}

int ImportWindowBase::FirstDataRow() const { return engine_.FixedRows(); }

// Makes the callbacks an importer reports through. They capture this window, so they must not be
// used after it is gone. When cancellable is false, cancelRequested is left unset.
ImportProgress ImportWindowBase::ProgressOver(int span, bool cancellable) {
  ImportProgress progress;
  if (cancellable) progress.cancelRequested = [this] { return cancelRequested_; };
  const int dataRows = engine_.DataRowCount();
  // The message loop (the progress bar, the cancel button) runs at the
  // first row and then once some milliseconds have passed, not at every
  // row: each run asks the window system for events.
  constexpr qint64 kLoopEveryMs = 15;
  // The timer is held by a shared pointer so that copies of the callback measure from the same
  // last run of the loop.
  progress.rowReached = [this, span, dataRows, loopRan = std::make_shared<QElapsedTimer>()](int row) {
    // A row number at or past the data rows means the rows are through: the bar goes to 90, and
    // the import windows set 100 themselves after success.
    if (row >= dataRows) {
      SetProgress(90);
      Pump();
      return;
    }
    const int gridRow = FirstDataRow() + row;
    // With a span of 80, 2 fixed rows and 12 grid rows, data row 3 is grid row 5 and gives 10 +
    // 400 / 12 = 43 in whole numbers. The max keeps an empty grid from dividing by zero.
    SetProgress(10 + (span * gridRow) / std::max(Grid->RowCount(), 1));
    // A timer not yet started is invalid, which makes the first row run the loop.
    const bool runLoop = !loopRan->isValid() || loopRan->elapsed() >= kLoopEveryMs;
    if (runLoop) loopRan->start();
    Pump(gridRow, runLoop);
  };
  return progress;
}

bool ImportWindowBase::AskCheck(const ImportCheck& check) {
  if (!check.AsksFirst()) return true;
  return AskYesNo(this, "%s", check.Question()) == 0;
}

void ImportWindowBase::SetImporting(bool on) {
  // Set before the window is shown again below, so that showEvent returns early instead of
  // preparing the window anew.
  if (on) importing_ = true;
  // While it writes the window is application-modal: no input reaches
  // another window while the message loop runs between rows. A window shown
  // by exec() is so already; one shown otherwise is shown again as such.
  if (on && windowModality() != Qt::ApplicationModal) {
    modalityBefore_ = windowModality();
    ShowWithModality(Qt::ApplicationModal);
  } else if (!on && modalityBefore_) {
    // importing_ is still true at this point for the same reason; it is cleared after the window
    // has been shown again.
    ShowWithModality(*modalityBefore_);
    modalityBefore_.reset();
  }
  importing_ = on;
  for (TBitBtn2* button : {LinkBtn, UnlinkBtn, DeleteBtn, OkBtn, ReadingBtn})
    button->SetEnabled(!on);
  for (QWidget* w : std::initializer_list<QWidget*>{ReadDataLV, RightDataLV, FirstRowItemNameChkBox,
                                                     Grid})
    w->setEnabled(!on);
  PatternCBox->SetEnabled(!on);
  // Where the import can be cancelled the button stays enabled, since it is how the user asks for
  // that.
  if (!CancelDuringImport()) CancelBtn->SetEnabled(!on);
  // A request must not carry over into the next import.
  if (!on) cancelRequested_ = false;
}

void ImportWindowBase::ShowWithModality(Qt::WindowModality modality) {
  // A modality takes effect when the window is shown.
  const bool shown = isVisible();
  // Hiding a dialog ends its exec() loop. SetImporting comes here just for windows that were not
  // application-modal, which a window run by exec() already is.
  if (shown) hide();
  setWindowModality(modality);
  if (shown) show();
}

void ImportWindowBase::SetProgress(int value) { ProgressBar->setValue(value); }

// Takes the steps before the write in turn: required links, check pass, the question about its
// findings, and the pattern's name. False at one of them means the import must not start. The
// caller turns SetImporting on afterwards, because the questions need the window in its normal
// state.
bool ImportWindowBase::StartImport(const ImportLinks& links, const QStringList& required, const QString& table,
                                   ImportCheck& check) {
  for (const QString& key : required) {
    if (!links.columns.count(key)) {
      ShowErrorMessage(this, "%sの[%s]が割り付けられていません。\nこのデータ割り付けは必須です。", table,
                       links.NameOf(key));
      return false;
    }
  }
  CheckRows(links, check);
  if (!AskCheck(check)) return false;
  // The start of the scale ProgressOver continues from.
  SetProgress(10);
  ProgressBar->show();
  Pump();
  // The pattern is settled before the rows are written; a false answer gives up the import, so the
  // bar is hidden again.
  if (!AskPatternName(engine_, this, linksModified_, formName_)) {
    ProgressBar->hide();
    return false;
  }
  return true;
}

void ImportWindowBase::Pump(int gridRow, bool runLoop) {
  // Handlers can run inside this call, among them the cancel button's, so state they may change
  // has to be guarded by importing_.
  if (runLoop) QCoreApplication::processEvents();
  // The observer is told of the row even when the loop is skipped; a negative row means the call
  // belongs to no row.
  if (rowObserver_ && gridRow >= 0) rowObserver_(gridRow);
}

// Returns true when the import did not complete and the user has been told so. Done gives false
// without a message, leaving the caller to report success. kind is the word put into the texts,
// such as 出庫.
bool ImportWindowBase::ReportImportFailure(const ImportOutcome& outcome, const QString& kind) {
  switch (outcome.result) {
    case ImportResult::Cancelled:
      ShowErrorMessage(this, "%sデータ取り込みはユーザによって中断されました。\n%s情報に変更はありません。",
                       kind, kind);
      return true;
    case ImportResult::Busy:
      ShowErrorMessage(this, "%s", StockBusyMessage());
      return true;
    case ImportResult::RowFailed:
      ShowErrorMessage(this, "%d行目（品番[%s]）の書き込みに失敗しました。\n%s情報に変更はありません。",
                       outcome.failedLine, outcome.failedKey, kind);
      return true;
    case ImportResult::Failed:
      ShowErrorMessage(this, "データの書き込みに失敗しました。\n%s情報に変更はありません。", kind);
      return true;
    case ImportResult::Done:
      break;
  }
  return false;
}

}  // namespace kv
