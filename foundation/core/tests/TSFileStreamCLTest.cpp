/*
 * Checks a line-based text stream against files in a temporary directory made anew for each test.
 * The fixture writes and reads raw bytes through QFile, so the expected contents never pass
 * through the stream under test. Reading cases go through one helper that opens, drains and closes
 * a stream, while writing cases compare the bytes left on disk. Between them they pin down line
 * ends, mode checks, repeated open and close, and the CP932 conversion.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "AnsiCodec.h"
#include "TSFileStreamCL.h"

namespace {

class TSFileStreamCLTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A failed open comes back as one marker line, so it cannot pass for a zero-length file, which
  // gives an empty vector.
  std::vector<std::string> Lines(const QString& path,
                                 TSFileStreamCL::Encoding e = TSFileStreamCL::Encoding::Bytes) {
    TSFileStreamCL s;
    std::vector<std::string> out;
    if (!s.Open(path, TSFileStreamCL::kRead, e)) return {"<not opened>"};
    std::string line;
    while (s.ReadLine(line)) out.push_back(line);
    EXPECT_TRUE(s.Close());
    return out;
  }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(TSFileStreamCLTest, ReadsLinesWithoutLineEnds) {
  // A bare LF ends a line just as CR LF does, while a CR without LF is content, even as the last
  // byte of the file.
  const struct {
    const char* name;
    QByteArray bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a,b\r\nc\r\n", {"a,b", "c"}},
      {"last line without line end", "a\r\nlast", {"a", "last"}},
      {"zero length", "", {}},
      {"empty lines", "\r\n\n\r\nx", {"", "", "", "x"}},
      {"lone CR stays", "a\rb\r\n\r", {"a\rb", "\r"}},
  };
  for (const auto& c : cases) {
    const QString path = Path("in.txt");
    Write(path, c.bytes);
    EXPECT_EQ(Lines(path), c.lines) << c.name;
  }
}

TEST_F(TSFileStreamCLTest, WritesCrLfAndEmptiesAnExistingFile) {
  const QString path = Path("out.csv");
  Write(path, "old content that must go");
  TSFileStreamCL s;
  ASSERT_TRUE(s.Open(path, TSFileStreamCL::kWrite));
  EXPECT_FALSE(s.Open(path, TSFileStreamCL::kWrite)) << "an open stream cannot be opened again";
  std::string line;
  EXPECT_FALSE(s.ReadLine(line)) << "no lines in write mode";
  // The LF is stored as CR LF; the second string gets no line end, because WriteString adds none
  // of its own.
  EXPECT_TRUE(s.WriteString("a\n"));
  EXPECT_TRUE(s.WriteString("b,c"));
  EXPECT_TRUE(s.Close());
  EXPECT_FALSE(s.Close());
  EXPECT_FALSE(s.WriteString("x"));
  EXPECT_EQ(Read(path), QByteArray("a\r\nb,c"));
}

TEST_F(TSFileStreamCLTest, ModeRulesAndLineCapacity) {
  const QString path = Path("in.txt");
  Write(path, "abcdef\r\ngh");
  TSFileStreamCL s;
  std::string line;
  EXPECT_FALSE(s.ReadLine(line)) << "closed";
  EXPECT_FALSE(s.Open(path, 3));
  EXPECT_FALSE(s.Open(Path("missing/x.txt"), TSFileStreamCL::kRead));
  EXPECT_EQ(s.GetMode(), TSFileStreamCL::kClosed);
  ASSERT_TRUE(s.Open(path, TSFileStreamCL::kRead));
  EXPECT_FALSE(s.WriteString("x"));
  // Room for three characters and the terminator: "abcdef" is cut to "abc", and "def" is dropped,
  // since the next read already gives "gh".
  char buf[4];
  ASSERT_TRUE(s.ReadLine(buf, sizeof buf));
  EXPECT_STREQ(buf, "abc");
  ASSERT_TRUE(s.ReadLine(buf, sizeof buf));
  EXPECT_STREQ(buf, "gh");
  EXPECT_FALSE(s.ReadLine(buf, sizeof buf));
}

TEST_F(TSFileStreamCLTest, Cp932FileReadsAsUtf8AndWritesBackIdentical) {
  const QByteArray original = QByteArray::fromStdString(
      WideToAnsi(QStringLiteral("品番,商品名\r\n\"A-1\",\"在庫①,ｶﾅ\"\"表\"\r\n\r\nソ能\r\n")));
  const QString in = Path("sjis.csv");
  Write(in, original);
  const auto lines = Lines(in, TSFileStreamCL::Encoding::Cp932);
  // The blank third line counts, otherwise the file written back would be one CR LF short.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "品番,商品名");
  EXPECT_EQ(lines[1], "\"A-1\",\"在庫①,ｶﾅ\"\"表\"");

  const QString out = Path("back.csv");
  TSFileStreamCL w;
  ASSERT_TRUE(w.Open(out, TSFileStreamCL::kWrite, TSFileStreamCL::Encoding::Cp932));
  for (const auto& l : lines) ASSERT_TRUE(w.WriteString(l + "\n"));
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(Read(out), original);
}
