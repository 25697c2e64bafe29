#pragma once

// TListView2: the report-style list view of the windows (project, backup,
// history, stock and master lists): columns with a header, one row per item.
//
// The header is filled with HeaderColor and its column texts are drawn on
// it in black while the list is enabled, in DisableFontColor while it is
// disabled. A click on a column header still raises OnColumnClick.
//
// Windows draw the rows themselves through OnCustomDrawItem: the handler
// gets a canvas on the list (its font set to the list's Font) and clears
// DefaultDraw when it has drawn the item; otherwise the row is drawn as
// usual afterwards. ItemIndex is the selected item (the first one in list
// order when several are selected), -1 for none.

#include "Canvas.h"
#include "Component.h"
#include "Graphics.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>
#include <utility>

class TListView2;

namespace kv {

// The header of TListView2.
class ListViewHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit ListViewHeader(TListView2* view);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  TListView2* view_;
};

}  // namespace kv

class TListView2 : public QTreeWidget {
  Q_OBJECT
 public:
  using TCustomDrawItemEvent =
      std::function<void(QObject* Sender, QTreeWidgetItem* Item, kv::Canvas& Canvas, bool& DefaultDraw)>;
  using TColumnClickEvent = std::function<void(QObject* Sender, int Column)>;

  explicit TListView2(QWidget* parent = nullptr);

  TColor GetHeaderColor() const { return headerColor_; }
  // A new value repaints the header; the same value does nothing.
  void SetHeaderColor(TColor value);
  TColor GetDisableFontColor() const { return disableFontColor_; }
  // Stores the value and repaints, also when it is unchanged.
  void SetDisableFontColor(TColor value);

  const kv::VclFont& GetFont() const { return font_; }
  void SetFont(const kv::VclFont& value);

  int GetItemIndex() const;
  // Selects that item alone and makes it current; -1 clears the selection.
  void SetItemIndex(int index);

  // The item's rectangle across every column, in viewport coordinates.
  QRect ItemBounds(const QTreeWidgetItem* item) const;
  // The text area of one column of the item, in viewport coordinates.
  QRect ItemLabelRect(const QTreeWidgetItem* item, int column) const;

  // Draws one column's text of an item as Canvas::TextRect does (r filled,
  // the text from (x, y), nothing beyond r), for the custom drawing of the
  // rows: a text that does not fit from x to r's right edge is cut with
  // "…" (in a code column shortened to its start and its end around "…",
  // kv::ShortenCode), and while it is, the list shows it whole as the
  // cell's tooltip.
  void DrawCellText(kv::Canvas& canvas, const QTreeWidgetItem* item, int column, const QRect& r, int x, int y,
                    const QString& text) const;
  // A column of codes that identify an item (an item number).
  void SetCodeColumn(int column, bool code);
  // The width a column needs to show its header caption whole.
  int HeaderTextRoom(int column) const;
  // The whole text of a cell drawn cut, "" when it was drawn whole.
  QString CutCellText(const QTreeWidgetItem* item, int column) const;
  // Forgets the cut cells, as removing rows does; the next paint tells them.
  void reset() override;

  const TCustomDrawItemEvent& GetOnCustomDrawItem() const { return onCustomDrawItem_; }
  void SetOnCustomDrawItem(TCustomDrawItemEvent handler);
  const TColumnClickEvent& GetOnColumnClick() const { return onColumnClick_; }
  void SetOnColumnClick(TColumnClickEvent handler) { onColumnClick_ = std::move(handler); }
  // The tick boxes a window draws in its rows (DrawCheckListItem) are the
  // window's own: the list never ticks or unticks a row by itself (Qt's
  // own check handling would, at the place of a box it does not draw).
  // With a handler, Space on the current row raises it, as a press on the
  // box does in the window's own mouse handling.
  using TTickToggleEvent = std::function<void(QObject* Sender, QTreeWidgetItem* Item)>;
  const TTickToggleEvent& GetOnTickToggle() const { return onTickToggle_; }
  void SetOnTickToggle(TTickToggleEvent handler) { onTickToggle_ = std::move(handler); }

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

 private:
  TColor headerColor_ = clBtnFace;
  TColor disableFontColor_ = 0x808080;
  kv::VclFont font_;
  TCustomDrawItemEvent onCustomDrawItem_;
  TColumnClickEvent onColumnClick_;
  TTickToggleEvent onTickToggle_;
  // The whole texts of the cells last drawn cut, by item and column.
  mutable std::map<std::pair<const QTreeWidgetItem*, int>, QString> cutTexts_;
  std::set<int> codeColumns_;
};
