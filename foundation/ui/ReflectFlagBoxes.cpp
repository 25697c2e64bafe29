/*
 * Ties check boxes, found by object name below a form, to bool members of the global
 * ProjectSettings record. One table drives both directions: showing fills captions and then checks
 * from the record, and storing copies the checks back into the record in memory, leaving any
 * saving to the caller. A box the form does not have is skipped both ways, so forms with only some
 * of the boxes can share the table.
 */
#include "ReflectFlagBoxes.h"

#include <QCheckBox>
#include <QWidget>

#include "ColumnNames.h"

namespace kv {

std::span<const ReflectFlagBox> ReflectFlagBoxes() {
  using R = ProjectSettingsRecord;
  // Static storage keeps the array alive after the return, since the span handed out only points
  // at it. The order of the rows is also the layout order of TReflectSettingForm.
  static constexpr ReflectFlagBox boxes[] = {
      {"TradeNameCBox", u"商品名", &R::GMREFLECT_TRADENAME, true},
      {"PrdExplanCBox", u"商品説明", &R::GMREFLECT_PRDEXPLAN, true},
      {"URLCBox", u"URL", &R::GMREFLECT_URL, true},
      {"NoteCBox", u"備考", &R::GMREFLECT_NOTE, true},
      {"StockingFeeCBox", u"仕入", &R::GMREFLECT_STOCKINGFEE, true},
      {"StockingTaxCBox", u"仕入税", &R::GMREFLECT_STOCKINGTAX, true},
      {"PlannedPriceCBox", u"予定価格", &R::GMREFLECT_PLANNEDPRICE, true},
      {"Cost1CBox", u"経費１", &R::GMREFLECT_COST1, true},
      {"Cost2CBox", u"経費２", &R::GMREFLECT_COST2, true},
      {"Photo1CBox", u"写真１", &R::GMREFLECT_PHOTO, true},
      {"Photo2CBox", u"写真２", &R::GMREFLECT_PHOTO2, true},
      {"Photo3CBox", u"写真３", &R::GMREFLECT_PHOTO3, true},
      {"ExStr1CBox", u"追加１", &R::GMREFLECT_EXSTR1, true},
      {"ExStr2CBox", u"追加２", &R::GMREFLECT_EXSTR2, true},
      {"ExStr3CBox", u"追加３", &R::GMREFLECT_EXSTR3, false},
      {"ExStr4CBox", u"追加４", &R::GMREFLECT_EXSTR4, false},
      {"StockPlaceCBox", u"保管場所", &R::GMREFLECT_STOCKPLACE, true},
      {"SupplierNameCBox", u"仕入先", &R::GMREFLECT_SUPPLIERNAME, false},
      {"ChargePersonCBox", u"担当者", &R::GMREFLECT_CHARGEPERSON, true},
      {"UnitCBox", u"単位", &R::GMREFLECT_UNIT, true},
  };
  return boxes;
}

void ShowReflectFlags(QWidget* form) {
  for (const ReflectFlagBox& box : ReflectFlagBoxes()) {
    if (auto* check = form->findChild<QCheckBox*>(QLatin1String(box.boxName)))
      check->setText(ColumnDisplayName(ColumnList::Stock, QString::fromUtf16(box.columnKey)));
  }
  for (const ReflectFlagBox& box : ReflectFlagBoxes()) {
    if (auto* check = form->findChild<QCheckBox*>(QLatin1String(box.boxName)))
      check->setChecked(ProjectSettings.*box.flag);
  }
}

void StoreReflectFlags(QWidget* form) {
  // A flag whose box is missing from the form keeps its present value instead of being cleared.
  for (const ReflectFlagBox& box : ReflectFlagBoxes()) {
    if (auto* check = form->findChild<QCheckBox*>(QLatin1String(box.boxName)))
      ProjectSettings.*box.flag = check->isChecked();
  }
}

}  // namespace kv
