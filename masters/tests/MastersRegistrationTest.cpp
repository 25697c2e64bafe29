// What the masters library registers for the rest of the program.

#include <gtest/gtest.h>

#include "DialogRegistry.h"
#include "GoodsMasterEditFrm.h"
#include "MastersRegistration.h"

namespace {

TEST(MastersRegistration, GoodsMasterAndSmallMasterOpenersAndTheEditorByName) {
  kv::RegisterMastersLibrary();
  for (const char* dialogClass : {"TGoodsMasterForm", "TStockPlaceMasterForm", "TChargePersonMasterForm",
                                  "TDelivShipmentNameMasterForm", "TSupplierMasterForm", "TUnitMasterForm"})
    EXPECT_TRUE(kv::HasDialogFactory(QString::fromUtf8(dialogClass))) << dialogClass;
  TGoodsMasterEditForm* editor = GoodsMasterEditForm();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(FindFormByName(QStringLiteral("GoodsMasterEditForm")), editor);
  EXPECT_EQ(GoodsMasterEditForm(), editor);  // one window for the whole run
}

}  // namespace
