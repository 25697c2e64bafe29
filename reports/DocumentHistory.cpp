/*
 * Saves business documents as sections of the history settings, reads them back, and gives the
 * history list its entries, date captions and sort order. HistoryDateKey and HistorySectionName
 * build the section name, and that same string is then passed to writing, reading, testing and
 * erasing. Writing and reading pair stored names with document members through one shared order,
 * so a change to it affects both directions. No settings are kept between calls; each access goes
 * through a fresh KVHistRegIni.
 */
#include "DocumentHistory.h"

#include "LineSplit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TextHelpers.h"

#include <algorithm>
#include <iterator>

namespace {

const QString kSystemSetting = QStringLiteral("SYSTEM_SETTING");
constexpr QChar kKeySeparatorStandIn(0xE05C);

// Parallel to EditTexts: entry i names the value that holds the text i points at. The three date
// parts must stay in front, because ReadHistoryDocument starts its loop at index 3.
const char* const kEditNames[] = {"YearEdit", "MonthEdit", "DayEdit", "NoEdit", "NameEdit",
                                  "ItemEdit", "MoneyEdit", "SubtotalEdit", "TaxEdit", "TotalEdit"};

// The whole text has to be a number: "5" gives 5, while "" and "5a" give kNoDatePart. A typed "-1"
// cannot be told from a missing part.
int DatePart(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : kv::kNoDatePart;
}

QString Quoted(QString text) {
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QString LineName(int line) { return QStringLiteral("D%1").arg(line, 2, 10, QLatin1Char('0')); }

// The pointers lead into d itself, so they are usable only while d lives and is not moved.
std::array<QString*, 10> EditTexts(kv::HistoryDocument& d) {
  return {&d.year, &d.month, &d.day, &d.number, &d.customer, &d.subject, &d.billed, &d.subtotal, &d.tax, &d.total};
}

}  // namespace

namespace kv {

QString HistoryDateKey(const QString& year, const QString& month, const QString& day) {
  // 2024, 5 and 3 give "20240503"; with an empty day the key is "202405-1", so incomplete dates
  // still have a definite key.
  return QString::asprintf("%04d%02d%02d", DatePart(year), DatePart(month), DatePart(day));
}

QString HistorySectionName(const QString& dateKey, const QString& customer, const QString& subject) {
  QString name = dateKey + QLatin1Char(',') + Quoted(customer) + QLatin1Char(',') + Quoted(subject);
  // Done on the finished name and not undone here, which is why the list takes customer and
  // subject from NameEdit and ItemEdit and does not parse the section name.
  name.replace(QLatin1Char('\\'), kKeySeparatorStandIn);
  return name;
}

QString HistoryLineText(const std::array<QString, 5>& cells) {
  QStringList quoted;
  for (const QString& cell : cells) quoted << Quoted(cell);
  return quoted.join(QLatin1Char(','));
}

void WriteHistoryDocument(const QString& section, const HistoryDocument& document) {
  // Opened before the first write and committed after the last, so the document and RECENT_REPORT
  // are stored together or not at all.
  SettingsBatch batch;
  KVHistRegIni history;
  // EditTexts hands out writable pointers, which a const document cannot give.
  HistoryDocument copy = document;
  const auto texts = EditTexts(copy);
  for (std::size_t i = 0; i < texts.size(); ++i)
    history.WriteString(section, QString::fromLatin1(kEditNames[i]), *texts[i]);
  // Names count from 1 and the array from 0: D01 holds lines[0] and D14 holds lines[13].
  for (int line = 1; line <= 14; ++line)
    history.WriteString(section, LineName(line), HistoryLineText(document.lines[static_cast<std::size_t>(line - 1)]));
  WriteSystemSetting(QStringLiteral("RECENT_REPORT"), section);
  batch.Commit();
}

HistoryDocument ReadHistoryDocument(const QString& section, const QDate& today) {
  HistoryDocument document;
  const KVHistRegIni history;
  const bool stored = !section.isEmpty();
  // With an empty section the default is returned without asking the settings, which is how a new
  // document comes about.
  auto read = [&](const char* name, const QString& def) {
    return stored ? history.ReadString(section, QString::fromLatin1(name), def) : def;
  };
  document.year = read("YearEdit", QString::number(today.year()));
  document.month = read("MonthEdit", QString::number(today.month()));
  document.day = read("DayEdit", QString::number(today.day()));
  const auto texts = EditTexts(document);
  for (std::size_t i = 3; i < texts.size(); ++i) *texts[i] = read(kEditNames[i], QString());
  for (int line = 1; line <= 14; ++line) {
    const QString text = stored ? history.ReadString(section, LineName(line), QString()) : QString();
    QStringList fields;
    if (!text.isEmpty()) SplitCsvLine(text, fields);
    auto& cells = document.lines[static_cast<std::size_t>(line - 1)];
    // A line with fewer than five fields leaves the remaining cells empty; fields past the fifth
    // are ignored.
    for (int c = 0; c < 5; ++c) cells[static_cast<std::size_t>(c)] = c < fields.size() ? fields[c] : QString();
  }
  return document;
}

std::vector<::HistoryEntry> ReadHistoryEntries() {
  const KVHistRegIni history;
  QStringList sections;
  history.ReadSections(sections);
  std::vector<::HistoryEntry> entries;
  // Only the values the list shows or sorts by are read; the item lines stay unread until a
  // document is opened by its section.
  for (const QString& section : sections) {
    ::HistoryEntry e;
    e.section = section;
    e.year = DatePart(history.ReadString(section, QStringLiteral("YearEdit"), QString()).trimmed());
    e.month = DatePart(history.ReadString(section, QStringLiteral("MonthEdit"), QString()).trimmed());
    e.day = DatePart(history.ReadString(section, QStringLiteral("DayEdit"), QString()).trimmed());
    e.customer = history.ReadString(section, QStringLiteral("NameEdit"), QString());
    e.subject = history.ReadString(section, QStringLiteral("ItemEdit"), QString());
    entries.push_back(e);
  }
  return entries;
}

bool HistoryExists(const QString& section) { return KVHistRegIni().SectionExists(section); }

bool EraseHistory(const QString& section) {
  try {
    KVHistRegIni history;
    history.EraseSection(section);
  } catch (const SettingsError&) {
    return false;
  }
  // Success means that the section is really gone, so it is looked up again after the erase.
  return !HistoryExists(section);
}

QString HistoryDateCaption(const ::HistoryEntry& entry) {
  const int parts[] = {entry.year, entry.month, entry.day};
  // Without this test three missing parts would be joined to "//". A single missing part keeps its
  // place: 2024, none, 3 reads "2024//3".
  if (std::all_of(std::begin(parts), std::end(parts), [](int part) { return part == kNoDatePart; })) return QString();
  QStringList shown;
  for (int part : parts) shown << (part == kNoDatePart ? QString() : QString::number(part));
  return shown.join(QLatin1Char('/'));
}

int CompareHistoryEntries(const ::HistoryEntry& a, const ::HistoryEntry& b, int column, int direction,
                          const QDate& today) {
  if (column == 1) return QString::compare(a.customer, b.customer, Qt::CaseInsensitive) * direction;
  if (column == 2) return QString::compare(a.subject, b.subject, Qt::CaseInsensitive) * direction;
  const QString todayText = today.toString(QStringLiteral("yyyy/MM/dd"));
  // Dates are compared as text, which follows the calendar only with padded parts: "2024/05/03"
  // sorts before "2024/10/01", but "2024/5/3" would sort after "2024/10/1".
  auto sortable = [&](const ::HistoryEntry& e) {
    QString text;
    if (!ShiftDateText(text, HistoryDateCaption(e), QStringLiteral("yyyy/mm/dd"), 0) || text.isEmpty())
      return todayText;
    return text;
  };
  const int order = QString::compare(sortable(a), sortable(b), Qt::CaseInsensitive);
  // A direction of -1 reverses the order and 1 keeps it; equal entries stay 0 either way.
  return (order < 0 ? -1 : order > 0 ? 1 : 0) * direction;
}

}  // namespace kv
