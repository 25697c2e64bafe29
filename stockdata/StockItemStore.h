#pragma once

// Writing single stock items to the project database: the stored totals of
// an item, insert, update, trash and delete, renaming, re-reading, the set
// composition, the numbering of new items and the choice among several
// items that match one code (through a chooser the window gives).
//
// Own transaction: the operation begins and ends a transaction of its own
// (nested in an open one as a save point); without it the caller's
// transaction decides. Item numbers and every other text enter SQL quoted.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class ClsStockDataList;
struct StockRecord;
namespace kv {
class PreparedRows;
}  // namespace kv

// Recomputes the stored totals of the record's item (only its 品番 is
// used) from the database's rows and writes them: 在庫数, 出庫数, 在庫金額,
// the shipment money sums and, of an item with receipts, 仕入個数, each as
// the stock list shows it, amounts to the currency's four decimals; first
// the shares its take-backs store, as its rows stand (kv::StoreTakeBackShares:
// a 粗利 share follows the item's 原価). The
// cost does not grow with the project or the loaded list: one read of the
// item's row and one of only the columns its sums use
// (kv::SumOneItemMovements). False when the
// own transaction cannot be begun or committed, the item's rows cannot be
// read, or the engine refuses the update (nothing is then written).
bool UpdateStockTotals(const StockRecord& record, bool ownTransaction);

// UpdateStockTotals for many items, each with exactly the totals (and the
// take-backs' shares) it gives, the rows of a few hundred items read per
// statement. Items missing from 在庫データ are skipped. False when the own transaction cannot be begun or
// committed, a read fails or an update is refused (nothing is then written
// with an own transaction; without one the caller rolls back).
bool UpdateStockTotalsOfItems(const QStringList& goodsTurns, bool ownTransaction);

namespace kv {

// The stored totals of the item as UpdateStockTotals computes and
// formats them, column name and stored text ("null" for none), without
// writing anything (empty when the rows cannot be read). Refills both
// global sum lists for the item as kv::RefillItemSums does (an item
// without a row only leaves GlobalWareSummaryList).
std::vector<std::pair<QString, QString>> ComputeStockTotals(const QString& goodsTurn);

// Stores the totals of every item of the open project as they are computed
// now (as UpdateStockTotalsOfItems computes them), once per set of rules:
// a project whose totals an earlier version stored then has its searches
// find what the stock list shows. The rules the totals were last stored by
// are recorded in the project file itself (VERSION, the column
// kStoredTotalsRulesColumn), in the transaction that stores them, so each
// copy of a project is refreshed once, whichever computer opens it under
// whichever symbol. Only items whose stored totals differ are written.
// `progress`, when given, is told the share done (0 to 1) as the items are
// gone through, while the transaction is open: it may paint, but must not
// process events. Nothing on a file opened for reading only or damaged, on
// one without the column, or on a newer program's file (left as it is); false,
// to be tried at the next opening, when it cannot be done (another copy
// writing, say).
bool RefreshStoredTotals(const std::function<void(double)>& progress = {});
// Whether RefreshStoredTotals would store anything now: the project can be
// written and its recorded rules are older than today's (as far as can be
// told before its write lock is taken).
bool StoredTotalsRefreshDue();

}  // namespace kv

// How InsertStockRecord writes; name the fields at the call
// (InsertStockRecord(list, record, {.ownTransaction = true})).
struct StockInsertOptions {
  // In a transaction of its own (see above); else in the caller's.
  bool ownTransaction = false;
  // The item's totals are stored after the insert.
  bool recomputeTotals = false;
  // The record is refreshed from the database afterwards.
  bool reloadRecord = false;
  // Written through these statements, prepared for a run of writes in the
  // caller's transaction (ownTransaction is then not asked).
  kv::PreparedRows* prepared = nullptr;
  // A copy goes into the list; off for a run of many writes whose caller
  // reads the list again afterwards (an import).
  bool keepInList = true;
};

// Inserts the item and its set parts. False, nothing kept (with an own
// transaction) and the list unchanged, when a row is refused. On success a
// copy goes into the list (and the list's view shows it in a free row),
// unless the options say otherwise.
bool InsertStockRecord(ClsStockDataList& list, StockRecord& record, const StockInsertOptions& options);

// How UpdateStockRecord writes; name the fields at the call.
struct StockUpdateOptions {
  // In a transaction of its own (see above); else in the caller's.
  bool ownTransaction = false;
  // Only the totals: the item's stored columns are not written.
  bool totalsOnly = false;
  // The totals are stored and the list's copy is re-read.
  bool recomputeTotals = false;
  // Written through these statements, prepared for a run of writes in the
  // caller's transaction (ownTransaction is then not asked).
  kv::PreparedRows* prepared = nullptr;
};

// Unless totalsOnly: rewrites the item's stored columns (not its totals)
// and, when the record holds its composition (setPartsKnown), its set
// rows. False when the item's row is gone or a row is refused.
bool UpdateStockRecord(ClsStockDataList& list, const StockRecord& record, const StockUpdateOptions& options);

// Outside the trash folder: moves the item into the trash. In the trash
// (folderId TRASH_FOLDER_ID): deletes its row, shipments, receiving rows
// and set rows, and after the commit its picture files. The item leaves
// the list. False when the transaction fails or a statement is refused;
// nothing is then changed.
bool DeleteStockRecords(ClsStockDataList& list, const QString& goodsTurn, int folderId);

// Changes the item number in 在庫データ, 販売データ, 入庫履歴 and 群体マスタ
// (as set and as component) in one transaction, then reads the new item
// into the list. False, nothing changed, when the transaction fails or a
// statement is refused.
bool RenameGoodsTurn(ClsStockDataList& list, const QString& oldGoodsTurn,
                     const QString& newGoodsTurn);

// Re-reads the record's row by its 品番 (set parts untouched); with
// recompute also its derived totals. False, the record unchanged, when
// there is no row.
bool ReloadStockRecord(StockRecord& record, bool recompute);

// Every item of 在庫データ into the list, with totals. True.
bool LoadAllStock(ClsStockDataList& list);

// Every item number of 在庫データ, in code-unit order. False when the query
// fails.
bool LoadStockFieldValues(QStringList& values);

// The next or previous item number by its numeric tail ("A009" -> "A010"),
// the tail keeping its width; empty without a tail, when the tail needs one
// more digit, for a tail beyond 32 bits and (decrement) below 0.
QString IncrementGoodsTurn(const QString& goodsTurn);
QString DecrementGoodsTurn(const QString& goodsTurn);

// The last item number of the current project in the settings.
void LoadLastGoodsTurn(ClsStockDataList& list);
void SaveLastGoodsTurn(const ClsStockDataList& list);
void SetLastGoodsTurn(ClsStockDataList& list, const QString& goodsTurn);

// The first free item number after the last one into `result`; the last
// item number moves over taken ones (in memory). Empty when there is no
// last item number, it has no numeric tail, or the digits run out before a
// free number is found.
void NextGoodsTurn(ClsStockDataList& list, QString& result);

namespace kv {

// The user's choice among several stock items that match one code. The
// windows implement it (the stock picker, StockPicker.h of the stock
// library); the store never shows anything itself.
class StockRecordChooser {
 public:
  struct Candidate {
    QString goodsTurn;
    QString goodsName;  // empty for an item that is not loaded
  };
  virtual ~StockRecordChooser() = default;
  // The chosen item number, or an empty text when none was chosen.
  virtual QString Choose(const std::vector<Candidate>& candidates, const QString& caption) = 0;
};

}  // namespace kv

// One item number: the listed item. Several: the chooser picks one, asked
// with `caption`. False, the record's 品番 empty, when none is chosen or the
// chosen one is not in the list.
bool ChooseStockRecord(const ClsStockDataList& list, const QStringList& goodsTurns,
                       StockRecord& record, const QString& caption, kv::StockRecordChooser& chooser);

// Replaces the record's set parts by the rows of 群体マスタ in 順位 order,
// each with the component's 商品名 (empty for a component that no longer
// exists). False, no parts, when the query fails.
bool ReadSetComposition(StockRecord& record);
