// The workshop's part of saved games: a part that loads saves again and loads
// to the same bytes; one that fails leaves the store and the table as they were.
#include <cstdlib>
#include <set>
#include <string>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/CombiTable.h"
#include "game/WorkshopSave.h"
#include "game/WorkshopStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCombiTable table;
  workshop::UseCombiTable(&table);
  const auto section = [] {
    CByteWriter out;
    workshop::SaveWorkshopState(out, 0);
    return out.Take();
  };
  // The objects of the seeds; any other name is refused.
  static const std::set<std::string> kObjects = {"Briquet", "Couteau", "Eau", "Huitre", "Key",
                                                 "Lentille", "Perle", "Zib"};
  const workshop::ObjectCheck isObject = [](const std::string& name) { return kObjects.count(name) != 0; };
  const std::string before = section();
  CByteReader in(data, size);
  if (!workshop::LoadWorkshopState(in, 0, isObject)) {
    if (section() != before) std::abort();
    return 0;
  }
  const std::string saved = section();
  CByteReader again(saved);
  if (!workshop::LoadWorkshopState(again, 0, isObject) || section() != saved) std::abort();
  return 0;
}
