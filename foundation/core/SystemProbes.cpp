/*
 * Measures processor use, finds the file system type behind a path and describes a folder entry,
 * from the kernel's /proc texts and lstat. Processor use is a difference: StartCpuCounter stores a
 * first sample, and GetCpuUsage compares a new one with it and stores the new one in its place, so
 * the answer covers the time since the sample before. FolderItemDetails::Read combines the mount
 * functions to mark entries on cloud storage. The stored sample and the mount source are shared by
 * all callers without a lock.
 */
#include "SystemProbes.h"

#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <sys/stat.h>

namespace {

std::optional<kv::CpuSample> g_lastCpuSample;
// While set, it replaces /proc/self/mountinfo; empty: the kernel's file is read.
kv::MountInfoSource g_mountInfoSource;

std::optional<kv::CpuSample> ReadCpuSample() {
  QFile f(QStringLiteral("/proc/stat"));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // The summary line comes first; /proc files report no size, so read a line.
  const QByteArray line = f.readLine(4096);
  return kv::ParseProcStat(std::string_view(line.constData(), std::size_t(line.size())));
}

// Mount points in mountinfo write blanks, tabs, newlines and backslashes as
// three-digit octal escapes.
QString DecodeMountPath(const QByteArray& field) {
  QByteArray out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte (\377 is 255). "\040" gives 4 <<
    // 3 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
        field[i + 1] <= '3') {
      out.append(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                   (field[i + 3] - '0')));
      i += 3;
    } else {
      out.append(field[i]);
    }
  }
  // Decoded only now, as one UTF-8 character may be spread over several escapes.
  return QString::fromUtf8(out);
}

// The '/' after the mount point matters: "/data" holds "/data/x" but not "/database". Equality is
// tested first, so the path is longer than the mount point when at() reads behind it. The root
// ends in '/' itself and needs its own case.
bool IsUnder(const QString& path, const QString& mountPoint) {
  if (mountPoint == QLatin1String("/")) return path.startsWith(u'/');
  return path == mountPoint ||
         (path.startsWith(mountPoint) && path.at(mountPoint.size()) == u'/');
}

}  // namespace

namespace kv {

std::optional<CpuSample> ParseProcStat(std::string_view text) {
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // The blank belongs to the test: it passes over the lines of single processors such as "cpu0".
    if (line.substr(0, 4) != "cpu ") continue;
    line.remove_prefix(4);
    // user nice system idle iowait irq softirq steal; guest time is already
    // counted in user and nice.
    std::uint64_t v[8] = {};
    int n = 0;
    while (n < 8) {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (line.empty()) break;
      const auto r = std::from_chars(line.data(), line.data() + line.size(), v[n]);
      if (r.ec != std::errc()) break;
      line.remove_prefix(std::size_t(r.ptr - line.data()));
      ++n;
    }
    // The idle time is the fourth value, so fewer make no sample; later ones that are absent count
    // as 0.
    if (n < 4) return std::nullopt;
    CpuSample s;
    for (const std::uint64_t x : v) s.total += x;
    // Waiting for input or output counts as idle: "cpu 10 0 20 60 10" gives total 100 and idle 70.
    s.idle = v[3] + v[4];
    return s;
  }
  return std::nullopt;
}

int CpuUsageBetween(const CpuSample& earlier, const CpuSample& later) {
  // The numbers are unsigned: a counter that went back would wrap to a huge difference, and equal
  // totals would divide by zero.
  if (later.total <= earlier.total || later.idle < earlier.idle) return 0;
  const std::uint64_t total = later.total - earlier.total;
  const std::uint64_t idle = std::min(later.idle - earlier.idle, total);
  // Rounded to the nearest: with total 1000 to 1200 and idle 800 to 950 it is (50 * 100 + 100) /
  // 200 = 25.
  return static_cast<int>(((total - idle) * 100 + total / 2) / total);
}

QString FileSystemTypeAt(const QString& path, const QByteArray& mountInfo) {
  QString best, bestType;
  for (const QByteArray& line : mountInfo.split('\n')) {
    // id parent major:minor root mount-point options [optional...] - type source ...
    const QList<QByteArray> f = line.split(' ');
    if (f.size() < 7) continue;
    // The number of optional fields varies, so the type is found by the lone "-" before it,
    // searched for behind the six fixed fields.
    const qsizetype dash = f.indexOf(QByteArray("-"), 6);
    if (dash < 0 || dash + 1 >= f.size()) continue;
    const QString mountPoint = DecodeMountPath(f[4]);
    // The longest mount point holding the path wins: for "/home/a/x", "/home/a" beats "/". Equal
    // length passes, so that the later line replaces the earlier.
    if (!IsUnder(path, mountPoint) || mountPoint.size() < best.size()) continue;
    best = mountPoint;  // a later mount on the same point hides the earlier
    bestType = QString::fromUtf8(f[dash + 1]);
  }
  return bestType;
}

QByteArray MountInfoText() {
  if (g_mountInfoSource) return g_mountInfoSource();
  QFile mounts(QStringLiteral("/proc/self/mountinfo"));
  return mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
}

MountInfoSource SetMountInfoSource(MountInfoSource source) {
  MountInfoSource previous = std::move(g_mountInfoSource);
  g_mountInfoSource = std::move(source);
  return previous;
}

bool IsCloudStorageType(const QString& fileSystemType) {
  static const char* const kCloudTypes[] = {
      "fuse.rclone",   "fuse.onedriver", "fuse.google-drive-ocamlfuse", "fuse.s3fs",
      "fuse.gcsfuse",  "fuse.goofys",    "fuse.blobfuse2",
  };
  for (const char* t : kCloudTypes)
    if (fileSystemType == QLatin1String(t)) return true;
  return false;
}

}  // namespace kv

bool StartCpuCounter() {
  // If no sample can be read, the next GetCpuUsage has nothing to compare with and returns 0.
  g_lastCpuSample = ReadCpuSample();
  return true;
}

int GetCpuUsage() {
  const std::optional<kv::CpuSample> now = ReadCpuSample();
  // The stored sample stays, so the next successful call covers the longer time.
  if (!now) return 0;
  const int usage = g_lastCpuSample ? kv::CpuUsageBetween(*g_lastCpuSample, *now) : 0;
  g_lastCpuSample = now;
  return usage;
}

int FolderItemDetails::Read(const QString& path) {
  // Emptied before any check, so a failed read leaves no details of an earlier path.
  details_.clear();
  if (path.isEmpty()) return 0;
  struct stat st {};
  // lstat describes a link itself, so a link whose target is gone still gets its details.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  const QFileInfo info(path);
  // A path ending in '/', such as the root, has no file name and is shown whole.
  const QString name = info.fileName().isEmpty() ? path : info.fileName();

  QString letters;
  // isDir follows links, so a link to a folder gets both 'D' and 'L'.
  if (info.isDir()) letters += u'D';
  if (!(st.st_mode & S_IWUSR)) letters += u'R';
  if (name.startsWith(u'.')) letters += u'H';
  if (S_ISLNK(st.st_mode)) letters += u'L';
  const QByteArray mountInfo = kv::MountInfoText();
  if (!mountInfo.isEmpty()) {
    // Links are resolved first, so an entry is judged by the mount its target lies on; the
    // canonical path is empty when the target does not exist.
    QString where = info.canonicalFilePath();
    if (where.isEmpty()) where = info.absoluteFilePath();
    if (kv::IsCloudStorageType(kv::FileSystemTypeAt(where, mountInfo))) letters += u'P';
  }
  details_[QStringLiteral("名前")] = name;
  details_[QStringLiteral("属性")] = letters;
  return static_cast<int>(details_.size());
}

QString FolderItemDetails::GetDetail(const QString& title) const {
  const auto it = details_.find(title);
  return it == details_.end() ? QString() : it->second;
}
