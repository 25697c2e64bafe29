// The launcher's backup, backup-folder and restore windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "FileChooser.h"
#include "FolderFiles.h"
#include "ManageFrm.h"
#include "PixelTest.h"
#include "ProjectDialogs.h"
#include "ProjectStoreFixture.h"
#include "ProjectsRegistration.h"
#include "SettingsStore.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "backup/BackupDialogs.h"
#include "backup/RestoreFrm.h"
#include "database/ProjectItemFile.h"

namespace {

using Values = std::vector<std::pair<QString, QString>>;

// The value `name` of a settings key; null when it is missing.
QString Value(const QString& key, const QString& name) {
  // Sections of sub-keys carry a relative path in `key`; the one with an empty path holds the
  // values of the key itself. Skipping the others keeps a value of the same name further down,
  // such as one in SOUTITEMS, from being taken for it.
  for (const kv::SettingsSection& s : kv::ReadSettingsBranch(key)) {
    if (!s.key.isEmpty()) continue;
    for (const auto& [n, v] : s.values)
      if (n == name) return v;
  }
  // QString's == treats null and empty as equal, so a test that has to tell a missing value from
  // an empty one must ask isNull().
  return QString();
}

// Sub-key paths and values of a branch.
std::vector<std::pair<QString, Values>> Branch(const QString& key) {
  // Pairs and vectors compare element by element, so two snapshots of a branch can be checked with
  // one EXPECT_EQ. Order counts as well as content.
  std::vector<std::pair<QString, Values>> out;
  for (const kv::SettingsSection& s : kv::ReadSettingsBranch(key)) out.emplace_back(s.key, s.values);
  return out;
}

// Sets the modification time back by `secondsAgo` seconds. The path must exist already, since this
// overload of last_write_time throws when it cannot set the time.
void SetModified(const QString& path, int secondsAgo) {
  namespace fs = std::filesystem;
  fs::last_write_time(fs::path(QFile::encodeName(path).toStdString()),
                      fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// Gives its tests a backup root of their own inside the fixture's test folder, and the means to
// answer modal dialogs. The space in the root's name is deliberate test input: paths built from it
// must survive unquoted handling.
class BackupDialogsTest : public kvtest::ProjectStoreTest {
 protected:
  void SetUp() override {
    kvtest::ProjectStoreTest::SetUp();
    kv::RegisterProjectsLibrary();
    root_ = Path(QStringLiteral("kv backup"));
    // A fatal failure here makes googletest skip the test body, so no test runs against a root
    // that does not exist.
    ASSERT_TRUE(QDir().mkpath(root_));
    // With no root set, GetBackupRoot would fall back to a folder in the user's home and create it
    // there.
    SetBackupRoot(root_);
  }
  void TearDown() override {
    // CurrentProject is global and outlives a test. A restore that succeeds leaves XYZ in it,
    // which would spoil the later check that a failed restore did not make XYZ the project in use.
    ProjectRecordInit(CurrentProject);
    kvtest::ProjectStoreTest::TearDown();
  }

  // Runs `answer` on the open dialog of that class once its modal loop runs.
  template <class Dialog>
  static void WhenOpen(const char* dialogClass, std::function<void(Dialog&)> answer) {
    // Must be called before the call that opens the dialog, because that call does not return
    // until the dialog closes. The zero timer waits in the event queue and fires inside the modal
    // loop. `answer` has to close the dialog in the end, or the test hangs; the ASSERT below
    // leaves only this lambda, not the test.
    QTimer::singleShot(0, [dialogClass, answer] {
      Dialog* d = kv::OpenDialogAs<Dialog>(QLatin1String(dialogClass));
      ASSERT_NE(d, nullptr) << dialogClass;
      answer(*d);
    });
  }

  // Project ABC with a picture, a sub-key of settings and one more value.
  ProjectRecord Abc() {
    ProjectRecord r = Existing(QStringLiteral("ABC"), QStringLiteral("本社"));
    // The picture lies one level down, so a copy that takes only the top level of the data folder
    // is noticed.
    kvtest::WriteFile(r.Dir + QStringLiteral("/IMAGE/A1.jpg"), "picture");
    // The empty section path means the values belong to SOUTITEMS itself, not to something below
    // it. This gives the project a second settings section for the backup to carry.
    kv::WriteSettingsBranch(QStringLiteral("Items\\ABC\\SOUTITEMS"), {{QString(), {{QStringLiteral("0"), QStringLiteral("品番")}}}});
    return r;
  }

  // Kept without a trailing separator; the expected paths and messages add their own "/" to it.
  QString root_;
};

// ---------------------------------------------------------------------------
// Backing up a project

TEST_F(BackupDialogsTest, BackupCopiesTheDataWritesItemDatAndRecordsTheBackup) {
  const ProjectRecord abc = Abc();
  // Day 45658 counted from 1899-12-30 is 2025-01-01, and .25 is 06:00. A quarter has an exact
  // binary form, so the value can come back from the settings unchanged.
  kv::SetDayCountClock([] { return 45658.25; });
  SetBackupRoot(root_ + QStringLiteral("/"));  // set by hand with a trailing separator
  QString folder;
  kvtest::MessageLog log;
  // Queued before the dialog is shown below. Capturing locals by reference works because the modal
  // call returns only after the answer has run, while `folder` is still alive.
  WhenOpen<TBackupAnkenForm>("TBackupAnkenForm", [&](TBackupAnkenForm& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("在庫案件バックアップ"));
    EXPECT_EQ(d.SymbolEdit->text(), QStringLiteral("ABC"));
    EXPECT_EQ(d.NameEdit->text(), QStringLiteral("本社"));
    EXPECT_TRUE(d.PrjPosEdit->GetReadOnly());
    EXPECT_FALSE(d.CopingLbl->isVisible());
    // Read before the click, since the form is not available after the dialog has closed.
    folder = d.PrjPosEdit->text();
    d.OkBtn->Click();
  });
  EXPECT_EQ(ShowBackupAnkenDialog(abc), kv::mrOk);

  // The root is escaped because a path may hold characters with a meaning in patterns, such as a
  // dot. A matching folder is root_ + "/20250102030405_ABC"; the single "/" also shows that the
  // separator added to the root above was not doubled.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(root_) +
                                 QStringLiteral("/[0-9]{14}_ABC$"))
                  .match(folder)
                  .hasMatch())
      << folder.toStdString();
  EXPECT_EQ(log.texts, std::vector<QString>{QStringLiteral("在庫案件のバックアップが完了しました。")});
  EXPECT_EQ(kvtest::ReadFile(folder + QStringLiteral("/IMAGE/A1.jpg")), "picture");
  // Reading takes two steps: the bytes are decoded to text, then the text is parsed into sections
  // relative to the given symbol. The ASSERTs between them matter, as using an empty optional
  // would be undefined.
  const auto text = kv::DecodeItemFile(kvtest::ReadFile(folder + QStringLiteral("/item.dat")));
  ASSERT_TRUE(text.has_value());
  const auto sections = kv::ParseItemFile(*text, QStringLiteral("ABC"));
  ASSERT_TRUE(sections.has_value());
  ASSERT_EQ(sections->size(), 2u);
  EXPECT_EQ((*sections)[1].key, QStringLiteral("SOUTITEMS"));
  // The project's own values come first and the sub-key after them. The searches below ignore the
  // position of a value, because other settings stand beside DIR and NAME.
  const Values& own = (*sections)[0].values;
  EXPECT_NE(std::find(own.begin(), own.end(), std::pair{QStringLiteral("DIR"), abc.Dir}), own.end());
  EXPECT_NE(std::find(own.begin(), own.end(), std::pair{QStringLiteral("NAME"), QStringLiteral("本社")}), own.end());

  // Read back from the register rather than from `abc`, which still holds the state before the
  // backup.
  ProjectRecord after;
  ASSERT_TRUE(FindProject(QStringLiteral("ABC"), after));
  EXPECT_DOUBLE_EQ(after.LastBackupTime, 45658.25);
  EXPECT_EQ(GetBackupRoot(), root_);
}

TEST_F(BackupDialogsTest, BackupRefusalsCreateNothingAndKeepTheDialogOpen) {
  const ProjectRecord abc = Abc();
  // The form is constructed directly here instead of through ShowBackupAnkenDialog, so its
  // parameters have to be put in place by hand. They are set once and serve all three rounds.
  FormParams::SetString(kv::FormParamName::Symbol, abc.Symbol);
  FormParams::SetString(kv::FormParamName::Name, abc.Name);
  FormParams::Set(kv::FormParamName::anken, abc);
  // `arrange` breaks something after the form has settled on its folder but before OK is clicked.
  // `message` is a function because that folder's name is known only at run time. `folderStays` is
  // true just where the test itself made the folder; a failed copy must take its partial backup
  // away.
  struct Case {
    const char* what;
    std::function<void(const QString& folder)> arrange;
    std::function<QString(const QString& folder)> message;
    bool folderStays;
  } cases[] = {
      {"backup root gone", [&](const QString&) { QDir(root_).removeRecursively(); },
       [&](const QString&) {
         return QStringLiteral("指定されたバックアップ先親ディレクトリ[") + root_ +
                QStringLiteral("]が存在しません、バックアップフォルダを正しく設定してください。");
       },
       false},
      {"folder there already", [&](const QString& folder) { QDir().mkpath(folder); },
       [&](const QString& folder) {
         return QStringLiteral("在庫案件データのバックアップ先ディレクトリ[") + folder +
                QStringLiteral("]の作成に失敗しました。\n不正なパスが指定されています。");
       },
       true},
      {"data folder gone, so the copy fails", [&](const QString&) { QDir(abc.Dir).removeRecursively(); },
       [&](const QString&) {
         return QStringLiteral("在庫案件のバックアップ(データファイルコピー)に失敗しました。"
                               "残り容量や書き込み権限などをチェックしてください。");
       },
       false},
  };
  for (const Case& c : cases) {
    // The first case deletes the root, and the later ones need it again.
    QDir().mkpath(root_);
    TBackupAnkenForm d;
    // Shown without a modal loop, so control stays with the test and it can see whether the click
    // left the dialog open.
    d.show();
    const QString folder = d.PrjPosEdit->text();
    c.arrange(folder);
    kvtest::MessageLog log;
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{c.message(folder)}) << c.what;
    EXPECT_TRUE(d.isVisible()) << c.what;
    EXPECT_FALSE(d.CopingLbl->isVisible()) << c.what;
    EXPECT_EQ(QFileInfo::exists(folder), c.folderStays) << c.what;
    // The folder name is built from 14 digits and the symbol, so two quick rounds may propose the
    // same one. A folder left over would then make the next case fail for the wrong reason.
    QDir(folder).removeRecursively();
  }
  ProjectRecord after;
  ASSERT_TRUE(FindProject(QStringLiteral("ABC"), after));
  // 0.0 stands for never backed up: none of the refused attempts may record a time.
  EXPECT_EQ(after.LastBackupTime, 0.0);
  EXPECT_EQ(GetBackupRoot(), root_);
}

// ---------------------------------------------------------------------------
// Choosing the backup root

TEST_F(BackupDialogsTest, FolderBrowserDropsOneTrailingSeparator) {
  const QString picked = Path(QStringLiteral("picked"));
  QDir().mkpath(picked);
  // The lone "/" is the edge case: dropping its only separator would leave an empty path, so it
  // has to stay as it is.
  struct Case {
    QString chosen;
    QString shown;
  } cases[] = {{picked + QStringLiteral("/"), picked}, {picked, picked}, {QStringLiteral("/"), QStringLiteral("/")}};
  for (const Case& c : cases) {
    // Takes the place of the folder browser while it is in scope and returns the case's path at
    // once, so no native dialog opens.
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return c.chosen; });
    TBackupFolderForm d;
    d.show();
    // A new form still starts from the stored root, which shows that browsing in the previous
    // round saved nothing.
    EXPECT_EQ(d.PrjPosEdit->text(), root_);
    d.FLB_01->Click();
    EXPECT_EQ(d.PrjPosEdit->text(), c.shown);
  }
}

TEST_F(BackupDialogsTest, SettingAMissingFolderAsksFirst) {
  // Two levels are missing, "new root" and "sub", so the dialog has to create the whole chain;
  // making one level only would fail.
  const QString wanted = Path(QStringLiteral("new root/sub"));
  const QString question = QStringLiteral("指定されたバックアップ先ディレクトリ[") + wanted +
                           QStringLiteral("]が存在しません、作成しますか");
  {
    TBackupFolderForm d;
    d.show();
    d.PrjPosEdit->setText(wanted);
    // Answering No must yield the second message, keep the dialog open and touch neither disk nor
    // setting. The enclosing block ends this log, so the Yes run below starts with an empty one.
    kvtest::MessageLog log(kv::kAnswerNo);
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, (std::vector<QString>{question, QStringLiteral("在庫案件データのバックアップは設定されませんでした。")}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(QFileInfo::exists(wanted));
    EXPECT_EQ(GetBackupRoot(), root_);
  }
  kvtest::MessageLog log(kv::kAnswerYes);
  WhenOpen<TBackupFolderForm>("TBackupFolderForm", [&](TBackupFolderForm& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("バックアップフォルダ設定"));
    d.PrjPosEdit->setText(wanted);
    d.OkBtn->Click();
  });
  EXPECT_EQ(ShowBackupFolderDialog(), kv::mrOk);
  EXPECT_EQ(log.texts, (std::vector<QString>{question, QStringLiteral("在庫案件のバックアップフォルダの設定が完了しました。")}));
  EXPECT_EQ(GetBackupRoot(), wanted);
  EXPECT_TRUE(QFileInfo(wanted).isDir());
  // Hidden entries are included so that nothing from the dialog's write test, which uses the name
  // "@TEST", can remain unnoticed.
  EXPECT_TRUE(QDir(wanted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(BackupDialogsTest, SettingRefusalsAfterTheWriteTest) {
  // A folder below the program's own folder counts as a system folder, and
  // one reached through a link as online storage; both take the write test.
  QTemporaryDir inProgram(GetProgramFolder() + QStringLiteral("/bkrootXXXXXX"));
  // The test needs a program folder it can write to; the temporary folder is removed again when
  // `inProgram` goes out of scope.
  ASSERT_TRUE(inProgram.isValid());
  const QString target = Path(QStringLiteral("target"));
  QDir().mkpath(target);
  const QString link = Path(QStringLiteral("linked"));
  ASSERT_TRUE(QFile::link(target, link));
  const QString blocked = Path(QStringLiteral("blocked"));
  // A file named "@TEST" stands where the dialog makes its test entry, so creation fails although
  // the folder itself exists.
  kvtest::WriteFile(blocked + QStringLiteral("/@TEST"), "a file in the way");
  const QString plainFile = Path(QStringLiteral("plain.txt"));
  kvtest::WriteFile(plainFile, "x");

  struct Case {
    QString folder;
    QString message;
  } cases[] = {
      {inProgram.path(), QStringLiteral("フォルダ[") + inProgram.path() +
                             QStringLiteral("]はC:\\Program Filesなどのシステムフォルダです。\n"
                                            "バックアップフォルダを変更してください。\n処理を中止しました。")},
      {link, QStringLiteral("フォルダ[") + link +
                 QStringLiteral("]はオンラインストレージなどの対象フォルダです。\n"
                                "バックアップフォルダを変更してください。\n処理を中止しました。")},
      {blocked, QStringLiteral("在庫案件データのバックアップ先ディレクトリ[") + blocked +
                    QStringLiteral("/@TEST]の作成テストに失敗しました。\n不正なパスが指定されています。")},
      {plainFile, QStringLiteral("在庫案件データのバックアップ先ディレクトリ[") + plainFile +
                      QStringLiteral("/@TEST]の作成テストに失敗しました。\n不正なパスが指定されています。")},
      {QStringLiteral("relative/dir"),
       QStringLiteral("在庫案件データのバックアップ先ディレクトリ[relative/dir/@TEST]の作成テストに失敗しました。\n"
                      "不正なパスが指定されています。")},
  };
  // The relative folder does not exist either, yet a single message is expected: it is refused
  // without the question whether to create it.
  for (const Case& c : cases) {
    TBackupFolderForm d;
    d.show();
    d.PrjPosEdit->setText(c.folder);
    kvtest::MessageLog log;
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{c.message}) << c.folder.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(GetBackupRoot(), root_);
  }
  // A refusal that comes after a successful write test must still clear the test entry away. For
  // the link the check looks in the target, where the entry would really have been made.
  EXPECT_FALSE(QFileInfo::exists(inProgram.path() + QStringLiteral("/@TEST")));
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/@TEST")));
  // The cleanup may remove only what the dialog created; a file that was there before stays.
  EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/@TEST")).isFile());
}

// ---------------------------------------------------------------------------
// Restoring a project

class RestoreTest : public BackupDialogsTest {
 protected:
  // A backup folder of ABC holding a database, a picture and a stale lock
  // file, and `itemDat` as "item.dat" unless empty.
  QString MakeBackup(const QByteArray& itemDat) {
    // The name supplies what the restore window shows: 20250102030405 becomes 2025/01/02 03:04:05
    // and the part after "_" the symbol ABC. Question() expects exactly these, so the two must
    // change together.
    const QString folder = root_ + QStringLiteral("/20250102030405_ABC");
    kvtest::WriteFile(folder + QStringLiteral("/kvpro.mdb"), "backup database");
    kvtest::WriteFile(folder + QStringLiteral("/kvpro.ldb"), "lock");
    kvtest::WriteFile(folder + QStringLiteral("/IMAGE/A1.jpg"), "picture");
    if (!itemDat.isEmpty()) kvtest::WriteFile(folder + QStringLiteral("/item.dat"), itemDat);
    return folder;
  }

  // Shows the restore window, selects row `row`, clicks 新規案件にセット and
  // answers the create dialog with the new project's keys.
  int Run(int row, const QString& symbol, const QString& name, const QString& dir) {
    // The answers are nested: the outer one drives the restore window and queues the inner one
    // before clicking the button, because that click blocks until the create dialog is closed.
    // Captures are by value, so the queued lambdas depend on no local of an outer call.
    WhenOpen<TRestoreForm>("TRestoreForm", [=](TRestoreForm& d) {
      d.BackupListView->SetItemIndex(row);
      WhenOpen<TAddAnkenForm>("TAddAnkenForm", [=](TAddAnkenForm& add) {
        EXPECT_EQ(add.windowTitle(), QStringLiteral("在庫案件復帰"));
        add.NameEdit->setText(name);
        add.SymbolEdit->setText(symbol);
        add.PrjPosEdit->setText(dir);
        add.OkBtn->Click();
      });
      d.NewAnkenBtn->Click();
      // After a successful restore the window has closed itself. Otherwise it is still open and
      // must be cancelled, or ShowRestoreDialog would never return; a refusal therefore shows up
      // as mrCancel.
      if (d.isVisible()) d.CancelBtn->Click();
    });
    return ShowRestoreDialog();
  }

  static QString Question(const QString& symbol) {
    return QStringLiteral("[2025/01/02 03:04:05]にバックアップした、\n案件記号[ABC]を\n案件記号[") + symbol +
           QStringLiteral("]に復帰してよろしいですか。");
  }
};

// The order follows the folder's modification time while the date and time columns come from its
// name. NEW-1 bears the oldest date, 2023, but was changed 10 seconds ago and so comes first,
// before MID at 100 and OLD at 300.
TEST_F(RestoreTest, ListsOnlyBackupFoldersNewestFirst) {
  // The entries to be left out are the most recent, at 5 seconds, so one let through would head
  // the list. They have 13 digits, a letter among the digits, no "_", a file instead of a folder,
  // or a hidden name.
  struct Entry {
    const char* name;
    bool folder;
    int secondsAgo;
  } entries[] = {
      {"20240101000000_OLD", true, 300},   {"20230101000000_NEW-1", true, 10}, {"20250101000000_MID", true, 100},
      {"2025010100000_SHORT", true, 5},    {"2025010100000X_ALPHA", true, 5},  {"20250101000000", true, 5},
      {"20250101000000ABC", true, 5},      {"20250101000000_FILE", false, 5},  {".20250101000000_HID", true, 5},
  };
  for (const Entry& e : entries) {
    const QString path = root_ + u'/' + QLatin1String(e.name);
    if (e.folder)
      QDir().mkpath(path);
    else
      kvtest::WriteFile(path, "x");
    // Has to follow the creation, which stamps the entry with the present time.
    SetModified(path, e.secondsAgo);
  }
  TRestoreForm d;
  d.show();
  QStringList rows;
  for (int i = 0; i < d.BackupListView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = d.BackupListView->topLevelItem(i);
    rows << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
  }
  EXPECT_EQ(rows, (QStringList{"NEW-1|2023/01/01|00:00:00", "MID|2025/01/01|00:00:00", "OLD|2024/01/01|00:00:00"}));
  EXPECT_FALSE(d.ReturnLbl->isVisible());

  // The selected row is drawn blue with white text.
  d.BackupListView->SetItemIndex(1);
  const QImage img = kv::test::Render(*d.BackupListView);
  // The item's bounds are relative to the viewport, the image to the whole widget, hence the shift
  // by the viewport's position.
  QRect row = d.BackupListView->ItemBounds(d.BackupListView->topLevelItem(1));
  row.translate(d.BackupListView->viewport()->pos());
  // A point near the right end and the top edge of the row is meant to hit background rather than
  // text. The text is checked separately, by finding white somewhere in the row.
  EXPECT_TRUE(kv::test::PixelIs(img, row.right() - 2, row.top() + 1, QColor(16, 97, 165)));
  EXPECT_FALSE(kv::test::BoundsOf(img.copy(row), Qt::white).isEmpty());

  kvtest::MessageLog log;
  // Index -1 clears the selection, so the button has no backup to work on and must say so.
  d.BackupListView->SetItemIndex(-1);
  d.NewAnkenBtn->Click();
  EXPECT_EQ(log.texts, std::vector<QString>{QStringLiteral("復帰するバックアップデータを選択してください。")});
}

TEST_F(RestoreTest, RestoresAsANewProjectWithTheSettingsMovedToItsKey) {
  Abc();
  SetBackupRoot(root_);
  // The settings of ABC as its backup wrote them, with sections that are
  // no part of it planted around them.
  const QByteArray itemDat =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC]\r\n"
      "\"NAME\"=\"本社\"\r\n\"DIR\"=\"/old/ABC\"\r\n\"SELECT_FOLDERSET\"=\"FS1\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\ABC\\SOUTITEMS]\r\n\"0\"=\"品番\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\Items\\OTHER]\r\n\"NAME\"=\"planted\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Ferrowyn\\Morvane\\STANDARD]\r\n\"MANAGE_BACKUPDIR\"=\"/planted\"\r\n";
  MakeBackup(itemDat);
  // Taken after ABC is complete and before the restore, to prove that restoring ABC's backup under
  // another symbol leaves ABC itself as it was.
  const auto abcBefore = Branch(QStringLiteral("Items\\ABC"));
  // Quotes and backslashes have a meaning in the settings text of item.dat, so this name shows
  // whether they survive the way into the new key.
  const QString name = QStringLiteral("復帰 \"引用\" \\倉庫");
  const QString dir = Path(QStringLiteral("new data/X Y"));

  kvtest::MessageLog log;
  EXPECT_EQ(Run(0, QStringLiteral("XYZ"), name, dir), kv::mrOk);

  EXPECT_EQ(log.texts, (std::vector<QString>{Question(QStringLiteral("XYZ")),
                                             QStringLiteral("復帰先在庫案件[XYZ]は復帰処理が完了しました。")}));
  // Registering first fills the folder from the template, whose database reads "template
  // database". Finding the backup's text shows that the backup was copied over it afterwards.
  EXPECT_EQ(kvtest::ReadFile(dir + QStringLiteral("/kvpro.mdb")), "backup database");
  EXPECT_EQ(kvtest::ReadFile(dir + QStringLiteral("/IMAGE/A1.jpg")), "picture");
  // The backup holds a lock file, but it must not reach the restored project.
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/kvpro.ldb")));

  // NAME and DIR come from the create dialog and win over "本社" and "/old/ABC" in item.dat, while
  // SELECT_FOLDERSET below is taken from the backup.
  EXPECT_EQ(Value(QStringLiteral("Items\\XYZ"), QStringLiteral("NAME")), name);
  EXPECT_EQ(Value(QStringLiteral("Items\\XYZ"), QStringLiteral("DIR")), dir);
  EXPECT_EQ(Value(QStringLiteral("Items\\XYZ"), QStringLiteral("SELECT_FOLDERSET")), QStringLiteral("FS1"));
  const auto xyz = Branch(QStringLiteral("Items\\XYZ"));
  ASSERT_EQ(xyz.size(), 2u);
  EXPECT_EQ(xyz[1], (std::pair<QString, Values>{QStringLiteral("SOUTITEMS"), {{QStringLiteral("0"), QStringLiteral("品番")}}}));
  // The planted sections lie outside Items\ABC in the file, so they must be dropped: no project
  // OTHER appears and the backup root keeps its value.
  EXPECT_TRUE(kv::ReadSettingsBranch(QStringLiteral("Items\\OTHER")).empty());
  EXPECT_EQ(Value(QStringLiteral("STANDARD"), QStringLiteral("MANAGE_BACKUPDIR")), root_);
  EXPECT_EQ(Branch(QStringLiteral("Items\\ABC")), abcBefore);
  EXPECT_EQ(CurrentProject.Symbol, QStringLiteral("XYZ"));
}

TEST_F(RestoreTest, CopierBackupWithoutItemDatRestoresTheData) {
  // An empty array makes MakeBackup leave item.dat out. The restore must still succeed, with name
  // and folder taken from the create dialog alone.
  MakeBackup(QByteArray());
  const QString dir = Path(QStringLiteral("data/XYZ"));
  kvtest::MessageLog log;
  EXPECT_EQ(Run(0, QStringLiteral("XYZ"), QStringLiteral("新"), dir), kv::mrOk);
  EXPECT_EQ(log.texts.back(), QStringLiteral("復帰先在庫案件[XYZ]は復帰処理が完了しました。"));
  EXPECT_EQ(kvtest::ReadFile(dir + QStringLiteral("/kvpro.mdb")), "backup database");
  ProjectRecord xyz;
  ASSERT_TRUE(FindProject(QStringLiteral("XYZ"), xyz));
  EXPECT_EQ(xyz.Name, QStringLiteral("新"));
  EXPECT_EQ(xyz.Dir, dir);
}

TEST_F(RestoreTest, RefusalsLeaveOtherProjectsAlone) {
  const ProjectRecord abc = Abc();
  // Recognisable content, so that overwriting by either the template or the backup would show at
  // the end.
  kvtest::WriteFile(abc.Dir + QStringLiteral("/kvpro.mdb"), "ABC's own database");
  const auto abcBefore = Branch(QStringLiteral("Items\\ABC"));
  const QString linkTarget = Path(QStringLiteral("elsewhere"));
  QDir().mkpath(linkTarget);
  const QString linked = Path(QStringLiteral("data/LINKED"));
  QFile::link(linkTarget, linked);
  const QString added = QStringLiteral("在庫案件の追加に失敗しました");

  // The first two cases pass the folder checks, get the question and fail on registering; the
  // other two are refused before any question. `registered` tells whether the symbol exists
  // afterwards, which is true for ABC only because it was there before.
  struct Case {
    const char* what;
    QString symbol;
    QString dir;
    std::vector<QString> messages;
    bool registered;
  } cases[] = {
      {"symbol of a registered project", QStringLiteral("ABC"), Path(QStringLiteral("data/NEW")),
       {Question(QStringLiteral("ABC")), added}, true},
      {"folder of another project", QStringLiteral("XYZ"), abc.Dir, {Question(QStringLiteral("XYZ")), added}, false},
      {"folder reached through a link", QStringLiteral("XYZ"), linked,
       {QStringLiteral("フォルダ[") + linked +
        QStringLiteral("]はオンラインストレージなどの対象フォルダです。\n在庫案件の登録の行う事が出来ません。\n処理を中止しました。")},
       false},
      {"folder inside the backup root", QStringLiteral("XYZ"), root_ + QStringLiteral("/19990101000000_LIVE"),
       {QStringLiteral("フォルダ[") + root_ + QStringLiteral("/19990101000000_LIVE]はバックアップフォルダ[") + root_ +
        QStringLiteral("]の中にあります。\nバックアップフォルダの中に在庫案件データを置く事は出来ません。\n処理を中止しました。")},
       false},
  };
  for (const Case& c : cases) {
    MakeBackup(QByteArray());
    kvtest::MessageLog log;
    EXPECT_EQ(Run(0, c.symbol, QStringLiteral("新"), c.dir), kv::mrCancel) << c.what;
    EXPECT_EQ(log.texts, c.messages) << c.what;
    ProjectRecord found;
    EXPECT_EQ(FindProject(c.symbol, found), c.registered) << c.what;
  }
  EXPECT_EQ(kvtest::ReadFile(abc.Dir + QStringLiteral("/kvpro.mdb")), "ABC's own database");
  EXPECT_EQ(Branch(QStringLiteral("Items\\ABC")), abcBefore);
  // Nothing may have been written through the link into the folder it points to.
  EXPECT_TRUE(QDir(linkTarget).isEmpty());
}

// Backups are pruned by age whatever they hold: no project keeps its data in
// the backup root, and no backup root is chosen that holds a project's data.
TEST_F(BackupDialogsTest, ProjectDataAndTheBackupRootStayApart) {
  const ProjectRecord abc = Abc();
  const QString inside = root_ + QStringLiteral("/19990101000000_LIVE");
  const QString insideText = QStringLiteral("フォルダ[") + inside + QStringLiteral("]はバックアップフォルダ[") + root_ +
                             QStringLiteral("]の中にあります。\nバックアップフォルダの中に在庫案件データを置く事は出来ません。\n"
                                            "処理を中止しました。");
  {  // the register itself
    ProjectRecord r;
    // Gives the remaining fields defined values before the three that matter here are set.
    ProjectRecordInit(r);
    r.Symbol = QStringLiteral("LIVE");
    r.Name = QStringLiteral("中");
    r.Dir = inside;
    EXPECT_FALSE(RegisterProject(r));
    QDir().mkpath(inside);
    // The same folder, spelled with a detour through ".." and a trailing separator. The refusal
    // must rest on the resolved location, not on how the path is written.
    r.Dir = root_ + QStringLiteral("/../") + QFileInfo(root_).fileName() + QStringLiteral("/19990101000000_LIVE/");
    EXPECT_FALSE(RegisterExistingProject(r));
    EXPECT_FALSE(FindProject(QStringLiteral("LIVE"), r));
    // Removed so that the later check that the folder does not exist tests the create command and
    // not this block.
    QDir(inside).removeRecursively();
  }
  {  // the launcher's create command
    TManageForm launcher;
    kv::ScopedFileChooser chooser([this](kv::FileChoice, const kv::FileRequest&) { return root_; });
    // The chooser supplies the backup root and the dialog adds the symbol to it, which gives
    // exactly `inside`. The symbol is valid although it looks like a backup's name: 19 characters,
    // all digits, letters or "_".
    WhenOpen<TAddAnkenForm>("TAddAnkenForm", [](TAddAnkenForm& d) {
      d.NameEdit->setText(QStringLiteral("中"));
      d.FLB_01->Click();
      d.SymbolEdit->setText(QStringLiteral("19990101000000_LIVE"));
      d.OkBtn->Click();
    });
    kvtest::MessageLog log;
    launcher.AddMenuClick();
    EXPECT_EQ(log.texts, std::vector<QString>{insideText});
    ProjectRecord r;
    EXPECT_FALSE(FindProject(QStringLiteral("19990101000000_LIVE"), r));
    EXPECT_FALSE(QFileInfo::exists(inside));
  }
  // Choosing a backup root that holds ABC's data, or is it.
  const QString holding = QFileInfo(abc.Dir).path();
  // Covers both relations: a root that contains the project's folder, and one that is that folder.
  for (const QString& folder : {holding, abc.Dir}) {
    TBackupFolderForm d;
    d.show();
    d.PrjPosEdit->setText(folder);
    kvtest::MessageLog log;
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{QStringLiteral("フォルダ[") + folder + QStringLiteral("]には在庫案件[本社]のデータ格納ディレクトリ[") +
                                              abc.Dir + QStringLiteral("]があります。\nバックアップフォルダを変更してください。\n処理を中止しました。")});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(GetBackupRoot(), root_);
    // No trace of the write test may be left in a folder that holds project data.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/@TEST")));
  }
}

TEST_F(RestoreTest, FailedCopyIsReportedAndNotCompleted) {
  const QString backup = MakeBackup(QByteArray());
  const QString dir = Path(QStringLiteral("data/XYZ"));
  kvtest::MessageLog log;
  WhenOpen<TRestoreForm>("TRestoreForm", [=](TRestoreForm& d) {
    d.BackupListView->SetItemIndex(0);
    // The backup disappears after it was listed.
    QDir(backup).removeRecursively();
    // Queued before the button is clicked; the create dialog itself succeeds, and only the copy
    // that follows finds its source gone.
    WhenOpen<TAddAnkenForm>("TAddAnkenForm", [=](TAddAnkenForm& add) {
      add.NameEdit->setText(QStringLiteral("新"));
      add.SymbolEdit->setText(QStringLiteral("XYZ"));
      add.PrjPosEdit->setText(dir);
      add.OkBtn->Click();
    });
    d.NewAnkenBtn->Click();
    // A failed copy keeps the window open with its label hidden again. It must then be cancelled
    // by hand for the modal call below to return.
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.ReturnLbl->isVisible());
    d.CancelBtn->Click();
  });
  EXPECT_EQ(ShowRestoreDialog(), kv::mrCancel);
  EXPECT_EQ(log.texts, (std::vector<QString>{Question(QStringLiteral("XYZ")),
                                             QStringLiteral("バックアップデータのコピーに失敗しました。")}));
  // Registered with the template, as after any stop past registering.
  ProjectRecord xyz;
  EXPECT_TRUE(FindProject(QStringLiteral("XYZ"), xyz));
  // Still the template's database: registering had finished before the copy failed, and nothing
  // from the backup arrived.
  EXPECT_EQ(kvtest::ReadFile(dir + QStringLiteral("/kvpro.mdb")), "template database");
  // The project becomes the one in use only after a completed restore.
  EXPECT_NE(CurrentProject.Symbol, QStringLiteral("XYZ"));
}

}  // namespace
