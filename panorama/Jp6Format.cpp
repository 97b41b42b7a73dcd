#include "panorama/Jp6Format.h"

#include <cstring>

namespace Jp6 {
namespace {

uint32_t Get32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
uint16_t Get16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
void Put32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}
void Put16(uint8_t* bytes, uint16_t value) {
  bytes[0] = uint8_t(value);
  bytes[1] = uint8_t(value >> 8);
}
bool HasMagic(const uint8_t* bytes) { return std::memcmp(bytes, "JP6", 3) == 0; }

void AppendChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& data) {
  uint8_t header[kChunkHeaderSize] = {};
  std::memcpy(header, tag, std::strlen(tag));
  Put32(header + 4, uint32_t(4 + data.size()));
  file.insert(file.end(), header, header + kChunkHeaderSize);
  file.insert(file.end(), data.begin(), data.end());
}

}  // namespace

bool ParseHeader(const uint8_t* bytes, Header& header) {
  if (!HasMagic(bytes)) return false;
  header.version = Get32(bytes + 4);
  header.width = Get16(bytes + 8);
  header.height = Get16(bytes + 10);
  header.bitsPerPixel = bytes[12];
  header.faceCount = bytes[13];
  for (int i = 0; i < kFaceCount; ++i) {
    const uint8_t* entry = bytes + 14 + 16 * i;
    header.entries[size_t(i)] = {Get32(entry), Get32(entry + 4), Get32(entry + 8), Get32(entry + 12)};
  }
  return true;
}

void WriteHeader(const Header& header, uint8_t* bytes) {
  std::memset(bytes, 0, kHeaderSize);
  std::memcpy(bytes, "JP6", 4);
  Put32(bytes + 4, header.version);
  Put16(bytes + 8, header.width);
  Put16(bytes + 10, header.height);
  bytes[12] = header.bitsPerPixel;
  bytes[13] = header.faceCount;
  for (int i = 0; i < kFaceCount; ++i) {
    const FaceEntry& entry = header.entries[size_t(i)];
    uint8_t* out = bytes + 14 + 16 * i;
    Put32(out, entry.entrySize);
    Put32(out + 4, entry.offset);
    Put32(out + 8, entry.size);
    Put32(out + 12, entry.flags);
  }
}

bool ParseOldHeader(const uint8_t* bytes, uint32_t fileSize, Header& header) {
  if (!HasMagic(bytes) || Get32(bytes + 4) != kVersionOld) return false;
  header = Header{};
  for (int i = 0; i < kFaceCount; ++i) {
    const uint32_t offset = Get32(bytes + 16 + 4 * i);
    const uint32_t next = i + 1 < kFaceCount ? Get32(bytes + 16 + 4 * (i + 1)) : fileSize;
    header.entries[size_t(i)] = {16, offset, next - offset, kHasJpeg};
  }
  return true;
}

Header InFaceOrder(const Header& fileOrder, const int (&order)[kFaceCount]) {
  Header arranged = fileOrder;
  for (int k = 0; k < kFaceCount; ++k) arranged.entries[size_t(k)] = fileOrder.entries[size_t(order[k])];
  return arranged;
}

void ReadChunkHeader(const uint8_t* bytes, ChunkHeader& chunk) {
  std::memcpy(chunk.tag, bytes, 4);
  chunk.length = Get32(bytes + 4);
}

bool TagIs(const ChunkHeader& chunk, const char* tag) {
  char padded[4] = {};
  std::memcpy(padded, tag, std::strlen(tag));
  return std::memcmp(chunk.tag, padded, 4) == 0;
}

void DecodeAlphaRuns(const uint8_t* runs, size_t size, uint8_t* pixels, int width, int height, ptrdiff_t rowBytes) {
  if (width <= 0 || height <= 0) return;
  int x = 0, y = 0;
  for (size_t i = 0; i + 1 < size && y < height; i += 2) {
    for (int n = runs[i] + 1; n > 0 && y < height; --n) {
      pixels[y * rowBytes + x * 4 + 3] = runs[i + 1];
      if (++x == width) {
        x = 0;
        ++y;
      }
    }
  }
}

bool SplitFaces(const uint8_t* file, size_t size, std::array<std::vector<uint8_t>, kFaceCount>& faces) {
  if (size < 8 || size > UINT32_MAX) return false;
  const uint32_t version = Get32(file + 4);
  Header header;
  if (version == kVersionOld) {
    if (size < kOldHeaderSize || !ParseOldHeader(file, uint32_t(size), header)) return false;
    header = InFaceOrder(header, kOldOffsetOfFace);
  } else {
    if (size < kHeaderSize || !ParseHeader(file, header)) return false;
    if (header.version != kVersionStreams && header.version != kVersionChunks) return false;
    header = InFaceOrder(header, kEntryOfFace);
  }
  for (int k = 0; k < kFaceCount; ++k) {
    const FaceEntry& entry = header.entries[size_t(k)];
    if (entry.offset > size || entry.size > size - entry.offset) return false;
    size_t start = entry.offset, length = entry.size;
    if (header.version == kVersionChunks) {
      ChunkHeader chunk;
      if (length < kChunkHeaderSize) return false;
      ReadChunkHeader(file + start, chunk);
      if (!TagIs(chunk, "JPG") || chunk.length < 4 || chunk.length - 4 > length - kChunkHeaderSize) return false;
      start += kChunkHeaderSize;
      length = chunk.length - 4;
    }
    faces[size_t(k)].assign(file + start, file + start + length);
  }
  return true;
}

std::vector<uint8_t> Build(const std::array<std::vector<uint8_t>, kFaceCount>& faces, uint16_t width,
                           uint16_t height) {
  Header header;
  header.version = kVersionChunks;
  header.width = width;
  header.height = height;
  header.bitsPerPixel = 24;
  header.faceCount = kFaceCount;
  std::vector<uint8_t> file(kHeaderSize);
  // File entry e holds the face that reading delivers at position k where
  // kEntryOfFace[k] = e.
  for (int entry = 0; entry < kFaceCount; ++entry) {
    int face = 0;
    while (kEntryOfFace[face] != entry) ++face;
    FaceEntry& out = header.entries[size_t(entry)];
    out.offset = uint32_t(file.size());
    AppendChunk(file, "JPG", faces[size_t(face)]);
    out.size = uint32_t(file.size()) - out.offset;
    out.flags = kHasJpeg | 1u << entry;
  }
  WriteHeader(header, file.data());
  return file;
}

}  // namespace Jp6
