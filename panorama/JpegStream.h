#pragma once

#include <cstdint>
#include <vector>

#include "display/PixelFormat.h"
#include "platform/jpeg/JpegDecoder.h"

class CFileManager;
class CSurface;

// Reads one JPEG picture from a file opened through the file manager (a
// loose file or an archive entry), from the file's current position, and
// decodes it into a surface; also raw reads, writes and seeks on the same
// file for the containers that hold JPEG pictures. The stream never closes
// its file: the owner of the handle does.
class CJpegStream {
 public:
  // Binds the stream to an open handle; the stream size becomes the file's.
  CJpegStream& Open(int handle);
  // Reads the next stream-size bytes and the picture's size from them.
  // False, with the size 0 x 0 and nothing kept, when the file ends first
  // or the bytes are no JPEG (both logged).
  bool ReadParams();
  // Decodes the bytes ReadParams kept into `dest` and frees them. The
  // surface must be addressable and have exactly the picture's size; its
  // format chooses the layout: 24 bits get B, G, R bytes, 15/16 bits a
  // dithered 555 or 565 picture, 32 bits opaque pixels. A failure, or a
  // picture whose data ends early, is logged as "Jpg <code>"; nothing is
  // ever written past the surface. True when the picture decoded whole.
  bool ReadImage(CSurface& dest);

  bool Read(void* buffer, unsigned size);
  bool Write(const void* data, unsigned size);
  void Seek(int offset, bool relative);
  int Tell();
  int GetSize();

  // Finds the picture's frame header by its markers and reads its size and
  // channel count; false when the file ends first.
  bool ReadHeader();
  // The next marker code; -1 at the end of the file.
  int NextMarker();
  void SkipSegment();
  bool ReadFrameHeader();

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  const CPixelFormat& GetPixelFormat() const { return m_pixelFormat; }
  uint32_t GetStreamSize() const { return m_streamSize; }
  void SetStreamSize(uint32_t size) { m_streamSize = size; }

 private:
  bool HasEntry() const;
  bool ReadByte(uint8_t& byte);
  bool ReadBigEndian16(uint16_t& value);

  int m_width = 0;
  int m_height = 0;
  CPixelFormat m_pixelFormat;
  uint32_t m_streamSize = 0;
  std::vector<uint8_t> m_buffer;
  plat::CJpegDecoder m_decoder;
  int m_handle = 0;
  CFileManager* m_files = nullptr;
};
