#include "game/RecordBytes.h"

#include <istream>
#include <ostream>

#include "game/CombiTable.h"

namespace record {

void PutU32(std::ostream& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  out.write(bytes, 4);
}

void PutName(std::ostream& out, const std::string& name) {
  PutU32(out, static_cast<uint32_t>(name.size()));
  out.write(name.data(), static_cast<std::streamsize>(name.size()));
}

void PutItem(std::ostream& out, const WorkshopItem& item, uint32_t now) {
  PutName(out, item.name);
  PutU32(out, now - item.timeStamp);
  PutU32(out, static_cast<uint32_t>(item.instanceId));
}

bool GetU32(std::istream& in, uint32_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

bool GetI32(std::istream& in, int32_t& value) {
  uint32_t raw;
  if (!GetU32(in, raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

bool GetName(std::istream& in, std::string& name) {
  uint32_t length;
  if (!GetU32(in, length) || length > kMaxNameLength) return false;
  name.resize(length);
  return length == 0 || static_cast<bool>(in.read(name.data(), length));
}

bool GetItem(std::istream& in, WorkshopItem& item, uint32_t now) {
  uint32_t age;
  if (!GetName(in, item.name) || !GetU32(in, age) || !GetI32(in, item.instanceId)) return false;
  item.timeStamp = now - age;
  return true;
}

}  // namespace record
