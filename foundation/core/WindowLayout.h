#pragma once

// Where the program's windows were: the main window with its two docked
// windows (the folder window on the left, the receiving window at the
// bottom) and its status bar, the positions of the other windows, and the
// window and view options of the Pareto chart. The main window, the launcher
// and the chart keep theirs in section STANDARD; every other window in the
// section of the project in use, so each project keeps its own places.
//
// Positions are a window's frame position and sizes its client size, saved
// and restored as the same pair.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace kv {

// ------------------------------------------------------------ dock strings

// The state of a docked window as one text of eight integers,
// "place,visible,top,left,width,height,undockWidth,undockHeight"; place 1 is
// the left dock panel, 2 the bottom one, 0 floating. Width and height are the
// dock panel's while docked, the window's own otherwise.
struct DockString {
  int place = 0;
  int visible = 0;
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  int undockWidth = 0;
  int undockHeight = 0;
  bool operator==(const DockString&) const = default;
};

QString FormatDockString(const DockString& dock);

// Splits the text as a CSV line and reads each field as the C library's atoi
// does (blanks, a sign, the digits that follow; 0 without digits). A text
// that does not have exactly eight fields gives fallback.
DockString ParseDockString(const QString& text, const DockString& fallback);

// Defaults of DOCK_STKMANAGE and DOCK_MESSAGE when read.
inline constexpr const char* kFolderDockDefault = "1,1,0,0,100,360,100,360";
inline constexpr const char* kReceivingDockDefault = "2,1,0,0,890,235,950,260";

// ------------------------------------------------------------- main window

enum class DockPanel { None = 0, Left = 1, Bottom = 2 };
enum class DockedWindow { Folder, Receiving };

// What the layout routines need of the main window. The main window
// implements it over its own docking.
class MainWindowLayout {
 public:
  virtual ~MainWindowLayout() = default;

  // Left, top, width and height of the window in its normal state: while it
  // is maximised, the bounds it goes back to.
  virtual QRect Bounds() const = 0;
  virtual void SetBounds(const QRect& bounds) = 0;
  virtual bool IsMaximized() const = 0;
  virtual void SetMaximized(bool maximized) = 0;

  // The two panel sizes the main window keeps to give a panel its size back.
  virtual int SavedBottomDockHeight() const = 0;
  virtual void SetSavedBottomDockHeight(int height) = 0;
  virtual int SavedLeftDockWidth() const = 0;
  virtual void SetSavedLeftDockWidth(int width) = 0;

  virtual QSize DockPanelSize(DockPanel panel) const = 0;
  virtual void SetDockPanelWidth(DockPanel panel, int width) = 0;
  virtual void SetDockPanelHeight(DockPanel panel, int height) = 0;

  // The panel a docked window sits in; None while it floats.
  virtual DockPanel HostOf(DockedWindow window) const = 0;
  virtual void DockInto(DockedWindow window, DockPanel panel) = 0;
  virtual bool IsShown(DockedWindow window) const = 0;
  virtual void SetShown(DockedWindow window, bool shown) = 0;
  // The window's left, top, width and height.
  virtual QRect WindowBounds(DockedWindow window) const = 0;
  virtual void SetWindowPos(DockedWindow window, const QPoint& leftTop) = 0;
  virtual void SetWindowSize(DockedWindow window, const QSize& size) = 0;
  // The size the window takes when it is taken out of its panel.
  virtual QSize UndockSize(DockedWindow window) const = 0;
  virtual void SetUndockSize(DockedWindow window, const QSize& size) = 0;

  virtual bool IsStatusBarShown() const = 0;
  virtual void SetStatusBarShown(bool shown) = 0;
};

// ---------------------------------------------------------- other windows

// A window's stored position; left -999 means never saved.
struct StoredFormPosition {
  int left = -999;
  int top = 0;
  int width = 0;
  int height = 0;
};

inline constexpr int kNeverSaved = -999;

// Where a window goes: centred on the primary work area when never saved;
// otherwise at the stored place, each axis that lies outside the union of the
// monitors (right and bottom edges outside) centred on the work area, with
// the stored size unless keepSize; finally a top of 49 or less becomes 100.
QRect PlaceForm(const StoredFormPosition& stored, const QSize& windowSize, const QRect& monitors,
                const QRect& workArea, bool keepSize);

// Kept bounds fitted into `area`, a screen's working area, so that every
// edge of the window (its buttons, its status bar) is within reach: bounds
// kept on a larger screen, or a default size on a small one. The size is
// made no larger than the area (nor smaller than `minimum` where the area
// allows), then the window is moved, as little as it takes, into the area.
// An empty area leaves the bounds as they are.
QRect FitIntoWorkArea(const QRect& bounds, const QSize& minimum, const QRect& area);

// "<name>WINLEFT", "WINTOP", "WINWIDTH", "WINHEIGHT" of a window: in STANDARD
// for "ManageForm" (the launcher), in the project's section for every other.
// Without a project in use, another window reads as never saved and writes
// nothing (false).
StoredFormPosition ReadFormPosition(const QString& formName);
bool WriteFormPosition(const QString& formName, const QRect& bounds, bool positionOnly);

// ----------------------------------------------------------- Pareto chart

struct ParetoChartOptions {
  int left = 20;
  int top = 20;
  int width = 800;
  int height = 500;
  bool maximized = false;
  bool pointDraw = false;   // PointDrawCheckBox
  int tradeHeight = 50;     // TradeHeightScrollBar
  bool threeD = false;      // ThreeDCBox
  int rotation = 345;       // ScrollBar3
  int elevation = 355;      // ScrollBar4
};

// ---------------------------------------------------------------- docking

enum class DockAlign { Left, Top, Right, Bottom, Client };

// The alignment at which a window dropped at point (client coordinates of a
// dock site of the given client size) docks, and the preview rectangle in
// client coordinates: the outer fifths of the site dock to their side, the
// middle to the client area, anything else to the left.
DockAlign DockDropZone(const QSize& site, const QPoint& point, QRect* preview);

}  // namespace kv

// Applies the stored layout to the main window and its docked windows.
void LoadMainWindowLayout(kv::MainWindowLayout& window);
// Stores it, in one replace of the settings file; a maximised window is set
// back to normal so that its normal bounds are stored.
void SaveMainWindowLayout(kv::MainWindowLayout& window);
// Writes the install-time layout values; false when the file cannot be
// written.
bool ResetWindowLayout();

bool LoadParetoChartOptions(kv::ParetoChartOptions& options);
bool SaveParetoChartOptions(const kv::ParetoChartOptions& options);
