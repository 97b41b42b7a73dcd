// The pieces a sprite-world figure is drawn in with the hardware renderer:
// the scratch texture and tiles a zone of a face takes, and the polygon a
// zone's quad leaves in front of the view camera's near plane.
#include <gtest/gtest.h>

#include <vector>

#include "panorama/SpwSprite.h"

namespace {

struct Tile {
  int side;
  SprZone zone;
  SprDestination clip;
};

std::vector<Tile> TilesOf(const SprZone& zone, const SprDestination& clip) {
  std::vector<Tile> tiles;
  CSpwSprite::ForEachTile(clip, zone, [&](int side, const SprDestination& tileClip, const SprZone& tile) {
    tiles.push_back({side, tile, tileClip});
  });
  return tiles;
}

SprDestination WholeFace() {
  SprDestination clip{};
  clip.clipBottom = 768;
  clip.clipRight = 768;
  return clip;
}

TEST(SpwTiles, AZoneTakesTheSmallestTextureItFitsInWithItsBorder) {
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

TEST(SpwTiles, ALargeZoneIsCutInto126PixelTilesInThe128PixelTexture) {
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
        EXPECT_EQ(tile.clip.clipRight, x + 126);
        EXPECT_EQ(tile.clip.clipBottom, y + 126);
        y += height;
      }
      x += width;
    }
  }
}

TEST(SpwTiles, ATilesClipStaysInsideTheVisiblePartOfTheFace) {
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

// A unit square at depth 10 with texture coordinates at its corners; the
// corners listed are moved behind the near plane (depth 1.5) to depth -8.5.
std::vector<CSpwSprite::Corner> Clip(std::initializer_list<int> behind) {
  CSpwSprite::Corner quad[4] = {{{0, 0, 10}, 0, 0}, {{1, 0, 10}, 1, 0}, {{1, 1, 10}, 1, 1}, {{0, 1, 10}, 0, 1}};
  for (int i : behind) quad[i].point.z = -8.5f;
  CSpwSprite::Corner out[5];
  const int count = CSpwSprite::ClipToNearPlane(quad, 1.5f, out);
  return std::vector<CSpwSprite::Corner>(out, out + count);
}

TEST(SpwNearClip, CornersBehindTheNearPlaneAreCutOffOneUnitBeyondIt) {
  struct Case {
    std::initializer_list<int> behind;
    size_t corners;
  };
  const Case cases[] = {{{}, 4}, {{0}, 5}, {{2}, 5}, {{1, 2}, 4}, {{3, 0}, 4}, {{0, 1, 2}, 3}, {{0, 1, 2, 3}, 0}};
  for (const Case& c : cases) {
    const std::vector<CSpwSprite::Corner> polygon = Clip(c.behind);
    EXPECT_EQ(polygon.size(), c.corners) << c.behind.size() << " behind";
    for (const CSpwSprite::Corner& corner : polygon) {
      EXPECT_TRUE(corner.point.z == 10.0f || corner.point.z == 2.5f) << corner.point.z;
      // Texture coordinates follow the point along its edge.
      EXPECT_FLOAT_EQ(corner.u, corner.point.x);
      EXPECT_FLOAT_EQ(corner.v, corner.point.y);
    }
  }
}

TEST(SpwNearClip, TheCutPointsKeepTheOrderOfTheQuadsEdges) {
  // Corner 1 behind: corner 0, the cut on edge 0-1, the cut on edge 1-2,
  // then corners 2 and 3.
  const std::vector<CSpwSprite::Corner> polygon = Clip({1});
  ASSERT_EQ(polygon.size(), 5u);
  const float cut = 7.5f / 18.5f;  // of the way from the corner in front
  EXPECT_FLOAT_EQ(polygon[0].point.x, 0.0f);
  EXPECT_FLOAT_EQ(polygon[1].point.x, cut);
  EXPECT_FLOAT_EQ(polygon[1].point.y, 0.0f);
  EXPECT_FLOAT_EQ(polygon[2].point.x, 1.0f);
  EXPECT_FLOAT_EQ(polygon[2].point.y, 1.0f - cut);
  EXPECT_FLOAT_EQ(polygon[3].point.y, 1.0f);
  EXPECT_FLOAT_EQ(polygon[4].point.x, 0.0f);
  // The first corner in front starts the polygon.
  EXPECT_FLOAT_EQ(Clip({0, 1})[0].point.x, 1.0f);
  EXPECT_FLOAT_EQ(Clip({0, 1})[0].point.y, 1.0f);
}

}  // namespace
