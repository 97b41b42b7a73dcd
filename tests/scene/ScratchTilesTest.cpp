// The scratch texture and tiles a zone of pixels is drawn with by the
// hardware renderer, for sprites and sprite-world figures alike.
#include <gtest/gtest.h>

#include <vector>

#include "scene/Sprite.h"

namespace {

// What one callback of ForEachScratchTile received: the texture side, the pixels to copy and the
// part of the face that may be drawn.
struct Tile {
  int side;
  SprZone zone;
  SprDestination clip;
};

// Keeps the tiles in callback order, which the tests below rely on when they index the result.
std::vector<Tile> TilesOf(const SprZone& zone, const SprDestination& clip) {
  std::vector<Tile> tiles;
  ForEachScratchTile(clip, zone, [&](int side, const SprDestination& tileClip, const SprZone& tile) {
    tiles.push_back({side, tile, tileClip});
  });
  return tiles;
}

// Value initialisation leaves the top and left at 0, so the clip is the full 768 x 768 face.
SprDestination WholeFace() {
  SprDestination clip{};
  clip.clipBottom = 768;
  clip.clipRight = 768;
  return clip;
}

// The longer side decides, and it needs 3 spare pixels: 13 + 3 = 16 fits the 16 texture, while 14
// + 3 = 17 moves up to 32. In the same way 125 is the last size that fits 128 whole.
TEST(ScratchTiles, AZoneTakesTheSmallestTextureItFitsInWithItsBorder) {
  struct Case {
    int width, height, side;
  };
  const Case cases[] = {{13, 5, 16}, {14, 5, 32}, {29, 29, 32}, {30, 1, 64},
                        {61, 61, 64}, {62, 3, 128}, {125, 2, 128}, {2, 125, 128}};
  for (const Case& c : cases) {
    const SprZone zone{40, 50, c.width, c.height};
    const std::vector<Tile> tiles = TilesOf(zone, WholeFace());
    ASSERT_EQ(tiles.size(), 1u) << c.width << " x " << c.height;
    EXPECT_EQ(tiles[0].side, c.side) << c.width << " x " << c.height;
    EXPECT_EQ(tiles[0].zone.width, c.width);
    EXPECT_EQ(tiles[0].clip.clipRight, 768) << "a small zone keeps the face's clip";
  }
}

// From 126 pixels on, the zone is cut: 300 x 130 gives columns of 126, 126 and 48 and rows of 126
// and 4, six tiles in all. An exact multiple such as 252 must not add an empty tile.
TEST(ScratchTiles, ALargeZoneIsCutInto126PixelTilesInThe128PixelTexture) {
  struct Case {
    int width, height;
    std::vector<int> widths, heights;  // columns outside, rows inside
  };
  const Case cases[] = {
      {126, 1, {126}, {1}},
      {300, 130, {126, 126, 48}, {126, 4}},
      {252, 126, {126, 126}, {126}},  // the empty third column and second row are skipped
  };
  for (const Case& c : cases) {
    const SprZone zone{10, 20, c.width, c.height};
    const std::vector<Tile> tiles = TilesOf(zone, WholeFace());
    ASSERT_EQ(tiles.size(), c.widths.size() * c.heights.size()) << c.width << " x " << c.height;
    size_t i = 0;
    int x = 10;
    for (int width : c.widths) {
      // Tiles come column by column, so y starts again at the zone's top for each column.
      int y = 20;
      for (int height : c.heights) {
        const Tile& tile = tiles[i++];
        EXPECT_EQ(tile.side, 128);
        EXPECT_EQ(tile.zone.x, x);
        EXPECT_EQ(tile.zone.y, y);
        EXPECT_EQ(tile.zone.width, width);
        EXPECT_EQ(tile.zone.height, height);
        // Each tile draws only its own part of the face.
        EXPECT_EQ(tile.clip.clipLeft, x);
        EXPECT_EQ(tile.clip.clipTop, y);
        // The clip spans a full 126 pixels even for a narrower tile: the 48 pixel column at x =
        // 262 is clipped at 388.
        EXPECT_EQ(tile.clip.clipRight, x + 126);
        EXPECT_EQ(tile.clip.clipBottom, y + 126);
        y += height;
      }
      x += width;
    }
  }
}

// The 300 x 200 zone gives three columns of two rows, so tile 2 is the top of the second column
// and tile 5 the bottom of the third. That last one starts at 252, beyond the clip's right edge of
// 150, and its range comes out empty.
TEST(ScratchTiles, ATilesClipStaysInsideTheVisiblePartOfTheFace) {
  SprDestination clip{};
  clip.clipTop = 100;
  clip.clipBottom = 180;
  clip.clipLeft = 0;
  clip.clipRight = 150;
  const std::vector<Tile> tiles = TilesOf({0, 0, 300, 200}, clip);
  ASSERT_EQ(tiles.size(), 6u);
  EXPECT_EQ(tiles[0].clip.clipTop, 100);
  EXPECT_EQ(tiles[0].clip.clipBottom, 180);
  EXPECT_EQ(tiles[0].clip.clipRight, 126);
  EXPECT_EQ(tiles[2].clip.clipLeft, 126);
  EXPECT_EQ(tiles[2].clip.clipRight, 150);
  EXPECT_EQ(tiles[5].clip.clipLeft, 252);
  EXPECT_EQ(tiles[5].clip.clipRight, 150) << "a tile outside the clip draws nothing";
}

}  // namespace
