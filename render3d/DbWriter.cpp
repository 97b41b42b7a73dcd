/*
 * Text and oriented boxes: centre first, then each axis followed by its extent.
 */
#include "render3d/DbWriter.h"

void CDbWriter::String(const std::string& text) {
  // "abc" writes length 4.
  U32(static_cast<uint32_t>(text.size() + 1));
  m_bytes.append(text.c_str(), text.size() + 1);
}

void CDbWriter::OrientedBox(const COrientedBox& box) {
  Vector(box.centre);
  for (int i = 0; i < 3; ++i) {
    Vector(box.axis[i]);
    Float(box.extent[i]);
  }
}
