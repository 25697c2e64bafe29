#pragma once

// Translation of the program's Access-style SQL into statements the SQLite
// engine runs with the same meaning, plus the SQL functions and the text
// collation those statements rely on. Internal to the database object; kept
// in its own unit so that every translation can be checked on its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace kv::dialect {

// Name of the collation every text column is declared with: ASCII and
// full-width Latin letters compare without regard to case, everything else
// by code point.
inline constexpr const char* kTextCollation = "KVTEXT";

// ---------------------------------------------------------------- tokens

enum class TokKind {
  Space,     // blanks, line ends and comments
  Word,      // bare identifier or keyword
  Ident,     // [name], "name" or `name`
  String,    // 'text' with '' inside
  Number,
  Param,     // ? ?1 :name @name $name
  Op,        // operators and punctuation, one token each
  Semicolon,
};

struct Token {
  TokKind kind;
  std::string text;
};

// Splits a statement into tokens. Returns nothing for an unterminated
// string, bracket or comment.
std::optional<std::vector<Token>> Tokenize(std::string_view sql);

// The name an identifier token stands for, without its quotes.
std::string IdentName(const Token& token);

// A name quoted for SQLite: "name" with every " doubled.
std::string QuoteIdent(std::string_view name);

// ASCII case-insensitive equality, as SQLite compares identifiers.
bool SameName(std::string_view a, std::string_view b);

// ---------------------------------------------------------------- types

// The stored kinds of column: text of a declared length, memo, long integer,
// currency, and the other number types of the program's SQL (integer,
// byte, single, double, yes/no).
enum class ColumnKind { Other, Text, Memo, Integer, Money, Short, Byte, Single, Double, Boolean };

struct ColumnInfo {
  std::string name;
  std::string declType;
  ColumnKind kind = ColumnKind::Other;
};

// The kind of a column from the type SQLite recorded for it (the
// declarations ColumnDeclaration writes; anything else is Other).
ColumnKind KindOfDeclType(std::string_view declType);

// The type code the field listing reports: 10 text, 12 memo, 4 long
// integer, 5 currency, 3 integer, 2 byte, 6 single, 7 double, 1 yes/no.
int TypeCodeOf(ColumnKind kind);

// The SQL function that converts a value written into a column of this
// kind ("acc_long", "acc_money" ...); null for kinds stored as given.
const char* ConversionOf(ColumnKind kind);

// The SQLite declaration that follows the column name for an Access type
// text such as "VarChar (64)", "Text(5)", "Memo", "Long", "Currency".
// `quotedName` is the column name as it should appear in a CHECK
// constraint. Every spelling of a kind gives the same declaration. Nothing,
// with the reason in `error`, for a type that is not one of the program's
// SQL (an unknown word, a length outside 1-255 or not a whole number, a
// length on a type that takes none) or one this database cannot store
// (date, counter, GUID, binary, decimal).
std::optional<std::string> ColumnDeclaration(std::string_view quotedName,
                                             std::string_view accessType,
                                             ColumnKind* kind = nullptr,
                                             std::string* error = nullptr);

// The same for a column read back from the schema (for rebuilding a table);
// a type of another kind is returned unchanged.
std::string DeclarationFromDeclType(std::string_view quotedName, std::string_view declType);

// ---------------------------------------------------------------- statements

enum class StatementKind { Select, Insert, Update, Delete, Definition, Other };

// Columns of a table in definition order; empty when the table is unknown.
using SchemaLookup = std::function<std::vector<ColumnInfo>(const std::string& table)>;

struct Translation {
  enum class Action { Run, AlterColumn, Refuse };
  Action action = Action::Refuse;
  StatementKind kind = StatementKind::Other;
  std::string sql;  // Run: the SQLite statement

  // AlterColumn: the table and column to rebuild and the column's new
  // declaration (without the name) and kind.
  std::string table;
  std::string column;
  std::string declaration;
  ColumnKind newKind = ColumnKind::Other;

  std::string error;  // Refuse: why, in the system's words

  // Run, SELECT: the 0-based result columns that are exact currency sums
  // or averages (SUM or AVG over a currency column), which print with at
  // most four decimals.
  std::vector<int> moneyResults;
};

// A value written into a column goes through the column's conversion; a
// currency value that holds, inside an expression, a number no double keeps
// (LiteralKeepsItsNumber) is refused with the reason of a stored amount.
Translation Translate(std::string_view sql, const SchemaLookup& schema);

// The number the engine gives a parameter token, counting in statement
// order: "?" takes the one after the largest so far (`largest`, 0 before
// the first), "?NNN" takes NNN, a named one the next.
int ParameterNumber(const Token& parameter, int& largest);

// The column a value of a statement is written into or compared with; the
// value is the token at `value` (a literal or a parameter) of the
// statement's tokens. In INSERT the column of its place in VALUES (the
// listed column, or the table's column in that place), in the SET part of
// UPDATE the column it is assigned to, anywhere else the column it is
// compared with ("品番 = ?", "'x' = 品番", "名称 LIKE 'x*'"). Empty when
// none can be told.
std::string ColumnOfValue(const std::vector<Token>& tokens, std::size_t value, const SchemaLookup& schema);

// ---------------------------------------------------------------- values

// Text of a real number: at most 15 significant digits, or at most four
// decimals for a currency value; trailing zeros and a bare point removed,
// '.' as decimal point, no grouping, whatever the process locale.
std::string FormatReal(double value, bool money);

// Result of a write conversion.
struct Converted {
  enum class Kind { Null, Integer, Real, Error } kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string error;
  bool tooPrecise = false;  // refused: decimals the stored amount could not keep
};

// The refusals of currency values, in the user's words (the windows and the
// imports say the same).
inline constexpr char kMoneyRangeMessage[] = "値が通貨型の範囲を超えています。";
inline constexpr char kMoneyTooPreciseMessage[] = "小数点以下のある数値が大きすぎるため、正確に格納できません。";

// Write conversions of INTEGER and MONEY columns. Input is what the
// statement supplies: an integer, a real or a text (nullopt for NULL).
struct RawValue {
  enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
};
Converted ToLong(const RawValue& value);
// Rounded half to even to four decimals. A whole amount is stored as an
// integer (up to the currency limit, ±922,337,203,685,477); an amount with
// decimals as the double nearest to it, and refused (tooPrecise) when that
// double would not read back as the same amount.
Converted ToMoney(const RawValue& value);
Converted ToShort(const RawValue& value);   // -32,768 .. 32,767
Converted ToByte(const RawValue& value);    // 0 .. 255
Converted ToSingle(const RawValue& value);  // a single's precision
Converted ToDouble(const RawValue& value);
Converted ToBit(const RawValue& value);     // -1 (yes) or 0 (no)

// Whether a plain number literal keeps the number it is written as when
// the engine reads it: a whole number within 64 bits always (it is read as
// an integer), any other only when the double read stands for that number
// (its shortest text is the same number). False for digits no double keeps
// (549755813888.0003) and for a number beyond a double's range. A write
// conversion is given such a literal as its text (in a statement and as a
// bound value alike), so that it judges the number as written.
bool LiteralKeepsItsNumber(std::string_view literal);

// Currency amounts as whole ten-thousandths. The amount a double stands
// for (its shortest text rounded half to even to four decimals); nothing
// for an infinite or NaN value or one beyond the currency range.
std::optional<std::int64_t> MoneyUnits(double value);
// The double nearest to an amount (exact up to 2^53 ten-thousandths).
double MoneyDouble(std::int64_t units);

// Access LIKE: * any run, ? one character, # one digit, [list], [!list],
// [a-z]; letter case folded as by the text collation. A malformed bracket
// never matches.
bool LikeMatch(std::string_view text, std::string_view pattern);

// The text collation's comparison (negative, zero, positive).
int CompareText(std::string_view a, std::string_view b);

// A key of a text under the collation: two texts compare equal exactly when
// their keys are equal.
std::u32string TextCollationKey(std::string_view text);

// The exact currency aggregates' arithmetic, for sums kept outside the
// engine that must come out as acc_msum gives them.
// A whole number as ten-thousandths; nothing beyond the currency range.
std::optional<std::int64_t> WholeMoneyUnits(std::int64_t whole);
// One factor of a row's product: the first sets `value`, each further one
// multiplies it, the exact product rounded once to four decimals, a half
// away from zero (0.3333 × 1.5 = 0.49995 gives 0.5). False when the product
// leaves the currency range (the statement fails there).
bool MoneyProductStep(__int128& value, bool first, std::int64_t units);
// What acc_msum hands over for a total of ten-thousandths.
struct MoneyResult {
  enum class Kind { Whole, Real, Text, OutOfRange };
  Kind kind = Kind::Whole;
  std::int64_t whole = 0;  // Whole
  double real = 0;         // Real: the double standing exactly for the amount
};
MoneyResult MoneyResultOf(__int128 units);

// Registers like(), acc_text(), the write conversions, the exact currency
// aggregates acc_msum() and acc_mavg() and the collation on one connection.
//
// acc_moperand(x) stands around a parameter inside an expression written
// into a currency column: x unchanged, or a failure of the statement when x
// is a number given as text that the engine's arithmetic would read as
// another number (the reason of a currency value too precise to store).
//
// acc_msum(a [, b ...]) adds, over the rows, each argument as an amount in
// ten-thousandths (rounded half to even, as a currency value is stored),
// the arguments of a row multiplied with the product rounded the same way
// after each step, in 128 bits; a row with a NULL argument adds nothing.
// acc_mavg() is that sum divided by the rows it counted, rounded to even.
// Both give NULL without a row, an integer for a whole amount, else the
// double nearest to the amount when it reads back as the same amount
// (below about 5·10^11 always), else the amount's exact text. A value that
// is no number, and an amount beyond the currency range, fail the query.
bool RegisterFunctions(sqlite3* db);

}  // namespace kv::dialect
