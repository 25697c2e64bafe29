#pragma once

// Reading PDF files back the way a user's viewer would: page sizes, texts,
// word boxes and rendered pages, through poppler-utils and qpdf.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class TQuickRep;

namespace pdftest {

struct ToolResult {
  int exitCode = -1;
  QString out;
};

ToolResult Run(const QString& program, const QStringList& args);

int PageCount(const QString& pdf);
// Size of page `page` (1-based) in points.
QSizeF PageSize(const QString& pdf, int page = 1);
// Text of one page (1-based) or of every page (0), with -layout.
QString Text(const QString& pdf, int page = 0);
// The text exactly as a viewer copies it: no -layout, no normalisation.
QString RawText(const QString& pdf);
bool QpdfCheck(const QString& pdf);
// Prints `report` as the print dialog would onto a PDF file (the paper path).
void PrintToPdf(TQuickRep& report, const QString& path);
QString Fonts(const QString& pdf);
// True when pdffonts lists at least one face and every face is embedded,
// subset and mapped back to Unicode; `why` gets pdffonts' list otherwise.
bool AllFacesEmbedded(const QString& pdf, QString* why = nullptr);

struct Word {
  int page = 0;
  QString text;
  QRectF box;  // points, origin top left
};
std::vector<Word> Words(const QString& pdf);

QImage Render(const QString& pdf, int page, int dpi);

// Rows (or columns) of `image` in which at least `minRun` dark pixels lie.
std::vector<int> DarkRows(const QImage& image, int minRun);
std::vector<int> DarkColumns(const QImage& image, int minRun);
// Bounding box of dark pixels; null when there is none.
QRect InkBox(const QImage& image, int threshold = 160);

}  // namespace pdftest
