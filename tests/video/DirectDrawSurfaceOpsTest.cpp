/*
 * Exercises surfaces made by the manager: creation from a description, capabilities and colour
 * keys, blits with effects, and textures. Most tests run a table of cases and compare the result
 * with the last error code and detail, clearing both before a call. Pixels are written straight
 * into a surface's memory and read back row by row after a blit. The device is 16 bits deep, so
 * surfaces take that depth unless a description asks for another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "display/Exception.h"
#include "tests/video/DirectDrawFixture.h"

namespace {

using M = DirectDrawManager;

// The defaults describe an acceptable request, so a case names only what it changes. 0 bits per
// pixel asks for the display's format, and the size of 124 is the one the manager accepts.
DDSurfaceDescription Description(int width, int height, uint32_t caps, int bitsPerPixel = 0, uint32_t size = 124) {
  DDSurfaceDescription description;
  description.size = size;
  description.width = width;
  description.height = height;
  description.caps = caps;
  description.bitsPerPixel = bitsPerPixel;
  return description;
}

// Copies the pixels out, so the result can be compared after the surface has changed or been
// unlocked. It goes through Row, which finds the start of the row whatever its length in memory,
// and count must not exceed the width.
std::vector<uint16_t> Row16(const CSurface& surface, int y, int count) {
  const auto* row = reinterpret_cast<const uint16_t*>(surface.Row(y));
  return std::vector<uint16_t>(row, row + count);
}

TEST_F(DirectDrawManagerTest, CreateSurfaceChecksItsDescription) {
  DirectDrawManager manager;
  OpenDevice(manager);
  struct Case {
    const char* what;
    DDSurfaceDescription description;
    int bitsPerPixel;  // 0: refused
    int code, detail;
  };
  // Two kinds of refusal appear. A description of the wrong size is a bad argument, and the detail
  // is its position. A well-formed request that cannot be met fails as a creation, and the detail
  // is then a DirectDraw error value.
  const Case cases[] = {
      {"the display's format", Description(4, 3, 0), 16, 0, 0},
      {"an 8-bit surface", Description(4, 3, 0, 8), 8, 0, 0},
      {"a 32-bit surface", Description(4, 3, 0, 32), 32, 0, 0},
      {"a description of another size", Description(4, 3, 0, 0, 120), 0, -2360, 1},
      {"video memory", Description(4, 3, M::kCapsVideoMemory), 0, -2510, DDERR_UNSUPPORTED},
      {"12 bits", Description(4, 3, 0, 12), 0, -2510, DDERR_INVALIDPIXELFORMAT},
      {"no width", Description(0, 3, 0), 0, -2510, DDERR_INVALIDPARAMS},
  };
  for (const Case& c : cases) {
    manager.SetLastError(0, 0);
    const CMemorySurface* surface = manager.CreateSurface(&c.description);
    // A refused surface counts as 0 bits, which lets one comparison cover both outcomes.
    EXPECT_EQ(surface != nullptr ? int(surface->format.bitsPerPixel) : 0, c.bitsPerPixel) << c.what;
    EXPECT_EQ(manager.GetLastErrorCode(), c.code) << c.what;
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.what;
  }
  EXPECT_EQ(manager.CreateSurface(nullptr), nullptr);
}

TEST_F(DirectDrawManagerTest, CapsAndColourKeysAnswerPerSurface) {
  DirectDrawManager manager;
  OpenDevice(manager);
  CMemorySurface* plain = manager.CreateOffscreenSurface(5, 1, 0);
  CMemorySurface* texture = manager.CreateOffscreenSurface(3, 1, M::kCapsTexture);
  // Built directly and never registered with the manager, which has to refuse it even though its
  // memory is valid.
  CMemorySurface stranger(1, 1, CPixelFormat(PIXEL_R5G6B5));
  // The key covers the pixel values 2 to 6. The second one has its low end above its high end.
  DDColorKey key{2, 6}, read, backwards{6, 2};
  struct Case {
    const char* what;
    std::function<int()> call;
    int result, code, detail;
  };
  // The rows depend on their order: the key is missing at first, two refused attempts must leave
  // it unset, and only then is it set and read back. The unregistered surface is asked for no
  // capabilities at all, so its 0 can only come from the check of the surface.
  const Case cases[] = {
      {"off-screen in system memory",
       [&] { return manager.HasCaps(plain, M::kCapsOffscreenPlain | M::kCapsSystemMemory); }, 1, 0, 0},
      {"never in video memory", [&] { return manager.HasCaps(plain, M::kCapsVideoMemory); }, 0, 0, 0},
      {"all the bits asked, not some",
       [&] { return manager.HasCaps(plain, M::kCapsSystemMemory | M::kCapsVideoMemory); }, 0, 0, 0},
      {"a texture is not off-screen plain", [&] { return manager.HasCaps(texture, M::kCapsOffscreenPlain); }, 0, 0, 0},
      {"a texture", [&] { return manager.HasCaps(texture, M::kCapsTexture); }, 1, 0, 0},
      {"a surface of nobody", [&] { return manager.HasCaps(&stranger, 0); }, 0, -2360, 1},
      {"no key yet", [&] { return manager.GetColorKey(plain, &read); }, 0, -2630, DDERR_NOCOLORKEY},
      {"a destination key", [&] { return manager.SetColorKey(plain, 0x2, &key); }, 0, -2620, DDERR_UNSUPPORTED},
      {"a range upside down", [&] { return manager.SetColorKey(plain, M::kColorKeySourceBlit, &backwards); }, 0, -2620,
       DDERR_INVALIDPARAMS},
      {"a source key", [&] { return manager.SetColorKey(plain, M::kColorKeySourceBlit, &key); }, 1, 0, 0},
      {"read back", [&] { return manager.GetColorKey(plain, &read) && read.low == 2 && read.high == 6; }, 1, 0, 0},
      {"nowhere to read it", [&] { return manager.GetColorKey(plain, nullptr); }, 0, -2360, 2},
  };
  for (const Case& c : cases) {
    manager.SetLastError(0, 0);
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(manager.GetLastErrorCode(), c.code) << c.what;
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.what;
  }
  // The whole range, both ends included, is left out of a blit.
  const uint16_t values[5] = {1, 2, 5, 6, 7};
  // The surface is a single row, so the five values can be copied in one go.
  std::copy(values, values + 5, static_cast<uint16_t*>(plain->pixels));
  CMemorySurface* target = manager.CreateOffscreenSurface(5, 1, 0);
  // A value that is not in the source marks the pixels the blit left alone: 2, 5 and 6 are
  // skipped, while 1 and 7 lie just outside the key and are copied.
  std::fill_n(static_cast<uint16_t*>(target->pixels), 5, uint16_t{0x7777});
  ASSERT_EQ(manager.Blit(plain, target, nullptr, nullptr, false), 1);
  EXPECT_EQ(Row16(*target, 0, 5), (std::vector<uint16_t>{1, 0x7777, 0x7777, 0x7777, 7}));
  ASSERT_EQ(manager.SetColorKey(plain, M::kColorKeySourceBlit, nullptr), 1);
  EXPECT_EQ(manager.GetColorKey(plain, &read), 0) << "a null key removes it";
}

TEST_F(DirectDrawManagerTest, BlitEffectsMirrorAndFillWhenAsked) {
  DirectDrawManager manager;
  OpenDevice(manager);
  CMemorySurface* source = manager.CreateOffscreenSurface(3, 2, 0);
  uint16_t* pixels = static_cast<uint16_t*>(source->pixels);
  // The pixels are numbered 1 to 6 row by row, so an expected row shows directly where each one
  // came from. The rows follow each other without a gap.
  for (int i = 0; i < 6; ++i) pixels[i] = uint16_t(i + 1);
  CMemorySurface* target = manager.CreateOffscreenSurface(3, 2, 0);
  struct Case {
    const char* what;
    uint32_t flags, ddfx;
    bool effects;
    std::vector<uint16_t> top, bottom;
  };
  // An effect needs both the flag passed to SetBlitEffects and the last argument of Blit. The
  // first row lacks the argument and the fourth lacks the flag, and both give a plain copy. The
  // fill ignores the source altogether.
  const Case cases[] = {
      {"effects not asked", DDBltFx::kBlitDdfx, DDBltFx::kFxMirrorLeftRight, false, {1, 2, 3}, {4, 5, 6}},
      {"left to right", DDBltFx::kBlitDdfx, DDBltFx::kFxMirrorLeftRight, true, {3, 2, 1}, {6, 5, 4}},
      {"upside down", DDBltFx::kBlitDdfx, DDBltFx::kFxMirrorUpDown, true, {4, 5, 6}, {1, 2, 3}},
      {"mirror bits without the flag", 0, DDBltFx::kFxMirrorUpDown, true, {1, 2, 3}, {4, 5, 6}},
      {"a colour fill", DDBltFx::kBlitColorFill, 0, true, {0x1234, 0x1234, 0x1234}, {0x1234, 0x1234, 0x1234}},
  };
  for (const Case& c : cases) {
    DDBltFx fx;
    fx.ddfx = c.ddfx;
    fx.fillColor = 0x1234;
    // Effects stay set in the manager, so each case sets its own before the blit.
    manager.SetBlitEffects(c.flags, &fx);
    // Null rectangles stand for the whole of both surfaces, so all six target pixels are
    // overwritten and nothing remains from the case before.
    ASSERT_EQ(manager.Blit(source, target, nullptr, nullptr, c.effects), 1) << c.what;
    EXPECT_EQ(Row16(*target, 0, 3), c.top) << c.what;
    EXPECT_EQ(Row16(*target, 1, 3), c.bottom) << c.what;
  }
}

TEST_F(DirectDrawManagerTest, TexturesCopyTheirSurfaceOrBitmapFile) {
  TestFolder folder;
  const std::string file = WriteBitmap(folder, "texture.bmp", BitmapBytes(2, 24, {{0xFF0000, 0x0000FF}}));
  DirectDrawManager manager;
  OpenDevice(manager);
  CMemorySurface* surface = manager.CreateOffscreenSurface(2, 1, 0);
  // Clearing gives the first pixel a known value of 0; only the second is then set to green.
  ASSERT_EQ(manager.ClearSurface(surface), 1);
  static_cast<uint16_t*>(surface->pixels)[1] = 0x07E0;
  CDirectDrawSurface* texture = manager.CreateTextureFromSurface(surface, 0);
  ASSERT_NE(texture, nullptr);
  // The texture's pixels are read between Lock and Unlock, and Row16 copies them out within that
  // span.
  texture->Lock(0);
  EXPECT_EQ(Row16(*texture, 0, 2), (std::vector<uint16_t>{0, 0x07E0}));
  texture->Unlock();
  CDirectDrawSurface* loaded = manager.LoadTexture(file.c_str(), 0);
  ASSERT_NE(loaded, nullptr) << manager.GetLastErrorText();
  loaded->Lock(0);
  // The file's red and blue arrive as 5-6-5 values, because the texture takes the device's depth.
  EXPECT_EQ(Row16(*loaded, 0, 2), (std::vector<uint16_t>{0xF800, 0x001F}));
  loaded->Unlock();
  // A missing file has its own code for textures, whereas CreatePaletteFromBitmap reports a bad
  // parameter for it. A null surface is a bad parameter here too.
  EXPECT_EQ(manager.LoadTexture((folder / "absent.bmp").string().c_str(), 0), nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorLoadTexture);
  EXPECT_EQ(manager.CreateTextureFromSurface(nullptr, 0), nullptr);
  EXPECT_EQ(manager.GetLastErrorCode(), DirectDrawManager::kErrorBadParameter);
}

}  // namespace
