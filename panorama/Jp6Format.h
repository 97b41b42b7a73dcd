#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The JP6 panorama container: a header with six face entries, then the
// faces, each a JPEG stream (version 0x20000), a group of chunks starting
// with a "JPG" chunk (0x20001) or, in the old version 0x10000, bare streams
// found by six offsets. Little-endian throughout.
namespace Jp6 {

constexpr size_t kHeaderSize = 110;
constexpr size_t kOldHeaderSize = 40;
constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kVersionOld = 0x10000;
constexpr uint32_t kVersionStreams = 0x20000;
constexpr uint32_t kVersionChunks = 0x20001;
constexpr int kFaceCount = 6;

// Entry flags: bit i names the face of file entry i as written.
constexpr uint32_t kHasJpeg = 64;
constexpr uint32_t kHasDepth = 128;
constexpr uint32_t kHasAlpha = 256;

struct FaceEntry {
  uint32_t entrySize = 16;
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t flags = 0;
};

struct Header {
  uint32_t version = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t faceCount = 0;
  std::array<FaceEntry, kFaceCount> entries{};
};

// The file entry (version 2) or offset index (version 1) of the k-th face
// read. Faces come out in the cube's face order.
constexpr int kEntryOfFace[kFaceCount] = {2, 0, 5, 1, 3, 4};
constexpr int kOldOffsetOfFace[kFaceCount] = {4, 5, 0, 1, 2, 3};

// A version-2 header from its 110 bytes; false without the "JP6" magic.
bool ParseHeader(const uint8_t* bytes, Header& header);
void WriteHeader(const Header& header, uint8_t* bytes);
// Version-1 offsets as entries in file order; false without the magic or
// with another version word. The last face runs to the end of the file.
bool ParseOldHeader(const uint8_t* bytes, uint32_t fileSize, Header& header);
// The entries arranged in face-read order.
Header InFaceOrder(const Header& fileOrder, const int (&order)[kFaceCount]);

// An 8-byte chunk header: up to three tag characters, zero-padded, and the
// length of what follows the tag (4 + data length).
struct ChunkHeader {
  char tag[4] = {};
  uint32_t length = 0;
};
void ReadChunkHeader(const uint8_t* bytes, ChunkHeader& chunk);
bool TagIs(const ChunkHeader& chunk, const char* tag);

// Sets alpha bytes from (count - 1, value) pairs, row after row over a
// surface of 4-byte pixels; stops at its last row.
void DecodeAlphaRuns(const uint8_t* runs, size_t size, uint8_t* pixels, int width, int height, ptrdiff_t rowBytes);

// The six faces' JPEG streams of a whole file in memory, in face order;
// false for a damaged file (any face running past the file included).
bool SplitFaces(const uint8_t* file, size_t size, std::array<std::vector<uint8_t>, kFaceCount>& faces);

// A whole chunked file from six JPEG streams given in face order, as the
// loader's writer lays it out: faces come back in the same order.
std::vector<uint8_t> Build(const std::array<std::vector<uint8_t>, kFaceCount>& faces, uint16_t width,
                           uint16_t height);

}  // namespace Jp6
