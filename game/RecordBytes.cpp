/*
 * Saves an item's age instead of its time stamp, so the stamp can be rebuilt against another
 * clock; PutItem and GetItem must keep the same field order.
 */
#include "game/RecordBytes.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/CombiTable.h"

namespace record {

void PutItem(CByteWriter& out, const WorkshopItem& item, uint32_t now) {
  out.Text(item.name);
  out.U32(now - item.timeStamp);
  out.I32(item.instanceId);
}

bool GetName(CByteReader& in, std::string& name) { return in.Text(name, kMaxNameLength); }

bool GetItem(CByteReader& in, WorkshopItem& item, uint32_t now) {
  GetName(in, item.name);
  const uint32_t age = in.U32();
  in.I32(item.instanceId);
  // An age of 1000 read at 5000 gives 4000.
  item.timeStamp = now - age;
  return in.Ok();
}

}  // namespace record
