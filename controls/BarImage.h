#pragma once

// TBarImage: a picture control that draws a barcode into its own picture.
//
// One of twelve symbologies (BarSymbologies.h), as a bitmap or as a vector
// picture, with the human-readable text under the bars, a comment line
// above and below, an optional frame, quarter-turn rotation and mirroring.
// It copies its picture to the clipboard, takes its code from clipboard
// text, and can watch the clipboard to take every new text as its code.
//
// Bars are filled as whole-pixel rectangles without anti-aliasing, so every
// module is exactly Scale pixels wide and scanners read what was encoded.

#include "BarLayout.h"
#include "BarSymbologies.h"

#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QPicture>
#include <QWidget>

#include <cstdint>
#include <functional>

enum TPictures : std::uint8_t { picBMP, picEMF, picWMF };

class TBarImage : public QWidget {
  Q_OBJECT

 public:
  // Colours are 0x00BBGGRR values.
  using ColorValue = std::uint32_t;
  // (sender, watch): watch is true while a code taken from the clipboard
  // watch is being applied.
  using TNotifyWatchEvent = std::function<void(QObject* sender, bool watch)>;
  using TNotifyEvent = std::function<void(QObject* sender)>;

  enum class PictureKind { None, Bitmap, Vector };

  explicit TBarImage(QWidget* owner = nullptr);
  ~TBarImage() override;

  // ---- properties ----
  TBarTypes GetBarType() const { return FBarType; }
  void SetBarType(TBarTypes value);
  const QString& GetCode() const { return FCode; }
  void SetCode(const QString& value);
  const QString& GetCommentUp() const { return FCommentUp; }
  void SetCommentUp(const QString& value);
  TLocation GetCommentUpLoc() const { return FCommentUpLoc; }
  void SetCommentUpLoc(TLocation value);
  const QString& GetCommentDown() const { return FCommentDown; }
  void SetCommentDown(const QString& value);
  TLocation GetCommentDownLoc() const { return FCommentDownLoc; }
  void SetCommentDownLoc(TLocation value);
  QChar GetStartChar() const { return FStartChar; }
  void SetStartChar(QChar value);
  QChar GetStopChar() const { return FStopChar; }
  void SetStopChar(QChar value);
  bool GetCD() const { return FCD; }
  void SetCD(bool value);
  QString GetCDC() const;
  std::int32_t GetCDN() const { return FCDN; }
  int GetScale() const { return FScale; }
  // 1 to 10; false and no change for any other value.
  bool SetScale(int value);
  int GetAngle() const { return FAngle; }
  // 0, 90, 180 or 270; any other value is ignored.
  void SetAngle(int value);
  bool GetReverse() const { return FReverse; }
  void SetReverse(bool value);
  const QString& GetSymbol() const { return FSymbol; }
  bool GetSymbolDisp() const { return FSymbolDisp; }
  void SetSymbolDisp(bool value);
  const QFont& GetBarFont() const { return FBarFont; }
  // Copies the font's attributes; null or the control's own font does nothing.
  void SetBarFont(const QFont* font);
  ColorValue GetBarFontColor() const { return FBarFontColor; }
  void SetBarFontColor(ColorValue value);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool value);
  ColorValue GetBarColor() const { return FBarColor; }
  void SetBarColor(ColorValue value);
  ColorValue GetBackColor() const { return FBackColor; }
  void SetBackColor(ColorValue value);
  int GetBarWidth() const { return FBarWidth; }
  int GetBarHeight() const { return FBarHeight; }
  void SetBarHeight(int value);
  int GetBarLeft() const { return FBarLeft; }
  void SetBarLeft(int value);
  int GetBarTop() const { return FBarTop; }
  void SetBarTop(int value);
  int GetBarSpaceUp() const { return FBarSpaceUp; }
  void SetBarSpaceUp(int value);
  int GetBarSpaceDown() const { return FBarSpaceDown; }
  void SetBarSpaceDown(int value);
  int GetBarSpaceLeft() const { return FBarSpaceLeft; }
  void SetBarSpaceLeft(int value);
  int GetBarSpaceRight() const { return FBarSpaceRight; }
  void SetBarSpaceRight(int value);
  bool GetMatch() const { return FMatch; }
  void SetMatch(bool value);
  TPictures GetBarPicture() const { return FBarPicture; }
  void SetBarPicture(TPictures value);
  int GetElementRatio() const { return FElementRatio; }
  // 20 to 30; false and no change for any other value.
  bool SetElementRatio(int value);
  bool GetBarEnabled() const { return FBarEnabled; }
  void SetBarEnabled(bool value);
  bool GetBarDebug() const { return FBarDebug; }
  void SetBarDebug(bool value) { FBarDebug = value; }
  bool GetBarDisped() const { return FBarDisped; }
  bool GetClearOption() const { return FClearOption; }
  void SetClearOption(bool value);
  int GetBarFrame() const { return FBarFrame; }
  // 0 to 100; false and no change for any other value.
  bool SetBarFrame(int value);
  bool GetClipWatch() const { return FClipWatch; }
  void SetClipWatch(bool value);

  // ---- events ----
  const TNotifyWatchEvent& GetOnChangeCode() const { return FOnChangeCode; }
  void SetOnChangeCode(TNotifyWatchEvent handler) { FOnChangeCode = std::move(handler); }
  const TNotifyWatchEvent& GetOnPaintBar() const { return FOnPaintBar; }
  void SetOnPaintBar(TNotifyWatchEvent handler) { FOnPaintBar = std::move(handler); }
  const TNotifyWatchEvent& GetOnPaintedBar() const { return FOnPaintedBar; }
  void SetOnPaintedBar(TNotifyWatchEvent handler) { FOnPaintedBar = std::move(handler); }
  const TNotifyWatchEvent& GetOnChangedCode() const { return FOnChangedCode; }
  void SetOnChangedCode(TNotifyWatchEvent handler) { FOnChangedCode = std::move(handler); }
  // Clipboard notice handler; the control's own handler pastes the new
  // text as the code. An empty handler stops the watch.
  const TNotifyEvent& GetOnClipChange() const { return FOnClipChange; }
  void SetOnClipChange(TNotifyEvent handler);

  // ---- picture ----
  PictureKind GetPictureKind() const { return FPictureKind; }
  // The bitmap picture (null unless the kind is Bitmap).
  const QImage& GetBitmap() const { return FBitmap; }
  // The vector picture (empty unless the kind is Vector).
  const QPicture& GetVectorPicture() const { return FVector; }
  // The picture as pixels, whatever its kind (null when empty).
  QImage RenderPicture() const;

  // ---- operations ----
  virtual void PaintBarcode();
  virtual void Clear();
  virtual void CopyToClipboard();
  virtual void PasteFromClipboard();
  virtual void RepaintBarcode();
  virtual void RepaintUPCA2E();
  virtual void RepaintUPCE2A();

 protected:
  virtual void ChangeCode();
  virtual void PaintBar();
  virtual void PaintedBar();
  virtual void ChangedCode();
  virtual void ClipChange();

  void PaintBarcodeB();
  void PaintBarcodeM();
  void DrawCUSTOMER(QPainter& painter, int x0, int y0, int pos, int scale, int mask);
  int WidthCUSTOMER(const std::string& columns) const;
  void DrawFrame(QPainter& painter, const QRect& rect);
  void RotateBitmap(int angle);
  void ReverseBitmap();
  void ClipChangeHandler(QObject* sender);
  void UpdateClip();

  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layout;
  // Encodes Code into Symbol and CDN; returns the module string.
  std::string Encode();
  // Measures texts and sizes; false when there is nothing to draw.
  bool Measure(const std::string& modules, Layout& out);
  // Steps common to bitmap and vector output: bars, symbol, frame, comments.
  void DrawBarcode(QPainter& painter, const std::string& modules, const Layout& lay);
  void SetBitmap(const QImage& image);
  void OnClipboardChanged();

  TBarTypes FBarType = cbarJAN;
  QString FCode;
  QString FCommentUp;
  TLocation FCommentUpLoc = locLeft;
  QString FCommentDown;
  TLocation FCommentDownLoc = locLeft;
  QChar FStartChar = QLatin1Char('A');
  QChar FStopChar = QLatin1Char('A');
  bool FCD = false;
  std::int32_t FCDN = -1;
  int FScale = 1;
  int FAngle = 0;
  bool FReverse = false;
  QString FSymbol;
  bool FSymbolDisp = true;
  QFont FBarFont;
  ColorValue FBarFontColor = 0x000000;
  bool FTransparent = false;
  ColorValue FBarColor = 0x000000;
  ColorValue FBackColor = 0xFFFFFF;
  int FBarWidth = 0;
  int FBarHeight = 105;
  int FBarLeft = 0;
  int FBarTop = 0;
  int FBarSpaceUp = 0;
  int FBarSpaceDown = 0;
  int FBarSpaceLeft = 10;
  int FBarSpaceRight = 10;
  bool FMatch = false;
  TPictures FBarPicture = picBMP;
  int FElementRatio = 20;
  bool FBarEnabled = true;
  bool FBarDebug = false;
  bool FBarDisped = false;
  bool FClearOption = false;
  int FBarFrame = 0;
  bool FRegistered = false;
  bool FClipWatch = false;
  bool FWatch = false;
  TNotifyWatchEvent FOnChangeCode;
  TNotifyWatchEvent FOnPaintBar;
  TNotifyWatchEvent FOnPaintedBar;
  TNotifyWatchEvent FOnChangedCode;
  TNotifyEvent FOnClipChange;
  QMetaObject::Connection FClipConnection;

  PictureKind FPictureKind = PictureKind::None;
  QImage FBitmap;
  QPicture FVector;
};
