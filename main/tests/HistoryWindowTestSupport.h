#pragma once

// The stock-taking, take-back and receiving-reference windows on the small
// movement project: messages answered and recorded, rows picked by kind,
// stored values read back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>

#include <functional>
#include <memory>

#include "HistoryEntryWindow.h"
#include "MessageRoutines.h"
#include "MovementTestSupport.h"
#include "TSLtabCL.h"
#include "UnsetMarkers.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace kvtest {

class HistoryWindowTest : public MovementProjectTest {
 protected:
  void SetUp() override {
    MovementProjectTest::SetUp();
    ASSERT_TRUE(FillSmallProject());
    // "T001": 10 received, 3 shipped.
    ASSERT_TRUE(AddItem(QStringLiteral("T001"), QStringLiteral("棚卸テスト"), 100));
    ASSERT_TRUE(AddReceipt(QStringLiteral("T001"), 10, QStringLiteral("2024/04/01")));
    ASSERT_TRUE(AddShipmentRow(QStringLiteral("T001"), 3, QStringLiteral("2024/04/02")));
    savedTimeout_ = kv::TheDatabase().BusyTimeout();
    kv::TheDatabase().SetBusyTimeout(100);
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      if (r.buttons == kv::MessageButtons::Ok) {
        shown_ << r.text;
        return int(kv::kAnswerYes);
      }
      asked_ << r.text;
      if (onQuestion_) onQuestion_();
      return int(answer_);
    });
  }
  void TearDown() override {
    presenter_.reset();
    kv::TheDatabase().SetBusyTimeout(savedTimeout_);
    MovementProjectTest::TearDown();
  }

  // The first cell of a query as a number; unset for NULL or no row.
  static double Number(const QString& sql) {
    TSLtabCL t;
    if (!t.LoadQueryW(kv::TheDatabase(), sql, true) || t.GetRowCount() < 1) return kv::kUnsetDouble;
    return t.GetDoubleByNameW(1, QStringLiteral("v"));
  }
  static QString Text(const QString& sql) {
    TSLtabCL t;
    if (!t.LoadQueryW(kv::TheDatabase(), sql, true) || t.GetRowCount() < 1)
      return QStringLiteral("<no row>");
    return QString::fromStdString(t.GetCellByNameW(1, QStringLiteral("v")));
  }
  static double Stock(const QString& goodsTurn, const char* column = "在庫数") {
    return Number(QStringLiteral("SELECT %1 AS v FROM 在庫データ WHERE 品番='%2'")
                      .arg(QString::fromUtf8(column), QString(goodsTurn).replace("'", "''")));
  }
  static double HistoryCount(const QString& goodsTurn, int kind) {
    return Number(QStringLiteral("SELECT count(*) AS v FROM 入庫履歴 WHERE 品番='%1' AND 種別=%2")
                      .arg(QString(goodsTurn).replace("'", "''"))
                      .arg(kind));
  }

  // The ID of the first row of this side and kind, "" when none.
  static QString RowId(const kv::HistoryEntryWindow& form, int side, int kind) {
    for (const MovementRow& row : form.Movements().Rows)
      if (row.Side == side && row.種別 == kind) return row.ID;
    return QString();
  }
  // Puts the grid's cursor on the row, which chooses it as a click does.
  static void ClickRow(kv::HistoryEntryWindow& form, int side, int kind) {
    const QString id = RowId(form, side, kind);
    ASSERT_FALSE(id.isEmpty()) << "no row of side " << side << " kind " << kind;
    ASSERT_TRUE(form.SelectMovement(id));
  }
  static void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }

  QStringList shown_;  // errors and notices
  QStringList asked_;  // questions
  int answer_ = kv::kAnswerYes;
  std::function<void()> onQuestion_;  // runs while a question is open

 private:
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
  int savedTimeout_ = 0;
};

}  // namespace kvtest
