/*
 * Runs the window in which a bill, delivery note or estimate is filled in on a picture of the
 * page. The page is built from a table of elements, and its controls are kept by name in maps that
 * the rest of the code looks them up in. Figures go round one loop: the page is pulled into
 * sheet_, sheet_ checks or calculates, and the result is pushed back with updating_ set. Captions,
 * pictures, paper and logo position live in layout_, which is stored per document kind and saved
 * at each change. Loading happens once at the first showing, and the window's place and the rates
 * are stored once at closing.
 */
#include "DocumentFrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextOption>

#include "BitBtn2.h"
#include "ControlClasses.h"
#include "DialogOpeners.h"
#include "FileChooser.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "FormPosition.h"
#include "Kvcheckkeydef.h"
#include "Kvcontroldef.h"
#include "Kvwindowdef.h"
#include "LabelModifyFrm.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SpeedButton2.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TWinLabel.h"
#include "TitleBar.h"
#include "TextHelpers.h"
#include "XyxGrid.h"


namespace {

using kv::PageElementKind;

const QString kSystemSetting = QStringLiteral("SYSTEM_SETTING");
constexpr TColor kDateLabelColor = 16121836;
constexpr TColor kGridFocusColor = 0xFFFF80;
constexpr TColor kEditEnterColor = 0x80FFFF;
constexpr TColor kEditLeaveColor = 0xDDDDDD;

// The window's frame: the tool bar's left margin and gaps, the room of the
// paper choice, 閉じる's distance from the right edge, the top of the list
// and the page, their widths and the margin below them.
constexpr int kToolLeft = 4;
constexpr int kKindGap = 8;
constexpr int kToolGap = 4;
// The paper box is 150 wide and stands 4 pixels in, which leaves 4 behind it. BuildToolBar
// advances by the same 158.
constexpr int kPaperRoom = 158;
// 閉じる is 76 wide, so 7 pixels remain between it and the window's edge.
constexpr int kCloseRight = 83;
constexpr int kBodyTop = 62;
constexpr int kBodyBottom = 4;
constexpr int kListWidth = 405;
constexpr int kListLeast = 160;
constexpr int kPageLeft = kToolLeft + kListWidth + kToolLeft;
// The width a tool bar button has on a screen that holds the whole window.
constexpr const char* kNaturalWidth = "naturalWidth";

// A grey bar, box or line of the page.
class PageShape : public QWidget {
 public:
  PageShape(QWidget* parent, bool filled) : QWidget(parent), filled_(filled) {
    // A shape lying over a label or box must not swallow the clicks meant for it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor grey = kv::toQColor(clGray);
    if (filled_ || height() <= 1 || width() <= 1) {
      p.fillRect(rect(), grey);
      return;
    }
    p.setPen(grey);
    // The outline drawn by drawRect reaches one pixel beyond the given width and height; without
    // the -1 the right and bottom edges would fall outside the widget.
    p.drawRect(0, 0, width() - 1, height() - 1);
  }

 private:
  bool filled_;
};

// The next (or previous) control of the window in tab order that can take
// the focus; null when there is none.
QWidget* TabNeighbour(QWidget* from, bool forward) {
  // The focus chain is a ring, so the walk ends when it comes back to its start.
  QWidget* w = from;
  QWidget* window = from->window();
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return nullptr;
    // Besides the usual conditions, plain text editors are passed over: a cell's editor belongs to
    // the grid and is no stop of its own.
    if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() &&
        !qobject_cast<QPlainTextEdit*>(w))
      return w;
  }
}

}  // namespace

namespace kv {

DocumentPicture::DocumentPicture(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContextMenuPolicy(Qt::CustomContextMenu);
}

void DocumentPicture::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  // Only the left button runs the callback; a right press is left to the context menu.
  if (event->button() == Qt::LeftButton && onClick) onClick();
}

}  // namespace kv

TDocumentForm::TDocumentForm(QWidget* parent) : kv::ModalDialog(parent) {
  setObjectName(QStringLiteral("DocumentForm"));
  setWindowTitle(QStringLiteral("文書作成"));
  MovementRowInit(movement_);
  StockRecordInit(stock_);
  // Both builders must run before the tab order, which looks up boxes of the page and buttons of
  // the tool bar by name.
  BuildToolBar();
  BuildPage();

  // Page first, then the tool bar; the history list is not reached by Tab.
  QWidget* order[] = {Edit(QStringLiteral("YearEdit")),     Edit(QStringLiteral("MonthEdit")),
                      Edit(QStringLiteral("DayEdit")),      Edit(QStringLiteral("NoEdit")),
                      Edit(QStringLiteral("NameEdit")),     Edit(QStringLiteral("ItemEdit")),
                      Edit(QStringLiteral("MoneyEdit")),    grid_,
                      Edit(QStringLiteral("SubtotalEdit")), Edit(QStringLiteral("TaxEdit")),
                      Edit(QStringLiteral("TotalEdit")),    a4RBtn_,
                      b5RBtn_,                              Button(QStringLiteral("PrintBtn")),
                      Button(QStringLiteral("MakePDFBtn")), Button(QStringLiteral("NewBtn")),
                      Button(QStringLiteral("SaveBtn")),    Button(QStringLiteral("CloseBtn")),
                      Button(QStringLiteral("CompanyInfoBtn"))};
  // setTabOrder links two controls at a time, so the list is walked in neighbouring pairs; the
  // order of the entries is the order of Tab.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);

  SizeFormToButton(this, winsSizeBtn_);
  // The widths are noted before any layout narrows the buttons. LayOutToSize scales from these and
  // not from the current widths, so repeated resizing does not shrink them further and a wider
  // window gives them back.
  for (TSpeedButton2* b : kindBtns_) b->setProperty(kNaturalWidth, b->width());
  for (TBitBtn2* b : toolButtons_) b->setProperty(kNaturalWidth, b->width());
  StyleTitleBar(this);
  // Until this is set LayOutToSize returns at once, so resizes during construction do nothing. It
  // is taken after the title bar is styled and is the size FitToScreen starts from.
  naturalSize_ = size();
  for (auto& [name, edit] : edits_) StyleBaseEditColors(edit);
  for (TSpeedButton2* b : kindBtns_) StyleSpeedButton(b);
  for (auto& [name, button] : buttons_) {
    StyleButton(button);
    button->SetBorderColor(clSilver);
  }
  StyleForm(this);
  // The page stays white whatever the form's colour.
  kv::SetControlColor(mainPanel_, clWhite);
  // A box of the page reached by the keys scrolls into sight.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The grid is left out because ShowPageCell brings the single cell into sight; scrolling to
    // the whole grid would move the page further than needed.
    if (now && mainPanel_->isAncestorOf(now) && now != grid_ && !grid_->isAncestorOf(now))
      pageBox_->ensureWidgetVisible(now);
  });
}

TDocumentForm::~TDocumentForm() = default;

int TDocumentForm::TitleBarHeight() const {
  const kv::TitleBar* bar = kv::TitleBar::Find(this);
  // The title bar lies inside the window's own area, so the layout adds its height to every top
  // position; without one the tool bar starts at 0.
  return bar ? bar->GetHeight() : 0;
}

void TDocumentForm::resizeEvent(QResizeEvent* event) {
  kv::ModalDialog::resizeEvent(event);
  LayOutToSize();
}

void TDocumentForm::LayOutToSize() {
  // Resize events can arrive before the controls exist or the natural size is known.
  if (!pageBox_ || !histListView_ || naturalSize_.isEmpty()) return;
  const int top = TitleBarHeight();
  const int w = width();
  // Tool bar: the buttons keep their widths while the window is wide
  // enough, and narrow down towards what their captions need otherwise;
  // 閉じる stays at the right edge.
  const int closeLeft = w - kCloseRight;
  // With the five tool buttons this is 4 + 8 + 5 * 4 + 158 = 190 pixels that do not shrink. The
  // kind and tool buttons together are 620 wide.
  const int fixed = kToolLeft + kKindGap + int(toolButtons_.size()) * kToolGap + kPaperRoom;
  int natural = 0;
  for (TSpeedButton2* b : kindBtns_) natural += b->property(kNaturalWidth).toInt();
  for (TBitBtn2* b : toolButtons_) natural += b->property(kNaturalWidth).toInt();
  // At a window width of 893 the room is 893 - 83 - 190 = 620 and the factor 1. At 800 it is 527,
  // a factor of 0.85, and an 80-pixel button asks for about 68. The two max calls keep the factor
  // from going negative or dividing by zero.
  const double factor = std::min(1.0, double(std::max(0, closeLeft - fixed)) / std::max(1, natural));
  int x = kToolLeft;
  const auto place = [&](QWidget* b) {
    // The caption's need is the lower bound, so on a very narrow window the buttons together can
    // be wider than the room the factor allowed.
    const int width = std::max(b->minimumSizeHint().width() + 8,
                               int(b->property(kNaturalWidth).toInt() * factor));
    b->setGeometry(x, top + 3, width, 29);
    x += width;
  };
  for (TSpeedButton2* b : kindBtns_) place(b);
  x += kKindGap;
  for (TBitBtn2* b : toolButtons_) {
    place(b);
    x += kToolGap;
  }
  paperBox_->move(x + 4, top);
  x += kPaperRoom;
  // When the buttons could not shrink enough, x lies past the wanted place; 閉じる then follows the
  // paper choice instead of covering it.
  Button(QStringLiteral("CloseBtn"))->move(std::max(x, closeLeft), top + 3);

  // History list and page: the page keeps its size and scrolls where the
  // window is lower than it; the list gives up width first.
  const int bodyTop = top + kBodyTop;
  // Neither below 0 nor above the page's height: on a tall window the list and the page end
  // together and the rest stays empty.
  const int bodyHeight = std::max(0, std::min(kv::kDocumentPageHeight, height() - bodyTop - kBodyBottom));
  const int bar = pageBox_->verticalScrollBar()->sizeHint().width();
  // A page that is cut in height gets a vertical scroll bar; its width is added so that it does
  // not cover the page and call for a horizontal one as well.
  int pageWidth = kv::kDocumentPageWidth + (bodyHeight < kv::kDocumentPageHeight ? bar : 0);
  // Three margins of 4 are taken off. Were the page 480 wide, a window of 700 would leave the list
  // 208. At 640 only 148 would remain, so the list is held at 160 and the page box gets 640 - 12 -
  // 160 = 468 and scrolls sideways.
  int listWidth = std::min(kListWidth, w - 3 * kToolLeft - pageWidth);
  if (listWidth < kListLeast) {
    listWidth = std::min(kListWidth, kListLeast);
    pageWidth = std::max(0, w - 3 * kToolLeft - listWidth);
  }
  histListView_->setGeometry(kToolLeft, bodyTop, listWidth, bodyHeight);
  pageBox_->setGeometry(2 * kToolLeft + listWidth, bodyTop, pageWidth, bodyHeight);
}

void TDocumentForm::FitToScreen() {
  // Starts from the natural size, not the present one, so the window regains its full size where
  // the screen has room for it.
  const QRect fitted = kv::FitIntoScreen(QRect(pos(), naturalSize_), this);
  resize(fitted.size());
  move(fitted.topLeft());
  // Resizing to the size the window already has sends no resize event, so the layout is done here
  // explicitly.
  LayOutToSize();
}

void TDocumentForm::ShowPageCell() {
  if (!grid_->HasChoice()) return;
  const TRect cell = grid_->CellRect(grid_->Col(), grid_->Row());
  if (cell.IsEmpty()) return;
  // The cell's place is relative to the grid's viewport, while the scroll box needs it relative to
  // the page.
  const QPoint at = grid_->viewport()->mapTo(mainPanel_, QPoint(cell.Left, cell.Top));
  // ensureVisible takes a point and the margins around it. For a cell of 68 by 20 the point is its
  // centre and the margins are 38 and 14, which is the whole cell with 4 pixels to spare on each
  // side.
  pageBox_->ensureVisible(at.x() + cell.Width() / 2, at.y() + cell.Height() / 2, cell.Width() / 2 + 4,
                          cell.Height() / 2 + 4);
}

void TDocumentForm::BuildToolBar() {
  // The position in this list is the document kind: it is what KindBtnClick stores and what
  // LoadLayout compares with the stored kind to press a button.
  const char* kinds[] = {"BillBtn", "DeliveredBtn", "EstimateBtn"};
  const char* kindCaptions[] = {"請求書", "納品書", "見積書"};
  int x = 4;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TSpeedButton2(this);
    b->setObjectName(QString::fromLatin1(kinds[i]));
    b->SetCaption(QString::fromUtf8(kindCaptions[i]));
    b->SetGroupIndex(1);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(x, 3, 80, 29);
    x += 80;
    b->SetOnClick([this, i](QObject*) { KindBtnClick(i); });
    kindBtns_[i] = b;
  }
  x += 8;
  struct Def {
    const char* name;
    const char* caption;
    int width;
  };
  const Def defs[] = {{"PrintBtn", "印刷", 70},   {"MakePDFBtn", "PDF保存", 80}, {"NewBtn", "新規作成", 80},
                      {"SaveBtn", "保存", 70},    {"CompanyInfoBtn", "自社情報", 80}};
  for (const Def& d : defs) {
    auto* b = new TBitBtn2(this);
    b->setObjectName(QString::fromLatin1(d.name));
    b->SetCaption(QString::fromUtf8(d.caption));
    b->setGeometry(x, 3, d.width, 29);
    x += d.width + 4;
    buttons_[b->objectName()] = b;
    // Held in order for LayOutToSize, besides the map by name. 閉じる goes only into the map, since
    // it is placed from the right edge.
    toolButtons_.push_back(b);
  }
  Button(QStringLiteral("PrintBtn"))->SetOnClick([this](QObject*) { PrintBtnClick(false); });
  Button(QStringLiteral("MakePDFBtn"))->SetOnClick([this](QObject*) { PrintBtnClick(true); });
  Button(QStringLiteral("NewBtn"))->SetOnClick([this](QObject*) { NewBtnClick(); });
  Button(QStringLiteral("SaveBtn"))->SetOnClick([this](QObject*) { SaveBtnClick(); });
  Button(QStringLiteral("CompanyInfoBtn"))->SetOnClick([this](QObject*) { CompanyInfoBtnClick(); });

  auto* paper = new QGroupBox(QStringLiteral("用紙"), this);
  paperBox_ = paper;
  paper->setObjectName(QStringLiteral("PaperSize"));
  paper->setGeometry(x + 4, 0, 150, 34);
  a4RBtn_ = new QRadioButton(QStringLiteral("A4縦"), paper);
  a4RBtn_->setObjectName(QStringLiteral("A4RBtn"));
  a4RBtn_->setGeometry(8, 14, 64, 18);
  a4RBtn_->setChecked(true);
  b5RBtn_ = new QRadioButton(QStringLiteral("B5縦"), paper);
  b5RBtn_->setObjectName(QStringLiteral("B5RBtn"));
  b5RBtn_->setGeometry(78, 14, 64, 18);
  // The clicked signal comes from the user, not from setChecked, so ApplyLayout can set the paper
  // choice without causing a save.
  for (QRadioButton* r : {a4RBtn_, b5RBtn_})
    connect(r, &QRadioButton::clicked, this, [this] {
      layout_.b5 = b5RBtn_->isChecked();
      SaveLayout();
    });
  x += 158;

  auto* closeBtn = new TBitBtn2(this);
  closeBtn->setObjectName(QStringLiteral("CloseBtn"));
  closeBtn->SetCaption(QStringLiteral("閉じる"));
  closeBtn->setGeometry(std::max(x, 813), 3, 76, 29);
  closeBtn->SetOnClick([this](QObject*) { close(); });
  buttons_[closeBtn->objectName()] = closeBtn;

  histListView_ = new TListView2(this);
  histListView_->setObjectName(QStringLiteral("HistListView"));
  histListView_->setGeometry(4, kBodyTop, kListWidth, kv::kDocumentPageHeight);
  // Takes the focus by a click only, which keeps the list out of the tab order.
  histListView_->setFocusPolicy(Qt::ClickFocus);
  // Mouse presses on the rows arrive at the viewport, not at the list itself, so that is where the
  // filter has to sit.
  histListView_->viewport()->installEventFilter(this);
  BuildHistList();
}

void TDocumentForm::BuildPage() {
  // The page stands in a box that scrolls it on a screen too small for the
  // whole window; on a larger one the box is the page's size.
  pageBox_ = new QScrollArea(this);
  pageBox_->setObjectName(QStringLiteral("PageScrollBox"));
  pageBox_->setFrameShape(QFrame::NoFrame);
  // The page must keep its size and scroll; a resizable widget would be fitted to the box.
  pageBox_->setWidgetResizable(false);
  pageBox_->setGeometry(kPageLeft, kBodyTop, kv::kDocumentPageWidth, kv::kDocumentPageHeight);
  mainPanel_ = new QWidget;
  mainPanel_->setObjectName(QStringLiteral("MainPanel"));
  mainPanel_->resize(kv::kDocumentPageWidth, kv::kDocumentPageHeight);
  pageBox_->setWidget(mainPanel_);
  mainPanel_->setAutoFillBackground(true);
  kv::SetControlColor(mainPanel_, clWhite);

  // One menu serves both stamps. The right click stores the picture's name in menuPicture_ before
  // the menu opens, and the actions read it when chosen; a name other than StampImage1 is taken as
  // the second stamp.
  stampMenu_ = new QMenu(this);
  stampMenu_->setObjectName(QStringLiteral("StampPopupMenu"));
  stampMenu_->addAction(QStringLiteral("印影画像の設定"), this, [this] {
    PictureClick(menuPicture_ == QLatin1String("StampImage1") ? menuPicture_ : QStringLiteral("StampImage2"));
  });
  stampMenu_->addAction(QStringLiteral("印影画像の解除"), this, [this] {
    CancelPictureClick(menuPicture_ == QLatin1String("StampImage1") ? menuPicture_
                                                                    : QStringLiteral("StampImage2"));
  });
  stampMenu_->addSeparator();
  stampMenu_->addAction(QStringLiteral("印影画像の移動"))->setVisible(false);
  logoMenu_ = new QMenu(this);
  logoMenu_->setObjectName(QStringLiteral("LogoPopupMenu"));
  logoMenu_->addAction(QStringLiteral("ロゴ画像の設定"), this, [this] { PictureClick(QStringLiteral("LogoImage")); });
  logoMenu_->addAction(QStringLiteral("ロゴ画像の解除"), this,
                       [this] { CancelPictureClick(QStringLiteral("LogoImage")); });
  logoMenu_->addSeparator();
  logoMenu_->addAction(QStringLiteral("ロゴ画像の移動"), this, [this] { MoveLogoImageMenuClick(); });

  const QString face = kv::DocumentPageFontFace();
  // The element's name becomes the object name and the key in the map of its type. Edit, Label and
  // Picture find it again by that name, so renaming an element in the table means changing the
  // names used here too.
  for (const kv::DocumentPageElement& e : kv::DocumentPageElements()) {
    const QString name = QString::fromLatin1(e.name);
    const kv::VclFont font{e.fontFace ? QString::fromUtf8(e.fontFace) : face, e.fontHeight, 0, clBlack};
    switch (e.kind) {
      case PageElementKind::Label: {
        auto* label = new TWinLabel(mainPanel_);
        label->setObjectName(name);
        label->setGeometry(e.rect);
        kv::VclFont grey = font;
        grey.color = clGray;
        // An element without placeholder text counts as a date label: black on its own colour,
        // with no tool tip, where the others are grey on white.
        const bool dateLabel = !e.placeholder[0];
        if (dateLabel) grey.color = clBlack;
        label->SetFont(grey);
        label->SetAlignment(e.alignment);
        label->SetCaption(QString::fromUtf8(e.text));
        label->SetColor(dateLabel ? kDateLabelColor : clWhite);
        label->SetNoCaption(QString::fromUtf8(e.placeholder));
        label->SetNoCaptionDraw(true);
        // The placeholder stands inside its dotted frame, 1 pixel off its
        // lines: smaller than the label's font where the label is low.
        kv::VclFont silver = font;
        silver.color = clSilver;
        // A label 16 pixels high with a 14-pixel font gets a placeholder of 13.
        silver.height = std::min(font.height, e.rect.height() - 3);
        label->SetNoCaptionFont(silver);
        if (name != QLatin1String("NumberLabel") && e.placeholder[0]) label->setToolTip(QString::fromUtf8(e.placeholder));
        if (e.textEditable) label->SetOnClick([this, name](QObject*) { ModifyLabelClick(name); });
        labels_[name] = label;
        break;
      }
      case PageElementKind::Edit: {
        auto* edit = new TBaseEdit(mainPanel_);
        edit->setObjectName(name);
        edit->setGeometry(e.rect);
        edit->SetBeBorder(false);
        // Without a frame the text takes the box's whole width, as on paper:
        // the date boxes are just wide enough for their digits.
        const QMargins margins = edit->GetMargins();
        edit->SetMargins(QMargins(0, margins.top(), 0, margins.bottom()));
        edit->SetFont(font);
        edit->SetAlignmentEdit(e.alignment);
        edits_[name] = edit;
        break;
      }
      case PageElementKind::Bar:
      case PageElementKind::Box:
      case PageElementKind::Line: {
        auto* shape = new PageShape(mainPanel_, e.kind == PageElementKind::Bar);
        shape->setObjectName(name);
        shape->setGeometry(e.rect);
        break;
      }
      case PageElementKind::Stamp: {
        auto* picture = new kv::DocumentPicture(mainPanel_);
        picture->setObjectName(name);
        picture->setGeometry(e.rect);
        picture->onClick = [this, name] { PictureClick(name); };
        connect(picture, &QWidget::customContextMenuRequested, this, [this, name, picture](const QPoint& pos) {
          menuPicture_ = name;
          stampMenu_->popup(picture->mapToGlobal(pos));
        });
        pictures_[name] = picture;
        break;
      }
      case PageElementKind::Logo: {
        // The logo picture sits in a panel of its own. The panel is what the move frame shifts and
        // whose position is stored, while the picture stays at 0, 0 inside it.
        logoPanel_ = new QWidget(mainPanel_);
        logoPanel_->setObjectName(QStringLiteral("LogoPanel"));
        logoPanel_->setGeometry(e.rect);
        auto* picture = new kv::DocumentPicture(logoPanel_);
        picture->setObjectName(name);
        picture->setGeometry(0, 0, e.rect.width(), e.rect.height());
        picture->onClick = [this, name] { PictureClick(name); };
        connect(picture, &QWidget::customContextMenuRequested, this, [this, name, picture](const QPoint& pos) {
          menuPicture_ = name;
          logoMenu_->popup(picture->mapToGlobal(pos));
        });
        pictures_[name] = picture;
        break;
      }
      case PageElementKind::Grid: {
        grid_ = new XyxGrid(mainPanel_);
        grid_->setObjectName(name);
        grid_->setGeometry(e.rect);
        grid_->SetColCount(kv::DocumentSheet::kColumns);
        // One row more than the lines, for the captions in row 0. Grid row n is therefore line n
        // of the sheet, and the loops over lines start at 1.
        grid_->SetRowCount(kv::DocumentSheet::kLines + 1);
        grid_->SetFixedCols(0);
        grid_->SetFixedRows(1);
        grid_->SetDefaultRowHeight(20);
        grid_->SetFont(font);
        grid_->SetCanEdit(true);
        grid_->setFrameShape(QFrame::NoFrame);
        grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid_->SetCellBorderColor(clGray);
        grid_->SetDefaultCellBackColor(clWhite);
        grid_->SetActiveCellColor(clWhite);
        grid_->SetSelectCellColor(clWhite);
        // A line's code shows as it prints: its start and end, never "#".
        grid_->SetCodeColumn(kv::DocumentSheet::ColMark, true);
        // Tab and Shift+Tab go from cell to cell (GridKeyDown).
        grid_->SetOptions(grid_->Options() | goTabs);
        break;
      }
      case PageElementKind::SizeButton: {
        // Stays hidden: it serves as the mark by which SizeFormToButton sizes the window.
        winsSizeBtn_ = new TBitBtn2(mainPanel_);
        winsSizeBtn_->setObjectName(name);
        winsSizeBtn_->setGeometry(e.rect);
        winsSizeBtn_->setVisible(false);
        break;
      }
    }
  }

  // Edits.
  Edit(QStringLiteral("YearEdit"))->SetMaxLength(4);
  Edit(QStringLiteral("MonthEdit"))->SetMaxLength(2);
  Edit(QStringLiteral("DayEdit"))->SetMaxLength(2);
  for (const auto& [date, name] : {std::pair{"YearEdit", u"年"}, std::pair{"MonthEdit", u"月"},
                                    std::pair{"DayEdit", u"日"}}) {
    TBaseEdit* edit = Edit(QString::fromLatin1(date));
    edit->SetKeyFilter(TEditKeyFilter::Number);
    // The page's "年", "月" and "日" stand after their boxes: the name
    // the box's messages give it.
    edit->setAccessibleName(QString::fromUtf16(name));
    edit->SetOnDblClick([this](QObject*) { YearEditDblClick(); });
  }
  Edit(QStringLiteral("NoEdit"))->SetMaxLength(40);
  Edit(QStringLiteral("NameEdit"))->SetMaxLength(40);
  TBaseEdit* money = Edit(QStringLiteral("MoneyEdit"));
  money->SetKeyFilter(TEditKeyFilter::RealNumber);
  // The 24-pixel amount stands in a 21-pixel box: lift it so the commas keep
  // their tails and are not read as decimal points.
  money->SetLayout(tlTop);
  money->Setdy(-4);
  // The amount changes form with the focus: one for typing while the box is being edited, another
  // for showing once it is left.
  money->SetOnEnter([money](QObject*) { money->setText(kv::BilledAmountForEditing(money->text())); });
  money->SetOnExit([money](QObject*) {
    money->setText(kv::BilledAmountForShowing(money->text()));
    money->SetExitColor(kEditLeaveColor);
  });
  for (const char* name : {"YearEdit", "MonthEdit", "DayEdit", "NameEdit", "ItemEdit"}) {
    TBaseEdit* edit = Edit(QString::fromLatin1(name));
    edit->SetOnEnter([edit](QObject*) { edit->SetExitColor(kEditEnterColor); });
    edit->SetOnExit([edit](QObject*) { edit->SetExitColor(kEditLeaveColor); });
  }
  for (const char* name : {"YearEdit", "MonthEdit", "DayEdit", "NoEdit", "NameEdit", "ItemEdit", "MoneyEdit"}) {
    TBaseEdit* edit = Edit(QString::fromLatin1(name));
    edit->SetOnKeyDown([this, edit](QObject*, int& key, TShiftState) { EditKeyDown(edit, key); });
  }
  for (const char* name : {"SubtotalEdit", "TaxEdit", "TotalEdit"}) {
    TBaseEdit* edit = Edit(QString::fromLatin1(name));
    kv::InstallKeyFilter(edit, &FilterKeyDigitsDot);
    // Also runs when the program sets the text; AmountEditChange tells the two apart by updating_.
    edit->SetOnChange([this](QObject*) { AmountEditChange(); });
  }
  // The amounts show whole, smaller or as "#", never cut with "…".
  for (const char* name : {"SubtotalEdit", "TaxEdit", "TotalEdit", "MoneyEdit"})
    Edit(QString::fromLatin1(name))->SetFitsFigures(true);

  // Grid.
  const int widths[] = {40, 215, 40, 68, 68};
  for (int c = 0; c < 5; ++c) grid_->SetColWidths(c, widths[c]);
  grid_->SetOnDispCellStr([this](QObject*, int row, int col, QString& text) {
    // Changes only what is drawn. The grid keeps the text as entered, and that is what PullSheet
    // reads; row 0 holds captions and is shown as it is.
    if (row >= 1) text = kv::ShownItemText(text, col, sheet_.rates);
  });
  grid_->SetOnCellAttr([](QObject*, int row, int col, TColor&, int&, StrPosX& x, StrPosY& y, std::int16_t&, int&,
                          int&, int&, int&, std::int16_t&, int&) {
    y = spMiddle;
    if (row == 0)
      x = spCenter;
    else
      x = col == 1 ? spLeft : spRight;
  });
  grid_->SetOnStartEdit([this](QObject*, int, int col, QString&, TImeMode&) {
    if (TInplaceEdit* editor = grid_->InplaceEditor()) {
      QTextOption option = editor->document()->defaultTextOption();
      // From column 2 on the cells hold figures, so the editor aligns right as the finished cell
      // does.
      option.setAlignment(col >= 2 ? Qt::AlignRight : Qt::AlignLeft);
      editor->document()->setDefaultTextOption(option);
    }
  });
  // The figure cells take full-width figures as the number boxes do and say
  // what they refuse. Delete (the character 0x7F) and the other control
  // characters edit the text.
  grid_->SetOnKeyPress([this](QObject*, QChar& key) {
    // Filters only while a figure cell below the caption row is being edited. Control characters
    // pass, or Backspace and the like would be refused as wrong figures.
    if (!grid_->IsEditing() || grid_->Row() < 1 || grid_->Col() < kv::DocumentSheet::ColQuantity ||
        kv::IsEditingControlChar(key))
      return;
    key = kv::DocumentFigureChar(key);
    if (key.isNull()) grid_->ShowRefusedInput();
  });
  // A figure cell takes what it holds exactly, or refuses the input whole
  // and says why under the cell.
  grid_->SetOnEditInput([this](QObject*, int row, int col, const QString& text) {
    // The caption row holds no figures and is not judged.
    if (row < 1) return true;
    return TakesCellInput(row, col, text);
  });
  grid_->SetOnAfterEdit([this](QObject*, int row, int col, QString& text) {
    if (row < 1) return;
    // Pull comes first, so that the calculation sees the page as it stands, including sums typed
    // by hand; push then shows what the commit changed.
    PullSheet();
    sheet_.CommitCell(row, col, text);
    PushSheet();
    // The text goes back to the grid by reference, in the form the sheet keeps and not as typed.
    text = sheet_.Cell(row, col);
  });
  grid_->SetOnKeyDown([this](QObject*, int& key, TShiftState shift) {
    GridKeyDown(key, shift);
    ShowPageCell();
  });
  // The page follows the cell the user moves to (the keys, a click, the
  // wheel); a cell the program makes current leaves the page where it is.
  grid_->SetOnCurrentChanged([this](QObject*) {
    const QWidget* focused = QApplication::focusWidget();
    if ((focused && (focused == grid_ || grid_->isAncestorOf(focused))) || grid_->viewport()->underMouse())
      ShowPageCell();
  });
  grid_->SetOnMouseDown([this](QObject*, TMouseButton, TShiftState, int x, int y) {
    // Start outside the grid, so that a press that hits no cell is turned away by GridMouseDown.
    int col = -1, row = -1;
    grid_->MouseToCell(x, y, col, row);
    GridMouseDown(col, row);
  });
  grid_->installEventFilter(this);
}

TBaseEdit* TDocumentForm::Edit(const QString& name) const {
  const auto it = edits_.find(name);
  // A name not on the page gives null. Many callers use the result without a test, so they depend
  // on the element table holding the names they ask for.
  return it == edits_.end() ? nullptr : it->second;
}

TWinLabel* TDocumentForm::Label(const QString& name) const {
  const auto it = labels_.find(name);
  return it == labels_.end() ? nullptr : it->second;
}

kv::DocumentPicture* TDocumentForm::Picture(const QString& name) const {
  const auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : it->second;
}

TBitBtn2* TDocumentForm::Button(const QString& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

int TDocumentForm::DocumentKind() const { return kv::StoredDocumentKind(); }

// Opening ------------------------------------------------------------------

void TDocumentForm::showEvent(QShowEvent* event) {
  kv::ModalDialog::showEvent(event);
  // A window can get several show events; loading again would overwrite what was typed meanwhile.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TDocumentForm::FormShow() {
  bool invalid = false;
  // When the caller marks its row as invalid the keys are cleared, so the test for keys further
  // down fails and the page opens without a first line.
  FormParams::GetBool(kv::FormParamName::Invalid, invalid);
  if (invalid) {
    MovementRowClearKeys(movement_);
    StockRecordClearGoodsTurn(stock_);
  } else {
    FormParams::GetMovementRow(kv::FormParamName::Item, movement_);
    FormParams::GetStockRecord(kv::FormParamName::StockItem, stock_);
  }

  for (const char* name : {"SubtotalEdit", "TaxEdit", "TotalEdit"})
    Edit(QString::fromLatin1(name))->SetImeMode(imDisable);
  moveFrame_ = new yxResizeCtrl(this);
  moveFrame_->setObjectName(QStringLiteral("MoveFrame"));
  moveFrame_->SetShowHint(false);
  moveFrame_->SetMoveOnly();

  SetMessageBoxCaption(QStringLiteral("Morvane Professional Edition"));

  const KVRegIni reg;
  move(reg.ReadInteger(kSystemSetting, QStringLiteral("WINDOW_LEFT"), 50),
       reg.ReadInteger(kSystemSetting, QStringLiteral("WINDOW_TOP"), 4));
  FitToScreen();
  // The rates must be in place before the first cell is committed or drawn, since both use them.
  // FormClose writes them back.
  sheet_.rates = kv::DocumentRates::Load();

  const int widths[] = {40, 215, 40, 68, 68};
  for (int c = 0; c < 5; ++c) grid_->SetColWidths(c, widths[c]);
  // The height is made to fit the rows exactly, since the grid's own scroll bars are switched off
  // and a cut row could not be reached.
  grid_->resize(grid_->width(), grid_->DefaultRowHeight() * grid_->RowCount());

  // The layout comes before the company captions: loading refills layout_ and sets the labels it
  // lists, which would put older company texts over the current ones.
  LoadLayout();
  ShowKindButtons();
  ShowCompanyCaptions();
  LoadHistoryList();

  // Both the movement and its stock item are needed: date, customer, quantity and price come from
  // the one, the product name from the other.
  if (MovementRowHasKeys(movement_) && StockRecordHasGoodsTurn(stock_)) {
    int year = 0, month = 0, day = 0;
    TBaseEdit* dates[] = {Edit(QStringLiteral("YearEdit")), Edit(QStringLiteral("MonthEdit")),
                          Edit(QStringLiteral("DayEdit"))};
    // An empty date clears the three boxes; a date that cannot be read leaves them as they are.
    if (movement_.日付.isEmpty()) {
      for (TBaseEdit* e : dates) e->clear();
    } else if (ParseDateText(movement_.日付, year, month, day)) {
      dates[0]->setText(QString::number(year));
      dates[1]->setText(QString::number(month));
      dates[2]->setText(QString::number(day));
    }
    Edit(QStringLiteral("NameEdit"))->setText(movement_.出庫先);
    PullSheet();
    sheet_.SetCell(1, 0, QStringLiteral("１"));
    sheet_.SetCell(1, 1, stock_.商品名);
    sheet_.SetCell(1, 2, kv::PlainDocumentNumber(movement_.出庫数));
    // The price goes in last and through CommitCell, the call the grid's own edits use, when the
    // quantity already stands in the line.
    sheet_.CommitCell(1, 3, kv::PlainDocumentNumber(movement_.販売価格));
    PushSheet();
  }
  // Taken after the first line is filled in, so the page as it opens is the state that was kept.
  keptDocument_ = PageDocument();
  keptSection_.clear();
}

// Closing ------------------------------------------------------------------

void TDocumentForm::done(int result) {
  // Runs before the base class ends the dialog, while the window still has the position and size
  // to be stored.
  FormClose();
  kv::ModalDialog::done(result);
}

void TDocumentForm::reject() {
  // The question about leaving is put only while the window is open; a refusal returns without
  // closing anything.
  if (shown_ && !closed_ && !MayLeavePage(PageLeave::Close)) return;
  kv::ModalDialog::reject();
}

void TDocumentForm::FormClose() {
  // Works once, and only for a window that was shown: otherwise the rates, which FormShow loads,
  // and the window's place would be overwritten with values never loaded.
  if (closed_ || !shown_) return;
  closed_ = true;
  // The pointer may already be empty, in which case the delete does nothing. The other methods
  // test moveFrame_ before they use it.
  delete moveFrame_.data();
  try {
    // Groups the writes below, which take effect with Commit at the end; a settings error on the
    // way leaves the block for the handler.
    kv::SettingsBatch batch;
    KVRegIni reg;
    reg.WriteInteger(kSystemSetting, QStringLiteral("WINDOW_TOP"), y());
    reg.WriteInteger(kSystemSetting, QStringLiteral("WINDOW_LEFT"), x());
    reg.WriteInteger(kSystemSetting, QStringLiteral("WINDOW_WIDTH"), width());
    reg.WriteInteger(kSystemSetting, QStringLiteral("WINDOW_HEIGHT"), height());
    sheet_.rates.Save();
    batch.Commit();
  } catch (const SettingsError&) {
    // The window's place is not worth a message at closing.
  }
}

// Amounts ------------------------------------------------------------------

void TDocumentForm::PullSheet() {
  // What the user sees is the source: cells and sums are read from the controls each time, so
  // sheet_ need not be kept in step between calculations.
  for (int line = 1; line <= kv::DocumentSheet::kLines; ++line)
    for (int col = 0; col < kv::DocumentSheet::kColumns; ++col) sheet_.SetCell(line, col, grid_->GetStr(line, col));
  sheet_.subtotal = Edit(QStringLiteral("SubtotalEdit"))->text();
  sheet_.tax = Edit(QStringLiteral("TaxEdit"))->text();
  sheet_.total = Edit(QStringLiteral("TotalEdit"))->text();
  sheet_.billed = Edit(QStringLiteral("MoneyEdit"))->text();
}

void TDocumentForm::PushSheet() {
  // The old value is put back at the end instead of false, so a push inside another one does not
  // end the outer one's protection.
  const bool wasUpdating = updating_;
  updating_ = true;
  for (int line = 1; line <= kv::DocumentSheet::kLines; ++line)
    for (int col = 0; col < kv::DocumentSheet::kColumns; ++col) {
      const QString text = sheet_.Cell(line, col);
      // Cells and boxes that already show the right text are left alone, so a push does not
      // disturb the box being typed in or raise needless change events.
      if (grid_->GetStr(line, col) != text) grid_->SetStr(line, col, text);
    }
  const std::pair<const char*, const QString*> edits[] = {{"SubtotalEdit", &sheet_.subtotal},
                                                          {"TaxEdit", &sheet_.tax},
                                                          {"TotalEdit", &sheet_.total},
                                                          {"MoneyEdit", &sheet_.billed}};
  for (const auto& [name, text] : edits) {
    TBaseEdit* edit = Edit(QString::fromLatin1(name));
    if (edit->text() != *text) edit->setText(*text);
  }
  updating_ = wasUpdating;
  grid_->update();
}

void TDocumentForm::RecalcSubtotal() {
  PullSheet();
  sheet_.RecalcSubtotal();
  PushSheet();
}

void TDocumentForm::RecalcTax() {
  PullSheet();
  sheet_.RecalcTax();
  PushSheet();
}

void TDocumentForm::RecalcTotal() {
  PullSheet();
  sheet_.RecalcTotal();
  PushSheet();
}

void TDocumentForm::AmountEditChange() {
  // PushSheet sets the text of the sum boxes, which raises their change event. Without this test
  // each push would start another calculation from within itself.
  if (updating_) return;
  RecalcTax();
}

// Keys -------------------------------------------------------------------

void TDocumentForm::GridKeyDown(int& key, unsigned shift) {
  const int row = grid_->Row(), col = grid_->Col();
  const int lastLine = kv::DocumentSheet::kLines, lastCol = kv::DocumentSheet::kColumns - 1;
  // Handled before the test for editing, so that Tab also works from within an open cell editor.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    // Cell to cell, line after line, ending an edit with what was typed;
    // past the last cell or before the first the window's next or previous
    // control.
    const bool back = key == Qt::Key_Backtab || (shift & ssShift);
    int c = col + (back ? -1 : 1), r = row;
    if (c > lastCol) {
      c = 0;
      ++r;
    } else if (c < 0) {
      c = lastCol;
      --r;
    }
    if (r >= 1 && r <= lastLine)
      grid_->FocusCell(c, r, true);
    else if (QWidget* next = TabNeighbour(grid_, !back))
      kv::ControlDef().TrySetFocus(next);
    // A key set to 0 is used up; where it is left as it was, the grid still acts on it.
    key = 0;
    return;
  }
  // From here on the keys belong to the open editor: the arrows move its cursor and Ctrl+V pastes
  // at it.
  if (grid_->IsEditing()) return;
  if (key == Qt::Key_V && (shift & ssCtrl)) {
    PasteIntoCell();
    key = 0;
    return;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
      // Moves along the line, then to the start of the next. In the last cell nothing moves, but
      // the key is still used up.
      if (col < lastCol)
        grid_->FocusCell(col + 1, row, true);
      else if (row < lastLine)
        grid_->FocusCell(0, row + 1, true);
      key = 0;
      return;
    case Qt::Key_Left:
      if (col > 0)
        grid_->FocusCell(col - 1, row, true);
      else if (row > 1)
        grid_->FocusCell(lastCol, row - 1, true);
      key = 0;
      return;
    case Qt::Key_Up:
      // Leaves the grid only from the first line, as Down does from the last. On other lines the
      // key is passed on and the grid moves by itself.
      if (row == 1) {
        kv::ControlDef().TrySetFocus(Edit(QStringLiteral("MoneyEdit")));
        key = 0;
      }
      return;
    case Qt::Key_Down:
      if (row == lastLine) {
        kv::ControlDef().TrySetFocus(Edit(QStringLiteral("SubtotalEdit")));
        key = 0;
      }
      return;
    default:
      // Opens the editor when another key is pressed with Shift and Ctrl; pressing the two
      // modifiers alone does not.
      if ((shift & ssShift) && (shift & ssCtrl) && key != Qt::Key_Shift && key != Qt::Key_Control) {
        grid_->StartEdit(false);
        key = 0;
      }
  }
}

// The name of a figure of the page as the page shows it ("単 価" as
// 単価), its default where the user emptied the caption.
QString TDocumentForm::FigureName(const QString& shown, const QString& fallback) {
  QString name = shown;
  // The wide Japanese blank is removed as well as the plain one, since captions are spaced out
  // with either. A caption of blanks alone thus counts as empty.
  name.remove(u' ').remove(u'\u3000');
  return name.isEmpty() ? fallback : name;
}

QString TDocumentForm::ColumnName(int col) const {
  return FigureName(grid_->GetStr(0, col), kv::DefaultColumnCaptions()[static_cast<std::size_t>(col)]);
}

QString TDocumentForm::TotalsName(const QString& edit) const {
  const struct {
    const char* edit;
    const char* label;
    const char* fallback;
  } names[] = {{"SubtotalEdit", "SubTotalLabel", "小計"},
               {"TaxEdit", "TaxLabel", "消費税"},
               {"TotalEdit", "TotalLabel", "合計金額"},
               {"MoneyEdit", "ChargedAmountLabel", "請求金額"}};
  for (const auto& n : names)
    if (edit == QLatin1String(n.edit))
      return FigureName(Label(QString::fromLatin1(n.label))->GetCaption(), QString::fromUtf8(n.fallback));
  return edit;
}

QString TDocumentForm::CellRefusalText(kv::CellInput check, int col) const {
  // The limit itself is already too large, so the message names the greatest amount allowed, one
  // less.
  const QString limit = QStringLiteral("が大きすぎます。(") +
                        kv::RatedDocumentNumber(kv::kDocumentAmountLimit - 1, kv::RateSetting{1, 0}) +
                        QStringLiteral("まで)");
  switch (check) {
    case kv::CellInput::Taken:
    case kv::CellInput::NotAFigure: return TBaseEdit::kNumberRefusedText;
    case kv::CellInput::TooManyDigits:
      return ColumnName(col) + QStringLiteral("の数値が長すぎます。(") + QString::number(kv::kDocumentFigureDigits) +
             QStringLiteral("桁以内)");
    case kv::CellInput::TooManyDecimals:
      return ColumnName(col) + QStringLiteral("の小数点以下は") + QString::number(kv::kDocumentFigureDecimals) +
             QStringLiteral("桁までです。");
    case kv::CellInput::LineAmountTooLarge: return ColumnName(kv::DocumentSheet::ColAmount) + limit;
    case kv::CellInput::SubtotalTooLarge: return TotalsName(QStringLiteral("SubtotalEdit")) + limit;
    case kv::CellInput::TaxTooLarge: return TotalsName(QStringLiteral("TaxEdit")) + limit;
    case kv::CellInput::TotalTooLarge: return TotalsName(QStringLiteral("TotalEdit")) + limit;
  }
  // Reached only by a value outside the enumeration, for which the switch has no case.
  return TBaseEdit::kNumberRefusedText;
}

bool TDocumentForm::TakesCellInput(int row, int col, const QString& text) {
  // The check judges the whole page, down to subtotal, tax and total, so the other lines and the
  // sums must be current. Nothing is pushed back: a check changes nothing on the page.
  PullSheet();
  const kv::CellInput check = sheet_.CheckCellInput(row, col, text);
  if (check == kv::CellInput::Taken) return true;
  // Refused whole: a key that would take the figure too far is refused
  // alone and what was typed before it stays; a paste leaves the editor as
  // it was. Either way the tip under the cell says why.
  lastRefusal_ = CellRefusalText(check, col);
  grid_->ShowRefusedInput(lastRefusal_);
  return false;
}

void TDocumentForm::PasteIntoCell() {
  if (grid_->Row() < 1 || grid_->IsEditing()) return;
  grid_->StartEdit(false);
  TInplaceEdit* editor = grid_->InplaceEditor();
  // StartEdit may leave the cell closed, and there is then no editor to paste into.
  if (!grid_->IsEditing() || !editor) return;
  // The clipboard's text takes the cell's place as a paste into its editor
  // does: through the figure rule, refused whole or taken whole.
  lastRefusal_.clear();
  // With the old text selected, the paste replaces it instead of adding to it. If the paste is
  // refused, the editor keeps the old text, and ending the edit leaves the cell as it was.
  editor->selectAll();
  editor->paste();
  grid_->EndEdit();
  // The tip said under the editor went with it.
  if (!lastRefusal_.isEmpty()) grid_->ShowRefusedInput(lastRefusal_);
}

void TDocumentForm::GridDeleteKey() {
  const int row = grid_->Row(), col = grid_->Col();
  // Only figure columns are emptied by the key. An empty text is committed like a typed one, so
  // the line and the sums follow.
  if (row < 1 || col < kv::DocumentSheet::ColQuantity) return;
  PullSheet();
  sheet_.CommitCell(row, col, QString());
  PushSheet();
}

void TDocumentForm::EditKeyDown(QWidget* edit, int& key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (QWidget* next = TabNeighbour(edit, true)) kv::ControlDef().TrySetFocus(next);
    key = 0;
  } else if (key == Qt::Key_Up) {
    QWidget* previous = TabNeighbour(edit, false);
    if (!previous) return;
    // Previous in tab order need not mean higher up. If that control lies lower in the window, the
    // focus stays and the key is left to the box.
    if (previous->mapTo(this, QPoint()).y() > edit->mapTo(this, QPoint()).y()) return;
    kv::ControlDef().TrySetFocus(previous);
    key = 0;
  }
}

bool TDocumentForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_) {
    if (event->type() == QEvent::KeyPress && !grid_->IsEditing()) {
      // Backspace and Delete reach us before the grid empties the cell, so
      // the name columns keep their text.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        GridDeleteKey();
        return true;
      }
    }
    if (event->type() == QEvent::FocusIn) {
      grid_->SetActiveCellColor(kGridFocusColor);
      grid_->update();
      ShowPageCell();
    } else if (event->type() == QEvent::FocusOut) {
      QWidget* now = QApplication::focusWidget();
      // The focus may have gone to the cell's editor, a child of the grid; the colour of the
      // active cell then stays.
      if (!now || !grid_->isAncestorOf(now)) {
        grid_->SetActiveCellColor(clWhite);
        grid_->update();
      }
    }
  } else if (histListView_ && watched == histListView_->viewport() && event->type() == QEvent::MouseButtonPress) {
    // The list only gets a look at the press beforehand; the event then continues to it as usual.
    HistListViewMouseDown(static_cast<QMouseEvent*>(event));
  }
  return kv::ModalDialog::eventFilter(watched, event);
}

// Layout -------------------------------------------------------------------

void TDocumentForm::LoadLayout() {
  // The stored kind decides which button is down and which layout is read, so this also sets
  // things right after a change of kind that could not be stored.
  const int kind = kv::StoredDocumentKind();
  for (int i = 0; i < 3; ++i) kindBtns_[i]->SetDown(i == kind);
  sheet_.taxRate = ProjectSettings.COMPANY_TAXRATIO;
  kv::LoadDocumentLayout(kind, layout_);
  ApplyLayout();
}

void TDocumentForm::ApplyLayout() {
  logoPanel_->move(layout_.logoPos);
  (layout_.b5 ? b5RBtn_ : a4RBtn_)->setChecked(true);
  for (int c = 0; c < 5; ++c) grid_->SetStr(0, c, layout_.captions[c]);
  for (auto& [name, label] : labels_) {
    // Labels the layout does not list keep the caption they have.
    const auto it = layout_.labels.find(name);
    if (it != layout_.labels.end()) label->SetCaption(it->second);
  }
  const kv::DocumentPictures images = kv::BuildDocumentPictures(layout_);
  const std::pair<const char*, const QImage*> shown[] = {
      {"StampImage1", &images.stamp1}, {"StampImage2", &images.stamp2}, {"LogoImage", &images.logo}};
  for (const auto& [name, image] : shown) {
    kv::DocumentPicture* picture = Picture(QString::fromLatin1(name));
    // No picture set, or none that could be built: the old one is removed so that it does not
    // remain from another kind.
    if (image->isNull())
      picture->clear();
    else
      picture->setPixmap(QPixmap::fromImage(*image));
  }
  grid_->update();
}

bool TDocumentForm::SaveLayout() {
  // Paper and logo position are read from the controls, because the user changes them there;
  // captions and picture paths are put into layout_ by their own handlers before they call this.
  layout_.b5 = b5RBtn_->isChecked();
  layout_.logoPos = logoPanel_->pos();
  try {
    kv::SaveDocumentLayout(kv::StoredDocumentKind(), layout_);
  } catch (const SettingsError&) {
    ShowErrorMessage(this, "設定の保存に失敗しました。");
    return false;
  }
  return true;
}

void TDocumentForm::ShowKindButtons() {
  const int kind = kv::StoredDocumentKind();
  for (int i = 0; i < 3; ++i) {
    kv::VclFont font = kindBtns_[i]->GetFont();
    font.color = i == kind ? clBlue : clBlack;
    kindBtns_[i]->SetFont(font);
  }
}

void TDocumentForm::ShowCompanyCaptions() {
  const auto texts = kv::CompanyTexts();
  const auto names = kv::CompanyLabelNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const QString name = QString::fromLatin1(names[i]);
    // Names and texts run in parallel, one text for each name. The text is also put into layout_,
    // so a later ApplyLayout does not bring back an old one.
    layout_.labels[name] = texts[i];
    if (TWinLabel* label = Label(name)) label->SetCaption(texts[i]);
  }
}

bool TDocumentForm::EndLogoMove() {
  // Tells the caller whether a move was in progress. ModifyLabelClick uses that to let the click
  // end the move without opening its dialog.
  if (!moveFrame_ || !moveFrame_->isVisible()) return false;
  moveFrame_->HideFrame();
  SaveLayout();
  return true;
}

void TDocumentForm::KindBtnClick(int kind) {
  // Must come before the new kind is stored: SaveLayout writes under the stored kind, so in the
  // other order the moved logo would be saved to the layout just chosen.
  EndLogoMove();
  try {
    kv::StoreDocumentKind(kind);
  } catch (const SettingsError&) {
    ShowErrorMessage(this, "設定の保存に失敗しました。");
  }
  LoadLayout();
  ShowKindButtons();
}

void TDocumentForm::ModifyLabelClick(const QString& name) {
  if (EndLogoMove()) return;
  TWinLabel* label = Label(name);
  if (!label) return;
  TLabelModifyForm* dialog = LabelModifyForm();
  dialog->LabelValEdit()->setText(label->GetCaption());
  if (dialog->exec() != kv::mrOk) return;
  const QString text = dialog->LabelValEdit()->text();
  label->SetCaption(text);
  layout_.labels[name] = text;
  SaveLayout();
}

void TDocumentForm::GridMouseDown(int col, int row) {
  // Only the caption row reacts here; a press on a line is left to the grid.
  if (row != 0 || col < 0 || col >= 5) return;
  QString text = layout_.captions[col];
  if (ShowNameInputDialog(text, QStringLiteral("項目名(デフォルトに戻す場合は空欄にする)"), QStringLiteral("項目名"),
                          QStringLiteral("項目名の変更"), 1, 32, true) != kv::mrOk)
    return;
  // An empty answer brings back the default caption for that column, so no column is left without
  // a name.
  layout_.captions[col] = text.isEmpty() ? kv::DefaultColumnCaptions()[col] : text;
  grid_->SetStr(0, col, layout_.captions[col]);
  SaveLayout();
  grid_->update();
}

void TDocumentForm::PictureClick(const QString& name) {
  const bool logo = name == QLatin1String("LogoImage");
  // A reference into layout_, so the assignment at the end changes the very entry this picture
  // belongs to. Until the file is accepted the old path stays.
  QString& current = logo ? layout_.logo : name == QLatin1String("StampImage1") ? layout_.stamp1 : layout_.stamp2;
  kv::FileRequest request;
  request.parent = this;
  request.directory = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
  request.fileName = current;
  request.filter = QStringLiteral("ビットマップ (*.bmp *.BMP)");
  const QString path = kv::ChooseOpenFile(request);
  if (path.isEmpty()) return;
  switch (kv::CheckDocumentPicture(path, logo)) {
    case kv::PictureCheck::NotBitmap:
      ShowErrorMessage(this, "画像ファイル[%s]はビットマップ形式ではありません。", path);
      return;
    case kv::PictureCheck::TooLarge:
      if (logo)
        ShowErrorMessage(this, "横１１５ピクセル、縦５５ピクセルを超える画像ファイル[%s]は設定できません。", path);
      else
        ShowErrorMessage(this, "横６５ピクセル、縦７５ピクセルを超える画像ファイル[%s]は設定できません。", path);
      return;
    case kv::PictureCheck::Accepted: break;
  }
  current = path;
  // Saved before loading, since LoadLayout reads the stored layout into layout_ again and would
  // otherwise drop the new path.
  SaveLayout();
  LoadLayout();
}

void TDocumentForm::CancelPictureClick(const QString& name) {
  if (name == QLatin1String("LogoImage"))
    layout_.logo.clear();
  else if (name == QLatin1String("StampImage1"))
    layout_.stamp1.clear();
  else
    layout_.stamp2.clear();
  SaveLayout();
  LoadLayout();
}

void TDocumentForm::MoveLogoImageMenuClick() {
  // Only attaches the frame to the panel. The new position is stored when EndLogoMove hides the
  // frame.
  if (moveFrame_) moveFrame_->SetControl(logoPanel_);
}

void TDocumentForm::YearEditDblClick() {
  // The result is not used: the move is ended and the calendar opens all the same.
  EndLogoMove();
  ShowCalendarDocDialog(Edit(QStringLiteral("YearEdit")), Edit(QStringLiteral("MonthEdit")),
                        Edit(QStringLiteral("DayEdit")));
}

void TDocumentForm::CompanyInfoBtnClick() {
  // After a cancel the settings are unchanged, so the captions need no refreshing.
  if (ShowCompanyInfoDialog() == kv::mrOk) ShowCompanyCaptions();
}
