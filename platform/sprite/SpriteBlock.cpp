/*
 * Proves once that a sprite or sprite-world file in memory is whole, then reads and changes it in
 * place. Check goes from the header to the tables, then to the pieces and their runs, each step
 * relying on offsets bounded by the one before. The accessors follow the stored offsets unchecked,
 * so a block must pass Check before MarkLoaded and drawing. The load state lies at the end of the
 * same buffer.
 */
#include "platform/sprite/SpriteBlock.h"

#include <cstring>

namespace plat {

using namespace sprite_format;

namespace {

constexpr uint32_t kLoadMark = 0x44414F4C;  // "LOAD"

const char* MagicOf(SpriteKind kind) { return kind == SpriteKind::Sprite ? kSpriteMagic : kSpriteWorldMagic; }

// Bounds of a file being checked. All arithmetic is in 64 bits, so no
// value read from the file can wrap a sum.
class CFileChecker {
 public:
  explicit CFileChecker(const uint8_t* data) : m_data(data) {}

  uint32_t U32(size_t at) const { return Load<uint32_t>(m_data + at); }

  // True when each row of the piece lies in [begin, end) and its runs stay
  // inside the piece's width.
  bool RowsFit(const SpritePiece& piece, uint64_t begin, uint64_t end) const {
    const uint64_t table = piece.rowsOffset;
    // The whole table of 4-byte row offsets must fit before one is read: a height of 3 needs 12
    // bytes from rowsOffset.
    if (table < begin || table + 4 * uint64_t(piece.height) > end) return false;
    for (int32_t row = 0; row < piece.height; ++row) {
      if (!RowFits(U32(table + 4 * size_t(row)), piece.width, begin, end)) return false;
    }
    return true;
  }

 private:
  // Adds up skips and counts without reading the pixel indices. In a width of 10, runs of skip 2,
  // count 3 and skip 1, count 4 cover 5 and then 10 and pass; one more pixel would fail.
  bool RowFits(uint64_t at, int32_t width, uint64_t begin, uint64_t end) const {
    if (at < begin || at + 2 > end) return false;
    const uint16_t runs = Load<uint16_t>(m_data + at);
    at += 2;
    uint64_t covered = 0;
    for (uint16_t run = 0; run < runs; ++run) {
      if (at + kRunHeaderSize > end) return false;
      const uint16_t skip = Load<uint16_t>(m_data + at);
      const uint16_t count = Load<uint16_t>(m_data + at + 2);
      at += kRunHeaderSize + count;
      covered += uint64_t(skip) + count;
      if (at > end || covered > uint64_t(width)) return false;
    }
    return true;
  }

  const uint8_t* m_data;
};

bool PlaceFits(const SpritePiece& piece, SpriteKind kind, uint32_t faceSize) {
  if (kind == SpriteKind::Sprite) {
    return piece.face == 0 && piece.x >= -CSpriteBlock::kMaxOffset && piece.x <= CSpriteBlock::kMaxOffset &&
           piece.y >= -CSpriteBlock::kMaxOffset && piece.y <= CSpriteBlock::kMaxOffset;
  }
  // Unlike a sprite's offset, which may be negative, a sprite-world piece must lie wholly on its
  // face; the widened sums keep a large x or y from wrapping below faceSize.
  return piece.face < kFaceCount && piece.x >= 0 && piece.y >= 0 &&
         int64_t(piece.x) + piece.width <= faceSize && int64_t(piece.y) + piece.height <= faceSize;
}

}  // namespace

bool CSpriteBlock::Check(const uint8_t* data, size_t size, SpriteKind kind) {
  // The size is tested before the magic and the header fields are read, so those reads stay inside
  // the data.
  if (data == nullptr || size < kHeaderSize || std::memcmp(data, MagicOf(kind), 4) != 0) return false;
  const CFileChecker file(data);
  const CSpriteBlock block(data);
  const uint64_t frames = file.U32(kFrameCountAt), frameTable = file.U32(kFrameTableAt);
  const uint64_t pieces = file.U32(kPieceCountAt), pieceTable = file.U32(kPieceTableAt);
  const uint64_t palette = file.U32(kPaletteAt), state = file.U32(kStateAt);
  const uint32_t faceSize = file.U32(kFaceSizeAt);
  if (Load<uint16_t>(data + kVersionAt) != kVersion || Load<uint16_t>(data + kHeaderSizeAt) != kHeaderSize ||
      file.U32(kFileSizeAt) != size || frames == 0) {
    return false;
  }
  if (kind == SpriteKind::Sprite ? faceSize != 0 : (faceSize == 0 || faceSize > 65536)) return false;
  // The parts in their order, the state last and aligned.
  const uint64_t piecesEnd = pieceTable + pieces * kPieceRecordSize;
  const uint64_t rowsBegin = palette + kPaletteSize;
  // Gaps between parts pass, overlaps do not. The multiples of 4 matter because palette and state
  // are later accessed through uint32_t pointers.
  if (frameTable < kHeaderSize || pieceTable < frameTable + frames * kFrameRecordSize || palette < piecesEnd ||
      palette % 4 != 0 || state < rowsBegin || state % 4 != 0 || state + kStateSize != size) {
    return false;
  }
  for (uint32_t frame = 0; frame < frames; ++frame) {
    const uint64_t first = block.FirstPiece(frame), count = block.PieceCount(frame);
    // Both terms are 64-bit, so a first piece of 0xFFFFFFFF with a count of 1 is refused instead
    // of wrapping to 0.
    if (first + count > pieces || (kind == SpriteKind::Sprite && count != 1)) return false;
  }
  for (uint32_t index = 0; index < pieces; ++index) {
    const SpritePiece piece = block.Piece(index);
    // Rows must end before the state, which MarkLoaded overwrites.
    if (!PlaceFits(piece, kind, faceSize) || !file.RowsFit(piece, rowsBegin, state)) return false;
  }
  return true;
}

void CSpriteBlock::MarkLoaded() {
  // Clears whatever the file held there; the mark has to be written after this.
  std::memset(m_data + Header(kStateAt), 0, kStateSize);
  *StateWords(kStateLoadMarkAt) = kLoadMark;
}

void CSpriteBlock::MarkRefused() { std::memset(m_data, 0, 4); }

bool CSpriteBlock::IsLoaded(SpriteKind kind) const {
  // The magic is compared before the state offset is followed, so a block spoiled by MarkRefused
  // fails without that read.
  return m_data != nullptr && std::memcmp(m_data, MagicOf(kind), 4) == 0 &&
         *StateWords(kStateLoadMarkAt) == kLoadMark;
}

uint32_t CSpriteBlock::FirstPiece(uint32_t frame) const {
  return Load<uint32_t>(m_data + Header(kFrameTableAt) + kFrameRecordSize * size_t(frame));
}

uint32_t CSpriteBlock::PieceCount(uint32_t frame) const {
  return Load<uint32_t>(m_data + Header(kFrameTableAt) + kFrameRecordSize * size_t(frame) + 4);
}

SpritePiece CSpriteBlock::Piece(uint32_t index) const {
  const uint8_t* record = m_data + Header(kPieceTableAt) + kPieceRecordSize * size_t(index);
  SpritePiece piece;
  piece.x = Load<int32_t>(record + kPieceXAt);
  piece.y = Load<int32_t>(record + kPieceYAt);
  piece.width = Load<uint16_t>(record + kPieceWidthAt);
  piece.height = Load<uint16_t>(record + kPieceHeightAt);
  piece.face = Load<uint32_t>(record + kPieceFaceAt);
  piece.rowsOffset = Load<uint32_t>(record + kPieceRowsAt);
  return piece;
}

// Writes into the block itself: later Piece calls return the new place, while SpritePiece copies
// taken earlier keep the old one.
void CSpriteBlock::SetPieceOffset(uint32_t index, int32_t x, int32_t y) {
  uint8_t* record = m_data + Header(kPieceTableAt) + kPieceRecordSize * size_t(index);
  Store<int32_t>(record + kPieceXAt, x);
  Store<int32_t>(record + kPieceYAt, y);
}

}  // namespace plat
