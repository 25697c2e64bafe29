#pragma once

// The item-tag tests' fixture: the list prints' project and stock grid, the
// tag report form, the engine's tag settings at their defaults; and the
// reading of a sheet as a user's scanner would: one label cut out of a
// rendered page and decoded alone.

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <memory>

#include "BarcodeDecoder.h"
#include "tags/ItemDisplayQR.h"
#include "tags/Itemdisplaysettingdef.h"
#include "ListPrintTestSupport.h"

namespace kvtest {

class ItemTagFixture : public ListPrintFixture {
 protected:
  void SetUp() override {
    ListPrintFixture::SetUp();
    form_ = std::make_unique<TItemDisplayQRForm>();
    Settings() = kv::DefaultItemTagSettings();
  }
  void TearDown() override {
    form_.reset();
    Settings() = ItemTagSettings();
    ListPrintFixture::TearDown();
  }

  static ItemTagSettings& Settings() { return kv::ListPrintEngine().ItemTagSettings(); }
  TQuickRep& Report() { return form_->ItemDisplayQuickRep(); }

  static StockRecord Tag(const QString& goodsTurn, double stock = 1) {
    return Item(goodsTurn, QStringLiteral("商品") + goodsTurn, stock);
  }

  // The texts of one data label (T_1_1 ... T_1_4 by its place among the
  // band's labels) in the collector, page by page, in recording order.
  std::vector<QStringList> CollectedTexts(const TQRLabel* label) const {
    const auto& controls = form_->PrintBand->Controls();
    const auto at = std::find(controls.begin(), controls.end(), label) - controls.begin();
    std::vector<QStringList> pages;
    for (const auto& page : form_->Collector().Pages()) {
      QStringList texts;
      for (std::size_t i = at; i < page.size(); i += controls.size()) texts << page[i].Text;
      pages.push_back(texts);
    }
    return pages;
  }

  // The label at `row`, `column` of a page rendered at `dpi`.
  static QImage Slot(const QImage& page, const ItemTagSettings& s, int row, int column, int dpi) {
    auto px = [dpi](double mm) { return mm / 25.4 * dpi; };
    const QRectF mm(s.LeftMargin + column * (s.LabelWidth + s.GapAcross),
                    s.TopMargin + row * (s.LabelHeight + s.GapDown), s.LabelWidth, s.LabelHeight);
    return page.copy(QRectF(px(mm.left()), px(mm.top()), px(mm.width()), px(mm.height())).toRect());
  }

  static bool HaveDecoder() { return HaveBarcodeDecoder(); }

  // What the decoder reads in the picture: "TYPE:data" per symbol.
  static QStringList Decode(const QImage& image) { return DecodeBarcodes({image}).front(); }

  std::unique_ptr<TItemDisplayQRForm> form_;
};

}  // namespace kvtest

#define REQUIRE_TAG_DECODER()                                                              \
  if (!kvtest::ItemTagFixture::HaveDecoder())                                              \
  GTEST_SKIP() << "zbarimg (Debian package zbar-tools) is not installed; decoder checks " \
                  "skipped"
