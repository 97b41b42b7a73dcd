/*
 * Checks text tables from both ends: the loader against bytes laid out by hand, and the writer and
 * command-line tools against the bytes and texts they should give. The fixture writes a table as a
 * loose file, loads it through a file manager and queries one table object that lives for the
 * whole test. Loads therefore add up: a later file replaces only the identifiers it holds, and a
 * refused file changes nothing. The last tests run the tools as separate programs and judge them
 * by exit code and output file.
 */
#include "files/TextTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/BigFileWriter.h"
#include "files/FileManager.h"
#include "files/TextTableWriter.h"
#include "tests/files/RunTool.h"
#include "tests/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// The low byte comes first, so U32(7) gives the bytes 7, 0, 0, 0.
std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
  return s;
}

// A table written byte by byte: directory {id, voice length, text length,
// extra}, then the strings of each id in ascending order.
std::string HandTable() {
  // The 12-byte version text, a header value and the entry count make 20 bytes; six entries of 16
  // bytes and 24 bytes of strings follow, 140 in all. The entries are out of order on purpose,
  // while the strings follow by identifier, each voice before its text. Identifier 9 appears twice
  // but has one string, as long as the later entry says (3, not 9).
  std::string t = "STRv02.00.00" + U32(99) + U32(6);
  t += U32(7) + U32(0) + U32(5) + U32(70);
  t += U32(3) + U32(8) + U32(4) + U32(30);
  t += U32(5) + U32(0) + U32(0) + U32(50);  // an empty text
  t += U32(0) + U32(0) + U32(4) + U32(0);   // identifier 0
  t += U32(9) + U32(0) + U32(9) + U32(0);   // replaced below
  t += U32(9) + U32(0) + U32(3) + U32(90);
  t += std::string("zero", 4);                         // 0
  t += std::string("wav\\a.wv") + std::string("th\0e", 4);  // 3: a zero byte ends the text
  t += "";                                             // 5
  t += "seven";                                        // 7: no zero byte at all
  t += "nin";                                          // 9: the later lengths
  return t;
}

class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.SetDataDir(root.Path().c_str());
    ASSERT_TRUE(files.LoadList("INS\\Install.ins", true));  // development mode: loose files
  }

  // Each call overwrites the same file and loads it into the same table. The unnamed stream is
  // destroyed at the end of its statement, so the bytes are on file before Load opens it.
  bool LoadBytes(const std::string& bytes) {
    fs::create_directories(root.Path() / "CMN/CMN/Txt");
    std::ofstream(root.Path() / "CMN/CMN/Txt/TW9.bin", std::ios::binary) << bytes;
    return table.Load(files, "Txt\\TW9.bin");
  }

  TestFolder root;
  CFileManager files;
  CTextTable table;
};

TEST_F(TextTableTest, LooksUpTextsAndVoices) {
  ASSERT_TRUE(LoadBytes(HandTable()));
  EXPECT_EQ(table.GetHeaderValue(), 99u);
  const struct {
    uint32_t id;
    const char* text;
  } cases[] = {{3, "th"}, {5, ""}, {7, "seven"}, {9, "nin"}};
  for (const auto& c : cases) EXPECT_STREQ(table.GetString(c.id), c.text) << c.id;
  // Compares pointers, not contents: both strings are empty, and only the address tells a present
  // but empty text from a missing one.
  EXPECT_NE(table.GetString(5), EmptyText) << "an empty text is not the missing text";
  EXPECT_EQ(table.GetString(0), EmptyText) << "identifier 0 reads as missing";
  EXPECT_EQ(table.GetString(4), EmptyText);
  EXPECT_EQ(table.GetString(uint32_t(-3)), EmptyText);
  std::string text = "keep", voice = "keep";
  EXPECT_TRUE(table.GetTextAndVoice(0, text, voice)) << "but GetTextAndVoice finds it";
  EXPECT_EQ(text, "zero");
  ASSERT_TRUE(table.GetTextAndVoice(3, text, voice));
  EXPECT_EQ(text, "th") << "the zero byte ends the text: the bytes after it are not kept";
  EXPECT_EQ(voice, "wav\\a.wv");
  text = voice = "keep";
  // On a miss both strings keep what they held, so a caller can set defaults before the call.
  EXPECT_FALSE(table.GetTextAndVoice(4, text, voice));
  EXPECT_EQ(text + voice, "keepkeep");
  EXPECT_TRUE(table.HasVoice(3));
  EXPECT_FALSE(table.HasVoice(7));
  table.Clear();
  EXPECT_EQ(table.GetString(7), EmptyText);
}

TEST_F(TextTableTest, RefusesDamagedFilesAndKeepsWhatItHad) {
  ASSERT_TRUE(LoadBytes(HandTable()));
  const std::string good = HandTable();
  // The cuts fall at chosen places: 18 is inside the count (bytes 16 to 19) and 40 is 4 bytes into
  // the second entry. In the last case the directory ends at 36, and 36 + 0xFFFFFFF0 would wrap to
  // 20 in 32 bits, so the length has to be compared without such a sum.
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {"STRv02.00.01" + good.substr(12), "another version"},
      {"strv02.00.00" + good.substr(12), "lower case"},
      {good.substr(0, 10), "magic cut short"},
      {good.substr(0, 18), "count cut short"},
      {good.substr(0, 40), "directory cut short"},
      {good.substr(0, good.size() - 1), "strings cut short"},
      {"STRv02.00.00" + U32(0) + U32(1) + U32(1) + U32(0) + U32(0xFFFFFFF0u) + U32(0) + "tiny",
       "a length far beyond the file"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadBytes(c.bytes)) << c.why;
    EXPECT_STREQ(table.GetString(7), "seven") << c.why;
  }
  EXPECT_FALSE(table.Load(files, ""));
  EXPECT_FALSE(table.Load(files, nullptr));
  EXPECT_FALSE(table.Load(files, "Txt\\Missing.bin"));
}

// The table is read whole and every count and length is held against the
// bytes after it: a file cut anywhere, or a directory promising more entries
// than the file has room for, is refused and the loaded texts stay.
TEST_F(TextTableTest, RefusesTheFileCutAtEveryByteAndCountsPastItsEnd) {
  ASSERT_TRUE(LoadBytes(HandTable()));
  const std::string good = HandTable();
  // Size 0 is the empty file. Even the longest cut is refused, as the last string ends exactly at
  // the end of the table.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(LoadBytes(good.substr(0, size))) << size;
    EXPECT_STREQ(table.GetString(7), "seven") << size;
  }
  const std::string directory = "STRv02.00.00" + U32(0);
  // At 16 bytes an entry, 0x10000000 entries take 2^32 bytes, which is 0 in 32 bits: a check that
  // multiplies in that width would let the count through.
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {directory + U32(2) + U32(1) + U32(0) + U32(0) + U32(0), "two entries, room for one"},
      {directory + U32(0x10000000u) + std::string(64, 'x'), "a quarter of a billion entries in 64 bytes"},
      {directory + U32(0xFFFFFFFFu), "the largest count and nothing after it"},
  };
  for (const auto& c : cases) EXPECT_FALSE(LoadBytes(c.bytes)) << c.why;
  EXPECT_STREQ(table.GetString(7), "seven");
}

TEST_F(TextTableTest, LoadingAgainAddsOnlyTheNewFilesStrings) {
  ASSERT_TRUE(LoadBytes(HandTable()));
  CTextTableWriter second;
  second.Add(8, "eight");
  ASSERT_TRUE(LoadBytes(second.ToBytes()));
  EXPECT_STREQ(table.GetString(8), "eight");
  EXPECT_STREQ(table.GetString(7), "seven");
}

TEST_F(TextTableTest, TextsHandedOutStayValidWhenALaterLoadReplacesThem) {
  ASSERT_TRUE(LoadBytes(HandTable()));
  // Callers keep the plain pointer. The table must therefore hold on to the old characters after a
  // reload, which the last line checks by reading them.
  const char* seven = table.GetString(7);
  ASSERT_STREQ(seven, "seven");
  CTextTableWriter second;
  second.Add(7, "SEVEN");
  ASSERT_TRUE(LoadBytes(second.ToBytes()));
  EXPECT_STREQ(table.GetString(7), "SEVEN");
  EXPECT_STREQ(seven, "seven");
}

// The game's fonts break a text's lines where it holds a carriage return and
// a line feed.
TEST_F(TextTableTest, SourceEscapesGiveTheLineBreaksTheFontsTake) {
  CTextTableWriter writer;
  // The doubled backslashes reach the parser as the two-character escapes \r and \n; the parser,
  // not the C++ compiler, turns them into control characters. A tab separates the identifier from
  // the text.
  ASSERT_TRUE(writer.ParseSource("192\tFirst line\\r\\nsecond line\n"));
  ASSERT_TRUE(LoadBytes(writer.ToBytes()));
  EXPECT_STREQ(table.GetString(192), "First line\r\nsecond line");
}

TEST_F(TextTableTest, ReadsTablesFromArchives) {
  CTextTableWriter writer;
  // Covers a comment, a blank line, a line ending in a carriage return and line feed, an optional
  // voice in the third field, and an escaped backslash.
  ASSERT_TRUE(writer.ParseSource("# comment\n\n300\tHello\\nworld\twav\\hello.wav\r\n1300\tTitle\\\\Tab\\t\n"));
  CBigFileWriter archive;
  const std::string bytes = writer.ToBytes();
  // The archive holds the name in capitals and the load below asks for it in mixed case, so the
  // lookup must ignore case.
  ASSERT_TRUE(archive.AddFile("TXT\\TW9.BIN", std::vector<uint8_t>(bytes.begin(), bytes.end())));
  fs::create_directories(root.Path() / "cd1");
  ASSERT_TRUE(archive.Write(root.Path() / "cd1/cmn_cmn.bf", true));
  CFileManager packed;
  packed.SetDataDir(root.Path().c_str());
  packed.SetDiscCallback([](int) { return false; });
  packed.AddBigFile("cmn_cmn.bf", 0, true);
  packed.AddFile("Txt\\TW9.bin", 0, true);
  ASSERT_TRUE(table.Load(packed, "Txt\\TW9.bin"));
  EXPECT_STREQ(table.GetString(300), "Hello\nworld");
  EXPECT_STREQ(table.GetString(1300), "Title\\Tab\t");
  EXPECT_TRUE(table.HasVoice(300));
}

TEST(TextTableWriter, EncodesIntoACodePage) {
  CTextTableWriter writer;
  ASSERT_TRUE(writer.ParseSource("1\tcaf\xC3\xA9\n"));
  ASSERT_TRUE(writer.ConvertFromUtf8("CP1252"));
  const std::string bytes = writer.ToBytes();
  // Strings are stored without a closing zero, so the table's last four bytes are the text itself,
  // with the two UTF-8 bytes of the accented letter turned into the single byte E9.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "caf\xE9");
  CTextTableWriter bad;
  EXPECT_FALSE(bad.ParseSource("x\ttext\n"));
  EXPECT_FALSE(bad.GetError().empty());
  // The same writer takes a new source after one that failed to parse.
  ASSERT_TRUE(bad.ParseSource("2\t\xE6\x97\xA5\n"));
  EXPECT_FALSE(bad.ConvertFromUtf8("CP1252")) << "a character the code page lacks";
}

TEST(TextTools, BuildTablesAndListFiles) {
  TestFolder dir;
  std::ofstream(dir / "texts.txt") << "187\tJoueur \xC3\xA9\n4986\tInsert disc %d\n";
  ASSERT_EQ(RunTool("mktext " + (dir / "texts.txt").string() + " " + (dir / "t.bin").string() + " --from-utf8 CP1252"), 0);
  std::ifstream table(dir / "t.bin", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(table), {});
  EXPECT_EQ(bytes.substr(0, 12), "STRv02.00.00");
  EXPECT_NE(bytes.find("Joueur \xE9"), std::string::npos);

  // The shell turns the doubled backslash into one. The file is named before the archive, yet the
  // list puts the archive first.
  ASSERT_EQ(RunTool("mklist " + (dir / "Install.ins").string() +
                    " --version 1.2.3 file:SCP\\\\GLOBAL.SCP:0:1 archive:cmn_cmn.bf:0:1"),
            0);
  std::ifstream list(dir / "Install.ins", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(list), {}),
            "SetGameVersion(1.2.3)\nAddBigFile(\"cmn_cmn.bf\",0,1)\nAddFile(\"SCP\\GLOBAL.SCP\",0,1)\n");
  EXPECT_EQ(RunTool("mklist " + (dir / "x.ins").string() + " file:A:3:0"), 2) << "location 3 is refused";
}

// A name holding a double quote or a line break would end its line early or
// cut it in two, and a number past an int would wrap to another disc: mklist
// refuses them and writes nothing.
TEST(TextTools, MklistRefusesEntriesTheListCannotCarry) {
  TestFolder dir;
  // The single quotes carry the double quote and the line breaks through the shell unchanged. The
  // numbers would pass for valid ones after wrapping in 32 bits: 4294967296 becomes 0 and
  // 4294967551 becomes 255.
  const char* const cases[] = {
      "'file:A\"B:255:0'",
      "'file:A\nB:255:0'",
      "'file:A\rB:255:0'",
      "'archive:x\"y.bf:0:1'",
      "archive:cmn_cmn.bf:4294967296:1",
      "file:A:4294967551:0",
      "file:A:255:4294967296",
  };
  for (const char* entry : cases) {
    EXPECT_EQ(RunTool("mklist " + (dir / "x.ins").string() + " " + entry), 2) << entry;
    EXPECT_FALSE(fs::exists(dir / "x.ins")) << entry;
  }
}

}  // namespace
