// A project file damaged on disk: after an abnormal end the opening checks
// the whole file and refuses it; otherwise the first statement that meets
// the damage stops every write. Either way the user is told once and the
// restore window is offered, and the file is never written.
#include "ProjectDatabaseOpen.h"
#include "ProjectDbTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QWidget>

#include <memory>
#include <random>

#include "DamagedProject.h"
#include "DialogRegistry.h"
#include "GeneralSettings.h"
#include "NullMainWindow.h"
#include "StockMovementScope.h"
#include "ProjectStoreFixture.h"

namespace {

QByteArray FileHash(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void RunEventLoopOnce() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class DamagedProject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(InitDatabaseEngine());
    const QString folder = tmp_.filePath(QStringLiteral("p"));
    path_ = QDir(folder).filePath(QStringLiteral("kvpro.mdb"));
    ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(folder));
    // Enough items that the middle of the file holds only their pages.
    ASSERT_TRUE(OpenProjectDatabase(path_));
    yxDAODataBase& db = kv::TheDatabase();
    ASSERT_TRUE(db.BeginTrans());
    for (int i = 0; i < 1500; ++i)
      ASSERT_TRUE(db.Execute("INSERT INTO 在庫データ (品番,商品説明) VALUES ('I" + std::to_string(i) + "','" +
                             std::string(200, 'x') + "')"));
    ASSERT_TRUE(db.CommitTrans());
    ASSERT_TRUE(CloseProjectDatabase());
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    std::mt19937 random(8);
    QByteArray noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    ASSERT_TRUE(f.seek(f.size() / 2));
    f.write(noise);
    f.close();
    before_ = FileHash(path_);

    kv::InstallDamagedProjectNotice();
    kv::RegisterDialogFactory(QStringLiteral("TRestoreForm"), [this](QWidget* parent) {
      ++restoreOffered_;
      auto d = std::make_unique<QDialog>(parent);
      QTimer::singleShot(0, d.get(), [p = d.get()] { p->reject(); });
      return d;
    });
    mainWindow_.window.show();
  }
  void TearDown() override {
    CloseProjectDatabase();
    kv::WithdrawDialogFactory(QStringLiteral("TRestoreForm"));
    kv::SetDatabaseDamageHandler({});
    SetAbnormalEndFlag(false);
    kv::SetSettingsFilePath(QString());
  }
  std::vector<QString> Notice() const {
    return {QStringLiteral("在庫案件のデータベースが破損しています。\n[") + QDir::toNativeSeparators(path_) +
            QStringLiteral("]\nデータを守るため、この在庫案件への書き込みを中止しました。\n"
                           "「在庫案件復帰」からバックアップを復元してください。")};
  }

  QTemporaryDir tmp_;
  QString path_;
  QByteArray before_;
  int restoreOffered_ = 0;
  kvtest::PlainMainWindow mainWindow_;
};

}  // namespace

TEST_F(DamagedProject, AfterAnAbnormalEndTheOpeningFindsTheDamageAndOffersTheRestore) {
  SetAbnormalEndFlag(true);
  kvtest::MessageLog log;
  EXPECT_FALSE(OpenProjectDatabase(path_));
  EXPECT_EQ(log.texts, Notice());
  EXPECT_EQ(restoreOffered_, 1);
  EXPECT_TRUE(kv::TheDatabase().IsDamaged());
  EXPECT_FALSE(kv::TheDatabase().Execute("INSERT INTO 在庫データ (品番) VALUES ('new')"));
  RunEventLoopOnce();
  EXPECT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(FileHash(path_), before_);
}

TEST_F(DamagedProject, OtherwiseTheFirstDamagedReadStopsEveryWriteAndIsToldOnce) {
  // A normal opening does not read the whole file.
  kvtest::MessageLog log;
  ASSERT_TRUE(OpenProjectDatabase(path_));
  EXPECT_TRUE(log.texts.empty());
  EXPECT_TRUE(kvtest::Query("SELECT 品番, 商品説明 FROM 在庫データ").empty());
  // Told from the event loop, never inside the statement's caller.
  EXPECT_TRUE(log.texts.empty());
  EXPECT_FALSE(kv::TheDatabase().Execute("INSERT INTO 在庫データ (品番) VALUES ('new')"));
  EXPECT_TRUE(kv::TheDatabase().LastExecuteRefused());
  RunEventLoopOnce();
  EXPECT_EQ(log.texts, Notice());
  EXPECT_EQ(restoreOffered_, 1);
  EXPECT_FALSE(mainWindow_.window.isVisible());

  EXPECT_TRUE(kvtest::Query("SELECT count(*) FROM 在庫データ WHERE 商品説明 LIKE '*y*'").empty());
  EXPECT_FALSE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 商品名='x'"));
  EXPECT_FALSE(kv::TheDatabase().BeginTrans());
  kv::TheDatabase().Rollback();
  // A movement begun now is refused for the damage, and says so (not that
  // another copy holds the file).
  {
    kv::StockMovementScope movement;
    EXPECT_FALSE(movement.Begun());
  }
  EXPECT_EQ(kv::StockBusyMessage(), QStringLiteral("在庫案件のデータベースが破損しているため、処理を行う事が出来ませんでした。\n"
                                                   "「在庫案件復帰」からバックアップを復元してください。"));
  RunEventLoopOnce();
  EXPECT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(restoreOffered_, 1);
  ASSERT_TRUE(CloseProjectDatabase());
  EXPECT_EQ(FileHash(path_), before_);
}
