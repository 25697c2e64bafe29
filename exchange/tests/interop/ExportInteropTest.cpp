// The exported CSV file, tab text and spreadsheet HTML read back by readers
// that are not the program: Python's csv module and LibreOffice Calc. Each
// LibreOffice case runs with a profile folder of its own.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "ExportTestSupport.h"
#include "Exportdisplistdef.h"

using kvtest::Column;

namespace {

// Writes one small table through ClsExportDispList as a CSV file, as tab text or as HTML on the
// clipboard, then lets foreign readers parse the result and compares cell by cell. Both routes end
// in RunPython, which returns the JSON a helper script prints: the CSV test hands it the exported
// file directly, while the LibreOffice tests first convert their input to a fods document. Cells()
// is the shared source for header, data rows, column definitions and expected values in the CSV
// and tab tests, so a new entry there extends both. The HTML test brings its own rows and columns.
// Cases are skipped where the external programs are not installed.
const char* const kPython = "/usr/bin/python3";

// One case and one table column: name serves as header text and as trace label. The tab test
// compares with written instead of readFromCsv, apart from line breaks, because the clipboard
// holds Unicode and loses nothing to the code page.
struct Cell {
  const char* name;
  QString written;
  QString readFromCsv;  // what a CP932 reader gets back from the file
};

// Cells whose bytes have gone wrong before: quotes, separators, line breaks
// and characters at the edge of the code page.
const std::vector<Cell>& Cells() {
  // The position in this list is the column index everywhere. The two texts differ in three
  // entries: CR LF comes back as a bare LF, the wave dash as the full-width tilde, and a character
  // CP932 lacks as "?".
  static const std::vector<Cell> cells = {
      {"quote", QStringLiteral("12\" pipe"), QStringLiteral("12\" pipe")},
      {"comma", QStringLiteral("a,b"), QStringLiteral("a,b")},
      {"tab", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
      {"CR LF", QStringLiteral("一行\r\n二行"), QStringLiteral("一行\n二行")},
      {"lone LF", QStringLiteral("x\ny"), QStringLiteral("x\ny")},
      {"lone CR", QStringLiteral("x\ry"), QStringLiteral("x\ry")},
      {"empty", QString(), QString()},
      {"leading zeros", QStringLiteral("00123"), QStringLiteral("00123")},
      {"CP932 extensions", QStringLiteral("①～髙"), QStringLiteral("①～髙")},
      {"wave dash", QStringLiteral("〜"), QStringLiteral("～")},
      {"outside CP932", QStringLiteral("𠮷"), QStringLiteral("?")},
  };
  return cells;
}

std::vector<ItemDef> Columns() {
  std::vector<ItemDef> columns;
  for (std::size_t i = 0; i < Cells().size(); ++i) columns.push_back(Column(static_cast<int>(i), ikText));
  return columns;
}

// The data row appears twice so that a cell which upsets the quoting or the row end also shows up
// as a shifted or missing second row.
ExportRowTable Table() {
  QStringList header, row;
  for (const Cell& c : Cells()) {
    header << QString::fromUtf8(c.name);
    row << c.written;
  }
  return {header, row, row};
}

// The first argument selects the script's mode, "csv" or "fods". A failed run is recorded without
// stopping the test; output that is no JSON gives an empty object, which the callers' row count
// checks then catch.
QJsonObject RunPython(const QStringList& args) {
  QProcess p;
  p.start(QString::fromLatin1(kPython), QStringList{QStringLiteral(MORVANE_INTEROP_DIR "/read_cells.py")} + args);
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// LibreOffice's spreadsheet cells: per row, per cell [type, value, text].
class ExportInteropOffice : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so the tests can rely on office_ being set.
  void SetUp() override {
    office_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office_.isEmpty()) GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
    if (!QFile::exists(QString::fromLatin1(kPython))) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(dir_.isValid());
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // The output is named after the input's base name: "export.csv" becomes "out/export.fods". Two
  // inputs converted in one test therefore need different base names, or the second result
  // replaces the first.
  QJsonArray Convert(const QString& input, const QString& filter) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir_.path());
    const QString profile = QUrl::fromLocalFile(Path(QStringLiteral("profile"))).toString();
    p.start(office_, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") + profile,
                      QStringLiteral("--infilter=") + filter, QStringLiteral("--convert-to"), QStringLiteral("fods"),
                      QStringLiteral("--outdir"), Path(QStringLiteral("out")), input});
    EXPECT_TRUE(p.waitForFinished(180000));
    const QString output = Path(QStringLiteral("out/")) + QFileInfo(input).completeBaseName() + QStringLiteral(".fods");
    EXPECT_TRUE(QFile::exists(output)) << p.readAllStandardError().toStdString();
    return RunPython({QStringLiteral("fods"), output}).value(QStringLiteral("rows")).toArray();
  }

  // An index outside the array yields an empty string instead of an error, so check the number of
  // rows before relying on the text.
  static QString Text(const QJsonArray& rows, int row, int column) {
    return rows.at(row).toArray().at(column).toArray().at(2).toString();
  }
  static QString Type(const QJsonArray& rows, int row, int column) {
    return rows.at(row).toArray().at(column).toArray().at(0).toString();
  }

  QString office_;
  // Each test gets a fresh fixture object and so its own directory, removed with it; conversions
  // within one test share the profile.
  QTemporaryDir dir_;
};

// Every column read as text: "1/2/2/2/...".
QString AllTextColumns(int count) {
  // Columns count from 1, each followed by its format: a count of 3 gives "1/2/2/2/3/2". Read as
  // text, "00123" keeps its zeros.
  QStringList parts;
  for (int i = 1; i <= count; ++i) parts << QString::number(i) << QStringLiteral("2");
  return parts.join(QLatin1Char('/'));
}

// Replaces every CR singly, so a CR LF would turn into two breaks; callers reduce that pair to LF
// first.
QString OneLineBreak(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

TEST(ExportInterop, PythonReadsEveryCsvCellBack) {
  if (!QFile::exists(QString::fromLatin1(kPython))) GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("export.csv"));
  ASSERT_TRUE(ClsExportDispList::WriteCsvFile(path, Table(), Columns()));
  const QJsonObject read = RunPython({QStringLiteral("csv"), path, QStringLiteral("cp932"), QStringLiteral(",")});
  EXPECT_TRUE(read.value(QStringLiteral("crlf")).toBool());
  const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
  // Header plus two data rows: a line break inside a cell must not start a new record.
  ASSERT_EQ(rows.size(), 3);
  for (int r = 1; r < 3; ++r) {
    const QJsonArray cells = rows.at(r).toArray();
    ASSERT_EQ(cells.size(), static_cast<int>(Cells().size()));
    for (std::size_t c = 0; c < Cells().size(); ++c) {
      SCOPED_TRACE(Cells()[c].name);
      EXPECT_EQ(cells.at(static_cast<int>(c)).toString(), Cells()[c].readFromCsv);
    }
  }
}

// LibreOffice breaks a cell's lines at a lone CR as well; the comparison
// counts both as one line break.
TEST_F(ExportInteropOffice, CsvFileAndTabTextGiveTheSameCells) {
  const QString csv = Path(QStringLiteral("export.csv"));
  ASSERT_TRUE(ClsExportDispList::WriteCsvFile(csv, Table(), Columns()));
  ASSERT_TRUE(ClsExportDispList::CopyTabTextToClipboard(Table(), Columns()));
  const QString tab = Path(QStringLiteral("clip.csv"));
  ASSERT_TRUE(kvtest::WriteBytes(tab, QGuiApplication::clipboard()->text().toUtf8()));

  const int n = static_cast<int>(Cells().size());
  // 44 and 9 are the character codes of comma and tab, 34 that of the double quote. The encoding
  // differs too, as the clipboard text was saved as UTF-8.
  const QJsonArray fromCsv = Convert(csv, QStringLiteral("CSV:44,34,64,1,") + AllTextColumns(n) + QStringLiteral(",0,true,false"));
  const QJsonArray fromTab = Convert(tab, QStringLiteral("CSV:9,34,76,1,") + AllTextColumns(n) + QStringLiteral(",0,true,false"));
  ASSERT_EQ(fromCsv.size(), 3);
  ASSERT_EQ(fromTab.size(), 3);
  for (int c = 0; c < n; ++c) {
    const Cell& cell = Cells()[static_cast<std::size_t>(c)];
    SCOPED_TRACE(cell.name);
    for (int r = 1; r < 3; ++r) {
      EXPECT_EQ(Text(fromCsv, r, c), OneLineBreak(cell.readFromCsv));
      EXPECT_EQ(Text(fromTab, r, c), OneLineBreak(QString(cell.written).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
      // An empty text leaves no string cell in the sheet, so its type is not checked.
      if (!cell.written.isEmpty()) {
        EXPECT_EQ(Type(fromCsv, r, c), QStringLiteral("string"));
      }
    }
  }
}

TEST_F(ExportInteropOffice, HtmlKeepsTextCellsAndReadsNumbers) {
  const std::vector<ItemDef> columns = {Column(2, ikText), Column(8, ikText), Column(17, ikNumber),
                                        Column(24, ikDate)};
  // The second data row holds characters that are markup in HTML; unescaped, "<新>" would be taken
  // for a tag and vanish from the cell.
  const ExportRowTable rows = {
      {QStringLiteral("品番"), QStringLiteral("商品説明"), QStringLiteral("仕入"), QStringLiteral("仕入日")},
      {QStringLiteral("00123"), QStringLiteral("一行\r\n二行"), QStringLiteral("1,200"), QStringLiteral("2024/01/05")},
      {QStringLiteral("<新>&"), QStringLiteral("A<B"), QStringLiteral("12.5"), QString()},
  };
  ASSERT_TRUE(ClsExportDispList::CopyExcelHtmlToClipboard(rows, columns));
  // What a paste hands over is Unicode: the file says so by its byte-order mark.
  const QString html = Path(QStringLiteral("paste.html"));
  ASSERT_TRUE(kvtest::WriteBytes(html, QByteArray("\xEF\xBB\xBF") + QGuiApplication::clipboard()->text().toUtf8()));
  const QJsonArray sheet = Convert(html, QStringLiteral("HTML (StarCalc)"));
  ASSERT_EQ(sheet.size(), 3);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Text(sheet, 0, c).trimmed(), rows[0][c]);
  EXPECT_EQ(Type(sheet, 1, 0), QStringLiteral("string"));
  EXPECT_EQ(Text(sheet, 1, 0), QStringLiteral("00123"));
  EXPECT_EQ(Text(sheet, 1, 1), QStringLiteral("一行\n二行"));
  EXPECT_EQ(Type(sheet, 1, 2), QStringLiteral("float"));
  // Compares the stored value, not the displayed text: "1,200" has to arrive as the number 1200,
  // whatever format the cell shows.
  EXPECT_EQ(sheet.at(1).toArray().at(2).toArray().at(1).toString(), QStringLiteral("1200"));
  // The date column has to stay text, so that the spreadsheet does not turn it into a date of its
  // own format.
  EXPECT_EQ(Type(sheet, 1, 3), QStringLiteral("string"));
  EXPECT_EQ(Text(sheet, 1, 3), QStringLiteral("2024/01/05"));
  EXPECT_EQ(Text(sheet, 2, 0), QStringLiteral("<新>&"));
  EXPECT_EQ(Text(sheet, 2, 1), QStringLiteral("A<B"));
  EXPECT_EQ(sheet.at(2).toArray().at(2).toArray().at(1).toString(), QStringLiteral("12.5"));
}

}  // namespace
