#include "platform/sprite/SpriteWriter.h"

namespace plat {

bool WriteSpriteFile(const std::vector<SpriteFrame>&, std::vector<uint8_t>& file, std::string& error) {
  file.clear();
  error = "sprite writer not built yet";
  return false;
}

bool WriteSpriteWorldFile(int, const std::vector<SpwFrame>&, std::vector<uint8_t>& file, std::string& error) {
  file.clear();
  error = "sprite writer not built yet";
  return false;
}

}  // namespace plat
