/*
 * Gives a one-line edit box a delayed drop-down list and keeps one list window shared by the
 * search boxes. A request starts the box's timer; when it runs out, the box binds the window to
 * itself with BeginFill, tests its entries, sorts them if asked and hands them to Present. Taking
 * an entry goes back the other way: the window knows the selected row, and the box reads that
 * row's text and object and passes them through its events. The window's owner decides which box
 * may hide, move through or read the list. Event handlers can delete the box or start another
 * request in the middle of this, so the steps after a handler check again what still holds.
 */
#include "XyxSrchItemEdit.h"

#include "AppExceptionHook.h"
#include "Canvas.h"
#include "TickCount.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <optional>

// --- the entries -----------------------------------------------------------------

namespace kv {

// Texts and objects are parallel lists, so both must be emptied together.
void SrchItems::Clear() {
  texts_.clear();
  objects_.clear();
}

// Appends to both lists, so that one index finds a text and its object. The third entry added
// returns 2.
int SrchItems::AddObject(const QString& text, const QVariant& object) {
  texts_.append(text);
  objects_.append(object);
  return int(texts_.size()) - 1;
}

int SrchItems::IndexOf(const QString& text) const {
  for (int i = 0; i < Count(); ++i)
    if (texts_.at(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// --- the shared list window --------------------------------------------------------

namespace {

// Used at construction and again in BeginFill, because setParent with flags replaces the window's
// flags.
constexpr Qt::WindowFlags kListFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;

// The same font is set on the list and used to measure the entries in Present, so the measured
// widths fit the list's own font.
QFont ListPaintFont(const VclFont& font) {
  QFont f = toQFont(font);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

}  // namespace

class SrchListBox;

// The one list window of all search boxes. It lives from the first search
// box to the last (or until the window it was placed in goes; the next fill
// makes a new one). Each fill binds it to the filling box.
class SrchItemList : public QWidget {
 public:
  SrchItemList();

  static SrchItemList* Current() { return instance_; }
  static SrchItemList* Instance();
  static void Acquire();
  static void Release();

  // Defined further down, since turning the pointer into a QListWidget needs the complete
  // SrchListBox class.
  QListWidget* Box() const;
  XyxSrchItemEdit* Owner() const { return owner_; }
  bool IsOpen() const { return open_; }
  int Selected() const { return selected_; }
  void Select(int row);
  void MoveDown();
  void MoveUp();

  // Hides the window and binds it to the box, in the box's window.
  void BeginFill(XyxSrchItemEdit* box);
  // Lists the entries, places the window under (or above) the box and
  // shows it without a selection.
  void Present(XyxSrchItemEdit* box, const QList<std::pair<QString, QVariant>>& entries);
  // The owner and the entries stay after hiding, so GetSelection can still read the row that was
  // taken.
  void HideList();
  // Forgets the box when the list belongs to it.
  void Unbind(XyxSrchItemEdit* box);

 private:
  void FocusWindowChanged(QWindow* window);

  // BeginFill makes the window a child of the box's window, which then deletes it along with
  // itself. The QPointer turns null in that case, and Instance() creates a new window.
  static inline QPointer<SrchItemList> instance_;
  // Number of living search boxes, counted by Acquire and Release.
  static inline int boxes_ = 0;

  SrchListBox* list_ = nullptr;
  QPointer<XyxSrchItemEdit> owner_;
  // Set by Present and cleared by HideList. Kept apart from Qt's visibility; GetListShowing asks
  // for both.
  bool open_ = false;
  // Row drawn as selected, -1 for none. Qt's own selection is switched off in SrchListBox, so this
  // is the only record of it.
  int selected_ = -1;
};

class SrchListBox : public QListWidget {
 public:
  explicit SrchListBox(SrchItemList* window) : QListWidget(window), window_(window) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The viewport receives the mouse moves, so it needs tracking too; otherwise hovering without
    // a pressed button would not select.
    viewport()->setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override {
    const QModelIndex index = indexAt(e->position().toPoint());
    // Moving over an area without an entry keeps the last selected row.
    if (index.isValid()) window_->Select(index.row());
    e->accept();
  }

  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    // Taking an entry runs the box's event handlers, which may delete the box or this list. Both
    // are watched through QPointer and checked before OnMouseDown is raised.
    QPointer<XyxSrchItemEdit> box = window_->Owner();
    if (!box) return;
    const QPoint pos = e->position().toPoint();
    QPointer<SrchListBox> self(this);
    if (e->button() == Qt::LeftButton) {
      const QModelIndex index = indexAt(pos);
      if (index.isValid()) window_->Select(index.row());
      // A press beside the entries takes the row selected before; with no row selected the box's
      // text stays and the list just closes.
      box->TakeFromList();
    } else if (e->button() == Qt::RightButton) {
      box->setFocus(Qt::MouseFocusReason);
    }
    if (!box || !self) return;
    TMouseButton button = mbLeft;
    if (e->button() == Qt::RightButton) button = mbRight;
    if (e->button() == Qt::MiddleButton) button = mbMiddle;
    // The sender is this list and the position is in the list's coordinates, though the handler
    // belongs to the box.
    Raise(box->GetOnMouseDown(), this, button, ShiftStateOf(e), pos.x(), pos.y());
  }

  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

  // The list normally has no focus and the box handles the keys; these cases mirror the box's for
  // a key that arrives here all the same.
  void keyPressEvent(QKeyEvent* e) override {
    e->accept();
    switch (e->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (XyxSrchItemEdit* box = window_->Owner()) box->TakeFromList();
        break;
      case Qt::Key_Escape: window_->HideList(); break;
      case Qt::Key_Down: window_->MoveDown(); break;
      case Qt::Key_Up: window_->MoveUp(); break;
      default: break;
    }
  }

  // Passes the focus straight back, since typing has to go on in the box.
  void focusInEvent(QFocusEvent* e) override {
    QListWidget::focusInEvent(e);
    if (XyxSrchItemEdit* box = window_->Owner()) box->setFocus(Qt::OtherFocusReason);
  }

 private:
  SrchItemList* window_;
};

namespace {

// Draws one entry in the colours and font of the box the list belongs to.
class SrchItemDelegate : public QStyledItemDelegate {
 public:
  explicit SrchItemDelegate(SrchItemList* window) : QStyledItemDelegate(window), window_(window) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Present works out the window height from the same constant, so both must change together.
    return QSize(option.rect.width(), XyxSrchItemEdit::kListItemHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const XyxSrchItemEdit* box = window_->Owner();
    // Without an owner there are no colours or font to draw with, so the entry stays undrawn.
    if (!box) return;
    const bool selected = index.row() == window_->Selected();
    Canvas canvas(*painter);
    canvas.brush.color = selected ? box->GetSelectListColor() : box->GetListColor();
    canvas.FillRect(option.rect);
    canvas.font = box->GetListFont();
    // The colour comes after the font, whose assignment would overwrite it.
    canvas.font.color = selected ? box->GetSelectListFontColor() : box->GetListFontColor();
    canvas.brush.style = bsClear;
    const int lineHeight = canvas.TextHeight(QStringLiteral("あ"));
    // Centres the line in the entry: with an entry height of 16 and a line height of 12 the text
    // starts 2 pixels down.
    const int y = option.rect.y() + (option.rect.height() - lineHeight) / 2;
    canvas.TextOut(option.rect.x() + box->GetMargins().left(), y, index.data(Qt::DisplayRole).toString());
  }

 private:
  SrchItemList* window_;
};

}  // namespace

SrchItemList::SrchItemList() : QWidget(nullptr, kListFlags) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  list_ = new SrchListBox(this);
  list_->setItemDelegate(new SrchItemDelegate(this));
  // The window's height follows the entries, not the list's size hint.
  list_->setMinimumSize(1, 1);
  layout->addWidget(list_);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) HideList();
  });
  // With this window as context object, both connections end when it is deleted.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) { FocusWindowChanged(w); });
}

SrchItemList* SrchItemList::Instance() {
  if (!instance_) instance_ = new SrchItemList();
  return instance_;
}

void SrchItemList::Acquire() {
  ++boxes_;
  Instance();
}

// With two boxes, the first release leaves a count of 1 and the window lives on; the second
// deletes it. Deleting is harmless when the host window has already taken it along, since the
// pointer is then null.
void SrchItemList::Release() {
  if (--boxes_ > 0) return;
  boxes_ = 0;
  delete instance_.data();
}

QListWidget* SrchItemList::Box() const { return list_; }

void SrchItemList::Select(int row) {
  // A row outside the list counts as no selection: with 3 entries, 3 or -2 becomes -1.
  if (row < -1 || row >= list_->count()) row = -1;
  if (row == selected_) return;
  selected_ = row;
  if (row >= 0) list_->scrollToItem(list_->item(row));
  list_->viewport()->update();
}

// From no selection (-1) this goes to the first entry, and on the last entry it stays: with 3
// entries, row 2 gives min(3, 2) = 2.
void SrchItemList::MoveDown() {
  if (list_->count() == 0) return;
  Select(std::min(selected_ + 1, list_->count() - 1));
}

void SrchItemList::MoveUp() {
  // Up on the first entry leaves no entry selected.
  if (selected_ <= 0) {
    Select(-1);
    return;
  }
  Select(selected_ - 1);
}

void SrchItemList::BeginFill(XyxSrchItemEdit* box) {
  // Must come before updates are switched off, because HideList switches them on again.
  HideList();
  QWidget* host = box->window();
  // Reparents only when the host differs. From then on the host owns the window and destroys it
  // with itself.
  if (host != this && parentWidget() != host) setParent(host, kListFlags);
  owner_ = box;
  // Painting stays off while the list is emptied and filled; Present or HideList turns it back on.
  list_->setUpdatesEnabled(false);
  list_->clear();
  selected_ = -1;
}

// Expects BeginFill to have emptied the list, since entries are only appended here. The caller
// passes at least one entry.
void SrchItemList::Present(XyxSrchItemEdit* box, const QList<std::pair<QString, QVariant>>& entries) {
  const QFont font = ListPaintFont(box->GetListFont());
  QPalette pal = list_->palette();
  pal.setColor(QPalette::Base, toQColor(box->GetListColor()));
  pal.setColor(QPalette::WindowText, Qt::black);
  list_->setPalette(pal);
  list_->setFont(font);
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const auto& [text, object] : entries) {
    auto* item = new QListWidgetItem(text, list_);
    // TakeFromList reads the object back from this role.
    item->setData(Qt::UserRole, object);
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  selected_ = -1;
  list_->setUpdatesEnabled(true);

  // At least as wide as the box: a 100 pixel box with a widest text of 150 gives 172.
  const int width = std::max(box->width(), widest + 22);
  const int shown = std::min<int>(box->GetMaxDispItems(), int(entries.size()));
  // 30 entries with a limit of 20 give 20 * 16 + 2 = 322 pixels; the 2 leaves room for the
  // one-pixel frame above and below.
  const int height = shown * XyxSrchItemEdit::kListItemHeight + 2;
  QPoint at = box->mapToGlobal(QPoint(-2, box->height()));
  const QScreen* screen = box->screen();
  const QRect desktop = screen ? screen->availableGeometry() : QRect();
  // When the list would pass the bottom of the usable screen, it goes above the box. For a box 20
  // high at y 1000, a list of 322 moves from 1020 to 674 and ends at 996, 4 pixels above the box.
  if (desktop.isValid() && at.y() + height > desktop.y() + desktop.height())
    at.setY(at.y() - box->height() - height - 4);
  setGeometry(at.x(), at.y(), width, height);
  list_->scrollToTop();
  show();
  raise();
  // FocusWindowChanged ignores focus changes until this is set, so it does not act during show().
  open_ = true;
  SetTag(this, 1);
  // The box keeps the keyboard while the list is open.
  if (QWidget* host = box->window(); host && !host->isActiveWindow()) host->activateWindow();
  box->setFocus(Qt::OtherFocusReason);
}

void SrchItemList::HideList() {
  open_ = false;
  SetTag(this, 0);
  if (isVisible()) hide();
  // A fill that ends without Present comes through here, and painting would otherwise stay off.
  list_->setUpdatesEnabled(true);
}

// Called from the box's destructor. A list bound to another box is left alone.
void SrchItemList::Unbind(XyxSrchItemEdit* box) {
  if (owner_ != box) return;
  HideList();
  list_->clear();
  owner_ = nullptr;
}

// Three cases while open: the list's own window got the focus and gives it back, the owner's
// window got it and the list stays, or any other window or none got it and the list hides.
void SrchItemList::FocusWindowChanged(QWindow* window) {
  if (!open_) return;
  if (window && window == windowHandle()) {
    // Platforms that activate any shown window: hand the keyboard back.
    if (owner_) owner_->window()->activateWindow();
    return;
  }
  // Another window (a dialog, another application) took the keyboard.
  if (!owner_ || !owner_->window() || window != owner_->window()->windowHandle()) HideList();
}

}  // namespace kv

// --- the box -----------------------------------------------------------------------

namespace {

class SideButton : public QToolButton {
 public:
  SideButton(QWidget* parent, std::function<void()> pressed) : QToolButton(parent), pressed_(std::move(pressed)) {}

 protected:
  // Acts on the press, not the release, and skips the base class, so clicked() is not emitted for
  // mouse presses.
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() == Qt::LeftButton && pressed_) pressed_();
  }

 private:
  std::function<void()> pressed_;
};

// Takes OnChange off the box for a scope: texts put in from the list raise
// no OnChange and no list request.
class ChangeDetach {
 public:
  // Saves the handler before clearing it. Scopes may nest: an inner one saves and restores the
  // empty handler, and the outer one puts the real handler back.
  explicit ChangeDetach(XyxSrchItemEdit* box) : box_(box), saved_(box->GetOnChange()) { box->SetOnChange({}); }
  ~ChangeDetach() {
    // A handler may have deleted the box within the scope; then there is nothing to restore.
    if (box_) box_->SetOnChange(std::move(saved_));
  }
  ChangeDetach(const ChangeDetach&) = delete;
  ChangeDetach& operator=(const ChangeDetach&) = delete;

 private:
  QPointer<XyxSrchItemEdit> box_;
  TNotifyEvent saved_;
};

}  // namespace

XyxSrchItemEdit::XyxSrchItemEdit(QWidget* parent) : kv::StateLineEdit(parent) {
  // Paired with Release in the destructor; the count keeps the shared window alive.
  kv::SrchItemList::Acquire();
  button_ = new SideButton(this, [this] { ButtonPressed(); });
  button_->setText(QStringLiteral("▼"));
  kv::VclFont buttonFont;
  buttonFont.SetSize(6);
  button_->setFont(kv::toQFont(buttonFont));
  button_->setCursor(Qt::ArrowCursor);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->resize(16, height() - 2);
  button_->hide();
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("ListTimer"));
  timer_->setSingleShot(true);
  // A coarse timer may fire some milliseconds early, and TimerFired would then have to start it
  // again for the rest.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { TimerFired(); });
  // Typed changes only: a text the program sets never opens the list.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (updateListAtChange_ && GetOnChange()) RequestList(false);
  });
  UpdateButton(true);
}

XyxSrchItemEdit::~XyxSrchItemEdit() {
  StopTimer();
  abortFill_ = true;
  // Unbind comes before Release, which deletes the window if this is the last box. The window may
  // already be gone with its host.
  if (kv::SrchItemList* list = kv::SrchItemList::Current()) list->Unbind(this);
  kv::SrchItemList::Release();
}

QWidget* XyxSrchItemEdit::SharedListWindow() { return kv::SrchItemList::Current(); }

QListWidget* XyxSrchItemEdit::SharedListBox() {
  kv::SrchItemList* list = kv::SrchItemList::Current();
  return list ? list->Box() : nullptr;
}

void XyxSrchItemEdit::SetAlignment(TAlignment value) {
  SetEditAlignment(value);
  // While the box is read-only the value is only stored here, not applied.
  if (!isReadOnly()) ApplyAlignment(value);
  UpdateEditRect();
}

bool XyxSrchItemEdit::AddItemIfNew(const QString& text) {
  if (items_.IndexOf(text) >= 0) return true;
  items_.Add(text);
  return false;
}

void XyxSrchItemEdit::SetShowList(bool value) {
  showList_ = value;
  Repaint();
}

// True for whichever box owns the list; callers that mean their own list also ask OwnsList.
bool XyxSrchItemEdit::GetListShowing() const {
  const kv::SrchItemList* list = kv::SrchItemList::Current();
  return list && list->isVisible() && list->IsOpen();
}

bool XyxSrchItemEdit::OwnsList() const {
  const kv::SrchItemList* list = kv::SrchItemList::Current();
  return list && list->Owner() == this;
}

QString XyxSrchItemEdit::GetSelection() const {
  if (itemIndex_ < 0 || !OwnsList()) return QString();
  const QListWidget* box = kv::SrchItemList::Current()->Box();
  // The index may come from SetItemIndex and count in Items, while the list can hold fewer rows.
  if (itemIndex_ >= box->count()) return QString();
  return box->item(itemIndex_)->text();
}

// --- side button ---------------------------------------------------------------------

void XyxSrchItemEdit::SetButtonDisp(bool value) {
  buttonDisp_ = value;
  UpdateButton(true);
}

void XyxSrchItemEdit::SetButtonUse(bool value) {
  buttonUse_ = value;
  UpdateButton(false);
}

int XyxSrchItemEdit::GetButtonWidth() const { return button_->width(); }

void XyxSrchItemEdit::SetButtonWidth(int value) {
  button_->resize(value, button_->height());
  PlaceButton();
  UpdateEditRect();
}

// The button needs both flags. Read-only hides it only when lookAtReadOnly is true.
void XyxSrchItemEdit::UpdateButton(bool lookAtReadOnly) {
  button_->setVisible(buttonDisp_ && buttonUse_ && (!lookAtReadOnly || !isReadOnly()));
  PlaceButton();
  UpdateEditRect();
}

void XyxSrchItemEdit::PlaceButton() {
  // Asks for isHidden, not isVisible, so the button is also placed before the window is first
  // shown.
  if (!button_ || button_->isHidden()) return;
  const int w = button_->width();
  // Keeps one pixel free at the edge: in a box 100 wide, a button of 16 sits at x 83.
  button_->setGeometry(width() - w - 1, 1, w, height() - 2);
}

void XyxSrchItemEdit::ButtonPressed() {
  // Taking the focus first makes another box that had it hide its list, so the test below does not
  // see that list as open.
  setFocus(Qt::MouseFocusReason);
  if (GetListShowing()) {
    HideSrchItemList();
    return;
  }
  RequestList(true);
}

void XyxSrchItemEdit::SetReadOnly(bool value) {
  kv::StateLineEdit::SetReadOnly(value);
  UpdateButton(true);
}

// --- text rectangle ------------------------------------------------------------------

QRect XyxSrchItemEdit::ComputeEditRect() const {
  const QMargins m = GetMargins();
  const int w = width();
  const int h = height();
  const int left = m.left();
  int right = w - m.right();
  // The text ends before the button: with the button at x 83 and a right margin of 2, right
  // becomes 81.
  if (button_ && !button_->isHidden()) right = std::min(right, button_->x() - m.right());
  int top = m.top() - 2;
  int bottom = h - (m.bottom() - 2);
  if (GetLayout() == tlCenter) {
    // The centred line never starts higher than the top margin allows, even when it is taller than
    // the box.
    top = std::max(h / 2 - TextLineHeight(text()) / 2, m.top() - 2);
  } else if (GetLayout() == tlBottom) {
    top = h - TextLineHeight(text()) - m.bottom();
    bottom = h - m.bottom();
  }
  // QRect corners are inclusive, hence the minus one on both.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void XyxSrchItemEdit::resizeEvent(QResizeEvent* e) {
  // The button moves first, because ComputeEditRect reads its position.
  PlaceButton();
  kv::StateLineEdit::resizeEvent(e);
}

// --- requests and the fill -----------------------------------------------------------

void XyxSrchItemEdit::RestartTimer() {
  requestTick_ = kv::GetTickCount32();
  timerRunning_ = true;
  timer_->start(kListDelay);
}

void XyxSrchItemEdit::StopTimer() {
  // Clearing the flag also makes TimerFired ignore a timeout that still arrives.
  timerRunning_ = false;
  if (timer_) timer_->stop();
}

void XyxSrchItemEdit::RequestList(bool force) {
  const bool blank = GetTrimText().isEmpty();
  if (!force && blank) {
    StopTimer();
    HideOwnList();
    return;
  }
  if (!timerRunning_ || filling_) {
    // A request made by a handler during the fill ends that fill, and the restarted timer fills
    // the list anew.
    if (filling_) abortFill_ = true;
    if (showList_)
      RestartTimer();
    else
      StopTimer();
    return;
  }
  if (!blank && showList_)
    RestartTimer();
  else
    HideOwnList();
}

void XyxSrchItemEdit::TimerFired() {
  if (!timerRunning_) return;
  // The delay counts from the last request.
  const std::uint32_t elapsed = kv::TicksBetween(requestTick_, kv::GetTickCount32());
  // If only 390 ms have passed, the timer runs for the remaining 10.
  if (elapsed < std::uint32_t(kListDelay)) {
    timer_->start(kListDelay - int(elapsed));
    return;
  }
  StopTimer();
  ShowListNow();
}

bool XyxSrchItemEdit::CollectEntries(QList<int>& shown) {
  QPointer<XyxSrchItemEdit> self(this);
  // One copy serves the whole fill, so a handler that changes the box's text does not make entries
  // be tested against different texts.
  const QString typed = text();
  try {
    for (int i = 0; i < items_.Count(); ++i) {
      if (abortFill_) return false;
      bool take = true;
      if (!extract_) {
        take = true;
      } else if (onExtractItem_) {
        const QString entry = items_.Strings(i);
        // Entry and handler are copied, so they outlive a handler that changes Items or replaces
        // itself.
        const TExtractItemEvent handler = onExtractItem_;
        handler(this, typed, entry, take);
        // After the handler the box may be gone; no member may be touched before this check.
        if (!self) return false;
      } else {
        // Case counts here, unlike in IndexOf: "Ab" lists "Abc" but not "abc". An empty text
        // matches all entries.
        take = items_.Strings(i).startsWith(typed, Qt::CaseSensitive);
      }
      if (take) shown.append(i);
    }
  } catch (...) {
    // A failing test of an entry ends the fill without a list, and is told.
    kv::HandleAppException();
    return false;
  }
  return !abortFill_;
}

void XyxSrchItemEdit::ShowListNow() {
  filling_ = true;
  // The delay may have outlasted the focus, the visibility or the setting, so they are tested now
  // and not only at the request.
  if (!hasFocus() || !showList_ || !isVisible()) {
    filling_ = false;
    abortFill_ = false;
    return;
  }
  QPointer<XyxSrchItemEdit> self(this);
  kv::SrchItemList::Instance()->BeginFill(this);
  QList<int> shown;
  const bool filled = CollectEntries(shown);
  if (!self) return;
  kv::SrchItemList* list = kv::SrchItemList::Instance();
  // A handler run by CollectEntries may have let another box bind the list, or the window may have
  // been made anew.
  if (list->Owner() != this) list->BeginFill(this);
  if (filled && !shown.isEmpty() && items_.Count() > 0) {
    QList<std::pair<QString, QVariant>> entries;
    // The positions were collected while handlers could remove entries, so each is checked against
    // the current count.
    for (int i : shown)
      if (i < items_.Count()) entries.append({items_.Strings(i), items_.Objects(i)});
    // The stable sort keeps the Items order of texts that differ only in case.
    if (sorted_)
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
      });
    if (entries.isEmpty())
      list->HideList();
    else
      list->Present(this, entries);
  } else {
    list->HideList();
  }
  filling_ = false;
  abortFill_ = false;
}

void XyxSrchItemEdit::HideOwnList() {
  if (!OwnsList()) return;
  kv::SrchItemList::Current()->HideList();
}

// --- taking an entry -----------------------------------------------------------------

void XyxSrchItemEdit::PutEntry(QString text, const QVariant& object, int index, bool indexFirst) {
  QPointer<XyxSrchItemEdit> self(this);
  if (indexFirst) itemIndex_ = index;
  kv::Raise(onSetEditTextFromList_, this, text);
  if (!self) return;
  kv::Raise(onSetEditObjectFromList_, this, text, object);
  if (!self) return;
  // setText does not emit textEdited, so this requests no list.
  setText(text);
  // Set again even with indexFirst, since a handler may have changed it meanwhile.
  itemIndex_ = index;
  if (onAfterEditTextFromList_) {
    QString after = this->text();
    const TSetEditObjectFromListEvent handler = onAfterEditTextFromList_;
    handler(this, after, object);
    if (!self) return;
    // Writes back what the third event left in the text.
    setText(after);
  }
}

void XyxSrchItemEdit::TakeFromList() {
  if (!OwnsList() || !GetListShowing()) return;
  QPointer<XyxSrchItemEdit> self(this);
  {
    ChangeDetach detach(this);
    kv::SrchItemList* list = kv::SrchItemList::Current();
    const int row = list->Selected();
    if (row < 0) {
      itemIndex_ = -1;
    } else {
      const QListWidgetItem* item = list->Box()->item(row);
      // Text and object are copied, because a handler may refill the list and delete the item.
      const QString text = item->text();
      const QVariant object = item->data(Qt::UserRole);
      PutEntry(text, object, row, true);
    }
  }
  if (self) HideOwnList();
}

void XyxSrchItemEdit::SetItemIndex(int value) {
  // With 5 entries, 5 or -3 becomes -1, which empties the box.
  if (value >= items_.Count() || value < -1) value = -1;
  ChangeDetach detach(this);
  if (value == -1)
    PutEntry(QString(), QVariant(), -1, false);
  else
    PutEntry(items_.Strings(value), items_.Objects(value), value, false);
}

// --- events ----------------------------------------------------------------------------

bool XyxSrchItemEdit::event(QEvent* e) {
  kv::Raise(onWndProc_, this, e);
  return kv::StateLineEdit::event(e);
}

void XyxSrchItemEdit::keyPressEvent(QKeyEvent* e) {
  QPointer<XyxSrchItemEdit> self(this);
  const bool listOpen = OwnsList() && GetListShowing();
  switch (e->key()) {
    case Qt::Key_Return:
    // Does nothing unless this box's list is open; the key goes on to the base class either way.
    case Qt::Key_Enter: TakeFromList(); break;
    case Qt::Key_Down:
      if (listOpen)
        kv::SrchItemList::Current()->MoveDown();
      else
        RequestList(true);
      break;
    case Qt::Key_Up:
      if (listOpen) kv::SrchItemList::Current()->MoveUp();
      break;
    case Qt::Key_Escape:
      if (listOpen) {
        // Escape closes the list only; it does not go on to cancel the window.
        HideOwnList();
        e->accept();
        return;
      }
      break;
    default: break;
  }
  // Taking an entry runs handlers that may have deleted the box.
  if (self) kv::StateLineEdit::keyPressEvent(e);
}

void XyxSrchItemEdit::mousePressEvent(QMouseEvent* e) {
  // Other buttons do nothing in the box.
  if (e->button() != Qt::LeftButton) {
    e->accept();
    return;
  }
  // Forced, so an empty box gets its list as well.
  if (style_ == csDropDownList || style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) RequestList(true);
  kv::StateLineEdit::mousePressEvent(e);
}

void XyxSrchItemEdit::focusOutEvent(QFocusEvent* e) {
  // A change of the active window is handled with the list's own watch of
  // the focus window (the list itself may be what a platform activated).
  if (e->reason() != Qt::ActiveWindowFocusReason) HideOwnList();
  kv::StateLineEdit::focusOutEvent(e);
  // Leaving for another widget shows the text from its start without a selection. A change of
  // window or a popup keeps cursor and selection, as the user is likely to return.
  if (!hasFocus() && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
    setCursorPosition(0);
    deselect();
  }
}

void XyxSrchItemEdit::hideEvent(QHideEvent* e) {
  HideOwnList();
  kv::StateLineEdit::hideEvent(e);
}

void XyxSrchItemEdit::inputMethodEvent(QInputMethodEvent* e) {
  // The input method starts composing (its candidates cover the list).
  if (!e->preeditString().isEmpty()) HideOwnList();
  kv::StateLineEdit::inputMethodEvent(e);
}

// Acts on the shared list whichever box owns it, and does nothing when no window exists.
void HideSrchItemList() {
  if (kv::SrchItemList* list = kv::SrchItemList::Current(); list && (list->isVisible() || list->IsOpen()))
    list->HideList();
}
