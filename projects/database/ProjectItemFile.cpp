/*
 * Turns a project's settings branch into registry export text and back. Writing goes from the
 * settings store through FormatItemFile to UTF-16LE bytes; reading goes through DecodeItemFile and
 * ParseItemFile, after which ImportItemFile stores the sections under the new symbol. The parser
 * keeps just the keys at or below the old project's key, so other keys in a file never reach the
 * store. Quoted and Unquote undo each other, as do Hex1 and FromHex1; change either side of a pair
 * only together with the other.
 */
#include "ProjectItemFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdint>

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kOldHeader = QStringLiteral("REGEDIT4");
const QString kItemsKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items");

// A backslash goes before each backslash and quote, so C:\a becomes "C:\\a".
QString Quoted(const QString& s) {
  QString out = QStringLiteral("\"");
  for (const QChar ch : s) {
    if (ch == u'\\' || ch == u'"') out += u'\\';
    out += ch;
  }
  return out + u'"';
}

// Picks the form of a value in FormatItemFile. A line break inside a quoted value would be lost on
// reading, because ParseItemFile cuts the text into lines before it looks at quotes.
bool HasControlCharacter(const QString& s) {
  for (const QChar ch : s)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return true;
  return false;
}

// hex(1): the UTF-16LE bytes of the text and its terminating zero.
QString Hex1(const QString& s) {
  // Low byte first, two hex digits each: "A" gives hex(1):41,00,00,00.
  QStringList bytes;
  auto add = [&](char16_t u) {
    bytes << QStringLiteral("%1").arg(u & 0xFF, 2, 16, QLatin1Char('0'))
          << QStringLiteral("%1").arg(u >> 8, 2, 16, QLatin1Char('0'));
  };
  for (const QChar ch : s) add(ch.unicode());
  add(0);
  return QStringLiteral("hex(1):") + bytes.join(u',');
}

std::optional<QString> FromHex1(QStringView data) {
  const QStringList parts = data.toString().split(u',', Qt::SkipEmptyParts);
  // An odd number of bytes ends in half a UTF-16 unit, so the value is refused.
  if (parts.size() % 2 != 0) return std::nullopt;
  QString out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    bool okLo = false, okHi = false;
    const uint lo = parts[i].trimmed().toUInt(&okLo, 16);
    const uint hi = parts[i + 1].trimmed().toUInt(&okHi, 16);
    if (!okLo || !okHi || lo > 0xFF || hi > 0xFF) return std::nullopt;
    // The low byte comes first: 2c,67 gives 0x672C.
    out += QChar(static_cast<char16_t>(lo | (hi << 8)));
  }
  while (out.endsWith(QChar(u'\0'))) out.chop(1);
  // The terminating zero is gone here, and so are further zeros at the end; data written without a
  // terminator reads the same.
  return out;
}

// Reads a quoted, escaped text starting at `pos` (on the opening quote);
// leaves `pos` after the closing quote.
std::optional<QString> Unquote(QStringView line, qsizetype& pos) {
  if (pos >= line.size() || line[pos] != u'"') return std::nullopt;
  QString out;
  for (++pos; pos < line.size(); ++pos) {
    const QChar ch = line[pos];
    if (ch == u'"') {
      ++pos;
      return out;
    }
    // The character after a backslash is taken as it stands, so an escaped quote does not end the
    // text.
    if (ch == u'\\' && pos + 1 < line.size()) {
      out += line[++pos];
    } else {
      out += ch;
    }
  }
  // The line ended before a closing quote.
  return std::nullopt;
}

// The key path below `top` (case does not matter), or nothing when the key
// lies elsewhere.
std::optional<QString> Below(const QString& key, const QString& top) {
  if (key.compare(top, Qt::CaseInsensitive) == 0) return QString();
  // The separator test keeps project ABC from claiming the keys of ABCD, whose path begins with
  // the same letters.
  if (key.size() > top.size() && key.startsWith(top, Qt::CaseInsensitive) && key[top.size()] == u'\\')
    return key.mid(top.size() + 1);
  return std::nullopt;
}

// Replaces the value in place when the name exists in any letter case, else appends it; of two
// equal names in a file the later one wins.
void SetValue(kv::SettingsSection& sec, const QString& name, const QString& value) {
  for (auto& [n, v] : sec.values) {
    if (n.compare(name, Qt::CaseInsensitive) == 0) {
      v = value;
      return;
    }
  }
  sec.values.emplace_back(name, value);
}

}  // namespace

namespace kv {

QString FormatItemFile(const QString& symbol, const std::vector<SettingsSection>& sections) {
  const QString crlf = QStringLiteral("\r\n");
  QString out = kHeader + crlf + crlf;
  for (const SettingsSection& sec : sections) {
    QString key = kItemsKey + u'\\' + symbol;
    if (!sec.key.isEmpty()) key += u'\\' + sec.key;
    out += u'[' + key + u']' + crlf;
    for (const auto& [name, value] : sec.values) {
      out += Quoted(name) + u'=';
      out += HasControlCharacter(value) ? Hex1(value) : Quoted(value);
      out += crlf;
    }
    out += crlf;
  }
  return out;
}

std::optional<std::vector<SettingsSection>> ParseItemFile(const QString& text, const QString& symbol) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);

  qsizetype i = 0;
  while (i < lines.size() && lines[i].trimmed().isEmpty()) ++i;
  if (i == lines.size()) return std::nullopt;
  const QString header = lines[i].trimmed();
  if (header != kHeader && header != kOldHeader) return std::nullopt;

  const QString top = kItemsKey + u'\\' + symbol;
  std::vector<SettingsSection> out;
  // Points into `out`, which may move its elements when it grows, so it is taken anew after
  // push_back.
  SettingsSection* current = nullptr;
  for (++i; i < lines.size(); ++i) {
    QString line = lines[i].trimmed();
    // Long binary values go on over several lines, each but the last ending
    // in '\'.
    while (line.endsWith(u'\\') && !line.startsWith(u'[') && i + 1 < lines.size())
      line = line.chopped(1) + lines[++i].trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // Cleared before the tests below, so that values under a skipped key do not land in the
      // section before it.
      current = nullptr;
      if (line.startsWith(QStringLiteral("[-"))) continue;  // a deletion: never carried out
      const auto rest = Below(line.mid(1, line.size() - 2).trimmed(), top);
      if (!rest) continue;
      // Doubled and trailing separators drop out, so differently written headers of one key
      // compare equal.
      const QString key = rest->split(u'\\', Qt::SkipEmptyParts).join(u'\\');
      // A key that occurs twice continues its first section instead of making a second one.
      for (SettingsSection& sec : out)
        if (sec.key.compare(key, Qt::CaseInsensitive) == 0) current = &sec;
      if (!current) {
        out.push_back({key, {}});
        current = &out.back();
      }
      continue;
    }
    if (!current || !line.startsWith(u'"')) continue;  // elsewhere, or the default value
    qsizetype pos = 0;
    const auto name = Unquote(line, pos);
    if (!name || name->isEmpty()) continue;
    while (pos < line.size() && line[pos].isSpace()) ++pos;
    if (pos >= line.size() || line[pos] != u'=') continue;
    ++pos;
    while (pos < line.size() && line[pos].isSpace()) ++pos;
    const QStringView data = QStringView(line).mid(pos);
    std::optional<QString> value;
    if (data.startsWith(u'"')) {
      qsizetype p = pos;
      value = Unquote(line, p);
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
      bool ok = false;
      const QString digits = data.mid(6).toString().trimmed();
      const uint v = digits.toUInt(&ok, 16);
      // The 32 bits are read as signed: dword:ffffffff becomes "-1". More than eight digits are
      // refused.
      if (ok && digits.size() <= 8) value = QString::number(static_cast<std::int32_t>(v));
    } else if (data.startsWith(QLatin1String("hex(1):"), Qt::CaseInsensitive)) {
      value = FromHex1(data.mid(7));
    }
    // An unknown type or broken data costs this one value, not the whole file.
    if (value) SetValue(*current, *name, *value);
  }
  return out;
}

std::optional<QString> DecodeItemFile(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE")) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    QString text(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The bytes were copied as they lie in the file, so a big-endian machine has to swap each
    // unit.
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
      for (QChar& ch : text) ch = QChar(static_cast<char16_t>((ch.unicode() >> 8) | (ch.unicode() << 8)));
    }
    return text;
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return std::nullopt;
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

bool WriteItemFile(const QString& path, const QString& symbol) {
  std::vector<SettingsSection> branch;
  try {
    branch = ReadSettingsBranch(QStringLiteral("Items\\") + symbol);
  } catch (const SettingsError&) {
    return false;
  }
  // An empty branch would give a file holding the header alone.
  if (symbol.isEmpty() || branch.empty()) return false;
  const QString text = FormatItemFile(symbol, branch);
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar ch : text) {
    // Split by hand, low byte first, so the bytes do not depend on the machine's byte order.
    bytes += static_cast<char>(ch.unicode() & 0xFF);
    bytes += static_cast<char>(ch.unicode() >> 8);
  }
  QSaveFile file(path);
  // Until commit succeeds, a file already at `path` keeps its old contents.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool ImportItemFile(const QString& path, const QString& oldSymbol, const QString& newSymbol,
                    const QString& newName, const QString& newDir) {
  if (oldSymbol.isEmpty() || newSymbol.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const auto text = DecodeItemFile(file.readAll());
  if (!text) return false;
  auto sections = ParseItemFile(*text, oldSymbol);
  if (!sections) return false;
  SettingsSection* project = nullptr;
  for (SettingsSection& sec : *sections)
    if (sec.key.isEmpty()) project = &sec;
  // A file without the project key itself still needs a section to carry NAME and DIR. The pointer
  // is taken after the insertion, which may move the elements.
  if (!project) {
    sections->insert(sections->begin(), SettingsSection{QString(), {}});
    project = &sections->front();
  }
  // Set after parsing, so they replace the old project's name and folder read from the file.
  SetValue(*project, QStringLiteral("NAME"), newName);
  SetValue(*project, QStringLiteral("DIR"), newDir);
  try {
    WriteSettingsBranch(QStringLiteral("Items\\") + newSymbol, *sections);
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}

}  // namespace kv
