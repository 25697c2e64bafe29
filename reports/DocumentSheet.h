#pragma once

// The contents of a business document (bill, delivery note, estimate) as the
// document window edits them and as its printing reads them: the item lines,
// the subtotal, tax, total and billed amount, and the arithmetic that ties
// them together. Nothing here needs a window.
//
// Texts of the quantity, price and amount columns are stored as plain
// numbers (four decimals cut, trailing zeros stripped, no separators: the
// decimals a stored figure of a shipment has) and shown through the rate
// settings. A line's amount is the quantity times
// the unit price as stored, worked out exactly and then rounded by the
// amount's setting; every amount that goes into a sum is the shown value,
// so the printed page always adds up.

#include <QString>

#include <array>

namespace kv {

// One rate setting: a rounding type of FormatNumber and a number of
// decimals. These are FormatNumber types as they stand (1 cuts), not the
// project's rounding choices.
struct RateSetting {
  int type = 1;
  int decimals = 0;
  friend bool operator==(const RateSetting&, const RateSetting&) = default;
};

// The five rate settings of the document window, RATETYP01-05 and
// RATEACCURACY01-05 of SYSTEM_SETTING: [0] quantities, [1] unit prices,
// [2] line amounts and the subtotal, [3] the tax, [4] the total and the
// billed amount. Quantities and prices show the four decimals a cell keeps
// (cut, zeros stripped), the amounts whole yen, cut.
struct DocumentRates {
  std::array<RateSetting, 5> pair{RateSetting{1, 4}, RateSetting{1, 4}, RateSetting{1, 0}, RateSetting{1, 0},
                                  RateSetting{1, 0}};

  // The stored settings; a missing value takes its default. The window
  // wrote its defaults back for the quantities and prices at every closing
  // without anyone choosing them (whole numbers cut, later two decimals
  // cut), so those pairs read as their default; any other stored pair stays.
  static DocumentRates Load();
  // Raises SettingsError when the settings file cannot be written.
  void Save() const;
};

// A number as the document reads it: an empty text or one of more than 64
// characters is unset (kUnsetDouble); otherwise full-width figures count as
// their ASCII forms (kv::NumberBoxChar), every ',' is removed and the number
// at the start is read, 0 when there is none.
double ReadDocumentNumber(const QString& text);

// A character typed, committed or pasted into a quantity, price or amount
// cell as the cell takes it: digits, ',', '.' and '-', full-width ones as
// their ASCII forms; a null character for any other.
QChar DocumentFigureChar(QChar c);

// What a quantity, price or amount cell holds: a figure of at most
// kDocumentFigureDigits digits and kDocumentFigureDecimals decimals (a
// double holds every such figure exactly), whose line amount, subtotal, tax
// and total stay below kDocumentAmountLimit, where they are worked out
// exactly. Typed or pasted input that would leave a cell holding anything
// else is refused whole (DocumentSheet::CheckCellInput); nothing is cut or
// rounded away.
inline constexpr int kDocumentFigureDigits = 15;
inline constexpr int kDocumentFigureDecimals = 4;
inline constexpr double kDocumentAmountLimit = 1e13;  // 9,999,999,999,999.99 at most

// Why a figure cell refuses a text (DocumentSheet::CheckCellInput).
enum class CellInput {
  Taken,
  NotAFigure,        // a character in a place no figure has it ("1-2", "1.2.3")
  TooManyDigits,     // more than kDocumentFigureDigits digits
  TooManyDecimals,   // more than kDocumentFigureDecimals decimals
  LineAmountTooLarge,  // the line's amount would reach kDocumentAmountLimit
  SubtotalTooLarge,
  TaxTooLarge,
  TotalTooLarge,
};

// The amount of a line: quantity x unit price worked out exactly (both hold
// at most four decimals), rounded by the amount's setting; unset when either
// is unset.
double LineAmount(double quantity, double price, const RateSetting& amountRate);

// Whether a cell's text holds a figure at all (a digit, full-width ones
// too); "." or "-" alone holds none.
bool HoldsDocumentFigure(const QString& text);

// The plain form of a value: kDocumentFigureDecimals decimals cut, trailing
// zeros stripped, no separators; "" for the unset value.
QString PlainDocumentNumber(double value);

// The value through a rate setting, with thousands separators; "" for the
// unset value.
QString RatedDocumentNumber(double value, const RateSetting& rate);

// The text the page shows for a stored item cell of column 0-4.
QString ShownItemText(const QString& stored, int column, const DocumentRates& rates);

// The billed-amount box: the text shown while it is being edited (the
// surrounding yen sign and hyphen dropped, the number plain) and the text
// shown once it is left ("¥12,345-", "" for an empty box).
QString BilledAmountForEditing(const QString& shown);
QString BilledAmountForShowing(const QString& typed);

// The yen sign of the billed amount (U+00A5).
inline constexpr char16_t kYenSign = u'\u00a5';

class DocumentSheet {
 public:
  static constexpr int kLines = 14;
  static constexpr int kColumns = 5;
  // Columns of an item line.
  enum Column { ColMark = 0, ColName = 1, ColQuantity = 2, ColPrice = 3, ColAmount = 4 };

  DocumentRates rates;
  // Percent; kUnsetDouble computes no tax.
  double taxRate;

  DocumentSheet();

  // Stored text of a cell, lines 1 to 14, columns 0 to 4; "" out of range.
  QString Cell(int line, int column) const;
  // Sets the stored text as it is, without any computation.
  void SetCell(int line, int column, const QString& text);
  // The text the page shows for a cell.
  QString ShownCell(int line, int column) const;

  // A committed cell edit: quantities and prices are stored plain and the
  // line amount follows from them (LineAmount); an amount is stored plain;
  // either way the totals follow. A figure cell left without a figure is
  // empty. Columns 0 and 1 keep the text and compute nothing.
  void CommitCell(int line, int column, const QString& edited);

  // Whether the quantity, price or amount cell of a line takes `text` (what
  // its editor would hold, in ASCII figures, while it is being typed: a
  // start of a figure such as "-" or "12." is taken). Other columns take
  // everything.
  CellInput CheckCellInput(int line, int column, const QString& text) const;

  // Sum of the shown line amounts into the subtotal, then the tax.
  void RecalcSubtotal();
  // Tax from the subtotal and the tax rate (a typed tax stays while the
  // rate is unset), then the total.
  void RecalcTax();
  // Total = subtotal + tax, and the billed amount from it.
  void RecalcTotal();

  // Clears every line and the four amount texts.
  void ClearAll();

  QString subtotal;
  QString tax;
  QString total;
  QString billed;

 private:
  std::array<std::array<QString, kColumns>, kLines> cells_;
};

}  // namespace kv
