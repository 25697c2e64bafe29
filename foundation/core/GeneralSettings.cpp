#include "GeneralSettings.h"

#include "RegistrySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

const QString kStandard = QStringLiteral("STANDARD");

bool ReadFlag(const QString& name) { return KVRegIni().ReadInteger(kStandard, name, 0) != 0; }

void WriteFlag(const QString& name, bool flag) { KVRegIni().WriteInteger(kStandard, name, flag ? 1 : 0); }

}  // namespace

bool GetAbnormalEndFlag() { return ReadFlag(QStringLiteral("INI_ERROR_END")); }

bool SetAbnormalEndFlag(bool flag) {
  WriteFlag(QStringLiteral("INI_ERROR_END"), flag);
  return true;
}

bool GetMinimizeRun() { return ReadFlag(QStringLiteral("MINIMIZE_RUN")); }
void SetMinimizeRun(bool flag) { WriteFlag(QStringLiteral("MINIMIZE_RUN"), flag); }

bool GetMinimizeTrayIcon() { return ReadFlag(QStringLiteral("MINIMIZE_TRAY_ICON")); }
void SetMinimizeTrayIcon(bool flag) { WriteFlag(QStringLiteral("MINIMIZE_TRAY_ICON"), flag); }

int GetBackupInterval() { return KVRegIni().ReadInteger(kStandard, QStringLiteral("INTERVALOFBACKUP"), 0); }

void SetBackupInterval(int interval) {
  KVRegIni().WriteInteger(kStandard, QStringLiteral("INTERVALOFBACKUP"), interval);
}

void LoadImageEditorSetting(QString& name, QString& path) {
  const KVRegIni ini;
  name = ini.ReadString(kStandard, QStringLiteral("IMGEDIT_NAME"), QString());
  path = ini.ReadString(kStandard, QStringLiteral("IMGEDIT_PATH"), QString());
}

void SaveImageEditorSetting(const QString& name, const QString& path) {
  KVRegIni ini;
  ini.WriteString(kStandard, QStringLiteral("IMGEDIT_NAME"), name);
  ini.WriteString(kStandard, QStringLiteral("IMGEDIT_PATH"), path);
}

namespace kv {

QString OnScreenKeyboardProgram() {
  return KVRegIni().ReadString(kStandard, QStringLiteral("OSK_PATH"), QStringLiteral("onboard"));
}

QList<qint64> RunningProcessIds(const QString& programName) {
  QList<qint64> ids;
  if (programName.isEmpty()) return ids;
  // The kernel keeps at most 15 bytes of a process name.
  const QByteArray wanted = QFile::encodeName(programName);
  const QByteArray wantedComm = wanted.left(15);
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    if (!isPid) continue;
    const QString base = QStringLiteral("/proc/") + entry;
    bool match = false;
    const QString exe = QFile::symLinkTarget(base + QStringLiteral("/exe"));
    if (!exe.isEmpty() && QFile::encodeName(QFileInfo(exe).fileName()) == wanted) match = true;
    if (!match) {
      QFile comm(base + QStringLiteral("/comm"));
      if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == wantedComm) match = true;
    }
    if (!match) {
      QFile cmdline(base + QStringLiteral("/cmdline"));
      if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
        if (!argv0.isEmpty() && argv0.mid(argv0.lastIndexOf('/') + 1) == wanted) match = true;
      }
    }
    if (match) ids << pid;
  }
  return ids;
}

}  // namespace kv

namespace {

// A keyboard that cannot run here (no display, no bus) ends within a few
// seconds of its start.
constexpr int kFailureShowsWithinMs = 4000;
constexpr int kWatchStepMs = 200;

const QString kBusVariable = QStringLiteral("DBUS_SESSION_BUS_ADDRESS");

// The session bus a running process was given, from its environment; empty
// when it has none or cannot be read.
QString SessionBusOf(qint64 pid) {
  QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
  if (!environ.open(QIODevice::ReadOnly)) return {};
  const QByteArray prefix = kBusVariable.toLatin1() + '=';
  for (const QByteArray& entry : environ.readAll().split('\0'))
    if (entry.startsWith(prefix)) return QString::fromLocal8Bit(entry.mid(prefix.size()));
  return {};
}

// True when the process is gone or only waits to be reaped.
bool ProcessEnded(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  // "pid (name) S ...": the state follows the last ')'.
  const qsizetype close = text.lastIndexOf(')');
  if (close < 0 || close + 2 >= text.size()) return true;
  const char state = text.at(close + 2);
  return state == 'Z' || state == 'X';
}

// Looks at a started process every few hundred milliseconds for its first
// seconds, from the event loop, and calls `ended` when it has ended by then.
// The watch is a timer of the application named "OnScreenKeyboardWatch".
void WatchFirstSeconds(qint64 pid, std::function<void()> ended) {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setObjectName(QStringLiteral("OnScreenKeyboardWatch"));
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, waited, ended = std::move(ended)] {
    *waited += kWatchStepMs;
    if (ProcessEnded(pid)) {
      timer->deleteLater();
      timer->stop();
      ended();
    } else if (*waited >= kFailureShowsWithinMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(kWatchStepMs);
}

}  // namespace

bool StartOnScreenKeyboard(QWidget* /*owner*/, std::function<void()> endedAtOnce) {
  const QString configured = kv::OnScreenKeyboardProgram().trimmed();
  if (configured.isEmpty()) return false;
  const QString program = configured.contains(QLatin1Char('/'))
                              ? configured
                              : QStandardPaths::findExecutable(configured);
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) return false;

  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QList<qint64> running = kv::RunningProcessIds(QFileInfo(program).fileName());
  if (!running.isEmpty()) {
    // Shown or hidden, the running keyboard is asked to show by a second
    // start on its own bus; that start ends at once by design, so it is not
    // watched.
    const QString bus = SessionBusOf(running.first());
    if (!bus.isEmpty()) environment.insert(kBusVariable, bus);
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    return process.startDetached();
  }

  // A keyboard that needs the desktop's message bus ends at once without
  // one (a bare X session has none): it gets a bus of its own, which
  // dbus-run-session ends when the keyboard ends.
  const QString busRunner = environment.value(kBusVariable).isEmpty()
                                ? QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"))
                                : QString();
  if (busRunner.isEmpty()) {
    process.setProgram(program);
  } else {
    process.setProgram(busRunner);
    process.setArguments({QStringLiteral("--"), program});
  }
  // Detached: the keyboard stays when this program ends.
  qint64 pid = 0;
  if (!process.startDetached(&pid)) return false;
  if (endedAtOnce) WatchFirstSeconds(pid, std::move(endedAtOnce));
  return true;
}

namespace {

// Full-width katakana U+30A1..U+30FC and the half-width text each becomes;
// an empty entry stays as it is.
const char16_t* const kKatakana[] = {
    u"ｧ", u"ｱ", u"ｨ", u"ｲ", u"ｩ", u"ｳ", u"ｪ", u"ｴ", u"ｫ", u"ｵ",                 // ァ..オ
    u"ｶ", u"ｶﾞ", u"ｷ", u"ｷﾞ", u"ｸ", u"ｸﾞ", u"ｹ", u"ｹﾞ", u"ｺ", u"ｺﾞ",         // カ..ゴ
    u"ｻ", u"ｻﾞ", u"ｼ", u"ｼﾞ", u"ｽ", u"ｽﾞ", u"ｾ", u"ｾﾞ", u"ｿ", u"ｿﾞ",         // サ..ゾ
    u"ﾀ", u"ﾀﾞ", u"ﾁ", u"ﾁﾞ", u"ｯ", u"ﾂ", u"ﾂﾞ", u"ﾃ", u"ﾃﾞ", u"ﾄ", u"ﾄﾞ",  // タ..ド
    u"ﾅ", u"ﾆ", u"ﾇ", u"ﾈ", u"ﾉ",                                            // ナ..ノ
    u"ﾊ", u"ﾊﾞ", u"ﾊﾟ", u"ﾋ", u"ﾋﾞ", u"ﾋﾟ", u"ﾌ", u"ﾌﾞ", u"ﾌﾟ",             // ハ..プ
    u"ﾍ", u"ﾍﾞ", u"ﾍﾟ", u"ﾎ", u"ﾎﾞ", u"ﾎﾟ",                                  // ヘ..ポ
    u"ﾏ", u"ﾐ", u"ﾑ", u"ﾒ", u"ﾓ",                                            // マ..モ
    u"ｬ", u"ﾔ", u"ｭ", u"ﾕ", u"ｮ", u"ﾖ",                                      // ャ..ヨ
    u"ﾗ", u"ﾘ", u"ﾙ", u"ﾚ", u"ﾛ",                                            // ラ..ロ
    u"", u"ﾜ", u"", u"", u"ｦ", u"ﾝ",                                         // ヮ..ン
    u"ｳﾞ", u"", u"", u"ﾜﾞ", u"", u"", u"ｦﾞ",                                 // ヴ..ヺ
    u"･", u"ｰ",                                                              // ・ ー
};
static_assert(sizeof(kKatakana) / sizeof(kKatakana[0]) == 0x30FC - 0x30A1 + 1);

}  // namespace

QString ToHalfWidth(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 4);
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) {
      out += QChar(char16_t(u - 0xFF01 + 0x21));
    } else if (u == 0x3000) {
      out += QLatin1Char(' ');
    } else if (u >= 0x30A1 && u <= 0x30FC && kKatakana[u - 0x30A1][0] != 0) {
      out += QString::fromUtf16(kKatakana[u - 0x30A1]);
    } else {
      switch (u) {
        case 0x3001: out += QChar(0xFF64); break;  // 、
        case 0x3002: out += QChar(0xFF61); break;  // 。
        case 0x300C: out += QChar(0xFF62); break;  // 「
        case 0x300D: out += QChar(0xFF63); break;  // 」
        case 0x309B: case 0x3099: out += QChar(0xFF9E); break;  // ゛
        case 0x309C: case 0x309A: out += QChar(0xFF9F); break;  // ゜
        default: out += ch;
      }
    }
  }
  return out;
}
