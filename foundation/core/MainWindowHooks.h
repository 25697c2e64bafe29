#pragma once

// What windows of every library may ask of the main window without knowing
// its class. The main window implements kv::MainWindowHooks, registers itself
// when it is created and withdraws when it is destroyed; the routines below
// forward to it. With no main window registered (the launcher, tests) every
// routine does nothing and gives its neutral value.

#include <QString>

class QMenu;
class QWidget;
class XyxGrid;

namespace kv {

// Search id of "no saved search".
inline constexpr const char16_t* kNoSearchId = u"NULL_SRCH";

class MainWindowHooks {
 public:
  virtual ~MainWindowHooks() = default;

  // The main window itself: shown, closed or stood beside by windows of the
  // libraries below it.
  virtual QWidget* Widget() = 0;
  virtual XyxGrid* StockGrid() = 0;
  // Re-run the current search and reload the stock grid, keeping the
  // chosen item where the rows now show it; both flags are the main
  // window's own.
  virtual void RunStockSearch(bool first, bool second) = 0;
  virtual void ShowCurrentStock() = 0;
  virtual bool ShowStockList() = 0;
  virtual void RestoreDockPanelSize(QWidget* form) = 0;
  virtual void ResetCommandState() = 0;
  virtual void SetGridColCount(int count) = 0;
  virtual void SetGridDefaultRowHeight(int height) = 0;
  virtual int GridFixedRows() = 0;
  virtual void SetGridRowHeight(int row, int height) = 0;
  virtual bool RefreshItemCaptions() = 0;
  virtual void ApplyWheelType() = 0;
  virtual QMenu* SearchPopupMenu() = 0;
  // Id of the search behind the pressed numbered search button; empty when
  // none of them is pressed (MainCurrentSearchId gives "NULL_SRCH" only
  // without a main window).
  virtual QString CurrentSearchId() = 0;
  // Selects the stock-grid row of the item number; its row or -1.
  virtual int SelectGoodsTurn(const QString& goodsTurn) = 0;
  // Whether what a user typed into an entry may be dropped by a new list
  // (a sort, a search): asks the user while an entry holds typed values.
  virtual bool MayDropTypedEntry() { return true; }
};

// The main window calls these from its constructor and destructor.
// Withdrawing a window that is not the registered one changes nothing.
void RegisterMainWindowHooks(MainWindowHooks* window);
void WithdrawMainWindowHooks(MainWindowHooks* window);

}  // namespace kv

QWidget* MainWindowWidget();                          // null without a main window
XyxGrid* MainStockGrid();                             // null without a main window
void MainRefreshStockList(bool first, bool second);
void MainStockSelectionChanged();
bool MainLoadStockList();                             // false without a main window
void MainRestoreDockSize(QWidget* form);
void MainUpdateButtons();
void SetMainGridColCount(int count);
void SetMainGridDefaultRowHeight(int height);
int MainGridFixedRows();                              // 0 without a main window
void SetMainGridRowHeight(int row, int height);
bool MainRefreshCaptions();                           // false without a main window
bool MainApplyWheelSetting();                         // true once applied
QMenu* MainSearchPopupMenu();                         // null without a main window
QString MainCurrentSearchId(QString& searchId);       // "NULL_SRCH" without a main window
int MainSelectGoodsTurn(const QString& goodsTurn);    // -1 without a main window
bool MainMayDropTypedEntry();                         // true without a main window
