#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sprite/SpriteFormat.h"

namespace plat {

enum class SpriteKind { Sprite, SpriteWorld };

// One picture of a frame with its place (see SpriteFormat.h).
struct SpritePiece {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t face = 0;
  uint32_t rowsOffset = 0;
};

// A view of a sprite or sprite-world block. `Check` runs once on a freshly
// read file; afterwards the accessors read the block without checks.
class CSpriteBlock {
 public:
  // Largest export offset or position kept, so that position arithmetic
  // stays far from overflow.
  static constexpr int32_t kMaxOffset = 1 << 24;

  explicit CSpriteBlock(const void* data) : m_data(static_cast<uint8_t*>(const_cast<void*>(data))) {}

  // True when the `size` bytes hold a whole, consistent file of that kind.
  static bool Check(const uint8_t* data, size_t size, SpriteKind kind);

  // Marks a checked block as loaded, its derived colours not yet made; or
  // spoils a refused one so that no later call takes it for a sprite.
  void MarkLoaded();
  void MarkRefused();
  // True for a block that `MarkLoaded` marked, of the given kind.
  bool IsLoaded(SpriteKind kind) const;
  // True for a loaded block of either kind.
  bool IsLoaded() const { return IsLoaded(SpriteKind::Sprite) || IsLoaded(SpriteKind::SpriteWorld); }

  uint32_t FrameCount() const { return Header(sprite_format::kFrameCountAt); }
  uint32_t FaceSize() const { return Header(sprite_format::kFaceSizeAt); }
  uint32_t FirstPiece(uint32_t frame) const;
  uint32_t PieceCount(uint32_t frame) const;
  SpritePiece Piece(uint32_t index) const;
  void SetPieceOffset(uint32_t index, int32_t x, int32_t y);
  // Start of a row: its run count, then its runs.
  const uint8_t* Row(const SpritePiece& piece, int32_t row) const {
    return m_data + sprite_format::Load<uint32_t>(m_data + piece.rowsOffset + 4 * static_cast<size_t>(row));
  }

  const uint32_t* SourceColours() const {
    return reinterpret_cast<const uint32_t*>(m_data + Header(sprite_format::kPaletteAt));
  }
  uint32_t* ScreenColours() { return StateWords(sprite_format::kStateScreenColoursAt); }
  uint32_t* TextureColours() { return StateWords(sprite_format::kStateTextureColoursAt); }
  uint32_t& ScreenSetUp() { return *StateWords(sprite_format::kStateScreenSetUpAt); }
  uint32_t& TextureKind() { return *StateWords(sprite_format::kStateTextureKindAt); }

 private:
  uint32_t Header(size_t at) const { return sprite_format::Load<uint32_t>(m_data + at); }
  uint32_t* StateWords(size_t at) const {
    return reinterpret_cast<uint32_t*>(m_data + Header(sprite_format::kStateAt) + at);
  }

  uint8_t* m_data;
};

}  // namespace plat
