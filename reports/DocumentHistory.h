#pragma once

// The history of the business documents: every document saved, printed or
// written as PDF is kept in the settings under the key "history", one
// section per date, customer and subject, shared by all projects and all
// three document kinds.
//
// Section name: the date key ("%04d%02d%02d" of the three date parts read as
// integers, -1 for a part that is none), a comma, the customer in double
// quotes, a comma and the subject in double quotes. Quotes inside customer
// and subject are doubled, so two different pairs never share a name. A '\'
// (which would separate keys in the settings file) is written as the
// private-use character U+E05C; names without one are stored as they read.
//
// Values: YearEdit, MonthEdit, DayEdit, NoEdit, NameEdit, ItemEdit,
// MoneyEdit, SubtotalEdit, TaxEdit, TotalEdit (the texts as shown) and D01
// to D14, one item line each: the five stored cell texts in double quotes
// (quotes inside doubled), joined by commas.

#include <QDate>
#include <QString>

#include <array>
#include <vector>

// One entry of the history list. The list entry of the document window's
// design, at global scope: the receiving history's kv::HistoryEntry is
// another type, and one name for both in one namespace would make the
// program destroy one as the other.
// A date part that is none (kv::kNoDatePart): the document was saved (by
// print or PDF) with that part empty or not a whole number.
struct HistoryEntry {
  QString section;
  int year = -1;
  int month = -1;
  int day = -1;
  QString customer;
  QString subject;
};

namespace kv {

struct HistoryDocument {
  QString year, month, day;
  QString number, customer, subject;
  QString billed, subtotal, tax, total;
  std::array<std::array<QString, 5>, 14> lines;
  friend bool operator==(const HistoryDocument&, const HistoryDocument&) = default;
};

QString HistoryDateKey(const QString& year, const QString& month, const QString& day);
QString HistorySectionName(const QString& dateKey, const QString& customer, const QString& subject);
// One stored item line.
QString HistoryLineText(const std::array<QString, 5>& cells);

// Writes every value of the document under the section in one replace of
// the settings file, and the section as RECENT_REPORT. Raises SettingsError
// when the file cannot be written; nothing is then changed.
void WriteHistoryDocument(const QString& section, const HistoryDocument& document);
// The document of the section; missing values give today's date parts
// ("yyyy", "m", "d") and empty texts. The empty section gives a new
// document.
HistoryDocument ReadHistoryDocument(const QString& section, const QDate& today);

// Every entry, in the order of the settings file's section names.
std::vector<::HistoryEntry> ReadHistoryEntries();
bool HistoryExists(const QString& section);
// Removes the section; false when the settings file could not be written.
bool EraseHistory(const QString& section);

// A date part of a history entry that is none.
inline constexpr int kNoDatePart = -1;

// The list's date caption ("2024/5/3"): a part that is none is left empty,
// and a document saved without a date has the empty caption, never a date
// nobody entered.
QString HistoryDateCaption(const ::HistoryEntry& entry);
// Sorting of the list: column 0 by date (a caption that is no date counts
// as `today`), 1 customer, 2 subject, case-insensitive, times `direction`.
int CompareHistoryEntries(const ::HistoryEntry& a, const ::HistoryEntry& b, int column, int direction,
                          const QDate& today);

}  // namespace kv
