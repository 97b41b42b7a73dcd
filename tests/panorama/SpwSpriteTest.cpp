// The polygon a sprite-world figure's quad leaves in front of the view
// camera's near plane with the hardware renderer.
#include <gtest/gtest.h>

#include <vector>

#include "panorama/SpwSprite.h"

namespace {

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
