/*
 * Checks the settings store through its public classes against a real INI file in a temporary
 * folder. A typical test writes through a KVRegIni, KVRegItems or KVRegAnken object, calls
 * Reopen() so that the next read has to come from the file, and compares what comes back. The
 * objects hold no settings of their own: the store behind them is shared, so separate objects in
 * one test see each other's writes. Several later tests cover cases where the file must stay as it
 * was: a write that fails part-way, an abandoned batch, and bytes that are not UTF-8.
 */
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace {

using SettingsStoreTest = TempSettingsTest;

// These texts hold what an INI reader could take for syntax or trim away: separators, a section
// header, a comment sign, outer blanks, line ends, backslashes and quotes. "%41 is not A" would
// come back as "A is not A" if a percent escape were decoded that had not been written as one.
const QString kTrickyTexts[] = {
    QStringLiteral("a=b"),
    QStringLiteral("[x]"),
    QStringLiteral(";not a comment"),
    QStringLiteral("  lead"),
    QStringLiteral("trail  "),
    QStringLiteral(" "),
    QStringLiteral("line1\nline2"),
    QStringLiteral("cr\r\nlf\r"),
    QStringLiteral("tab\tin"),
    QStringLiteral("%41 is not A"),
    QStringLiteral("100%"),
    QStringLiteral("c:\\kv_backup\\"),
    QStringLiteral("\"quoted\""),
    QStringLiteral("=="),
    QStringLiteral("使用案件"),
    QStringLiteral("全角　空白　"),
    QStringLiteral("寿司🍣"),
};

TEST_F(SettingsStoreTest, EveryTextRoundTripsAsSectionNameAndValue) {
  // Section names need the same care as value names: the second holds brackets, a semicolon and an
  // equals sign, the third starts and ends with a blank.
  const QStringList sections = {QStringLiteral("STANDARD"), QStringLiteral("見積 [控え]; a=b"),
                                QStringLiteral(" 空白 ")};
  {
    KVRegIni ini;
    for (const QString& section : sections) {
      for (const QString& text : kTrickyTexts) ini.WriteString(section, text, text);
      // An empty name is a value in its own right, and an empty text is stored as such instead of
      // deleting the entry.
      ini.WriteString(section, QString(), QStringLiteral("empty name"));
      ini.WriteString(section, QStringLiteral("EMPTY"), QString());
    }
  }
  Reopen();
  const KVRegIni ini;
  for (const QString& section : sections) {
    SCOPED_TRACE(section.toStdString());
    QStringList expectedNames;
    for (const QString& text : kTrickyTexts) {
      EXPECT_EQ(ini.ReadString(section, text, QStringLiteral("missing")), text) << text.toStdString();
      expectedNames << text;
    }
    expectedNames << QString() << QStringLiteral("EMPTY");
    EXPECT_EQ(ini.ReadString(section, QString(), QString()), QStringLiteral("empty name"));
    // The default differs from the stored empty text, so a lost entry would show up as "missing".
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("EMPTY"), QStringLiteral("missing")), QString());
    QStringList names;
    ini.ReadSection(section, names);
    // Comparing the whole list also checks that names come back in the order of writing and that
    // no extra ones appear.
    EXPECT_EQ(names, expectedNames);
  }
  // Japanese stays readable in the file.
  EXPECT_TRUE(FileBytes().contains(QStringLiteral("使用案件=使用案件\n").toUtf8()));
}

TEST_F(SettingsStoreTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  // Each write uses a temporary object, so the second can find the first one's entry only through
  // the shared store. It replaces the value 1 by 2, while section and name stay spelled "Standard"
  // and "sakura".
  KVRegIni().WriteString(QStringLiteral("Standard"), QStringLiteral("sakura"), QStringLiteral("1"));
  KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("SAKURA"), QStringLiteral("2"));
  KVRegAnken(QStringLiteral("abc")).WriteString(QStringLiteral("SOUTITEMS"), QStringLiteral("品名"), QString());
  KVRegAnken(QStringLiteral("ABC")).WriteString(QStringLiteral("soutitems"), QStringLiteral("数量"), QString());
  Reopen();

  const KVRegIni ini;
  EXPECT_EQ(ini.ReadString(QStringLiteral("standard"), QStringLiteral("Sakura"), QString()), QStringLiteral("2"));
  QStringList names;
  ini.ReadSection(QStringLiteral("STANDARD"), names);
  EXPECT_EQ(names, QStringList{QStringLiteral("sakura")});
  ini.ReadSections(names);
  EXPECT_TRUE(names.contains(QStringLiteral("Standard")));
  EXPECT_FALSE(names.contains(QStringLiteral("STANDARD")));

  // "abc" and "ABC" are one project, listed once in the spelling that came first.
  QStringList projects;
  KVRegItems().ReadSections(projects);
  EXPECT_EQ(projects, QStringList{QStringLiteral("abc")});
  // The list still holds section names from the call above; the exact comparison requires
  // ReadSection to replace its contents, not append to them.
  KVRegAnken(QStringLiteral("Abc")).ReadSection(QStringLiteral("SoutItems"), names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("品名"), QStringLiteral("数量")}));
}

TEST_F(SettingsStoreTest, ValuesKeepInsertionOrderThroughRewritesAndErase) {
  const QString list = QStringLiteral("SPRINTITEMS");
  KVRegAnken anken(QStringLiteral("ABC"));
  for (const char* name : {"品番", "品名", "数量", "単価"}) anken.WriteString(list, QString::fromUtf8(name), QString());
  // A rewrite keeps a value's place, while deleting and writing it again moves it to the end. So
  // 品番, 品名, 数量, 単価 keeps its order through the rewrite and ends as 品名, 数量, 単価, 品番.
  anken.WriteString(list, QStringLiteral("品名"), QStringLiteral("rewritten"));
  anken.DeleteKey(list, QStringLiteral("品番"));
  anken.WriteString(list, QStringLiteral("品番"), QString());
  Reopen();
  QStringList names;
  anken.ReadSection(list, names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("品名"), QStringLiteral("数量"), QStringLiteral("単価"),
                                QStringLiteral("品番")}));

  anken.EraseSection(list);
  // The list is full from the previous read, so it must be emptied even though the section is
  // gone.
  anken.ReadSection(list, names);
  EXPECT_TRUE(names.isEmpty());
  // Only two of the four former names are written again; a name left over from before the erase
  // would show in the list below.
  for (const char* name : {"単価", "品番"}) anken.WriteString(list, QString::fromUtf8(name), QString());
  Reopen();
  anken.ReadSection(list, names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("単価"), QStringLiteral("品番")}));
}

TEST_F(SettingsStoreTest, ReadsFollowDefaultsAndNeverCreateSections) {
  // These reads must come before the first write, because a write would create the file whose
  // absence is checked here.
  EXPECT_EQ(ReadSystemSetting(QStringLiteral("使用案件"), QStringLiteral("NONE")), QStringLiteral("NONE"));
  EXPECT_FALSE(KVRegIni().SectionExists(QStringLiteral("SYSTEM_SETTING")));
  EXPECT_FALSE(QFile::exists(path_));

  KVRegIni ini;
  const QString s = QStringLiteral("STANDARD");
  // Each row is one stored text read in three ways. A text that is no whole number in the range of
  // int gives the default: "1.5", "yes", the empty text and 99999999999, which is beyond 32 bits,
  // all read as -7. As a flag, 0 is false and the other numbers are true, including -1 and 2.
  struct Case {
    const char* stored;
    int asInteger;  // read with default -7
    // The two flag columns differ just where the text is no valid integer, because ReadBool then
    // returns the default it was given.
    bool asFlagDefaultTrue;
    bool asFlagDefaultFalse;
  } cases[] = {
      {"1", 1, true, true},       {"0", 0, false, false},     {"2", 2, true, true},
      {"-1", -1, true, true},     {"yes", -7, true, false},   {"", -7, true, false},
      {"1.5", -7, true, false},   {"99999999999", -7, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ini.WriteString(s, QStringLiteral("V"), QString::fromUtf8(c.stored));
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("V"), -7), c.asInteger);
    EXPECT_EQ(ini.ReadBool(s, QStringLiteral("V"), true), c.asFlagDefaultTrue);
    EXPECT_EQ(ini.ReadBool(s, QStringLiteral("V"), false), c.asFlagDefaultFalse);
  }
  // Numbers and flags are stored as plain decimal text, so one kind can be read as another: the
  // integer 1 reads as true and as "1", and the flag false is stored as "0".
  ini.WriteInteger(s, QStringLiteral("N"), 1);
  EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("N"), false));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("N"), QString()), QStringLiteral("1"));
  ini.WriteBool(s, QStringLiteral("F"), false);
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("F"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("missing"), 42), 42);
}

TEST_F(SettingsStoreTest, ProjectKeysAppearWhenCreatedAndGoWithEverythingBelow) {
  // Constructing the object is enough to create the project's key; the list below shows it before
  // a value has been written.
  KVRegAnken abc(QStringLiteral("ABC"));
  QStringList projects;
  KVRegItems items;
  items.ReadSections(projects);
  EXPECT_EQ(projects, QStringList{QStringLiteral("ABC")});
  EXPECT_TRUE(items.SectionExists(QStringLiteral("abc")));

  abc.WriteString(QStringLiteral("SOUTITEMS"), QStringLiteral("品名"), QString());
  items.WriteString(QStringLiteral("ABC"), QStringLiteral("NAME"), QStringLiteral("本店"));
  // ABCD begins with the same letters as ABC, so erasing "abc" below must compare whole key names,
  // or this project would go too.
  items.WriteString(QStringLiteral("ABCD"), QStringLiteral("NAME"), QStringLiteral("支店"));
  KVRegAnken(QStringLiteral("0XY"));
  Reopen();
  // The projects are expected in sorted order, not in order of creation: 0XY was made last and is
  // listed first.
  items.ReadSections(projects);
  EXPECT_EQ(projects, (QStringList{QStringLiteral("0XY"), QStringLiteral("ABC"), QStringLiteral("ABCD")}));

  items.EraseSection(QStringLiteral("abc"));
  // An empty section name never stands for the whole key.
  items.EraseSection(QString());
  items.ReadSections(projects);
  EXPECT_EQ(projects, (QStringList{QStringLiteral("0XY"), QStringLiteral("ABCD")}));
  EXPECT_EQ(items.ReadString(QStringLiteral("ABCD"), QStringLiteral("NAME"), QString()), QStringLiteral("支店"));
  QStringList names;
  // Constructing the object makes the key ABC anew; the empty list shows that the old sections
  // below it went with the erase.
  KVRegAnken(QStringLiteral("ABC")).ReadSection(QStringLiteral("SOUTITEMS"), names);
  EXPECT_TRUE(names.isEmpty());
}

TEST_F(SettingsStoreTest, BranchCopiedBelowAnotherKeyReproducesEverySectionAndValue) {
  KVRegItems items;
  items.WriteString(QStringLiteral("ABC"), QStringLiteral("NAME"), QStringLiteral("本店 = main"));
  items.WriteString(QStringLiteral("ABC"), QStringLiteral("DIR"), QStringLiteral("/srv/kv/abc"));
  KVRegAnken anken(QStringLiteral("ABC"));
  anken.WriteString(QStringLiteral("SOUTITEMS"), QStringLiteral("品名"), QString());
  anken.WriteString(QStringLiteral("SOUTITEMS"), QStringLiteral("数量"), QString());
  anken.WriteString(QStringLiteral("DELIVOUT_ITEMS"), QStringLiteral("line\nbreak"), QStringLiteral(" x "));
  // A backslash in the name leads one key deeper. This key has no values, so the branch must carry
  // it as an entry without any.
  KVRegAnken(QStringLiteral("ABC\\EMPTY"));
  items.WriteString(QStringLiteral("OTHER"), QStringLiteral("NAME"), QStringLiteral("別"));

  const auto branch = kv::ReadSettingsBranch(QStringLiteral("Items\\ABC"));
  // The four entries are ABC itself, SOUTITEMS, DELIVOUT_ITEMS and EMPTY; the sibling OTHER is not
  // part of the branch. Keys are relative to the branch, so ABC itself has an empty key, and the
  // same list can be written below another key.
  ASSERT_EQ(branch.size(), 4u);
  EXPECT_EQ(branch[0].key, QString());
  kv::WriteSettingsBranch(QStringLiteral("Items\\XYZ"), branch);
  Reopen();

  const auto copy = kv::ReadSettingsBranch(QStringLiteral("Items\\XYZ"));
  // This has to stop the test on a mismatch, because the loop uses the size of one list to index
  // the other.
  ASSERT_EQ(copy.size(), branch.size());
  for (size_t i = 0; i < copy.size(); ++i) {
    EXPECT_EQ(copy[i].key, branch[i].key);
    EXPECT_EQ(copy[i].values, branch[i].values) << branch[i].key.toStdString();
  }
  EXPECT_TRUE(KVRegAnken(QStringLiteral("XYZ")).SectionExists(QStringLiteral("EMPTY")));
  // The branch must be copied, not moved, and a key that does not exist gives an empty list
  // instead of an error.
  const auto original = kv::ReadSettingsBranch(QStringLiteral("Items\\ABC"));
  EXPECT_EQ(original.size(), branch.size());
  EXPECT_TRUE(kv::ReadSettingsBranch(QStringLiteral("Items\\NOPE")).empty());
}

// Makes the next file writes fail part-way: the process may not write
// files larger than a few bytes while it lives.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends a process that writes past the limit. With the signal ignored, the
  // write call fails instead, and the store meets an ordinary write error.
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    // Only the soft limit is lowered. The hard limit stays, so that the destructor may raise the
    // soft one again without special rights.
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  // The limit applies to the whole process, so objects of this class belong in a narrow scope that
  // ends before anything else has to write a larger file.
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST_F(SettingsStoreTest, WriteFailingHalfWayKeepsThePreviousFileAndRaises) {
  KVRegIni ini;
  for (int i = 0; i < 50; ++i) ini.WriteInteger(QStringLiteral("STANDARD"), QStringLiteral("V%1").arg(i), i);
  const QByteArray before = FileBytes();
  // The file must be clearly larger than the 200 bytes allowed below, otherwise the write would
  // succeed and nothing would be tested.
  ASSERT_GT(before.size(), 300);
  {
    FileSizeLimit limit(200);
    EXPECT_THROW(ini.WriteString(QStringLiteral("STANDARD"), QStringLiteral("V1"), QStringLiteral("changed")),
                 SettingsError);
    EXPECT_THROW(ini.DeleteKey(QStringLiteral("STANDARD"), QStringLiteral("V1")), SettingsError);
  }
  EXPECT_EQ(FileBytes(), before);
  // What is in memory must be undone as well: V1 reads as 1, neither "changed" nor deleted, in
  // agreement with the file.
  EXPECT_EQ(ini.ReadString(QStringLiteral("STANDARD"), QStringLiteral("V1"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("STANDARD"), QStringLiteral("V49"), -1), 49);
  // The folder may hold nothing but the settings file, so a partly written helper file must not
  // stay behind.
  EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("Ferrowyn"))).entryList(QDir::Files),
            QStringList{QStringLiteral("Morvane.ini")});

  // A folder that cannot exist gives the system's message.
  kv::SetSettingsFilePath(path_ + QStringLiteral("/below/a/file.ini"));
  // path_ is a regular file, so no folder can be made below it. The error is caught by hand
  // because its text is examined; only the parts around the brackets are compared, not what stands
  // between them.
  try {
    WriteSystemSetting(QStringLiteral("使用案件"), QStringLiteral("ABC"));
    ADD_FAILURE() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("設定ファイル["))) << e.what();
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral("]に書き込めません。"))) << e.what();
  }
}

TEST_F(SettingsStoreTest, BatchWritesOnceAtCommitAndNothingWhenAbandonedOrFailing) {
  KVRegIni ini;
  const QString s = QStringLiteral("STANDARD");
  ini.WriteString(s, QStringLiteral("A"), QStringLiteral("old"));
  const QByteArray before = FileBytes();
  {
    // While a batch is open, reads already return the new values but the file keeps its old bytes.
    // Commit() brings the changes to the file.
    kv::SettingsBatch batch;
    ini.WriteString(s, QStringLiteral("A"), QStringLiteral("new"));
    ini.WriteString(s, QStringLiteral("B"), QStringLiteral("added"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("A"), QString()), QStringLiteral("new"));
    EXPECT_EQ(FileBytes(), before);
    batch.Commit();
  }
  Reopen();
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("A"), QString()), QStringLiteral("new"));
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("B"), QString()), QStringLiteral("added"));

  const QByteArray committed = FileBytes();
  try {
    kv::SettingsBatch batch;
    ini.WriteString(s, QStringLiteral("A"), QStringLiteral("lost"));
    // Leaving by exception destroys the batch before the handler runs, without a Commit(), so
    // "lost" must be gone from memory afterwards.
    throw std::runtime_error("routine failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("A"), QString()), QStringLiteral("new"));

  {
    // Batches nest, and an inner one that ends without Commit() spoils the outer one: its Commit()
    // throws, and nothing of it is kept.
    kv::SettingsBatch outer;
    ini.WriteString(s, QStringLiteral("A"), QStringLiteral("lost"));
    { kv::SettingsBatch inner; }  // abandoned
    EXPECT_THROW(outer.Commit(), SettingsError);
  }
  {
    kv::SettingsBatch batch;
    for (int i = 0; i < 50; ++i) ini.WriteInteger(s, QStringLiteral("V%1").arg(i), i);
    // The limit is set after the fifty writes because those stay in memory; only the commit
    // reaches the file. Being declared last, the limit is also lifted before the batch is
    // destroyed.
    FileSizeLimit limit(64);
    EXPECT_THROW(batch.Commit(), SettingsError);
  }
  // One comparison covers the three batches that failed since the last successful commit.
  EXPECT_EQ(FileBytes(), committed);
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("A"), QString()), QStringLiteral("new"));
  EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("V1")));
}

TEST_F(SettingsStoreTest, ChangesMadeToTheFileByOthersAreSeenAndForeignBytesAreNotOverwritten) {
  KVRegIni ini;
  ini.WriteString(QStringLiteral("STANDARD"), QStringLiteral("A"), QStringLiteral("1"));
  {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // There is no Reopen() after this, so the store has to notice the new contents by itself. The
    // text also has a comment, CRLF line ends and a line "B" without an equals sign, which still
    // counts as an existing value.
    f.write("; restored copy\r\n[STANDARD]\r\nA=restored\r\nB\r\n");
  }
  EXPECT_EQ(ini.ReadString(QStringLiteral("STANDARD"), QStringLiteral("A"), QString()), QStringLiteral("restored"));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("STANDARD"), QStringLiteral("B")));

  const QByteArray notUtf8("[STANDARD]\nA=\x82\xa0\x82\xa2\n");  // CP932 text
  {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(notUtf8);
  }
  EXPECT_THROW(ini.ReadString(QStringLiteral("STANDARD"), QStringLiteral("A"), QString()), SettingsError);
  // Writing must be refused as well as reading, since text that cannot be decoded would be lost if
  // the file were written back.
  EXPECT_THROW(ini.WriteString(QStringLiteral("STANDARD"), QStringLiteral("A"), QStringLiteral("x")), SettingsError);
  EXPECT_EQ(FileBytes(), notUtf8);
}

TEST_F(SettingsStoreTest, DatabasePasswordComesFromTheSettingWithTheBuiltInTextAsDefault) {
  // Asking for the password without a stored setting returns the default and must not create the
  // file.
  EXPECT_EQ(kv::DatabasePassword(), QStringLiteral("VARNELHUXQIPDR7364"));
  EXPECT_FALSE(QFile::exists(path_));
  WriteSystemSetting(QStringLiteral("DBPASSWORD"), QStringLiteral("OTHER'PASS"));
  EXPECT_EQ(kv::DatabasePassword(), QStringLiteral("OTHER'PASS"));
}

}  // namespace
