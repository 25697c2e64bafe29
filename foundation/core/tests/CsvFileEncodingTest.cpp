// The check of a table before a CSV file is written: which cells hold
// characters CP932 cannot hold, the question that names them, and the
// bytes of either encoding.
#include <gtest/gtest.h>

#include "AnsiCodec.h"
#include "CsvFileEncoding.h"
#include "QtTestPrinters.h"

namespace {

// Each cell once, with its row (the header is row 1), column and the
// characters CP932 lacks, each once and whole (a character beyond the
// basic plane is one); cells beyond the written columns are not looked at.
TEST(CsvCharacterCheck, NamesEachCellWithItsRowColumnAndCharacters) {
  const std::vector<QStringList> rows = {
      {"品番", "名前©"},
      {"A1", "髙橋①の箱"},            // CP932 holds these
      {"A2", "©©と😀と©", "鷗"},     // the third cell is not written
      {"A3", "ok"},
      {"鷗"},
  };
  kv::CsvCharacterCheck check;
  check.CheckRows(rows, 2);
  ASSERT_EQ(check.Cells().size(), 3u);
  const kv::UnwritableCell& header = check.Cells()[0];
  EXPECT_EQ(header.row, 1);
  EXPECT_EQ(header.column, QStringLiteral("名前©"));
  EXPECT_EQ(header.characters, QStringLiteral("©"));
  const kv::UnwritableCell& cell = check.Cells()[1];
  EXPECT_EQ(cell.row, 3);
  EXPECT_EQ(cell.column, QStringLiteral("名前©"));
  EXPECT_EQ(cell.cell, QStringLiteral("©©と😀と©"));
  EXPECT_EQ(cell.characters, QStringLiteral("©😀"));
  EXPECT_EQ(check.Cells()[2].row, 5);
  EXPECT_EQ(check.Cells()[2].column, QStringLiteral("品番"));

  kv::CsvCharacterCheck none;
  none.CheckRows({{"品番", "商品名"}, {"A1", "髙橋①"}}, 2);
  EXPECT_TRUE(none.Empty());
}

// Many cells: the first few and how many more, long cells cut, within the
// message limit, and the three answers said at the end.
TEST(CsvCharacterCheck, TheQuestionNamesTheFirstCellsWithinTheMessageLimit) {
  std::vector<QStringList> rows = {{"品番", "商品名"}};
  for (int i = 0; i < 30; ++i) rows.push_back({QStringLiteral("A%1").arg(i), QString(300, u'名') + u'©'});
  kv::CsvCharacterCheck check;
  check.CheckRows(rows, 2);
  const QString q = check.Question();
  EXPECT_LE(q.size(), 511);
  EXPECT_TRUE(q.startsWith(QStringLiteral("CSVファイルの文字コード（Shift_JIS）で表せない文字があります：30件\n"
                                          "　2行目 商品名 [名名名名名名名名名名名名名名名名名名名名…] 「©」\n")))
      << q.toStdString();
  EXPECT_TRUE(q.contains(QStringLiteral("　ほか26件\n"))) << q.toStdString();
  EXPECT_TRUE(q.endsWith(QStringLiteral("キャンセル：出力しません")));
}

TEST(CsvFileBytes, Cp932CountsWhatItReplacesAndUtf8CarriesItsMark) {
  std::size_t replaced = 9;
  EXPECT_EQ(kv::CsvFileBytes(QStringLiteral("\"©と髙\"\r\n"), kv::CsvEncoding::Cp932, &replaced),
            WideToAnsi(QStringLiteral("\"?と髙\"\r\n")));
  EXPECT_EQ(replaced, 1u);
  EXPECT_EQ(kv::CsvFileBytes(QStringLiteral("\"©と😀\"\r\n"), kv::CsvEncoding::Utf8, &replaced),
            "\xEF\xBB\xBF" + QStringLiteral("\"©と😀\"\r\n").toUtf8().toStdString());
  EXPECT_EQ(replaced, 0u);
}

}  // namespace
