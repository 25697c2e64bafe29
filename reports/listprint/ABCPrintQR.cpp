#include "ABCPrintQR.h"

#include "DialogRegistry.h"
#include "Kvprintdef.h"

TABCQR::TABCQR(QWidget* parent)
    : kv::ListReportForm(QStringLiteral("ABCQR"), QStringLiteral("入出庫一覧表"),
                         QStringLiteral("Morvane Professional Edition(集計表)"), std::nullopt, parent) {
  setWindowTitle(QStringLiteral("ABC分析表"));
  TQuickRep& report = StockQuickRep();
  report.PreviewFitToPage = true;
  report.Page.PaperSize = kQRPaperA5;
  report.Page.Orientation = poLandscape;

  // The list form's own events, with the totals row put in front of the
  // first data row of a run.
  auto beforePrint = report.BeforePrint;
  report.BeforePrint = [this, beforePrint] {
    if (beforePrint) beforePrint();
    totalsPending_ = printSummaryRow_;
  };
  auto needData = report.NeedData;
  report.NeedData = [this, needData](bool& moreData) {
    if (totalsPending_) {
      totalsPending_ = false;
      if (PrintTotalsRow()) {
        moreData = true;
        return;
      }
    }
    if (needData) needData(moreData);
  };
}

int TABCQR::LeadRow() const {
  const XyxGrid* grid = kv::ListPrintEngine().Grid();
  return printSummaryRow_ && grid && grid->FixedRows() >= 2 ? grid->FixedRows() - 1 : -1;
}

bool TABCQR::PrintTotalsRow() {
  ListPrintLayout& engine = kv::ListPrintEngine();
  XyxGrid* grid = engine.Grid();
  if (!grid || grid->FixedRows() < 2) return false;
  // The totals row's texts are the grid's own, for the movement rows too.
  const int dataKind = engine.DataKind();
  engine.SetDataKind(2);
  struct Restore {
    ListPrintLayout& engine;
    int kind;
    ~Restore() { engine.SetDataKind(kind); }
  } restore{engine, dataKind};
  engine.PrintRow(grid->FixedRows() - 1);
  return true;
}

TABCQR* ABCQR() { return qobject_cast<TABCQR*>(FindFormByName(QStringLiteral("ABCQR"))); }
