// Item records of a level stream from outside: every record is read through
// the loader registry with the engine's kinds, the items are made for a
// scene, updated and hit-tested, and their data freed; the same bytes are
// also read as an ambience list.
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/AmbienceList.h"
#include "scene/Item.h"
#include "scene/Scene.h"
#include "scene/ZoneItem.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

int OpenStream(CCore& core) {
  int handle = -1;
  if (!core.GetFileManager().Open(handle, "LEVEL.BIN", "rb")) std::abort();
  return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("SceneItems");
  folder.Write("CMN/CMN/LEVEL.BIN", Bytes(data, size));
  CCore& core = FuzzCore(folder);

  std::vector<ItemLoadRecord> records;
  int handle = OpenStream(core);
  // Every record read moves the stream on, or the reading stops.
  for (int position = 0; position < int(size);) {
    ItemLoadRecord record;
    CItem::Create(handle, record);
    if (record.data != nullptr) records.push_back(record);
    const int next = core.GetFileManager().Tell(handle);
    if (next <= position) break;
    position = next;
  }
  core.GetFileManager().Close(handle);

  {
    CScene scene;
    std::vector<std::unique_ptr<CItem>> items;
    for (ItemLoadRecord& record : records) {
      if (record.creater != nullptr) items.emplace_back(record.creater(record.data, &scene));
    }
    MousePosition = {150, 150};
    for (auto& item : items) {
      if (item == nullptr) continue;
      item->Update(40);
      if (item->GetKind() == kItemZone) static_cast<CZoneItem*>(item.get())->HitTestZone(150, 150);
    }
  }
  for (ItemLoadRecord& record : records) CItem::Destroyer(record.kindName, record.data, nullptr);

  handle = OpenStream(core);
  AmbienceList ambience;
  if (!ambience.Read(handle)) std::abort();
  if (ambience.Size() > size / 4 + 1) std::abort();
  core.GetFileManager().Close(handle);
  return 0;
}
