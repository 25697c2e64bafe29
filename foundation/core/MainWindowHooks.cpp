/*
 * Forwards free functions to the registered main window through one static pointer, which is not
 * owned here. Each call reads the pointer afresh, so a window may come or go between calls. A
 * window must be withdrawn before it is destroyed, or later calls would reach a dead object.
 */
#include "MainWindowHooks.h"

namespace {

kv::MainWindowHooks*& Registered() {
  static kv::MainWindowHooks* window = nullptr;
  return window;
}

}  // namespace

// A second registration simply replaces the first.
void kv::RegisterMainWindowHooks(MainWindowHooks* window) { Registered() = window; }

void kv::WithdrawMainWindowHooks(MainWindowHooks* window) {
  // If A registers, then B, A's later withdrawal must not unhook B, hence the comparison.
  if (Registered() == window) Registered() = nullptr;
}

QWidget* MainWindowWidget() {
  auto* w = Registered();
  return w ? w->Widget() : nullptr;
}

XyxGrid* MainStockGrid() {
  auto* w = Registered();
  return w ? w->StockGrid() : nullptr;
}

void MainRefreshStockList(bool first, bool second) {
  if (auto* w = Registered()) w->RunStockSearch(first, second);
}

void MainStockSelectionChanged() {
  if (auto* w = Registered()) w->ShowCurrentStock();
}

bool MainLoadStockList() {
  auto* w = Registered();
  return w ? w->ShowStockList() : false;
}

void MainRestoreDockSize(QWidget* form) {
  if (auto* w = Registered()) w->RestoreDockPanelSize(form);
}

void MainUpdateButtons() {
  if (auto* w = Registered()) w->ResetCommandState();
}

void SetMainGridColCount(int count) {
  if (auto* w = Registered()) w->SetGridColCount(count);
}

void SetMainGridDefaultRowHeight(int height) {
  if (auto* w = Registered()) w->SetGridDefaultRowHeight(height);
}

int MainGridFixedRows() {
  auto* w = Registered();
  return w ? w->GridFixedRows() : 0;
}

void SetMainGridRowHeight(int row, int height) {
  if (auto* w = Registered()) w->SetGridRowHeight(row, height);
}

bool MainRefreshCaptions() {
  auto* w = Registered();
  return w ? w->RefreshItemCaptions() : false;
}

bool MainApplyWheelSetting() {
  auto* w = Registered();
  if (!w) return false;
  // The hook returns nothing, so the true below says only that it was called.
  w->ApplyWheelType();
  return true;
}

QMenu* MainSearchPopupMenu() {
  auto* w = Registered();
  return w ? w->SearchPopupMenu() : nullptr;
}

QString MainCurrentSearchId(QString& searchId) {
  auto* w = Registered();
  // The id goes out both through the argument and as the result.
  searchId = w ? w->CurrentSearchId() : QString::fromUtf16(kv::kNoSearchId);
  return searchId;
}

int MainSelectGoodsTurn(const QString& goodsTurn) {
  auto* w = Registered();
  return w ? w->SelectGoodsTurn(goodsTurn) : -1;
}

bool MainMayDropTypedEntry() {
  auto* w = Registered();
  // Without a window no typed entry can be lost, so the answer is yes; the short circuit also
  // keeps a null pointer from being used.
  return !w || w->MayDropTypedEntry();
}
