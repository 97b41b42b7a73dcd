#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Little-endian loads and stores on bytes whose bounds the caller has
// already checked (a fixed-size header read whole, a table the reader has
// measured).
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void StoreLe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t value) {
  StoreLe16(p, static_cast<uint16_t>(value));
  StoreLe16(p + 2, static_cast<uint16_t>(value >> 16));
}

// Reads a file's bytes front to back, never past their end. Every file the
// engine reads comes from the disk, where anything may lie, so the first
// read that would run past the end fails the reader for good: each later
// read fails as well and leaves its output zero or empty. A parser can then
// read a whole record and test once. Counts and lengths read from the bytes
// are checked against what is left before they size anything.
class CByteReader {
 public:
  CByteReader() = default;
  explicit CByteReader(std::string_view bytes) : CByteReader(bytes.data(), bytes.size()) {}
  CByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  bool U8(uint8_t& value);
  bool U16(uint16_t& value);
  bool U32(uint32_t& value);
  bool I16(int16_t& value);
  bool I32(int32_t& value);
  bool Float(float& value);
  // The same reads as values: 0 once the reader has failed.
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t I32();
  float Float();

  // `count` bytes into `out`; on failure `out` is left zeroed.
  bool Bytes(void* out, size_t count);
  // A u32 length and that many bytes; fails for a length above `maxLength`
  // or past the end.
  bool Text(std::string& text, size_t maxLength);
  // Exactly `length` bytes as a text.
  bool Chars(std::string& text, size_t length);
  // A view of the next `count` bytes, which it passes; empty on failure.
  std::string_view View(size_t count);
  // A reader over the next `count` bytes, which this one passes.
  CByteReader Sub(size_t count);
  bool Skip(uint64_t count);
  // Moves to `offset` from the start; fails past the end.
  bool Seek(uint64_t offset);

  // A count read from the file of records each at least `minRecordBytes`
  // long: fails, leaving `count` 0, when the bytes left cannot hold them.
  bool Count(uint32_t& count, size_t minRecordBytes);
  // The same check for a count the caller read or computed.
  bool Holds(uint64_t count, size_t minRecordBytes);

  bool Ok() const { return !m_failed; }
  bool Failed() const { return m_failed; }
  // Marks the data bad for a reason the caller found (a wrong magic, a
  // value out of range).
  bool Fail();
  size_t Offset() const { return m_offset; }
  size_t Size() const { return m_size; }
  size_t Left() const { return m_size - m_offset; }
  const uint8_t* Here() const { return m_data + m_offset; }
  std::string_view Rest() const { return {reinterpret_cast<const char*>(Here()), Left()}; }

 private:
  // The next `count` bytes, or null (and failed) when they are not there.
  const uint8_t* Take(size_t count);

  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_offset = 0;
  bool m_failed = false;
};
