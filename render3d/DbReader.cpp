#include "render3d/DbReader.h"

const uint8_t* CDbReader::Take(size_t count) {
  if (count > Remaining()) throw CDbFormatError("Load, truncated .db file");
  const uint8_t* at = m_bytes.data() + m_position;
  m_position += count;
  return at;
}

uint32_t CDbReader::Count(size_t elementSize) {
  const uint32_t count = U32();
  if (elementSize != 0 && count > Remaining() / elementSize) throw CDbFormatError("Load, truncated .db file");
  return count;
}

std::string CDbReader::String() {
  const uint32_t length = U32();
  const char* text = reinterpret_cast<const char*>(Take(length));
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
