#pragma once

// The list prints' test fixture: a project in use (symbol "LPTEST") with a
// settings file and a project folder of its own, the global stock list bound
// to a shown grid that a stand-in main window hands out as its stock grid,
// the long-lived report forms and print-width window, and the engine back at
// its start-up values.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include "ClsStockDataList.h"
#include "InventoryListPrintQR.h"
#include "Kvprintdef.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "NullMainWindow.h"
#include "PrintWidthFrm.h"
#include "ProjectRecord.h"
#include "SettingsStore.h"
#include "StockGridBinding.h"
#include "StockListPrintQR.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "XyxGrid.h"

namespace kvtest {

class StockGridWindow : public kvtest::NullMainWindow {
 public:
  explicit StockGridWindow(XyxGrid* grid) : grid_(grid) {}
  XyxGrid* StockGrid() override { return grid_; }
  int GridFixedRows() override { return grid_->FixedRows(); }

 private:
  XyxGrid* grid_;
};

class ListPrintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("config/Ferrowyn/Morvane.ini")));
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("LPTEST");
    CurrentProject.Dir = ProjectDir();
    QDir().mkpath(ProjectDir());
    LoadStockListItems(true);

    grid_ = std::make_unique<XyxGrid>();
    grid_->SetFixedRows(2);
    grid_->SetFixedCols(1);
    grid_->SetColCount(2);
    grid_->SetRowCount(3);
    grid_->resize(400, 300);
    grid_->show();
    BindStockGrid(GlobalStockGrid, grid_.get());
    window_ = std::make_unique<StockGridWindow>(grid_.get());
    kv::RegisterMainWindowHooks(window_.get());

    stockForm_ = std::make_unique<TStockListQRListForm>();
    inventoryForm_ = std::make_unique<TInventoryQRListForm>();
    widthForm_ = std::make_unique<TPrintWidthForm>();
    ResetEngine();
  }

  void TearDown() override {
    ResetEngine();
    widthForm_.reset();
    inventoryForm_.reset();
    stockForm_.reset();
    kv::WithdrawMainWindowHooks(window_.get());
    GlobalStockList.ClearItems();
    GlobalStockGrid.SetGrid(nullptr);
    grid_.reset();
    ProjectRecordInit(CurrentProject);
    kv::SetSettingsFilePath(QString());
  }

  static void ResetEngine() {
    ListPrintLayout& e = kv::ListPrintEngine();
    e.FreeColumns();
    e.ClearPrintItems();
    e.SetDataKind(0);
    e.SetPrintFolderName(false);
    e.SetPrintDate(false);
    e.SetPdfOutput(false);
    e.SetPageCount(0);
    e.SetCentering(false);
    e.SetRowHeight(20);
    e.SetTitleRowHeight(20);
    e.SetFontName(QStringLiteral("ＭＳ ゴシック"));
    e.SetFontSize(9);
    e.SetPaperSize(kQRPaperA4);
    e.SetTitle(QString());
    e.SetOrientation(0);
    e.SetPrintPageNumbers(false);
    e.SetAllRows(false);
    e.SetGridWidthMode(0);
    e.SetRowsOnPage(0);
    e.SetGrid(nullptr);
    e.SetMovementList(nullptr);
  }

  QString ProjectDir() const { return tmp_.filePath(QStringLiteral("project")); }

  static StockRecord Item(const QString& goodsTurn, const QString& name, double stock) {
    StockRecord r;
    r.品番 = goodsTurn;
    r.商品名 = name;
    r.在庫数 = stock;
    return r;
  }

  // The records in the grid's data rows, as after a search.
  void ShowItems(const std::vector<StockRecord>& records) {
    GlobalStockList.ClearItems();
    grid_->SetRowCount(grid_->FixedRows() + static_cast<int>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
      StockRecord r = records[i];
      r.loadOrder = static_cast<int>(i) + 1;
      GlobalStockList.SetItem(r);
      GlobalStockGrid.SetRowGoodsTurn(grid_->FixedRows() + static_cast<int>(i), r.品番);
    }
  }

  // Printed columns by stock column id and width.
  static void SetColumns(const std::vector<std::pair<int, int>>& columns) {
    ListPrintLayout& e = kv::ListPrintEngine();
    e.ClearPrintItems();
    for (const auto& [id, width] : columns) {
      PrintItem item;
      item.Printed = true;
      item.ItemId = id;
      item.Kind = id >= 0 && id < kStockListItemCount ? StockListItemDefaults[std::size_t(id)].kind : 1;
      item.Name = id >= 0 && id < kStockListItemCount ? StockListItemDefaults[std::size_t(id)].key
                                                      : QStringLiteral("空欄");
      item.Caption = item.Name;
      item.Width = width;
      e.AddPrintItem(item);
    }
  }

  // The start of a run on the stock-list form, leaving the row source as
  // set; the rows are those of `grid` (the stock grid when none).
  void Prepare(XyxGrid* grid = nullptr) {
    ListPrintLayout& e = kv::ListPrintEngine();
    e.SetGrid(grid ? grid : grid_.get());
    e.SetAllRows(true);
    e.SetTitleLabel(stockForm_->TitleLabel());
    e.SetFooterLabel(stockForm_->FooterLabel());
    e.SetFolderNameLabel(stockForm_->FolderNameLabel());
    e.SetColumnHeaderBand(stockForm_->ColumnHeaderBand());
    e.SetDetailBand(stockForm_->DetailBand());
    e.SetPageFooterBand(stockForm_->PageFooterBand());
    e.PrepareReport(&stockForm_->StockQuickRep(), stockForm_->WLabel());
    e.FitColumns();
    e.BuildColumns();
  }

  static QStringList CellLines(int index) {
    const TQRPrintable* cell = kv::ListPrintEngine().DetailCells()[std::size_t(index)];
    return cell && cell->Kind() == qrkMemo ? static_cast<const TQRMemo*>(cell)->Lines : QStringList();
  }

  QTemporaryDir tmp_;
  std::unique_ptr<XyxGrid> grid_;
  std::unique_ptr<StockGridWindow> window_;
  std::unique_ptr<TStockListQRListForm> stockForm_;
  std::unique_ptr<TInventoryQRListForm> inventoryForm_;
  std::unique_ptr<TPrintWidthForm> widthForm_;
};

}  // namespace kvtest
