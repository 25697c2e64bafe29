#pragma once

// GoodsMasterList: the goods masters behind the goods-master window's grid.
// It loads 商品マスタ in the order of the three stored sort keys, writes the
// records that match the window's search texts into the grid, builds the
// columns from the goods-master column table, draws picture thumbnails,
// sorts by header clicks (GoodsMasterHeaderSort) and keeps column widths.
//
// Rows find their records only through a per-row key (the record's goods
// ID) that the list keeps beside the grid; the key moves with its row when
// the grid exchanges rows. User-interface thread only.

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "GoodsMasterRecord.h"
#include "Kvsetsdef.h"
#include "ShiftState.h"
#include "SortSettings.h"
#include "XyxGrid.h"

namespace kv {

// The twelve search texts of the goods-master window in this order:
// goods ID (prefix), goods name, description, URL, remarks, 追加１-４,
// storage place, supplier, person in charge (all "contains").
using GoodsMasterSearchTexts = std::array<QString, 12>;

// The record matches the (already trimmed) search texts.
bool GoodsMasterMatches(const GoodsMasterRecord& record, const GoodsMasterSearchTexts& texts);

}  // namespace kv

class GoodsMasterList {
 public:
  GoodsMasterList() = default;
  GoodsMasterList(const GoodsMasterList&) = delete;
  GoodsMasterList& operator=(const GoodsMasterList&) = delete;

  // Where Show reads the search texts from (none: every record matches) and
  // what hides the window's select button.
  void SetSearchSource(std::function<kv::GoodsMasterSearchTexts()> source) { searchSource_ = std::move(source); }
  void SetSelectButtonHider(std::function<void()> hide) { hideSelect_ = std::move(hide); }

  // Remembers the grid and installs its handlers: cell attributes, column
  // widths, sort comparison, mouse down and row exchange.
  void AttachGrid(XyxGrid* grid);
  XyxGrid* Grid() const { return grid_; }

  bool Load();
  // Loads and writes the records that match the search texts into the grid;
  // with none the grid shows its column captions above a blank row. False
  // when loading failed (the grid is hidden) or there is no goods master.
  bool Show();
  // False, keeping the previous columns, when the column settings cannot be read.
  bool SetupColumns();
  bool WriteRow(int row, const GoodsMasterRecord& record);
  bool GetRowRecord(int row, GoodsMasterRecord& record) const;
  bool FindByID(const QString& goodsId, GoodsMasterRecord& record) const;
  bool UpdateByID(const QString& goodsId, const GoodsMasterRecord& record);
  void Add(const GoodsMasterRecord& record);
  void Clear();
  int Count() const { return int(records_.size()); }
  bool RecordAt(int position, GoodsMasterRecord& record) const;
  // Whether the grid shows a goods master (an empty list shows only the
  // column captions above a blank row).
  bool Listed() const;
  // False when no goods master is listed.
  bool SelectedRecords(std::vector<GoodsMasterRecord>& records) const;
  bool Delete(const QString& goodsId);
  bool SetRowKey(int row, const GoodsMasterRecord& record);
  bool SwapRowKeys(int row1, int row2);
  bool ClearRowKey(int row);
  ItemDef ColumnMap(int column) const;
  // The statement of the last Load.
  const QString& LastLoadSql() const { return lastSql_; }

  // Grid handlers.
  void CellAttr(int row, int col, StrPosX& posX, StrPosY& posY, std::int16_t& imgView, int& imgId);
  void ColWidthsChanged();
  void CompareRows(int row1, int row2, int& result) const;
  void HeaderMouseDown(TMouseButton button, int x, int y);

 private:
  bool IsDataRow(int row) const;
  // The grid shown with its column captions and no goods master.
  void ShowEmpty();
  QString RowKey(int row) const;
  int PictureImage(const QString& storedName);
  void AttachWidthHandler();

  XyxGrid* grid_ = nullptr;
  std::vector<GoodsMasterRecord> records_;
  std::array<ItemDef, kGoodsMasterListItemCount> columnMap_{};
  std::vector<QString> rowKeys_;  // index = grid row
  std::function<kv::GoodsMasterSearchTexts()> searchSource_;
  std::function<void()> hideSelect_;
  QString lastSql_;
  struct CachedImage {
    QDateTime modified;
    qint64 size = 0;
    int id = 0;
  };
  std::map<QString, CachedImage> images_;  // thumbnail path -> grid image
};
