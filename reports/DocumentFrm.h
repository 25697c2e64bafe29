#pragma once

// TDocumentForm: the window in which a user writes a bill, a delivery note
// or an estimate on a copy of the printed page. The page holds the date,
// number, customer, subject, billed amount, fourteen item lines and the
// totals; its labels, column captions, stamps, logo and paper are kept per
// document kind (DocumentPage.h), the amounts follow DocumentSheet.h.
// Opened by ShowDocumentDialog. Every document saved, printed or written as
// PDF is kept in the history (DocumentHistory.h) listed on the left; prints
// are built on the report of TSeikyuPrintForm.

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

#include "DocumentHistory.h"
#include "DocumentPage.h"
#include "DocumentSheet.h"
#include "ModalDialog.h"
#include "StockRecord.h"
#include "Wshistorydef.h"
#include "yxResizeCtrl.h"

class QMenu;
class QMouseEvent;
class QTreeWidgetItem;
class QRadioButton;
class QScrollArea;
class TBaseEdit;
class TBitBtn2;
class TListView2;
class TSpeedButton2;
class TWinLabel;
class XyxGrid;


namespace kv {

class Canvas;

// A stamp or logo picture of the page; tells its owner of clicks.
class DocumentPicture : public QLabel {
  Q_OBJECT
 public:
  explicit DocumentPicture(QWidget* parent);
  std::function<void()> onClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace kv

class TDocumentForm : public kv::ModalDialog {
  Q_OBJECT

 public:
  explicit TDocumentForm(QWidget* parent = nullptr);
  ~TDocumentForm() override;

  // The page's own operations.
  void RecalcSubtotal();
  void RecalcTax();
  void RecalcTotal();
  void LoadLayout();
  // False when the settings file could not be written (the user was told).
  bool SaveLayout();
  void ShowKindButtons();
  void ShowCompanyCaptions();

  // What the page holds, for printing and for tests.
  const kv::DocumentSheet& Sheet() const { return sheet_; }
  const kv::DocumentLayout& Layout() const { return layout_; }
  int DocumentKind() const;

  QWidget* MainPanel() const { return mainPanel_; }
  XyxGrid* Grid() const { return grid_; }
  TBaseEdit* Edit(const QString& name) const;
  TWinLabel* Label(const QString& name) const;
  kv::DocumentPicture* Picture(const QString& name) const;
  QWidget* LogoPanel() const { return logoPanel_; }
  yxResizeCtrl* MoveFrame() const { return moveFrame_; }
  TSpeedButton2* KindButton(int kind) const { return kindBtns_[kind]; }
  TBitBtn2* Button(const QString& name) const;
  QRadioButton* A4RBtn() const { return a4RBtn_; }
  QRadioButton* B5RBtn() const { return b5RBtn_; }
  QMenu* StampMenu() const { return stampMenu_; }
  QMenu* LogoMenu() const { return logoMenu_; }

  // Handlers a user reaches by mouse.
  void KindBtnClick(int kind);
  void ModifyLabelClick(const QString& name);
  void GridMouseDown(int col, int row);
  void PictureClick(const QString& name);
  void CancelPictureClick(const QString& name);
  void MoveLogoImageMenuClick();
  void YearEditDblClick();
  void CompanyInfoBtnClick();

  // History.
  // Writes the open document; the section name, empty when the settings
  // file could not be written (the user was told).
  QString SaveToHistory();
  // The page as the history keeps it.
  kv::HistoryDocument PageDocument();
  // Whether the page holds anything typed since it was opened, loaded or
  // last kept in the history.
  bool HasUnsavedWork();
  // Why the page's document gives way to another (or to nothing).
  enum class PageLeave { Close, New, Open };
  // Asks first when typed work would be lost; true when nothing typed is
  // lost or the user lets it go.
  bool MayLeavePage(PageLeave why);
  // Asks first when saving would replace another stored document of the
  // page's date, customer and subject (not the one the page was opened from
  // or last kept as) that differs from the page; true to go on saving.
  bool MayReplaceStoredDocument();
  void LoadHistoryList();
  void OpenHistoryDocument(bool blank, const QString& dateKey, const QString& customer, const QString& subject);
  void LoadHistoryDocument(const QString& section);
  void HistListViewClick();
  void NewBtnClick();
  void SaveBtnClick();
  void CopyHistMenuClick();
  void DeleteHistMenuClick();
  void HistListViewColumnClick(int column);
  TListView2* HistListView() const { return histListView_; }
  QMenu* HistMenu() const { return histMenu_; }
  // The entry of a list line; null for none.
  static const HistoryEntry* EntryOf(const QTreeWidgetItem* item);

  // Printing: "印刷" (pdf false) shows the preview, "PDF保存" asks for a
  // file and writes it.
  void PrintBtnClick(bool pdf);
  // Fills the print window's band from the page as it is (paper, zoom and
  // band height by the paper choice). Gives the figures of the lines and
  // the totals that would print as "#" (TSeikyuPrintForm::BuildBand).
  QStringList BuildPrintBand();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;
  // Esc, the title bar's close button and 閉じる: asks first when what was
  // typed is kept nowhere.
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildToolBar();
  void BuildPage();
  int TitleBarHeight() const;
  // Places the tool bar, the list and the page in the window's size: as
  // designed in the natural size, narrower buttons, a narrower list and a
  // scrolling page in a smaller one.
  void LayOutToSize();
  // The window within the working area of its screen (800 x 600 at least).
  void FitToScreen();
  // Scrolls the page so that the grid's current cell shows.
  void ShowPageCell();
  void FormShow();
  void FormClose();
  // Ends a running logo move; true when one was running.
  bool EndLogoMove();
  void PullSheet();
  void PushSheet();
  void GridKeyDown(int& key, unsigned shift);
  static QString FigureName(const QString& shown, const QString& fallback);
  // Two pages alike, the billed amount read as shown.
  static bool SameAsKept(const kv::HistoryDocument& a, const kv::HistoryDocument& b);
  // The name of a line's column as its caption shows it.
  QString ColumnName(int col) const;
  // The name of the subtotal, tax, total or billed amount as its label shows it.
  QString TotalsName(const QString& edit) const;
  // What a figure cell's tip says when it refuses an input.
  QString CellRefusalText(kv::CellInput check, int col) const;
  void GridDeleteKey();
  // Whether the cell being edited takes the text its editor would then hold
  // (says why not under the cell).
  bool TakesCellInput(int row, int col, const QString& text);
  // Ctrl+V on a cell not being edited.
  void PasteIntoCell();
  void EditKeyDown(QWidget* edit, int& key);
  void AmountEditChange();
  void ApplyLayout();
  void BuildHistList();
  void HistListViewMouseDown(QMouseEvent* event);
  void DrawHistItem(QTreeWidgetItem* item, kv::Canvas& canvas);
  void SortHistList();
  void SelectHistSection(const QString& section);

  kv::DocumentSheet sheet_;
  kv::DocumentLayout layout_;
  kv::HistoryDocument keptDocument_;  // the page as last opened, loaded or saved
  QString keptSection_;                // the history entry it was loaded from or saved as; "" for none
  MovementRow movement_;
  StockRecord stock_;
  bool shown_ = false;
  bool closed_ = false;
  bool updating_ = false;
  QString menuPicture_;  // the picture a popup menu was opened on
  QString lastRefusal_;  // what a figure cell last said it refused

  QScrollArea* pageBox_ = nullptr;
  QWidget* mainPanel_ = nullptr;
  QWidget* paperBox_ = nullptr;
  std::vector<TBitBtn2*> toolButtons_;  // 印刷 .. 自社情報
  QSize naturalSize_;  // on a screen that holds the whole window
  XyxGrid* grid_ = nullptr;
  QWidget* logoPanel_ = nullptr;
  QPointer<yxResizeCtrl> moveFrame_;
  TListView2* histListView_ = nullptr;
  TSpeedButton2* kindBtns_[3] = {};
  QRadioButton* a4RBtn_ = nullptr;
  QRadioButton* b5RBtn_ = nullptr;
  QMenu* stampMenu_ = nullptr;
  QMenu* logoMenu_ = nullptr;
  QMenu* histMenu_ = nullptr;
  int sortColumn_ = 0;
  int sortDirections_[3] = {-1, 1, 1};
  TBitBtn2* winsSizeBtn_ = nullptr;
  std::map<QString, TBaseEdit*> edits_;
  std::map<QString, TWinLabel*> labels_;
  std::map<QString, kv::DocumentPicture*> pictures_;
  std::map<QString, TBitBtn2*> buttons_;
};
