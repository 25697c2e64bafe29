// The paged store under the query table, its block writer, the cell matrix
// and the real page files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CellMatrix.h"
#include "PageFileFakes.h"
#include "PagedTempStore.h"

using testpage::MemoryFiles;

namespace {

// Text of the given length that differs with the seed.
std::string Text(std::size_t length, unsigned seed) {
  std::string s(length, '\0');
  for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>('a' + (seed * 7 + i * 13) % 26);
  return s;
}

}  // namespace

TEST(RecordBlockWriter, HeaderHandlesAndEmptyBlock) {
  MemoryFiles files;
  RecordBlockWriter w;
  w.Open();
  std::string out = "stale";
  EXPECT_FALSE(w.Read(0, out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(w.Read(RecordBlockWriter::kEmptyBlock, out));
  EXPECT_EQ(out, "");

  EXPECT_EQ(w.Append("abc"), 8u);
  EXPECT_EQ(w.Append(""), 15u);
  EXPECT_EQ(w.Append("de"), 19u);
  ASSERT_TRUE(w.Read(8, out));
  EXPECT_EQ(out, "abc");
  ASSERT_TRUE(w.Read(19, out));
  EXPECT_EQ(out, "de");
  // Offsets that were never handed out read nothing.
  EXPECT_FALSE(w.Read(25, out));
  EXPECT_FALSE(w.Read(1000, out));

  w.Reset();
  EXPECT_EQ(w.Append("x"), 8u);
  EXPECT_FALSE(w.Read(19, out)) << "blocks before a reset are gone";
  EXPECT_FALSE(files.state->made);
}

TEST(RecordBlockWriter, BlockAcrossFirstPageBoundaryStaysInMemory) {
  MemoryFiles files;
  RecordBlockWriter w;
  w.Open();
  EXPECT_EQ(w.Reserve(16376 - 8), 8u);
  const std::uint32_t h = w.Append("0123456789");
  ASSERT_EQ(h, 16376u);
  std::string out;
  ASSERT_TRUE(w.Read(h, out));
  EXPECT_EQ(out, "0123456789");
  EXPECT_FALSE(files.state->touched);
}

TEST(RecordBlockWriter, StoreUpTo64KiBNeverTouchesTheFile) {
  MemoryFiles files;
  RecordBlockWriter w;
  w.Open();
  std::vector<std::uint32_t> handles;
  for (unsigned i = 0; w.NextOffset() < 65536 - 300; ++i) handles.push_back(w.Append(Text(200, i)));
  std::string out;
  for (unsigned i = handles.size(); i-- > 0;) {
    ASSERT_TRUE(w.Read(handles[i], out));
    ASSERT_EQ(out, Text(200, i));
  }
  w.Reset();
  for (unsigned i = 0; w.NextOffset() < 65536 - 300; ++i) w.Append(Text(200, i));
  EXPECT_FALSE(files.state->made);
  EXPECT_FALSE(files.state->touched);
}

// Blocks of every size class (tiny, around a page, several pages) in a store
// of about 1.5 MiB, read back in random order: every mapping path, the
// two-page ranges and the write-back of evicted pages are exercised.
TEST(RecordBlockWriter, ManyBlocksOfAnySizeReadBackInAnyOrder) {
  MemoryFiles files;
  RecordBlockWriter w;
  w.Open();
  std::mt19937 rng(7);
  const std::size_t sizes[] = {0, 1, 3, 100, 16379, 16380, 16383, 16384, 16385, 20000, 40000,
                               102400};
  std::vector<std::pair<std::uint32_t, std::string>> blocks;
  for (int round = 0; round < 5; ++round)
    for (std::size_t size : sizes) {
      std::string text = Text(size, static_cast<unsigned>(blocks.size()));
      const std::uint32_t h = w.Append(text);
      ASSERT_NE(h, 0u);
      blocks.emplace_back(h, std::move(text));
      for (int small = 0; small < 40; ++small) {
        std::string t = Text(rng() % 60, static_cast<unsigned>(blocks.size()));
        blocks.emplace_back(w.Append(t), t);
      }
    }
  ASSERT_GT(w.NextOffset(), 4u * 65536);
  std::shuffle(blocks.begin(), blocks.end(), rng);
  std::string out;
  for (const auto& [handle, text] : blocks) {
    ASSERT_TRUE(w.Read(handle, out)) << handle;
    ASSERT_EQ(out, text) << "block at " << handle;
  }
  EXPECT_TRUE(files.state->touched);
  EXPECT_FALSE(w.Failed());
}

TEST(RecordBlockWriter, FailingPageFileFailsInsteadOfReadingUnwrittenBytes) {
  struct Case {
    const char* what;
    bool noFile, failWrites, failReads;
  };
  for (const Case& c : {Case{"file cannot be made", true, false, false},
                        Case{"disk full", false, true, false},
                        Case{"read error", false, false, true}}) {
    SCOPED_TRACE(c.what);
    auto state = std::make_shared<testpage::FileState>();
    state->failWrites = c.failWrites;
    state->failReads = c.failReads;
    kv::ScopedPageFileFactory scope([&]() -> std::unique_ptr<kv::PageFile> {
      if (c.noFile) return nullptr;
      return std::make_unique<testpage::MemoryPageFile>(state);
    });
    RecordBlockWriter w;
    w.Open();
    const std::uint32_t first = w.Append("first");
    std::uint32_t last = first;
    for (unsigned i = 0; i < 200 && last != 0; ++i) last = w.Append(Text(1000, i));
    // Reading an evicted page back fails with a read error only.
    if (last != 0) {
      std::string out;
      EXPECT_FALSE(w.Read(first, out));
      EXPECT_EQ(out, "");
    }
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(w.Append("more"), 0u);
    std::string out = "x";
    EXPECT_FALSE(w.Read(first, out));
    EXPECT_EQ(out, "");

    w.Reset();
    EXPECT_FALSE(w.Failed());
    const std::uint32_t h = w.Append("again");
    ASSERT_TRUE(w.Read(h, out));
    EXPECT_EQ(out, "again");
  }
}

TEST(PageFiles, TwoStoresKeepTheirOwnFilesAndLeaveNoName) {
  QString name;
  auto probe = kv::CreateTempPageFile(&name);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}\\.TMP$"))
                  .match(QFileInfo(name).fileName())
                  .hasMatch())
      << name.toStdString();
  EXPECT_FALSE(QFileInfo::exists(name)) << "the name is removed while the file is in use";

  // Two stores made together, written alternately well past their cached
  // pages: a shared file would mix their blocks.
  RecordBlockWriter a, b;
  a.Open();
  b.Open();
  std::vector<std::uint32_t> ha, hb;
  for (unsigned i = 0; i < 300; ++i) {
    ha.push_back(a.Append(Text(900, i)));
    hb.push_back(b.Append(Text(900, i + 1000)));
  }
  std::string out;
  for (unsigned i = 0; i < 300; ++i) {
    ASSERT_TRUE(a.Read(ha[i], out));
    ASSERT_EQ(out, Text(900, i));
    ASSERT_TRUE(b.Read(hb[i], out));
    ASSERT_EQ(out, Text(900, i + 1000));
  }
  EXPECT_FALSE(a.Failed());
  EXPECT_FALSE(b.Failed());
}

TEST(CellMatrix, GrowsGetsAndSwapsRows) {
  CellMatrix m;
  EXPECT_EQ(m.Get(0, 0), 0u);
  ASSERT_TRUE(m.Set(250, 3, 77));
  EXPECT_EQ(m.RowCount(), 251);
  EXPECT_EQ(m.ColCount(), 4);
  EXPECT_EQ(m.Get(250, 3), 77u);
  EXPECT_EQ(m.Get(251, 3), 0u) << "beyond the rows";
  EXPECT_EQ(m.Get(250, 4), 0u) << "beyond the columns";
  EXPECT_EQ(m.Get(-1, 0), 0u);
  EXPECT_FALSE(m.Set(-1, 0, 1));

  // A column beyond the first block keeps the rows already written.
  ASSERT_TRUE(m.Set(5, 150, 9));
  EXPECT_EQ(m.Get(250, 3), 77u);
  EXPECT_EQ(m.Get(5, 150), 9u);

  for (int c = 0; c < 4; ++c) {
    m.Set(2, c, 200 + c);
    m.Set(5, c, 500 + c);
  }
  ASSERT_TRUE(m.SwapRows(2, 5));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(m.Get(2, c), 500u + c);
    EXPECT_EQ(m.Get(5, c), 200u + c);
  }
  EXPECT_EQ(m.Get(2, 150), 9u) << "the whole row moves";
  EXPECT_EQ(m.RowCount(), 251);
  // Writing through the swapped map reaches the moved row.
  m.Set(2, 0, 1);
  EXPECT_EQ(m.Get(2, 0), 1u);
  EXPECT_EQ(m.Get(5, 0), 200u);

  m.Clear();
  EXPECT_EQ(m.RowCount(), 0);
  EXPECT_EQ(m.Get(2, 0), 0u);
}

// Rows and columns added in any order, across block edges and after rows
// were exchanged, keep every value where it was written. Checked after each
// step against a plain map of the same writes and exchanges.
TEST(CellMatrix, KeepsEveryValueWhileRowsAndColumnsGrowInAnyOrder) {
  struct Step {
    enum { kSet, kSwap } kind;
    int a, b;  // row and column, or the two rows
  };
  const std::vector<Step> steps{
      {Step::kSet, 0, 0},     {Step::kSet, 99, 7},    {Step::kSet, 100, 8},   // the first edges
      {Step::kSet, 350, 2},   {Step::kSwap, 1, 340},                         // rows only
      {Step::kSet, 10, 20},   {Step::kSet, 340, 19},                         // columns under rows
      {Step::kSet, 820, 5},   {Step::kSet, 819, 23},                         // rows under columns
      {Step::kSwap, 5, 700},  {Step::kSet, 3, 44},    {Step::kSet, 700, 44},  // 45 columns
      {Step::kSwap, 0, 820},  {Step::kSet, 1500, 0},  {Step::kSet, 1, 63},
  };
  CellMatrix m;
  std::map<int, std::map<int, std::uint32_t>> model;  // by row as the caller numbers it
  std::uint32_t next = 1;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (s.kind == Step::kSet) {
      // A few cells around the named one, so neighbours in a block count too.
      for (const int col : {s.b, std::max(0, s.b - 1)}) {
        ASSERT_TRUE(m.Set(s.a, col, next));
        model[s.a][col] = next++;
      }
    } else {
      ASSERT_TRUE(m.SwapRows(s.a, s.b));
      std::swap(model[s.a], model[s.b]);
    }
    for (int r = 0; r <= m.RowCount(); ++r)
      for (int c = 0; c <= m.ColCount(); ++c) {
        const auto row = model.find(r);
        const std::uint32_t want =
            row != model.end() && row->second.count(c) ? row->second.at(c) : 0u;
        ASSERT_EQ(m.Get(r, c), want) << "row " << r << " column " << c;
      }
  }
  EXPECT_EQ(m.RowCount(), 1501);
  EXPECT_EQ(m.ColCount(), 64);
}
