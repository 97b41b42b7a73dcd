/*
 * Serializes values by appending their memory bytes to a string owned by the caller. Single values
 * go through Raw, while arrays and lists put a 32-bit count in front of their elements. Nothing is
 * patched afterwards, so the order of calls is the file layout.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Color.h"
#include "math3d/OrientedBox.h"
#include "math3d/Plane.h"
#include "math3d/Quaternion.h"
#include "math3d/TexCoord.h"

// Little-endian values of a .db file, appended to a byte string; the
// counterpart of CDbReader, value for value.
class CDbWriter {
 public:
  // Keeps a reference, so the string must outlive the writer; bytes already in it stay in front.
  explicit CDbWriter(std::string& bytes) : m_bytes(bytes) {}

  void Byte(uint8_t value) { Raw(value); }
  void U16(uint16_t value) { Raw(value); }
  void U32(uint32_t value) { Raw(value); }
  void I32(int32_t value) { Raw(value); }
  void Float(float value) { Raw(value); }
  void Colour(CColor value) { Raw(value); }
  void Vector(const C3DVector& value) { Raw(value); }
  void Quaternion(const CQuaternion& value) { Raw(value); }
  void TexCoord(const CTexCoord& value) { Raw(value); }
  void Plane(const CPlane& value) { Raw(value); }
  // Length counting the final NUL, the text, the NUL.
  void String(const std::string& text);
  void OrientedBox(const COrientedBox& box);

  // Copies the elements as one block, including any padding inside T. An empty vector writes just
  // the count 0.
  template <typename T>
  void Array(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    U32(static_cast<uint32_t>(values.size()));
    m_bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }

  // For elements that need their own encoding: writeOne receives this writer and one element, and
  // must append that element's whole record.
  template <typename T, typename WriteOne>
  void List(const std::vector<T>& values, WriteOne writeOne) {
    U32(static_cast<uint32_t>(values.size()));
    for (const T& value : values) writeOne(*this, value);
  }

  void Strings(const std::vector<std::string>& values) {
    List(values, [](CDbWriter& out, const std::string& text) { out.String(text); });
  }

 private:
  template <typename T>
  void Raw(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    m_bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
  }

  std::string& m_bytes;
};
