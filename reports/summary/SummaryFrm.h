#pragma once

// TSummaryForm: the window with the four summary tables of the open project
// (in/out list, ABC analysis, daily and monthly summary) in one grid. The
// kind buttons choose the table, the page of conditions under them belongs
// to it; every condition lives in SummaryOptions. The table can be written
// to a CSV file, printed through the summary print dialog and, for the ABC
// analysis, shown as a Pareto chart.
//
// Opened by ShowSummaryDialog; while open it is reachable through the
// global pointer SummaryForm.

#include <QPointer>
#include <QString>

#include <array>
#include <vector>

#include "AbcAnalysis.h"
#include "ModalDialog.h"
#include "PeriodSummary.h"
#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "WarehousingHistoryList.h"
#include "XyxGrid.h"

class QLabel;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TBaseEdit;
class TBitBtn2;
class TComboBox2;
class TDateEdit;
class TGroupBox2;
class TSpeedButton2;

namespace kv {

// The up/down arrow pair of a limit box.
class SummaryUpDown : public QWidget {
 public:
  explicit SummaryUpDown(QWidget* parent);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  // Called with true for up and false for down.
  std::function<void(bool up)> onChanging;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace kv

class TSummaryForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  // The pages, by SUMMARYOPT_SUMMARYKIND.
  enum Page { pgAbc = 0, pgMonth = 1, pgDay = 2, pgInOut = 3 };

  explicit TSummaryForm(QWidget* parent = nullptr);
  ~TSummaryForm() override;

  void ApplyOptionsToControls();
  void StoreControlsToOptions();
  void ShowAbcAnalysis();
  void ShowMonthSummary();
  void ShowDaySummary();
  void ShowInOutList(bool resetWidths);
  void SetupAbcGrid();
  void SetupMonthGrid();
  void SetupDayGrid();
  void ColorKindButtons();
  // The in/out list's column definitions for the in/out kind; the window's
  // own (empty) list for the others.
  bool GetListColumns(std::vector<ItemDef>& columns);

  // Event handlers.
  void ABCAnalizeBtnClick();
  void MonthSummaryBtnClick();
  void DaySummaryBtnClick();
  void WarehousingShipmentBtnClick();
  void WSHWholeRBtnClick();
  void StockMoneyRBtnClick();
  void NoDayRangeRBtnClick();
  void WSHNoDayRangeRBtnClick();
  void StartDayRefBtnClick();
  void EndDayRefBtnClick();
  void WSHStartDayRefBtnClick();
  void WSHEndDayRefBtnClick();
  void RatioTotalAGrpUpDownBtnChangingEx(bool up);
  void RatioTotalBGrpUpDownBtnChangingEx(bool up);
  void ParetoChartBtnClick();
  void CSVOutBtnClick();
  void PrintBtnClick();
  void SummaryGridCellAttr(int row, int col, int& fontNumber, StrPosX& posX, StrPosY& posY);

  // What the print dialog, the Pareto chart and tests read.
  const AbcAnalysisList& GetAbcAnalysisList() const { return abcList_; }
  const MonthSummaryList& GetMonthSummaryList() const { return monthList_; }
  const DaySummaryList& GetDaySummaryList() const { return dayList_; }
  ShipmentDispList& MovementList() { return movements_; }
  XyxGrid* SummaryGrid() const { return grid_; }
  QLabel* NoDataLabel() const { return noDataLabel_; }
  QStackedWidget* Pages() const { return pages_; }
  bool IsShownFlag() const { return shown_; }
  // The page shown by the last display (-1 before the first).
  int ShownTable() const { return table_; }
  TSpeedButton2* KindButton(int page) const { return kindBtns_[static_cast<std::size_t>(page)]; }
  QRadioButton* Radio(const QString& name) const;
  TBaseEdit* Edit(const QString& name) const;
  TDateEdit* DateEdit(const QString& name) const;
  TComboBox2* Combo(const QString& name) const;
  TBitBtn2* Button(const QString& name) const;
  QLabel* ValueLabel(int index) const { return valueLabels_[static_cast<std::size_t>(index)]; }
  TGroupBox2* AbcDayRangeGroup() const { return abcDayRangeGroup_; }
  kv::SummaryUpDown* UpDown(bool aLimit) const { return aLimit ? aUpDown_ : bUpDown_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void BuildKindButtons(QWidget* panel);
  void BuildAbcPage(QWidget* page);
  void BuildInOutPage(QWidget* page);
  void BuildMonthPage(QWidget* page);
  void BuildDayPage(QWidget* page);
  void FormCreate();
  void FormShow();
  void FormClose();
  void FillYearLists();
  void SelectPage(Page page);
  // Hides the grid; the text behind it shows.
  void HideGrid();
  void ShowGrid();
  void EmptyGrid(int rows, int cols);
  void SetDateBoxesEnabled(TDateEdit* start, TDateEdit* end, bool enabled);
  void FillTotalsRow();

  QRadioButton* AddRadio(QWidget* parent, const char* name, const char* caption, int x, int y, int w);
  TBaseEdit* AddEdit(QWidget* parent, const char* name, int x, int y, int w);
  TDateEdit* AddDateEdit(QWidget* parent, const char* name, int x, int y);
  TComboBox2* AddCombo(QWidget* parent, const char* name, int x, int y, int w);
  TGroupBox2* AddGroup(QWidget* parent, const char* caption, int x, int y, int w, int h);

  AbcAnalysisList abcList_;
  MonthSummaryList monthList_;
  DaySummaryList dayList_;
  ShipmentDispList movements_;
  std::vector<ItemDef> ownColumns_;
  bool shown_ = false;
  bool opened_ = false;
  bool closed_ = false;
  int table_ = -1;

  QWidget* upperPanel_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  XyxGrid* grid_ = nullptr;
  QLabel* noDataLabel_ = nullptr;
  std::array<TSpeedButton2*, 4> kindBtns_{};
  std::array<QLabel*, 6> valueLabels_{};
  TGroupBox2* abcDayRangeGroup_ = nullptr;
  kv::SummaryUpDown* aUpDown_ = nullptr;
  kv::SummaryUpDown* bUpDown_ = nullptr;
};

// The open summary window, null while none is open.
extern TSummaryForm* SummaryForm;
