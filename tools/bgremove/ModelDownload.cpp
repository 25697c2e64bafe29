/*
 * Streams a download to disk and through SHA-256 in one pass, so the file never has to be read
 * back for checking. FetchModel sets the order: open the part file and digest, transfer, flush and
 * close, check size, check digest, rename. Transfer gives curl the WriteBody callback, and a
 * BodySink on FetchModel's stack carries the descriptor, digest context and byte count between
 * them. An early return needs no cleanup of its own, since PartFile's destructor deletes whatever
 * was not renamed.
 */
#include "ModelDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {
namespace {

constexpr const char* kMsgDownloading =
    "GitHubから u2net.onnx(AIによる背景削除の学習済みファイル) をダウンロード中 (約176MB)...";
constexpr const char* kMsgPleaseWait = "※通信環境によりますが、1-3分ほどお待ちください。";
// Shared by the failures that are neither size nor digest: creating the part file, setting up the
// digest, the transfer, the flush and the rename.
constexpr const char* kMsgFetchFailed = "エラー: コマンドの実行に失敗しました。";
constexpr const char* kMsgCut = "失敗: ファイルが途中で切れています（サイズが小さすぎます）。";
constexpr const char* kMsgDigestMismatch =
    "失敗: ダウンロードしたファイルの内容が正しくありません（SHA-256 が一致しません）。";
constexpr const char* kMsgDone = "成功: 正しくダウンロードが完了しました！";

constexpr std::uint64_t kBytesPerMb = 1'048'576;

// The temporary file a download goes into. Removed unless it was renamed
// into place.
class PartFile {
 public:
  explicit PartFile(const std::filesystem::path& modelPath) {
    // The part file stands in the model's own folder because rename works only within one file
    // system. mkstemp overwrites the six X characters in place, hence the writable,
    // null-terminated buffer.
    std::string pattern = modelPath.string() + ".part-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = ::mkstemp(buf.data());
    if (fd_ >= 0) {
      // Set only on success, so after a failed mkstemp the destructor has no path to unlink.
      path_ = buf.data();
      // mkstemp creates the file for its owner only; the model is an
      // ordinary data file of the installation.
      ::fchmod(fd_, 0644);
    }
  }
  ~PartFile() {
    Close();
    if (!path_.empty() && !placed_) ::unlink(path_.c_str());
  }
  // A copy would close the same descriptor and unlink the same path a second time.
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // Flushes the contents to the disk and closes the file.
  bool Finish() {
    const bool synced = ::fsync(fd_) == 0;
    // Close stands first so that it runs even when fsync failed; the sync error is still reported.
    return Close() && synced;
  }

  bool RenameTo(const std::filesystem::path& target) {
    // rename replaces an existing target in one step. placed_ changes only after success, so a
    // file that could not be moved is still deleted by the destructor.
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    placed_ = true;
    return true;
  }

 private:
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    // Cleared even if close reported an error: Linux has released the number by then, and closing
    // it again could hit a file another thread just opened.
    fd_ = -1;
    return ok;
  }

  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

// What the transfer writes: the body goes to the file and through the digest.
struct BodySink {
  // The descriptor and digest context are borrowed from FetchModel's PartFile and unique_ptr,
  // which must outlive the transfer.
  int fd = -1;
  EVP_MD_CTX* sha = nullptr;
  std::uint64_t bytes = 0;
  bool failed = false;
};

// curl's write callback: returning anything other than size * count makes curl abort. write may
// take less than offered, so the loop continues behind what was taken: of 16384 bytes with 10000
// written, the next call offers the remaining 6384. Digest and count advance only once the whole
// block is in the file.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t total = size * count;
  std::size_t done = 0;
  while (done < total) {
    const ssize_t n = ::write(sink->fd, data + done, total - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->failed = true;
      return 0;  // aborts the transfer
    }
    done += static_cast<std::size_t>(n);
  }
  if (EVP_DigestUpdate(sink->sha, data, total) != 1) {
    sink->failed = true;
    return 0;
  }
  sink->bytes += total;
  return total;
}

// Two digits per byte, high half first: 0xA7 becomes "a7". A 32-byte SHA-256 gives 64 characters.
std::string Hex(const unsigned char* bytes, unsigned int n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct DigestDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Runs the transfer into `sink`; true when the whole body arrived.
bool Transfer(const std::string& url, BodySink& sink) {
  // curl's global setup must run once before any handle is made; call_once also holds when several
  // threads arrive together.
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, CurlDeleter> h(curl_easy_init());
  if (!h) return false;
  CURL* c = h.get();
  // The chain stops at the first option curl refuses, so no transfer starts half configured.
  // Numeric options carry the L suffix because curl_easy_setopt is variadic and reads a long.
  // FAILONERROR turns a status of 400 or above into a failure, which keeps an error page from
  // passing as the body.
  bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https,http") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L) == CURLE_OK &&
            // A stalled transfer ends after a minute below 1 KiB/s.
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1024L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_USERAGENT, "Pelvane") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (!ok) return false;
  return curl_easy_perform(c) == CURLE_OK && !sink.failed;
}

}  // namespace

ModelSource PublishedModel() { return ModelSource{kModelUrl, kModelSha256, kModelMinimumBytes}; }

bool IsModelSizeComplete(std::uint64_t size, std::uint64_t minimumBytes) {
  // Strictly greater: with the default minimum, 104,857,600 bytes count as cut and 104,857,601
  // pass.
  return size > minimumBytes;
}

bool FetchModel(const ModelSource& source, const std::filesystem::path& modelPath,
                std::ostream& out, std::ostream& err) {
  out << kMsgDownloading << '\n' << kMsgPleaseWait << std::endl;

  PartFile part(modelPath);
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> sha(EVP_MD_CTX_new());
  if (!part.IsOpen() || !sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1) {
    err << kMsgFetchFailed << std::endl;
    return false;
  }
  BodySink sink;
  sink.fd = part.Fd();
  sink.sha = sha.get();
  // Finish runs only after a complete transfer and before any rename, so the final name never
  // points at data that was not yet flushed.
  if (!Transfer(source.url, sink) || !part.Finish()) {
    err << kMsgFetchFailed << std::endl;
    return false;
  }

  // A body shorter than its announced Content-Length already failed in Transfer. This catches one
  // that arrived whole but is too small, and comes before the digest check so that it gets its own
  // message.
  if (!IsModelSizeComplete(sink.bytes, source.minimumBytes)) {
    err << kMsgCut << std::endl;
    return false;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (EVP_DigestFinal_ex(sha.get(), digest, &digestLen) != 1 ||
      Hex(digest, digestLen) != Lower(source.sha256)) {
    err << kMsgDigestMismatch << std::endl;
    return false;
  }
  if (!part.RenameTo(modelPath)) {
    err << kMsgFetchFailed << std::endl;
    return false;
  }

  // Integer division drops the remainder: 2,097,151 bytes would show as 1 MB.
  out << kMsgDone << '\n' << "ファイルサイズ: " << sink.bytes / kBytesPerMb << " MB" << std::endl;
  return true;
}

}  // namespace kv

bool DownloadModel(const std::string& modelPath) {
  return kv::FetchModel(kv::PublishedModel(), modelPath, std::cout, std::cerr);
}
