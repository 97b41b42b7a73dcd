/*
 * Checks how a volume label leads to a folder and how a folder's own label is read. A lookup is
 * answered by a folder mounted under that label or by a registered drive folder with a
 * .volume-label file. Without that file the label comes from the mounted device: the folder's
 * mountinfo line names the device, and the by-label link to that device bears the label. The
 * second fixture builds these system files in a temporary folder and passes their paths as
 * MountSources, so no real mount is needed.
 */
#include "platform/system/Volumes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/TestFolder.h"

namespace {

// Mounted labels and drive folders outlive the calls that register them, so TearDown drops both
// after each test. It runs before m_folder is destroyed, while the registered paths still belong
// to the test.
class VolumesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    plat::ClearDriveFolders();
    plat::UnmountVolume("GAME_DISC_1");
  }
  TestFolder m_folder;
};

TEST_F(VolumesTest, MountedDiscIsFoundByLabelIgnoringCaseUntilUnmounted) {
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), std::nullopt);
  plat::MountVolume("Game_Disc_1", m_folder.Path());
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), m_folder.Path());
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_2"), std::nullopt);
  plat::UnmountVolume("game_disc_1");
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), std::nullopt);
}

TEST_F(VolumesTest, DriveFolderAnswersOnceItsLabelFileAppears) {
  const auto drive = m_folder.Path() / "drive";
  std::filesystem::create_directory(drive);
  // The missing folder is registered first, so the lookup has to get past it to reach the drive.
  plat::AddDriveFolder(m_folder.Path() / "missing");
  plat::AddDriveFolder(drive);
  EXPECT_EQ(plat::ReadVolumeLabel(drive), std::nullopt);
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), std::nullopt);
  // No second AddDriveFolder follows, so the lookup has to read the folder afresh. The label is
  // the first line without its trailing blanks and carriage return; ReadVolumeLabel keeps its
  // lower case and the search ignores it.
  m_folder.Write("drive/.volume-label", "game_disc_1  \r\nignored\n");  // the disc is inserted
  EXPECT_EQ(plat::ReadVolumeLabel(drive), "game_disc_1");
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), drive);
}

// A fake system: device files under dev/, by-label links to them (relative, as
// the system makes them) and a mountinfo file each case writes.
class MountedLabelTest : public ::testing::Test {
 protected:
  // mountinfo lists real paths, so the base is made canonical before lines are built from it.
  // m_folder must stay declared above m_base, which is initialised from it.
  MountedLabelTest() : m_base(std::filesystem::canonical(m_folder.Path())) {
    for (const char* device : {"sda1", "sdb1", "sdc1", "sdd1", "sde1", "my dev"}) {
      m_folder.Write(std::filesystem::path("dev") / device, "");
    }
    // In a link name \x20 is a space and \x5c a backslash, so the third label reads GAME DISC\2.
    // ZZ is not hexadecimal and \x4 is a digit short, so that name stays undecoded. sde1 gets no
    // link, and DANGLING points to a device that is never made.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"GAME_DISC_1", "sda1"},
        {"OTHER", "sdb1"},
        {R"(GAME\x20DISC\x5c2)", "sdc1"},
        {R"(BAD\xZZ\x4)", "sdd1"},
        {"SPACED", "my dev"},
        {"DANGLING", "gone"}};
    std::filesystem::create_directory(m_base / "by-label");
    for (const auto& [label, device] : links) {
      std::filesystem::create_symlink(std::filesystem::path("../dev") / device, m_base / "by-label" / label);
    }
  }

  // One mountinfo line; the optional fields sit between the options and "-".
  std::string Line(const std::string& mountPoint, const std::string& source,
                   const std::string& optional = "shared:1") const {
    // An empty optional leaves two blanks before the dash, which must not count as a field.
    // mountPoint has to come already escaped; m_base goes in as it is.
    return "36 25 11:0 / " + m_base.native() + mountPoint + " ro,nosuid " + optional + " - iso9660 " + source +
           " ro\n";
  }
  std::string Dev(const std::string& device) const { return m_base.native() + "/dev/" + device; }

  TestFolder m_folder;
  std::filesystem::path m_base;
};

TEST_F(MountedLabelTest, LabelOfTheFileSystemMountedAtTheFolder) {
  struct Case {
    const char* why;
    std::string drive;
    std::optional<std::string> mountInfo;  // nullopt: no mountinfo file
    const char* labelFolder;
    std::optional<std::string> expected;
  };
  const std::string b = m_base.native();
  // Escapes in mountinfo are three octal digits: \040 is 32, a space, and \134 is 64 + 24 + 4 =
  // 92, a backslash. \400 would be 256, more than a byte holds. The malformed lines stop after the
  // mount point, lack the dash, end at the dash or lack the source.
  const Case cases[] = {
      {"plain mount", "disc", Line("/disc", Dev("sda1")), "by-label", "GAME_DISC_1"},
      {"no optional fields", "disc", Line("/disc", Dev("sda1"), ""), "by-label", "GAME_DISC_1"},
      {"several optional fields", "disc", Line("/disc", Dev("sdb1"), "shared:1 master:2"), "by-label", "OTHER"},
      {"mount point with space, tab and backslash", "my disc\tA\\1",
       Line(R"(/my\040disc\011A\1341)", Dev("sda1")), "by-label", "GAME_DISC_1"},
      {"mount point with a newline", "two\nlines", Line(R"(/two\012lines)", Dev("sda1")), "by-label",
       "GAME_DISC_1"},
      {"an incomplete escape stays as written", R"(tail\12)", Line(R"(/tail\12)", Dev("sda1")), "by-label",
       "GAME_DISC_1"},
      {"an escape above one byte stays as written", R"(big\400)", Line(R"(/big\400)", Dev("sda1")),
       "by-label", "GAME_DISC_1"},
      {"escaped source device", "disc", Line("/disc", Dev(R"(my\040dev)")), "by-label", "SPACED"},
      {"label with hex escapes", "disc", Line("/disc", Dev("sdc1")), "by-label", "GAME DISC\\2"},
      {"a bad hex escape stays as written", "disc", Line("/disc", Dev("sdd1")), "by-label", R"(BAD\xZZ\x4)"},
      {"the last mount at a point hides the earlier", "disc",
       Line("/disc", Dev("sda1")) + Line("/disc", Dev("sdb1")), "by-label", "OTHER"},
      {"the parent is mounted, not the folder", "disc", Line("", Dev("sda1")), "by-label", std::nullopt},
      {"a folder inside is mounted, not the folder", "disc", Line("/disc/inner", Dev("sda1")), "by-label",
       std::nullopt},
      {"a device without a label", "disc", Line("/disc", Dev("sde1")), "by-label", std::nullopt},
      {"a source that is no device", "disc", Line("/disc", "tmpfs"), "by-label", std::nullopt},
      {"no by-label folder", "disc", Line("/disc", Dev("sda1")), "absent", std::nullopt},
      {"no mountinfo file", "disc", std::nullopt, "by-label", std::nullopt},
      {"a drive folder that does not exist", "", Line("/absent", Dev("sda1")), "by-label", std::nullopt},
      {"malformed lines only", "disc",
       "\ngarbage\n1 2 3 4 " + b + "/disc\n36 25 11:0 / " + b + "/disc ro shared:1 iso9660 " + Dev("sda1") +
           " ro\n36 25 11:0 / " + b + "/disc ro shared:1 x -\n36 25 11:0 / " + b + "/disc ro - iso9660\n",
       "by-label", std::nullopt},
      {"malformed lines before a good one", "disc",
       "garbage\n1 2 3 4 " + b + "/disc\n36 25 11:0 / " + b + "/disc ro - iso9660\n" +
           Line("/disc", Dev("sda1")),
       "by-label", "GAME_DISC_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto drive = c.drive.empty() ? m_base / "absent" : m_base / c.drive;
    if (!c.drive.empty()) std::filesystem::create_directories(drive);
    // Drops the previous case's file, so that a case without mountInfo really runs without one.
    std::filesystem::remove(m_base / "mountinfo");
    if (c.mountInfo) m_folder.Write("mountinfo", *c.mountInfo);
    const plat::MountSources sources{m_base / "mountinfo", m_base / c.labelFolder};
    EXPECT_EQ(plat::ReadMountedLabel(drive, sources), c.expected);
  }
}

TEST_F(MountedLabelTest, LabelFileComesBeforeTheMountedLabel) {
  std::filesystem::create_directories(m_base / "disc");
  std::filesystem::create_directory_symlink(m_base / "disc", m_base / "link");
  m_folder.Write("mountinfo", Line("/disc", Dev("sda1")));
  const plat::MountSources sources{m_base / "mountinfo", m_base / "by-label"};
  EXPECT_EQ(plat::ReadVolumeLabel(m_base / "disc", sources), "GAME_DISC_1");
  EXPECT_EQ(plat::ReadVolumeLabel(m_base / "link", sources), "GAME_DISC_1");  // mountinfo lists real paths
  m_folder.Write("disc/.volume-label", "WRITTEN\n");
  EXPECT_EQ(plat::ReadVolumeLabel(m_base / "disc", sources), "WRITTEN");
  // This folder has no mountinfo line either, so nothing else could supply a label.
  std::filesystem::create_directories(m_base / "other/.volume-label");
  EXPECT_EQ(plat::ReadVolumeLabel(m_base / "other", sources), std::nullopt)
      << "a folder in the label file's place is no label, not an empty one";
}

}  // namespace
