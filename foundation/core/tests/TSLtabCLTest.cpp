// The query table: cells over the page store, typed access, sorting and
// searching, loading from the database, statements, table writes and files.
#include "CipherKey.h"
#include "DatabaseTestSupport.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <locale>
#include <random>

#include "AnsiCodec.h"
#include "PageFileFakes.h"
#include "TSLtabCL.h"
#include "UnsetMarkers.h"

using testdb::DbFixture;
using testdb::Scalar;
using testpage::MemoryFiles;

namespace {

// Columns count from 1, so the first name goes to column 1. Naming columns adds no data row, which
// lets the tests start from an empty table with a known layout.
void Name(TSLtabCL& t, std::initializer_list<const char*> names) {
  int c = 1;
  for (const char* n : names) t.SetColumnNameA(c++, n);
}

std::vector<std::string> Names(const TSLtabCL& t) {
  std::vector<std::string> names;
  t.GetColumnNames(names);
  return names;
}

// Copies the whole table as texts, so a test can compare rows, columns and cell contents in one
// step. Rows and columns count from 1 and the names are not part of the result, hence a table with
// names alone gives an empty vector.
std::vector<std::vector<std::string>> Rows(const TSLtabCL& t) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= t.GetRowCount(); ++r) {
    auto& row = rows.emplace_back();
    for (int c = 1; c <= t.GetColumnCount(); ++c) row.push_back(t.GetCell(r, c));
  }
  return rows;
}

using Row3 = std::array<std::string, 3>;

// Makes a repeatable row whose first field the caller fills with a key. Every 97th row has a long
// note: i = 97 gives 3000 + 97 = 3097 times the letter 't' (97 % 26 = 19). The name repeats when
// both the number (modulo 700) and the count of x (modulo 40) repeat, which is 1400 rows apart, so
// 5000 rows hold groups of equal names.
Row3 Varied(unsigned i, unsigned salt) {
  std::string note;
  if (i % 97 == 0) note.assign(3000 + i % 500, static_cast<char>('a' + i % 26));
  else if (i % 3 == 0) note = "備考" + std::to_string(i * salt);
  return {"", "商品" + std::to_string((i * 31 + salt) % 700) + std::string(i % 40, 'x'), note};
}

}  // namespace

// ------------------------------------------------------------------ storage

TEST(QueryTable, LargeTableReadsBackAfterRandomReadsSortAndRefill) {
  TSLtabCL t;
  Name(t, {"CODE", "NAME", "NOTE"});
  // The fixed seed gives the same shuffles on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::vector<unsigned> keys(5000);
  for (unsigned i = 0; i < keys.size(); ++i) keys[i] = i;
  std::shuffle(keys.begin(), keys.end(), rng);

  std::vector<Row3> expected;
  std::size_t bytes = 0;
  for (unsigned i = 0; i < keys.size(); ++i) {
    Row3 row = Varied(i, 3);
    char code[16];
    // The zero padding makes byte order agree with number order. As the keys were shuffled, the
    // rows are written out of key order and the later sort has real work to do.
    std::snprintf(code, sizeof code, "K%05u", keys[i]);
    row[0] = code;
    for (int c = 0; c < 3; ++c) {
      ASSERT_TRUE(t.SetCell(static_cast<int>(i) + 1, c + 1, row[static_cast<std::size_t>(c)]));
      bytes += row[static_cast<std::size_t>(c)].size();
    }
    expected.push_back(row);
  }
  // Guards the test itself: with less text than this the table could stay in memory, and the reads
  // below would prove nothing about the page store.
  ASSERT_GT(bytes, 4u * 65536);
  ASSERT_EQ(t.GetRowCount(), 5000);

  // Reads the rows in a new random order on each call, so access does not follow the order of
  // writing. The entries of order count from 0 and the table from 1, hence the + 1. A failing
  // ASSERT leaves the lambda at the first wrong cell but does not end the test.
  const auto checkAll = [&](const std::vector<Row3>& rows, const char* when) {
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(t.GetCell(i + 1, c + 1), rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)])
            << when << ": row " << i + 1 << " column " << c + 1;
      }
    }
  };
  checkAll(expected, "as written");

  ASSERT_TRUE(t.SortByColumn("CODE"));
  // Arrays compare by their first element first, and the codes are unique, so this gives the one
  // order that sorting the table by CODE may produce.
  std::sort(expected.begin(), expected.end());
  checkAll(expected, "sorted by a unique key");

  // A column full of equal texts: ordered, and every row still whole.
  ASSERT_TRUE(t.SortByColumn("NAME"));
  // Rows with equal names may come out in any order, so the result cannot be compared row by row.
  // Neighbours are checked for ascending names, then both sides are compared in CODE order, which
  // shows that no row was lost, doubled or mixed with another.
  std::vector<Row3> now;
  for (int r = 1; r <= t.GetRowCount(); ++r) {
    now.push_back({t.GetCell(r, 1), t.GetCell(r, 2), t.GetCell(r, 3)});
    if (r > 1) {
      ASSERT_LE(now[now.size() - 2][1], now.back()[1]) << "row " << r;
    }
  }
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, expected);

  // ClearRows drops the data but keeps the column names, which the refill by name relies on. The
  // other salt changes the product names and the short notes, so text left over from the first
  // filling would show up as a mismatch.
  t.ClearRows();
  EXPECT_EQ(Names(t), (std::vector<std::string>{"CODE", "NAME", "NOTE"}));
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetCell(1, 1), "");
  std::vector<Row3> refill;
  for (unsigned i = 0; i < 5000; ++i) {
    Row3 row = Varied(i, 17);
    row[0] = "R" + std::to_string(i);
    for (int c = 0; c < 3; ++c)
      ASSERT_TRUE(t.SetCellByName(static_cast<int>(i) + 1, Names(t)[static_cast<std::size_t>(c)],
                                  row[static_cast<std::size_t>(c)]));
    refill.push_back(row);
  }
  checkAll(refill, "after ClearRows and refill");
}

TEST(QueryTable, SmallTableStaysInMemoryAndCellsOfAnyLengthRoundTrip) {
  // Declared outside the inner block, so the table is destroyed while the fake files still exist.
  MemoryFiles files;
  {
    TSLtabCL t;
    Name(t, {"A", "B"});
    for (int r = 1; r <= 300; ++r) t.SetCell(r, 1, "行" + std::to_string(r));
    EXPECT_EQ(t.GetCell(300, 1), "行300");
    EXPECT_FALSE(files.state->made) << "a table under 64 KiB needs no page file";

    // One cell larger than 64 KiB. The letters repeat every 23 bytes, and 23 divides no power of
    // two, so a piece of the text put back at an offset wrong by such a size would read
    // differently. Row 300 is read again afterwards to show that the big cell did not disturb its
    // neighbours.
    std::string big(100 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('A' + i % 23);
    ASSERT_TRUE(t.SetCell(2, 2, big));
    EXPECT_EQ(t.GetCell(2, 2), big);
    EXPECT_EQ(t.GetCell(300, 1), "行300");
  }
}

TEST(QueryTable, RowsColumnsAndNames) {
  TSLtabCL t;
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetColumnCount(), 0);
  // The name "A" is given twice on purpose: access by name must settle on column 1, while column 3
  // stays reachable by number only.
  Name(t, {"A", "B", "A", "数量"});
  EXPECT_EQ(t.GetRowCount(), 0) << "names alone make no data row";
  t.SetSubHeader(1, "sub");
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetSubHeader(1), "sub");
  ASSERT_TRUE(t.SetCellByName(1, "A", "v"));
  EXPECT_EQ(t.GetRowCount(), 1);
  EXPECT_EQ(t.GetCell(1, 1), "v") << "with two columns of one name the first wins";
  EXPECT_EQ(t.GetCell(1, 3), "");

  EXPECT_FALSE(t.SetCellByName(1, "a", "x")) << "names compare with their letter case";
  EXPECT_EQ(t.GetCellByName(1, "a"), "");
  EXPECT_EQ(t.GetCellByName(1, "無い"), "");
  EXPECT_EQ(t.GetCell(7, 9), "") << "outside the table";
  EXPECT_EQ(t.GetCellByNameOr(1, "B", "既定"), "既定");

  // The suffix tells which arguments are wide: W takes name and value as QString, AW a narrow name
  // with a wide value, WA a wide name with a narrow value. They reach the same cells, so text
  // written in one form can be read in another.
  ASSERT_TRUE(t.SetCellByNameW(1, QStringLiteral("数量"), QStringLiteral("５個")));
  EXPECT_EQ(t.GetCellByName(1, "数量"), "５個");
  ASSERT_TRUE(t.SetCellByNameAW(1, "B", QStringLiteral("ｂ")));
  ASSERT_TRUE(t.SetCellByNameWA(1, QStringLiteral("B"), "b2"));
  EXPECT_EQ(t.GetCellByNameW(1, QStringLiteral("B")), "b2");

  // Renaming a column is seen by the next access by name.
  t.SetColumnName(2, QStringLiteral("C"));
  // A lookup that remembered the old position of a name would still find "B" here, so renaming has
  // to make such knowledge invalid.
  EXPECT_EQ(t.GetCellByName(1, "C"), "b2");
  EXPECT_EQ(t.GetCellByName(1, "B"), "");
  // So is a new column written through a cell.
  t.SetCellAt(0, 5, "F");
  // SetCellAt counts rows and columns from 0, and its row 0 holds the column names. Column 5 there
  // is column 6 here, so the table grew from four columns to six, and "F" can be used as a name at
  // once.
  EXPECT_TRUE(t.SetCellByName(1, "F", "f"));
  EXPECT_EQ(t.GetColumnCount(), 6);
  EXPECT_FALSE(t.SetCellAt(-1, 0, "x"));
}

TEST(QueryTable, TypedGettersReadLikeTheCRoutines) {
  struct Case {
    const char* text;
    std::int32_t asInt;
    double asDouble;
  };
  // Reading takes the longest number at the start of the text. As an int, "12.7" stops at the
  // point and gives 12, and "1e3" stops at the e and gives 1, while as a double it is 1000. Values
  // beyond 32 bits go to the nearest limit. Text without a number gives 0, but an empty cell gives
  // the unset marker, so the two can be told apart.
  const Case cases[] = {
      {"12.7", 12, 12.7},
      {"abc", 0, 0.0},
      {"", kv::kUnsetInt, kv::kUnsetDouble},
      {"  -5x", -5, -5.0},
      {"+3", 3, 3.0},
      {"1e3", 1, 1000.0},
      {"-0.25", 0, -0.25},
      {"99999999999", 2147483647, 99999999999.0},
      {"-99999999999", -2147483647 - 1, -99999999999.0},
  };
  TSLtabCL t;
  Name(t, {"V"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("cell \"") + c.text + "\"");
    ASSERT_TRUE(t.SetCellByName(1, "V", c.text));
    EXPECT_EQ(t.GetIntByName(1, "V"), c.asInt);
    EXPECT_EQ(t.GetIntByNameW(1, QStringLiteral("V")), c.asInt);
    EXPECT_EQ(t.GetInt(1, 1), c.asInt);
    EXPECT_EQ(t.GetDoubleByName(1, "V"), c.asDouble);
    EXPECT_EQ(t.GetDoubleByNameW(1, QStringLiteral("V")), c.asDouble);
    // The fallback of the Or getters replaces an empty cell only. "abc" still reads as 0, not as
    // 42.
    const bool empty = *c.text == '\0';
    EXPECT_EQ(t.GetIntByNameOr(1, "V", 42), empty ? 42 : c.asInt);
    EXPECT_EQ(t.GetDoubleByNameOr(1, "V", 4.5), empty ? 4.5 : c.asDouble);
  }
  // A column that does not exist reads like an empty cell: the marker without a fallback, the
  // fallback when there is one.
  EXPECT_EQ(t.GetIntByName(1, "W"), kv::kUnsetInt);
  EXPECT_EQ(t.GetDoubleByName(1, "W"), kv::kUnsetDouble);
  EXPECT_EQ(t.GetIntByNameOr(1, "W", 7), 7);

  const struct {
    const char* text;
    std::uint32_t value;
  } hex[] = {{"ff", 255}, {"0x1A", 26}, {" 00c0ffee", 0xc0ffee}, {"zz", 0}, {"", 0}};
  // Hex reading skips leading blanks and accepts the 0x prefix as well as bare digits. Unlike the
  // int getter it has no unset marker, so an empty cell gives 0 just as unreadable text does.
  for (const auto& h : hex) {
    t.SetCellByName(1, "V", h.text);
    EXPECT_EQ(t.GetHexByName(1, "V"), h.value) << h.text;
  }
}

TEST(QueryTable, TypedSettersWriteFixedTexts) {
  TSLtabCL t;
  Name(t, {"N"});
  // The precision is the largest number of decimals, and zeros at their end are dropped together
  // with a bare point: 3.0 at 2 gives "3", 2.0 / 3 at 3 gives "0.667". Zeros before the point
  // stay, as in "100". With -1 the value gets the digits it needs. A negative value rounded to
  // zero keeps its sign, so -0.001 at 2 gives "-0". The unset marker becomes an empty cell.
  const struct {
    double value;
    int precision;
    const char* text;
  } doubles[] = {
      {1234.5, 2, "1234.5"}, {3.0, 2, "3"},          {kv::kUnsetDouble, 2, ""},
      {100.0, 0, "100"},     {1.5, -1, "1.5"},       {0.1, -1, "0.1"},
      {2.0 / 3, 3, "0.667"}, {-0.001, 2, "-0"},      {1e20, 0, "100000000000000000000"},
      {-12.0, 4, "-12"},     {1234567.891, -1, "1234567.891"},
      {0.5, 100, "0.5"},  // more decimals than the usual room
      {-1.7976931348623157e308, 6,  // the longest text: every digit of the largest double
       "-1797693134862315708145274237317043567980705675258449965989174768031572607800285"
       "38760589558632766878171540458953514382464234321326889464182768467546703537516986"
       "04991057655128207624549009038932894407586850845513394230458323690322294816580855"
       "9332123348274797826204144723168738177180919299881250404026184124858368"},
  };
  for (const auto& d : doubles) {
    ASSERT_TRUE(t.SetDoubleByNameW(1, QStringLiteral("N"), d.value, d.precision));
    EXPECT_EQ(t.GetCell(1, 1), d.text) << d.value << " at " << d.precision;
  }
  // The marker is written as an empty cell, which the getters turn back into the marker. The
  // smallest int is spelled as a subtraction because the literal 2147483648 does not fit an int
  // before the minus applies.
  const struct {
    std::int32_t value;
    const char* text;
  } ints[] = {{kv::kUnsetInt, ""}, {-5, "-5"}, {0, "0"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& i : ints) {
    ASSERT_TRUE(t.SetIntByNameW(1, QStringLiteral("N"), i.value));
    EXPECT_EQ(t.GetCell(1, 1), i.text);
    ASSERT_TRUE(t.SetInt(1, 1, i.value));
    EXPECT_EQ(t.GetCell(1, 1), i.text);
  }
  // The last argument is a least width: 0xff is filled up to four digits, while 0xabcdef keeps all
  // six at width 2 rather than losing the upper ones.
  ASSERT_TRUE(t.SetHexByName(1, "N", 0xff, 4));
  EXPECT_EQ(t.GetCell(1, 1), "00ff");
  ASSERT_TRUE(t.SetHexByName(1, "N", 0xabcdef, 2));
  EXPECT_EQ(t.GetCell(1, 1), "abcdef");
  // Setters by name report a column that does not exist instead of adding it.
  EXPECT_FALSE(t.SetIntByName(1, "M", 1));
  EXPECT_FALSE(t.SetDoubleByName(1, "M", 1.0, 2));
}

// ------------------------------------------------------------------ sorting and searching

TEST(QueryTable, SortsByBytesAndFindsRunsOfEqualRows) {
  TSLtabCL t;
  Name(t, {"K", "V"});
  const char* keys[] = {"10", "9", ""};
  for (int r = 0; r < 3; ++r) {
    t.SetCell(r + 1, 1, keys[r]);
    t.SetCell(r + 1, 2, std::string("v") + keys[r]);
  }
  // Keys compare as bytes, not as numbers: the empty text comes first, and "10" precedes "9"
  // because '1' is less than '9'. Column V must travel with its key, which the second cell of each
  // row shows.
  ASSERT_TRUE(t.SortByColumn("K"));
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"", "v"}, {"10", "v10"}, {"9", "v9"}}));
  EXPECT_FALSE(t.SortByColumn("k"));

  // Runs of equal keys at every place of tables of several lengths: the
  // binary search lands on different members of the run.
  const struct {
    std::vector<const char*> keys;
    const char* text;
    // Row numbers count from 1 and both ends belong to the run. A first of 0 marks a case where
    // nothing may be found, and the outputs are not looked at then.
    int first, last;
  } cases[] = {
      {{"a", "b", "c", "d", "d", "d", "e", "f"}, "d", 4, 6},
      {{"a", "b", "c", "d", "d", "d"}, "d", 4, 6},
      {{"a", "b", "c", "d", "d", "d", "e", "f", "g", "h", "i"}, "d", 4, 6},
      {{"d", "d", "d", "e"}, "d", 1, 3},
      {{"d", "d", "d", "d", "d"}, "d", 1, 5},
      {{"a", "b", "c"}, "c", 3, 3},
      {{"a", "b", "c"}, "a", 1, 1},
      {{"a", "c"}, "b", 0, 0},
      {{"a", "c"}, "z", 0, 0},
  };
  for (const auto& c : cases) {
    TSLtabCL s;
    Name(s, {"K"});
    // The keys are written in ascending byte order, which the binary search needs; no sort runs
    // before FindRows here.
    for (std::size_t i = 0; i < c.keys.size(); ++i) s.SetCell(static_cast<int>(i) + 1, 1, c.keys[i]);
    int first = -1, last = -1;
    const bool found = s.FindRows(first, last, "K", c.text);
    EXPECT_EQ(found, c.first != 0) << c.keys.size() << " rows, " << c.text;
    if (found) {
      EXPECT_EQ(first, c.first) << c.keys.size() << " rows, " << c.text;
      EXPECT_EQ(last, c.last) << c.keys.size() << " rows, " << c.text;
    }
  }
  int first = 0, last = 0;
  // With no data rows even the empty text finds nothing, and the search must not touch a row that
  // is not there.
  TSLtabCL empty;
  Name(empty, {"K"});
  EXPECT_FALSE(empty.FindRows(first, last, "K", ""));
}

TEST(QueryTable, SelectsDeletesAndClearsRows) {
  TSLtabCL source;
  Name(source, {"K", "V"});
  const char* rows[][2] = {{"a", "1"}, {"b", "2"}, {"b", "3"}, {"c", "4"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) source.SetCell(r + 1, c + 1, rows[r][c]);

  TSLtabCL target;
  Name(target, {"X"});
  target.SetCell(1, 1, "old");
  // A match replaces the target as a whole: the column X and its old row give way to the source's
  // names and the matching rows. The selection relies on equal keys standing together in sorted
  // order, as they do in this source.
  ASSERT_TRUE(TSLtabCL::SelectRowsInto(source, target, "K", "b"));
  EXPECT_EQ(Names(target), (std::vector<std::string>{"K", "V"}));
  EXPECT_EQ(Rows(target), (std::vector<std::vector<std::string>>{{"b", "2"}, {"b", "3"}}));
  EXPECT_FALSE(TSLtabCL::SelectRowsInto(source, target, "K", "z"));
  EXPECT_EQ(target.GetRowCount(), 2) << "no match leaves the target alone";
  // Source and target may be the same object, so the matching rows have to be taken out before the
  // old contents are dropped.
  ASSERT_TRUE(TSLtabCL::SelectRowsInto(source, source, "K", "c"));
  EXPECT_EQ(Rows(source), (std::vector<std::vector<std::string>>{{"c", "4"}}));

  TSLtabCL t;
  Name(t, {"K"});
  for (int r = 1; r <= 4; ++r) t.SetCell(r, 1, std::to_string(r));
  // Valid rows run from 1 to the row count; 0 and count + 1 are refused, and the three checks
  // afterwards show that a refusal removed nothing.
  EXPECT_FALSE(t.DeleteRow(0));
  EXPECT_FALSE(t.DeleteRow(5));
  ASSERT_TRUE(t.DeleteRow(2));
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"1"}, {"3"}, {"4"}}));
  t.SetCell(4, 1, "new");
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"1"}, {"3"}, {"4"}, {"new"}}))
      << "the deleted row comes back empty";
  // The result is 1 for done and 0 for refused. Both rows must exist, so row 5 of 4 and row 0
  // fail, while swapping a row with itself counts as done.
  EXPECT_EQ(t.SwapRows(1, 5), 0);
  EXPECT_EQ(t.SwapRows(0, 1), 0);
  EXPECT_EQ(t.SwapRows(2, 2), 1);
  EXPECT_EQ(t.SwapRows(1, 4), 1);
  EXPECT_EQ(t.GetCell(1, 1), "new");

  // Clear goes further than ClearRows: the column names are dropped too, and asking for a name
  // then gives an empty text.
  t.Clear();
  EXPECT_EQ(t.GetColumnCount(), 0);
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetColumnName(1), "");
}

// ------------------------------------------------------------------ with a database

class QueryTableDb : public DbFixture {
 protected:
  void SetUp() override {
    // The base class comes first, because the statements below need its open database.
    DbFixture::SetUp();
    // Execute answers false for CREATE TABLE although the table is made, since its result tells
    // whether rows were changed. That the tables exist shows when the tests insert into them.
    for (const char* sql : {"CREATE TABLE T (CODE VarChar(50),NAME VarChar(255),QTY INTEGER)",
                            "CREATE TABLE 在庫 (品番 VarChar(32),商品説明 Memo,原価 MONEY,在庫数 INTEGER)",
                            "CREATE TABLE ABC (A VarChar(10),B VarChar(10),C VarChar(10))"})
      ASSERT_FALSE(db.Execute(sql));
  }
};

TEST_F(QueryTableDb, LoadsQueries) {
  TSLtabCL t;
  ASSERT_TRUE(t.LoadQuery(db, "SELECT * FROM T", true));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"CODE", "NAME", "QTY"}));
  // A query without rows still succeeds and sets the column names, so an empty result differs from
  // a refused statement.
  EXPECT_EQ(t.GetRowCount(), 0);

  ASSERT_TRUE(db.Execute("INSERT INTO 在庫 VALUES('P1',NULL,1.5,NULL)"));
  ASSERT_TRUE(db.Execute("INSERT INTO 在庫 VALUES('P2',' ',0,7)"));
  ASSERT_TRUE(t.LoadTableW(db, QStringLiteral("在庫")));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"品番", "商品説明", "原価", "在庫数"}));
  // NULL and a text of a single blank both arrive as an empty cell, while the number 0 stays "0".
  // That keeps a real zero apart from the unset marker the typed getters give for the empty cells
  // below.
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"P1", "", "1.5", ""}, {"P2", "", "0", "7"}}));
  EXPECT_EQ(t.GetFetchedCount(), 2);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(t.GetIntByNameW(r, QStringLiteral("商品説明")), kv::kUnsetInt);
    EXPECT_EQ(t.GetDoubleByNameW(r, QStringLiteral("商品説明")), kv::kUnsetDouble);
  }
  EXPECT_EQ(t.GetDoubleByName(1, "原価"), 1.5);
  EXPECT_EQ(t.GetIntByName(1, "在庫数"), kv::kUnsetInt);

  // A refused statement leaves the table as it was.
  EXPECT_FALSE(t.LoadQuery(db, "SELECT * FROM 無い表", true));
  EXPECT_FALSE(t.LoadQueryW(db, QStringLiteral("SELEKT"), false));
  EXPECT_EQ(t.GetRowCount(), 2);
  EXPECT_EQ(t.GetCell(2, 1), "P2");

  // Without reset, existing columns are filled by position.
  ASSERT_TRUE(db.Execute("INSERT INTO ABC VALUES('a1','b1','c1')"));
  TSLtabCL xy;
  Name(xy, {"X", "Y"});
  // The row lies beyond the single row the query returns, so it would survive if loading by
  // position only overwrote cells. The rows are dropped and the names X and Y kept; the third
  // field finds no column and is left out.
  xy.SetCell(5, 1, "old row");
  ASSERT_TRUE(xy.LoadQuery(db, "SELECT * FROM ABC", false));
  EXPECT_EQ(Names(xy), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Rows(xy), (std::vector<std::vector<std::string>>{{"a1", "b1"}}));
  // A query with fewer fields than columns fills what it has.
  ASSERT_TRUE(t.LoadQuery(db, "SELECT A FROM ABC", false));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"品番", "商品説明", "原価", "在庫数"}));
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"a1", "", "", ""}}));
  // With reset, the names come from the query.
  ASSERT_TRUE(xy.LoadQuery(db, "SELECT C,A FROM ABC", true));
  EXPECT_EQ(Names(xy), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(Rows(xy), (std::vector<std::vector<std::string>>{{"c1", "a1"}}));
}

// A query read in parts hands over the rows LoadQuery loads, a part of at
// most the given size at a time, each with the query's names; the database
// object reads them without keeping them.
TEST_F(QueryTableDb, LoadsAQueryInPartsAsLoadQueryLoadsIt) {
  ASSERT_TRUE(db.BeginTrans());
  for (int i = 1; i <= 7; ++i)
    ASSERT_TRUE(db.Execute("INSERT INTO 在庫 VALUES('P" + std::to_string(i) + "'," + (i == 3 ? "' '" : "'説明'") +
                           "," + (i == 5 ? "NULL" : std::to_string(i) + ".25") + "," + std::to_string(i * 10) + ")"));
  ASSERT_TRUE(db.CommitTrans());
  // The quantities are all different, so the order is fixed and the two ways of reading can be
  // compared row by row. The last column repeats a field under another name, which the parts must
  // carry as well.
  const std::string sql = "SELECT 在庫.*, 在庫.品番 AS 写し FROM 在庫 ORDER BY 在庫数 DESC";
  TSLtabCL whole;
  ASSERT_TRUE(whole.LoadQuery(db, sql, true));
  ASSERT_EQ(whole.GetRowCount(), 7);

  for (int size : {1, 3, 7, 50}) {
    SCOPED_TRACE(size);
    TSLtabCL t;
    Name(t, {"left", "over"});
    // Old names and a far row are put in first, because neither may leak into the parts.
    t.SetCell(9, 1, "old row");
    std::vector<std::vector<std::string>> rows;
    std::vector<int> sizes;
    // The rows are copied inside the callback, as the table itself holds none once the call
    // returns.
    ASSERT_TRUE(t.LoadQueryInParts(db, sql, size, [&](const TSLtabCL& part) {
      EXPECT_EQ(Names(part), Names(whole));
      sizes.push_back(part.GetRowCount());
      for (auto& row : Rows(part)) rows.push_back(row);
    }));
    EXPECT_EQ(rows, Rows(whole));
    // Every part but the last is full, and the last takes the rest: size 3 gives 3, 3 and 7 - 3 *
    // 2 = 1. With size 7 or 50 there is one part of 7, and no empty part may follow it.
    for (std::size_t k = 0; k < sizes.size(); ++k)
      EXPECT_EQ(sizes[k], k + 1 < sizes.size() ? size : 7 - size * int(k)) << k;
    EXPECT_EQ(t.GetRowCount(), 0);
    // The fetched count covers all parts together, although the table is empty by now.
    EXPECT_EQ(t.GetFetchedCount(), 7);
  }

  // No rows: no part. A refused statement hands nothing over.
  TSLtabCL t;
  int parts = 0;
  ASSERT_TRUE(t.LoadQueryInParts(db, "SELECT * FROM T", 5, [&](const TSLtabCL&) { ++parts; }));
  EXPECT_EQ(parts, 0);
  // The names come from the query even though no part was handed over.
  EXPECT_EQ(Names(t), (std::vector<std::string>{"CODE", "NAME", "QTY"}));
  EXPECT_FALSE(t.LoadQueryInParts(db, "SELECT * FROM 無い表", 5, [&](const TSLtabCL&) { ++parts; }));
  EXPECT_EQ(parts, 0);

  // The database object's own reading: names as a recordset gives them.
  std::vector<std::string> names;
  std::vector<std::string> codes;
  // Quantities are ten times the row number, so the condition keeps P1 and P2.
  ASSERT_TRUE(db.ReadRecords("SELECT 品番, 原価 FROM 在庫 WHERE 在庫数 < 30 ORDER BY 品番", names,
                             [&](const std::vector<DbValue>& row) { codes.push_back(row.at(0).ToText() + "=" + row.at(1).ToText()); }));
  EXPECT_EQ(names, (std::vector<std::string>{"品番", "原価"}));
  EXPECT_EQ(codes, (std::vector<std::string>{"P1=1.25", "P2=2.25"}));
  // At this level a refused statement throws, whereas the loading methods of the table turn it
  // into false.
  EXPECT_THROW(db.ReadRecords("SELEKT", names, [](const std::vector<DbValue>&) {}), DbError);
}

// The engine can fail in the middle of a result (here a conversion that
// refuses the third row's text). A failure before the first row leaves the
// table as it was; one after some rows leaves no data rows, never a part
// that would read as the whole result.
TEST_F(QueryTableDb, QueryFailingWhileReadLeavesNoPartOfItsRows) {
  ASSERT_TRUE(db.BeginTrans());
  // The third row's NAME is no number, so the conversion gives A and B and then fails on C; row D
  // behind it would convert again.
  for (const char* row : {"'A','1',1", "'B','2',2", "'C','x',3", "'D','4',4"})
    ASSERT_TRUE(db.Execute(std::string("INSERT INTO T VALUES(") + row + ")"));
  ASSERT_TRUE(db.CommitTrans());
  const std::vector<std::vector<std::string>> oldRows{{"A", "1", "1"}, {"B", "2", "2"}};
  struct Case {
    const char* what;
    const char* sql;
    bool reset;
    std::vector<std::string> names;  // after the load
    std::vector<std::vector<std::string>> rows;
    int fetched;
  };
  // No ORDER BY: a sort would convert every row before the first is read.
  const char* late = "SELECT CODE, acc_long(NAME) AS N FROM T";
  // Leaving out the first two rows makes C the first one read, so this query fails before it has
  // delivered anything.
  const char* first = "SELECT CODE, acc_long(NAME) AS N FROM T WHERE QTY >= 3";
  // The late cases fail after two good rows: the old rows are already gone, so the table ends
  // without data and with a count of 0, and with reset it has the query's names by then. The early
  // cases fail before anything was replaced, so names, rows and count stay as they were.
  const std::vector<Case> cases{
      {"late, reset", late, true, {"CODE", "N"}, {}, 0},
      {"late, by position", late, false, {"X", "Y", "Z"}, {}, 0},
      {"first row, reset", first, true, {"X", "Y", "Z"}, oldRows, 2},
      {"first row, by position", first, false, {"X", "Y", "Z"}, oldRows, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSLtabCL t;
    Name(t, {"X", "Y", "Z"});
    // Loaded by position, so the names X, Y and Z stay and can be told from those of the failing
    // query. This load sets the fetched count to the 2 that the early cases must keep.
    ASSERT_TRUE(t.LoadQuery(db, "SELECT * FROM T WHERE QTY < 3 ORDER BY QTY", false));
    ASSERT_EQ(Rows(t), oldRows);

    EXPECT_FALSE(t.LoadQuery(db, c.sql, c.reset));
    EXPECT_EQ(Names(t), c.names);
    EXPECT_EQ(Rows(t), c.rows);
    EXPECT_EQ(t.GetFetchedCount(), c.fetched);
  }
  // The database stays usable.
  TSLtabCL t;
  ASSERT_TRUE(t.LoadQuery(db, "SELECT CODE FROM T WHERE QTY < 3", true));
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"A"}, {"B"}}));
}

TEST_F(QueryTableDb, FailingPageFileIsReportedNotRead) {
  ASSERT_TRUE(db.BeginTrans());
  // 120 rows of 1000 characters make about 120,000 bytes, more than the 64 KiB a table can hold
  // without a page file, so this load depends on one.
  for (int i = 0; i < 120; ++i)
    ASSERT_TRUE(db.Execute("INSERT INTO 在庫 VALUES('P" + std::to_string(i) + "','" +
                           std::string(1000, 'd') + "',1,1)"));
  ASSERT_TRUE(db.CommitTrans());
  for (const bool noFile : {true, false}) {
    SCOPED_TRACE(noFile ? "no page file" : "disk full");
    auto state = std::make_shared<testpage::FileState>();
    state->failWrites = true;
    // The two runs cover both ways to fail: no file can be made at all, or a file exists and
    // refuses its writes. The scope is declared before the table, so the factory stays in place
    // for the table's whole life.
    kv::ScopedPageFileFactory scope([&]() -> std::unique_ptr<kv::PageFile> {
      if (noFile) return nullptr;
      return std::make_unique<testpage::MemoryPageFile>(state);
    });
    TSLtabCL t;
    EXPECT_FALSE(t.LoadTable(db, "在庫"));
    // After the failure the table may still count rows, but each cell has to read as empty. Part
    // of a text, or the text of another row, would look like valid data to a caller.
    for (int r = 1; r <= t.GetRowCount(); ++r)
      for (int c = 1; c <= t.GetColumnCount(); ++c) {
        const std::string cell = t.GetCell(r, c);
        ASSERT_TRUE(cell.empty()) << "row " << r << " column " << c << " read " << cell.substr(0, 20);
      }
    // The failure sticks to the table: a later write and a statement build are refused too, and
    // the build empties its output, so a caller cannot run an old statement by mistake.
    EXPECT_FALSE(t.SetCell(1, 1, "x"));
    std::string sql = "unchanged";
    EXPECT_FALSE(t.BuildInsertSql(db, 1, "在庫", sql));
    EXPECT_EQ(sql, "");

    // A small result after that loads normally again.
    ASSERT_TRUE(t.LoadQuery(db, "SELECT 品番 FROM 在庫 WHERE 品番='P7'", true));
    // The failing factory is still installed. The load succeeds because one short cell fits in
    // memory, and it also ends the failed state left by the big load.
    EXPECT_EQ(t.GetCell(1, 1), "P7");
  }
}

TEST_F(QueryTableDb, InsertStatementsFollowTheTableFields) {
  TSLtabCL t;
  // Columns in another order, one the table lacks; QTY written as text.
  Name(t, {"NAME", "EXTRA", "CODE"});
  t.SetCellByName(1, "CODE", "A1");
  t.SetCellByName(1, "NAME", "rock'n'roll");
  t.SetCellByName(1, "EXTRA", "ignored");
  std::string sql;
  ASSERT_TRUE(t.BuildInsertSql(db, 1, "T", sql));
  // The values follow the order of the table's fields, not that of the columns. QTY has no column
  // and becomes NULL, EXTRA has no field and is left out, and each quote inside a text is doubled,
  // which the SELECT below undoes.
  EXPECT_EQ(sql, "INSERT INTO T VALUES('A1','rock''n''roll',NULL)");
  ASSERT_TRUE(db.Execute(sql));
  EXPECT_EQ(Scalar(db, "SELECT NAME FROM T"), "rock'n'roll");

  TSLtabCL n;
  Name(n, {"QTY", "CODE"});
  n.SetCell(1, 1, "12");
  QString wide;
  ASSERT_TRUE(n.BuildInsertSqlW(db, 1, QStringLiteral("T"), wide));
  // An insert puts numbers in quotes as well and leaves the conversion to the engine. A column
  // with an empty cell (CODE) and a field without a column (NAME) both give NULL.
  EXPECT_EQ(wide, QStringLiteral("INSERT INTO T VALUES(NULL,NULL,'12')"));

  // A missing table gives no statement; the next build for T reads T's
  // fields again.
  wide = QStringLiteral("unchanged");
  EXPECT_FALSE(n.BuildInsertSqlW(db, 1, QStringLiteral("無い表"), wide));
  EXPECT_EQ(wide, QString());
  // Execute answers false here too although the column is added. The fourth value in the next
  // statement stands for NOTE and shows that the field list was read anew.
  ASSERT_FALSE(db.Execute("ALTER TABLE T ADD COLUMN NOTE Memo"));
  ASSERT_TRUE(n.BuildInsertSql(db, 1, "T", sql));
  EXPECT_EQ(sql, "INSERT INTO T VALUES(NULL,NULL,'12',NULL)");
}

TEST_F(QueryTableDb, UpdateStatementsQuoteByFieldType) {
  // Fields named in keys form the WHERE part, the other fields of the table form the SET list,
  // each in the table's field order. Texts are quoted with inner quotes doubled, numbers in QTY
  // stand bare, and an empty cell in the SET list becomes NULL. The EXTRA column is no field of T
  // and must not appear anywhere.
  const struct {
    std::vector<std::string> keys;
    const char* code;
    const char* name;
    const char* qty;
    const char* sql;
  } cases[] = {
      {{"CODE"}, "A1", "", "5", "UPDATE T SET NAME = NULL ,QTY = 5 WHERE CODE = 'A1'"},
      {{"CODE"}, "A1", "it's", "", "UPDATE T SET NAME = 'it''s' ,QTY = NULL WHERE CODE = 'A1'"},
      {{"CODE", "NAME"}, "A1", "x", "12", "UPDATE T SET QTY = 12 WHERE CODE = 'A1' AND NAME = 'x' "},
      {{"CODE", "QTY"}, "", "x", "-1.5", "UPDATE T SET NAME = 'x' WHERE CODE = 'NULL' AND QTY = -1.5 "},
      {{"QTY"}, "A1", "x", "", "UPDATE T SET CODE = 'A1' ,NAME = 'x' WHERE QTY = NULL"},
      {{"NOPE"}, "A1", "x", "1", "UPDATE T SET CODE = 'A1' ,NAME = 'x' ,QTY = 1 WHERE "},
  };
  for (const auto& c : cases) {
    TSLtabCL t;
    Name(t, {"CODE", "NAME", "QTY", "EXTRA"});
    t.SetCell(1, 1, c.code);
    t.SetCell(1, 2, c.name);
    t.SetCell(1, 3, c.qty);
    t.SetCell(1, 4, "not a field");
    std::string sql;
    ASSERT_TRUE(t.BuildUpdateSql(db, 1, "T", c.keys, sql));
    EXPECT_EQ(sql, c.sql);
  }
  TSLtabCL t;
  Name(t, {"CODE"});
  QString wide = QStringLiteral("unchanged");
  EXPECT_FALSE(t.BuildUpdateSqlW(db, 1, QStringLiteral("無い表"), {QStringLiteral("CODE")}, wide));
  EXPECT_EQ(wide, QString());
}

// Cell texts never change what a statement does: they can only be values.
TEST_F(QueryTableDb, CellTextsStayValues) {
  ASSERT_TRUE(db.Execute("INSERT INTO T VALUES('K1','keep',1)"));
  ASSERT_TRUE(db.Execute("INSERT INTO T VALUES('K2','keep',2)"));
  TSLtabCL t;
  Name(t, {"CODE", "NAME", "QTY"});
  // The quote in the cell is doubled, so the text goes on past it and the DELETE behind it is
  // stored as plain characters.
  t.SetCell(1, 1, "X'); DELETE FROM T; --");
  t.SetCell(1, 2, "a' OR '1'='1");
  std::string sql;
  ASSERT_TRUE(t.BuildInsertSql(db, 1, "T", sql));
  ASSERT_TRUE(db.Execute(sql));
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T"), "3");
  // The new row is the one with an empty QTY, stored as NULL, so this condition picks it out from
  // K1 and K2.
  EXPECT_EQ(Scalar(db, "SELECT NAME FROM T WHERE QTY IS NULL"), "a' OR '1'='1");

  // A number field whose cell is no number is quoted, so it cannot widen
  // the WHERE or add to the SET list.
  t.SetCell(1, 2, "changed");
  t.SetCell(1, 3, "1 OR 1=1");
  ASSERT_TRUE(t.BuildUpdateSql(db, 1, "T", {"QTY"}, sql));
  EXPECT_EQ(sql, "UPDATE T SET CODE = 'X''); DELETE FROM T; --' ,NAME = 'changed' WHERE QTY = '1 OR 1=1'");
  // Execute answers false because no row was changed: the quantity is compared with the whole
  // quoted text, which equals neither 1 nor 2.
  EXPECT_FALSE(db.Execute(sql));
  // Here the WHERE does match, as the cell still holds the CODE inserted above. The quoted text is
  // then one value for QTY, which the engine refuses for a number field, so NAME is never set to
  // 'x'.
  t.SetCell(1, 3, "0, NAME = 'x'");
  ASSERT_TRUE(t.BuildUpdateSql(db, 1, "T", {"CODE"}, sql));
  EXPECT_FALSE(db.Execute(sql));
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T WHERE NAME = 'keep'"), "2");
}

TEST_F(QueryTableDb, LongGoodsDescriptionBuildsAndRuns) {
  // The size counts UTF-8 bytes. One piece has 21 bytes but 9 characters, so the loop stops after
  // 1429 pieces with 30009 bytes and 12861 characters. Doubling one quote per piece makes the
  // statement longer still, well over the 10000 asserted below.
  std::string description;
  while (description.size() < 30000) description += "説明'テキスト\r\n";  // 10,000+ characters
  TSLtabCL t;
  Name(t, {"品番", "商品説明", "原価"});
  t.SetCellByName(1, "品番", "P1");
  t.SetCellByName(1, "商品説明", description);
  t.SetCellByName(1, "原価", "120");
  QString sql;
  ASSERT_TRUE(t.BuildInsertSqlW(db, 1, QStringLiteral("在庫"), sql));
  ASSERT_GT(sql.size(), 10000);
  ASSERT_TRUE(db.Execute(sql));
  // The table holds this single row, so no condition is needed. Quotes, line ends and Japanese
  // text must come back unchanged in full length.
  EXPECT_EQ(Scalar(db, "SELECT 商品説明 FROM 在庫"), description);

  t.SetCellByName(1, "商品説明", description + "追記");
  ASSERT_TRUE(t.BuildUpdateSqlW(db, 1, QStringLiteral("在庫"), {QStringLiteral("品番")}, sql));
  ASSERT_TRUE(db.Execute(sql));
  EXPECT_EQ(Scalar(db, "SELECT 商品説明 FROM 在庫"), description + "追記");
}

TEST_F(QueryTableDb, WholeTableWrites) {
  TSLtabCL t;
  Name(t, {"CODE", "NAME", "QTY"});
  const char* rows[][3] = {{"A1", "it's", "3"}, {"A2", "", ""}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) t.SetCell(r + 1, c + 1, rows[r][c]);

  ASSERT_TRUE(t.ReplaceTable(db, "T")) << "an empty table is replaced although nothing is deleted";
  EXPECT_EQ(Scalar(db, "SELECT NAME FROM T WHERE CODE='A1'"), "it's") << "stored as given";
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T WHERE QTY IS NULL"), "1");
  TSLtabCL back;
  ASSERT_TRUE(back.LoadQuery(db, "SELECT * FROM T ORDER BY CODE", true));
  // The empty cells of A2 went in as NULL and come back as empty cells, so a written table reads
  // back equal to its source.
  EXPECT_EQ(Rows(back), Rows(t));

  ASSERT_TRUE(t.AppendToTable(db, "T"));
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T"), "4");
  // The append before it made four rows; a replacement has to remove all of them, not just those
  // equal to its own, and end with two.
  ASSERT_TRUE(t.ReplaceTableW(db, QStringLiteral("T")));
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T"), "2");

  // A row the engine refuses undoes the whole write, the delete included.
  t.SetCell(2, 3, "abc");
  // The bad number is in the second row, so by then the old rows are deleted and the first new row
  // is in. A count of 2 afterwards is right only if both steps were taken back.
  EXPECT_FALSE(t.ReplaceTable(db, "T"));
  EXPECT_FALSE(t.AppendToTable(db, "T"));
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T"), "2");
  EXPECT_FALSE(t.ReplaceTable(db, "無い表"));
  EXPECT_FALSE(t.AppendToTable(db, "無い表"));
  // A delete the engine refuses fails the replacement: the old rows would
  // stay beside the new ones.
  t.SetCell(2, 3, "");
  {
    // A second connection makes the trigger. It gets the key before its first statement, as an
    // encrypted file cannot be read without it, and it is closed before the replacement runs, so
    // it cannot hold a lock on the database.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_TRUE(kv::ApplyProjectKey(other, testdb::kKey));
    EXPECT_EQ(sqlite3_exec(other, "CREATE TRIGGER keep BEFORE DELETE ON T BEGIN SELECT RAISE(ABORT,'kept'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  }
  EXPECT_FALSE(t.ReplaceTable(db, "T"));
  EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM T"), "2");
  // Dropping a trigger changes no rows, so ExecuteAccepted is used, which asks whether the
  // statement was taken and not whether rows changed.
  ASSERT_TRUE(db.ExecuteAccepted("DROP TRIGGER keep"));
  // The database is usable afterwards: no transaction was left open.
  EXPECT_TRUE(db.Execute("INSERT INTO T VALUES('Z','z',1)"));
  EXPECT_TRUE(db.BeginTrans());
  EXPECT_TRUE(db.CommitTrans());
}

// ------------------------------------------------------------------ files

class QueryTableFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  void Write(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes go out as they are, with no line end translation, so the CR LF in the test data is
    // exactly what the loader sees.
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
  }
  // Gives the CP932 bytes of a text, so that files can be written and compared in their stored
  // form.
  static std::string Cp932(const char* utf8) { return WideToAnsi(QString::fromUtf8(utf8)); }
  QTemporaryDir dir_;
};

TEST_F(QueryTableFiles, CsvHeaderMergesWithTheOldColumns) {
  TSLtabCL t;
  Name(t, {"A", "B", "D"});
  t.SetCell(1, 1, "old");
  // The header sets the order of the columns, and an old column it lacks (B) moves to the end,
  // empty. The lines after it have two, four, no and three fields: short ones are filled up with
  // empty cells, the fourth field is dropped, and the blank line counts as a row. The old data row
  // is gone.
  Write(Path("a.csv"), "C,A,D\r\n1,2\r\n3,4,5,6\r\n\r\n7,8,9\r\n");
  ASSERT_TRUE(t.LoadCsvFileW(Path("a.csv")));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"C", "A", "D", "B"}));
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{
                         {"1", "2", "", ""}, {"3", "4", "5", ""}, {"", "", "", ""}, {"7", "8", "9", ""}}));
  EXPECT_EQ(t.GetCellByName(4, "D"), "9");

  // This load merges with the result of the one before, so X and Y lead and all four earlier
  // columns follow in their order. The quotes keep the first tab as part of the cell; the second
  // one separates.
  Write(Path("t.txt"), "X\tY\r\n\"a\tb\"\tc\r\n");
  ASSERT_TRUE(t.LoadTsvFile(Path("t.txt").toStdString()));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"X", "Y", "C", "A", "D", "B"}));
  EXPECT_EQ(t.GetCell(1, 1), "a\tb");
  EXPECT_EQ(t.GetCell(1, 2), "c");
}

TEST_F(QueryTableFiles, BadFilesLeaveTheTableAlone) {
  TSLtabCL t;
  Name(t, {"A"});
  t.SetCell(1, 1, "kept");
  Write(Path("empty.csv"), "");
  // A file of zero length has no header line, so it fails like a missing one, before any column or
  // row is touched.
  EXPECT_FALSE(t.LoadCsvFileW(Path("empty.csv")));
  EXPECT_FALSE(t.LoadCsvFileW(Path("missing.csv")));
  EXPECT_EQ(t.GetCellByName(1, "A"), "kept");

  TSLtabCL none;
  Write(Path("keep.csv"), "precious\r\n");
  // The check has to come before the file is opened, because opening it for writing would already
  // empty it.
  EXPECT_FALSE(none.SaveCsvFileW(Path("keep.csv"))) << "a table without columns writes nothing";
  EXPECT_EQ(Read(Path("keep.csv")), "precious\r\n");
  EXPECT_FALSE(t.SaveCsvFileW(dir_.filePath(QStringLiteral("no/such/dir.csv"))));
}

TEST_F(QueryTableFiles, Cp932FilesLoadAndSaveWithTheQuotingRule) {
  Write(Path("j.csv"), Cp932("品番,商品名,メモ\r\n"
                             "P1,\"りんご,青森\",\"彼は\"\"はい\"\"と\"\r\n"
                             "P2,ソフト表示,\r\n"));
  TSLtabCL t;
  ASSERT_TRUE(t.LoadCsvFile(Path("j.csv").toStdString()));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"品番", "商品名", "メモ"}));
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{
                         {"P1", "りんご,青森", "彼は\"はい\"と"}, {"P2", "ソフト表示", ""}}));

  // A quote or a comma in a cell makes the saved cell quoted, with inner quotes doubled: 5" is
  // stored as "5""". Plain cells stay without quotes.
  t.SetCell(3, 1, "5\"");
  t.SetCell(3, 2, "a,b");
  t.SetCell(3, 3, "two\nlines");
  t.SetCell(4, 1, "€");  // no CP932 form
  ASSERT_TRUE(t.SaveCsvFile(Path("out.csv").toStdString()));
  EXPECT_EQ(Read(Path("out.csv")), Cp932("品番,商品名,メモ\r\n"
                                         "P1,\"りんご,青森\",\"彼は\"\"はい\"\"と\"\r\n"
                                         "P2,ソフト表示,\r\n"
                                         "\"5\"\"\",\"a,b\",two\r\nlines\r\n") +
                                       "?,,\r\n");

  TSLtabCL back;
  ASSERT_TRUE(back.LoadCsvFileW(Path("out.csv")));
  EXPECT_EQ(back.GetCell(1, 2), "りんご,青森");
  EXPECT_EQ(back.GetCell(1, 3), "彼は\"はい\"と");
  EXPECT_EQ(back.GetCell(3, 1), "5\"");
}

// ------------------------------------------------------------------ locale

namespace {

// Every text the table makes from numbers, and the statements, with fixed
// expected values: run once as is and once under a comma-decimal locale.
void CheckLocaleFreeTexts(yxDAODataBase& db) {
  TSLtabCL t;
  Name(t, {"品番", "商品説明", "原価", "在庫数"});
  t.SetCellByName(1, "品番", "P1");
  t.SetDoubleByName(1, "原価", 1234.5, 2);
  t.SetIntByName(1, "在庫数", -7);
  EXPECT_EQ(t.GetCellByName(1, "原価"), "1234.5");
  EXPECT_EQ(t.GetDoubleByName(1, "原価"), 1234.5);
  // Reads a text that was not produced by the table itself: the decimal point must be understood
  // even where the locale expects a comma.
  t.SetCellByName(2, "原価", "2.75");
  EXPECT_EQ(t.GetDoubleByName(2, "原価"), 2.75);
  t.SetDoubleByName(2, "原価", 0.125, -1);
  EXPECT_EQ(t.GetCellByName(2, "原価"), "0.125");

  std::string sql;
  ASSERT_TRUE(t.BuildInsertSql(db, 1, "在庫", sql));
  EXPECT_EQ(sql, "INSERT INTO 在庫 VALUES('P1',NULL,'1234.5','-7')");
  ASSERT_TRUE(db.Execute(sql));
  // The update writes numbers without quotes, so the decimal sign matters most here: a comma would
  // turn 1234.5 into two items of the SET list.
  ASSERT_TRUE(t.BuildUpdateSql(db, 1, "在庫", {"品番"}, sql));
  EXPECT_EQ(sql, "UPDATE 在庫 SET 商品説明 = NULL ,原価 = 1234.5 ,在庫数 = -7 WHERE 品番 = 'P1'");

  TSLtabCL back;
  ASSERT_TRUE(back.LoadQuery(db, "SELECT 原価,在庫数 FROM 在庫", true));
  EXPECT_EQ(Rows(back), (std::vector<std::vector<std::string>>{{"1234.5", "-7"}}));
}

}  // namespace

TEST_F(QueryTableDb, NumberTextsAndStatements) { CheckLocaleFreeTexts(db); }

// Runs the same checks with the C, C++ and Qt locales all set to German, since number conversions
// may consult any of the three. The settings belong to the whole process, so they are saved first
// and put back afterwards for the other tests.
class QueryTableUnderGermanLocale : public QueryTableDb {
 protected:
  void SetUp() override {
    // Copied into a string, because the text the pointer refers to may change with the next
    // setlocale call.
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    hadLcAll_ = qEnvironmentVariableIsSet("LC_ALL");
    savedLcAll_ = qgetenv("LC_ALL");
    // Both setlocale with "" and std::locale("") take their name from the environment, so the
    // variable has to be set before either runs.
    qputenv("LC_ALL", "de_DE.UTF-8");
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "locale de_DE.UTF-8 missing (scripts/setup.sh)";
    // Without this check the test would pass without meaning anything on a system where the locale
    // has no decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    savedCppLocale_ = std::locale::global(std::locale(""));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The base class comes last, so the database is opened and its tables are made under the
    // German locale too.
    QueryTableDb::SetUp();
  }
  void TearDown() override {
    QLocale::setDefault(savedQtLocale_);
    // Installing a named C++ locale also sets the C locale, so the saved C locale is restored
    // after it, as the last step.
    std::locale::global(savedCppLocale_);
    if (hadLcAll_) qputenv("LC_ALL", savedLcAll_);
    else qunsetenv("LC_ALL");
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

 private:
  std::string savedLocale_;
  // Tells a variable that was not set from one that was set but empty, so that TearDown removes it
  // in the first case and restores it in the second.
  bool hadLcAll_ = false;
  QByteArray savedLcAll_;
  // Holds the default locale of the moment the fixture is constructed, which is before SetUp
  // changes it.
  QLocale savedQtLocale_;
  // Starts as a copy of the current global locale. If SetUp stops early at a missing German
  // locale, TearDown still runs and puts back the right one.
  std::locale savedCppLocale_;
};

TEST_F(QueryTableUnderGermanLocale, NumberTextsAndStatementsUnchanged) { CheckLocaleFreeTexts(db); }
