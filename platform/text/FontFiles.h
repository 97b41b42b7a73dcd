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

// A face installed under its name -> that file, with bold and italic
// synthesised; "Arial" (and any other face: the system substitutes a sans face as the
// Windows mapper does) -> Liberation Sans in the asked weight and slant; the
// Japanese character set (128) -> VL PGothic, a proportional Gothic like the
// one Windows picks, with bold and italic synthesised.
FontFileChoice ChooseFontFile(const std::string& faceName, int charSet, bool bold, bool italic);

// The bytes of a font file, read once and shared by every font made from it;
// null when the file cannot be read.
std::shared_ptr<const std::vector<uint8_t>> LoadFontFile(const std::string& path);

// Fonts installed while the game runs. The cache of font files stands for
// the system's font resources, and a named entry for the registry's value
// that lists an installed font.
// Reads the file into the cache anew; false when it is not a font face.
bool AddFontResource(const std::string& path);
// Drops the file from the cache (fonts made from it keep their bytes); false
// when it was not there.
bool RemoveFontResource(const std::string& path);
// A font asked for under the face name `name` is made from `path` from then on.
void SetFontValue(const std::string& name, const std::string& path);
// False when no font was installed under that name.
bool DeleteFontValue(const std::string& name);

}  // namespace plat
