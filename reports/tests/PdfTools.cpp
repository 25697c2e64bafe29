/*
 * Reads facts back out of a PDF by running command-line tools and parsing what they print. Each
 * reader starts its own process through Run, so calls share no document state and may come in any
 * order. A tool that fails mostly shows up as a sentinel: -1, an empty size, empty text or a null
 * image. Pages become images through Render, and the pixel helpers then measure the ink on them.
 */
#include "PdfTools.h"

#include <QPrinter>
#include <QProcess>

#include "QuickRep.h"
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdftest {

ToolResult Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  ToolResult r;
  // Also false when the program could not be started, so a missing tool gives exit code -1 and
  // empty output, just like a timeout.
  if (!p.waitForFinished(120000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  return r;
}

int PageCount(const QString& pdf) {
  const auto r = Run("pdfinfo", {pdf});
  const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(r.out);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF PageSize(const QString& pdf, int page) {
  const auto r = Run("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page), pdf});
  const auto m = QRegularExpression(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+))").match(r.out);
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString Text(const QString& pdf, int page) {
  QStringList args{"-layout", "-enc", "UTF-8"};
  // Page 0 passes no range, which makes pdftotext convert the whole file.
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << pdf << "-";
  return Run("pdftotext", args).out;
}

QString RawText(const QString& pdf) { return Run("pdftotext", {"-enc", "UTF-8", pdf, "-"}).out; }

void PrintToPdf(TQuickRep& report, const QString& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  report.PrintTo(printer);
}

bool QpdfCheck(const QString& pdf) { return Run("qpdf", {"--check", pdf}).exitCode == 0; }

QString Fonts(const QString& pdf) { return Run("pdffonts", {pdf}).out; }

bool AllFacesEmbedded(const QString& pdf, QString* why) {
  const QString list = Fonts(pdf);
  if (why) *why = list;
  // Drops the two heading lines, the column titles and the dashed rule.
  const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
  if (lines.isEmpty()) return false;
  // Matches the emb, sub and uni columns and the two-number object ID, as in "yes yes yes 12 0".
  // Anchoring at the line end keeps spaces in earlier columns from mattering.
  static const QRegularExpression embedded(R"(\syes\s+yes\s+yes\s+\d+\s+\d+\s*$)");
  for (const QString& line : lines) {
    if (!embedded.match(line).hasMatch()) return false;
  }
  return true;
}

std::vector<Word> Words(const QString& pdf) {
  const QString html =
      Run("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"}).out;
  std::vector<Word> words;
  int page = 0;
  // Page tags and words match in one pass, in document order, so counting the tags gives each word
  // its 1-based page.
  static const QRegularExpression re(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith("<page")) {
      ++page;
      continue;
    }
    const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
    words.push_back({page, m.captured(5), QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return words;
}

QImage Render(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("page");
  // Uncompressed (PPM): the page is only read back here, and packing and
  // unpacking it at hundreds of dots per inch is work for nothing.
  Run("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                   "-singlefile", pdf, prefix});
  // With -singlefile the output name is the prefix plus ".ppm", without a page number. The pixels
  // are in memory before the temporary directory is removed.
  return QImage(prefix + ".ppm").convertToFormat(QImage::Format_RGB32);
}

namespace {
bool Dark(QRgb p, int threshold = 160) { return qGray(p) < threshold; }
}  // namespace

std::vector<int> DarkRows(const QImage& image, int minRun) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    // Counts dark pixels across the whole row; they need not be adjacent.
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += Dark(image.pixel(x, y)) ? 1 : 0;
    if (n >= minRun) rows.push_back(y);
  }
  return rows;
}

std::vector<int> DarkColumns(const QImage& image, int minRun) {
  std::vector<int> cols;
  for (int x = 0; x < image.width(); ++x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += Dark(image.pixel(x, y)) ? 1 : 0;
    if (n >= minRun) cols.push_back(x);
  }
  return cols;
}

QRect InkBox(const QImage& image, int threshold) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Uniting with a null box yields the pixel itself. Dark pixels (3,5) and (7,6) give a box at
      // (3,5), 5 wide and 2 high.
      if (Dark(image.pixel(x, y), threshold)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace pdftest
