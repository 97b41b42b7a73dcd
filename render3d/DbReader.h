#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/ByteReader.h"
#include "math3d/3DVector.h"
#include "math3d/Color.h"
#include "math3d/OrientedBox.h"
#include "math3d/Plane.h"
#include "math3d/Quaternion.h"
#include "math3d/TexCoord.h"

// A .db file that cannot be read: its text is the reason given to the caller.
class CDbFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Little-endian values of a .db file, read from bytes held in memory through
// the byte reader. Every read is checked against the bytes left, and every
// count is checked against the smallest number of bytes its elements can
// take, so a bad file fails with CDbFormatError before anything is read or
// allocated out of bounds.
class CDbReader {
 public:
  explicit CDbReader(std::span<const uint8_t> bytes) : m_in(bytes.data(), bytes.size()) {}

  size_t Size() const { return m_in.Size(); }
  size_t Remaining() const { return m_in.Left(); }

  uint8_t Byte() { return Take(1)[0]; }
  uint16_t U16() { return Scalar<uint16_t>(); }
  uint32_t U32() { return Scalar<uint32_t>(); }
  int32_t I32() { return Scalar<int32_t>(); }
  float Float() { return Scalar<float>(); }
  CColor Colour() { return CColor(U32()); }
  C3DVector Vector() { return Scalar<C3DVector>(); }
  CQuaternion Quaternion() { return Scalar<CQuaternion>(); }
  CTexCoord TexCoord() { return Scalar<CTexCoord>(); }
  CPlane Plane() { return Scalar<CPlane>(); }
  std::string String();
  // The file holds no radius: it is the length of the half-extents.
  COrientedBox OrientedBox();
  void Skip(size_t count) { Take(count); }
  // An array of fixed-size elements that nothing keeps.
  void SkipArray(size_t elementSize) { Skip(size_t(Count(elementSize)) * elementSize); }

  // An array of fixed-size elements stored exactly as they lie in memory.
  template <typename T>
  void Array(std::vector<T>& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    const uint32_t count = Count(sizeof(T));
    out.resize(count);
    if (count != 0) std::memcpy(out.data(), Take(size_t(count) * sizeof(T)), size_t(count) * sizeof(T));
  }

  // An array whose elements are read one by one; each takes at least
  // `minimumSize` bytes in the file.
  template <typename T, typename ReadOne>
  void List(std::vector<T>& out, size_t minimumSize, ReadOne readOne) {
    const uint32_t count = Count(minimumSize);
    out.assign(count, T{});
    for (T& element : out) readOne(*this, element);
  }

  void Strings(std::vector<std::string>& out) {
    List(out, sizeof(uint32_t), [](CDbReader& in, std::string& text) { text = in.String(); });
  }

  // A count read from the file whose elements take at least `elementSize`
  // bytes each, so no more of them can follow than the bytes left allow.
  uint32_t Count(size_t elementSize);

 private:
  template <typename T>
  T Scalar() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
    return value;
  }
  const uint8_t* Take(size_t count);

  CByteReader m_in;
};

// The in-memory copies above take the file's bytes as they stand.
static_assert(std::endian::native == std::endian::little, "the .db reader assumes a little-endian host");
static_assert(sizeof(C3DVector) == 12 && sizeof(CQuaternion) == 16 && sizeof(CTexCoord) == 8 &&
              sizeof(CPlane) == 16 && sizeof(CColor) == 4);
