// Reading import sources: how texts are cut into rows and fields, how files
// are decoded, and what is refused with which line and message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <future>
#include <string>
#include <vector>

#include "AnsiCodec.h"
#include "ImportSource.h"
#include "QtTestPrinters.h"
#include "TextEncodingChoice.h"
#include "TwoByteTexts.h"


namespace {

using kv::SourceStatus;

struct Row {
  int line;
  QStringList fields;
};

void ExpectRows(const kv::SourceTable& actual, const std::vector<Row>& expected, const char* name) {
  ASSERT_EQ(actual.RowCount(), static_cast<int>(expected.size())) << name;
  for (int i = 0; i < actual.RowCount(); ++i) {
    const Row& row = expected[static_cast<std::size_t>(i)];
    EXPECT_EQ(actual.LineOf(i), row.line) << name << " row " << i;
    EXPECT_EQ(actual.Fields(i), row.fields) << name << " row " << i;
    EXPECT_EQ(actual.FieldCount(i), row.fields.size()) << name << " row " << i;
    EXPECT_EQ(actual.Field(i, actual.FieldCount(i)), QString()) << name << " row " << i;
  }
}

struct SplitCase {
  const char* name;
  bool tab;
  QString text;
  std::vector<Row> rows;
};

TEST(ImportSource, SplitsRecordsAndFields) {
  const QString br = QStringLiteral("\\r\\n");  // a stored line break
  const SplitCase cases[] = {
      {"doubled quote", false, QStringLiteral("\"a\"\"b\",c"), {{1, {"a\"b", "c"}}}},
      {"quote inside a quoted field goes on",
       false,
       QStringLiteral("\"ab\"cd,e"),
       {{1, {"abcd,e"}}}},
      {"quoted middle field, trailing comma",
       false,
       QStringLiteral("x,\"y\","),
       {{1, {"x", "y", ""}}}},
      {"trailing separator", false, QStringLiteral("a,b,\r\nc"), {{1, {"a", "b", ""}}, {2, {"c"}}}},
      {"empty line is a row without field",
       false,
       QStringLiteral("a\r\n\r\nb"),
       {{1, {"a"}}, {2, {}}, {3, {"b"}}}},
      {"final CR LF gives no last row",
       false,
       QStringLiteral("a,b\r\nc,d\r\n"),
       {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"LF line ends", false, QStringLiteral("a,b\nc,d\n"), {{1, {"a", "b"}}, {2, {"c", "d"}}}},
      {"CR LF inside quotes",
       false,
       QStringLiteral("\"x\r\ny\",z\r\nw"),
       {{1, {"x" + br + "y", "z"}}, {3, {"w"}}}},
      {"LF inside quotes",
       false,
       QStringLiteral("\"x\ny\",z\nw"),
       {{1, {"x" + br + "y", "z"}}, {3, {"w"}}}},
      {"lines after a record of several lines",
       false,
       QStringLiteral("h1,h2\n\"l1\nl2\nl3\",x\nnext,y"),
       {{1, {"h1", "h2"}}, {2, {"l1" + br + "l2" + br + "l3", "x"}}, {5, {"next", "y"}}}},
      {"stray quote inside a field keeps to its line",
       false,
       QStringLiteral("5\"x,b\nc"),
       {{1, {"5x,b"}}, {2, {"c"}}}},
      {"last line trimmed at its end only",
       true,
       QStringLiteral("a\tb\tc\r\n\t\tz\t\t "),
       {{1, {"a", "b", "c"}}, {2, {"", "", "z"}}}},
      {"blank last line is no row", true, QStringLiteral("a\r\n \t"), {{1, {"a"}}}},
      {"empty text", true, QString(), {}},
      {"characters beyond the code page survive",
       true,
       QStringLiteral("𠮷\t€\r\n"),
       {{1, {"𠮷", "€"}}}},
      {"tab text with quotes", true, QStringLiteral("\"a\tb\"\tc"), {{1, {"a\tb", "c"}}}},
  };
  for (const auto& c : cases) {
    kv::SourceTable rows;
    const auto r = c.tab ? kv::SplitTabSource(c.text, rows) : kv::SplitCsvSource(c.text, rows);
    EXPECT_TRUE(r.Ok()) << c.name;
    ExpectRows(rows, c.rows, c.name);
  }
}

TEST(ImportSource, RefusesPastedTextWithTheLineAndKeepsTheRowsHeld) {
  struct Case {
    const char* name;
    bool tab;
    QString text;
    SourceStatus status;
    int line;
    QString message;
  };
  const Case cases[] = {
      {"unclosed quote", false, QStringLiteral("a,b\r\nc,\"d\r\ne\r\nf"),
       SourceStatus::UnclosedQuote, 2,
       QStringLiteral("貼り付けデータの2行目で始まる項目の引用符が閉じられていません。\n取り込みを"
                      "中止します。")},
      {"unclosed quote after a closed one", true, QStringLiteral("\"a\"\tb\n\"c\"\"\n"),
       SourceStatus::UnclosedQuote, 2,
       QStringLiteral("貼り付けデータの2行目で始まる項目の引用符が閉じられていません。\n取り込みを"
                      "中止します。")},
      {"zero character", true, QStringLiteral("a\nb") + QChar(u'\0') + QStringLiteral("c"),
       SourceStatus::ZeroCharacter, 2,
       QStringLiteral("貼り付けデータの2行目に、NUL文字(文字コード0)があります。\n取り込みを中止します。")},
      // Half a surrogate pair, alone or before another half of its kind; a
      // whole pair (𠮷) before it is a character.
      {"lone low surrogate", false,
       QStringLiteral("a,\"b\nc\"\n") + QChar(0xD842) + QChar(0xDFB7) + QStringLiteral(",\n,") + QChar(0xDC00),
       SourceStatus::Undecodable, 4,
       QStringLiteral("貼り付けデータの4行目に、読めない文字があります。\n取り込みを中止します。")},
      {"lone high surrogate", true, QStringLiteral("a") + QChar(0xD800) + QChar(0xD800) + QStringLiteral("b"),
       SourceStatus::Undecodable, 1,
       QStringLiteral("貼り付けデータの1行目に、読めない文字があります。\n取り込みを中止します。")},
  };
  for (const auto& c : cases) {
    kv::SourceTable rows;
    rows.AppendRow(QStringList{QStringLiteral("held")}, 1);
    const auto r = c.tab ? kv::SplitTabSource(c.text, rows) : kv::SplitCsvSource(c.text, rows);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.line, c.line) << c.name;
    EXPECT_EQ(kv::SourceReadMessage(r), c.message) << c.name;
    ASSERT_EQ(rows.RowCount(), 1) << c.name;
    EXPECT_EQ(rows.Fields(0), QStringList{QStringLiteral("held")}) << c.name;
  }
}

class ImportFileTest : public ::testing::Test {
 protected:
  QString Write(const std::string& bytes, const QString& name = QStringLiteral("in.csv")) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  QTemporaryDir dir_;
};

std::string Utf16(const QString& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

TEST_F(ImportFileTest, DecodesByByteOrderMarkAndRefusesBadBytesWithTheirLine) {
  const std::string loneHigh = std::string(
                                   "\xFF\xFE"
                                   "a\0\n\0",
                                   6) +
                               std::string(
                                   "\x3D\xD8"
                                   "b\0",
                                   4);
  struct Case {
    const char* name;
    std::string bytes;
    SourceStatus status;
    QString text;  // when read
    int line;      // when refused
    kv::SourceEncoding encoding;
  };
  const Case cases[] = {
      {"cp932 vendor characters and backslash",
       std::string("\x87\x40\x81\x60\xFB\xFC\x5C,\x8D\xDD\r\n"), SourceStatus::Read,
       QStringLiteral("①～髙\\,在\r\n"), 0, kv::SourceEncoding::Cp932},
      {"empty file", "", SourceStatus::Read, QString(), 0, kv::SourceEncoding::Cp932},
      {"lone lead byte at the end",
       std::string("a\r\nb\x82"),
       SourceStatus::Undecodable,
       {},
       2,
       kv::SourceEncoding::Cp932},
      {"lead byte before a blank",
       std::string("x\r\ny\r\n\x82\x20z"),
       SourceStatus::Undecodable,
       {},
       3,
       kv::SourceEncoding::Cp932},
      {"zero byte",
       std::string("a\nb\n\0c", 6),
       SourceStatus::ZeroCharacter,
       {},
       3,
       kv::SourceEncoding::Cp932},
      // UTF-8 without a mark but for one stray byte: that byte's line, as
      // UTF-8, whether CP932 stumbles before it or not at all.
      {"utf-8 with a stray byte",
       QStringLiteral("品番,商品名\r\nA1,東京\r\nA2,大").toStdString() + "\xFF" +
           QStringLiteral("阪\r\nA3,名古屋\r\n").toStdString(),
       SourceStatus::Undecodable,
       {},
       3,
       kv::SourceEncoding::Utf8},
      {"utf-8 with a stray byte cp932 could read",
       QStringLiteral("ア,イ\nウ,エ\n").toStdString() + "\x81" + QStringLiteral("オ\nカ,キ,ク\n").toStdString(),
       SourceStatus::Undecodable,
       {},
       3,
       kv::SourceEncoding::Utf8},
      {"utf-8 with mark", std::string("\xEF\xBB\xBF") + QStringLiteral("価格,𠮷\n").toStdString(),
       SourceStatus::Read, QStringLiteral("価格,𠮷\n"), 0, kv::SourceEncoding::Utf8},
      {"utf-8 with a broken sequence",
       std::string("\xEF\xBB\xBF"
                   "ok\n\xC3\x28"),
       SourceStatus::Undecodable,
       {},
       2,
       kv::SourceEncoding::Utf8},
      {"utf-16 le", Utf16(QStringLiteral("品番\t𠮷\r\n"), false), SourceStatus::Read,
       QStringLiteral("品番\t𠮷\r\n"), 0, kv::SourceEncoding::Utf16},
      {"utf-16 be", Utf16(QStringLiteral("品番,x"), true), SourceStatus::Read,
       QStringLiteral("品番,x"), 0, kv::SourceEncoding::Utf16},
      {"utf-16 lone surrogate",
       loneHigh,
       SourceStatus::Undecodable,
       {},
       2,
       kv::SourceEncoding::Utf16},
      {"utf-16 odd last byte",
       Utf16(QStringLiteral("a"), false) + "b",
       SourceStatus::Undecodable,
       {},
       1,
       kv::SourceEncoding::Utf16},
  };
  for (const auto& c : cases) {
    QString text = QStringLiteral("before");
    const QString path = Write(c.bytes);
    const auto r = kv::ReadImportFile(path, text);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.encoding, c.encoding) << c.name;
    // Read as rows while decoding: the same refusals, or the rows of the text.
    kv::SourceTable rows;
    rows.AppendRow(QStringList{QStringLiteral("held")}, 1);
    const auto asRows = kv::ReadImportFileRows(path, rows);
    EXPECT_EQ(asRows.status, c.status) << c.name;
    EXPECT_EQ(asRows.encoding, c.encoding) << c.name;
    if (c.status == SourceStatus::Read) {
      EXPECT_EQ(text, c.text) << c.name;
      kv::SourceTable expected;
      ASSERT_TRUE(kv::SplitCsvSource(c.text, expected).Ok()) << c.name;
      ASSERT_EQ(rows.RowCount(), expected.RowCount()) << c.name;
      for (int i = 0; i < rows.RowCount(); ++i) {
        EXPECT_EQ(rows.Fields(i), expected.Fields(i)) << c.name;
        EXPECT_EQ(rows.LineOf(i), expected.LineOf(i)) << c.name;
      }
    } else {
      EXPECT_EQ(r.line, c.line) << c.name;
      EXPECT_EQ(asRows.line, c.line) << c.name;
      EXPECT_EQ(text, QStringLiteral("before")) << c.name;
      ASSERT_EQ(rows.RowCount(), 1) << c.name;
      EXPECT_EQ(rows.Fields(0), QStringList{QStringLiteral("held")}) << c.name;
    }
  }
}

// Which encoding a file without a mark is read in: UTF-8 when all of it is
// valid UTF-8 and it holds Japanese (a character of three or four bytes) or
// is no CP932, CP932 otherwise. Small files of the kinds found in the wild,
// each read whole and as rows; a line break inside a quoted field is stored
// as the text \r\n either way.
TEST(ImportFileEncoding, ValidUtf8HoldingJapaneseIsUtf8AndEverythingElseStaysCp932) {
  const QString br = QStringLiteral("\\r\\n");
  struct Case {
    const char* file;
    kv::SourceEncoding encoding;
    bool utf8Bytes;  // the bytes are valid UTF-8
    std::vector<QStringList> rows;
  };
  const Case cases[] = {
      // Valid UTF-8 of one two-byte character (ʤ), which CP932 reads as two
      // half-width katakana.
      {"utf8.csv", kv::SourceEncoding::Cp932, true, {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "ﾊ､"}}},
      {"utf8_japanese.csv", kv::SourceEncoding::Utf8, true,
       {{"品番", "商品名", "備考"}, {"A001", "ボールペン（黒）", "二行の" + br + "備考"}, {"A002", "ノート　Ａ４", "髙橋様①"}}},
      {"utf8_bom.csv", kv::SourceEncoding::Utf8, true, {{"品番", "商品名"}, {"B001", "消しゴム"}}},
      {"ascii.csv", kv::SourceEncoding::Cp932, true, {{"id", "name"}, {"1", "line one" + br + "line two"}, {"2", "plain"}}},
      {"cp932_address.csv", kv::SourceEncoding::Cp932, false,
       {{"品番", "商品名", "備考"}, {"C001", "東京都千代田区", "ありがとう" + br + "ございます"}}},
      {"cp932_katakana.csv", kv::SourceEncoding::Cp932, false,
       {{"品番", "商品名"}, {"C002", "ソフトウェア表示"}, {"C003", "ｶﾞｽｺﾝﾛ 半角カナ"}}},
      {"cp932_vendor.csv", kv::SourceEncoding::Cp932, false, {{"品番", "商品名"}, {"C004", "髙橋①～"}, {"C005", "予定価格"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = QStringLiteral(MORVANE_TEST_DATA_DIR "/encodings/") + QString::fromLatin1(c.file);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The files are what they claim: a Japanese text in CP932 is no UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    EXPECT_EQ(!utf8.hasError() && !asUtf8.contains(QChar::ReplacementCharacter), c.utf8Bytes);

    QString text;
    const kv::SourceReadResult whole = kv::ReadImportFile(path, text);
    ASSERT_TRUE(whole.Ok()) << kv::SourceReadMessage(whole).toStdString();
    EXPECT_EQ(whole.encoding, c.encoding);
    kv::SourceTable rows;
    const kv::SourceReadResult asRows = kv::ReadImportFileRows(path, rows);
    ASSERT_TRUE(asRows.Ok()) << kv::SourceReadMessage(asRows).toStdString();
    EXPECT_EQ(asRows.encoding, c.encoding);
    ASSERT_EQ(rows.RowCount(), static_cast<int>(c.rows.size()));
    for (int i = 0; i < rows.RowCount(); ++i) EXPECT_EQ(rows.Fields(i), c.rows[static_cast<std::size_t>(i)]) << i;
  }
}

// Exports of older point-of-sale and accounting programs: ASCII and
// half-width katakana in CP932, whose katakana often pair up into two-byte
// UTF-8 characters (ﾗｼﾞｵ is D7 BC DE B5). Such a file is Shift_JIS, also
// when every byte of it is valid UTF-8; a file holding Japanese in UTF-8
// stays UTF-8. A byte that is no CP932, or a zero byte, is refused as in
// any CP932 file.
TEST_F(ImportFileTest, HalfWidthKatakanaIsShiftJisAndJapaneseInUtf8StaysUtf8) {
  const auto cp932 = [](const char* text) { return WideToAnsi(QString::fromUtf8(text)); };
  const auto utf8 = [](const char* text) { return std::string(text); };
  struct Case {
    const char* name;
    std::string bytes;
    bool validUtf8;  // the bytes are valid UTF-8 throughout
    SourceStatus status;
    kv::SourceEncoding encoding;
    const char* text;  // when read
    int line;          // when refused
  };
  const Case cases[] = {
      {"a stock file of katakana", cp932("code,name,cost,qty\r\nA1,ﾗｼﾞｵ,100,1\r\nA2,ﾏｳｽ,200,2\r\nA3,ﾐｿ,50,3\r\n"),
       false, SourceStatus::Read, kv::SourceEncoding::Cp932,
       "code,name,cost,qty\r\nA1,ﾗｼﾞｵ,100,1\r\nA2,ﾏｳｽ,200,2\r\nA3,ﾐｿ,50,3\r\n", 0},
      {"ten everyday names",
       cp932("code,name,qty\r\n1,ﾃｽﾄ,1\r\n2,ﾐﾙｸ,2\r\n3,ﾉｰﾄ,3\r\n4,ﾊﾟﾝ,4\r\n5,ｺｰﾋｰ,5\r\n6,ﾀｵﾙ,6\r\n"
             "7,ﾍﾟﾝ,7\r\n8,ﾊﾞｯｸﾞ,8\r\n9,ｻﾗﾀﾞ,9\r\n10,ﾗｼﾞｵ,10\r\n"),
       false, SourceStatus::Read, kv::SourceEncoding::Cp932,
       "code,name,qty\r\n1,ﾃｽﾄ,1\r\n2,ﾐﾙｸ,2\r\n3,ﾉｰﾄ,3\r\n4,ﾊﾟﾝ,4\r\n5,ｺｰﾋｰ,5\r\n6,ﾀｵﾙ,6\r\n"
       "7,ﾍﾟﾝ,7\r\n8,ﾊﾞｯｸﾞ,8\r\n9,ｻﾗﾀﾞ,9\r\n10,ﾗｼﾞｵ,10\r\n",
       0},
      {"katakana that is valid utf-8", cp932("code,name\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐｿ\r\n"), true, SourceStatus::Read,
       kv::SourceEncoding::Cp932, "code,name\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐｿ\r\n", 0},
      {"a kanji header over katakana", cp932("品番,商品名\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐｿ\r\n"), false, SourceStatus::Read,
       kv::SourceEncoding::Cp932, "品番,商品名\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐｿ\r\n", 0},
      {"kanji, kana and both widths of katakana", cp932("品番,商品名\r\nB1,ｶﾞｽｺﾝﾛ 大型\r\nB2,ノート（Ａ４）\r\n"), false,
       SourceStatus::Read, kv::SourceEncoding::Cp932, "品番,商品名\r\nB1,ｶﾞｽｺﾝﾛ 大型\r\nB2,ノート（Ａ４）\r\n", 0},
      {"katakana and a zero byte", cp932("code,name\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐ") + std::string(1, '\0') + cp932("ｿ\r\n"), false,
       SourceStatus::ZeroCharacter, kv::SourceEncoding::Cp932, nullptr, 3},
      // Not the stray byte of a UTF-8 file: the byte CP932 cannot read.
      {"katakana and a byte no cp932", cp932("code,name\r\nA1,ﾗｼﾞｵ\r\nA2,ﾏｳｽ\r\nA3,") + "\x82" + ",1\r\n", false,
       SourceStatus::Undecodable, kv::SourceEncoding::Cp932, nullptr, 4},
      {"utf-8: a kanji header over half-width katakana", utf8("品番,商品名\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐｿ\r\n"), true,
       SourceStatus::Read, kv::SourceEncoding::Utf8, "品番,商品名\r\nA1,ﾗｼﾞｵ\r\nA2,ﾐｿ\r\n", 0},
      {"utf-8: half-width katakana alone", utf8("code,name\r\nA1,ﾗｼﾞｵ\r\n"), true, SourceStatus::Read,
       kv::SourceEncoding::Utf8, "code,name\r\nA1,ﾗｼﾞｵ\r\n", 0},
      {"utf-8: kana with latin and greek", utf8("品番,商品名\r\nC1,コンデンサ 10μF ±5% Café\r\n"), true,
       SourceStatus::Read, kv::SourceEncoding::Utf8, "品番,商品名\r\nC1,コンデンサ 10μF ±5% Café\r\n", 0},
      {"utf-8: two-byte characters cp932 cannot read", utf8("code,size\r\nA1,10×20\r\n"), true, SourceStatus::Read,
       kv::SourceEncoding::Utf8, "code,size\r\nA1,10×20\r\n", 0},
      {"utf-8: kanji with a stray byte", utf8("品番,商品名\r\nA1,東京\r\nA2,大") + "\xFF" + utf8("阪\r\n"), false,
       SourceStatus::Undecodable, kv::SourceEncoding::Utf8, nullptr, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString asUtf8 = decoder.decode(QByteArray::fromStdString(c.bytes));
    EXPECT_EQ(!decoder.hasError() && !asUtf8.contains(QChar::ReplacementCharacter), c.validUtf8);
    const QString path = Write(c.bytes);
    QString text = QStringLiteral("before");
    const kv::SourceReadResult whole = kv::ReadImportFile(path, text);
    kv::SourceTable rows;
    rows.AppendRow(QStringList{QStringLiteral("held")}, 1);
    const kv::SourceReadResult asRows = kv::ReadImportFileRows(path, rows);
    for (const kv::SourceReadResult& r : {whole, asRows}) {
      EXPECT_EQ(r.status, c.status) << kv::SourceReadMessage(r).toStdString();
      EXPECT_EQ(r.encoding, c.encoding);
      EXPECT_EQ(r.line, c.status == SourceStatus::Read ? 0 : c.line);
    }
    if (c.status == SourceStatus::Read) {
      EXPECT_EQ(text, QString::fromUtf8(c.text));
      kv::SourceTable expected;
      ASSERT_TRUE(kv::SplitCsvSource(QString::fromUtf8(c.text), expected).Ok());
      ASSERT_EQ(rows.RowCount(), expected.RowCount());
      for (int i = 0; i < rows.RowCount(); ++i) EXPECT_EQ(rows.Fields(i), expected.Fields(i));
    } else {
      EXPECT_EQ(text, QStringLiteral("before"));
      EXPECT_EQ(rows.RowCount(), 1);
    }
  }
  EXPECT_EQ(cases[0].bytes.size(), 61u);
}

// The rule on the texts it is made for. Every text of ASCII and half-width
// katakana is CP932: each one and each pair of the 63 in a field (a pair
// is the two-byte UTF-8 character when the first is ﾂ..ﾟ and the second ｡..ｿ),
// but for the pairs that are no syllable, a small kana after a kana that
// never takes it (ﾂｩ, ﾃｩ, ﾅｬ): alone in a field they are the sign or letter
// UTF-8 reads ("©", "é"), said to read both ways. Every line of the
// postcode list (the whole country's addresses, kanji and kana) in UTF-8
// without a mark is UTF-8, and in CP932 is CP932 and never taken for UTF-8
// with stray bytes; the whole list alike.
TEST(ImportFileEncoding, KatakanaAndTheWholeCountrysAddressesKeepTheirEncodings) {
  using kv::TextEncoding;
  const auto choose = [](std::string_view bytes, TextEncoding expected) {
    const kv::TextEncodingChoice choice = kv::ChooseTextEncoding(bytes);
    kv::Utf8FaultFinder stray;
    stray.Feed(bytes);
    return choice.encoding == expected && choice.markBytes == 0 && stray.FaultLine() == 0;
  };
  // The small kana ｧ..ｮ and the kana that take each, as katakana writes them.
  const QString small = QStringLiteral("ｧｨｩｪｫｬｭｮ");
  const QString takers[8] = {
      QStringLiteral("ﾂﾌﾞ"),    QStringLiteral("ﾂﾃﾌﾞ"),   QStringLiteral("ﾄﾞ"),
      QStringLiteral("ﾂﾌﾞ"),    QStringLiteral("ﾂﾌﾞ"),    QStringLiteral("ﾆﾋﾐﾘﾞﾟ"),
      QStringLiteral("ﾃﾆﾋﾌﾐﾘﾞﾟ"), QStringLiteral("ﾆﾋﾐﾘﾞﾟ"),
  };
  int katakana = 0, noSyllable = 0, signs = 0;
  for (int first = 0xA1; first <= 0xDF; ++first) {
    for (int second = 0xA0; second <= 0xDF; ++second) {
      std::string line = "A1,";
      line += static_cast<char>(first);
      if (second >= 0xA1) line += static_cast<char>(second);
      line += ",100,1\r\n";
      QString decoded;
      std::size_t bad = 0;
      ASSERT_TRUE(AnsiToWideStrict(line, decoded, bad)) << first << " " << second;
      ASSERT_EQ(decoded.size(), line.size()) << first << " " << second;  // one character a byte
      const qsizetype smallKana = second >= 0xA1 ? small.indexOf(decoded.at(4)) : -1;
      if (smallKana >= 0 && !takers[smallKana].contains(decoded.at(3))) {
        // A pair that is no syllable: read as UTF-8 where that reads a
        // Latin letter or sign, never without saying so.
        const kv::TextEncodingChoice choice = kv::ChooseTextEncoding(line);
        EXPECT_TRUE(choice.encoding == TextEncoding::Cp932 || choice.bothReadings) << decoded.toStdString();
        if (choice.encoding == TextEncoding::Utf8) ++signs;
        ++noSyllable;
        continue;
      }
      ASSERT_TRUE(choose(line, TextEncoding::Cp932)) << first << " " << second;
      ++katakana;
    }
  }
  EXPECT_EQ(katakana + noSyllable, 63 * 64);
  EXPECT_EQ(noSyllable, 8 * 63 - 35);
  EXPECT_GT(signs, 0);

  QFile file(QStringLiteral(MORVANE_BIN_DIR "/zip.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray list = file.readAll();
  ASSERT_TRUE(list.startsWith("\xEF\xBB\xBF"));
  const std::string inUtf8 = list.mid(3).toStdString();
  // The whole list at once (WideToAnsi takes a character at a time); empty
  // when a character has no CP932.
  const std::string inCp932 = [&] {
    std::string bytes(inUtf8.size(), '\0');
    const iconv_t cd = iconv_open("CP932", "UTF-8");
    char* in = const_cast<char*>(inUtf8.data());
    char* out = bytes.data();
    std::size_t inLeft = inUtf8.size(), outLeft = bytes.size();
    const bool whole = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    bytes.resize(whole ? bytes.size() - outLeft : 0);
    return bytes;
  }();
  ASSERT_FALSE(inCp932.empty());
  EXPECT_TRUE(choose(inUtf8, TextEncoding::Utf8));
  EXPECT_TRUE(choose(inCp932, TextEncoding::Cp932));
  int lines = 0;
  for (const std::string* all : {&inUtf8, &inCp932}) {
    const TextEncoding expected = all == &inUtf8 ? TextEncoding::Utf8 : TextEncoding::Cp932;
    std::size_t at = 0;
    while (at < all->size()) {
      // A line feed is never part of a CP932 character.
      const std::size_t end = std::min(all->find('\n', at), all->size());
      const std::string_view line = std::string_view(*all).substr(at, end - at);
      ASSERT_TRUE(choose(line, expected)) << (expected == TextEncoding::Utf8 ? "utf-8 line " : "cp932 line ") << lines;
      at = end + 1;
      ++lines;
    }
  }
  EXPECT_GT(lines, 2 * 100000);
}

// Texts whose characters beyond ASCII all have two bytes in UTF-8 and that
// CP932 reads as well (testsupport/TwoByteTexts.h): Latin letters and signs
// written in UTF-8 read as UTF-8, half-width katakana written in CP932 as
// CP932, whether the rule sees the bytes whole or one at a time; a file
// reads so, and where the rule was not sure it carries a piece of the other
// reading. Pasted UTF-8 reads so too.
TEST_F(ImportFileTest, TwoByteTextsReadAsTheyWereWritten) {
  using kv::TextEncoding;
  for (const kvtest::TwoByteText& t : kvtest::TwoByteTexts()) {
    SCOPED_TRACE(t.name);
    const QByteArray bytes = t.Bytes();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QString asCp932;
    std::size_t bad = 0;
    ASSERT_TRUE(AnsiToWideStrict(view, asCp932, bad)) << "CP932 reads each of them";
    if (t.read == t.written) {
      EXPECT_EQ(t.Reading(), QString::fromUtf8(t.text));
    }

    const kv::TextEncodingChoice whole = kv::ChooseTextEncoding(view);
    EXPECT_EQ(whole.encoding, t.read);
    EXPECT_EQ(whole.bothReadings, t.bothReadings);
    kv::TextEncodingSniffer sniffer;
    for (const char b : view)
      if (!sniffer.Feed(std::string_view(&b, 1))) break;
    EXPECT_EQ(sniffer.Choice().encoding, t.read);
    EXPECT_EQ(sniffer.Choice().bothReadings, t.bothReadings);

    QString text;
    const kv::SourceReadResult file = kv::ReadImportFile(Write(bytes.toStdString()), text);
    ASSERT_TRUE(file.Ok()) << kv::SourceReadMessage(file).toStdString();
    EXPECT_EQ(file.encoding, t.read == TextEncoding::Utf8 ? kv::SourceEncoding::Utf8 : kv::SourceEncoding::Cp932);
    EXPECT_EQ(text, t.Reading());
    EXPECT_EQ(file.otherReading.isEmpty(), !t.bothReadings) << file.otherReading.toStdString();
    if (t.bothReadings) {
      // The piece reads as the other encoding: its first character beyond
      // ASCII is the other reading's, not the one shown.
      const QString other = t.read == TextEncoding::Utf8 ? asCp932 : QString::fromUtf8(bytes);
      const auto firstBeyondAscii = [](const QString& s) {
        for (const QChar c : s)
          if (c.unicode() >= 0x80 && c != u'…') return c;
        return QChar();
      };
      EXPECT_EQ(firstBeyondAscii(file.otherReading), firstBeyondAscii(other));
      EXPECT_NE(firstBeyondAscii(file.otherReading), firstBeyondAscii(text));
    }

    if (t.written == TextEncoding::Utf8) {
      QMimeData mime;
      mime.setData(QStringLiteral("text/plain"), bytes);
      QString pasted;
      ASSERT_TRUE(kv::ReadPastedText(&mime, pasted).Ok());
      EXPECT_EQ(pasted, QString::fromUtf8(t.text));
    }
  }
}

// What the import windows say of a file that reads both ways: its encoding,
// the other one, the line of the first character beyond ASCII and a piece
// of that line from a few characters before it, cut with "…" where the
// line goes on.
TEST_F(ImportFileTest, AFileThatReadsBothWaysSaysWhatTheOtherReadingWouldBe) {
  const std::string x40(40, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    QString label;
    std::optional<kv::SourceEncoding> keptNotRead = std::nullopt;  // a pattern's reading not taken
  };
  const Case cases[] = {
      {"read as shift_jis", "A1,\xC3\xB0,100,1\r\n",
       QStringLiteral("文字コード: Shift_JIS（UTF-8とも読めます。UTF-8なら1行目「A1,ð,100,1」）")},
      {"read as utf-8, a sign alone", "code,name\r\nA1,\xC2\xA9\r\n",
       QStringLiteral("文字コード: UTF-8（Shift_JISとも読めます。Shift_JISなら2行目「A1,ﾂｩ」）")},
      {"read as utf-8, on the second line", "code,name\r\nA1,caf\xC3\xA9 \xC3\xA9 ok\r\n",
       QStringLiteral("文字コード: UTF-8（Shift_JISとも読めます。Shift_JISなら2行目「A1,cafﾃｩ ﾃｩ ok」）")},
      {"a long line, cut on both sides", "id,note\r\n1," + x40 + ",\xC3\xB0," + x40 + "\r\n",
       QStringLiteral("文字コード: Shift_JIS（UTF-8とも読めます。UTF-8なら2行目「…xxxxxxx,ð,xxxxxxxxxx…」）")},
      {"one way only", "code,name\r\nA1,caf\xC3\xA9\r\n", QStringLiteral("文字コード: UTF-8")},
      {"a pattern's reading not taken, either way", "A1,\xC3\xB0,100,1\r\n",
       QStringLiteral("文字コード: Shift_JIS（パターンの指定はUTF-8。UTF-8なら1行目「A1,ð,100,1」）"),
       kv::SourceEncoding::Utf8},
      {"a pattern's reading not taken, one way only", "code,name\r\nA1,caf\xC3\xA9\r\n",
       QStringLiteral("文字コード: UTF-8（パターンの指定はShift_JISですが、このファイルはUTF-8です）"),
       kv::SourceEncoding::Cp932},
      {"the pattern's reading is the one read", "code,name\r\nA1,caf\xC3\xA9\r\n",
       QStringLiteral("文字コード: UTF-8"), kv::SourceEncoding::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::SourceTable rows;
    const kv::SourceReadResult r = kv::ReadImportFileRows(Write(c.bytes), rows);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(kv::SourceEncodingText(r, c.keptNotRead), c.label);
  }
}

// How sure the rule is of a text that reads both ways: far likelier only
// where at least three clusters speak for its choice and at least three
// times as many as for the other; a reading asked for is read while the
// result keeps the rule's own choice.
TEST_F(ImportFileTest, AChoiceIsFarLikelierOnlyOnManyMoreClustersForIt) {
  using kv::TextEncoding;
  const std::string katakana = "\xC3\xBD" "100";  // "ﾃｽ100" in CP932, "ý100" in UTF-8
  const std::string copyright = "\xC2\xA9";       // "©" in UTF-8, "ﾂｩ" in CP932
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    TextEncoding likely;
    bool far;
  };
  const Case cases[] = {
      {"one katakana cell", {katakana}, TextEncoding::Cp932, false},
      {"two katakana cells", {katakana, katakana}, TextEncoding::Cp932, false},
      {"three katakana cells", {katakana, "\xD0\xBF", "\xC4\xB0"}, TextEncoding::Cp932, true},
      {"three against one", {katakana, katakana, katakana, copyright}, TextEncoding::Cp932, true},
      {"four against two", {katakana, katakana, katakana, katakana, copyright, copyright}, TextEncoding::Cp932, false},
      {"three signs alone", {copyright, copyright, copyright}, TextEncoding::Utf8, true},
      {"a tie", {katakana, katakana, katakana, copyright, copyright, copyright}, TextEncoding::Utf8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "code,name\r\n";
    for (std::size_t i = 0; i < c.cells.size(); ++i) text += "A" + std::to_string(i) + "," + c.cells[i] + "\r\n";
    const kv::TextEncodingChoice choice = kv::ChooseTextEncoding(text);
    EXPECT_TRUE(choice.bothReadings);
    EXPECT_EQ(choice.encoding, c.likely);
    EXPECT_EQ(choice.farLikelier, c.far);

    const kv::SourceEncoding likely =
        c.likely == TextEncoding::Utf8 ? kv::SourceEncoding::Utf8 : kv::SourceEncoding::Cp932;
    const kv::SourceEncoding other =
        c.likely == TextEncoding::Utf8 ? kv::SourceEncoding::Cp932 : kv::SourceEncoding::Utf8;
    kv::SourceTable rows;
    const kv::SourceReadResult r = kv::ReadImportFileRows(Write(text), rows, kv::kMaxImportFileBytes, other);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.encoding, other) << "read as asked";
    EXPECT_EQ(r.likely, likely);
    EXPECT_EQ(r.farLikelier, c.far);
  }
}

// The choice itself, on bytes: a mark, or valid UTF-8 (RFC 3629) with a
// character of three or four bytes or that CP932 cannot read; however the
// bytes come in pieces.
TEST(TextEncodingChoice, MarksThenValidUtf8ThenCp932) {
  using kv::TextEncoding;
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    int markBytes;
  };
  const Case cases[] = {
      {"empty", "", TextEncoding::Cp932, 0},
      {"ascii", "abc,def\r\n", TextEncoding::Cp932, 0},
      // Two-byte characters that are half-width katakana in CP932 (ﾊ､, ﾗｼﾞｵ).
      {"two-byte character", "\xCA\xA4", TextEncoding::Cp932, 0},
      {"two-byte characters of katakana", "A1,\xD7\xBC\xDE\xB5,100", TextEncoding::Cp932, 0},
      // ... and ones CP932 cannot read: × before a digit, and at the end.
      {"two-byte character no cp932", "10\xC3\x97" "20", TextEncoding::Utf8, 0},
      {"two-byte character ending the text", "10\xC3\x97", TextEncoding::Utf8, 0},
      {"three-byte character", "\xE6\x97\xA5", TextEncoding::Utf8, 0},
      {"katakana pair then a three-byte character", "\xD7\xBC\xE6\x97\xA5", TextEncoding::Utf8, 0},
      {"half-width katakana in utf-8", "\xEF\xBE\x97\xEF\xBD\xBC", TextEncoding::Utf8, 0},
      {"four-byte character", "\xF0\xA0\xAE\xB7", TextEncoding::Utf8, 0},
      {"utf-8 mark", "\xEF\xBB\xBF" "a", TextEncoding::Utf8, 3},
      {"utf-8 mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8, 3},
      {"utf-16 le mark", std::string("\xFF\xFE" "a\0", 4), TextEncoding::Utf16LE, 2},
      {"utf-16 be mark", std::string("\xFE\xFF\0" "a", 4), TextEncoding::Utf16BE, 2},
      {"half a utf-8 mark", "\xEF\xBB", TextEncoding::Cp932, 0},
      {"cut off at the end", "a" "\xE6\x97", TextEncoding::Cp932, 0},
      {"overlong slash", "\xC0\xAF", TextEncoding::Cp932, 0},
      {"overlong three bytes", "\xE0\x80\xAF", TextEncoding::Cp932, 0},
      {"surrogate half", "\xED\xA0\x80", TextEncoding::Cp932, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Cp932, 0},
      {"lone continuation byte", "a" "\x80", TextEncoding::Cp932, 0},
      {"cp932 kanji", "\x93\xFA\x96\x7B", TextEncoding::Cp932, 0},
      {"utf-8 then one cp932 character", "\xE6\x97\xA5\x93\xFA", TextEncoding::Cp932, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kv::TextEncodingChoice whole = kv::ChooseTextEncoding(c.bytes);
    EXPECT_EQ(whole.encoding, c.encoding);
    EXPECT_EQ(whole.markBytes, c.markBytes);
    // Fed a byte at a time, until the choice is sure.
    kv::TextEncodingSniffer sniffer;
    for (char b : c.bytes)
      if (!sniffer.Feed(std::string_view(&b, 1))) break;
    EXPECT_EQ(sniffer.Choice().encoding, c.encoding);
    EXPECT_EQ(sniffer.Choice().markBytes, c.markBytes);
  }
}

// Pasted text: characters as Qt gives them; bytes without a charset by the
// rule of files, strictly.
TEST(ImportSource, PastedBytesFollowTheRuleOfFiles) {
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    SourceStatus status;
    QString text;
    int line;
  };
  const Case cases[] = {
      {"text", [](QMimeData& m) { m.setText(QStringLiteral("品番\tあ\r\nA1\tʤ")); }, SourceStatus::Read,
       QStringLiteral("品番\tあ\r\nA1\tʤ"), 0},
      {"utf-8 bytes", [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), QStringLiteral("髙橋\t①").toUtf8()); },
       SourceStatus::Read, QStringLiteral("髙橋\t①"), 0},
      {"cp932 bytes",
       [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), QByteArray::fromStdString(WideToAnsi(QStringLiteral("東京都\r\n①～")))); },
       SourceStatus::Read, QStringLiteral("東京都\r\n①～"), 0},
      {"cp932 bytes of half-width katakana",
       [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), QByteArray::fromStdString(WideToAnsi(QStringLiteral("ﾃｽﾄ\tﾗｼﾞｵ\r\nﾏｳｽ\tﾐｿ")))); },
       SourceStatus::Read, QStringLiteral("ﾃｽﾄ\tﾗｼﾞｵ\r\nﾏｳｽ\tﾐｿ"), 0},
      // The clipboard's UTF-8 stays UTF-8, also where a file would be CP932.
      {"utf-8 bytes of two-byte characters",
       [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), QStringLiteral("Café\t±5°C").toUtf8()); },
       SourceStatus::Read, QStringLiteral("Café\t±5°C"), 0},
      {"utf-16 bytes with a mark",
       [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), QByteArray("\xFF\xFE\xC1\x54\x6A\x75", 6)); },
       SourceStatus::Read, QStringLiteral("品番"), 0},
      {"bytes of no encoding",
       [](QMimeData& m) { m.setData(QStringLiteral("text/plain"), QByteArray("a\nb\n" "\x82", 5)); },
       SourceStatus::Undecodable, QStringLiteral("before"), 3},
      {"utf-8 bytes with a stray byte",
       [](QMimeData& m) {
         m.setData(QStringLiteral("text/plain"),
                   QStringLiteral("東京\t大阪\n札幌\n").toUtf8() + QByteArray("\xFF") + QStringLiteral("福岡").toUtf8());
       },
       SourceStatus::Undecodable, QStringLiteral("before"), 3},
      {"nothing", [](QMimeData&) {}, SourceStatus::Read, QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData mime;
    c.fill(mime);
    QString text = QStringLiteral("before");
    const kv::SourceReadResult r = kv::ReadPastedText(&mime, text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.pasted);
    EXPECT_EQ(text, c.text);
    if (!r.Ok()) {
      EXPECT_EQ(r.line, c.line);
      EXPECT_EQ(kv::SourceReadMessage(r),
                QStringLiteral("貼り付けデータの3行目に、読めない文字があります。\n取り込みを中止します。"));
    }
  }
}

// The file is read a piece (1 MiB) at a time: whatever a piece's end cuts
// (a two-byte character, a surrogate pair, CR LF, a doubled or closing quote)
// gives the rows the whole text gives.
TEST_F(ImportFileTest, RowsReadPieceByPieceAreCutAsTheWholeText) {
  constexpr int kPiece = 1 << 20;
  struct Case {
    const char* name;
    std::string bom;
    int unit;  // bytes of a code unit
    std::function<std::string(const QString&)> encode;  // without the mark
    QString tail;  // what the piece's end may cut
    std::vector<QStringList> rows;
  };
  const QString br = QStringLiteral("\\r\\n");
  const QString quotes = QStringLiteral("\"a\"\"\",");
  const QString lines = QStringLiteral("\r\n\"x\r\ny\",\"q\"\r\nz");
  const Case cases[] = {
      {"cp932", "", 1, [](const QString& t) { return WideToAnsi(t); }, quotes + QStringLiteral("髙①") + lines,
       {{"a\"", "髙①"}, {"x" + br + "y", "q"}, {"z"}}},
      {"utf-8", "\xEF\xBB\xBF", 1, [](const QString& t) { return t.toStdString(); },
       quotes + QStringLiteral("𠮷価") + lines, {{"a\"", "𠮷価"}, {"x" + br + "y", "q"}, {"z"}}},
      {"utf-16", "\xFF\xFE", 2, [](const QString& t) { return Utf16(t, false).substr(2); },
       quotes + QStringLiteral("𠮷価") + lines, {{"a\"", "𠮷価"}, {"x" + br + "y", "q"}, {"z"}}},
  };
  for (const Case& c : cases) {
    const std::string tail = c.encode(QStringLiteral("\n") + c.tail);
    const std::string pad = c.encode(QString(kPiece / c.unit, u'p'));
    for (int at = 0; at + c.unit < static_cast<int>(tail.size()); at += c.unit) {
      // A first row of padding puts the piece's end `at` bytes after its
      // line break.
      const int padding = (kPiece - static_cast<int>(c.bom.size()) - at) / c.unit - 1;
      std::string bytes = c.bom;
      bytes.reserve(kPiece + tail.size());
      bytes.append(pad, 0, static_cast<std::size_t>(padding * c.unit));
      bytes += tail;
      kv::SourceTable rows;
      const auto r = kv::ReadImportFileRows(Write(bytes), rows);
      ASSERT_TRUE(r.Ok()) << c.name << " at " << at;
      ASSERT_EQ(rows.RowCount(), 1 + static_cast<int>(c.rows.size())) << c.name << " at " << at;
      EXPECT_EQ(rows.Field(0, 0).size(), padding) << c.name << " at " << at;
      for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(rows.Fields(static_cast<int>(i) + 1), c.rows[i]) << c.name << " at " << at;
      EXPECT_EQ(rows.LineOf(3), 5) << c.name << " at " << at;
    }
  }
}

TEST_F(ImportFileTest, MessagesNameTheFileTheLineAndTheEncoding) {
  const QString path = Write(std::string("a\r\nb\r\n\x82"));
  QString text;
  auto r = kv::ReadImportFile(path, text);
  EXPECT_EQ(kv::SourceReadMessage(r),
            QStringLiteral("CSVファイル[") + path +
                QStringLiteral("]の3行目に、Shift_JIS(CP932)として読めない文字があります。\n"
                               "取り込みを中止します。"));

  r = kv::ReadImportFile(Write(std::string("\xEF\xBB\xBF"
                                           "a\0",
                                           5)),
                         text);
  EXPECT_EQ(r.status, SourceStatus::ZeroCharacter);
  EXPECT_EQ(kv::SourceReadMessage(r), QStringLiteral("CSVファイル[") + r.path +
                                          QStringLiteral("]の1行目に、NUL文字(文字コード0)があります。\n"
                                                         "取り込みを中止します。"));
  // A zero byte in a CP932 file is no CP932 fault either.
  r = kv::ReadImportFile(Write(std::string("a\r\n\x82\xA0\0", 6)), text);
  EXPECT_EQ(r.status, SourceStatus::ZeroCharacter);
  EXPECT_EQ(r.line, 2);
  EXPECT_TRUE(kv::SourceReadMessage(r).endsWith(
      QStringLiteral("]の2行目に、NUL文字(文字コード0)があります。\n取り込みを中止します。")));

  // UTF-8 with a stray byte is named so, at the stray byte's line.
  r = kv::ReadImportFile(Write(QStringLiteral("品番,商品名\nA1,東京\n").toStdString() + "\xC3"
                               "\n" + QStringLiteral("A2,大阪\n").toStdString()),
                         text);
  EXPECT_EQ(kv::SourceReadMessage(r), QStringLiteral("CSVファイル[") + r.path +
                                          QStringLiteral("]の3行目に、UTF-8として読めない文字があります。\n"
                                                         "取り込みを中止します。"));

  r.status = SourceStatus::UnclosedQuote;
  r.line = 7;
  EXPECT_EQ(kv::SourceReadMessage(r),
            QStringLiteral("CSVファイル[") + r.path +
                QStringLiteral("]の7行目で始まる項目の引用符が閉じられていません。\n"
                               "取り込みを中止します。"));
}

TEST_F(ImportFileTest, MissingPathsAndFoldersCannotBeOpened) {
  for (const QString& path : {dir_.filePath(QStringLiteral("missing.csv")), dir_.path()}) {
    QString text = QStringLiteral("before");
    const auto r = kv::ReadImportFile(path, text);
    EXPECT_EQ(r.status, SourceStatus::CannotOpen) << path.toStdString();
    EXPECT_EQ(text, QStringLiteral("before"));
    EXPECT_EQ(kv::SourceReadMessage(r),
              QStringLiteral("CSVファイル[") + path +
                  QStringLiteral("]のオープンに失敗しました。正しくないパスかアクセス権が存在しない"
                                 "可能性があります。"));
  }
}

TEST_F(ImportFileTest, PipesSocketsAndDevicesAreRefusedWithoutWaiting) {
  const QString pipe = dir_.filePath(QStringLiteral("pipe.csv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString link = dir_.filePath(QStringLiteral("link.csv"));
  ASSERT_TRUE(QFile::link(pipe, link));
  const QString socketPath = dir_.filePath(QStringLiteral("socket.csv"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(socketPath);
  ASSERT_LT(static_cast<std::size_t>(native.size()), sizeof address.sun_path);
  std::copy(native.begin(), native.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const QString& path : {pipe, link, socketPath, QStringLiteral("/dev/null")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(kv::CheckImportFilePath(path).status, SourceStatus::NotRegular);
    // Read on a thread of its own: should it open the pipe, it would wait
    // for a writer, which the test then gives it.
    auto reading = std::async(std::launch::async, [path] {
      QString text = QStringLiteral("before");
      const auto r = kv::ReadImportFile(path, text);
      return std::make_pair(r, text);
    });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the reading waits on the pipe";
      QFile writer(pipe);
      ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
      writer.close();
    }
    const auto [r, text] = reading.get();
    EXPECT_EQ(r.status, SourceStatus::NotRegular);
    EXPECT_EQ(text, QStringLiteral("before"));
    EXPECT_EQ(kv::SourceReadMessage(r), QStringLiteral("[") + path + QStringLiteral("]は通常のファイルではありません。"));
  }
  ::close(sock);
  // A regular file, also through a link, and a folder are no such refusal.
  const QString file = Write("a,b\r\n");
  const QString fileLink = dir_.filePath(QStringLiteral("file-link.csv"));
  ASSERT_TRUE(QFile::link(file, fileLink));
  for (const QString& path : {file, fileLink, dir_.path(), dir_.filePath(QStringLiteral("missing.csv"))})
    EXPECT_TRUE(kv::CheckImportFilePath(path).Ok()) << path.toStdString();
  QString text;
  EXPECT_TRUE(kv::ReadImportFile(fileLink, text).Ok());
  EXPECT_EQ(text, QStringLiteral("a,b\r\n"));
}

TEST_F(ImportFileTest, FilesOverTheLimitAreRefusedWithoutReading) {
  // A sparse file one byte over the limit: reading it would take the limit's
  // memory and time.
  const QString path = dir_.filePath(QStringLiteral("huge.csv"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kv::kMaxImportFileBytes + 1));
  }
  QString text;
  const auto r = kv::ReadImportFile(path, text);
  EXPECT_EQ(r.status, SourceStatus::TooLarge);
  EXPECT_EQ(kv::SourceReadMessage(r),
            QStringLiteral("CSVファイル[") + path +
                QStringLiteral("]のサイズが大きすぎるため読み込めません。（上限256MB）"));

  // The limit itself is allowed.
  EXPECT_TRUE(kv::ReadImportFile(Write("0123456789"), text, 10).Ok());
  EXPECT_EQ(kv::ReadImportFile(Write("0123456789A"), text, 10).status, SourceStatus::TooLarge);
}

TEST_F(ImportFileTest, AFieldOfTenMegabytesLoadsWhole) {
  std::string body;
  body.reserve(10'000'010);
  for (int i = 0; i < 5'000'000; ++i) body += "\x82\xA0";  // あ
  const std::string file = std::string("\x96\xBC\x91\x4F,\x90\x94\r\n\"") + body + "\",1\r\n";
  QString text;
  const auto r = kv::ReadImportFile(Write(file), text);
  ASSERT_TRUE(r.Ok());
  kv::SourceTable split, read;
  ASSERT_TRUE(kv::SplitCsvSource(text, split).Ok());
  ASSERT_TRUE(kv::ReadImportFileRows(Write(file), read).Ok());
  for (const kv::SourceTable& rows : {split, read}) {
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Fields(0), (QStringList{QStringLiteral("名前"), QStringLiteral("数")}));
    ASSERT_EQ(rows.FieldCount(1), 2);
    const QString field = rows.Field(1, 0);
    EXPECT_EQ(field.size(), 5'000'000);
    EXPECT_EQ(field.count(u'あ'), 5'000'000);
    EXPECT_EQ(rows.Field(1, 1), QStringLiteral("1"));
  }
}

}  // namespace
