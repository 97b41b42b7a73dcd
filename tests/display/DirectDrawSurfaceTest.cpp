/*
 * Exercises surfaces and palettes on a headless display, from creation and locking through scaled
 * blits and text contexts to the copy a 3D device keeps of a texture. Pixels are written and read
 * under a lock, and for textures the end of a writing lock is what sends them to the device. The
 * texture tests install a recording device and select it before making a surface, then compare the
 * device's texels with what was written. Locks taken by hand are ended by masking the surface's
 * flags and then calling Unlock; the others end with the scope of a lock object.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "HeadlessDisplayFixture.h"
#include "display/DirectDrawSurface.h"
#include "display/PixelAccess.h"
#include "platform/d3d/RecordingDevice.h"

namespace {

using DirectDrawSurfaceTest = HeadlessDisplayFixture;

// Suits only formats of four bytes per pixel, since the row is read as 32-bit words. The lock
// lasts until the value has been fetched, as the lock object is destroyed after the return
// expression is evaluated.
uint32_t PixelAt(CSurface& surface, int x, int y) {
  CSurfaceLock lock(surface, SURFACE_LOCK_READ);
  return reinterpret_cast<const uint32_t*>(surface.Row(y))[x];
}

TEST_F(DirectDrawSurfaceTest, WithoutADirectDrawObjectASurfaceStaysEmpty) {
  CDirectDraw::Release();
  // Construction does not throw without the DirectDraw object; the failure surfaces at the first
  // operation that needs pixels, here Clear.
  CDirectDrawSurface surface(8, 8, CPixelFormat(PIXEL_R5G6B5), 0);
  EXPECT_EQ(surface.pitch, 0);
  EXPECT_FALSE(surface.IsCreated());
  const unsigned black = 0;
  EXPECT_THROW(Clear(surface, &black), Talmor::CDirectDrawException);
}

TEST_F(DirectDrawSurfaceTest, AFullMipChainHasOneLevelPerBitOfTheSmallerSide) {
  CDirectDrawSurface texture(256, 64, CPixelFormat(PIXEL_R5G6B5), 0x100001);
  // The smaller side is 64, which halves through 64, 32, 16, 8, 4, 2 and 1: seven levels.
  EXPECT_EQ(texture.mipLevels, 7u);
  EXPECT_EQ(texture.flags, 0x100001u | SURFACE_OWNS_MEMORY);
  // While a level is locked the surface takes on that level's size: at level 2, 256 >> 2 = 64 and
  // 64 >> 2 = 16. The pitch of 64 equals the width although a pixel has two bytes, so it counts
  // pixels. Unlock must put the top level's size back.
  texture.LockWithFlags(SURFACE_LOCK_WRITE, 2);
  EXPECT_EQ(texture.width, 64u);
  EXPECT_EQ(texture.height, 16u);
  EXPECT_EQ(texture.pitch, 64);
  texture.flags &= SURFACE_UNLOCK_KEEP;
  texture.Unlock();
  EXPECT_EQ(texture.width, 256u);
  EXPECT_EQ(texture.height, 64u);
}

TEST_F(DirectDrawSurfaceTest, PalettesTakeOnlyTheCountsTheDisplayKnows) {
  CDirectDrawPalette palette;
  EXPECT_NO_THROW(palette.Initialize(0));
  EXPECT_NO_THROW(palette.Initialize(256));
  EXPECT_EQ(palette.width, 256u);
  EXPECT_EQ(palette.format, CPixelFormat(PIXEL_X8B8G8R8));
  // Caught by hand rather than with EXPECT_THROW because the code matters too: it equals the
  // refused count.
  try {
    palette.Initialize(8);
    FAIL() << "eight entries accepted";
  } catch (const Talmor::CDirectDrawException& error) {
    EXPECT_EQ(error.code, 8);
  }
  CDirectDrawSurface paletted(4, 4, CPixelFormat(PIXEL_PALETTE8), 0);
  EXPECT_EQ(paletted.Palette().width, 256u);
}

// Locked or not, a blit scales the source onto the destination.
TEST_F(DirectDrawSurfaceTest, BlitScalesWhetherOrNotASurfaceIsLocked) {
  for (const bool locked : {false, true}) {
    CDirectDrawSurface source(4, 4, CPixelFormat(PIXEL_X8R8G8B8), 0);
    CDirectDrawSurface destination(2, 2, CPixelFormat(PIXEL_X8R8G8B8), 0);
    const unsigned red = 0xFFFF0000;
    const unsigned green = 0xFF00FF00;
    Clear(source, &red);
    // Rectangle edges are inclusive, so this paints columns 2 and 3 over all four rows. Halved to
    // 2 by 2, the left column must come out red and the right one green; a copy without scaling
    // would leave both red, since source columns 0 and 1 are.
    Clear(source, CRect(2, 0, 3, 3), &green);
    if (locked) destination.LockWithFlags(SURFACE_LOCK_WRITE, 0);
    Blit(destination, source, 0x1000000);
    if (locked) {
      destination.flags &= SURFACE_UNLOCK_KEEP;
      destination.Unlock();
    }
    // The mask drops the fourth byte, which carries no colour in this format.
    EXPECT_EQ(PixelAt(destination, 0, 1) & 0xFFFFFF, 0xFF0000u) << "locked " << locked;
    EXPECT_EQ(PixelAt(destination, 1, 1) & 0xFFFFFF, 0x00FF00u) << "locked " << locked;
  }
}

TEST_F(DirectDrawSurfaceTest, ABlitOutsideTheSurfaceThrowsOnlyWhenUnlocked) {
  CDirectDrawSurface source(4, 4, CPixelFormat(PIXEL_R5G6B5), 0);
  CDirectDrawSurface destination(4, 4, CPixelFormat(PIXEL_R5G6B5), 0);
  // With inclusive edges the target is 8 by 8 on a 4 by 4 surface, while the source rectangle
  // fits, so the target alone causes the exception. The same call under a lock must go through
  // without one.
  EXPECT_THROW(Blit(destination, CRect(0, 0, 7, 7), source, CRect(0, 0, 3, 3), 0), Talmor::CDirectDrawException);
  destination.LockWithFlags(SURFACE_LOCK_WRITE, 0);
  EXPECT_NO_THROW(Blit(destination, CRect(0, 0, 7, 7), source, CRect(0, 0, 3, 3), 0));
}

TEST_F(DirectDrawSurfaceTest, OneTextDeviceAtATimeAndOnlyItsOwnIsReleased) {
  CDirectDrawSurface surface(16, 16, CPixelFormat(PIXEL_R5G6B5), 0);
  plat::CTextContext* dc = surface.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(surface.IsLocked()) << "text lands in locked pixels";
  // The second request fails while the first context is still out. Neither this nor the refused
  // release of a foreign context may disturb the first one, which is then given back normally.
  EXPECT_THROW(surface.GetDC(), Talmor::CDirectDrawException);
  plat::CTextContext other;
  EXPECT_THROW(surface.ReleaseDC(&other), Talmor::CDirectDrawException);
  surface.ReleaseDC(dc);
  EXPECT_FALSE(surface.IsLocked());
}

TEST_F(DirectDrawSurfaceTest, ReleasingALockedSurfaceUnlocksAndEmptiesIt) {
  CDirectDrawSurface surface(8, 8, CPixelFormat(PIXEL_R5G6B5), 0);
  surface.LockWithFlags(SURFACE_LOCK_WRITE, 0);
  // Called without an Unlock first: Release has to end the lock itself as well as drop the pixels.
  surface.Release();
  EXPECT_FALSE(surface.IsLocked());
  EXPECT_EQ(surface.pitch, 0);
  EXPECT_TRUE(surface.IsEmpty());
}

// Each format a texture can be made in reaches the device as a8r8g8b8,
// every channel widened by repeating its top bits (so a full channel stays
// full) and alpha opaque where the format has none; the formats of the
// engine's textures have rows of their own, any other goes by its masks.
TEST_F(DirectDrawSurfaceTest, TexturesReachTheDeviceWithEveryChannelWidened) {
  InstallDevice3D(std::make_unique<plat::RecordingDevice>(plat::FullCaps()));
  CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  CDirect3D::SetDevice(&CDirect3D::Devices().front());
  struct Case {
    int format;
    uint32_t pixel;
    uint32_t texel;
  };
  // Worked example for 0x8410 in 5-6-5: red and blue are 16, and 16 << 3 | 16 >> 2 = 0x84; green
  // is 32, and 32 << 2 | 32 >> 4 = 0x82. With opaque alpha the texel is 0xFF848284.
  const Case cases[] = {
      {PIXEL_A8R8G8B8, 0x80102030, 0x80102030}, {PIXEL_X8R8G8B8, 0x12102030, 0xFF102030},
      {PIXEL_R8G8B8, 0x102030, 0xFF102030},     {PIXEL_R5G6B5, 0xF81F, 0xFFFF00FF},
      {PIXEL_R5G6B5, 0x8410, 0xFF848284},       {PIXEL_R5G5B5, 0x4210, 0xFF848484},
      {PIXEL_A1R5G5B5, 0x801F, 0xFF0000FF},     {PIXEL_A1R5G5B5, 0x7C00, 0x00FF0000},
      {PIXEL_A4R4G4B4, 0xF0A5, 0xFF00AA55},     {PIXEL_X8B8G8R8, 0x00302010, 0xFF102030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    // Odd sizes: no row is a whole number of vectors.
    CDirectDrawSurface surface(7, 3, CPixelFormat(c.format), DDSURFACE_TEXTURE);
    ASSERT_NE(surface.GetTexture(), nullptr);
    {
      CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
      for (int y = 0; y < 3; ++y) {
        // Copying by byte count serves pixels of two, three and four bytes alike; on a
        // little-endian machine the first bytes of the value are its low ones, which hold the
        // pixel.
        for (int x = 0; x < 7; ++x) std::memcpy(surface.Row(y) + x * surface.BytesPerPixel(), &c.pixel, size_t(surface.BytesPerPixel()));
      }
    }
    // The upload happened when the lock above went out of scope. The device's copy has no row
    // padding, so one index runs through all 21 texels.
    const uint32_t* texels = surface.GetTexture()->Texels();
    for (int i = 0; i < 7 * 3; ++i) ASSERT_EQ(texels[i], c.texel) << "texel " << i;
  }
}

// A writer that names the rectangle it changed has only that rectangle
// (cut to the surface; none where it is empty) brought to the device's
// copy, once: the next lock uploads the whole surface again. Each unlock
// after writing is one upload; one for reading is none.
TEST_F(DirectDrawSurfaceTest, AnUploadLimitedToARectangleLeavesTheRestOfTheDevicesCopy) {
  InstallDevice3D(std::make_unique<plat::RecordingDevice>(plat::FullCaps()));
  CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  CDirect3D::SetDevice(&CDirect3D::Devices().front());
  constexpr int kWidth = 9, kHeight = 6;
  struct Case {
    CRect rect;
    CRect uploaded;  // inclusive; left > right for none
  };
  // With a 9 by 6 surface the last column is 8 and the last row 5, so (6, 4)-(20, 9) is cut to (6,
  // 4)-(8, 5). All zeros means one pixel, not none. A rectangle wholly to the right, from column
  // 12, is cut to end at 8; left then exceeds right and nothing is uploaded.
  const Case cases[] = {
      {CRect(2, 1, 4, 3), CRect(2, 1, 4, 3)},       {CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)},
      {CRect(0, 0, 8, 5), CRect(0, 0, 8, 5)},       {CRect(6, 4, 20, 9), CRect(6, 4, 8, 5)},
      {CRect(-3, -2, 1, 0), CRect(0, 0, 1, 0)},     {CRect(5, 2, 4, 3), CRect(5, 2, 4, 3)},
      {CRect(12, 1, 14, 3), CRect(12, 1, 8, 3)},
  };
  const auto fill = [](CDirectDrawSurface& surface, uint32_t value) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) std::memcpy(surface.Row(y) + x * 4, &value, 4);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.rect.left << "," << c.rect.top << "-" << c.rect.right << ","
                                    << c.rect.bottom);
    CDirectDrawSurface surface(kWidth, kHeight, CPixelFormat(PIXEL_A8R8G8B8), DDSURFACE_TEXTURE);
    const plat::DeviceTexture& texture = *surface.GetTexture();
    {
      CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
      fill(surface, 0x11111111);
    }
    // Counted after the first fill, so the later checks do not depend on how many uploads creation
    // took.
    const uint64_t uploads = texture.Uploads();
    {
      CSurfaceLock lock(surface, SURFACE_LOCK_WRITE);
      fill(surface, 0x22222222);
      // Must be called while the lock is held, because the limit applies to the upload made when
      // this lock ends. The whole surface was refilled, so texels that stay 0x11111111 show what
      // was held back.
      surface.LimitUploadTo(c.rect);
    }
    const uint64_t limited = uploads + (c.uploaded.left <= c.uploaded.right ? 1 : 0);
    EXPECT_EQ(texture.Uploads(), limited);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= c.uploaded.left && x <= c.uploaded.right && y >= c.uploaded.top && y <= c.uploaded.bottom;
        ASSERT_EQ(texture.Texels()[y * kWidth + x], inside ? 0x22222222u : 0x11111111u) << x << ", " << y;
      }
    }
    { CSurfaceLock lock(surface, SURFACE_LOCK_READ); }
    EXPECT_EQ(texture.Uploads(), limited) << "reading uploads nothing";
    { CSurfaceLock lock(surface, SURFACE_LOCK_WRITE); }
    EXPECT_EQ(texture.Uploads(), limited + 1) << "writing uploads once";
    // The last lock wrote no pixel, yet the device now has the new value everywhere: the surface's
    // memory had kept it, and only the upload had been limited.
    for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(texture.Texels()[i], 0x22222222u) << "texel " << i;
  }
}

}  // namespace
