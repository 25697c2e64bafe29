#include "PrintLayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "FigureFit.h"
#include "PrintText.h"

namespace kvtest {

namespace {

// Below this (report units) a difference is the arithmetic's, not the page's.
constexpr double kSlack = 0.1;
// Two texts overlap, or a text and a rule cross, when they share more than
// this each way.
constexpr double kTouch = 0.05;

// A text keeps this much paper (millimetres) clear of an upright rule
// beside it; "6|6" flush against the rule reads as "66".
constexpr double kLeastGapMm = 0.3;

// The widest figures a shop prints in a column: counts and amounts.
const QString kWidestCount = QStringLiteral("999,999");
const QString kWidestAmount = QStringLiteral("999,999,999");

QString N(double v) { return QString::number(v, 'f', 1); }

QString At(const QRectF& r) {
  return QStringLiteral("at ") + N(r.left()) + QLatin1Char(',') + N(r.top());
}

// Lays a text control out as the layer draws it: in the control's own units
// (the box divided by the zoom, moved down by `shift`, the font at the size
// it is drawn at), then back onto the page.
void AddText(PrintedPage& page, int item, const QRectF& box, double zoom,
             const kv::PrintTextMetrics& metrics, int alignment, kv::PrintTextMode mode,
             const QString& text, const QString& fontName, double shift = 0) {
  if (box.width() <= 0 || box.height() <= 0 || text.isEmpty()) return;
  const QRectF local(0, shift, box.width() / zoom, box.height() / zoom);
  const kv::PrintTextLayout layout = kv::LayOutPrintText(local, metrics, alignment, mode, text);
  auto toPage = [&](const QRectF& r) {
    return QRectF(box.left() + r.left() * zoom, box.top() + r.top() * zoom, r.width() * zoom,
                  r.height() * zoom);
  };
  PrintedText t;
  t.text = text;
  t.box = box;
  t.clip = toPage(layout.clip);
  t.fontName = fontName;
  t.pixelSize = metrics.PixelSize() * zoom;
  t.item = item;
  for (const kv::PrintTextLine& line : layout.lines) {
    PrintedLine l;
    l.text = line.text;
    l.box = toPage(QRectF(line.left, line.top, line.width, metrics.LineHeight()));
    l.baseline = box.top() + line.baseline * zoom;
    t.lines.push_back(l);
  }
  if (!t.lines.empty()) page.texts.push_back(std::move(t));
}

// The weight of a rule in report units at `zoom` (1 for zoom 100), the
// same on paper and in the PDF.
double RuleUnits(double zoom) { return kv::kRuleWidthPoints * 96.0 / 72.0 * zoom; }

// The ink of a frame's edges or of a line, `pen` wide, as both outputs
// stroke it: centred on the box's edges.
void AddShape(PrintedPage& page, const QRectF& box, TQRShapeType shape, double pen) {
  if (pen <= 0) return;
  const bool area = box.width() > 0 && box.height() > 0;
  const double h = pen / 2;
  const QRectF top(box.left() - h, box.top() - h, box.width() + pen, pen);
  const QRectF bottom(box.left() - h, box.bottom() - h, box.width() + pen, pen);
  const QRectF left(box.left() - h, box.top() - h, pen, box.height() + pen);
  const QRectF right(box.right() - h, box.top() - h, pen, box.height() + pen);
  switch (shape) {
    case qrsHorLine:
      if (box.width() > 0) page.rules.push_back(top);
      break;
    case qrsVertLine:
      if (box.height() > 0) page.rules.push_back(left);
      break;
    case qrsTopAndBottom:
      if (area) page.rules.insert(page.rules.end(), {top, bottom});
      break;
    case qrsRightAndLeft:
      if (area) page.rules.insert(page.rules.end(), {left, right});
      break;
    default:
      if (area) page.rules.insert(page.rules.end(), {top, bottom, left, right});
      break;
  }
}

// The part of a line its glyphs cover: the advance box less the side
// bearings, from the top of a kanji to the bottom of a descender.
QRectF InkOf(const PrintedLine& line, double pixelSize) {
  return QRectF(QPointF(line.box.left() + 0.05 * pixelSize, line.baseline - 0.8 * pixelSize),
                QPointF(line.box.right() - 0.05 * pixelSize, line.baseline + 0.1 * pixelSize));
}

// The ink that is drawn: within the clip. Empty when nothing is.
QRectF DrawnInk(const PrintedText& text, const PrintedLine& line) {
  const QRectF ink = InkOf(line, text.pixelSize);
  if (ink.width() <= 0 || ink.height() <= 0) return {};
  return ink.intersected(text.clip);
}

bool Shares(const QRectF& a, const QRectF& b) {
  const QRectF common = a.intersected(b);
  return common.width() > kTouch && common.height() > kTouch;
}

bool IsHashFill(const QString& text) {
  return !text.isEmpty() && text.count(QLatin1Char('#')) == text.size();
}

bool IsMarkAlone(const QString& text) { return text.trimmed() == QString(QChar(kv::kCutMark)); }

// The caption of the column a cell stands in: the nearest text above the
// cell, over its middle, that is no figure, fill or mark alone.
QString CaptionAbove(const PrintedPage& page, const PrintedText& cell) {
  const double x = cell.box.center().x();
  const PrintedText* best = nullptr;
  for (const PrintedText& t : page.texts) {
    if (&t == &cell || t.box.bottom() > cell.box.top() + kSlack) continue;
    if (t.box.left() > x || t.box.right() < x) continue;
    const QString text = t.text.trimmed();
    if (text.isEmpty() || kv::IsFigureText(text) || IsHashFill(text) || IsMarkAlone(text)) continue;
    if (!best || t.box.bottom() > best->box.bottom()) best = &t;
  }
  QString caption = best ? best->text : QString();
  caption.remove(QLatin1Char('\n'));
  return caption;
}

class Checker {
 public:
  Checker(const PrintedPage& page, const QStringList& values) : page_(page), values_(values) {}

  std::vector<PrintFinding> Run() {
    for (const PrintedText& text : page_.texts) {
      if (page_.hashes) CheckHash(text);
      CheckShortened(text);
      CheckMarkAlone(text);
      for (const PrintedLine& line : text.lines) {
        CheckCut(text, line);
        const QRectF ink = DrawnInk(text, line);
        if (ink.isEmpty()) continue;
        CheckRules(line, ink);
        CheckPaper(line, ink);
      }
    }
    CheckOverlaps();
    return std::move(found_);
  }

 private:
  void Add(const QString& rule, const QString& text, const QString& detail) {
    PrintFinding f{page_.name, rule, text, detail};
    if (keys_.insert(f.Key()).second) found_.push_back(std::move(f));
  }

  void CheckCut(const PrintedText& text, const PrintedLine& line) {
    const QRectF& clip = text.clip;
    const QRectF ink = InkOf(line, text.pixelSize);
    // A line the clip hides wholly shows nothing of itself.
    if (!Shares(ink, clip)) return;
    QStringList where;
    if (ink.left() < clip.left() - kSlack) where << QStringLiteral("left");
    if (ink.right() > clip.right() + kSlack) where << QStringLiteral("right");
    if (ink.top() < clip.top() - kSlack) where << QStringLiteral("top");
    if (ink.bottom() > clip.bottom() + kSlack) where << QStringLiteral("bottom");
    if (where.isEmpty()) return;
    Add(QStringLiteral("cut"), line.text,
        (kv::IsFigureText(line.text) ? QStringLiteral("figure ") : QStringLiteral("text ")) +
            At(line.box) + QStringLiteral(": ") + N(line.box.width()) + QLatin1Char('x') +
            N(line.box.height()) + QStringLiteral(" drawn in ") + N(clip.width()) +
            (clip.height() < 1e4 ? QLatin1Char('x') + N(clip.height()) : QString()) +
            QStringLiteral(", cut at ") + where.join(QStringLiteral(", ")));
  }

  void CheckRules(const PrintedLine& line, const QRectF& ink) {
    for (const QRectF& rule : page_.rules) {
      if (!Shares(ink, rule)) continue;
      Add(QStringLiteral("rule"), line.text,
          At(line.box) + QStringLiteral(": the text crosses the rule at ") + N(rule.left()) +
              QLatin1Char(',') + N(rule.top()) + QLatin1Char(' ') + N(rule.width()) +
              QLatin1Char('x') + N(rule.height()));
      return;
    }
    // A text flush against an upright rule reads into the cell beside it.
    const double least = kLeastGapMm * page_.unitsPerMm;
    for (const QRectF& rule : page_.rules) {
      if (rule.height() <= rule.width()) continue;
      if (std::min(rule.bottom(), ink.bottom()) - std::max(rule.top(), ink.top()) <= kTouch)
        continue;
      const double gap = std::max(rule.left() - ink.right(), ink.left() - rule.right());
      if (gap < 0 || gap >= least) continue;
      Add(QStringLiteral("gap"), line.text,
          At(line.box) + QStringLiteral(": ") + N(gap) + QStringLiteral(" from the rule at ") +
              N(rule.left()) + QStringLiteral(", less than ") + N(least));
      return;
    }
  }

  void CheckPaper(const PrintedLine& line, const QRectF& ink) {
    const QRectF paper(QPointF(0, 0), page_.size);
    if (paper.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(ink)) return;
    Add(QStringLiteral("outside"), line.text,
        At(line.box) + QStringLiteral(": drawn beyond the paper of ") + N(paper.width()) +
            QLatin1Char('x') + N(paper.height()));
  }

  void CheckHash(const PrintedText& text) {
    if (!IsHashFill(text.text)) return;
    const QString caption = CaptionAbove(page_, text);
    const QString name = (caption.isEmpty() ? QStringLiteral("?") : caption) + QStringLiteral(" #");
    const bool count = caption.contains(u'数');
    if (caption.contains(u'日') || kv::IsDateText(text.hidden)) {
      Add(QStringLiteral("hash"), name,
          At(text.box) + QStringLiteral(": a date shown as \"#\" ") + text.hidden);
      return;
    }
    // A code the page should show (an item number of digits) is a text:
    // "#" leaves nothing of it, whatever its length.
    if (values_.contains(text.hidden)) {
      Add(QStringLiteral("hash"), name,
          At(text.box) + QStringLiteral(": the code ") + text.hidden + QStringLiteral(" shown as \"#\""));
      return;
    }
    if (!text.hidden.isEmpty()) {
      QString plain = text.hidden;
      plain.remove(QLatin1Char(','));
      bool read = false;
      const double value = plain.toDouble(&read);
      if (!read || std::fabs(value) > (count ? 999999.0 : 999999999.0)) return;
      Add(QStringLiteral("hash"), name,
          At(text.box) + QStringLiteral(": ") + text.hidden +
              QStringLiteral(" shown as \"#\" in ") + N(text.clip.width()));
      return;
    }
    const QString widest = count ? kWidestCount : kWidestAmount;
    const kv::PrintTextMetrics smallest(text.fontName,
                                        text.pixelSize * kv::kMinFigurePercent / 100.0);
    const double needs = smallest.Width(widest);
    if (needs < text.clip.width()) return;  // what it hides is beyond what a shop prints
    Add(QStringLiteral("hash"), name,
        At(text.box) + QStringLiteral(": ") + widest + QStringLiteral(" needs ") + N(needs) +
            QStringLiteral(" at ") + QString::number(kv::kMinFigurePercent) +
            QStringLiteral(" %, the cell has ") + N(text.clip.width()));
  }

  // A text cut so far that only its mark is left says nothing of its value
  // (a movement's kind printed as "…" in every row).
  void CheckMarkAlone(const PrintedText& text) {
    for (const PrintedLine& line : text.lines) {
      if (!IsMarkAlone(line.text)) continue;
      const QString caption = CaptionAbove(page_, text);
      Add(QStringLiteral("mark"),
          (caption.isEmpty() ? QStringLiteral("?") : caption) + QLatin1Char(' ') + QChar(kv::kCutMark),
          At(line.box) + QStringLiteral(": nothing before the mark in ") + N(text.clip.width()));
      return;
    }
  }

  void CheckShortened(const PrintedText& text) {
    if (text.lines.size() != 1 || values_.isEmpty()) return;
    const QString shown = text.lines.front().text.trimmed();
    if (shown.size() < 2 || shown.endsWith(u'…') || kv::IsFigureText(shown)) return;
    for (const QString& value : values_) {
      if (value.size() <= shown.size() || !value.startsWith(shown)) continue;
      Add(QStringLiteral("shortened"), shown,
          At(text.lines.front().box) + QStringLiteral(": the start of \"") + value +
              QStringLiteral("\" without a mark"));
      return;
    }
  }

  void CheckOverlaps() {
    struct Ink {
      const PrintedText* text;
      const PrintedLine* line;
      QRectF ink;
    };
    std::vector<Ink> inks;
    for (const PrintedText& text : page_.texts)
      for (const PrintedLine& line : text.lines)
        if (const QRectF ink = DrawnInk(text, line); !ink.isEmpty())
          inks.push_back({&text, &line, ink});
    std::stable_sort(inks.begin(), inks.end(),
                     [](const Ink& a, const Ink& b) { return a.ink.top() < b.ink.top(); });
    for (std::size_t i = 0; i < inks.size(); ++i) {
      for (std::size_t j = i + 1; j < inks.size() && inks[j].ink.top() < inks[i].ink.bottom();
           ++j) {
        if (inks[i].text == inks[j].text || !Shares(inks[i].ink, inks[j].ink)) continue;
        Add(QStringLiteral("overlap"), inks[j].line->text,
            At(inks[j].line->box) + QStringLiteral(": drawn over \"") + inks[i].line->text +
                QStringLiteral("\" ") + At(inks[i].line->box));
      }
    }
  }

  const PrintedPage& page_;
  const QStringList& values_;
  std::vector<PrintFinding> found_;
  std::set<QString> keys_;
};

}  // namespace

QString PrintFinding::Key() const {
  return page + QLatin1Char('|') + rule + QLatin1Char('|') + text;
}

QString PrintFinding::Line() const {
  return page + QStringLiteral(": ") + rule + QStringLiteral(" \"") + text + QStringLiteral("\" ") +
         detail;
}

PrintedPage PageOfReport(const TQuickRep& report, int index, const QString& name) {
  PrintedPage page;
  page.name = name;
  page.size = QSizeF(report.Width(), report.Height());
  page.unitsPerMm = report.MmToUnits(1.0);
  const double zoom = report.Zoom() / 100.0;
  const auto& items = report.PageItems(index);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TQuickRep::PlacedItem& item = items[i];
    const TQRPrintable* control = item.control.get();
    switch (control->Kind()) {
      case qrkLabel: {
        // A shrunk caption: at its own size, on the baseline of the font's.
        const auto* label = static_cast<const TQRLabel*>(control);
        const kv::PrintTextMetrics metrics =
            kv::PrintTextMetrics(item.font).AtPixelSize(label->PixelSize(item.font));
        AddText(page, static_cast<int>(i), item.box, zoom, metrics, label->Alignment,
                kv::PrintTextMode::Label, label->Caption, item.font.Name,
                label->BaselineShift(item.font));
        break;
      }
      case qrkMemo: {
        const auto* memo = static_cast<const TQRMemo*>(control);
        const kv::PrintTextMetrics metrics =
            kv::PrintTextMetrics(item.font).AtPixelSize(memo->PixelSize(item.font));
        AddText(page, static_cast<int>(i), item.box, zoom, metrics, memo->Alignment,
                kv::PrintTextMode::Memo, memo->Lines.join(QLatin1Char('\n')), item.font.Name);
        break;
      }
      case qrkShape: {
        const auto* shape = static_cast<const TQRShape*>(control);
        AddShape(page, item.box, shape->Shape, std::max(0, shape->PenWidth) * RuleUnits(zoom));
        break;
      }
      default:
        break;
    }
  }
  return page;
}

PrintedPage PageOfRecord(const QRepPdfCollector& collector, const QRepPdfCollector::Page& record,
                         const QString& name) {
  PrintedPage page;
  page.name = name;
  page.size = QSizeF(collector.ReportWidth(), collector.ReportHeight());
  page.unitsPerMm = collector.Zoom() / 100.0 * 96.0 / 25.4;
  const double pen = RuleUnits(collector.Zoom() / 100.0);
  page.hashes = false;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const typQRepPDFData& item = record[i];
    const QRectF box(item.Left, item.Top, double(item.Right) - item.Left,
                     double(item.Bottom) - item.Top);
    switch (item.Kind) {
      case 1:
      case 2: {
        const double pixels = std::fabs(item.FontSize);
        if (pixels <= 0) break;
        AddText(page, static_cast<int>(i), box, 1.0, kv::PrintTextMetrics(item.Face, pixels),
                item.Alignment,
                item.Kind == 1 ? kv::PrintTextMode::Label : kv::PrintTextMode::Block, item.Text,
                item.Face);
        break;
      }
      case 3:
        AddShape(page, box, qrsHorLine, pen);
        break;
      case 4:
        AddShape(page, box, qrsVertLine, pen);
        break;
      case 5:
        AddShape(page, box, qrsRectangle, pen);
        break;
      default:
        break;
    }
  }
  return page;
}

std::vector<PrintFinding> CheckPrintPage(const PrintedPage& page, const QStringList& values) {
  return Checker(page, values).Run();
}

}  // namespace kvtest
