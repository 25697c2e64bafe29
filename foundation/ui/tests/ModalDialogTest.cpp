// A dialog built on the common base, opened by its opener and closed the
// ways a user closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "DialogOpeners.h"
#include "ModalDialog.h"

namespace {

// Checks which modal result the options opener returns and that the dialog is gone afterwards.
// Both tests go through one helper: it registers a factory under the name below, queues the user's
// action on a zero timer and then calls the opener, which blocks until that action has closed the
// dialog.
const QString kOption = QStringLiteral("TOptionForm");

// Opens the options dialog for real (nested event loop) and, once it is on
// screen, does to it what a user would.
int OpenOptionsAndThen(const std::function<void(kv::ModalDialog&)>& userAction) {
  kv::RegisterDialogFactory(kOption, [](QWidget* parent) {
    return std::make_unique<kv::ModalDialog>(parent);
  });
  // Queued before ShowOptionDialog, which returns only once the dialog is closed: the timer fires
  // inside the dialog's own event loop. An action that left the dialog open would keep the test
  // waiting there.
  QTimer::singleShot(0, [userAction] {
    auto* dialog = kv::OpenDialogAs<kv::ModalDialog>(kOption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    userAction(*dialog);
  });
  return ShowOptionDialog();
}

struct CloseCase {
  const char* how;
  std::function<void(kv::ModalDialog&)> action;
  // What ShowOptionDialog must return. A number given to SetModalResult, such as the 6 in the last
  // case, comes back unchanged.
  int expected;
};

TEST(ModalDialogTest, WaysOfClosingGiveTheirModalResult) {
  const CloseCase cases[] = {
      {"Escape key", [](kv::ModalDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kv::mrCancel},
      {"title bar close button", [](kv::ModalDialog& d) { d.close(); }, kv::mrCancel},
      {"reject", [](kv::ModalDialog& d) { d.reject(); }, kv::mrCancel},
      {"accept", [](kv::ModalDialog& d) { d.accept(); }, kv::mrOk},
      {"abort result", [](kv::ModalDialog& d) { d.SetModalResult(kv::mrAbort); }, kv::mrAbort},
      {"result of its own", [](kv::ModalDialog& d) { d.SetModalResult(6); }, 6},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(OpenOptionsAndThen(c.action), c.expected);
    // With no instance left under the name, the next case's timer finds the dialog it opened
    // itself.
    EXPECT_EQ(kv::OpenDialogInstance(kOption), nullptr);
  }
}

TEST(ModalDialogTest, DialogStacksAboveTheActiveWindowAndIsGoneAfterwards) {
  QWidget caller;
  caller.setWindowTitle(QStringLiteral("呼び出し元"));
  caller.show();
  QApplication::setActiveWindow(&caller);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&caller, 60000));

  // A QPointer turns null when its object is destroyed, so it tells a deleted dialog from a merely
  // hidden one without touching freed memory.
  QPointer<QWidget> parentSeen;
  QPointer<kv::ModalDialog> dialogSeen;
  EXPECT_EQ(OpenOptionsAndThen([&](kv::ModalDialog& d) {
              parentSeen = d.parentWidget();
              dialogSeen = &d;
              EXPECT_TRUE(d.isWindow());
              d.reject();
            }),
            kv::mrCancel);
  EXPECT_EQ(parentSeen.data(), &caller);
  EXPECT_TRUE(dialogSeen.isNull());
  EXPECT_TRUE(caller.findChildren<QDialog*>().isEmpty());
}

}  // namespace
