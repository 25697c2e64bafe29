#pragma once

// The report form of a list print: a window that is never shown, holding
// the report (StockQuickRep) with its page-header band (title and top line),
// column-header, detail and page-footer bands, and the measuring label. Its
// report events drive the list-print engine (Kvprintdef.h). One form per
// list print, created at start-up and kept for the whole run.
//
// The run of a print dialog (print through the preview, or a PDF file) is
// RunListPrint below.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "QuickRep.h"

class QLabel;

namespace kv {

class ListReportForm : public QWidget {
  Q_OBJECT
 public:
  // `dataKind`: the row source the form sets at every run; none leaves the
  // engine's as the dialog set it.
  ListReportForm(const QString& objectName, const QString& titleCaption, const QString& jobName,
                 std::optional<int> dataKind, QWidget* parent = nullptr);
  ~ListReportForm() override;

  TQuickRep& StockQuickRep() { return report_; }
  TQRBand* TitleQRBand() const { return titleBand_; }
  TQRBand* ColumnHeaderBand() const { return columnHeaderBand_; }
  TQRBand* DetailBand() const { return detailBand_; }
  TQRBand* PageFooterBand() const { return pageFooterBand_; }
  TQRLabel* TitleLabel() const { return titleLabel_; }
  TQRLabel* FolderNameLabel() const { return folderNameLabel_; }
  TQRLabel* FooterLabel() const { return footerLabel_; }
  QLabel* WLabel() const { return wLabel_; }

 protected:
  // A row of the engine's grid that this form prints before the first data
  // row, measured with the rows when the columns are fitted; -1 none.
  virtual int LeadRow() const { return -1; }

 private:
  void BeforePrint();
  void NeedData(bool& moreData);
  void StartPage();
  void EndPage();
  void AfterPrint();

  TQuickRep report_;
  TQRBand* titleBand_ = nullptr;
  TQRBand* columnHeaderBand_ = nullptr;
  TQRBand* detailBand_ = nullptr;
  TQRBand* pageFooterBand_ = nullptr;
  TQRLabel* titleLabel_ = nullptr;
  TQRLabel* folderNameLabel_ = nullptr;
  TQRLabel* footerLabel_ = nullptr;
  QLabel* wLabel_ = nullptr;
  std::optional<int> dataKind_;
  int currentRow_ = 0;
};

// Shows the report's modal preview; tests put their own in its place.
using ListPrintPreviewer = std::function<void(TQuickRep&)>;
ListPrintPreviewer SetListPrintPreviewer(ListPrintPreviewer previewer);
class ScopedListPrintPreviewer {
 public:
  explicit ScopedListPrintPreviewer(ListPrintPreviewer previewer)
      : previous_(SetListPrintPreviewer(std::move(previewer))) {}
  ~ScopedListPrintPreviewer() { SetListPrintPreviewer(std::move(previous_)); }
  ScopedListPrintPreviewer(const ScopedListPrintPreviewer&) = delete;
  ScopedListPrintPreviewer& operator=(const ScopedListPrintPreviewer&) = delete;

 private:
  ListPrintPreviewer previous_;
};

// One print or PDF run of a list-print dialog. The dialog's controls are
// disabled while it lasts and enabled again at its end, also when it ends
// by an exception (which is passed on). `fill` sets the engine's parameters
// and print items and returns false (having told the user) when nothing can
// be printed. Print: count the pages, prepare keeping them, show the
// preview of those pages (TQuickRep::PreviewPages). PDF:
// prepare, ask for the file ("PDFファイル(*.pdf)|*.pdf", extension "pdf"; a
// cancel ends quietly), prepare again with the page total, write; a failed
// write shows "PDFファイル[%s]の保存に失敗しました。". The runs of one print
// measure the rows once (ListPrintLayout::KeepColumnMeasures). When no
// column fits, the run ends after the first run with a message that names
// the first column, too wide for the paper, and nothing is previewed or
// written. Where the first run finds columns that do not print whole, the
// user is asked once before the preview or the file question, one line
// for each reason naming its columns, then "印刷を続けますか？": left out
// by the paper (ListPrintLayout::ColumnsOutsideBand, a table kept at its
// widths) "用紙の幅に収まらない列(%s)は印刷されません。", shown in part
// because of the paper (ColumnsNotWhole, a table shrunk to it)
// "用紙の幅に収まらない列(%s)は、一部の値が縮小・省略されて印刷されます。",
// shown in part because their print widths are too narrow for some of
// their figures, dates or codes (ColumnsTooNarrow, any mode)
// "印刷幅が足りない列(%s)は、一部の値が縮小・省略されて印刷されます。".
// いいえ ends the print there, nothing previewed or written; はい goes on
// and notes the columns in the session log. A paper turned or chosen in
// the preview is asked about the same way; いいえ keeps the paper before.
void RunListPrint(QWidget* dialog, ListReportForm& form, bool pdf, const std::function<bool()>& fill);

}  // namespace kv
