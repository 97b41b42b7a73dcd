/*
 * Tests how the renderer turns TGA files into textures: the surface format it picks, the
 * checkerboard it falls back to, the reload after a reset and the stretched sizes of the software
 * mode. A test puts file bytes into the fixture's `files` under their folder path, asks
 * MakeRenderer for a hardware or software renderer, and then examines the surface that GetTexture
 * gives. The file has to be in `files` before GetTexture is called, since a missing one yields the
 * checkerboard.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RendererFixture.h"
#include "render3d/DbScene.h"

namespace {

// An uncompressed bottom-up TGA picture of 2 x 2 pixels of one colour.
std::string SolidTga(uint8_t type, uint8_t depth, uint32_t argb) {
  // The zero bytes left in the header mean no identification field, no colour map and rows stored
  // from the bottom up.
  std::string file(18, '\0');
  file[2] = static_cast<char>(type);
  file[12] = 2;
  file[14] = 2;
  file[16] = static_cast<char>(depth);
  for (int i = 0; i < 4; ++i) {
    // Lowest byte first, so a 24-bit pixel drops the top byte of `argb` and a 16-bit one keeps
    // only its low half.
    for (int byte = 0; byte < (depth + 7) / 8; ++byte) file.push_back(static_cast<char>(argb >> (8 * byte)));
  }
  return file;
}

uint32_t Texel(const plat::DeviceTexture& texture, int x, int y) { return texture.Texels()[y * texture.Width() + x]; }

using TextureTest = RendererFixture;

}  // namespace

TEST_F(TextureTest, TheRendererModeAndThePicturesAlphaChooseTheFormat) {
  files["tga\\a32.tga"] = SolidTga(2, 32, 0x80102030);
  files["tga\\c24.tga"] = SolidTga(2, 24, 0x00102030);
  // 0xFC00 has the top bit and all five red bits set; read as five-six-five it would show some
  // green as well.
  files["tga\\c16.tga"] = SolidTga(2, 16, 0x0000FC00);
  struct Case {
    const char* name;
    bool hardware;
    int format;
  };
  const Case cases[] = {
      {"a32.tga", true, PIXEL_A8R8G8B8}, {"c24.tga", true, PIXEL_X8R8G8B8}, {"c16.tga", true, PIXEL_X8R8G8B8},
      {"a32.tga", false, PIXEL_R5G6B5},  {"c24.tga", false, PIXEL_R5G6B5},  {"c16.tga", false, PIXEL_R5G6B5},
  };
  for (const Case& c : cases) {
    CRenderer3D& renderer = MakeRenderer(c.hardware);
    const CTexture& texture = renderer.GetTexture(c.name);
    SCOPED_TRACE(testing::Message() << c.name << (c.hardware ? " hardware" : " software"));
    EXPECT_EQ(texture.surface.format, CPixelFormat(c.format));
    EXPECT_EQ(texture.surface.width, 2u);
    EXPECT_EQ(texture.surface.GetTexture() != nullptr, c.hardware) << "only Direct3D textures have a device copy";
  }
  const CTexture& alpha = MakeRenderer(true).GetTexture("a32.tga");
  EXPECT_EQ(Texel(*alpha.surface.GetTexture(), 1, 1), 0x80102030u) << "the device sees the picture";
  const CTexture& opaque = MakeRenderer(true).GetTexture("c16.tga");
  // Red 31 shifted up by three bits is 0xF8, and the file's top bit has no part in the alpha of
  // 0xFF.
  EXPECT_EQ(Texel(*opaque.surface.GetTexture(), 0, 0), 0xFFF80000u) << "five-five-five red, opaque";
}

TEST_F(TextureTest, MissingOrUnreadablePicturesShowTheCheckerboard) {
  files["tga\\mapped.tga"] = SolidTga(1, 8, 0);
  files["tga\\depth12.tga"] = SolidTga(2, 12, 0);
  files["tga\\type3.tga"] = SolidTga(3, 24, 0);
  for (const char* name : {"", "missing.tga", "mapped.tga", "depth12.tga", "type3.tga"}) {
    CRenderer3D& renderer = MakeRenderer(true);
    const CTexture& texture = renderer.GetTexture(name);
    SCOPED_TRACE(name);
    ASSERT_EQ(texture.surface.width, 32u);
    ASSERT_EQ(texture.surface.format, CPixelFormat(PIXEL_A8R8G8B8));
    const plat::DeviceTexture& texels = *texture.surface.GetTexture();
    // The four texels fit squares of two, white where x / 2 + y / 2 is even: (1, 3) gives 0 + 1,
    // so black.
    EXPECT_EQ(Texel(texels, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(texels, 2, 0), 0xFF000000u);
    EXPECT_EQ(Texel(texels, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(texels, 1, 3), 0xFF000000u);
  }
}

TEST_F(TextureTest, ADisplayResetReadsEveryTextureAgain) {
  files["tga\\wall.tga"] = SolidTga(2, 32, 0xFF102030);
  CRenderer3D& renderer = MakeRenderer(true);
  CTexture& texture = renderer.GetTexture("wall.tga");
  renderer.ReleaseSurfaces();
  EXPECT_FALSE(texture.surface.IsCreated());
  EXPECT_FALSE(renderer.ColourSurface().IsCreated());
  // With the file gone, a width of 32 instead of 2 proves that the restore read the file again and
  // kept no old pixels.
  files.erase("tga\\wall.tga");
  renderer.RestoreSurfaces();
  EXPECT_EQ(&renderer.GetTexture("wall.tga"), &texture) << "the record stays in the cache";
  EXPECT_EQ(texture.surface.width, 32u) << "a file deleted meanwhile gives the checkerboard";
  EXPECT_TRUE(renderer.ColourSurface().IsCreated());
}

TEST_F(TextureTest, LoadDbFileOpensTheSceneFolderAndRefusesBadScenes) {
  CRenderer3D& renderer = MakeRenderer(true);
  CDbScene scene;
  EXPECT_FALSE(renderer.LoadDbFile("absent", scene));
  files["db\\broken.db"] = std::string("\xFF\xFF\xFF\xFF", 4);
  EXPECT_FALSE(renderer.LoadDbFile("broken", scene));
}

// The software spans step texel rows by the width and wrap at the next power
// of two: a 3 x 5 picture is stretched to 4 x 8, pitch = width.
TEST_F(TextureTest, SoftwareTexturesHavePowerOfTwoSides) {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 3;
  tga[14] = 5;
  tga[16] = 24;
  for (int i = 0; i < 15; ++i) tga += std::string{'\x10', '\x20', '\x30'};
  files["tga\\odd.tga"] = tga;
  CTexture& texture = MakeRenderer(false).GetTexture("odd.tga");
  EXPECT_EQ(texture.surface.width, 4u);
  EXPECT_EQ(texture.surface.height, 8u);
  {
    CSurfaceLock lock(texture.surface, SURFACE_LOCK_READ);
    // The pitch counts pixels, not bytes: four 16-bit texels take eight bytes.
    EXPECT_EQ(texture.surface.pitch, 4);
    // 6 << 11 | 8 << 5 | 2 is 0x3102, looked for in the last texel, which a picture merely copied
    // into the corner would not reach.
    const uint16_t expected = uint16_t((0x30 >> 3) << 11 | (0x20 >> 2) << 5 | 0x10 >> 3);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(texture.surface.Row(7))[3], expected) << "the picture fills it";
  }
  EXPECT_EQ(MakeRenderer(true).GetTexture("odd.tga").surface.width, 3u) << "Direct3D keeps the size";
}
