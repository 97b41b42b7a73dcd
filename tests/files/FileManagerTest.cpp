/*
 * Drives CListFile's parsers and CFileManager against files written to disk, so registration,
 * folder search, archive reading and disc requests run end to end. The fixture points a manager at
 * its own folder and answers the manager's disc requests itself. A typical test writes loose files
 * or archives, registers names through a list file or AddBigFile and AddFile, then opens a name
 * and judges by the content which copy was chosen. Outside development mode a name must be
 * registered before Open finds it, so registration comes first. Tables that need a clean state
 * build a new manager for each row or call Reset.
 */
#include "files/FileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "files/BigFileWriter.h"
#include "files/ListFile.h"
#include "tests/Deadline.h"
#include "tests/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first because an ofstream does not make them. The stream is a
// temporary that closes at the end of its statement, so the bytes are on disk when the function
// returns.
void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Copies by iterator rather than up to a terminator, so zero bytes inside the content survive.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ListFile, ParsesItsLines) {
  // The values stand for the previous line's, and differ from the numbers in the cases so that a
  // kept value can be told from a parsed one: "A",3 gives number 3 from the line and flag 1 from
  // here, while "A" alone gives 7 and 1.
  const CListFile::Call before{"old", 7, 1};
  const struct {
    const char* line;
    const char* function;
    bool matches;
    CListFile::Call expected;
  } cases[] = {
      {"AddBigFile(\"cmn_cmn.bf\",2,1)", "AddBigFile", true, {"cmn_cmn.bf", 2, 1}},
      {"AddFile(\"SCP\\X.SCP\",255,0)", "AddFile", true, {"SCP\\X.SCP", 255, 0}},
      {"AddFile(\"A\",3)", "AddFile", true, {"A", 3, 1}},  // the flag left out keeps the previous
      {"AddFile(\"A\")", "AddFile", true, {"A", 7, 1}},
      {"AddFile(\"\",1,1)", "AddFile", false, {}},
      {"AddFile(\"A\",1,1)", "AddBigFile", false, {}},
      {"AddFile(A,1,1)", "AddFile", false, {}},
      {"addfile(\"A\",1,1)", "AddFile", false, {}},
  };
  for (const auto& c : cases) {
    const auto call = CListFile::ParseCall(c.line, c.function, before);
    ASSERT_EQ(call.has_value(), c.matches) << c.line;
    // A row that must not match has nothing to compare, and an empty optional must not be
    // dereferenced.
    if (!call) continue;
    EXPECT_EQ(call->name, c.expected.name) << c.line;
    EXPECT_EQ(call->number, c.expected.number) << c.line;
    EXPECT_EQ(call->flag, c.expected.flag) << c.line;
  }
  // Parts left out of a version count as zero, so "4" becomes 4, 0, 0, but a call with no number
  // at all gives no version.
  EXPECT_EQ(CListFile::ParseVersion("SetGameVersion(1.2.3)"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CListFile::ParseVersion("SetGameVersion(4)"), (std::vector<int>{4, 0, 0}));
  EXPECT_FALSE(CListFile::ParseVersion("SetGameVersion()"));
  // The carriage return is dropped from the text, and "c" is marked as unterminated. LoadList
  // depends on that mark: a last line without a line break registers nothing.
  const auto lines = CListFile::SplitLines("a\r\nb\nc");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "a");
  EXPECT_TRUE(lines[1].terminated);
  EXPECT_FALSE(lines[2].terminated);
}

// Gives a test its own folder and a manager that reads from it. The manager is declared after the
// folder and so is destroyed before it, while the folder object still exists.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.SetDataDir(root.Path().c_str());
    files.SetDiscDataDir("datas");
    // The callback holds this fixture's address, which is sound because the manager is a member
    // and cannot outlive it.
    files.SetDiscCallback([this](int disc) { return OnDisc(disc); });
  }

  // Answers a disc request the way a program would: a granted request records the drive before
  // returning true, so the manager can go on to open the file there. The request is noted even
  // when it is refused.
  bool OnDisc(int disc) {
    requests.push_back(disc);
    if (!discPresent) return false;
    // Requests count discs from 0 while SetDiscDrive counts from 1. A request for disc 1 thus
    // records disc number 2 on drive 5, with its files under "drive1".
    files.SetDiscDrive(uint8_t(disc + 1), uint8_t(4 + disc), (root / "drive").string() + std::to_string(disc));
    return true;
  }

  // The name is written as install.INS although the tests load Install.ins, so on a case-sensitive
  // file system a load succeeds only when the lookup ignores case.
  void WriteList(const std::string& text, const char* folder = "CMN/CMN") {
    Spit(root.Path() / folder / "Ins/install.INS", text);
  }

  // An archive written under `relative` holding `entries` (path, content).
  void WriteArchive(const std::string& relative, const std::vector<std::pair<std::string, std::string>>& entries,
                    bool compress = true) {
    CBigFileWriter writer;
    // ASSERT macros return from the enclosing function, which must therefore be void. A failure
    // here leaves this helper but not the test that called it.
    for (const auto& [name, content] : entries) ASSERT_TRUE(writer.AddFile(name, Bytes(content)));
    fs::create_directories((root.Path() / relative).parent_path());
    ASSERT_TRUE(writer.Write(root.Path() / relative, compress)) << writer.GetError();
  }

  // Reads from the handle's current position in pieces of 100 bytes until a read gives nothing. An
  // emptied handle and one at its end both yield an empty string.
  std::string ReadHandle(int handle) {
    std::string out;
    char buffer[100];
    for (int n; (n = files.Read(handle, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    return out;
  }

  // The marker "<failed>" keeps a failed open apart from an empty file. The handle is closed in
  // either case, since a failed open also takes up a handle number.
  std::string OpenAndRead(const char* name) {
    int handle = 0;
    const bool ok = files.Open(handle, name, "rb");
    const std::string out = ok ? ReadHandle(handle) : "<failed>";
    files.Close(handle);
    return out;
  }

  TestFolder root;
  CFileManager files;
  // Disc indexes counted from 0, in the order the manager asked for them.
  std::vector<int> requests;
  // When false, OnDisc refuses and records no drive.
  bool discPresent = true;
};

TEST_F(FileManagerTest, LoadsTheListFileOnce) {
  CListFileWriter list;
  list.SetGameVersion(1, 4, 2);
  list.AddBigFile("cmn_cmn.bf", 0, 1);
  list.AddFile("Scp\\Global.scp", 0, 1);
  WriteList(list.ToString(true));
  int major = 0, minor = 0, revision = 0;
  // A failed load does not use up the single load allowed: the next call still succeeds.
  EXPECT_FALSE(files.LoadList(nullptr, false));
  ASSERT_TRUE(files.LoadList("INS\\Install.ins", false));
  ASSERT_TRUE(files.GetGameVersion(major, minor, revision));
  EXPECT_EQ(major * 100 + minor * 10 + revision, 142);
  EXPECT_FALSE(files.LoadList("INS\\Install.ins", false)) << "a second load is refused";
  files.Reset();
  EXPECT_TRUE(files.LoadList("INS\\Missing.ins", true)) << "development mode reads no list";
  // Without this Reset the failure expected below could come from the refusal of a second load
  // instead of from the missing file.
  files.Reset();
  EXPECT_FALSE(files.LoadList("INS\\Missing.ins", false));
}

// Each list is loaded into a fresh manager; the result and what a lookup of
// "A" then finds tell what was registered.
TEST_F(FileManagerTest, ReadsListFileForms) {
  // The loose file exists for all rows, so whether "A" opens depends on its registration alone.
  Spit(root / "CMN/CMN/A", "loose A");
  // Loading and registering are judged apart because a list may load and still stop early. With
  // "B", then an archive line, then "A", the load succeeds but reading ended at the archive line,
  // so "A" is unknown. A location of 3 or 256, by contrast, fails the whole load.
  const struct {
    std::string list;
    bool loads;
    bool registersA;
    const char* why;
  } cases[] = {
      {"AddFile(\"A\",255,0)\n", true, true, "no version line"},
      {"SetGameVersion(1.0.0)\n", true, false, "a version line only"},
      {"AddFile(\"B\",255,0)\nAddBigFile(\"x.bf\",0,1)\nAddFile(\"A\",255,0)\n", true, false,
       "an archive line after a file line ends the list"},
      {"AddBigFile(\"x.bf\",3,1)\nAddFile(\"A\",255,0)\n", false, false, "disc index 3"},
      {"AddFile(\"A\",3,0)\n", false, false, "location 3"},
      {"AddFile(\"A\",256,0)\n", false, false, "a location beyond a byte"},
      {"AddFile(\"A\",255,0)", true, false, "a last line without a line break"},
      {"SetGameVersion(2.0.0)\r\nAddBigFile(\"x.bf\",1,0)\r\nAddFile(\"A\",255,0)\r\n", true, true, "CRLF"},
      {"AddFile(\"B\n\",255,0)\nAddFile(\"A\",255,0)\n", false, false, "a name cut by a line break"},
      {"AddFile(\"B\"C\",255,0)\nAddFile(\"A\",255,0)\n", false, false, "a quote inside a name"},
      {"AddBigFile(\"x.bf\n\",0,1)\nAddFile(\"A\",255,0)\n", false, false, "an archive name cut short"},
      {"AddFile(\"\",255,0)\nAddFile(\"A\",255,0)\n", false, false, "an empty name"},
      {"AddFile(\"A\",255,0)\nEnd of list\n", true, true, "a line that is no call ends the list"},
  };
  for (const auto& c : cases) {
    CFileManager fresh;
    fresh.SetDataDir(root.Path().c_str());
    fresh.SetDiscCallback([](int) { return false; });
    WriteList(c.list);
    EXPECT_EQ(fresh.LoadList("INS\\Install.ins", false), c.loads) << c.why;
    // The error text must be empty exactly when the load succeeded.
    EXPECT_EQ(fresh.GetListError().empty(), c.loads) << c.why << ": " << fresh.GetListError();
    int handle = 0;
    EXPECT_EQ(fresh.Open(handle, "A", "rb"), c.registersA) << c.why;
  }
}

TEST_F(FileManagerTest, MalformedListLinesAreReportedWithTheirNumber) {
  WriteList("SetGameVersion(1.0.0)\nAddFile(\"A\",255,0)\nAddFile(\"B\n\",255,0)\nAddFile(\"C\",255,0)\n");
  EXPECT_FALSE(files.LoadList("INS\\Install.ins", false));
  EXPECT_EQ(files.GetListError(), "line 3: malformed line");
}

// A number a line leaves out keeps the previous line's value across the
// whole file, from the archive lines into the file lines.
TEST_F(FileManagerTest, LeftOutNumbersCarryFromArchiveLinesToFileLines) {
  WriteArchive("cd1/cmn_cmn.bf", {{"X", "in the archive"}});
  // The loose copy shows where the numbers came from. AddFile("X") takes 0 and 1 from the archive
  // line, so X is looked up in the installed archive of disc 0; as a loose file at location 255 it
  // would read "loose".
  Spit(root / "CMN/CMN/X", "loose");
  WriteList("AddBigFile(\"cmn_cmn.bf\",0,1)\nAddFile(\"X\")\n");
  ASSERT_TRUE(files.LoadList("INS\\Install.ins", false)) << files.GetListError();
  EXPECT_EQ(OpenAndRead("X"), "in the archive");
}

// A folder where a file is expected is passed over like a missing file.
TEST_F(FileManagerTest, FoldersAreNoFiles) {
  fs::create_directories(root / "CMN/CMN/INS/Install.ins");
  EXPECT_FALSE(files.LoadList("INS\\Install.ins", false));
  EXPECT_EQ(files.GetListError(), "no list file");
  // This folder bears the file's name in LOC/FR/MED, which is searched before CMN/CMN. The lookup
  // has to skip it and go on, rather than stop at the first name that matches.
  fs::create_directories(root / "LOC/FR/MED/Txt/T.txt");
  Spit(root / "CMN/CMN/Txt/T.txt", "the file");
  files.AddFile("TXT\\T.TXT", 255, false);
  EXPECT_EQ(OpenAndRead("Txt\\T.txt"), "the file");
  const auto stream = files.OpenStream("TXT\\T.TXT", std::ios::in | std::ios::binary);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), "the file");
  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  // With archives switched off the reader is given a plain disk path, which tests the refusal of
  // folders in CBigFile itself, apart from the manager's search.
  reader.SetArchiveEnabled(0);
  int handle = 0;
  EXPECT_FALSE(reader.OpenFile((root / "LOC/FR/MED/Txt/T.txt").c_str(), &handle, kBigFileBinary));
  EXPECT_EQ(reader.GetLastError(), kBigFileCannotOpen);
}

// Handles and streams keep the reader they were opened in: registering the
// archive again, or a Reset, does not pull it from under them.
TEST_F(FileManagerTest, HandlesAndStreamsOutliveTheirArchiveSlot) {
  WriteArchive("cd1/cmn_cmn.bf", {{"A", std::string(40000, 'a')}, {"B", "bee"}});
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("A", 0, true);
  files.AddFile("B", 0, true);
  int handle = 0;
  ASSERT_TRUE(files.Open(handle, "A", "rb"));
  char first[10];
  // Only 10 of the 40000 bytes are taken here, so the other 39990 must be read after the archive
  // has been registered again.
  ASSERT_EQ(files.Read(handle, first, sizeof first), 10);
  files.AddBigFile("cmn_cmn.bf", 0, true);
  EXPECT_EQ(ReadHandle(handle), std::string(40000 - 10, 'a'));
  EXPECT_EQ(OpenAndRead("B"), "bee") << "the slot opens the archive again";

  auto stream = files.OpenStream("A", std::ios::in | std::ios::binary);
  ASSERT_NE(stream, nullptr);
  // Reset drops the registrations while the stream has yet to deliver its whole content.
  files.Reset();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), std::string(40000, 'a'));
}

TEST_F(FileManagerTest, FindsTheListInLanguageAndQualityFolders) {
  // Language 1 is UK and quality 3 is HIG, so the list in loc/uk/hig comes before the one in
  // cmn/cmn. "localized" is named only in the former and opens only if that list was the one
  // loaded.
  files.SetLanguage(1);
  files.SetQuality(3);
  WriteList("AddFile(\"common\",255,0)\n", "cmn/cmn");
  WriteList("AddFile(\"localized\",255,0)\n", "loc/uk/hig");
  Spit(root / "CMN/CMN/localized", "L");
  ASSERT_TRUE(files.LoadList("INS\\Install.ins", false));
  EXPECT_EQ(OpenAndRead("localized"), "L");
  EXPECT_EQ(OpenAndRead("common"), "<failed>");
}

// Each language and quality has its own folders, tried from the most
// particular (this language, this quality) to the most common; any other
// index stands for French, or for the common quality.
TEST(FileManagerNames, EachLanguageAndQualityTriesItsOwnFoldersFirst) {
  const char* const languages[] = {"FR", "UK", "US", "RU", "JP", "GE", "IT", "SP", "HU"};
  const char* const qualities[] = {"CMN", "LOW", "MED", "HIG"};
  // Both loops run one step past each end of the valid range, so that -1 and 9, or -1 and 4, reach
  // the fallback to French or to the common quality.
  for (int language = -1; language <= 9; ++language) {
    for (int quality = -1; quality <= 4; ++quality) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", quality " << quality);
      const std::string l = language >= 0 && language <= 8 ? languages[language] : "FR";
      const std::string q = quality >= 0 && quality <= 3 ? qualities[quality] : "CMN";
      std::vector<std::string> folders;
      for (const std::string& folder : {"LOC/" + l + "/" + q, "LOC/" + l + "/CMN", "CMN/" + q, std::string("CMN/CMN")}) {
        // With the common quality the four candidates collapse into two, for example LOC/FR/CMN
        // and CMN/CMN. A folder left in twice would fail below, because its file is removed after
        // the first visit.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
      }
      TestFolder root;
      // Each file holds its own folder's name, so the text read tells which folder served it.
      for (const std::string& folder : folders) Spit(root.Path() / folder / "N", folder);
      CFileManager files;
      files.SetDataDir(root.Path().c_str());
      files.SetLanguage(language);
      files.SetQuality(quality);
      // Development mode needs neither a list name nor registrations, which leaves the folder
      // order as the only thing under test.
      files.LoadList(nullptr, true);
      // Peels the folders off in order: the file opened must be from the most particular folder
      // still holding one, and removing it lets the next round fall through to the following
      // folder.
      for (const std::string& folder : folders) {
        int handle = 0;
        ASSERT_TRUE(files.Open(handle, "N", "rb")) << folder;
        char text[32] = {};
        // Read fills the buffer while the arguments are evaluated, before the string constructor
        // copies from it.
        EXPECT_EQ(std::string(text, size_t(files.Read(handle, text, sizeof text))), folder);
        files.Close(handle);
        // The handle is closed before this because Windows refuses to remove a file that is held
        // open without shared deletion.
        fs::remove(root.Path() / folder / "N");
      }
    }
  }
}

// The archives of a disc are named by the language's and the quality's stems.
TEST_F(FileManagerTest, EachLanguageReadsItsOwnArchiveFirst) {
  const char* const languages[] = {"FR", "UK", "US", "RU", "JP", "GE", "IT", "SP", "HU"};
  for (int language = 0; language <= 8; ++language) {
    const std::string l = languages[language];
    SCOPED_TRACE(l);
    CFileManager fresh;
    fresh.SetDataDir(root.Path().c_str());
    fresh.SetDiscDataDir("datas");
    fresh.SetDiscCallback([](int) { return false; });
    fresh.SetLanguage(language);
    fresh.SetQuality(3);
    for (const std::string quality : {"hig", "cmn"}) {
      const std::string name = "loc_" + l + "_" + quality + ".bf";
      // Both archives hold "A" with different content, so the result shows that the archive of the
      // chosen quality is tried before the common one. The names built here mix cases, as in
      // loc_FR_hig.bf.
      WriteArchive("Cd1/" + name, {{"A", l + " " + quality}});
      fresh.AddBigFile(name.c_str(), 0, true);
    }
    fresh.AddFile("A", 0, true);
    int handle = 0;
    ASSERT_TRUE(fresh.Open(handle, "A", "rb"));
    char text[32] = {};
    EXPECT_EQ(std::string(text, size_t(fresh.Read(handle, text, sizeof text))), l + " hig");
    fresh.Close(handle);
  }
}

TEST_F(FileManagerTest, ChoosesAmongRegisteredLocations) {
  const struct {
    std::vector<std::pair<int, int>> registrations;  // (location, drive of disc 0 / 1 recorded)
    // The drive of each disc, where 255 means that none is recorded before the open.
    std::vector<uint8_t> drives;
    int chosenDisc;  // the disc whose folder serves the file; -1 for the data root
    std::vector<int> requests;
    const char* why;
  } cases[] = {
      {{{0, 0}, {1, 0}}, {4, 5}, 1, {}, "both discs known: the later registration"},
      {{{0, 0}, {1, 0}}, {4, 255}, 0, {}, "only disc 0 known"},
      {{{0, 0}, {1, 0}}, {255, 255}, 0, {0}, "neither known: the first is asked for"},
      {{{0, 0}, {255, 0}}, {255, 255}, -1, {}, "a loose registration replaces the list"},
  };
  // In the third row neither disc has a drive, so the first registration, disc 0, is asked for;
  // the callback records drive 4 and the file comes from "drive0". In the first row both are known
  // and the later registration, disc 1, wins without a request.
  for (const auto& c : cases) {
    CFileManager fresh;
    fresh.SetDataDir(root.Path().c_str());
    fresh.SetDiscDataDir("datas");
    std::vector<int> asked;
    fresh.SetDiscCallback([&](int disc) {
      asked.push_back(disc);
      fresh.SetDiscDrive(uint8_t(disc + 1), uint8_t(disc + 4), root / ("drive" + std::to_string(disc)));
      return true;
    });
    for (int d = 0; d < 2; ++d) {
      if (c.drives[size_t(d)] != 255) fresh.SetDiscDrive(uint8_t(d + 1), c.drives[size_t(d)], root / ("drive" + std::to_string(d)));
    }
    for (const auto& [location, unused] : c.registrations) fresh.AddFile("F", uint8_t(location), false);
    // The same name exists on both discs and in the data root, so a wrong choice shows up as wrong
    // text instead of as a failed open.
    for (int d = 0; d < 2; ++d) Spit(root / ("drive" + std::to_string(d)) / "DATAS/cmn/cmn/f", "disc " + std::to_string(d));
    Spit(root / "cmn/cmn/F", "root");
    int handle = 0;
    ASSERT_TRUE(fresh.Open(handle, "f", "rb")) << c.why;
    char text[16] = {};
    // One byte is held back so that the zeroed buffer stays terminated for the string built from
    // it.
    fresh.Read(handle, text, sizeof text - 1);
    EXPECT_EQ(std::string(text), c.chosenDisc < 0 ? "root" : "disc " + std::to_string(c.chosenDisc)) << c.why;
    EXPECT_EQ(asked, c.requests) << c.why;
  }
}

TEST_F(FileManagerTest, PatchRegistrationsOutrankLooseOnes) {
  const struct {
    std::vector<uint8_t> locations;
    const char* expected;
  } cases[] = {
      {{254, 255}, "patched"},
      {{255, 254}, "patched"},
      {{254, 0}, "disc"},  // disc 0's drive is known: the later registration, in its archive
  };
  // The patch archive is not registered with AddBigFile: location 254 is enough to lead to
  // patch.bf in the language folder.
  WriteArchive("LOC/FR/patch.bf", {{"DATA\\F.TXT", "patched"}});
  // The false flag given to AddBigFile below makes this archive one read from the disc's data
  // folder, not from an installed copy under Cd1.
  WriteArchive("drive0/datas/cmn_cmn.bf", {{"DATA\\F.TXT", "disc"}});
  Spit(root / "CMN/CMN/data/f.txt", "loose");
  for (const auto& c : cases) {
    // The rounds share one manager, so earlier registrations must go first. The data folder from
    // SetUp is not set again, as it outlasts a Reset.
    files.Reset();
    files.SetDiscCallback([](int) { return true; });
    files.SetDiscDrive(1, 4, root / "drive0");
    files.AddBigFile("cmn_cmn.bf", 0, false);
    for (const uint8_t location : c.locations) files.AddFile("data\\f.txt", location, false);
    EXPECT_EQ(OpenAndRead("data/f.txt"), c.expected);
  }
}

TEST_F(FileManagerTest, OpensFilesInDiscArchivesByLanguageAndQuality) {
  WriteArchive("Cd1/loc_FR_cmn.bf", {{"SPR\\A.SPR", "fr common"}});
  WriteArchive("Cd1/cmn_med.bf", {{"SPR\\B.SPR", "medium"}}, false);
  CListFileWriter list;
  list.AddBigFile("loc_FR_cmn.bf", 0, 1);
  list.AddBigFile("cmn_med.bf", 0, 1);
  // Archive names are compared with regard to case, unlike file names. Were this one taken for
  // loc_FR_med.bf, its missing file would end the search and SPR\A.SPR would fail.
  list.AddBigFile("LOC_FR_MED.bf", 0, 1);  // never matches the built names
  list.AddFile("SPR\\A.SPR", 0, 1);
  list.AddFile("SPR\\B.SPR", 0, 1);
  // Registered but held by neither archive, in contrast to SPR\D.SPR, which is not registered at
  // all.
  list.AddFile("SPR\\C.SPR", 0, 1);
  WriteList(list.ToString());
  ASSERT_TRUE(files.LoadList("INS\\Install.ins", false));
  EXPECT_EQ(OpenAndRead("spr/a.spr"), "fr common") << "'/' and any case find the registration";
  EXPECT_EQ(OpenAndRead("SPR\\B.SPR"), "medium");
  EXPECT_EQ(OpenAndRead("SPR\\C.SPR"), "<failed>");
  EXPECT_TRUE(requests.empty()) << "installed archives need no disc";
  EXPECT_EQ(OpenAndRead("SPR\\D.SPR"), "<failed>") << "not registered";
}

TEST_F(FileManagerTest, ArchiveThatDoesNotOpenEndsTheSearch) {
  WriteArchive("cd1/cmn_cmn.bf", {{"X", "found"}});
  // loc_FR_med.bf is tried before cmn_cmn.bf. Failure to open it ends the search at once, so X is
  // not found even though the second archive holds it; an archive that is not registered is simply
  // passed over.
  files.AddBigFile("loc_FR_med.bf", 0, true);  // registered, but no such file
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("X", 0, true);
  EXPECT_EQ(OpenAndRead("X"), "<failed>");
}

TEST_F(FileManagerTest, AsksForDiscsAndEmptiesOtherHandles) {
  Spit(root / "CMN/CMN/loose", "stays");
  fs::create_directories(root / "drive1");
  // The folder follows from OnDisc, which places disc 1 under "drive1".
  WriteArchive("drive1/Datas/cmn_cmn.bf", {{"MOVIE", "on disc 2"}});
  files.AddBigFile("cmn_cmn.bf", 1, false);
  files.AddFile("MOVIE", 1, true);
  files.AddFile("loose", 255, false);
  int other = 0;
  // Opened before the disc is asked for, to show what a request does to handles already in use.
  ASSERT_TRUE(files.Open(other, "loose", "rb"));

  discPresent = false;
  EXPECT_EQ(OpenAndRead("MOVIE"), "<failed>");
  EXPECT_EQ(requests, std::vector<int>{1});
  EXPECT_EQ(ReadHandle(other), "") << "a disc request empties the other handles";
  // The entry itself remains with no file behind it, so the number stays known and its reads give
  // nothing until it is closed.
  const auto entry = files.GetFileEntry(other);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file, nullptr);

  discPresent = true;
  EXPECT_EQ(OpenAndRead("MOVIE"), "on disc 2");
  // OnDisc gives disc 1 the drive 4 + 1.
  EXPECT_EQ(files.GetDiscDrive(1), 5);
  EXPECT_EQ(OpenAndRead("MOVIE"), "on disc 2");
  // One request was refused and one granted. The third open finds the recorded drive and asks for
  // nothing.
  EXPECT_EQ(requests, (std::vector<int>{1, 1})) << "a recorded drive is not asked for again";
}

TEST_F(FileManagerTest, OneDriveHoldsOneDisc) {
  files.SetDiscDrive(1, 4, root / "d");
  files.SetDiscDrive(2, 4, root / "d");
  // Recording disc number 2 on drive 4 takes that drive away from disc number 1. GetDiscDrive
  // counts from 0, so its index 0 is disc number 1.
  EXPECT_EQ(files.GetDiscDrive(0), kNoDrive);
  EXPECT_EQ(files.GetDiscDrive(1), 4);
}

TEST_F(FileManagerTest, HandlesOfFailedOpensStayEmpty) {
  files.AddFile("REAL", 255, false);
  Spit(root / "CMN/CMN/REAL", "r");
  Spit(root / "CMN/CMN/UNLISTED", "u");
  int handle = 0;
  EXPECT_FALSE(files.Open(handle, "UNLISTED", "rb")) << "an existing file that is not registered";
  // A failed open still hands out a number, with an empty entry that lasts until Close.
  EXPECT_GT(handle, 0);
  const auto entry = files.GetFileEntry(handle);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->file, nullptr);
  EXPECT_EQ(entry->archive, nullptr);
  char c;
  EXPECT_EQ(files.Read(handle, &c, 1), 0);
  files.Close(handle);
  EXPECT_EQ(files.GetFileEntry(handle), nullptr);
  int next = 0;
  ASSERT_TRUE(files.Open(next, "REAL", "rb"));
  EXPECT_EQ(next, handle + 1) << "handle numbers are never given twice";
}

TEST_F(FileManagerTest, WritesOnlyToLooseFiles) {
  WriteArchive("cd1/cmn_cmn.bf", {{"IN", "archived"}});
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("IN", 0, true);
  files.AddFile("OUT", 255, false);
  Spit(root / "CMN/CMN/OUT", "");
  int in = 0, out = 0;
  ASSERT_TRUE(files.Open(in, "IN", "rb"));
  ASSERT_TRUE(files.Open(out, "OUT", "wb"));
  // A handle on an archive entry takes nothing and gives 0, while a number with no entry gives -1.
  EXPECT_EQ(files.Write(in, "x", 1), 0);
  EXPECT_EQ(files.Write(999, "x", 1), -1);
  EXPECT_EQ(files.Write(out, "ab", 2), 2);
  EXPECT_TRUE(files.PutChar(out, 'c'));
  EXPECT_FALSE(files.PutChar(in, 'c'));
  // Closed before the file is read back, so that bytes still buffered reach the disk.
  files.Close(out);
  std::ifstream written(root / "CMN/CMN/OUT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "abc");
}

TEST_F(FileManagerTest, ReadsLengthPrefixedStrings) {
  // Copies the four bytes in the machine's own order, which is little-endian on x86.
  const auto le = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  // The length counts stored bytes, not visible text. For 5 and "ab\0cd" all five bytes are
  // consumed, the text ends at the zero as "ab", and the next read starts at "zz". A length beyond
  // the end of the file fails, yet hands over what was there and leaves the handle at the end.
  const struct {
    std::string stored;
    std::string text;
    bool ok;
    std::string next;  // what the following read gives
  } cases[] = {
      {le(0) + "zz", "", true, "zz"},
      {le(-1) + "zz", "", true, "zz"},
      {le(5) + std::string("ab\0cd", 5) + "zz", "ab", true, "zz"},
      {le(70000) + std::string(70000, 'w') + "zz", std::string(70000, 'w'), true, "zz"},
      {le(0x7FFFFFFF) + "short", "short", false, ""},  // a length the file cannot hold
      {std::string("\x05\x00", 2), "", false, ""},      // the length itself cut short
  };
  for (const auto& c : cases) {
    files.Reset();
    files.SetDiscCallback([](int) { return true; });
    files.AddFile("S", 255, false);
    Spit(root / "CMN/CMN/S", c.stored);
    int handle = 0;
    ASSERT_TRUE(files.Open(handle, "S", "rb"));
    // Starts with other text so that the row with a cut length shows the string being cleared even
    // on failure.
    std::string text = "old";
    EXPECT_EQ(files.ReadString(handle, text), c.ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ReadHandle(handle), c.next);
  }
}

TEST_F(FileManagerTest, StreamsLooseFilesAndEntries) {
  std::string big;
  // The numbers 0 to 19999 with their line breaks make 88890 + 20000 = 108890 bytes. Any piece
  // lost, repeated or out of place while unpacking would break the count checked below.
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + "\n";
  WriteArchive("cd1/cmn_cmn.bf", {{"TXT\\BIG.TXT", big}, {"TXT\\SMALL.TXT", "0123456789"}});
  Spit(root / "CMN/CMN/Txt/loose.txt", "loose text");
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("TXT\\BIG.TXT", 0, true);
  files.AddFile("TXT\\SMALL.TXT", 0, true);
  files.AddFile("TXT\\LOOSE.TXT", 255, false);

  auto loose = files.OpenStream("TXT\\LOOSE.TXT", std::ios::in | std::ios::binary);
  ASSERT_NE(loose, nullptr);
  std::string word;
  *loose >> word;
  EXPECT_EQ(word, "loose");
  // Open turns '/' into the registered form but OpenStream does not, so the same name works with
  // one and not with the other.
  EXPECT_EQ(files.OpenStream("txt/loose.txt", std::ios::in | std::ios::binary), nullptr)
      << "streams upper-case names but keep '/'";
  EXPECT_EQ(files.OpenStream("TXT\\BIG.TXT", std::ios::in), nullptr) << "a compressed entry needs binary mode";

  auto stream = files.OpenStream("TXT\\BIG.TXT", std::ios::in | std::ios::binary);
  ASSERT_NE(stream, nullptr);
  int expected = 0;
  for (int value; *stream >> value; ++expected) ASSERT_EQ(value, expected);
  EXPECT_EQ(expected, 20000);

  auto small = files.OpenStream("TXT\\SMALL.TXT", std::ios::in | std::ios::binary);
  ASSERT_NE(small, nullptr);
  small->seekg(4);
  // Peeking must not move the position, and unget must step back over the character, so '4' comes
  // up three times.
  EXPECT_EQ(small->peek(), '4');
  EXPECT_EQ(small->get(), '4');
  small->unget();
  EXPECT_EQ(small->get(), '4');
  small->seekg(0, std::ios::end);
  EXPECT_EQ(small->tellg(), 10);
  // These streams subtract an offset from the end: 10 - 3 = 7, where a standard file stream would
  // go to 13. By the same rule -1 means 11, past the end, and fails.
  small->seekg(3, std::ios::end);
  EXPECT_EQ(small->get(), '7') << "an offset from the end counts backwards";
  small->seekg(-1, std::ios::end);
  EXPECT_TRUE(small->fail()) << "a negative offset from the end lies beyond it";
}

TEST_F(FileManagerTest, HandlesSeekAndTellAlikeForLooseFilesAndEntries) {
  WriteArchive("cd1/cmn_cmn.bf", {{"SND\\PACKED.WAV", "0123456789"}});
  Spit(root / "CMN/CMN/Snd/loose.wav", "0123456789");
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("SND\\PACKED.WAV", 0, true);
  files.AddFile("SND\\LOOSE.WAV", 255, false);
  for (const char* name : {"SND\\PACKED.WAV", "SND\\LOOSE.WAV"}) {
    int handle = 0;
    ASSERT_TRUE(files.Open(handle, name, "rb")) << name;
    EXPECT_EQ(files.GetFileSize(handle), 10) << name;
    char c = 0;
    // Handles follow the C convention, unlike the streams: -3 from the end of 10 bytes gives 7,
    // and -2 from there gives 5, so the next byte is '5'.
    ASSERT_TRUE(files.Seek(handle, -3, 2)) << name;
    EXPECT_EQ(files.Tell(handle), 7) << name;
    ASSERT_TRUE(files.Seek(handle, -2, 1)) << name;
    ASSERT_EQ(files.Read(handle, &c, 1), 1);
    EXPECT_EQ(c, '5') << name;
    ASSERT_TRUE(files.Seek(handle, 9, 0)) << name;
    // Position 9 still has one byte left. The read of two gets that one, and only then is the end
    // reported.
    EXPECT_FALSE(files.IsEof(handle)) << name;
    char two[2];
    EXPECT_EQ(files.Read(handle, two, 2), 1) << name;
    EXPECT_TRUE(files.IsEof(handle)) << name;
    // Origins are 0 for the start, 1 for the current position and 2 for the end; any other is
    // refused.
    EXPECT_FALSE(files.Seek(handle, 0, 3)) << name;
    files.Close(handle);
    EXPECT_EQ(files.Tell(handle), -1);
    EXPECT_EQ(files.GetFileSize(handle), 0);
    EXPECT_FALSE(files.Seek(handle, 0, 0));
  }
}

TEST_F(FileManagerTest, DiskPathsOfLooseFiles) {
  files.AddFile("MOVIE.ZVF", 0, false);
  files.AddFile("INTRO.ZVF", 255, false);
  files.AddFile("PACKED", 255, true);
  files.SetDiscDrive(1, 4, root / "drive0");
  Spit(root / "CMN/CMN/Intro.zvf", "m");
  // The disc's folder exists but holds no movie, so GetDiskPath falls back to the last folder
  // searched on that disc.
  fs::create_directories(root / "drive0");
  std::string path;
  ASSERT_TRUE(files.GetDiskPath(path, "intro.zvf"));
  // The path carries the case found on disk, not that of the name asked for.
  EXPECT_EQ(fs::path(path), root / "CMN/CMN/Intro.zvf");
  ASSERT_TRUE(files.GetDiskPath(path, "MOVIE.ZVF")) << "a present disc without the file: the last candidate";
  EXPECT_EQ(fs::path(path), root / "drive0/datas/CMN/CMN/MOVIE.ZVF");
  // A file flagged as lying in an archive has no disk path of its own.
  EXPECT_FALSE(files.GetDiskPath(path, "PACKED"));
  EXPECT_FALSE(files.GetDiskPath(path, "movie/zvf"));
}

TEST_F(FileManagerTest, DevelopmentModeReadsLooseFilesOnly) {
  Spit(root / "LOC/FR/MED/Scp/Global.scp", "french medium");
  Spit(root / "CMN/CMN/Scp/Global.scp", "common");
  ASSERT_TRUE(files.LoadList("INS\\Install.ins", true));
  EXPECT_EQ(OpenAndRead("Scp\\Global.scp"), "french medium");
  // Quality 1 is LOW, for which no folder exists here, so the search ends at CMN/CMN and no longer
  // sees LOC/FR/MED.
  files.SetQuality(1);
  EXPECT_EQ(OpenAndRead("scp/global.SCP"), "common");
}

// The sound thread reads through handles while the main thread opens,
// closes and empties others. The reader reads only as far as it is allowed,
// so that reads are still to come after CloseAllExcept: had that closed the
// kept handle too, they would give nothing.
TEST_F(FileManagerTest, HandleTableSurvivesConcurrentUse) {
  constexpr int kChunk = 64;
  constexpr int kReads = 600;
  WriteArchive("cd1/cmn_cmn.bf", {{"SND", std::string(kChunk * kReads, 's')}});
  files.AddBigFile("cmn_cmn.bf", 0, true);
  files.AddFile("SND", 0, true);
  int streamed = 0;
  ASSERT_TRUE(files.Open(streamed, "SND", "rb"));
  // Half the reads, 300 of 600, are held back until the main loop is done, so at least that many
  // come after CloseAllExcept.
  std::atomic<int> allowed{kReads / 2};
  std::atomic<int> reads{0};
  std::atomic<int> bytes{0};
  std::atomic<bool> stop{false};
  std::thread sound([&] {
    char buffer[kChunk];
    while (!stop && reads < kReads) {
      if (reads >= allowed) {
        std::this_thread::yield();
        continue;
      }
      bytes += files.Read(streamed, buffer, sizeof buffer);
      // Counted after the bytes are added, so once the main thread sees 600 reads the byte total
      // is complete.
      ++reads;
    }
  });
  for (int i = 0; i < 200; ++i) {
    int h = 0;
    files.Open(h, "SND", "rb");
    files.Close(h);
    // Placed inside the loop so that handles are opened and closed both before and after it.
    if (i == 150) files.CloseAllExcept(streamed);
  }
  allowed = kReads;
  const bool finished = WaitUntil([&] { return reads == kReads; });
  // Ends the thread's loop even if the wait gave up, so join returns. The join comes before the
  // expectations because destroying a joinable thread terminates the program.
  stop = true;
  sound.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(bytes, kChunk * kReads) << "the kept handle reads on after CloseAllExcept";
  EXPECT_EQ(OpenAndRead("SND"), std::string(kChunk * kReads, 's'));
}

}  // namespace
