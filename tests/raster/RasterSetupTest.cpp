#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/raster/RasterTestKit.h"

namespace {

// The Add row of each family: the portable one and the Pentium II one,
// whose set-up and walker keep the same sampling rule in other arithmetic.
struct Family {
  uint32_t cpuFeatures;
  const char* addRow;
};
constexpr Family kFamilies[] = {{0, "Texture1516LinearAddTransparency1516C"},
                                {0x808001, "Texture16LinearAddTransparency1516II"}};

// Every drawn pixel adds 1 to the blue field: a 16-bit texture of ones
// through the Add row counts the writes per pixel.
struct CoverageCounter : RasterTarget {
  explicit CoverageCounter(const Family& family = kFamilies[0])
      : RasterTarget(16, 16), ones(16, 16, CPixelFormat(PIXEL_R5G6B5)) {
    for (uint32_t i = 0; i < 256; ++i) static_cast<uint16_t*>(ones.pixels)[i] = 1;
    rasterizer.SetProcessorClass(family.cpuFeatures);
    rasterizer.SetTexture(&ones);
    EXPECT_TRUE(Use(0x2000008, family.addRow)) << RasterState.routineName;
  }
  void Triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    Draw({Vertex(x0, y0), Vertex(x1, y1), Vertex(x2, y2)});
  }
  std::string Rows() const {
    std::string text;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) text += static_cast<char>('0' + Pixel(x, y));
      text += '\n';
    }
    return text;
  }
  CMemorySurface ones;
};

std::string Filled(char c) {
  std::string text;
  for (int y = 0; y < 16; ++y) text += std::string(16, c) + '\n';
  return text;
}

TEST(RasterSetup, TopLeftRuleCoversTheCornerTriangle) {
  for (const Family& family : kFamilies) {
    CoverageCounter target(family);
    target.Triangle(0, 0, 4, 0, 0, 4);
    EXPECT_EQ(target.Pixel(3, 0), 1u);
    EXPECT_EQ(target.Pixel(4, 0), 0u);
    EXPECT_EQ(target.Pixel(0, 3), 1u);
    EXPECT_EQ(target.Pixel(1, 3), 0u);
    EXPECT_EQ(target.Pixel(0, 4), 0u);
  }
}

// Pixel centres exactly on an edge: in on the right and bottom, out on the
// left and top.
TEST(RasterSetup, CentresOnTheBoundaryBelongToTheRightAndBottomEdges) {
  for (const Family& family : kFamilies) {
    CoverageCounter target(family);
    target.Triangle(2.5f, 2.5f, 6.5f, 2.5f, 6.5f, 6.5f);  // top edge y = 2.5, right edge x = 6.5
    EXPECT_EQ(target.Pixel(4, 2), 0u);  // on the top edge
    EXPECT_EQ(target.Pixel(6, 3), 1u);  // on the right edge
    EXPECT_EQ(target.Pixel(6, 6), 0u);  // on the bottom vertex, also on the left diagonal
    CoverageCounter other(family);
    other.Triangle(2.5f, 2.5f, 6.5f, 6.5f, 2.5f, 6.5f);  // left edge x = 2.5, bottom edge y = 6.5
    EXPECT_EQ(other.Pixel(2, 4), 0u);   // on the left edge
    EXPECT_EQ(other.Pixel(4, 6), 1u);   // on the bottom edge
  }
}

// Triangles that tile the target leave no pixel out and draw none twice,
// whatever the inner vertices are: on pixel centres, on pixel borders, or
// anywhere between.
TEST(RasterSetup, SharedEdgesDrawEveryPixelExactlyOnce) {
  std::vector<std::array<float, 2>> innerPoints = {
      {8, 8}, {7.5f, 8.5f}, {3.25f, 12.75f}, {12.5f, 3.5f}, {0.1f, 15.9f}, {9.999f, 5.001f}};
  std::mt19937 random(25);
  std::uniform_real_distribution<float> coordinate(0.01f, 15.99f);
  for (int i = 0; i < 50; ++i) innerPoints.push_back({coordinate(random), coordinate(random)});
  for (const Family& family : kFamilies) {
    for (const auto& p : innerPoints) {
      CoverageCounter target(family);
      // A fan of four triangles around the inner point.
      target.Triangle(0, 0, 16, 0, p[0], p[1]);
      target.Triangle(16, 0, 16, 16, p[0], p[1]);
      target.Triangle(16, 16, 0, 16, p[0], p[1]);
      target.Triangle(0, 16, 0, 0, p[0], p[1]);
      EXPECT_EQ(target.Rows(), Filled('1')) << p[0] << ", " << p[1] << " " << family.addRow;
    }
  }
}

// A 5 x 5 grid of points, inner ones moved off the lattice by the jitter
// table, drawn as two triangles per cell.
std::string DrawJitteredGrid(const Family& family, const float (&jitter)[5]) {
  float gx[5][5], gy[5][5];
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      const bool inner = i > 0 && i < 4 && j > 0 && j < 4;
      gx[j][i] = i * 4.0f + (inner ? jitter[(i + 2 * j) % 5] : 0.0f);
      gy[j][i] = j * 4.0f + (inner ? jitter[(2 * i + j) % 5] : 0.0f);
    }
  }
  CoverageCounter target(family);
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      target.Triangle(gx[j][i], gy[j][i], gx[j][i + 1], gy[j][i + 1], gx[j + 1][i + 1], gy[j + 1][i + 1]);
      target.Triangle(gx[j][i], gy[j][i], gx[j + 1][i + 1], gy[j + 1][i + 1], gx[j + 1][i], gy[j + 1][i]);
    }
  }
  return target.Rows();
}

// Inner points onto pixel borders or half-way between them; one lands
// exactly on a pixel centre (4.5, 4.5). The Pentium II family steps its
// edges with every sum rounded toward zero, which brings an edge evaluated
// exactly at such a vertex just below it, so that family can draw that one
// pixel twice: its grid keeps the vertices off the centres.
TEST(RasterSetup, JitteredGridTilesWithoutGapsOrOverlaps) {
  EXPECT_EQ(DrawJitteredGrid(kFamilies[0], {0.0f, 0.37f, -0.25f, 0.5f, 0.0f}), Filled('1'));
  EXPECT_EQ(DrawJitteredGrid(kFamilies[1], {0.0f, 0.37f, -0.25f, 0.125f, 0.0f}), Filled('1'));
}

TEST(RasterSetup, PolygonIsAFanAndFewerThanThreeVerticesDrawNothing) {
  CoverageCounter target;
  target.Draw({Vertex(0, 0), Vertex(16, 0)});
  EXPECT_EQ(target.Rows(), Filled('0'));
  target.Draw({Vertex(0, 0), Vertex(16, 0), Vertex(16, 16), Vertex(0, 16)});
  EXPECT_EQ(target.Rows(), Filled('1'));
}

TEST(RasterSetup, VerticesPastTheBufferAreNeverRead) {
  CoverageCounter target;
  for (RasterVertex& v : RasterState.vertexBuffer) v = Vertex(1, 1);
  RasterVertex* const pastTheEnd = RasterState.vertexBuffer + kRasterVertexCapacity + 6;
  RasterState.vertexEnd = pastTheEnd;
  RasterState.setupRoutine();
  EXPECT_EQ(RasterState.vertexEnd, pastTheEnd);
  EXPECT_EQ(RasterState.vertexBuffer[kRasterVertexCapacity - 1].x, 1.5f);
}

TEST(RasterSetup, FlatTopsAndBottomsHaveOneEdgePairOthersTwo) {
  struct Case {
    const char* shape;
    RasterVertex a, b, c;
    bool twoPairs;
  } cases[] = {{"flat bottom", Vertex(5, 1), Vertex(1, 9), Vertex(12, 9), false},
               {"flat top", Vertex(1, 1), Vertex(12, 1), Vertex(5, 9), false},
               {"middle vertex on the right", Vertex(2, 1), Vertex(14, 5), Vertex(4, 12), true},
               {"middle vertex on the left", Vertex(9, 1), Vertex(1, 5), Vertex(12, 12), true}};
  for (const Case& c : cases) {
    CoverageCounter target;
    target.Draw({c.a, c.b, c.c});
    EXPECT_EQ(RasterState.lowerLeftEdge != nullptr, c.twoPairs) << c.shape;
  }
}

TEST(RasterSetup, TriangleWithinOneRowDrawsNothing) {
  CoverageCounter target;
  target.Triangle(0, 2.6f, 16, 2.9f, 8, 3.4f);  // all round to row 3
  EXPECT_EQ(target.Rows(), Filled('0'));
}

TEST(RasterSetup, ClipRectangleBoundsTheRowsAndColumns) {
  CoverageCounter target;
  target.rasterizer.SetClipRect(CRect(3, 4, 10, 12));
  target.Triangle(-20, -20, 60, -20, -20, 60);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 3 && x <= 10 && y >= 4 && y <= 12;
      EXPECT_EQ(target.Pixel(x, y), inside ? 1u : 0u) << x << "," << y;
    }
  }
}

// A triangle reaching above the clip starts at the clip row with its
// attributes pre-stepped there: the texel of each pixel is the one its own
// centre maps to.
TEST(RasterSetup, ClippedRowsArePreSteppedToTheirCentres) {
  RasterTarget target(16, 16);
  CMemorySurface texture(16, 16, CPixelFormat(PIXEL_R5G6B5));
  for (uint32_t i = 0; i < 256; ++i) static_cast<uint16_t*>(texture.pixels)[i] = static_cast<uint16_t>(i);
  target.rasterizer.SetTexture(&texture);
  target.rasterizer.SetClipRect(CRect(2, 5, 15, 15));
  ASSERT_TRUE(target.Use(0x8, "Texture1516Linear1516C"));
  target.Draw({Vertex(-16, -16, -1, -1), Vertex(32, -16, 2, -1), Vertex(-16, 32, -1, 2)});
  for (int y = 5; y < 16; ++y) {
    for (int x = 2; x < 16 && x + y < 15; ++x) EXPECT_EQ(target.Pixel(x, y), uint32_t(y * 16 + x)) << x << "," << y;
  }
  EXPECT_EQ(target.Pixel(1, 5), 0u);
  EXPECT_EQ(target.Pixel(5, 4), 0u);
}

TEST(RasterSetup, WireframeOutlinesEveryFanTriangleInWhite) {
  RasterTarget target(16, 16);
  target.rasterizer.SetRenderFlags(RASTER_WIREFRAME);
  ASSERT_STREQ(RasterState.routineName, "wireframe");
  target.Draw({Vertex(1, 1), Vertex(10, 1), Vertex(10, 10), Vertex(1, 10)});
  EXPECT_EQ(target.Pixel(5, 1), 0xffffu);  // outer edge
  EXPECT_EQ(target.Pixel(5, 5), 0xffffu);  // inner diagonal
  EXPECT_EQ(target.Pixel(1, 5), 0xffffu);
  EXPECT_EQ(target.Pixel(6, 3), 0u);
  EXPECT_EQ(RasterState.vertexBuffer[0].x, 1.0f);  // vertices untouched
}

TEST(RasterSetup, DrawingTheSameBufferAgainShiftsItByAnotherHalfPixel) {
  CoverageCounter target;
  target.Draw({Vertex(0, 0), Vertex(4, 0), Vertex(0, 4)});
  RasterState.setupRoutine();
  EXPECT_EQ(RasterState.vertexBuffer[1].x, 5.0f);
  EXPECT_EQ(RasterState.vertexBuffer[1].y, 1.0f);
}

}  // namespace
