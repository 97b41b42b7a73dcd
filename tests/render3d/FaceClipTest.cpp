/*
 * Checks how single triangles are cut at the camera's near and far planes, along with the colour
 * packing and interpolation the cuts depend on. Triangles are built by hand with outcodes and
 * projected records, then take one of two routes. The deferred functions append vertices and a
 * polygon with a depth key to vectors the test owns, so several faces can share one pair of lists.
 * The drawing functions write to the global RasterState buffer, which the tests read from its
 * start up to vertexEnd straight after a call. Where a cut must land exactly on a plane, or agree
 * between two faces, the comparison is exact; elsewhere it has a tolerance or a range.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <cmath>
#include <limits>

#include "ClipOracle.h"
#include "FaceFixture.h"
#include "HandMesh.h"

using facetest::FaceHarness;
using handmesh::HandMesh;

namespace {

using Flat = MeshFormat<false, false, 0>;
using All = MeshFormat<true, true, 2>;

// Owns the output of the deferred functions. The target from Deferred points into this object, so
// the object must outlive the target and stay where it is.
struct Lists {
  std::vector<CBatchVertex> vertices;
  std::vector<CBatchPolygon> polygons;
  // The two arguments come out in the polygon as secondKey and passWord; the whole-face test
  // passes 5 and 9 to tell them apart.
  DeferTarget Deferred(uint32_t companion = 0, uint32_t tag = 0) { return {&vertices, &polygons, nullptr, companion, tag}; }
};

TEST(FaceClipTest, PackingTruncatesAndSaturatesUnsigned) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float in;
    uint32_t out;
  } cases[] = {{1.0f, 255}, {0.5f, 127}, {1.5f, 255}, {-0.5f, 255}, {-0.003f, 0}, {0.0f, 0},
               {nan, 255},  {1e30f, 255}, {-1e30f, 255}, {std::numeric_limits<float>::infinity(), 255}};
  for (const auto& c : cases) {
    // The varied value is the first channel, red, which is why the expected byte is shifted by 16.
    EXPECT_EQ(PackColourTruncated(CFloatColor(c.in, 0.0f, 0.0f, 0.0f)), c.out << 16) << c.in;
  }
  EXPECT_EQ(PackColourTruncated(CFloatColor(1.0f, 0.5f, 0.0f, 1.0f)), 0xFFFF7F00u);
}

// Packing truncates, so a byte whose unpacked fraction times 255 fell just short of a whole number
// would come back one lower. All 256 values are tried for that reason. Green runs backwards so
// that a swap with another channel shows.
TEST(FaceClipTest, EveryByteSurvivesUnpackingAndPacking) {
  for (uint32_t c = 0; c < 256; ++c) {
    const uint32_t argb = c << 24 | c << 16 | (255 - c) << 8 | c;
    EXPECT_EQ(PackColourTruncated(CFloatColor(CColor{argb})), argb);
  }
}

// The depth key is the rhw sum times the float nearest a third, which is
// not always the sum divided by 3.
TEST(FaceClipTest, WholeFaceDepthIsTheSumTimesOneThird) {
  // For depths 2, 2, 4 the rhw sum is 0.5 + 0.5 + 0.25 = 1.25. Multiplied by the float nearest a
  // third it rounds to 0x3ED55556, while 1.25 / 3 would round to 0x3ED55555. Depths 1, 1, 1 give
  // exactly 1 because the product rounds back down. Depth 1 lies on the near plane, which counts
  // as inside.
  const struct {
    float z[3];
    uint32_t depthBits;
  } cases[] = {{{2, 2, 4}, 0x3ED55556}, {{1, 1, 2}, 0x3F555556}, {{1, 1, 1}, 0x3F800000}};
  for (const auto& c : cases) {
    FaceHarness h;
    h.AddTriangle({0, 0, c.z[0]}, {1, 0, c.z[1]}, {0, 1, c.z[2]});
    Lists lists;
    // Seven vertices are already in the list, so firstVertex has to be an index into the shared
    // list and not zero.
    lists.vertices.resize(7);
    DeferTarget deferred = lists.Deferred(5, 9);
    DeferWholeFace<All>(h.Source(), h.Face(0), deferred);
    ASSERT_EQ(lists.polygons.size(), 1u);
    const CBatchPolygon& p = lists.polygons[0];
    EXPECT_EQ(std::bit_cast<uint32_t>(p.depth), c.depthBits) << c.z[2];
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
      EXPECT_EQ(v.x, h.screen[k].x);
    }
  }
}

// Corner 0 is in front of the near plane, so the list holds both cut vertices and kept corners.
// Neither kind may pick up the harness's colours or texture pairs when the format has none.
TEST(FaceClipTest, FlatContentKeepsTheDefaults) {
  FaceHarness h;
  h.AddTriangle({0, 0, 0.5f}, {1, 0, 2}, {0, 1, 2});
  Lists lists;
  DeferTarget deferred = lists.Deferred();
  ClipDeferFace<Flat>(h.camera, h.Source(), h.Face(0), deferred);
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
  // The walk starts with the edge from corner 2 to corner 0, then takes 0 to 1 and 1 to 2. Each
  // edge first gives its crossing, if it has one, and then its end corner, if that is inside. For
  // depths 2, 2, 0.5 that is a crossing, corner 0, corner 1 and a crossing.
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
    DeferTarget deferred = lists.Deferred();
    ClipDeferFace<All>(h.camera, h.Source(), h.Face(0), deferred);
    ASSERT_EQ(lists.polygons[0].count, static_cast<uint32_t>(c.count));
    // Each case crosses just one plane, so one flag tells what its crossings must hold: rhw 1 and
    // z 0 at near 1, or rhw 0.1 and z 1 at far 10.
    const bool nearPlane = c.z[0] < 1 || c.z[1] < 1 || c.z[2] < 1;
    float sum = 0.0f;
    for (int i = 0; i < c.count; ++i) {
      const CBatchVertex& v = lists.vertices[i];
      // The depth check below is exact, so the rhw values are added in record order to round the
      // same way.
      sum += v.rhw;
      if (c.sequence[i] < 0) {
        EXPECT_EQ(v.rhw, nearPlane ? 1.0f : 0.1f);
        EXPECT_NEAR(v.z, nearPlane ? 0.0f : 1.0f, 1e-6);
      } else {
        EXPECT_EQ(v.x, h.screen[c.sequence[i]].x);
        EXPECT_EQ(v.diffuse, h.diffuse[c.sequence[i]]);
      }
    }
    // A cut polygon's key is the mean over its final corner count, 3 or 4, expected here as a
    // division and not as a product with a rounded third.
    EXPECT_EQ(lists.polygons[0].depth, sum / static_cast<float>(c.count));
  }
}

TEST(FaceClipTest, CutAttributesLieBetweenTheEdgeCorners) {
  FaceHarness h;
  h.AddTriangle({-1, -1, 0.5f}, {1, -1, 2}, {0, 1, 3});
  Lists lists;
  DeferTarget deferred = lists.Deferred();
  ClipDeferFace<All>(h.camera, h.Source(), h.Face(0), deferred);
  // Vertex 0 lies on edge 2 to 0, vertex 1 on edge 0 to 1.
  const auto between = [](float v, float a, float b) { return v >= std::fmin(a, b) && v <= std::fmax(a, b); };
  EXPECT_TRUE(between(lists.vertices[0].u0, h.tex0[2].u, h.tex0[0].u));
  EXPECT_TRUE(between(lists.vertices[1].u1, h.tex1[0].u, h.tex1[1].u));
  // Red falls along this edge, from 0xFF at corner 0 to 0x1F at corner 1, where the harness's step
  // overflows the byte. The range check therefore has to accept ends in either order.
  const uint32_t red = (lists.vertices[1].diffuse >> 16) & 0xFF;
  EXPECT_TRUE(between(float(red), float((h.diffuse[0] >> 16) & 0xFF), float((h.diffuse[1] >> 16) & 0xFF)));
}

// Each channel moves from the first colour toward the second and drops its fraction: from 0 to 255
// at 0.25 is 63.75, stored as 0x3F. A channel that is equal at both ends, such as the alpha 0x80,
// must stay unchanged.
TEST(FaceClipTest, ColoursInterpolateFromTheFirstCornerAndTruncate) {
  const struct {
    uint32_t from, to;
    float t;
    uint32_t expected;
  } cases[] = {
      {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF7F7F7F},
      {0x00000000, 0x00FF0000, 0.25f, 0x003F0000},
      {0x80FF0000, 0x800000FF, 0.5f, 0x807F007F},
      {0xFF000000, 0xFFFFFFFF, 0.25f, 0xFF3F3F3F},
  };
  for (const auto& c : cases) EXPECT_EQ(faceclip::InterpolateColour(c.from, c.to, c.t), c.expected);
}

TEST(FaceClipTest, EachFormatRecordsItsOwnFields) {
  // The mask has bit 1 for diffuse, 2 for specular, 4 for the first texture pair and 8 for the
  // second. Two-pair formats always carry the first pair as well, hence 12 and not 8.
  static_assert(FlatFormat::kFields == 0 && DiffuseFormat::kFields == 1 && SpecularFormat::kFields == 2 &&
                DiffuseSpecularFormat::kFields == 3 && Tex1Format::kFields == 4 && DiffuseTex1Format::kFields == 5 &&
                SpecularTex1Format::kFields == 6 && DiffuseSpecularTex1Format::kFields == 7 &&
                Tex2Format::kFields == 12 && DiffuseTex2Format::kFields == 13 && SpecularTex2Format::kFields == 14 &&
                DiffuseSpecularTex2Format::kFields == 15);
  CCamera camera;
  handmesh::SetUpCamera(camera);
  HandMesh mesh;
  mesh.AddTriangle(camera, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  std::vector<CBatchVertex> vertices;
  std::vector<CBatchPolygon> polygons;
  DeferTarget target{&vertices, &polygons, nullptr, 0, 0};
  DeferWholeFace<FlatFormat>(mesh.Arrays(), mesh.Face(0), target);
  DeferWholeFace<Tex1Format>(mesh.Arrays(), mesh.Face(0), target);
  DeferWholeFace<SpecularFormat>(mesh.Arrays(), mesh.Face(0), target);
  // Three faces of three corners share the list: 0 to 2 are flat, 3 to 5 have one texture pair and
  // 6 to 8 have specular. Indices 4 and 7 below are therefore corner 1 of the second and third
  // face.
  ASSERT_EQ(vertices.size(), 9u);
  EXPECT_EQ(polygons[0].fieldMask, 0u);
  EXPECT_EQ(vertices[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(vertices[0].specular, 0u);
  EXPECT_EQ(vertices[0].u0, 0.0f);
  EXPECT_EQ(vertices[4].u0, mesh.pairs0[1].u);
  EXPECT_EQ(vertices[4].v1, 0.0f);
  EXPECT_EQ(vertices[7].specular, mesh.specular[1]);
  EXPECT_EQ(vertices[7].diffuse, 0xFFFFFFFFu);
}

TEST(FaceClipTest, DeferredCutsKeepOnePlaneAndStartFromTheInsideCorner) {
  CCamera camera;
  handmesh::SetUpCamera(camera);
  std::vector<CBatchVertex> vertices;
  std::vector<CBatchPolygon> polygons;
  DeferTarget target{&vertices, &polygons, nullptr, 0, 0};
  HandMesh mesh;
  // The near cut of the example: corner 0 at the eye, corners 1 and 2 at depth 2.
  mesh.AddTriangle(camera, {0, 0, 0}, {1, 0, 2}, {0, 1, 2});
  ClipDeferFace<FlatFormat>(camera, mesh.Arrays(), mesh.Face(0), target);
  ASSERT_EQ(polygons[0].count, 4u);
  // The edge from corner 2 to corner 0 meets depth 1 halfway, at (0, 0.5, 1), which projects to y
  // = 120 + 100 * 0.5 = 170. The edge from 0 to 1 is cut at (0.5, 0, 1), giving x = 210. The key
  // below is (1 + 1 + 0.5 + 0.5) / 4 = 0.75.
  EXPECT_FLOAT_EQ(vertices[0].x, 160.0f);
  EXPECT_FLOAT_EQ(vertices[0].y, 170.0f);
  EXPECT_FLOAT_EQ(vertices[1].x, 210.0f);
  EXPECT_FLOAT_EQ(vertices[1].y, 120.0f);
  EXPECT_EQ(vertices[2].x, mesh.screen[1].x);
  EXPECT_EQ(vertices[3].y, mesh.screen[2].y);
  EXPECT_EQ(polygons[0].depth, 0.75f);
  // Both bits: cut at the near plane only; the far corner stays as projected.
  mesh.AddTriangle(camera, {0, 0, 0.5f}, {1, 0, 20}, {0, 1, 5});
  ClipDeferFace<DiffuseFormat>(camera, mesh.Arrays(), mesh.Face(1), target);
  ASSERT_EQ(polygons[1].count, 4u);
  // The flag byte still holds both crossing bits, 0x10 for near and 0x20 for far, on top of 0x80,
  // although only the near cut was made.
  EXPECT_EQ(polygons[1].clipFlags, 0xB0u);
  // This polygon starts at vertex 4. Its two near crossings come first, so offset 2 is corner 1 at
  // depth 20, which is the mesh's fifth vertex, screen[4].
  EXPECT_EQ(vertices[4 + 2].rhw, mesh.screen[4].rhw);
  EXPECT_EQ(vertices[4 + 0].rhw, 1.0f);
  // Far only: the new vertices lie on the far plane.
  mesh.AddTriangle(camera, {0, 0, 5}, {1, 0, 20}, {0, 1, 5});
  ClipDeferFace<FlatFormat>(camera, mesh.Arrays(), mesh.Face(2), target);
  ASSERT_EQ(polygons[2].count, 4u);
  EXPECT_FLOAT_EQ(vertices[8 + 1].rhw, 0.1f);
  EXPECT_FLOAT_EQ(vertices[8 + 2].rhw, 0.1f);
}

// The two faces run along edge a-b in opposite directions. If the cut were measured from whichever
// corner comes first, rounding could give two slightly different points and open a gap between
// neighbours.
TEST(FaceClipTest, FacesSharingACutEdgeCutItAtTheSamePoint) {
  CCamera camera;
  handmesh::SetUpCamera(camera);
  HandMesh mesh;
  const uint16_t a = mesh.AddVertex(camera, 0.3f, 0.1f, 0.25f);
  const uint16_t b = mesh.AddVertex(camera, 1.7f, 0.9f, 7.3f);
  mesh.AddFace(a, b, mesh.AddVertex(camera, 0.1f, 1.3f, 3.1f));
  mesh.AddFace(b, a, mesh.AddVertex(camera, 1.1f, -1.3f, 2.9f));
  std::vector<CBatchVertex> vertices;
  std::vector<CBatchPolygon> polygons;
  DeferTarget target{&vertices, &polygons, nullptr, 0, 0};
  ClipDeferFace<FlatFormat>(camera, mesh.Arrays(), mesh.Face(0), target);
  ClipDeferFace<FlatFormat>(camera, mesh.Arrays(), mesh.Face(1), target);
  // The crossing on edge a-b: the first polygon meets it leaving b toward a
  // (edge 0-1 enters), the second on its edge 1-2... find it by position.
  int shared = 0;
  for (uint32_t i = 0; i < polygons[0].count; ++i) {
    for (uint32_t j = 0; j < polygons[1].count; ++j) {
      const CBatchVertex& p = vertices[polygons[0].firstVertex + i];
      const CBatchVertex& q = vertices[polygons[1].firstVertex + j];
      // Each polygon has two vertices on the near plane, and only the one on a-b is common to
      // both. The loose tolerance finds that pair; the byte comparison then demands identical x,
      // y, z and rhw.
      if (p.rhw == 1.0f && q.rhw == 1.0f && std::fabs(p.x - q.x) < 1e-3f && std::fabs(p.y - q.y) < 1e-3f) {
        EXPECT_EQ(std::memcmp(&p, &q, 4 * sizeof(float)), 0);
        ++shared;
      }
    }
  }
  EXPECT_EQ(shared, 1);
}

// A deferred corner takes each field from the same field of the cut vertex,
// and only the fields its format asks for; the polygon sums its corners' rhw.
TEST(FaceClipTest, ADeferredCornerTakesEachFieldFromItsOwn) {
  ClipVertex vertex;
  // Every field holds a different value, so a field copied from the wrong place cannot pass. The
  // rhw of 0.125 is a power of two, which keeps the sum below exact.
  const float position[4] = {10.5f, 20.25f, 0.5f, 0.125f};
  std::copy(std::begin(position), std::end(position), vertex.position);
  vertex.diffuse = 0x11223344u;
  vertex.specular = 0x55667788u;
  vertex.pair0 = CTexCoord(0.1f, 0.2f);
  vertex.pair1 = CTexCoord(0.3f, 0.4f);
  const CBatchVertex blank;
  for (const uint32_t fields : {0u, BATCH_DIFFUSE, BATCH_SPECULAR, BATCH_FIRST_PAIR, BATCH_SECOND_PAIR, BATCH_ALL_FIELDS}) {
    Lists lists;
    DeferTarget target = lists.Deferred();
    faceclip::StartPolygon(target, 0, fields);
    for (int k = 0; k < 3; ++k) faceclip::AppendCorner(target, vertex, fields);
    ASSERT_EQ(lists.vertices.size(), 3u);
    const CBatchVertex& c = lists.vertices[2];
    EXPECT_EQ(c.x, 10.5f);
    EXPECT_EQ(c.y, 20.25f);
    EXPECT_EQ(c.z, 0.5f);
    EXPECT_EQ(c.rhw, 0.125f);
    const bool diffuse = fields & BATCH_DIFFUSE, specular = fields & BATCH_SPECULAR;
    const bool first = fields & BATCH_FIRST_PAIR, second = fields & BATCH_SECOND_PAIR;
    EXPECT_EQ(c.diffuse, diffuse ? vertex.diffuse : blank.diffuse) << fields;
    EXPECT_EQ(c.specular, specular ? vertex.specular : blank.specular) << fields;
    EXPECT_EQ(c.u0, first ? 0.1f : blank.u0) << fields;
    EXPECT_EQ(c.v0, first ? 0.2f : blank.v0) << fields;
    EXPECT_EQ(c.u1, second ? 0.3f : blank.u1) << fields;
    EXPECT_EQ(c.v1, second ? 0.4f : blank.v1) << fields;
    ASSERT_EQ(lists.polygons.size(), 1u);
    EXPECT_EQ(lists.polygons[0].count, 3u);
    // AppendCorner only adds up rhw, 3 * 0.125 = 0.375; the division by the corner count is not
    // part of this step.
    EXPECT_EQ(lists.polygons[0].depth, 0.375f);
  }
}

}  // namespace

namespace {

using cliporacle::Projected;

// The records written, their rhw (the raster record's z) in place, with u
// and the colour fractions as channels of 0 to 255.
std::vector<Projected> DrawnRecords() {
  std::vector<Projected> out;
  // vertexEnd is one past the last record written, so older contents beyond it are left out.
  // Raster records have no separate depth; the third value is a filler that the comparisons here
  // do not look at.
  for (const RasterVertex* v = RasterState.vertexBuffer; v < RasterState.vertexEnd; ++v) {
    out.push_back({v->x, v->y, 0.0, v->z, v->u, {255.0 * v->c0, 255.0 * v->c1, 255.0 * v->c2}});
  }
  return out;
}

// Red, green and blue of a packed colour, 0 to 255.
std::vector<double> RgbChannels(uint32_t argb) {
  // The order matches c0, c1 and c2 of a raster record, so the two lists can be compared channel
  // by channel.
  return {double((argb >> 16) & 0xFF), double((argb >> 8) & 0xFF), double(argb & 0xFF)};
}

// Fills the whole buffer, not just the part in use, so that a word left alone by the next draw can
// be recognised.
void Prefill(float value) {
  for (RasterVertex& v : RasterState.vertexBuffer) v = RasterVertex{value, value, value, value, value, value, value, value, value};
}

// Every combination of inside, nearer than near and beyond far for the
// three corners, against a double-precision clip at near then far: the
// positions, the first pair's u and the colour, each crossing's taken from
// its edge's first corner toward its second.
TEST(ClipDrawTest, AllZoneCombinationsMatchAReferenceClip) {
  const float depths[3] = {3.0f, 0.4f, 25.0f};
  const float xy[3][2] = {{-1.5f, -1.0f}, {2.0f, -0.5f}, {0.25f, 1.75f}};
  for (int combo = 0; combo < 27; ++combo) {
    FaceHarness h;
    C3DVector corners[3];
    // The base-3 digits of combo choose the depths, lowest digit for corner 0. Combo 5 is 2 + 3 *
    // 1, so corner 0 gets 25, corner 1 gets 0.4 + 0.5 = 0.9 and corner 2 gets 3 + 1 = 4.
    for (int k = 0, c = combo; k < 3; ++k, c /= 3) {
      const float z = depths[c % 3] + 0.5f * static_cast<float>(k);
      // Scaling x and y by the depth cancels the perspective division, so each corner keeps its
      // screen position whatever its depth. Corner 0 stays at x = 160 + 100 * 0.3 * -1.5 = 115.
      corners[k] = C3DVector(xy[k][0] * z * 0.3f, xy[k][1] * z * 0.3f, z);
    }
    h.AddTriangle(corners[0], corners[1], corners[2]);
    cliporacle::Point polygon[3];
    for (int k = 0; k < 3; ++k) {
      polygon[k] = {corners[k].x, corners[k].y, corners[k].z, h.tex0[k].u, RgbChannels(h.diffuse[k])};
    }
    ClipDrawFace<MeshFormat<true, false, 1>>(h.camera, h.Source(), h.Face(0));
    std::vector<Projected> reference;
    for (const cliporacle::Point& p : cliporacle::ClipBothPlanes(polygon, 1.0, 10.0)) {
      reference.push_back(cliporacle::Project(h.camera, p));
    }
    const std::vector<Projected> drawn = DrawnRecords();
    const auto close = [](const Projected& a, const Projected& b) {
      return std::fabs(a.x - b.x) <= 2e-3 && std::fabs(a.y - b.y) <= 2e-3 && std::fabs(a.rhw - b.rhw) <= 2e-6 &&
             std::fabs(a.attribute - b.attribute) <= 1e-5 && cliporacle::ChannelsClose(a.channels, b.channels);
    };
    EXPECT_TRUE(cliporacle::SameCycle(drawn, reference, close))
        << "combination " << combo << ": " << drawn.size() << " records, reference " << reference.size();
    // A cut corner must carry the plane's exact reciprocal, while a kept corner lies strictly
    // between the two. The float constants matter: 0.1f widened to double is not equal to 0.1.
    for (const Projected& p : drawn) EXPECT_TRUE(p.rhw == 1.0f || p.rhw == 0.1f || (p.rhw < 1.0f && p.rhw > 0.1f));
  }
}

TEST(ClipDrawTest, CornersOnBothSidesCutTheNearPlaneFirst) {
  // Corner 0 near-out, corner 1 far-out, corner 2 inside: five records.
  FaceHarness h;
  h.AddTriangle({-0.5f, -0.5f, 0.5f}, {5.0f, -2.0f, 20.0f}, {0.0f, 1.0f, 4.0f});
  ClipDrawFace<MeshFormat<false, false, 0>>(h.camera, h.Source(), h.Face(0));
  const std::vector<Projected> drawn = DrawnRecords();
  ASSERT_EQ(drawn.size(), 5u);
  // The near cut leaves two crossings, corner 1 and corner 2. The far cut then replaces corner 1
  // with a crossing on each side of it, and corner 2 at depth 4 ends the list.
  const float expected[5] = {1.0f, 1.0f, 0.1f, 0.1f, h.screen[2].rhw};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<float>(drawn[i].rhw), expected[i]) << i;
}

TEST(ClipDrawTest, ACornerFlaggedNearAndFarIsNear) {
  FaceHarness h;
  h.AddTriangle({-0.5f, -0.5f, 0.5f}, {1.0f, -1.0f, 3.0f}, {0.0f, 1.0f, 4.0f});
  // Set after the face is built, so only the corner's outcode gains the far bit; the face's own
  // flag byte still reports near alone.
  h.outcodes[0] = kOutNear | kOutFar;
  ClipDrawFace<MeshFormat<false, false, 0>>(h.camera, h.Source(), h.Face(0));
  const std::vector<Projected> drawn = DrawnRecords();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].rhw, 1.0);
  EXPECT_EQ(drawn[1].rhw, 1.0);
}

// Words a content does not carry keep what they held; specular variants and
// second texture sets write exactly what their twins write.
TEST(ClipDrawTest, VariantsWriteOnlyTheirWordsAndTwinsAgree) {
  FaceHarness h;
  h.AddTriangle({-0.5f, -0.5f, 0.5f}, {1.0f, -1.0f, 3.0f}, {0.0f, 1.0f, 4.0f});
  // The argument serves only to pass its type. The buffer is refilled before each draw, because
  // words left over from the previous format would otherwise hide or fake a difference.
  const auto run = [&](auto content) {
    Prefill(777.0f);
    ClipDrawFace<decltype(content)>(h.camera, h.Source(), h.Face(0));
    return std::vector<RasterVertex>(RasterState.vertexBuffer, RasterState.vertexEnd);
  };
  const std::vector<RasterVertex> flat = run(MeshFormat<false, false, 0>{});
  for (const RasterVertex& v : flat) {
    EXPECT_EQ(v.u, 777.0f);
    EXPECT_EQ(v.c0, 777.0f);
    EXPECT_EQ(v.c3, 777.0f);
  }
  const std::vector<RasterVertex> full = run(MeshFormat<true, false, 1>{});
  for (const RasterVertex& v : full) {
    EXPECT_NE(v.u, 777.0f);
    EXPECT_NE(v.c2, 777.0f);
    // Even with diffuse colour the fourth colour word stays untouched: red, green and blue are
    // written, alpha is not.
    EXPECT_EQ(v.c3, 777.0f);
  }
  // Whole records are compared, untouched words included. These match only because every run
  // starts from the same fill value.
  const auto same = [](const std::vector<RasterVertex>& a, const std::vector<RasterVertex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(RasterVertex)) == 0;
  };
  EXPECT_TRUE(same(flat, run(MeshFormat<false, true, 0>{})));
  EXPECT_TRUE(same(full, run(MeshFormat<true, true, 2>{})));
  EXPECT_TRUE(same(full, run(MeshFormat<true, false, 2>{})));
}

TEST(ClipDrawTest, AWholeFaceWritesItsLitColourAsFractions) {
  FaceHarness h;
  h.AddTriangle({-0.5f, -0.5f, 2.0f}, {1.0f, -1.0f, 3.0f}, {0.0f, 1.0f, 4.0f});
  // Corner 0 uses colour number 0, so this replaces its colour. The bytes 0x80, 0x40 and 0x20
  // divided by 255 give the fractions expected below, in the order red, green, blue.
  h.diffuse[0] = 0xFF804020;
  PushFace<MeshFormat<true, false, 0>>(h.Source(), h.Face(0));
  ASSERT_EQ(RasterState.vertexEnd - RasterState.vertexBuffer, 3);
  EXPECT_FLOAT_EQ(RasterState.vertexBuffer[0].c0, 0.501960813999176f);
  EXPECT_FLOAT_EQ(RasterState.vertexBuffer[0].c1, 0.250980406999588f);
  EXPECT_FLOAT_EQ(RasterState.vertexBuffer[0].c2, 0.125490203499794f);
  EXPECT_EQ(RasterState.vertexBuffer[2].z, h.screen[2].rhw);
}

}  // namespace
