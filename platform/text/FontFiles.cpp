#include "platform/text/FontFiles.h"

#include <map>

#include "platform/system/WholeFile.h"

namespace plat {
namespace {

const char* const kLiberationDir = "/usr/share/fonts/truetype/liberation/";
const char* const kJapaneseFile = "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf";
constexpr int kShiftJisCharSet = 128;

const char* LiberationSansStyle(bool bold, bool italic) {
  if (bold) return italic ? "LiberationSans-BoldItalic.ttf" : "LiberationSans-Bold.ttf";
  return italic ? "LiberationSans-Italic.ttf" : "LiberationSans-Regular.ttf";
}

}  // namespace

FontFileChoice ChooseFontFile(const std::string& /*faceName*/, int charSet, bool bold,
                              bool italic) {
  if (charSet == kShiftJisCharSet) return {kJapaneseFile, bold, italic};
  return {std::string(kLiberationDir) + LiberationSansStyle(bold, italic), false, false};
}

std::shared_ptr<const std::vector<uint8_t>> LoadFontFile(const std::string& path) {
  // Fonts are few and live as long as the process; keeping every file read
  // once avoids reading a 4 MB Japanese face again for each size.
  static std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files;
  const auto found = files.find(path);
  if (found != files.end()) return found->second;
  const auto read = ReadWholeFile(path);
  if (!read || read->empty()) return nullptr;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(read->begin(), read->end());
  files.emplace(path, bytes);
  return bytes;
}

}  // namespace plat
