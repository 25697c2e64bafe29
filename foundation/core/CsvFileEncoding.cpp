#include "CsvFileEncoding.h"

#include <QHash>

#include <algorithm>

#include "AnsiCodec.h"

namespace kv {

namespace {

// Whether CP932 holds each character, asked of the converter once per
// character of a table (a table repeats few characters beyond ASCII).
class Cp932Characters {
 public:
  bool Holds(const QString& character) {
    const auto known = verdicts_.constFind(character);
    if (known != verdicts_.cend()) return *known;
    std::size_t replaced = 0;
    (void)WideToAnsi(character, &replaced);
    verdicts_.insert(character, replaced == 0);
    return replaced == 0;
  }

 private:
  QHash<QString, bool> verdicts_;
};

// The characters of the cell CP932 cannot hold, each once, in order.
QString Unwritable(const QString& cell, Cp932Characters& cp932) {
  QString found;
  for (qsizetype i = 0; i < cell.size();) {
    if (cell.at(i).unicode() < 0x80) {
      ++i;
      continue;
    }
    const qsizetype len =
        cell.at(i).isHighSurrogate() && i + 1 < cell.size() && cell.at(i + 1).isLowSurrogate() ? 2 : 1;
    const QString character = cell.mid(i, len);
    if (!cp932.Holds(character) && !found.contains(character)) found += character;
    i += len;
  }
  return found;
}

// A text cut after `shown` characters with "…", never inside a surrogate
// pair; line breaks shown as blanks.
QString Shortened(QString text, qsizetype shown) {
  text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
  if (text.size() <= shown) return text;
  const qsizetype keep = text.at(shown - 1).isHighSurrogate() ? shown - 1 : shown;
  return text.left(keep) + QStringLiteral("…");
}

}  // namespace

void CsvCharacterCheck::CheckRows(const std::vector<QStringList>& rows, int columns) {
  cells_.clear();
  Cp932Characters cp932;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const QStringList& row = rows[r];
    for (int c = 0; c < columns && c < row.size(); ++c) {
      const QString characters = Unwritable(row[c], cp932);
      if (characters.isEmpty()) continue;
      const QString column = !rows.empty() && c < rows[0].size() ? rows[0][c] : QString();
      cells_.push_back({static_cast<int>(r) + 1, column, row[c], characters});
    }
  }
}

QString CsvCharacterCheck::Question() const {
  // Four cells at the most, each line of a bounded length (a cut cell, a cut
  // column name, at most ten characters): the question stays well within
  // the message limit of 511 characters, however many cells there are.
  constexpr std::size_t kCellsShown = 4;
  constexpr qsizetype kCellShown = 20;
  constexpr qsizetype kCharactersShown = 10;
  QString question = QStringLiteral("CSVファイルの文字コード（Shift_JIS）で表せない文字があります：") +
                     QString::number(cells_.size()) + QStringLiteral("件\n");
  const std::size_t shown = std::min(kCellsShown, cells_.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const UnwritableCell& u = cells_[i];
    question += QStringLiteral("　") + QString::number(u.row) + QStringLiteral("行目");
    if (!u.column.isEmpty()) question += u' ' + Shortened(u.column, kCellShown);
    question += QStringLiteral(" [") + Shortened(u.cell, kCellShown) + QStringLiteral("] 「") +
                Shortened(u.characters, kCharactersShown) + QStringLiteral("」\n");
  }
  if (cells_.size() > shown)
    question += QStringLiteral("　ほか") + QString::number(cells_.size() - shown) + QStringLiteral("件\n");
  return question + QStringLiteral(
                        "UTF-8で出力しますか？\n"
                        "はい：UTF-8で出力します（すべての文字をそのまま出力します）\n"
                        "いいえ：Shift_JISで出力し、表せない文字は「?」に置き換えます\n"
                        "キャンセル：出力しません");
}

std::string CsvFileBytes(const QString& text, CsvEncoding encoding, std::size_t* replaced) {
  if (encoding == CsvEncoding::Cp932) return WideToAnsi(text, replaced);
  if (replaced) *replaced = 0;
  const QByteArray utf8 = text.toUtf8();
  return std::string("\xEF\xBB\xBF") + std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace kv
