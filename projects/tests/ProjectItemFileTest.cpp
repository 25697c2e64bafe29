// "item.dat": a project's settings written beside its backup and brought
// back under a new project.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "SettingsStore.h"
#include "database/ProjectItemFile.h"

namespace {

using Values = std::vector<std::pair<QString, QString>>;
using Branch = std::vector<std::pair<QString, Values>>;

// Decodes explicitly as UTF-8, which the Japanese literals need. The text ends at the first zero
// byte.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Turns sections into nested pairs, which compare with == as a whole. Order is kept, so a changed
// order of keys or values fails a comparison too.
Branch Flat(const std::vector<kv::SettingsSection>& sections) {
  Branch out;
  for (const auto& sec : sections) out.emplace_back(sec.key, sec.values);
  return out;
}

Branch Read(const char* key) { return Flat(kv::ReadSettingsBranch(S(key))); }

// Every key outside one project, with its values.
Branch AllBut(const QString& symbol) {
  // The match is by prefix, so projects whose symbol merely begins with the given one are left out
  // as well: "ABC" would also drop ABCD. The tests pass XYZ, which no other stored project begins
  // with.
  Branch out;
  for (auto& sec : Flat(kv::ReadSettingsBranch(QString())))
    if (!sec.first.startsWith(QStringLiteral("Items\\") + symbol, Qt::CaseInsensitive)) out.push_back(sec);
  return out;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Builds little-endian UTF-16 with its byte order mark: "A" (U+0041) becomes FF FE 41 00. The
// mark's length is given explicitly.
QByteArray Utf16(const QString& text) {
  QByteArray out("\xFF\xFE", 2);
  for (const QChar ch : text) {
    out += static_cast<char>(ch.unicode() & 0xFF);
    out += static_cast<char>(ch.unicode() >> 8);
  }
  return out;
}

class ItemFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    kv::SetSettingsFilePath(dir.filePath(QStringLiteral("config/Morvane.ini")));
    // The values hold quotes, a backslash, a line break, a tab and non-ASCII text, so that
    // escaping in the file is put to the test, and the sub keys include a nested one.
    kv::WriteSettingsBranch(QStringLiteral("Items\\ABC"),
                            {{QString(),
                              {{S("NAME"), S("本社 \"倉庫\"")},
                               {S("DIR"), S("/home/u/kv data\\x")},
                               {S("LAST_BKTIME"), S("2025/01/02 03:04:05")},
                               {S("MEMO"), S("一行目\r\n二行目\t;%")}}},
                             {S("SOUTITEMS"), {{S("0"), S("品番")}, {S("1"), S("商品名")}}},
                             {S("PRINT\\LABEL"), {{S("WIDTH"), S("120")}}}});
    // Shares its first letters with ABC, which exposes a key match that ignores where the symbol
    // ends.
    kv::WriteSettingsBranch(QStringLiteral("Items\\ABCD"), {{QString(), {{S("NAME"), S("隣")}}}});
    // The import's target exists beforehand: NAME will be overwritten and KEEP has to survive.
    kv::WriteSettingsBranch(QStringLiteral("Items\\XYZ"), {{QString(), {{S("NAME"), S("登録時")},
                                                                       {S("KEEP"), S("1")}}}});
    // The folder holding the file has a blank in its path.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("back up"))));
    path = dir.filePath(QStringLiteral("back up/item.dat"));
  }
  void TearDown() override { kv::SetSettingsFilePath(QString()); }

  QTemporaryDir dir;
  QString path;
};

TEST_F(ItemFile, BackupRestoredUnderANewSymbolKeepsValuesAndSubKeys) {
  const Branch abc = Read("Items\\ABC");
  ASSERT_TRUE(kv::WriteItemFile(path, S("ABC")));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith(Utf16(S("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC]\r\n"))));
  const QString text = *kv::DecodeItemFile(bytes);
  // The single backslash in the stored folder is doubled in the file; the literal doubles each of
  // them once more for C++.
  EXPECT_TRUE(text.contains(S("\"DIR\"=\"/home/u/kv data\\\\x\"\r\n")));
  EXPECT_TRUE(text.contains(S("[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC\\PRINT\\LABEL]\r\n")));
  EXPECT_FALSE(text.contains(S("ABCD")));
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(text.count(u'\n'), text.count(S("\r\n")));
  // Taken before the import, to show afterwards that no other key changed.
  const Branch others = AllBut(S("XYZ"));

  const QString newName = S("新 \"名前\" \\ x");
  const QString newDir = S("/tmp/a b\\c \"d\"");
  ASSERT_TRUE(kv::ImportItemFile(path, S("ABC"), S("XYZ"), newName, newDir));

  const Branch xyz = Read("Items\\XYZ");
  // NAME and KEEP were there before the import; the others follow in file
  // order.
  ASSERT_EQ(xyz.size(), abc.size());
  // An existing value keeps its place, so NAME stays first with its new text. DIR takes the folder
  // passed in, not the one in the file; indices 2 and 3 are LAST_BKTIME and MEMO, carried over
  // unchanged.
  EXPECT_EQ(xyz[0].second, (Values{{S("NAME"), newName},
                                   {S("KEEP"), S("1")},
                                   {S("DIR"), newDir},
                                   abc[0].second[2],
                                   abc[0].second[3]}));
  // Section names are relative to the project's key, so the sub keys of both projects compare
  // equal directly.
  for (std::size_t i = 1; i < xyz.size(); ++i) EXPECT_EQ(xyz[i], abc[i]);
  EXPECT_EQ(AllBut(S("XYZ")), others);
}

TEST_F(ItemFile, ImportWritesNothingOutsideTheNewProject) {
  // Only the section "Items\abc" and the one below it belong to the project asked for; its
  // differing letter case still matches. The other sections name a foreign key, a similar symbol,
  // a deletion of XYZ and another root, and all of them have to be passed over.
  const QString file = S(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\SYSTEM_SETTING]\r\n"
      "\"DBPASSWORD\"=\"planted\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Ferrowyn\\Morvane\\Items\\abc]\r\n"
      "\"NAME\"=\"old name\"\r\n"
      "\"COUNT\"=dword:0000002a\r\n"
      "\"NEGATIVE\"=dword:ffffffff\r\n"
      "\"TEXT\"=hex(1):41,00,0a,00,42,00,\\\r\n  00,00\r\n"
      "\"BLOB\"=hex:01,02,\\\r\n  03\r\n"
      "\"GONE\"=-\r\n"
      "@=\"default\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABCD]\r\n"
      "\"NAME\"=\"planted\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC\\..\\ABCD]\r\n"
      "\"X\"=\"stays inside\"\r\n\r\n"
      "[-HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\XYZ]\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC]\r\n"
      "\"NAME\"=\"machine\"\r\n");
  WriteBytes(path, Utf16(file));
  const Branch others = AllBut(S("XYZ"));

  ASSERT_TRUE(kv::ImportItemFile(path, S("ABC"), S("XYZ"), S("新"), S("/d")));

  EXPECT_EQ(AllBut(S("XYZ")), others);
  const Branch xyz = Read("Items\\XYZ");
  ASSERT_EQ(xyz.size(), 2u);
  // Dword 2a is stored as 42 and ffffffff as -1, signed. The hex(1) bytes 41 00 0a 00 42 00 00 00
  // become "A", line feed, "B", without the closing zero. BLOB, GONE and the default value are not
  // stored, and DIR, absent from the file, is appended.
  EXPECT_EQ(xyz[0].second, (Values{{S("NAME"), S("新")},
                                   {S("KEEP"), S("1")},
                                   {S("COUNT"), S("42")},
                                   {S("NEGATIVE"), S("-1")},
                                   {S("TEXT"), S("A\nB")},
                                   {S("DIR"), S("/d")}}));
  // The dots are plain key text and are not resolved, so the section lands below XYZ and ABCD
  // stays as it was.
  EXPECT_EQ(xyz[1].first, S("..\\ABCD"));
}

TEST_F(ItemFile, UnusableFilesStoreNothing) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The odd UTF-16 case passes its length of 5, as its zero byte would otherwise end the array
  // early; after the mark, three bytes can't form whole characters.
  const Case cases[] = {
      {"no registry export", QByteArray("[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC]\r\n\"A\"=\"1\"\r\n")},
      {"broken UTF-8", QByteArray("Windows Registry Editor Version 5.00\r\n\"\xFF\xFE\xFD\"")},
      {"odd UTF-16", QByteArray("\xFF\xFE\x57\x00\x69", 5)},
      {"empty", QByteArray()},
  };
  // Raw bytes are kept instead of parsed values, so even a rewrite with equal content but another
  // layout would be noticed.
  const QByteArray before = [] {
    QFile f(kv::SettingsFilePath());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    EXPECT_FALSE(kv::ImportItemFile(path, S("ABC"), S("XYZ"), S("n"), S("/d")));
  }
  EXPECT_FALSE(kv::ImportItemFile(dir.filePath(S("none/item.dat")), S("ABC"), S("XYZ"), S("n"), S("/d")));
  QFile f(kv::SettingsFilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(ItemFile, UTF8FileIsReadToo) {
  WriteBytes(path, S("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
                     "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC]\n"
                     "\"色\"=\"赤\"\n").toUtf8());
  // QQQ has no settings yet, so the import has to create its branch. The file's lines end in a
  // bare line feed, which is accepted too.
  ASSERT_TRUE(kv::ImportItemFile(path, S("ABC"), S("QQQ"), S("n"), S("/d")));
  EXPECT_EQ(Read("Items\\QQQ")[0].second[0], (std::pair<QString, QString>{S("色"), S("赤")}));
}

TEST_F(ItemFile, WriteFailsVisibly) {
  EXPECT_FALSE(kv::WriteItemFile(path, S("NOPE")));
  // An unknown symbol must not leave an empty file behind that could pass for a backup.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(kv::WriteItemFile(dir.filePath(S("missing folder/item.dat")), S("ABC")));
}

}  // namespace
