/*
 * Moves one stock item between its in-memory record, its row of 在庫データ and what the stock list
 * shows. Reading goes through FillStockRecord, which both ReadStockRow overloads supply with their
 * own cell readers; writing goes through StockRecordRow, whose row WriteStockRecordFields puts
 * into a table. SumSalesOfItem can then replace the shipment totals with fresh sums from 販売データ.
 * StockFieldValue works out the list's figures, and StockFieldText and StockFieldShownValue apply
 * the same decimals and rounding to them, so that cell texts and totals agree.
 */
#include "StockRecord.h"

#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "ProjectSettings.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "TableColumns.h"
#include "yxDAODataBase.h"

namespace {

// The stored columns of 在庫データ in the order a row is built.
const char* const kStoredColumns[] = {
    "通し番号", "品番",   "商品ID",   "商品名",   "仕入",   "仕入税",       "経費１",     "経費２",
    "単位",     "原価",   "仕入個数", "発注点",   "発注量", "予定価格",     "仕入日",     "写真１",
    "写真２",   "写真３", "備考",     "商品説明", "棚卸",   "フォルダＩＤ", "URL",        "追加１",
    "追加２",   "追加３", "追加４",   "保管場所", "担当者", "仕入先",       "初回仕入日", "群体"};
// Stops the build when a column is added or dropped without this count; StockRecordRow and
// FillStockRecord must then be changed by hand as well.
static_assert(std::size(kStoredColumns) == 32);

// 商品説明 is stored on one line: each CR LF becomes the four characters of the escaped form on
// writing and turns back on reading.
const QString kLineBreak = QStringLiteral("\r\n");
const QString kEscapedLineBreak = QStringLiteral("\\r\\n");

// Column names are decoded as UTF-8, so the literals here must be compiled in that encoding.
QString Name(const char* name) { return QString::fromUtf8(name); }

QString CellText(const TSLtabCL& table, int row, const char* name) {
  return QString::fromStdString(table.GetCellByNameW(row, Name(name)));
}

// A number of the stock list: two decimals cut, trailing zeros dropped,
// thousands separators; unset gives "". 利益率(%): one decimal rounded half
// up, kept.
constexpr int kFigureDecimals = 2, kFigureRounding = 1;
// The second number is the rounding mode handed to FormatNumber and ShownValue; text and shown
// value must use the same pair or they would drift apart.
constexpr int kRateDecimals = 1, kRateRounding = 2;

// For example 1234.509 gives "1,234.5": the third decimal is cut and the zero left behind is
// dropped.
QString NumberText(double value) {
  if (kv::IsUnsetDouble(value)) return QString();
  return AddThousandsSeparators(FormatNumber(value, kFigureDecimals, kFigureRounding, true)).toQString();
}

QString IntText(std::int32_t value) { return FormatIntWithSeparators(value).toQString(); }

}  // namespace

void StockRecordInit(StockRecord& record) { record = StockRecord(); }

// The reset comes first and would also empty goodsTurn if it referred to this record's own 品番, so
// pass a separate string.
void StockRecordInitGoodsTurn(StockRecord& record, const QString& goodsTurn) {
  StockRecordInit(record);
  record.品番 = goodsTurn;
}

bool StockRecordSameGoodsTurn(const StockRecord& a, const StockRecord& b) {
  return a.品番 == b.品番;
}

bool StockRecordHasGoodsTurn(const StockRecord& record) { return !record.品番.isEmpty(); }

bool StockRecordClearGoodsTurn(StockRecord& record) {
  record.品番.clear();
  return true;
}

// Leaves out the figures that FillStockRecord reads but this row does not store, such as 在庫数, 出庫数
// and 粗利, and also receivedTotal and the set parts.
kv::RecordRow StockRecordRow(const StockRecord& r) {
  kv::RecordRow row(kStoredColumns);
  row.Int("通し番号", r.通し番号);
  row.Text("品番", r.品番);
  row.Text("商品ID", r.商品ID);
  row.Text("商品名", r.商品名);
  row.Number("仕入", r.仕入);
  row.Number("仕入税", r.仕入税);
  row.Number("経費１", r.経費１);
  row.Number("経費２", r.経費２);
  row.Text("単位", r.単位);
  row.Number("原価", r.原価);
  row.Number("仕入個数", r.仕入個数);
  row.Number("発注点", r.発注点);
  row.Number("発注量", r.発注量);
  row.Number("予定価格", r.予定価格);
  row.Text("仕入日", r.仕入日);
  row.Text("写真１", r.写真１);
  row.Text("写真２", r.写真２);
  row.Text("写真３", r.写真３);
  row.Text("備考", r.備考);
  // replace works in place, so it runs on a copy and the record keeps its real line breaks.
  row.Text("商品説明", QString(r.商品説明).replace(kLineBreak, kEscapedLineBreak));
  row.Int("棚卸", r.棚卸);
  row.Int("フォルダＩＤ", r.フォルダＩＤ);
  row.Text("URL", r.URL);
  row.Text("追加１", r.追加１);
  row.Text("追加２", r.追加２);
  row.Text("追加３", r.追加３);
  row.Text("追加４", r.追加４);
  row.Text("保管場所", r.保管場所);
  row.Text("担当者", r.担当者);
  row.Text("仕入先", r.仕入先);
  row.Text("初回仕入日", r.初回仕入日);
  // A record that is no set is written as 0, not as unset.
  row.Int("群体", r.isSet ? 1 : 0);
  return row;
}

bool WriteStockRecordFields(const StockRecord& r, TSLtabCL& table) {
  return StockRecordRow(r).WriteTo(table, 1);
}

namespace {

// Fills the record from one row through the given cell readers (by column
// name), as a loaded table and a row handed over by the engine read alike.
template <class Integer, class Number, class Text>
void FillStockRecord(Integer integer, Number number, Text text, int n, StockRecord& r) {
  // The readers already know which row they read; n serves only as the load order at the end.
  r.通し番号 = integer("通し番号");
  r.棚卸 = integer("棚卸");
  r.フォルダＩＤ = integer("フォルダＩＤ");

  r.品番 = text("品番");
  r.商品ID = text("商品ID");
  r.商品名 = text("商品名");
  r.単位 = text("単位");
  r.仕入日 = text("仕入日");
  r.初回仕入日 = text("初回仕入日");
  r.写真１ = text("写真１");
  r.写真２ = text("写真２");
  r.写真３ = text("写真３");
  r.備考 = text("備考");
  r.URL = text("URL");
  r.追加１ = text("追加１");
  r.追加２ = text("追加２");
  r.追加３ = text("追加３");
  r.追加４ = text("追加４");
  r.保管場所 = text("保管場所");
  r.担当者 = text("担当者");
  r.仕入先 = text("仕入先");
  // Undoes the escaping done in StockRecordRow; both must change together.
  r.商品説明 = text("商品説明").replace(kEscapedLineBreak, kLineBreak);

  r.仕入 = number("仕入");
  r.仕入税 = number("仕入税");
  r.経費１ = number("経費１");
  r.経費２ = number("経費２");
  r.原価 = number("原価");
  r.仕入個数 = number("仕入個数");
  r.発注点 = number("発注点");
  r.発注量 = number("発注量");
  r.予定価格 = number("予定価格");
  r.在庫数 = number("在庫数");
  r.出庫数 = number("出庫数");
  r.粗利 = number("粗利");
  r.販売価格 = number("販売価格");
  r.出庫経費 = number("出庫経費");
  // Stored crossed: the column 振込金額 holds the fee, 手数料 the transfer.
  r.手数料 = number("振込金額");
  r.振込金額 = number("手数料");

  // The stored quantity is the starting value, so the columns based on the received total have a
  // figure right after the row is read.
  r.receivedTotal = r.仕入個数;
  const std::int32_t set = integer("群体");
  // The unset marker is tested separately so that an empty column does not count as a set; 1 or
  // any other stored number except 0 does.
  r.isSet = set != 0 && !kv::IsUnsetInt(set);
  r.loadOrder = n;
}

}  // namespace

bool ReadStockRow(const TSLtabCL& t, int n, StockRecord& r) {
  FillStockRecord([&](const char* name) { return t.GetIntByNameW(n, Name(name)); },
                  [&](const char* name) { return t.GetDoubleByNameW(n, Name(name)); },
                  [&](const char* name) { return CellText(t, n, name); }, n, r);
  return true;
}

// n does not select a row here: the cells are read at index 0, and n only becomes the load order.
bool ReadStockRow(const kv::RowCells& c, int n, StockRecord& r) {
  FillStockRecord([&](const char* name) { return c.Int(0, name); },
                  [&](const char* name) { return c.Number(0, name); },
                  [&](const char* name) { return c.Text(0, name); }, n, r);
  return true;
}

// Sums all sales rows of the item in one query. Unit values are multiplied by 出庫数 inside the sum:
// 2 pieces at 300 and 1 at 500 give a 販売価格 of 1100. 粗利, 振込金額 and 出庫経費 are summed as they stand in
// each row.
bool SumSalesOfItem(StockRecord& r) {
  const QString sql =
      QStringLiteral(
          "SELECT 品番,SUM(出庫数),SUM(粗利),SUM(出庫数*販売価格),SUM(振込金額),SUM(出庫経費),"
          "SUM(出庫数*手数料) "
          "FROM 販売データ WHERE 品番=%1 GROUP BY 品番")
          .arg(kv::SqlQuote(r.品番));
  TSLtabCL table;
  // Leaves before the first assignment, so a failed query changes nothing in the record.
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true)) return false;
  // Unset counts as 0 only for this subtraction: 10 received and 3 shipped leave 7, while an unset
  // quantity with 3 shipped gives -3.
  const double received = kv::IsUnsetDouble(r.仕入個数) ? 0 : r.仕入個数;
  if (table.GetRowCount() >= 1) {
    // Cells are addressed by position, counted from 1, so these numbers follow the order of the
    // SELECT list; column 1 is 品番.
    const double shipped = table.GetDouble(1, 2);
    r.在庫数 = received - (kv::IsUnsetDouble(shipped) ? 0 : shipped);
    r.粗利 = table.GetDouble(1, 3);
    r.販売価格 = table.GetDouble(1, 4);
    r.振込金額 = table.GetDouble(1, 5);
    r.出庫経費 = table.GetDouble(1, 6);
    r.手数料 = table.GetDouble(1, 7);
  } else {
    // GROUP BY gives no row for an item without sales. The stock is then the received quantity,
    // unset if that is unset, and the amounts stay unset rather than 0.
    r.在庫数 = r.仕入個数;
    r.粗利 = r.販売価格 = r.振込金額 = r.出庫経費 = r.手数料 = kv::kUnsetDouble;
  }
  return true;
}

// Text columns such as 15, 24 and 25 fall to the default and give unset. Index 11 returns the
// received total, not the field 仕入個数.
double StockFieldValue(const StockRecord& r, int index) {
  const ProjectSettingsRecord& options = ProjectSettings;
  // value × received total when the column's option asks for it: the one
  // exact product of a worked-out amount, as 在庫金額 and 出庫金額 are.
  const auto perReceived = [&](double value, bool multiply) {
    // Without the option the unit cost passes through, unset included. With it, a cost of 200 and
    // 5 received give 1000, and one unset factor makes the result unset.
    if (!multiply) return value;
    if (kv::IsUnsetDouble(value) || kv::IsUnsetDouble(r.receivedTotal)) return kv::kUnsetDouble;
    return kv::MoneyProduct(value, r.receivedTotal);
  };
  switch (index) {
    case 11: return r.receivedTotal;
    case 12: return r.発注点;
    case 13: return r.発注量;
    case 14: return r.在庫数;
    case 16: return r.出庫数;
    case 17: return perReceived(r.仕入, options.STOCKINGFEESTOCKINGNUM);
    case 18: return perReceived(r.仕入税, options.STOCKINGTAXSTOCKINGNUM);
    case 19: return perReceived(r.経費１, options.PROCESSCOSTSTOCKINGNUM);
    case 20: return perReceived(r.経費２, options.DISCRIMDOCSTOCKINGNUM);
    case 21: return perReceived(r.原価, options.COSTSTOCKINGNUM);
    case 22: return StockRecordStockAmount(r);
    case 23: return r.予定価格;
    case 26: return r.販売価格;
    case 27: return r.手数料;
    case 28: return r.振込金額;
    case 29: return r.出庫経費;
    case 30: return r.粗利;
    case 31: return StockRecordShippedAmount(r);
    case 32: return StockRecordProfitRate(r);
    default: return kv::kUnsetDouble;
  }
}

// Totals should add these values: two cells of 1.999 show 1.99 each and add up to 3.98, whereas
// the raw values would give 3.998.
double StockFieldShownValue(const StockRecord& r, int index) {
  const double value = StockFieldValue(r, index);
  return index == 32 ? ShownValue(value, kRateDecimals, kRateRounding)
                     : ShownValue(value, kFigureDecimals, kFigureRounding);
}

// The result refers to the caller's text, so it is valid only as long as that string lives.
const QString& StockFieldText(const StockRecord& r, QString& text, int index) {
  switch (index) {
    case 0:
      text = IntText(r.通し番号);
      break;
    case 1:
      text = IntText(r.棚卸);
      break;
    case 2:
      text = r.品番;
      break;
    case 3:
      text = r.商品ID;
      break;
    case 4:
      text = r.保管場所;
      break;
    case 5:
      text = r.仕入先;
      break;
    case 6:
      text = r.担当者;
      break;
    case 7:
      text = r.商品名;
      break;
    case 8:
      text = r.商品説明;
      break;
    case 9:
      text = r.URL;
      break;
    case 10:
      text = r.備考;
      break;
    case 15:
      text = r.単位;
      break;
    case 24:
      text = r.仕入日;
      break;
    case 25:
      text = r.初回仕入日;
      break;
    // The rate does not go through NumberText because it is rounded, not cut, and keeps its zero:
    // 12.25 shows as "12.3" and 12 as "12.0".
    case 32: {
      const double rate = StockRecordProfitRate(r);
      text = kv::IsUnsetDouble(rate)
                 ? QString()
                 : AddThousandsSeparators(FormatNumber(rate, kRateDecimals, kRateRounding, false)).toQString();
      break;
    }
    case 33:
      text = r.追加１;
      break;
    case 34:
      text = r.追加２;
      break;
    case 35:
      text = r.追加３;
      break;
    case 36:
      text = r.追加４;
      break;
    case 37:
      text = r.写真１;
      break;
    case 38:
      text = r.写真２;
      break;
    case 39:
      text = r.写真３;
      break;
    default:
      // The figures, from their values.
      if ((index >= 11 && index <= 31) && index != 15 && index != 24 && index != 25)
        text = NumberText(StockFieldValue(r, index));
      break;
  }
  return text;
}

// A stock of 0 gives the amount 0; only an unset factor empties the cell.
double StockRecordStockAmount(const StockRecord& r) {
  if (kv::IsUnsetDouble(r.原価) || kv::IsUnsetDouble(r.在庫数)) return kv::kUnsetDouble;
  return kv::MoneyProduct(r.原価, r.在庫数);
}

double StockRecordShippedAmount(const StockRecord& r) {
  if (kv::IsUnsetDouble(r.原価) || kv::IsUnsetDouble(r.出庫数)) return kv::kUnsetDouble;
  return kv::MoneyProduct(r.原価, r.出庫数);
}

double StockRecordProfitRate(const StockRecord& r) {
  // A profit that was never stored is no profit of 0.
  if (kv::IsUnsetDouble(r.振込金額) || r.振込金額 == 0 || kv::IsUnsetDouble(r.粗利)) return kv::kUnsetDouble;
  // 粗利 250 on 振込金額 2000 gives 12.5; a loss gives a negative rate.
  return 100 * r.粗利 / r.振込金額;
}
