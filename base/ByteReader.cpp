/*
 * Decodes little-endian numbers, byte runs and texts from a bounded block of memory. The reads all
 * end in Take, which checks the bounds and advances the offset; its null result becomes a zero or
 * empty output. Once the failure flag is set, no method clears it.
 */
#include "base/ByteReader.h"

const uint8_t* CByteReader::Take(size_t count) {
  // Comparing with Left() avoids the sum of offset and count, which could wrap for a huge count.
  // The offset never exceeds the size, so Left() cannot wrap either.
  if (m_failed || count > Left()) {
    Fail();
    return nullptr;
  }
  const uint8_t* at = Here();
  m_offset += count;
  return at;
}

bool CByteReader::Fail() {
  m_failed = true;
  // Moving to the end makes Left() zero, so a loop that runs while bytes remain also stops.
  m_offset = m_size;
  return false;
}

bool CByteReader::U8(uint8_t& value) {
  const uint8_t* at = Take(1);
  value = at ? at[0] : 0;
  return at != nullptr;
}

bool CByteReader::U16(uint16_t& value) {
  const uint8_t* at = Take(2);
  value = at ? LoadLe16(at) : 0;
  return at != nullptr;
}

bool CByteReader::U32(uint32_t& value) {
  const uint8_t* at = Take(4);
  value = at ? LoadLe32(at) : 0;
  return at != nullptr;
}

bool CByteReader::I16(int16_t& value) {
  uint16_t raw = 0;
  const bool ok = U16(raw);
  value = static_cast<int16_t>(raw);
  return ok;
}

bool CByteReader::I32(int32_t& value) {
  uint32_t raw = 0;
  const bool ok = U32(raw);
  value = static_cast<int32_t>(raw);
  return ok;
}

bool CByteReader::Float(float& value) {
  uint32_t bits = 0;
  const bool ok = U32(bits);
  std::memcpy(&value, &bits, sizeof value);
  return ok;
}

uint8_t CByteReader::U8() {
  uint8_t value = 0;
  U8(value);
  return value;
}

uint16_t CByteReader::U16() {
  uint16_t value = 0;
  U16(value);
  return value;
}

uint32_t CByteReader::U32() {
  uint32_t value = 0;
  U32(value);
  return value;
}

int32_t CByteReader::I32() {
  int32_t value = 0;
  I32(value);
  return value;
}

float CByteReader::Float() {
  float value = 0.0f;
  Float(value);
  return value;
}

bool CByteReader::Bytes(void* out, size_t count) {
  const uint8_t* at = Take(count);
  // memcpy and memset need valid pointers even for zero bytes, so a zero count returns before
  // either.
  if (count == 0) return at != nullptr;
  if (at)
    std::memcpy(out, at, count);
  else
    std::memset(out, 0, count);
  return at != nullptr;
}

bool CByteReader::Text(std::string& text, size_t maxLength) {
  uint32_t length = 0;
  if (!U32(length)) {
    text.clear();
    return false;
  }
  if (length > maxLength) {
    text.clear();
    return Fail();
  }
  return Chars(text, length);
}

bool CByteReader::Chars(std::string& text, size_t length) {
  const std::string_view bytes = View(length);
  text.assign(bytes);
  return Ok();
}

std::string_view CByteReader::View(size_t count) {
  const uint8_t* at = Take(count);
  if (!at) return {};
  return {reinterpret_cast<const char*>(at), count};
}

CByteReader CByteReader::Sub(size_t count) {
  const uint8_t* at = Take(count);
  if (!at) {
    // The failure is passed on to the child reader. Later failures of a child do not reach this
    // reader, so each has to be tested.
    CByteReader failed;
    failed.Fail();
    return failed;
  }
  return CByteReader(at, count);
}

bool CByteReader::Skip(uint64_t count) {
  // Tested in 64 bits, before the cast could cut a large count down to a small one where size_t
  // has 32 bits.
  if (count > Left()) return Fail();
  return Take(static_cast<size_t>(count)) != nullptr;
}

bool CByteReader::Seek(uint64_t offset) {
  if (m_failed || offset > m_size) return Fail();
  m_offset = static_cast<size_t>(offset);
  return true;
}

bool CByteReader::Count(uint32_t& count, size_t minRecordBytes) {
  if (!U32(count)) return false;
  if (Holds(count, minRecordBytes)) return true;
  count = 0;
  return false;
}

bool CByteReader::Holds(uint64_t count, size_t minRecordBytes) {
  if (m_failed) return false;
  // Dividing avoids overflow in count times size. With 10 bytes left and records of 4, 10 / 4 is
  // 2, so a count of 3 fails. A minimum of zero turns the check off.
  if (minRecordBytes != 0 && count > Left() / minRecordBytes) return Fail();
  return true;
}
