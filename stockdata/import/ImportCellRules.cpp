/*
 * Turns the text of source cells into what the import stores and gathers what the user must be
 * told about them. The check pass hands cells to ImportCheck, whose CheckNumber reads through
 * ReadImportNumber and files the outcome with Refuse or Convert. Both write to one list of
 * findings, and Refuse also keeps a sorted list of refused rows. IsRefused, ConvertedCells and
 * Question work from these lists, so they give final answers once the pass is over. Dates and
 * times come from one replaceable clock, so a ScopedImportClock has to be in place before the
 * reads it is meant to govern.
 */
#include "ImportCellRules.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <string>

#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "BlankTrim.h"
#include "GeneralSettings.h"
#include "TextHelpers.h"
#include "UnsetMarkers.h"

namespace kv {

namespace {

// Measured on the raw cell, before commas and blanks are dropped: 64 characters are still read, 65
// make the cell unset. The text of ReasonNumberTooLong repeats the figure and has to change with
// it.
constexpr int kMaxNumberCell = 64;

// Covers the ASCII blanks alone. A full-width blank in front of "12" is not skipped, so that cell
// counts as holding no number.
bool IsCBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}
// ASCII digits only, because ReadImportNumber narrows each accepted character to a char;
// QChar::isDigit would also let through digits that do not survive that cast.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// One clock for the whole process, empty until a ScopedImportClock fills it. It is returned by
// reference so that the scope can replace it in place.
std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}

QDateTime Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

}  // namespace

// Copies the leading number into an ASCII string, piece by piece, while `i` marks how far the cell
// has been used up. " 1,234.56789円" becomes "1234.56789" with 円 left over: the value is 1234.5679,
// marked both converted and rounded.
ImportNumber ReadImportNumber(const QString& cell) {
  ImportNumber n;
  if (cell.isEmpty() || cell.size() > kMaxNumberCell) {
    n.unset = true;
    n.value = kUnsetDouble;
    return n;
  }
  QString text = cell;
  // Commas go wherever they stand, not just between thousands: "1,2" reads as 12.
  text.remove(u',');
  qsizetype i = 0;
  while (i < text.size() && IsCBlank(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    // A plus sign is passed over without being copied, since std::from_chars does not accept one
    // in front.
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  int digits = 0;
  while (i < text.size() && IsDigit(text[i])) number.push_back(static_cast<char>(text[i++].unicode())), ++digits;
  if (i < text.size() && text[i] == u'.') {
    qsizetype j = i + 1;
    std::string fraction;
    while (j < text.size() && IsDigit(text[j])) fraction.push_back(static_cast<char>(text[j++].unicode()));
    // A point needs a digit on at least one side: "5." and ".5" are numbers, while a lone "."
    // leaves the digit count at 0 and ends as no number.
    if (digits > 0 || !fraction.empty()) {
      number += '.' + fraction;
      digits += static_cast<int>(fraction.size());
      i = j;
    }
  }
  // "0x10" is a hexadecimal form, not 0 followed by text.
  const auto isHexDigit = [](QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  };
  // "0x10" stops after one digit with "x1" next and is no number. "0xyz" fails the last test, as y
  // is no hexadecimal digit, and reads as 0 with text after it.
  const bool hex = digits == 1 && number.back() == '0' && i + 1 < text.size() &&
                   (text[i] == u'x' || text[i] == u'X') && isHexDigit(text[i + 1]);
  // `converted` is set along with `noNumber`, so a caller that tells the two apart has to test
  // `noNumber` first.
  if (digits == 0 || hex) {
    n.converted = true;
    n.noNumber = true;
    n.value = 0;
    return n;
  }
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(static_cast<char>(text[j++].unicode()));
    const qsizetype start = j;
    while (j < text.size() && IsDigit(text[j])) exponent.push_back(static_cast<char>(text[j++].unicode()));
    // The exponent counts once a digit follows it: "1e3" is 1000, but "12e" stays 12 and its "e"
    // becomes text after the number.
    if (j > start) {
      number += exponent;
      i = j;
    }
  }
  // Anything left over counts, a blank included: "12 " gives 12 and is marked converted.
  n.converted = i < text.size();
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  // The 0 set here is a placeholder, not a quantity. Callers have to look at `outOfRange` before
  // they judge the value, as CheckQuantity does before it calls a cell zero.
  if (r.ec == std::errc::result_out_of_range) {
    n.outOfRange = true;
    value = 0;
  }
  n.value = value;
  if (!n.outOfRange) {
    // Judged as written too: above 549,755,813,888 the double may already
    // stand for another last decimal.
    MoneyFit fit = FitOfMoney(value);
    // The written digits can turn a fit into too precise, but they never overrule a verdict the
    // double already got.
    if (fit == MoneyFit::Fits && FitOfMoneyText(number) == MoneyFit::TooPrecise) fit = MoneyFit::TooPrecise;
    n.outOfRange = fit == MoneyFit::OutOfRange;
    n.tooPrecise = fit == MoneyFit::TooPrecise;
  }
  if (!n.outOfRange && !n.tooPrecise) {
    // The value the column keeps: four decimals, as the database rounds it.
    const double kept = MoneyRounded(value);
    // Compared after rounding, so 1.5 stays unmarked while 1.23456, kept as 1.2346, is marked. A
    // value that does not fit skips this block and is left unrounded.
    n.rounded = kept != value;
    n.value = kept == 0 ? 0.0 : kept;  // no "-0" for -0.00001
  }
  return n;
}

namespace {

// The number in decimal with zeros in front up to `width` digits (as
// "%0Nd" writes it), without the cost of a format per row.
QString Padded(int value, qsizetype width) {
  QString text = QString::number(value);
  // Pads but never cuts: 7 at width 2 gives "07", and 12345 at width 4 stays as it is.
  if (text.size() < width) text.prepend(QString(width - text.size(), u'0'));
  return text;
}

QString DateText(int y, int m, int d) {
  // Every row's date passes here: the usual four-digit year is written
  // straight into its ten characters.
  if (y >= 0 && y <= 9999 && m >= 0 && m <= 99 && d >= 0 && d <= 99) {
    // The range test above keeps each expression within one digit. For 2024 they give 2, 0, 2 and
    // 4.
    const char16_t text[10] = {char16_t(u'0' + y / 1000),     char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10),  char16_t(u'0' + y % 10),
                               u'/',                          char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),       u'/',
                               char16_t(u'0' + d / 10),       char16_t(u'0' + d % 10)};
    // QChar is a single 16-bit unit, which allows the cast. The length must be passed because the
    // array has no terminator; the QString takes its own copy.
    return QString(reinterpret_cast<const QChar*>(text), 10);
  }
  return Padded(y, 4) + u'/' + Padded(m, 2) + u'/' + Padded(d, 2);
}

}  // namespace

QString ImportDateText(const QString& text) {
  int y = 0, m = 0, d = 0;
  // The empty text is the sign for "no date". The shipment check and its writer both test for it
  // and put today's date in place of such a cell.
  if (!ParseDateText(text, y, m, d)) return QString();
  return DateText(y, m, d);
}

QString ImportToday() {
  // The clock is read once, so year, month and day belong to the same moment even around midnight.
  const QDate today = Now().date();
  return today.isValid() ? DateText(today.year(), today.month(), today.day()) : QString();
}

QString ImportTimeOfDay() {
  const auto text = [](const QTime& t) {
    return t.isValid() ? Padded(t.hour(), 2) + Padded(t.minute(), 2) + Padded(t.second(), 2) : QString();
  };
  // A fixed clock goes past the kept text, so a time set by a ScopedImportClock neither ends up in
  // it nor is hidden by it.
  if (Clock()) return text(Clock()().time());
  // Many rows are written within one second: the system clock's text is
  // made again, from that same second, only when the second changes.
  static thread_local std::time_t lastSecond = -1;
  static thread_local QString lastText;
  const std::time_t second = std::time(nullptr);
  // std::time reports failure as -1, which is also the starting value of `lastSecond`. Without
  // this line a failure on the first call would match it and return the still empty text.
  if (second == -1) return text(QTime::currentTime());
  if (second != lastSecond) {
    lastSecond = second;
    lastText = text(QDateTime::fromSecsSinceEpoch(second).time());
  }
  return lastText;
}

ScopedImportClock::ScopedImportClock(std::function<QDateTime()> clock) : previous_(Clock()) {
  // The former clock was copied into `previous_` before this line replaces it. Nested scopes must
  // therefore end in the reverse order of their making.
  Clock() = std::move(clock);
}
ScopedImportClock::~ScopedImportClock() { Clock() = std::move(previous_); }

QString ImportStockKey(const QString& cell) { return TrimBlanks(ToHalfWidth(cell).toUpper()); }

// Callers take 0 as "do not check the length", so a column name missing from these tables passes
// unchecked at any length.
int ImportColumnLimit(ImportTable table, const QString& column) {
  // Characters each written text column holds in a project database.
  static const std::map<QString, int> stock = {
      {QStringLiteral("品番"), 32},      {QStringLiteral("商品ID"), 64},
      {QStringLiteral("保管場所"), 64},  {QStringLiteral("仕入先"), 50},
      {QStringLiteral("担当者"), 255},   {QStringLiteral("商品名"), 255},
      {QStringLiteral("URL"), 255},      {QStringLiteral("備考"), 255},
      {QStringLiteral("単位"), 16},      {QStringLiteral("仕入日"), 50},
      {QStringLiteral("初回仕入日"), 50}, {QStringLiteral("追加１"), 255},
      {QStringLiteral("追加２"), 255},   {QStringLiteral("追加３"), 50},
      {QStringLiteral("追加４"), 50},    {QStringLiteral("写真１"), 255},
      {QStringLiteral("写真２"), 255},   {QStringLiteral("写真３"), 255},
  };
  // The same column name may hold a different length in each table: 品番 has 50 here but 32 in
  // stock, and 追加１ has 50 here but 255 there.
  static const std::map<QString, int> sales = {
      {QStringLiteral("品番"), 50},     {QStringLiteral("販売日"), 50},
      {QStringLiteral("出庫先"), 255},  {QStringLiteral("担当者"), 255},
      {QStringLiteral("郵便番号"), 255}, {QStringLiteral("住所"), 255},
      {QStringLiteral("住所２"), 255},  {QStringLiteral("電話番号"), 64},
      {QStringLiteral("FAX番号"), 64},  {QStringLiteral("メール"), 255},
      {QStringLiteral("備考"), 255},    {QStringLiteral("追加１"), 50},
      {QStringLiteral("追加２"), 50},
  };
  static const std::map<QString, int> goods = {
      {QStringLiteral("商品ID"), 64},   {QStringLiteral("商品名"), 255},
      {QStringLiteral("URL"), 255},     {QStringLiteral("備考"), 255},
      {QStringLiteral("写真１"), 255},  {QStringLiteral("写真２"), 255},
      {QStringLiteral("写真３"), 255},  {QStringLiteral("追加１"), 255},
      {QStringLiteral("追加２"), 255},  {QStringLiteral("追加３"), 50},
      {QStringLiteral("追加４"), 50},   {QStringLiteral("保管場所"), 64},
      {QStringLiteral("仕入先"), 50},   {QStringLiteral("担当者"), 255},
      {QStringLiteral("単位"), 16},
  };
  const std::map<QString, int>& m =
      table == ImportTable::Stock ? stock : table == ImportTable::Sales ? sales : goods;
  const auto found = m.find(column);
  return found == m.end() ? 0 : found->second;
}

void ImportCheck::Refuse(int row, int line, const QString& column, const QString& cell,
                         const QString& reason) {
  findings_.push_back({row, line, column, cell, reason, ImportFinding::Kind::Refused, QString()});
  // Keeps the rows sorted and free of duplicates, whatever order they are refused in. With 3 and 7
  // held, 5 goes in before 7 and a second refusal of 3 adds nothing. IsRefused needs the order,
  // and RefusedRows needs each row counted once.
  const auto at = std::lower_bound(refusedRows_.begin(), refusedRows_.end(), row);
  if (at == refusedRows_.end() || *at != row) refusedRows_.insert(at, row);
}

void ImportCheck::Convert(int row, int line, const QString& column, const QString& cell, const QString& reason,
                          const QString& result) {
  // Filed even when the row is refused, before or after; ConvertedCells and Question leave such
  // findings out when they read the list.
  findings_.push_back({row, line, column, cell, reason, ImportFinding::Kind::Converted, result});
}

void ImportCheck::Note(int row, int line, const QString& column, const QString& cell,
                       const QString& reason, const QString& result) {
  findings_.push_back({row, line, column, cell, reason, ImportFinding::Kind::Noted, result});
}

void ImportCheck::CheckNumber(int row, int line, const QString& column, const QString& cell) {
  // Files at most one finding, the gravest first. "1.23456円" is both converted and rounded, and is
  // reported as text after a number with 1.2346 as its result. An empty cell is unset but gives no
  // finding.
  const ImportNumber n = ReadImportNumber(cell);
  if (n.outOfRange)
    Refuse(row, line, column, cell, ReasonOutOfRange());
  else if (n.tooPrecise)
    Refuse(row, line, column, cell, ReasonTooPrecise());
  else if (n.unset && !cell.isEmpty())
    Convert(row, line, column, cell, ReasonNumberTooLong(), ResultEmpty());
  else if (n.noNumber)
    Convert(row, line, column, cell, ReasonNoNumber(), ResultNumber(n.value));
  else if (n.converted)
    Convert(row, line, column, cell, ReasonNotNumber(), ResultNumber(n.value));
  else if (n.rounded)
    Convert(row, line, column, cell, ReasonRounded(), ResultNumber(n.value));
}

bool ImportCheck::IsRefused(int row) const {
  return std::binary_search(refusedRows_.begin(), refusedRows_.end(), row);
}

int ImportCheck::ConvertedCells() const {
  return static_cast<int>(
      std::count_if(findings_.begin(), findings_.end(), [this](const ImportFinding& f) {
        // Asked at the time of the count, because a later cell can refuse a row whose earlier
        // cells were already filed as converted.
        return f.kind == ImportFinding::Kind::Converted && !IsRefused(f.row);
      }));
}

namespace {

// One finding as a line of the question: where, which cell, what is wrong
// and, for a converted cell, what is stored instead. A long cell is cut
// with "…".
QString FindingLine(const ImportFinding& f) {
  constexpr qsizetype kCellShown = 20;
  QString line = QStringLiteral("　") + QString::number(f.line) + QStringLiteral("行目");
  if (!f.column.isEmpty()) line += u' ' + f.column;
  // An empty cell still shows as "[]" when its column is named. A finding about the whole row,
  // with neither column nor cell, gets no brackets.
  if (!f.cell.isEmpty() || !f.column.isEmpty()) {
    QString cell = f.cell;
    // The text searched for is four characters, a backslash, r, a backslash and n; real line
    // breaks are replaced at the end. This comes before the cut so that the shortened form is what
    // counts.
    cell.replace(QLatin1String("\\r\\n"), QLatin1String(" "));
    if (cell.size() > kCellShown) {
      // If the 20th unit opens a surrogate pair, the cut falls one earlier, so that half a
      // character is never shown.
      const qsizetype keep = cell.at(kCellShown - 1).isHighSurrogate() ? kCellShown - 1 : kCellShown;
      cell = cell.left(keep) + QStringLiteral("…");
    }
    line += QStringLiteral(" [") + cell + u']';
  }
  line += u' ' + f.reason;
  if (f.kind != ImportFinding::Kind::Refused) line += QStringLiteral(" → ") + f.result;
  // Done on the finished line, so a break in the column name or the reason cannot split a finding
  // over two lines either.
  line.replace(u'\r', u' ').replace(u'\n', u' ');
  return line;
}

}  // namespace

QString ImportCheck::Question() const {
  constexpr std::size_t kShownPerGroup = 4;
  constexpr qsizetype kMessageLimit = 511;
  // Each group in line order (the check pass goes row by row): a refused
  // row once, by its first finding; a converted or noted cell of a stored
  // row each.
  std::vector<const ImportFinding*> refused, converted, noted;
  for (const ImportFinding& f : findings_) {
    if (f.kind == ImportFinding::Kind::Refused) {
      // Comparing with the last entry is enough only while a row's refusals follow one another
      // without another row's in between.
      if (refused.empty() || refused.back()->row != f.row) refused.push_back(&f);
    } else if (!IsRefused(f.row)) {
      (f.kind == ImportFinding::Kind::Noted ? noted : converted).push_back(&f);
    }
  }
  const auto group = [](const QString& title, const std::vector<const ImportFinding*>& found, std::size_t shown,
                        const QString& unit) {
    QString text = title + u'\n';
    for (std::size_t i = 0; i < shown; ++i) text += FindingLine(*found[i]) + u'\n';
    // With 10 found and 4 shown, the line says 6 more.
    if (found.size() > shown)
      text += QStringLiteral("　ほか") + QString::number(found.size() - shown) + unit + u'\n';
    return text;
  };
  const QString head = QStringLiteral("取り込みデータを確認しました。\n");
  const QString stock = itemsGettingStock_ > 0
                            ? QStringLiteral("登録済みの商品") + QString::number(itemsGettingStock_) +
                                  QStringLiteral("件の在庫数に、取り込む仕入個数を加算します。\n")
                            : QString();
  const QString tail = refused.empty() ? QStringLiteral("取り込みますか？")
                                       : QStringLiteral("取り込めない行を除いて取り込みますか？");
  std::size_t shown[3] = {std::min(kShownPerGroup, refused.size()),
                          std::min(kShownPerGroup, converted.size()),
                          std::min(kShownPerGroup, noted.size())};
  for (;;) {
    QString body;
    if (!refused.empty())
      body += group(QStringLiteral("取り込めない行：") + QString::number(refused.size()) +
                        QStringLiteral("行（次の行は取り込みません）"),
                    refused, shown[0], QStringLiteral("行"));
    if (!converted.empty())
      body += group(QStringLiteral("変換して取り込む値：") + QString::number(converted.size()) +
                        QStringLiteral("件"),
                    converted, shown[1], QStringLiteral("件"));
    if (!noted.empty())
      body += group(QStringLiteral("確認が必要な値：") + QString::number(noted.size()) +
                        QStringLiteral("件（そのまま取り込みます）"),
                    noted, shown[2], QStringLiteral("件"));
    const QString question = head + body + stock + tail;
    // std::max_element gives the first of equal values, so 4, 4, 2 shrinks to 3, 4, 2 and then to
    // 3, 3, 2.
    std::size_t* most = std::max_element(std::begin(shown), std::end(shown));
    // The test for 0 ends the loop and keeps the unsigned count from wrapping. With no finding
    // lines left the text is returned even if it is still over the limit.
    if (question.size() <= kMessageLimit || *most == 0) return question;
    // Too long: one line fewer of the group that shows the most (the
    // first of them on a tie).
    --*most;
  }
}

QString ReasonEmpty() { return QStringLiteral("空です"); }
QString ReasonTooLong(int limit) { return QStringLiteral("長すぎます（%1文字まで）").arg(limit); }
QString ReasonOutOfRange() { return QStringLiteral("数値の範囲外です"); }
QString ReasonTooPrecise() { return MoneyFitMessage(MoneyFit::TooPrecise); }
QString ReasonUnknownItem() { return QStringLiteral("在庫データにありません"); }
QString ReasonVirtualFolder() { return QStringLiteral("仮想フォルダ選択中は新規登録できません"); }
QString ReasonUnreadablePicture() { return QStringLiteral("画像として読めません"); }
QString ReasonNoDate() { return QStringLiteral("日付ではありません"); }
QString ReasonNotNumber() { return QStringLiteral("数値として読めない文字があります"); }
QString ReasonNumberTooLong() { return QStringLiteral("数値として長すぎます（64文字まで）"); }
QString ReasonNoNumber() { return QStringLiteral("数値ではありません"); }
QString ReasonZeroQuantity() { return QStringLiteral("0では出庫できません"); }
QString ReasonQuantityRoundsToZero() {
  return QStringLiteral("小数点以下4桁に丸めると0です（0では出庫できません）");
}
QString ReasonRounded() { return QStringLiteral("小数点以下は4桁までです"); }
QString ReasonNegativeShipment() { return QStringLiteral("マイナスの出庫数です"); }
QString ReasonFieldCount(int count, int expected) {
  return QStringLiteral("項目数が%1個です（先頭行は%2個）").arg(QString::number(count), QString::number(expected));
}
QString ReasonOpenQuote() {
  return QStringLiteral("引用符が閉じていないため、区切り文字を含めて一つの項目になっています");
}
QString ReasonQuoteDropped() { return QStringLiteral("引用符が閉じていません"); }
QString ReasonNoFile() { return QStringLiteral("ファイルがありません"); }
QString ReasonNotImportedKind() { return QStringLiteral("取り込めない種類のファイルです"); }

QString ResultEmpty() { return QStringLiteral("空欄で取り込みます"); }
namespace {

// A number as the question shows it: up to four decimals, with separators.
QString FigureText(double value) {
  return AddThousandsSeparators(FormatNumber(value, 4, 1, true).view()).toQString();
}

}  // namespace

QString ResultNumber(double value) { return ResultText(FigureText(value)); }
QString ResultText(const QString& stored) { return stored + QStringLiteral("として取り込みます"); }
QString ResultStockGrows(double pieces) {
  // Takes the quantity without its sign: for a shipment of -3 the caller passes 3.
  return QStringLiteral("在庫数に") + FigureText(pieces) + QStringLiteral("を加えて取り込みます");
}
QString ResultAsWritten() { return QStringLiteral("書かれたまま取り込みます"); }
QString ResultOneField() { return QStringLiteral("一つの項目のまま取り込みます"); }
QString ResultQuotesLeftOut() { return QStringLiteral("引用符を除いて取り込みます"); }
QString ResultFieldCount(int count, int expected) {
  // Meant for counts that differ; equal ones would get the text about extra fields.
  return count < expected ? QStringLiteral("足りない項目は空欄で取り込みます")
                          : QStringLiteral("余分な項目を除いて取り込みます");
}

QString ImportPicturePath(const QString& folder, const QString& cell) {
  if (folder.isEmpty() || cell.isEmpty()) return QString();
  QString name = cell;
  name.replace(u'\\', u'/');
  // Joined and tidied as text, without looking at the disk: folder "C:/data" and cell "img\a.jpg"
  // give "C:/data/img/a.jpg", whether or not that file exists.
  return QDir::cleanPath(folder + u'/' + name);
}

}  // namespace kv
