// Placeholder filling, template charsets, page bytes and the template list,
// without the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

#include "AnsiCodec.h"
#include "GoodsPageBuild.h"
#include "TwoByteTexts.h"

// gtest looks for PrintTo in the namespace of the printed type, which for QString is the global
// one. It therefore stands outside the unnamed namespace; inside it, failures would not print
// readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The values are picked so that each conversion shows: a line break, amounts with too many
// decimals, both kinds of folder separator and an empty third picture. 原価 1500.25 times a stock of
// 5 gives the expected 7,501.25.
kv::GoodsPageItem FixtureItem() {
  kv::GoodsPageItem item;
  item.goodsId = QStringLiteral("G-001");
  item.goodsTurn = QStringLiteral("A0001");
  item.goodsName = QStringLiteral("木製スツール");
  item.storagePlace = QStringLiteral("倉庫B");
  item.person = QStringLiteral("佐藤");
  item.description = QStringLiteral("一行目\r\n二行目");
  item.url = QStringLiteral("https://example.invalid/a?x=1&y=2");
  item.remarks = QStringLiteral("備考です");
  item.extra1 = QStringLiteral("赤");
  item.extra2 = QStringLiteral("L");
  item.stockCount = 5;
  item.purchase = 1234567.891;
  item.purchaseTax = 98765.4;
  item.expense1 = 1000;
  item.expense2 = 0.5;
  item.unitCost = 1500.25;
  item.plannedPrice = 2980;
  item.purchaseDate = QStringLiteral("2024/03/05");
  item.firstPurchaseDate = QStringLiteral("2023/12/01");
  item.pictures = {QStringLiteral("001\\2024030506070800.jpg"), QStringLiteral("001/b.png"), QString()};
  return item;
}

TEST(GoodsPageFill, EveryPlaceholderTakesItsValue) {
  const kv::GoodsPageItem item = FixtureItem();
  const struct {
    const char* placeholder;
    const char* expected;
  } cases[] = {
      {"%%商品ＩＤ%%", "G-001"},
      {"%%品番%%", "A0001"},
      {"%%商品名%%", "木製スツール"},
      {"%%保管場所%%", "倉庫B"},
      {"%%担当者%%", "佐藤"},
      {"%%商品説明%%", "一行目<BR>二行目"},
      {"%%URL%%", "https://example.invalid/a?x=1&y=2"},
      {"%%備考%%", "備考です"},
      {"%%追加１%%", "赤"},
      {"%%追加２%%", "L"},
      {"%%在庫数%%", "5"},
      {"%%仕入%%", "1,234,567.89"},
      {"%%仕入税%%", "98,765.4"},
      {"%%経費１%%", "1,000"},
      {"%%経費２%%", "0.5"},
      {"%%原価%%", "1,500.25"},
      {"%%在庫金額%%", "7,501.25"},
      {"%%予定価格%%", "2,980"},
      {"%%仕入日%%", "2024/03/05"},
      {"%%初回仕入日%%", "2023/12/01"},
      {"%%写真１%%", "2024030506070800.jpg"},
      {"%%写真２%%", "b.png"},
      {"%%写真３%%", ""},
      // No placeholder for these; the text stays as written.
      {"%%追加３%%", "%%追加３%%"},
      {"%%商品ID%%", "%%商品ID%%"},
  };
  for (const auto& c : cases) {
    const QString placeholder = QString::fromUtf8(c.placeholder);
    // The cell tags and the line end around the placeholder show that the rest of the template
    // passes through unchanged.
    const kv::FilledGoodsPage page = kv::FillGoodsPage("<td>" + placeholder + "</td>\r\n", item);
    EXPECT_EQ(page.text, "<td>" + QString::fromUtf8(c.expected) + "</td>\r\n") << c.placeholder;
  }
}

TEST(GoodsPageFill, UnsetNumbersAreEmptyButTheStockAmountIsZero) {
  kv::GoodsPageItem item;
  item.stockCount = 5;  // 原価 unset
  const kv::FilledGoodsPage page =
      kv::FillGoodsPage(QStringLiteral("[%%原価%%][%%在庫数%%][%%仕入%%][%%在庫金額%%][%%予定価格%%]"), item);
  // An unset number becomes empty text, but the amount treats an unset factor as zero: unset 原価
  // with a stock of 5 gives "0", not a blank.
  EXPECT_EQ(page.text, QStringLiteral("[][5][][0][]"));
  EXPECT_EQ(kv::GoodsPageStockAmountText(kv::kUnsetDouble, kv::kUnsetDouble), QStringLiteral("0"));
  // The amount is cut to two decimals like every other number.
  EXPECT_EQ(kv::GoodsPageStockAmountText(0.333, 3), QStringLiteral("0.99"));
  EXPECT_EQ(kv::GoodsPageStockAmountText(-1200, 1000), QStringLiteral("-1,200,000"));
  // 1098898901.1 has no exact binary form. Cutting to two decimals must not turn such a value into
  // one ending in .09, and the same holds for the product 75479012.1 × 3 below.
  EXPECT_EQ(kv::GoodsPageStockAmountText(1098898901.1, 1), QStringLiteral("1,098,898,901.1"));
  EXPECT_EQ(kv::GoodsPageStockAmountText(75479012.1, 3), QStringLiteral("226,437,036.3"));
}

// Placeholders are replaced one after another over the whole text, values already inserted
// included. The name brings in %%保管場所%%, whose turn comes later, so it becomes 棚3. In the opposite
// direction %%商品名%% stays, because its turn has passed.
TEST(GoodsPageFill, ReplacementsWorkOnTheWholeTextInOrder) {
  kv::GoodsPageItem item = FixtureItem();
  item.goodsName = QStringLiteral("名前(%%保管場所%%)");
  item.storagePlace = QStringLiteral("棚3");
  const kv::FilledGoodsPage page = kv::FillGoodsPage(
      QStringLiteral("<h1>%%商品名%%</h1><p>%%商品名%%</p><i>%%保管場所%%</i>"), item);
  EXPECT_EQ(page.text, QStringLiteral("<h1>名前(棚3)</h1><p>名前(棚3)</p><i>棚3</i>"));
  // An earlier placeholder in a later value stays, as it was already done.
  item.storagePlace = QStringLiteral("%%商品名%%");
  EXPECT_EQ(kv::FillGoodsPage(QStringLiteral("%%保管場所%%"), item).text, QStringLiteral("%%商品名%%"));
}

TEST(GoodsPageFill, ItemTextGoesInAsWritten) {
  // Users keep HTML snippets in their fields for their own pages.
  kv::GoodsPageItem item;
  item.goodsName = QStringLiteral("<b>太字</b> & 記号");
  // Both CR LF and a lone LF become one <BR>, while the quotes and the user's own tags stay as
  // they are. Escaping them would break pages that rely on HTML in the fields.
  item.description = QStringLiteral("a<i>\r\n\"q\"\nlast");
  const kv::FilledGoodsPage page = kv::FillGoodsPage(
      QStringLiteral("<p>%%商品名%%</p><div>%%商品説明%%</div>"), item);
  EXPECT_EQ(page.text, QStringLiteral("<p><b>太字</b> & 記号</p><div>a<i><BR>\"q\"<BR>last</div>"));
}

TEST(GoodsPageFill, PicturesAreMarkedOnlyWhereTheirPlaceholderOccurs) {
  const kv::GoodsPageItem item = FixtureItem();
  const kv::FilledGoodsPage page = kv::FillGoodsPage(QStringLiteral("%%写真１%% %%写真３%% %%写真１%%"), item);
  EXPECT_EQ(page.text, QStringLiteral("2024030506070800.jpg  2024030506070800.jpg"));
  // The flags record which placeholders occur in the template, not whether a picture exists: the
  // third is true although its name is empty, and the second is false although the item has one.
  EXPECT_EQ(page.pictureUsed, (std::array<bool, 3>{true, false, true}));
}

// Writes template bytes into a temporary folder and hands back the path. Cp932 and Utf16 build the
// input or expected bytes from ordinary strings, so a test can state one text and check it in
// several encodings.
class TemplateFiles : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(tmp_.path()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file closes when f goes out of scope at the return, so the bytes are on disk before the
    // caller opens the path.
    f.write(bytes);
    return path;
  }
  static QByteArray Cp932(const QString& text) {
    const std::string b = WideToAnsi(text);
    return QByteArray(b.data(), qsizetype(b.size()));
  }
  static QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    // Works on UTF-16 code units, so a character outside the basic plane is written as its two
    // surrogates. あ (U+3042) becomes 30 42 with the high byte first and 42 30 otherwise.
    for (const QChar c : text) {
      const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
      out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
  }
  QTemporaryDir tmp_;
};

TEST_F(TemplateFiles, EveryCharsetGivesTheSameText) {
  // Line ends of all three kinds, and no break after the last line.
  const QString source = QStringLiteral("<p>在庫表</p>\r\n<b>%%商品名%%</b>\n<i>①㈱</i>\rend");
  // Reading turns CR LF, lone LF and lone CR alike into CR LF and adds one after the last line, so
  // filling works on a uniform text.
  const QString expected = QStringLiteral("<p>在庫表</p>\r\n<b>%%商品名%%</b>\r\n<i>①㈱</i>\r\nend\r\n");
  const struct {
    const char* name;
    QByteArray bytes;
    kv::GoodsPageCharset charset;
  } cases[] = {
      {"cp932.htm", Cp932(source), kv::GoodsPageCharset::Cp932},
      {"utf8bom.htm", "\xEF\xBB\xBF" + source.toUtf8(), kv::GoodsPageCharset::Cp932},
      {"utf16le.htm", Utf16(source, false), kv::GoodsPageCharset::Cp932},
      {"utf16be.htm", Utf16(source, true), kv::GoodsPageCharset::Cp932},
      {"utf8.htm", source.toUtf8(), kv::GoodsPageCharset::Utf8},
  };
  for (const auto& c : cases) {
    QString text;
    kv::GoodsPageCharset charset{};
    ASSERT_TRUE(kv::ReadGoodsPageTemplate(Write(QString::fromLatin1(c.name), c.bytes), text, charset)) << c.name;
    EXPECT_EQ(text, expected) << c.name;
    // The charset is not simply the encoding that was read. UTF-8 without a mark gives Utf8, but
    // files with a UTF-8 or UTF-16 mark give Cp932.
    EXPECT_EQ(charset, c.charset) << c.name;
  }
}

// A template without a mark whose characters beyond ASCII have two bytes
// in UTF-8 is read by the rule of every text from outside: Latin letters
// and signs written in UTF-8 ("©" included) as UTF-8, half-width katakana
// written in CP932 as CP932 (testsupport/TwoByteTexts.h).
TEST_F(TemplateFiles, TwoByteTextsReadAsTheyWereWritten) {
  for (const kvtest::TwoByteText& t : kvtest::TwoByteTexts()) {
    SCOPED_TRACE(t.name);
    QString text;
    kv::GoodsPageCharset charset{};
    ASSERT_TRUE(kv::ReadGoodsPageTemplate(Write(QStringLiteral("t.htm"), t.Bytes()), text, charset));
    const QString reading = t.Reading();
    // Reading ends the last line with CR LF. The expected text gets one just where the sample
    // lacks it, so that it is not doubled.
    EXPECT_EQ(text, reading.endsWith(QStringLiteral("\r\n")) ? reading : reading + QStringLiteral("\r\n"));
    EXPECT_EQ(charset, t.read == kv::TextEncoding::Utf8 ? kv::GoodsPageCharset::Utf8 : kv::GoodsPageCharset::Cp932);
  }
}

TEST_F(TemplateFiles, PlainAsciiAndUndecodableFilesAreCp932) {
  QString text;
  kv::GoodsPageCharset charset{};
  ASSERT_TRUE(kv::ReadGoodsPageTemplate(Write("ascii.htm", "<html>\n</html>\n"), text, charset));
  EXPECT_EQ(text, QStringLiteral("<html>\r\n</html>\r\n"));
  // Pure ASCII bytes are the same in CP932 and UTF-8, so nothing in the file decides between them
  // and the result is Cp932.
  EXPECT_EQ(charset, kv::GoodsPageCharset::Cp932);
  // 0x82 0xA0 is "あ"; a lone 0xFF is no CP932 and is replaced.
  ASSERT_TRUE(kv::ReadGoodsPageTemplate(Write("bad.htm", "\x82\xA0\xFFz"), text, charset));
  EXPECT_EQ(text, QStringLiteral("あ\uFFFDz\r\n"));
  EXPECT_EQ(charset, kv::GoodsPageCharset::Cp932);
  // An empty file is read successfully and stays empty; no line end is added to it. A missing file
  // is the case that returns false.
  ASSERT_TRUE(kv::ReadGoodsPageTemplate(Write("empty.htm", ""), text, charset));
  EXPECT_EQ(text, QString());
  EXPECT_FALSE(kv::ReadGoodsPageTemplate(QDir(tmp_.path()).filePath("missing.htm"), text, charset));
}

TEST_F(TemplateFiles, PageBytesEndEveryLineWithCrLf) {
  const QString text = QStringLiteral("a\r\nb\nc\r𠮷あ");
  // 𠮷 has no CP932 code and is written as the numeric reference &#x20BB7;, while あ is encoded
  // directly. In UTF-8, checked below, both are written as they are.
  EXPECT_EQ(kv::GoodsPageBytes(text, kv::GoodsPageCharset::Cp932), Cp932("a\r\nb\r\nc\r\n&#x20BB7;あ\r\n"));
  // Characters CP932 lacks stay readable in the browser, a '?' of the text stays one.
  EXPECT_EQ(kv::GoodsPageBytes(QStringLiteral("鷗?😀"), kv::GoodsPageCharset::Cp932), Cp932("&#x9DD7;?&#x1F600;\r\n"));
  EXPECT_EQ(kv::GoodsPageBytes(text, kv::GoodsPageCharset::Utf8), QStringLiteral("a\r\nb\r\nc\r\n𠮷あ\r\n").toUtf8());
  EXPECT_EQ(kv::GoodsPageBytes(QString(), kv::GoodsPageCharset::Cp932), QByteArray());
}

TEST_F(TemplateFiles, ListShowsHtmlFilesInNameOrder) {
  for (const char* name : {"a.htm", "B.HTML", "c.txt", "d.htm.bak", "noext", ".hidden.htm", "e.Htm"})
    Write(QString::fromLatin1(name), "x");
  Write(QStringLiteral("商品テンプレート.html"), "x");
  // A folder whose name ends in .htm must not be offered as a template.
  ASSERT_TRUE(QDir(tmp_.path()).mkdir(QStringLiteral("folder.htm")));
  // Extensions match in any letter case, but names sort by character code, which puts B.HTML
  // before a.htm. Other extensions, names without one and the file starting with a dot are left
  // out.
  EXPECT_EQ(kv::ListGoodsPageTemplates(tmp_.path()),
            (QStringList{"B.HTML", "a.htm", "e.Htm", QStringLiteral("商品テンプレート.html")}));
  EXPECT_EQ(kv::ListGoodsPageTemplates(QDir(tmp_.path()).filePath("missing")), QStringList());
}

}  // namespace
