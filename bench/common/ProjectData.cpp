// The generated project data shared by the benchmarks.

#include "ProjectData.h"

#include <QDate>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>

#include "BenchSupport.h"
#include "SqlQuote.h"
#include "TakeBackBounds.h"
#include "yxDAODataBase.h"

namespace kvbench {

// Generates a repeatable set of items with in/out histories, writes it to the open project
// database and works out in the same pass the totals those rows must add up to. Small text helpers
// turn an index into a number, name, place, date or row ID, so a value can be rebuilt from its
// index without reading the database. The builder first drafts an item's movements in memory, then
// turns each into a row while adding up its figures, and writes the item's stock row last, from
// those sums. The list figures are then a pure conversion of these totals.
QString ItemNumber(int i) { return QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')); }

QString ItemName(int i) { return QStringLiteral("検証用商品 %1 番").arg(i); }

// The two parts cycle separately, so a label comes back after 280 items: item 85 gets 棚5-1, and so
// does item 365.
QString ItemPlace(int i) { return QStringLiteral("棚%1-%2").arg(QString::number(i % 40), QString::number(i % 7)); }

QString ItemGoodsId(int i) { return QStringLiteral("G%1").arg(i, 8, 10, QLatin1Char('0')); }

// Day 0 is 2020/01/01 and day 31 is 2020/02/01; the zero-padded parts make text order the same as
// date order.
QString DayText(int day) {
  return QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("yyyy/MM/dd"));
}

// The serial appears twice in hexadecimal, padded to 8 and to 12 digits: 255 gives
// {000000FF-0000-4000-8000-0000000000FF}. Distinct serials therefore give distinct IDs.
QString RowId(long serial) {
  return QString::asprintf("{%08lX-0000-4000-8000-%012lX}", static_cast<unsigned long>(serial),
                           static_cast<unsigned long>(serial));
}

namespace {

// One in/out row of the generated history, in date order within its item.
struct Movement {
  enum Kind { Receipt, Shipment, StockTaking } kind;
  int quantity;
  bool tied = false;  // the shipment with the item's take-backs
};

}  // namespace

// Both amounts are worked out here from the pieces and the item's cost. Without a shipment the
// money fields are plain zeros, so a caller has to look at anyShipment to tell an empty figure
// from a real 0.
ListFigures ShownInStockList(const ItemTotals& t) {
  ListFigures f;
  f.stock = static_cast<double>(t.stock);
  f.anyShipment = t.anyShipment;
  f.shipped = static_cast<double>(t.shipped);
  f.received = static_cast<double>(t.received);
  f.stockAmount = f.stock * static_cast<double>(t.cost);
  f.shippedAmount = f.shipped * static_cast<double>(t.cost);
  f.price = static_cast<double>(t.price);
  f.fee = static_cast<double>(t.fee);
  f.transfer = static_cast<double>(t.transfer);
  f.expense = static_cast<double>(t.expense);
  f.profit = static_cast<double>(t.profit);
  return f;
}

bool BuildProjectData(int items, std::vector<ItemTotals>& totals, const DataOptions& options,
                      std::vector<TiedShipment>* tied) {
  // The seed is fixed, so equal arguments draw equal data. An extra, dropped or reordered pick()
  // changes the values drawn after it, for later items too.
  std::mt19937 random(20240601u);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  totals.assign(static_cast<std::size_t>(items), ItemTotals());
  if (tied) tied->clear();
  bool ok = Db().BeginTrans();
  // One serial runs across the movement, take-back and stock rows. rowId counts movements alone,
  // because a take-back's ID is made from its shipment's ID.
  long serial = 0;
  long rowId = 0;
  {
    // The writers live in this inner block because their destructors send the last partial batch.
    // They must be gone before the serial table is updated and the transaction ends, or a failure
    // in that batch would not yet show in ok.
    BulkInsert stock(QStringLiteral(
                         "INSERT INTO 在庫データ (品番,商品名,仕入,原価,仕入個数,仕入日,初回仕入日,"
                         "フォルダＩＤ,保管場所,商品ID,在庫数,出庫数,在庫金額,販売価格,手数料,"
                         "振込金額,出庫経費,粗利,通し番号,群体,棚卸)"),
                     &ok);
    BulkInsert receipts(QStringLiteral("INSERT INTO 入庫履歴 (ID,品番,入庫先,入庫数,日付,時刻,種別,"
                                       "通し番号,仕入,原価)"),
                        &ok);
    BulkInsert sales(QStringLiteral("INSERT INTO 販売データ (品番,ID,出庫数,出庫経費,販売価格,手数料,"
                                    "振込金額,販売日,粗利,出庫先,種別,通し番号,時刻)"),
                     &ok);
    BulkInsert takeBacks(QStringLiteral("INSERT INTO 入庫履歴 (ID,品番,入庫先,入庫数,日付,時刻,種別,"
                                        "通し番号,仕入,粗利,原価)"),
                         &ok);
    std::vector<Movement> history;
    for (int i = 0; i < items && ok; ++i) {
      const QString goodsTurn = kv::SqlQuote(ItemNumber(i));
      const long cost = 100 + pick(0, 900);
      ItemTotals& t = totals[static_cast<std::size_t>(i)];
      t.cost = cost;
      t.stockTaking = i % 10 == 0;

      // 8 to 12 rows: a first receipt, then receipts and shipments, and on
      // a stock-taking item one count in the middle with a shipment after it.
      const int count = pick(8, 12);
      // With 8 to 12 rows this is 4 to 6, so the count never displaces the opening receipt; -1
      // matches no row.
      const int countAt = t.stockTaking ? count / 2 : -1;
      history.clear();
      long balance = 0;
      for (int m = 0; m < count; ++m) {
        Movement mv{Movement::Shipment, 0};
        if (m == countAt) {
          // The count finds up to two pieces fewer than the running balance. Shipments are drawn
          // without looking at the balance, which can thus be below zero here; the floor keeps the
          // count at 0 or more.
          mv = {Movement::StockTaking, static_cast<int>(std::max(0L, balance - pick(0, 2)))};
          balance = mv.quantity;
        } else if (m == 0 || pick(0, 9) < 4) {
          mv = {Movement::Receipt, pick(10, 30)};
          balance += mv.quantity;
        } else {
          // The quantity is drawn even when the tied shipment replaces it below, so that option
          // does not shift the random sequence.
          mv = {Movement::Shipment, pick(1, 3)};
          // The first shipment of an item with take-backs ships 3.
          if (options.tiedTakeBacks && HasTiedTakeBacks(i) &&
              std::none_of(history.begin(), history.end(), [](const Movement& h) { return h.tied; }))
            mv = {Movement::Shipment, 3, true};
          balance -= mv.quantity;
        }
        history.push_back(mv);
      }
      if (t.stockTaking) history.push_back({Movement::Shipment, 1});
      if (i == options.hotItem)
        for (int m = 0; m < options.hotMovements; ++m)
          history.push_back(m % 2 == 0 ? Movement{Movement::Receipt, 2} : Movement{Movement::Shipment, 1});
      // The history is walked again because balance does not include the rows appended after the
      // main loop. An end of -3 adds a receipt of 8, which leaves 5.
      if (options.positiveStock) {
        long end = 0;
        for (const Movement& mv : history)
          end = mv.kind == Movement::StockTaking ? mv.quantity
                : mv.kind == Movement::Receipt   ? end + mv.quantity
                                                 : end - mv.quantity;
        if (end <= 0) history.push_back({Movement::Receipt, static_cast<int>(5 - end)});
      }

      long received = 0, allReceived = 0;
      // Stays empty when the item drew no shipment at all; such an item gets no take-backs and no
      // entry in tied.
      std::optional<TiedShipment> itemTied;
      for (std::size_t m = 0; m < history.size(); ++m) {
        const Movement& mv = history[m];
        // The position in the history is also the day, so an item has one movement a day from day
        // 0.
        const QString day = kv::SqlQuote(DayText(static_cast<int>(m)));
        const QString id = kv::SqlQuote(RowId(++rowId));
        ++serial;
        if (mv.kind == Movement::Shipment) {
          long price = 500 + pick(0, 2000);
          // A multiple of 30: the fee and 振込金額 are multiples of 3, and a
          // take-back's shares of the 3 pieces whole yen.
          if (mv.tied) price -= price % 30;
          // Integer division drops the remainder: a price of 1234 gives fee 123 and transfer 1111.
          // A tied price of 1234 is first lowered to 1230, giving 123 and 1107.
          const long fee = price / 10, transfer = price - fee, expense = pick(0, 200);
          const long profit = transfer - expense - cost * mv.quantity;
          if (mv.tied) {
            TiedShipment& ts = itemTied.emplace();
            ts.item = i;
            ts.id = RowId(rowId);
            ts.day = DayText(static_cast<int>(m));
            ts.pieces = mv.quantity;
            ts.unitPrice = price;
            ts.unitFee = fee;
            ts.transfer = transfer;
            ts.profit = profit;
            ts.expense = expense;
            ts.cost = cost;
          }
          sales.Add(goodsTurn + QLatin1Char(',') + id + QLatin1Char(',') + Num(mv.quantity) +
                    QLatin1Char(',') + Num(expense) + QLatin1Char(',') + Num(price) +
                    QLatin1Char(',') + Num(fee) + QLatin1Char(',') + Num(transfer) +
                    QLatin1Char(',') + day + QLatin1Char(',') + Num(profit) + QLatin1Char(',') +
                    kv::SqlQuote(QStringLiteral("取引先%1").arg(pick(1, 500))) +
                    QStringLiteral(",2,") + Num(serial) + QStringLiteral(",'120000'"));
          t.shipped += mv.quantity;
          t.allShipped += mv.quantity;
          t.anyShipment = true;
          // 販売価格 and 手数料 are unit values: their totals are amounts.
          t.price += price * mv.quantity;
          t.fee += fee * mv.quantity;
          // These three are figures of the whole row, so they are added once and not multiplied by
          // the quantity.
          t.transfer += transfer;
          t.profit += profit;
          t.expense += expense;
        } else {
          const bool counted = mv.kind == Movement::StockTaking;
          receipts.Add(id + QLatin1Char(',') + goodsTurn + QLatin1Char(',') +
                       kv::SqlQuote(counted ? QStringLiteral("棚卸") : QStringLiteral("仕入先A")) +
                       QLatin1Char(',') + Num(mv.quantity) + QLatin1Char(',') + day +
                       QStringLiteral(",'090000',") + Num(counted ? 4 : 0) + QLatin1Char(',') +
                       Num(serial) + QLatin1Char(',') + Num(cost) + QLatin1Char(',') + Num(cost));
          // The reset has to come before the addition below, which makes the count the new base.
          // The money sums, allShipped and allReceived run on across it.
          if (counted) {  // the count replaces what came before
            received = 0;
            t.shipped = 0;
          }
          received += mv.quantity;
          allReceived += mv.quantity;
        }
      }
      // Two pieces of the tied shipment come back, each by a take-back of
      // its own after the item's last row: its shares are a third of the
      // shipment's 振込金額, of its fee (手数料 × 3) and of its 出庫金額 (原価
      // × 3), and as its 粗利 what those change: 手数料 + 原価 less that
      // third.
      if (itemTied) {
        TiedShipment& ts = *itemTied;
        // With transfer 1107, fee 123 and cost 400, each piece pays back 369 and changes the
        // profit by 123 + 400 - 369 = 154.
        const long paidBack = ts.transfer / ts.pieces, profitBack = ts.unitFee + cost - paidBack;
        for (int k = 0; k < 2; ++k) {
          ++serial;
          const QString id = kv::TakeBackRowId(ts.id, static_cast<std::int32_t>(serial));
          ts.takeBacks.push_back(id);
          takeBacks.Add(kv::SqlQuote(id) + QLatin1Char(',') + goodsTurn + QStringLiteral(",'',1,") +
                        kv::SqlQuote(DayText(static_cast<int>(history.size()) + k)) + QStringLiteral(",'150000',1,") +
                        Num(serial) + QLatin1Char(',') + Num(paidBack) + QLatin1Char(',') + Num(profitBack) +
                        QLatin1Char(',') + Num(cost));
          // Expense, received and the two all-rows sums stay as they are, so such an item's stock
          // ends 2 above its quickStock.
          t.shipped -= 1;
          t.price -= ts.unitPrice;
          t.fee -= ts.unitFee;
          t.transfer -= paidBack;
          t.profit += profitBack;
        }
        if (tied) tied->push_back(std::move(ts));
      }
      t.received = received;
      t.allReceived = allReceived;
      // Needs the take-backs already taken off shipped. For receipt 20, shipment 3, count 16,
      // shipment 1, stock is 16 - 1 = 15, while quickStock is 36 - 4 = 32.
      t.stock = received - t.shipped;
      t.amount = cost * t.stock;  // the stock at the item's 原価
      t.quickStock = allReceived - t.allShipped;

      // The columns 手数料 and 振込金額 hold each other's totals; an item
      // without shipments has no money totals.
      const auto money = [&](long v) { return t.anyShipment ? Num(v) : QStringLiteral("NULL"); };
      // Values match the column list of the stock writer by position, so the two must change
      // together.
      stock.Add(goodsTurn + QLatin1Char(',') +
                kv::SqlQuote(ItemName(i)) + QLatin1Char(',') +
                Num(cost) + QLatin1Char(',') + Num(cost) + QLatin1Char(',') + Num(received) +
                QLatin1Char(',') + kv::SqlQuote(DayText(0)) + QLatin1Char(',') +
                kv::SqlQuote(DayText(0)) + QStringLiteral(",0,") +
                kv::SqlQuote(ItemPlace(i)) + QLatin1Char(',') + kv::SqlQuote(ItemGoodsId(i)) +
                QLatin1Char(',') + Num(t.stock) + QLatin1Char(',') + Num(t.shipped) +
                QLatin1Char(',') + Num(t.amount) + QLatin1Char(',') + money(t.price) +
                QLatin1Char(',') + money(t.transfer) + QLatin1Char(',') + money(t.fee) +
                QLatin1Char(',') + money(t.expense) + QLatin1Char(',') + money(t.profit) +
                QLatin1Char(',') + Num(++serial) + QStringLiteral(",0,0"));
    }
  }
  // Stores the number after the last one used, so that numbering can go on without meeting a
  // generated row.
  ok = ok && Db().Execute(QStringLiteral("UPDATE 通し番号テーブル SET 番号=%1").arg(serial + 1));
  if (ok) return Db().CommitTrans();
  // A failed statement undoes the whole build, but totals and tied keep what was worked out so
  // far; use them only after a true result.
  Db().Rollback();
  return false;
}

}  // namespace kvbench
