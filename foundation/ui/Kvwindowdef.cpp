/*
 * Gives title bars, buttons, speed buttons and grids their colours and fonts, paints list-view
 * rows and fits a form around a button. The styling routines mostly set properties once on the
 * control handed in. The grid is the exception: it gets a small child object that watches the
 * parent for palette changes and copies the colour over again. Both row painters run through one
 * shared routine and differ only in the check picture and the caption's indent.
 */
#include "Kvwindowdef.h"

#include "BitBtn2.h"
#include "ControlClasses.h"
#include "ProjectSettings.h"
#include "SpeedButton2.h"
#include "TListView2.h"
#include "TitleBar.h"
#include "XyxGrid.h"

#include <QEvent>
#include <QPointer>

namespace {

// A TColor holds blue, green and red from the high byte down, so 0xA56110 is red 0x10, green 0x61,
// blue 0xA5.
constexpr TColor kSelectColor = 0xA56110;

const QString& ButtonFontName() {
  static const QString name = QStringLiteral("メイリオ");
  return name;
}

// Starts from the button's present font, so its size and style survive and only name and colour
// are replaced.
void StyleBitBtn(TBitBtn2* button, TColor fontColor, TColor enterColor, TColor downColor) {
  kv::VclFont font = button->GetFont();
  font.name = ButtonFontName();
  font.color = fontColor;
  button->SetFont(font);
  button->SetColor(0xFFFFFF);
  button->SetMouseEnterColor(enterColor);
  button->SetDownColor(downColor);
  button->SetBorderColor(0x808080);
  button->SetDisableFontColor(0x808080);
}

// Keeps a grid in its parent's colour.
class ParentColorLink : public QObject {
 public:
  // StyleGrid looks the link up by this name, so styling a grid twice does not add a second link.
  static constexpr const char* kName = "kvParentColorLink";

  // The grid owns the link, so grid_ cannot outlive its target while in use; the parent is not
  // owned and is therefore held by a QPointer.
  ParentColorLink(XyxGrid* grid, QWidget* parent) : QObject(grid), grid_(grid), parent_(parent) {
    setObjectName(QString::fromLatin1(kName));
    parent->installEventFilter(this);
    Apply();
  }
  void Apply() {
    if (parent_) grid_->SetColor(kv::GetControlColor(parent_));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parent_ && e->type() == QEvent::PaletteChange) Apply();
    // False lets the parent go on to handle its own event.
    return false;
  }

 private:
  XyxGrid* grid_;
  QPointer<QWidget> parent_;
};

// Strips every code unit up to 0x20 at both ends, control characters included. A full-width space
// (U+3000) stays, which QString::trimmed would remove.
QString TrimBlanks(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 0x20) ++begin;
  while (end > begin && text[end - 1].unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

void DrawItem(QObject* sender, QTreeWidgetItem* item, kv::Canvas& canvas, bool& defaultDraw, bool withCheck) {
  // Set before the checks below, so the default drawing stays off even when nothing is drawn here.
  defaultDraw = false;
  auto* view = qobject_cast<TListView2*>(sender);
  if (!view || !item) return;
  const int index = view->indexOfTopLevelItem(item);
  // A nested item has index -1; without the first test it would count as selected whenever the
  // list's ItemIndex is -1 too.
  const bool selected = index >= 0 && index == view->GetItemIndex();
  const QRect bounds = view->ItemBounds(item);
  const TColor fill = selected ? kSelectColor : clWhite;
  canvas.brush = kv::Brush{fill, bsSolid};
  canvas.pen = kv::Pen{fill, 1, psSolid, {}};
  canvas.FillRect(bounds);
  canvas.font.color = !view->isEnabled() ? TColor(0x2D2D2D) : selected ? clWhite : clBlack;

  const QString caption = TrimBlanks(item->text(0));
  const int th = canvas.TextHeight(caption.isEmpty() ? QStringLiteral("あ") : caption);
  // One offset serves all columns, so their texts line up: a row 20 high with text 14 high starts
  // 3 pixels down.
  const int v = (bounds.height() - th) / 2;
  const QRect label = view->ItemLabelRect(item, 0);
  // A text wider than its column ends in "…" (the list shows it whole as
  // a tooltip).
  view->DrawCellText(canvas, item, 0, label, label.left() + (withCheck ? 22 : 4), label.top() + v, caption);
  if (withCheck) canvas.Draw(label.left(), label.top(), kv::CheckListPicture(item->checkState(0) == Qt::Checked));
  for (int column = 1; column < view->columnCount(); ++column) {
    const QRect r = view->ItemLabelRect(item, column);
    view->DrawCellText(canvas, item, column, r, r.left() + 4, r.top() + v, QLatin1Char(' ') + item->text(column));
  }
}

QImage MakeCheckPicture(bool checked) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  kv::Canvas canvas(&image);
  canvas.pen = kv::Pen{0x808080, 1, psSolid, {}};
  canvas.brush = kv::Brush{clWhite, bsSolid};
  canvas.Rectangle(1, 1, 14, 14);
  if (checked) {
    canvas.pen = kv::Pen{clBlack, 1, psSolid, {}};
    // The tick is drawn twice, the second time one pixel lower, to make the stroke thicker.
    for (int dy = 0; dy < 2; ++dy) {
      canvas.MoveTo(4, 7 + dy);
      canvas.LineTo(6, 9 + dy);
      canvas.LineTo(11, 4 + dy);
    }
  }
  return image;
}

}  // namespace

bool StyleTitleBar(QWidget* Form) {
  kv::TitleBar* bar = kv::TitleBar::Install(Form);
  // Without a bar there is nothing to style, and that still counts as success.
  if (!bar) return true;
  bar->SetSystemButtons(false);
  bar->SetSystemColors(false);
  bar->SetSystemHeight(false);
  bar->SetHeight(35);
  bar->SetBackgroundColor(0xA56110);
  bar->SetButtonBackgroundColor(0xA56110);
  bar->SetButtonForegroundColor(0xFFFFFF);
  bar->SetForegroundColor(0xFFFFFF);
  bar->SetButtonHoverBackgroundColor(0xCE7918);
  bar->SetInactiveBackgroundColor(0xB58242);
  bar->SetButtonInactiveBackgroundColor(0xB58242);
  bar->SetInactiveForegroundColor(0xD6BA94);
  return true;
}

bool StyleButton(TBitBtn2* Button) {
  if (Button) StyleBitBtn(Button, 0x331A00, 0xF9DFBF, 0xF1B872);
  return true;
}

bool StyleButtonRed(TBitBtn2* Button) {
  if (Button) StyleBitBtn(Button, 0x000033, 0xE3E3FF, 0xB5B5FF);
  return true;
}

bool StyleButtonGreen(TBitBtn2* Button) {
  if (Button) StyleBitBtn(Button, 0x003300, 0xCFFFBF, 0x82FF57);
  return true;
}

bool StyleSpeedButton(TSpeedButton2* Button) {
  if (!Button) return true;
  kv::VclFont font = Button->GetFont();
  font.name = ButtonFontName();
  font.color = 0x301E05;
  Button->SetFont(font);
  Button->SetColor(0xFFFFFF);
  Button->SetDownColor(0xF7E7C6);
  Button->SetMouseEnterColor(0xF7E7C6);
  Button->SetMouseDownColor(0xF1B872);
  Button->SetDisableFontColor(0x808080);
  Button->SetBorderColor(0xC0C0C0);
  Button->SetDownBorderColor(0x8C6129);
  Button->SetDownFontColor(0xFF0000);
  return true;
}

bool StyleGrid(XyxGrid* Grid) {
  if (!Grid) return true;
  if (QWidget* parent = Grid->parentWidget()) {
    // Searched as a plain QObject by name, since ParentColorLink has no Q_OBJECT macro to be found
    // by type. Only direct children count, so a link of some nested grid is not taken for this
    // one.
    auto* link = Grid->findChild<QObject*>(QString::fromLatin1(ParentColorLink::kName), Qt::FindDirectChildrenOnly);
    if (link)
      static_cast<ParentColorLink*>(link)->Apply();  // only this unit names an object so
    else
      new ParentColorLink(Grid, parent);
  }
  Grid->SetActiveCellColor(ColorSettings.COLOR_GRIDSELROWCOLOR);
  Grid->SetSelectCellColor(ColorSettings.COLOR_GRIDSELROWCOLOR);
  Grid->SetCellBorderColor(0xB99D7F);
  Grid->SetFixedColor(0xF1F1F1);
  return true;
}

void DrawListItem(QObject* Sender, QTreeWidgetItem* Item, kv::Canvas& Canvas, bool& DefaultDraw) {
  DrawItem(Sender, Item, Canvas, DefaultDraw, false);
}

void DrawCheckListItem(QObject* Sender, QTreeWidgetItem* Item, kv::Canvas& Canvas, bool& DefaultDraw) {
  DrawItem(Sender, Item, Canvas, DefaultDraw, true);
}

bool SizeFormToButton(QWidget* Form, QWidget* Button) {
  if (!Form || !Button) return true;
  int x = Button->x() + Button->width();
  int y = Button->y() + Button->height();
  // Adds the offset of each container between button and form. A button at (100, 200) sized 80 x
  // 30 in a panel at (10, 40) ends at (190, 270), so the form becomes 203 x 283.
  for (QWidget* p = Button->parentWidget(); p && p != Form && !p->isWindow(); p = p->parentWidget()) {
    x += p->x();
    y += p->y();
  }
  Form->resize(x + 13, y + 13);
  return true;
}

namespace kv {

const QImage& CheckListPicture(bool checked) {
  // Both pictures are painted on the first call, whichever is asked for, and the returned
  // reference stays valid afterwards.
  static const QImage clear = MakeCheckPicture(false);
  static const QImage set = MakeCheckPicture(true);
  return checked ? set : clear;
}

}  // namespace kv
