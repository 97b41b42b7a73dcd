#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "FaceFixture.h"

using facetest::FaceHarness;

namespace {

using Flat = VertexContent<false, false, 0>;
using All = VertexContent<true, true, 2>;

struct Lists {
  std::vector<CBatchVertex> vertices;
  std::vector<CBatchPolygon> polygons;
  DeferredLists Deferred(uint32_t tag = 0) { return {vertices, polygons, tag}; }
};

TEST(FaceClipTest, PackingTruncatesAndSaturatesUnsigned) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float in;
    uint32_t out;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {1.5f, 255}, {-0.5f, 255}, {-0.003f, 0}, {0.0f, 0},
               {nan, 255},  {1e30f, 255}, {-1e30f, 255}, {std::numeric_limits<float>::infinity(), 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(PackColourTruncated(CFloatColor(c.in, 0.0f, 0.0f, 0.0f)), c.out << 16) << c.in;
  }
  EXPECT_EQ(PackColourTruncated(CFloatColor(1.0f, 0.5f, 0.0f, 1.0f)), 0xFFFF7F00u);
}

TEST(FaceClipTest, EveryByteSurvivesUnpackingAndPacking) {
  for (uint32_t c = 0; c < 256; ++c) {
    const uint32_t argb = c << 24 | c << 16 | (255 - c) << 8 | c;
    EXPECT_EQ(PackColourTruncated(UnpackColour(argb)), argb);
  }
}

TEST(FaceClipTest, FieldMasksFollowTheContent) {
  EXPECT_EQ((VertexContent<false, false, 0>::kFieldMask), 0x0u);
  EXPECT_EQ((VertexContent<true, false, 0>::kFieldMask), 0x1u);
  EXPECT_EQ((VertexContent<false, true, 0>::kFieldMask), 0x2u);
  EXPECT_EQ((VertexContent<false, false, 1>::kFieldMask), 0x4u);
  EXPECT_EQ((VertexContent<true, true, 1>::kFieldMask), 0x7u);
  EXPECT_EQ((VertexContent<false, false, 2>::kFieldMask), 0xCu);
  EXPECT_EQ((VertexContent<true, false, 2>::kFieldMask), 0xDu);
  EXPECT_EQ((VertexContent<true, true, 2>::kFieldMask), 0xFu);
}

TEST(FaceClipTest, WholeFaceDepthIsTheSumTimesOneThird) {
  FaceHarness h;
  h.AddTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 4});
  Lists lists;
  lists.vertices.resize(7);
  DeferredLists deferred = lists.Deferred(9);
  DeferFace<All>(h.Source(), h.Face(0), nullptr, 5, deferred);
  ASSERT_EQ(lists.polygons.size(), 1u);
  const CBatchPolygon& p = lists.polygons[0];
  EXPECT_EQ(std::bit_cast<uint32_t>(p.depth), 0x3ED55556u);
  EXPECT_EQ(p.firstVertex, 7u);
  EXPECT_EQ(p.count, 3u);
  EXPECT_EQ(p.fieldMask, 0xFu);
  EXPECT_EQ(p.secondKey, 5u);
  EXPECT_EQ(p.passWord, 9u);
  for (int k = 0; k < 3; ++k) {
    const CBatchVertex& v = lists.vertices[7 + k];
    EXPECT_EQ(v.diffuse, h.diffuse[k]);
    EXPECT_EQ(v.specular, h.specular[k]);
    EXPECT_EQ(v.u1, h.tex1[k].u);
    EXPECT_EQ(v.rhw, h.screen[k].rhw);
  }
}

TEST(FaceClipTest, FlatContentKeepsTheDefaults) {
  FaceHarness h;
  h.AddTriangle({0, 0, 0.5f}, {1, 0, 2}, {0, 1, 2});
  Lists lists;
  DeferredLists deferred = lists.Deferred();
  ClipDeferFace<Flat>(h.camera, h.Source(), h.Face(0), nullptr, 0, deferred);
  EXPECT_EQ(lists.polygons[0].fieldMask, 0u);
  for (const CBatchVertex& v : lists.vertices) {
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v.specular, 0u);
    EXPECT_EQ(v.u0, 0.0f);
    EXPECT_EQ(v.u1, 0.0f);
  }
}

// Inside/outside patterns of the three corners at one plane: the corners
// kept in order, -1 for a crossing.
TEST(FaceClipTest, OutsideCornersAreCutInWalkOrder) {
  struct Case {
    float z[3];
    int count;
    int sequence[4];  // corner number kept, or -1 for a crossing
  } cases[] = {
      {{2, 2, 0.5f}, 4, {-1, 0, 1, -1}},  {{0.5f, 2, 2}, 4, {-1, -1, 1, 2}}, {{2, 0.5f, 2}, 4, {0, -1, -1, 2}},
      {{0.5f, 0.5f, 2}, 3, {-1, -1, 2}},  {{2, 0.5f, 0.5f}, 3, {-1, 0, -1}}, {{0.5f, 2, 0.5f}, 3, {-1, 1, -1}},
      {{5, 5, 20}, 4, {-1, 0, 1, -1}},    {{20, 5, 5}, 4, {-1, -1, 1, 2}},   {{20, 20, 5}, 3, {-1, -1, 2}},
      {{5, 20, 20}, 3, {-1, 0, -1}},      {{20, 5, 20}, 3, {-1, 1, -1}},     {{5, 20, 5}, 4, {0, -1, -1, 2}},
  };
  for (const Case& c : cases) {
    FaceHarness h;
    h.AddTriangle({-1, -1, c.z[0]}, {1, -1, c.z[1]}, {0, 1, c.z[2]});
    Lists lists;
    DeferredLists deferred = lists.Deferred();
    ClipDeferFace<All>(h.camera, h.Source(), h.Face(0), nullptr, 0, deferred);
    ASSERT_EQ(lists.polygons[0].count, static_cast<uint32_t>(c.count));
    const bool nearPlane = c.z[0] < 1 || c.z[1] < 1 || c.z[2] < 1;
    float sum = 0.0f;
    for (int i = 0; i < c.count; ++i) {
      const CBatchVertex& v = lists.vertices[i];
      sum += v.rhw;
      if (c.sequence[i] < 0) {
        EXPECT_EQ(v.rhw, nearPlane ? 1.0f : 0.1f);
        EXPECT_NEAR(v.z, nearPlane ? 0.0f : 1.0f, 1e-6);
      } else {
        EXPECT_EQ(v.x, h.screen[c.sequence[i]].x);
        EXPECT_EQ(v.diffuse, h.diffuse[c.sequence[i]]);
      }
    }
    EXPECT_EQ(lists.polygons[0].depth, sum / static_cast<float>(c.count));
  }
}

TEST(FaceClipTest, NearAndFarCornersAreCutAtTheNearPlaneOnly) {
  FaceHarness h;
  h.AddTriangle({-1, -1, 0.5f}, {1, -1, 20}, {0, 1, 5});
  Lists lists;
  DeferredLists deferred = lists.Deferred();
  ClipDeferFace<Flat>(h.camera, h.Source(), h.Face(0), nullptr, 0, deferred);
  ASSERT_EQ(lists.polygons[0].count, 4u);
  EXPECT_GT(lists.vertices[2].z, 1.0f);  // corner 1 keeps its own record
  EXPECT_EQ(lists.vertices[2].x, h.screen[1].x);
}

TEST(FaceClipTest, AdjacentFacesShareTheirCutEdgeBitForBit) {
  FaceHarness h;
  const uint16_t a = h.AddVertex(-1.3f, 0.7f, 0.4f);
  const uint16_t b = h.AddVertex(0.9f, -0.2f, 3.7f);
  const uint16_t c = h.AddVertex(1.1f, 1.9f, 2.3f);
  const uint16_t d = h.AddVertex(-2.2f, -1.7f, 6.1f);
  h.AddFace(a, b, c);
  h.AddFace(b, a, d);
  Lists lists;
  DeferredLists deferred = lists.Deferred();
  ClipDeferFace<Flat>(h.camera, h.Source(), h.Face(0), nullptr, 0, deferred);
  ClipDeferFace<Flat>(h.camera, h.Source(), h.Face(1), nullptr, 0, deferred);
  // The crossing on edge a-b: face 0 walks it a to b, face 1 b to a.
  bool found = false;
  for (uint32_t i = 0; i < lists.polygons[0].count && !found; ++i) {
    for (uint32_t j = lists.polygons[1].firstVertex; j < lists.vertices.size(); ++j) {
      const CBatchVertex& p = lists.vertices[i];
      const CBatchVertex& q = lists.vertices[j];
      if (p.rhw == 1.0f && q.rhw == 1.0f && std::fabs(p.x - q.x) < 0.01f && std::fabs(p.y - q.y) < 0.01f) {
        EXPECT_EQ(std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(q.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(p.y), std::bit_cast<uint32_t>(q.y));
        found = true;
      }
    }
  }
  EXPECT_TRUE(found);
}

TEST(FaceClipTest, CutAttributesLieBetweenTheEdgeCorners) {
  FaceHarness h;
  h.AddTriangle({-1, -1, 0.5f}, {1, -1, 2}, {0, 1, 3});
  Lists lists;
  DeferredLists deferred = lists.Deferred();
  ClipDeferFace<All>(h.camera, h.Source(), h.Face(0), nullptr, 0, deferred);
  // Vertex 0 lies on edge 2 to 0, vertex 1 on edge 0 to 1.
  const auto between = [](float v, float a, float b) { return v >= std::fmin(a, b) && v <= std::fmax(a, b); };
  EXPECT_TRUE(between(lists.vertices[0].u0, h.tex0[2].u, h.tex0[0].u));
  EXPECT_TRUE(between(lists.vertices[1].u1, h.tex1[0].u, h.tex1[1].u));
  const uint32_t red = (lists.vertices[1].diffuse >> 16) & 0xFF;
  EXPECT_TRUE(between(float(red), float((h.diffuse[0] >> 16) & 0xFF), float((h.diffuse[1] >> 16) & 0xFF)));
}

}  // namespace
