#include "ZipList.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "AnsiCodec.h"
#include "FolderFiles.h"
#include "TextHelpers.h"

namespace {

QString DecodeZipText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  const bool littleEndian = bytes.startsWith("\xFF\xFE");
  if (littleEndian || bytes.startsWith("\xFE\xFF")) {
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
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
  if (file.error() != QFileDevice::NoError) return false;
  list.Replace(ParseZipList(bytes));
  return true;
}

std::map<QString, ZipAddress> ParseZipList(const QByteArray& bytes) {
  std::map<QString, ZipAddress> items;
  const QString text = DecodeZipText(bytes);
  const QString comma = QStringLiteral(",");
  QStringList pieces;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n') ++end;
    const QString line = text.mid(start, end - start);
    start = end +
            ((end + 1 < text.size() && text.at(end) == u'\r' && text.at(end + 1) == u'\n') ? 2 : 1);
    if (SplitText(pieces, line, comma) && pieces.size() == 4) {
      const QString& code = pieces.at(0);
      items.insert_or_assign(code, ZipAddress{code, pieces.at(1), pieces.at(2), pieces.at(3)});
    }
  }
  return items;
}

ZipListDef& TheZipList() {
  static ZipListDef list;
  return list;
}

}  // namespace kv
