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
#include "Component.h"
#include "Graphics.h"
#include "ImageBase.h"

#include <QImage>
#include <QMetaObject>
#include <QPicture>

#include <cstdint>
#include <functional>

namespace kv {
class Canvas;
}

enum TPictures : std::uint8_t { picBMP, picEMF, picWMF };

// (sender, watch): watch is true while a code taken from the clipboard watch
// is being applied.
using TNotifyWatchEvent = std::function<void(QObject* Sender, bool Watch)>;

// The picture (GetPicture) holds a 32-bit bitmap, or for vector output the
// pixels of the vector picture as a graphic of the vector kind; the vector
// picture itself is GetVectorPicture.
class TBarImage : public kv::ImageBase {
  Q_OBJECT

 public:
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
  const kv::VclFont& GetBarFont() const { return FBarFont; }
  // Copies the font's attributes; null or the control's own font does nothing.
  void SetBarFont(const kv::VclFont* font);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TColor GetBarColor() const { return FBarColor; }
  void SetBarColor(TColor value);
  TColor GetBackColor() const { return FBackColor; }
  void SetBackColor(TColor value);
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

  // The vector picture of the last vector output (empty otherwise).
  const QPicture& GetVectorPicture() const { return FVector; }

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
  void DrawCUSTOMER(kv::Canvas& canvas, int x0, int y0, int pos, int scale, int mask);
  int WidthCUSTOMER(const std::string& columns) const;
  void DrawFrame(kv::Canvas& canvas, const QRect& rect);
  void RotateBitmap(int angle);
  void ReverseBitmap();
  void ClipChangeHandler(QObject* sender);
  void UpdateClip();

 private:
  struct Layout;
  // Encodes Code into Symbol and CDN; returns the module string.
  std::string Encode();
  // Measures texts and sizes; false when there is nothing to draw.
  bool Measure(const std::string& modules, Layout& out);
  // Steps common to bitmap and vector output: bars, symbol, frame, comments.
  void DrawBarcode(kv::Canvas& canvas, const std::string& modules, const Layout& lay);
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
  kv::VclFont FBarFont;
  bool FTransparent = false;
  TColor FBarColor = clBlack;
  TColor FBackColor = clWhite;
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
  QPicture FVector;
};
