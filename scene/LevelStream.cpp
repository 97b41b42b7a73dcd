/*
 * Reads the numbers and strings of a level stream through the core's file manager. The signed and
 * float readers go through ReadU32, which leaves the caller's value alone when the bytes run out,
 * and ReadString takes its length the same way.
 */
#include "scene/LevelStream.h"

#include <cstring>

#include "base/ByteReader.h"
#include "base/Log.h"
#include "core/Core.h"

namespace LevelStream {
namespace {

bool ReadExactly(int handle, void* buffer, int size) {
  return GetCore()->GetFileManager().Read(handle, buffer, size) == size;
}

}  // namespace

bool ReadString(int handle, std::string& text) {
  text.clear();
  int32_t length = 0;
  if (!ReadI32(handle, length)) return false;
  if (length <= 0) return true;
  // Checking against the bytes left keeps a damaged length from allocating memory for text that is
  // not there.
  if (length > kMaxStringLength || uint32_t(length) > Remaining(handle)) {
    LogMessage("Erreur( LevelStream ) : chaine de %d octets refusee !\n", length);
    return false;
  }
  text.resize(size_t(length));
  return ReadExactly(handle, text.data(), length);
}

bool ReadU32(int handle, uint32_t& value) {
  uint8_t bytes[4];
  if (!ReadExactly(handle, bytes, 4)) return false;
  value = LoadLe32(bytes);
  return true;
}

bool ReadI32(int handle, int32_t& value) {
  uint32_t bits = 0;
  if (!ReadU32(handle, bits)) return false;
  value = int32_t(bits);
  return true;
}

bool ReadFloat(int handle, float& value) {
  uint32_t bits = 0;
  if (!ReadU32(handle, bits)) return false;
  // The bits are copied, since a numeric conversion would change the value: 0x3F800000 must become
  // 1.0f.
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool ReadU8(int handle, uint8_t& value) { return ReadExactly(handle, &value, 1); }

uint32_t Remaining(int handle) {
  CFileManager& files = GetCore()->GetFileManager();
  const int position = files.Tell(handle);
  const int size = files.GetFileSize(handle);
  return position < 0 || size <= position ? 0 : uint32_t(size - position);
}

}  // namespace LevelStream
