// The number boxes of the report windows follow the one rule of every
// number box: full-width figures typed, committed or pasted go in as ASCII,
// and a letter is refused with a tip at the box.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "ReportsDbSuite.h"
#include "ABCPrintFrm.h"
#include "CompanyInfoFrm.h"
#include "DocumentFrm.h"
#include "FoundationRegistration.h"
#include "InventoryListPrintFrm.h"
#include "tags/ItemDisplayPrintFrm.h"
#include "Kvcontroldef.h"
#include "Kvsetsdef.h"
#include "NumberBoxTestSupport.h"
#include "PrintWidthFrm.h"
#include "ProjectRecord.h"
#include "ReportsRegistration.h"
#include "StockListPrintFrm.h"
#include "StockRegistration.h"
#include "summary/SummaryFrm.h"

namespace {

class ReportNumberBoxes : public kvtest::ReportsDbSuite {};

// The names some boxes go by in their windows, by box.
const std::map<QString, const char*> kNamed = {
    {QStringLiteral("YearEdit"), "年"},         {QStringLiteral("MonthEdit"), "月"},
    {QStringLiteral("DayEdit"), "日"},          {QStringLiteral("PrintWidthEdit"), "印刷幅"},
    {QStringLiteral("RowNumEdit"), "行数"},     {QStringLiteral("TaxEdit"), "消費税率"},
};

// Every report window's number boxes, by name; the windows hold no other.
// (The document's 小計, 消費税 and 合計 hold the document's figures with
// their separators: no number boxes.) Each takes full-width figures, says
// what it refuses, and refuses a paste longer than it holds whole, with a
// tip that names it.
TEST_F(ReportNumberBoxes, TakeFullWidthFiguresAndSayWhatTheyRefuse) {
  struct Window {
    std::unique_ptr<QWidget> window;
    std::vector<const char*> boxes;
  };
  std::vector<Window> windows;
  windows.push_back({std::make_unique<TSummaryForm>(), {"RatioTotalAGrpEdit", "RatioTotalBGrpEdit"}});
  windows.push_back({std::make_unique<TDocumentForm>(), {"YearEdit", "MonthEdit", "DayEdit", "MoneyEdit"}});
  windows.push_back({std::make_unique<TABCPrintForm>(), {"TitleRowHeightEdit", "RowHeightEdit"}});
  windows.push_back({std::make_unique<TStockListPrintForm>(),
                     {"PhotoRowHeightEdit", "RowHeightEdit", "TitleRowHeightEdit"}});
  windows.push_back({std::make_unique<TInventoryListPrintForm>(), {"RowHeightEdit", "TitleRowHeightEdit"}});
  windows.push_back({std::make_unique<TPrintWidthForm>(), {"PrintWidthEdit"}});
  windows.push_back({std::make_unique<TCompanyInfoForm>(), {"TaxEdit"}});
  windows.push_back({std::make_unique<TItemDisplayPrintForm>(),
                     {"RowNumEdit", "ColNumEdit", "TopMarginEdit", "LeftMarginEdit", "LabelWidthEdit",
                      "LabelHeightEdit", "LabelToLabelWidthEdit", "LabelToLabelHeightEdit"}});
  for (const Window& w : windows) {
    QStringList numberBoxes;
    for (TBaseEdit* box : w.window->findChildren<TBaseEdit*>())
      if (IsNumberEdit(box)) numberBoxes << box->objectName();
    numberBoxes.sort();
    QStringList listed;
    for (const char* name : w.boxes) listed << QString::fromLatin1(name);
    listed.sort();
    EXPECT_EQ(numberBoxes, listed) << w.window->objectName().toStdString();
    for (const char* name : w.boxes) {
      SCOPED_TRACE(w.window->objectName().toStdString() + "." + name);
      auto* box = w.window->findChild<TBaseEdit*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr);
      kvtest::ExpectFiguresTaken(box);
      const QString named = kvtest::OverlongPasteRefusal(box);
      if (const auto it = kNamed.find(QString::fromLatin1(name)); it != kNamed.end()) {
        EXPECT_EQ(named, QString::fromUtf8(it->second));
      }
    }
  }
}

// The company window's postcode, telephone and fax boxes take the codes an
// input method in full-width mode gives, dashes and all, and say what they
// refuse.
TEST_F(ReportNumberBoxes, DigitCodeBoxesTakeFullWidthFiguresAndDashes) {
  kv::RegisterFoundationLibrary();
  TCompanyInfoForm company;
  company.show();
  QStringList codeBoxes;
  for (TBaseEdit* box : company.findChildren<TBaseEdit*>())
    if (box->IsDigitCodeBox()) codeBoxes << box->objectName();
  codeBoxes.sort();
  EXPECT_EQ(codeBoxes, (QStringList{"FAXEdit", "TELEdit", "ZipNumberEdit"}));
  for (TBaseEdit* box : {company.ZipNumberEdit(), company.TELEdit(), company.FAXEdit()}) {
    SCOPED_TRACE(box->objectName().toStdString());
    kvtest::ExpectDigitCodesTaken(box);
  }
}

}  // namespace
