/*
 * Turns the bytes of a saved game into a ParsedSave and writes the same layout back. ParseSave
 * drives the reading: ReadHeader first, then ReadRecord once per counted record, which hands tags
 * it does not handle to the caller's section reader on the same CByteReader. Several reads go
 * unchecked one by one and rely on the reader keeping a failure until in.Ok() or a later read
 * reports it. The writing functions only append, so their caller keeps the file order and supplies
 * the record count.
 */
#include "save/SaveFile.h"

#include <cstring>

namespace savefile {
namespace {

constexpr char kMagic[3] = {'S', 'A', 'V'};

// ReadRecord sends only tags 1 to 3 here, so the default branch is the boolean. The name's result
// is not tested: a failure there has to show in the read that follows.
bool ReadVariable(uint8_t tag, CByteReader& in, SaveVariable& variable) {
  variable.type = tag;
  in.Text(variable.name, kMaxName);
  switch (tag) {
    case kTagNumber: return in.Float(variable.number);
    case kTagString: return in.Text(variable.text, kMaxText);
    default:
      // Only the byte 1 is true.
      variable.flag = in.U8() == 1;
      return in.Ok();
  }
}

bool ReadRecord(CByteReader& in, const SectionReader& sections, ParsedSave& save) {
  uint8_t tag = 0;
  if (!in.U8(tag)) return false;
  if (tag == kTagInventory) {
    std::string name;
    if (!in.Text(name, kMaxName)) return false;
    save.inventory.push_back(std::move(name));
    return true;
  }
  if (tag >= kTagNumber && tag <= kTagBoolean) {
    SaveVariable variable;
    if (!ReadVariable(tag, in, variable)) return false;
    save.variables.push_back(std::move(variable));
    return true;
  }
  // An empty section reader refuses every foreign tag. The last in.Ok() catches one that reports
  // success after running out of bytes.
  return sections && sections(tag, in) && in.Ok();
}

}  // namespace

bool ReadHeader(CByteReader& in, bool slotFile, uint32_t width, uint32_t height, ParsedSave& save) {
  const std::string_view magic = in.View(sizeof kMagic);
  if (magic != std::string_view(kMagic, sizeof kMagic)) return in.Fail();
  in.U8(save.header.version);
  in.U32(save.header.recordCount);
  in.Text(save.header.name, kMaxName);
  in.Text(save.header.date, kMaxText);
  if (!slotFile) return in.Ok();
  const uint32_t w = in.U32(), h = in.U32();
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass as an empty image.
  if (!in.Holds(uint64_t(w) * h, 4)) return false;
  save.hasThumbnail = w == width && h == height;
  // Consumed even when the size differs, because the records start right after the pixels.
  const std::string_view pixels = in.View(size_t(w) * h * 4);
  if (!save.hasThumbnail) return in.Ok();
  save.thumbnail.width = w;
  save.thumbnail.height = h;
  save.thumbnail.pixels.resize(size_t(w) * h);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
  for (uint32_t& pixel : save.thumbnail.pixels) {
    pixel = LoadLe32(bytes);
    bytes += 4;
  }
  return true;
}

bool ParseSave(std::string_view bytes, bool slotFile, uint32_t width, uint32_t height,
               const SectionReader& sections, ParsedSave& save, std::string& error) {
  CByteReader in(bytes);
  if (!ReadHeader(in, slotFile, width, height, save)) {
    error = "en-tête illisible";
    return false;
  }
  if (save.header.version != kVersion) {
    error = "version " + std::to_string(save.header.version) + " inconnue (cette version lit la version " +
            std::to_string(kVersion) + ")";
    return false;
  }
  // Every record takes at least its tag byte: a larger count cannot be true.
  if (!in.Holds(save.header.recordCount, 1)) {
    error = "nombre d'enregistrements impossible";
    return false;
  }
  for (uint32_t i = 0; i < save.header.recordCount; ++i) {
    if (!ReadRecord(in, sections, save)) {
      error = "enregistrement " + std::to_string(i) + " illisible";
      return false;
    }
  }
  // Bytes past the counted records: a count that lies, or a file grown.
  if (in.Left() != 0) {
    error = std::to_string(in.Left()) + " octets après le dernier enregistrement";
    return false;
  }
  return true;
}

// Without a thumbnail not even a zero size is written, so a reader must be told through slotFile
// which kind it gets.
void WriteHeader(CByteWriter& out, const SaveHeader& header, const SaveThumbnail* thumbnail) {
  out.Bytes(kMagic, sizeof kMagic);
  out.U8(kVersion);
  out.U32(header.recordCount);
  out.Text(header.name);
  out.Text(header.date);
  if (thumbnail == nullptr) return;
  out.U32(thumbnail->width);
  out.U32(thumbnail->height);
  for (const uint32_t pixel : thumbnail->pixels) out.U32(pixel);
}

// Lengths are not checked here: ReadVariable would refuse a name longer than kMaxName.
void WriteVariable(CByteWriter& out, const SaveVariable& variable) {
  out.U8(static_cast<uint8_t>(variable.type));
  out.Text(variable.name);
  switch (variable.type) {
    case kTagNumber: out.Float(variable.number); break;
    case kTagString: out.Text(variable.text); break;
    default: out.U8(variable.flag ? 1 : 0); break;
  }
}

void WriteInventoryItem(CByteWriter& out, std::string_view name) {
  out.U8(kTagInventory);
  out.Text(name);
}

}  // namespace savefile
