/*
 * Tests TImportKV12Form, the dialog that collects the symbol, name, data folder and source folder
 * for an import. The fixture points WINEPREFIX at a folder of its own, so the search for an
 * installed free edition sees only what a test puts there. The tests fill the edits of a shown
 * dialog and click its buttons. A refused OK gives one message and leaves the dialog open; an
 * accepted one creates the data folder, ends with mrOk and hands the values over through
 * FormParams.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "BitBtn2.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ImportKV12Frm.h"
#include "ModalResult.h"
#include "ProjectStore.h"
#include "ProjectStoreFixture.h"
#include "TBaseEdit.h"

namespace {

namespace fp = kv::FormParamName;

const QString kNotFound = QStringLiteral(
    "フリーウェア版Morvaneのインストール情報が見つかりません。\n"
    "インストールされてないか正しくインストールされてない可能性があります。\n\n"
    "フリーウェア版Morvaneのデータが存在する場合は、Morvane(フリーウェア版)の格納ディレクトリを記述してください。");

class ImportKV12FormTest : public kvtest::ProjectStoreTest {
 protected:
  void SetUp() override {
    kvtest::ProjectStoreTest::SetUp();
    oldPrefix_ = qgetenv("WINEPREFIX");
    prefix_ = Path(QStringLiteral("wine"));
    qputenv("WINEPREFIX", prefix_.toUtf8());
    data_ = Path(QStringLiteral("data"));
    // The parent of a new data folder has to exist; the OK test shows a path below a missing
    // folder refused.
    QDir().mkpath(data_);
  }
  void TearDown() override {
    // qgetenv gives a null array for a variable that was not set, and that state is restored by
    // unsetting it, not by storing an empty value.
    if (oldPrefix_.isNull())
      qunsetenv("WINEPREFIX");
    else
      qputenv("WINEPREFIX", oldPrefix_);
    kvtest::ProjectStoreTest::TearDown();
  }

  QString prefix_;
  QString data_;
  QByteArray oldPrefix_;
};

TEST_F(ImportKV12FormTest, FindsTheFreeEditionInTheWinePrefixOrAsksForIt) {
  const QString programs = prefix_ + QStringLiteral("/drive_c/Program Files/kvfree");
  const QString programs86 = prefix_ + QStringLiteral("/drive_c/Program Files (x86)/kvfree");
  const struct {
    const char* what;
    QStringList folders;
    QString shown;
  } cases[] = {
      {"not installed", {}, QString()},
      {"32-bit folder", {programs86}, programs86},
      {"both folders", {programs86, programs}, programs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Folders from the case before would otherwise be found again.
    QDir(prefix_).removeRecursively();
    for (const QString& f : c.folders) QDir().mkpath(f);
    // The log has to exist before the dialog, since the not-found message comes while it is being
    // opened.
    kvtest::MessageLog log;
    TImportKV12Form d;
    d.show();
    EXPECT_EQ(d.KV12DirEdit->text(), c.shown);
    if (c.shown.isEmpty()) {
      EXPECT_EQ(log.texts, std::vector<QString>{kNotFound});
      EXPECT_EQ(d.focusWidget(), d.KV12DirEdit);
    } else {
      EXPECT_TRUE(log.texts.empty());
    }
  }
}

TEST_F(ImportKV12FormTest, DataFolderFollowsTheSymbol) {
  // Answers the folder choice with data_ for as long as the object lives.
  kv::ScopedFileChooser chooser([this](kv::FileChoice, const kv::FileRequest&) { return data_; });
  kvtest::MessageLog log;
  TImportKV12Form d;
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Morvane(フリーソフト版)のデータ取込"));
  EXPECT_EQ(d.SymbolEdit->GetMaxLength(), 32);
  // With no symbol yet, the chosen folder stands alone. Each later symbol replaces the one
  // appended before it, giving data/ABD and not data/ABC/ABD.
  d.FLB_01->Click();
  EXPECT_EQ(d.PrjPosEdit->text(), data_);
  d.SymbolEdit->setText(QStringLiteral("ABC"));
  EXPECT_EQ(d.PrjPosEdit->text(), data_ + QStringLiteral("/ABC"));
  d.SymbolEdit->setText(QStringLiteral("ABD"));
  EXPECT_EQ(d.PrjPosEdit->text(), data_ + QStringLiteral("/ABD"));
}

TEST_F(ImportKV12FormTest, OkRefusesAndKeepsTheDialogOpen) {
  // Registered in lower case and entered below as OLD: the check for an existing symbol ignores
  // case.
  Existing(QStringLiteral("old"), QStringLiteral("既存"));
  QDir().mkpath(data_ + QStringLiteral("/HERE"));
  // Shared end of the message for a relative path, a folder that already exists and a folder whose
  // parent is missing.
  const QString badPath = QStringLiteral("]の作成に失敗しました。\n不正なパスが指定されています。");
  const struct {
    QString symbol;
    QString name;
    QString folder;
    QString message;
  } cases[] = {
      {QStringLiteral(" "), QStringLiteral("名称"), data_ + QStringLiteral("/A"), QStringLiteral("在庫案件記号を入力してください")},
      {QStringLiteral("A"), QStringLiteral(" "), data_ + QStringLiteral("/A"), QStringLiteral("在庫案件名称を入力してください")},
      {QStringLiteral("OLD"), QStringLiteral("名称"), data_ + QStringLiteral("/OLD"),
       QStringLiteral("在庫案件記号[OLD]は既に存在します")},
      {QStringLiteral("A"), QStringLiteral("名称"), QStringLiteral("A"),
       QStringLiteral("在庫案件データ格納ディレクトリ[A") + badPath},
      {QStringLiteral("A"), QStringLiteral("名称"), data_ + QStringLiteral("/HERE"),
       QStringLiteral("在庫案件データ格納ディレクトリ[") + data_ + QStringLiteral("/HERE") + badPath},
      {QStringLiteral("A"), QStringLiteral("名称"), data_ + QStringLiteral("/x/A"),
       QStringLiteral("在庫案件データ格納ディレクトリ[") + data_ + QStringLiteral("/x/A") + badPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    kvtest::MessageLog log;
    TImportKV12Form d;
    d.show();
    d.NameEdit->setText(c.name);
    d.SymbolEdit->setText(c.symbol);
    // Set after the symbol, because a change of symbol rewrites this edit.
    d.PrjPosEdit->setText(c.folder);
    // Drops the not-found message from opening, as this test puts no free edition into the prefix.
    log.texts.clear();
    d.OkBtn->Click();
    EXPECT_EQ(log.texts, std::vector<QString>{c.message});
    EXPECT_TRUE(d.isVisible());
  }
  // The first two cases named this folder, which could have been created, so a refused OK must not
  // have made it.
  EXPECT_FALSE(QFileInfo::exists(data_ + QStringLiteral("/A")));
  EXPECT_FALSE(QFileInfo::exists(data_ + QStringLiteral("/x")));
}

TEST_F(ImportKV12FormTest, OkCreatesTheDataFolderAndHandsBackTheFourValues) {
  // An installed free edition fills the source folder edit and keeps the opening free of messages.
  QDir().mkpath(prefix_ + QStringLiteral("/drive_c/Program Files/kvfree"));
  kvtest::MessageLog log;
  TImportKV12Form d;
  d.show();
  d.NameEdit->setText(QStringLiteral("旧データ"));
  d.PrjPosEdit->setText(data_);
  // Entered after the folder, so the edit becomes data/NEW, which OK then creates.
  d.SymbolEdit->setText(QStringLiteral("NEW"));
  d.OkBtn->Click();
  EXPECT_TRUE(log.texts.empty());
  EXPECT_EQ(d.result(), kv::mrOk);
  EXPECT_TRUE(QFileInfo(data_ + QStringLiteral("/NEW")).isDir());
  const struct {
    QLatin1StringView key;
    QString value;
  } values[] = {
      {fp::ankenSymbol, QStringLiteral("NEW")},
      {fp::ankenName, QStringLiteral("旧データ")},
      {fp::prjPos, data_ + QStringLiteral("/NEW")},
      {fp::ankenDir, prefix_ + QStringLiteral("/drive_c/Program Files/kvfree")},
  };
  for (const auto& v : values) {
    // Starts empty for each key, so a value that was not handed over shows up as a mismatch.
    QString text;
    FormParams::GetString(v.key, text);
    EXPECT_EQ(text, v.value) << v.key.data();
  }
}

}  // namespace
