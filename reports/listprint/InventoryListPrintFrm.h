#pragma once

// TInventoryListPrintForm: the stock-taking support list print dialog
// ("棚卸支援表印刷"). Seven fixed columns (item number, goods ID, storage
// place, goods name, stock quantity and the two blank columns 実在庫数 and
// 確認) whose ticks, order and widths the user sets; the rows of the main
// grid print through the preview or into a PDF file. Ticks and moves are
// kept only by a width edit or a print, never by closing.

#include <vector>

#include "Kvsetsdef.h"
#include "ListPrintDialogBase.h"

class TListView2;

class TInventoryListPrintForm : public kv::ListPrintDialogBase {
  Q_OBJECT
 public:
  explicit TInventoryListPrintForm(QWidget* parent = nullptr);

  TListView2* ListView() const { return list_; }
  TBitBtn2* UpBtn() const { return upBtn_; }
  TBitBtn2* DownBtn() const { return downBtn_; }
  TBitBtn2* EditBtn() const { return editBtn_; }

  bool LoadDialog() override;
  bool AddColumnEntry(int columnId, bool print, const QString& caption, int width, int rank);
  bool StoreSettings();
  bool ApplyToLayout();
  bool SwapEntries(int first, int second);
  bool EditWidth(int index);
  // A press of the left button on line `index` in the tick zone.
  void ToggleLine(int index) override;

  void RunPrint(bool pdf) override;

 private:
  struct Line {
    int columnId = 0;
    ItemDef def;  // display order = rank
    bool ticked = false;
    QString caption;
    QString widthText;
  };
  void SortLines();
  void FillList();
  void MoveSelected(int offset);

  TListView2* list_ = nullptr;
  TBitBtn2* upBtn_ = nullptr;
  TBitBtn2* downBtn_ = nullptr;
  TBitBtn2* editBtn_ = nullptr;
  std::vector<Line> lines_;
  int photoRowHeight_ = 60;
};
