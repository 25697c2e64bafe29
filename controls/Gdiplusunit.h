#pragma once

// GdiCanvas: smooth drawing with alpha on a kv::Canvas.
//
// A control sets up its canvas as usual (pen, brush, font) and then draws
// through a GdiCanvas bound to it; every call reads the canvas's pen, brush
// and font afresh, so they may change between calls. Use one object per
// paint, as a local:
//
//     GdiCanvas g;
//     g.Startup();
//     g.BeginDraw(canvas, shapeAlpha, shapeTransparency, textAlpha, textTransparency);
//     g.SetAntiAlias();          // optional: smooth edges for the rest of this drawing
//     g.Rectangle(...); g.TextOut(...);
//     g.EndDraw();
//     g.Shutdown();
//
// Drawing is aliased until SetAntiAlias; EndDraw puts the painter's state
// (render hints, pen, brush, font) back as BeginDraw found it.
//
// Geometry (device pixels of the canvas, x right, y down; pixel centres on
// whole coordinates):
//  * Rectangle/FillRect/FilledRectangle(x1, y1, x2, y2): the rectangle at
//    (x1, y1) of width x2-x1-1 and height y2-y1-1. A one-pixel outline of
//    (0, 0, 10, 10) covers the pixels 0..9; the fill of it covers 0..8.
//  * Ellipse(x1, y1, x2, y2): the box at (x1, y1) of width x2-x1+1, height
//    y2-y1+1. Circle(cx, cy, r): the box (cx-r, cy-r, 2r, 2r).
//  * Angles are degrees from the positive x axis, growing clockwise on the
//    screen.
//
// Colours: the canvas colours, system colours resolved through the kit's
// table (kv::toQColor). Alpha is 255, or (255 - transparency) mod 256 while
// the alpha flag of BeginDraw is on; shapes (pen and fill) and text have
// their own flag and transparency. A clNone colour draws nothing.
//
// Pen: canvas pen colour and width; styles dash, dot, dash-dot and
// dash-dot-dot as such, psUserStyle with the pattern of SetDashPattern (in
// pen widths, dash and gap alternately; an odd pattern is repeated once, an
// empty one draws solid); every other style draws solid (also psClear).
// Lines have flat ends.
//
// Text: drawn in the canvas *pen* colour with the text alpha; the canvas
// font's size in points is used as the character size in pixels (a 9-point
// font draws a 9-pixel em). TextOut uses the regular style, TextExtent the
// font's own style bits, measuring in a 1024 x 1024 box (words wrap at its
// width) and truncating the result.
//
// Arrowheads: open heads 8 pen widths long and 8 wide. With MiddleArrow a
// line is drawn as two halves with a head at the midpoint pointing towards
// the end; StartArrow and EndArrow add heads at the ends.
//
// Arcs through three points: the circle through them, from the first point
// through the second to the third. When the points have no circle
// (collinear or coincident) the arc operations draw nothing and return true.
// WaveArc rides a sine ripple of +/-10 pixels, one wave per 20 pixels of
// arc length (whole waves, at least one); CoilArc a chain of loops of radius
// 6, one per 10 pixels (the last loop runs on by three tenths of a turn).
//
// Every operation returns true, except Startup, which tells success.

#include "Canvas.h"

#include <QPoint>
#include <QString>
#include <vector>

class QPainter;
class QPen;
class QColor;

class GdiCanvas {
 public:
  GdiCanvas();
  ~GdiCanvas();
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  // Kept for the drawing routine's shape; QPainter needs no start-up.
  bool Startup();
  bool Shutdown();

  // Binds the object to a canvas until EndDraw.
  bool BeginDraw(kv::Canvas& canvas, bool shapeAlpha, int shapeTransparency, bool textAlpha, int textTransparency);
  bool EndDraw();
  // The painter drawn on (null outside BeginDraw / EndDraw).
  QPainter* GetGraphics() const;

  bool SetDashPattern(const std::vector<float>& pattern);
  // Smooth edges for shapes and text from now until EndDraw.
  bool SetAntiAlias();
  void SetStartArrow(bool value) { startArrow_ = value; }
  void SetMiddleArrow(bool value) { middleArrow_ = value; }
  void SetEndArrow(bool value) { endArrow_ = value; }

  bool MoveTo(int x, int y);
  // A line with the arrow rule; the current point becomes (x2, y2).
  bool DrawLine(int x1, int y1, int x2, int y2);
  bool LineTo(int x, int y);

  bool Rectangle(int x1, int y1, int x2, int y2);
  bool FillRect(int x1, int y1, int x2, int y2);
  bool FilledRectangle(int x1, int y1, int x2, int y2);
  bool Circle(int cx, int cy, int radius);
  bool Ellipse(int x1, int y1, int x2, int y2);
  bool Bezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // The arc from P1 through P2 to P3. `found` tells whether the points have
  // a circle; `startAngle` and `endAngle` are the angles of the arc's ends
  // (clockwise from start to end), ready for ArcInBox.
  bool ThreePointArc(int x1, int y1, int x2, int y2, int x3, int y3, bool& found, double& startAngle,
                     double& endAngle);
  // The arc of the ellipse inscribed in (0, 0, width, height) inset by the
  // pen width, clockwise from startAngle to endAngle. `unused` has no effect.
  bool ArcInBox(int width, int height, bool unused, double startAngle, double endAngle);
  bool WaveArc(int x1, int y1, int x2, int y2, int x3, int y3);
  bool CoilArc(int x1, int y1, int x2, int y2, int x3, int y3);

  // Text with its box's top-left corner at (x, y); nothing wraps or clips.
  bool TextOut(const QString& text, int x, int y);
  bool TextExtent(const QString& text, int& width, int& height);

  // The circle through three points: 0 with centre and radius, or -1 when
  // there is none (collinear or coincident points, or a centre too far away
  // to compute).
  static int CircleFromPoints(double x1, double y1, double x2, double y2, double x3, double y3, double& cx,
                              double& cy, double& radius);
  // The angle of P seen from C, in [0, 360).
  static double PointAngle(double cx, double cy, double px, double py);
  // The polylines WaveArc and CoilArc draw (empty when there is no circle).
  static std::vector<QPoint> WavePoints(int x1, int y1, int x2, int y2, int x3, int y3);
  static std::vector<QPoint> CoilPoints(int x1, int y1, int x2, int y2, int x3, int y3);

 private:
  QColor ShapeColor(TColor color) const;
  QColor TextColor() const;
  bool MakePen(QPen& pen) const;
  QFont MakeFont(bool withStyle) const;
  void DrawArrowHead(const QPen& pen, QPointF tip, QPointF from);
  void DrawSegment(int x1, int y1, int x2, int y2, bool headAtStart, bool headAtEnd);
  void DrawArc(double x, double y, double w, double h, double startAngle, double sweep);
  bool DrawPolyline(const std::vector<QPoint>& points);

  kv::Canvas* canvas_ = nullptr;
  QPainter* painter_ = nullptr;
  QPoint current_{0, 0};
  std::vector<float> dashPattern_;
  bool shapeAlpha_ = false;
  int shapeTransparency_ = 0;
  bool textAlpha_ = false;
  int textTransparency_ = 0;
  bool startArrow_ = false;
  bool middleArrow_ = false;
  bool endArrow_ = false;
};
