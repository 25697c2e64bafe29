#pragma once

// The layout check of the window gallery: what a user would see wrong in a
// window as it is laid out now, found from the widgets themselves.
//
// Rules, over every visible widget of the window:
//  - "cut": a caption (label, button text, check-box and radio text, tab,
//    group-box title, header section, the grid's fixed rows, the shown
//    choice of a list-only combo box) whose text, measured with the widget's
//    own font, is wider than the room the widget gives it, or whose glyphs
//    reach beyond the widget's edges in height;
//  - "narrow": an input box (edit, combo box, spin box) with room for fewer
//    than two half-width characters of its font;
//  - "overlap": two sibling widgets that overlap, unless one is a plain
//    surface (panel, frame, picture, grid or list) that holds the other
//    wholly, which is how windows put a control over a background, or a
//    label lies wholly behind such a surface (it shows when the surface
//    hides);
//  - "outside": a widget that reaches beyond its parent (and so is cut off
//    or lost), unless the parent scrolls it or it is a surface covering its
//    whole parent (a background picture cropped to the window);
//  - "blank": a button that draws neither a caption nor a picture;
//  - "crossed": a label's glyphs crossed by a line: its own frame (a
//    house label's border or placeholder frame, a QFrame's frame), the
//    frame of its parent, or a line, bar or framed box among its siblings
//    (a plain widget at most 3 pixels thin is a line its window paints);
//  - "empty": a list or grid in use (enabled) that shows no row of data,
//    unless the window's state leaves it empty (`emptyByDesign`, by object
//    name: a new item's list of set parts).
//
// Each finding names the window, the widget by the object names on its
// path from the window and the text concerned, so that a reviewed list of
// accepted findings can match it.

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace kvtest {

struct LayoutFinding {
  QString window;  // the gallery's name of the window
  QString rule;    // "cut", "narrow", "overlap", "outside", "blank", "crossed", "empty"
  QString widget;  // path of object names (class names for unnamed widgets)
  QString text;    // the caption concerned, or the other widget of an overlap
  QString detail;  // the measured sizes

  // "window|rule|widget|text": what a reviewed entry matches.
  QString Key() const;
  // One readable line.
  QString Line() const;
};

// Every finding of the window (a top-level widget) and its visible
// descendants. `windowName` goes into each finding.
std::vector<LayoutFinding> CheckLayout(QWidget* window, const QString& windowName,
                                       const QStringList& emptyByDesign = {});

// The path of the widget from its window, as findings name it.
QString WidgetPath(const QWidget* widget);

// What keeps a user of a small screen from a window's commands, rule
// "screen": the window (a top-level widget, frame included) larger than
// the working area of its screen, or placed beyond it; a button, the house
// title bar (its ✖) or a tab of the window not wholly within that area. A
// button inside a scrolling area counts where the area shows it: it is
// reached by scrolling, so the part of the area that holds it must be on
// the screen.
std::vector<LayoutFinding> CheckFitsScreen(QWidget* window, const QString& windowName);

}  // namespace kvtest
