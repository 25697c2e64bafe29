/*
 * Reads the postcode file into a map by code and looks addresses up in it. LoadZipList passes the
 * path beside the program to LoadZipListFile, which reads all bytes, has ParseZipList decode and
 * split them, and replaces the list only after the read succeeded. FindZipAddress then works on
 * the map alone, and TheZipList holds the shared instance.
 */
#include "ZipList.h"

#include <QByteArray>
#include <QFile>

#include "AnsiCodec.h"
#include "BlankTrim.h"
#include "FolderFiles.h"

namespace {

QString DecodeZipText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
  const bool littleEndian = bytes.startsWith("\xFF\xFE");
  if (littleEndian || bytes.startsWith("\xFE\xFF")) {
    // The two mark bytes are taken off and an odd last byte is dropped: 7 bytes give 2 characters.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    // Unsigned bytes matter here: a signed byte of 0x80 or more would spread its sign over the
    // other half when combined.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
    for (qsizetype i = 0; i < units; ++i) {
      const unsigned first = data[2 * i];
      const unsigned second = data[2 * i + 1];
      text[i] = QChar(
          static_cast<char16_t>(littleEndian ? (second << 8 | first) : (first << 8 | second)));
    }
    return text;
  }
  return AnsiToWide(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

ZipListDef::~ZipListDef() = default;

bool LoadZipList(ZipListDef& list) {
  return kv::LoadZipListFile(list, GetProgramFolder() + QStringLiteral("/zip.csv"));
}

bool FindZipAddress(const ZipListDef& list, const QString& code, QString& prefecture, QString& city,
                    QString& town) {
  const auto found = list.Items().find(code);
  if (found == list.Items().end()) {
    prefecture.clear();
    city.clear();
    town.clear();
    return false;
  }
  prefecture = found->second.prefecture;
  city = found->second.city;
  town = found->second.town.contains(QStringLiteral("以下に掲載がない場合")) ? QString()
                                                                             : found->second.town;
  return true;
}

namespace kv {

bool LoadZipListFile(ZipListDef& list, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even after a failure, so the error state is what tells a partial
  // file from a whole one.
  if (file.error() != QFileDevice::NoError) return false;
  list.Replace(ParseZipList(bytes));
  return true;
}

std::map<QString, ZipAddress> ParseZipList(const QByteArray& bytes) {
  std::map<QString, ZipAddress> items;
  const QString text = DecodeZipText(bytes);
  // The views below point into text, which therefore has to stay unchanged until the loop ends.
  const QStringView all(text);
  // Neighbouring entries mostly share their prefecture and city: they share
  // one copy of the text.
  QString prefecture, city;
  const auto shared = [](QString& last, QStringView piece) -> const QString& {
    if (last != piece) last = piece.toString();
    return last;
  };
  qsizetype start = 0;
  while (start < all.size()) {
    qsizetype end = start;
    while (end < all.size() && all[end] != u'\r' && all[end] != u'\n') ++end;
    const QStringView line = all.mid(start, end - start);
    // CR LF is passed in one step; for a lone CR or LF the step is one.
    start = end + ((end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n') ? 2 : 1);
    // The line's ',' up to a fifth; the piece after the last one counts
    // only when something remains of it once trimmed.
    qsizetype commas[5];
    int count = 0;
    // Stopping at five keeps the array in bounds and is enough to know that the line has too many
    // pieces.
    for (qsizetype at = line.indexOf(u','); at >= 0 && count < 5; at = line.indexOf(u',', at + 1)) commas[count++] = at;
    if (count < 3 || count > 4) continue;
    const QStringView rest = kv::TrimBlanks(line.mid(commas[count - 1] + 1));
    // Three commas need something after the last, four need nothing: "a,b,c,d" and "a,b,c,d," are
    // entries, "a,b,c," and "a,b,c,d,e" are not.
    if ((count == 3) == rest.isEmpty()) continue;
    const QStringView town = count == 3 ? rest : line.mid(commas[2] + 1, commas[3] - commas[2] - 1);
    QString code = line.first(commas[0]).toString();
    // The entry copies code here, before code itself is moved into the map as the key.
    ZipAddress entry{code, shared(prefecture, line.mid(commas[0] + 1, commas[1] - commas[0] - 1)),
                     shared(city, line.mid(commas[1] + 1, commas[2] - commas[1] - 1)), town.toString()};
    // The file comes ordered by code: an entry after the last goes on the end.
    if (items.empty() || std::prev(items.end())->first < code)
      items.emplace_hint(items.end(), std::move(code), std::move(entry));
    else
      items.insert_or_assign(std::move(code), std::move(entry));
  }
  return items;
}

ZipListDef& TheZipList() {
  static ZipListDef list;
  return list;
}

}  // namespace kv
