/*
 * Turns a document page, described as print items, into controls on the one title band of a
 * report, and runs that report for preview, page images or PDF. BuildBand() comes first: it
 * empties the band and the collector, sets paper and zoom and adds the controls. A run then fires
 * the SeikyuRep handlers, which share pageIndex_ and recordCount_ and hand the band's controls to
 * the collector. WritePdf() writes from the collector, not from the report's own pages.
 */
#include "SeikyuPrintFrm.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

#include <cmath>
#include <cstdlib>

#include "DialogRegistry.h"
#include "QuickRep.h"
#include "Yxqreppdf.h"

namespace {

// Observes the window without owning it: the QPointer turns null when the window is destroyed, so
// SeikyuPrintForm() never hands out a dangling pointer.
QPointer<TSeikyuPrintForm>& TheForm() {
  static QPointer<TSeikyuPrintForm> form;
  return form;
}

// A bitmap file read as it is; a null image when it cannot be read. The
// document page accepts only bitmaps for its pictures.
QImage ReadBitmap(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return QImage();
  QImage image;
  image.loadFromData(file.readAll(), "BMP");
  return image;
}

}  // namespace

TSeikyuPrintForm::TSeikyuPrintForm(QWidget* parent)
    : QWidget(parent), rep_(std::make_unique<TQuickRep>()), collector_(std::make_unique<QRepPdfCollector>()) {
  setObjectName(QStringLiteral("SeikyuPrintForm"));
  setWindowTitle(QStringLiteral("請求書印刷フォーム"));

  TQuickRep& rep = *rep_;
  rep.Page.PaperSize = kQRPaperA4;
  rep.Page.Orientation = poPortrait;
  rep.Page.TopMargin = rep.Page.BottomMargin = 10;
  rep.Page.LeftMargin = rep.Page.RightMargin = 10;
  rep.Page.Columns = 1;
  rep.Units = qruPixels;
  rep.SetZoom(60);
  rep.ReportTitle = QStringLiteral("Morvane");
  rep.PrintIfEmpty = true;
  rep.FirstPageHeader = true;
  band_ = rep.AddBand(rbTitle);
  band_->SetHeight(630);

  rep.BeforePrint = [this] { SeikyuRepBeforePrint(); };
  rep.StartPage = [this] { SeikyuRepStartPage(); };
  rep.NeedData = [this](bool& moreData) { SeikyuRepNeedData(moreData); };
  rep.EndPage = [this] { SeikyuRepEndPage(); };
}

// Defined here because the unique_ptr members need the complete report types, which the header
// only forward-declares.
TSeikyuPrintForm::~TSeikyuPrintForm() = default;

void TSeikyuPrintForm::ClearPrintBand() {
  // Copy first: deleting a control takes it off the band's list.
  const std::vector<TQRPrintable*> controls = band_->Controls();
  for (TQRPrintable* control : controls) delete control;
  collector_->Clear();
}

// Zoom is set before any item is handled, because the font sizes below are divided by it.
QStringList TSeikyuPrintForm::BuildBand(bool b5, const std::vector<kv::DocumentPrintItem>& items) {
  QStringList hidden;
  ClearPrintBand();
  TQuickRep& rep = *rep_;
  rep.SetZoom(b5 ? 70 : 60);
  rep.Page.PaperSize = b5 ? kQRPaperB5 : kQRPaperA4;
  band_->SetHeight(b5 ? 627 : 630);
  const int zoom = rep.Zoom();
  const double left = band_->Left(), top = band_->Top();
  // Items are placed on the page, controls relative to the band, so the band's corner is
  // subtracted.
  auto place = [&](TQRPrintable* control, const QRect& r) {
    control->SetBounds(r.left() - left, r.top() - top, r.width(), r.height());
  };

  for (const kv::DocumentPrintItem& item : items) {
    switch (item.kind) {
      case kv::DocumentPrintItem::Text: {
        // No pointer is kept: the band lists the control, and ClearPrintBand() deletes it through
        // that list.
        auto* label = new TQRLabel(band_);
        // The page's size in points, scaled so that the report's zoom gives
        // it back.
        TQRFont font(item.face, PixelsToPointsRounded(std::abs(item.fontHeight)) * 100 / zoom);
        font.Color = kQRBlack;
        label->SetFont(font);
        label->Alignment = item.alignment;
        label->AutoSize = false;
        label->Transparent = true;
        QRect r = item.rect;
        // With a rect at top 100, 40 high, and a line of 20, 18 pixels are left over and the label
        // starts at 109.
        if (item.centreScale != 0) {
          const int scale = item.centreScale < 0 ? zoom : item.centreScale;
          const int e = std::abs(font.Height()) * scale / 100;
          if (item.rect.height() - 2 - e > 0)
            r = QRect(item.rect.left(), item.rect.top() + (item.rect.height() - 2 - e) / 2, item.rect.width(), e);
          else
            r = item.fallback;
        }
        place(label, r);
        // Shifted to the band like the bounds in place(), since this box bypasses that helper.
        const QRectF grow = item.grow.isEmpty() ? QRectF()
                                                : QRectF(item.grow.left() - left, item.grow.top() - top,
                                                         item.grow.width(), item.grow.height());
        kv::FitLabelCaption(*label, item.caption, grow,
                            item.asCode   ? kv::CaptionKind::Code
                            : item.asText ? kv::CaptionKind::Text
                                          : kv::CaptionKind::ByContent);
        // Fitting may have replaced the caption with "#" marks. The comparison with the item's
        // caption keeps out one that consisted of "#" from the start.
        const bool hashed = !label->Caption.isEmpty() && label->Caption.count(u'#') == label->Caption.size();
        if (!item.figureName.isEmpty() && hashed && label->Caption != item.caption)
          hidden << item.figureName + QLatin1Char(' ') + item.caption;
        break;
      }
      case kv::DocumentPrintItem::Line:
      case kv::DocumentPrintItem::Box:
      case kv::DocumentPrintItem::ClearBox: {
        auto* shape = new TQRShape(band_);
        shape->Shape = item.kind == kv::DocumentPrintItem::Line ? qrsHorLine : qrsRectangle;
        shape->BrushStyle = item.kind == kv::DocumentPrintItem::ClearBox ? bsClear : bsSolid;
        place(shape, item.rect);
        break;
      }
      case kv::DocumentPrintItem::Picture: {
        auto* image = new TQRImage(band_);
        image->Picture = ReadBitmap(item.picturePath);
        place(image, item.rect);
        break;
      }
    }
  }
  return hidden;
}

// Takes 96 pixels and 72 points to the inch: 16 pixels give 12 points, and 14 give 10.5, rounded
// to 11. At zoom 60 the caller turns 12 points into 20.
int TSeikyuPrintForm::PixelsToPointsRounded(int pixels) {
  return static_cast<int>(std::lround(pixels * 72.0 / 96.0));
}

// Only kv::ReportError becomes false; other exceptions pass through. A run that yields no page
// also counts as failed.
bool TSeikyuPrintForm::PreparePages() {
  try {
    rep_->Prepare();
  } catch (const kv::ReportError&) {
    return false;
  }
  return rep_->PageCount() > 0;
}

void TSeikyuPrintForm::ShowPreview() { rep_->Preview(); }

bool TSeikyuPrintForm::WritePdf(const QString& path, PdfWriteReport* report) {
  // The run must come first, as it fills the collector through SeikyuRepNeedData(). If it fails,
  // nothing is written.
  return PreparePages() && WriteReportPdf(*collector_, path, report);
}

int TSeikyuPrintForm::Zoom() const { return rep_->Zoom(); }
int TSeikyuPrintForm::PaperSize() const { return rep_->Page.PaperSize; }
double TSeikyuPrintForm::BandHeight() const { return band_->DesignHeight(); }
int TSeikyuPrintForm::PageCount() const { return rep_->PageCount(); }
QImage TSeikyuPrintForm::PageImage(int page, double dotsPerInch) const { return rep_->PageImage(page, dotsPerInch); }

// Paper, size and zoom are passed on at each run, because BuildBand() may have switched between A4
// and B5 since the last one. The index -1 means that no page has started.
void TSeikyuPrintForm::SeikyuRepBeforePrint() {
  pageIndex_ = -1;
  collector_->SetPaper(static_cast<std::uint8_t>(rep_->Page.PaperSize), rep_->Page.Orientation, 0, 0);
  collector_->SetReportSize(rep_->Width(), rep_->Height());
  collector_->SetZoom(rep_->Zoom());
}

void TSeikyuPrintForm::SeikyuRepStartPage() {
  recordCount_ = 0;
  // Only the first page moves the index here; SeikyuRepEndPage() advances it afterwards.
  if (pageIndex_ < 0) pageIndex_ = 0;
}

// The band counts as a single record: the first call on a page records its controls and asks for
// printing, the next one ends the data. Before the first page starts, moreData stays as the caller
// set it.
void TSeikyuPrintForm::SeikyuRepNeedData(bool& moreData) {
  if (recordCount_ <= 0 && pageIndex_ >= 0) {
    for (const TQRPrintable* control : band_->Controls())
      collector_->AddPrintable(pageIndex_, control, band_, recordCount_, 0, 0);
    ++recordCount_;
    moreData = true;
  } else if (recordCount_ > 0) {
    moreData = false;
  }
}

void TSeikyuPrintForm::SeikyuRepEndPage() {
  recordCount_ = 0;
  ++pageIndex_;
}

std::unique_ptr<QWidget> kv::CreateSeikyuPrintForm() {
  auto form = std::make_unique<TSeikyuPrintForm>();
  kv::RegisterApplicationWindow(form.get());
  // The caller owns the window; this only lets SeikyuPrintForm() find it instead of making a
  // second one.
  TheForm() = form.get();
  return form;
}

TSeikyuPrintForm* SeikyuPrintForm() {
  QPointer<TSeikyuPrintForm>& form = TheForm();
  if (!form) {
    form = new TSeikyuPrintForm();
    kv::RegisterApplicationWindow(form);
    // A window made here has no parent or other owner, so its deletion is tied to the
    // application's end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
