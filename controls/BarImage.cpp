/*
 * Turns a code into a barcode and puts it in the control's picture, as pixels or as a recorded
 * vector picture. Setters that affect the look store their value and call PaintBarcode, which
 * picks PaintBarcodeB or PaintBarcodeM; both run Encode, Measure and DrawBarcode in that order,
 * because each step needs the results of the one before. FBarDisped becomes true only when a paint
 * gets through. The clipboard watch feeds the first line of new text into SetCode, which raises
 * its notifications around the paint.
 */
#include "BarImage.h"

#include "AppExceptionHook.h"
#include "Canvas.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <numeric>

namespace {

QImage BlankBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Half-open rectangle (left, top, right, bottom) as a QRect.
QRect Ltrb(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// The first line of a clipboard text; any line break ends it.
QString FirstLine(const QString& text) {
  const auto end = std::find_if(text.begin(), text.end(),
                                [](QChar c) { return c == u'\r' || c == u'\n'; });
  return QString(text.begin(), end - text.begin());
}

constexpr int kMaxPastedCode = 256;

// AutoSize and Stretch are off while the barcode is drawn and come back on
// every way out of the paint.
class SizeModeScope {
 public:
  // Scopes may nest, as when PaintBarcodeB calls RotateBitmap: the inner one saves and restores
  // "off", and the outer one brings back the real settings.
  explicit SizeModeScope(kv::ImageBase& image)
      : image_(image), autoSize_(image.GetAutoSize()), stretch_(image.GetStretch()) {
    image_.SetAutoSize(false);
    image_.SetStretch(false);
  }
  ~SizeModeScope() {
    image_.SetAutoSize(autoSize_);
    image_.SetStretch(stretch_);
  }
  SizeModeScope(const SizeModeScope&) = delete;
  SizeModeScope& operator=(const SizeModeScope&) = delete;

 private:
  kv::ImageBase& image_;
  bool autoSize_;
  bool stretch_;
};

}  // namespace

// Pixel sizes for one paint, filled by Measure and read by DrawBarcode. Texts that are not shown
// keep 0 and so take no room.
struct TBarImage::Layout {
  int tw = 0, th = 0;          // symbol text
  int upW = 0, upH = 0;        // comment above
  int downW = 0, downH = 0;    // comment below
  int L = 0, H = 0;            // bars: width and height
  int W = 0, V = 0;            // barcode area
  int barOffset = 0, textOffset = 0;
  std::vector<int> widths;     // element widths (not for the customer barcode)
};

TBarImage::TBarImage(QWidget* owner) : kv::ImageBase(owner) {
  FOnClipChange = [this](QObject* sender) { ClipChangeHandler(sender); };
}

TBarImage::~TBarImage() {
  // Switching the watch off first makes UpdateClip drop the clipboard connection while the object
  // is still whole.
  FClipWatch = false;
  UpdateClip();
}

// ---- setters ----------------------------------------------------------------

void TBarImage::SetBarType(TBarTypes value) {
  FBarType = value;
  PaintBarcode();
}

void TBarImage::SetCode(const QString& value) {
  // Raised before the value is stored, so a handler still finds the old code. ChangedCode comes
  // after the paint, when FSymbol and FCDN belong to the new code unless painting is disabled.
  ChangeCode();
  FCode = value;
  PaintBarcode();
  ChangedCode();
}

void TBarImage::SetCommentUp(const QString& value) {
  FCommentUp = value;
  PaintBarcode();
}

void TBarImage::SetCommentUpLoc(TLocation value) {
  FCommentUpLoc = value;
  if (!FCommentUp.isEmpty()) PaintBarcode();
}

void TBarImage::SetCommentDown(const QString& value) {
  FCommentDown = value;
  PaintBarcode();
}

void TBarImage::SetCommentDownLoc(TLocation value) {
  FCommentDownLoc = value;
  if (!FCommentDown.isEmpty()) PaintBarcode();
}

void TBarImage::SetStartChar(QChar value) {
  FStartChar = kv::NormalizeStartStopChar(value);
  if (FBarType == cbarNW7 || FBarType == cbarCODE128) PaintBarcode();
}

void TBarImage::SetStopChar(QChar value) {
  FStopChar = kv::NormalizeStartStopChar(value);
  if (FBarType == cbarNW7) PaintBarcode();
}

void TBarImage::SetCD(bool value) {
  FCD = value;
  // FCD goes to the encoder for every type, but only these repaint at once; for the others the
  // value waits until the next paint.
  switch (FBarType) {
    case cbarCODE39:
    case cbarNW7:
    case cbarITF:
    case cbarCTF:
    case cbarMATRIX:
    case cbarNEC: PaintBarcode(); break;
    default: break;
  }
}

bool TBarImage::SetScale(int value) {
  if (value < 1 || value > 10) return false;
  FScale = value;
  PaintBarcode();
  return true;
}

void TBarImage::SetAngle(int value) {
  if (value != 0 && value != 90 && value != 180 && value != 270) return;
  FAngle = value;
  PaintBarcode();
}

void TBarImage::SetReverse(bool value) {
  FReverse = value;
  PaintBarcode();
}

void TBarImage::SetSymbolDisp(bool value) {
  FSymbolDisp = value;
  PaintBarcode();
}

void TBarImage::SetBarFont(const kv::VclFont* font) {
  if (!font || font == &FBarFont) return;
  FBarFont = *font;
  if (FSymbolDisp) PaintBarcode();
}

void TBarImage::SetTransparent(bool value) {
  FTransparent = value;
  // Transparent and Match exclude each other, here and in SetMatch, and vector output needs Match,
  // so the picture falls back to a bitmap.
  if (value) {
    FMatch = false;
    FBarPicture = picBMP;
  }
  PaintBarcode();
}

void TBarImage::SetBarColor(TColor value) {
  FBarColor = value;
  PaintBarcode();
}

void TBarImage::SetBackColor(TColor value) {
  FBackColor = value;
  PaintBarcode();
}

void TBarImage::SetBarHeight(int value) {
  FBarHeight = value;
  // The customer barcode takes its height from FScale in Measure, so a height set here would not
  // show.
  if (FBarType != cbarCUSTOMER) PaintBarcode();
}

void TBarImage::SetBarLeft(int value) {
  FBarLeft = value;
  PaintBarcode();
}

void TBarImage::SetBarTop(int value) {
  FBarTop = value;
  PaintBarcode();
}

void TBarImage::SetBarSpaceUp(int value) {
  FBarSpaceUp = std::max(value, 0);
  PaintBarcode();
}

void TBarImage::SetBarSpaceDown(int value) {
  FBarSpaceDown = std::max(value, 0);
  PaintBarcode();
}

void TBarImage::SetBarSpaceLeft(int value) {
  FBarSpaceLeft = std::max(value, 0);
  PaintBarcode();
}

void TBarImage::SetBarSpaceRight(int value) {
  FBarSpaceRight = std::max(value, 0);
  PaintBarcode();
}

void TBarImage::SetMatch(bool value) {
  FMatch = value;
  if (value) FTransparent = false;
  else FBarPicture = picBMP;
  PaintBarcode();
}

void TBarImage::SetBarPicture(TPictures value) {
  if (!FMatch) {
    // Vector output always sizes the control, so it needs Match.
    FBarPicture = picBMP;
    return;
  }
  FBarPicture = value;
  PaintBarcode();
}

bool TBarImage::SetElementRatio(int value) {
  if (value < 20 || value > 30) return false;
  FElementRatio = value;
  if (kv::IsTwoWidthSymbology(FBarType)) PaintBarcode();
  return true;
}

void TBarImage::SetBarEnabled(bool value) {
  if (value == FBarEnabled) return;
  FBarEnabled = value;
  // While disabled, the setters still store their values but PaintBarcode returns at once; this
  // paint catches up with them.
  if (value) PaintBarcode();
}

void TBarImage::SetClearOption(bool value) {
  if (value == FClearOption) return;
  FClearOption = value;
  if (value && !FBarDisped) Clear();
}

bool TBarImage::SetBarFrame(int value) {
  if (value < 0 || value > 100) return false;
  FBarFrame = value;
  PaintBarcode();
  return true;
}

void TBarImage::SetClipWatch(bool value) {
  // No notice arrives when the watch starts, so nothing is skipped: the
  // first change after switching on is already taken.
  FClipWatch = value;
  UpdateClip();
}

void TBarImage::SetOnClipChange(TNotifyEvent handler) {
  FOnClipChange = std::move(handler);
  UpdateClip();
}

// ---- notifications ------------------------------------------------------------

void TBarImage::ChangeCode() { kv::Raise(FOnChangeCode, this, FWatch); }

void TBarImage::PaintBar() { kv::Raise(FOnPaintBar, this, FWatch); }

void TBarImage::PaintedBar() { kv::Raise(FOnPaintedBar, this, FWatch); }

void TBarImage::ChangedCode() { kv::Raise(FOnChangedCode, this, FWatch); }

void TBarImage::ClipChange() { kv::Raise(FOnClipChange, this); }

// ---- painting -------------------------------------------------------------------

std::string TBarImage::Encode() {
  // The encoder works on a copy, and only CODE128 takes the character back into FStartChar; for
  // the other types the stored one stays as it was set.
  QChar start = FStartChar;
  kv::BarEncoding e = kv::EncodeBarcode(FBarType, FCode, FCD, start, FStopChar);
  if (FBarType == cbarCODE128) FStartChar = start;
  FSymbol = e.symbol;
  FCDN = e.cdn;
  return std::move(e.modules);
}

// Needs FSymbol from Encode. Besides filling lay it updates FBarWidth and FBarHeight; false means
// that the bars have no width and nothing can be drawn.
bool TBarImage::Measure(const std::string& modules, Layout& lay) {
  // Texts are measured as the canvas will draw them.
  QImage probe(1, 1, QImage::Format_RGB32);
  kv::Canvas canvas(&probe);
  canvas.font = FBarFont;
  if (FSymbolDisp) {
    lay.tw = canvas.TextWidth(FSymbol);
    lay.th = canvas.TextHeight(FSymbol);
  }
  if (!FCommentUp.isEmpty()) {
    lay.upW = canvas.TextWidth(FCommentUp);
    lay.upH = canvas.TextHeight(FCommentUp);
  }
  if (!FCommentDown.isEmpty()) {
    lay.downW = canvas.TextWidth(FCommentDown);
    lay.downH = canvas.TextHeight(FCommentDown);
  }

  if (FBarType == cbarCUSTOMER) {
    lay.L = WidthCUSTOMER(modules);
    lay.H = 6 * FScale;
  } else {
    lay.widths = kv::BarElementWidths(FBarType, modules, FScale, FElementRatio);
    lay.L = std::accumulate(lay.widths.begin(), lay.widths.end(), 0);
    // FBarHeight includes the symbol text, and at least 6 pixels are kept for the bars: a height
    // of 10 with text 12 high becomes 18, and the property keeps that value.
    if (FBarHeight < lay.th + 6) FBarHeight = lay.th + 6;
    lay.H = FBarHeight - lay.th;
  }
  if (lay.L == 0) return false;

  FBarWidth = std::max(lay.L, lay.tw);
  if (FBarType == cbarCUSTOMER) FBarHeight = lay.H + lay.th;
  // The comments add nothing to the area: they are drawn inside the margins above and below, so
  // BarSpaceUp and BarSpaceDown must be at least as high as the comments to keep them clear of the
  // bars and the symbol text.
  lay.W = FBarSpaceLeft + FBarWidth + FBarSpaceRight;
  lay.V = FBarSpaceUp + FBarHeight + FBarSpaceDown;
  // The narrower of bars and text is centred on the wider: bars of 100 and text of 40 give
  // textOffset 30, text of 120 gives barOffset 10.
  if (lay.tw < lay.L) lay.textOffset = (lay.L - lay.tw) / 2;
  else lay.barOffset = (lay.tw - lay.L) / 2;
  return true;
}

void TBarImage::DrawBarcode(kv::Canvas& canvas, const std::string& modules, const Layout& lay) {
  const int x0 = FBarLeft + FBarSpaceLeft + lay.barOffset;
  const int y0 = FBarTop + FBarSpaceUp;

  // Bars are whole-pixel fills in the bar colour.
  canvas.brush = {FBarColor, bsSolid};
  if (FBarType == cbarCUSTOMER) {
    for (std::size_t p = 0; p < modules.size(); ++p)
      DrawCUSTOMER(canvas, x0, y0, int(p), FScale, modules[p] - '0');
  } else {
    int x = x0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
      const int w = lay.widths[i];
      // An odd digit is a bar and an even one a space, which still moves x on. The widths run
      // parallel to the modules: with widths 2, 2, 4, the modules "101" fill 2 pixels at x0 and 4
      // pixels at x0 + 4.
      if ((modules[i] - '0') % 2 == 1) canvas.FillRect(QRect(x, y0, w, lay.H));
      x += w;
    }
  }
  canvas.brush = {FBackColor, bsClear};

  canvas.font = FBarFont;
  if (FSymbolDisp && !FSymbol.isEmpty())
    canvas.TextOut(FBarLeft + FBarSpaceLeft + lay.textOffset, y0 + lay.H, FSymbol);

  if (FBarFrame > 0) {
    // For ITF the frame encloses the bars alone, without the symbol text; for other types it takes
    // the whole area between the comments. With V = 100 and comments 12 high, that is from 12 to
    // 88 below FBarTop.
    if (FBarType == cbarITF)
      DrawFrame(canvas, Ltrb(FBarLeft, y0, FBarLeft + lay.W, y0 + lay.H));
    else
      DrawFrame(canvas, Ltrb(FBarLeft, FBarTop + lay.upH, FBarLeft + lay.W,
                             FBarTop + lay.V - lay.downH));
  }

  if (!FCommentUp.isEmpty())
    canvas.TextOut(FBarLeft + kv::CommentOffset(FCommentUpLoc, lay.W, lay.upW), FBarTop,
                   FCommentUp);
  if (!FCommentDown.isEmpty())
    canvas.TextOut(FBarLeft + kv::CommentOffset(FCommentDownLoc, lay.W, lay.downW),
                   FBarTop + lay.V - lay.downH, FCommentDown);
}

void TBarImage::PaintBarcode() {
  if (!FBarEnabled) return;
  // Handlers run before the picture is touched. PaintedBar follows even when nothing was drawn,
  // and only after it is a failed paint cleared away, so its handler still meets the picture as it
  // was left.
  PaintBar();
  kv::Picture& picture = GetPicture();
  if (picture.Kind() != kv::GraphicKind::Bitmap || picture.IsEmpty()) {
    // A vector picture of an earlier paint, or none: a blank bitmap of the
    // control's size.
    FVector = QPicture();
    picture.SetImage(BlankBitmap(width(), height()), kv::GraphicKind::Bitmap);
  } else if (picture.Image().format() != QImage::Format_RGB32) {
    picture.SetImage(picture.Image().convertToFormat(QImage::Format_RGB32));
  }
  if (FBarPicture == picBMP) PaintBarcodeB();
  else PaintBarcodeM();
  PaintedBar();
  if (!FBarDisped && FClearOption && !FBarDebug) Clear();
}

void TBarImage::PaintBarcodeB() {
  // The returns below that find nothing to draw leave this false and the picture untouched;
  // PaintBarcode then decides whether to clear it.
  FBarDisped = false;
  FSymbol.clear();
  FCDN = -1;
  if (FCode.isEmpty()) return;
  // DrawBarcode takes its position from FBarLeft and FBarTop, so without Match they are moved for
  // the drawing and put back at the end. The early returns all come before the move.
  const int savedLeft = FBarLeft;
  const int savedTop = FBarTop;
  SizeModeScope sizeMode(*this);

  const std::string modules = Encode();
  if (modules.empty()) return;
  // In debug mode the paint counts as done once the code is encoded: FSymbol and FCDN are set, but
  // nothing is drawn.
  if (FBarDebug) {
    FBarDisped = true;
    return;
  }
  Layout lay;
  if (!Measure(modules, lay)) return;

  QImage bitmap = GetPicture().Image();
  if (!FMatch) {
    // Draw into the upright picture at the place that is seen at
    // (BarLeft, BarTop) once the picture is turned again.
    const QPoint corner =
        kv::UprightCorner(FAngle, width(), height(), savedLeft, savedTop, lay.W, lay.V);
    // The corner was worked out from the control's size as it is seen, so it has to be taken
    // before the resize below swaps the sides.
    FBarLeft = corner.x();
    FBarTop = corner.y();
    // Undo what the last paint did to the picture: mirror back, then turn
    // back (the reverse order of RotateBitmap).
    if (!bitmap.isNull()) {
      // This and RotateBitmap at the end cancel out for the rest of the picture: what lies outside
      // the new barcode comes back to its old place. An angle of 90 is undone by a turn of 270.
      if (FReverse) bitmap = kv::MirrorImageExact(bitmap);
      if (FAngle != 0) {
        bitmap = kv::RotateImageExact(bitmap, 360 - FAngle);
        if (FAngle != 180) resize(height(), width());
      }
    }
  }

  // With Match the control takes these edges as its size, so FBarLeft stays as a margin: 10 with
  // an area 200 wide makes it 210 wide.
  const int R = FBarLeft + lay.W;
  const int B = FBarTop + lay.V;
  if (FMatch) {
    resize(R, B);
    QImage sized = BlankBitmap(R, B);
    if (!bitmap.isNull() && !sized.isNull()) QPainter(&sized).drawImage(0, 0, bitmap);
    bitmap = sized;
  }

  if (!bitmap.isNull()) {
    kv::Canvas canvas(&bitmap);
    if (!FTransparent) {
      canvas.brush = {FBackColor, bsSolid};
      // Without Match only the barcode's own area is filled, so the rest of a picture already in
      // the control survives.
      canvas.FillRect(FMatch ? Ltrb(0, 0, R, B) : Ltrb(FBarLeft, FBarTop, R, B));
    }
    DrawBarcode(canvas, modules, lay);
  }
  GetPicture().SetImage(bitmap, kv::GraphicKind::Bitmap);

  // Called for angle 0 as well, because the mirroring is done there too.
  RotateBitmap(FAngle);
  if (!FMatch) {
    // The control keeps its visibility: painting never shows a control that
    // its form keeps hidden.
    FBarLeft = savedLeft;
    FBarTop = savedTop;
  }
  FBarDisped = true;
}

void TBarImage::PaintBarcodeM() {
  FBarDisped = false;
  FSymbol.clear();
  FCDN = -1;
  if (FCode.isEmpty()) return;
  SizeModeScope sizeMode(*this);
  const std::string modules = Encode();
  if (modules.empty()) return;
  if (FBarDebug) {
    FBarDisped = true;
    return;
  }
  Layout lay;
  if (!Measure(modules, lay)) return;

  resize(FBarLeft + lay.W, FBarTop + lay.V);
  QPicture vector;
  {
    QPainter painter(&vector);
    kv::Canvas canvas(painter);
    // Vector output takes no account of angle, mirroring or transparency: the background is filled
    // and the drawing stays upright.
    canvas.brush = {FBackColor, bsSolid};
    canvas.FillRect(QRect(0, 0, width(), height()));
    DrawBarcode(canvas, modules, lay);
  }
  // The bounding box and the pixel copy below have the same size, one pixel more than the control
  // each way, so they must change together.
  vector.setBoundingRect(QRect(0, 0, width() + 1, height() + 1));
  FVector = vector;

  // The picture shows (and hands out) the vector picture's pixels.
  QImage pixels = BlankBitmap(width() + 1, height() + 1);
  {
    QPainter painter(&pixels);
    painter.drawPicture(0, 0, FVector);
  }
  // This kind makes the next PaintBarcode start from a blank bitmap, and CopyToClipboard offer
  // SVG.
  GetPicture().SetImage(pixels, kv::GraphicKind::Vector);
  FBarDisped = true;
}

// Draws one column in the brush the caller has set. The mask's bits 4, 2 and 1 are the upper,
// middle and lower third, each 2 * scale high: at scale 2, mask 6 fills the upper 8 of 12 pixels
// and mask 2 only the middle 4.
void TBarImage::DrawCUSTOMER(kv::Canvas& canvas, int x0, int y0, int pos, int scale, int mask) {
  const int left = x0 + (pos - 1) * scale;
  if (mask & 4) canvas.FillRect(QRect(left, y0, scale, 2 * scale));
  if (mask & 2) canvas.FillRect(QRect(left, y0 + 2 * scale, scale, 2 * scale));
  if (mask & 1) canvas.FillRect(QRect(left, y0 + 4 * scale, scale, 2 * scale));
}

int TBarImage::WidthCUSTOMER(const std::string& columns) const {
  return kv::CustomerBarWidth(columns, FScale);
}

void TBarImage::DrawFrame(kv::Canvas& canvas, const QRect& rect) {
  // The fitted thickness replaces FBarFrame, so later paints start from it and not from the value
  // that was set.
  FBarFrame = kv::FitFrameThickness(rect, FBarFrame);
  if (FBarFrame == 0) return;
  const int F = FBarFrame;
  const int l = rect.left(), t = rect.top();
  // QRect::right() is left + width - 1, so the half-open edges are worked out from the size.
  const int r = rect.left() + rect.width(), b = rect.top() + rect.height();
  canvas.brush = {FBarColor, bsSolid};
  canvas.FillRect(Ltrb(l, t, r, t + F));
  canvas.FillRect(Ltrb(l, b - F, r, b));
  canvas.FillRect(Ltrb(l, t + F, l + F, b - F));
  canvas.FillRect(Ltrb(r - F, t + F, r, b - F));
  canvas.brush = {FBackColor, bsClear};
}

void TBarImage::RotateBitmap(int angle) {
  kv::Picture& picture = GetPicture();
  if (picture.IsEmpty() || picture.Kind() != kv::GraphicKind::Bitmap || FBarPicture != picBMP)
    return;
  if (angle == 90 || angle == 180 || angle == 270) {
    SizeModeScope sizeMode(*this);
    if (angle != 180) resize(height(), width());
    picture.SetImage(kv::RotateImageExact(picture.Image(), angle), kv::GraphicKind::Bitmap);
  }
  // Mirrored after turning; PaintBarcodeB undoes the two in the opposite order, so both places
  // must change together.
  ReverseBitmap();
}

void TBarImage::ReverseBitmap() {
  kv::Picture& picture = GetPicture();
  if (picture.IsEmpty() || picture.Kind() != kv::GraphicKind::Bitmap || FBarPicture != picBMP ||
      !FReverse)
    return;
  picture.SetImage(kv::MirrorImageExact(picture.Image()), kv::GraphicKind::Bitmap);
}

// ---- operations -------------------------------------------------------------

void TBarImage::Clear() {
  FBarDisped = false;
  FVector = QPicture();
  GetPicture().Clear();
}

void TBarImage::RepaintBarcode() { PaintBarcode(); }

void TBarImage::RepaintUPCA2E() {
  if (FBarType == cbarUPC && FBarDisped && FCode.size() == 11) {
    const QString e = UPCA2E(FCode);
    if (!e.isEmpty()) {
      // Stored directly, not through SetCode: handlers hear of the paint but not of a change of
      // code.
      FCode = e;
      PaintBarcode();
      return;
    }
  }
  // When no conversion was made, FBarDisped is the only sign of it; the code and the picture stay
  // as they are.
  FBarDisped = false;
}

void TBarImage::RepaintUPCE2A() {
  if (FBarType == cbarUPC && FBarDisped && FCode.size() == 7) {
    const QString a = UPCE2A(FCode);
    if (!a.isEmpty()) {
      FCode = a;
      PaintBarcode();
      return;
    }
  }
  FBarDisped = false;
}

QString TBarImage::GetCDC() const {
  if (FBarType == cbarCUSTOMER) return FSymbol.right(1);
  const auto at = FSymbol.indexOf(FCode);
  // An empty code would be found at 0 and make the whole symbol count as the check part.
  if (FCode.isEmpty() || at < 0) return {};
  QString rest = FSymbol.mid(at + FCode.size());
  // These symbols end in a stop character, which is not part of the result: for code "ABC" in a
  // symbol "*ABCX*" the rest is "X*", and "X" remains.
  if (FBarType == cbarCODE39 || FBarType == cbarNW7 || FBarType == cbarCODE93) rest.chop(1);
  return rest;
}

void TBarImage::CopyToClipboard() {
  const kv::Picture& picture = GetPicture();
  if (picture.IsEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (picture.Kind() != kv::GraphicKind::Vector) {
    clipboard->setImage(picture.Image());
    return;
  }
  // A vector picture goes out as SVG for programs that take vectors and as
  // PNG pixels for the others.
  const QRect box = FVector.boundingRect();
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(box.size());
  generator.setViewBox(QRect(QPoint(0, 0), box.size()));
  {
    // The SVG is complete only once its painter has ended, so the block closes before svg.data()
    // is read.
    QPainter painter(&generator);
    painter.drawPicture(0, 0, FVector);
  }
  QByteArray png;
  QBuffer pngBuffer(&png);
  pngBuffer.open(QIODevice::WriteOnly);
  picture.Image().save(&pngBuffer, "PNG");
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/svg+xml"), svg.data());
  data->setData(QStringLiteral("image/png"), png);
  data->setImageData(picture.Image());
  // The clipboard takes ownership of data, so it is not deleted here.
  clipboard->setMimeData(data);
}

void TBarImage::PasteFromClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  const QString text = FirstLine(data->text()).left(kMaxPastedCode);
  // An unchanged code is not set again, which saves a repaint and its notifications.
  if (!text.isEmpty() && text != FCode) SetCode(text);
}

// ---- clipboard watch ----------------------------------------------------------

void TBarImage::UpdateClip() {
  const bool want = FClipWatch && bool(FOnClipChange);
  // FRegistered mirrors the connection, so repeated calls neither connect twice, which would run
  // the handler twice for one change, nor disconnect what is not connected.
  if (want == FRegistered) return;
  FRegistered = want;
  if (want) {
    FClipConnection = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                              &TBarImage::OnClipboardChanged);
  } else {
    disconnect(FClipConnection);
  }
}

void TBarImage::OnClipboardChanged() {
  // The clipboard signal calls this slot, so an exception from a handler is reported here and goes
  // no further.
  try {
    ClipChange();
  } catch (const std::exception& error) {
    kv::HandleAppException(error);
  } catch (...) {
    kv::HandleAppException();
  }
}

void TBarImage::ClipChangeHandler(QObject*) {
  struct WatchScope {
    bool& flag;
    // While the flag is set, the notifications raised by SetCode and its paint pass FWatch as
    // true, which marks the change as coming from the clipboard watch. The destructor resets it
    // even when the paste throws.
    explicit WatchScope(bool& f) : flag(f) { flag = true; }
    ~WatchScope() { flag = false; }
  } scope(FWatch);
  PasteFromClipboard();
}
