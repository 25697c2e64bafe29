#pragma once

// TItemDisplayQRForm: the report on which item tags print, a sheet of
// labels in rows and columns on A4. A window that is never shown, created
// once at start-up (component name "ItemDisplayQRForm") and reused for every
// run. Its report events read the rows of the main stock grid, fill one
// label per data request from the settings kept in the list-print engine
// (ItemTagSettings) and record every label for PDF output in the form's own
// collector.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

#include "QuickRep.h"
#include "Yxqreppdf.h"

class TBarImage;
struct ItemTagSettings;
struct StockRecord;

class TItemDisplayQRForm : public QWidget {
  Q_OBJECT
 public:
  explicit TItemDisplayQRForm(QWidget* parent = nullptr);
  ~TItemDisplayQRForm() override;

  TQuickRep& ItemDisplayQuickRep() { return *report_; }
  QRepPdfCollector& Collector() { return *collector_; }

  // The report's events.
  void ItemDisplayQuickRepBeforePrint();
  void ItemDisplayQuickRepNeedData(bool& moreData);

  // The tags a stock record gets: 1 with one tag per item, else its stock
  // count cut toward zero (a negative count gives one, none or 0 gives none).
  static std::int64_t TagCountOf(const StockRecord& record, bool oneTagPerItem);
  // The start character of a barcode: "B" for Code 128 data holding a
  // character of 0x60-0x7E (lower-case letters among them), "A" otherwise.
  static QChar StartCharOf(int barType, const QString& code);

  // What a tag's barcode comes to: printed; not printed because the bar
  // type cannot carry the code (characters, length, check digit, or no
  // code); not printed because its bars and the white space a scanner needs
  // beside them do not fit inside the label's frame.
  enum class Barcode { Printed, CannotCarry, TooWide };
  // The barcode of `code` with `barType` on a label `labelWidth` mm wide.
  // The bars print one module to a report pixel (about 3 dots at 300 dpi,
  // the narrowest that still reads); the label's white space inside the
  // frame serves as their quiet zones.
  Barcode CheckBarcode(int barType, const QString& code, double labelWidth) const;
  // The code a tag of `record` carries: its item number or goods ID, trimmed.
  static QString TagCodeOf(const StockRecord& record, int row4Data);
  // The item numbers of the items the next run prints tags for whose code
  // gives no barcode with these settings, in row order.
  QStringList ItemsWithoutBarcode(const ItemTagSettings& settings) const;

  // The controls of one tag, on the detail band PrintBand.
  TQRBand* PrintBand = nullptr;
  TQRShape* H_1_1 = nullptr;
  TQRShape* H_1_2 = nullptr;
  TQRShape* H_1_3 = nullptr;
  TQRShape* H_1_4 = nullptr;
  TQRShape* H_1_5 = nullptr;
  TQRShape* H_1_6 = nullptr;
  TQRShape* H_1_7 = nullptr;
  TQRShape* V_1 = nullptr;
  TQRLabel* TitleLabel_1 = nullptr;
  TQRLabel* L_1_1 = nullptr;
  TQRLabel* L_1_2 = nullptr;
  TQRLabel* L_1_3 = nullptr;
  TQRLabel* L_1_4 = nullptr;
  TQRLabel* L_1_5 = nullptr;
  TQRLabel* T_1_1 = nullptr;
  TQRLabel* T_1_2 = nullptr;
  TQRLabel* T_1_3 = nullptr;
  TQRLabel* T_1_4 = nullptr;
  TQRImage* Bar_1 = nullptr;
  // Renders the barcodes; never shown.
  TBarImage* BarImage = nullptr;

  // The state of a run.
  int FirstRow() const { return firstRow_; }
  int LastRow() const { return lastRow_; }
  std::int64_t TagCount() const { return tagCount_; }

 private:
  void LayOutTag(const ItemTagSettings& settings);
  void FillTag(const StockRecord& record, const ItemTagSettings& settings);
  void DrawBarcode(int barType, const QString& code, double labelWidth);
  // The rows of the main stock grid a run prints, first to last.
  static void PrintRange(const ItemTagSettings& settings, int& first, int& last);

  std::unique_ptr<TQuickRep> report_;
  std::unique_ptr<QRepPdfCollector> collector_;
  int firstRow_ = 0;
  int lastRow_ = -1;
  int currentRow_ = 0;
  std::int64_t copies_ = 0;
  std::int64_t tagCount_ = 0;
  int rows_ = 1;
  int columns_ = 1;
  double gapAcross_ = 0;
  bool oneTagPerItem_ = true;
  int row3Data_ = 0;
  int row4Data_ = 0;
  double labelWidth_ = 0;
};

// The one report form, found by its name; the start-up's window table
// creates it, and when it has not, the first call does.
TItemDisplayQRForm* ItemDisplayQRForm();

namespace kv {
// The factory of the start-up's window table.
std::unique_ptr<QWidget> CreateItemDisplayQRForm();
}  // namespace kv
