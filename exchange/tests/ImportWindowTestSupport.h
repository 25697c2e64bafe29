/*
 * Prepares a movement project for an import window with the clock pinned, the remembered import
 * patterns emptied and the name dialog replaced. SetUp registers a factory that builds
 * ImportNameDialog, whose exec() takes its answer from the fixture's ImportNameScript through the
 * pointer in NameScript(). A test writes a source into the temporary directory, hands its path
 * over with SetFileParams and then builds its window. Dump and ImageFiles return sorted text, so
 * states before and after an import can be compared directly.
 */
#pragma once
// The import windows on a real project (the movement fixture), offscreen:
// sources written as files, the name dialog played by a fake, questions
// answered by kvtest::MessageDriver, and the picture folder listed.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <deque>

#include "AnsiCodec.h"
#include "DialogFields.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "ImportCellRules.h"
#include "ImportPatternStore.h"
#include "ModalDialog.h"
#include "MovementTestSupport.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "Stockfolderdef.h"
#include "yxDAODataBase.h"

namespace kvtest {

// The name dialog of AskPatternName: OK with a name, or cancelled.
struct ImportNameScript {
  std::deque<bool> cancel;  // front: cancel this time (default: OK)
  int asked = 0;
};
// The dialog is built by a factory that receives a parent and nothing else, so it finds its script
// through this shared pointer. Returning a reference lets SetUp point it at the fixture's member
// and TearDown clear it.
inline ImportNameScript*& NameScript() {
  static ImportNameScript* script = nullptr;
  return script;
}

class ImportNameDialog : public kv::ModalDialog, public kv::NameInputFields {
 public:
  using ModalDialog::ModalDialog;
  int exec() override {
    // Dereferenced without a check, so exec() must run between SetUp and TearDown.
    ImportNameScript& s = *NameScript();
    ++s.asked;
    bool cancel = false;
    if (!s.cancel.empty()) {
      cancel = s.cancel.front();
      s.cancel.pop_front();
    }
    // The count was raised above, so the first dialog yields 取込1. A cancelled dialog uses up a
    // number too: cancel, then OK gives 取込2.
    entered_ = QStringLiteral("取込%1").arg(s.asked);
    return cancel ? kv::mrCancel : kv::mrOk;
  }
  void SetNameInput(const QString&, const QString&, const QString&, int, int, bool) override {}
  QString EnteredText() const override { return entered_; }

 private:
  QString entered_;
};

class ImportWindowTest : public MovementProjectTest {
 protected:
  void SetUp() override {
    MovementProjectTest::SetUp();
    NameScript() = &names;
    kv::RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"), [](QWidget* parent) {
      return std::unique_ptr<QDialog>(new ImportNameDialog(parent));
    });
    StockFolderRecordInitWithId(CurrentFolder, 0);
    ProjectSettings.STOCKCSVPATTERN.clear();
    ProjectSettings.DELIVCSVPATTERN.clear();
    ProjectSettings.GMASTCSVPATTERN.clear();
    clock = std::make_unique<kv::ScopedImportClock>(
        [] { return QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10)); });
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    // Ends the pinned time before the base fixture is torn down, instead of leaving it to member
    // destruction.
    clock.reset();
    kv::WithdrawDialogFactory(QStringLiteral("TsetFolderNameForm"));
    NameScript() = nullptr;
    StockFolderRecordInit(CurrentFolder);
    MovementProjectTest::TearDown();
  }

  // Writes the text as a CP932 file beside the test's pictures.
  QString WriteCsv(const QString& text, const QString& name = QStringLiteral("in.csv")) {
    return WriteBytes(QByteArray::fromStdString(WideToAnsi(text)), name);
  }
  QString WriteBytes(const QByteArray& bytes, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  QString WritePicture(const QString& name, const char* format = "PNG") {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  // Every file below the project's IMAGE folder.
  QStringList ImageFiles() const {
    QStringList files;
    QDirIterator it(QDir(ProjectDir()).filePath(QStringLiteral("IMAGE")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // QDirIterator promises no order, so sorting is what makes two listings comparable.
    files.sort();
    return files;
  }
  static void SetFileParams(const QString& path) {
    namespace fp = kv::FormParamName;
    FormParams::SetBool(fp::import_type, false);
    // An empty clipboard text goes along with the file path, so that text from an earlier test
    // cannot remain as a source.
    FormParams::SetString(fp::ClipBoardStr, QString());
    FormParams::SetString(fp::CSVFilePath, path);
    FormParams::SetString(fp::CSVFileDir, QFileInfo(path).absolutePath());
  }
  // The tables and settings an import may touch, for before/after checks.
  static QString Dump() {
    QString out = DumpTouchedTables();
    out += QStringLiteral("[商品マスタ]\n");
    // Ordered by 商品ID because SQL gives no row order by itself; otherwise equal tables could
    // produce different dumps.
    for (const auto& row : Query("SELECT * FROM 商品マスタ ORDER BY 商品ID")) {
      QStringList cells;
      for (const auto& c : row) cells << QString::fromStdString(c);
      out += cells.join(u'|') + u'\n';
    }
    return out;
  }

  ImportNameScript names;
  MessageDriver messages;
  QTemporaryDir dir;
  std::unique_ptr<kv::ScopedImportClock> clock;
};

}  // namespace kvtest
