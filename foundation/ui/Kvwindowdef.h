#pragma once

// House style of title bars, buttons, speed buttons and grids, the drawing
// of list-view rows and the sizing of a form by its lowest-right button.
//
// Every styling routine returns true; a null target is left alone.

#include "Canvas.h"

#include <QImage>

class QObject;
class QTreeWidgetItem;
class QWidget;
class TBitBtn2;
class TSpeedButton2;
class XyxGrid;

// The form's own title bar (kv::TitleBar, installed when the form has none):
// 35 pixels, 0xA56110 with white caption and button glyphs, buttons
// 0xCE7918 under the mouse, 0xB58242 with caption 0xD6BA94 while the form
// is inactive. With the window manager's decorations kept it does nothing.
bool StyleTitleBar(QWidget* Form);
// Font "メイリオ"; face white, hover and pressed faces and font colour by
// kind: blue (the usual button), red (buttons that start, change or cancel
// stock movements) and green (summary and sort buttons); border and
// disabled text 0x808080.
bool StyleButton(TBitBtn2* Button);
bool StyleButtonRed(TBitBtn2* Button);
bool StyleButtonGreen(TBitBtn2* Button);
bool StyleSpeedButton(TSpeedButton2* Button);
// The grid takes its parent's colour (now and whenever the parent's colour
// changes), the project's selected-row colour as active and selected cell
// colour, cell border 0xB99D7F, fixed cells 0xF1F1F1.
bool StyleGrid(XyxGrid* Grid);

// Row drawing for TListView2::OnCustomDrawItem (the default drawing is
// switched off): the row filled 0xA56110 with white text when it is the
// list's ItemIndex, else white with black text; text 0x2D2D2D while the list
// is disabled. The trimmed caption stands at the left of column 0's text area
// + 4, each further column's text (after a blank) at its area's left + 4,
// vertically centred on the caption's height (on "あ" for an empty caption).
void DrawListItem(QObject* Sender, QTreeWidgetItem* Item, kv::Canvas& Canvas, bool& DefaultDraw);
// The same with the check-box picture of column 0 at its area's top-left
// and the caption at + 22.
void DrawCheckListItem(QObject* Sender, QTreeWidgetItem* Item, kv::Canvas& Canvas, bool& DefaultDraw);

// Sizes the form's client area to the button's bottom-right corner in the
// form's coordinates plus 13 pixels each way.
bool SizeFormToButton(QWidget* Form, QWidget* Button);

namespace kv {

// The check-box pictures of DrawCheckListItem (16 x 16).
const QImage& CheckListPicture(bool checked);

}  // namespace kv
