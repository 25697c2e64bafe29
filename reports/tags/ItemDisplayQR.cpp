#include "ItemDisplayQR.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <numeric>
#include <limits>

#include "BarImage.h"
#include "BarLayout.h"
#include "BarSymbologies.h"
#include "BlankTrim.h"
#include "ClsStockDataList.h"
#include "DialogRegistry.h"
#include "Kvprintdef.h"
#include "MainWindowHooks.h"
#include "NumberFormat.h"
#include "StockGridBinding.h"
#include "StockRecord.h"
#include "UnsetMarkers.h"
#include "XyxGrid.h"

namespace {

const QString kFace = QStringLiteral("ＭＳ ゴシック");

// Design heights of the labels (millimetres): one line of the 12- and the
// 15-pixel font.
constexpr double kLineHeight = 16 * 25.4 / 96;
constexpr double kTitleHeight = 20 * 25.4 / 96;
constexpr double kRowTitleWidth = 18.5;
// The tag's frames stand this much narrower than the label.
constexpr double kFrameInset = 2.25;

// The hidden barcode control: its size and the height of the bars (pixels).
constexpr int kBarControlWidth = 285;
constexpr int kBarControlHeight = 93;
constexpr int kBarHeight = 40;

TQRFont Font(int points, int pixels) {
  TQRFont font(kFace, points);
  font.SetHeight(pixels);
  return font;
}

TQRShape* MakeFrame(TQRBand* band) {
  auto* frame = new TQRShape(band);
  frame->Shape = qrsRectangle;
  frame->BrushStyle = bsClear;
  return frame;
}

TQRLabel* MakeLabel(TQRBand* band, const TQRFont& font, int alignment, double height) {
  auto* label = new TQRLabel(band);
  label->SetFont(font);
  label->Alignment = alignment;
  label->Transparent = true;
  label->SetBounds(0, 0, kRowTitleWidth, height);
  return label;
}

QPointer<TItemDisplayQRForm>& TheForm() {
  static QPointer<TItemDisplayQRForm> form;
  return form;
}

}  // namespace

TItemDisplayQRForm::TItemDisplayQRForm(QWidget* parent)
    : QWidget(parent), report_(std::make_unique<TQuickRep>()), collector_(std::make_unique<QRepPdfCollector>()) {
  setObjectName(QStringLiteral("ItemDisplayQRForm"));
  setAttribute(Qt::WA_DontShowOnScreen, true);

  TQuickRep& r = *report_;
  r.Units = qruMM;
  r.Font = Font(9, -12);
  r.Page.PaperSize = kQRPaperA4;
  r.Page.Orientation = poPortrait;
  r.SetZoom(100);
  r.PrintIfEmpty = true;
  r.ReportTitle = QStringLiteral("Morvane(現品票)");

  PrintBand = r.AddBand(rbDetail);
  PrintBand->SetHeight(84.0);
  // The barcode goes first, so that the frames stay whole where a tall
  // barcode reaches them.
  Bar_1 = new TQRImage(PrintBand);
  H_1_1 = MakeFrame(PrintBand);
  H_1_2 = MakeFrame(PrintBand);
  H_1_3 = MakeFrame(PrintBand);
  H_1_4 = MakeFrame(PrintBand);
  H_1_5 = MakeFrame(PrintBand);
  H_1_6 = MakeFrame(PrintBand);
  H_1_7 = MakeFrame(PrintBand);
  V_1 = MakeFrame(PrintBand);
  TitleLabel_1 = MakeLabel(PrintBand, Font(11, -15), 2, kTitleHeight);
  L_1_1 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  L_1_2 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  L_1_3 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  L_1_4 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  L_1_5 = MakeLabel(PrintBand, Font(9, -12), 2, kLineHeight);
  T_1_1 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  T_1_2 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  T_1_3 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);
  T_1_4 = MakeLabel(PrintBand, Font(9, -12), 0, kLineHeight);

  BarImage = new TBarImage(this);
  BarImage->setObjectName(QStringLiteral("BarImage"));
  BarImage->hide();
  BarImage->resize(kBarControlWidth, kBarControlHeight);
  BarImage->SetBarHeight(kBarHeight);
  BarImage->SetStartChar(QLatin1Char('A'));
  BarImage->SetStopChar(QLatin1Char('A'));
  BarImage->SetCD(false);
  BarImage->SetSymbolDisp(false);
  BarImage->SetBarSpaceLeft(0);
  BarImage->SetBarSpaceRight(0);
  BarImage->SetBarSpaceUp(0);
  BarImage->SetBarSpaceDown(0);
  BarImage->SetMatch(false);
  BarImage->SetClearOption(true);
  // Wide elements of the two-width codes three narrow ones wide: a
  // one-pixel module prints as 3 or 4 dots at 300 dpi, and at a ratio of 2
  // a Codabar (NW-7) tag no longer reads there.
  BarImage->SetElementRatio(30);

  r.BeforePrint = [this] { ItemDisplayQuickRepBeforePrint(); };
  r.NeedData = [this](bool& more) { ItemDisplayQuickRepNeedData(more); };

  kv::RegisterApplicationWindow(this);
}

TItemDisplayQRForm::~TItemDisplayQRForm() = default;

void TItemDisplayQRForm::ItemDisplayQuickRepBeforePrint() {
  TQuickRep& r = *report_;
  const ItemTagSettings& s = kv::ListPrintEngine().ItemTagSettings();

  collector_->Clear();
  collector_->SetPaper(static_cast<std::uint8_t>(r.Page.PaperSize), static_cast<std::uint8_t>(r.Page.Orientation),
                       0, 0);
  collector_->SetReportSize(r.Width(), r.Height());
  collector_->SetZoom(r.Zoom());

  PrintRange(s, firstRow_, lastRow_);
  currentRow_ = firstRow_;
  copies_ = 0;
  tagCount_ = 0;

  rows_ = s.RowsPerSheet;
  columns_ = s.ColumnsPerSheet;
  gapAcross_ = s.GapAcross;
  oneTagPerItem_ = s.OneTagPerItem;
  row3Data_ = s.Row3Data;
  row4Data_ = s.Row4Data;
  labelWidth_ = s.LabelWidth;

  const double c = s.LabelWidth, d = s.LabelHeight, e = s.GapAcross, f = s.GapDown;
  r.Page.PaperSize = kQRPaperA4;
  r.Page.Orientation = poPortrait;
  r.Page.Columns = columns_;
  r.Page.ColumnSpace = e;
  r.Page.LeftMargin = s.LeftMargin;
  r.Page.TopMargin = s.TopMargin;
  r.Page.RightMargin = r.Page.Width() - s.LeftMargin - (columns_ - 1) * e - columns_ * c;
  r.Page.BottomMargin = r.Page.Length() - s.TopMargin - rows_ * f - rows_ * d;
  PrintBand->SetHeight(d + f);

  BarImage->SetBarType(static_cast<TBarTypes>(s.BarType));
  LayOutTag(s);
}

void TItemDisplayQRForm::LayOutTag(const ItemTagSettings& s) {
  const double c = s.LabelWidth;
  const double v = (s.LabelHeight - 1.25) / 8;
  const double h = L_1_1->DesignHeight();
  auto centred = [v, h](int row) { return 0.5 + row * v + (v - h) / 2 + 0.2; };

  TQRShape* rowFrames[] = {H_1_1, H_1_2, H_1_3, H_1_4, H_1_5};
  for (int k = 0; k < 5; ++k) rowFrames[k]->SetBounds(0.5, 0.5 + k * v, c - kFrameInset, v + 0.1);
  H_1_6->SetBounds(0.5, 0.5 + 5 * v, c - kFrameInset, 2 * v + 0.1);
  H_1_7->SetBounds(0.5, 0.5 + 7 * v, c - kFrameInset, v + 0.1);
  V_1->SetBounds(0.5, 0.5 + v, 20.0, 4 * v);

  const double titleHeight = TitleLabel_1->DesignHeight();
  TitleLabel_1->SetBounds(1.5, 0.65 + (v - titleHeight) / 2, c - 4.25, titleHeight);
  TQRLabel* rowTitles[] = {L_1_1, L_1_2, L_1_3, L_1_4};
  TQRLabel* rowData[] = {T_1_1, T_1_2, T_1_3, T_1_4};
  for (int k = 0; k < 4; ++k) {
    rowTitles[k]->SetLeft(1.5);
    rowTitles[k]->SetTop(centred(k + 1));
    rowData[k]->SetBounds(22.0, centred(k + 1), c - 25.75, rowData[k]->DesignHeight());
  }
  Bar_1->SetBounds(1.5, 5 * v + 1.0, c - 4.25, 2 * v - 1.0);
  L_1_5->SetBounds(1.5, centred(7), c - 4.25, L_1_5->DesignHeight());

  // Every text of a tag fits its box: smaller, then cut at a character with
  // "…"; figures whole, smaller or "#". The titles are texts whatever they
  // hold.
  constexpr kv::CaptionKind text = kv::CaptionKind::Text;
  kv::FitLabelCaption(*TitleLabel_1, s.Title1, QRectF(), text);
  kv::FitLabelCaption(*L_1_1, s.Title2, QRectF(), text);
  kv::FitLabelCaption(*L_1_2, s.Title3, QRectF(), text);
  kv::FitLabelCaption(*L_1_3, s.Title4, QRectF(), text);
  kv::FitLabelCaption(*L_1_4, s.Title5, QRectF(), text);
  kv::FitLabelCaption(*L_1_5, s.Title6, QRectF(), text);
}

std::int64_t TItemDisplayQRForm::TagCountOf(const StockRecord& record, bool oneTagPerItem) {
  if (oneTagPerItem) return 1;
  const double stock = record.在庫数;
  if (kv::IsUnsetDouble(stock) || std::isnan(stock)) return 0;
  // Cut toward zero within 32 bits: a count beyond them would make the
  // conversion undefined; the report's page limit ends such a run anyway.
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (stock >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (stock <= -1.0) return 1;
  return static_cast<std::int64_t>(std::trunc(stock));
}

void TItemDisplayQRForm::PrintRange(const ItemTagSettings& s, int& first, int& last) {
  first = 0;
  last = -1;
  if (XyxGrid* grid = MainStockGrid()) {
    if (s.SelectionOnly) {
      const TGridRect selection = grid->Selection();
      first = selection.Top;
      last = selection.Bottom;
    } else {
      first = grid->FixedRows();
      last = grid->RowCount() - 1;
    }
  }
}

QString TItemDisplayQRForm::TagCodeOf(const StockRecord& record, int row4Data) {
  return kv::TrimBlanks(row4Data == 0 ? record.品番 : record.商品ID);
}

TItemDisplayQRForm::Barcode TItemDisplayQRForm::CheckBarcode(int barType, const QString& code,
                                                             double labelWidth) const {
  if (code.isEmpty()) return Barcode::CannotCarry;
  const auto type = static_cast<TBarTypes>(barType);
  QChar start = StartCharOf(barType, code);
  const QString data = barType == cbarCODE128 ? kv::EscapeCode128(code) : code;
  const kv::BarEncoding encoding = kv::EncodeBarcode(type, data, BarImage->GetCD(), start, BarImage->GetStopChar());
  if (!encoding.ok()) return Barcode::CannotCarry;
  const int scale = BarImage->GetScale();
  int bars = 0;
  if (type == cbarCUSTOMER) {
    bars = kv::CustomerBarWidth(encoding.modules, scale);
  } else {
    const std::vector<int> widths = kv::BarElementWidths(type, encoding.modules, scale, BarImage->GetElementRatio());
    bars = std::accumulate(widths.begin(), widths.end(), 0);
  }
  if (bars <= 0) return Barcode::CannotCarry;
  // The picture is the bars and kPictureMargin white pixels, centred in the
  // frame; beside the bars, inside the frame's line, stays a quiet zone of
  // the symbology's modules (11 for the EAN and UPC codes, whose guard bars
  // want 11 and 9, 10 for the others).
  const int quiet = (type == cbarJAN || type == cbarUPC ? 11 : 10) * scale;
  constexpr int kPictureMargin = 4;
  constexpr int kFrameLine = 1;
  const double frame = (labelWidth - kFrameInset) * 96.0 / 25.4;
  return bars + kPictureMargin + 2 * (quiet + kFrameLine) <= frame ? Barcode::Printed : Barcode::TooWide;
}

QStringList TItemDisplayQRForm::ItemsWithoutBarcode(const ItemTagSettings& s) const {
  QStringList items;
  int first = 0, last = -1;
  PrintRange(s, first, last);
  for (int row = first; row <= last; ++row) {
    StockRecord record;
    if (!GlobalStockGrid.GetRecordAtRow(row, record) || kv::TrimBlanks(record.品番).isEmpty()) continue;
    if (TagCountOf(record, s.OneTagPerItem) <= 0) continue;
    if (CheckBarcode(s.BarType, TagCodeOf(record, s.Row4Data), s.LabelWidth) != Barcode::Printed)
      items << kv::TrimBlanks(record.品番);
  }
  return items;
}

QChar TItemDisplayQRForm::StartCharOf(int barType, const QString& code) {
  if (barType == cbarCODE128) {
    // Set A holds no lower-case letters; set B holds every printable
    // character, so such data starts there.
    for (const QChar ch : code)
      if (ch.unicode() >= 0x60 && ch.unicode() <= 0x7E) return QLatin1Char('B');
  }
  return QLatin1Char('A');
}

void TItemDisplayQRForm::ItemDisplayQuickRepNeedData(bool& moreData) {
  moreData = false;
  if (rows_ < 1 || columns_ < 1) return;
  const ItemTagSettings& s = kv::ListPrintEngine().ItemTagSettings();
  StockRecord record;
  for (;;) {
    if (currentRow_ > lastRow_) return;
    record = StockRecord();
    const bool read = GlobalStockGrid.GetRecordAtRow(currentRow_, record);
    // A row whose item cannot be read gives no tag.
    const std::int64_t tags =
        read && !kv::TrimBlanks(record.品番).isEmpty() ? TagCountOf(record, oneTagPerItem_) : 0;
    if (tags <= 0) {
      copies_ = 0;
      ++currentRow_;
      continue;
    }
    ++copies_;
    if (copies_ >= tags) {
      copies_ = 0;
      ++currentRow_;
    }
    break;
  }

  const std::int64_t perPage = static_cast<std::int64_t>(rows_) * columns_;
  const std::int64_t t = tagCount_++;
  const int page = static_cast<int>(t / perPage);
  const int row = static_cast<int>(t % rows_);
  const int column = static_cast<int>((t % perPage) / rows_);

  FillTag(record, s);

  const double spacing = QRepPdfCollector::ToReportUnits(*report_, gapAcross_, false);
  for (const TQRPrintable* control : PrintBand->Controls())
    collector_->AddPrintable(page, control, PrintBand, row, spacing, column);
  moreData = true;
}

void TItemDisplayQRForm::FillTag(const StockRecord& record, const ItemTagSettings& s) {
  auto amount = [](double value) {
    return AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString();
  };
  // The name and the remark are texts whatever characters they hold; the
  // code keeps its start and its end when it must be shortened, so that
  // tags of codes that differ at the end stay different.
  constexpr kv::CaptionKind text = kv::CaptionKind::Text;
  kv::FitLabelCaption(*T_1_1, record.商品名, QRectF(), text);
  switch (row3Data_) {
    case 0: kv::FitLabelCaption(*T_1_2, record.備考, QRectF(), text); break;
    case 1: kv::FitLabelCaption(*T_1_2, amount(record.経費１)); break;
    default: kv::FitLabelCaption(*T_1_2, amount(record.経費２)); break;
  }
  const QString code = TagCodeOf(record, row4Data_);
  kv::FitLabelCaption(*T_1_3, code, QRectF(), kv::CaptionKind::Code);
  kv::FitLabelCaption(*T_1_4, record.仕入日);
  DrawBarcode(s.BarType, code, labelWidth_);
}

void TItemDisplayQRForm::DrawBarcode(int barType, const QString& code, double labelWidth) {
  // A code that gives no barcode, or one that would not read inside the
  // frame, leaves the tag without bars, never with the tag before's.
  if (CheckBarcode(barType, code, labelWidth) != Barcode::Printed) {
    Bar_1->Picture = QImage();
    return;
  }
  const QString data = barType == cbarCODE128 ? kv::EscapeCode128(code) : code;
  auto render = [&] {
    BarImage->Clear();
    BarImage->SetBarEnabled(false);
    BarImage->SetStartChar(StartCharOf(barType, code));
    BarImage->SetCode(data);
    BarImage->SetBarEnabled(true);
  };
  render();
  // A barcode wider than the control is drawn again on a control that holds
  // it whole; a cut barcode would not scan.
  if (BarImage->GetBarDisped() && BarImage->GetBarWidth() + 4 > BarImage->width()) {
    BarImage->resize(BarImage->GetBarWidth() + 4, BarImage->height());
    render();
  }
  if (!BarImage->GetBarDisped()) {
    // Nothing to encode: no barcode, never the one of the tag before.
    Bar_1->Picture = QImage();
    if (BarImage->width() != kBarControlWidth) BarImage->resize(kBarControlWidth, kBarControlHeight);
    return;
  }
  QImage bitmap(BarImage->size(), QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  {
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, BarImage->GetPicture().Image());
  }
  Bar_1->Picture = bitmap.copy(0, 0, BarImage->GetBarWidth() + 4, BarImage->GetBarHeight());
  if (BarImage->width() != kBarControlWidth) BarImage->resize(kBarControlWidth, kBarControlHeight);
}

TItemDisplayQRForm* ItemDisplayQRForm() {
  if (auto* form = qobject_cast<TItemDisplayQRForm*>(FindFormByName(QStringLiteral("ItemDisplayQRForm"))))
    return form;
  QPointer<TItemDisplayQRForm>& form = TheForm();
  if (!form) {
    form = new TItemDisplayQRForm();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}

std::unique_ptr<QWidget> kv::CreateItemDisplayQRForm() { return std::make_unique<TItemDisplayQRForm>(); }
