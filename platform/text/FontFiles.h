#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Which font file stands in for a Windows face, and what style the file lacks
// and must be made up by the renderer.
struct FontFileChoice {
  std::string path;
  bool syntheticBold = false;
  bool syntheticItalic = false;
};

// "Arial" (and any other face: the system substitutes a sans face as the
// Windows mapper does) -> Liberation Sans in the asked weight and slant; the
// Japanese character set (128) -> VL PGothic, a proportional Gothic like the
// one Windows picks, with bold and italic synthesised.
FontFileChoice ChooseFontFile(const std::string& faceName, int charSet, bool bold, bool italic);

// The bytes of a font file, read once and shared by every font made from it;
// null when the file cannot be read.
std::shared_ptr<const std::vector<uint8_t>> LoadFontFile(const std::string& path);

}  // namespace plat
