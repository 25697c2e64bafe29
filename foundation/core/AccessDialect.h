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

enum class ColumnKind { Other, Text, Memo, Integer, Money };

struct ColumnInfo {
  std::string name;
  std::string declType;
  ColumnKind kind = ColumnKind::Other;
};

// The kind of a column from the type SQLite recorded for it.
ColumnKind KindOfDeclType(std::string_view declType);

// The type code the field listing reports: 10 text, 12 memo, 4 long
// integer, 5 currency.
int TypeCodeOf(ColumnKind kind);

// The SQLite declaration that follows the column name for an Access type
// text such as "VarChar (64)", "Memo", "INTEGER" or "MONEY". `quotedName`
// is the column name as it should appear in a CHECK constraint. A type the
// layer does not know is returned unchanged.
std::string ColumnDeclaration(std::string_view quotedName, std::string_view accessType,
                              ColumnKind* kind = nullptr);

// The same for a column read back from the schema (for rebuilding a table).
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
};

Translation Translate(std::string_view sql, const SchemaLookup& schema);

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
};

// Write conversions of INTEGER and MONEY columns. Input is what the
// statement supplies: an integer, a real or a text (nullopt for NULL).
struct RawValue {
  enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
};
Converted ToLong(const RawValue& value);
Converted ToMoney(const RawValue& value);

// Access LIKE: * any run, ? one character, # one digit, [list], [!list],
// [a-z]; letter case folded as by the text collation. A malformed bracket
// never matches.
bool LikeMatch(std::string_view text, std::string_view pattern);

// The text collation's comparison (negative, zero, positive).
int CompareText(std::string_view a, std::string_view b);

// Registers like(), acc_text(), acc_long(), acc_money() and the collation
// on one connection.
bool RegisterFunctions(sqlite3* db);

}  // namespace kv::dialect
