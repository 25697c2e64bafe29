/*
 * Drives the project dialogs for creating, changing and registering a project by filling their
 * edits and clicking their buttons. Results are read from the edit texts, the modal result, the
 * messages caught by kvtest::MessageLog and the entries left in FormParams, which carry values
 * into and out of a dialog. The fixture keeps project folders in a temporary directory and names
 * one of them as the Documents folder, so proposed paths are predictable. A test that clicks OK
 * first creates its MessageLog, since that object answers the messages for as long as it lives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "BitBtn2.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvdatabasedef.h"
#include "ModalResult.h"
#include "ProjectDbTestSupport.h"
#include "ProjectDialogs.h"
#include "ProjectSchema.h"
#include "ProjectStoreFixture.h"
#include "TBaseEdit.h"
#include "yxDAODataBase.h"

namespace {

namespace fp = kv::FormParamName;

class ProjectDialogsTest : public kvtest::ProjectStoreTest {
 protected:
  void SetUp() override {
    kvtest::ProjectStoreTest::SetUp();
    data_ = Path(QStringLiteral("data"));
    QDir().mkpath(data_);
    documents_ = Path(QStringLiteral("Documents"));
    QDir().mkpath(documents_);
    // A fatal assertion inside a helper leaves only that helper; this wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(SetDocumentsFolder(documents_));
  }
  void TearDown() override {
    // The file lies in the configuration folder, not under the fixture's temporary directory, so
    // it has to be removed here or it would set the Documents folder of later tests. The name
    // stays empty when SetDocumentsFolder stopped early.
    if (!userDirs_.isEmpty()) QFile::remove(userDirs_);
    kvtest::ProjectStoreTest::TearDown();
  }
  // The user's Documents folder, as the desktop names it.
  void SetDocumentsFolder(const QString& folder) {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Checked before userDirs_ is assigned, so that without a configuration folder nothing is
    // written and TearDown has nothing to remove.
    ASSERT_FALSE(config.isEmpty());
    userDirs_ = QDir(config).filePath(QStringLiteral("user-dirs.dirs"));
    // WriteFile replaces the whole content, so a second call within a test redirects the folder.
    kvtest::WriteFile(userDirs_, "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(folder) + "\"\n");
  }
  QString data_;
  QString documents_;
  QString userDirs_;
};

TEST_F(ProjectDialogsTest, ANewProjectIsProposedInTheDocumentsFolderWhichOkAccepts) {
  // Both modes have to propose the same folder and hand back the same values.
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "create");
    TAddAnkenForm d;
    d.SetRestoreMode(restore);
    d.show();
    EXPECT_EQ(d.PrjPosEdit->text(), documents_);
    d.NameEdit->setText(QStringLiteral("北海道店"));
    // Sent as key presses, not with setText, so the edit's own key handling takes part: typed
    // "hkd" has to end up as "HKD" in the folder.
    QTest::keyClicks(d.SymbolEdit, QStringLiteral("hkd"));
    const QString folder = documents_ + QStringLiteral("/HKD");
    EXPECT_EQ(d.PrjPosEdit->text(), folder);
    kvtest::MessageLog log;
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{});
    EXPECT_EQ(d.result(), kv::mrOk);
    QString dir;
    FormParams::GetString(fp::Dir, dir);
    EXPECT_EQ(dir, folder);
  }
  // Without a Documents folder the home folder is proposed.
  ASSERT_NO_FATAL_FAILURE(SetDocumentsFolder(Path(QStringLiteral("missing"))));
  // The "missing" folder was named in the configuration but never created, which is what triggers
  // the fallback.
  EXPECT_EQ(kv::DefaultProjectFolder(), QDir::homePath());
}

// The steps run in order on one dialog, each building on the text left by the one before, so they
// can't be reordered or run singly.
TEST_F(ProjectDialogsTest, CreateFolderFollowsTheSymbol) {
  // Answers each folder request with data_, so clicking FLB_01 needs no user.
  kv::ScopedFileChooser chooser([this](kv::FileChoice, const kv::FileRequest&) { return data_; });
  TAddAnkenForm d;
  d.show();
  struct Step {
    const char* what;
    std::function<void()> act;
    QString folder;
  } steps[] = {
      {"symbol in the folder proposed", [&] { d.SymbolEdit->setText(QStringLiteral("A")); },
       documents_ + QStringLiteral("/A")},
      {"folder chosen after the symbol", [&] { d.FLB_01->Click(); }, data_ + QStringLiteral("/A")},
      {"symbol typed on", [&] { d.SymbolEdit->setText(QStringLiteral("A1")); }, data_ + QStringLiteral("/A1")},
      {"symbol changed", [&] { d.SymbolEdit->setText(QStringLiteral("A12")); }, data_ + QStringLiteral("/A12")},
      {"folder typed by hand", [&] { d.PrjPosEdit->setText(data_ + QStringLiteral("/mine")); },
       data_ + QStringLiteral("/mine")},
      {"symbol after a hand-typed folder", [&] { d.SymbolEdit->setText(QStringLiteral("B")); },
       data_ + QStringLiteral("/mine/B")},
  };
  // While the last path part comes from the symbol it is replaced: data/A becomes data/A1, then
  // data/A12. A hand-typed data/mine is taken as a parent instead, so symbol B gives data/mine/B
  // and not data/B.
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(d.PrjPosEdit->text(), s.folder) << s.what;
  }
}

TEST_F(ProjectDialogsTest, CreateOkRefusals) {
  // Each case breaks one rule: blank symbol, blank name, relative path, system folder as parent,
  // and a parent whose own parent is missing too. Blanks alone count as no input.
  struct Case {
    QString symbol;
    QString name;
    QString folder;
    QString message;
  } cases[] = {
      {QStringLiteral("  "), QStringLiteral("名称"), data_ + QStringLiteral("/A"), QStringLiteral("在庫案件記号を入力してください")},
      {QStringLiteral("A"), QStringLiteral(" "), data_ + QStringLiteral("/A"), QStringLiteral("在庫案件名称を入力してください")},
      {QStringLiteral("A1"), QStringLiteral("名称"), QStringLiteral("A1"),
       QStringLiteral("在庫案件データ格納ディレクトリ[A1]の作成が出来ません。\n不正なパスが指定されています。")},
      {QStringLiteral("A1"), QStringLiteral("名称"), QStringLiteral("/usr/local/A1"),
       QStringLiteral("親フォルダ[/usr/local]はC:\\Program Filesなどのシステムフォルダです。\n在庫案件の登録の行う事が出来ません。\n処理を中止しました。")},
      {QStringLiteral("A1"), QStringLiteral("名称"), data_ + QStringLiteral("/x/y/A1"),
       QStringLiteral("親フォルダ[") + data_ +
           QStringLiteral("/x/y]はフォルダで無いか、存在しないパスです。\n在庫案件の登録の行う事が出来ません。\n処理を中止しました。")},
  };
  for (const Case& c : cases) {
    TAddAnkenForm d;
    d.show();
    d.NameEdit->setText(c.name);
    d.SymbolEdit->setText(c.symbol);
    // Set after the symbol, because a change of symbol rewrites the folder edit and would spoil
    // the case's path.
    d.PrjPosEdit->setText(c.folder);
    kvtest::MessageLog log;
    d.OkBtn->Click();
    // Comparing the whole list also proves that the first refusal ends the checks, with no second
    // message.
    EXPECT_EQ(log.texts, std::vector<QString>{c.message}) << c.folder.toStdString();
    EXPECT_TRUE(d.isVisible()) << c.folder.toStdString();
  }
}

TEST_F(ProjectDialogsTest, CreateOkHandsBackTheValuesAndMakesAMissingParent) {
  TAddAnkenForm d;
  d.show();
  d.NameEdit->setText(QStringLiteral("新規"));
  d.SymbolEdit->setText(QStringLiteral("N1"));
  // Only one level, "sub", is missing here, and OK creates it. With two levels missing, as in
  // data/x/y/A1, CreateOkRefusals expects a refusal.
  d.PrjPosEdit->setText(data_ + QStringLiteral("/sub/N1"));
  kvtest::MessageLog log;
  d.OkBtn->Click();
  EXPECT_TRUE(log.texts.empty());
  EXPECT_EQ(d.result(), kv::mrOk);
  EXPECT_TRUE(QFileInfo(data_ + QStringLiteral("/sub")).isDir());
  QString symbol, name, dir;
  FormParams::GetString(fp::Symbol, symbol);
  FormParams::GetString(fp::Name, name);
  FormParams::GetString(fp::Dir, dir);
  EXPECT_EQ(symbol, QStringLiteral("N1"));
  EXPECT_EQ(name, QStringLiteral("新規"));
  EXPECT_EQ(dir, data_ + QStringLiteral("/sub/N1"));
}

TEST_F(ProjectDialogsTest, CreateCaptionInRestoreModeAndFieldLimits) {
  TAddAnkenForm d;
  d.SetRestoreMode(true);
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("在庫案件復帰"));
  EXPECT_EQ(d.SymbolEdit->GetKeyFilter(), TEditKeyFilter::Alphanumeric);
  EXPECT_EQ(d.SymbolEdit->GetMaxLength(), 32);
  EXPECT_EQ(d.NameEdit->GetMaxLength(), 64);
  // A dialog whose mode was never set shows the create caption, so creating is the default.
  TAddAnkenForm plain;
  plain.show();
  EXPECT_EQ(plain.windowTitle(), QStringLiteral("在庫案件作成"));
}

TEST_F(ProjectDialogsTest, ChangeDialogOffersOnlyTheNameAndAlwaysHandsBack) {
  // The dialog takes its initial texts from these entries, so they have to be set before it is
  // built.
  FormParams::SetString(fp::Symbol, QStringLiteral("P1"));
  FormParams::SetString(fp::Name, QStringLiteral("旧"));
  FormParams::SetString(fp::Dir, QStringLiteral("/data/P1"));
  TChangeAnkenForm d;
  d.show();
  EXPECT_EQ(d.SymbolEdit->text(), QStringLiteral("P1"));
  EXPECT_EQ(d.NameEdit->text(), QStringLiteral("旧"));
  EXPECT_EQ(d.PrjPosEdit->text(), QStringLiteral("/data/P1"));
  EXPECT_TRUE(d.SymbolEdit->GetReadOnly());
  EXPECT_TRUE(d.PrjPosEdit->GetReadOnly());
  EXPECT_FALSE(d.FLB_01->isVisible());
  {
    kvtest::MessageLog log;
    // An empty name is refused on OK, yet the dialog stays usable for the cancel that follows.
    d.NameEdit->setText(QString());
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{QStringLiteral("在庫案件名称を入力してください")});
  }
  d.NameEdit->setText(QStringLiteral("取消後"));
  d.CancelBtn->Click();
  EXPECT_EQ(d.result(), kv::mrCancel);
  QString name;
  FormParams::GetString(fp::Name, name);
  // Cancel hands back the edited name too, so a caller must look at the modal result before using
  // the entries.
  EXPECT_EQ(name, QStringLiteral("取消後"));
}

TEST_F(ProjectDialogsTest, RegisterDialogChecksTheFolderAndUpgradesAnOlderDatabase) {
  ASSERT_TRUE(InitDatabaseEngine());
  // Occupies the symbol that the first refusal case tries to use again.
  Existing(QStringLiteral("TAKEN"), QStringLiteral("使用中"));
  const QString empty = Path(QStringLiteral("empty"));
  QDir().mkpath(empty);
  const QString older = Path(QStringLiteral("older"));
  ASSERT_TRUE(kv::WriteProjectTemplate(older));  // version 1, never opened

  TRefAnkenForm d;
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("在庫案件登録"));
  d.NameEdit->setText(QStringLiteral("共有案件"));
  // The TAKEN case points to a usable database folder, so the symbol alone can cause its refusal.
  // The other two use a free symbol with a folder that is absent or holds no database.
  struct Case {
    QString symbol;
    QString folder;
    QString message;
  } cases[] = {
      {QStringLiteral("TAKEN"), older, QStringLiteral("在庫案件記号[TAKEN]は既に存在します")},
      {QStringLiteral("S1"), Path(QStringLiteral("none")),
       QStringLiteral("在庫案件データ格納ディレクトリ[") + Path(QStringLiteral("none")) + QStringLiteral("]は存在しません。")},
      {QStringLiteral("S1"), empty,
       QStringLiteral("在庫案件データ格納ディレクトリ[") + empty +
           QStringLiteral("]に、在庫案件データが存在しません。\n在庫案件データが存在するディレクトリを指定してください。")},
  };
  // One dialog serves all cases, since a refused OK leaves it open and the name entered above
  // stays valid.
  for (const Case& c : cases) {
    d.SymbolEdit->setText(c.symbol);
    d.PrjPosEdit->setText(c.folder);
    kvtest::MessageLog log;
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{c.message});
    EXPECT_TRUE(d.isVisible());
  }

  d.SymbolEdit->setText(QStringLiteral("S1"));
  d.PrjPosEdit->setText(older);
  kvtest::MessageLog log;
  d.OkBtn->Click();
  EXPECT_TRUE(log.texts.empty());
  EXPECT_EQ(d.result(), kv::mrOk);
  // OK has to leave the shared database closed; the test then opens it itself to look inside.
  EXPECT_FALSE(kv::TheDatabase().IsOpen());
  ASSERT_TRUE(OpenProjectDatabaseKeyed(older + QStringLiteral("/kvpro.mdb")));
  // The template started at version 1, so 45 shows that OK ran the upgrade, and without a message.
  EXPECT_EQ(kvtest::Scalar("SELECT VERSION FROM VERSION"), "45");
  CloseProjectDatabase();
  QString dir;
  FormParams::GetString(fp::Dir, dir);
  EXPECT_EQ(dir, older);
}

}  // namespace
