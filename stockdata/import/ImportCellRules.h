#pragma once

// How the importers read the cells of a source: numbers, dates, item
// numbers, the length each target column can hold, and the findings of the
// check pass that runs before anything is written.
//
// Numbers: an empty cell or one of more than 64 characters is no value
// (unset); otherwise every "," is dropped and the leading decimal number is
// read (blanks before it, a sign, digits, a point, an exponent), never by the
// process locale. "inf", "nan" and hexadecimal forms ("0x10") are no number.
// A cell without a leading number gives 0. Every number column the imports
// write keeps four decimals: a value with more is read as the column keeps
// it (1.23456 as 1.2346, 0.00001 as 0) and marked rounded, so that the check
// pass names it and judges what is stored.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kv {

// The outcome of reading one number cell.
struct ImportNumber {
  double value = 0;        // what is stored; kv::kUnsetDouble when unset
  bool unset = false;      // empty or longer than 64 characters
  bool converted = false;  // text after the number, or no number at all (value 0)
  bool noNumber = false;   // no number at all (converted, value 0)
  bool rounded = false;    // decimals beyond the fourth: `value` is the rounded one
  bool outOfRange = false; // beyond what a MONEY column holds
  bool tooPrecise = false; // decimals a MONEY column could not keep at this size
};
ImportNumber ReadImportNumber(const QString& cell);

// "yyyy/mm/dd" of a date text (fixed year/month/day order), or an empty
// text when it is no date.
QString ImportDateText(const QString& text);

// Today as "yyyy/mm/dd" and the time of day as "hhnnss", from the import
// clock (tests fix it with ScopedImportClock).
QString ImportToday();
QString ImportTimeOfDay();
class ScopedImportClock {
 public:
  explicit ScopedImportClock(std::function<QDateTime()> clock);
  ~ScopedImportClock();
  ScopedImportClock(const ScopedImportClock&) = delete;
  ScopedImportClock& operator=(const ScopedImportClock&) = delete;

 private:
  std::function<QDateTime()> previous_;
};

// The item number of a stock import cell: half width, upper case, without
// the blanks and control characters around it.
QString ImportStockKey(const QString& cell);

// The tables the imports write.
enum class ImportTable { Stock, Sales, GoodsMaster };
// The most characters the column holds; 0 for a column without a limit
// (memo and number columns) or one the imports never write.
int ImportColumnLimit(ImportTable table, const QString& column);

// One finding of the check pass.
struct ImportFinding {
  enum class Kind {
    Refused,    // the row cannot be stored
    Converted,  // a cell is stored as something else
    Noted,      // a cell is stored as it stands, but the user should know
  };
  int row = 0;        // the row's index in the rows of the import
  int line = 0;       // source line where the row began
  QString column;     // display name of the target column (may be empty)
  QString cell;       // the cell's text
  QString reason;     // what is wrong, in the user's words
  Kind kind = Kind::Converted;
  QString result;  // what is stored (a converted or noted cell), in the user's words
};

// The findings of one check pass and the rows it refused (by their index
// in the rows of the import, ImportRun.h).
class ImportCheck {
 public:
  void Refuse(int row, int line, const QString& column, const QString& cell, const QString& reason);
  // `result` says what is stored instead ("0", "空欄", ...).
  void Convert(int row, int line, const QString& column, const QString& cell, const QString& reason,
               const QString& result);
  // A cell stored as it stands that the user should see before anything is
  // written (a negative shipment); `result` says what storing it does.
  void Note(int row, int line, const QString& column, const QString& cell, const QString& reason,
            const QString& result);
  // A number cell: refused beyond what a MONEY column holds (out of range,
  // or decimals it could not keep), converted when it is no number (0), has
  // text after its number, has more than four decimals (stored rounded) or
  // is too long to be a number (then stored empty).
  void CheckNumber(int row, int line, const QString& column, const QString& cell);
  // No findings (the rows are stored as they stand).
  bool Empty() const { return findings_.empty(); }
  // Stored items to which the import adds a quantity (仕入個数), counted
  // once each: the stock import asks before it adds to them.
  void SetItemsGettingStock(int count) { itemsGettingStock_ = count; }
  int ItemsGettingStock() const { return itemsGettingStock_; }
  // Whether the user is asked before anything is written: on findings, or
  // when stored items receive more stock.
  bool AsksFirst() const { return !Empty() || itemsGettingStock_ > 0; }
  bool IsRefused(int row) const;
  int RefusedRows() const { return static_cast<int>(refusedRows_.size()); }
  // The converted cells of the rows that are stored (a refused row's cells
  // are not stored at all).
  int ConvertedCells() const;
  const std::vector<ImportFinding>& Findings() const { return findings_; }
  // The question asked before writing (AsksFirst), within the message
  // limit: the rows left out under their count, then the converted cells
  // with what each becomes under theirs, then the noted cells, the first
  // few of each in line order and how many more.
  QString Question() const;

 private:
  std::vector<ImportFinding> findings_;
  std::vector<int> refusedRows_;  // sorted
  int itemsGettingStock_ = 0;
};

// The reasons, as the user reads them.
QString ReasonEmpty();
QString ReasonTooLong(int limit);
QString ReasonOutOfRange();
QString ReasonTooPrecise();
QString ReasonUnknownItem();
QString ReasonVirtualFolder();
QString ReasonUnreadablePicture();
QString ReasonNoDate();
QString ReasonNotNumber();
// A number of more than four decimals, stored rounded to four.
QString ReasonRounded();
QString ReasonFieldCount(int count, int expected);
// A row whose quotes are not closed: its fields run together, or the
// quotes are dropped.
QString ReasonOpenQuote();
QString ReasonQuoteDropped();
QString ReasonNumberTooLong();
// A cell that holds no number; a shipment's quantity that ships nothing,
// and one that brings pieces in.
QString ReasonNoNumber();
QString ReasonZeroQuantity();
// A shipment's quantity of more than four decimals that rounds to 0.
QString ReasonQuantityRoundsToZero();
QString ReasonNegativeShipment();

// What a converted cell becomes, in the user's words.
QString ResultEmpty();
QString ResultNumber(double value);
QString ResultText(const QString& stored);
QString ResultAsWritten();
QString ResultOneField();
QString ResultQuotesLeftOut();
QString ResultFieldCount(int count, int expected);
// A negative shipment of `pieces` (> 0) stored: the item's stock grows.
QString ResultStockGrows(double pieces);
QString ReasonNoFile();
QString ReasonNotImportedKind();

// The picture file a cell names relative to the source's folder ('\' counts
// as a separator), or an empty text without a folder or for an empty cell.
// Never changes the process's current folder.
QString ImportPicturePath(const QString& folder, const QString& cell);

}  // namespace kv
