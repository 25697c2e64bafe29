// Faults of the build environment that would break everything above them:
// the database codec, the house font, the CP932 converter and the locale.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QFontInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <sqlcipher/sqlite3.h>
#include <string>

#include "AppEnvironment.h"

namespace {

sqlite3* OpenKeyed(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  return db;
}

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
  EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
            SQLITE_NOTADB);
  sqlite3_close(db);

  db = OpenKeyed(path, "right key");
  ASSERT_NE(db, nullptr);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT v FROM t", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "在庫");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(Environment, HouseFontHasJapaneseGlyphs) {
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  QFontMetrics fm(font);
  EXPECT_GT(fm.horizontalAdvance(QStringLiteral("在庫管理")), 0);
  EXPECT_TRUE(fm.inFont(QChar(u'あ')));
  EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(kv::kHouseFontFamily));
}

TEST(Environment, Cp932RoundTrip) {
  const std::string utf8 = "①～－";
  const std::string sjis = Iconv("CP932", "UTF-8", utf8);
  EXPECT_EQ(sjis, std::string("\x87\x40\x81\x60\x81\x7C", 6));
  EXPECT_EQ(Iconv("UTF-8", "CP932", sjis), utf8);
}

TEST(Environment, NumericOutputIgnoresUserLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 missing";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 2.5);
  EXPECT_STREQ(buf, "2,50") << "the German locale should be active before the reset";
  kv::ResetNumericLocale();
  std::snprintf(buf, sizeof buf, "%.2f", 2.5);
  EXPECT_STREQ(buf, "2.50");
  std::setlocale(LC_ALL, "C");
}
