#pragma once

#include <cstdint>
#include <string>

class CByteReader;
class CByteWriter;
struct WorkshopItem;

// What the workshop's and the combination table's save records share:
// names bounded as the game's readers bound them, and the item record
// {name, age, instance id}.
namespace record {

// Names in saved games were read into 256-byte buffers: a longer one comes
// from a damaged file.
constexpr uint32_t kMaxNameLength = 255;

// The age is `now` minus the time stamp.
void PutItem(CByteWriter& out, const WorkshopItem& item, uint32_t now);

// False for a length above kMaxNameLength.
bool GetName(CByteReader& in, std::string& name);
// The time stamp is `now` minus the saved age.
bool GetItem(CByteReader& in, WorkshopItem& item, uint32_t now);

}  // namespace record
