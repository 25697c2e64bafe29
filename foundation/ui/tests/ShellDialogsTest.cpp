// The folder browser and the help file, answered through the file chooser
// and the message presenter.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include "FileChooser.h"
#include "FolderFiles.h"
#include "MessageRoutines.h"
#include "ShellDialogs.h"
#include "ShellHelpers.h"

namespace {

// The path argument goes in and comes out: it starts as /previous/folder and may change only when
// the chooser answers with a folder that exists. The third row answers with a "gone" folder inside
// the temporary one, never created, so it must end as a cancel does.
TEST(BrowseForFolder, GivesTheChosenFolderOrLeavesThePathOnCancel) {
  QTemporaryDir chosenDir;
  ASSERT_TRUE(chosenDir.isValid());
  const struct {
    const char* what;
    QString answer;
    bool expected;
  } cases[] = {
      {"chosen", chosenDir.path(), true},
      {"cancelled", QString(), false},
      {"no existing folder", chosenDir.path() + "/gone", false},
  };
  for (const auto& c : cases) {
    // Stays empty unless the chooser is really asked; otherwise a BrowseForFolder that gave up at
    // once would pass the two rows expecting false.
    std::optional<kv::FileRequest> asked;
    kv::ScopedFileChooser chooser([&](kv::FileChoice choice, const kv::FileRequest& request) {
      EXPECT_EQ(choice, kv::FileChoice::Folder);
      asked = request;
      return c.answer;
    });
    QString path = QStringLiteral("/previous/folder");
    EXPECT_EQ(BrowseForFolder(nullptr, "バックアップ先の選択", "/start/here", path, true), c.expected) << c.what;
    EXPECT_EQ(path, c.expected ? chosenDir.path() : QStringLiteral("/previous/folder")) << c.what;
    ASSERT_TRUE(asked) << c.what;
    EXPECT_EQ(asked->caption, QStringLiteral("バックアップ先の選択"));
    EXPECT_EQ(asked->directory, QStringLiteral("/start/here"));
  }
}

TEST(OpenHelpFile, AMissingHelpFileIsToldWithItsFullPath) {
  const QString expectedPath = GetProgramFolder() + "/KVPro.chm";
  // With a help file in the program folder the failure path would not be reached.
  ASSERT_FALSE(QFileInfo::exists(expectedPath));
  std::vector<QString> opened;
  kv::AddressOpener previousOpener = kv::SetAddressOpener([&](const QString& address) {
    opened.push_back(address);
    return true;
  });
  std::vector<kv::MessageRequest> told;
  {
    kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
      told.push_back(r);
      return 0;
    });
    OpenHelpFile();
  }
  // Put back before the ASSERT below can return early, because the recording opener refers to the
  // local vector opened.
  kv::SetAddressOpener(previousOpener);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].icon, kv::kIconError);
  EXPECT_EQ(told[0].text, "ヘルプファイル[" + expectedPath + "]のオープンに失敗しました。\n"
                          "ヘルプファイルはこのプログラムに付属していません。");
}

}  // namespace
