#pragma once

// The print gallery: every page of every print as a picture
// "<kind>-page-<n>.png" in its folder, and the print layout check
// (PrintLayoutCheck.h) over each page, read as the paper output draws it and
// as its PDF record does. A finding of the PDF record that the paper page
// has as well is reported once.

#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

#include "PrintLayoutCheck.h"

namespace kvtest {

class PrintGallery {
 public:
  // Empties `folder` (only this run's pages stay) and makes it.
  explicit PrintGallery(QString folder);

  const QString& Folder() const { return folder_; }
  // "<kind>-page-<n>" of page `index` (0-based).
  static QString PageName(const QString& kind, int index);

  // The texts every page should show whole or marked as cut (item numbers,
  // names): the check's "shortened" rule.
  void SetWholeValues(const QStringList& values) { values_ = values; }

  // The figures behind "#" fills, by page (0-based) and item of the page.
  using HiddenFigures = std::map<std::pair<int, int>, QString>;

  // Every page the report's last run kept; `record`, when given, is the PDF
  // record of that run. False when the run kept no page.
  bool AddReport(const QString& kind, const TQuickRep& report, const QRepPdfCollector* record,
                 const HiddenFigures& hidden = {});
  // A page that is no report (a web page as a browser lays it out), with
  // what a check of its own found.
  void AddPicture(const QString& name, const QImage& page,
                  const std::vector<PrintFinding>& findings);

  const std::vector<PrintFinding>& Findings() const { return findings_; }
  // The pages written, by name, in order.
  const QStringList& Pages() const { return pages_; }

  // The resolution of the pictures.
  static constexpr int kDotsPerInch = 120;

 private:
  void Add(std::vector<PrintFinding> findings, const QString& source);

  QString folder_;
  QStringList values_;
  std::vector<PrintFinding> findings_;
  QStringList pages_;
};

}  // namespace kvtest
