/*
 * Keeps a document's item cells as text and works out line amounts, subtotal, tax, total and
 * billed amount from them. CommitCell starts the chain for a figure column: it stores the figure,
 * renews the line amount and calls RecalcSubtotal, which leads on to RecalcTax and RecalcTotal.
 * The sums read back the rounded texts of the step before, so they agree with the figures on the
 * page. In the rates, pair[2] rounds line amounts and the subtotal, pair[3] the tax and pair[4]
 * the total.
 */
#include "DocumentSheet.h"

#include "EditNumbers.h"
#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UnsetMarkers.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kv {

namespace {

const QString kSystemSetting = QStringLiteral("SYSTEM_SETTING");

// Settings names count from 1 and the pairs from 0, so pair[0] is kept in RATETYP01 and
// RATEACCURACY01.
QString TypeName(int i) { return QStringLiteral("RATETYP%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
QString AccuracyName(int i) { return QStringLiteral("RATEACCURACY%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// Accepts ASCII digits only, whereas QChar::isDigit would also take the digits of other scripts.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The value of a shown text: what the page shows, read back.
double ShownValue(const QString& stored, const RateSetting& rate) {
  // Rounds to the shown text and reads that again: a stored 10.6 cut to no decimals counts as 10.
  const double value = ReadDocumentNumber(stored.trimmed());
  if (IsUnsetDouble(value)) return kUnsetDouble;
  return ReadDocumentNumber(RatedDocumentNumber(value, rate));
}

}  // namespace

DocumentRates DocumentRates::Load() {
  DocumentRates rates;
  // What the window wrote back at closing without anyone choosing it: whole
  // numbers cut, later two decimals cut.
  const RateSetting writtenBack[] = {{1, 0}, {1, 2}};
  KVRegIni reg;
  for (int i = 0; i < 5; ++i) {
    // A fresh DocumentRates holds the defaults, so the pair not yet overwritten serves as the
    // fallback for a missing value.
    const RateSetting def = rates.pair[i];
    const RateSetting stored{reg.ReadInteger(kSystemSetting, TypeName(i), def.type),
                             reg.ReadInteger(kSystemSetting, AccuracyName(i), def.decimals)};
    // The first two pairs belong to quantity and price. For them a stored {1, 0} or {1, 2} gives
    // way to the default; the same pair stored for amount, tax or total is kept.
    const bool typedFigures = i < 2;
    const bool unchosen = std::find(std::begin(writtenBack), std::end(writtenBack), stored) != std::end(writtenBack);
    rates.pair[i] = typedFigures && unchosen ? def : stored;
  }
  return rates;
}

void DocumentRates::Save() const {
  // Type and decimals belong together, so all pairs are committed at once and a failed write
  // cannot mix old and new ones.
  SettingsBatch batch;
  KVRegIni reg;
  for (int i = 0; i < 5; ++i) {
    reg.WriteInteger(kSystemSetting, TypeName(i), pair[i].type);
    reg.WriteInteger(kSystemSetting, AccuracyName(i), pair[i].decimals);
  }
  batch.Commit();
}

double ReadDocumentNumber(const QString& text) { return ParseTaxRatio(NumberBoxText(text)); }

// Converts the character first and then filters it; a null QChar means it is refused. Only the
// single character is judged here, while its place in the text is checked by CheckCellInput.
QChar DocumentFigureChar(QChar c) {
  const QChar ascii = NumberBoxChar(c);
  const char16_t u = ascii.unicode();
  const bool figure = (u >= u'0' && u <= u'9') || u == u',' || u == u'.' || u == u'-';
  return figure ? ascii : QChar();
}

namespace {

// The product of two figures given in ten-thousandths, exactly, rounded to
// the rate's decimals as FormatNumber rounds by its type: 0 up, 1 cut,
// anything else a half away from zero (cut at no decimals for a type above
// 2). The binary product of 13579.5 and 1280000 or of 2.34 and 100 may lie
// below the amount and be cut a yen short.
double ExactAmount(std::int64_t q, std::int64_t p, const RateSetting& rate) {
  // Each factor carries four decimals, so the product counts in units of 10^-8: 2.34 times 100 is
  // 23400 * 1000000 = 23400000000, which is exactly 234.
  constexpr int kProductDecimals = 8;
  // Two 64-bit factors can give a product near 8.5 * 10^37, too large for 64 bits but within the
  // signed 128-bit range.
  const __int128 product = static_cast<__int128>(q) * p;
  const int decimals = std::clamp(rate.decimals, 0, kProductDecimals);
  __int128 scale = 1;
  for (int i = decimals; i < kProductDecimals; ++i) scale *= 10;
  // Division cuts toward zero and the remainder takes the product's sign, so kept is already the
  // result for cutting; the branches below only adjust it by one.
  __int128 kept = product / scale;
  const __int128 dropped = product % scale;
  const bool cut = rate.type == 1 || (decimals == 0 && (rate.type < 0 || rate.type > 2));
  if (rate.type == 0) {
    // Rounds toward the larger number: 1.2 becomes 2, while -1.2 stays at -1.
    if (dropped > 0) ++kept;
  } else if (!cut && (dropped < 0 ? -dropped : dropped) * 2 >= scale) {
    // At no decimals -2.5 gives kept -2 and a remainder of exactly half the scale, so it becomes
    // -3, just as 2.5 becomes 3.
    kept += product < 0 ? -1 : 1;
  }
  std::string digits;
  // Goes on until there is a digit in front of the decimal point: kept 5 with two decimals gives
  // "005", and the point then makes it "0.05". Zero likewise yields at least one digit.
  for (__int128 rest = kept < 0 ? -kept : kept; rest > 0 || digits.size() <= std::size_t(decimals); rest /= 10)
    digits.insert(digits.begin(), char('0' + int(rest % 10)));
  if (decimals > 0) digits.insert(digits.end() - decimals, '.');
  if (kept < 0) digits.insert(digits.begin(), '-');
  double value = 0;
  // Reading the decimal text gives the double nearest to the exact amount and does not depend on
  // the locale.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

double LineAmount(double quantity, double price, const RateSetting& amountRate) {
  if (IsUnsetDouble(quantity) || IsUnsetDouble(price)) return kUnsetDouble;
  const std::optional<std::int64_t> q = MoneyUnits(quantity), p = MoneyUnits(price);
  // The exact way needs both factors in ten-thousandths; when MoneyUnits has no value for one of
  // them, the ordinary double product is formatted and read back.
  if (q && p) return ExactAmount(*q, *p, amountRate);
  return ReadDocumentNumber(FormatNumber(quantity * price, amountRate.decimals, amountRate.type, true).toQString());
}

bool HoldsDocumentFigure(const QString& text) {
  const QString ascii = NumberBoxText(text);
  return std::any_of(ascii.begin(), ascii.end(), IsDigit);
}

// The form kept in the cells: no separators, and decimals past the limit are cut, not rounded.
QString PlainDocumentNumber(double value) {
  return FormatNumber(value, kDocumentFigureDecimals, 1, true).toQString();
}

QString RatedDocumentNumber(double value, const RateSetting& rate) {
  const NumberText plain = FormatNumber(value, rate.decimals, rate.type, true);
  return AddThousandsSeparators(plain.view()).toQString();
}

QString BilledAmountForEditing(const QString& shown) {
  QString text = shown.trimmed();
  // Takes off one character at each end if it is no digit, so "¥1,234-" is read as 1234 and
  // "¥-500-" keeps its minus sign.
  if (!text.isEmpty() && !IsDigit(text.front())) text.remove(0, 1);
  if (!text.isEmpty() && !IsDigit(text.back())) text.chop(1);
  return FormatNumber(ReadDocumentNumber(text), 2, 1, true).toQString();
}

QString BilledAmountForShowing(const QString& typed) {
  const double value = ReadDocumentNumber(typed);
  const QString text = AddThousandsSeparators(FormatNumber(value, 2, 1, true).view()).toQString();
  // An empty text is returned as it is, so that an empty amount does not show a lone yen sign and
  // dash.
  if (text.isEmpty()) return text;
  return QChar(kYenSign) + text + u'-';
}

// Until a rate is set, RecalcTax leaves the tax text alone.
DocumentSheet::DocumentSheet() : taxRate(kUnsetDouble) {}

QString DocumentSheet::Cell(int line, int column) const {
  if (line < 1 || line > kLines || column < 0 || column >= kColumns) return {};
  return cells_[line - 1][column];
}

// Lines count from 1 and columns from 0; a place outside the grid is ignored. Nothing is
// recalculated here, so sums change only through CommitCell or a Recalc call.
void DocumentSheet::SetCell(int line, int column, const QString& text) {
  if (line < 1 || line > kLines || column < 0 || column >= kColumns) return;
  cells_[line - 1][column] = text;
}

QString ShownItemText(const QString& stored, int column, const DocumentRates& rates) {
  if (column < DocumentSheet::ColQuantity || column >= DocumentSheet::kColumns) return stored;
  const double value = ReadDocumentNumber(stored.trimmed());
  if (IsUnsetDouble(value)) return {};
  return RatedDocumentNumber(value, rates.pair[column - DocumentSheet::ColQuantity]);
}

QString DocumentSheet::ShownCell(int line, int column) const {
  return ShownItemText(Cell(line, column), column, rates);
}

void DocumentSheet::CommitCell(int line, int column, const QString& edited) {
  if (line < 1 || line > kLines || column < 0 || column >= kColumns) return;
  if (column < ColQuantity) {
    SetCell(line, column, edited);
    return;
  }
  // A cell left holding no figure ("." or "-" alone) is empty, not 0.
  SetCell(line, column, HoldsDocumentFigure(edited) ? PlainDocumentNumber(ReadDocumentNumber(edited)) : QString());
  // A new quantity or price replaces the line amount, even one typed by hand; a typed amount is
  // kept until then. Both factors are read from the cells, so they are the values after cutting.
  if (column != ColAmount) {
    const double quantity = ReadDocumentNumber(Cell(line, ColQuantity).trimmed());
    const double price = ReadDocumentNumber(Cell(line, ColPrice).trimmed());
    SetCell(line, ColAmount, PlainDocumentNumber(LineAmount(quantity, price, rates.pair[2])));
  }
  RecalcSubtotal();
}

CellInput DocumentSheet::CheckCellInput(int line, int column, const QString& text) const {
  if (line < 1 || line > kLines || column < ColQuantity || column >= kColumns) return CellInput::Taken;
  // A sign first, digits with separators, one decimal point.
  static const QRegularExpression figure(QStringLiteral("^-?[0-9,]*(\\.[0-9]*)?$"));
  if (!figure.match(text).hasMatch()) return CellInput::NotAFigure;
  const qsizetype point = text.indexOf(u'.');
  if (point >= 0 && text.size() - point - 1 > kDocumentFigureDecimals) return CellInput::TooManyDecimals;
  // Counts digits on both sides of the point, but not the sign or the separators.
  if (std::count_if(text.begin(), text.end(), IsDigit) > kDocumentFigureDigits) return CellInput::TooManyDigits;
  // The edit is tried on a copy, so this sheet stays unchanged and the limits are tested on the
  // same rounded figures that a real commit would give.
  DocumentSheet trial = *this;
  trial.CommitCell(line, column, text);
  const auto tooLarge = [](const QString& figure) {
    const double value = ReadDocumentNumber(figure.trimmed());
    // Written as "not below the limit" so that a value that is not a number also counts as too
    // large.
    return !IsUnsetDouble(value) && !(std::fabs(value) < kDocumentAmountLimit);
  };
  if (tooLarge(trial.Cell(line, ColAmount))) return CellInput::LineAmountTooLarge;
  if (tooLarge(trial.subtotal)) return CellInput::SubtotalTooLarge;
  if (tooLarge(trial.tax)) return CellInput::TaxTooLarge;
  if (tooLarge(trial.total)) return CellInput::TotalTooLarge;
  return CellInput::Taken;
}

void DocumentSheet::RecalcSubtotal() {
  // Added in ten-thousandths while every amount fits the currency range, so
  // that amounts with decimals add up without drift.
  double sum = 0;
  std::int64_t units = 0;
  bool exact = true;
  bool any = false;
  for (int line = 1; line <= kLines; ++line) {
    // Adds what the page shows: two amounts of 10.6 cut to no decimals add up to 20, not 21.
    const double amount = ShownValue(Cell(line, ColAmount), rates.pair[2]);
    if (IsUnsetDouble(amount)) continue;
    sum += amount;
    const std::optional<std::int64_t> u = MoneyUnits(amount);
    // Once an amount does not fit or the addition overflows, exact stays false and the double sum
    // kept alongside is used.
    exact = exact && u && !__builtin_add_overflow(units, *u, &units);
    any = true;
  }
  if (exact) sum = MoneyDouble(units);
  // No amount at all differs from amounts that add up to 0: all four results are emptied,
  // including a tax typed by hand.
  if (!any) {
    subtotal.clear();
    tax.clear();
    total.clear();
    billed.clear();
    return;
  }
  subtotal = RatedDocumentNumber(sum, rates.pair[2]);
  RecalcTax();
}

void DocumentSheet::RecalcTax() {
  const double sub = ReadDocumentNumber(subtotal);
  const double rate = ReadDocumentNumber(FormatNumber(taxRate, 2, 1, true).toQString());
  // The rate is a percentage, cut to two decimals: 1,234 at 10 gives 123.4 before rounding. With
  // no rate the present tax text is kept and still enters the total.
  if (!IsUnsetDouble(rate)) {
    if (IsUnsetDouble(sub))
      tax.clear();
    else
      tax = RatedDocumentNumber(sub * rate / 100.0, rates.pair[3]);
  }
  RecalcTotal();
}

void DocumentSheet::RecalcTotal() {
  const double sub = ReadDocumentNumber(subtotal);
  const double taxValue = ReadDocumentNumber(tax);
  // Only when both are missing is there no total; a single missing one counts as 0.
  if (IsUnsetDouble(sub) && IsUnsetDouble(taxValue)) {
    total.clear();
    billed.clear();
    return;
  }
  const double sum = (IsUnsetDouble(sub) ? 0.0 : sub) + (IsUnsetDouble(taxValue) ? 0.0 : taxValue);
  total = RatedDocumentNumber(sum, rates.pair[4]);
  billed = QChar(kYenSign) + total + u'-';
}

// Empties cells and results but keeps rates and taxRate, so the next document is calculated with
// the same settings.
void DocumentSheet::ClearAll() {
  for (auto& line : cells_)
    for (auto& cell : line) cell.clear();
  subtotal.clear();
  tax.clear();
  total.clear();
  billed.clear();
}

}  // namespace kv
