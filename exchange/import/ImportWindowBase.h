#pragma once

// What the three import windows (stock data, shipment data, goods master)
// share: the controls around the import engine, opening a source, choosing
// the last used pattern, pattern change, link, unlink, header option and
// delete, the links-modified flag, the check pass's question, progress and
// the import state during which the other inputs are disabled.
//
// A window derives from it, names its targets (FillTargets), the project
// setting of its last used pattern, and runs its own import (OkBtnClick)
// through its data-level importer (stockdata/import): the window collects
// the rows, links and options, follows the progress and reports.

#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "ImportCellRules.h"
#include "ImportPatternStore.h"
#include "ImportRun.h"
#include "ModalDialog.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class TBitBtn2;
class TComboBox2;
class TGroupBox2;
class TListView2;
class XyxGrid;

namespace kv {

class ImportWindowBase : public ModalDialog {
  Q_OBJECT

 public:
  struct Captions {
    QString link;
    QString unlink;
  };

  ~ImportWindowBase() override;

  // Reads the arguments and the source and lays the window out. False when
  // the window must close at once (CloseResult() then holds its result);
  // showing the window runs it.
  virtual bool PrepareShow() = 0;
  int CloseResult() const { return closeResult_; }

  // ---- handlers, public so that tests drive what a click does
  void PatternCBoxChange();
  void LinkBtnClick();
  void UnlinkBtnClick();
  void FirstRowItemNameChkBoxClick();
  // Reads the file again in the other encoding (a file that reads both
  // ways): the preview shows the rows as they will be stored.
  void ReadingBtnClick();
  void DeleteBtnClick();
  void CancelBtnClick();
  virtual void OkBtnClick() = 0;

  // The links the user set, with the display names of every target.
  ImportLinks Links() const;
  // The check pass of the window's importer over the preview's rows.
  virtual void CheckRows(const ImportLinks& links, ImportCheck& check) = 0;

  bool LinksModified() const { return linksModified_; }
  bool Importing() const { return importing_; }
  bool CancelRequested() const { return cancelRequested_; }
  ImportPatternStore& Engine() { return engine_; }

  // Called once per row of an import, after the message loop ran when it
  // was its turn (tests use it to click during an import).
  void SetRowObserver(std::function<void(int gridRow)> observer) { rowObserver_ = std::move(observer); }

  // ---- controls, named as the form names them
  TGroupBox2* SettingPanel = nullptr;
  TListView2* ReadDataLV = nullptr;
  TBitBtn2* LinkBtn = nullptr;
  TListView2* RightDataLV = nullptr;
  TBitBtn2* UnlinkBtn = nullptr;
  QCheckBox* FirstRowItemNameChkBox = nullptr;
  QLabel* Label1 = nullptr;
  TComboBox2* PatternCBox = nullptr;
  TBitBtn2* DeleteBtn = nullptr;
  TGroupBox2* BottomPanel = nullptr;
  XyxGrid* Grid = nullptr;
  QLabel* EncodingLabel = nullptr;  // "文字コード: UTF-8" of a file read
  TBitBtn2* ReadingBtn = nullptr;   // "UTF-8で読む": a file that reads both ways
  QProgressBar* ProgressBar = nullptr;
  TBitBtn2* OkBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;

 protected:
  ImportWindowBase(QWidget* parent, const QString& objectName, const QString& caption,
                   std::int32_t importType, const QString& formName, const Captions& captions,
                   bool styledButtons);

  // The messages of a stock or shipment import that did not go through
  // (`kind` "在庫" or "出庫"); false for Done, when nothing is shown.
  bool ReportImportFailure(const ImportOutcome& outcome, const QString& kind);

  // The project setting holding the ID of the pattern used last.
  virtual QString& LastPatternSetting() = 0;
  // Refills RightDataLV with the window's targets.
  virtual void FillTargets() = 0;
  // A pattern change applies the pattern's header option (shipments).
  virtual bool PatternChangeAppliesHeader() const { return false; }
  // During an import the cancel button stays live (stock, shipments).
  virtual bool CancelDuringImport() const { return true; }

  // Shows the refusal of a source; false when the source was read. A file
  // that was read has its encoding shown above the preview, and where it
  // reads both ways the button that reads it in the other.
  bool RefusedSource(const SourceReadResult& result, int closeResult);
  // Loads the patterns, chooses the last used one and lays out everything;
  // links-modified cleared.
  void ShowPatterns();
  void ChooseLastPattern();
  // The selected pattern's kept reading becomes the engine's chosen one,
  // and the file is read as it then reads: in the kept reading where it
  // reads both ways and its own likelier reading is not far likelier, else
  // (and for a pattern that keeps none, "新規パターン" too) as the rule
  // weighs it. True when the rows were read again.
  bool ApplyPatternReading();
  // Reads the file again, in `encoding` where it reads both ways (none: as
  // the rule weighs it); false (with the message, the rows as they were)
  // when it is refused now.
  bool ReadFileIn(std::optional<SourceEncoding> encoding);
  // The encoding label and the reading button for the source shown.
  void ShowEncoding();
  // Preview (rows rebuilt unless keepRows), source list, targets, links.
  void Relayout(bool keepRows);

  // The display name of a target (its key when the name is empty).
  QString TargetName(const QString& key) const;
  // The rows the preview shows, as the importers read them; row k of them
  // is the grid's data row FirstDataRow() + k.
  ImportRows PreviewRows() const;
  int FirstDataRow() const;
  // What follows an import: the cancel button (when `cancellable`), and per
  // row the progress, 10 + span * grid row / grid rows, and the message
  // loop; once every row is written, 90.
  ImportProgress ProgressOver(int span, bool cancellable);
  // Asks the check pass's question; true to go on (nothing to ask, or Yes).
  bool AskCheck(const ImportCheck& check);
  // The start every import shares: each required target linked (else
  // "<table>の[%s]が割り付けられていません。…"), the check pass asked, the
  // progress shown at 10 and the pattern name asked; `check` keeps the rows
  // the pass refused. False when the import stops there.
  bool StartImport(const ImportLinks& links, const QStringList& required, const QString& table,
                   ImportCheck& check);

  // On: every input but the cancel button off, and the window
  // application-modal until it is switched off again.
  void SetImporting(bool on);
  void ShowWithModality(Qt::WindowModality modality);
  void SetProgress(int value);
  // Lets the message loop run once (unless `runLoop` is false), then the
  // row observer.
  void Pump(int gridRow = -1, bool runLoop = true);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  void reject() override;

 protected:
  ImportPatternStore engine_;
  QString formName_;
  bool linksModified_ = false;
  bool cancelRequested_ = false;
  bool importing_ = false;
  int closeResult_ = 0;
  int rowsHeader_ = 0;  // 1 when the data rows were built leaving out the first source row
  SourceReadResult source_;                           // how the source shown was read
  std::optional<SourceEncoding> keptNotRead_;         // the pattern's reading this file was not read in
  std::optional<Qt::WindowModality> modalityBefore_;  // while an import made the window modal
  std::function<void(int)> rowObserver_;
};

}  // namespace kv
