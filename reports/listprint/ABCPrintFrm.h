#pragma once

// TABCPrintForm: the print dialog of the summary window's table (ABC
// analysis, monthly or daily summary, in/out list, by the summary kind).
// The user ticks the grid's columns to print and sets their widths, the
// title, paper, direction, centring, the totals row, width adjustment,
// font and row heights, and prints the table through the preview or into a
// PDF file on the report form TABCQR. Each table keeps its choices per
// project (SummaryPrintSettings.h); every print stores them.
//
// Long-lived: created at start-up, found by its name "ABCPrintForm". The
// summary window sets the year and month (kv::SummaryPrintFields) before
// each showing.

#include <QString>

#include <vector>

#include "Kvprintdef.h"
#include "ModalDialog.h"
#include "summary/SummaryPrintLink.h"

class QLabel;
class TBaseEdit;
class TBitBtn2;
class TComboBox2;
class TGroupBox2;
class TListView2;
class TRadioGroup2;
class XyxGrid;

class TABCPrintForm : public kv::ModalDialog, public kv::SummaryPrintFields {
  Q_OBJECT
 public:
  explicit TABCPrintForm(QWidget* parent = nullptr);

  void SetSummaryYear(int year) override { SummaryYear = year; }
  void SetSummaryMonth(int month) override { SummaryMonth = month; }
  int SummaryYear = 0;
  int SummaryMonth = 0;

  TBaseEdit* TitleEdit() const { return titleEdit_; }
  TRadioGroup2* PaperSizeRGroup() const { return paperSize_; }
  TRadioGroup2* PrintDirRGroup() const { return printDir_; }
  TRadioGroup2* CenteringRGroup() const { return centering_; }
  TRadioGroup2* SummaryRGroup() const { return summaryRow_; }
  TRadioGroup2* GridWidthRGroup() const { return gridWidth_; }
  TGroupBox2* FontSettingGroupBox() const { return fontBox_; }
  TComboBox2* FontsCBox() const { return fonts_; }
  TComboBox2* FontSizeCBox() const { return fontSize_; }
  TGroupBox2* RowHeightGroupBox() const { return heightBox_; }
  TBaseEdit* TitleRowHeightEdit() const { return titleRowHeight_; }
  TBaseEdit* RowHeightEdit() const { return rowHeight_; }
  TGroupBox2* GroupBox4() const { return itemBox_; }
  TListView2* ReadDataLV() const { return list_; }
  TBitBtn2* EditBtn() const { return editBtn_; }
  TBitBtn2* AllSelectBtn() const { return allSelectBtn_; }
  TBitBtn2* StockListPDFBtn() const { return pdfBtn_; }
  TBitBtn2* StockListPrintBtn() const { return printBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }

  // What FormShow does after filling the font list: the stored settings of
  // the current kind and one line per column of the summary grid.
  void ShowSettings();
  // Print items, stored settings and the engine's parameters; false when
  // the kind's builder refuses.
  bool PreparePrint();
  bool StoreSettings();
  bool BuildABCItems();
  bool BuildMonthSummaryItems();
  bool BuildDaySummaryItems();
  bool BuildWarehousingShipmentItems();

  // The print (false) or PDF (true) button.
  void StockListPrintBtnClick(bool pdf);
  // The width editor on the selected line.
  void EditBtnClick();
  // A press of the left button on line `index` in the tick zone.
  void ToggleLine(int index);

  // The lines as shown.
  int LineCount() const { return static_cast<int>(lines_.size()); }
  QString LineCaption(int index) const;
  bool LineTicked(int index) const;
  QString LineWidthText(int index) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Line {
    QString caption;
    bool ticked = true;
    QString widthText;
    int column = 0;
  };
  void BuildControls();
  void FillList();
  void ShowLine(int index);
  void AllSelectBtnClick();
  void CheckHeightEdit(TBaseEdit* edit);
  // Fills the engine's items from the lines; `idKind` gives item p's id and
  // kind. False, with the message, when no line is ticked.
  bool FillItems(int dataKind, const std::vector<std::pair<int, int>>& idKinds);
  ListPrintSettings ReadControls() const;
  static XyxGrid* SummaryGrid();

  std::vector<Line> lines_;
  bool checkingHeight_ = false;

  TBaseEdit* titleEdit_ = nullptr;
  TRadioGroup2* paperSize_ = nullptr;
  TRadioGroup2* printDir_ = nullptr;
  TRadioGroup2* centering_ = nullptr;
  TRadioGroup2* summaryRow_ = nullptr;
  TRadioGroup2* gridWidth_ = nullptr;
  TGroupBox2* fontBox_ = nullptr;
  TComboBox2* fonts_ = nullptr;
  TComboBox2* fontSize_ = nullptr;
  TGroupBox2* heightBox_ = nullptr;
  TBaseEdit* titleRowHeight_ = nullptr;
  TBaseEdit* rowHeight_ = nullptr;
  TGroupBox2* itemBox_ = nullptr;
  TListView2* list_ = nullptr;
  TBitBtn2* editBtn_ = nullptr;
  TBitBtn2* allSelectBtn_ = nullptr;
  TBitBtn2* pdfBtn_ = nullptr;
  TBitBtn2* printBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
};

namespace kv {

// The summary prints' part of the reports library: the dialog and its
// report form in the start-up table, and the engine's taker of the summary
// window's in/out list.
void RegisterSummaryPrint();

}  // namespace kv
