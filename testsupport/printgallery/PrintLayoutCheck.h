#pragma once

// The print layout check: what a reader would see wrong on a printed page,
// found from what the report layer placed on it (each text control's box,
// its lines as the layer lays them out, the size they are drawn at, the
// rules and frames), not from pixels.
//
// Rules, over every page:
//  - "cut": a drawn line of text reaches beyond the room its control gives
//    it and is clipped there: a figure losing digits on the left, a name
//    losing its end, a line below the cell's bottom of which a sliver shows;
//  - "rule": a drawn text crosses a rule (a line, or an edge of a frame):
//    wider than its cell, or a caption reaching out of its frame;
//  - "gap": a drawn text comes closer than 0.3 mm to an upright rule beside
//    it, so that it reads into the next cell ("6|6" as "66");
//  - "hash": a figure a shop prints shown as "#" (counts up to 999,999,
//    amounts up to 999,999,999; a date is never shown as "#"), or a value
//    the page should show (an item number of digits, a code) shown as "#"
//    whatever its length: it is a text and ends with "…" instead. The column's
//    kind is read from the caption above the cell ("…数" counts, "…日"
//    dates, any other amounts). Where the value the fill stands for is known
//    (PrintedText::hidden) it is judged; else the cell is, by whether the
//    largest figure of its kind would fit it at the smallest size a figure
//    is shrunk to;
//  - "overlap": texts of two controls drawn over each other;
//  - "outside": a text drawn beyond the edge of the paper;
//  - "shortened": a one-line text that is the start of a value the page
//    should show whole (an item number, a name) with the rest left out and
//    no "…" to say so: it reads as another value.
//  - "mark": a text cut so far that the mark "…" stands alone: nothing of
//    its value is left (named by the caption above it, "<caption> …").
//
// Each finding names the page ("<kind>-page-<n>"), the rule and the line of
// text concerned, so that a reviewed list can match it.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "QuickRep.h"
#include "Yxqreppdf.h"

namespace kvtest {

// One line of a text as drawn, in the page's report units.
struct PrintedLine {
  QString text;
  QRectF box;  // from the line's start to its advance width, line top to bottom
  double baseline = 0;
};

// A text control as laid out on the page.
struct PrintedText {
  QString text;  // the control's text, lines joined by LF
  QRectF box;    // the control's box
  QRectF clip;   // what is drawn is clipped to this
  std::vector<PrintedLine> lines;
  QString fontName;      // the report font's name
  double pixelSize = 0;  // the size the lines are drawn at, in page units
  int item = -1;         // the control's place among the page's items
  QString hidden;        // for a "#" fill: the figure it stands for, when known
};

struct PrintedPage {
  QString name;
  QSizeF size;  // the paper in report units
  double unitsPerMm = 96.0 / 25.4;
  std::vector<PrintedText> texts;
  std::vector<QRectF> rules;  // the ink of each line and of each edge of a frame
  // Whether "#" fills are judged here. A PDF record fills the same cells as
  // the paper pages of its run (one fitting for both), which are judged.
  bool hashes = true;
};

// Page `index` of the report's last run, as its paper output draws it: a
// label at its fitted size (FontScale) on the baseline of its font's size,
// a memo at its own size.
PrintedPage PageOfReport(const TQuickRep& report, int index, const QString& name);
// A page of a PDF record, as the PDF file draws it (labels as on paper, the
// record holding their size and shifted box; memos wrapped to their boxes).
PrintedPage PageOfRecord(const QRepPdfCollector& collector, const QRepPdfCollector::Page& page,
                         const QString& name);

struct PrintFinding {
  QString page;    // the page's name
  QString rule;    // "cut", "rule", "gap", "hash", "overlap", "outside", "shortened", "mark"
  QString text;    // the line concerned ("<caption> #" for "hash", "<caption> …" for "mark")
  QString detail;  // where, and the measured sizes

  // "page|rule|text": what a reviewed entry matches.
  QString Key() const;
  // One readable line.
  QString Line() const;
};

// Every finding of the page, at most one per key. `values` are the texts the
// page should show whole or marked as cut.
std::vector<PrintFinding> CheckPrintPage(const PrintedPage& page, const QStringList& values = {});

}  // namespace kvtest
