/*
 * Draws the items and the empty area of one kind of menu bar and leaves everything else to the
 * base style. For an item, drawControl first paints the background, from the bar's colour map or
 * through the base style, and then the title over it.
 */
#include "TCustomMenuButton2.h"

#include "ActionMainMenuBar2.h"
#include "Canvas.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

TCustomMenuButton2::TCustomMenuButton2() : QProxyStyle() {}

QString TCustomMenuButton2::StripHotKeySuffix(const QString& title) {
  // The last bracket decides and everything from it on is cut: "A(B)(&C)" gives "A(B)",
  // "Open(&O)..." gives "Open", and "A(1)" stays whole.
  const qsizetype open = title.lastIndexOf(QLatin1Char('('));
  if (open >= 0 && open + 1 < title.size() && title[open + 1] == QLatin1Char('&')) return title.left(open).trimmed();
  return title;
}

void TCustomMenuButton2::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  const auto* bar = qobject_cast<const TActionMainMenuBar2*>(widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!bar || (element != CE_MenuBarItem && element != CE_MenuBarEmptyArea)) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const kv::MenuColorMap* map = bar->GetColorMap();
  if (element == CE_MenuBarEmptyArea) {
    if (map)
      painter->fillRect(option->rect, kv::toQColor(map->Color));
    else
      QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  if (!item) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const QRect r = option->rect;
  const bool hot = (option->state & State_Selected) != 0;
  if (map) {
    kv::Canvas c(*painter);
    const TColor fill = hot ? map->BtnSelectedColor : map->Color;
    // An item that is not hot gets a frame in its fill colour, so no border shows.
    const TColor frame = hot ? map->BtnFrameColor : map->Color;
    c.brush = {fill, bsSolid};
    c.pen = {frame, 1, psSolid, {}};
    c.Rectangle(r);
  } else {
    QStyleOptionMenuItem background(*item);
    // The base style is to draw the background alone; with the text left in, the title would
    // appear twice.
    background.text.clear();
    QProxyStyle::drawControl(element, &background, painter, widget);
  }
  painter->save();
  painter->setFont(item->font);
  painter->setPen(map ? kv::toQColor(map->FontColor) : option->palette.color(QPalette::ButtonText));
  if (bar->GetPersistentHotKeys())
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, item->text);
  else
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, StripHotKeySuffix(item->text));
  painter->restore();
}
