#pragma once

// Saved-game bytes built by hand for the tests: little-endian u32, texts as
// a length and their bytes.
#include <cstdint>
#include <string>

namespace savebytes {

inline std::string U32(uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

inline std::string Tag(int tag) { return std::string(1, static_cast<char>(tag)); }

inline std::string Text(const std::string& text) { return U32(uint32_t(text.size())) + text; }

inline std::string Entry(uint32_t type, uint32_t id, const std::string& thumbnail, const std::string& target) {
  return U32(type) + U32(id) + Text(thumbnail) + Text(target);
}

// A workshop item: name, age in milliseconds, value.
inline std::string Item(const std::string& name, uint32_t age, uint32_t value) {
  return Text(name) + U32(age) + U32(value);
}

// Width, height and pixels 0xFF000000 + n.
inline std::string Thumbnail(uint32_t width, uint32_t height) {
  std::string bytes = U32(width) + U32(height);
  for (uint32_t n = 0; n < width * height; ++n) bytes += U32(0xFF000000u + n);
  return bytes;
}

// The header of a save named "Test" with a fixed date, then `thumbnail`
// (empty for a temporary save) and `records`.
inline std::string File(uint32_t count, const std::string& thumbnail, const std::string& records) {
  return std::string("SAV\x01", 4) + U32(count) + Text("Test") + Text("05/03/2004 14:07:09") + thumbnail + records;
}

}  // namespace savebytes
