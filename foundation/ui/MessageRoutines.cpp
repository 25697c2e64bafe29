#include "MessageRoutines.h"

#include <QApplication>
#include <QPointer>

#include <memory>

#include "yxDAODataBase.h"
#include "yxMsgFrm.h"

namespace kv {

namespace {

struct MessageService {
  QString caption = QStringLiteral("Morvane Professional Edition");
  int icon = kIconInformation;
  MessagePresenter presenter;
  QPointer<TyxMsgForm> window;
};

MessageService& Service() {
  static MessageService service;
  return service;
}

int ShowInWindow(TyxMsgForm& window, const MessageRequest& request) {
  window.setWindowTitle(request.caption);
  switch (request.buttons) {
    case MessageButtons::Ok:
      window.ShowMessage(request.icon, request.text);
      return 0;
    case MessageButtons::YesNo:
      return window.AskYesNo(request.icon, request.text);
    case MessageButtons::YesNoCancel:
      window.SetIcon(request.icon);
      return window.AskYesNoCancel(request.text);
  }
  return kAnswerCancel;
}

// The long-lived window, created on first use; a second, temporary window
// while it is open.
int ShowInMessageWindow(const MessageRequest& request) {
  MessageService& service = Service();
  if (!service.window) {
    service.window = new TyxMsgForm();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, service.window.data(), &QObject::deleteLater);
  }
  if (!service.window->isVisible()) return ShowInWindow(*service.window, request);
  TyxMsgForm second;
  return ShowInWindow(second, request);
}

// An error that follows a write refused for a character the database cannot
// store says which field held it; one shown while an interrupted write
// keeps the file from being read says what it needs.
QString WithDatabaseNotes(int icon, const QString& text) {
  if (icon != kIconError) return text;
  const std::optional<std::string> column = TheDatabase().TakeRefusedTextColumn();
  if (!column) {
    if (TheDatabase().WriteInterrupted())
      return text + QStringLiteral("\n\n") + QString::fromUtf8(kWriteInterruptedMessage);
    return text;
  }
  const QString field = column->empty() ? QString() : QStringLiteral("「") + QString::fromStdString(*column) +
                                                          QStringLiteral("」に");
  return text + QStringLiteral("\n\n") + field +
         QStringLiteral("保存できない文字(NUL文字または対になっていないサロゲート)が含まれています。");
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
  MessagePresenter previous = std::move(Service().presenter);
  Service().presenter = std::move(presenter);
  return previous;
}

QString MessageBoxCaption() { return Service().caption; }

int PresentMessage(MessageButtons buttons, int icon, const QString& text) {
  MessageService& service = Service();
  if (icon >= kIconError && icon <= kIconWarning) service.icon = icon;
  const MessageRequest request{service.caption, CutMessageText(WithDatabaseNotes(icon, text)), service.icon, buttons};
  if (service.presenter) {
    // A copy, so a presenter that replaces itself keeps running.
    const MessagePresenter presenter = service.presenter;
    return presenter(request);
  }
  return ShowInMessageWindow(request);
}

}  // namespace kv

void SetMessageBoxCaption(const QString& caption) { kv::Service().caption = caption; }
