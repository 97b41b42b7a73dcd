// Combination-table records from save files: a record that loads saves again
// and loads to the same bytes; one that fails leaves the table's record as it was.
#include <cstdlib>
#include <sstream>
#include <string>

#include "game/CombiTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCombiTable table;
  const auto record = [] {
    std::ostringstream out;
    table.Save(out, 0);
    return out.str();
  };
  const std::string before = record();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  if (!table.Load(in, 0)) {
    if (record() != before) std::abort();
    return 0;
  }
  const std::string saved = record();
  std::istringstream again(saved);
  if (!table.Load(again, 0) || record() != saved) std::abort();
  return 0;
}
