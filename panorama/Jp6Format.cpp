/*
 * Converts between the container's bytes and the Header and ChunkHeader structs, without touching
 * files or decoding pictures. Parsing yields entries in file order, and InFaceOrder then arranges
 * them for reading. SplitFaces and Build do the whole job on a file in memory, in opposite
 * directions. The functions on raw pointers check no length, so their callers must supply the full
 * header size.
 */
#include "panorama/Jp6Format.h"

#include <cstring>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

namespace Jp6 {
namespace {

// Looks at three bytes only; the fourth, which WriteHeader sets to zero, is not checked.
bool HasMagic(const uint8_t* bytes) { return std::memcmp(bytes, "JP6", 3) == 0; }

void AppendChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& data) {
  uint8_t header[kChunkHeaderSize] = {};
  std::memcpy(header, tag, std::strlen(tag));
  StoreLe32(header + 4, uint32_t(4 + data.size()));
  file.insert(file.end(), header, header + kChunkHeaderSize);
  file.insert(file.end(), data.begin(), data.end());
}

}  // namespace

// Accepts whatever version word it finds; both callers compare it with the versions they support.
bool ParseHeader(const uint8_t* bytes, Header& header) {
  if (!HasMagic(bytes)) return false;
  CByteReader in(bytes + 4, kHeaderSize - 4);
  header.version = in.U32();
  header.width = in.U16();
  header.height = in.U16();
  header.bitsPerPixel = in.U8();
  header.faceCount = in.U8();
  for (FaceEntry& entry : header.entries) {
    entry.entrySize = in.U32();
    entry.offset = in.U32();
    entry.size = in.U32();
    entry.flags = in.U32();
  }
  return in.Ok();
}

void WriteHeader(const Header& header, uint8_t* bytes) {
  CByteWriter out;
  // Four bytes take in the literal's terminating zero, which puts the version word at byte 4. With
  // 14 bytes up to the face count and six entries of 16, the total is 110.
  out.Bytes("JP6", 4);
  out.U32(header.version);
  out.U16(header.width);
  out.U16(header.height);
  out.U8(header.bitsPerPixel);
  out.U8(header.faceCount);
  for (const FaceEntry& entry : header.entries) {
    out.U32(entry.entrySize);
    out.U32(entry.offset);
    out.U32(entry.size);
    out.U32(entry.flags);
  }
  std::memcpy(bytes, out.Data().data(), kHeaderSize);
}

bool ParseOldHeader(const uint8_t* bytes, uint32_t fileSize, Header& header) {
  if (!HasMagic(bytes) || LoadLe32(bytes + 4) != kVersionOld) return false;
  // The reset leaves version and size at 0, and later checks of the version then treat the faces
  // as bare streams.
  header = Header{};
  CByteReader in(bytes + 16, kOldHeaderSize - 16);
  uint32_t offsets[kFaceCount + 1];
  for (int i = 0; i < kFaceCount; ++i) offsets[i] = in.U32();
  // A seventh offset at the end of the file lets each size be the difference to the next: 40 and
  // 1040 give 1000. Offsets that run backwards wrap to a size so large that the range checks of
  // the readers refuse it.
  offsets[kFaceCount] = fileSize;
  for (int i = 0; i < kFaceCount; ++i) header.entries[size_t(i)] = {16, offsets[i], offsets[i + 1] - offsets[i], kHasJpeg};
  return in.Ok();
}

// order[k] names the source entry for position k: with kEntryOfFace, position 0 receives file
// entry 2. Working on a copy keeps entries from being overwritten before they are moved.
Header InFaceOrder(const Header& fileOrder, const int (&order)[kFaceCount]) {
  Header arranged = fileOrder;
  for (int k = 0; k < kFaceCount; ++k) arranged.entries[size_t(k)] = fileOrder.entries[size_t(order[k])];
  return arranged;
}

void ReadChunkHeader(const uint8_t* bytes, ChunkHeader& chunk) {
  std::memcpy(chunk.tag, bytes, 4);
  chunk.length = LoadLe32(bytes + 4);
}

// Compares all four bytes after zero-padding, so "AL" does not match a longer tag that begins with
// AL.
bool TagIs(const ChunkHeader& chunk, const char* tag) {
  char padded[4] = {};
  std::memcpy(padded, tag, std::strlen(tag));
  return std::memcmp(chunk.tag, padded, 4) == 0;
}

// Runs carry on across row ends: at width 4 the pair (5, 200) sets six pixels, four in the first
// row and two in the next. An odd last byte is ignored, and pixels beyond the last run keep their
// alpha.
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

// When a later face is refused, the faces before it have already been filled in, so use the result
// only on true.
bool SplitFaces(const uint8_t* file, size_t size, std::array<std::vector<uint8_t>, kFaceCount>& faces) {
  if (size < 8 || size > UINT32_MAX) return false;
  const uint32_t version = LoadLe32(file + 4);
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
      // Must come before the subtraction below, which would wrap for an entry shorter than a chunk
      // header.
      if (length < kChunkHeaderSize) return false;
      ReadChunkHeader(file + start, chunk);
      if (!TagIs(chunk, "JPG") || chunk.length < 4 || chunk.length - 4 > length - kChunkHeaderSize) return false;
      start += kChunkHeaderSize;
      // Narrows the range to the JPEG data, leaving out depth or alpha chunks that follow in the
      // same entry.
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
  // Leaves zeroed room for the header, so the first chunk lands at 110; the header is written
  // last, once the offsets are known.
  std::vector<uint8_t> file(kHeaderSize);
  // File entry e holds the face that reading delivers at position k where
  // kEntryOfFace[k] = e.
  for (int entry = 0; entry < kFaceCount; ++entry) {
    // Searches the table backwards: entry 0 takes face 1, since kEntryOfFace[1] is 0. It ends
    // because the table holds each entry number once.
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
