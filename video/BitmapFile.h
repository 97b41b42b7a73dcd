#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/Surface.h"
#include "video/DirectDrawRecords.h"

// A Windows bitmap file (.bmp) as the display library loads it: 8 bits per
// pixel with a colour table, or 24 bits, stored bottom row first or top row
// first, without compression. The file comes from the disk, so every size
// and offset in it is checked against the bytes there before it is used.
class CBitmapFile {
 public:
  // False, with the reason in Error() and nothing kept, for a file that is
  // missing or is not such a bitmap.
  bool Load(const std::string& path);
  bool Parse(std::string_view bytes);

  int Width() const { return int(m_pixels.width); }
  int Height() const { return int(m_pixels.height); }
  // The picture in r8g8b8 (bytes blue, green, red), top row first; an index
  // past the colour table shows black.
  CMemorySurface& Pixels() { return m_pixels; }
  // The colour table of an 8-bit file; empty for 24 bits.
  const std::vector<DDPaletteEntry>& Colours() const { return m_colours; }
  const std::string& Error() const { return m_error; }

 private:
  bool Refuse(std::string reason);

  CMemorySurface m_pixels;
  std::vector<DDPaletteEntry> m_colours;
  std::string m_error;
};
