#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

// What a JPEG's header says of the picture.
struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 colour, 4 CMYK
};

// The pixel layouts a decode writes: packed 24-bit rows in either byte
// order, or the engine's 16- and 32-bit screen formats (32-bit = bytes B, G,
// R, A with alpha 0xFF).
enum class JpegPixels { Bgr24, Rgb24, Rgb555, Rgb565, Argb32 };

// Turns packed B, G, R rows into a 16-bit layout: source, destination,
// width, rows, destination pitch in pixels.
using JpegRowConverter = void (*)(const void* source, void* destination, int width, int rows, int pitch);

// The converters to the 16-bit layouts. The engine installs its own
// dithering ones once at start; until then only the 24- and 32-bit layouts
// decode.
struct JpegConverters {
  JpegRowConverter rgb555 = nullptr;
  JpegRowConverter rgb565 = nullptr;
};
void SetJpegConverters(const JpegConverters& converters);

// Where a decode writes: exactly `width` x `height` pixels, rows `pitchBytes`
// apart, top row first.
struct JpegTarget {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t pitchBytes = 0;
  JpegPixels format = JpegPixels::Bgr24;
};

// Failure codes beside the JPEG library's own message codes.
constexpr int kJpegNoData = -1;         // no bytes, or no target
constexpr int kJpegSizeMismatch = -2;   // the picture's size is not the target's
constexpr int kJpegNoConverter = -3;    // no converter installed for the layout

// A JPEG decoder over compressed bytes in memory. One decoder decodes any
// number of pictures in turn; use one per thread.
class CJpegDecoder {
 public:
  CJpegDecoder();
  ~CJpegDecoder();
  CJpegDecoder(const CJpegDecoder&) = delete;
  CJpegDecoder& operator=(const CJpegDecoder&) = delete;

  // 0 with the header's values, else a failure code.
  int ReadInfo(const uint8_t* data, size_t size, JpegInfo& info);
  // Decodes the whole picture into the target; 0 on success, else a failure
  // code. The picture's size is checked against the target's before a pixel
  // is written, so a picture of another size writes nothing. A picture whose
  // data ends early still fills every row (the missing ones grey) and counts
  // as decoded, with LastWarning() telling why.
  int Decode(const uint8_t* data, size_t size, const JpegTarget& target);
  // The library's code of the last warning of the last call; 0 when none.
  int LastWarning() const;

 private:
  // Reads the header into `info`, or decodes into `target`.
  int Run(const uint8_t* data, size_t size, const JpegTarget* target, JpegInfo* info);
  // Between the start and the end of a decode; may leave by the jump.
  void DecodeRows(const JpegTarget& target);

  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace plat
