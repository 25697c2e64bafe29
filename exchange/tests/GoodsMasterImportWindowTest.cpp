// The goods-master import window on a real project: whole rows replaced,
// texts and money, pictures found beside the file, the check pass, a
// refused write, unreadable sources and the window's results.
#include <gtest/gtest.h>

#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "ExchangeRegistration.h"
#include "GoodsMasterInportFrm.h"
#include "GoodsMasterRecord.h"
#include "GoodsPictures.h"
#include "ImportWindowTestSupport.h"
#include "MessageRoutines.h"
#include "QtTestPrinters.h"

using namespace kvtest;

namespace {

// The fixture adds one stored row, G1, to the project database of the base class, with a URL, a
// purchase price and a picture. A CSV that leaves those columns out then shows whether a row is
// replaced or merely updated.
class GoodsMasterImportTest : public ImportWindowTest {
 protected:
  void SetUp() override {
    ImportWindowTest::SetUp();
    ASSERT_TRUE(kv::TheDatabase().Execute(
        "INSERT INTO 商品マスタ (商品ID,商品名,URL,仕入,写真１) VALUES('G1','旧','http://x',500,'000\\old.png')"));
  }
  // Writes the CSV, passes its path through the form parameters and lets the window read it
  // without showing it. The check is an EXPECT because a gtest ASSERT cannot be used in a function
  // that returns a value.
  std::unique_ptr<TGoodsMasterInportForm> Open(const QString& csv) {
    SetFileParams(WriteCsv(csv));
    auto w = std::make_unique<TGoodsMasterInportForm>();
    EXPECT_TRUE(w->PrepareShow());
    return w;
  }
  static std::string Col(const char* column, const char* id) {
    return Scalar(std::string("SELECT ") + column + " FROM 商品マスタ WHERE 商品ID='" + id + "'");
  }
};

TEST_F(GoodsMasterImportTest, ReplacesWholeRows) {
  // The doubled backslashes put the visible characters \r\n into the file, not a line break. The
  // import turns them into a real CR LF, so one CSV line can carry a text of two lines.
  auto w = Open(QStringLiteral("商品ID,商品名,商品説明\nG1,新,一行目\\r\\n二行目\n"));
  w->OkBtnClick();
  EXPECT_EQ(Col("商品名", "G1"), "新");
  EXPECT_EQ(Col("商品説明", "G1"), "一行目\r\n二行目");
  // The file has no URL, price or picture column, and the values G1 had there are gone afterwards:
  // an existing row is replaced as a whole.
  EXPECT_EQ(Col("URL", "G1"), "");
  EXPECT_EQ(Col("仕入", "G1"), "");
  EXPECT_EQ(Col("写真１", "G1"), "");
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("CSVファイルからから商品マスタデータの取り込みが終了しました。\n取り込んだ行：1行"));
  EXPECT_EQ(w->result(), kv::mrOk);
}

TEST_F(GoodsMasterImportTest, PicturesBesideTheFile) {
  QDir(dir.path()).mkdir(QStringLiteral("pics"));
  WritePicture(QStringLiteral("pics/a.png"));
  WritePicture(QStringLiteral("pics/b.jpg"), "JPEG");
  WriteBytes("GIF89a", QStringLiteral("pics/c.gif"));
  WriteBytes("not a picture at all", QStringLiteral("pics/bad.png"));
  // A PNG whose header reads but whose body is cut off.
  QImage noise(64, 64, QImage::Format_RGB32);
  // Noise compresses badly, so the saved PNG is far longer than the 120 bytes kept below. Those
  // bytes hold the signature and image header (8 + 25 bytes) but not the complete pixel data.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
  ASSERT_TRUE(noise.save(dir.filePath(QStringLiteral("pics/full.png")), "PNG"));
  QFile png(dir.filePath(QStringLiteral("pics/full.png")));
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  WriteBytes(png.read(120), QStringLiteral("pics/cut.png"));
  // Picture names are relative to the CSV's folder. The import has to resolve them without moving
  // the process's current directory, which is compared afterwards.
  const QString cwd = QDir::currentPath();
  const QStringList filesBefore = ImageFiles();
  auto w = Open(QStringLiteral("商品ID,経費１,写真１,写真２,写真３\n"
                               "P1,\"1,500\",pics\\a.png,pics/b.jpg,pics/c.gif\n"
                               "P2,,pics/none.png,,\n"
                               "P3,,pics/bad.png,,\n"
                               "P4,,pics/a.png,pics/cut.png,\n"));
  // The question comes up inside OkBtnClick, so its answer must be set beforehand. The two
  // converted values are P1's GIF and P2's missing file, both imported as blanks.
  messages.Answer(QStringLiteral("変換して取り込む値：2件"), kv::kAnswerYes);
  w->OkBtnClick();
  const QString question = messages.Shown().at(messages.Shown().size() - 2);
  // The question counts one refused row, P3, whose file is no picture. P4's cut PNG passes the
  // check and fails later while it is being imported, so the closing message counts two.
  EXPECT_TRUE(question.contains(QStringLiteral("取り込めない行：1行（")));
  EXPECT_TRUE(question.contains(QStringLiteral("写真３ [pics/c.gif] 取り込めない種類のファイルです → 空欄で取り込みます")));
  EXPECT_TRUE(question.contains(QStringLiteral("写真１ [pics/none.png] ファイルがありません → 空欄で取り込みます")));
  EXPECT_TRUE(question.contains(QStringLiteral("4行目 写真１ [pics/bad.png] 画像として読めません")));
  EXPECT_EQ(QDir::currentPath(), cwd);
  EXPECT_EQ(Col("経費１", "P1"), "1500");
  const QString stored1 = QString::fromStdString(Col("写真１", "P1"));
  EXPECT_FALSE(stored1.isEmpty());
  EXPECT_TRUE(QImage(ProjectImagePath(stored1)).width() == 4);
  EXPECT_FALSE(Col("写真２", "P1").empty());
  EXPECT_EQ(Col("写真３", "P1"), "");
  EXPECT_EQ(Col("写真１", "P2"), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM 商品マスタ WHERE 商品ID IN ('P3','P4')"), "0");
  // Only P1's two pictures stayed; P4's first picture went with its row.
  EXPECT_EQ(ImageFiles().size(), filesBefore.size() + 2);
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("CSVファイルからから商品マスタデータの取り込みが終了しました。\n"
                           "取り込んだ行：2行\n取り込まなかった行：2行\n変換して取り込んだ値：2件"));
}

TEST_F(GoodsMasterImportTest, RefusedWriteKeepsEverything) {
  WritePicture(QStringLiteral("a.png"));
  const QString before = Dump();
  const QStringList filesBefore = ImageFiles();
  // A trigger set through a second connection makes the database refuse N2, the third record. G1
  // and N1 come before it, so the test shows that rows and copied pictures already handled are
  // taken back.
  SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON 商品マスタ WHEN NEW.商品ID='N2' "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END"),
            0);
  auto w = Open(QStringLiteral("商品ID,商品名,写真１\nG1,変更,a.png\nN1,新,a.png\nN2,新,a.png\n"));
  // The observer runs in the middle of the import. Closing the window or pressing OK again at that
  // point must have no effect, or the running import would be cut short or started twice.
  w->SetRowObserver([&](int) {
    EXPECT_FALSE(w->CancelBtn->isEnabled());
    EXPECT_FALSE(w->OkBtn->isEnabled());
    w->close();  // ignored until the import ends
    w->OkBtnClick();
  });
  w->OkBtnClick();
  EXPECT_EQ(messages.Shown().back(),
            QStringLiteral("4行目（商品ID[N2]）の書き込みに失敗しました。\n商品マスタに変更はありません。"));
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(ImageFiles(), filesBefore);
  EXPECT_TRUE(w->CancelBtn->isEnabled());
}

TEST_F(GoodsMasterImportTest, OpenerResults) {
  kv::RegisterExchangeLibrary();
  struct Case {
    const char* name;
    QString path;
    int result;
  };
  QDir(dir.path()).mkdir(QStringLiteral("folder"));
  // 0x81 opens a two-byte character in CP932, but 0x20 cannot be its second byte, and 0x81 cannot
  // start a character in UTF-8 either. Neither reading succeeds.
  const QString undecodable = WriteBytes(QByteArray("商品ID\n\x81\x20\n"), QStringLiteral("bad.csv"));
  const Case cases[] = {
      {"missing file", dir.filePath(QStringLiteral("none.csv")), 3},
      {"a folder", dir.filePath(QStringLiteral("folder")), 3},
      {"undecodable bytes", undecodable, kv::mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int shown = static_cast<int>(messages.Shown().size());
    EXPECT_EQ(ShowGoodsMasterInportDialog(c.path), c.result);
    // Result 3 comes back without a message, leaving the report to the caller. An undecodable file
    // is reported by the window itself, hence one message.
    EXPECT_EQ(static_cast<int>(messages.Shown().size()) - shown, c.result == 3 ? 0 : 1);
  }
  // The stock window's opener reaches its registered window too: a file
  // that cannot be read is told and the window closes.
  const QString missing = dir.filePath(QStringLiteral("none.csv"));
  EXPECT_EQ(ShowInportDialog(false, QString(), missing, dir.path()), kv::mrCancel);
  kv::SourceReadResult cannotOpen;
  cannotOpen.status = kv::SourceStatus::CannotOpen;
  cannotOpen.path = missing;
  EXPECT_EQ(messages.Shown().back(), kv::SourceReadMessage(cannotOpen));
}

}  // namespace
