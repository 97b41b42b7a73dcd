// A shot against its reference: a match says nothing, a shot without a
// reference, of another size or beyond the tolerance leaves the frame seen
// (and the difference) in the output folder and names them.
#include <gtest/gtest.h>

#include <string>

#include "tests/TestFolder.h"
#include "tests/playthrough/ShotCheck.h"

namespace playthrough {
namespace {

// A frame of one colour with a square of another at its top-left corner.
Picture Frame(int width, int height, uint32_t colour, uint32_t square) {
  Picture frame{width, height, std::vector<uint32_t>(size_t(width * height), colour)};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) frame.pixels[size_t(y * width + x)] = square;
  }
  return frame;
}

class PlayThroughShot : public ::testing::Test {
 protected:
  TestFolder m_folder{"shot"};  // first: the folders below lie in it
  ShotFolders m_folders{m_folder / "references", m_folder / "output"};
  const std::string m_shot = "software_640x480/walk-01-hall";
  const Picture m_reference = Frame(16, 8, 0x204060, 0x204060);

  void SetUp() override { ASSERT_EQ(UpdateReference(m_folders, m_shot, m_reference), ""); }
  bool Written(const std::string& suffix) const {
    return std::filesystem::exists(m_folders.output / (m_shot + suffix));
  }
};

TEST_F(PlayThroughShot, TheReferenceIsTheFrameReducedAndAMatchSaysNothing) {
  Picture stored;
  std::string error;
  ASSERT_TRUE(ReadPng(m_folders.references / (m_shot + ".png"), stored, error)) << error;
  EXPECT_EQ(stored.width, 16 / kReduction);
  EXPECT_EQ(JudgeShot(m_folders, m_shot, m_reference), "");
  EXPECT_EQ(JudgeShot(m_folders, m_shot, Frame(16, 8, 0x204060 + kTolerance, 0x204060)), "") << "within the tolerance";
  EXPECT_FALSE(Written(".seen.png"));
}

TEST_F(PlayThroughShot, AShotBeyondTheToleranceLeavesWhatItSawAndTheDifference) {
  const std::string failure = JudgeShot(m_folders, m_shot, Frame(16, 8, 0x204060, 0xFFFFFF));
  EXPECT_NE(failure.find("4 pixels differ"), std::string::npos) << failure << ": the square, reduced to 2 x 2";
  EXPECT_NE(failure.find((m_folders.output / (m_shot + ".seen.png")).string()), std::string::npos) << failure;
  EXPECT_NE(failure.find((m_folders.output / (m_shot + ".diff.png")).string()), std::string::npos) << failure;
  Picture difference;
  std::string error;
  ASSERT_TRUE(ReadPng(m_folders.output / (m_shot + ".diff.png"), difference, error)) << error;
  EXPECT_EQ(difference.pixels[0], 0xFF0000u) << "the square in red";
  EXPECT_EQ(difference.pixels[3], 0x081018u) << "the rest dimmed";
  EXPECT_TRUE(Written(".seen.png"));
}

TEST_F(PlayThroughShot, AShotOfAnotherSizeOrWithoutReferenceLeavesWhatItSaw) {
  const std::string resized = JudgeShot(m_folders, m_shot, Frame(20, 8, 0x204060, 0x204060));
  EXPECT_NE(resized.find("10x4, its reference 8x4"), std::string::npos) << resized;
  EXPECT_TRUE(Written(".seen.png"));
  const std::string other = "software_640x480/walk-02-kitchen";
  const std::string missing = JudgeShot(m_folders, other, m_reference);
  EXPECT_EQ(missing.rfind("no reference ", 0), 0u) << missing;
  EXPECT_NE(missing.find("scripts/update-references.sh"), std::string::npos) << missing;
  EXPECT_TRUE(std::filesystem::exists(m_folders.output / (other + ".seen.png")));
}

}  // namespace
}  // namespace playthrough
