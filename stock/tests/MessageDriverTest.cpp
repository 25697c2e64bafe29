// The message driver of the movement tests: it fails a test on what a
// movement must not do.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include "MessageRoutines.h"
#include "MovementTestSupport.h"
#include "StockMovementScope.h"

namespace {

// Runs the message driver through one accepted exchange, then three forbidden ones whose failures
// are caught and matched by text.
class StockMovement : public kvtest::MovementProjectTest {};

TEST_F(StockMovement, TheMessageDriverFailsOnWhatAMovementMustNotDo) {
  {
    kvtest::MessageDriver driver;
    driver.Answer(QStringLiteral("削除"), kv::kAnswerYes);
    EXPECT_EQ(AskYesNo(nullptr, "選択されている在庫を削除してもよろしいですか"), kv::kAnswerYes);
    ShowInfoMessage(nullptr, "完了しました。");
    // The answered question counts too, hence 2.
    EXPECT_EQ(driver.Shown().size(), 2);
    EXPECT_EQ(driver.ShownIcons().back(), kv::kIconInformation);
  }
  // The macro wants exactly one failure, so the inner check must hold: the unanswered question
  // still returns kAnswerNo.
  EXPECT_NONFATAL_FAILURE(
      {
        kvtest::MessageDriver driver;
        EXPECT_EQ(AskYesNo(nullptr, "上書きしますか"), kv::kAnswerNo);
      },
      "an unexpected question");
  // The driver's whole life lies inside the statement, so a failure reported at its destruction is
  // still caught.
  EXPECT_NONFATAL_FAILURE(
      {
        kvtest::MessageDriver driver;
        driver.Answer(QStringLiteral("上書き"), kv::kAnswerYes);
      },
      "never asked for");
  // The scope must still be alive when the message is shown.
  EXPECT_NONFATAL_FAILURE(
      {
        kvtest::MessageDriver driver;
        kv::StockMovementScope scope;
        ShowErrorMessage(nullptr, "在庫情報の更新に失敗しました。");
      },
      "while a transaction was open");
}

}  // namespace
