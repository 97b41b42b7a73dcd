// Combination-table records from save files: a record that loads saves again
// and loads to the same bytes; one that fails leaves the table's record as it was.
#include <cstdlib>
#include <string>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/CombiTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCombiTable table;
  const auto record = [] {
    CByteWriter out;
    table.Save(out, 0);
    return out.Take();
  };
  const std::string before = record();
  CByteReader in(data, size);
  if (!table.Load(in, 0)) {
    if (record() != before) std::abort();
    return 0;
  }
  const std::string saved = record();
  CByteReader again(saved);
  if (!table.Load(again, 0) || record() != saved) std::abort();
  return 0;
}
