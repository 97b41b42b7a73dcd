/*
 * Builds small sprite worlds in memory, loads them with Spw_Load and checks what the library
 * draws, measures and hits on each of the six faces. Most tests share one world of three frames,
 * made by World for a given face size. The scaling test compares a frame drawn at several face
 * sizes with the same frame at the file's own size. The last test covers the writer, which must
 * refuse pieces that do not fit their face.
 */
#include <gtest/gtest.h>

#include "tests/platformsprite/SpriteTestSupport.h"

using namespace sprite_test;

namespace {

using SpriteWorldTest = SpriteLibraryFixture;

// A figure across the edge of faces 1 and 2 in frame 0; frame 1 on face 4
// alone; frame 2 empty.
const std::vector<std::string> kLeftPart = {"AB", ".C", "AA"};
const std::vector<std::string> kRightPart = {"D.", "DD"};

// Each piece is a picture, a face, then x and y. At face size 8 the left part, 2 wide at x 6, ends
// exactly at the edge, and the right part goes on from column 0 of face 2. A smaller face size
// would push the left part over the edge.
std::vector<uint8_t> World(int faceSize) {
  return SpriteWorldFile(faceSize, {
                                       {{{Picture(kLeftPart), 1, 6, 2}, {Picture(kRightPart), 2, 0, 3}}},
                                       {{{Picture({"E"}), 4, 0, 0}}},
                                       {},
                                   });
}

TEST_F(SpriteWorldTest, EachFaceShowsOnlyItsOwnPieces) {
  std::vector<uint8_t> block = Load(World(8), &Spw_Load);
  ASSERT_EQ(Spr_GetNb(block.data()), 3);
  for (int face = 0; face < 6; ++face) {
    Canvas canvas(8, 8, 32);
    canvas.Fill(0);
    const SprDestination destination = canvas.Whole();
    ASSERT_EQ(Spw_Aff(block.data(), &destination, 0, face), SPR_OK);
    int drawn = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) drawn += canvas.Get(x, y) != 0;
    }
    // The opaque pixels of the parts: 2 + 1 + 2 on face 1 and 1 + 2 on face 2. The other faces
    // must stay blank in frame 0.
    const int expected = face == 1 ? 5 : face == 2 ? 3 : 0;
    EXPECT_EQ(drawn, expected) << "face " << face;
    if (face == 1) {
      // The piece starts at (6, 2), so (7, 2) is the second letter of its first row, B. On face 2
      // the piece starts at (0, 3), and (1, 4) is the second D of its lower row.
      EXPECT_EQ(canvas.Get(7, 2), ScreenPixel(k32, Picture({"B"}).pixels[0]));
    } else if (face == 2) {
      EXPECT_EQ(canvas.Get(1, 4), ScreenPixel(k32, Picture({"D"}).pixels[0]));
    }
  }
  SprDestination clip{nullptr, 0, 0, 8, 0, 8};
  SprZone zone;
  ASSERT_EQ(Spw_Getz(block.data(), &clip, 0, 1, &zone), SPR_OK);
  EXPECT_EQ(zone.x, 6);
  EXPECT_EQ(zone.y, 2);
  EXPECT_EQ(zone.width, 2);
  EXPECT_EQ(zone.height, 3);
  ASSERT_EQ(Spw_zonetexture(block.data(), &clip, 2, 1, &zone), SPR_OK);
  EXPECT_EQ(zone.width, 0) << "an empty frame covers nothing";
  // The piece covers columns 6 and 7. A clip that starts at 7 leaves one column, and the zone's x
  // moves along with it.
  clip.clipLeft = 7;
  ASSERT_EQ(Spw_Getz(block.data(), &clip, 0, 1, &zone), SPR_OK);
  EXPECT_EQ(zone.x, 7);
  EXPECT_EQ(zone.width, 1) << "cut by the clip";
  // Frames run from 0 to 2 and faces from 0 to 5. The first number past either range gives the
  // same error.
  EXPECT_EQ(Spw_Aff(block.data(), &clip, 3, 1), SPR_ERR_FRAME);
  EXPECT_EQ(Spw_Aff(block.data(), &clip, 0, 6), SPR_ERR_FRAME);
}

// At a face size other than the file's, destination pixel d shows file pixel
// floor(d * file size / face size); hits and zones follow the drawn pixels.
TEST_F(SpriteWorldTest, FramesScaleToTheRealFaceSizeAndHitWhereTheyAreDrawn) {
  std::vector<uint8_t> block = Load(World(8), &Spw_Load);
  for (const int faceSize : {8, 16, 12, 5}) {
    ASSERT_EQ(Spw_SetFaceSize(faceSize), SPR_OK);
    // The file's face 1 as pixels of 8 x 8, to sample from.
    Canvas source(8, 8, 32);
    source.Fill(0);
    // The face size is set for the library and not for a block, so it has to change between the
    // two drawings. With 0 the world is drawn at the file's own size, which the 8 x 8 source
    // needs; the size under test is then set again before the scaled drawing.
    ASSERT_EQ(Spw_SetFaceSize(0), SPR_OK);
    SprDestination whole = source.Whole();
    ASSERT_EQ(Spw_Aff(block.data(), &whole, 0, 1), SPR_OK);
    ASSERT_EQ(Spw_SetFaceSize(faceSize), SPR_OK);

    Canvas canvas(faceSize, faceSize, 32);
    canvas.Fill(0);
    whole = canvas.Whole();
    ASSERT_EQ(Spw_Aff(block.data(), &whole, 0, 1), SPR_OK);
    // The box starts inside out, so the first drawn pixel sets all four edges.
    int left = faceSize, top = faceSize, right = 0, bottom = 0;
    for (int y = 0; y < faceSize; ++y) {
      for (int x = 0; x < faceSize; ++x) {
        // Integer division is the floor here. At face size 12, column 9 shows file column 9 * 8 /
        // 12 = 6. At 5 the columns show 0, 1, 3, 4 and 6, so file column 7 is lost.
        const uint32_t want = source.Get(x * 8 / faceSize, y * 8 / faceSize);
        ASSERT_EQ(canvas.Get(x, y), want) << "face size " << faceSize << " at " << x << ", " << y;
        const SprPoint point{x, y};
        ASSERT_EQ(Spw_Collision(block.data(), &point, 0, 1), want != 0 ? 1 : 0) << faceSize << ": " << x << ", " << y;
        if (want != 0) {
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1),
          bottom = std::max(bottom, y + 1);
        }
      }
    }
    // Shrunk, the frame loses rows and columns: its zone stays its rectangle.
    if (faceSize < 8) continue;
    SprZone zone;
    ASSERT_EQ(Spw_Getz(block.data(), &whole, 0, 1, &zone), SPR_OK);
    // The frame's rectangle, whose edge rows and columns hold opaque pixels.
    EXPECT_EQ(zone.x, left) << faceSize;
    EXPECT_EQ(zone.y, top) << faceSize;
    EXPECT_EQ(zone.x + zone.width, right) << faceSize;
    EXPECT_EQ(zone.y + zone.height, bottom) << faceSize;
  }
}

TEST_F(SpriteWorldTest, TextureHoldsTheFacesPartFromTexelOne) {
  std::vector<uint8_t> block = Load(World(64), &Spw_Load);
  // The fill value marks texels the call did not write, so a border cleared to 0 can be told from
  // memory left alone.
  std::vector<uint32_t> texels(16 * 16, 0xDEADBEEF);
  const SprDestination destination{texels.data(), 16, 0, 64, 0, 64};
  ASSERT_EQ(Spw_AffTexture(block.data(), &destination, 0, 0, 0, 2), SPR_OK);
  // Face 2 holds "D." over "DD" at (0, 3).
  const uint32_t d = 0xFF000000 | (Picture({"D"}).pixels[0] & 0xFFFFFF);
  // The 2 x 2 piece lies at texels 1 and 2 of each direction, inside a border of zeros one texel
  // wide, which makes a block of 4 x 4. Its place on the face, (0, 3), does not move it in the
  // texture.
  const uint32_t expected[4][4] = {{0, 0, 0, 0}, {0, d, 0, 0}, {0, d, d, 0}, {0, 0, 0, 0}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(texels[size_t(y) * 16 + x], expected[y][x]) << x << ", " << y;
  }
  EXPECT_EQ(texels[4], 0xDEADBEEFu) << "nothing past the border";
}

TEST_F(SpriteWorldTest, WriterRefusesPiecesOutsideTheirFace) {
  std::vector<uint8_t> file;
  std::string error;
  // In turn: x 7 plus width 2 passes the edge at 8, face 6 does not exist, and a face size of 0
  // has room for nothing. The last piece fits exactly, with 6 + 2 and 7 + 1 both 8.
  EXPECT_FALSE(plat::WriteSpriteWorldFile(8, {{{{Picture({"AB"}), 0, 7, 0}}}}, file, error));
  EXPECT_FALSE(plat::WriteSpriteWorldFile(8, {{{{Picture({"AB"}), 6, 0, 0}}}}, file, error));
  EXPECT_FALSE(plat::WriteSpriteWorldFile(0, {{{{Picture({"AB"}), 0, 0, 0}}}}, file, error));
  EXPECT_TRUE(plat::WriteSpriteWorldFile(8, {{{{Picture({"AB"}), 5, 6, 7}}}}, file, error)) << error;
}

}  // namespace
