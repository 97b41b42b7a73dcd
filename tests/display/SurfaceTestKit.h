#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/Surface.h"

// A surface that behaves like a platform surface: its pixels are addressable
// only while it is locked, its rows may be wider than the image or run bottom
// up, and every byte it does not show (row padding and a guard row on each
// side) is filled with a marker so that stray writes are caught. It counts
// the Lock and Unlock calls and the flags each one saw.
class CSpySurface : public CSurface {
 public:
  static constexpr uint8_t kGuard = 0xCD;

  CSpySurface(uint32_t w, uint32_t h, const CPixelFormat& pixelFormat, int32_t rowPitch) {
    Set(w, h, pixelFormat, rowPitch, 0, 1);
    m_rowBytes = static_cast<size_t>(std::abs(pitch)) * BytesPerPixel();
    m_memory.assign(m_rowBytes * (h + 2), kGuard);
    if (m_rowBytes == 0) return;  // formats below a byte per pixel hold nothing
    for (uint32_t y = 0; y < h; ++y) std::memset(RowStart(y), 0, w * BytesPerPixel());
  }

  void Lock(int level) override {
    ++locks;
    lockTurn = ++Turn();
    lastLevel = level;
    flagsAtLock = flags;
    pixels = RowStart(0);
  }
  void Unlock() override {
    ++unlocks;
    unlockTurn = ++Turn();
    flagsAtUnlock = flags;
    pixels = nullptr;
  }

  // Pixel (x, y) read or written without the lock protocol.
  uint32_t Get(int x, int y) const {
    uint32_t value = 0;
    if (m_rowBytes == 0) return value;
    std::memcpy(&value, RowStart(y) + x * BytesPerPixel(), BytesPerPixel());
    return value;
  }
  void Put(int x, int y, uint32_t value) { std::memcpy(RowStart(y) + x * BytesPerPixel(), &value, BytesPerPixel()); }
  void FillWith(uint32_t value) {
    if (m_rowBytes == 0) return;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) Put(x, y, value);
  }

  // True when no byte outside the image has changed.
  bool GuardsIntact() const {
    const size_t imageBytes = width * BytesPerPixel();
    for (size_t row = 0; row < height + 2; ++row) {
      const uint8_t* start = m_memory.data() + row * m_rowBytes;
      const bool isImageRow = row >= 1 && row <= height;
      for (size_t i = isImageRow ? imageBytes : 0; i < m_rowBytes; ++i)
        if (start[i] != kGuard) return false;
    }
    return true;
  }

  int locks = 0;
  int unlocks = 0;
  int lastLevel = -1;
  uint32_t flagsAtLock = 0;
  uint32_t flagsAtUnlock = 0;
  // When the last Lock and Unlock happened, counted over all spy surfaces.
  int lockTurn = 0;
  int unlockTurn = 0;

 private:
  static int& Turn() {
    static int turn = 0;
    return turn;
  }

  // Memory rows: guard, image rows in memory order, guard.
  uint8_t* RowStart(int y) const {
    const size_t memoryRow = pitch < 0 ? height - y : y + 1;
    return const_cast<uint8_t*>(m_memory.data()) + memoryRow * m_rowBytes;
  }

  size_t m_rowBytes = 0;
  std::vector<uint8_t> m_memory;
};

// Holds a spy surface locked for the test's own reads and writes.
inline void LockForTest(CSurface& surface) { surface.LockWithFlags(SURFACE_LOCK_READ | SURFACE_LOCK_WRITE, 0); }
inline void UnlockForTest(CSurface& surface) {
  surface.flags &= SURFACE_UNLOCK_KEEP;
  surface.Unlock();
}
