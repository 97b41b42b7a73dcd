#pragma once

// The largest picture the authoring tools read. A picture's own header sizes
// the buffer of its pixels: a larger one is refused before anything is
// allocated for it.

#include <cstdint>

namespace picture {

constexpr int64_t kMaxPixels = int64_t(1) << 26;

inline bool TooLarge(int64_t width, int64_t height) { return width * height > kMaxPixels; }

}  // namespace picture
