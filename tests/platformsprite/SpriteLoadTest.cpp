/*
 * Checks which files the loaders accept and what a refused load leaves behind. TwoFrames supplies
 * a well-formed file; the tests cut it, lengthen it, overwrite single fields or hand it to the
 * wrong loader, and name the error they expect. ExpectRefused then asks the same block for its
 * frames and for a draw, since an error code alone doesn't show that the block is unusable. Field
 * positions come from the format's constants and from offsets read out of the file, so they follow
 * the pictures.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/sprite/SpriteFormat.h"
#include "tests/platformsprite/SpriteTestSupport.h"

using namespace sprite_test;
namespace format = plat::sprite_format;

namespace {

using SpriteLoadTest = SpriteLibraryFixture;

std::vector<uint8_t> TwoFrames() {
  return SpriteFile({{Picture({".AB.", "C..D", "ABCD"}), 1, 2}, {Picture({"AA", ".A"}), 0, 0}});
}

uint32_t U32(const std::vector<uint8_t>& file, size_t at) { return format::Load<uint32_t>(file.data() + at); }

// A refused block is no sprite: no frames, nothing drawn.
void ExpectRefused(std::vector<uint8_t>& block, const std::string& why) {
  EXPECT_EQ(Spr_GetNb(block.data()), 0) << why;
  std::vector<uint32_t> pixels(64);
  const SprTarget target{pixels.data(), 8, 0, 8, 0, 8};
  EXPECT_NE(Spr_Aff(block.data(), &target, 0, 0, 0), SPR_OK) << why;
}

TEST_F(SpriteLoadTest, EveryTruncationAndAnyExtraByteIsRefused) {
  const std::vector<uint8_t> file = TwoFrames();
  std::vector<uint8_t> whole = Load(file);
  EXPECT_EQ(Spr_GetNb(whole.data()), 2);
  for (size_t length = 1; length < file.size(); ++length) {
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    std::vector<uint8_t> block = Load(cut, &Spr_Load, SPR_ERR_READ, "cut");
    // The magic fills the first four bytes. A shorter block can't hold it, so only the load's
    // error is checked there.
    if (length >= 4) ExpectRefused(block, "cut at " + std::to_string(length));
  }
  std::vector<uint8_t> longer = file;
  longer.push_back(0);
  std::vector<uint8_t> block = Load(longer, &Spr_Load, SPR_ERR_READ, "long");
  ExpectRefused(block, "one byte too many");
}

TEST_F(SpriteLoadTest, DamagedTablesAndRowsAreRefusedAtLoad) {
  const std::vector<uint8_t> file = TwoFrames();
  // Follows the file's own offsets: the header gives the piece table, the first piece its row
  // table, and that table's first entry the first row.
  const uint32_t pieces = U32(file, format::kPieceTableAt), state = U32(file, format::kStateAt);
  const uint32_t rows = U32(file, pieces + format::kPieceRowsAt);
  const uint32_t firstRow = U32(file, rows);
  struct Damage {
    size_t at;
    uint32_t value;
    size_t width;
    const char* why;
  };
  // The file keeps its length, so the read succeeds and the error must come from checking the
  // contents. Some values are only just wrong, such as width 3 for a picture of four columns.
  const Damage damages[] = {
      {0, 0x4C575053, 4, "a sprite-world magic"},
      {format::kVersionAt, 2, 2, "another version"},
      {format::kFrameCountAt, 0, 4, "no frames"},
      {format::kFrameCountAt, 0x10000000, 4, "more frames than the file holds"},
      {format::kFrameTableAt + 0, 0, 4, "frame table over the header"},
      {format::kPieceCountAt, 1, 4, "a frame whose piece is missing"},
      {format::kStateAt, state - 4, 4, "state not at the end"},
      {format::kPaletteAt, U32(file, format::kPaletteAt) + 2, 4, "palette not aligned"},
      {format::kFaceSizeAt, 512, 4, "a face size in a sprite"},
      {pieces + format::kPieceHeightAt, 300, 2, "more rows than stored"},
      {pieces + format::kPieceWidthAt, 3, 2, "runs wider than the frame"},
      {pieces + format::kPieceRowsAt, state, 4, "row table inside the state"},
      {pieces + format::kPieceRowsAt, 8, 4, "row table inside the header"},
      {pieces + format::kPieceFaceAt, 1, 4, "a face in a sprite"},
      {pieces + format::kPieceXAt, 0x7FFFFFFF, 4, "an offset far past any screen"},
      {rows, state - 1, 4, "a row that starts on the file's last byte"},
      {firstRow, 0x7FFF, 2, "a run count past the file"},
      {firstRow + 4, 0xFFFF, 2, "an opaque run past the file"},
  };
  for (const Damage& damage : damages) {
    std::vector<uint8_t> damaged = file;
    // Copies the low bytes of the value, which come first on a little-endian machine: version 2
    // with width 2 writes 02 00 and leaves the following field alone.
    std::memcpy(damaged.data() + damage.at, &damage.value, damage.width);
    std::vector<uint8_t> block = Load(damaged, &Spr_Load, SPR_ERR_FORMAT, "damaged");
    ExpectRefused(block, damage.why);
  }
}

TEST_F(SpriteLoadTest, EachLoaderTakesOnlyItsOwnKind) {
  const std::vector<uint8_t> world = SpriteWorldFile(64, {{{{Picture({"AB"}), 0, 3, 4}}}});
  std::vector<uint8_t> asSprite = Load(world, &Spr_Load, SPR_ERR_FORMAT, "world");
  std::vector<uint8_t> asWorld = Load(TwoFrames(), &Spw_Load, SPR_ERR_FORMAT, "sprite");
  // The same bytes load here, so Spr_Load refused them for their kind and not for damage.
  std::vector<uint8_t> good = Load(world, &Spw_Load, SPR_OK, "world");
  EXPECT_EQ(Spr_GetNb(good.data()), 1);
  SprSize size;
  EXPECT_EQ(Spr_Gett(good.data(), 0, &size), SPR_ERR_FORMAT) << "sprite calls refuse a sprite-world block";
}

TEST_F(SpriteLoadTest, MissingFilesAndMissingCallbacksFail) {
  std::vector<uint8_t> block(4096);
  EXPECT_EQ(Spr_Load("nothing", block.data()), SPR_ERR_OPEN);
  EXPECT_EQ(Spr_Load(nullptr, block.data()), SPR_ERR_ARGUMENT);
  Spr_Release();
  // The file is added, but Install isn't called again after the release, so the error can't be
  // about a missing file.
  m_files.Add("sprite", TwoFrames());
  EXPECT_EQ(Spr_Load("sprite", block.data()), SPR_ERR_NO_CALLBACKS);
}

TEST_F(SpriteLoadTest, TheFileIsReadThroughTheCallbacksIntoABlockOfItsSize) {
  const std::vector<uint8_t> file = TwoFrames();
  // The library never writes past a block of the file's size: a guard
  // after the block stays as it was.
  std::vector<uint8_t> block(file.size() + 16, 0xA5);
  // The fixture's Load allocates exactly the file's size, so the test calls Spr_Load itself to
  // have room for the 16 guard bytes.
  m_files.Add("sprite", file);
  ASSERT_EQ(Spr_Load("sprite", block.data()), SPR_OK);
  for (size_t i = file.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5) << i;
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(U32(file, format::kStateAt)),
                         block.begin()))
      << "everything before the state is the file itself";
}

}  // namespace
