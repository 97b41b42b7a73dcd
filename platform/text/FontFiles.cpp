/*
 * Picks the font file that serves a request and keeps the bytes of files already read. Installed
 * names are asked first, then the character set, and the loader reads the disk only when its cache
 * lacks the chosen path. Installing a font takes two separate steps: one brings the bytes in, the
 * other ties a face name to the path.
 */
#include "platform/text/FontFiles.h"

#include <map>

#include "platform/system/WholeFile.h"
#include "platform/text/FreeTypeFont.h"

namespace plat {
namespace {

const char* const kLiberationDir = "/usr/share/fonts/truetype/liberation/";
const char* const kJapaneseFile = "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf";
constexpr int kShiftJisCharSet = 128;

const char* LiberationSansStyle(bool bold, bool italic) {
  if (bold) return italic ? "LiberationSans-BoldItalic.ttf" : "LiberationSans-Bold.ttf";
  return italic ? "LiberationSans-Italic.ttf" : "LiberationSans-Regular.ttf";
}

// Fonts are few and live as long as the process; keeping every file read
// once avoids reading a 4 MB Japanese face again for each size.
std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>& Cache() {
  static std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files;
  return files;
}

std::map<std::string, std::string>& FontValues() {
  static std::map<std::string, std::string> values;
  return values;
}

}  // namespace

FontFileChoice ChooseFontFile(const std::string& faceName, int charSet, bool bold, bool italic) {
  // An installed name wins over the character set, so an entry for "Arial" replaces Liberation
  // Sans too.
  const auto installed = FontValues().find(faceName);
  if (installed != FontValues().end()) return {installed->second, bold, italic};
  if (charSet == kShiftJisCharSet) return {kJapaneseFile, bold, italic};
  // Both flags are false because the file carries the style itself; set, they would embolden a
  // bold face again.
  return {std::string(kLiberationDir) + LiberationSansStyle(bold, italic), false, false};
}

std::shared_ptr<const std::vector<uint8_t>> LoadFontFile(const std::string& path) {
  const auto found = Cache().find(path);
  if (found != Cache().end()) return found->second;
  const auto read = ReadWholeFile(path);
  // A failed or empty read is not cached, so the next call tries the disk again.
  if (!read || read->empty()) return nullptr;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(read->begin(), read->end());
  Cache().emplace(path, bytes);
  return bytes;
}

bool AddFontResource(const std::string& path) {
  // Without this the load would give back the bytes cached earlier, not the file's present
  // content.
  RemoveFontResource(path);
  const auto bytes = LoadFontFile(path);
  if (bytes && CFreeTypeFont::IsFontFace(*bytes)) return true;
  RemoveFontResource(path);
  return false;
}

bool RemoveFontResource(const std::string& path) { return Cache().erase(path) != 0; }

void SetFontValue(const std::string& name, const std::string& path) { FontValues()[name] = path; }

bool DeleteFontValue(const std::string& name) { return FontValues().erase(name) != 0; }

}  // namespace plat
