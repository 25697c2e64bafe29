#pragma once

// The program's messages and questions.
//
// Every routine takes an owner window (not used: the message window is
// always centred on the screen above the whole program), a format literal
// and the values of its placeholders (MessageFormat.h):
//
//   ShowErrorMessage(this, "%s[%s]の在庫情報が見つかりません。", label, goodsTurn);
//   if (AskYesNo(this, "%d件のデータを削除しますか？", count) == 0) ...
//
// The text is shown in the message window TyxMsgForm (created on first use
// and kept for the whole run), with the caption set by SetMessageBoxCaption.
// The icon is an error, information or warning sign; AskYesNoCancel keeps
// the icon of the message before it.
//
// Answers of the questions: 0 Yes, 1 No, 2 Cancel. Closing a Yes/No question
// by Escape or the close button answers No; a Yes/No/Cancel question, Cancel.
//
// A message asked while another is open (from a timer, say) appears in a
// window of its own; the first keeps its text and its answer.
//
// Tests answer messages without a window through kv::ScopedMessagePresenter.

#include <QString>

#include <functional>

#include "MessageFormat.h"

class QWidget;

namespace kv {

enum MessageIcon : int { kIconError = 0, kIconInformation = 1, kIconWarning = 2 };

enum class MessageButtons { Ok, YesNo, YesNoCancel };

enum MessageAnswer : int { kAnswerYes = 0, kAnswerNo = 1, kAnswerCancel = 2 };

// One message as the user gets it.
struct MessageRequest {
  QString caption;
  QString text;
  int icon = kIconInformation;
  MessageButtons buttons = MessageButtons::Ok;
};

// Shows a message and gives the answer (ignored for MessageButtons::Ok).
using MessagePresenter = std::function<int(const MessageRequest&)>;

// Replaces the one presenter of the messages; an empty function restores the
// message window. Returns the previous presenter.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// A presenter for the lifetime of a scope (tests).
class ScopedMessagePresenter {
 public:
  explicit ScopedMessagePresenter(MessagePresenter presenter)
      : previous_(SetMessagePresenter(std::move(presenter))) {}
  ~ScopedMessagePresenter() { SetMessagePresenter(std::move(previous_)); }
  ScopedMessagePresenter(const ScopedMessagePresenter&) = delete;
  ScopedMessagePresenter& operator=(const ScopedMessagePresenter&) = delete;

 private:
  MessagePresenter previous_;
};

// The caption of every message ("Morvane Professional Edition" until set).
QString MessageBoxCaption();

// Shows an already formatted text (cut at kMaxMessageLength). An icon below
// 0 keeps the icon of the message before. Returns the answer.
int PresentMessage(MessageButtons buttons, int icon, const QString& text);

}  // namespace kv

void SetMessageBoxCaption(const QString& caption);

template <class... Args>
void ShowErrorMessage(QWidget* /*owner*/, kv::MessageFormat format, const Args&... args) {
  kv::PresentMessage(kv::MessageButtons::Ok, kv::kIconError, kv::FormatMessageText(format, {kv::MessageArg(args)...}));
}

template <class... Args>
void ShowWarningMessage(QWidget* /*owner*/, kv::MessageFormat format, const Args&... args) {
  kv::PresentMessage(kv::MessageButtons::Ok, kv::kIconWarning, kv::FormatMessageText(format, {kv::MessageArg(args)...}));
}

template <class... Args>
void ShowInfoMessage(QWidget* /*owner*/, kv::MessageFormat format, const Args&... args) {
  kv::PresentMessage(kv::MessageButtons::Ok, kv::kIconInformation,
                     kv::FormatMessageText(format, {kv::MessageArg(args)...}));
}

// 0 Yes, 1 No or closed.
template <class... Args>
int AskYesNo(QWidget* /*owner*/, kv::MessageFormat format, const Args&... args) {
  return kv::PresentMessage(kv::MessageButtons::YesNo, kv::kIconInformation,
                            kv::FormatMessageText(format, {kv::MessageArg(args)...}));
}

// 0 Yes, 1 No or closed; with the warning sign.
template <class... Args>
int AskYesNoWarning(QWidget* /*owner*/, kv::MessageFormat format, const Args&... args) {
  return kv::PresentMessage(kv::MessageButtons::YesNo, kv::kIconWarning,
                            kv::FormatMessageText(format, {kv::MessageArg(args)...}));
}

// 0 Yes, 1 No, 2 Cancel or closed; the icon of the message before stays.
template <class... Args>
int AskYesNoCancel(QWidget* /*owner*/, kv::MessageFormat format, const Args&... args) {
  return kv::PresentMessage(kv::MessageButtons::YesNoCancel, -1,
                            kv::FormatMessageText(format, {kv::MessageArg(args)...}));
}
