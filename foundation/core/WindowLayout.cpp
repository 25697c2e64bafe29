/*
 * Turns window geometry into settings values and back, and works out where a window or a dropped
 * panel goes. The main window is reached through the MainWindowLayout interface: saving collects
 * each docked window into a DockString and writes it as one comma text, loading parses that text
 * and drives the window's setters in a fixed order. Other windows go through ReadFormPosition,
 * whose result PlaceForm can turn into a rectangle, with -999 in left marking that nothing was
 * stored. The geometry helpers keep no state and touch no settings. Each writer opens a
 * SettingsBatch before its first write and commits it after the last.
 */
#include "WindowLayout.h"

#include "LineSplit.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace kv {
namespace {

const QString kStandard = QStringLiteral("STANDARD");

// atoi without its undefined overflow: blanks, an optional sign, digits.
int AtoI(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  // Besides the space, this skips the five control characters from tab to carriage return.
  while (i < n && (text.at(i) == QLatin1Char(' ') || (text.at(i).unicode() >= u'\t' && text.at(i).unicode() <= u'\r')))
    ++i;
  bool negative = false;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  long long value = 0;
  // Reading ends at the first character that is no ASCII digit, so "12abc" gives 12 and an empty
  // text gives 0.
  for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
    value = value * 10 + (text.at(i).unicode() - u'0');
    // The cap is 2147483648, one above INT_MAX, so that "-2147483648" still comes out exactly. It
    // is applied after each digit, which keeps the next multiplication by ten far inside long long
    // however long the text is.
    if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
  }
  if (negative) value = -value;
  // Only the positive cap needs this: "99999999999" stands at 2147483648 here and becomes
  // 2147483647.
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Takes a snapshot of one docked window for FormatDockString. Position and visibility come from
// the window itself in both cases; what width and height mean depends on whether a panel holds the
// window.
DockString CollectDock(const MainWindowLayout& window, DockedWindow which) {
  DockString dock;
  const DockPanel host = window.HostOf(which);
  const QRect bounds = window.WindowBounds(which);
  dock.place = int(host);
  dock.visible = window.IsShown(which) ? 1 : 0;
  dock.top = bounds.top();
  dock.left = bounds.left();
  if (host != DockPanel::None) {
    const QSize panel = window.DockPanelSize(host);
    const QSize undock = window.UndockSize(which);
    dock.width = panel.width();
    dock.height = panel.height();
    dock.undockWidth = undock.width();
    dock.undockHeight = undock.height();
  } else {
    // A floating window has no panel to measure, so its own size fills both pairs, and a later
    // load finds a usable undock size.
    dock.width = dock.undockWidth = bounds.width();
    dock.height = dock.undockHeight = bounds.height();
  }
  return dock;
}

// Right and bottom are exclusive here: FromEdges(0, 0, 50, 40) is 50 wide and its QRect::right()
// is 49.
QRect FromEdges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// Half-open like FromEdges, so zones that share an edge do not share a pixel and a point on the
// edge belongs to the zone that starts there.
bool Inside(const QPoint& p, int left, int top, int right, int bottom) {
  return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}

}  // namespace

// The order of the arguments is the stored format and must match the indexes in ParseDockString.
// Top comes before left, the reverse of most calls in this code.
QString FormatDockString(const DockString& d) {
  return QString::asprintf("%d,%d,%d,%d,%d,%d,%d,%d", d.place, d.visible, d.top, d.left, d.width,
                           d.height, d.undockWidth, d.undockHeight);
}

DockString ParseDockString(const QString& text, const DockString& fallback) {
  QStringList fields;
  // The count is settled before fields[7] is indexed. Only the count decides on the fallback: a
  // field without digits is accepted and reads as 0.
  if (SplitCsvLine(text, fields) != 8) return fallback;
  DockString d;
  d.place = AtoI(fields[0]);
  d.visible = AtoI(fields[1]);
  d.top = AtoI(fields[2]);
  d.left = AtoI(fields[3]);
  d.width = AtoI(fields[4]);
  d.height = AtoI(fields[5]);
  d.undockWidth = AtoI(fields[6]);
  d.undockHeight = AtoI(fields[7]);
  return d;
}

QRect PlaceForm(const StoredFormPosition& stored, const QSize& windowSize, const QRect& monitors,
                const QRect& workArea, bool keepSize) {
  // A window of 800 on a work area from 0 with width 1920 gets left 560. A window larger than the
  // area gets a place before the area's start, since half of a negative difference is added.
  const int centredLeft = workArea.left() + (workArea.width() - windowSize.width()) / 2;
  const int centredTop = workArea.top() + (workArea.height() - windowSize.height()) / 2;
  QRect placed(QPoint(centredLeft, centredTop), windowSize);
  if (stored.left != kNeverSaved) {
    // QRect's right() and bottom() are the last pixels inside: a left equal to
    // the union's right edge is off every monitor.
    const int left = stored.left < monitors.left() || stored.left > monitors.right() ? centredLeft : stored.left;
    // The axes are judged separately: with monitors covering x 0 to 1919, a stored left of 3000 is
    // replaced by the centred one while a valid stored top is kept.
    const int top = stored.top < monitors.top() || stored.top > monitors.bottom() ? centredTop : stored.top;
    // The stored size is taken unchecked. ReadFormPosition gives 0 for a missing width or height,
    // so a window whose size was not stored has to be placed with keepSize.
    const QSize size = keepSize ? windowSize : QSize(stored.width, stored.height);
    placed = QRect(QPoint(left, top), size);
  }
  // This holds for centred windows as well as stored ones: a top of 49 moves to 100, a top of 50
  // stays. moveTop keeps the height.
  if (placed.top() <= 49) placed.moveTop(100);
  return placed;
}

QRect FitIntoWorkArea(const QRect& bounds, const QSize& minimum, const QRect& area) {
  // Without this return an empty area would shrink the window to nothing, or hand std::clamp
  // limits in the wrong order.
  if (area.isEmpty()) return bounds;
  QRect fitted = bounds;
  // The area is applied after the minimum and so wins over it: a minimum of 800x600 on an area of
  // 640x480 gives 640x480.
  fitted.setSize(bounds.size().expandedTo(minimum).boundedTo(area.size()));
  // The size has to be fitted first: only then is the upper limit not below the lower one, as
  // std::clamp requires. On an area from 0 with width 1920, a window 400 wide at left 1800 moves
  // to 1520.
  fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
  fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
  return fitted;
}

StoredFormPosition ReadFormPosition(const QString& formName) {
  StoredFormPosition pos;
  auto read = [&](const RegistryIniFile& reg, const QString& section) {
    // Only the left value carries the "never saved" mark. A missing top or size reads as 0 and
    // cannot be told from a stored 0.
    pos.left = reg.ReadInteger(section, formName + QLatin1String("WINLEFT"), kNeverSaved);
    pos.top = reg.ReadInteger(section, formName + QLatin1String("WINTOP"), 0);
    pos.width = reg.ReadInteger(section, formName + QLatin1String("WINWIDTH"), 0);
    pos.height = reg.ReadInteger(section, formName + QLatin1String("WINHEIGHT"), 0);
  };
  if (formName == QLatin1String("ManageForm")) {
    read(KVRegIni(), kStandard);
  } else {
    // With an empty project key nothing is read and pos keeps its initial left of -999, which
    // PlaceForm answers by centring.
    const QString project = CurrentProjectKeyName();
    if (!project.isEmpty()) read(KVRegItems(), project);
  }
  return pos;
}

bool WriteFormPosition(const QString& formName, const QRect& bounds, bool positionOnly) {
  // The rvalue reference accepts the temporary settings objects passed below and still leaves them
  // writable, which a const reference would not.
  auto write = [&](RegistryIniFile&& reg, const QString& section) {
    SettingsBatch batch;
    reg.WriteInteger(section, formName + QLatin1String("WINLEFT"), bounds.left());
    reg.WriteInteger(section, formName + QLatin1String("WINTOP"), bounds.top());
    // With positionOnly the size keys are not touched, so a size stored earlier stays in place
    // beside the new position.
    if (!positionOnly) {
      reg.WriteInteger(section, formName + QLatin1String("WINWIDTH"), bounds.width());
      reg.WriteInteger(section, formName + QLatin1String("WINHEIGHT"), bounds.height());
    }
    batch.Commit();
  };
  if (formName == QLatin1String("ManageForm")) {
    write(KVRegIni(), kStandard);
    return true;
  }
  const QString project = CurrentProjectKeyName();
  // False means that there was no project to write to. A SettingsError raised while writing is not
  // turned into false; it passes on to the caller.
  if (project.isEmpty()) return false;
  write(KVRegItems(), project);
  return true;
}

// Tests five zones that together cover the whole site. On a site of 500x400 the left zone is x 0
// to 99 and the right one x 400 to 499, both at full height, so corners dock left or right;
// between them lie top (y 0 to 79), client, and bottom (y 320 to 399).
DockAlign DockDropZone(const QSize& site, const QPoint& p, QRect* preview) {
  const int w = site.width();
  const int h = site.height();
  // Division drops the remainder, which goes to the right and bottom zones: a width of 503 gives
  // zones starting at 100 and 400, the last one 103 wide.
  const int w5 = w / 5;
  const int h5 = h / 5;
  // These starting values also answer for a point outside the site, which matches none of the
  // zones.
  DockAlign align = DockAlign::Left;
  QRect rect = FromEdges(0, 0, w / 2, h);
  if (Inside(p, 0, 0, w5, h)) {
    align = DockAlign::Left;
  } else if (Inside(p, w5, 0, w5 * 4, h5)) {
    align = DockAlign::Top;
    rect = FromEdges(0, 0, w, h / 2);
  } else if (Inside(p, w5 * 4, 0, w, h)) {
    align = DockAlign::Right;
    rect = FromEdges(w / 2, 0, w, h);
  } else if (Inside(p, w5, h5 * 4, w5 * 4, h)) {
    align = DockAlign::Bottom;
    rect = FromEdges(0, h / 2, w, h);
  } else if (Inside(p, w5, h5, w5 * 4, h5 * 4)) {
    align = DockAlign::Client;
    // The client preview is the middle zone itself, while the four sides preview half of the site.
    // The preview may be null when only the alignment is wanted.
    rect = FromEdges(w5, h5, w5 * 4, h5 * 4);
  }
  if (preview) *preview = rect;
  return align;
}

}  // namespace kv

using namespace kv;

void LoadMainWindowLayout(MainWindowLayout& window) {
  const KVRegIni reg;
  window.SetBounds(QRect(reg.ReadInteger(kStandard, QStringLiteral("WIN_LEFT"), 20),
                         reg.ReadInteger(kStandard, QStringLiteral("WIN_TOP"), 20),
                         reg.ReadInteger(kStandard, QStringLiteral("WIN_WIDTH"), 930),
                         reg.ReadInteger(kStandard, QStringLiteral("WIN_HEIGHT"), 650)));
  // Maximising follows SetBounds, so the normal bounds are already given when the window is
  // maximised.
  window.SetMaximized(reg.ReadBool(kStandard, QStringLiteral("WIN_MAX"), false));

  // A panel of 3 pixels or less could no longer be grabbed.
  window.SetSavedBottomDockHeight(std::max(4, reg.ReadInteger(kStandard, QStringLiteral("DOCK_BTOMHEIGHT"), 220)));
  window.SetSavedLeftDockWidth(reg.ReadInteger(kStandard, QStringLiteral("DOCK_LEFTWIDTH"), 150));

  // The default serves twice: ReadString gives it when the key is missing, and its parsed form
  // replaces a stored text that does not have eight fields.
  const QString folderDefault = QString::fromLatin1(kFolderDockDefault);
  const DockString folder =
      ParseDockString(reg.ReadString(kStandard, QStringLiteral("DOCK_STKMANAGE"), folderDefault),
                      ParseDockString(folderDefault, {}));
  const bool folderInPlace =
      window.HostOf(DockedWindow::Folder) != DockPanel::None && window.IsShown(DockedWindow::Folder);
  // A folder window that is already docked and shown is left as it is, including its panel sizes.
  // Otherwise it is put into the left panel and shown, whatever place and visible say in the
  // stored text.
  if (!folderInPlace) {
    window.SetWindowPos(DockedWindow::Folder, QPoint(folder.left, folder.top));
    window.SetUndockSize(DockedWindow::Folder, QSize(folder.undockWidth, folder.undockHeight));
    window.SetWindowSize(DockedWindow::Folder, QSize(folder.undockWidth, folder.undockHeight));
    window.SetDockPanelWidth(DockPanel::Left, folder.width);
    window.SetDockPanelHeight(DockPanel::Left, folder.height);
    window.DockInto(DockedWindow::Folder, DockPanel::Left);
    window.SetShown(DockedWindow::Folder, true);
  }

  const QString receivingDefault = QString::fromLatin1(kReceivingDockDefault);
  const DockString receiving =
      ParseDockString(reg.ReadString(kStandard, QStringLiteral("DOCK_MESSAGE"), receivingDefault),
                      ParseDockString(receivingDefault, {}));
  window.SetWindowPos(DockedWindow::Receiving, QPoint(receiving.left, receiving.top));
  window.SetUndockSize(DockedWindow::Receiving, QSize(receiving.undockWidth, receiving.undockHeight));
  window.DockInto(DockedWindow::Receiving, DockPanel::Bottom);
  // The receiving window goes to the bottom panel whatever place was stored, but its visibility is
  // restored, with exactly 1 meaning shown.
  window.SetShown(DockedWindow::Receiving, receiving.visible == 1);
  window.SetDockPanelHeight(DockPanel::Bottom, receiving.height);

  window.SetStatusBarShown(reg.ReadBool(kStandard, QStringLiteral("STATUSBAR"), true));
}

// Writes the keys that LoadMainWindowLayout reads, so a key changed here has to change there too.
// The window is only queried, and a SettingsError is not caught here.
void SaveMainWindowLayout(MainWindowLayout& window) {
  SettingsBatch batch;
  KVRegIni reg;
  // The window stays as it is: it is saved on every toggle of the receiving
  // panel too, and Bounds() are the normal bounds also while maximised.
  reg.WriteBool(kStandard, QStringLiteral("WIN_MAX"), window.IsMaximized());
  const QRect bounds = window.Bounds();
  reg.WriteInteger(kStandard, QStringLiteral("WIN_LEFT"), bounds.left());
  reg.WriteInteger(kStandard, QStringLiteral("WIN_TOP"), bounds.top());
  reg.WriteInteger(kStandard, QStringLiteral("WIN_WIDTH"), bounds.width());
  reg.WriteInteger(kStandard, QStringLiteral("WIN_HEIGHT"), bounds.height());
  reg.WriteInteger(kStandard, QStringLiteral("DOCK_BTOMHEIGHT"), window.SavedBottomDockHeight());
  reg.WriteInteger(kStandard, QStringLiteral("DOCK_LEFTWIDTH"), window.SavedLeftDockWidth());
  reg.WriteString(kStandard, QStringLiteral("DOCK_STKMANAGE"),
                  FormatDockString(CollectDock(window, DockedWindow::Folder)));
  reg.WriteString(kStandard, QStringLiteral("DOCK_MESSAGE"),
                  FormatDockString(CollectDock(window, DockedWindow::Receiving)));
  reg.WriteBool(kStandard, QStringLiteral("STATUSBAR"), window.IsStatusBarShown());
  batch.Commit();
}

// Changes the stored values only; no window moves until LoadMainWindowLayout runs, and a
// SaveMainWindowLayout before that replaces the main window's values again. The size of 1245x782
// differs from the 930x650 that loading assumes when the keys are missing.
bool ResetWindowLayout() {
  try {
    SettingsBatch batch;
    KVRegIni reg;
    reg.WriteInteger(kStandard, QStringLiteral("WIN_LEFT"), 20);
    reg.WriteInteger(kStandard, QStringLiteral("WIN_TOP"), 20);
    reg.WriteInteger(kStandard, QStringLiteral("WIN_WIDTH"), 1245);
    reg.WriteInteger(kStandard, QStringLiteral("WIN_HEIGHT"), 782);
    reg.WriteBool(kStandard, QStringLiteral("WIN_MAX"), false);
    reg.WriteInteger(kStandard, QStringLiteral("DOCK_BTOMHEIGHT"), 220);
    reg.WriteInteger(kStandard, QStringLiteral("DOCK_LEFTWIDTH"), 150);
    // Field by field: left panel, shown, top 0, left 0, panel 100x372, undocked 132x360.
    reg.WriteString(kStandard, QStringLiteral("DOCK_STKMANAGE"), QStringLiteral("1,1,0,0,100,372,132,360"));
    reg.WriteString(kStandard, QStringLiteral("DOCK_MESSAGE"), QStringLiteral("2,1,1,1,1227,235,1280,467"));
    reg.WriteBool(kStandard, QStringLiteral("STATUSBAR"), true);
    reg.WriteInteger(kStandard, QStringLiteral("WINLEFT_GOODMASTER"), 70);
    reg.WriteInteger(kStandard, QStringLiteral("WINTOP_GOODMASTER"), 70);
    reg.WriteInteger(kStandard, QStringLiteral("WINWIDTH_GOODMASTER"), 750);
    reg.WriteInteger(kStandard, QStringLiteral("WINHEIGHT_GOODMASTER"), 475);
    batch.Commit();
  } catch (const SettingsError&) {
    return false;
  }
  return true;
}

bool LoadParetoChartOptions(ParetoChartOptions& o) {
  // A fresh object supplies the default for each key, so the initialisers in the struct are the
  // one place to change them. What the caller had in o is overwritten completely.
  const ParetoChartOptions d;
  const KVRegIni reg;
  o.left = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINLEFT"), d.left);
  o.top = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINTOP"), d.top);
  o.width = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINWIDTH"), d.width);
  o.height = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINHEIGHT"), d.height);
  o.pointDraw = reg.ReadBool(kStandard, QStringLiteral("SUMMARYOPT_PPOINTDRAW"), d.pointDraw);
  o.tradeHeight = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PTRADEHEIGHT"), d.tradeHeight);
  o.threeD = reg.ReadBool(kStandard, QStringLiteral("SUMMARYOPT_PTHREED"), d.threeD);
  o.rotation = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PROTATION"), d.rotation);
  o.elevation = reg.ReadInteger(kStandard, QStringLiteral("SUMMARYOPT_PELEVATION"), d.elevation);
  o.maximized = reg.ReadBool(kStandard, QStringLiteral("SUMMARYOPT_PWINMAXSIZE"), d.maximized);
  return true;
}

// The key names must stay the same as in LoadParetoChartOptions, where a key that is not found
// silently gives its default.
bool SaveParetoChartOptions(const ParetoChartOptions& o) {
  SettingsBatch batch;
  KVRegIni reg;
  reg.WriteBool(kStandard, QStringLiteral("SUMMARYOPT_PWINMAXSIZE"), o.maximized);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINLEFT"), o.left);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINTOP"), o.top);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINWIDTH"), o.width);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PWINHEIGHT"), o.height);
  reg.WriteBool(kStandard, QStringLiteral("SUMMARYOPT_PPOINTDRAW"), o.pointDraw);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PTRADEHEIGHT"), o.tradeHeight);
  reg.WriteBool(kStandard, QStringLiteral("SUMMARYOPT_PTHREED"), o.threeD);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PROTATION"), o.rotation);
  reg.WriteInteger(kStandard, QStringLiteral("SUMMARYOPT_PELEVATION"), o.elevation);
  batch.Commit();
  return true;
}
