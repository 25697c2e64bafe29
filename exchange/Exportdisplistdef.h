#pragma once

// The column check list of the export windows and the three export writers.
//
// An export is a row table (row 0 the header, then one row per data row,
// each row one text per export column) and the export columns (copies of
// the list columns, whose id and kind the writers read). The writers turn
// them into
//  - a CSV file in CP932: every cell in double quotes (a quote inside a cell
//    doubled), cells separated by ",", CR LF inside a cell written as LF,
//    every row ended by CR LF;
//  - tab text on the clipboard: the same with TAB between the cells, as
//    Unicode text;
//  - an HTML table on the clipboard that a spreadsheet pastes cell by cell,
//    keeping text and date columns as text.
// None of them shows a message; the windows report success and failure.
//
// The CSV file is written whole or not at all: a failure leaves an earlier
// file of that name as it was. The stock and goods-master writers also put
// the pictures of their picture columns beside the file, under their file
// names, once the file is written.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"
#include "CsvFileEncoding.h"
#include "Kvsetsdef.h"

#include "TListView2.h"

// The rows of one export: row 0 the header, then the data rows.
using ExportRowTable = std::vector<QStringList>;

namespace kv {

// The two check pictures of a check list (15 x 15): 0 unchecked, 1 checked.
using CheckImageList = std::array<QImage, 2>;
// The check pictures every export window uses.
const CheckImageList& ExportCheckImages();

// Why a CSV file was not written.
enum class CsvWriteError { None, Open, Write };

// One check-list item: the caption in column 0, the check state, and the
// item's own copy of its column definition.
class ExportColumnItem : public QTreeWidgetItem {
 public:
  explicit ExportColumnItem(const ItemDef& def) : def_(def) {}
  const ItemDef& Def() const { return def_; }

 private:
  ItemDef def_;
};

// The texts the writers build, for the writers and for tests.
QString BuildCsvText(const ExportRowTable& rows, const std::vector<ItemDef>& columns, QChar separator,
                     const std::set<int>& pictureIds = {});
QString BuildExcelHtmlText(const ExportRowTable& rows, const std::vector<ItemDef>& columns);

}  // namespace kv

class ClsExportDispList : public QObject {
  Q_OBJECT

 public:
  ClsExportDispList() = default;
  ~ClsExportDispList() override;

  // Turns the list view into the check list (sorting by display order,
  // drawing, ticking by a press in the check area). A null list view binds
  // nothing. True.
  bool Attach(TListView2* listView, const kv::CheckImageList* imageList);
  // Unbinds the list view and empties it. True; nothing when none is bound.
  bool Detach();
  TListView2* ListView() const { return listView_.data(); }

  // Adds an item with its own copy of the definition.
  kv::ExportColumnItem* AddItem(const ItemDef& def, const QString& caption, bool checked);
  // Orders the items by the display order of their definitions (stable).
  void SortItems();
  // The item at a list position; null outside the list.
  kv::ExportColumnItem* ItemAt(int index) const;
  int ItemCount() const;
  // Ticks every item.
  void CheckAll();
  // The definitions of the ticked items in list order, and their captions.
  std::vector<ItemDef> CheckedItems(QStringList* captions = nullptr) const;

  // The writers. WriteCsvFile: false when the file could not be opened or
  // written (the reason in `error`), an earlier file of that name then
  // unchanged and no picture copied. `replaced` receives how many characters
  // the file's code page could not hold and that were written as '?'. The
  // file is CP932 unless `encoding` says UTF-8 (kv::CsvFileBytes).
  static bool WriteCsvFile(const QString& path, const ExportRowTable& rows, const std::vector<ItemDef>& columns,
                           kv::CsvWriteError* error = nullptr, std::size_t* replaced = nullptr,
                           kv::CsvEncoding encoding = kv::CsvEncoding::Cp932);
  // As WriteCsvFile; the cells of the stock picture columns (ids 37-39)
  // become file names and the pictures are copied beside the file.
  static bool WriteStockListCsvFile(const QString& path, const ExportRowTable& rows,
                                    const std::vector<ItemDef>& columns, kv::CsvWriteError* error = nullptr,
                                    std::size_t* replaced = nullptr,
                                    kv::CsvEncoding encoding = kv::CsvEncoding::Cp932);
  // The same for the goods-master picture columns (ids 18-20).
  static bool WriteGoodsMasterCsvFile(const QString& path, const ExportRowTable& rows,
                                      const std::vector<ItemDef>& columns, kv::CsvWriteError* error = nullptr,
                                      std::size_t* replaced = nullptr,
                                      kv::CsvEncoding encoding = kv::CsvEncoding::Cp932);
  // The clipboard writers. True.
  static bool CopyTabTextToClipboard(const ExportRowTable& rows, const std::vector<ItemDef>& columns);
  static bool CopyExcelHtmlToClipboard(const ExportRowTable& rows, const std::vector<ItemDef>& columns);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawItem(QTreeWidgetItem* item, kv::Canvas& canvas) const;

  QPointer<TListView2> listView_;
  const kv::CheckImageList* images_ = nullptr;
};
