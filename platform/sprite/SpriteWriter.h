#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes sprite (".spr") and sprite-world (".SPW") files in the formats of
// platform/sprite/SpriteFormat.h from plain pictures: for sprtool, the tests
// and the sample game's data.
namespace plat {

// A picture of a8r8g8b8 pixels, row after row. Pixels with alpha below 128
// are transparent; the others are drawn opaque.
struct SpriteImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// A sprite frame and its export offset: where it is drawn relative to the
// position the engine gives.
struct SpriteFrame {
  SpriteImage image;
  int offsetX = 0;
  int offsetY = 0;
};

// One piece of a sprite-world frame: the part of the figure on one cube face
// (0 to 5), at (x, y) in face pixels.
struct SpwPiece {
  SpriteImage image;
  int face = 0;
  int x = 0;
  int y = 0;
};

struct SpwFrame {
  std::vector<SpwPiece> pieces;
};

// The whole file in `file`. The colours of all frames share one palette of
// 256 entries; pictures with more colours are reduced to 256. False with a
// reason in `error` when a picture or a position cannot be stored.
bool WriteSpriteFile(const std::vector<SpriteFrame>& frames, std::vector<uint8_t>& file, std::string& error);
// `faceSize` is the face size the positions are given for.
bool WriteSpriteWorldFile(int faceSize, const std::vector<SpwFrame>& frames, std::vector<uint8_t>& file,
                          std::string& error);

}  // namespace plat
