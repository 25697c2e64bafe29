#pragma once

// Shared by the tests of stock movements of the window libraries (stock and
// main runners); never linked into a program. What needs no window is in
// MovementData.h, which this includes.
//
// - MovementProjectTest: MovementDataTest with the project opened through
//   the program's own opening (OpenProject).
// - MessageDriver: scripted answers to the program's messages.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "MessageRoutines.h"
#include "MovementData.h"


namespace kvtest {

// Writes a project folder from the template into `folder`, registers it,
// makes it the current project (symbol `symbol`) and opens it through the
// program's opening, then loads the input history and every stock item
// into GlobalStockList.
bool OpenMovementProject(const QString& folder, const QString& symbol = QStringLiteral("MVTEST"));
// Opens an existing project folder the same way (after a crash, a copy).
bool ReopenMovementProject(const QString& folder, const QString& symbol = QStringLiteral("MVTEST"));

class MovementProjectTest : public MovementDataTest {
 protected:
  bool OpenProject(const QString& folder) override { return ReopenMovementProject(folder); }
};

// ------------------------------------------------------------------ messages
// Answers the program's messages for a test, from a script, and records
// them. It fails the test on a question nobody scripted (answering it No,
// or Cancel for a three-way question), on a scripted answer still unused
// when the driver ends, and on any message shown while a transaction is
// open: a window waiting for the user must never hold the write lock.
class MessageDriver {
 public:
  MessageDriver();
  ~MessageDriver();
  MessageDriver(const MessageDriver&) = delete;
  MessageDriver& operator=(const MessageDriver&) = delete;

  // The next question whose text contains `textPart` gets `answer`
  // (kv::kAnswerYes / kAnswerNo / kAnswerCancel); the first scripted answer
  // that fits is used, once.
  void Answer(const QString& textPart, int answer);
  // Every message text shown so far, in order.
  const QStringList& Shown() const { return shown_; }
  // Their icons (kv::kIconError / kIconInformation / kIconWarning), in the
  // same order.
  const std::vector<int>& ShownIcons() const { return icons_; }

 private:
  struct Scripted {
    QString textPart;
    int answer = 0;
  };
  std::vector<Scripted> script_;
  QStringList shown_;
  std::vector<int> icons_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
};

}  // namespace kvtest
