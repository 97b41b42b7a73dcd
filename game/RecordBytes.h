#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct WorkshopItem;

// The bytes of the workshop's and the combination table's save records:
// little-endian 32-bit integers, names as a byte count and the bytes, and
// the item record {name, age, instance id}. Readers give false on a short
// read and never let a count they read size anything before the bytes are
// there.
namespace record {

// Names in saved games were read into 256-byte buffers: a longer one comes
// from a damaged file.
constexpr uint32_t kMaxNameLength = 255;

void PutU32(std::ostream& out, uint32_t value);
void PutName(std::ostream& out, const std::string& name);
// The age is `now` minus the time stamp.
void PutItem(std::ostream& out, const WorkshopItem& item, uint32_t now);

bool GetU32(std::istream& in, uint32_t& value);
bool GetI32(std::istream& in, int32_t& value);
// False for a length above kMaxNameLength.
bool GetName(std::istream& in, std::string& name);
// The time stamp is `now` minus the saved age.
bool GetItem(std::istream& in, WorkshopItem& item, uint32_t now);

}  // namespace record
