/*
 * Checks the probes for CPU usage, screens, fonts, folder attributes and file system types. The
 * parsers for /proc texts get fixed samples, so their results can be worked out by hand; the other
 * checks ask the running machine. The screen and font tests need a Qt GUI application to be
 * running, and the font test also needs the Noto CJK fonts it names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTemporaryDir>

#include "DisplayFonts.h"
#include "SystemProbes.h"

TEST(CpuUsage, ComputedFromTwoSamplesOfProcStat) {
  // Between the samples: user +300, nice +0, system +100, idle +350,
  // iowait +50, irq +100, softirq +50, steal +50; guest columns are already
  // part of user and must not count twice.
  // total 1000, idle incl. iowait 400 -> busy 600 -> 60 %.
  const char* first =
      "cpu  1000 20 500 8000 100 0 10 0 70 0\n"
      "cpu0 500 10 250 4000 50 0 5 0 35 0\n"
      "intr 12345\n";
  const char* second =
      "cpu  1300 20 600 8350 150 100 60 50 270 0\n"
      "cpu0 650 10 300 4175 75 50 30 25 135 0\n";
  const auto a = kv::ParseProcStat(first);
  const auto b = kv::ParseProcStat(second);
  ASSERT_TRUE(a && b);
  // The sums are 9630 and 10630. Adding the guest column, which grows from 70 to 270, would give
  // 1200, and the cpu0 line, a part of the same time, would add another 500.
  EXPECT_EQ(b->total - a->total, 1000u);
  EXPECT_EQ(kv::CpuUsageBetween(*a, *b), 60);
  // 2 busy of 3 ticks rounds to 67; no time passed or a counter reset gives 0.
  EXPECT_EQ(kv::CpuUsageBetween({100, 50}, {103, 51}), 67);
  // Equal samples give a difference of 0, which cannot be divided by, and swapped ones a negative
  // difference; both must end in 0.
  EXPECT_EQ(kv::CpuUsageBetween(*b, *b), 0);
  EXPECT_EQ(kv::CpuUsageBetween(*b, *a), 0);
  // A text without the summed "cpu" line gives no sample at all, not one of zeros.
  EXPECT_FALSE(kv::ParseProcStat("intr 1 2 3\n"));
  EXPECT_FALSE(kv::ParseProcStat(""));

  // The counter is started before usage is asked for. The live figure varies, so only its range is
  // checked.
  EXPECT_TRUE(StartCpuCounter());
  const int live = GetCpuUsage();
  EXPECT_GE(live, 0);
  EXPECT_LE(live, 100);
}

TEST(Monitors, OffscreenDisplayReportsItsScreen) {
  yxMultiDisplay display;
  QRect rect;
  // Refresh() fills the list of screens, so before it even index 0 is refused.
  EXPECT_FALSE(display.GetMonitorRect(0, rect)) << "nothing before the first refresh";
  ASSERT_TRUE(display.Refresh());
  ASSERT_GE(display.GetCount(), 1);
  ASSERT_TRUE(display.GetMonitorRect(0, rect));
  EXPECT_FALSE(rect.isEmpty());
  // Valid indexes run from 0 to the count minus 1, so the count itself must be refused.
  EXPECT_FALSE(display.GetMonitorRect(display.GetCount(), rect));
}

TEST(JapaneseFonts, FixedPitchFamiliesOnlyUnlessAllAreAsked) {
  QStringList fixed, all;
  EnumJapaneseFonts(fixed, false);
  EnumJapaneseFonts(all, true);
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(fixed.isEmpty()) << "no fixed-pitch Japanese font installed";
  for (const QString& family : fixed) {
    QFont font(family);
    font.setPixelSize(20);
    const QFontMetrics m(font);
    // "i" and "W" differ strongly in width in a proportional font, so equal widths for four of
    // each show a fixed pitch.
    EXPECT_EQ(m.horizontalAdvance(QStringLiteral("iiii")), m.horizontalAdvance(QStringLiteral("WWWW")))
        << family.toStdString();
    EXPECT_TRUE(japanese.contains(family)) << family.toStdString();
    EXPECT_TRUE(all.contains(family)) << family.toStdString();
  }
  // Japanese fixed-pitch fonts are dual-spaced: full-width characters are
  // twice as wide, and they must still count.
  EXPECT_TRUE(fixed.contains(QStringLiteral("Noto Sans Mono CJK JP")));
  EXPECT_TRUE(all.contains(QStringLiteral("Noto Sans CJK JP")));
  // This family is Japanese but proportional, so it belongs only in the full list.
  EXPECT_FALSE(fixed.contains(QStringLiteral("Noto Sans CJK JP")));
}

TEST(FolderDetails, AttributeLettersOfFoldersFilesAndLinks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir d(dir.path());
  d.mkdir(QStringLiteral("project"));
  d.mkdir(QStringLiteral(".hidden"));
  {
    QFile f(d.filePath(QStringLiteral("kvpro.mdb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // With only the owner's read permission left, the file counts as read-only and gets the letter
  // R.
  QFile::setPermissions(d.filePath(QStringLiteral("kvpro.mdb")), QFile::ReadOwner);
  // The link points to a folder, so its letters combine D for what it leads to with L for the link
  // itself.
  ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("project")), d.filePath(QStringLiteral("link"))));

  const struct {
    const char* name;
    const char* letters;
  } cases[] = {
      {"project", "D"},
      {".hidden", "DH"},
      {"kvpro.mdb", "R"},
      {"link", "DL"},
  };
  // One object serves all the reads, so each Read() must replace the details of the one before.
  // After the missing entry, the attribute text has to be empty and not still "DL".
  FolderItemDetails details;
  for (const auto& c : cases) {
    // Read() returns 2 for the entries that exist and 0 for the missing one.
    EXPECT_EQ(details.Read(d.filePath(QString::fromUtf8(c.name))), 2) << c.name;
    EXPECT_EQ(details.GetDetail(QStringLiteral("属性")), QLatin1String(c.letters)) << c.name;
    EXPECT_EQ(details.GetDetail(QStringLiteral("名前")), QString::fromUtf8(c.name));
    // The size is an empty text for all four entries, the file included.
    EXPECT_EQ(details.GetDetail(QStringLiteral("サイズ")), QString());
  }
  EXPECT_EQ(details.Read(d.filePath(QStringLiteral("missing"))), 0);
  EXPECT_EQ(details.GetDetail(QStringLiteral("属性")), QString());
}

TEST(FolderDetails, OnlineStorageMountsAreFoundButNetworkSharesAreNot) {
  // In this format the fifth field is the mount point, with a blank written as \040, and the file
  // system type follows the lone "-". The number of optional fields before that dash varies, such
  // as shared:1, master:3 or none, so the type cannot be found by a fixed position.
  const QByteArray mountInfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:40 / /home/u/GoogleDrive rw,nosuid - fuse.google-drive-ocamlfuse gdfuse rw\n"
      "41 22 0:41 / /home/u/My\\040Cloud rw master:3 - fuse.rclone remote: rw\n"
      "42 22 0:42 / /mnt/share rw - cifs //server/share rw\n"
      "43 22 0:43 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
      "44 41 0:44 / /home/u/My\\040Cloud/local rw - ext4 /dev/sdb1 rw\n";
  const struct {
    const char* path;
    const char* type;
    bool cloud;
  } cases[] = {
      {"/home/u/GoogleDrive/在庫/案件1", "fuse.google-drive-ocamlfuse", true},
      {"/home/u/GoogleDrive", "fuse.google-drive-ocamlfuse", true},
      {"/home/u/GoogleDriveX/p", "ext4", false},
      {"/home/u/My Cloud/p", "fuse.rclone", true},
      {"/home/u/My Cloud/local/p", "ext4", false},
      {"/mnt/share/p", "cifs", false},
      {"/run/user/1000/gvfs/smb-share:server=s,share=x/p", "fuse.gvfsd-fuse", false},
  };
  for (const auto& c : cases) {
    // The innermost mount that holds the path decides: My Cloud/local is ext4 although it lies
    // inside a cloud mount. Whole folder names must match, so GoogleDriveX does not belong to
    // GoogleDrive and falls back to the root's ext4.
    const QString type = kv::FileSystemTypeAt(QString::fromUtf8(c.path), mountInfo);
    EXPECT_EQ(type, QLatin1String(c.type)) << c.path;
    // Being a FUSE type is not enough to count as cloud storage, as fuse.gvfsd-fuse shows.
    EXPECT_EQ(kv::IsCloudStorageType(type), c.cloud) << c.path;
  }
}
