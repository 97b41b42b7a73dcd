// The sprite object's hardware path over the recording device: each draw is
// a scene of its own with one textured quad from a texture chosen by the
// frame's size (tiles above 125 pixels), placed in design pixels and scaled
// to the screen, with the filter and blend states of its settings. The
// texture is kept while the picture it holds is drawn as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "math3d/Camera.h"
#include "scene/Direct3DSpriteDrawer.h"
#include "scene/SprItem.h"
#include "scene/Sprite.h"
#include "tests/render3d/RendererFixture.h"
#include "tests/scene/SpriteFixture.h"

using plat::RecordingDevice;

namespace spritetest {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;

// The rectangle a draw's vertices span, and the span of their first
// texture coordinates.
struct Extent {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f, u0 = 1e9f, u1 = -1e9f;
  explicit Extent(const std::vector<plat::TLVertex>& vertices) {
    for (const plat::TLVertex& v : vertices) {
      left = std::min(left, v.x), right = std::max(right, v.x), top = std::min(top, v.y);
      bottom = std::max(bottom, v.y), u0 = std::min(u0, v.u0), u1 = std::max(u1, v.u0);
    }
  }
};

void PlaceCamera(CCamera& camera, int width, int height) {
  const float centre[2] = {width / 2.0f, height / 2.0f};
  camera.SetProjectionCenter(centre);
  camera.SetFieldOfView(CCamera::kDefaultFieldOfView, width, height, width, height);
  camera.SetViewportRect(CRect(0, 0, width, height));
}

class SpriteHardwarePath : public RendererFixture, public SpriteEnvironment {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    MakeRenderer(true);
    PlaceCamera(screenCamera, kScreenWidth, kScreenHeight);
    PlaceCamera(designCamera, kDesignWidth, kDesignHeight);
    hardware.renderer = m_renderer.get();
    hardware.screenCamera = &screenCamera;
    hardware.interfaceCamera = &designCamera;
    drawer = std::make_unique<CDirect3DSpriteDrawer>(hardware);
    CSprite::SetDrawer(drawer.get());
    ASSERT_TRUE(screen.Create(kScreenWidth, kScreenHeight, CPixelFormat(PIXEL_X8R8G8B8)));
  }
  void TearDown() override {
    CSprite::SetDrawer(nullptr);
    RendererFixture::TearDown();
  }

  // A sprite of one frame of that size, drawn at the screen point (x, y).
  std::vector<const RecordingDevice::Entry*> DrawBlock(int width, int height, int x, int y) {
    PutSprite("Spr\\Block.spr", {{Block(width, height), 0, 0}});
    EXPECT_TRUE(sprite.Load("Spr\\Block.spr"));
    m_device->ClearLog();
    sprite.Draw(screen, x, y, 0, false);
    return m_device->Draws();
  }

  static int TextureSide(const RecordingDevice::Entry& draw) {
    const plat::DeviceTexture* texture = draw.state.texture;
    return texture != nullptr && texture->Width() == texture->Height() ? int(texture->Width()) : 0;
  }

  // The frame of the sprite drawn at screen (100, 100) alone: its one draw.
  const RecordingDevice::Entry& DrawFrame(int frame) {
    m_device->ClearLog();
    sprite.Draw(screen, 100, 100, frame, false);
    const auto draws = m_device->Draws();
    EXPECT_EQ(draws.size(), 1u);
    return *draws.at(0);
  }

  CCamera screenCamera, designCamera;
  SpriteHardware hardware;
  std::unique_ptr<CDirect3DSpriteDrawer> drawer;
  CMemorySurface screen;
  CSprite sprite;
};

TEST_F(SpriteHardwarePath, AnOpaqueFrameIsOneTexturedQuadScaledFromTheDesignSize) {
  const auto draws = DrawBlock(10, 8, 320, 240);
  ASSERT_EQ(draws.size(), 1u);
  const RecordingDevice::Entry& draw = *draws[0];
  EXPECT_EQ(TextureSide(draw), 16);
  EXPECT_EQ(draw.state.stage[0][plat::D3DTSS_MAGFILTER], plat::D3DTFG_LINEAR);
  EXPECT_EQ(draw.state.stage[0][plat::D3DTSS_MINFILTER], plat::D3DTFG_LINEAR);
  EXPECT_EQ(draw.state.render[plat::D3DRS_ALPHABLENDENABLE], 1u);
  EXPECT_EQ(draw.state.render[plat::D3DRS_SRCBLEND], plat::D3DBLEND_ONE) << "premultiplied texels";
  EXPECT_EQ(draw.state.render[plat::D3DRS_DESTBLEND], plat::D3DBLEND_INVSRCALPHA);
  ASSERT_EQ(draw.vertices.size(), 6u);
  // The design rectangle (512, 384)-(522, 392) on a 640 x 480 screen.
  const Extent quad(draw.vertices);
  EXPECT_NEAR(quad.left, 320.0f, 0.01f);
  EXPECT_NEAR(quad.right, 326.25f, 0.01f);
  EXPECT_NEAR(quad.top, 240.0f, 0.01f);
  EXPECT_NEAR(quad.bottom, 245.0f, 0.01f);
  EXPECT_FLOAT_EQ(quad.u0, 1.5f / 16);
  EXPECT_FLOAT_EQ(quad.u1, 11.5f / 16);
  // The frame starts at texel (1, 1) inside a clear border.
  const uint32_t* texels = draw.state.texture->Texels();
  // Red as a 16-bit screen holds it, widened to eight bits.
  EXPECT_EQ(texels[1 * 16 + 1], 0xFFFF0000u);
  EXPECT_EQ(texels[8 * 16 + 10], 0xFFFF0000u);
  EXPECT_EQ(texels[0] >> 24, 0u);
  EXPECT_EQ(texels[9 * 16 + 11] >> 24, 0u);

  const auto& log = m_device->Log();
  EXPECT_EQ(log.front().call, RecordingDevice::Call::BeginScene) << "every draw is a scene of its own";
  EXPECT_EQ(log.back().call, RecordingDevice::Call::EndScene);
}

TEST_F(SpriteHardwarePath, TranslucencyAndFilteringFollowTheSettings) {
  PutSprite("Spr\\Block.spr", {{Block(10, 8), 0, 0}});
  ASSERT_TRUE(sprite.Load("Spr\\Block.spr"));
  sprite.SetTransparency(30);
  sprite.linearFiltering = false;
  m_device->ClearLog();
  sprite.Draw(screen, 100, 100, 0, false);
  const auto draws = m_device->Draws();
  ASSERT_EQ(draws.size(), 1u);
  const plat::DeviceState& state = draws[0]->state;
  EXPECT_EQ(state.render[plat::D3DRS_TEXTUREFACTOR] >> 24, 247u) << "alpha 8 x 30 + 7";
  EXPECT_EQ(state.render[plat::D3DRS_SRCBLEND], plat::D3DBLEND_BOTHSRCALPHA);
  EXPECT_EQ(state.stage[0][plat::D3DTSS_MAGFILTER], plat::D3DTFG_POINT);
  EXPECT_EQ(state.stage[0][plat::D3DTSS_MINFILTER], plat::D3DTFG_POINT);
}

TEST_F(SpriteHardwarePath, TheFramesSizeChoosesTheTextureAndLargeFramesAreTiled) {
  struct Case {
    int width, height;
    std::vector<int> sides;
    std::vector<float> quadWidths;  // in design pixels
  };
  const Case cases[] = {
      {13, 13, {16}, {13}},       {14, 10, {32}, {14}},       {61, 61, {64}, {61}},
      {125, 40, {128}, {125}},    {126, 40, {128}, {126}},    {127, 40, {128, 128}, {126, 1}},
      {130, 130, {128, 128, 128, 128}, {126, 126, 4, 4}},
  };
  for (const Case& c : cases) {
    // Screen (8, 8) is design (12, 12).
    const auto draws = DrawBlock(c.width, c.height, 8, 8);
    ASSERT_EQ(draws.size(), c.sides.size()) << c.width << "x" << c.height;
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(TextureSide(*draws[i]), c.sides[i]) << c.width << "x" << c.height;
      const Extent quad(draws[i]->vertices);
      EXPECT_NEAR((quad.right - quad.left) * kDesignWidth / kScreenWidth, c.quadWidths[i], 0.01f)
          << c.width << "x" << c.height;
    }
  }
}

TEST_F(SpriteHardwarePath, FramesNearTheScreensRightAndBottomEdgesAreDrawn) {
  // Screen (600, 440) is design (960, 704): past the screen's size, inside the design's.
  const auto draws = DrawBlock(20, 20, 600, 440);
  ASSERT_EQ(draws.size(), 1u);
  const Extent quad(draws[0]->vertices);
  EXPECT_NEAR(quad.left, 600.0f, 0.01f);
  EXPECT_NEAR(quad.right, 612.5f, 0.01f);
  SprZone zone{};
  ASSERT_TRUE(sprite.GetZone(screen, 600, 440, 0, zone));
  EXPECT_EQ(zone.x, 960);
  EXPECT_EQ(zone.width, 20) << "in design pixels, whole";
  // Cut by the screen's edge, scaled to design pixels.
  EXPECT_EQ(DrawBlock(20, 20, 635, 100).size(), 1u);
  EXPECT_LE(Extent(m_device->Draws()[0]->vertices).right, 640.01f);
}

TEST_F(SpriteHardwarePath, ASpriteItemsBoxAndPixelsAreHitWhereTheQuadLies) {
  PutSprite("Spr\\Block.spr", {{Block(64, 32), 0, 0}});
  CSprItem item;
  ASSERT_TRUE(item.Create("block", "Spr\\Block.spr", 0, 0.5f, 0.5f, kDesignWidth, kDesignHeight, false, false));
  item.SetDrawSurface(&screen);
  item.Update(0);
  // The frame covers design (512, 384, 64, 32), which is screen (320, 240, 40, 20).
  EXPECT_TRUE(item.HitTest(0.5f + 39.0f / kScreenWidth, 0.5f + 19.0f / kScreenHeight));
  EXPECT_FALSE(item.HitTest(0.5f + 42.0f / kScreenWidth, 0.5f));
  EXPECT_FALSE(item.HitTest(0.5f, 0.5f + 22.0f / kScreenHeight));

  // Its left half opaque: on screen, 20 pixels of the 40 the quad spans.
  plat::SpriteImage half = Block(64, 32);
  for (int y = 0; y < 32; ++y) std::fill_n(half.pixels.begin() + y * 64 + 32, 32, kClear);
  PutSprite("Spr\\Half.spr", {{half, 0, 0}});
  CSprItem halfItem;
  ASSERT_TRUE(halfItem.Create("half", "Spr\\Half.spr", 0, 0.5f, 0.5f, kDesignWidth, kDesignHeight, false, false));
  halfItem.SetDrawSurface(&screen);
  halfItem.Update(0);
  halfItem.pixelHitTest = true;
  EXPECT_TRUE(halfItem.HitTest(0.5f + 18.0f / kScreenWidth, 0.5f + 10.0f / kScreenHeight));
  EXPECT_FALSE(halfItem.HitTest(0.5f + 30.0f / kScreenWidth, 0.5f + 10.0f / kScreenHeight))
      << "the quad's transparent half, though the frame's own pixel 30 is opaque";
}

// The texel at (x, y) of the texture a draw samples, (1, 1) being the
// frame's top-left.
uint32_t Texel(const RecordingDevice::Entry& draw, int x, int y) {
  const plat::DeviceTexture& texture = *draw.state.texture;
  return texture.Texels()[size_t(y) * texture.Width() + size_t(x)];
}

// Which of the fixture's colours a texel shows: R, G, B, W, or '.' where it
// is transparent.
char Hue(uint32_t texel) {
  if (texel >> 24 == 0) return '.';
  const bool red = (texel >> 16 & 0xFF) >= 0x80, green = (texel >> 8 & 0xFF) >= 0x80, blue = (texel & 0xFF) >= 0x80;
  return red && green && blue ? 'W' : red ? 'R' : green ? 'G' : blue ? 'B' : '?';
}

// A frame drawn again as it was, wherever it is drawn, comes from the
// texture it was written into the first time, neither written nor uploaded
// again; cut by its clip it is other texels, written anew.
TEST_F(SpriteHardwarePath, AFrameDrawnAgainAsItWasIsNotUploadedAgain) {
  const auto first = DrawBlock(20, 10, 100, 100);
  ASSERT_EQ(first.size(), 1u);
  const plat::DeviceTexture* texture = first[0]->state.texture;
  const uint64_t uploads = texture->Uploads();
  const std::pair<int, int> places[] = {{100, 100}, {300, 200}, {7, 9}, {100, 100}};
  for (const auto& [x, y] : places) {
    m_device->ClearLog();
    sprite.Draw(screen, x, y, 0, false);
    const auto draws = m_device->Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state.texture, texture) << "drawn at " << x << ", " << y;
    EXPECT_EQ(texture->Uploads(), uploads) << "drawn at " << x << ", " << y;
  }
  // Screen 110 is design 176: of the 20 columns from design 160, 16 are left.
  sprite.clipRight = 110;
  const RecordingDevice::Entry& cut = DrawFrame(0);
  EXPECT_EQ(Hue(Texel(cut, 16, 1)), 'R');
  EXPECT_EQ(Hue(Texel(cut, 17, 1)), '.') << "the border of the cut frame, not its 17th column";
  sprite.clipRight = -1;
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 17, 1)), 'R') << "the whole frame again";
}

// A sprite whose picture changes shows the new one: another frame, another
// file loaded into the same sprite, the same file changed and loaded again.
TEST_F(SpriteHardwarePath, ASpriteWhosePictureChangesShowsTheNewPicture) {
  PutSprite("Spr\\Two.spr", {{Block(20, 10, kRed), 0, 0}, {Block(20, 10, kBlue), 0, 0}});
  PutSprite("Spr\\Other.spr", {{Block(20, 10, kGreen), 0, 0}});
  ASSERT_TRUE(sprite.Load("Spr\\Two.spr"));
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 1, 1)), 'R');
  EXPECT_EQ(Hue(Texel(DrawFrame(1), 1, 1)), 'B');
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 20, 10)), 'R');
  ASSERT_TRUE(sprite.Load("Spr\\Other.spr"));
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 1, 1)), 'G');
  PutSprite("Spr\\Other.spr", {{Block(20, 10, kWhite), 0, 0}});
  ASSERT_TRUE(sprite.Load("Spr\\Other.spr"));
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 20, 10)), 'W');
  // Another sprite of the same frame size elsewhere in memory.
  CSprite other;
  ASSERT_TRUE(other.Load("Spr\\Two.spr"));
  m_device->ClearLog();
  other.Draw(screen, 100, 100, 1, false);
  ASSERT_EQ(m_device->Draws().size(), 1u);
  EXPECT_EQ(Hue(Texel(*m_device->Draws()[0], 1, 1)), 'B');
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 1, 1)), 'W');
}

// With more frames than textures of their side, the one drawn least lately
// gives its texture over: a smaller frame written where a larger one was
// has its border clear on the device too, and an evicted frame drawn again
// is written again.
TEST_F(SpriteHardwarePath, FramesBeyondTheKeptTexturesAreWrittenAgain) {
  std::vector<plat::SpriteFrame> frames(CSpriteTextureCache::kTexturesPerSide, {Block(28, 14, kRed), 0, 0});
  frames.push_back({Block(20, 10, kBlue), 0, 0});
  PutSprite("Spr\\Many.spr", frames);
  ASSERT_TRUE(sprite.Load("Spr\\Many.spr"));
  for (int frame = 0; frame < int(frames.size()) - 1; ++frame) DrawFrame(frame);
  const RecordingDevice::Entry& small = DrawFrame(int(frames.size()) - 1);
  EXPECT_EQ(TextureSide(small), 32);
  EXPECT_EQ(Hue(Texel(small, 20, 10)), 'B');
  EXPECT_EQ(Hue(Texel(small, 21, 5)), '.') << "the border, where the first frame was";
  EXPECT_EQ(Hue(Texel(small, 5, 11)), '.');
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 28, 14)), 'R');
}

// Offsets moved to (0, 0) change what a tile placed alike shows: eight red
// columns then twelve green ones, drawn at design 160 with an offset of 8
// and cut at design 176, show the red ones; without the offset, cut the
// same, the first eight green ones.
TEST_F(SpriteHardwarePath, ClearedOffsetsShowTheColumnsNowUnderTheTile) {
  PutSprite("Spr\\Columns.spr", {{Picture({"RRRRRRRRGGGGGGGGGGGG"}), 8, 0}});
  ASSERT_TRUE(sprite.Load("Spr\\Columns.spr"));
  sprite.clipRight = 110;  // design 176
  EXPECT_EQ(Hue(Texel(DrawFrame(0), 1, 1)), 'R');
  sprite.ClearExportOffsets();
  sprite.clipLeft = 105;  // design 168
  const RecordingDevice::Entry& draw = DrawFrame(0);
  EXPECT_NEAR(Extent(draw.vertices).left, 105.0f, 0.01f);
  EXPECT_EQ(Hue(Texel(draw, 1, 1)), 'G');
}

}  // namespace
}  // namespace spritetest
