#pragma once

// What the three export windows share: the range radio buttons, the three
// export buttons and the close button, the optional column check list, and
// the run of one export: build the table, then (CSV) ask for the file and
// write it, or put it on the clipboard; each window reports the outcome in
// its own words.

#include <QString>

#include <vector>

#include "Exportdisplistdef.h"
#include "ModalDialog.h"

class QLabel;
class QRadioButton;
class TBitBtn2;
class TGroupBox2;
class TListView2;
class XyxGrid;

namespace kv {

// Captions of one window's controls.
struct ExportWindowTexts {
  QString objectName;
  QString caption;
  QString rangeBoxName;   // object name of the range group box
  QString rangeCaption;
  QString allRowsCaption;
  QString selectedRowsCaption;
  QString outputCaption;  // the label above the export buttons
  QString cancelCaption;
  bool withColumnList = true;
};

// The data rows of a grid to export: every row after the fixed rows, or
// the rows of the selection rectangle (both ends inclusive, within the data
// rows). False, first > last, without a grid.
bool ExportRowRange(const XyxGrid* grid, bool allRows, int& first, int& last);

class ExportWindowBase : public ModalDialog {
  Q_OBJECT

 public:
  // CsvDoneReplaced: the file is written, with characters its code page
  // cannot hold written as '?' (how many: ReplacedCharacters());
  // CsvDoneUtf8: written in UTF-8, as the user chose for such characters.
  enum class Outcome { CsvDone, CsvDoneReplaced, CsvDoneUtf8, OpenFailed, WriteFailed, HtmlDone, TabDone };

  ExportWindowBase(QWidget* parent, const ExportWindowTexts& texts);

  TListView2* ReadDataLV() const { return readDataLV_; }
  TBitBtn2* AllSelectBtn() const { return allSelectBtn_; }
  TGroupBox2* RangeBox() const { return rangeBox_; }
  QRadioButton* AllDataRBtn() const { return allDataRBtn_; }
  QRadioButton* SelDataRBtn() const { return selDataRBtn_; }
  TBitBtn2* CSVOutBtn() const { return csvOutBtn_; }
  TBitBtn2* HtmlOutBtn() const { return htmlOutBtn_; }
  TBitBtn2* CopyOutBtn() const { return copyOutBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }
  ClsExportDispList& ExportList() { return exportList_; }

  // The columns and rows of the last export.
  const std::vector<ItemDef>& ExportColumns() const { return columns_; }
  const ExportRowTable& ExportRows() const { return rows_; }
  // The characters of the last CSV file written as '?'.
  std::size_t ReplacedCharacters() const { return replaced_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

  // Binds and fills the check list, checks AllDataRBtn.
  virtual void FormShow();
  // Builds columns_ and rows_; false when nothing is to be exported (the
  // window has said why).
  virtual bool BuildExport() = 0;
  // Writes the CSV file with the window's writer in the encoding; `replaced`
  // receives how many characters were written as '?'.
  virtual bool WriteCsv(const QString& path, CsvEncoding encoding, CsvWriteError& error,
                        std::size_t& replaced) = 0;
  // After a successful export.
  virtual void ExportDone() {}
  // Shows the outcome's message.
  virtual void Report(Outcome outcome, const QString& path) = 0;
  // The messages of the stock and the in/out export, which differ only in
  // what was exported ("在庫情報", "入出庫情報").
  void ReportExport(Outcome outcome, const QString& path, const QString& subject);

  void CsvOutBtnClick();
  void ClipboardOutClick(bool html);

  ClsExportDispList exportList_;
  std::vector<ItemDef> columns_;
  ExportRowTable rows_;

 private:
  std::size_t replaced_ = 0;
  TListView2* readDataLV_ = nullptr;
  TBitBtn2* allSelectBtn_ = nullptr;
  TGroupBox2* rangeBox_ = nullptr;
  QRadioButton* allDataRBtn_ = nullptr;
  QRadioButton* selDataRBtn_ = nullptr;
  QLabel* label2_ = nullptr;
  TBitBtn2* csvOutBtn_ = nullptr;
  TBitBtn2* htmlOutBtn_ = nullptr;
  TBitBtn2* copyOutBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

}  // namespace kv
