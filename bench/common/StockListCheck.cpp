// The checks of a loaded stock list against the generated rows.

#include "StockListCheck.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <iterator>

#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "StockRecord.h"

namespace kvbench {

namespace {

// The texts and figures in Shown's order, with their names as the checks
// tell them.
const char* const kTextNames[Shown::kTexts] = {"品番", "商品名", "保管場所", "商品ID", "仕入日"};
// Both name arrays are read by the same index as Shown's texts and figures, so a reordering there
// must be repeated here, in Expected and in ShownOf.
const char* const kFigureNames[Shown::kFigures] = {"在庫数",   "出庫数", "仕入個数", "在庫金額", "出庫金額",
                                                   "販売価格", "手数料", "振込金額", "出庫経費", "粗利"};

// Turns the unset marker into an empty value, so a figure that was never set stays distinct from a
// stored 0.
std::optional<double> Set(double v) { return kv::IsUnsetDouble(v) ? std::nullopt : std::optional<double>(v); }

// What the list must show of item `i`, from its generated rows.
Shown Expected(const ItemTotals& t, int i) {
  const ListFigures f = ShownInStockList(t);
  // The figures that come from shipments are empty for an item without any, not 0; stock, received
  // pieces and stock amount are given either way.
  const auto money = [&](double v) { return f.anyShipment ? std::optional<double>(v) : std::nullopt; };
  return {{ItemNumber(i), ItemName(i), ItemPlace(i), ItemGoodsId(i), DayText(0)},
          {f.stock, money(f.shipped), f.received, f.stockAmount, money(f.shippedAmount), money(f.price), money(f.fee),
           money(f.transfer), money(f.expense), money(f.profit)}};
}

QString FigureText(std::optional<double> v) { return v ? QString::number(*v, 'f', 4) : QStringLiteral("nothing"); }

}  // namespace

// Both the direct check and WriteLoadedItems go through here, so a list read back from a file is
// judged on the same values as one in this process.
Shown ShownOf(const StockRecord& r) {
  return {{r.品番, r.商品名, r.保管場所, r.商品ID, r.仕入日},
          {Set(r.在庫数), Set(r.出庫数), Set(r.receivedTotal), Set(StockRecordStockAmount(r)),
           Set(StockRecordShippedAmount(r)), Set(r.販売価格), Set(r.手数料), Set(r.振込金額), Set(r.出庫経費),
           Set(r.粗利)}};
}

// The position in `totals` is the item's number. One pass counts the errors and keeps the first
// example of each kind; the checks are told only afterwards.
void CheckLoadedItems(Checks& checks, const QString& who, const std::vector<ItemTotals>& totals,
                      const std::function<std::optional<Shown>(const QString& goodsTurn)>& find) {
  int missing = 0;
  int wrongTexts[Shown::kTexts] = {}, wrongFigures[Shown::kFigures] = {};
  double expectedSum[Shown::kFigures] = {}, shownSum[Shown::kFigures] = {};
  // Texts take the first slots and figures follow: figure 3 (在庫金額) lands in slot 5 + 3 = 8.
  QString firstWrong[Shown::kTexts + Shown::kFigures];
  for (std::size_t i = 0; i < totals.size(); ++i) {
    const int item = static_cast<int>(i);
    const Shown want = Expected(totals[i], item);
    const std::optional<Shown> got = find(ItemNumber(item));
    // Added before the lookup is judged, so an item that is not loaded also shows up as a gap in
    // the sums.
    for (int k = 0; k < Shown::kFigures; ++k) expectedSum[k] += want.figures[k].value_or(0);
    if (!got) {
      // Names the first five missing items only, while the count goes on.
      if (++missing <= 5) std::fprintf(stderr, "%s: %s not loaded\n", qPrintable(who), qPrintable(ItemNumber(item)));
      continue;
    }
    // The counter moves only on a mismatch, and its old value is 0 just once, so the first wrong
    // item's message is kept.
    for (int k = 0; k < Shown::kTexts; ++k)
      if (got->texts[k] != want.texts[k] && wrongTexts[k]++ == 0)
        firstWrong[k] =
            QStringLiteral("%1 shows \"%2\", generated \"%3\"").arg(ItemNumber(item), got->texts[k], want.texts[k]);
    for (int k = 0; k < Shown::kFigures; ++k) {
      shownSum[k] += got->figures[k].value_or(0);
      if (TenThousandths(got->figures[k]) != TenThousandths(want.figures[k]) && wrongFigures[k]++ == 0)
        firstWrong[Shown::kTexts + k] = QStringLiteral("%1 shows %2, its rows give %3")
                                            .arg(ItemNumber(item), FigureText(got->figures[k]), FigureText(want.figures[k]));
    }
  }
  // Held as text because arg() with several strings fills all places in one go; a "%1" inside an
  // item's text is then left alone.
  const QString count = QString::number(totals.size());
  checks.That(missing == 0, QStringLiteral("%1: %2 of %3 items not loaded").arg(who, QString::number(missing), count));
  for (int k = 0; k < Shown::kTexts; ++k)
    checks.That(wrongTexts[k] == 0, QStringLiteral("%1: %2 of %3 of %4 items other than generated (%5)")
                                         .arg(who, QString::fromUtf8(kTextNames[k]), QString::number(wrongTexts[k]),
                                              count, firstWrong[k]));
  for (int k = 0; k < Shown::kFigures; ++k) {
    checks.That(wrongFigures[k] == 0,
                QStringLiteral("%1: %2 of %3 of %4 items other than their generated rows give (%5)")
                    .arg(who, QString::fromUtf8(kFigureNames[k]), QString::number(wrongFigures[k]), count,
                         firstWrong[Shown::kTexts + k]));
    checks.EqualDecimal(QStringLiteral("%1: Σ %2").arg(who, QString::fromUtf8(kFigureNames[k])), expectedSum[k],
                        shownSum[k]);
  }
}

void CheckLoadedList(Checks& checks, const QString& who, const std::vector<ItemTotals>& totals,
                     const ClsStockDataList& list) {
  CheckLoadedItems(checks, who, totals, [&](const QString& goodsTurn) {
    const StockRecord* r = list.FindItem(goodsTurn);
    // A null record becomes "none", which is counted as not loaded.
    return r ? std::optional<Shown>(ShownOf(*r)) : std::nullopt;
  });
}

bool WriteLoadedItems(const ClsStockDataList& list, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray text;
  for (const auto& [goodsTurn, r] : list.Items()) {
    const Shown shown = ShownOf(r);
    // Texts are written unescaped and must hold no tab or line break: one extra tab makes 16
    // cells, which ReadLoadedItems refuses.
    text += QStringList(std::begin(shown.texts), std::end(shown.texts)).join(QLatin1Char('\t')).toUtf8();
    // Each figure brings its own leading tab, and an empty one leaves an empty cell. Seventeen
    // significant digits bring a double back exactly.
    for (const std::optional<double>& v : shown.figures)
      text += '\t' + (v ? QByteArray::number(*v, 'g', 17) : QByteArray());
    text += '\n';
  }
  return file.write(text) == text.size();
}

// On a bad line the items read before it stay in the map, so the result counts only when this
// returns true. An empty file gives true and no items.
bool ReadLoadedItems(const QString& path, std::map<QString, Shown>& items) {
  items.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The newline after the last item leaves an empty piece at the end of the split.
    if (line.isEmpty()) continue;
    const QStringList cells = QString::fromUtf8(line).split(QLatin1Char('\t'));
    // Empty cells are kept by the split, so a line with unset figures still has 15.
    if (cells.size() != Shown::kTexts + Shown::kFigures) return false;
    Shown shown;
    for (int k = 0; k < Shown::kTexts; ++k) shown.texts[k] = cells[k];
    for (int k = 0; k < Shown::kFigures; ++k) {
      const QString& cell = cells[Shown::kTexts + k];
      if (cell.isEmpty()) continue;
      bool ok = false;
      shown.figures[k] = cell.toDouble(&ok);
      if (!ok) return false;
    }
    // The map's key is copied from the first text before the rest is moved in. If an item number
    // comes twice, the first line wins.
    items.emplace(shown.texts[0], std::move(shown));
  }
  return true;
}

}  // namespace kvbench
