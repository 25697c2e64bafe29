#include "GeneralSettings.h"

#include "RegistrySettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

bool StartOnScreenKeyboard(QWidget* /*owner*/) {
  const QString configured = kv::OnScreenKeyboardProgram().trimmed();
  if (configured.isEmpty()) return false;
  const QString program = configured.contains(QLatin1Char('/'))
                              ? configured
                              : QStandardPaths::findExecutable(configured);
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) return false;
  if (!kv::RunningProcessIds(QFileInfo(program).fileName()).isEmpty()) return true;
  return QProcess::startDetached(program, {});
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
