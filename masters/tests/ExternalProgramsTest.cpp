// Every program of another maker that a window starts: one that cannot be
// found or started is named to the user with the setting that chooses it,
// and nothing else happens.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

#include "DialogOpeners.h"
#include "ExternalPrograms.h"
#include "FileChooser.h"
#include "GeneralSettings.h"
#include "ImageBase.h"
#include "ImageSettingFrm.h"
#include "MastersRegistration.h"
#include "MediaTempFiles.h"
#include "PictureWindowTestSupport.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "ShellHelpers.h"
#include "removeBackgroundFrm.h"

using mediatest::Click;

namespace {

class ExternalProgramsTest : public mediatest::ProjectFolderTest {
 protected:
  void SetUp() override {
    ProjectFolderTest::SetUp();
    kv::SetSettingsFilePath(Root("config/Morvane.ini"));
    CurrentProject.Symbol = QStringLiteral("T1");
    ProjectSettings.IS_USE_GPU = false;
    kv::RegisterMastersLibrary();
    // The setting window holds a new blue PNG opened from a file.
    WriteImage(Root("in.png"), {40, 30}, "png", Qt::blue);
    form_.EditAllowed = true;
    form_.SlotStoredName.clear();
    form_.CallerWindow = &caller_;
    form_.show();
    kv::ScopedFileChooser chooser([this](kv::FileChoice, const kv::FileRequest&) { return Root("in.png"); });
    Click(form_, "ImgSettingBtn");
  }
  void TearDown() override {
    form_.hide();
    kv::SetDesktopLauncher(QString());
    kv::SetSettingsFilePath(QString());
    ProjectFolderTest::TearDown();
  }

  // The picture and the window as the user left them.
  void ExpectPictureUntouched() {
    EXPECT_EQ(form_.Image()->GetPicture().Image().pixel(5, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(form_.NewPictureFormat, 4);
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(caller_.calls.isEmpty());
    EXPECT_EQ(QDir(kv::MediaTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
  void TriggerMenu(const char* name) {
    form_.PreparePopupMenu();
    QAction* item = form_.PopupMenu()->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isVisible()) << name;
    item->trigger();
  }
  QString InSettingsFile(const char* key) const {
    return QStringLiteral("設定ファイル(") + Root("config/Morvane.ini") + QStringLiteral(")の[STANDARD] ") +
           QString::fromLatin1(key);
  }

  mediatest::RecordingCaller caller_;
  mediatest::MessageLog messages_;
  TImageSettingForm form_;
};

TEST_F(ExternalProgramsTest, AProgramThatCannotBeStartedIsNamedWithItsSetting) {
  const QString missing = Root("no such folder/program");
  struct Case {
    const char* what;
    std::function<void()> configure;  // points the setting at `missing`
    std::function<void()> use;        // what the user does
    std::function<void()> nothingElse;
    QString setting;
  };
  const Case cases[] = {
      {"スクリーンキーボード",
       [&] { KVRegIni().WriteString("STANDARD", "OSK_PATH", missing); },
       [&] { kv::OpenOnScreenKeyboard(&form_); }, [] {}, InSettingsFile("OSK_PATH")},
      {"ペイントブラシ",
       [&] { KVRegIni().WriteString("STANDARD", "PAINT_PATH", missing); },
       [&] { TriggerMenu("PaintEditMenu"); }, [&] { ExpectPictureUntouched(); }, InSettingsFile("PAINT_PATH")},
      {"画像編集ソフト",
       [&] { SaveImageEditorSetting(QStringLiteral("Fake"), missing); },
       [&] { TriggerMenu("ImageEditMenu"); }, [&] { ExpectPictureUntouched(); },
       QStringLiteral("画像の右クリックメニューの「画像編集ソフトの設定」")},
      {"背景除去プログラム",
       [&] { KVRegIni().WriteString("STANDARD", "PELVANE_PATH", missing); },
       [&] {
         mediatest::WhenShown([] { return kv::OpenDialogInstance("TremoveBackgroundForm"); }, [] {
           auto* dialog = kv::OpenDialogAs<TremoveBackgroundForm>("TremoveBackgroundForm");
           ASSERT_NE(dialog, nullptr);
           Click(*dialog, "removeBackgroundBtn");
           EXPECT_FALSE(mediatest::ButtonEnabled(*dialog, "ApplyBtn"));
           EXPECT_EQ(dialog->findChild<kv::ImageBase*>("MainImage")->GetPicture().Image().pixel(5, 5),
                     QColor(Qt::blue).rgb());
           Click(*dialog, "closeBtn");
         });
         Click(form_, "removeBackgroundBtn");
       },
       [&] { ExpectPictureUntouched(); }, InSettingsFile("PELVANE_PATH")},
      {"ヘルプビューア",
       [&] { kv::SetDesktopLauncher(missing); },
       [&] {
         Touch(Root("KVPro.chm"));
         kv::OpenHelpDocument(Root("KVPro.chm"));
       },
       [] {}, QStringLiteral("デスクトップの既定のアプリケーション(CHMファイル)")},
      {"メールソフト",
       [&] { kv::SetDesktopLauncher(missing); },
       [&] {
         MailRequest request;
         request.recipientAddress = QStringLiteral("shop@example.com");
         EXPECT_FALSE(kv::OpenMailProgram(&form_, request));
       },
       [] {}, QStringLiteral("デスクトップの既定のアプリケーション(メール)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.texts.clear();
    c.configure();
    c.use();
    EXPECT_EQ(messages_.texts, QStringList{QString::fromUtf8(c.what) + "[" + missing + "]を起動できません。\n" +
                                           c.setting + "で設定してください。"});
    c.nothingElse();
  }
}

// Lets the application process its events until `done`, for a minute at
// most.
bool ProcessEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return done();
}

// The launchers started since `before`, as the application keeps them.
QList<QPointer<QProcess>> StartedSince(const QList<QProcess*>& before) {
  QList<QPointer<QProcess>> started;
  for (QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
    if (!before.contains(p)) started << p;
  return started;
}
// True once each of them has ended and its end has been handled.
bool AllEnded(const QList<QPointer<QProcess>>& processes) {
  return std::all_of(processes.begin(), processes.end(),
                     [](const QPointer<QProcess>& p) { return !p || p->state() == QProcess::NotRunning; });
}

// The desktop's launcher runs, but no program takes the type (xdg-open ends
// with 3 then): the user is told as for a launcher that is missing, once the
// launcher has answered. Help and mail return at once meanwhile, without
// processing any event of the application (no loop of their own).
TEST_F(ExternalProgramsTest, ALauncherThatFindsNoProgramIsToldWhenItAnswers) {
  // The launcher answers only once both calls have returned (it gives up
  // after a minute): a call that waited for it would find it waiting.
  const QString launcher = mediatest::WriteScript(
      Root("launcher dir/xdg-open"),
      "echo \"$1\" >> " + mediatest::Quoted(Root("asked")) + "\nn=0\nwhile [ ! -e " + mediatest::Quoted(Root("go")) +
          " ]; do\n  n=$((n + 1)); if [ $n -gt 1200 ]; then touch " + mediatest::Quoted(Root("gave up")) +
          "; break; fi; sleep 0.05\ndone\nexit 3\n");
  kv::SetDesktopLauncher(launcher);
  Touch(Root("KVPro.chm"));
  bool eventProcessed = false;
  QTimer::singleShot(0, [&] { eventProcessed = true; });
  kv::OpenHelpDocument(Root("KVPro.chm"));
  MailRequest request;
  request.recipientAddress = QStringLiteral("shop@example.com");
  EXPECT_TRUE(kv::OpenMailProgram(nullptr, request));
  Touch(Root("go"));
  EXPECT_FALSE(eventProcessed);
  EXPECT_TRUE(messages_.texts.isEmpty()) << messages_.texts.join("|").toStdString();

  ASSERT_TRUE(ProcessEventsUntil([&] { return messages_.texts.size() >= 2; }));
  EXPECT_FALSE(QFile::exists(Root("gave up"))) << "a call waited for the launcher";
  QStringList told = messages_.texts;
  told.sort();
  EXPECT_EQ(told,
            (QStringList{"ヘルプビューア[" + launcher + "]を起動できません。\nデスクトップの既定のアプリケーション(CHMファイル)で設定してください。",
                         "メールソフト[" + launcher + "]を起動できません。\nデスクトップの既定のアプリケーション(メール)で設定してください。"}));
  QStringList asked = QString::fromUtf8(mediatest::ReadAll(Root("asked"))).split('\n', Qt::SkipEmptyParts);
  asked.sort();
  EXPECT_EQ(asked, (QStringList{QUrl::fromLocalFile(Root("KVPro.chm")).toString(QUrl::FullyEncoded),
                                "mailto:shop@example.com?subject=&body="}));

  // A launcher that hands the address on ends with 0: nothing to tell.
  messages_.texts.clear();
  mediatest::WriteScript(launcher, "echo done >> " + mediatest::Quoted(Root("answered")) + "\nexit 0\n");
  const QList<QProcess*> before =
      QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
  kv::OpenHelpDocument(Root("KVPro.chm"));
  EXPECT_TRUE(kv::OpenMailProgram(nullptr, request));
  const QList<QPointer<QProcess>> answering = StartedSince(before);
  EXPECT_EQ(answering.size(), 2);
  // Each launcher's end has reached the application.
  ASSERT_TRUE(ProcessEventsUntil([&] { return AllEnded(answering); }));
  EXPECT_EQ(mediatest::ReadAll(Root("answered")).count('\n'), 2);
  EXPECT_TRUE(messages_.texts.isEmpty()) << messages_.texts.join("|").toStdString();
}

}  // namespace
