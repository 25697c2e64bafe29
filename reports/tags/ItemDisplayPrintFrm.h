#pragma once

// TItemDisplayPrintForm "現品票印刷": the settings of the item-tag print
// (data range, tags per item, sheet geometry, titles, the data of rows ③
// and ④, the bar type) and its two runs, the preview to print from and a
// PDF file. Opened by ShowItemDisplayPrintDialog; the settings live in the
// list-print engine's ItemTagSettings and in the project's section.

#include <QString>
#include <QStringList>

#include "ModalDialog.h"

struct ItemTagSettings;
class QRadioButton;
class QShowEvent;
class TBaseEdit;
class TBitBtn2;
class TComboBox2;
class TItemDisplayQRForm;

class TItemDisplayPrintForm : public kv::ModalDialog {
  Q_OBJECT
 public:
  explicit TItemDisplayPrintForm(QWidget* parent = nullptr);

  // Settings -> engine record -> controls.
  void ShowSettings();
  // Controls -> engine record -> settings file (done by both buttons once
  // the sheet has passed its check).
  void StoreSettings();
  // The print (StockListPrintBtn) and PDF (StockListPDFBtn) buttons.
  void StockListPrintBtnClick(QObject* Sender);
  void CancelBtnClick();

  QRadioButton* SelDataRBtn = nullptr;
  QRadioButton* AllDataRBtn = nullptr;
  QRadioButton* OnePrintRBtn = nullptr;
  QRadioButton* StockNumPrintRBtn = nullptr;
  TBaseEdit* RowNumEdit = nullptr;
  TBaseEdit* ColNumEdit = nullptr;
  TBaseEdit* TopMarginEdit = nullptr;
  TBaseEdit* LeftMarginEdit = nullptr;
  TBaseEdit* LabelWidthEdit = nullptr;
  TBaseEdit* LabelHeightEdit = nullptr;
  TBaseEdit* LabelToLabelWidthEdit = nullptr;
  TBaseEdit* LabelToLabelHeightEdit = nullptr;
  TBaseEdit* Title1Edit = nullptr;
  TBaseEdit* Title2Edit = nullptr;
  TBaseEdit* Title3Edit = nullptr;
  TBaseEdit* Title4Edit = nullptr;
  TBaseEdit* Title5Edit = nullptr;
  TBaseEdit* Title6Edit = nullptr;
  QRadioButton* NoteRBtn = nullptr;
  QRadioButton* Keihi1RBtn = nullptr;
  QRadioButton* Keihi2RBtn = nullptr;
  QRadioButton* GoodsTurnRBtn = nullptr;
  QRadioButton* GoodsIDRBtn = nullptr;
  TComboBox2* BarTypeCBox = nullptr;
  TBitBtn2* StockListPrintBtn = nullptr;
  TBitBtn2* StockListPDFBtn = nullptr;
  TBitBtn2* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  // The controls read into a copy of the engine's record.
  ItemTagSettings ReadControls() const;
  void RunPrint(bool pdf);
  // Asks whether to print when some tags would come out without a barcode;
  // true when there are none or the user answers Yes.
  bool ConfirmTagsWithoutBarcode(const TItemDisplayQRForm& form);
};

namespace kv {
// The item numbers a question names, at most `shown` of them, each cut to a
// readable length, with the count of the rest: "A1、A2 ほか3件".
QString ItemNumberListText(const QStringList& items, int shown);
}  // namespace kv
