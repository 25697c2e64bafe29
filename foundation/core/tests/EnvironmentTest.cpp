// Faults of the build environment that would break everything above them:
// the database codec, the house font, the CP932 converter and the locale.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QFontMetrics>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <sqlcipher/sqlite3.h>
#include <string>

#include "AppEnvironment.h"
#include "SqlStatement.h"

namespace {

// Opens or creates the file and hands over its keyed handle, which the caller must close; null
// means the open failed. The key call reads nothing from the file, so a wrong key still returns a
// usable-looking handle and shows up at the first query.
sqlite3* OpenKeyed(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite can allocate a handle even when the open fails, so it is closed here too; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  return db;
}

// Converts the whole input in one call. Failures come back as bracketed marker text, which makes a
// comparison in a test fail with a readable reason.
std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return "<failed>";
  // iconv lowers dstLeft by the bytes it wrote, so the difference is the result's length. Nine
  // input bytes give a 40-byte buffer; if six are written, 34 remain and the string shrinks to 6.
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

TEST(Environment, SqlCipherKeyProtectsTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("keyed.db").toStdString();

  sqlite3* db = OpenKeyed(path, "right key");
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(v TEXT); INSERT INTO t VALUES('在庫');", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  db = OpenKeyed(path, "wrong key");
  ASSERT_NE(db, nullptr);
  // Reading the schema forces the first page to be decrypted, and that is where the wrong key is
  // detected.
  EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
            SQLITE_NOTADB);
  sqlite3_close(db);

  db = OpenKeyed(path, "right key");
  ASSERT_NE(db, nullptr);
  kv::SqlStatement st;
  ASSERT_EQ(st.Prepare(db, "SELECT v FROM t"), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st.get()), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)), "在庫");
  // The statement must go before the connection: sqlite3_close refuses with SQLITE_BUSY while a
  // prepared statement is still open.
  st.Finalize();
  sqlite3_close(db);
}

TEST(Environment, EveryHouseFontNameResolvesToItsFaceWithJapaneseGlyphs) {
  ASSERT_FALSE(kv::HouseFaces().empty());
  for (const kv::HouseFace& face : kv::HouseFaces()) {
    QFont font(QString::fromUtf8(face.name));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    // QFont keeps the requested name even when another face is substituted; QFontInfo reports the
    // face actually used.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(face.family)) << face.name;
    EXPECT_TRUE(fm.inFont(QChar(u'あ'))) << face.name;
    EXPECT_TRUE(fm.inFont(QChar(u'庫'))) << face.name;
    EXPECT_EQ(kv::HouseFaceFamily(QString::fromUtf8(face.name)), QString::fromUtf8(face.family));
  }
  EXPECT_EQ(kv::HouseFaceFamily(QStringLiteral("DejaVu Sans")), QString());
  // The application's own font is the proportional house face.
  EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QString::fromUtf8(kv::kHouseFontFamily));
}

// The fixed-pitch house faces lay columns out by character count: every
// printable ASCII character advances exactly half the em, kana and kanji a
// whole em. (QFontInfo::fixedPitch() says false for these faces, so the
// advances themselves are what is checked.)
TEST(Environment, FixedPitchHouseFacesAdvanceHalfAnEmPerAsciiCharacter) {
  for (const char* name : {"ＭＳ ゴシック", "MS Gothic", "ＭＳ 明朝", "MS Mincho"}) {
    // Odd sizes need fractional advances: at 13 px an ASCII character is 6.5 wide, the
    // ten-character date 65 and the four Japanese characters 52.
    for (int px : {9, 12, 13, 16, 24}) {
      QFont font(QString::fromUtf8(name));
      font.setPixelSize(px);
      const QFontMetricsF fm(font);
      for (char16_t c = 0x20; c <= 0x7E; ++c)
        ASSERT_EQ(fm.horizontalAdvance(QChar(c)), px / 2.0)
            << name << " " << px << " px, '" << char(c) << "'";
      EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("2025/01/01")), 10 * px / 2.0) << name << " " << px;
      EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("在庫あア")), 4.0 * px) << name << " " << px;
    }
  }
}

TEST(Environment, Cp932RoundTrip) {
  const std::string utf8 = "①～－";
  const std::string sjis = Iconv("CP932", "UTF-8", utf8);
  // These characters tell CP932 from plain Shift_JIS tables, which lack the circled digit and
  // often map 81 60 and 81 7C to a different wave dash and minus sign.
  EXPECT_EQ(sjis, std::string("\x87\x40\x81\x60\x81\x7C", 6));
  EXPECT_EQ(Iconv("UTF-8", "CP932", sjis), utf8);
}

TEST(Environment, NumericOutputIgnoresUserLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 missing";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 2.5);
  // Without this check the final expectation could pass merely because the comma locale never took
  // effect.
  EXPECT_STREQ(buf, "2,50") << "the German locale should be active before the reset";
  kv::ResetNumericLocale();
  std::snprintf(buf, sizeof buf, "%.2f", 2.5);
  EXPECT_STREQ(buf, "2.50");
  // The locale is process-wide, so later tests in the same run would otherwise inherit the German
  // settings.
  std::setlocale(LC_ALL, "C");
}
