// The program itself on a large project: a user starts it, runs the project
// from the launcher, and searches.
//
//   program_open [items] [pairs] [old]  (default 100000 items, 3 pairs, 0)
//
// Builds a keyed project with the shared generator (common/ProjectData.h:
// about ten in/out rows per item, a stock-taking on every tenth), registered
// in a settings file of its own with a backup folder of its own, as a user's
// project is. With `old` 1 the project is an old copy with take-backs: every
// eighth item has two take-backs tied to a shipment (DataOptions::
// tiedTakeBacks), every take-back's stored shares are a ten-thousandth off,
// the file records no rules of its stored totals and lacks the lookup
// indexes by ID, so its first opening adds them and refreshes every share
// and total. Then each step runs in a fresh process of the program as
// Stavrok starts it (its environment, application object, fonts,
// translations, libraries and long-lived windows; offscreen), so that no
// step finds another's memory or caches:
//   - the first opening: from the process's start to the launcher shown,
//     and from a click of 在庫管理実行 to the stock list shown (the grid
//     painted with every item), the project's one-time work included;
//   - `pairs` alternated pairs of a later opening (the same two times, then
//     a quick search of goods names for "5 番" and 全検索, each from the
//     click to the list painted) and a fresh LoadStockList with sums in a
//     process of its own (what stock_load calls the fresh load), with the
//     median of the pairs' ratios of the opening to the load.
// PROGRAM_OPEN_KEEP=1 keeps the folder and prints the command of a later
// opening, to run or profile it alone.
// Each opening starts the backup copier as the program does with the
// default settings (a backup at every opening) when Oxlund is built beside
// this program; the run waits for the copier to end before the next step.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: after every
// opening the list shows every item with the texts and figures its
// generated rows give (common/StockListCheck.h); the quick search lists
// exactly the items whose goods name holds "5 番"; 全検索 lists every item
// again; every opening ends with the main window closed by ログアウト.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 出庫経費 of the first sales row
// after the data build; =plant:<name> makes one of the planted errors
// (kPlants).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppEnvironment.h"
#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogRegistry.h"
#include "DisplayFonts.h"
#include "Kvdatabasedef.h"
#include "MainFrm.h"
#include "ManageFrm.h"
#include "MessageRoutines.h"
#include "ProgramLibraries.h"
#include "ProjectData.h"
#include "ProjectDatabaseOpen.h"
#include "ProjectRecord.h"
#include "ProjectStore.h"
#include "QtTranslations.h"
#include "SettingsStore.h"
#include "StavrokStart.h"
#include "StockListCheck.h"
#include "StockGridBinding.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "XyxGrid.h"

namespace {

using namespace kvbench;

const char* const kProgram = "program_open";
const QString kSymbol = QStringLiteral("BENCH");
// The quick search: goods names holding it are those of every tenth item.
const QString kQuickText = QStringLiteral("5 番");

int Fail(const QString& what) { return FailRun(kProgram, what); }

// Where the project's pieces live in the run's folder: the settings file
// CreateBenchProject writes (<folder>/Ferrowyn/Morvane.ini) is the one the
// program finds with the folder as its configuration home.
QString ConfigHome(const QString& folder) { return folder; }
QString ProjectFolder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("project")); }
QString BackupFolder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("backup")); }
QString ListFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("shown-list.txt")); }

// A monotonic time every process of the run shares, in milliseconds.
double Now() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// ---------------------------------------------------------------- the child: one opening

// Drives one opening of the program in this process from its event loop:
// the launcher shown, 在庫管理実行, the list painted, the searches, ログアウト.
class Opening : public QObject {
 public:
  Opening(TManageForm& launcher, long items, bool searches, const QString& folder)
      : launcher_(launcher), items_(items), searches_(searches), folder_(folder) {
    poll_.setTimerType(Qt::PreciseTimer);
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, [this] { Step(); });
  }

  void Start() {
    launcherShown_ = Now();
    poll_.start();
    phase_ = Phase::Opening;
    clicked_ = Now();
    // 在庫管理実行: the opening runs the main window modally; this object
    // goes on from that window's event loop.
    QTimer::singleShot(0, &launcher_, [this] { launcher_.RunBtnClick(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && grid_ && Awaited()) painted_ = true;
    return QObject::eventFilter(watched, event);
  }

  int Result() const { return failures_ ? 2 : 0; }
  void Print(double started) const {
    std::printf("launcher %.3f opening %.3f quick %.3f all %.3f rows %ld %ld\n", launcherShown_ - started,
                shown_ - clicked_, quickMs_, allMs_, quickRows_, allRows_);
  }

 private:
  enum class Phase { Opening, Quick, All, Closing, Done };

  int Rows() const { return grid_ ? grid_->RowCount() - grid_->FixedRows() : -1; }

  // The opening waits for the grid showing the list it loaded, however many
  // items that is (the parent compares them with the generated ones): a
  // list missing an item must fail the check, not keep the opening waiting.
  static constexpr long kLoadedList = -2;

  // Whether the grid holds the rows awaited.
  bool Awaited() const {
    if (expected_ == kLoadedList) return GlobalStockList.Count() > 0 && Rows() == GlobalStockList.Count();
    return expected_ >= 0 && Rows() == expected_;
  }

  // The items of the grid's rows, as the grid shows them.
  std::vector<QString> ShownItems() const {
    std::vector<QString> out;
    for (int r = grid_->FixedRows(); r < grid_->RowCount(); ++r) {
      StockRecord record;
      out.push_back(GlobalStockGrid.GetRecordAtRow(r, record) ? record.品番 : QString());
    }
    return out;
  }

  void Failed(const QString& what) {
    ++failures_;
    FailRun(kProgram, what);
  }

  // Waits for the grid to be painted with `expected` rows; then the time.
  bool Painted(double& at) {
    if (!painted_) return false;
    at = Now();
    painted_ = false;
    expected_ = -1;
    return true;
  }

  // A search has ended when its click returns: the list holds what it
  // found. The wait is then for the grid painted with the rows it holds,
  // whatever their number (the check after the paint compares them), so a
  // search that finds too many or too few items ends the opening as a
  // failure instead of waiting for rows that never come.
  void Searched() {
    phaseStart_ = Now();
    if (Rows() != expected_) {
      expected_ = Rows();
      painted_ = false;
    }
  }

  // A step that waits longer than it can take ends the run with 2: a check
  // must fail, never hang.
  void EndIfStuck() {
    if (phase_ != Phase::Quick && phase_ != Phase::All && phase_ != Phase::Closing) return;
    if (Now() - phaseStart_ < kStepLimitMs) return;
    Failed(QStringLiteral("%1 did not end within %2 s (%3 rows shown, %4 awaited)")
               .arg(phase_ == Phase::Closing ? QStringLiteral("ログアウト")
                    : phase_ == Phase::Quick ? QStringLiteral("the quick search")
                                             : QStringLiteral("全検索"),
                    QString::number(kStepLimitMs / 1000), QString::number(Rows()), QString::number(expected_)));
    std::fflush(nullptr);
    std::_Exit(2);
  }

  void Step() {
    EndIfStuck();
    switch (phase_) {
      case Phase::Opening: {
        if (!main_) {
          main_ = qobject_cast<TMainForm*>(FindFormByName(QStringLiteral("MainForm")));
          if (main_) {
            grid_ = main_->StockGrid();
            grid_->installEventFilter(this);
            grid_->viewport()->installEventFilter(this);
            expected_ = kLoadedList;
          }
        }
        if (!main_ || !main_->isVisible() || !Painted(shown_)) return;
        if (!WriteLoadedItems(GlobalStockList, ListFile(folder_))) Failed(QStringLiteral("the shown list cannot be written"));
        if (!searches_) {
          Close();
          return;
        }
        // A quick search of goods names.
        main_->SelectQuickMode(TMainForm::qmGoodsName);
        main_->QuickSrchCBox->setEditText(kQuickText);
        for (long i = 0; i < items_; ++i) quickExpected_ += ItemName(static_cast<int>(i)).contains(kQuickText);
        expected_ = quickExpected_;
        phase_ = Phase::Quick;
        searchStart_ = Now();
        main_->QuickSrchBtn->Click();
        Searched();
        return;
      }
      case Phase::Quick: {
        double at = 0;
        if (!Painted(at)) return;
        quickMs_ = at - searchStart_;
        const std::vector<QString> shown = ShownItems();
        quickRows_ = static_cast<long>(shown.size());
        long wrong = 0;
        for (const QString& item : shown) {
          bool ok = false;
          const int i = item.mid(1).toInt(&ok);
          if (!ok || item != ItemNumber(i) || !ItemName(i).contains(kQuickText)) ++wrong;
        }
        if (wrong > 0 || quickRows_ != quickExpected_)
          Failed(QStringLiteral("the quick search for \"%1\" lists %2 items, %3 of them without it in their goods name; "
                                "%4 goods names hold it")
                     .arg(kQuickText, QString::number(quickRows_), QString::number(wrong), QString::number(quickExpected_)));
        expected_ = items_;
        phase_ = Phase::All;
        searchStart_ = Now();
        main_->AllSrchBtn->Click();
        Searched();
        return;
      }
      case Phase::All: {
        double at = 0;
        if (!Painted(at)) return;
        allMs_ = at - searchStart_;
        const std::vector<QString> shown = ShownItems();
        allRows_ = static_cast<long>(shown.size());
        const std::set<QString> distinct(shown.begin(), shown.end());
        if (allRows_ != items_ || static_cast<long>(distinct.size()) != items_)
          Failed(QStringLiteral("全検索 lists %1 rows of %2 items; the project holds %3 items")
                     .arg(QString::number(allRows_), QString::number(distinct.size()), QString::number(items_)));
        Close();
        return;
      }
      case Phase::Closing:
        // The opening returns to the launcher once the main window has
        // closed.
        if (main_ && main_->isVisible()) return;
        if (!launcher_.isVisible()) return;
        phase_ = Phase::Done;
        poll_.stop();
        QCoreApplication::quit();
        return;
      case Phase::Done:
        return;
    }
  }

  void Close() {
    phase_ = Phase::Closing;
    phaseStart_ = Now();
    main_->LogoutMenuClick();
  }

  // What a search or the closing may take at most, from its click on.
  static constexpr double kStepLimitMs = 120 * 1000;

  TManageForm& launcher_;
  long items_;
  bool searches_;
  QString folder_;
  QTimer poll_;
  Phase phase_ = Phase::Done;
  TMainForm* main_ = nullptr;
  XyxGrid* grid_ = nullptr;
  long expected_ = -1;
  bool painted_ = false;
  int failures_ = 0;
  double launcherShown_ = 0, clicked_ = 0, shown_ = 0, searchStart_ = 0, quickMs_ = 0, allMs_ = 0;
  double phaseStart_ = 0;  // when the search's click returned, or the closing began
  long quickExpected_ = 0, quickRows_ = 0, allRows_ = 0;
};

// `program_open --child open|first|load <folder> <items> <started>`: one
// step in a fresh process; prints its figures on one line.
int Child(int argc, char** argv) {
  const QString mode = QString::fromLatin1(argv[2]);
  const QString folder = QString::fromLocal8Bit(argv[3]);
  const long items = std::atol(argv[4]);
  const double started = std::atof(argv[5]);
  if (mode == QLatin1String("load")) {
    kv::PrepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    kv::ResetNumericLocale();
    if (OpenBenchProject(folder, kSymbol).isEmpty()) return Fail(QStringLiteral("cannot open the project"));
    const double begin = Now();
    ClsStockDataList list;
    if (!LoadStockList(list, QStringLiteral("SELECT * FROM 在庫データ"), true)) return Fail(QStringLiteral("LoadStockList failed"));
    std::printf("load %.3f\n", Now() - begin);
    return 0;
  }
  // As Stavrok starts (projects/StavrokMain.cpp), the settings file found
  // through the environment the parent gave.
  kv::PrepareProcessEnvironment();
  kv::StavrokApplication app(argc, argv);
  kv::ApplyHouseFonts();
  const kv::QtTranslations translations = kv::InstallQtTranslations();
  kv::RegisterProgramLibraries();
  kv::ScopedMessagePresenter answers([](const kv::MessageRequest& r) {
    std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    return static_cast<int>(kv::kAnswerYes);
  });
  app.setQuitOnLastWindowClosed(false);
  std::vector<std::unique_ptr<QWidget>> windows = kv::CreateLongLivedWindows();
  auto* launcher = windows.empty() ? nullptr : dynamic_cast<TManageForm*>(windows.front().get());
  if (!launcher) return Fail(QStringLiteral("no launcher"));
  launcher->show();
  Opening opening(*launcher, items, mode == QLatin1String("open"), folder);
  QTimer::singleShot(0, &opening, [&] { opening.Start(); });
  // A stuck opening ends the run rather than waiting for ever.
  QTimer::singleShot(30 * 60 * 1000, &app, [] {
    FailRun(kProgram, QStringLiteral("the opening did not end within 30 minutes"));
    std::_Exit(2);
  });
  app.exec();
  while (!windows.empty()) windows.pop_back();
  opening.Print(started);
  return opening.Result();
}

// ---------------------------------------------------------------- the parent

struct OpeningRun {
  double launcher = 0, opening = 0, quick = 0, all = 0;
};

// Waits until no backup copier of this run is left (it copies the project
// beside the opening that started it); the time waited.
double WaitForCopiers(const QString& backupRoot) {
  const double begin = Now();
  for (;;) {
    bool running = false;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
      if (!cmdline.open(QIODevice::ReadOnly)) continue;
      const QByteArray text = cmdline.readAll();
      if (text.contains("Oxlund") && text.contains(QFile::encodeName(backupRoot))) running = true;
    }
    if (!running || Now() - begin > 10 * 60 * 1000) return Now() - begin;
    QThread::msleep(50);
  }
}

bool RunChild(const QString& mode, const QString& folder, long items, QString& out) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome(folder));
  if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const double started = Now();
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--child"), mode, folder, QString::number(items), QString::number(started, 'f', 3)});
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
  out = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
  return true;
}

bool RunOpening(const QString& mode, const QString& folder, long items, OpeningRun& run) {
  QString out;
  long quickRows = 0, allRows = 0;
  return RunChild(mode, folder, items, out) &&
         std::sscanf(out.toLatin1().constData(), "launcher %lf opening %lf quick %lf all %lf rows %ld %ld", &run.launcher,
                     &run.opening, &run.quick, &run.all, &quickRows, &allRows) == 6;
}

bool RunLoad(const QString& folder, long items, double& ms) {
  QString out;
  return RunChild(QStringLiteral("load"), folder, items, out) && std::sscanf(out.toLatin1().constData(), "load %lf", &ms) == 1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const std::vector<Plant> kPlants = {
    {"出庫経費 of a sales row", "出庫経費"},
    {"商品名 of an item", "商品名"},
    {"a goods name gaining the quick search's text", "quick search"},
    {"an item deleted", "not loaded"},
};

bool PlantInData(Plants& plants, const QString& path) {
  const std::vector<PlantStatement> changes = {
      {"出庫経費 of a sales row", "UPDATE 販売データ SET 出庫経費=出庫経費+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ)"},
      {"商品名 of an item", "UPDATE 在庫データ SET 商品名=商品名||'X' WHERE 品番='B0000004'"},
      {"a goods name gaining the quick search's text", "UPDATE 在庫データ SET 商品名=商品名||' 5 番' WHERE 品番='B0000007'"},
      {"an item deleted", "DELETE FROM 在庫データ WHERE 品番='B0000006'"},
  };
  return MakeAskedPlant(plants, path, changes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv);
  QCoreApplication app(argc, argv);
  Plants plants(kProgram, kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments(kProgram, {{"items", 100000, 20, 10000000}, {"pairs", 3, 1, 99}, {"old", 0, 0, 1}});
  if (!arguments.Read(argc, argv)) return 2;
  const long items = arguments[0];
  const int pairs = static_cast<int>(arguments[1]);
  const bool oldCopy = arguments[2] == 1;

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail(QStringLiteral("no temporary folder"));
  const QString folder = tmp.path();
  // For profiling one step on its own: the folder stays, and the command of
  // a later opening is printed.
  if (qEnvironmentVariableIsSet("PROGRAM_OPEN_KEEP")) {
    tmp.setAutoRemove(false);
    std::printf("folder kept: XDG_CONFIG_HOME=%s %s --child open %s %ld 0\n", qPrintable(folder),
                qPrintable(QCoreApplication::applicationFilePath()), qPrintable(folder), items);
  }
  // The project, registered as a user's is, in a settings file of the run.
  const QString path = CreateBenchProject(tmp, kSymbol);
  if (path.isEmpty()) return Fail(QStringLiteral("cannot create the project database"));
  std::vector<ItemTotals> totals;
  const double buildStart = Now();
  DataOptions options;
  options.tiedTakeBacks = oldCopy;
  if (!BuildProjectData(static_cast<int>(items), totals, options)) return Fail(QStringLiteral("cannot write the data"));
  const double buildMs = Now() - buildStart;
  CloseProjectDatabase();
  if (oldCopy) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 入庫履歴 SET 仕入=仕入+0.0001, 粗利=粗利-0.0001 WHERE 種別=1") ||
        !project.Exec("UPDATE VERSION SET 集計規則=NULL") || !project.Exec("DROP INDEX 入庫履歴__KV_RECEIPT_ID") ||
        !project.Exec("DROP INDEX 販売データ__KV_SALES_ID"))
      return Fail(QStringLiteral("cannot make the old copy"));
  }
  ProjectRecord record;
  ProjectRecordInit(record);
  record.Symbol = kSymbol;
  record.Name = QStringLiteral("計測用在庫案件");
  record.Dir = ProjectFolder(folder);
  if (!QDir().mkpath(BackupFolder(folder)) || !RegisterExistingProject(record))
    return Fail(QStringLiteral("cannot register the project"));
  SetProjectInUse(kSymbol);
  SetBackupRoot(BackupFolder(folder));
  kv::SetSettingsFilePath(QString());
  if (Tampering(Tamper::Result, "1 added to the 出庫経費 of the first sales row after the data build")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 出庫経費=出庫経費+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ)"))
      return Fail(QStringLiteral("cannot make the result wrong"));
  }
  if (!PlantInData(plants, path)) return Fail(QStringLiteral("cannot make the plant"));
  const bool copier = QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Oxlund"))).isExecutable();

  Checks checks(kProgram);
  const auto checkList = [&](const QString& who) {
    std::map<QString, Shown> shown;
    if (!checks.That(ReadLoadedItems(ListFile(folder), shown), who + QStringLiteral(": the shown list cannot be read")))
      return;
    checks.Equal(who + QStringLiteral(": items listed"), static_cast<double>(items), static_cast<double>(shown.size()));
    CheckLoadedItems(checks, who, totals, [&](const QString& goodsTurn) {
      const auto it = shown.find(goodsTurn);
      return it == shown.end() ? std::nullopt : std::optional<Shown>(it->second);
    });
  };

  OpeningRun first;
  if (!RunOpening(QStringLiteral("first"), folder, items, first)) return Fail(QStringLiteral("the first opening failed"));
  checkList(QStringLiteral("the first opening's list"));
  const double firstWait = WaitForCopiers(BackupFolder(folder));

  std::vector<OpeningRun> later;
  std::vector<double> loads, ratios;
  double waited = firstWait;
  for (int k = 0; k < pairs; ++k) {
    OpeningRun run;
    if (!RunOpening(QStringLiteral("open"), folder, items, run)) return Fail(QStringLiteral("a later opening failed"));
    checkList(QStringLiteral("later opening %1's list").arg(k + 1));
    waited += WaitForCopiers(BackupFolder(folder));
    double load = 0;
    if (!RunLoad(folder, items, load)) return Fail(QStringLiteral("a fresh load failed"));
    later.push_back(run);
    loads.push_back(load);
    ratios.push_back(run.opening / load);
  }
  const auto median = [&](double OpeningRun::*member) {
    std::vector<double> v;
    for (const OpeningRun& r : later) v.push_back(r.*member);
    return Median(v);
  };
  QStringList ratioTexts;
  for (double r : ratios) ratioTexts << QString::number(r, 'f', 2);
  std::printf("items                              %ld%s\n", items,
              oldCopy ? " (an old copy with take-backs: its first opening refreshes every share and total)" : "");
  std::printf("data build                         %.0f ms\n", buildMs);
  std::printf("backup copier beside each opening  %s (waited %.0f ms in all for it to end)\n",
              copier ? "yes" : "no: Oxlund is not built beside this program", waited);
  std::printf("first opening: launch to launcher  %.0f ms, 在庫管理実行 to the list shown %.0f ms\n", first.launcher,
              first.opening);
  std::printf("later opening: launch to launcher  median %.0f ms\n", median(&OpeningRun::launcher));
  std::printf("later opening: 在庫管理実行 to the list shown  median %.0f ms\n", median(&OpeningRun::opening));
  std::printf("later opening: launch to the list shown  median %.0f ms\n",
              median(&OpeningRun::launcher) + median(&OpeningRun::opening));
  std::printf("quick search \"%s\" to the list shown  median %.0f ms\n", qPrintable(kQuickText),
              median(&OpeningRun::quick));
  std::printf("全検索 to the list shown            median %.0f ms\n", median(&OpeningRun::all));
  std::printf("fresh LoadStockList with sums      median %.0f ms\n", Median(loads));
  std::printf("ratio later opening / fresh load   median %.2f of %d alternated pairs (%s); target <= 1.25\n",
              Median(ratios), pairs, qPrintable(ratioTexts.join(QStringLiteral(", "))));
  std::printf("checks                             %s\n", checks.Failed() ? "FAILED" : "all held");
  if (plants.Missed()) return Fail(QStringLiteral("the plant asked for was never made"));
  return checks.ExitCode();
}
