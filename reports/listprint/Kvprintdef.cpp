#include "Kvprintdef.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "DisplayFonts.h"
#include "GoodsPictures.h"
#include "Kvsetsdef.h"
#include "NumberFormat.h"
#include "Shipmentdisplistdef.h"
#include "StockGridBinding.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "TextHelpers.h"
#include "Wshistorydef.h"

namespace {

constexpr int kFirstPictureId = 37;
constexpr int kLastPictureId = 39;
constexpr int kMultiLineId = 8;
constexpr int kStockColumnCount = 40;

bool IsPictureId(int id) { return id >= kFirstPictureId && id <= kLastPictureId; }

QDate& FixedToday() {
  static QDate date;
  return date;
}

TQRMemo* AsMemo(TQRPrintable* cell) {
  return cell && cell->Kind() == qrkMemo ? static_cast<TQRMemo*>(cell) : nullptr;
}
TQRImage* AsImage(TQRPrintable* cell) {
  return cell && cell->Kind() == qrkImage ? static_cast<TQRImage*>(cell) : nullptr;
}

// Text cells start this far below the row's top and end as far above its
// bottom, and kv::kListCellInset right of the rule before them.
constexpr int kCellTop = 2;
constexpr int kCellInset = kv::kListCellInset;
// The smallest size, in percent of the font, of a column name.
constexpr int kHeaderMinPercent = kv::kListHeaderMinPercent;
// A column name keeps this far from each side of its frame, so that the
// names of neighbouring columns never run into one ("出庫数|入庫数").
constexpr int kHeaderInset = kv::kListHeaderInset;

// Number columns always print figures; text and date columns when the
// cell's text reads as one.
bool PrintsAsFigure(int kind, const QString& text) {
  return (kind != 1 && kind != 2 && kind != 7) || kv::IsFigureText(text);
}

// A figure that is a date shrinks without floor; other figures down to
// kv::kMinFigurePercent, then "#".
kv::CellFit FigureFit(const QString& text) { return kv::IsDateText(text) ? kv::CellFit::Date : kv::CellFit::Figure; }

// The columns that identify an item or a party (品番, 商品ID, a postcode or a
// telephone number) of a row source: their cells are codes, texts whatever
// characters they hold, never figures.
bool IsCodeColumn(int dataKind, int itemId) {
  QString key;
  if (dataKind == 0 && itemId >= 0 && itemId < kStockListItemCount) {
    key = StockListItemDefaults[static_cast<std::size_t>(itemId)].key;
  } else if (dataKind == 1) {
    if (itemId == -1) return true;  // 品番
    if (itemId == -2) return true;  // 商品ID
    if (itemId >= 0 && itemId < kShipmentListItemCount) key = ShipmentListItemDefaults[static_cast<std::size_t>(itemId)].key;
  }
  return IsCodeColumnKey(key);
}

}  // namespace

// ---------------------------------------------------------------- helpers

int kv::ListPaperSizeOfIndex(int index) {
  switch (index) {
    case 0: return kQRPaperA3;
    case 1: return kQRPaperA4;
    case 2: return kQRPaperA5;
    case 3: return kQRPaperB4;
    case 4: return kQRPaperB5;
    default: return kQRPaperA4;
  }
}

int kv::ListOrientationOfIndex(int index) { return index == 1 ? 1 : 0; }

QString kv::ListNumberText(const QString& text, int kind) {
  double value = 0;
  if (!kv::ReadGridNumber(text, value)) return QString();
  constexpr int kRoundHalf = 2;
  if (kind == 5 || kind == 6)
    return AddThousandsSeparators(FormatNumber(value, kind == 5 ? 1 : 2, kRoundHalf, false)).toQString();
  return AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString();
}

bool kv::LoadPictureCell(const QString& path, int width, int height, QImage& result) {
  if (width <= 0 || height <= 0) return false;
  const QFileInfo info(path);
  QByteArray format;
  switch (PictureFormatOfExt(QLatin1Char('.') + info.suffix())) {
    case 2: format = "bmp"; break;
    case 3: format = "jpeg"; break;
    case 4: format = "png"; break;
    default: return false;
  }
  if (!info.isFile()) return false;
  QImageReader reader(path, format);
  QImage picture = reader.read();
  if (picture.isNull()) {
    throw kv::ReportError(QStringLiteral("画像ファイル[%1]の読み込みに失敗しました。").arg(path));
  }
  if (picture.hasAlphaChannel()) {
    // Transparent parts print white, as on the paper.
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter p(&opaque);
    p.drawImage(0, 0, picture);
    p.end();
    picture = opaque;
  }
  const long long pw = picture.width();
  const long long ph = picture.height();
  long long w = pw;
  long long h = ph;
  if (pw > width || ph > height) {
    if (width * ph < height * pw) {
      w = width;
      h = ph * width / pw;
    } else {
      h = height;
      w = pw * height / ph;
    }
  }
  QImage cell(width, height, QImage::Format_RGB32);
  cell.fill(Qt::white);
  if (w > 0 && h > 0) {
    QPainter p(&cell);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage scaled = (w == pw && h == ph)
                              ? picture
                              : picture.scaled(static_cast<int>(w), static_cast<int>(h),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.drawImage(static_cast<int>((width - w) / 2), static_cast<int>((height - h) / 2), scaled);
  }
  result = cell;
  return true;
}

QDate kv::ListPrintToday() {
  return FixedToday().isValid() ? FixedToday() : QDate::currentDate();
}

kv::ScopedListPrintDate::ScopedListPrintDate(const QDate& date) : previous_(FixedToday()) {
  FixedToday() = date;
}

kv::ScopedListPrintDate::~ScopedListPrintDate() { FixedToday() = previous_; }

// ---------------------------------------------------------------- engine

ListPrintLayout::ListPrintLayout()
    : collector_(std::make_unique<QRepPdfCollector>()),
      metrics_(TQRFont(fontName_, fontSize_)),
      tableMetrics_(metrics_) {}

ListPrintLayout::~ListPrintLayout() { FreeColumns(); }

bool ListPrintLayout::SetDataKind(int kind) { dataKind_ = kind; return true; }
bool ListPrintLayout::SetTitleLabel(TQRLabel* label) { titleLabel_ = label; return true; }
bool ListPrintLayout::SetFooterLabel(TQRLabel* label) { footerLabel_ = label; return true; }
bool ListPrintLayout::SetFolderNameLabel(TQRLabel* label) { folderNameLabel_ = label; return true; }
bool ListPrintLayout::SetPrintFolderName(bool on) { printFolderName_ = on; return true; }
bool ListPrintLayout::SetPrintDate(bool on) { printDate_ = on; return true; }
bool ListPrintLayout::SetPdfOutput(bool on) { pdfOutput_ = on; return true; }
bool ListPrintLayout::SetPageCount(int pages) { pageCount_ = pages; return true; }
bool ListPrintLayout::SetCentering(bool on) { centering_ = on; return true; }
bool ListPrintLayout::SetRowHeight(int height) { rowHeight_ = height; return true; }
bool ListPrintLayout::SetTitleRowHeight(int height) { titleRowHeight_ = height; return true; }
bool ListPrintLayout::SetFontName(const QString& name) { fontName_ = name; return true; }
bool ListPrintLayout::SetFontSize(int points) { fontSize_ = points; return true; }
bool ListPrintLayout::SetPaperSize(int paper) { paperSize_ = paper; return true; }
bool ListPrintLayout::SetTitle(const QString& title) { title_ = title; return true; }
bool ListPrintLayout::SetOrientation(int orientation) { orientation_ = orientation; return true; }
bool ListPrintLayout::SetPrintPageNumbers(bool on) { printPageNumbers_ = on; return true; }
bool ListPrintLayout::SetAllRows(bool on) { allRows_ = on; return true; }
bool ListPrintLayout::SetGridWidthMode(int mode) { gridWidthMode_ = mode; return true; }
bool ListPrintLayout::SetColumnHeaderBand(TQRBand* band) { columnHeaderBand_ = band; return true; }
bool ListPrintLayout::SetDetailBand(TQRBand* band) { detailBand_ = band; return true; }
bool ListPrintLayout::SetPageFooterBand(TQRBand* band) { pageFooterBand_ = band; return true; }
bool ListPrintLayout::SetRowsOnPage(int rows) { rowsOnPage_ = rows; return true; }
bool ListPrintLayout::SetGrid(XyxGrid* grid) { grid_ = grid; return true; }
bool ListPrintLayout::SetMovementList(ShipmentDispList* list) { movementList_ = list; return true; }
bool ListPrintLayout::SetLeadRow(int row) { leadRow_ = row; return true; }

int ListPrintLayout::CurrentPageNumber() const { return report_ ? report_->PageNumber() : 0; }

bool ListPrintLayout::ClearPrintItems() {
  items_.clear();
  return true;
}

bool ListPrintLayout::AddPrintItem(const PrintItem& item) {
  items_.push_back(item);
  return true;
}

QString ListPrintLayout::TopLineText() const {
  QString line;
  if (printFolderName_) line = CurrentFolder.name;
  if (printDate_) {
    const QDate today = kv::ListPrintToday();
    line += QStringLiteral(" %1/%2/%3")
                .arg(QString::number(today.year()), QString::number(today.month()), QString::number(today.day()));
  }
  return kv::TrimBlanks(line);
}

bool ListPrintLayout::PrepareReport(TQuickRep* report, QLabel* measuringLabel) {
  report_ = report;
  measuringLabel_ = measuringLabel;
  if (!report_) return true;

  report_->Font.Name = fontName_;
  report_->Font.SetSize(fontSize_);
  metrics_ = kv::PrintTextMetrics(report_->Font);
  SetTextScale(1.0);
  if (measuringLabel_) measuringLabel_->setFont(report_->Font.ToQFont());

  // The page first, so that the labels below take the width of this run's
  // paper, not the previous run's.
  report_->Page.PaperSize = paperSize_;
  report_->Page.Orientation = orientation_ != 0 ? poLandscape : poPortrait;

  titleBand_ = titleLabel_ ? titleLabel_->Parent() : nullptr;
  if (titleBand_) {
    const double width = titleBand_->Width();
    titleLabel_->SetWidth(width);
    if (footerLabel_) footerLabel_->SetWidth(width);
    if (folderNameLabel_) folderNameLabel_->SetWidth(width);
  }
  if (folderNameLabel_) folderNameLabel_->Caption = TopLineText();
  if (titleLabel_) titleLabel_->Caption = title_;

  if (grid_) {
    if (allRows_) {
      firstRow_ = grid_->FixedRows();
      lastRow_ = grid_->RowCount() - 1;
    } else {
      const TGridRect selection = grid_->Selection();
      firstRow_ = selection.Top;
      lastRow_ = selection.Bottom;
    }
  }

  if (detailBand_) detailBand_->SetHeight(rowHeight_);
  if (columnHeaderBand_) columnHeaderBand_->SetHeight(titleRowHeight_);

  collector_->Clear();
  collector_->SetPaper(static_cast<std::uint8_t>(report_->Page.PaperSize),
                       static_cast<std::uint8_t>(report_->Page.Orientation), 0, 0);
  collector_->SetReportSize(report_->Width(), report_->Height());
  collector_->SetZoom(report_->Zoom());

  FreeColumns();
  return true;
}

bool ListPrintLayout::FitColumns() {
  const long long band = columnHeaderBand_ ? static_cast<long long>(columnHeaderBand_->Width()) : 0;
  long long total = 0;
  for (const PrintItem& item : items_)
    if (item.Printed) total += std::max(0, item.Width);
  columnsOutsideBand_.clear();
  columnsNotWhole_.clear();
  columnsTooNarrow_.clear();
  for (PrintItem& item : items_) {
    item.OutsideBand = false;
    item.NotWhole = false;
    item.TooNarrow = false;
  }
  // What the columns show in this run's rows: what a table fitted to the
  // band is fitted by, and what tells the columns that print a value not
  // whole.
  const std::vector<kv::ColumnContent>& measures = ColumnMeasures();
  auto contentOf = [&measures](std::size_t i) { return i < measures.size() ? measures[i] : kv::ColumnContent(); };
  if (columnHeaderBand_ && gridWidthMode_ != 0) {
    // Fitted to the band by what the columns show: shrunk when wider than
    // it, else kept at the report font with the columns too narrow for
    // their figures widened where the band has room (and, 自動最大幅, the
    // table widened to the band).
    std::vector<kv::ColumnToFit> columns;
    std::vector<std::size_t> printed;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i].Printed) {
        items_[i].FittedWidth = std::max(0, items_[i].Width);
        continue;
      }
      printed.push_back(i);
      columns.push_back({items_[i].Width, items_[i].Caption, contentOf(i)});
    }
    // The least size of the table's text.
    const double least = std::min(1.0, kMinTextPoints * 96.0 / 72.0 / metrics_.PixelSize());
    const kv::BandToFill fill{static_cast<double>(band), columnHeaderBand_->Height(), least};
    const kv::FittedColumns fitted = total > band ? kv::ShrinkColumnsToBand(columns, fill, metrics_)
                                                  : kv::FitColumnsInBand(columns, fill, gridWidthMode_ == 2, metrics_);
    long long placed = 0;
    for (std::size_t k = 0; k < printed.size(); ++k) {
      PrintItem& item = items_[printed[k]];
      item.FittedWidth = fitted.widths[k];
      item.NotWhole = fitted.notWhole[k];
      item.TooNarrow = fitted.tooNarrow[k];
      if (item.NotWhole) columnsNotWhole_ << item.Caption;
      if (item.TooNarrow) columnsTooNarrow_ << item.Caption;
      placed += item.FittedWidth;
    }
    tableLeft_ = centering_ && placed - 1 <= band ? static_cast<int>((band - placed) / 2) : 0;
    SetTextScale(fitted.textScale);
    return true;
  }
  // Kept at its widths (行わない), at the report font: printed as far as
  // its columns fit whole inside the band. The first column that does not,
  // and every one after it, are left out rather than cut at the paper's
  // edge, where "1,767" would print as "1,7".
  SetTextScale(1.0);
  long long fitted = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    PrintItem& item = items_[i];
    item.FittedWidth = std::max(0, item.Width);
    if (!item.Printed) continue;
    if (columnHeaderBand_ && (!columnsOutsideBand_.isEmpty() || fitted + item.FittedWidth > band)) {
      item.OutsideBand = true;
      columnsOutsideBand_ << item.Caption;
      continue;
    }
    fitted += item.FittedWidth;
    item.TooNarrow = item.FittedWidth > 0 && !kv::ValuesWholeAt(contentOf(i), item.FittedWidth, tableMetrics_);
    if (item.TooNarrow) columnsTooNarrow_ << item.Caption;
  }
  tableLeft_ = centering_ && fitted - 1 <= band ? static_cast<int>((band - fitted) / 2) : 0;
  return true;
}

void ListPrintLayout::KeepColumnMeasures(bool on) {
  keepMeasures_ = on;
  if (!on) {
    measuredFor_.clear();
    measures_.clear();
  }
}

const std::vector<kv::ColumnContent>& ListPrintLayout::ColumnMeasures() {
  // What the measures depend on: the row source and its rows, the font and
  // the columns (the user's widths tell which texts they show whole).
  QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                    .arg(QString::number(dataKind_), QString::number(firstRow_), QString::number(lastRow_),
                         QString::number(leadRow_),
                         QString::number(reinterpret_cast<quintptr>(grid_.data())),
                         QString::number(reinterpret_cast<quintptr>(movementList_)), metrics_.Face().family,
                         QString::number(metrics_.PixelSize()), QString::number(items_.size()));
  for (const PrintItem& item : items_)
    key += QStringLiteral("|%1,%2,%3,%4")
               .arg(QString::number(item.Printed), QString::number(item.ItemId), QString::number(item.Kind),
                    QString::number(item.Width));
  if (!keepMeasures_ || key != measuredFor_) {
    measures_ = MeasureColumns();
    measuredFor_ = keepMeasures_ ? key : QString();
  }
  return measures_;
}

std::vector<kv::ColumnContent> ListPrintLayout::MeasureColumns() const {
  std::vector<kv::ColumnContent> measures(items_.size());
  std::vector<double> rooms(items_.size());
  std::vector<char> codes(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const PrintItem& item = items_[i];
    rooms[i] = std::max(0, item.Width) - 2.0 * kCellInset;
    codes[i] = IsCodeColumn(0, item.ItemId);
    // The pictures and the description of a stock row take their width
    // whatever they hold, and so does a stock column that prints blank (the
    // stock-taking list's columns to write in). The other row sources fill
    // every cell with a text (an in/out print's 在庫数 only takes the
    // description's place).
    const bool stock = dataKind_ == 0;
    const bool blank = item.ItemId < 0 || item.ItemId >= kStockColumnCount;
    if (stock && (IsPictureId(item.ItemId) || item.ItemId == kMultiLineId || blank)) measures[i].SetFillsWidth();
  }
  auto add = [&](const std::vector<CellText>& cells) {
    for (std::size_t i = 0; i < cells.size() && i < items_.size(); ++i) {
      if (!items_[i].Printed || measures[i].FillsWidth()) continue;
      measures[i].Add(cells[i].fit, cells[i].text, metrics_.Width(cells[i].text), rooms[i]);
    }
  };
  std::vector<CellText> cells;
  const bool rows = dataKind_ == 1 ? movementList_ != nullptr : (dataKind_ == 0 || dataKind_ == 2) && grid_;
  for (int row = firstRow_; rows && row <= lastRow_; ++row) {
    switch (dataKind_) {
      case 0: {
        StockRecord record;
        GlobalStockGrid.GetRecordAtRow(row, record);
        cells.assign(items_.size(), CellText());
        for (std::size_t i = 0; i < items_.size(); ++i)
          if (items_[i].Printed && !measures[i].FillsWidth()) cells[i] = StockCell(items_[i], codes[i], record);
        break;
      }
      case 1:
        if (!MovementCells(row, cells)) continue;
        break;
      default:
        GridCells(row, cells);
        break;
    }
    add(cells);
  }
  if (grid_ && leadRow_ >= 0 && GridCells(leadRow_, cells)) add(cells);
  return measures;
}

bool ListPrintLayout::NoColumnInsideBand() const {
  bool any = false;
  for (const PrintItem& item : items_) {
    if (!item.Printed) continue;
    if (!item.OutsideBand) return false;
    any = true;
  }
  return any;
}

void ListPrintLayout::SetTextScale(double scale) {
  textScale_ = scale;
  tableMetrics_ = scale == 1.0 ? metrics_ : metrics_.AtPixelSize(metrics_.PixelSize() * scale);
  // The smaller line keeps the middle of the line at the font's size, so
  // that a shrunk table's rows look as they do at full size, as far as the
  // row holds it. Whole units down: the PDF record places boxes at whole
  // units, and the cells of a row must keep one baseline there too.
  const double room = detailBand_ ? detailBand_->Height() - 2 * kCellTop - tableMetrics_.LineHeight() : 0.0;
  cellTop_ = kCellTop + std::clamp(std::round((1.0 - scale) * metrics_.LineHeight() / 2.0), 0.0,
                                   std::max(0.0, std::floor(room)));
}

bool ListPrintLayout::BuildColumns() {
  FreeColumns();
  const std::size_t n = items_.size();
  headerLabels_.assign(n, nullptr);
  headerFrames_.assign(n, nullptr);
  detailFrames_.assign(n, nullptr);
  detailCells_.assign(n, nullptr);
  if (!columnHeaderBand_ || !detailBand_) return true;

  const int headerHeight = static_cast<int>(columnHeaderBand_->Height());
  const int rowHeight = static_cast<int>(detailBand_->Height());
  const int left = tableLeft_;
  int x = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const PrintItem& item = items_[i];
    if (!item.Printed || item.OutsideBand) continue;
    const int w = item.FittedWidth;

    auto* label = new TQRLabel(columnHeaderBand_);
    label->AutoSize = false;
    label->Alignment = 2;
    const int h = std::abs(label->Font().Height());
    const int captionLeft = left + kHeaderInset + x;
    const int captionWidth = w - 2 * kHeaderInset;
    if (h < headerHeight)
      label->SetBounds(captionLeft, (headerHeight - h) / 2, captionWidth, h);
    else
      label->SetBounds(captionLeft, 1, captionWidth, headerHeight - 2);
    // The caption wrapped to the column stays inside its frame: lines that
    // the row's height does not hold at the table's text size are drawn
    // smaller (to half of it: a column's name must still tell columns
    // apart), and what still does not fit ends with "…".
    const kv::FittedPrintText caption =
        kv::FitPrintText(item.Caption, captionWidth, headerHeight - 2, tableMetrics_, kHeaderMinPercent);
    label->Caption = caption.lines.join(QLatin1Char('\n'));
    label->FontScale = textScale_ * caption.scale;
    if (caption.lines.size() > 1) label->SetBounds(captionLeft, 1, captionWidth, headerHeight - 2);
    headerLabels_[i] = label;

    auto* headerFrame = new TQRShape(columnHeaderBand_);
    headerFrame->SetBounds(left + x, 0, w, headerHeight);
    headerFrame->BrushStyle = bsClear;
    headerFrames_[i] = headerFrame;

    auto* detailFrame = new TQRShape(detailBand_);
    detailFrame->SetBounds(left + x, 0, w, rowHeight);
    detailFrame->BrushStyle = bsClear;
    detailFrames_[i] = detailFrame;

    if (IsPictureId(item.ItemId)) {
      auto* image = new TQRImage(detailBand_);
      image->SetBounds(left + 2 + x, 3, w - 4, rowHeight - 6);
      detailCells_[i] = image;
    } else {
      auto* memo = new TQRMemo(detailBand_);
      memo->FontScale = textScale_;
      // Every text cell keeps a gap from the rules on both sides, so that
      // "6|6" never reads as "66", whichever side a text stands on: the
      // left-aligned multi-line cell as well.
      memo->SetBounds(left + kCellInset + x, cellTop_, w - 2 * kCellInset, rowHeight - cellTop_ - kCellTop);
      if (item.ItemId != kMultiLineId) {
        switch (item.Kind) {
          case 2: memo->Alignment = 2; break;
          case 1: memo->Alignment = 0; break;
          case 7: break;
          default: memo->Alignment = 1; break;
        }
      }
      detailCells_[i] = memo;
    }
    x += w;
  }
  return true;
}

void ListPrintLayout::RecordBand(const TQRBand* band, int pageIndex) {
  if (!band || !collector_->Recording()) return;
  for (const TQRPrintable* control : band->Controls())
    collector_->AddPrintable(pageIndex, control, band, rowsOnPage_, 0, 0);
}

bool ListPrintLayout::PrintRow(int row) {
  const int page = CurrentPageNumber();
  if (countingRun_) {
    // The page total needs no cell text (rows are one band high whatever
    // they hold). Pictures are still read, so that a file that cannot be
    // read stops this run, before the file is asked for, as it stops a
    // printing run.
    if (dataKind_ == 0) FeedStockPictures(row);
  } else {
    switch (dataKind_) {
      case 0: FeedStockRow(row); break;
      case 1: FeedMovementRow(row); break;
      case 2: FeedGridRow(row); break;
      default: break;
    }
  }
  RecordBand(detailBand_, page > 0 ? page - 1 : 0);
  ++rowsOnPage_;
  // Paper and PDF break at the same rows; the page ends early only when
  // another row follows, so that no page is left with headers alone.
  if (report_ && detailBand_ && row < lastRow_ &&
      QRepPdfCollector::IsPageFull(*report_, *detailBand_, rowsOnPage_, pageFooterBand_)) {
    report_->NewColumn();
  }
  return true;
}

void ListPrintLayout::ClearDetailCells() {
  for (TQRPrintable* cell : detailCells_) {
    if (TQRMemo* memo = AsMemo(cell)) SetCellText(memo, QString());
    if (TQRImage* image = AsImage(cell)) image->Picture = QImage();
  }
}

QString ListPrintLayout::FitTextToWidth(const QString& text, int width) const {
  const QStringList lines = tableMetrics_.Wrap(text, width);
  if (lines.isEmpty()) return QString();
  if (lines.size() == 1) return text;
  // Cut: the first line, shortened to hold the mark that tells so, so that
  // "BP-2025-0001-ITEM" never reads as the item "BP-2025-0001".
  return kv::CutWithMark(text, width, tableMetrics_);
}

QString ListPrintLayout::FitFigureToWidth(const QString& text, int width, double& scale) const {
  // The memo's PixelSize is the same product of the font's size and scale.
  return kv::FitFigureText(text, width, tableMetrics_, scale);
}

// A cell's lines at the table's text size, in the cell's place.
void ListPrintLayout::SetCellText(TQRMemo* memo, const QString& text) const {
  memo->Lines.clear();
  if (!text.isEmpty()) memo->Lines.append(text);
  if (memo->FontScale != textScale_) {
    memo->FontScale = textScale_;
    memo->SetTop(cellTop_);
    if (memo->Parent()) memo->SetHeight(memo->Parent()->DesignHeight() - cellTop_ - kCellTop);
  }
}

void ListPrintLayout::SetFigureText(TQRMemo* memo, const QString& text) const {
  double scale = 1.0;
  const QString shown = FitFigureToWidth(text, static_cast<int>(memo->Width()), scale);
  SetScaledText(memo, shown, scale);
}

void ListPrintLayout::SetCodeText(TQRMemo* memo, const QString& text) const {
  double scale = 1.0;
  const QString shown = kv::FitCodeText(text, static_cast<int>(memo->Width()), tableMetrics_, scale);
  SetScaledText(memo, shown, scale);
}

void ListPrintLayout::SetScaledText(TQRMemo* memo, const QString& text, double scale) const {
  SetCellText(memo, text);
  if (scale == 1.0) return;
  // A smaller figure stands on the baseline of the row's other cells.
  const double shift = (1.0 - scale) * tableMetrics_.Ascent();
  memo->FontScale = textScale_ * scale;
  memo->SetTop(cellTop_ + shift);
  memo->SetHeight(memo->DesignHeight() - shift);
}

namespace {

// The picture of column `itemId` of `record`, drawn to the cell's size; an
// empty cell when the item names none or its file is not there.
void FillPictureCell(TQRImage* image, const StockRecord& record, int itemId) {
  image->Picture = QImage();
  QString name;
  StockFieldText(record, name, itemId);
  if (name.isEmpty()) return;
  const QString path = ProjectImagePath(name);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  QImage picture;
  if (kv::LoadPictureCell(path, static_cast<int>(image->Width()), static_cast<int>(image->Height()), picture))
    image->Picture = picture;
}

}  // namespace

void ListPrintLayout::FeedStockPictures(int row) {
  bool any = false;
  for (std::size_t i = 0; i < items_.size() && i < detailCells_.size() && !any; ++i)
    any = items_[i].Printed && AsImage(detailCells_[i]);
  if (!any) return;
  StockRecord record;
  GlobalStockGrid.GetRecordAtRow(row, record);
  for (std::size_t i = 0; i < items_.size() && i < detailCells_.size(); ++i) {
    if (TQRImage* image = items_[i].Printed ? AsImage(detailCells_[i]) : nullptr)
      FillPictureCell(image, record, items_[i].ItemId);
  }
}

ListPrintLayout::CellText ListPrintLayout::StockCell(const PrintItem& item, bool code, const StockRecord& record) {
  QString text;
  if (item.ItemId >= 0 && item.ItemId < kStockColumnCount) StockFieldText(record, text, item.ItemId);
  if (code) return {text, kv::CellFit::Code};
  if (item.Kind != 1 && item.Kind != 7) text = kv::ListNumberText(text, item.Kind);
  if (PrintsAsFigure(item.Kind, text)) return {text, FigureFit(text)};
  return {text, kv::CellFit::Text};
}

ListPrintLayout::CellText ListPrintLayout::TextCell(const PrintItem& item, const QString& text, bool code,
                                                    bool figureAsShown) {
  if (code) return {text, kv::CellFit::Code};
  switch (item.Kind) {
    case 1:
    case 2:
    case 7:
      if (kv::IsFigureText(text)) return {text, FigureFit(text)};
      return {text, kv::CellFit::Text};
    default: {
      // The in/out list's figures print as the window shows them (four
      // decimals where they have them), whole or smaller; other texts are
      // read as numbers and written again.
      const QString figure = figureAsShown && kv::IsFigureText(text) ? text : kv::ListNumberText(text, item.Kind);
      return {figure, FigureFit(figure)};
    }
  }
}

void ListPrintLayout::SetCell(TQRPrintable* cell, const CellText& text) const {
  TQRMemo* memo = AsMemo(cell);
  if (!memo) return;
  switch (text.fit) {
    case kv::CellFit::Figure:
    case kv::CellFit::Date: SetFigureText(memo, text.text); break;
    case kv::CellFit::Code: SetCodeText(memo, text.text); break;
    case kv::CellFit::Text: SetCellText(memo, FitTextToWidth(text.text, static_cast<int>(memo->Width()))); break;
  }
}

bool ListPrintLayout::FeedStockRow(int row) {
  // A fresh record per row: a row whose item cannot be read prints empty.
  StockRecord record;
  GlobalStockGrid.GetRecordAtRow(row, record);
  for (std::size_t i = 0; i < items_.size() && i < detailCells_.size(); ++i) {
    const PrintItem& item = items_[i];
    TQRPrintable* cell = detailCells_[i];
    if (!item.Printed || !cell) continue;
    if (TQRImage* image = AsImage(cell)) {
      FillPictureCell(image, record, item.ItemId);
      continue;
    }
    TQRMemo* memo = AsMemo(cell);
    if (!memo) continue;
    if (item.ItemId == kMultiLineId) {
      QString text;
      StockFieldText(record, text, kMultiLineId);
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      SetCellText(memo, QString());
      if (text.isEmpty()) continue;
      const QStringList source = text.split(QLatin1Char('\n'));
      if (pdfOutput_) {
        memo->Lines = source;
      } else {
        for (const QString& line : source) memo->Lines += tableMetrics_.Wrap(line, memo->Width());
      }
      continue;
    }
    SetCell(memo, StockCell(item, IsCodeColumn(0, item.ItemId), record));
  }
  return true;
}

bool ListPrintLayout::MovementCells(int row, std::vector<CellText>& cells) const {
  MovementRow movement;
  if (!movementList_ || !movementList_->GetRowAt(row, movement)) return false;
  cells.assign(items_.size(), CellText());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const PrintItem& item = items_[i];
    if (!item.Printed) continue;
    QString text;
    switch (item.ItemId) {
      case -1: text = movement.品番; break;
      case -2: text = movement.商品ID; break;
      case -3: text = movement.商品名; break;
      case -4: text = movement.保管場所; break;
      default:
        if (item.ItemId >= 0) MovementRowColumnText(movement, item.ItemId, text);
        break;
    }
    cells[i] = TextCell(item, text, IsCodeColumn(1, item.ItemId), true);
  }
  return true;
}

bool ListPrintLayout::GridCells(int row, std::vector<CellText>& cells) const {
  if (!grid_) return false;
  // The in/out list's grid (its totals row) shows its figures as the list
  // writes them.
  const bool inOutList = movementList_ && grid_->DataSource() == movementList_;
  cells.assign(items_.size(), CellText());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].Printed) continue;
    // The grid tells which of its columns hold codes.
    const int col = static_cast<int>(i);
    cells[i] = TextCell(items_[i], grid_->GetDispStr(row, col), grid_->IsCodeColumn(col), inOutList);
  }
  return true;
}

void ListPrintLayout::FillCells(bool found, const std::vector<CellText>& cells) {
  // A row the source does not hold prints empty rather than the row before.
  if (!found) {
    ClearDetailCells();
    return;
  }
  for (std::size_t i = 0; i < cells.size() && i < detailCells_.size(); ++i)
    if (items_[i].Printed && detailCells_[i]) SetCell(detailCells_[i], cells[i]);
}

bool ListPrintLayout::FeedMovementRow(int row) {
  std::vector<CellText> cells;
  const bool found = MovementCells(row, cells);
  FillCells(found, cells);
  return true;
}

bool ListPrintLayout::FeedGridRow(int row) {
  std::vector<CellText> cells;
  const bool found = GridCells(row, cells);
  FillCells(found, cells);
  return true;
}

bool ListPrintLayout::StartPage() {
  const int page = CurrentPageNumber();
  RecordBand(titleBand_, page > 0 ? page - 1 : 0);
  RecordBand(columnHeaderBand_, page > 0 ? page - 1 : 0);
  return true;
}

bool ListPrintLayout::EndPage() {
  const int page = CurrentPageNumber();
  RecordBand(pageFooterBand_, page > 0 ? page - 1 : 0);
  return true;
}

bool ListPrintLayout::FreeColumns() {
  for (TQRLabel* c : headerLabels_) delete c;
  headerLabels_.clear();
  for (auto* list : {&headerFrames_, &detailFrames_}) {
    for (TQRShape* c : *list) delete c;
    list->clear();
  }
  for (TQRPrintable* c : detailCells_) delete c;
  detailCells_.clear();
  return true;
}

void ListPrintLayout::ReleaseReport(const TQuickRep* report) {
  if (!report) return;
  auto onReport = [report](const TQRBand* band) { return band && band->Report() == report; };
  const bool ours = report_ == report || onReport(columnHeaderBand_) || onReport(detailBand_);
  if (ours) FreeColumns();
  if (report_ == report) {
    report_ = nullptr;
    measuringLabel_ = nullptr;
  }
  if (onReport(columnHeaderBand_)) columnHeaderBand_ = nullptr;
  if (onReport(detailBand_)) detailBand_ = nullptr;
  if (onReport(pageFooterBand_)) pageFooterBand_ = nullptr;
  if (onReport(titleBand_)) titleBand_ = nullptr;
  if (titleLabel_ && onReport(titleLabel_->Parent())) titleLabel_ = nullptr;
  if (footerLabel_ && onReport(footerLabel_->Parent())) footerLabel_ = nullptr;
  if (folderNameLabel_ && onReport(folderNameLabel_->Parent())) folderNameLabel_ = nullptr;
}

int ListPrintLayout::CountPages(TQuickRep& report) {
  struct CountingRun {
    ListPrintLayout& engine;
    ~CountingRun() {
      engine.countingRun_ = false;
      engine.collector_->SetRecording(true);
    }
  } counting{*this};
  countingRun_ = true;
  collector_->SetRecording(false);
  report.Prepare(TQRPages::Drop);
  return report.PageCount();
}

bool ListPrintLayout::WritePdf(TQuickRep& report, const QString& path, PdfWriteReport* result) {
  ReportPdfFile file;
  {
    ScopedPdfPageStream stream(*collector_, &file);
    report.Prepare(TQRPages::Drop);
    collector_->FlushPages();
  }
  return file.Save(*collector_, path, result);
}

// ---------------------------------------------------------------- the one engine

namespace {

std::unique_ptr<ListPrintLayout>& EngineSlot() {
  static std::unique_ptr<ListPrintLayout> engine;
  return engine;
}

void DestroyEngine() { EngineSlot().reset(); }

}  // namespace

ListPrintLayout& kv::ListPrintEngine() {
  std::unique_ptr<ListPrintLayout>& engine = EngineSlot();
  if (!engine) {
    engine = std::make_unique<ListPrintLayout>();
    qAddPostRoutine(&DestroyEngine);
  }
  return *engine;
}
