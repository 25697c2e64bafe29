#pragma once

// TABCQR: the report form of the summary-table prints (ABC analysis,
// monthly and daily summaries, in/out list). Its runs keep the row source
// the print dialog chose. When the dialog asks for it, the grid's totals
// row (the last fixed row under the column names) prints first, as the
// first detail row, from the grid's shown texts whatever the row source.
// Created once at start-up; ABCQR() finds it.

#include "ListReportForm.h"

class TABCQR : public kv::ListReportForm {
  Q_OBJECT
 public:
  explicit TABCQR(QWidget* parent = nullptr);

  void SetPrintSummaryRow(bool on) { printSummaryRow_ = on; }
  bool PrintSummaryRow() const { return printSummaryRow_; }

 protected:
  int LeadRow() const override;

 private:
  bool PrintTotalsRow();

  bool printSummaryRow_ = false;
  bool totalsPending_ = false;
};

// The long-lived form, or null before it was created.
TABCQR* ABCQR();
