// The goods-master export window: long-lived, fed with the goods-master
// window's list through the form parameters.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "ExchangeRegistration.h"
#include "ExportTestSupport.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterExportFrm.h"
#include "GoodsMasterList.h"
#include "GoodsMasterRecord.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "ProjectRecord.h"
#include "StavrokStart.h"
#include "XyxGrid.h"

using kvtest::Cp932;
using kvtest::ReadBytes;

namespace {

// The fixture points the shared globals CurrentProject and GoodsMasterListItems at a temporary
// project, binds a grid to the list and replaces the message box and the save dialog with lambdas.
// Tests fill the list through ShowRows, pass its address to the form as a parameter and read the
// outcome from messages_, the clipboard or the written files.
class GoodsMasterExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Stored picture names such as "001\p.jpg" are relative to IMAGE below the project folder, so
    // the test's picture has to lie in that tree to be found.
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("proj/IMAGE/001")));
    CurrentProject.Dir = dir_.filePath("proj");
    GoodsMasterListItems.assign(GoodsMasterListItemDefaults.begin(), GoodsMasterListItemDefaults.end());
    // The grid's display order does not matter to the export.
    GoodsMasterListItems[1].order = 30;
    GoodsMasterListItems[1].displayName = QStringLiteral("名前");
    grid_ = std::make_unique<XyxGrid>();
    // Row 0 of the grid is the header and data starts at row 1, which is why ShowRows adds 1 to
    // both the row count and the row index.
    grid_->SetFixedRows(1);
    grid_->SetFixedCols(0);
    grid_->SetColCount(3);
    grid_->SetRowCount(2);
    list_.AttachGrid(grid_.get());
    // The lambda reads reply_ when a message arrives, so a test can change the answer between two
    // clicks without installing a new presenter. The file chooser does the same with answer_.
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      messages_ << r.text;
      return reply_;
    });
    chooser_ = std::make_unique<kv::ScopedFileChooser>([this](kv::FileChoice, const kv::FileRequest&) { return answer_; });
  }
  void TearDown() override {
    // The parameter holds the plain address of list_, a member of this fixture. Left in place it
    // would dangle after the test, and the test that expects no list would find one.
    FormParams::SetPointer(QString(kv::FormParamName::GoodsMasterDataList), nullptr);
    chooser_.reset();
    presenter_.reset();
    grid_.reset();
    GoodsMasterListItems.clear();
    ProjectRecordInit(CurrentProject);
  }

  // Records and row ids are passed separately so that a row can carry an id the list has no record
  // for. With ids G1, GONE, G2 the grid gets 1 + 3 = 4 rows, and row 2 points at nothing.
  void ShowRows(const std::vector<GoodsMasterRecord>& records, const QStringList& ids) {
    for (const GoodsMasterRecord& r : records) list_.Add(r);
    grid_->SetRowCount(1 + static_cast<int>(ids.size()));
    for (int i = 0; i < ids.size(); ++i) {
      GoodsMasterRecord key;
      GoodsMasterRecordInit(key);
      key.商品ID = ids[i];
      ASSERT_TRUE(list_.SetRowKey(1 + i, key));
    }
  }

  static GoodsMasterRecord Master(const QString& id, double cost, double tax, const QString& photo2 = QString()) {
    GoodsMasterRecord r;
    GoodsMasterRecordInit(r);
    r.商品ID = id;
    r.商品名 = QStringLiteral("品") + id;
    r.仕入 = cost;
    r.仕入税 = tax;
    r.写真２ = photo2;
    return r;
  }

  QTemporaryDir dir_;
  std::unique_ptr<XyxGrid> grid_;
  GoodsMasterList list_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
  std::unique_ptr<kv::ScopedFileChooser> chooser_;
  QStringList messages_;
  int reply_ = kv::kAnswerYes;  // to every question
  QString answer_;  // the path the save dialog answers
};

TEST_F(GoodsMasterExport, AllColumnsInTableOrderWithPlainMoney) {
  ASSERT_TRUE(kvtest::WriteBytes(dir_.filePath("proj/IMAGE/001/p.jpg"), "P"));
  // The second cost has three decimals and its tax is unset: the export is to cut the first to
  // 1234567.89 and leave the second empty, not write a marker value.
  ShowRows({Master("G1", 1200, 12.5, "001\\p.jpg"), Master("G2", 1234567.891, kv::kUnsetDouble)},
           {"G1", "GONE", "G2"});
  FormParams::SetPointer(QString(kv::FormParamName::GoodsMasterDataList), &list_);
  TGoodsMasterExportForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("商品マスタデータ外部出力"));
  EXPECT_TRUE(form.CSVOutBtn()->isEnabled());

  form.CopyOutBtn()->Click();
  const ExportRowTable& rows = form.ExportRows();
  // Four rows are the header plus the three grid rows; the row without a record still takes its
  // place, as 21 empty cells.
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[0].size(), 21);
  EXPECT_EQ(rows[0].mid(0, 3), QStringList({"商品ID", "名前", "商品説明"}));
  EXPECT_EQ(rows[1].mid(0, 7), QStringList({"G1", "品G1", "", "", "", "1200", "12.5"}));
  EXPECT_EQ(rows[1][19], QStringLiteral("001\\p.jpg"));  // the tab text keeps the stored name
  EXPECT_EQ(rows[2], QStringList(21, QString()));        // a row without an entry
  EXPECT_EQ(rows[3][5], QStringLiteral("1234567.89"));
  EXPECT_EQ(rows[3][6], QString());
  EXPECT_EQ(messages_.last(), "商品マスタのクリップボードへの出力が完了しました。エクセルシート等に貼り付けてご使用下さい。");

  form.HtmlOutBtn()->Click();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("    <td>1200</td>\r\n")));
  EXPECT_EQ(messages_.last(), "商品マスタ情報のクリップボードへの出力が完了しました。エクセルシート等に貼り付けてご使用下さい。");

  // Only 写真２ is set: one picture beside the file.
  grid_->SetSelection(TGridRect{0, 1, 2, 1});
  // With this button checked the export follows the grid selection, here row 1 alone. That is why
  // the CSV below holds two line ends, one for the header and one for G1.
  form.SelDataRBtn()->setChecked(true);
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("out")));
  answer_ = dir_.filePath("out/goods.csv");
  form.CSVOutBtn()->Click();
  EXPECT_EQ(QDir(dir_.filePath("out")).entryList(QDir::Files, QDir::Name), QStringList({"goods.csv", "p.jpg"}));
  // The CSV names the picture without its folder, because the copy lies directly beside the file.
  // The clipboard text above kept "001\p.jpg", as nothing is copied there.
  EXPECT_TRUE(ReadBytes(answer_).endsWith(Cp932("\"\",\"p.jpg\",\"\"\r\n")));
  EXPECT_EQ(ReadBytes(answer_).count("\r\n"), 2);
  EXPECT_EQ(messages_.last(), "商品マスタ情報のCSVファイルへの出力が完了しました。エクセル等で読込んで使用してください。");

  // The folder "missing" was not created, so opening the file fails. The message has to carry the
  // chosen path.
  answer_ = dir_.filePath("missing/goods.csv");
  form.CSVOutBtn()->Click();
  EXPECT_EQ(messages_.last(), "CSVファイル[" + answer_ +
                                  "]のオープンに失敗しました。正しくないパスかアクセス権が存在しない可能性があります。");
  form.CancelBtn()->Click();
  EXPECT_FALSE(form.isVisible());
}

// A name CP932 cannot hold is named before the file is chosen; the file is
// then written in UTF-8 or with "?", as answered, and the end says which.
TEST_F(GoodsMasterExport, ACsvThatCannotHoldANameSaysSo) {
  GoodsMasterRecord emoji = Master("G1", 1, 1);
  emoji.商品名 = QStringLiteral("笑顔😀");
  ShowRows({emoji}, {"G1"});
  FormParams::SetPointer(QString(kv::FormParamName::GoodsMasterDataList), &list_);
  TGoodsMasterExportForm form;
  form.show();
  const QString done = QStringLiteral("商品マスタ情報のCSVファイルへの出力が完了しました。エクセル等で読込んで使用してください。\n");
  const struct {
    int answer;
    QByteArray cells;
    QString message;
  } cases[] = {
      {kv::kAnswerNo, Cp932("\"G1\",\"笑顔?\","),
       done + QStringLiteral("CSVファイルの文字コードで表せない1文字は「?」に置き換えて出力しました。")},
      {kv::kAnswerYes, QStringLiteral("\"G1\",\"笑顔😀\",").toUtf8(), done + QStringLiteral("文字コードはUTF-8です。")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Emptied for each answer so that the count of 2 below means exactly one question and one
    // closing message.
    messages_.clear();
    reply_ = c.answer;
    // Each answer writes to its own file; otherwise the second check could read what the first
    // export left behind.
    answer_ = dir_.filePath(QStringLiteral("goods%1.csv").arg(c.answer));
    form.CSVOutBtn()->Click();
    ASSERT_EQ(messages_.size(), 2);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("　2行目 名前 [笑顔😀] 「😀」\n"))) << messages_[0].toStdString();
    EXPECT_TRUE(ReadBytes(answer_).contains(c.cells));
    EXPECT_EQ(messages_.last(), c.message);
  }
  form.CancelBtn()->Click();
}

// The form is shown first without a list, then hidden and shown again with one. The buttons must
// follow the parameter at each show, since one form object serves many openings.
TEST_F(GoodsMasterExport, WithoutAListNothingCanBeExported) {
  TGoodsMasterExportForm form;
  form.show();
  for (TBitBtn2* button : {form.CSVOutBtn(), form.HtmlOutBtn(), form.CopyOutBtn()}) EXPECT_FALSE(button->isEnabled());
  form.hide();
  FormParams::SetPointer(QString(kv::FormParamName::GoodsMasterDataList), &list_);
  form.show();
  EXPECT_TRUE(form.CopyOutBtn()->isEnabled());
}

TEST(GoodsMasterExportStartUp, CreatedWithTheLongLivedWindowsAndFoundByName) {
  kv::RegisterExchangeLibrary();
  // The vector owns the windows, so it has to stay in scope while they are looked up. Registration
  // comes first because it supplies the exchange windows that are created here.
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  QWidget* found = FindFormByName(QStringLiteral("GoodsMasterExportForm"));
  ASSERT_NE(found, nullptr);
  EXPECT_NE(dynamic_cast<TGoodsMasterExportForm*>(found), nullptr);
  // The goods-master window's opener reaches it under its class name.
  EXPECT_EQ(kv::LongLivedDialog(QStringLiteral("TGoodsMasterExportForm")), found);
}

}  // namespace
