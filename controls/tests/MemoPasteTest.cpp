// Every multi-line box pastes through its one paste: the clipboard's data
// read once, as text, and inserted as plain text; nothing when there is no
// data or no text, and nothing asked of data whose owner has gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>

#include <functional>
#include <memory>

#include "StringGridBase.h"
#include "TBaseMemo.h"

namespace {

// Clipboard data whose owner exits as soon as it has answered one question:
// the clipboard drops (deletes) it, as the X11 clipboard drops the data of
// an owner that went away. A second question would be asked of data that
// is gone.
class LeavingData : public QMimeData {
 public:
  explicit LeavingData(const QString& text) {
    setText(text);
    setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
  }
  QStringList formats() const override {
    const QStringList answer = QMimeData::formats();
    Leave();
    return answer;
  }
  bool hasFormat(const QString& type) const override {
    const bool answer = QMimeData::formats().contains(type);
    Leave();
    return answer;
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType meta) const override {
    QVariant answer = QMimeData::retrieveData(type, meta);
    Leave();
    return answer;
  }

 private:
  // Deletes this object: nothing of it is touched afterwards.
  static void Leave() { QGuiApplication::clipboard()->clear(); }
};

struct MemoClass {
  const char* name;
  // The memo, made in (and owned by) `host`.
  std::function<QPlainTextEdit*(QWidget& host)> make;
};

const MemoClass kMemoClasses[] = {
    {"TBaseMemo", [](QWidget& host) -> QPlainTextEdit* { return new TBaseMemo(&host); }},
    {"TInplaceEdit", [](QWidget& host) -> QPlainTextEdit* {
       auto* grid = new StringGridBase(&host);
       return new TInplaceEdit(grid);
     }},
};

TEST(MemoPaste, EveryMemoPastesPlainTextReadOnceAndNothingWithoutText) {
  struct Data {
    const char* what;
    std::function<void()> put;  // fills the clipboard
    const char* after;          // the memo's text after the paste over "old"
  };
  const Data data[] = {
      {"text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("新しい\n二行")); }, "新しい\n二行"},
      {"an owner that exits during the paste",
       [] { QGuiApplication::clipboard()->setMimeData(new LeavingData(QStringLiteral("取戻"))); }, "取戻"},
      {"data deleted before the paste", [] {
         QGuiApplication::clipboard()->setText(QStringLiteral("消える"));
         QGuiApplication::clipboard()->clear();
       },
       "old"},
      {"data without text", [] {
         auto* picture = new QMimeData;
         picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
         QGuiApplication::clipboard()->setMimeData(picture);
       },
       "old"},
      {"empty text", [] { QGuiApplication::clipboard()->setText(QString()); }, "old"},
  };
  enum class Way { kKeys, kBaseSlot };
  for (const MemoClass& memoClass : kMemoClasses) {
    for (const Way way : {Way::kKeys, Way::kBaseSlot}) {
      for (const Data& d : data) {
        SCOPED_TRACE(testing::Message() << memoClass.name << (way == Way::kKeys ? " Ctrl+V " : " paste() ")
                                        << d.what);
        QWidget host;
        QPlainTextEdit* memo = memoClass.make(host);
        memo->setPlainText(QStringLiteral("old"));
        memo->selectAll();
        d.put();
        if (way == Way::kKeys) {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
          QApplication::sendEvent(memo, &press);
        } else {
          memo->paste();  // QPlainTextEdit's own slot, as the windows' menus call it
        }
        EXPECT_EQ(memo->toPlainText(), QString::fromUtf8(d.after));
      }
    }
  }
  QGuiApplication::clipboard()->clear();
}

TEST(MemoPaste, AReadOnlyMemoTakesNothing) {
  for (const MemoClass& memoClass : kMemoClasses) {
    SCOPED_TRACE(memoClass.name);
    QWidget host;
    QPlainTextEdit* memo = memoClass.make(host);
    memo->setPlainText(QStringLiteral("old"));
    memo->setReadOnly(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("new"));
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("old"));
  }
  QGuiApplication::clipboard()->clear();
}

}  // namespace
