#pragma once

// A main window for the tests of windows that ask the main window for
// something (kv::MainWindowHooks): registered while it lives, every hook
// answers as a main window without a stock grid, searches nothing and
// changes nothing. A test derives from it and overrides the hooks it
// watches.

#include <QString>
#include <QWidget>

#include "MainWindowHooks.h"

class QMenu;
class XyxGrid;

namespace kvtest {

class NullMainWindow : public kv::MainWindowHooks {
 public:
  NullMainWindow() { kv::RegisterMainWindowHooks(this); }
  ~NullMainWindow() override { kv::WithdrawMainWindowHooks(this); }
  NullMainWindow(const NullMainWindow&) = delete;
  NullMainWindow& operator=(const NullMainWindow&) = delete;

  QWidget* Widget() override { return nullptr; }
  XyxGrid* StockGrid() override { return nullptr; }
  void RunStockSearch(bool, bool) override {}
  void ShowCurrentStock() override {}
  bool ShowStockList() override { return true; }
  void RestoreDockPanelSize(QWidget*) override {}
  void ResetCommandState() override {}
  void SetGridColCount(int) override {}
  void SetGridDefaultRowHeight(int) override {}
  int GridFixedRows() override { return 1; }
  void SetGridRowHeight(int, int) override {}
  bool RefreshItemCaptions() override { return true; }
  void ApplyWheelType() override {}
  QMenu* SearchPopupMenu() override { return nullptr; }
  QString CurrentSearchId() override { return QString::fromUtf16(kv::kNoSearchId); }
  int SelectGoodsTurn(const QString&) override { return -1; }
};

// A null main window that is a plain window, for the tests of what shows,
// closes or stands beside the main window.
class PlainMainWindow : public NullMainWindow {
 public:
  QWidget* Widget() override { return &window; }
  QWidget window;
};

}  // namespace kvtest
