#pragma once

// The in/out list of one item or of all items: every receiving-history and
// shipment row as one chronological list with a running stock balance per
// item, and the in/out grid that shows it.
//
// Grid layout. Mode 0 (one item): column 0 shows the running number, in/out
// column k of ShipmentListItems with grid column index c > 0 is grid column
// c. Mode 4 (all items): columns 0 to 3 show 品番, 商品ID, 商品名 and
// 保管場所, in/out column c is grid column c + 3. Row 0 is the header, row 1
// the totals row. The list is the data source of its grid: the data rows
// show the list's rows, their texts and looks asked of the list as the grid
// paints, copies, sorts or prints them; the grid keeps only their order.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Kvsetsdef.h"
#include "ShellHelpers.h"
#include "SortSettings.h"
#include "StockRecord.h"
#include "TakeBackShares.h"
#include "Wshistorydef.h"
#include "XyxGrid.h"

class SalesDataList;
class WarehousingHistoryList;
struct SalesDataRecord;
struct WarehousingHistoryRecord;

class ShipmentDispList : public kv::GridDataSource {
 public:
  ShipmentDispList() = default;
  ShipmentDispList(const ShipmentDispList&) = default;
  ShipmentDispList& operator=(const ShipmentDispList&) = default;
  // Leaves the grid showing its own store when it still shows this list.
  ~ShipmentDispList() override;

  // One definition per grid column (cleared for a column without one).
  std::vector<ItemDef> Columns;
  // The list's own header sort.
  SortKey SortColumn;
  // The item shown; its 在庫数 receives the last running balance.
  StockRecord Stock;
  // The rows in built order.
  std::vector<MovementRow> Rows;
  // 0 the in/out grid of one item, 4 the in/out list of all items.
  std::int32_t Mode = 0;
  // The bound grid and the owning window.
  QPointer<XyxGrid> Grid;
  QPointer<QWidget> Owner;
  // The grid's handlers from before AttachGrid.
  struct Handlers {
    XyxGrid::TCellAttrEvent cellAttr;
    XyxGrid::TDispCellStrEvent dispCellStr;
    XyxGrid::TDrawCellFuncEvent afterDrawCell;
    XyxGrid::TSortEvent sort;
    TMouseEvent mouseDown;
    TNotifyEvent click;
    bool rightClickChooses = false;
  } SavedHandlers;
  // Rows stand newest first (reversed by a fill with the newest-first
  // setting); a build puts them back in built order.
  bool RowsNewestFirst = false;
  // Where a header click keeps the header sort for the project in use: set
  // by AttachGrid for the mode (mode 0 WAREHOUSINGSHIPMENT_*, the item
  // panel's; mode 4 SUMMARY_WAREHOUSINGSHIPMENT_*); a window whose list
  // keeps its sort under other keys names their saver after binding.
  bool (*SaveSortColumn)(const QString& projectSymbol, const SortKey& key) = nullptr;
  // Told after a fill (FillMovementGrid, ClearGrid) changed the rows the
  // grid shows. The fill itself tells the grid's owner nothing of the
  // cursor's moves it makes: whoever holds a choice of the list's
  // movements puts the cursor back onto it here (kv::MovementChoice).
  std::function<void()> OnFilled;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  // In range: a copy of the row, true. Otherwise out's keys cleared, false.
  bool GetRowByIndex(int index, MovementRow& out) const;
  // The last row; for no rows out's keys cleared, false.
  bool GetLastRow(MovementRow& out) const;
  // Erases the row at `index`; the index when a row now stands there, -1
  // when the erased row was the last one or the index is out of range.
  int RemoveRow(int index);

  // Binds the grid: the header sort copied, fonts "ＭＳ Ｐゴシック" 9 (custom
  // fonts 1 blue, 2 black, 3 red), rows destroyed, the list the grid's data
  // source, and the grid's cell, text, after-draw, sort and mouse-down
  // handlers replaced by the list's (for the receiving window a right press
  // chooses the line its menu acts on). Binding the same list to the same
  // grid again keeps the installed handlers. True.
  bool AttachGrid(QWidget* owner, XyxGrid* grid, const SortKey& headerSort, std::int32_t mode);
  // Destroys the rows and gives the grid back its handlers and its store.
  // True.
  bool DetachGrid();
  // Lays the columns out for the mode from ShipmentListItems, read again
  // from the database (mode 4 sets widths only with setWidths). False
  // without a grid or for another mode.
  bool SetupColumns(bool setWidths);
  bool LayoutItemColumns();
  bool LayoutSummaryColumns(bool setWidths);
  // Three rows, row 2 blanked, the grid hidden. False without a grid.
  bool ClearGrid();
  // The movement shown in a data row. False, out's keys cleared, for a
  // hidden grid, a row outside the data rows or one that shows no row.
  bool GetRowAt(int gridRow, MovementRow& out) const;
  // The movement of the grid's current row; false, out's keys cleared, while
  // no row is chosen (XyxGrid::HasChoice).
  bool GetSelectedRow(MovementRow& out) const;
  // The grid row that shows this movement (kv::SameMovement); -1 when none
  // does.
  int GridRowOf(const MovementRow& movement) const;

  // The grid's data source: the rows as they stand (row i is Rows[i]), the
  // texts of MovementRowColumnText by the columns' definitions, in mode 0
  // the built position in column 0, in mode 4 the item columns; the looks
  // of CellAttr.
  int SourceRowCount() const override { return RowCount(); }
  QString SourceText(int row, int col) const override;
  void SourceLook(int row, int col, ::CellAttr& attr) const override;

  // Grid handlers.
  void CellAttr(int row, int col, TColor& backColor, int& fontNumber, StrPosX& posX, StrPosY& posY);
  void DispCellStr(int row, int col, QString& text) const;
  void SortCompare(int row1, int row2, int& result) const;
  void MouseDown(TMouseButton button, int x, int y);
  // Header clicks of mode 0 and mode 4: row 0 only; cycles the header sort
  // ▽ / △ / none, saves it for the project in use (SaveSortColumn) and lays
  // out and fills the grid again. The movement chosen before stays chosen
  // where it now stands, and with none chosen none is: the follower of the
  // list's fills (OnFilled, kv::MovementChoice) puts its choice back, and a
  // list without one keeps the grid's here by the same rule
  // (kv::SameMovement).
  void HeaderClick(int row, int col);
  void SummaryHeaderClick(int row, int col);

  // Sorts the grid's data rows by the header sort, each row's key read once.
  void SortGridRows();

 private:
  // The look of a cell below the header: CellAttr for rows the list does not
  // show, SourceLook for its rows (`movement` the row shown, null for none).
  void DataCellLook(int gridRow, const MovementRow* movement, int col, int& fontNumber, StrPosX& posX) const;
  // The column the header sort names; -1 for none.
  int SortColumnIndex() const;

  // While SortGridRows sorts: each source row's key, text or number.
  struct SortKeys {
    bool numeric = false;
    std::vector<QString> texts;
    std::vector<double> values;
    std::vector<bool> hasValue;
  };
  std::shared_ptr<const SortKeys> sortKeys_;
};

// Shows the rows in the grid, the list its data source (newest first in mode
// 0 with the project setting SHIPMENTLIST_CURRENTTOPAST), sorts the data
// rows by the header sort and computes the totals row. False without a
// grid, and without rows (the grid is then cleared and hidden).
bool FillMovementGrid(ShipmentDispList& list);

namespace kv {

// Whether `row` is the movement `chosen`: the same side and ID, or, for a
// movement stored without an ID, the same item, serial number, date and
// time. The one rule by which a list keeps a movement chosen through a
// sort or a refill.
bool SameMovement(const MovementRow& chosen, const MovementRow& row);

// The number a grid reads from the text of an in/out column
// (MovementRowColumnText, kv::ReadGridNumber), worked out
// without writing the text for the number columns; false when the text is
// empty.
bool MovementGridNumber(const MovementRow& row, int column, double& value);

}  // namespace kv

// No columns, no rows, no header sort, a fresh Stock without item number.
void ShipmentDispListInit(ShipmentDispList& list);

// Builds the rows of the item (every item for an empty item number) from the
// two histories and computes the running balance per item: a shipment
// subtracts its 出庫数, a stock-taking sets the balance to its counted
// quantity, other receipts add their 入庫数; an unset quantity counts 0.
// The item is looked up in GlobalStockList into Stock; item numbers match
// as the database matches them. False, the rows as they were, when an item
// number is given and the item is not in the list.
bool BuildMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                       const WarehousingHistoryList& receipts, const SalesDataList& sales);

namespace kv {

// Builds the rows of an in/out list one movement at a time, as
// BuildMovementRows does from whole lists: every movement counts for its
// item's running balance, but only the rows `keep` accepts (every row
// without it) are kept whole; of the others only what the order and the
// balance need stays. Receipts are added before shipments, each in the order
// of its history: a kept take-back returns sold pieces and is shown as its
// shipment is, with the item's 原価 of today that the item's shipment rows
// carry and the unit 販売価格 and 手数料 of its shipment (TakenBackFrom),
// taken when they are added, kept or not.
class MovementRowBuilder {
 public:
  using Keep = std::function<bool(const MovementRow& row)>;
  // With shareTexts the kept rows share one copy of each text that many rows
  // repeat (the item's fields, dates, times, partners): for rows read
  // straight from the database, whose records are not kept.
  explicit MovementRowBuilder(Keep keep = {}, bool shareTexts = false);
  ~MovementRowBuilder();
  MovementRowBuilder(const MovementRowBuilder&) = delete;
  MovementRowBuilder& operator=(const MovementRowBuilder&) = delete;

  // Room for this many movements, taken before the first is added: a good
  // upper bound spares the copies of a growing list.
  void Reserve(std::size_t movements);
  void AddReceiving(const WarehousingHistoryRecord& record);
  void AddShipment(const SalesDataRecord& record);
  // The kept rows in the in/out list's order, each with its running balance,
  // become list.Rows (built order); list.Stock.在庫数 becomes the last
  // balance. Empties the builder. The number of rows left out.
  int Finish(ShipmentDispList& list);

 private:
  struct Entry;
  void Add(MovementRow&& row);
  // Gives the kept take-backs of `item` the item's 原価 that `shipment`
  // (when it is one) carries, and those written from it (a shipment of kind
  // 出庫) their shares of its 出庫金額, worked out from the pieces all of its
  // take-backs return, kept or not.
  void TieTakeBack(const MovementRow& shipment, int item);

  Keep keep_;
  bool shareTexts_ = false;
  std::vector<Entry> entries_;
  std::vector<MovementRow> kept_;
  QHash<QString, int> items_;  // folded item number -> item
  // A take-back not tied to a shipment yet: what the shares read of it, and
  // its index among the kept rows (-1 for a row left out).
  struct Untied {
    kv::PiecesTakenBack pieces;
    int kept = -1;
  };
  QHash<int, std::vector<Untied>> untied_;  // item -> its take-backs not tied to a shipment yet
  std::vector<QString> spellings_;  // per item, its first spelling in code-unit order
  int lastItem_ = -1;     // the item of the row added last
  QString lastSpelling_;  // and that row's spelling
  // Texts that many rows repeat are kept once and shared by the rows: the
  // item's own fields per item, dates, times and partners in one set.
  struct ItemTexts {
    QString 品番, 商品ID, 商品名, 保管場所;
  };
  std::vector<ItemTexts> itemTexts_;
  QSet<QString> shared_;
};

// As BuildMovementRows for one item, whether or not the global stock list
// holds it: the totals of an item outside the loaded folder or search are
// derived from the same rows. Stock is a fresh record with only the item
// number. False, nothing built, for an empty item number.
bool BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                           const WarehousingHistoryList& receipts, const SalesDataList& sales);
bool BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                           const std::vector<WarehousingHistoryRecord>& receipts,
                           const std::vector<SalesDataRecord>& sales);

struct ItemMovementRecords;

// One item's history built into a list from the item's kept rows
// (kv::ItemMovementsOf), for a window that shows one item after another:
// rows built from the kept rows given are not built again, and the rows of
// a long history wait aside while other items are shown. The list's rows
// are to be built through it only.
class ItemHistoryRows {
 public:
  // The rows as BuildItemMovementRows builds them; the list's Stock becomes
  // `listed` (the item as the global stock list holds it), else a fresh
  // record with only the item number, its 在庫数 the last balance either
  // way. False, the list as it was, for an empty item number or no kept
  // rows.
  bool Build(ShipmentDispList& list, const QString& goodsTurn, const StockRecord* listed,
             const std::shared_ptr<const ItemMovementRecords>& from);

 private:
  // What the list's rows were built from, and where they stood then.
  struct Shown {
    std::weak_ptr<const ItemMovementRecords> from;
    double balance = 0;
    const MovementRow* data = nullptr;
    std::size_t size = 0;
  } shown_;
  // The rows of a long history set aside, in the order a fill left them.
  struct Aside {
    std::weak_ptr<const ItemMovementRecords> from;
    double balance = 0;
    std::vector<MovementRow> rows;
    bool newestFirst = false;
  } aside_;
};

}  // namespace kv

// The target sized to the definitions and each copied in order. True.
bool CopyItemDefs(const std::vector<ItemDef>& defs, std::vector<ItemDef>& target);

// A mail with all ten texts empty.
void MailRequestInit(MailRequest& request);
