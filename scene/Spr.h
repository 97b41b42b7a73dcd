#pragma once

#include <array>
#include <cstdint>

struct CPixelFormat;

// The engine's side of the sprite library: setting it up for the screen's
// pixel layout, and the three callbacks through which it reads sprite files
// with the file manager. Main thread only.
class CSpr {
 public:
  // The callbacks take the file manager as their context. Open gives 0 on
  // failure; a read of size 0 reads the rest of the file.
  static int OpenSpriteCB(const char* name, void* fileManager);
  static uint32_t ReadSpriteCB(int handle, void* buffer, uint32_t size, void* fileManager);
  static int CloseSpriteCB(int handle, void* fileManager);
  // Every byte the library has read through ReadSpriteCB.
  static uint64_t GetBytesRead() { return s_bytesRead; }

  // The reads go in pieces of this size, the current decor's sounds kept
  // running between them.
  static constexpr uint32_t kReadPiece = 256000;

 private:
  static inline uint64_t s_bytesRead = 0;
};

// The library's description of the screen's pixel layout: the mode (0 for
// 5-6-5, 1 for other 16-bit layouts, 2 for 32 bits), then for red, green and
// blue the lowest set bit of the mask and 8 minus its length.
std::array<uint8_t, 7> DescribeScreenLayout(const CPixelFormat& format);

// Sets the library up for the core's screen, once until ReleaseSprLib;
// failures are logged and the engine runs on.
void InitializeSprLib();
// The library's result; false when nothing was set up.
bool ReleaseSprLib();
