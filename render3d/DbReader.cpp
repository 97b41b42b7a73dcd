/*
 * Holds the checked primitives behind the .db reads. Bytes are handed out by Take and element
 * counts by Count, and both turn a shortage into CDbFormatError, so callers need no checks of
 * their own.
 */
#include "render3d/DbReader.h"

const uint8_t* CDbReader::Take(size_t count) {
  const std::string_view bytes = m_in.View(count);
  if (m_in.Failed()) throw CDbFormatError("Load, truncated .db file");
  // Points into the caller's buffer, so values must be copied out while that buffer lives.
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

uint32_t CDbReader::Count(size_t elementSize) {
  uint32_t count = 0;
  if (!m_in.Count(count, elementSize)) throw CDbFormatError("Load, truncated .db file");
  return count;
}

std::string CDbReader::String() {
  const uint32_t length = U32();
  const char* text = reinterpret_cast<const char*>(Take(length));
  // The text stops at its first zero byte although the whole length is consumed: six bytes "ab",
  // 0, "xyz" give "ab".
  const void* end = std::memchr(text, 0, length);
  return std::string(text, end ? static_cast<const char*>(end) - text : length);
}

COrientedBox CDbReader::OrientedBox() {
  COrientedBox box;
  box.centre = Vector();
  for (int i = 0; i < 3; ++i) {
    box.axis[i] = Vector();
    box.extent[i] = Float();
  }
  box.radius = COrientedBox::CornerRadius(box.extent[0], box.extent[1], box.extent[2]);
  return box;
}
