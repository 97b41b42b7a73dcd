#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/Display.h"

namespace plat {

// A copy of the frame a window shows, to tell whether the next one differs:
// a still screen is then not sent to the window system again, which would
// convert, scale and copy the same picture every refresh. Only the frame's
// own pixels count, not the padding past each row.
class ShownFrame {
 public:
  bool Matches(const Frame& frame) const;
  void Keep(const Frame& frame);
  // The window no longer shows it (its picture was lost or never made).
  void Forget() { m_width = 0; }

 private:
  int m_width = 0;
  int m_height = 0;
  FrameLayout m_layout = FrameLayout::X8R8G8B8;
  std::vector<uint8_t> m_pixels;  // rows packed, without padding
};

}  // namespace plat
