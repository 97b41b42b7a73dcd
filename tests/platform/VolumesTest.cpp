#include "platform/system/Volumes.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

class VolumesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    plat::ClearDriveFolders();
    plat::UnmountVolume("GAME_DISC_1");
  }
  TempFolder m_folder;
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
  plat::AddDriveFolder(m_folder.Path() / "missing");
  plat::AddDriveFolder(drive);
  EXPECT_EQ(plat::ReadVolumeLabel(drive), std::nullopt);
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), std::nullopt);
  m_folder.Write("drive/.volume-label", "game_disc_1  \r\nignored\n");  // the disc is inserted
  EXPECT_EQ(plat::ReadVolumeLabel(drive), "game_disc_1");
  EXPECT_EQ(plat::FindVolumeByLabel("GAME_DISC_1"), drive);
}

}  // namespace
