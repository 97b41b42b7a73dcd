/*
 * Converts debugger lines and variables to and from fixed-size byte records. A line record is
 * built or parsed in one go, while a variable stays in its raw bytes and its accessors read and
 * write at fixed offsets. A decoded request can therefore become its own reply: the setters
 * overwrite kind, size and value, and the name stays as received. Text fields are cut on writing
 * and checked for a zero byte on reading.
 */
#include "script/LuaDebugRecords.h"

#include <algorithm>
#include <cstring>

#include "base/ByteReader.h"

namespace {

// The fields adjoin: the name's 268 bytes end at 272, and the value's 4100 bytes from 276 end at
// 4376, which is kSize. The header's getters repeat these offsets as plain numbers, so change both
// together.
constexpr size_t kKindOffset = 0;
constexpr size_t kNameOffset = 4;
constexpr size_t kSizeOffset = 272;
constexpr size_t kValueOffset = 276;

// The text before the first zero byte of a field; nullopt when there is none.
std::optional<std::string> ZeroEndedText(const uint8_t* field, size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, size));
  if (end == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(field), size_t(end - field));
}

// Copies `text` into a zero-filled field, leaving room for its zero byte.
void PutText(uint8_t* field, size_t size, std::string_view text) {
  // No zero byte is written here, so the field must already be zero beyond the copied text.
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

std::vector<uint8_t> LuaDebugLine::Encode() const {
  std::vector<uint8_t> bytes(kSize, 0);
  PutText(bytes.data(), kPathField, path);
  StoreLe32(bytes.data() + kPathField, static_cast<uint32_t>(line));
  return bytes;
}

std::optional<LuaDebugLine> LuaDebugLine::Decode(const std::vector<uint8_t>& bytes) {
  // A longer record is accepted and its extra bytes are ignored.
  if (bytes.size() < kSize) return std::nullopt;
  std::optional<std::string> path = ZeroEndedText(bytes.data(), kPathField);
  if (!path) return std::nullopt;
  return LuaDebugLine{std::move(*path), static_cast<int32_t>(LoadLe32(bytes.data() + kPathField))};
}

CLuaDebugVariable::CLuaDebugVariable(std::string_view name, std::string_view value) : m_bytes{} {
  PutText(m_bytes.data() + kNameOffset, kNameField, name);
  PutText(m_bytes.data() + kValueOffset, kValueField, value);
}

std::optional<CLuaDebugVariable> CLuaDebugVariable::Decode(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  CLuaDebugVariable record;
  // Text fields are not checked here; a missing zero byte shows up only when FieldText returns
  // nullopt.
  std::memcpy(record.m_bytes.data(), bytes.data(), kSize);
  return record;
}

int32_t CLuaDebugVariable::ReadInt32(size_t offset) const { return static_cast<int32_t>(LoadLe32(m_bytes.data() + offset)); }

void CLuaDebugVariable::WriteInt32(size_t offset, int32_t value) { StoreLe32(m_bytes.data() + offset, static_cast<uint32_t>(value)); }

std::optional<std::string> CLuaDebugVariable::FieldText(size_t offset, size_t size) const {
  return ZeroEndedText(m_bytes.data() + offset, size);
}

std::string_view CLuaDebugVariable::GetValueBytes() const {
  // The size comes from the record, so it is clamped to the field: -1 reads as 4294967295 and
  // gives 4100.
  const size_t size = std::min(size_t(static_cast<uint32_t>(GetSize())), kValueField);
  return std::string_view(reinterpret_cast<const char*>(m_bytes.data() + kValueOffset), size);
}

float CLuaDebugVariable::GetNumber() const {
  const uint32_t bits = GetValueWord();
  float number;
  std::memcpy(&number, &bits, sizeof number);
  return number;
}

void CLuaDebugVariable::SetNumber(float number) {
  uint32_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  WriteInt32(kKindOffset, Number);
  WriteInt32(kSizeOffset, 4);
  WriteInt32(kValueOffset, static_cast<int32_t>(bits));
}

void CLuaDebugVariable::SetString(std::string_view text) {
  const size_t size = std::min(text.size(), kMaxString);
  WriteInt32(kKindOffset, String);
  WriteInt32(kSizeOffset, static_cast<int32_t>(size));
  if (size == 0) {
    m_bytes[kValueOffset] = 0;
  } else {
    // No zero byte follows the text and older bytes may remain after it, so readers must go by the
    // size.
    std::memcpy(m_bytes.data() + kValueOffset, text.data(), size);
  }
}

void CLuaDebugVariable::SetNil() {
  WriteInt32(kKindOffset, Nil);
  // The value bytes keep their old content; size 0 makes GetValueBytes return an empty view.
  WriteInt32(kSizeOffset, 0);
}

// The field holds 32 bits: on a 64-bit system the client sees the low half,
// enough to tell two userdata apart.
void CLuaDebugVariable::SetUserdata(const void* pointer) {
  WriteInt32(kKindOffset, Userdata);
  WriteInt32(kSizeOffset, 4);
  WriteInt32(kValueOffset, static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer)));
}
