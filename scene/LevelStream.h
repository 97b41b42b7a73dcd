#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Reading the fields of a level stream from a file-manager handle. Numbers
// are little-endian; a string is a signed 32-bit length and that many bytes
// without a terminating zero (a length of 0 or less is the empty string).
// Every reader fails on a short read, so a damaged stream stops its loader
// instead of feeding it garbage.
namespace LevelStream {

// The longest string the engine's shared read buffer holds.
constexpr int kMaxStringLength = 65535;

bool ReadString(int handle, std::string& text);
bool ReadU32(int handle, uint32_t& value);
bool ReadI32(int handle, int32_t& value);
bool ReadFloat(int handle, float& value);
bool ReadU8(int handle, uint8_t& value);
// Bytes left between the position and the end of the stream.
uint32_t Remaining(int handle);

// The loader of a registered kind: reads the kind's data with `read` into a
// new `Data` and hands out its address; a short or damaged stream hands out
// nothing and fails the item record.
template <class Data, class Reader>
bool LoadKindData(int handle, void** data, Reader read) {
  *data = nullptr;
  auto record = std::make_unique<Data>();
  if (!read(handle, *record)) return false;
  *data = record.release();
  return true;
}

}  // namespace LevelStream
