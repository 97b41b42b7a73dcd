/*
 * Remembers the last frame as tightly packed rows and compares later frames with it row by row,
 * stopping at the first difference.
 */
#include "platform/display/ShownFrame.h"

#include <cstring>

namespace plat {

namespace {

size_t RowBytes(const Frame& frame) {
  // Padding is left out: 640 pixels of 16 bits give 1280 bytes, whatever the pitch.
  return static_cast<size_t>(frame.width) * static_cast<size_t>(BitsPerPixel(frame.layout) / 8);
}

const uint8_t* Row(const Frame& frame, int y) {
  return static_cast<const uint8_t*>(frame.pixels) + static_cast<ptrdiff_t>(y) * frame.pitchBytes;
}

}  // namespace

bool ShownFrame::Matches(const Frame& frame) const {
  // Width 0 means nothing is kept; equal size and layout keep the reads below inside m_pixels.
  if (m_width == 0 || frame.width != m_width || frame.height != m_height || frame.layout != m_layout) return false;
  const size_t rowBytes = RowBytes(frame);
  const uint8_t* kept = m_pixels.data();
  for (int y = 0; y < frame.height; ++y, kept += rowBytes) {
    if (std::memcmp(Row(frame, y), kept, rowBytes) != 0) return false;
  }
  return true;
}

void ShownFrame::Keep(const Frame& frame) {
  const size_t rowBytes = RowBytes(frame);
  m_pixels.resize(rowBytes * static_cast<size_t>(frame.height));
  uint8_t* kept = m_pixels.data();
  for (int y = 0; y < frame.height; ++y, kept += rowBytes) std::memcpy(kept, Row(frame, y), rowBytes);
  m_width = frame.width;
  m_height = frame.height;
  m_layout = frame.layout;
}

}  // namespace plat
