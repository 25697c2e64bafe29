#pragma once

// What the list-print dialogs share: the page, font, height, range and
// top-line controls, their filling from a ListPrintSettings and back, the
// height check on leaving a height edit, the font list, the engine's page
// parameters, and the reading of width texts.

#include <QString>
#include <QStringList>

#include <vector>

#include "Kvprintdef.h"
#include "Kvsetsdef.h"
#include "ModalDialog.h"

class QFrame;
class QLabel;
class QRect;
class QShowEvent;
class QAction;
class QMenu;
class QMouseEvent;
class QRadioButton;
class TBaseEdit;
class TBitBtn2;
class TComboBox2;
class TGroupBox2;
class TListView2;
class TRadioGroup2;

namespace kv {

// The installed Japanese fonts plus the Japanese house faces they lack, so
// that stored and default names ("ＭＳ ゴシック") stay selectable; they print
// through the house substitute.
QStringList ListPrintFontNames();

// A width text as the width editor reads it: at most 32 characters, commas
// skipped, digits with an optional leading '-'; anything else, or an empty
// text, is no value (kv::kUnsetInt).
int ReadWidthText(const QString& text);
// The text as a whole number, or `fallback` when it is none.
int ReadIntOr(const QString& text, int fallback);

class ListPrintDialogBase : public ModalDialog {
  Q_OBJECT
 public:
  TGroupBox2* PrintRangeGroupBox() const { return rangeBox_; }
  QRadioButton* AllDataRBtn() const { return allDataRBtn_; }
  QRadioButton* SelDataRBtn() const { return selDataRBtn_; }
  TRadioGroup2* PaperSizeRGroup() const { return paperSize_; }
  TRadioGroup2* PrintDirRGroup() const { return printDir_; }
  TRadioGroup2* CenteringRGroup() const { return centering_; }
  TRadioGroup2* GridWidthRGroup() const { return gridWidth_; }
  TRadioGroup2* FolderNameRGroup() const { return folderName_; }
  TRadioGroup2* DayRGroup() const { return day_; }
  TRadioGroup2* PageNumRGroup() const { return pageNum_; }
  TComboBox2* FontsCBox() const { return fonts_; }
  TComboBox2* FontSizeCBox() const { return fontSize_; }
  TBaseEdit* PhotoRowHeightEdit() const { return photoRowHeight_; }
  TBaseEdit* RowHeightEdit() const { return rowHeight_; }
  TBaseEdit* TitleRowHeightEdit() const { return titleRowHeight_; }
  TBaseEdit* TitleEdit() const { return title_; }
  TBitBtn2* StockListPrintBtn() const { return printBtn_; }
  TBitBtn2* StockListPDFBtn() const { return pdfBtn_; }
  TBitBtn2* CancelBtn() const { return cancelBtn_; }
  QMenu* PrintPopupMenu() const { return popup_; }

  // The print (false) or PDF (true) button.
  virtual void RunPrint(bool pdf) = 0;
  // The window's columns and page settings into its controls.
  virtual bool LoadDialog() = 0;

 protected:
  // `withPhotoHeight`: the data-row group holds the picture height too.
  ListPrintDialogBase(QWidget* parent, const QString& objectName, const QString& caption,
                      const QString& printCaption, const QString& pdfCaption, bool withPhotoHeight);

  // Places the shared controls on `panel` from x = `left`, and the three
  // buttons below it; then sizes and styles the form.
  void BuildPageControls(QFrame* panel, int left, const QString& rangeCaption);
  void FinishForm();

  // On every show: the fonts listed, LoadDialog, all rows chosen.
  void showEvent(QShowEvent* event) override;

  // The column list on `panel` (single selection, not editable, tick boxes
  // drawn), watched with `tickZone` (WatchColumnList).
  TListView2* AddColumnList(QFrame* panel, const QString& name, const QStringList& headers,
                            const std::vector<int>& widths, const QRect& geometry, int tickZone);
  // The width editor over a line's width text; false when cancelled.
  // `width` receives the value entered (kv::kUnsetInt for none).
  bool EditWidthText(QString& widthText, int& width);
  // One column as the engine's next print item.
  static void AddPrintColumn(const ItemDef& def, bool ticked, const QString& caption, int width);

  // Settings -> controls (radio groups, heights, font, title).
  void ShowSettings(const ListPrintSettings& settings);
  // Controls -> settings; heights, size and grid mode with their fallbacks.
  ListPrintSettings ReadSettings(int photoRowHeight) const;
  // Height, font, title, page and range parameters of the engine.
  void ApplyPageToLayout(bool photoRow) const;

  // The column list: a left press within `tickZone` pixels of its left
  // edge, or Space on the current line, ticks or unticks the line
  // (ToggleLine); a right press beyond the tick box opens the print pop-up.
  void WatchColumnList(TListView2* list, int tickZone);
  virtual void ToggleLine(int index) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

  QFrame* panel_ = nullptr;
  TBitBtn2* printBtn_ = nullptr;
  TBitBtn2* pdfBtn_ = nullptr;
  TBitBtn2* cancelBtn_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* printWidthMenu_ = nullptr;

 private:
  void CheckHeightEdit(TBaseEdit* edit);
  // A press on the column list; true when it was taken.
  bool ColumnListPress(QMouseEvent* mouse);

  TListView2* columnList_ = nullptr;
  int tickZone_ = 0;

  bool withPhotoHeight_;
  QString printCaption_;
  QString pdfCaption_;
  TGroupBox2* rangeBox_ = nullptr;
  QRadioButton* allDataRBtn_ = nullptr;
  QRadioButton* selDataRBtn_ = nullptr;
  TRadioGroup2* paperSize_ = nullptr;
  TRadioGroup2* printDir_ = nullptr;
  TRadioGroup2* centering_ = nullptr;
  TRadioGroup2* gridWidth_ = nullptr;
  TRadioGroup2* folderName_ = nullptr;
  TRadioGroup2* day_ = nullptr;
  TRadioGroup2* pageNum_ = nullptr;
  TComboBox2* fonts_ = nullptr;
  TComboBox2* fontSize_ = nullptr;
  TBaseEdit* photoRowHeight_ = nullptr;
  TBaseEdit* rowHeight_ = nullptr;
  TBaseEdit* titleRowHeight_ = nullptr;
  TBaseEdit* title_ = nullptr;
  bool checkingHeight_ = false;
};

}  // namespace kv
