#pragma once

// A folder that takes no new entry, also from a process running as root
// (as the test runners often do): its mode is r-x, and root's override of
// file modes (CAP_DAC_OVERRIDE) is given up where the writes happen.
//
// Header only.

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace kvtest {

namespace detail {

inline bool CapabilitySets(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}

inline bool SetCapabilitySets(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned kOverrideBit = 1u << CAP_DAC_OVERRIDE;  // in the first word

}  // namespace detail

// Whether this process can give the override up for a program it starts
// (root needs CAP_SETPCAP for that); a process that is not root has none to
// give up.
inline bool CanStartWithoutWriteOverride() {
  if (::geteuid() != 0) return true;
  __user_cap_data_struct data[2] = {};
  return detail::CapabilitySets(data) && (data[0].effective & (1u << CAP_SETPCAP)) != 0;
}

// For QProcess::setChildProcessModifier: the program started gives the
// override up for good (a program started by root gets it back otherwise).
inline void GiveUpWriteOverride() {
  if (::geteuid() != 0) return;
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  __user_cap_data_struct data[2] = {};
  if (!detail::CapabilitySets(data)) return;
  data[0].effective &= ~detail::kOverrideBit;
  data[0].permitted &= ~detail::kOverrideBit;
  data[0].inheritable &= ~detail::kOverrideBit;
  detail::SetCapabilitySets(data);
}

// While it lives, `folder` has mode r-x and this thread writes without the
// override; both come back when it goes.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& folder) : path_(QFile::encodeName(folder)) {
    struct stat st {};
    if (::stat(path_.constData(), &st) == 0) mode_ = st.st_mode & 07777;
    ::chmod(path_.constData(), 0555);
    __user_cap_data_struct data[2] = {};
    if (::geteuid() == 0 && detail::CapabilitySets(data) && (data[0].effective & detail::kOverrideBit)) {
      data[0].effective &= ~detail::kOverrideBit;
      dropped_ = detail::SetCapabilitySets(data);
    }
  }
  ~ReadOnlyFolder() {
    __user_cap_data_struct data[2] = {};
    if (dropped_ && detail::CapabilitySets(data)) {
      data[0].effective |= detail::kOverrideBit;
      detail::SetCapabilitySets(data);
    }
    ::chmod(path_.constData(), mode_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  QByteArray path_;
  mode_t mode_ = 0755;
  bool dropped_ = false;
};

}  // namespace kvtest
