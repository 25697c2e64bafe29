// The bytes of the three export forms, the CSV file's failures and the
// pictures put beside it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExportTestSupport.h"
#include "Exportdisplistdef.h"
#include "ProjectRecord.h"

using kvtest::Column;
using kvtest::Cp932;
using kvtest::ReadBytes;
using kvtest::WriteBytes;

namespace {

// Makes expected file contents from raw bytes. The text ends at the first zero byte, so it cannot
// describe contents that hold one.
QByteArray Bytes(const char* text) { return QByteArray(text); }

// ------------------------------------------------------------------ bytes

struct CellCase {
  const char* name;
  QString cell;
  QByteArray csvCell;     // the cell as it stands in the file, quotes included
  std::size_t lost = 0;   // characters the file holds as '?'
};

TEST(ExportWriterBytes, EachCellIsQuotedAndEncodedAsReadersExpect) {
  // Two-byte characters are spelled as escapes, but a second byte that is a plain letter may stand
  // as itself: 用 is \x97 followed by "p". An escape takes in all hex digits after it, so a letter
  // from a to f could not follow directly. The yen sign becomes the byte 5C and does not count as
  // lost.
  const std::vector<CellCase> cases = {
      {"quote doubled", QStringLiteral("12\" pipe"), Bytes("\"12\"\" pipe\"")},
      {"comma", QStringLiteral("a,b"), Bytes("\"a,b\"")},
      {"CR LF becomes LF", QStringLiteral("x\r\ny"), Bytes("\"x\ny\"")},
      {"lone LF stays", QStringLiteral("x\ny"), Bytes("\"x\ny\"")},
      {"lone CR stays", QStringLiteral("x\ry"), Bytes("\"x\ry\"")},
      {"empty", QString(), Bytes("\"\"")},
      {"CP932 extensions", QStringLiteral("①～髙"), Bytes("\"\x87\x40\x81\x60\xfb\xfc\"")},
      {"yen sign", QStringLiteral("¥"), Bytes("\"\x5c\"")},
      {"outside CP932", QStringLiteral("𠮷"), Bytes("\"?\""), 1},
      {"emoji in a name", QStringLiteral("A4😀用紙"), Bytes("\"A4?\x97p\x8e\x86\""), 1},
      {"each character counted once", QStringLiteral("鷗♥✓"), Bytes("\"???\""), 3},
      {"a question mark of its own", QStringLiteral("?"), Bytes("\"?\""), 0},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The second column gives each odd cell a neighbour, so a badly quoted cell would also upset the
  // separator or the "z" after it.
  const std::vector<ItemDef> columns = {Column(1, ikText, "名"), Column(2, ikText, "B")};
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportRowTable rows = {{QStringLiteral("名"), QStringLiteral("B")}, {c.cell, QStringLiteral("z")}};
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    // Starts at a value no case expects, so the writer has to set it even when nothing is lost.
    std::size_t lost = 99;
    ASSERT_TRUE(ClsExportDispList::WriteCsvFile(path, rows, columns, nullptr, &lost));
    EXPECT_EQ(ReadBytes(path), Bytes("\"\x96\xbc\",\"B\"\r\n") + c.csvCell + Bytes(",\"z\"\r\n"));
    EXPECT_EQ(lost, c.lost);
    // The tab text: the same cells, TAB between them, Unicode kept.
    const QString tab = kv::BuildCsvText(rows, columns, QLatin1Char('\t'));
    // Encoding the tab text gives the same bytes as the file, "?" included. The next check looks
    // at the text itself, where the original character must still stand.
    EXPECT_EQ(Cp932(tab), Bytes("\"\x96\xbc\"\t\"B\"\r\n") + c.csvCell + Bytes("\t\"z\"\r\n"));
    EXPECT_TRUE(tab.contains(QString(c.cell).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 .replace(QStringLiteral("\""), QStringLiteral("\"\""))));
  }
}

TEST(ExportWriterBytes, HeaderOnlyAndZeroColumnsGiveOnlyLineEnds) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.csv"));
  ASSERT_TRUE(ClsExportDispList::WriteCsvFile(path, {{QStringLiteral("品番")}}, {Column(2, ikText, "品番")}));
  EXPECT_EQ(ReadBytes(path), Bytes("\"\x95\x69\x94\xd4\"\r\n"));  // no trailing zero byte

  // Rows without cells still end their lines: three rows give three CR LF pairs in the file and in
  // the tab text, and three empty rows in the HTML.
  const ExportRowTable threeRows = {{}, {}, {}};
  ASSERT_TRUE(ClsExportDispList::WriteCsvFile(path, threeRows, {}));
  EXPECT_EQ(ReadBytes(path), Bytes("\r\n\r\n\r\n"));
  EXPECT_EQ(kv::BuildCsvText(threeRows, {}, QLatin1Char('\t')), QStringLiteral("\r\n\r\n\r\n"));
  EXPECT_TRUE(kv::BuildExcelHtmlText(threeRows, {}).contains(
      QStringLiteral("<TABLE>\r\n  <TR>\r\n  </TR>\r\n  <TR>\r\n  </TR>\r\n  <TR>\r\n  </TR>\r\n</TABLE>")));
}

TEST(ExportWriterBytes, ExcelHtmlIsEscapedAndMarksTextCells) {
  const std::vector<ItemDef> columns = {Column(8, ikText, "商品説明"), Column(11, ikNumber, "仕入個数"),
                                        Column(24, ikDate, "仕入日")};
  // Covers where CR LF turns into <BR>: inside a text cell it does, in the number column and at
  // the very end of a text it stays. The header cells are marked as text whatever the column's
  // kind, so 仕入個数 gets the class in the first row but not below.
  const ExportRowTable rows = {
      {QStringLiteral("商品説明"), QStringLiteral("仕入<個>"), QStringLiteral("仕入日")},
      {QStringLiteral("一行\r\n二行"), QStringLiteral("1,200"), QStringLiteral("2024/01/05")},
      {QStringLiteral("<新>&"), QStringLiteral("a\r\nb"), QStringLiteral("<d>\r\n")},
  };
  const QString expected = QStringLiteral(
      "<html><HEAD><STYLE>\r\n"
      "<!--table\r\n"
      "br{mso-data-placement:same-cell;}\r\n"
      ".xSTR {mso-number-format:\"@\";}\r\n"
      "-->\r\n</STYLE>\r\n</HEAD>\r\n<BODY>\r\n"
      "<TABLE>\r\n"
      "  <TR>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">商品説明    </td>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">仕入&lt;個&gt;    </td>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">仕入日    </td>\r\n"
      "  </TR>\r\n"
      "  <TR>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">一行<BR>二行</td>\r\n"
      "    <td>1,200</td>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">2024/01/05</td>\r\n"
      "  </TR>\r\n"
      "  <TR>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">&lt;新&gt;&amp;</td>\r\n"
      "    <td>a\r\nb</td>\r\n"
      "    <td class=xSTR sdnum=\"1041;0;@\">&lt;d&gt;\r\n</td>\r\n"
      "  </TR>\r\n"
      "</TABLE>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(kv::BuildExcelHtmlText(rows, columns), expected);

  // Header only: no data rows.
  const QString headerOnly = kv::BuildExcelHtmlText({rows[0]}, columns);
  EXPECT_EQ(headerOnly.count(QStringLiteral("<TR>")), 1);
}

TEST(ExportWriterBytes, ClipboardHoldsTheUnicodeTexts) {
  const std::vector<ItemDef> columns = {Column(7, ikText, "商品名")};
  const ExportRowTable rows = {{QStringLiteral("商品名")}, {QStringLiteral("𠮷野\r\n家")}};
  ASSERT_TRUE(ClsExportDispList::CopyTabTextToClipboard(rows, columns));
  // The line break inside the name becomes LF and the character outside CP932 survives, since no
  // encoding step lies between the text and the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"商品名\"\r\n\"𠮷野\n家\"\r\n"));
  ASSERT_TRUE(ClsExportDispList::CopyExcelHtmlToClipboard(rows, columns));
  // The clipboard owns this object, so the test does not delete it and reads it before anything
  // else is copied.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // The markup is offered twice, as HTML and as plain text, so a target that takes only text
  // receives the tags themselves.
  EXPECT_EQ(data->text(), kv::BuildExcelHtmlText(rows, columns));
  EXPECT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->text().contains(QStringLiteral("𠮷野<BR>家")));
}

// ------------------------------------------------------------------ failures

class ExportCsvFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("proj/IMAGE/001")));
    CurrentProject.Dir = Path("proj");
    ASSERT_TRUE(QDir().mkpath(Path("out")));
  }
  // CurrentProject is shared by the whole process, so it is cleared before the temporary folder it
  // names disappears.
  void TearDown() override { ProjectRecordInit(CurrentProject); }

  QString Path(const QString& rel) const { return dir_.filePath(rel); }
  // The ASSERT leaves only this helper, so a picture that could not be written is reported while
  // the test goes on.
  void Picture(const QString& rel, const QByteArray& bytes) { ASSERT_TRUE(WriteBytes(Path("proj/IMAGE/" + rel), bytes)); }
  // Sorted by name and without folders, so a test can compare the full list and notice an extra
  // file too.
  QStringList OutFiles() const { return QDir(Path("out")).entryList(QDir::Files, QDir::Name); }

  static std::vector<ItemDef> PictureColumns() {
    return {Column(2, ikText, "品番"), Column(37, ikPhoto, "写真１"), Column(38, ikPhoto, "写真２"),
            Column(39, ikPhoto, "写真３")};
  }

  QTemporaryDir dir_;
};

TEST_F(ExportCsvFile, PathsThatCannotBeOpenedWriteNothing) {
  Picture("001/x.jpg", "JPEG");
  ASSERT_TRUE(WriteBytes(Path("out/plain.txt"), "file"));
  const ExportRowTable rows = {{"品番", "写真１", "写真２", "写真３"}, {"A1", "001\\x.jpg", "", ""}};
  // Three ways for the open to fail: a folder that does not exist, a plain file used as a folder,
  // and a path that is itself a folder.
  for (const QString& path : {Path("missing/folder/t.csv"), Path("out/plain.txt/t.csv"), Path("out")}) {
    SCOPED_TRACE(path.toStdString());
    // Reset for each path, so the Open seen afterwards comes from this call.
    kv::CsvWriteError error = kv::CsvWriteError::None;
    EXPECT_FALSE(ClsExportDispList::WriteStockListCsvFile(path, rows, PictureColumns(), &error));
    EXPECT_EQ(error, kv::CsvWriteError::Open);
  }
  EXPECT_EQ(OutFiles(), QStringList({"plain.txt"}));  // no picture copied
}

// A write that fails half-way (the file-size limit of a child process)
// leaves the earlier file as it was.
TEST_F(ExportCsvFile, AFailedWriteKeepsTheEarlierFile) {
  const QString path = Path("out/stock.csv");
  const QByteArray earlier = "\"earlier\"\r\n";
  ASSERT_TRUE(WriteBytes(path, earlier));
  Picture("001/x.jpg", "JPEG");
  ExportRowTable rows = {{"品番", "写真１", "写真２", "写真３"}};
  // Each row takes at least 19 bytes, such as "0","x.jpg","","" with its line end. 2,000 rows come
  // to over 38,000 bytes, far past the 4,096 allowed in the child.
  for (int i = 0; i < 2000; ++i) rows.push_back({QString::number(i), "001\\x.jpg", "", ""});

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Without this the signal would end the child at the limit, and the writer could not return
    // its error.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    kv::CsvWriteError error = kv::CsvWriteError::None;
    const bool ok = ClsExportDispList::WriteStockListCsvFile(path, rows, PictureColumns(), &error);
    // Exit code 0 needs both the false result and the Write error. _exit also keeps the child from
    // deleting the temporary folder through the fixture's destructor.
    _exit(!ok && error == kv::CsvWriteError::Write ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer did not report the failed write";
  EXPECT_EQ(ReadBytes(path), earlier);
  // The picture exists and is small enough for the limit, so its absence shows that pictures are
  // copied only once the CSV file has been written.
  EXPECT_EQ(OutFiles(), QStringList({"stock.csv"}));  // no temporary file, no picture
}

TEST_F(ExportCsvFile, PicturesAreCopiedBesideTheFileByName) {
  Picture("001/x.jpg", "JPEG-X");
  Picture("001/y.png", "PNG-Y");
  Picture("001/z.png", "PNG-Z");
  // A folder with a picture's name: the cell still gets "dir.jpg", but nothing is copied. The
  // missing picture in the same row is treated alike, and the export still succeeds.
  ASSERT_TRUE(QDir().mkpath(Path("proj/IMAGE/001/dir.jpg")));
  ASSERT_TRUE(WriteBytes(Path("secret.jpg"), "SECRET"));
  ASSERT_TRUE(WriteBytes(Path("out/y.png"), "OLD"));  // replaced
  const ExportRowTable rows = {
      {"品番", "写真１", "写真２", "写真３"},
      {"A1", "001\\x.jpg", "001/y.png", ""},
      {"A2", "", "002\\missing.jpg", "001\\dir.jpg"},
      {"A3", "..\\secret.jpg", dir_.filePath("secret.jpg"), "001/../../secret.jpg"},
  };
  const QString path = Path("out/stock.csv");
  ASSERT_TRUE(ClsExportDispList::WriteStockListCsvFile(path, rows, PictureColumns()));
  // Each picture cell is cut down to its last part, with either slash as separator. That holds for
  // the A3 cells too, whose paths lead out of IMAGE; they keep their name in the file, yet no
  // secret.jpg turns up in "out".
  EXPECT_EQ(ReadBytes(path), Cp932("\"品番\",\"写真１\",\"写真２\",\"写真３\"\r\n"
                                   "\"A1\",\"x.jpg\",\"y.png\",\"\"\r\n"
                                   "\"A2\",\"\",\"missing.jpg\",\"dir.jpg\"\r\n"
                                   "\"A3\",\"secret.jpg\",\"secret.jpg\",\"secret.jpg\"\r\n"));
  EXPECT_EQ(OutFiles(), QStringList({"stock.csv", "x.jpg", "y.png"}));
  EXPECT_EQ(ReadBytes(Path("out/x.jpg")), "JPEG-X");
  EXPECT_EQ(ReadBytes(Path("out/y.png")), "PNG-Y");
  // The plain writer leaves picture columns alone.
  ASSERT_TRUE(ClsExportDispList::WriteCsvFile(Path("out/plain.csv"), {rows[0], rows[1]}, PictureColumns()));
  EXPECT_TRUE(ReadBytes(Path("out/plain.csv")).contains("\"001\\x.jpg\""));
}

TEST_F(ExportCsvFile, ACsvSavedBesideThePictureLeavesItIntact) {
  Picture("001/x.jpg", "JPEG-X");
  const ExportRowTable rows = {{"品番", "写真１", "写真２", "写真３"}, {"A1", "001\\x.jpg", "", ""}};
  // The CSV file goes into the picture's own folder, so source and target of the copy are the same
  // file. Clearing the target first would destroy the only copy.
  ASSERT_TRUE(ClsExportDispList::WriteStockListCsvFile(Path("proj/IMAGE/001/s.csv"), rows, PictureColumns()));
  EXPECT_EQ(ReadBytes(Path("proj/IMAGE/001/x.jpg")), "JPEG-X");
}

TEST_F(ExportCsvFile, GoodsMasterPicturesAreItsOwnColumns) {
  Picture("001/p.jpg", "P");
  std::vector<ItemDef> columns;
  // The columns 18 to 20 are plain text here, so this writer must recognise its pictures by id and
  // not by the column's kind.
  for (int id = 0; id < 21; ++id) columns.push_back(Column(id, id >= 5 && id <= 9 ? ikNumber : ikText));
  QStringList header, row;
  for (int id = 0; id < 21; ++id) {
    header << QString::number(id);
    row << (id == 19 ? QStringLiteral("001\\p.jpg") : QString());
  }
  // Stock picture ids 37-39 do not exist here; ids 18-20 are pictures.
  ASSERT_TRUE(ClsExportDispList::WriteGoodsMasterCsvFile(Path("out/g.csv"), {header, row}, columns));
  EXPECT_EQ(OutFiles(), QStringList({"g.csv", "p.jpg"}));
  // The last three cells are ids 18, 19 and 20; only 19 holds a picture, now as a bare name.
  EXPECT_TRUE(ReadBytes(Path("out/g.csv")).endsWith("\"\",\"p.jpg\",\"\"\r\n"));
}

}  // namespace
