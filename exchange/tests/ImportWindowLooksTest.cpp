// What the three import windows show of their lists and preview: every
// column caption of the two lists whole, and the selected preview row in
// the house selection colour with its text readable on it.
#include <gtest/gtest.h>

#include <QHeaderView>

#include <functional>
#include <memory>

#include "DelivImportFrm.h"
#include "GoodsMasterInportFrm.h"
#include "ImportWindowTestSupport.h"
#include "InportFrm.h"
#include "PixelTest.h"
#include "ProjectSettings.h"
#include "TListView2.h"
#include "XyxGrid.h"

using namespace kvtest;

namespace {

class ImportWindowLooks : public ImportWindowTest {};

TEST_F(ImportWindowLooks, CaptionsAreWholeAndTheSelectedPreviewRowIsReadable) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<kv::ImportWindowBase>()> make;
  } windows[] = {
      {"stock", [] { return std::make_unique<TInportForm>(); }},
      {"movements", [] { return std::make_unique<TDelivImportForm>(); }},
      {"goods master", [] { return std::make_unique<TGoodsMasterInportForm>(); }},
  };
  const QColor selection = kv::toQColor(ColorSettings.COLOR_GRIDSELROWCOLOR);
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    SetFileParams(WriteCsv(QStringLiteral("品番,商品名,在庫数\nN-0001,新商品の見本,3\nN-0002,手提げ袋,10\n")));
    std::unique_ptr<kv::ImportWindowBase> window = w.make();
    window->show();
    QApplication::processEvents();

    for (TListView2* list : {window->ReadDataLV, window->RightDataLV}) {
      const QImage image = kv::test::Render(*list);
      QHeaderView* header = list->header();
      for (int column = 0; column < list->columnCount(); ++column) {
        SCOPED_TRACE(list->objectName().toStdString() + " " + std::to_string(column));
        const QRect section(header->pos().x() + header->sectionViewportPosition(column), header->pos().y(),
                            header->sectionSize(column), header->height());
        const QRect ink = kv::test::InkBoundsOf(image.copy(section), Qt::black);
        ASSERT_FALSE(ink.isEmpty());
        // The caption ends before the right edge of its text area (6 pixels
        // in from the section's edge), not at it.
        EXPECT_LT(ink.right(), section.width() - 7);
      }
    }

    XyxGrid* grid = window->Grid;
    ASSERT_GE(grid->RowCount(), grid->FixedRows() + 1);
    grid->SetRow(grid->FixedRows());
    const QImage image = kv::test::Render(*grid->viewport());
    const QRect cell = grid->CellRect(0, grid->FixedRows()).toQRect();
    EXPECT_TRUE(kv::test::PixelIs(image, cell.left() + 2, cell.bottom() - 2, selection));
    EXPECT_FALSE(kv::test::InkBoundsOf(image.copy(cell), Qt::black).isEmpty()) << "the text is dark on the light face";
    window->hide();
  }
}

}  // namespace
