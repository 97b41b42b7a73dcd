// Saved games from the disk: whatever the bytes, a load either takes the
// whole file or changes nothing of the journal and the workshop.
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ByteWriter.h"
#include "game/GameSave.h"
#include "game/WorkshopSave.h"
#include "game/Journal.h"
#include "game/WorkshopStore.h"
#include "platform/system/Time.h"

namespace {

std::string GameState() {
  CByteWriter out;
  CGameSave::WriteJournal(out, Journal());
  workshop::SaveWorkshopState(out);
  return out.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Item ages are measured on this clock: a fixed one keeps states comparable.
  plat::SetTimeMillisecondsForTests([] { return uint32_t(1000); });
  // The workshop's objects of the seeds; any other name is refused.
  static CGameSave saves([](const std::string& name) { return name == "Key" || name == "Cup"; });
  static CCombiTable table;
  workshop::UseCombiTable(&table);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const bool slotFile : {true, false}) {
    const std::string before = GameState();
    if (!saves.LoadBytes(bytes, slotFile, "fuzz") && GameState() != before) std::abort();
  }
  return 0;
}
