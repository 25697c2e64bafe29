#pragma once

// ImportPatternStore: the engine behind the three import windows (stock
// data, shipment data, goods master). Each window holds one as a member and
// binds it once to its controls:
//
//   pattern combo   TComboBox2   the stored link patterns of the window;
//                                entry 0 "新規パターン" is the unsaved one;
//                                each entry's data is its pattern's key
//   preview grid    XyxGrid      its fixed rows (two) stay as the form set
//                                them: row 0 names the target linked to
//                                each column, row 1 the source column;
//                                the data rows follow, shown from Rows
//                                through the grid's data source
//   source list     TListView2   one item per free source column (caption
//                                the column's name, data its column index)
//   target list     TListView2   one item per target item of the window:
//                                column 0 the linked source column (empty
//                                while free), column 1 the target's
//                                display name; filled by the window with
//                                AddTargetItem
//   header box      QCheckBox    whether the first source line holds the
//                                column names
//
// The engine owns none of them and shows no message: reading results come
// back as a SourceReadResult, whose message (kv::SourceReadMessage) the
// window shows. A target is linked exactly when its caption is not empty;
// links live only in the two lists and row 0 of the grid.
//
// Order of use in a window: Bind at creation; when shown, LoadCsvFile or
// SplitTabText, LoadPatterns and the choice of the remembered entry,
// ApplyHeaderOption, LayoutPreview(false), FillSourceList, the target list
// refilled, ApplyPatternLinks. After a change of the header box or of the
// pattern: the same from LayoutPreview on. The link buttons call
// LinkSelected(-1, -1) and UnlinkSelected. At the import: AskPatternName,
// then for each linked target SourceColumnOf(caption) and the data rows
// FixedRows() .. FixedRows() + DataRowCount() - 1 of the grid.

#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ImportPatterns.h"
#include "ImportSource.h"
#include "Kvsetsdef.h"

class QCheckBox;
class QTreeWidgetItem;
class QWidget;
class TComboBox2;
class TListView2;
class XyxGrid;
class ImportPreviewSource;

class ImportPatternStore {
 public:
  ImportPatternStore();
  // Takes its handlers back from controls that still exist.
  ~ImportPatternStore();
  ImportPatternStore(const ImportPatternStore&) = delete;
  ImportPatternStore& operator=(const ImportPatternStore&) = delete;

  // ---- binding
  // Stores the import type (0 stock, 1 shipment, 2 goods master) and the
  // controls, empties Patterns and Rows, sets LastKey to 0, remembers the
  // grid's fixed-row count and installs the drawing and ordering of both
  // lists and the grid's cell attributes.
  void Bind(std::int32_t importType, TComboBox2* patternCombo, XyxGrid* previewGrid,
            TListView2* sourceList, TListView2* targetList, QCheckBox* headerBox);

  // ---- reading the source (Rows is left as it was on a refusal)
  // A file that reads both ways is read in `chosen` when given (else in
  // the likelier encoding).
  kv::SourceReadResult LoadCsvFile(const QString& path,
                                   std::optional<kv::SourceEncoding> chosen = std::nullopt);
  kv::SourceReadResult SplitCsvText(const QString& text);
  // Pasted tab text (the spreadsheet's clipboard form).
  kv::SourceReadResult SplitTabText(const QString& text);
  // The reading a pattern keeps (ImportPattern::ENCODING): one the user
  // chose with the reading button, stored as "chosen:UTF-8" or
  // "chosen:Shift_JIS". Anything else keeps none: an empty text, and the
  // bare "UTF-8" / "Shift_JIS" that earlier versions stored with every
  // pattern saved after a file that read both ways, chosen or not.
  static std::optional<kv::SourceEncoding> PatternReading(const ImportPattern& pattern);
  // The stored text of a kept reading; empty for none.
  static QString StoredReading(std::optional<kv::SourceEncoding> reading);

  // ---- preview and lists
  // Rebuilds the grid's header rows and ColumnsByName from Rows, and, unless
  // keepRows, the data rows. An empty source, or one whose first line has no
  // field, gives no column and no data row.
  void LayoutPreview(bool keepRows);
  // One source item per column of the layout, in column order. True.
  bool FillSourceList();
  // Links the source item to the target item (-1: the list's selected
  // item). False when either is missing or the target is linked already.
  bool LinkSelected(int sourceIndex, int targetIndex);
  // Frees the selected target; its source column returns to the source list
  // in column order. False when no linked target is selected or its caption
  // names no column.
  bool UnlinkSelected();
  // The preview column of a source-column name; false when there is none.
  bool SourceColumnOf(const QString& name, int& column) const;

  // Source columns of the layout (the grid shows at least one column).
  int ColumnCount() const { return static_cast<int>(columnNames_.size()); }
  // Data rows of the layout (the grid keeps at least one row after its
  // fixed rows).
  int DataRowCount() const { return dataRows_; }
  int FixedRows() const { return fixedRows_; }

  // ---- target list helpers for the windows
  // Adds a free target item for the definition, placed by its display order
  // (after items of the same order).
  static QTreeWidgetItem* AddTargetItem(TListView2* list, const ItemDef& def);
  // The definition a target item was added with; false for another item.
  static bool TargetItemDef(const QTreeWidgetItem* item, ItemDef& def);

  // ---- patterns
  // Refills Patterns and the combo (its signals blocked meanwhile); the
  // window chooses the entry. True.
  bool LoadPatterns(const QString& formName);
  bool PatternByKey(std::int32_t key, ImportPattern& pattern) const;
  bool PatternAt(int comboIndex, ImportPattern& pattern) const;
  bool SelectedPattern(ImportPattern& pattern) const;
  // The first pattern in key order with that name.
  bool FindPatternByName(const QString& name, ImportPattern& pattern) const;
  // Stores a copy under the next key, which is written into the pattern.
  bool AddPattern(ImportPattern& pattern);
  // False when its key is unknown.
  bool ReplacePattern(const ImportPattern& pattern);
  // Checks the header box, except for a stored pattern of TYPE 1; the box's
  // signals are blocked meanwhile.
  void ApplyHeaderOption();
  // Re-creates the selected pattern's links (for "新規パターン": every
  // source column named like a target). Names that match nothing are
  // skipped. True.
  bool ApplyPatternLinks();

  // ---- drawing and ordering installed by Bind
  static int CompareSourceItems(const QTreeWidgetItem* a, const QTreeWidgetItem* b);
  static int CompareTargetItems(const QTreeWidgetItem* a, const QTreeWidgetItem* b);

  // ---- state, in the order the windows know it
  std::int32_t ImportType = 0;
  QPointer<TComboBox2> PatternCombo;
  QPointer<XyxGrid> PreviewGrid;
  QPointer<TListView2> SourceList;
  QPointer<TListView2> TargetList;
  QPointer<QCheckBox> HeaderBox;
  std::map<std::int32_t, ImportPattern> Patterns;
  std::int32_t LastKey = 0;
  std::map<QString, int> ColumnsByName;
  kv::SourceTable Rows;
  // The reading the user chose with the reading button, or the one the
  // selected pattern keeps: what AskPatternName keeps with the pattern.
  std::optional<kv::SourceEncoding> ChosenReading;

 private:
  void InstallHandlers();
  void RemoveHandlers();
  void SortSourceList();
  QTreeWidgetItem* ItemOf(TListView2* list, int index) const;

  std::vector<QString> columnNames_;
  // What the preview grid shows as its data rows, asked cell by cell.
  std::unique_ptr<ImportPreviewSource> preview_;
  int dataRows_ = 0;
  int fixedRows_ = 0;
};

// Loads "新規パターン" and the stored patterns of the window in RANK order,
// each with its links; keys from the engine's LastKey on. False when a query
// fails (the patterns read so far stay).
bool LoadImportPatterns(ImportPatternStore& engine, const QString& formName,
                        std::vector<ImportPattern>& patterns);
// At the start of an import: remembers the entry in use, or, for
// "新規パターン" or changed links, asks for a name, saves the pattern (with
// the engine's ChosenReading) and remembers it. False
// only when the user cancels the name dialog.
bool AskPatternName(ImportPatternStore& engine, QWidget* owner, bool modified,
                    const QString& formName);
