#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "AnsiCodec.h"
#include "ZipList.h"
#include "QtTestPrinters.h"


namespace {

class ZipListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Write(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("zip.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  static QByteArray Utf8Bom(const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }
  static QByteArray Cp932(const QString& text) {
    return QByteArray::fromStdString(WideToAnsi(text));
  }

  // "prefecture|city|town" of the code, or "-" when not found.
  QString Lookup(const QString& code) const {
    QString prefecture = QStringLiteral("x"), city = QStringLiteral("x"),
            town = QStringLiteral("x");
    if (!FindZipAddress(list_, code, prefecture, city, town)) {
      EXPECT_TRUE(prefecture.isEmpty() && city.isEmpty() && town.isEmpty());
      return QStringLiteral("-");
    }
    return prefecture + u'|' + city + u'|' + town;
  }

  QTemporaryDir dir_;
  ZipListDef list_;
};

TEST_F(ZipListTest, OnlyLinesOfFourFieldsAreEntries) {
  const QString text = QStringLiteral(
      "1000001,東京都,千代田区,千代田\r\n"
      "1000002,東京都,千代田区,皇居外苑,余分\r\n"  // five fields
      "1000003,東京都,千代田区,\r\n"               // empty town
      "1000004,東京都,千代田区,   \r\n"            // blank town
      "\r\n"
      "1000005,東京都 ,千代田区 , 丸の内  \r\n"  // blanks: the town is trimmed, the others not
      "1000006,東京都,千代田区\r\n"              // three fields
      "1000007,北海道,札幌市中央区,以下に掲載がない場合\n"
      "1000008,北海道,札幌市北区,（次のビルを除く）以下に掲載がない場合（番地）\r"
      "1000001,東京都,千代田区,千代田二\r\n"  // later entry wins
      "1000010,大阪府,大阪市北区,中之島 ,  \r\n"  // an empty fifth piece counts for nothing
      "0999999,大阪府,大阪市北区,曽根崎\n"      // out of the file's order
      "1000009,大阪府,大阪市北区,梅田");      // no line end at the end
  ASSERT_TRUE(kv::LoadZipListFile(list_, Write(Utf8Bom(text))));
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"1000001", "東京都|千代田区|千代田二"},
      {"1000002", "-"},
      {"1000003", "-"},
      {"1000004", "-"},
      {"1000005", "東京都 |千代田区 |丸の内"},
      {"1000006", "-"},
      {"1000007", "北海道|札幌市中央区|"},
      {"1000008", "北海道|札幌市北区|"},
      {"1000009", "大阪府|大阪市北区|梅田"},
      {"1000010", "大阪府|大阪市北区|中之島 "},
      {"0999999", "大阪府|大阪市北区|曽根崎"},
      {"", "-"},
      {"100-0001", "-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lookup(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected)) << c.code;
  EXPECT_EQ(list_.Items().size(), 7u);
}

TEST_F(ZipListTest, ReadsCp932AndUtf16Files) {
  const QString text = QStringLiteral("0600000,北海道,札幌市中央区,大通西（１～１９丁目）\r\n");
  const QByteArray utf16 = [&] {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
  }();
  for (const QByteArray& bytes : {Cp932(text), Utf8Bom(text), utf16}) {
    ZipListDef list;
    ASSERT_TRUE(kv::LoadZipListFile(list, Write(bytes)));
    ASSERT_EQ(list.Items().count(QStringLiteral("0600000")), 1u);
    EXPECT_EQ(list.Items().at(QStringLiteral("0600000")).town,
              QStringLiteral("大通西（１～１９丁目）"));
  }
}

TEST_F(ZipListTest, AnUnreadableFileKeepsTheList) {
  ASSERT_TRUE(
      kv::LoadZipListFile(list_, Write(Cp932(QStringLiteral("1000001,東京都,千代田区,千代田\n")))));
  EXPECT_FALSE(kv::LoadZipListFile(list_, dir_.filePath(QStringLiteral("missing.csv"))));
  EXPECT_FALSE(kv::LoadZipListFile(list_, dir_.path()));  // a folder
  EXPECT_EQ(Lookup(QStringLiteral("1000001")), QStringLiteral("東京都|千代田区|千代田"));
  // A readable file replaces everything, also when it holds no entry.
  ASSERT_TRUE(kv::LoadZipListFile(list_, Write(QByteArray())));
  EXPECT_EQ(Lookup(QStringLiteral("1000001")), QStringLiteral("-"));
}

TEST_F(ZipListTest, BrokenFilesLoadWithoutHarm) {
  // Invalid CP932, a lone UTF-16 byte, NUL bytes and a line of several
  // megabytes.
  const QByteArray longLine = "1,2,3," + QByteArray(4 << 20, 'x') + "\n";
  const QByteArray inputs[] = {
      QByteArray("\x81\xFF\x82,\xA0,\xFD,\xFE\n2,a,b,c\n"),
      QByteArray("\xFF\xFE"
                 "1",
                 3),
      QByteArray("1\0,2,3,4\n", 9),
      longLine,
  };
  for (const QByteArray& bytes : inputs) EXPECT_TRUE(kv::LoadZipListFile(list_, Write(bytes)));
  EXPECT_EQ(list_.Items().begin()->second.town.size(), 4 << 20);
}

// The list the build puts beside the programs (data/zip.csv, written by
// scripts/make_zip_csv.sh from Japan Post's data) reads as the program reads
// it and holds the whole country.
TEST_F(ZipListTest, TheShippedListHoldsEveryPostcode) {
  ASSERT_TRUE(kv::LoadZipListFile(list_, QStringLiteral(MORVANE_BIN_DIR "/zip.csv")));
  EXPECT_GT(list_.Items().size(), 100000u);
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"1000001", "東京都|千代田区|千代田"},
      {"1040061", "東京都|中央区|銀座"},
      {"5300001", "大阪府|大阪市北区|梅田"},
      {"0600042", "北海道|札幌市中央区|大通西"},
      {"9071801", "沖縄県|八重山郡与那国町|与那国"},
      {"5220317", "滋賀県|犬上郡多賀町|一円"},  // a town of that name
      {"1006090", "東京都|千代田区|霞が関霞が関ビル"},  // a floor of a high-rise building
      {"1000000", "東京都|千代田区|"},                  // "以下に掲載がない場合"
      {"4520961", "愛知県|清須市|"},                    // several towns
      {"0040000", "北海道||"},                          // two cities
      {"4980000", "-"},                                 // two prefectures
      {"0000000", "-"},
      {"100-0001", "-"},  // the callers look up seven digits
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected)) << c.code;
  for (const auto& [code, address] : list_.Items()) {
    ASSERT_EQ(code.size(), 7) << code.toStdString();
    ASSERT_FALSE(address.prefecture.isEmpty()) << code.toStdString();
  }
}

TEST(ZipListProgramFolderTest, LoadsFromBesideTheProgram) {
  // The test runner has no zip.csv beside it: the load fails and the list
  // keeps its entries.
  ZipListDef list;
  list.Replace({{QStringLiteral("1"), ZipAddress{QStringLiteral("1"), QStringLiteral("a"),
                                                 QStringLiteral("b"), QStringLiteral("c")}}});
  EXPECT_FALSE(LoadZipList(list));
  EXPECT_EQ(list.Items().size(), 1u);
}

}  // namespace
