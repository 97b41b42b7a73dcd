/*
 * Encodes numbers and length-prefixed texts onto a growing byte string, with shifts that give the
 * same byte order on every host.
 */
#include "base/ByteWriter.h"

#include <cstring>

#include "base/ByteReader.h"

void CByteWriter::U16(uint16_t value) {
  uint8_t bytes[2];
  StoreLe16(bytes, value);
  Bytes(bytes, sizeof bytes);
}

void CByteWriter::U32(uint32_t value) {
  uint8_t bytes[4];
  StoreLe32(bytes, value);
  Bytes(bytes, sizeof bytes);
}

void CByteWriter::Float(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  U32(bits);
}

void CByteWriter::Text(std::string_view text) {
  U32(static_cast<uint32_t>(text.size()));
  Bytes(text);
}

void CByteWriter::PatchU32(size_t offset, uint32_t value) {
  // The first test keeps the subtraction from wrapping. In 10 bytes, offset 6 is patched and
  // offset 7 is ignored.
  if (offset > m_bytes.size() || m_bytes.size() - offset < 4) return;
  StoreLe32(reinterpret_cast<uint8_t*>(&m_bytes[offset]), value);
}
