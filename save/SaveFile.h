#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

// The saved-game file: "SAV", a version byte, the number of records, the
// save's name and date, for slot files a thumbnail, then the records, each
// behind a one-byte tag. Integers are little-endian u32, texts a u32 length
// and their bytes. A file comes from the disk, where anything may lie: every
// length and count is checked against the bytes left before it is used.
namespace savefile {

// Names of variables, of inventory items and of the save itself.
constexpr size_t kMaxName = 255;
// String values and dates.
constexpr size_t kMaxText = 65535;
// The one version this engine writes and reads.
constexpr uint8_t kVersion = 1;

enum SaveTag : uint8_t {
  kTagNumber = 1,
  kTagString = 2,
  kTagBoolean = 3,
  kTagInventory = 4,
};

// A registered script variable as the file carries it.
struct SaveVariable {
  int type = kTagNumber;
  std::string name;
  float number = 0.0f;
  std::string text;
  bool flag = false;
};

// The thumbnail: rows top to bottom, each pixel a8r8g8b8.
struct SaveThumbnail {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

struct SaveHeader {
  uint32_t recordCount = 0;
  std::string name;
  std::string date;
  uint8_t version = kVersion;  // as read; a save always writes kVersion
};

// Everything a file holds of the base records: the variables and the
// inventory in file order, and the thumbnail when it had the size asked for.
struct ParsedSave {
  SaveHeader header;
  bool hasThumbnail = false;
  SaveThumbnail thumbnail;
  std::vector<SaveVariable> variables;
  std::vector<std::string> inventory;
};

// Reads the record of one of the game's own tags (its tag byte already
// read) into what the game will apply once the whole file read well; false
// for a tag it does not know or bad data.
using SectionReader = std::function<bool(uint8_t tag, CByteReader& in)>;

// Reads the header and, for a slot file, the thumbnail: kept when it is
// `width` x `height`, skipped otherwise (a save made at another screen size).
bool ReadHeader(CByteReader& in, bool slotFile, uint32_t width, uint32_t height, ParsedSave& save);
// The whole file: the header of version kVersion, then as many records as
// it says, tags 1 to 4 here and any other through `sections`, and nothing
// after them. False, with the reason in `error`, on the first fault; nothing
// is applied anywhere, so the caller may drop the whole result.
bool ParseSave(std::string_view bytes, bool slotFile, uint32_t width, uint32_t height,
               const SectionReader& sections, ParsedSave& save, std::string& error);

// The header with a placeholder count at byte 4, and the thumbnail when given.
void WriteHeader(CByteWriter& out, const SaveHeader& header, const SaveThumbnail* thumbnail);
constexpr size_t kRecordCountOffset = 4;
void WriteVariable(CByteWriter& out, const SaveVariable& variable);
void WriteInventoryItem(CByteWriter& out, std::string_view name);

}  // namespace savefile
