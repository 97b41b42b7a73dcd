#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends a file's bytes: little-endian integers, floats by their bits,
// texts as a u32 length and their bytes, the forms `CByteReader` reads.
class CByteWriter {
 public:
  void U8(uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
  void U16(uint16_t value);
  void U32(uint32_t value);
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Float(float value);
  void Bytes(const void* data, size_t count) { m_bytes.append(static_cast<const char*>(data), count); }
  void Bytes(std::string_view bytes) { m_bytes.append(bytes); }
  void Text(std::string_view text);
  // `count` zero bytes.
  void Zeros(size_t count) { m_bytes.append(count, '\0'); }
  // Rewrites the u32 at `offset`, which was written before.
  void PatchU32(size_t offset, uint32_t value);

  size_t Size() const { return m_bytes.size(); }
  const std::string& Data() const { return m_bytes; }
  std::string Take() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
};
