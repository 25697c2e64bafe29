// Fetching the model: what the user reads, what is left on the disk, and
// that the model path never holds a partial or unchecked file. All fetches
// go to a server on 127.0.0.1 that the test starts.
#include "LocalHttpServer.h"
#include "ModelDownload.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using kv::test::HttpRoute;
using kv::test::LocalHttpServer;

namespace {

const std::string kNotices =
    "GitHubから u2net.onnx(AIによる背景削除の学習済みファイル) をダウンロード中 (約176MB)...\n"
    "※通信環境によりますが、1-3分ほどお待ちください。\n";
const std::string kFetchFailed = "エラー: コマンドの実行に失敗しました。\n";
const std::string kCut = "失敗: ファイルが途中で切れています（サイズが小さすぎます）。\n";
const std::string kDigestMismatch =
    "失敗: ダウンロードしたファイルの内容が正しくありません（SHA-256 が一致しません）。\n";

// 3 MiB and a little: the success line shows whole MiB, cut toward zero.
std::string ModelBytes() {
  std::string s(3 * 1048576 + 123, '\0');
  // The i / 977 term shifts the 256-byte cycle of i * 131 as the data goes on, so a block written
  // at the wrong offset is likely to show up in the comparison.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
  return s;
}

// Lowercase hex, high nibble first: a byte 0x5a becomes "5a", and the 32 digest bytes give 64
// characters.
std::string Sha256Hex(const std::string& data) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), d, &n, EVP_sha256(), nullptr);
  std::ostringstream hex;
  for (unsigned int i = 0; i < n; ++i) {
    static const char* digits = "0123456789abcdef";
    hex << digits[d[i] >> 4] << digits[d[i] & 15];
  }
  return hex.str();
}

// A file that can't be opened reads as an empty string, so a missing model fails the comparison
// with body_ instead of throwing.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because directory_iterator gives no fixed order.
std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ModelDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The local server is reached directly, never through a proxy.
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
  }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    model_ = fs::path(dir_.path().toStdString()) / "u2net.onnx";
  }

  // The digest is that of body_ whichever route is asked for, so a route serving other bytes can't
  // match it.
  kv::ModelSource Source(const LocalHttpServer& server, const std::string& route) const {
    return kv::ModelSource{server.Url(route), Sha256Hex(body_), kMinimum};
  }

  // The minimum is exclusive: "/small" serves exactly 1,000,000 bytes and is expected to be
  // refused as cut.
  static constexpr std::uint64_t kMinimum = 1'000'000;
  const std::string body_ = ModelBytes();
  QTemporaryDir dir_;
  fs::path model_;
};

TEST_F(ModelDownload, OutcomesAndWhatIsLeftAtTheModelPath) {
  std::string tampered = body_;
  // XOR with a non-zero value changes one byte and keeps the length, so only the digest can tell
  // this body from the good one.
  tampered[tampered.size() / 2] ^= 0x5a;
  // "/cut" announces 3,145,851 bytes and hangs up after 1,572,925. That is above kMinimum, so the
  // expected message is the failed fetch and not the size one. "/missing" is left out of the table
  // on purpose.
  LocalHttpServer server({
      {"/model", HttpRoute{200, body_, "", 0, 0}},
      {"/moved", HttpRoute{302, "", "/model", 0, 0}},
      {"/small", HttpRoute{200, body_.substr(0, kMinimum), "", 0, 0}},
      {"/cut", HttpRoute{200, body_, "", body_.size() / 2, 0}},
      {"/tampered", HttpRoute{200, tampered, "", 0, 0}},
  });

  struct Case {
    const char* route;
    bool ok;
    std::string out;
    std::string err;
  };
  const std::string success = kNotices +
                              "成功: 正しくダウンロードが完了しました！\n"
                              "ファイルサイズ: 3 MB\n";
  const Case cases[] = {
      {"/model", true, success, ""},
      {"/moved", true, success, ""},
      {"/small", false, kNotices, kCut},
      {"/cut", false, kNotices, kFetchFailed},
      {"/missing", false, kNotices, kFetchFailed},
      {"/tampered", false, kNotices, kDigestMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // Without this, the model from an earlier successful case would still be there and make a
    // failing case look wrong.
    fs::remove(model_);
    std::ostringstream out, err;
    EXPECT_EQ(kv::FetchModel(Source(server, c.route), model_, out, err), c.ok);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    if (c.ok) {
      EXPECT_EQ(ReadAll(model_), body_);
      EXPECT_EQ(FolderEntries(model_.parent_path()), std::vector<std::string>{"u2net.onnx"});
    } else {
      // The whole folder is checked, so a leftover under a temporary name counts too.
      EXPECT_TRUE(FolderEntries(model_.parent_path()).empty()) << "a failed download left a file";
    }
  }
}

TEST_F(ModelDownload, ModelPathStaysEmptyWhileTheBodyIsInFlight) {
  LocalHttpServer server({{"/model", HttpRoute{200, body_, "", 0, body_.size() / 2}}});
  std::ostringstream out, err;
  bool ok = false;
  // FetchModel can't return while the server holds back half the body, so it runs on its own
  // thread; ok, out and err are read only after the join.
  std::thread fetch([&] { ok = kv::FetchModel(Source(server, "/model"), model_, out, err); });

  // Kept as EXPECT, not ASSERT: returning here would destroy a joinable thread, which terminates
  // the program, and would skip the Release() that lets the fetch finish.
  const bool paused = server.WaitForPaused(1);
  EXPECT_TRUE(paused);
  EXPECT_FALSE(fs::exists(model_)) << "half a model is visible at the model path";
  server.Release();
  fetch.join();

  EXPECT_TRUE(ok) << err.str();
  EXPECT_EQ(ReadAll(model_), body_);
}

TEST_F(ModelDownload, TwoRunsAtOnceLeaveOneWholeModel) {
  LocalHttpServer server({{"/model", HttpRoute{200, body_, "", 0, body_.size() / 2}}});
  std::ostringstream out[2], err[2];
  bool ok[2] = {false, false};
  std::thread runs[2];
  for (int i = 0; i < 2; ++i) {
    // i is captured by value because the loop goes on changing it while the thread runs; each run
    // has its own streams and flag, and they share only the server and the model path.
    runs[i] = std::thread([&, i] { ok[i] = kv::FetchModel(Source(server, "/model"), model_, out[i], err[i]); });
  }
  // Both are half-way through the same file name before either finishes.
  EXPECT_TRUE(server.WaitForPaused(2));
  server.Release();
  for (auto& t : runs) t.join();

  EXPECT_TRUE(ok[0]) << err[0].str();
  EXPECT_TRUE(ok[1]) << err[1].str();
  EXPECT_EQ(ReadAll(model_), body_);
  // Neither run may leave a working file behind, even though both wrote to the same folder.
  EXPECT_EQ(FolderEntries(model_.parent_path()), std::vector<std::string>{"u2net.onnx"});
}

TEST(ModelSize, HundredMebibytesOrLessIsCut) {
  EXPECT_FALSE(kv::IsModelSizeComplete(0));
  // The limit is 100 * 1,048,576 = 104,857,600 bytes; that exact size still counts as cut, and one
  // byte more is accepted.
  EXPECT_FALSE(kv::IsModelSizeComplete(104'857'600));
  EXPECT_TRUE(kv::IsModelSizeComplete(104'857'601));
  EXPECT_TRUE(kv::IsModelSizeComplete(175'997'641));  // the published model
}

}  // namespace
