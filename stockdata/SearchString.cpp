/*
 * Keeps three lists of recent search texts, newest first, in the settings section of the current
 * project, along with the last search type. Type 1 is the item number list, 2 the item name list
 * and any other value the match list. Add works on the list in memory and then saves it whole, so
 * the matching Get call has to load the list first; otherwise the stored entries are overwritten.
 */
#include "SearchString.h"

#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

namespace {

constexpr int kPositions = 10;

QString ValueName(const QString& format, int position) {
  // The format must hold exactly one integer conversion: "GDTR_%02d" with position 3 gives
  // "GDTR_03".
  return QString::asprintf(format.toLatin1().constData(), position);
}

}  // namespace

SearchString::SearchString()
    : searchTypeName_(QStringLiteral("SRCH_TYPE")),
      matchFormat_(QStringLiteral("MACH_%02d")),
      goodsTurnFormat_(QStringLiteral("GDTR_%02d")),
      goodsNameFormat_(QStringLiteral("GDMN_%02d")) {}

SearchString::~SearchString() = default;

QStringList& SearchString::History(int type) {
  if (type == 1) return goodsTurnHistory_;
  if (type == 2) return goodsNameHistory_;
  // NameFormat has to choose by the same rule, or one list would be stored under the names of
  // another.
  return matchHistory_;
}

const QString& SearchString::NameFormat(int type) const {
  if (type == 1) return goodsTurnFormat_;
  if (type == 2) return goodsNameFormat_;
  return matchFormat_;
}

int SearchString::ReadSearchType() const {
  const QString section = kv::CurrentProjectKeyName();
  if (section.isEmpty()) return 0;
  return KVRegItems().ReadInteger(section, searchTypeName_, 0);
}

bool SearchString::WriteSearchType(int type) {
  const QString section = kv::CurrentProjectKeyName();
  if (section.isEmpty()) return false;
  KVRegItems().WriteInteger(section, searchTypeName_, type);
  return true;
}

bool SearchString::LoadHistory(int type) {
  QStringList& history = History(type);
  history.clear();
  const QString section = kv::CurrentProjectKeyName();
  if (section.isEmpty()) return false;
  const KVRegItems reg;
  for (int i = 0; i < kPositions; ++i) {
    const QString text =
        reg.ReadString(section, ValueName(NameFormat(type), i), QString()).trimmed();
    // Empty positions are skipped, so gaps close: texts at 00 and 02 become entries 0 and 1.
    if (!text.isEmpty()) history.append(text);
  }
  return true;
}

bool SearchString::SaveHistory(int type) {
  const QString section = kv::CurrentProjectKeyName();
  if (section.isEmpty()) return false;
  const QStringList& history = History(type);
  kv::SettingsBatch batch;
  KVRegItems reg;
  // Saving a list also makes its type the one that ReadSearchType returns next.
  reg.WriteInteger(section, searchTypeName_, type);
  for (int i = 0; i < kPositions; ++i) {
    // Positions past the end of the list are written empty, so texts from a longer earlier list do
    // not come back on loading. Entries after the tenth are not stored.
    const QString text = i < history.size() ? history[i].trimmed() : QString();
    reg.WriteString(section, ValueName(NameFormat(type), i), text);
  }
  batch.Commit();
  return true;
}

bool SearchString::GetMatchHistory(QStringList& strings) {
  const bool ok = LoadHistory(0);
  strings = matchHistory_;
  return ok;
}

bool SearchString::GetGoodsTurnHistory(QStringList& strings) {
  const bool ok = LoadHistory(1);
  strings = goodsTurnHistory_;
  return ok;
}

bool SearchString::GetGoodsNameHistory(QStringList& strings) {
  const bool ok = LoadHistory(2);
  strings = goodsNameHistory_;
  return ok;
}

bool SearchString::Add(int type, const QString& text) {
  const QString entry = text.trimmed();
  QStringList& history = History(type);
  for (qsizetype i = 0; i < history.size(); ++i) {
    // A repeat moves to the front in its new spelling: adding "ABC" to "x", "abc" gives "ABC",
    // "x".
    if (history[i].compare(entry, Qt::CaseInsensitive) == 0) {
      history.removeAt(i);
      break;
    }
  }
  history.prepend(entry);
  return SaveHistory(type);
}

bool SearchString::AddMatchHistory(const QString& text) { return Add(0, text); }

bool SearchString::AddGoodsTurnHistory(const QString& text) { return Add(1, text); }

bool SearchString::AddGoodsNameHistory(const QString& text) { return Add(2, text); }
