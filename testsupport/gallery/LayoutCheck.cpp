/*
 * Walks the widgets of a shown window and reports places where the layout fails the user: cut
 * captions, glyphs crossed by lines, inputs too narrow, blank buttons, lists without rows,
 * controls that overlap or leave their parent. CheckLayout runs a Checker, whose Visit goes down
 * the tree depth first, and each check appends to one shared list of findings. The caption checks
 * mostly boil a control down to a Caption (text, font, room) and leave the verdict to Measure,
 * which passes labels on to the crossing check. CheckFitsScreen is a separate entry that compares
 * the window and its command widgets with the screen. The window must be visible and laid out
 * first, since the walk skips hidden widgets and reads real geometry.
 */
#include "LayoutCheck.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

#include "BitBtn2.h"
#include "GroupFrame.h"
#include "LabelTypes.h"
#include "Line.h"
#include "SpeedButton2.h"
#include "SpeedButtonBase.h"
#include "StringGridBase.h"
#include "TitleBar.h"
#include "TAALabel.h"
#include "TWinLabel.h"
#include "WAALabel.h"
#include "WSpeedButton.h"
#include "XyxGrid.h"

namespace kvtest {

// The detail is left out on purpose of identity: two findings that differ only in their measured
// pixels have the same key.
QString LayoutFinding::Key() const {
  return window + QLatin1Char('|') + rule + QLatin1Char('|') + widget + QLatin1Char('|') + text;
}

// The five strings go into one arg call, which replaces all the markers in a single pass, so a
// caption that itself contains "%1" is not expanded.
QString LayoutFinding::Line() const {
  return QStringLiteral("%1: %2 %3 「%4」 %5").arg(window, rule, widget, text, detail);
}

namespace {

// A measure as text, for the findings.
template <typename T>
QString N(T value) {
  // A double comes out in QString's default format with six significant digits, so callers round
  // with ceil or floor first to print whole pixels.
  return QString::number(value);
}

// Qt gives its own helper children names with this prefix, such as a scroll area's viewport. The
// walk still passes through them to reach what they hold; the geometry, blank button and row
// checks leave them out.
bool IsInternal(const QObject* o) { return o->objectName().startsWith(QLatin1String("qt_")); }

// Widgets whose own children are parts of one control: not looked into.
bool IsOnePiece(const QWidget* w) {
  // Visit still runs the checks on such a widget itself and only then stops, so its caption and
  // room are judged but not its inner parts.
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QScrollBar*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
         qobject_cast<const StringGridBase*>(w);
}

// Lines and grips: drawn over whatever lies beneath on purpose. A plain
// widget at most 3 pixels thin, holding nothing, is a line or bar its
// window paints.
bool IsDecoration(const QWidget* w) {
  // The exact class is compared further down, because a cast to QWidget would match every widget.
  if (qobject_cast<const TLine*>(w) || qobject_cast<const QSizeGrip*>(w) ||
      qobject_cast<const QSplitterHandle*>(w))
    return true;
  // A bare QWidget of 1x200 or 200x3 counts as a line; a subclass with its own meta object does
  // not, however thin, nor does a thin container with children.
  if (w->metaObject() == &QWidget::staticMetaObject && (w->width() <= 3 || w->height() <= 3) &&
      w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
    return true;
  // A QLabel is kept out even if it has a line shape, as it may carry a caption that has to be
  // checked.
  if (auto* f = qobject_cast<const QFrame*>(w); f && !qobject_cast<const QLabel*>(w))
    return f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine;
  return false;
}

// Drops each marker and keeps the character after it: "&Save" gives "Save" and "A && B" gives "A &
// B". A single ampersand at the very end has nothing to mark and stays.
QString StripMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      out += text[i];
      continue;
    }
    out += text[i];
  }
  return out;
}

// A caption shown by a widget: the text, the font it is drawn in, the room
// the widget gives it (its line box lies inside, placed by the vertical
// alignment) and the area the widget can show at all.
struct Caption {
  QString text;
  QFont font;
  // Measure holds the text's width against this rectangle's width, and places the text vertically
  // within its height.
  QRectF room;
  Qt::Alignment vertical = Qt::AlignVCenter;
  // Only the top and bottom are compared, with the glyphs and not with the line box, so a line box
  // taller than the widget is fine while the ink still fits.
  QRectF clip;
  Qt::Alignment horizontal = Qt::AlignLeft;
  // Where a control that places its text itself starts it (else the
  // horizontal alignment in the room says).
  std::optional<qreal> textLeft = std::nullopt;
};

// A line a widget draws: the band of pixels it covers, in its parent's
// coordinates, and who draws it.
struct Stroke {
  // In the parent's coordinates so that a label, its siblings and the parent's frame can be
  // compared directly.
  QRectF band;
  QString by;
};

// The four sides of a frame `width` pixels wide drawn inside `r`.
std::vector<QRectF> FrameSides(const QRectF& r, qreal width) {
  // QRectF's bottom and right are the true edges, not the last pixel as in QRect, so no correction
  // by one is needed: a 100x40 rectangle with width 2 gets its lower band at y 38 to 40. The bands
  // overlap at the corners, which does no harm to an intersection test.
  return {QRectF(r.left(), r.top(), r.width(), width), QRectF(r.left(), r.bottom() - width, r.width(), width),
          QRectF(r.left(), r.top(), width, r.height()), QRectF(r.right() - width, r.top(), width, r.height())};
}

// The frame a plain QFrame draws around itself (not a line), 0 for none.
int FrameWidthOf(const QWidget* w) {
  // Labels and scroll areas are QFrames too and get their width here; callers that don't want them
  // must rule them out.
  auto* f = qobject_cast<const QFrame*>(w);
  if (!f || f->frameShape() == QFrame::NoFrame || f->frameShape() == QFrame::HLine ||
      f->frameShape() == QFrame::VLine)
    return 0;
  return f->frameWidth();
}

// Does one walk over one window. Run moves the findings out, so a new Checker is made for each
// walk.
class Checker {
 public:
  Checker(QWidget* window, QString windowName, QStringList emptyByDesign)
      : window_(window), windowName_(std::move(windowName)), emptyByDesign_(std::move(emptyByDesign)) {}

  std::vector<LayoutFinding> Run() {
    Visit(window_);
    return std::move(findings_);
  }

 private:
  // The path is built at once from the live widget, so a finding holds only strings and may
  // outlive the window.
  void Add(const QWidget* w, const char* rule, const QString& text, const QString& detail) {
    findings_.push_back({windowName_, QString::fromLatin1(rule), WidgetPath(w), text, detail});
  }

  void Visit(QWidget* w) {
    // The window itself is only the starting point: the checks compare a widget with its parent,
    // and WidgetPath gives the window an empty path.
    if (w != window_) {
      CheckCaptions(w);
      CheckInputRoom(w);
      CheckBlankButton(w);
      CheckInsideParent(w);
      CheckRowsShown(w);
    }
    // Comes after the widget's own checks, so that a combo box, say, is still judged for its
    // caption and room.
    if (w != window_ && IsOnePiece(w)) return;
    std::vector<QWidget*> shown;
    for (QObject* o : w->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      // Child windows such as dialogs are layouts of their own. isVisible also requires the
      // ancestors to be shown, so a window that was never shown yields no findings.
      if (!child || child->isWindow() || !child->isVisible()) continue;
      shown.push_back(child);
    }
    // The list keeps the order of children(), which is the stacking order from bottom to top;
    // CheckSiblings depends on that.
    CheckSiblings(shown);
    for (QWidget* child : shown) Visit(child);
  }

  // ------------------------------------------------------------ captions
  void Measure(const QWidget* w, const Caption& c, const QString& shownAs = QString()) {
    // Decides whether a caption fits, first in width, then in height, and reports at most one
    // finding. Text of blanks only draws nothing and is dropped here, which also guarantees that
    // at least one line below replaces the extreme start values of inkTop and inkBottom.
    if (c.text.trimmed().isEmpty()) return;
    const QFontMetricsF fm(c.font);
    const QStringList lines = c.text.split(QLatin1Char('\n'));
    qreal width = 0, inkTop = 1e9, inkBottom = -1e9;
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].isEmpty()) continue;
      // Blanks at the end take room but show nothing.
      QString shown = lines[i];
      while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
      // The widest line decides, measured without its trailing blanks.
      width = std::max(width, fm.horizontalAdvance(shown));
      // The tight rectangle is relative to the baseline, so its top is usually negative. Adding
      // the ascent and the line offset turns it into a distance from the text's top: with spacing
      // 15, ascent 12 and a glyph top of -9, the second line's ink starts at 15 + 12 - 9 = 18.
      const QRectF ink = fm.tightBoundingRect(lines[i]);
      inkTop = std::min(inkTop, i * fm.lineSpacing() + fm.ascent() + ink.top());
      inkBottom = std::max(inkBottom, i * fm.lineSpacing() + fm.ascent() + ink.bottom());
    }
    // The caption as it appears in the finding, and so in its key.
    const QString label = shownAs.isEmpty() ? c.text : shownAs;
    QRectF ink;  // where the glyphs lie, in the widget's coordinates (y from the text's top)
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].isEmpty()) continue;
      // The full line is measured here, trailing blanks included, since they shift a right-aligned
      // or centred line; the width above leaves them out.
      const qreal lineWidth = fm.horizontalAdvance(lines[i]);
      qreal x = c.room.left();
      if (c.textLeft)
        x = *c.textLeft;
      else if (c.horizontal & Qt::AlignRight)
        x = c.room.right() - lineWidth;
      else if (c.horizontal & Qt::AlignHCenter)
        x = c.room.left() + (c.room.width() - lineWidth) / 2;
      // The union of all lines gives one rectangle for the crossing check. Its y still counts from
      // the text's top, which is known only further down.
      const QRectF glyphs = fm.tightBoundingRect(lines[i]);
      ink |= QRectF(x + glyphs.left(), i * fm.lineSpacing() + fm.ascent() + glyphs.top(), glyphs.width(),
                    glyphs.height());
    }
    // Up to one pixel too many is let pass: in a room of 60 px, a text of 60.8 fits and one of
    // 61.4 is cut, reported as 62 px.
    if (width > c.room.width() + 1.0) {
      Add(w, "cut", label,
          QStringLiteral("text %1 px wide, room %2 px").arg(N(std::ceil(width)), N(std::floor(c.room.width()))));
      return;
    }
    // The last line adds its height, not the line spacing. Two lines with spacing 15 and height 14
    // take 29 px, so centred in a room of 20 px they start at -4.5.
    const qreal height = (lines.size() - 1) * fm.lineSpacing() + fm.height();
    qreal top = c.room.top();
    if (c.vertical & Qt::AlignBottom)
      top = c.room.bottom() - height;
    else if (c.vertical & Qt::AlignVCenter)
      top = c.room.top() + (c.room.height() - height) / 2;
    // The larger overshoot at the top or bottom, negative while the ink lies inside. In the
    // example above, ink from 3 to 27 lands at -1.5 to 22.5; a widget 20 px high misses 1.5 px
    // above and 2.5 below, so over is 2.5 and the caption counts as cut.
    const qreal over = std::max(c.clip.top() - (top + inkTop), top + inkBottom - c.clip.bottom());
    if (over > 1.0) {
      Add(w, "cut", label,
          QStringLiteral("glyphs %1 px high, %2 px of them beyond the widget's %3 px")
              .arg(N(std::ceil(inkBottom - inkTop)), N(std::ceil(over)), N(c.clip.height())));
      return;
    }
    // Reached only by captions that fit. The shift by top turns the ink's y into the widget's own
    // coordinates.
    if (IsLabel(w)) CheckCrossing(w, ink.translated(0, top), label);
  }

  // ------------------------------------------------------------ crossings
  // A label's glyphs must stay clear of the lines drawn over or around
  // them: its own frame, the frame of its parent, and the lines, bars and
  // framed boxes among its siblings.
  void CheckCrossing(const QWidget* w, const QRectF& ink, const QString& label) {
    if (ink.isEmpty()) return;
    // Touching is no crossing: half a pixel of the glyphs' edges is spared.
    const QRectF glyphs = ink.adjusted(0.5, 0.5, -0.5, -0.5).translated(w->pos());
    // Both sides are in the parent's coordinates by now. The first stroke hit ends the search, so
    // a label gets one finding even if several lines cross it; the reported position stays
    // relative to the label.
    for (const Stroke& stroke : StrokesAround(w)) {
      if (!glyphs.intersects(stroke.band)) continue;
      Add(w, "crossed", label,
          QStringLiteral("glyphs at %1,%2 %3x%4 crossed by %5")
              .arg(N(std::floor(ink.x())), N(std::floor(ink.y())), N(std::ceil(ink.width())), N(std::ceil(ink.height())),
                   stroke.by));
      return;
    }
  }

  // The lines drawn where a widget lies, in its parent's coordinates.
  std::vector<Stroke> StrokesAround(const QWidget* w) {
    // Collects the label's own frame, then its parent's, then lines and frames among its siblings.
    // Stacking order plays no part: a line counts whether it lies above or below the label.
    std::vector<Stroke> strokes;
    auto frame = [&strokes](const QRectF& r, qreal width, const QString& by) {
      for (const QRectF& side : FrameSides(r, width)) strokes.push_back({side, by});
    };
    // geometry() is already in the parent's coordinates, unlike rect().
    const QRectF own(w->geometry());
    // The house labels are asked before the general QFrame case, because each tells in its own way
    // whether it has a border. A pen width of 0 still counts as one pixel.
    if (auto* l = qobject_cast<const TWinLabel*>(w)) {
      const kv::Pen& pen = l->GetBorderDraw() ? l->GetPen() : l->GetNoCaptionPen();
      if (l->DrawsFrame()) frame(own, std::max(1, pen.width), QStringLiteral("its own frame"));
    } else if (auto* a = qobject_cast<const TAALabel*>(w); a && a->GetBorderStyle() != bsNone) {
      frame(own, 1, QStringLiteral("its own frame"));
    } else if (auto* b = qobject_cast<const TWAALabel*>(w); b && b->GetBorderStyle() != bsNone) {
      frame(own, 1, QStringLiteral("its own frame"));
    } else if (const int width = FrameWidthOf(w); width > 0) {
      frame(own, width, QStringLiteral("its own frame"));
    }
    QWidget* parent = w->parentWidget();
    if (!parent) return strokes;
    // Uses the parent's rect(), as strokes are in the parent's own coordinates. A scroll area is
    // left out because its frame runs around the viewport, not through what it shows.
    if (const int width = FrameWidthOf(parent); width > 0 && !qobject_cast<QAbstractScrollArea*>(parent))
      frame(QRectF(parent->rect()), width, QStringLiteral("the frame of ") + WidgetPath(parent));
    for (QObject* o : parent->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == w || sibling->isWindow() || !sibling->isVisible() || IsInternal(sibling)) continue;
      const QRectF g(sibling->geometry());
      // A line or bar blocks its whole area, a box only its four sides, so a label may sit inside
      // a framed panel. Framed siblings that carry a caption or take input are not strokes; a real
      // collision with them is for CheckSiblings.
      if (IsDecoration(sibling))
        strokes.push_back({g, WidgetPath(sibling)});
      else if (const int width = FrameWidthOf(sibling); width > 0 && IsSurface(sibling))
        frame(g, width, QStringLiteral("the frame of ") + WidgetPath(sibling));
    }
    return strokes;
  }

  // In the widget's own coordinates, with the origin at its top left corner.
  static QRectF Whole(const QWidget* w) { return QRectF(w->rect()); }

  // Room of the house controls that place the caption themselves.
  void HouseLabel(const QWidget* w, const QString& text, const kv::VclFont& vfont, TAlignment align,
                  TTextLayout layout, int margin, QPoint shift = {}) {
    // CaptionOrigin gives the final top left corner, so the room starts at that y with top
    // alignment and Measure does not centre the text a second time. The room's width loses the
    // margin on both sides: 80 px wide with margin 2 leaves 76. The start x matters only to the
    // crossing check.
    const QFont font = kv::toQFont(vfont);
    const QFontMetrics fm(font);
    const int tw = fm.horizontalAdvance(text), th = fm.height();
    const QPoint at = kv::CaptionOrigin(align, layout, w->width(), w->height(), tw, th, margin) + shift;
    Caption c{text, font, QRectF(margin, at.y(), w->width() - 2 * margin, th), Qt::AlignTop, Whole(w)};
    c.textLeft = at.x();
    Measure(w, c);
  }

  void CheckCaptions(QWidget* w) {
    // House controls first: several build on Qt classes but draw their own
    // caption, which is what counts.
    if (auto* b = qobject_cast<TBitBtn2*>(w)) return BitBtnCaption(b);
    if (auto* b = qobject_cast<kv::SpeedButton*>(w)) return SpeedCaption(b);
    if (auto* l = qobject_cast<TAALabel*>(w))
      return HouseLabel(w, l->GetCaption(), l->GetFont(), l->GetAlignment(), l->GetLayout(),
                        l->GetBorderStyle() != bsNone ? 2 : 0, QPoint(l->GetdX(), l->GetdY()));
    if (auto* l = qobject_cast<TWAALabel*>(w))
      return HouseLabel(w, l->GetCaption(), l->GetFont(), l->GetAlignment(), l->GetLayout(),
                        l->GetBorderStyle() != bsNone ? 2 : 0);
    if (auto* l = qobject_cast<TWinLabel*>(w)) {
      // One flag picks both the text and its font, so that a placeholder is measured as it is
      // drawn.
      const bool none = l->ShowsPlaceholder();
      return HouseLabel(w, none ? l->GetNoCaption() : l->GetCaption(), none ? l->GetNoCaptionFont() : l->GetFont(),
                        l->GetAlignment(), l->GetLayout(), l->TextMargin());
    }
    if (auto* g = qobject_cast<kv::GroupFrame*>(w)) {
      // The title starts 6 px from the left and may run to 1 px before the right edge: 6 + (width
      // - 7) = width - 1.
      const QFont font = kv::toQFont(g->GetFont());
      return Measure(w, {g->title(), font, QRectF(6, 0, w->width() - 7, QFontMetrics(font).height() + 2),
                         Qt::AlignTop, Whole(w)});
    }
    if (auto* l = qobject_cast<QLabel*>(w)) return LabelCaption(l);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return ButtonCaption(b);
    if (auto* g = qobject_cast<QGroupBox*>(w)) return GroupCaption(g);
    if (auto* t = qobject_cast<QTabBar*>(w)) return TabCaptions(t);
    if (auto* h = qobject_cast<QHeaderView*>(w)) return HeaderCaptions(h);
    if (auto* g = qobject_cast<StringGridBase*>(w)) return GridHeaderCaptions(g);
    // An editable combo box is left out: its text sits in a line edit, which scrolls and need not
    // show it whole.
    if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) return ComboCaption(c);
  }

  void LabelCaption(QLabel* l) {
    // A label with a picture has no text to measure.
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    QRect cr = l->contentsRect();
    const int m = l->margin();
    cr.adjust(m, m, -m, -m);
    int indent = l->indent();
    // QLabel's rule for a negative indent: with a frame the text is set in by half the width of an
    // "x", without one not at all.
    if (indent < 0 && l->frameWidth() > 0) indent = QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
      // The indent applies only at the edge the text is aligned to, so centred text keeps the
      // whole width.
      const Qt::Alignment a = l->alignment();
      if (a & Qt::AlignLeft) cr.setLeft(cr.left() + indent);
      if (a & Qt::AlignRight) cr.setRight(cr.right() - indent);
      if (a & Qt::AlignTop) cr.setTop(cr.top() + indent);
      if (a & Qt::AlignBottom) cr.setBottom(cr.bottom() - indent);
    }
    // An ampersand marks a shortcut only when the label has a buddy; otherwise it is drawn and has
    // to be measured.
    const QString text = l->buddy() ? StripMnemonic(l->text()) : l->text();
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    // Rich or wrapped text breaks into lines only when laid out, so a QTextDocument does that,
    // without the margin it has by default. Such labels are judged here in full: they go neither
    // through Measure nor to the crossing check.
    if (rich || l->wordWrap()) {
      QTextDocument doc;
      doc.setDefaultFont(l->font());
      doc.setDocumentMargin(0);
      if (rich)
        doc.setHtml(l->text());
      else
        doc.setPlainText(text);
      // With the wrap width set to the room, the ideal width can exceed it only through something
      // that does not break, such as one 90 px word in a room of 70. Too many lines show up in the
      // height instead.
      if (l->wordWrap()) doc.setTextWidth(cr.width());
      const qreal width = doc.idealWidth(), height = doc.size().height();
      const QString plain = doc.toPlainText();
      if (width > cr.width() + 1.0)
        Add(l, "cut", plain, QStringLiteral("text %1 px wide, room %2 px").arg(N(std::ceil(width)), N(cr.width())));
      else if (height > l->height() + 1.0)
        Add(l, "cut", plain,
            QStringLiteral("text %1 px high, widget %2 px").arg(N(std::ceil(height)), N(l->height())));
      return;
    }
    Caption c{text, l->font(), QRectF(cr), l->alignment() & Qt::AlignVertical_Mask, Whole(l)};
    // In a right-to-left layout, left alignment means the leading side, so it is turned into the
    // side really used.
    c.horizontal = QStyle::visualAlignment(l->layoutDirection(), l->alignment()) & Qt::AlignHorizontal_Mask;
    Measure(l, c);
  }

  void ButtonCaption(QAbstractButton* b) {
    const QString text = StripMnemonic(b->text());
    if (text.isEmpty()) return;
    // Other kinds of button keep this whole rectangle as their room.
    QRect room = b->rect();
    if (auto* push = qobject_cast<QPushButton*>(b)) {
      // The style works out the contents from this option, so it has to describe the button as it
      // is painted; a flat button or one with a menu can have other margins.
      QStyleOptionButton opt;
      opt.initFrom(push);
      opt.text = push->text();
      opt.icon = push->icon();
      opt.iconSize = push->iconSize();
      if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
      if (push->menu()) opt.features |= QStyleOptionButton::HasMenu;
      room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
      // The picture and a gap of 4 px come off the room: a 16 px icon moves the left edge by 20.
      // Only the width left matters, as buttons do not get the crossing check.
      if (!push->icon().isNull()) room.setLeft(room.left() + push->iconSize().width() + 4);
      if (push->menu()) room.setRight(room.right() - push->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, push));
    } else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
      QStyleOptionButton opt;
      opt.initFrom(b);
      opt.text = b->text();
      opt.icon = b->icon();
      opt.iconSize = b->iconSize();
      const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
      // The contents rectangle lies beside the indicator, so the box or dot is already taken off.
      room = b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
      if (!b->icon().isNull()) room.setLeft(room.left() + b->iconSize().width() + 4);
    } else if (auto* tool = qobject_cast<QToolButton*>(b)) {
      // The text is set but not drawn in this style, so it cannot be cut.
      if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
      room = tool->rect().adjusted(3, 3, -3, -3);
      if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        room.setLeft(room.left() + tool->iconSize().width() + 4);
      if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        room.setTop(room.top() + tool->iconSize().height() + 2);
    }
    Measure(b, {text, b->font(), QRectF(room), Qt::AlignVCenter, Whole(b)});
  }

  // With the glyph on top, picture, spacing and text form one block centred in the height. For
  // height 60, glyph 24, spacing 4 and text 14 the block is 42 high and starts at 9, so the text
  // lies at 37 to 51. In the other layouts the glyph's width and the spacing come off the room at
  // the left; the side does not matter, because only the remaining width is judged.
  void BitBtnCaption(TBitBtn2* b) {
    const QString& text = b->GetCaption();
    if (text.isEmpty()) return;
    const QFont font = kv::toQFont(b->GetFont());
    const QFontMetrics fm(font);
    const QImage& glyph = b->GetBitmap();
    const int W = b->width(), H = b->height(), th = fm.height();
    QRectF room(1, 1, W - 2, H - 2);
    Qt::Alignment vertical = Qt::AlignVCenter;
    if (!glyph.isNull()) {
      if (b->GetLayout() == bb2Top) {
        const int T = glyph.height() + b->GetSpacing() + th;
        room = QRectF(1, (H - T) / 2 + glyph.height() + b->GetSpacing(), W - 2, th);
        vertical = Qt::AlignTop;
      } else {
        room.setLeft(room.left() + glyph.width() + b->GetSpacing());
      }
    }
    Measure(b, {text, font, room, vertical, Whole(b)});
  }

  static QString SpeedText(const kv::SpeedButton* b) {
    // This class keeps its caption under another getter, so it has to be asked before the general
    // one. SpeedCaption and CheckBlankButton both go through here and thus agree on what is shown.
    if (auto* w = qobject_cast<const TWSpeedButton*>(b)) return w->GetWCaption();
    return b->GetCaption();
  }

  static QImage SpeedGlyph(const kv::SpeedButton* b) {
    // The button's own bitmap wins when it is set; otherwise the base class's first glyph is used,
    // which may be null.
    if (auto* s = qobject_cast<const TSpeedButton2*>(b); s && !s->GetBitmap().isNull()) return s->GetBitmap();
    return b->FirstGlyph();
  }

  void SpeedCaption(kv::SpeedButton* b) {
    const QString text = SpeedText(b);
    if (text.isEmpty()) return;
    const QFont font = kv::toQFont(b->GetFont());
    const QImage glyph = SpeedGlyph(b);
    // Without a picture there is nothing to space from, so the gap falls away.
    const int gap = glyph.isNull() ? 0 : b->GetSpacing();
    // A negative margin counts as 1 px here.
    const int inset = b->GetMargin() < 0 ? 1 : b->GetMargin();
    QRectF room(1, 1, b->width() - 2, b->height() - 2);
    // Beside a glyph the text loses width: at 100 px wide with a negative margin, glyph 16 and gap
    // 4 it has 100 - 1 - 1 - 16 - 4 = 78. Above or below a glyph it keeps the width and the room
    // loses height.
    const bool horizontal = b->GetLayout() == blGlyphLeft || b->GetLayout() == blGlyphRight;
    if (horizontal)
      room = QRectF(inset, 1, b->width() - inset - 1 - glyph.width() - gap, b->height() - 2);
    else
      room = QRectF(1, 1, b->width() - 2, b->height() - 2 - glyph.height() - gap);
    Measure(b, {text, font, room, Qt::AlignVCenter, Whole(b)});
  }

  void GroupCaption(QGroupBox* g) {
    if (g->title().isEmpty()) return;
    // The option is filled by hand from the box's state; a check box in the title, for instance,
    // moves the label along.
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // Only the part of the label that lies inside the box counts as room, so a title running past
    // the edge is found as too wide.
    const QRectF room = QRectF(label).intersected(QRectF(g->rect()));
    Measure(g, {StripMnemonic(g->title()), g->font(), room, Qt::AlignVCenter, Whole(g)});
  }

  void TabCaptions(QTabBar* t) {
    const int space = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
    for (int i = 0; i < t->count(); ++i) {
      if (!t->isTabVisible(i)) continue;
      const QString text = StripMnemonic(t->tabText(i));
      QRect r = t->tabRect(i);
      // QRect's right is the last pixel inside: in a bar 200 px wide a tab may end at 199, and one
      // ending at 200 is reported. Its caption is then not measured as well, which would report
      // the same tab twice.
      if (r.right() > t->width() - 1 || r.left() < 0) {
        Add(t, "cut", text, QStringLiteral("tab at %1..%2 beyond the bar's %3 px").arg(N(r.left()), N(r.right()), N(t->width())));
        continue;
      }
      // The style's horizontal space is shared between both sides: 24 px leave 12 at each end.
      QRectF room(r.adjusted(space / 2, 0, -space / 2, 0));
      if (!t->tabIcon(i).isNull()) room.setLeft(room.left() + t->iconSize().width() + 4);
      // Clipped to the tab's own rectangle rather than to the whole bar.
      Measure(t, {text, t->font(), room, Qt::AlignVCenter, QRectF(r)}, text);
    }
  }

  void HeaderCaptions(QHeaderView* h) {
    if (!h->model() || h->orientation() != Qt::Horizontal) return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int v = 0; v < h->count(); ++v) {
      // The loop runs in visual order, while sizes, captions and fonts are asked by logical index;
      // the two differ once the user has moved a column.
      const int logical = h->logicalIndex(v);
      if (h->isSectionHidden(logical) || h->sectionSize(logical) <= 0) continue;
      const QString text = h->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
      QFont font = h->font();
      const QVariant f = h->model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
      // The model may give a section a font of its own, for instance a bold one, which takes more
      // width.
      if (f.canConvert<QFont>()) font = f.value<QFont>();
      // An 80 px section with margin 4 has 72 px for text. If it shows the sort mark, say 12 px
      // wide, that mark and one more margin come off, leaving 56.
      int width = h->sectionSize(logical) - 2 * margin;
      if (h->isSortIndicatorShown() && h->sortIndicatorSection() == logical)
        width -= h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
      const QRectF room(h->sectionViewportPosition(logical) + margin, 0, width, h->height());
      Measure(h, {text, font, room, Qt::AlignVCenter, QRectF(0, 0, h->viewport()->width(), h->height())});
    }
  }

  // Reads only the fixed rows at the top, which hold the column captions. Each cell is measured as
  // if it stood at the left edge: its x has no influence, only its width less 2 px on either side.
  void GridHeaderCaptions(StringGridBase* g) {
    int y = 0;
    for (int row = 0; row < g->FixedRows() && row < g->RowCount(); ++row) {
      const int rh = g->RowHeights(row);
      for (int col = 0; col < g->ColCount(); ++col) {
        const int cw = g->ColWidths(col);
        if (cw <= 0 || rh <= 0) continue;
        const QString text = g->Cells(col, row);
        Measure(g, {text, g->font(), QRectF(2, y, cw - 4, rh), Qt::AlignVCenter, QRectF(0, y, cw, rh)});
      }
      // Runs after the inner loop, so that the next fixed row starts below this one.
      y += rh;
    }
  }

  void ComboCaption(QComboBox* c) {
    if (c->currentText().isEmpty()) return;
    // The style subtracts the drop-down button and the frame from the field; another 2 px at each
    // side are kept clear of the text.
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    Measure(c, {c->currentText(), c->font(), QRectF(room).adjusted(2, 0, -2, 0), Qt::AlignVCenter, Whole(c)});
  }

  // ------------------------------------------------------------ inputs
  void CheckInputRoom(QWidget* w) {
    // Works out the width left for typing in each kind of input and wants room for two digits at
    // least. A framed line edit 40 px wide with a 20 px button inside has 40 - 4 - 4 - 20 = 12 px;
    // if "00" takes 14, it is reported as narrow.
    int room = -1;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The editor inside a combo or spin box is no input of its own; the outer control is judged
      // instead.
      if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return;
      // Read only and without a frame, it merely displays text and needs no room for typing.
      if (e->isReadOnly() && !e->hasFrame()) return;
      room = e->width() - (e->hasFrame() ? 4 : 0) - 4;
      // Buttons inside the box (a drop-down or a calendar button) take room too.
      for (QObject* o : e->children())
        if (auto* inside = qobject_cast<QWidget*>(o); inside && inside->isVisible()) room -= inside->width();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      opt.editable = c->isEditable();
      opt.frame = c->hasFrame();
      room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 4;
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
      QStyleOptionSpinBox opt;
      opt.initFrom(s);
      opt.frame = s->hasFrame();
      opt.buttonSymbols = s->buttonSymbols();
      // The arrows must be named when they are present, so that the style can keep them out of the
      // edit field.
      opt.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxFrame;
      if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
      room = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s).width() - 4;
    } else {
      return;
    }
    const int need = QFontMetrics(w->font()).horizontalAdvance(QStringLiteral("00"));
    if (room < need)
      Add(w, "narrow", QString(), QStringLiteral("room %1 px for text, two digits take %2 px").arg(N(room), N(need)));
  }

  // ------------------------------------------------------------ buttons
  void CheckBlankButton(QWidget* w) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    // A button without any area draws nothing in any case.
    if (!b || IsInternal(b) || b->width() <= 0 || b->height() <= 0) return;
    bool shows = false;
    // The house buttons come first because their caption and picture are read from their own
    // getters. Check boxes and radio buttons always pass, as they draw an indicator even without a
    // text.
    if (auto* bb = qobject_cast<TBitBtn2*>(b))
      shows = !bb->GetCaption().trimmed().isEmpty() || !bb->GetBitmap().isNull();
    else if (auto* sb = qobject_cast<kv::SpeedButton*>(b))
      shows = !SpeedText(sb).trimmed().isEmpty() || !SpeedGlyph(sb).isNull();
    else if (auto* tb = qobject_cast<QToolButton*>(b))
      shows = !tb->text().trimmed().isEmpty() || !tb->icon().isNull() || tb->arrowType() != Qt::NoArrow;
    else
      shows = !b->text().trimmed().isEmpty() || !b->icon().isNull() ||
              qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    // A button may carry its caption as a child label.
    if (!shows)
      for (auto* label : b->findChildren<QLabel*>())
        if (label->isVisible() && (!label->text().trimmed().isEmpty() || !label->pixmap().isNull())) shows = true;
    if (!shows) Add(b, "blank", b->text(), QStringLiteral("draws neither a caption nor a picture"));
  }

  // ------------------------------------------------------------ lists
  // A list or grid the window shows in use without a single row of data.
  // The gallery's project has data for every list, so an empty one did not
  // read it (or hides it), unless the window's state leaves it empty.
  void CheckRowsShown(QWidget* w) {
    // A greyed list is one the window's state leaves out of use.
    if (IsInternal(w) || !w->isEnabled() || emptyByDesign_.contains(w->objectName())) return;
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      // Rows are counted under the view's root index, since a view may show just one branch of its
      // model.
      if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0)
        Add(w, "empty", QString(), QStringLiteral("a list without rows"));
      return;
    }
    auto* grid = qobject_cast<StringGridBase*>(w);
    if (!grid) return;
    // Such a grid is asked for the text it displays, with row before column; Cells takes the
    // column first.
    auto* xyx = qobject_cast<XyxGrid*>(w);
    // At most 50 rows below the fixed ones are read: with 1 fixed row out of 200 these are rows 1
    // to 50. The first cell with a text ends the check.
    const int last = std::min(grid->RowCount(), grid->FixedRows() + 50);
    for (int row = grid->FixedRows(); row < last; ++row)
      for (int col = 0; col < grid->ColCount(); ++col)
        if (!(xyx ? xyx->GetDispStr(row, col) : grid->Cells(col, row)).trimmed().isEmpty()) return;
    Add(w, "empty", QString(),
        QStringLiteral("%1 rows under the %2 fixed ones, none with a text")
            .arg(N(grid->RowCount() - grid->FixedRows()), N(grid->FixedRows())));
  }

  // ------------------------------------------------------------ geometry
  void CheckInsideParent(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent || IsInternal(w) || IsInternal(parent) || IsDecoration(w)) return;
    // The content of a scroll area may be larger than its viewport; that is what the area is for.
    // The widget's parent is the viewport, hence the step to the parent's parent.
    if (auto* area = qobject_cast<QScrollArea*>(parent->parentWidget()); area && area->widget() == w) return;
    const QRect g = w->geometry();
    if (g.isEmpty()) return;
    const QRect r = parent->rect();
    // A background that covers its parent whole (a picture cropped to it).
    if (IsSurface(w) && g.contains(r)) return;
    // The largest overshoot on the four sides, not positive when the widget fits. In a parent 100
    // px wide (last pixel 99), a child at 60 with width 50 ends at 109 and is 10 px over. There is
    // no tolerance here: one pixel is reported.
    const int over = std::max({r.left() - g.left(), r.top() - g.top(), g.right() - r.right(), g.bottom() - r.bottom()});
    if (over > 0)
      Add(w, "outside", QString(),
          QStringLiteral("at %1,%2 %3x%4 in a parent of %5x%6")
              .arg(N(g.x()), N(g.y()), N(g.width()), N(g.height()), N(r.width()), N(r.height())));
  }

  // A plain surface: shows no caption and takes no input itself.
  static bool IsSurface(const QWidget* w) {
    // A label with only a picture, or with nothing, is a surface, so other controls may lie on it.
    // What none of the tests below names counts as a surface too, so a new kind of captioned or
    // input control has to be added here, or overlaps with it can go unreported.
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().isEmpty();
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTabBar*>(w))
      return false;
    if (auto* l = qobject_cast<const TAALabel*>(w)) return l->GetCaption().isEmpty();
    if (auto* l = qobject_cast<const TWAALabel*>(w)) return l->GetCaption().isEmpty();
    // A label that draws its placeholder shows text even when the caption is empty.
    if (auto* l = qobject_cast<const TWinLabel*>(w)) return l->GetCaption().isEmpty() && !l->GetNoCaptionDraw();
    return true;
  }

  static bool IsLabel(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const TAALabel*>(w) || qobject_cast<const TWAALabel*>(w) ||
           qobject_cast<const TWinLabel*>(w);
  }

  void CheckSiblings(const std::vector<QWidget*>& shown) {
    // Each pair is compared once, the lower widget first, so the two exceptions below can tell
    // background from foreground.
    for (size_t i = 0; i < shown.size(); ++i) {
      QWidget* a = shown[i];
      if (IsInternal(a) || IsDecoration(a)) continue;
      for (size_t j = i + 1; j < shown.size(); ++j) {
        QWidget* b = shown[j];  // drawn over a
        if (IsInternal(b) || IsDecoration(b)) continue;
        const QRect common = a->geometry().intersected(b->geometry());
        // Neighbours may share a border one pixel wide; an overlap counts from 2 px in both
        // directions. Widgets apart from each other have an empty intersection and stop here too.
        if (common.width() < 2 || common.height() < 2) continue;
        // A control put over a background that holds it wholly.
        if (IsSurface(a) && a->geometry().contains(b->geometry())) continue;
        // A label kept behind a panel, shown when the panel hides.
        if (IsSurface(b) && IsLabel(a) && b->geometry().contains(a->geometry())) continue;
        // Filed under the upper widget, with the lower one's path as the text, so that the key
        // tells apart several overlaps of the same widget.
        Add(b, "overlap", WidgetPath(a),
            QStringLiteral("%1x%2 px in common").arg(N(common.width()), N(common.height())));
      }
    }
  }

  QWidget* window_;
  QString windowName_;
  // Object names of lists that may be without rows; CheckRowsShown passes over them.
  QStringList emptyByDesign_;
  std::vector<LayoutFinding> findings_;
};

}  // namespace

// Names a widget by its way down from the window, which is itself left out. Unnamed widgets go by
// class, numbered among unnamed siblings of the same class: the first under "left" is
// "left/QLabel", the third "left/QLabel[2]". Another unnamed sibling placed ahead shifts the
// number, and with it the key of a finding.
QString WidgetPath(const QWidget* widget) {
  QStringList parts;
  for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    QString part = w->objectName();
    if (part.isEmpty()) {
      part = QString::fromLatin1(w->metaObject()->className());
      int index = 0;
      if (const QWidget* p = w->parentWidget()) {
        for (QObject* sibling : p->children()) {
          if (sibling == w) break;
          if (sibling->metaObject() == w->metaObject() && sibling->objectName().isEmpty()) ++index;
        }
      }
      if (index > 0) part += QStringLiteral("[%1]").arg(index);
    }
    parts.prepend(part);
  }
  return parts.join(QLatin1Char('/'));
}

// Checks the window's frame against the usable area of its screen, then each command widget by
// itself, so that a finding names the button or tab bar that cannot be reached.
std::vector<LayoutFinding> CheckFitsScreen(QWidget* window, const QString& windowName) {
  std::vector<LayoutFinding> findings;
  const QScreen* screen = window->screen();
  if (!screen) return findings;
  // Leaves out what the system reserves, such as a task bar.
  const QRect area = screen->availableGeometry();
  const auto size = [](const QRect& r) { return N(r.width()) + QLatin1Char('x') + N(r.height()); };
  const auto at = [&](const QRect& r) {
    return size(r) + QStringLiteral(" at ") + N(r.x()) + QLatin1Char(',') + N(r.y()) + QStringLiteral(" on ") +
           size(area);
  };
  const QRect frame = window->frameGeometry();
  // The size is tested first: a window larger than the screen can never lie within it, and moving
  // it would not help, so it gets just this finding.
  if (frame.width() > area.width() || frame.height() > area.height())
    findings.push_back({windowName, QStringLiteral("screen"), QString(), QStringLiteral("larger than the screen"),
                        at(frame)});
  else if (!area.contains(frame))
    findings.push_back({windowName, QStringLiteral("screen"), QString(), QStringLiteral("beyond the screen"),
                        at(frame)});
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool command = qobject_cast<QAbstractButton*>(w) || qobject_cast<kv::TitleBar*>(w) ||
                         qobject_cast<QTabBar*>(w);
    // Visible relative to the window, which, unlike the walk in Checker, does not need the window
    // itself to be on screen. Widgets in child windows are left out, as those have their own
    // place.
    if (!command || !w->isVisibleTo(window) || w->window() != window) continue;
    if (qobject_cast<QScrollBar*>(w->parentWidget()) || IsInternal(w)) continue;
    // The part of the window that shows the widget: a scrolling area
    // between them shows it in its viewport.
    QRect shown(w->mapToGlobal(QPoint(0, 0)), w->size());
    // Goes up through the ancestors and cuts the rectangle at each viewport, so nested scrolling
    // areas each take their part.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* scroller = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
          scroller && scroller->viewport() == p) {
        const QRect viewport(p->mapToGlobal(QPoint(0, 0)), p->size());
        shown = shown.intersected(viewport);
        // A widget scrolled out of view can be brought into the viewport, so the viewport is
        // judged in its place: a button at y 900 passes if its viewport, from 100 to 500, lies on
        // the screen.
        if (shown.isEmpty()) shown = viewport;
      }
    if (!area.contains(shown)) {
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = StripMnemonic(b->text());
      findings.push_back({windowName, QStringLiteral("screen"), WidgetPath(w), text, at(shown)});
    }
  }
  return findings;
}

// Names in emptyByDesign are compared with object names, not with paths. The screen check is not
// part of this and has to be called separately.
std::vector<LayoutFinding> CheckLayout(QWidget* window, const QString& windowName, const QStringList& emptyByDesign) {
  return Checker(window, windowName, emptyByDesign).Run();
}

}  // namespace kvtest
