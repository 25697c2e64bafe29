#include "MovementTestSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include "ClsStockDataList.h"
#include "InputHistory.h"
#include "ManageFrm.h"
#include "ProjectDataTestSupport.h"
#include "ProjectOpen.h"
#include "ProjectSchema.h"
#include "ProjectSettings.h"
#include "ProjectStore.h"
#include "ProjectRecord.h"
#include "StockItemStore.h"
#include "yxDAODataBase.h"

namespace kvtest {

bool ReopenMovementProject(const QString& folder, const QString& symbol) {
  // The project is registered and put in use like one the launcher opens,
  // then opened through the program's own opening.
  ProjectRecord record;
  if (!FindProject(symbol, record)) {
    ProjectRecordInit(record);
    record.Symbol = symbol;
    record.Name = QStringLiteral("移動テスト");
    record.Dir = folder;
    if (!RegisterExistingProject(record)) return false;
  }
  ProjectRecord inUse;
  if (!LoadProjectInUse(inUse) || inUse.Symbol != symbol) SetProjectInUse(symbol);
  ProjectOpenContext context;
  if (!LoadProjectInUse(context.Project) || QDir(context.Project.Dir) != QDir(folder)) return false;
  // The opening gives the main window's stock grid its colours; without a
  // main window a grid of the fixture's own stands in for it, as long as
  // the opening runs.
  kv::SetProjectGridsLocator([] { return kv::ProjectGrids{&StandInStockGrid(), nullptr, nullptr}; });
  const bool opened = OpenProject(context);
  kv::SetProjectGridsLocator({});
  if (!opened) return false;
  GlobalStockList.ClearItems();
  return InputHistory::Load() && LoadAllStock(GlobalStockList);
}

bool OpenMovementProject(const QString& folder, const QString& symbol) {
  return MakeCurrentProjectFolder(folder) && ReopenMovementProject(folder, symbol);
}

// ------------------------------------------------------------------ messages

MessageDriver::MessageDriver() {
  presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& m) -> int {
    shown_ << m.text;
    icons_.push_back(m.icon);
    if (kv::TheDatabase().TransactionDepth() > 0)
      ADD_FAILURE() << "a message was shown while a transaction was open: " << m.text.toStdString();
    if (m.buttons == kv::MessageButtons::Ok) return kv::kAnswerYes;
    const auto it = std::find_if(script_.begin(), script_.end(), [&](const Scripted& s) {
      return m.text.contains(s.textPart);
    });
    if (it == script_.end()) {
      ADD_FAILURE() << "an unexpected question: " << m.text.toStdString();
      return m.buttons == kv::MessageButtons::YesNo ? kv::kAnswerNo : kv::kAnswerCancel;
    }
    const int answer = it->answer;
    script_.erase(it);
    return answer;
  });
}

MessageDriver::~MessageDriver() {
  presenter_.reset();
  for (const Scripted& s : script_)
    ADD_FAILURE() << "a scripted answer was never asked for: " << s.textPart.toStdString();
}

void MessageDriver::Answer(const QString& textPart, int answer) {
  script_.push_back({textPart, answer});
}

}  // namespace kvtest
