#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "video/IxTransform.h"

// The IX picture codec: a block coder that writes the player's pixel format
// directly. Pictures are W x H pixels, top row first, rows W x bytes-per-pixel
// apart; W and H are multiples of 8 and W is at most 1024.
class CIxDecoder {
 public:
  static constexpr int kMaxWidth = 1024;

  // Records the output format and builds the size-dependent tables. False,
  // and no decoding until the next good set-up, for a size the codec cannot
  // serve.
  bool SetOutputFormat(ix::Format format, int height, int width);

  // Decodes one payload of `size` bytes into `target`; `reference` holds the
  // previous output picture and is only read. A payload outside the format
  // (an invalid code, a copy leaving the picture, tokens past a block, a
  // cursor past the payload) stops the frame there and gives false; what was
  // written stays.
  bool DecodeFrame(const uint8_t* payload, size_t size, const uint8_t* reference, uint8_t* target) const;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BytesPerPixel() const { return m_bytesPerPixel; }
  ix::Format OutputFormat() const { return m_format; }

  // Displacement (dx, dy) of spiral index n; positive dy is downward.
  std::pair<int, int> SpiralEntry(int n) const { return {m_spiral[n].first, m_spiral[n].second}; }

 private:
  friend class CIxFrame;

  ix::Format m_format = ix::Format::Rgb565;
  int m_width = 0, m_height = 0, m_bytesPerPixel = 2, m_pitch = 0;
  std::array<std::pair<int8_t, int8_t>, 4096> m_spiral{};
};

// The codec's entry points as the movie player calls them: one decoder for
// the whole program, set up once per opening, one decode at a time.
void IxSetOutputFormat555(int height, int width);
void IxSetOutputFormat565(int height, int width);
void IxSetOutputFormat32(int height, int width);
bool IxDecodeFrame(const uint8_t* payload, size_t size, const uint8_t* reference, uint8_t* target);
