#include "script/ScriptFileSource.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/system/Paths.h"

std::optional<ScriptFile> ReadDevModeScript(const std::filesystem::path& dataDir, std::string_view dataDirText,
                                            std::string_view name) {
  const std::string relative = "CMN\\CMN\\" + std::string(name);
  const auto resolved = plat::ResolvePath(dataDir, relative);
  if (!resolved) return std::nullopt;
  std::ifstream in(*resolved, std::ios::binary);
  if (!in) return std::nullopt;
  ScriptFile file;
  file.path = std::string(dataDirText) + relative;
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return file;
}
