#pragma once

// The print preview of a report's kept pages (TQuickRep::PreviewPages): a
// tool bar over the report's sheets (kv::PreviewSheets).
//
//   印刷                         the system print dialog, then every page onto
//                               the printer and the preview closed accepted
//   ページ設定, 縦向き / 横向き   the paper chosen or turned: the report is
//                               laid out again on it (a report whose owner
//                               can lay it out on other paper,
//                               TQuickRep::LayOutOnPaper; others keep their
//                               paper and offer neither)
//   幅に合わせる / ページ全体   fit the sheets to the window's width or whole
//   倍率 box, 縮小 / 拡大       a zoom of the list or typed (10 to 800 %), or
//                               the next zoom of the list below or above
//   先頭 / 前 / page / 次 / 最終  the first, previous, typed, next and last
//                               page (previous and next by a row of sheets)
//   1ページ / 見開き / 全ページ  one sheet a row, two, or as many as fit
//   閉じる

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;
class TQuickRep;

namespace kv {

class PreviewSheets;

class PreviewWindow : public QDialog {
  Q_OBJECT
 public:
  PreviewWindow(TQuickRep& report, QPrinter& printer, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  QPrinter& Printer() const { return printer_; }
  PreviewSheets* Sheets() const { return sheets_; }

  // The typed zoom: a number of percent, "%" after it or not; outside
  // 10 to 800 or not a number it is refused with a message and the box
  // shows the zoom again.
  void ApplyZoomText(const QString& text);
  // Lays the report out again on the paper turned; false when it cannot
  // (a report that keeps its paper, a run that failed: then told, and the
  // paper as it was).
  bool Turn(bool landscape);
  // The page set-up dialog; the paper chosen there as Turn does.
  void PageSetup();
  // The print button: the system print dialog; once accepted, every page
  // painted onto the printer and the preview closed accepted.
  void Print();
  // Characters the printing drew as "〓" because no face holds them.
  int PrintedUnwritable() const { return printedUnwritable_; }

 private:
  void MakeToolBar();
  void ShowState();
  void ShowZoom();
  bool LayOutOn(int paper, bool landscape);
  bool TakePrinterPaper();

  TQuickRep& report_;
  QPrinter& printer_;
  PreviewSheets* sheets_ = nullptr;
  QToolBar* tools_ = nullptr;
  QAction* fitWidth_ = nullptr;
  QAction* fitPage_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* zoomIn_ = nullptr;
  QAction* firstPage_ = nullptr;
  QAction* previousPage_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageTotal_ = nullptr;
  QAction* nextPage_ = nullptr;
  QAction* lastPage_ = nullptr;
  QAction* onePage_ = nullptr;
  QAction* facingPages_ = nullptr;
  QAction* allPages_ = nullptr;
  QAction* portrait_ = nullptr;
  QAction* landscape_ = nullptr;
  QAction* pageSetup_ = nullptr;
  QAction* print_ = nullptr;
  int printedUnwritable_ = 0;
  double shownZoom_ = 0;  // the zoom the zoom box was last set to
};

}  // namespace kv
