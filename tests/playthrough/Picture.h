#pragma once

// Frames of the play-throughs as pictures: PNG files read and written
// through libpng, a frame reduced for its reference, and the comparison of
// a frame seen with its reference within a tolerance.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/display/Display.h"

namespace playthrough {

// 0x00RRGGBB pixels, row after row, as the display presents them.
using Picture = plat::FrameImage;

// False with `error` set when the file cannot be read as a PNG picture.
bool ReadPng(const std::filesystem::path& file, Picture& picture, std::string& error);
// Writes an RGB PNG picture, creating its folder; false with `error` set.
bool WritePng(const std::filesystem::path& file, const Picture& picture, std::string& error);

// Each `factor` x `factor` block averaged into one pixel (rounded); the
// rows and columns left over at the edges are dropped.
Picture Reduce(const Picture& picture, int factor);

struct Comparison {
  bool sameSize = false;
  int pixelsOff = 0;    // pixels with a channel beyond the tolerance
  int worstChannel = 0; // the largest difference of one channel
  // The reference dimmed to a quarter, with the pixels beyond the
  // tolerance in full red; empty when the sizes differ.
  Picture difference;
};
// `seen` against `reference`, each channel of each pixel allowed to differ
// by `tolerance` levels of 255.
Comparison Compare(const Picture& seen, const Picture& reference, int tolerance);

}  // namespace playthrough
