#pragma once

// TGoodsMasterExportForm "商品マスタデータ外部出力": exports the goods masters
// shown in the goods-master window's grid (all rows or the selection
// rectangle), always with all 21 goods-master columns in table order, as a
// CSV file (pictures put beside it), tab text or spreadsheet HTML.
//
// Long-lived: created at start-up and found by its name. At every showing it
// reads the goods-master list under the form parameter
// "GoodsMasterDataList"; shown without one, its export buttons are disabled.
// Closing only hides it.

#include "ExportWindowBase.h"

class GoodsMasterList;

class TGoodsMasterExportForm : public kv::ExportWindowBase {
  Q_OBJECT

 public:
  explicit TGoodsMasterExportForm(QWidget* parent = nullptr);

  // The list of the last showing (null without one).
  GoodsMasterList* DataList() const { return list_; }
  // Row 0 the display names, then one row per grid row of the range.
  void BuildExportRows();

 protected:
  void FormShow() override;
  bool BuildExport() override;
  bool WriteCsv(const QString& path, kv::CsvEncoding encoding, kv::CsvWriteError& error,
                std::size_t& replaced) override;
  void Report(Outcome outcome, const QString& path) override;

 private:
  GoodsMasterList* list_ = nullptr;
};

namespace kv {
// The start-up's factory of the window.
std::unique_ptr<QWidget> CreateGoodsMasterExportForm();
}  // namespace kv
