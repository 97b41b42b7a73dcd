/*
 * Checks how surfaces describe, lock, own and release their pixel memory. The base class tests
 * cover pitch, reset and lock flags; the scoped lock is checked for pairing its calls and for
 * leaving an outer lock alone. Memory surfaces either own a buffer or borrow the caller's. Mipmap
 * surfaces put their levels, or a palette and an image, into one block, and locking a level
 * redirects the surface's size, pitch and pixel pointer until the unlock. Refused sizes must leave
 * an empty surface behind.
 */
#include "display/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SurfaceTestKit.h"

namespace {

const CPixelFormat kArgb(PIXEL_A8R8G8B8);
const CPixelFormat k565(PIXEL_R5G6B5);

// Addresses are compared as integers so that differences come out in bytes and alignment can be
// tested with a remainder.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The pitch counts pixels, and zero means the width. A given pitch is kept, sign included, only
// for a single level: 800 with three levels falls back to 640, since the smaller levels need
// pitches of their own.
TEST(Surface, SetChoosesThePitch) {
  struct {
    int32_t pitch;
    uint32_t levels;
    int32_t expected;
  } const cases[] = {{0, 1, 640}, {800, 1, 800}, {800, 3, 640}, {-640, 1, -640}, {0, 0, 640}};
  for (const auto& c : cases) {
    CSpySurface surface(1, 1, k565, 1);
    surface.Set(640, 480, k565, c.pitch, SURFACE_LOCK_READ, c.levels);
    EXPECT_EQ(surface.pitch, c.expected) << c.pitch << " " << c.levels;
    EXPECT_EQ(surface.flags, SURFACE_LOCK_READ);
    // Setting a description attaches no memory; the pixels have to be supplied separately.
    EXPECT_EQ(surface.pixels, nullptr);
  }
}

TEST(Surface, ResetKeepsSizeAndFormat) {
  CMemorySurface surface(4, 3, k565);
  surface.Reset();
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_EQ(surface.pitch, 0);
  EXPECT_EQ(surface.flags, 0u);
  EXPECT_EQ(surface.width, 4u);
  EXPECT_EQ(surface.height, 3u);
  EXPECT_EQ(surface.format, k565);
}

TEST(Surface, LockWithFlagsSetsOnlyLockBits) {
  CSpySurface surface(4, 3, k565, 5);
  surface.LockWithFlags(0xFFFFFFFF, 2);
  // Bits outside the lock mask are dropped, so a caller cannot change the surface's other flags
  // through this call.
  EXPECT_EQ(surface.flags, SURFACE_LOCK_MASK);
  // The bits are already set when the surface's own Lock runs, so an implementation can read the
  // requested access from them.
  EXPECT_EQ(surface.flagsAtLock, SURFACE_LOCK_MASK);
  EXPECT_EQ(surface.lastLevel, 2);
}

TEST(SurfaceLock, LocksOnlyAnUnlockedSurfaceAndUndoesExactlyThat) {
  CSpySurface surface(4, 3, k565, 5);
  {
    CSurfaceLock lock(surface, SURFACE_LOCK_WRITE | SURFACE_LOCK_DRAW);
    EXPECT_EQ(surface.flagsAtLock, SURFACE_LOCK_WRITE | SURFACE_LOCK_DRAW);
  }
  EXPECT_EQ(surface.locks, 1);
  EXPECT_EQ(surface.unlocks, 1);
  EXPECT_EQ(surface.flagsAtUnlock, 0u) << "lock bits are cleared before Unlock";

  surface.flags = SURFACE_LOCK_READ | 0x5;  // an outer reader holds it
  { CSurfaceLock inner(surface, SURFACE_LOCK_WRITE); }
  EXPECT_EQ(surface.locks, 1);
  EXPECT_EQ(surface.unlocks, 1);
  EXPECT_EQ(surface.flags, SURFACE_LOCK_READ | 0x5);
}

TEST(MemorySurface, OwnsOrBorrowsItsBuffer) {
  // Declared before the surfaces that borrow it, so it is destroyed after them.
  std::vector<uint16_t> buffer(12, 0x1234);
  CMemorySurface borrowed(4, 3, k565, buffer.data());
  EXPECT_EQ(borrowed.flags, 0u);
  EXPECT_EQ(borrowed.pitch, 4);
  borrowed.Release();
  EXPECT_EQ(buffer[0], 0x1234);
  EXPECT_TRUE(borrowed.IsEmpty());

  CMemorySurface owned(4, 3, k565);
  EXPECT_EQ(owned.flags, SURFACE_OWNS_MEMORY);
  EXPECT_FALSE(owned.IsEmpty());
  EXPECT_TRUE(owned.Create(8, 2, kArgb));
  EXPECT_EQ(owned.pitch, 8);
  // Attaching replaces the owned image with a borrowed one and clears the ownership flag;
  // otherwise the surface would later free the vector's memory.
  owned.Attach(4, 3, k565, buffer.data());
  EXPECT_EQ(owned.pixels, buffer.data());
  EXPECT_EQ(owned.flags, 0u);
}

TEST(MemorySurface, OversizedOrEmptySizesGiveAnEmptySurface) {
  // 70000 x 70000 x 4 bytes wraps 32 bits and is over the bound.
  CMemorySurface huge(70000, 70000, kArgb);
  EXPECT_TRUE(huge.IsEmpty());
  EXPECT_EQ(huge.pitch, 0);
  EXPECT_FALSE(huge.Create(0xFFFFFFFF, 0xFFFFFFFF, kArgb));
  EXPECT_FALSE(huge.Create(16, 16, CPixelFormat(131)));  // 4-bit pixels cannot be stored
  // A refused size does no lasting harm: the same object can be created again.
  EXPECT_TRUE(huge.Create(16, 16, kArgb));
}

TEST(MipmapSurface, LevelsFollowEachOtherInOneAlignedBlock) {
  CMipmapSurface surface(64, 64, kArgb, 0, 3);
  ASSERT_FALSE(surface.IsEmpty());
  // The levels take 64 x 64 x 4, 32 x 32 x 4 and 16 x 16 x 4 bytes. The extra 63 leave room to
  // move the start up to the next multiple of 64.
  EXPECT_EQ(surface.BlockSize(), 16384u + 4096 + 1024 + 63);
  EXPECT_EQ(Address(surface.pixels) % 64, 0u);
  EXPECT_GE(Address(surface.pixels), Address(surface.Block()));
  const uintptr_t levelZero = Address(surface.pixels);

  struct {
    int level;
    uint32_t size;
    uintptr_t offset;
  } const cases[] = {{0, 64, 0}, {1, 32, 16384}, {2, 16, 20480}, {7, 16, 20480}};
  for (const auto& c : cases) {
    surface.Lock(c.level);
    EXPECT_EQ(surface.width, c.size) << c.level;
    EXPECT_EQ(surface.height, c.size);
    EXPECT_EQ(surface.pitch, static_cast<int32_t>(c.size));
    EXPECT_EQ(Address(surface.pixels) - levelZero, c.offset);
    surface.Unlock();
    // The unlock has to put level zero back, or the next user would see the small level's size and
    // pointer.
    EXPECT_EQ(surface.width, 64u);
    EXPECT_EQ(surface.pitch, 64);
    EXPECT_EQ(Address(surface.pixels), levelZero);
  }
}

TEST(MipmapSurface, LevelCountBeyondTheImageAddsNoBytes) {
  // A level count as a damaged file may give it: the levels past 1x1 are
  // empty, and locking one stays within the block.
  CMipmapSurface surface(4, 4, kArgb, 0, 0xFFFFFFFF);
  ASSERT_FALSE(surface.IsEmpty());
  // The byte sizes shrink to a quarter each time, 64, 16, 4, 1, and then add nothing. Levels far
  // past the end therefore start at 85, and even with 63 bytes of alignment that is 148, no
  // further than the end of the block.
  EXPECT_EQ(surface.BlockSize(), 64u + 16 + 4 + 1 + 63);
  const uintptr_t levelZero = Address(surface.pixels);
  for (int level : {2, 40, 0x7FFFFFFF}) {
    surface.Lock(level);
    EXPECT_EQ(surface.width, level == 2 ? 1u : 0u) << level;
    EXPECT_EQ(surface.height, surface.width);
    EXPECT_EQ(Address(surface.pixels) - levelZero, level == 2 ? 80u : 85u);
    surface.Unlock();
  }
}

TEST(MipmapSurface, BottomUpImageKeepsItsNegativePitchAcrossLocks) {
  CMipmapSurface surface(640, 480, k565, -640, 1);
  ASSERT_FALSE(surface.IsEmpty());
  const uintptr_t alignedStart = (Address(surface.Block()) + 63) & ~uintptr_t{63};
  // With a negative pitch row 0 is the last one in memory, 479 rows of 1280 bytes above the
  // aligned start, and each following row lies lower.
  EXPECT_EQ(Address(surface.pixels), alignedStart + 640 * 2 * 479);
  EXPECT_EQ(Address(surface.Row(1)), Address(surface.Row(0)) - 1280);

  void* before = surface.pixels;
  // There is a single level, so level 3 means level 0, and the lock must not recompute the pointer
  // as if the image ran top down.
  surface.Lock(3);
  EXPECT_EQ(surface.pixels, before);
  surface.Unlock();
  EXPECT_EQ(surface.pitch, -640);
  EXPECT_EQ(surface.pixels, before);
}

TEST(MipmapSurface, PaletteVariantHoldsPaletteThenImage) {
  CMipmapSurface surface(32, 32, CPixelFormat(PIXEL_PALETTE8), 256, 1, CPixelFormat(PIXEL_X8B8G8R8));
  // 256 palette entries of 4 bytes, then 32 x 32 one-byte pixels. This variant adds no bytes for
  // alignment, so the palette starts at the block itself.
  EXPECT_EQ(surface.BlockSize(), 1024u + 1024);
  EXPECT_EQ(surface.Palette().pixels, surface.Block());
  EXPECT_EQ(surface.Palette().width, 256u);
  EXPECT_EQ(Address(surface.pixels), Address(surface.Block()) + 1024);
}

TEST(MipmapSurface, RecreatingAPaletteVariantDropsThePalette) {
  CMipmapSurface surface(32, 32, CPixelFormat(PIXEL_PALETTE8), 256, 1, CPixelFormat(PIXEL_X8B8G8R8));
  EXPECT_TRUE(surface.Create(16, 16, kArgb, 0, 1));
  EXPECT_TRUE(surface.Palette().IsEmpty()) << "the palette must not point into the freed block";
  EXPECT_TRUE(surface.CreateWithPalette(8, 8, CPixelFormat(PIXEL_PALETTE8), 16, 1, kArgb));
  EXPECT_EQ(surface.Palette().pixels, surface.Block());
  EXPECT_TRUE(surface.Allocate());
  EXPECT_TRUE(surface.Palette().IsEmpty()) << "allocating again frees the block the palette described";
  EXPECT_TRUE(surface.CreateWithPalette(8, 8, CPixelFormat(PIXEL_PALETTE8), 16, 1, kArgb));
  surface.Release();
  EXPECT_TRUE(surface.Palette().IsEmpty());
  EXPECT_TRUE(surface.IsEmpty());
}

TEST(MipmapSurface, OversizedBlockIsRefused) {
  CMipmapSurface surface;
  // 65536 x 65536 x 4 is 2 to the power of 34, which is 0 in 32 bits; a size worked out in 32 bits
  // would look tiny and pass the limit.
  EXPECT_FALSE(surface.Create(65536, 65536, kArgb, 0, 4));
  EXPECT_TRUE(surface.IsEmpty());
  EXPECT_FALSE(surface.CreateWithPalette(65536, 65536, kArgb, 256, 1, kArgb));
  EXPECT_TRUE(surface.IsEmpty());
  EXPECT_TRUE(surface.Palette().IsEmpty());
}

}  // namespace
