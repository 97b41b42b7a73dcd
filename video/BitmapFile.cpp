/*
 * Reads an uncompressed bitmap into a top-down 24-bit surface. Load fetches the bytes and Parse
 * checks the headers, the colour table and the extent of the pixel rows, in that order, before it
 * copies any pixel. Each failure goes through Refuse.
 */
#include "video/BitmapFile.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "base/ByteReader.h"
#include "platform/system/WholeFile.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// Larger bitmaps than this are not pictures a movie window shows.
constexpr int32_t kMaxSide = 16384;

struct InfoHeader {
  uint32_t size = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, colourCount = 0;
};

InfoHeader ReadInfoHeader(CByteReader& reader) {
  InfoHeader info;
  info.size = reader.U32();
  info.width = reader.I32();
  info.height = reader.I32();
  info.planes = reader.U16();
  info.bitCount = reader.U16();
  info.compression = reader.U32();
  reader.Skip(12);  // image size and resolution: derived, not trusted
  info.colourCount = reader.U32();
  reader.Skip(4);
  return info;
}

}  // namespace

// Drops the picture of an earlier successful load too, and returns false so that callers can
// return the call itself.
bool CBitmapFile::Refuse(std::string reason) {
  m_pixels.Release();
  m_colours.clear();
  m_error = std::move(reason);
  return false;
}

bool CBitmapFile::Load(const std::string& path) {
  std::string reason;
  const std::optional<std::string> bytes = plat::ReadWholeFile(path, &reason);
  return bytes ? Parse(*bytes) : Refuse(reason);
}

bool CBitmapFile::Parse(std::string_view bytes) {
  m_colours.clear();
  CByteReader reader(bytes);
  char magic[2] = {};
  reader.Bytes(magic, 2);
  reader.Skip(8);
  const uint32_t pixelOffset = reader.U32();
  const InfoHeader info = ReadInfoHeader(reader);
  // One check covers all the header reads, so a file that is too short is refused before its
  // fields are used.
  if (reader.Failed() || magic[0] != 'B' || magic[1] != 'M') return Refuse("not a bitmap file");
  if (info.size < kInfoHeaderBytes || info.planes != 1 || info.compression != 0) {
    return Refuse("unsupported bitmap header or compression");
  }
  if (info.bitCount != 8 && info.bitCount != 24) return Refuse("only 8- and 24-bit bitmaps are read");
  // The height is widened before abs because the lowest 32-bit value has no positive counterpart.
  // A negative height is valid and means top row first.
  if (info.width <= 0 || info.width > kMaxSide || info.height == 0 || std::abs(int64_t{info.height}) > kMaxSide) {
    return Refuse("bitmap size out of range");
  }
  const int width = info.width, height = int(std::abs(int64_t{info.height}));
  if (info.bitCount == 8) {
    // A count of 0 stands for the full 256 colours.
    const uint32_t count = info.colourCount == 0 ? 256 : info.colourCount;
    // The table starts after the info header, which may be longer than 40 bytes, so its own size
    // field gives the place.
    if (count > 256 || !reader.Seek(kFileHeaderBytes + uint64_t{info.size}) || !reader.Holds(count, 4)) {
      return Refuse("bad colour table");
    }
    m_colours.assign(count, DDPaletteEntry{});
    for (DDPaletteEntry& colour : m_colours) {
      colour.blue = reader.U8();
      colour.green = reader.U8();
      colour.red = reader.U8();
      reader.Skip(1);
    }
  }
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12 bytes, of
  // which 9 are used.
  const size_t stride = (size_t(width) * info.bitCount + 31) / 32 * 4;
  // Checks all the rows at once, so the loop can view them without further tests.
  if (!reader.Seek(pixelOffset) || !reader.Holds(uint64_t(height), stride)) return Refuse("pixel rows past the end");
  if (!m_pixels.Create(uint32_t(width), uint32_t(height), CPixelFormat(PIXEL_R8G8B8))) {
    return Refuse("bitmap too large");
  }
  const bool bottomUp = info.height > 0;
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(reader.View(stride).data());
    // With height 4 stored bottom-up, the first row in the file goes to row 3.
    uint8_t* out = m_pixels.Row(bottomUp ? height - 1 - row : row);
    for (int x = 0; x < width; ++x, out += 3) {
      if (info.bitCount == 24) {
        out[0] = in[3 * x];
        out[1] = in[3 * x + 1];
        out[2] = in[3 * x + 2];
        continue;
      }
      const DDPaletteEntry colour = in[x] < m_colours.size() ? m_colours[in[x]] : DDPaletteEntry{};
      out[0] = colour.blue;
      out[1] = colour.green;
      out[2] = colour.red;
    }
  }
  m_error.clear();
  return true;
}
