/*
 * Manages the memory behind surfaces, owned or borrowed, and the locking that exposes one mip
 * level at a time. Creation frees the old memory and records the geometry through Set before it
 * allocates and sets the pixel pointer; a failed allocation ends in Reset and false.
 * CMipmapSurface::Lock swaps the surface's pointer and size for those of the requested level and
 * Unlock puts them back, while CSurfaceLock leaves a surface that is already locked to its first
 * holder.
 */
#include "display/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/Log.h"

namespace {

// Byte size of one image, in 64 bits so that sizes read from files cannot wrap.
uint64_t ImageBytes(int64_t pitchPixels, uint32_t bytesPerPixel, uint32_t h) {
  const uint64_t rowBytes = static_cast<uint64_t>(pitchPixels < 0 ? -pitchPixels : pitchPixels) * bytesPerPixel;
  return rowBytes * h;
}

// Null (and a log line) when the size is out of bounds or memory runs out.
std::unique_ptr<uint8_t[]> AllocateBlock(uint64_t bytes, const char* who) {
  // Zero gives null without a log line; it comes from an empty image or from a format under 8 bits
  // per pixel, whose BytesPerPixel() is 0.
  if (bytes == 0) return nullptr;
  if (bytes > SURFACE_MAX_BYTES) {
    LogMessage("Erreur( %s ) : surface de %llu octets refusee\n", who, static_cast<unsigned long long>(bytes));
    return nullptr;
  }
  // The nothrow form returns null instead of throwing, which the callers turn into false. The
  // bytes are not cleared.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
  if (!block) LogMessage("Erreur( %s ) : allocation de %llu octets impossible\n", who,
                         static_cast<unsigned long long>(bytes));
  return block;
}

}  // namespace

// ---------------------------------------------------------------- CSurface

CSurface::CSurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch, uint32_t flagBits,
                   uint32_t levels) {
  Set(w, h, pixelFormat, rowPitch, flagBits, levels);
}

// The pitch counts pixels, not bytes; 0 means the width, and a negative one marks a bottom-up
// image. With two or more levels it is ignored, because levels are stored without gaps between
// rows. The pixel pointer is dropped without freeing anything, so callers must set it after this
// call.
void CSurface::Set(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch, uint32_t flagBits,
                   uint32_t levels) {
  flags = flagBits;
  height = h;
  width = w;
  format = pixelFormat;
  mipLevels = levels;
  if (levels < 2)
    pitch = rowPitch != 0 ? rowPitch : static_cast<int32_t>(w);
  else
    pitch = static_cast<int32_t>(w);
  pixels = nullptr;
}

// Width, height and format keep their last values, even after a failed creation.
void CSurface::Reset() {
  pixels = nullptr;
  pitch = 0;
  flags = 0;
}

void CSurface::LockWithFlags(uint32_t lockFlags, int level) {
  flags |= lockFlags & SURFACE_LOCK_MASK;
  Lock(level);
}

// ---------------------------------------------------------------- CSurfaceLock

CSurfaceLock::CSurfaceLock(CSurface& surface, uint32_t mode, int level) : m_surface(surface) {
  // Mode and level are ignored here and the first lock stays in force. A second
  // CMipmapSurface::Lock would overwrite the saved pointer and size with those of the level in
  // use.
  if (surface.IsLocked()) return;
  surface.flags |= mode & SURFACE_LOCK_MASK;
  surface.Lock(level);
  m_locked = true;
}

void CSurfaceLock::Unlock() {
  if (!m_locked) return;
  m_locked = false;
  m_surface.flags &= SURFACE_UNLOCK_KEEP;
  m_surface.Unlock();
}

// ---------------------------------------------------------------- CMemorySurface

CMemorySurface::CMemorySurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat) {
  Create(w, h, pixelFormat);
}

CMemorySurface::CMemorySurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, void* buffer) {
  Attach(w, h, pixelFormat, buffer);
}

bool CMemorySurface::Create(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat) {
  m_owned.reset();
  Set(w, h, pixelFormat, 0, SURFACE_OWNS_MEMORY, 1);
  m_owned = AllocateBlock(ImageBytes(pitch, pixelFormat.BytesPerPixel(), h), "CMemorySurface \\ Create");
  if (!m_owned) {
    Reset();
    return false;
  }
  pixels = m_owned.get();
  return true;
}

// The caller keeps ownership of the buffer, which must stay alive while the surface uses it and
// hold rows packed at `w` pixels. It must not lie in the block owned so far, which is freed first.
void CMemorySurface::Attach(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, void* buffer) {
  m_owned.reset();
  Set(w, h, pixelFormat, 0, 0, 1);
  pixels = buffer;
}

void CMemorySurface::Release() {
  m_owned.reset();
  Reset();
}

// ---------------------------------------------------------------- CMipmapSurface

CMipmapSurface::CMipmapSurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch,
                               uint32_t levels) {
  Create(w, h, pixelFormat, rowPitch, levels);
}

CMipmapSurface::CMipmapSurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, uint32_t paletteWidth,
                               uint32_t paletteHeight, const CPixelFormat& paletteFormat) {
  CreateWithPalette(w, h, pixelFormat, paletteWidth, paletteHeight, paletteFormat);
}

void CMipmapSurface::FreeBlock() {
  // The palette describes the start of the block: it must not outlive it.
  m_palette.Release();
  m_block.reset();
  m_blockSize = 0;
}

bool CMipmapSurface::Create(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch,
                            uint32_t levels) {
  Set(w, h, pixelFormat, rowPitch, SURFACE_OWNS_MEMORY, levels);
  return Allocate();
}

bool CMipmapSurface::Allocate() {
  FreeBlock();
  uint64_t levelBytes = ImageBytes(pitch, BytesPerPixel(), height);
  uint64_t total = 0;
  // Levels past the point where a quarter of the previous size rounds to
  // nothing add no bytes; stopping there keeps a level count read from a file
  // from spinning here.
  for (uint32_t level = 0; (level < mipLevels || level == 0) && levelBytes != 0; ++level) {
    // A 64 x 64 image with 4 bytes per pixel and three levels needs 16384 + 4096 + 1024 = 21504
    // bytes.
    total += levelBytes;
    levelBytes /= 4;
  }
  m_block = AllocateBlock(total == 0 ? 0 : total + 63, "CMipmapSurface \\ Allocate");
  if (!m_block) {
    Reset();
    return false;
  }
  m_blockSize = static_cast<size_t>(total + 63);
  // Rounds up to a multiple of 64, for which the 63 spare bytes leave room: a block at 0x1010
  // starts its pixels at 0x1040.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(m_block.get()) + 63) & ~uintptr_t{63};
  uint8_t* levelZero = reinterpret_cast<uint8_t*>(start);
  // Bottom-up images: the top row is the last one in memory.
  if (pitch < 0 && height > 0) levelZero += static_cast<ptrdiff_t>(-RowBytes()) * (height - 1);
  pixels = levelZero;
  return true;
}

bool CMipmapSurface::CreateWithPalette(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat,
                                       uint32_t paletteWidth, uint32_t paletteHeight,
                                       const CPixelFormat& paletteFormat) {
  FreeBlock();
  Set(w, h, pixelFormat, 0, SURFACE_OWNS_MEMORY, 1);
  const uint64_t paletteBytes = ImageBytes(paletteWidth, paletteFormat.BytesPerPixel(), paletteHeight);
  const uint64_t total = paletteBytes + ImageBytes(w, BytesPerPixel(), h);
  m_block = AllocateBlock(total, "CMipmapSurface \\ CreateWithPalette");
  if (!m_block) {
    Reset();
    return false;
  }
  m_blockSize = static_cast<size_t>(total);
  // The palette comes first and the pixels follow directly: 256 x 1 entries of 4 bytes put them at
  // byte 1024, without the rounding that Allocate does.
  m_palette.Attach(paletteWidth, paletteHeight, paletteFormat, m_block.get());
  pixels = m_block.get() + paletteBytes;
  return true;
}

void CMipmapSurface::Release() {
  FreeBlock();
  Reset();
}

void CMipmapSurface::Lock(int level) {
  // Saved even when no level is selected, since Unlock restores these values unconditionally.
  // There is only one set, so calls must pair up and not nest.
  m_savedPixels = pixels;
  m_savedWidth = width;
  m_savedHeight = height;
  m_savedPitch = pitch;
  if (mipLevels < 2 || pixels == nullptr) return;
  const uint32_t last = mipLevels - 1;
  level = level < 0 ? 0 : static_cast<int>(std::min(static_cast<uint32_t>(level), last));
  size_t offset = 0;
  size_t levelBytes = static_cast<size_t>(width) * height * BytesPerPixel();
  // Sizes must shrink exactly as in Allocate, or the offsets would miss the levels. Level 2 of a
  // 64 x 64 image with 4 bytes per pixel starts at 16384 + 4096 = 20480 and measures 16 x 16.
  for (int i = 0; i < level && levelBytes != 0; ++i) {
    offset += levelBytes;
    levelBytes /= 4;
  }
  pixels = static_cast<uint8_t*>(pixels) + offset;
  // A shift by the word's width or more is undefined; such levels are empty.
  width = level < 32 ? width >> level : 0;
  height = level < 32 ? height >> level : 0;
  pitch = static_cast<int32_t>(width);
}

void CMipmapSurface::Unlock() {
  pixels = m_savedPixels;
  width = m_savedWidth;
  height = m_savedHeight;
  // Restoring the pitch rather than recomputing it from the width keeps a
  // one-level bottom-up image (negative pitch) intact across a lock.
  pitch = m_savedPitch;
}
