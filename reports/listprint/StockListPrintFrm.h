#pragma once

// TStockListPrintForm: the stock-list print dialog ("在庫一覧印刷"). The
// user ticks the stock-list columns to print and sets their widths, the
// paper, the fonts and heights, and prints the main grid's rows (all shown
// rows or the selection) through the preview or into a PDF file. A tick or
// width change is saved at once; every print saves all settings.

#include <vector>

#include "Kvsetsdef.h"
#include "ListPrintDialogBase.h"

class TListView2;

class TStockListPrintForm : public kv::ListPrintDialogBase {
  Q_OBJECT
 public:
  explicit TStockListPrintForm(QWidget* parent = nullptr);

  TListView2* ReadDataLV() const { return list_; }
  TBitBtn2* EditBtn() const { return editBtn_; }
  TBitBtn2* AllSelectBtn() const { return allSelectBtn_; }

  bool LoadDialog() override;
  bool ApplyToLayout(bool withMessages);
  bool StoreSettings();
  // A press of the left button on line `index` in the tick zone.
  void ToggleLine(int index) override;
  // The width editor on line `index` (EditBtn, PrintWidthMenu).
  void EditLineWidth(int index);

  void RunPrint(bool pdf) override;

 private:
  struct Line {
    ItemDef def;  // a copy of the column's definition
    bool ticked = false;
    QString widthText;
  };
  void FillList();
  void ShowLine(int index);
  void AllSelectBtnClick();

  TListView2* list_ = nullptr;
  TBitBtn2* editBtn_ = nullptr;
  TBitBtn2* allSelectBtn_ = nullptr;
  std::vector<Line> lines_;
};
