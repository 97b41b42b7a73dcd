/*
 * Drives the archive tools through their command lines and judges them by exit code, printed text
 * and the files they leave on disk. The fixture writes a small source tree into a test folder,
 * which the round trip packs, extracts and compares as a whole. Where a test needs particular
 * entries, valid or not, it builds the archive bytes itself with RawArchive. A few tests call the
 * reader and writer classes directly, to see the errors behind a refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "files/BigFile.h"
#include "files/BigFileWriter.h"
#include "tests/files/RawArchive.h"
#include "tests/files/RunTool.h"
#include "tests/TestFolder.h"

namespace {

namespace fs = std::filesystem;

int BfTool(const std::string& arguments, std::string* out = nullptr) {
  return RunTool("bftool " + arguments, out);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so comparing with an empty text would not notice a missing file.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folders come first because opening a stream creates none; the temporary stream closes at the
// end of its statement, so the file is complete on return.
void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `root` with its content, keyed by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string key = fs::relative(e.path(), root).generic_string();
    // Folders get an entry of their own, so that a lost empty folder such as Hollow makes two
    // snapshots differ.
    files[key] = e.is_directory() ? "<folder>" : Slurp(e.path());
  }
  return files;
}

class BfToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(3);
    std::string big;
    // Each stretch of 251 bytes holds 128 letters in a cycle of seven, then 123 random bytes, so
    // the compressor meets both repeats and noise; the fixed seed gives the same content on each
    // run.
    for (int i = 0; i < 70000; ++i) big += char(i % 251 < 128 ? 'a' + i % 7 : char(rng()));
    Spit(dir / "src/empty.txt", "");
    Spit(dir / "src/one", "x");
    Spit(dir / "src/Scp/Global.SCP", "function main() end\n");
    Spit(dir / "src/Spr/Deep/Er/BIG.bin", big);
    Spit(dir / "src/Spr/mixedCase.Spr", std::string(300, 'q'));
    fs::create_directories(dir / "src/Hollow");
  }

  TestFolder dir;
};

// Each option is one test: a tool run costs a tenth of a second.
class BfToolRoundTrip : public BfToolTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BfToolRoundTrip, RoundTripsAFolderTreeByteForByte) {
  const std::string option = GetParam();
  const std::string archive = (dir / "a.bf").string();
  ASSERT_EQ(BfTool("create " + archive + " " + (dir / "src").string() + option), 0);
  ASSERT_EQ(BfTool("extract-all " + archive + " " + (dir / "out").string()), 0);
  EXPECT_EQ(Snapshot(dir / "out"), Snapshot(dir / "src"));
  std::string listing;
  ASSERT_EQ(BfTool("list " + archive, &listing), 0);
  // The listed size is the unpacked one under either option; only the storage word changes. The
  // empty file stays plain even when compression is on.
  const char* big = option.empty() ? "70000  lzss   Spr\\Deep\\Er\\BIG.bin" : "70000  plain  Spr\\Deep\\Er\\BIG.bin";
  EXPECT_NE(listing.find(big), std::string::npos) << listing;
  EXPECT_NE(listing.find("0  plain  empty.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("folder Hollow\\"), std::string::npos) << listing;
}

// The leading space belongs to the option, because the test appends it straight to the command
// line.
INSTANTIATE_TEST_SUITE_P(Options, BfToolRoundTrip, ::testing::Values("", " --store"));

TEST_F(BfToolTest, ReadsAnArchiveWrittenByAnotherProgram) {
  RawArchive a;
  const uint32_t at = a.AddData("made by hand");
  // Both files point at the same 12 bytes, and top shows only the first 4. Txt is written first
  // but listed second, since "to" sorts before "tx" when case is ignored.
  a.Count(2).Dir("Txt", 1).File("Note.txt", 12, 0, at).File("top", 4, 0, at);
  RawArchive::Save(dir / "hand.bf", a.Build(2));
  // The entry named with '/' and in another case, as the engine names it.
  std::string listing;
  ASSERT_EQ(BfTool("list " + (dir / "hand.bf").string(), &listing), 0);
  EXPECT_EQ(listing, "         4  plain  top\n         -  folder Txt\\\n        12  plain  Txt\\Note.txt\n");
  ASSERT_EQ(BfTool("extract " + (dir / "hand.bf").string() + " txt/NOTE.txt " + (dir / "n").string()), 0);
  EXPECT_EQ(Slurp(dir / "n"), "made by hand");
}

TEST_F(BfToolTest, ReportsErrorsWithAnExitCode) {
  // A wrong call gives 2, a command that fails at its work gives 1.
  EXPECT_EQ(BfTool("list"), 2);
  EXPECT_EQ(BfTool("extract " + (dir / "missing.bf").string() + " nope " + (dir / "x").string()), 1);
}

// Whatever depth the reader accepts, the walk and the lookups serve: the
// folder stack of 256 slots is no limit on the tree.
TEST_F(BfToolTest, ExtractsFilesAtTheDeepestLevelTheReaderAccepts) {
  for (const int depth : {kBigFileMaxDepth, kBigFileMaxDepth + 1}) {
    RawArchive a;
    const uint32_t at = a.AddData("deep");
    a.Count(1);
    std::string path;
    for (int i = 0; i < depth; ++i) {
      // Each folder declares one child, so the next entry lands inside it and the file ends up
      // below all of them.
      a.Dir("d", 1);
      path += "d/";
    }
    a.File("f", 4, 0, at);
    const fs::path archive = dir / ("deep" + std::to_string(depth) + ".bf");
    RawArchive::Save(archive, a.Build(1));
    const fs::path out = dir / ("out" + std::to_string(depth));
    const int expected = depth <= kBigFileMaxDepth ? 0 : 1;
    EXPECT_EQ(BfTool("extract-all " + archive.string() + " " + out.string()), expected) << depth;
    if (expected != 0) continue;
    EXPECT_EQ(Slurp(out / (path + "f")), "deep");
    EXPECT_EQ(BfTool("extract " + archive.string() + " " + path + "F " + (dir / "one").string()), 0);
    EXPECT_EQ(Slurp(dir / "one"), "deep");
  }
}

// A name cut short by a zero byte (down to nothing) is refused at load; an
// extractor would otherwise write the entry as its own target folder.
TEST_F(BfToolTest, RefusesEntryNamesHoldingAZeroByte) {
  // The explicit lengths keep the zero bytes; built from the bare literals, the names would end
  // before them, as an empty name and "a".
  for (const std::string_view name : {std::string_view("\0", 1), std::string_view("a\0b", 3)}) {
    RawArchive a;
    const uint32_t at = a.AddData("x");
    a.Count(1).File(name, 1, 0, at);
    RawArchive::Save(dir / "zero.bf", a.Build(1));
    CBigFile reader;
    reader.Init(kBigFileLibraryVersion);
    EXPECT_FALSE(reader.OpenArchive((dir / "zero.bf").c_str(), 0));
    EXPECT_EQ(reader.GetLastError(), kBigFileIoError);
    EXPECT_EQ(reader.GetLastErrorDetail(), 3);
    EXPECT_EQ(BfTool("extract-all " + (dir / "zero.bf").string() + " " + (dir / "target").string()), 1);
    EXPECT_FALSE(fs::is_regular_file(dir / "target")) << "the target folder became a file";
  }
}

// A failed command says what failed, without an older reader error first.
TEST_F(BfToolTest, AFailedWriteReportsOnlyTheWrite) {
  const std::string archive = (dir / "a.bf").string();
  ASSERT_EQ(BfTool("create " + archive + " " + (dir / "src").string()), 0);
  std::string text;
  // The entry exists and the target is a folder, so the lookup succeeds and only the write can
  // fail.
  EXPECT_EQ(RunTool("bftool extract " + archive + " one " + (dir / "src").string(), &text, true), 1);
  EXPECT_EQ(text, "bftool: cannot write " + (dir / "src").string() + "\n");
}

// A folder given where a file is expected is an error with a message, never
// an abort.
TEST_F(BfToolTest, ToolsRefuseAFolderWhereAFileIsExpected) {
  std::string text;
  EXPECT_EQ(RunTool("mktext " + (dir / "src").string() + " " + (dir / "t.bin").string(), &text, true), 1);
  EXPECT_EQ(text, "mktext: cannot read " + (dir / "src").string() + ": is a folder, not a file\n");
  CBigFileWriter writer;
  // AddFileFrom accepts the folder; the refusal comes only when Write runs.
  ASSERT_TRUE(writer.AddFileFrom("x", dir / "src"));
  EXPECT_FALSE(writer.Write(dir / "x.bf", true));
  EXPECT_NE(writer.GetError().find("is a folder"), std::string::npos) << writer.GetError();
}

TEST(BigFileWriter, RefusesNamesTheReaderCouldNotServe) {
  const struct {
    const char* first;
    const char* second;
    const char* why;
  } cases[] = {
      {"a/b.txt", "A/B.TXT", "two files differing only in case"},
      {"a/b", "A/b/c", "a file and a folder of one name"},
      {"a/../b", nullptr, "a name that leaves its folder"},
      {"a//b", nullptr, "an empty name"},
  };
  for (const auto& c : cases) {
    CBigFileWriter writer;
    // A case passes when either add is refused; a null second name leaves the first to decide
    // alone.
    const bool ok = writer.AddFile(c.first, {'1'}) && (!c.second || writer.AddFile(c.second, {'2'}));
    EXPECT_FALSE(ok) << c.why;
    EXPECT_FALSE(writer.GetError().empty()) << c.why;
  }
  CBigFileWriter writer;
  EXPECT_TRUE(writer.AddFile(std::string(259, 'n'), {}));
  EXPECT_FALSE(writer.AddFile(std::string(260, 'n'), {}));
}

}  // namespace

// Every tool answers --help with its usage on the standard output and exit
// code 0, and a call without arguments with exit code 2.
TEST(Tools, HelpAndMissingArguments) {
  for (const char* tool : {"bftool", "mklist", "mktext", "movtool"}) {
    std::string usage;
    EXPECT_EQ(RunTool(std::string(tool) + " --help", &usage), 0) << tool;
    // Searching backwards from position 0 can match only at the start, so 0 means the text begins
    // with the usage of this very tool.
    EXPECT_EQ(usage.rfind(std::string("usage: ") + tool, 0), 0u) << tool << ": " << usage;
    EXPECT_EQ(RunTool(tool), 2) << tool;
  }
}
