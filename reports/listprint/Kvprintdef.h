#pragma once

// The list-print engine: one object for the whole program that holds the
// parameters and columns of the list print being run, and that a list report
// form calls from its events to lay out the columns, fill each table row
// from its row source and record every printed control for PDF output.
//
// Row sources (DataKind): 0 the stock items of the main stock grid
// (GlobalStockList), 1 the rows of an in/out list (MovementList), 2 the cells
// of a grid (Grid). Widths and heights are report units (pixels of the
// report page at zoom 100).
//
// A print dialog fills the parameters and print items, then prepares its
// list report form (ListReportForm.h), whose events call PrepareReport,
// FitColumns, BuildColumns, PrintRow, StartPage, EndPage and FreeColumns in
// that order. Parameters keep their values between runs. User-interface
// thread only.

#include <QDate>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FigureFit.h"
#include "KvprintdefFit.h"
#include "PrintText.h"
#include "QuickRep.h"
#include "Yxqreppdf.h"

#include "XyxGrid.h"

class QLabel;
class ShipmentDispList;
struct StockRecord;

// One column of a list print.
struct PrintItem {
  bool Printed = false;  // columns not printed stay in the list and are skipped
  int ItemId = 0;        // column id of the row source, or a negative special id
  int Kind = 0;          // alignment and formatting of the cells
  QString Name;          // the column's key
  QString Caption;       // header text
  int Width = 0;         // as the user set it
  int FittedWidth = 0;   // after FitColumns; what prints
  // After FitColumns: a column to print that does not fit whole inside the
  // band (a table kept at its widths, 行わない) and is left out of the run.
  bool OutsideBand = false;
  // After FitColumns: a column of a table shrunk to the band that the band
  // leaves too narrow for some value (or its name) that its own width shows
  // whole: a figure "#", a code or text cut with "…", a date drawn below
  // kv::kMinFigurePercent.
  bool NotWhole = false;
  // After FitColumns: a printed column, not NotWhole, that still shows a
  // figure, date or code of this run's rows not whole (a figure "#", a code
  // shortened around "…", a date drawn below kv::kMinFigurePercent): its
  // width as set is too narrow for it, and the fit could not give it the
  // width it needs (行わない gives none).
  bool TooNarrow = false;
};

// The stored choices of one list-print dialog.
struct ListPrintSettings {
  QString Title;
  int PaperSize = 1;  // dialog index: 0 A3, 1 A4, 2 A5, 3 B4, 4 B5
  int PrintDir = 1;   // 0 portrait, 1 landscape
  int PhotoRowHeight = 60;
  int RowHeight = 20;
  int TitleRowHeight = 20;
  bool Centering = true;
  bool FolderName = false;
  bool DayPrint = false;
  bool PageNum = true;
  int GridWidthMode = 1;  // 0 none, 1 shrink, 2 fit
  QString FontName = QStringLiteral("ＭＳ ゴシック");
  int FontSize = 9;
  bool IsSummaryRow = false;  // summary tables: print the totals row
};

// The item-tag print's record, kept in the engine for that print (lengths
// in millimetres).
struct ItemTagSettings {
  bool SelectionOnly = false;
  bool OneTagPerItem = false;
  std::int32_t RowsPerSheet = 0;
  std::int32_t ColumnsPerSheet = 0;
  double TopMargin = 0;
  double LeftMargin = 0;
  double LabelWidth = 0;
  double LabelHeight = 0;
  double GapAcross = 0;
  double GapDown = 0;
  std::uint8_t BarType = 0;
  QString Title1;
  QString Title2;
  QString Title3;
  std::int32_t Row3Data = 0;
  QString Title4;
  std::int32_t Row4Data = 0;
  QString Title5;
  QString Title6;
};

namespace kv {

// Report paper code of a dialog's paper index (8, 9, 11, 12, 13; any other
// index 9) and the orientation of its direction index (1 landscape).
int ListPaperSizeOfIndex(int index);
int ListOrientationOfIndex(int index);

// A cell's number text: ',' removed, the leading number read (none reads
// 0); an empty text or one of 65 or more characters is no value and gives
// "". Kind 5 one decimal, kind 6 two decimals (rounded half up), any other
// kind up to two decimals (cut, trailing zeros dropped); with thousands
// separators. Never depends on the process locale.
QString ListNumberText(const QString& text, int kind);

// The picture of `path` (BMP, JPEG or PNG by its extension) drawn centred on
// a white width x height image, shrunk keeping its aspect when it does not
// fit, smoothly scaled; a PNG's transparent parts come out white. False for
// another extension or an empty cell size. Throws kv::ReportError when a
// file of a known kind cannot be read.
bool LoadPictureCell(const QString& path, int width, int height, QImage& result);

// Today's date as the top line prints it; tests fix it.
QDate ListPrintToday();
class ScopedListPrintDate {
 public:
  explicit ScopedListPrintDate(const QDate& date);
  ~ScopedListPrintDate();
  ScopedListPrintDate(const ScopedListPrintDate&) = delete;
  ScopedListPrintDate& operator=(const ScopedListPrintDate&) = delete;

 private:
  QDate previous_;
};

}  // namespace kv

class ListPrintLayout {
 public:
  ListPrintLayout();
  ~ListPrintLayout();
  ListPrintLayout(const ListPrintLayout&) = delete;
  ListPrintLayout& operator=(const ListPrintLayout&) = delete;

  // ---- parameters; every setter stores the value and returns true
  bool SetDataKind(int kind);
  int DataKind() const { return dataKind_; }
  bool SetTitleLabel(TQRLabel* label);
  bool SetFooterLabel(TQRLabel* label);
  bool SetFolderNameLabel(TQRLabel* label);
  bool SetPrintFolderName(bool on);
  bool PrintFolderName() const { return printFolderName_; }
  bool SetPrintDate(bool on);
  bool PrintDate() const { return printDate_; }
  bool SetPdfOutput(bool on);
  bool PdfOutput() const { return pdfOutput_; }
  bool SetPageCount(int pages);
  int PageCount() const { return pageCount_; }
  bool SetCentering(bool on);
  bool Centering() const { return centering_; }
  bool SetRowHeight(int height);
  int RowHeight() const { return rowHeight_; }
  bool SetTitleRowHeight(int height);
  int TitleRowHeight() const { return titleRowHeight_; }
  bool SetFontName(const QString& name);
  const QString& FontName() const { return fontName_; }
  bool SetFontSize(int points);
  int FontSize() const { return fontSize_; }
  bool SetPaperSize(int paper);
  int PaperSize() const { return paperSize_; }
  bool SetTitle(const QString& title);
  const QString& Title() const { return title_; }
  bool SetOrientation(int orientation);
  int Orientation() const { return orientation_; }
  bool SetPrintPageNumbers(bool on);
  bool PrintPageNumbers() const { return printPageNumbers_; }
  bool SetAllRows(bool on);
  bool AllRows() const { return allRows_; }
  bool SetGridWidthMode(int mode);
  int GridWidthMode() const { return gridWidthMode_; }
  bool SetColumnHeaderBand(TQRBand* band);
  bool SetDetailBand(TQRBand* band);
  bool SetPageFooterBand(TQRBand* band);
  bool SetRowsOnPage(int rows);
  int RowsOnPage() const { return rowsOnPage_; }
  bool SetGrid(XyxGrid* grid);
  XyxGrid* Grid() const { return grid_; }
  bool SetMovementList(ShipmentDispList* list);
  ShipmentDispList* MovementList() const { return movementList_; }
  // A row of `Grid` that the report prints before the first data row from
  // the grid's texts (a summary's totals row), so that FitColumns measures
  // it with the rows; -1 none. Set by the report form at every run.
  bool SetLeadRow(int row);
  int LeadRow() const { return leadRow_; }
  int FirstRow() const { return firstRow_; }
  int LastRow() const { return lastRow_; }
  int TableLeft() const { return tableLeft_; }
  // The captions of the columns FitColumns left out of the run because they
  // do not fit whole inside the band, in column order; empty when every
  // column fits. A print tells them once before it prints (RunListPrint).
  const QStringList& ColumnsOutsideBand() const { return columnsOutsideBand_; }
  // True when FitColumns left out every printed column: the first is wider
  // than the band (ColumnsOutsideBand().front()), and a run would print a
  // table of no column. A print refuses it (RunListPrint).
  bool NoColumnInsideBand() const;
  // The captions of the columns of a table shrunk to the band that the
  // paper leaves too narrow for some of the values (or the name) their own
  // widths show whole (PrintItem::NotWhole), in column order; empty when
  // every column shows what it showed. A print asks before it prints
  // (RunListPrint).
  const QStringList& ColumnsNotWhole() const { return columnsNotWhole_; }
  // The captions of the printed columns whose own widths are too narrow
  // for some of their figures, dates or codes, and that the fit could not
  // widen enough (PrintItem::TooNarrow), in column order; empty when every
  // such value prints whole. A print asks before it prints, with the
  // columns above (RunListPrint).
  const QStringList& ColumnsTooNarrow() const { return columnsTooNarrow_; }
  // The size the table's text (column names and cells) is drawn at, as a
  // part of the report font; set by FitColumns. A table shrunk to the band
  // keeps the report font as long as the width its columns give back (what
  // their content does not need) is enough; otherwise its text is drawn at
  // the largest size at which every column shows its content whole, but
  // not below kMinTextPoints (the fitting of each cell then works at that
  // size, and marks what does not fit). A table kept as it is, or widened
  // to the band, keeps the report font: text is never enlarged.
  double TextScale() const { return textScale_; }
  // Smaller than this the kanji of a printed table run together, and the
  // figures that must shrink further (to 70 %) and the column names (to
  // 50 %) would no longer be read: a table that needs more than that is
  // better printed at this size with "#" and "…" that tell the user to
  // print fewer columns, on larger paper or across it. Of the default 9
  // points this is 61 %.
  static constexpr double kMinTextPoints = 5.5;
  TQuickRep* Report() const { return report_; }
  QRepPdfCollector& PdfCollector() { return *collector_; }
  const QRepPdfCollector& PdfCollector() const { return *collector_; }
  ::ItemTagSettings& ItemTagSettings() { return itemTags_; }

  // The page the report is producing (1-based; 0 before any run).
  int CurrentPageNumber() const;

  // ---- print items
  std::vector<PrintItem>& PrintItems() { return items_; }
  const std::vector<PrintItem>& PrintItems() const { return items_; }
  bool ClearPrintItems();
  bool AddPrintItem(const PrintItem& item);

  // ---- a run
  bool PrepareReport(TQuickRep* report, QLabel* measuringLabel);
  // Sets FittedWidth (and OutsideBand, NotWhole, TooNarrow) of the print
  // items, TableLeft and TextScale. In modes 1 and 2 the table is fitted by
  // what its columns show in this run's rows: shrunk to the band when wider
  // than it (kv::ShrinkColumnsToBand), else kept at the report font with
  // the columns too narrow for their figures, dates or codes widened where
  // the band has room (kv::FitColumnsInBand). Every row is measured once
  // per run, or once for all the runs of a print while KeepColumnMeasures
  // is on; a table kept at its widths (mode 0) is measured to name its
  // columns too narrow.
  bool FitColumns();
  // While on, the measures FitColumns takes of the rows are kept and taken
  // again by later runs of the same columns, rows and font (the runs of one
  // print: the page count, the pages, a paper turned in the preview); off
  // forgets them.
  void KeepColumnMeasures(bool on);
  bool BuildColumns();
  bool PrintRow(int row);
  bool FeedStockRow(int row);
  bool FeedMovementRow(int row);
  bool FeedGridRow(int row);
  bool StartPage();
  bool EndPage();
  bool FreeColumns();
  // Frees the columns when they lie on this report (a report form being
  // destroyed) and forgets it.
  void ReleaseReport(const TQuickRep* report);

  // The two runs of PDF output on a list report form's report; neither
  // keeps the report's pages. CountPages runs every event once without
  // recording for the PDF and without filling the cells' texts (the rows'
  // pictures are still read: an unreadable file fails this run as it fails
  // a printing one) and answers the page total. WritePdf runs them
  // again (PageCount() is then the total in the footers), writing each
  // page into the file as it is finished, so that only one page is held at
  // a time, and saves the file at `path`. Both pass on the run's
  // exceptions; a failed run saves nothing.
  int CountPages(TQuickRep& report);
  bool WritePdf(TQuickRep& report, const QString& path, PdfWriteReport* result);

  // The first line of the text wrapped to `width` at the table's text
  // size; the whole text when it fits, "" for an empty text.
  QString FitTextToWidth(const QString& text, int width) const;
  // A figure for a cell `width` wide, never cut: the whole text at the
  // table's text size when it fits (scale 1); else the whole text at the
  // largest whole percentage of that size, down to kv::kMinFigurePercent, at
  // which it fits (scale below 1); else as many "#" as fit at that size
  // (scale 1). Measured with TextMetrics().
  QString FitFigureToWidth(const QString& text, int width, double& scale) const;
  // The measuring of the table's text, as paper and PDF draw it: the
  // report font (set by PrepareReport) at TextScale() (set by FitColumns).
  const kv::PrintTextMetrics& TextMetrics() const { return tableMetrics_; }
  // The top line of the page header as PrepareReport writes it.
  QString TopLineText() const;

  // The controls of the current run, one slot per print item (null for an
  // item not printed).
  const std::vector<TQRLabel*>& HeaderLabels() const { return headerLabels_; }
  const std::vector<TQRShape*>& HeaderFrames() const { return headerFrames_; }
  const std::vector<TQRShape*>& DetailFrames() const { return detailFrames_; }
  const std::vector<TQRPrintable*>& DetailCells() const { return detailCells_; }

 private:
  void RecordBand(const TQRBand* band, int pageIndex);
  void FeedStockPictures(int row);
  void ClearDetailCells();
  // What a text cell prints and how it fits it into its width.
  struct CellText {
    QString text;
    kv::CellFit fit = kv::CellFit::Text;
  };
  // The cell of a stock row (not a picture or the multi-line column); a
  // code when `code` (IsCodeColumn of the item).
  static CellText StockCell(const PrintItem& item, bool code, const StockRecord& record);
  // The cell of a movement row or of a grid for the row source's `text`. A
  // figure of a number column prints as `text` stands when `figureAsShown`
  // (the in/out list's own text), else as ListNumberText writes it again.
  static CellText TextCell(const PrintItem& item, const QString& text, bool code, bool figureAsShown);
  void SetCell(TQRPrintable* cell, const CellText& text) const;
  // The detail cells from `cells`; all empty when the row was not `found`.
  void FillCells(bool found, const std::vector<CellText>& cells);
  // The texts of a movement row and of a grid row, one per print item
  // (empty for items not printed); false when the row source has no such
  // row.
  bool MovementCells(int row, std::vector<CellText>& cells) const;
  bool GridCells(int row, std::vector<CellText>& cells) const;
  // What each print item's cells show in this run's rows (the lead row
  // included), at the report font.
  std::vector<kv::ColumnContent> MeasureColumns() const;
  const std::vector<kv::ColumnContent>& ColumnMeasures();
  void SetFigureText(TQRMemo* memo, const QString& text) const;
  // A code (品番, 商品ID ...) of its cell: kv::FitCodeText at the table's size.
  void SetCodeText(TQRMemo* memo, const QString& text) const;
  // `text` drawn at `scale` of the table's size, on the row's baseline.
  void SetScaledText(TQRMemo* memo, const QString& text, double scale) const;
  void SetCellText(TQRMemo* memo, const QString& text) const;
  void SetTextScale(double scale);

  TQuickRep* report_ = nullptr;
  int dataKind_ = 0;
  QLabel* measuringLabel_ = nullptr;
  TQRLabel* titleLabel_ = nullptr;
  TQRBand* titleBand_ = nullptr;
  TQRLabel* footerLabel_ = nullptr;
  TQRLabel* folderNameLabel_ = nullptr;
  bool printFolderName_ = false;
  bool printDate_ = false;
  bool pdfOutput_ = false;
  bool countingRun_ = false;  // CountPages is running
  int pageCount_ = 0;
  std::unique_ptr<QRepPdfCollector> collector_;
  bool centering_ = false;
  int rowHeight_ = 20;
  int titleRowHeight_ = 20;
  QString fontName_ = QStringLiteral("ＭＳ ゴシック");
  int fontSize_ = 9;
  int paperSize_ = kQRPaperA4;
  QString title_;
  int orientation_ = 0;
  bool printPageNumbers_ = false;
  bool allRows_ = false;
  int gridWidthMode_ = 0;
  std::vector<PrintItem> items_;
  TQRBand* columnHeaderBand_ = nullptr;
  TQRBand* detailBand_ = nullptr;
  TQRBand* pageFooterBand_ = nullptr;
  int tableLeft_ = 0;
  QStringList columnsOutsideBand_;
  QStringList columnsNotWhole_;
  QStringList columnsTooNarrow_;
  int leadRow_ = -1;
  bool keepMeasures_ = false;
  QString measuredFor_;  // what the kept measures are of; empty: none kept
  std::vector<kv::ColumnContent> measures_;
  int rowsOnPage_ = 0;
  QPointer<XyxGrid> grid_;
  int firstRow_ = 0;
  int lastRow_ = 0;
  ::ItemTagSettings itemTags_;
  std::vector<TQRLabel*> headerLabels_;
  std::vector<TQRShape*> headerFrames_;
  std::vector<TQRShape*> detailFrames_;
  std::vector<TQRPrintable*> detailCells_;
  ShipmentDispList* movementList_ = nullptr;
  kv::PrintTextMetrics metrics_;       // the report font
  double textScale_ = 1.0;
  kv::PrintTextMetrics tableMetrics_;  // metrics_ at textScale_
  double cellTop_ = 2;                 // a text cell's top at textScale_
};

namespace kv {

// The program's one engine; created on first use (after the application
// object exists) and destroyed when the application ends.
ListPrintLayout& ListPrintEngine();

}  // namespace kv
