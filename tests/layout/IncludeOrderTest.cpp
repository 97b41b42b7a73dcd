// Guards the order of building: a folder includes only folders built before
// it. Any folder may include the core's accessor header; the core's own
// sources and app/ put the engine together and may include everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(ENGINE_TEST_DATA).parent_path().parent_path();
const char* const kAccessorHeader = "core/Core.h";

// Position of each engine folder in the order of building; equal ranks are
// one subsystem and may include each other.
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"app", 1},      {"core", 1},     {"files", 1},   {"display", 2},
    {"text", 2},     {"math3d", 3},   {"script", 4},   {"sound", 5},   {"render3d", 6},
    {"scene", 7},    {"raster", 8},   {"panorama", 9}, {"game", 10},   {"save", 12},
    {"video", 13},
};

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

bool MayIncludeEverything(const std::string& folder, const fs::path& file) {
  return folder == "app" || (folder == "core" && file.extension() == ".cpp");
}

std::vector<std::string> Violations() {
  const std::regex include(R"(^\s*#\s*include\s+\"([^\"]+)\")");
  std::vector<std::string> found;
  for (const auto& [folder, rank] : kRank) {
    const fs::path dir = kSourceRoot / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::path& file = entry.path();
      if (file.extension() != ".h" && file.extension() != ".cpp") continue;
      if (MayIncludeEverything(folder, file)) continue;
      std::ifstream in(file);
      std::string line;
      while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string target = match[1];
        const auto rankOf = kRank.find(TopFolder(target));
        if (rankOf == kRank.end() || target == kAccessorHeader) continue;
        const bool platformReachesEngine = folder == "platform" && rankOf->first != "platform";
        if (rankOf->second > rank || platformReachesEngine) {
          found.push_back(fs::relative(file, kSourceRoot).string() + " includes " + target);
        }
      }
    }
  }
  return found;
}

TEST(IncludeOrder, FoldersIncludeOnlyWhatIsBuiltBeforeThem) {
  const std::vector<std::string> violations = Violations();
  std::string list;
  for (const std::string& v : violations) list += "\n  " + v;
  EXPECT_TRUE(violations.empty()) << list;
}

}  // namespace
