#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Our sprite (".spr") and sprite-world (".SPW") file formats, version 1.
// Everything is little-endian; offsets count bytes from the start of the file.
//
// Header, 64 bytes:
//   0  4 bytes  magic: "SPRL" for a sprite, "SPWL" for a sprite world
//   4  u16      version, 1
//   6  u16      header size, 64
//   8  u32      file size in bytes; a file of any other length is refused
//  12  u32      frame count, at least 1
//  16  u32      frame table offset: per frame {u32 first piece, u32 piece count}
//  20  u32      piece count
//  24  u32      piece table offset: 24-byte piece records (below)
//  28  u32      sprite world: the face size the positions are given for;
//               sprite: 0
//  32  u32      palette offset: 256 source colours, u32 a8r8g8b8 each
//  36  u32      state offset: the last 2064 bytes of the file (below)
//  40  24 bytes reserved, zero
//
// Piece record, 24 bytes: one picture with its place. A sprite frame is
// exactly one piece; a sprite-world frame is one piece per cube face it
// touches (or none).
//   0  i32  x: sprite: the export offset, added to the draw position;
//           sprite world: the column on the face
//   4  i32  y: likewise
//   8  u16  width
//  10  u16  height
//  12  u32  face: sprite world 0 to 5; sprite 0
//  16  u32  rows offset: height u32 offsets of the rows
//  20  u32  reserved, zero
//
// Row: u16 run count, then per run {u16 transparent pixels to skip, u16
// opaque pixel count, that many palette indices (u8)}. Pixels after the last
// run are transparent; skips and counts add up to at most the width.
//
// The parts follow each other in this order: header, frame table, piece
// table, palette, the rows (each piece's row offsets and rows), state. The
// library checks that order and every row once, when the file is loaded, so
// that what it writes into the state and the piece records (export offsets)
// can never reach the rows, and drawing needs no check.
//
// State, 2064 bytes (zero in the file; 4-byte aligned): the room the library
// fills in the loaded block, which the engine allocates at the file's size.
//   0  u32  load mark
//   4  u32  the screen set-up the screen colours were made for
//   8  u32  texture colours: 0 not made, 16 or 32 for the screen depth
//  12  u32  reserved
//  16  256 u32  the palette in the screen's layout
//  1040 256 u32 the palette as premultiplied a8r8g8b8 texels
// The source palette stays as it is: a sprite-world block is never reloaded,
// and a new screen layout converts it again.
namespace plat::sprite_format {

static_assert(std::endian::native == std::endian::little, "the sprite blocks are read in place");

constexpr char kSpriteMagic[4] = {'S', 'P', 'R', 'L'};
constexpr char kSpriteWorldMagic[4] = {'S', 'P', 'W', 'L'};
constexpr uint16_t kVersion = 1;

constexpr size_t kHeaderSize = 64;
constexpr size_t kVersionAt = 4;
constexpr size_t kHeaderSizeAt = 6;
constexpr size_t kFileSizeAt = 8;
constexpr size_t kFrameCountAt = 12;
constexpr size_t kFrameTableAt = 16;
constexpr size_t kPieceCountAt = 20;
constexpr size_t kPieceTableAt = 24;
constexpr size_t kFaceSizeAt = 28;
constexpr size_t kPaletteAt = 32;
constexpr size_t kStateAt = 36;

constexpr size_t kFrameRecordSize = 8;
constexpr size_t kPieceRecordSize = 24;
constexpr size_t kPieceXAt = 0;
constexpr size_t kPieceYAt = 4;
constexpr size_t kPieceWidthAt = 8;
constexpr size_t kPieceHeightAt = 10;
constexpr size_t kPieceFaceAt = 12;
constexpr size_t kPieceRowsAt = 16;

constexpr size_t kPaletteSize = 256 * 4;
constexpr size_t kRunHeaderSize = 4;

constexpr size_t kStateLoadMarkAt = 0;
constexpr size_t kStateScreenSetUpAt = 4;
constexpr size_t kStateTextureKindAt = 8;
constexpr size_t kStateScreenColoursAt = 16;
constexpr size_t kStateTextureColoursAt = kStateScreenColoursAt + kPaletteSize;
constexpr size_t kStateSize = kStateTextureColoursAt + kPaletteSize;

constexpr int kFaceCount = 6;

template <class T>
T Load(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T>
void Store(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace plat::sprite_format
