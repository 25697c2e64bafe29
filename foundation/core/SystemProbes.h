#pragma once

// Small probes of the machine the program runs on: processor load, the file
// systems and the attributes of a folder. The fonts and monitors are in
// DisplayFonts.h.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// Takes the first processor-load sample. Always true.
bool StartCpuCounter();
// The processor load in percent (0-100, all processors together) since the
// previous sample, and takes a new sample. 0 when the load cannot be read or
// no earlier sample exists.
int GetCpuUsage();

// The details the file manager shows for a file or folder, by column title:
// "名前" the name and "属性" the attribute letters: D folder, R read-only,
// H hidden, L symbolic link, P kept by an online-storage service.
class FolderItemDetails {
 public:
  // The number of details collected; 0 when the item does not exist.
  int Read(const QString& path);
  // The detail under that title, or the empty text.
  QString GetDetail(const QString& title) const;

 private:
  std::map<QString, QString> details_;
};

namespace kv {

// One reading of the processor counters: all time, and the time spent idle
// or waiting for input and output (clock ticks since boot).
struct CpuSample {
  std::uint64_t total = 0;
  std::uint64_t idle = 0;
};
// The summary "cpu" line of /proc/stat; nothing when the text holds none.
std::optional<CpuSample> ParseProcStat(std::string_view text);
// The busy share between two samples in whole percent (rounded).
int CpuUsageBetween(const CpuSample& earlier, const CpuSample& later);

// The file-system type of the mount that holds the (resolved) path, from the
// text of /proc/self/mountinfo; empty when no mount holds it.
QString FileSystemTypeAt(const QString& path, const QByteArray& mountInfo);
// The text of /proc/self/mountinfo, or what the source set by
// SetMountInfoSource gives (tests describe the mounts they need); empty when
// it cannot be read.
QByteArray MountInfoText();
// Replaces the mount table source; an empty function restores
// /proc/self/mountinfo. Returns the previous source.
using MountInfoSource = std::function<QByteArray()>;
MountInfoSource SetMountInfoSource(MountInfoSource source);

// True for the file systems of online-storage services (their files may be
// held only in the cloud). Network shares are not among them.
bool IsCloudStorageType(const QString& fileSystemType);

}  // namespace kv
