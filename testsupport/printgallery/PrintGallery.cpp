/*
 * Saves report pages as PNG files and gathers layout findings from them. AddReport checks the
 * paper pages first and then the PDF record, both through Add, which keeps the first finding of
 * each key.
 */
#include "PrintGallery.h"

#include <QDir>
#include <algorithm>

namespace kvtest {

PrintGallery::PrintGallery(QString folder) : folder_(std::move(folder)) {
  QDir(folder_).removeRecursively();
  QDir().mkpath(folder_);
}

QString PrintGallery::PageName(const QString& kind, int index) {
  return kind + QStringLiteral("-page-") + QString::number(index + 1);
}

bool PrintGallery::AddReport(const QString& kind, const TQuickRep& report,
                             const QRepPdfCollector* record, const HiddenFigures& hidden) {
  const int pages = report.PageCount();
  // Checked before anything is saved, so a run without pages leaves no picture or finding.
  if (pages <= 0 || report.PageItems(0).empty()) return false;
  for (int i = 0; i < pages; ++i) {
    const QString name = PageName(kind, i);
    report.PageImage(i, kDotsPerInch).save(QDir(folder_).filePath(name + QStringLiteral(".png")));
    pages_ << name;
    PrintedPage page = PageOfReport(report, i, name);
    for (PrintedText& text : page.texts) {
      // Must precede the check, which reads the figure behind a "#" fill from the text itself.
      const auto behind = hidden.find({i, text.item});
      if (behind != hidden.end()) text.hidden = behind->second;
    }
    Add(CheckPrintPage(page, values_), QString());
  }
  if (record) {
    const auto& held = record->Pages();
    for (std::size_t i = 0; i < held.size(); ++i) {
      // The record's first held page may not be page 0; the offset gives both readings of a page
      // the same name, which the duplicate test in Add relies on.
      const QString name = PageName(kind, record->FirstHeldPage() + static_cast<int>(i));
      Add(CheckPrintPage(PageOfRecord(*record, held[i], name), values_), QStringLiteral("PDF: "));
    }
  }
  return true;
}

void PrintGallery::AddPicture(const QString& name, const QImage& page,
                              const std::vector<PrintFinding>& findings) {
  page.save(QDir(folder_).filePath(name + QStringLiteral(".png")));
  pages_ << name;
  Add(findings, QString());
}

void PrintGallery::Add(std::vector<PrintFinding> findings, const QString& source) {
  for (PrintFinding& f : findings) {
    const QString key = f.Key();
    if (std::any_of(findings_.begin(), findings_.end(),
                    [&](const PrintFinding& o) { return o.Key() == key; }))
      continue;
    // The prefix goes into the detail, not the key, so "PDF: " marks only findings the paper page
    // did not already give.
    f.detail = source + f.detail;
    findings_.push_back(std::move(f));
  }
}

}  // namespace kvtest
