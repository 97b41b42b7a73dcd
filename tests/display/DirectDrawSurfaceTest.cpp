#include <gtest/gtest.h>

#include "HeadlessDisplayFixture.h"
#include "display/DirectDrawSurface.h"
#include "display/PixelAccess.h"

namespace {

using DirectDrawSurfaceTest = HeadlessDisplayFixture;

uint32_t PixelAt(CSurface& surface, int x, int y) {
  CSurfaceLock lock(surface, SURFACE_LOCK_READ);
  return reinterpret_cast<const uint32_t*>(surface.Row(y))[x];
}

TEST_F(DirectDrawSurfaceTest, WithoutADirectDrawObjectASurfaceStaysEmpty) {
  CDirectDraw::Release();
  CDirectDrawSurface surface(8, 8, CPixelFormat(PIXEL_R5G6B5), 0);
  EXPECT_EQ(surface.pitch, 0);
  EXPECT_FALSE(surface.IsCreated());
  const unsigned black = 0;
  EXPECT_THROW(Clear(surface, &black), Talmor::CDirectDrawException);
}

TEST_F(DirectDrawSurfaceTest, AFullMipChainHasOneLevelPerBitOfTheSmallerSide) {
  CDirectDrawSurface texture(256, 64, CPixelFormat(PIXEL_R5G6B5), 0x100001);
  EXPECT_EQ(texture.mipLevels, 7u);
  EXPECT_EQ(texture.flags, 0x100001u | SURFACE_OWNS_MEMORY);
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
    Clear(source, CRect(2, 0, 3, 3), &green);
    if (locked) destination.LockWithFlags(SURFACE_LOCK_WRITE, 0);
    Blit(destination, source, 0x1000000);
    if (locked) {
      destination.flags &= SURFACE_UNLOCK_KEEP;
      destination.Unlock();
    }
    EXPECT_EQ(PixelAt(destination, 0, 1) & 0xFFFFFF, 0xFF0000u) << "locked " << locked;
    EXPECT_EQ(PixelAt(destination, 1, 1) & 0xFFFFFF, 0x00FF00u) << "locked " << locked;
  }
}

TEST_F(DirectDrawSurfaceTest, ABlitOutsideTheSurfaceThrowsOnlyWhenUnlocked) {
  CDirectDrawSurface source(4, 4, CPixelFormat(PIXEL_R5G6B5), 0);
  CDirectDrawSurface destination(4, 4, CPixelFormat(PIXEL_R5G6B5), 0);
  EXPECT_THROW(Blit(destination, CRect(0, 0, 7, 7), source, CRect(0, 0, 3, 3), 0), Talmor::CDirectDrawException);
  destination.LockWithFlags(SURFACE_LOCK_WRITE, 0);
  EXPECT_NO_THROW(Blit(destination, CRect(0, 0, 7, 7), source, CRect(0, 0, 3, 3), 0));
}

TEST_F(DirectDrawSurfaceTest, OneTextDeviceAtATimeAndOnlyItsOwnIsReleased) {
  CDirectDrawSurface surface(16, 16, CPixelFormat(PIXEL_R5G6B5), 0);
  plat::CTextContext* dc = surface.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(surface.IsLocked()) << "text lands in locked pixels";
  EXPECT_THROW(surface.GetDC(), Talmor::CDirectDrawException);
  plat::CTextContext other;
  EXPECT_THROW(surface.ReleaseDC(&other), Talmor::CDirectDrawException);
  surface.ReleaseDC(dc);
  EXPECT_FALSE(surface.IsLocked());
}

TEST_F(DirectDrawSurfaceTest, ReleasingALockedSurfaceUnlocksAndEmptiesIt) {
  CDirectDrawSurface surface(8, 8, CPixelFormat(PIXEL_R5G6B5), 0);
  surface.LockWithFlags(SURFACE_LOCK_WRITE, 0);
  surface.Release();
  EXPECT_FALSE(surface.IsLocked());
  EXPECT_EQ(surface.pitch, 0);
  EXPECT_TRUE(surface.IsEmpty());
}

}  // namespace
