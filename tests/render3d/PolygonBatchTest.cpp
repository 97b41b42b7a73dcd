/*
 * Feeds polygons to the renderer's batch over a recording device and checks what reaches the
 * device: the state at each draw, which polygons share a draw, and their order. A test adds
 * polygons through BeginPolygon, AddCorner and EndPolygon, then Flush draws the batch and returns
 * the recorded draws. Expected orders come from rhw, where a smaller value is farther away and is
 * drawn first. Quads are told apart by their x positions, so a test that needs to know them spaces
 * them by more than their width of 3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "RendererFixture.h"

using namespace plat;

namespace {

// An uncompressed top-down TGA picture of 2 x 2 pixels of one colour.
std::string SolidTga(uint8_t depth, uint32_t argb) {
  // The header is 18 bytes long. Width and height are 16-bit with the low byte first, so setting
  // bytes 12 and 14 is enough for a size of 2.
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = 2;
  file[14] = 2;
  file[16] = static_cast<char>(depth);
  file[17] = 0x20;
  for (int i = 0; i < 4; ++i) {
    // The low byte goes out first, which gives the order blue, green, red, alpha. At depth 24 the
    // loop stops after three bytes and the alpha is dropped.
    for (int byte = 0; byte < depth / 8; ++byte) file.push_back(static_cast<char>(argb >> (8 * byte)));
  }
  return file;
}

class PolygonBatchTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    files["tga\\alpha.tga"] = SolidTga(32, 0x80FFFFFF);
    files["tga\\plain.tga"] = SolidTga(24, 0x00FFFFFF);
    renderer = &MakeRenderer();
    batch = &renderer->Batch();
    batch->Clear();
    // Creating the renderer already talks to the device. Clearing the log here keeps those calls
    // out of the counts of draws and texture bindings.
    m_device->ClearLog();
  }

  // Materials keep this pointer into the renderer's texture entry, so they must not be used after
  // the renderer is gone.
  CDirectDrawSurface* Texture(const std::string& name) { return &renderer->GetTexture(name).surface; }

  // A quad at mean rhw `depth`, its corners at x = first .. first + 3.
  void AddQuad(const CMaterial* material, float depth, uint32_t secondKey = 0, float first = 0.0f,
               uint32_t diffuse = 0xFF808080) {
    batch->BeginPolygon(material);
    // BeginPolygon has already appended the polygon, so back() is the one being built.
    batch->polygons.back().secondKey = secondKey;
    for (int i = 0; i < 4; ++i) {
      CBatchVertex corner;
      corner.x = first + static_cast<float>(i);
      corner.rhw = depth;
      corner.diffuse = diffuse;
      batch->AddCorner(corner, 0);
    }
    batch->EndPolygon();
  }

  // The result covers the draws since the last ClearLog, not just those of this flush, so a test
  // that flushes in a loop clears the log first.
  std::vector<const RecordingDevice::Entry*> Flush() {
    batch->FlushDeferredPolygons();
    return m_device->Draws();
  }
  void DrawsInStableOrder(int count);

  CRenderer3D* renderer = nullptr;
  CPolygonBatch* batch = nullptr;
};

CMaterial Material(CDirectDrawSurface* texture, uint32_t flags, CFloatColor colour = {1, 1, 1, 1}) {
  CMaterial material;
  material.texture = texture;
  material.flags = flags;
  material.colour = colour;
  return material;
}

}  // namespace

// The state in force at each draw of a batch that steps through every mode
// of the material binding, in depth order.
TEST_F(PolygonBatchTest, EachDrawRunsWithTheStatesOfItsMaterial) {
  const CMaterial untextured = Material(nullptr, 0);
  const CMaterial lowAlpha = Material(Texture("plain.tga"), 0, {1, 1, 1, 0.25f});
  const CMaterial additive = Material(Texture("alpha.tga"), MATERIAL_ADDITIVE);
  const CMaterial factor = Material(Texture("alpha.tga"), MATERIAL_FACTOR_BLENDED | MATERIAL_ALPHA_TESTED,
                                    {1, 1, 1, 0.5f});
  const CMaterial alphaTexture = Material(Texture("alpha.tga"), 0);
  const CMaterial tinted = Material(Texture("alpha.tga"), MATERIAL_ADDITIVE | MATERIAL_TINTED, {1, 0.5f, 0, 1});
  const CMaterial* order[] = {nullptr, &lowAlpha, &additive, &factor, &alphaTexture, &tinted, &untextured};
  // Added farthest last, so the sort has work to do.
  for (int i = 6; i >= 0; --i) AddQuad(order[i], 0.1f * static_cast<float>(i + 1));

  const DeviceTexture* plain = lowAlpha.texture->GetTexture();
  const DeviceTexture* alpha = additive.texture->GetTexture();
  // A null here would make the textured rows look like the first row, which expects no texture.
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(alpha, nullptr);
  struct Row {
    const char* what;
    uint32_t colorOp, alphaOp, blend, source, destination, alphaTest, zWrite;
    const DeviceTexture* texture;
    uint32_t diffuse;
  };
  // Bindings leave some state behind, so a row depends on those before it. An alpha of 0.25
  // becomes 63.75, cut to 0x3F, and the diffuse 0x3F808080 lasts through the additive and the
  // factor row. The tint (1, 0.5, 0) becomes 0xFFFF7F00, and the last row, without a texture,
  // still shows that diffuse and the texture bound before it.
  const Row rows[] = {
      {"no material first: no binding", D3DTOP_SELECTARG2, D3DTOP_SELECTARG2, 0, D3DBLEND_ONE, D3DBLEND_ONE, 0, 1,
       nullptr, 0xFF808080},
      {"one alpha bit: material alpha", D3DTOP_MODULATE, D3DTOP_SELECTARG2, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       0, 1, plain, 0x3F808080},
      {"additive", D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, 1, D3DBLEND_ONE, D3DBLEND_ONE, 0, 0, alpha, 0x3F808080},
      {"factor-blended, alpha-tested", D3DTOP_MODULATE, D3DTOP_MODULATE, 1, D3DBLEND_BOTHSRCALPHA,
       D3DBLEND_INVSRCALPHA, 1, 0, alpha, 0x3F808080},
      {"alpha channel", D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, 1, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 1, 0, alpha,
       0xFF808080},
      {"tinted additive", D3DTOP_MODULATE2X, D3DTOP_SELECTARG1, 1, D3DBLEND_ONE, D3DBLEND_ONE, 1, 0, alpha,
       0xFFFF7F00},
      {"no texture", D3DTOP_SELECTARG2, D3DTOP_SELECTARG1, 1, D3DBLEND_ONE, D3DBLEND_ONE, 0, 0, alpha, 0xFFFF7F00},
  };
  const auto draws = Flush();
  // The rows are indexed by draw below, so a merged or missing draw has to end the test here.
  ASSERT_EQ(draws.size(), std::size(rows));
  for (size_t i = 0; i < draws.size(); ++i) {
    const Row& row = rows[i];
    const DeviceState& state = draws[i]->state;
    SCOPED_TRACE(row.what);
    EXPECT_EQ(state.Stage0(D3DTSS_COLOROP), row.colorOp);
    EXPECT_EQ(state.Stage0(D3DTSS_ALPHAOP), row.alphaOp);
    EXPECT_EQ(state.render[D3DRS_ALPHABLENDENABLE], row.blend);
    EXPECT_EQ(state.render[D3DRS_SRCBLEND], row.source);
    EXPECT_EQ(state.render[D3DRS_DESTBLEND], row.destination);
    EXPECT_EQ(state.render[D3DRS_ALPHATESTENABLE], row.alphaTest);
    EXPECT_EQ(state.render[D3DRS_ZWRITEENABLE], row.zWrite);
    EXPECT_EQ(state.texture, row.texture);
    // A quad is drawn as two triangles, hence six vertices.
    ASSERT_EQ(draws[i]->vertices.size(), 6u);
    for (const TLVertex& vertex : draws[i]->vertices) EXPECT_EQ(vertex.diffuse, row.diffuse);
  }
  // The factor material's alpha of 0.5 goes into the texture factor instead of the diffuse: 127.5
  // is cut to 0x7F above white.
  EXPECT_EQ(draws[3]->state.render[D3DRS_TEXTUREFACTOR], 0x7FFFFFFFu);
  // With a reference of 1 and GREATEREQUAL, just the pixels of alpha 0 are rejected.
  EXPECT_EQ(draws[3]->state.render[D3DRS_ALPHAREF], 1u);
  EXPECT_EQ(draws[3]->state.render[D3DRS_ALPHAFUNC], D3DCMP_GREATEREQUAL);
  EXPECT_EQ(draws[3]->state.stage[1][D3DTSS_ALPHAOP], D3DTOP_DISABLE);
}

TEST_F(PolygonBatchTest, ConsecutivePolygonsOfOneMaterialShareADraw) {
  const CMaterial one = Material(Texture("alpha.tga"), 0);
  const CMaterial two = Material(Texture("plain.tga"), 0);
  struct Case {
    const char* order;
    const CMaterial* materials[3];
    size_t draws;
  };
  // Depths rise in the order of the list, so this is also the drawing order. In the first case the
  // two polygons of one material stay apart, because joining them would draw R before the farther
  // Q.
  const Case cases[] = {{"P(1) Q(2) R(1)", {&one, &two, &one}, 3}, {"P(1) R(1) Q(2)", {&one, &one, &two}, 2}};
  for (const Case& c : cases) {
    batch->Clear();
    m_device->ClearLog();
    for (int i = 0; i < 3; ++i) AddQuad(c.materials[i], 0.1f * static_cast<float>(i + 1));
    const auto draws = Flush();
    size_t bindings = 0;
    // The comparison adds 1 for a texture call and 0 for another, so this counts the bindings.
    for (const auto& entry : m_device->Log()) bindings += entry.call == RecordingDevice::Call::Texture;
    EXPECT_EQ(draws.size(), c.draws) << c.order;
    EXPECT_EQ(bindings, c.draws) << c.order;
  }
}

TEST_F(PolygonBatchTest, FarthestFirstAndEqualDepthsInOrderOfAddition) {
  const CMaterial one = Material(Texture("alpha.tga"), 0);
  AddQuad(&one, 0.5f, 0, 0.0f);
  AddQuad(&one, 0.25f, 0, 10.0f);
  AddQuad(&one, 0.5f, 0, 20.0f);
  AddQuad(&one, 0.25f, 0, 30.0f);
  const auto draws = Flush();
  ASSERT_EQ(draws.size(), 1u);
  std::vector<float> firstCorners;
  // Each quad fills six entries and its first corner comes first, so a step of 6 reads one x per
  // quad. The pair at 0.25 (10, 30) precedes the pair at 0.5 (0, 20), each in order of addition.
  for (size_t i = 0; i < draws[0]->vertices.size(); i += 6) firstCorners.push_back(draws[0]->vertices[i].x);
  EXPECT_EQ(firstCorners, (std::vector<float>{10, 30, 0, 20}));
}

// Thousands of depths, or a few (sorted another way), among them repeats,
// both zeros, negatives and infinities, come out in the order a stable
// sort by `<` gives them.
TEST_F(PolygonBatchTest, ManyDepthsDrawInTheOrderOfAStableSort) {
  for (int count : {2, 3, 17, 31, 32, 33, 3000}) {
    SCOPED_TRACE(count);
    DrawsInStableOrder(count);
  }
}

void PolygonBatchTest::DrawsInStableOrder(int count) {
  batch->Clear();
  m_device->ClearLog();
  const CMaterial one = Material(Texture("alpha.tga"), 0);
  const float special[] = {0.0f, -0.0f, -1.0f, 1e-30f, -1e-30f, INFINITY, -INFINITY, 3.0f, 0.5f};
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(5);
  std::vector<float> depths;
  for (int i = 0; i < count; ++i) {
    // Every third depth is a special value. The others are whole numbers from -300 to 699 scaled
    // down by up to 2 to the 39th, so they cover many exponents and both signs. No depth is NaN,
    // which would leave the comparison below without a valid order.
    const float depth = i % 3 == 0 ? special[random() % std::size(special)]
                                   : std::ldexp(static_cast<float>(random() % 1000) - 300.0f, -int(random() % 40));
    depths.push_back(depth);
    AddQuad(&one, depth, 0, 4.0f * static_cast<float>(i));
  }
  std::vector<int> expected(depths.size());
  std::iota(expected.begin(), expected.end(), 0);
  // 0.0f and -0.0f compare equal, so they count as a tie and must keep the order of addition. A
  // sort on the raw bits would separate them.
  std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return depths[size_t(a)] < depths[size_t(b)]; });
  std::vector<int> drawn;
  for (const auto* draw : Flush()) {
    for (size_t i = 0; i < draw->vertices.size(); i += 6) drawn.push_back(static_cast<int>(draw->vertices[i].x) / 4);
  }
  EXPECT_EQ(drawn, expected);
}

// Batches on both sides of the staging's bucket size and past one vertex
// buffer, their depths drawn from a few values so that most are ties, two
// materials by depth and a run of second keys: the quads come out in the
// order of a stable sort, each draw holds quads of the material it binds,
// every corner keeps its own values, and a polygon whose corners lie past
// the deferred vertices draws nothing.
TEST_F(PolygonBatchTest, LargeBatchesWithTiesDrawInTheOrderOfAStableSort) {
  const CMaterial one = Material(Texture("alpha.tga"), 0);
  const CMaterial two = Material(Texture("plain.tga"), 0);
  // 25,000 quads make 150,000 list vertices, so that batch has to be split over several draws.
  for (const int quads : {1000, 1024, 1025, 3 * 1024 + 7, 25000}) {
    SCOPED_TRACE(quads);
    batch->Clear();
    m_device->ClearLog();
    std::mt19937 random(static_cast<uint32_t>(quads));
    std::vector<float> depths;
    std::vector<const CMaterial*> materials;
    for (int i = 0; i < quads; ++i) {
      // Forty levels over 1,000 quads leave about 25 quads at each depth. Odd and even levels take
      // different materials, so the binding changes between neighbouring levels.
      const int level = static_cast<int>(random() % 40);
      depths.push_back(0.01f * static_cast<float>(level + 1));
      materials.push_back(level % 2 == 0 ? &one : &two);
      // At level 7 the second key alternates between 0 and 1. The expected order below ignores it,
      // so the key may split draws but must not move a quad.
      const uint32_t secondKey = level == 7 ? static_cast<uint32_t>(i % 2) : 0;
      // The quad's number is stored twice, in x and in the low bits of the colour. The largest x,
      // about 100,000, is still exact in a float.
      AddQuad(materials.back(), depths.back(), secondKey, 4.0f * static_cast<float>(i), 0xFF000000u | uint32_t(i));
    }
    CBatchPolygon stray = batch->polygons.front();
    // The copy still has four corners, but two vertices remain from its start to the end of the
    // array.
    stray.firstVertex = static_cast<uint32_t>(batch->vertices.size()) - 2;
    batch->polygons.push_back(stray);

    std::vector<int> expected(depths.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return depths[size_t(a)] < depths[size_t(b)]; });
    std::vector<int> drawn;
    for (const auto* draw : Flush()) {
      ASSERT_EQ(draw->vertices.size() % 6, 0u);
      for (size_t i = 0; i < draw->vertices.size(); i += 6) {
        const int quad = static_cast<int>(draw->vertices[i].x) / 4;
        // The number is used as an index into materials and depths, so a wrong one has to stop the
        // test before that.
        ASSERT_GE(quad, 0);
        ASSERT_LT(quad, quads);
        EXPECT_EQ(draw->state.texture, materials[size_t(quad)]->texture->GetTexture());
        for (size_t k = i; k < i + 6; ++k) {
          // The corners lie at 4n to 4n + 3, and the integer division brings all of them back to
          // n.
          EXPECT_EQ(static_cast<int>(draw->vertices[k].x) / 4, quad);
          EXPECT_EQ(draw->vertices[k].rhw, depths[size_t(quad)]);
          EXPECT_EQ(draw->vertices[k].diffuse, 0xFF000000u | uint32_t(quad));
        }
        drawn.push_back(quad);
      }
    }
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(PolygonBatchTest, EachBindingOfNoMaterialGivesTheNextFlatColour) {
  // The differing second keys keep the two quads from sharing a draw, so there are two bindings.
  // The second colour is twice the first: 0x102030, then 0x204060.
  AddQuad(nullptr, 0.1f, 1);
  AddQuad(nullptr, 0.2f, 2);
  const auto draws = Flush();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0]->vertices[0].diffuse, 0x102030u);
  EXPECT_EQ(draws[1]->vertices[0].diffuse, 0x204060u);
}

TEST_F(PolygonBatchTest, ACornerNearerThanTheNearPlaneDropsThePolygon) {
  batch->BeginPolygon(nullptr);
  // The third corner carries the near code. It and the fourth are not stored, and EndPolygon
  // leaves no polygon behind.
  for (uint32_t code : {0u, 0u, CLIP_NEAR, 0u}) batch->AddCorner(CBatchVertex{}, code);
  batch->EndPolygon();
  EXPECT_TRUE(batch->polygons.empty());
  EXPECT_EQ(batch->vertices.size(), 2u) << "the corners before the near one stay, never drawn";
  EXPECT_TRUE(Flush().empty());
}

TEST_F(PolygonBatchTest, ClipFlagsOfDrawnPolygonsAccumulateUntilTheFlush) {
  const CMaterial one = Material(Texture("alpha.tga"), 0);
  batch->BeginPolygon(&one);
  // The corner codes are combined with OR: 1 | 4 | 0 = 5.
  for (uint32_t code : {1u, 4u, 0u}) batch->AddCorner(CBatchVertex{}, code);
  batch->EndPolygon();
  EXPECT_EQ(batch->polygons.back().clipFlags, 5u);
  renderer->accumulatedFlags = 0x100;
  Flush();
  EXPECT_EQ(renderer->accumulatedFlags, 0u) << "cleared by the final draw";
}
