#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <random>
#include <string>

#include "files/BigFile.h"
#include "files/BigFileWriter.h"
#include "tests/files/RawArchive.h"
#include "tests/files/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs a tool and gives its exit code; the standard output goes to `out`.
int BfTool(const std::string& arguments, std::string* out = nullptr) {
  const std::string command = std::string(ENGINE_TOOLS_DIR) + "/bftool " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WEXITSTATUS(status);
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `root` with its content, keyed by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string key = fs::relative(e.path(), root).generic_string();
    files[key] = e.is_directory() ? "<folder>" : Slurp(e.path());
  }
  return files;
}

class BfToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(3);
    std::string big;
    for (int i = 0; i < 70000; ++i) big += char(i % 251 < 128 ? 'a' + i % 7 : char(rng()));
    Spit(dir / "src/empty.txt", "");
    Spit(dir / "src/one", "x");
    Spit(dir / "src/Scp/Global.SCP", "function main() end\n");
    Spit(dir / "src/Spr/Deep/Er/BIG.bin", big);
    Spit(dir / "src/Spr/mixedCase.Spr", std::string(300, 'q'));
    fs::create_directories(dir / "src/Hollow");
  }

  TempDir dir;
};

TEST_F(BfToolTest, RoundTripsAFolderTreeByteForByte) {
  const auto source = Snapshot(dir / "src");
  for (const char* option : {"", " --store"}) {
    SCOPED_TRACE(option);
    fs::remove_all(dir / "out");
    const std::string archive = (dir / "a.bf").string();
    ASSERT_EQ(BfTool("create " + archive + " " + (dir / "src").string() + option), 0);
    ASSERT_EQ(BfTool("extract-all " + archive + " " + (dir / "out").string()), 0);
    EXPECT_EQ(Snapshot(dir / "out"), source);

    std::string listing;
    ASSERT_EQ(BfTool("list " + archive, &listing), 0);
    const bool compressed = std::string(option).empty();
    EXPECT_NE(listing.find(compressed ? "70000  lzss   Spr\\Deep\\Er\\BIG.bin" : "70000  plain  Spr\\Deep\\Er\\BIG.bin"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("0  plain  empty.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("folder Hollow\\"), std::string::npos) << listing;

    ASSERT_EQ(BfTool("extract " + archive + " 'spr/deep\\er/big.BIN' " + (dir / "one.bin").string()), 0);
    EXPECT_EQ(Slurp(dir / "one.bin"), source.at("Spr/Deep/Er/BIG.bin"));
  }
}

TEST_F(BfToolTest, ReadsAnArchiveWrittenByAnotherProgram) {
  RawArchive a;
  const uint32_t at = a.AddData("made by hand");
  a.Count(2).Dir("Txt", 1).File("Note.txt", 12, 0, at).File("top", 4, 0, at);
  RawArchive::Save(dir / "hand.bf", a.Build(2));
  std::string listing;
  ASSERT_EQ(BfTool("list " + (dir / "hand.bf").string(), &listing), 0);
  EXPECT_EQ(listing, "         4  plain  top\n         -  folder Txt\\\n        12  plain  Txt\\Note.txt\n");
  ASSERT_EQ(BfTool("extract " + (dir / "hand.bf").string() + " 'TXT\\NOTE.TXT' " + (dir / "n").string()), 0);
  EXPECT_EQ(Slurp(dir / "n"), "made by hand");
}

TEST_F(BfToolTest, ReportsErrorsWithAnExitCode) {
  EXPECT_EQ(BfTool("--help"), 0);
  EXPECT_EQ(BfTool("list"), 2);
  EXPECT_EQ(BfTool("list " + (dir / "missing.bf").string()), 1);
  ASSERT_EQ(BfTool("create " + (dir / "a.bf").string() + " " + (dir / "src").string()), 0);
  EXPECT_EQ(BfTool("extract " + (dir / "a.bf").string() + " nope " + (dir / "x").string()), 1);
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
    const bool ok = writer.AddFile(c.first, {'1'}) && (!c.second || writer.AddFile(c.second, {'2'}));
    EXPECT_FALSE(ok) << c.why;
    EXPECT_FALSE(writer.GetError().empty()) << c.why;
  }
  CBigFileWriter writer;
  EXPECT_TRUE(writer.AddFile(std::string(259, 'n'), {}));
  EXPECT_FALSE(writer.AddFile(std::string(260, 'n'), {}));
}

}  // namespace
