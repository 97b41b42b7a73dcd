/*
 * Checks reading and replacing whole files when a disk fills up, a write is cut short, or
 * something other than a plain file stands at the path. A write goes to a temporary file named
 * after the target with .part added, which is then renamed over the target, so the old content
 * stays readable until the new is complete. UpdateFileAtomically puts a read and a callback in
 * front of such a write, and RemoveLeftoverParts clears the temporary files that interrupted
 * writes leave. Faults are injected through a setting that lasts beyond one call, so the tests set
 * it back to None.
 */
#include "platform/system/WholeFile.h"

#include <gtest/gtest.h>

#include "tests/Fifo.h"
#include "tests/TestFolder.h"

namespace {

// Every fault a save can meet: the old file must come through whole.
TEST(WriteFileAtomically, AFailedOrInterruptedWriteLeavesTheOldFileWhole) {
  // written is the expected return value and also decides which content must be found afterwards;
  // temporaryLeft says whether Save.001.part must still exist.
  struct Case {
    plat::WriteFault fault;
    bool written;
    bool temporaryLeft;
    const char* why;
  };
  const Case cases[] = {
      {plat::WriteFault::None, true, false, "the new file replaces the old one"},
      {plat::WriteFault::DiskFull, false, false, "a full disk keeps the old file and cleans up"},
      {plat::WriteFault::KilledBeforeRename, false, true, "a kill before the rename leaves the old file readable"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    const auto path = folder.Write("Save.001", "old save");
    plat::SetWriteFaultForTests(c.fault);
    std::string error;
    EXPECT_EQ(plat::WriteFileAtomically(path, "new save", &error), c.written) << c.why;
    // The fault stays in force until it is changed, so it is taken back before anything else can
    // fail, and the next case starts from a known state.
    plat::SetWriteFaultForTests(plat::WriteFault::None);
    EXPECT_EQ(folder.Read("Save.001"), c.written ? "new save" : "old save") << c.why;
    EXPECT_EQ(std::filesystem::exists(folder / "Save.001.part"), c.temporaryLeft) << c.why;
    // The reason is filled in exactly when the write fails, so callers can show it without a
    // further test.
    EXPECT_EQ(error.empty(), c.written) << c.why << ": " << error;
  }
}

TEST(WriteFileAtomically, AFolderThatCannotBeWrittenFailsWithItsReason) {
  TestFolder folder;
  // A plain file used as a folder makes the very first step fail: the temporary file cannot be
  // created, which is why the reason names Save.001.part and not Save.001.
  const auto notAFolder = folder.Write("file", "x");
  std::string error;
  EXPECT_FALSE(plat::WriteFileAtomically(notAFolder / "Save.001", "bytes", &error));
  EXPECT_NE(error.find("Save.001.part"), std::string::npos) << error;
  EXPECT_EQ(folder.Read("file"), "x");
}

TEST(WriteFileAtomically, MakesANewFile) {
  TestFolder folder;
  // The explicit length keeps the zero byte and the b after it; built from the bare literal the
  // string would end after a. The error argument may be left out.
  EXPECT_TRUE(plat::WriteFileAtomically(folder / "Save.002", std::string("a\0b", 3)));
  EXPECT_EQ(folder.Read("Save.002"), std::string("a\0b", 3));
}

}  // namespace

namespace {

// What stands where a file of the program's own is expected: a link is
// followed only by the plain read (data and fonts may be links); nothing
// that is no regular file is read, and a FIFO never makes a read wait.
TEST(ReadOwnFile, ReadsPlainFilesOnlyAndNeverWaits) {
  TestFolder folder;
  const auto plain = folder.Write("plain", "bytes");
  std::filesystem::create_symlink(plain, folder / "link");
  ASSERT_TRUE(MakeFifo(folder / "fifo"));
  std::filesystem::create_directory(folder / "folder");
  // wholeRead is the outcome expected of ReadWholeFile, ownRead that of ReadOwnFile. They differ
  // for the link alone.
  struct Case {
    std::filesystem::path path;
    bool wholeRead;
    bool ownRead;
    bool missing;
    const char* why;
  };
  const Case cases[] = {
      {plain, true, true, false, "a plain file is read by both"},
      {folder / "link", true, false, false, "a link is followed only where data may be links"},
      {folder / "fifo", false, false, false, "a FIFO is refused at once, with no writer to wait for"},
      {folder / "folder", false, false, false, "a folder is no file"},
      {"/dev/null", false, false, false, "a device is no file"},
      {folder / "missing", false, false, true, "a missing file says so"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> whole, own;
    std::string error;
    // Starts as the opposite of the expected value, so the check below passes only if ReadOwnFile
    // sets the flag both ways, to false for a file that is there as well as to true.
    bool missing = !c.missing;
    // Opening a FIFO for reading normally blocks until a writer comes. Both reads therefore run
    // inside the helper, and the test ends here if they had to wait.
    ASSERT_TRUE(ReturnsWithoutWaitingOn(folder / "fifo", [&] {
      whole = plat::ReadWholeFile(c.path);
      own = plat::ReadOwnFile(c.path, &error, &missing);
    })) << c.why;
    EXPECT_EQ(whole.has_value(), c.wholeRead) << c.why;
    EXPECT_EQ(own.has_value(), c.ownRead) << c.why;
    if (own) {
      EXPECT_EQ(*own, "bytes") << c.why;
    }
    // A missing file gives a reason too, so error alone cannot tell absent from refused; the
    // missing flag does that.
    EXPECT_EQ(error.empty(), c.ownRead) << c.why;
    EXPECT_EQ(missing, c.missing) << c.why;
  }
}

// A link or a FIFO put where the program writes must neither be written
// through nor opened: the file a link points to stays as it was.
TEST(WriteFileAtomically, NeverWritesThroughALinkOrIntoAFifo) {
  TestFolder folder;
  const auto other = folder.Write("other", "someone else's file");
  std::filesystem::create_symlink(other, folder / "score.dat");
  ASSERT_TRUE(MakeFifo(folder / "Save.001"));
  std::string error;
  EXPECT_FALSE(plat::WriteFileAtomically(folder / "score.dat", "score", &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "score.dat"));
  // Starts true, so the false expected below has to come from the write itself.
  bool written = true;
  EXPECT_TRUE(ReturnsWithoutWaitingOn(folder / "Save.001",
                                      [&] { written = plat::WriteFileAtomically(folder / "Save.001", "save"); }));
  EXPECT_FALSE(written);
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "Save.001")) << "the FIFO is left alone";
  EXPECT_EQ(folder.Read("other"), "someone else's file");

  // The temporary file's name taken by a link: the link goes, not the file.
  std::filesystem::create_symlink(other, folder / "config.ini.part");
  // A link at the target makes the write fail, as above, but one at the temporary name is cleared
  // away and the write goes on.
  EXPECT_TRUE(plat::WriteFileAtomically(folder / "config.ini", "[OPTION]\n", &error)) << error;
  EXPECT_EQ(folder.Read("config.ini"), "[OPTION]\n");
  EXPECT_EQ(folder.Read("other"), "someone else's file");
  EXPECT_FALSE(std::filesystem::exists(folder / "config.ini.part"));
}

// A rename brings in a new file with its own mode, so the old file's mode has to be carried over.
// Otherwise a file readable by its owner alone could become readable by others after a save.
TEST(WriteFileAtomically, AReplacedFileKeepsItsPermissions) {
  TestFolder folder;
  const auto path = folder.Write("config.ini", "old");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(plat::WriteFileAtomically(path, "new"));
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(UpdateFileAtomically, ChangesTheCurrentContentOrLeavesTheFileAlone) {
  TestFolder folder;
  // Returns nullopt once the line is there, which tells UpdateFileAtomically to write nothing. The
  // first call turns an empty string into one line, the second finds it and still counts as a
  // success.
  const auto append = [](const std::string& current) -> std::optional<std::string> {
    if (current.find("line") != std::string::npos) return std::nullopt;
    return current + "line\n";
  };
  EXPECT_TRUE(plat::UpdateFileAtomically(folder / "Media.ini", append));
  EXPECT_EQ(folder.Read("Media.ini"), "line\n") << "a missing file starts empty";
  EXPECT_TRUE(plat::UpdateFileAtomically(folder / "Media.ini", append)) << "nothing to write is no failure";
  EXPECT_EQ(folder.Read("Media.ini"), "line\n");

  plat::SetWriteFaultForTests(plat::WriteFault::KilledBeforeRename);
  std::string error;
  EXPECT_FALSE(plat::UpdateFileAtomically(
      folder / "Media.ini", [](const std::string& current) { return std::optional(current + "more\n"); }, &error));
  plat::SetWriteFaultForTests(plat::WriteFault::None);
  EXPECT_EQ(folder.Read("Media.ini"), "line\n") << "a kill leaves the file as it was";

  const auto other = folder.Write("other", "kept");
  std::filesystem::create_symlink(other, folder / "linked.ini");
  bool changed = false;
  // The read refuses the link, so the callback must not run: given an empty string instead, it
  // would produce new content without ever having seen the old.
  EXPECT_FALSE(plat::UpdateFileAtomically(
      folder / "linked.ini", [&](const std::string&) { changed = true; return std::optional<std::string>("x"); },
      &error));
  EXPECT_FALSE(changed) << "a file that cannot be read is not rewritten from nothing";
  // error still holds the text of the earlier failure on Media.ini, so finding this name shows
  // that it was set anew.
  EXPECT_NE(error.find("linked.ini"), std::string::npos) << error;
  EXPECT_EQ(folder.Read("other"), "kept");
}

TEST(RemoveLeftoverParts, RemovesWhatInterruptedWritesLeftAndNothingElse) {
  TestFolder folder;
  folder.Write("Save.tmp.part", "cut");
  folder.Write("Users/Profile1/Save.001.part", "cut");
  folder.Write("Users/Profile1/Save.001", "save");
  folder.Write("Users/Profile1/notes.partial", "kept");
  TestFolder outside;
  // The link leads to a folder holding a file whose name does match, so a walk that followed links
  // would delete it.
  std::filesystem::create_directory_symlink(outside.Path(), folder / "Users" / "link");
  outside.Write("elsewhere.part", "kept");
  const auto removed = plat::RemoveLeftoverParts(folder.Path());
  // The result lists the removed files: one directly in the folder and one two levels down.
  // notes.partial merely contains .part and does not end in it.
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(folder / "Save.tmp.part"));
  EXPECT_FALSE(std::filesystem::exists(folder / "Users/Profile1/Save.001.part"));
  EXPECT_EQ(folder.Read("Users/Profile1/Save.001"), "save");
  EXPECT_EQ(folder.Read("Users/Profile1/notes.partial"), "kept");
  EXPECT_EQ(outside.Read("elsewhere.part"), "kept") << "a linked folder is not entered";
}

}  // namespace
