/*
 * Prints cards through CPrintManager into real PDF files in a test folder, then checks the files
 * themselves: their names, their bytes and, where pdftoppm is installed, the pixels of the
 * rendered page. SetUp hands the folder over in s_folder, because the printer opener is a plain
 * function that cannot see the fixture, and installs OpenPdf for the manager to call. Other tests
 * make a job fail or stop halfway and check that no file is left under the printout's name. The
 * opener and the write fault outlive a test object, so both are put back after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/print/PdfPrintDevice.h"
#include "platform/system/WholeFile.h"
#include "save/PrintManager.h"
#include "tests/DevModeCore.h"
#include "tests/JpegMaker.h"
#include "tests/TestFolder.h"

namespace {

// The PDF printer at draft quality (75 dots per inch), printing into a test folder.
std::filesystem::path s_folder;
std::unique_ptr<plat::PrintDevice> OpenPdf(int quality, std::string& why) {
  // SetUp gives the manager -1, which must reach the opener unchanged. The 75 dpi stays fixed
  // whatever the quality, since the pixel numbers below are worked out for it.
  EXPECT_EQ(quality, -1);
  return plat::PdfPrintDevice::Open({s_folder, 75, false}, why);
}

// A picture read from a binary PPM file.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Rows follow each other without padding, three bytes a pixel: in a picture 621 wide, (1, 1)
  // starts at byte (621 + 1) * 3 = 1866. Nothing checks the range.
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
  bool IsDark(int x, int y) const { return At(x, y)[0] < 100 && At(x, y)[1] < 100 && At(x, y)[2] < 100; }
};

Picture ReadPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  Picture picture;
  in >> magic >> picture.width >> picture.height >> maximum;
  // The >> before stops at the one whitespace byte that ends the header. Left unread, it would
  // become the first red value and shift every channel by one.
  in.get();
  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
  return picture;
}

class PdfPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_folder = output.Path();
    CPrintManager::SetPrinterOpener(&OpenPdf);
    game.Put("Bear.jpg", MakeJpeg(400, 300, [](int x, int y) { return Quadrants(x, y, 400, 300); }));
    manager.SetQuality(-1);
  }
  void TearDown() override { CPrintManager::SetPrinterOpener(nullptr); }
  // The cast holds because OpenPdf makes nothing but PDF devices. Call it after a print, when the
  // manager has opened its printer.
  const plat::PdfPrintDevice& Printer() { return static_cast<const plat::PdfPrintDevice&>(*manager.GetPrinter()); }

  DevModeCore game;
  TestFolder output;
  CPrintManager manager;
  // In order: chapter, sub-chapter, title, body, caption, picture title and picture file. Without
  // a chapter the title line moves to the top of the page.
  const CardTexts card{nullptr, nullptr, "Brown bear", "A bear of the woods.", nullptr, "Picture", "Bear.jpg"};
};

TEST_F(PdfPrintTest, EachJobIsOneNumberedFileAndTheSamePagesGiveTheSameBytes) {
  ASSERT_TRUE(manager.PrintCard(card));
  // Copied before the second job, after which LastFile names the newer file.
  const std::filesystem::path first = Printer().LastFile();
  ASSERT_TRUE(manager.PrintCard(card));
  const std::filesystem::path second = Printer().LastFile();
  EXPECT_EQ(first.filename(), "PrintCard-001.pdf");
  EXPECT_EQ(second.filename(), "PrintCard-002.pdf");
  const auto a = plat::ReadWholeFile(first), b = plat::ReadWholeFile(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->substr(0, 5), "%PDF-");
  EXPECT_TRUE(*a == *b) << "a PDF that carries no date is the same each time";
  EXPECT_EQ(a->find("CreationDate"), std::string::npos);
}

// A job that printed nothing (a card whose picture cannot be read) would be
// a blank page: it leaves no file, and its number is free again.
TEST_F(PdfPrintTest, AJobThatPrintsNoPageLeavesNoFile) {
  const CardTexts broken{nullptr, nullptr, "Brown bear", "A bear of the woods.", nullptr, "Picture", "Missing.jpg"};
  EXPECT_FALSE(manager.PrintCard(broken));
  EXPECT_TRUE(Printer().LastFile().empty());
  EXPECT_TRUE(std::filesystem::is_empty(output.Path()));
  // The number 001 shows that the failed job used none up.
  ASSERT_TRUE(manager.PrintCard(card));
  EXPECT_EQ(Printer().LastFile().filename(), "PrintCard-001.pdf");
}

TEST_F(PdfPrintTest, APrintedCardShowsItsTitleAndPictureWhereTheLayoutPutsThem) {
  if (!plat::IsCommandAvailable("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  ASSERT_TRUE(manager.PrintCard(card));
  const std::filesystem::path page = output.Path() / "page";
  const std::string command = "pdftoppm -r 75 -f 1 -l 1 -singlefile '" + Printer().LastFile().string() + "' '" +
                              page.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Picture picture = ReadPpm(page.string() + ".ppm");
  // A4 is 210 mm wide: 210 / 25.4 * 75 = 620.08, so 621 pixels.
  ASSERT_EQ(picture.width, 621) << "A4 at 75 dpi, rounded up";
  // The printable area starts a quarter inch in: 18.75 pixels at 75 dpi.
  const auto pixel = [&](int x, int y) { return picture.At(x + 19, y + 19); };
  // At 582 x 839: title line 16-37 from 11; the picture 265 high and 353
  // wide from (114, 53).
  const plat::PrintRect place{114, 53, 114 + 353, 53 + 265};
  // A quarter in from each side is the middle of a quadrant, far from the blurred borders between
  // colours: 353 / 4 = 88 and 265 / 4 = 66, so the first probe is at (202, 119). The last probe,
  // at (300, 45), is bare paper between title line and picture.
  const int quarterX = place.Width() / 4, quarterY = place.Height() / 4;
  struct Probe {
    int x, y;
    uint8_t r, g, b;
  };
  for (const Probe& p : {Probe{place.left + quarterX, place.top + quarterY, 255, 0, 0},
                         Probe{place.right - quarterX, place.top + quarterY, 0, 255, 0},
                         Probe{place.left + quarterX, place.bottom - quarterY, 0, 0, 255},
                         Probe{place.right - quarterX, place.bottom - quarterY, 255, 255, 255},
                         Probe{300, 45, 255, 255, 255}}) {
    const uint8_t* at = pixel(p.x, p.y);
    // The tolerance of 40 leaves room for what JPEG coding and scaling change in a flat colour.
    EXPECT_NEAR(at[0], p.r, 40) << p.x << "," << p.y;
    EXPECT_NEAR(at[1], p.g, 40) << p.x << "," << p.y;
    EXPECT_NEAR(at[2], p.b, 40) << p.x << "," << p.y;
  }
  int darkInTitle = 0, darkRightOfTitle = 0;
  for (int y = 16; y < 37; ++y) {
    for (int x = 11; x < 150; ++x) darkInTitle += picture.IsDark(x + 19, y + 19);
    for (int x = 300; x < 560; ++x) darkRightOfTitle += picture.IsDark(x + 19, y + 19);
  }
  EXPECT_GT(darkInTitle, 50) << "the title is printed at the left of its line";
  EXPECT_EQ(darkRightOfTitle, 0);
}

TEST_F(PdfPrintTest, AFolderThatCannotTakeFilesIsNoPrinter) {
  const std::filesystem::path file = output.Path() / "file";
  // A regular file stands where the path needs a folder, so "below" cannot be created under it.
  std::ofstream(file) << "x";
  std::string why;
  EXPECT_EQ(plat::PdfPrintDevice::Open({file / "below", 75, false}, why), nullptr);
  EXPECT_NE(why.find("cannot take the printed files"), std::string::npos) << why;
}

}  // namespace

namespace {

// A print used to be drawn straight into its file: a game stopped on the way
// left a cut PDF under the printout's own name.
TEST_F(PdfPrintTest, APrintStoppedOnItsWayLeavesNoFileUnderItsName) {
  plat::SetWriteFaultForTests(plat::WriteFault::KilledBeforeRename);
  const bool printed = manager.PrintCard(card);
  // Reset before the first expectation, so that the fault cannot spread to the print below or to
  // later tests.
  plat::SetWriteFaultForTests(plat::WriteFault::None);
  EXPECT_FALSE(printed);
  EXPECT_NE(Printer().LastError().find("cannot be written"), std::string::npos) << Printer().LastError();
  EXPECT_FALSE(std::filesystem::exists(output / "PrintCard-001.pdf"));

  std::string why;
  auto printer = plat::PdfPrintDevice::Open({output.Path(), 75, false}, why);
  ASSERT_NE(printer, nullptr) << why;
  ASSERT_TRUE(printer->StartDocument("Abandoned"));
  printer->StartPage();
  // Destroys the device with its document and page still open, as no call has ended either.
  printer.reset();
  EXPECT_FALSE(std::filesystem::exists(output / "Abandoned-001.pdf")) << "a document never ended";
}

}  // namespace
