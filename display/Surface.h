#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/PixelFormat.h"

// Lock and ownership bits of CSurface::flags. A surface is locked exactly when
// one of the three lock bits is set.
constexpr uint32_t SURFACE_LOCK_READ = 0x10000000;
constexpr uint32_t SURFACE_LOCK_WRITE = 0x20000000;
constexpr uint32_t SURFACE_OWNS_MEMORY = 0x40000000;
constexpr uint32_t SURFACE_LOCK_DRAW = 0x80000000;
constexpr uint32_t SURFACE_LOCK_MASK = 0xB0000000;
// Unlocking keeps the ownership bit and the creation options.
constexpr uint32_t SURFACE_UNLOCK_KEEP = 0x4FFFFFFF;

// The largest pixel block a surface allocates. Sizes come from picture and
// scene files, so anything above this is refused rather than trusted.
constexpr uint64_t SURFACE_MAX_BYTES = uint64_t{1} << 30;

// The engine's image: a grid of pixels in a pixel format, addressable while
// locked. Pitch is the distance between rows in pixels (not bytes), negative
// for an image stored bottom row first.
class CSurface {
 public:
  CSurface() = default;
  CSurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch, uint32_t flagBits,
           uint32_t levels);
  virtual ~CSurface() = default;

  // Makes mip level `level` addressable and shows it in the descriptor.
  virtual void Lock(int level) = 0;
  // Ends the lock; the descriptor shows level 0 again.
  virtual void Unlock() = 0;

  // Replaces the whole descriptor (lock bits included); pixels become null.
  // One level keeps the given pitch (0 means the width); mip-mapped surfaces
  // always have pitch = width.
  void Set(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch, uint32_t flagBits,
           uint32_t levels);
  // Pixels null, pitch 0, flags 0; size, level count and format stay.
  void Reset();
  // ORs the lock bits of `lockFlags` into the flags (never the ownership
  // bit), then locks `level`.
  void LockWithFlags(uint32_t lockFlags, int level);

  bool IsLocked() const { return (flags & SURFACE_LOCK_MASK) != 0; }
  // Empty: no pixels to address (never allocated, released, or refused).
  bool IsEmpty() const { return pixels == nullptr; }
  int BytesPerPixel() const { return format.BytesPerPixel(); }
  // Byte distance from one row to the next.
  ptrdiff_t RowBytes() const { return static_cast<ptrdiff_t>(pitch) * BytesPerPixel(); }
  uint8_t* Row(int y) const { return static_cast<uint8_t*>(pixels) + y * RowBytes(); }

  uint32_t flags = 0;
  uint32_t mipLevels = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t pitch = 0;
  void* pixels = nullptr;
  CPixelFormat format;
};

// Follows the lock protocol for one surface: locks with `mode` only when no
// outer user holds the surface, and undoes exactly what it did. Users that
// hold several surfaces unlock them in argument order with Unlock().
class CSurfaceLock {
 public:
  CSurfaceLock(CSurface& surface, uint32_t mode, int level = 0);
  ~CSurfaceLock() { Unlock(); }
  CSurfaceLock(const CSurfaceLock&) = delete;
  CSurfaceLock& operator=(const CSurfaceLock&) = delete;

  void Unlock();

 private:
  CSurface& m_surface;
  bool m_locked = false;
};

// A surface over a plain buffer, its own or the caller's. Always addressable;
// pitch equals width.
class CMemorySurface : public CSurface {
 public:
  CMemorySurface() = default;
  // Allocates; a size over SURFACE_MAX_BYTES or a failed allocation leaves
  // the surface empty (IsEmpty) with its size and format kept.
  CMemorySurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat);
  CMemorySurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, void* buffer);
  ~CMemorySurface() override = default;
  CMemorySurface(const CMemorySurface&) = delete;
  CMemorySurface& operator=(const CMemorySurface&) = delete;

  // Frees an owned buffer, then allocates; false when the surface is empty.
  bool Create(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat);
  // Frees an owned buffer, then describes the caller's buffer.
  void Attach(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, void* buffer);
  void Release();

  void Lock(int) override {}
  void Unlock() override {}

 private:
  std::unique_ptr<uint8_t[]> m_owned;
};

// A surface owning one block with all its mip levels, or (palette variant) a
// palette followed by a one-level image.
class CMipmapSurface : public CSurface {
 public:
  CMipmapSurface() = default;
  CMipmapSurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch, uint32_t levels);
  CMipmapSurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, uint32_t paletteWidth,
                 uint32_t paletteHeight, const CPixelFormat& paletteFormat);
  ~CMipmapSurface() override = default;
  CMipmapSurface(const CMipmapSurface&) = delete;
  CMipmapSurface& operator=(const CMipmapSurface&) = delete;

  // Each returns false and leaves the surface empty when the block would
  // exceed SURFACE_MAX_BYTES or cannot be allocated.
  bool Create(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch, uint32_t levels);
  bool CreateWithPalette(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, uint32_t paletteWidth,
                         uint32_t paletteHeight, const CPixelFormat& paletteFormat);
  bool Allocate();
  void Release();

  // Level 0 to the last level; a level past the last shows the last one.
  void Lock(int level) override;
  void Unlock() override;

  // The palette at the start of the block; empty unless the palette variant.
  const CMemorySurface& Palette() const { return m_palette; }
  const uint8_t* Block() const { return m_block.get(); }
  size_t BlockSize() const { return m_blockSize; }

 private:
  void FreeBlock();

  std::unique_ptr<uint8_t[]> m_block;
  size_t m_blockSize = 0;
  CMemorySurface m_palette;
  void* m_savedPixels = nullptr;
  uint32_t m_savedWidth = 0;
  uint32_t m_savedHeight = 0;
  int32_t m_savedPitch = 0;
};
