/*
 * Runs the jp6tool command as a separate step on files in a test folder and judges it by exit
 * code, output and the files it leaves. The good path makes a grid file, splits it into JPEGs and
 * builds it again; the others feed it unreadable files, bad arguments and a truncated face. Input
 * that cannot be read gives exit code 1, wrong arguments give 2.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "panorama/Jp6Format.h"
#include "tests/TestFolder.h"
#include "tests/files/RunTool.h"
#include "tools/Jpeg.h"

namespace {

// Reads in binary so that no byte is translated. A file that cannot be opened comes back empty.
std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Jp6Tool, GridSplitAndBuildRoundTripInCubeOrder) {
  TestFolder folder;
  const std::string dir = folder.Path().string();
  ASSERT_EQ(RunTool("jp6tool grid " + dir + "/grid.jp6 64"), 0);
  ASSERT_EQ(RunTool("jp6tool split " + dir + "/grid.jp6 " + dir + "/face"), 0);
  std::string faces;
  for (int k = 0; k < 6; ++k) faces += " " + dir + "/face" + std::to_string(k) + ".jpg";
  ASSERT_EQ(RunTool("jp6tool build " + dir + "/again.jp6" + faces), 0);
  // Equality byte for byte requires the JPEG streams to pass through split and build unchanged.
  EXPECT_EQ(Bytes(folder.Path() / "grid.jp6"), Bytes(folder.Path() / "again.jp6"));

  // Face 0 is red, face 5 teal: the split keeps cube order.
  for (auto [face, red] : {std::pair{0, 200}, {5, 50}}) {
    const auto jpeg = Bytes(folder.Path() / ("face" + std::to_string(face) + ".jpg"));
    std::vector<uint8_t> rgb;
    std::string error;
    int width = 0, height = 0;
    ASSERT_TRUE(jpeg::Decompress(jpeg.data(), jpeg.size(), width, height, rgb, error)) << error;
    EXPECT_EQ(width, 64);
    const size_t inCell = (size_t(12) * 64 + 4) * 3;  // inside the second row of squares, first column
    // JPEG is lossy, so red may be off by up to 12, far less than the gap between 200 and 50.
    EXPECT_NEAR(rgb[inCell], red, 12) << "face " << face;
  }
}

TEST(Jp6Tool, RefusesWhatItCannotRead) {
  TestFolder folder;
  const std::string dir = folder.Path().string();
  // The temporary stream is closed at the end of this statement, so the tool finds the complete
  // file.
  std::ofstream(folder.Path() / "junk.jp6") << "JP6 but not really";
  EXPECT_EQ(RunTool("jp6tool split " + dir + "/junk.jp6 " + dir + "/f"), 1);
  EXPECT_EQ(RunTool("jp6tool split " + dir + "/missing.jp6 " + dir + "/f"), 1);
  EXPECT_EQ(RunTool("jp6tool grid " + dir + "/g.jp6 8"), 2);
  EXPECT_EQ(RunTool("jp6tool"), 2);
}

// A face cut short decodes with grey rows and only a warning from libjpeg:
// the tool refuses it.
TEST(Jp6Tool, BuildRefusesADamagedFace) {
  TestFolder folder;
  std::vector<uint8_t> rgb(32 * 32 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 % 251);  // busy, so that most bytes are the scan
  std::vector<uint8_t> face;
  std::string error;
  ASSERT_TRUE(jpeg::Compress(rgb.data(), 32, 32, 90, face, error)) << error;
  std::string faces;
  for (int k = 0; k < 6; ++k) {
    const std::filesystem::path path = folder.Path() / ("face" + std::to_string(k) + ".jpg");
    // Only face 3 is cut, to half its bytes, so the message must name that file among five intact
    // ones.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(face.data()), std::streamsize(k == 3 ? face.size() / 2 : face.size()));
    faces += " " + path.string();
  }
  std::string output;
  EXPECT_EQ(RunTool("jp6tool build " + (folder.Path() / "out.jp6").string() + faces, &output, true), 1);
  EXPECT_NE(output.find("face3.jpg: Premature end of JPEG file"), std::string::npos) << output;
  // A refused build leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.jp6"));
}

}  // namespace
