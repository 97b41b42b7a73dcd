/*
 * Exercises the archive reader from loading a file's entry tree to finding, reading, seeking and
 * closing entries. A typical test lays out an archive in memory with RawArchive, saves it in the
 * test folder, opens it and compares what the reader returns with the bytes that went in. The
 * fixture's reader is initialised before each test, and its current directory, directory stack,
 * open handles and last error carry over from call to call, so the order of calls within a test
 * matters. Tests that need a fresh state per case make a reader of their own.
 */
#include "files/BigFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/BigFileApi.h"
#include "files/Lzss.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"
#include "tests/files/RawArchive.h"
#include "tests/TestFolder.h"

namespace {

// The buffer first takes the largest size the encoder may need and is then cut to the length it
// returned. The codec must be initialised before it encodes.
std::string Coded(const std::string& text) {
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  std::string out(size_t(LzssMaxEncodedSize(int(text.size()))), '\0');
  out.resize(size_t(LzssEncodeBlock(codec, reinterpret_cast<const uint8_t*>(text.data()),
                                    reinterpret_cast<uint8_t*>(out.data()), int(text.size()))));
  return out;
}

// Text from 23 neighbouring characters that repeats enough to compress. Seed 'a' begins a, h, o,
// v, f; the i / 13 term shifts the steps now and then, so the text does not simply repeat every 23
// bytes: position 13 gives (91 + 1) % 23 = 0, again an a.
std::string Pattern(size_t size, char seed) {
  std::string s;
  for (size_t i = 0; i < size; ++i) s += char(seed + (i * 7 + i / 13) % 23);
  return s;
}

class BigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(reader.Init(kBigFileLibraryVersion), 1); }

  // Saves the archive and opens it.
  int Open(const std::string& bytes) {
    RawArchive::Save(dir / "test.bf", bytes);
    return reader.OpenArchive((dir / "test.bf").c_str(), 0);
  }

  // Opens, reads and closes in one go. The result is cut to the count the reader delivered, so a
  // short read yields a shorter string, and a failed open yields a marker while the reader's last
  // error stays for the caller to check.
  std::string ReadAll(const char* path, int mode = kBigFileBinary) {
    int h = 0;
    if (!reader.OpenFile(path, &h, mode)) return "<missing>";
    std::string out(size_t(reader.GetFileSize(h)), '\0');
    int done = 0;
    reader.ReadFile(h, out.data(), int(out.size()), &done);
    reader.CloseFile(h);
    out.resize(size_t(done));
    return out;
  }

  // A small tree: a file and a folder named alike, a nested folder, a
  // stored and a compressed entry of the same content.
  std::string SampleArchive() {
    RawArchive a;
    const std::string text = Pattern(3000, 'a');
    const uint32_t fileBytes = a.AddData("file-bytes");
    const uint32_t xBytes = a.AddData("x-spr");
    const uint32_t stored = a.AddData(text);
    const uint32_t coded = a.AddData(Coded(text));
    // Count gives the children of the root alone: zz, SPRITES, sprites, Spr and ten. Each Dir then
    // claims as many of the following entries as its own count says. The root names stand out of
    // order, which leaves the sorting to the reader.
    a.Count(5)
        .File("zz", 0, 0, 0)
        .Dir("SPRITES", 1)
        .File("x.spr", 5, 0, xBytes)
        .File("sprites", 10, 0, fileBytes)
        .Dir("Spr", 3)
        .File("A.SPR", 3000, 0, stored)
        .File("b.spr", 3000, 1, coded)
        .Dir("EMPTY", 0)
        .File("ten", 10, 0, fileBytes);
    // Six files: zz, x.spr, sprites, A.SPR, b.spr and ten. Folders do not count.
    return a.Build(6);
  }

  TestFolder dir;
  CBigFile reader{kBigFileDefaultHandles};
};

TEST_F(BigFileTest, FindsEntriesByPathIgnoringCaseAndKind) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  const std::string text = Pattern(3000, 'a');
  const struct {
    const char* path;
    std::string expected;
  } cases[] = {
      {"SPRITES\\x.spr", "x-spr"},      // the folder, though a file of that name sorts near it
      {"sprites", "file-bytes"},        // the file, though a folder of that name exists
      {"SPRITES", "file-bytes"},        // a file lookup never finds the folder
      {"spr/A.spr", text},              // either separator, any case
      {"\\SPR\\B.SPR", text},           // a leading separator starts at the root
      {"C:SPR\\a.spr", text},           // a drive names no folder
      {"SPR\\\\A.SPR", "<missing>"},    // an empty component names no folder
      {"SPR\\EMPTY\\x", "<missing>"},
      {"nothing", "<missing>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(c.path), c.expected) << c.path;
    // A lookup walks through folders to reach its entry, yet found or not it must leave the
    // current directory and the directory stack as they were.
    EXPECT_EQ(reader.GetCurrentDir(), &reader.GetRoot()) << c.path;
    EXPECT_EQ(reader.GetDirDepth(), 0) << c.path;
  }
}

TEST_F(BigFileTest, WalksDirectoriesWithStackAndListing) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  BigFileFindData find;
  std::vector<std::string> names;
  for (int ok = reader.FindFirst(&find); ok; ok = reader.FindNext(&find)) names.push_back(find.entry->name);
  // Sorted without regard to case: Spr is a prefix of SPRITES and comes first, and the folder
  // SPRITES precedes the file sprites because equal names keep the order of the archive.
  EXPECT_EQ(names, (std::vector<std::string>{"Spr", "SPRITES", "sprites", "ten", "zz"}));
  EXPECT_EQ(reader.GetLastError(), kBigFileNoMoreEntries);

  ASSERT_EQ(reader.ChangeDir("spr\\empty"), 1);
  EXPECT_EQ(reader.FindFirst(&find), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileNoMoreEntries);
  EXPECT_EQ(reader.ChangeDir("\\"), 1);
  EXPECT_EQ(reader.GetCurrentDir(), &reader.GetRoot());
  EXPECT_EQ(reader.ChangeDir("SPR\\missing"), 0);
  EXPECT_EQ(reader.GetCurrentDir(), &reader.GetRoot()) << "a failed change keeps the old directory";

  EXPECT_EQ(reader.PopDir(), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileStackEmpty);
  EXPECT_EQ(reader.DropDir(), 0);
  for (int i = 0; i < kBigFileDirStackSize; ++i) ASSERT_EQ(reader.PushDir(), 1);
  EXPECT_EQ(reader.PushDir(), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileStackFull);
  EXPECT_EQ(reader.GetDirDepth(), kBigFileDirStackSize);
}

TEST_F(BigFileTest, GivesOut255Handles) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  int h = 0;
  for (int i = 1; i <= 255; ++i) {
    // The handles stay open, so each round must give the next number. Numbering from 1 leaves 0 to
    // mean no handle.
    ASSERT_EQ(reader.OpenFile("ten", &h, kBigFileBinary), 1);
    EXPECT_EQ(h, i);
  }
  h = 77;
  const int error = reader.GetLastError();
  EXPECT_EQ(reader.OpenFile("ten", &h, kBigFileBinary), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(reader.GetLastError(), error) << "running out of handles sets no code";
}

TEST_F(BigFileTest, ReadsAndSeeksWithinStoredAndCompressedEntries) {
  RawArchive a;
  const std::string text = "0123456789";
  const uint32_t stored = a.AddData(text);
  const uint32_t coded = a.AddData(Coded(text));
  a.Count(2).File("stored", 10, 0, stored).File("coded", 10, 1, coded);
  ASSERT_EQ(Open(a.Build(2)), 1);
  for (const char* name : {"stored", "coded"}) {
    SCOPED_TRACE(name);
    int h = 0;
    ASSERT_EQ(reader.OpenFile(name, &h, kBigFileBinary), 1);
    char buffer[20] = {};
    int done = 0;
    // Asking for 20 of 10 bytes succeeds, and so does reading at the end. Success therefore does
    // not mean data: only the count tells that nothing was left.
    EXPECT_EQ(reader.ReadFile(h, buffer, 20, &done), 1);
    EXPECT_EQ(done, 10);
    EXPECT_EQ(std::string(buffer, 10), text);
    EXPECT_EQ(reader.IsEof(h), 1);
    EXPECT_EQ(reader.ReadFile(h, buffer, 5, &done), 1);
    EXPECT_EQ(done, 0);

    // Each seek starts from where the one before left the position. Origin 0 counts from the
    // start, 1 from the current position and 2 backwards from the end, so 3 from the end of 10
    // gives 7. The next two both aim at 11, past the end, and are refused, which leaves 7; -2 from
    // there gives 5.
    const struct {
      int offset, origin, ok, position;
    } seeks[] = {
        {0, 2, 1, 10}, {3, 2, 1, 7}, {-1, 2, 0, 7}, {11, 0, 0, 7}, {-2, 1, 1, 5}, {4, 0, 1, 4}, {0, 0, 1, 0},
    };
    for (const auto& s : seeks) {
      EXPECT_EQ(reader.Seek(h, s.offset, s.origin), s.ok) << s.offset << "," << s.origin;
      EXPECT_EQ(reader.Tell(h), s.position) << s.offset << "," << s.origin;
    }
    EXPECT_EQ(reader.IsEof(h), 0);
    EXPECT_EQ(reader.ReadFile(h, buffer, 1, &done), 1);
    EXPECT_EQ(buffer[0], '0');
    reader.CloseFile(h);
  }
}

// The header says where the tree and the data lie, in either order; a stored
// entry may end the file, and a name may be 259 bytes long.
TEST_F(BigFileTest, OpensArchivesWithTheTreeBeforeOrAfterTheData) {
  const std::string text = Pattern(3000, 'a');
  const std::string longName(kBigFileMaxNameLength, 'n');
  RawArchive a;
  const uint32_t coded = a.AddData(Coded(text));
  const uint32_t last = a.AddData("the-end");
  a.Count(3).File("coded", 3000, 1, coded).File("last", 7, 0, last).File(longName, 7, 0, last);
  for (const bool treeFirst : {false, true}) {
    SCOPED_TRACE(treeFirst ? "tree first" : "data first");
    CBigFile fresh;
    fresh.Init(kBigFileLibraryVersion);
    RawArchive::Save(dir / "order.bf", treeFirst ? a.BuildTreeFirst(3) : a.Build(3));
    ASSERT_EQ(fresh.OpenArchive((dir / "order.bf").c_str(), 0), 1) << fresh.GetLastErrorDetail();
    std::string names;
    fresh.VisitEntries([&names](const std::string& path, const BigFileEntry&) {
      names += std::to_string(path.size()) + ";";
      return true;
    });
    EXPECT_EQ(names, "5;4;259;");
    for (const auto& [path, expected] : {std::pair<std::string, std::string>{"coded", text}, {"last", "the-end"}}) {
      int h = 0;
      ASSERT_EQ(fresh.OpenFile(path.c_str(), &h, kBigFileBinary), 1) << path;
      std::string read(expected.size() + 1, '\0');
      int done = 0;
      fresh.ReadFile(h, read.data(), int(read.size()), &done);
      fresh.CloseFile(h);
      EXPECT_EQ(read.substr(0, size_t(done)), expected) << path;
    }
  }
}

TEST_F(BigFileTest, CompressedEntryRefusesTextMode) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  // The handle a new open would get. It must be the same after the refusal, or each refused open
  // would use up a handle.
  const int free = reader.FindFreeHandle();
  int h = 5;
  EXPECT_EQ(reader.OpenFile("SPR\\b.spr", &h, kBigFileText), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileTextModeCompressed);
  EXPECT_EQ(reader.FindFreeHandle(), free);
  EXPECT_EQ(reader.GetCurrentDir(), &reader.GetRoot());
  EXPECT_EQ(ReadAll("SPR\\A.SPR", kBigFileText), Pattern(3000, 'a')) << "a stored entry reads in text mode";
}

TEST_F(BigFileTest, ReopeningTheSamePathDoesNothing) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  int h = 0;
  ASSERT_EQ(reader.OpenFile("ten", &h, kBigFileBinary), 1);
  const std::string upper = (dir.Path() / "TEST.BF").string();
  EXPECT_EQ(reader.OpenArchive(upper.c_str(), 0), 1);
  EXPECT_EQ(reader.GetFileSize(h), 10) << "the open handle survives";
}

// Every malformed archive fails to open with a code, and never reads out
// of bounds (the sanitizer build checks that part).
TEST_F(BigFileTest, RefusesMalformedArchives) {
  const std::string good = [] {
    RawArchive a;
    const uint32_t at = a.AddData("abcd");
    a.Count(1).Dir("D", 1).File("f", 4, 0, at);
    return a.Build(1);
  }();
  auto tree = [](const std::function<void(RawArchive&)>& build) {
    RawArchive a;
    a.AddData("abcd");
    build(a);
    return a.Build(1);
  };
  const size_t treeAt = good.size() - 38;  // 4 count + (4 + 1 + 4 + 4) dir + (4 + 1 + 4 + 12) file + 4 count
  // From treeAt the bytes are the entry count at 0 to 3, the name length at 4 to 7, the name at 8
  // and the flags from 9. Cutting after 2, 6, 8 and 10 bytes therefore ends the file in each field
  // in turn, and the detail number rises with it from 1 to 4.
  const struct {
    std::string bytes;
    int error, detail;
    const char* why;
  } cases[] = {
      {good.substr(0, 20), kBigFileIoError, 1, "header cut short"},
      {"veskbf" + good.substr(6, 9) + "X" + good.substr(16), kBigFileIoError, 1, "byte 15 is not 0x1A"},
      {"VexkBF" + good.substr(6), kBigFileIoError, 1, "not an archive"},
      {good.substr(0, treeAt + 2), kBigFileIoError, 1, "count cut short"},
      {good.substr(0, treeAt + 6), kBigFileIoError, 2, "name length cut short"},
      {good.substr(0, treeAt + 8), kBigFileIoError, 3, "name cut short"},
      {good.substr(0, treeAt + 10), kBigFileIoError, 4, "flags cut short"},
      {good.substr(0, good.size() - 4), kBigFileIoError, 5, "file record cut short"},
      {tree([](RawArchive& a) { a.Count(1).File("", 4, 0, 0); }), kBigFileIoError, 3, "empty name"},
      {tree([](RawArchive& a) { a.Count(1).Raw(std::string("\xFF\xFF\xFF\xFF", 4)); }), kBigFileIoError, 2,
       "name length that wraps"},
      {tree([](RawArchive& a) { a.Count(1).File(std::string(260, 'n'), 4, 0, 0); }), kBigFileIoError, 2,
       "name longer than 259"},
      {tree([](RawArchive& a) { a.Count(2).File("f", 4, 0, 0).File("F", 4, 0, 0); }), kBigFileIoError, 5,
       "two files of one name"},
      {tree([](RawArchive& a) { a.Count(2).Dir("d", 0).Dir("D", 0); }), kBigFileBadParameter, 1,
       "two folders of one name"},
      {tree([](RawArchive& a) { a.Count(1).File("f", 1000, 0, 0); }), kBigFileIoError, 5, "data past the file's end"},
      {tree([](RawArchive& a) { a.Count(1).File("f", 4, 0, 0xFFFFFFF0u); }), kBigFileIoError, 5,
       "offset that wraps"},
      {tree([](RawArchive& a) { a.Count(1).File("f", 100, 1, 200); }), kBigFileIoError, 5,
       "no room for a stream header"},
      {tree([](RawArchive& a) { a.Count(0xFFFFFFFFu); }), kBigFileIoError, 2, "a count far beyond the entries"},
      {tree([](RawArchive& a) {
         // The nine raw bytes are a name length of 1, the name d and a flag word; the Count that
         // opens the next round serves as this folder's child count. The loop runs once more than
         // the permitted depth.
         for (int i = 0; i <= kBigFileMaxDepth; ++i) a.Count(1).Raw(std::string("\1\0\0\0d\1\0\0\0", 9));
         a.Count(0);
       }),
       kBigFileIoError, 1, "nesting deeper than 256"},
  };
  for (const auto& c : cases) {
    // A reader per case, so that no error code left by the case before can pass for this one's.
    CBigFile fresh;
    fresh.Init(kBigFileLibraryVersion);
    RawArchive::Save(dir / "bad.bf", c.bytes);
    EXPECT_EQ(fresh.OpenArchive((dir / "bad.bf").c_str(), 0), 0) << c.why;
    EXPECT_EQ(fresh.GetLastError(), c.error) << c.why;
    EXPECT_EQ(fresh.GetLastErrorDetail(), c.detail) << c.why;
  }
  EXPECT_EQ(Open(good), 1) << "the unaltered archive opens";
  EXPECT_EQ(reader.OpenArchive((dir / "missing.bf").c_str(), 0), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileCannotOpen);
}

// Entries in reverse name order are the worst case for sorting each one into
// place as it is read; loading sorts each folder once instead. (Inserting
// one by one took minutes for such an archive: the test's time limit fails
// it.) Repeated names still fail the load wherever they stand.
TEST_F(BigFileTest, LoadsManyEntriesInReverseOrder) {
  constexpr int kCount = 200000;
  const auto name = [](int i) {
    char text[16];
    // Six padded digits make name order equal number order, so counting down gives the exact
    // reverse.
    std::snprintf(text, sizeof text, "f%06d", i);
    return std::string(text);
  };
  RawArchive a;
  const uint32_t at = a.AddData("data");
  // The root holds D and the numbered files, hence one more than kCount. D's own two entries are
  // out of order too, so the nested folder needs sorting as well.
  a.Count(kCount + 1).Dir("D", 2).File("b", 4, 0, at).File("A", 4, 0, at);
  for (int i = kCount - 1; i >= 0; --i) a.File(name(i), 4, 0, at);
  ASSERT_EQ(Open(a.Build(kCount)), 1);
  const auto& entries = reader.GetRoot().entries;
  ASSERT_EQ(entries.size(), size_t(kCount + 1));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const BigFileEntry& x, const BigFileEntry& y) {
    return plat::CompareNoCase(x.name, y.name) < 0;
  }));
  for (const int i : {0, 1, kCount / 2, kCount - 1}) EXPECT_EQ(ReadAll(name(i).c_str()), "data") << i;
  EXPECT_EQ(ReadAll("d\\a"), "data");

  RawArchive twice;
  // The second f000007 comes almost 200000 entries after the first, so comparing neighbours in
  // file order would miss it. The entries hold no bytes, which leaves the repeated name as the one
  // thing to refuse.
  twice.Count(kCount + 1).File(name(7), 0, 0, 0);
  for (int i = kCount - 1; i >= 0; --i) twice.File(name(i), 0, 0, 0);
  CBigFile fresh;
  fresh.Init(kBigFileLibraryVersion);
  RawArchive::Save(dir / "twice.bf", twice.Build(kCount));
  EXPECT_EQ(fresh.OpenArchive((dir / "twice.bf").c_str(), 0), 0);
  EXPECT_EQ(fresh.GetLastError(), kBigFileIoError);
}

// Entries added one by one keep the order loading gives: by name ignoring
// case, equal names in the order added; a second file of a name is refused.
TEST_F(BigFileTest, AddEntryInsertsInNameOrder) {
  BigFileDirectory* folder = nullptr;
  const BigFileRecord record{1, 0, 0};
  ASSERT_EQ(reader.AddEntry("b", kBigFileFileFlag, &record, nullptr), 1);
  // A folder may share the name of a file. It takes no record and comes back through the last
  // argument, where a file passes null.
  ASSERT_EQ(reader.AddEntry("B", kBigFileDirectoryFlag, nullptr, &folder), 1);
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(reader.AddEntry("a", kBigFileFileFlag, &record, nullptr), 1);
  ASSERT_EQ(reader.AddEntry("C", kBigFileFileFlag, &record, nullptr), 1);
  EXPECT_EQ(reader.AddEntry("A", kBigFileFileFlag, &record, nullptr), 0);
  std::vector<std::string> names;
  for (const BigFileEntry& entry : reader.GetRoot().entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "B", "C"}));
  // The pointer was taken before a and C went in, so a folder must keep its address while the
  // entries around it move.
  EXPECT_EQ(folder->parent, &reader.GetRoot());
}

// Version mismatches warn once and carry on.
TEST_F(BigFileTest, WarnsOfOtherVersionsAndCarriesOn) {
  std::vector<std::string> boxes;
  plat::SetMessageBoxResponder([&](std::string_view text, std::string_view caption, plat::MessageButtons) {
    boxes.push_back(std::string(caption) + "|" + std::string(text));
    return plat::MessageAnswer::Ok;
  });
  CBigFile older;
  EXPECT_EQ(older.Init(2069), 1);
  RawArchive a;
  a.Count(0);
  EXPECT_EQ(Open(a.Build(0, std::string_view("VESKBF - 2.03.1\x1A", 16))), 1);
  EXPECT_EQ(Open(a.Build(0, std::string_view("veskbf - 2.02.0\x1A", 16))), 1);
  // The responder refers to the local list, so it has to go before the test returns. A failed
  // ASSERT above would leave at once with it still set, which is why EXPECT suits those steps.
  plat::SetMessageBoxResponder({});
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "WARNING...|VESKBF.H reports to be at version 2070\nand LIBRARY indicates version 2069.\n"
                       "Check out for updated library\nat technical direction offices.",
                       "BIGFILE FILE VERSION WARNING...|Current version : \nVeskBF - 2.02.0\x1A\nBigfile version : \n"
                       "VESKBF - 2.03.1\x1A",
                   }));
}

// Reads alternate between a stored and a compressed entry of one reader:
// each must keep its own position in the one archive file.
TEST_F(BigFileTest, EntriesNeverReadEachOthersBytes) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  const std::string text = Pattern(3000, 'a');
  int stored = 0;
  int coded = 0;
  ASSERT_EQ(reader.OpenFile("spr\\a.spr", &stored, kBigFileBinary), 1);
  ASSERT_EQ(reader.OpenFile("spr\\b.spr", &coded, kBigFileBinary), 1);
  std::string a, b;
  std::mt19937 rng(1);
  // The loop runs until both are complete. The one that ends first keeps reading, which succeeds
  // with 0 bytes and adds nothing.
  while (a.size() < text.size() || b.size() < text.size()) {
    for (auto [h, out] : {std::pair{stored, &a}, std::pair{coded, &b}}) {
      char buffer[200];
      int done = 0;
      ASSERT_EQ(reader.ReadFile(h, buffer, int(rng() % 200 + 1), &done), 1);
      out->append(buffer, size_t(done));
    }
  }
  EXPECT_EQ(a, text);
  EXPECT_EQ(b, text);
}

TEST_F(BigFileTest, TruncatedCompressedEntryReportsTheShortfall) {
  const std::string text = Pattern(5000, 'k');
  const std::string coded = Coded(text);
  // The coded data comes last and is cut in half: only the end of the file
  // tells a decoder that it is missing.
  auto build = [](uint32_t offset) {
    RawArchive a;
    a.Count(1).File("cut", 5000, 1, offset);
    return a.Build(1);
  };
  // build(0) serves only to measure the archive, whose length does not depend on the offset. The
  // coded half is appended right there, and the entry's offset is 32 less than that place in the
  // file.
  const std::string bytes = build(uint32_t(build(0).size() - 32)) + coded.substr(0, coded.size() / 2);
  ASSERT_EQ(Open(bytes), 1);
  int h = 0;
  ASSERT_EQ(reader.OpenFile("cut", &h, kBigFileBinary), 1);
  std::string out(5000, '\0');
  int done = 0;
  // A failed read still delivers what was decoded before the cut: done counts those bytes, they
  // match the start of the text, and the position has moved past them.
  EXPECT_EQ(reader.ReadFile(h, out.data(), 5000, &done), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileStreamError);
  EXPECT_GT(done, 0);
  EXPECT_LT(done, 5000);
  EXPECT_EQ(out.substr(0, size_t(done)), text.substr(0, size_t(done)));
  EXPECT_EQ(reader.Tell(h), done);

  // A seek past the cut stops where the coded data ends, and says so.
  ASSERT_EQ(reader.Seek(h, 0, 0), 1);
  EXPECT_EQ(reader.Seek(h, 4999, 0), 0);
  EXPECT_EQ(reader.GetLastError(), kBigFileStreamError);
  EXPECT_EQ(reader.Tell(h), done);
}

TEST_F(BigFileTest, TwoThreadsReadEntriesOfOneReader) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  const std::string text = Pattern(3000, 'a');
  auto readMany = [&](const char* name, bool* ok) {
    *ok = true;
    for (int round = 0; round < 20; ++round) {
      int h = 0;
      if (!reader.OpenFile(name, &h, kBigFileBinary)) {
        *ok = false;
        return;
      }
      std::string out;
      // 97 does not divide 3000, so the last read with data is a short one, 90 bytes after 30 full
      // ones, and the next returns 0 bytes and ends the loop.
      char buffer[97];
      int done = 0;
      while (reader.ReadFile(h, buffer, sizeof buffer, &done) && done > 0) out.append(buffer, size_t(done));
      reader.CloseFile(h);
      *ok = *ok && out == text;
    }
  };
  bool okA = false, okB = false;
  std::thread first(readMany, "SPR\\A.SPR", &okA);
  std::thread second(readMany, "SPR\\B.SPR", &okB);
  first.join();
  second.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}

TEST(BigFileErrors, ComposesTexts) {
  // The i/o error prints its detail in base 16, so 0x1f appears as 1f. An unknown code gets a
  // general text without detail, its number padded to four places.
  const struct {
    int code, detail;
    const char* text;
  } cases[] = {
      {-5100, 2, "BigFile Error -5100\tFile cannot be opened.(2)."},
      {-5110, 0x1f, "BigFile Error -5110\tFile i/o error (1f)."},
      {-5550, 0, "BigFile Error -5550\tbad big file handle (0)."},
      {-5570, 3, "BigFile Error -5570\tCompressed data cannot be read (3)."},
      {-5580, 0, "BigFile Error -5580\tCompressed entry cannot be opened in text mode (0)."},
      {42, 0, "BigFile Error   42\tUndefined error."},
  };
  for (const auto& c : cases) EXPECT_STREQ(CBigFileBase::GetErrorText(c.code, c.detail), c.text);
  // A copy, because the text may be rewritten by the next call and a kept pointer could then
  // compare it with itself.
  const std::string before = CBigFileBase::GetErrorText(-5360, 1);
  EXPECT_EQ(CBigFileBase::GetErrorText(kBigFileNoText, 9), before) << "-5000 leaves the text as it was";
}

// At file scope because the callback captures nothing; cleared before each load, so a list shows
// one load only.
std::vector<int> g_progress;

TEST_F(BigFileTest, ReportsLoadingProgress) {
  RawArchive a;
  a.Count(25);
  for (int i = 0; i < 25; ++i) a.File("f" + std::to_string(100 + i), 0, 0, 0);
  const std::string bytes = a.Build(25);
  // With a step of 10 and 25 files the reader reports after files 10 and 20, as percentages: 10 *
  // 100 / 25 = 40, then 80. -1 comes before these and -2 after them, and a step of 0 leaves just
  // those two.
  const struct {
    int step;
    std::vector<int> expected;
  } cases[] = {{10, {-1, 40, 80, -2}}, {0, {-1, -2}}};
  for (const auto& c : cases) {
    g_progress.clear();
    // Each round saves under the same file name, and opening a path that is already open does
    // nothing, so without closing there would be no load to report.
    reader.Close();
    reader.SetProgressCallback([](int value) { g_progress.push_back(value); }, c.step);
    ASSERT_EQ(Open(bytes), 1);
    EXPECT_EQ(g_progress, c.expected) << "step " << c.step;
  }
  g_progress.clear();
  reader.Close();
  RawArchive none;
  none.Count(1).File("f", 0, 0, 0);
  ASSERT_EQ(Open(none.Build(0)), 1) << "a header file count of 0 divides nothing";
  EXPECT_EQ(g_progress, (std::vector<int>{-1, -2}));
}

TEST_F(BigFileTest, TracesOpensReadsAndCloses) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  // Read before the log is set, so it must leave no trace; closing its handle also lets the logged
  // read get handle 1 again.
  ReadAll("ten");
  const auto log = dir / "trace.log";
  ASSERT_EQ(reader.SetLogFile(log.c_str()), 1);
  ReadAll("ten");
  ASSERT_EQ(reader.SetLogFile(nullptr), 1);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line.substr(line.find(" : ") + 3));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Opening file [ten] in mode 32768 handle 1", "Reading 10 bytes of file 1",
                                             "Closing file 1 "}));
}

TEST_F(BigFileTest, LooseFilesWhenArchiveDisabledOrDiskFirst) {
  ASSERT_EQ(Open(SampleArchive()), 1);
  // The loose file and the archive's entry ten differ in content, so the text read tells which one
  // was served.
  std::ofstream(dir / "ten") << "loose!";
  const std::string loose = (dir / "ten").string();
  reader.SetDiskFirst(1);
  EXPECT_EQ(ReadAll(loose.c_str()), "loose!");
  EXPECT_EQ(ReadAll("ten"), "file-bytes") << "no loose file of that name: the archive serves it";
  reader.SetArchiveEnabled(0);
  EXPECT_EQ(ReadAll("ten"), "<missing>");
  EXPECT_EQ(reader.GetLastError(), kBigFileCannotOpen);
}

// Counts the entries in the process's descriptor folder on Linux. Walking the folder holds a
// descriptor itself, which adds the same to each count and so cancels out in a comparison.
size_t OpenDescriptors() {
  return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Loose files left open in a reader that holds no archive are closed with it.
TEST(BigFileReader, DestroyingTheReaderClosesItsLooseFiles) {
  TestFolder dir;
  std::ofstream(dir / "loose.txt") << "loose";
  RawArchive a;
  a.Count(0);
  RawArchive::Save(dir / "a.bf", a.Build());
  for (const bool archiveOpenedAndClosed : {false, true}) {
    SCOPED_TRACE(archiveOpenedAndClosed);
    const size_t before = OpenDescriptors();
    {
      CBigFile reader;
      ASSERT_EQ(reader.Init(kBigFileLibraryVersion), 1);
      if (archiveOpenedAndClosed) {
        ASSERT_EQ(reader.OpenArchive((dir / "a.bf").c_str(), 0), 1);
        reader.Close();
      }
      // From here names are opened on disk. The handle is left open, and the end of this block
      // destroys the reader, which has to close it.
      reader.SetArchiveEnabled(0);
      int h = 0;
      ASSERT_EQ(reader.OpenFile((dir / "loose.txt").c_str(), &h, kBigFileBinary), 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

TEST(BigFileApi, DrivesAReaderThroughPlainFunctions) {
  TestFolder dir;
  RawArchive a;
  const uint32_t at = a.AddData("hello");
  a.Count(1).Dir("d", 1).File("h.txt", 5, 0, at);
  RawArchive::Save(dir / "a.bf", a.Build(1));
  CBigFile* reader = BigFile_Create();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(BigFile_Init(reader, kBigFileLibraryVersion), 1);
  EXPECT_STREQ(BigFile_GetVersionText(reader), "Vesk BigFile Library Version 2.07.0");
  ASSERT_EQ(BigFile_OpenArchive(reader, (dir / "a.bf").c_str(), 0), 1);
  EXPECT_EQ(BigFile_IsOpen(reader), 1);
  EXPECT_EQ(BigFile_GetVersionText(reader), nullptr) << "opening resets the version text";
  EXPECT_EQ(BigFile_CheckFileVersion(reader, (dir / "a.bf").c_str()), 1);
  // The current directory makes H.TXT resolve inside d; both names are given in the other case.
  ASSERT_EQ(BigFile_ChangeDir(reader, "D"), 1);
  int h = 0;
  ASSERT_EQ(BigFile_OpenBinary(reader, "H.TXT", &h), 1);
  char buffer[8] = {};
  int done = 0;
  EXPECT_EQ(BigFile_Read(reader, h, buffer, 8, &done), 1);
  EXPECT_EQ(std::string(buffer, size_t(done)), "hello");
  EXPECT_EQ(BigFile_GetSize(reader, h), 5);
  EXPECT_EQ(BigFile_IsEof(reader, h), 1);
  EXPECT_EQ(BigFile_Close(reader, h), 1);
  // The refused zero sets the last error, which the next call turns into text.
  EXPECT_EQ(BigFile_CheckParameter(reader, 0), 0);
  EXPECT_STREQ(BigFile_GetLastErrorText(reader), "BigFile Error -5360\tBad parameter (1).");
  EXPECT_EQ(BigFile_CloseArchive(reader), 1);
  EXPECT_EQ(BigFile_IsOpen(reader), 0);
  BigFile_Destroy(reader);
  BigFile_Destroy(nullptr);
}

}  // namespace
