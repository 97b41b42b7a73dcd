#include "save/SaveFile.h"

#include <cstring>

namespace savefile {
namespace {

constexpr char kMagic[3] = {'S', 'A', 'V'};

bool ReadVariable(uint8_t tag, CSaveReader& in, SaveVariable& variable) {
  variable.type = tag;
  if (!in.Text(variable.name, kMaxName)) return false;
  switch (tag) {
    case kTagNumber: return in.Float(variable.number);
    case kTagString: return in.Text(variable.text, kMaxText);
    default: {
      uint8_t byte = 0;
      if (!in.U8(byte)) return false;
      // Only the byte 1 is true.
      variable.flag = byte == 1;
      return true;
    }
  }
}

bool ReadRecord(CSaveReader& in, const SectionReader& sections, ParsedSave& save) {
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
  return sections && sections(tag, in);
}

}  // namespace

bool CSaveReader::U8(uint8_t& value) {
  if (Left() < 1) return false;
  value = static_cast<uint8_t>(m_bytes[m_offset++]);
  return true;
}

bool CSaveReader::U32(uint32_t& value) {
  if (Left() < 4) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_offset);
  value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  m_offset += 4;
  return true;
}

bool CSaveReader::Float(float& value) {
  uint32_t bits = 0;
  if (!U32(bits)) return false;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool CSaveReader::Text(std::string& text, size_t maxLength) {
  uint32_t length = 0;
  if (!U32(length) || length > maxLength || length > Left()) return false;
  text.assign(m_bytes.substr(m_offset, length));
  m_offset += length;
  return true;
}

bool CSaveReader::Skip(uint64_t count) {
  if (count > Left()) return false;
  m_offset += size_t(count);
  return true;
}

void CSaveWriter::U32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) U8(static_cast<uint8_t>(value >> shift));
}

void CSaveWriter::Float(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  U32(bits);
}

void CSaveWriter::Text(std::string_view text) {
  U32(static_cast<uint32_t>(text.size()));
  m_bytes.append(text);
}

void CSaveWriter::PatchU32(size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes[offset + size_t(i)] = static_cast<char>(value >> (8 * i));
}

bool ReadHeader(CSaveReader& in, bool slotFile, uint32_t width, uint32_t height, ParsedSave& save) {
  char magic[3] = {};
  for (char& c : magic) {
    uint8_t byte = 0;
    if (!in.U8(byte)) return false;
    c = static_cast<char>(byte);
  }
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.U8(save.header.version)) return false;
  if (!in.U32(save.header.recordCount) || !in.Text(save.header.name, kMaxName) ||
      !in.Text(save.header.date, kMaxText)) {
    return false;
  }
  if (!slotFile) return true;
  uint32_t w = 0, h = 0;
  if (!in.U32(w) || !in.U32(h)) return false;
  const uint64_t bytes = uint64_t(w) * h * 4;
  if (bytes > in.Left()) return false;
  save.hasThumbnail = w == width && h == height;
  if (!save.hasThumbnail) return in.Skip(bytes);
  save.thumbnail.width = w;
  save.thumbnail.height = h;
  save.thumbnail.pixels.resize(size_t(w) * h);
  for (uint32_t& pixel : save.thumbnail.pixels) in.U32(pixel);
  return true;
}

bool ParseSave(std::string_view bytes, bool slotFile, uint32_t width, uint32_t height,
               const SectionReader& sections, ParsedSave& save, std::string& error) {
  CSaveReader in(bytes);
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
  if (save.header.recordCount > in.Left()) {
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

void WriteHeader(CSaveWriter& out, const SaveHeader& header, const SaveThumbnail* thumbnail) {
  out.Bytes(std::string_view(kMagic, sizeof kMagic));
  out.U8(kVersion);
  out.U32(header.recordCount);
  out.Text(header.name);
  out.Text(header.date);
  if (thumbnail == nullptr) return;
  out.U32(thumbnail->width);
  out.U32(thumbnail->height);
  for (const uint32_t pixel : thumbnail->pixels) out.U32(pixel);
}

void WriteVariable(CSaveWriter& out, const SaveVariable& variable) {
  out.U8(static_cast<uint8_t>(variable.type));
  out.Text(variable.name);
  switch (variable.type) {
    case kTagNumber: out.Float(variable.number); break;
    case kTagString: out.Text(variable.text); break;
    default: out.U8(variable.flag ? 1 : 0); break;
  }
}

void WriteInventoryItem(CSaveWriter& out, std::string_view name) {
  out.U8(kTagInventory);
  out.Text(name);
}

}  // namespace savefile
