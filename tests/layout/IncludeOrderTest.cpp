// Guards the floors of the engine: a file includes only its own folder and
// the floors below it, as the build's table of floors lists them (the same
// table that gives each library its include directories). The one header
// any floor above the files may include is the core's accessor; the core's
// implementation and app/ stand on top of everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(ENGINE_TEST_DATA).parent_path().parent_path();
const char* const kAccessor = "core/Core.h";
// Folders of the tree that are not part of the engine's floors.
const std::set<std::string> kOutsideTheFloors = {"tests", "tools", "bench", "data", "cmake", "scripts", "docs"};

struct Floor {
  std::string name;                // a folder, platform/<layer>, or the accessor header
  std::vector<std::string> below;  // as listed
};

std::vector<Floor> ReadFloors() {
  std::ifstream in(ENGINE_FLOORS_TABLE);
  std::vector<Floor> floors;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    Floor floor{line.substr(0, colon), {}};
    std::istringstream rest(line.substr(colon + 1));
    for (std::string name; rest >> name;) floor.below.push_back(name);
    floors.push_back(floor);
  }
  return floors;
}

// Each floor with every floor it stands on, directly or further down.
std::map<std::string, std::set<std::string>> Closures(const std::vector<Floor>& floors) {
  std::map<std::string, std::set<std::string>> closure;
  for (const Floor& floor : floors) {
    std::set<std::string>& all = closure[floor.name];
    for (const std::string& below : floor.below) {
      all.insert(below);
      all.insert(closure[below].begin(), closure[below].end());
    }
  }
  return closure;
}

std::vector<std::string> Includes(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s+\"([^\"]+)\")");
  std::ifstream in(file);
  std::vector<std::string> found;
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, include)) found.push_back(match[1]);
  }
  return found;
}

// The accessor header and the core's headers it includes.
std::set<std::string> AccessorHeaders() {
  std::set<std::string> headers;
  std::vector<std::string> pending = {kAccessor};
  while (!pending.empty()) {
    const std::string header = pending.back();
    pending.pop_back();
    if (!headers.insert(header).second) continue;
    for (const std::string& target : Includes(kSourceRoot / header)) {
      if (target.rfind("core/", 0) == 0) pending.push_back(target);
    }
  }
  return headers;
}

class Floors {
 public:
  Floors() : m_floors(ReadFloors()), m_closure(Closures(m_floors)), m_accessor(AccessorHeaders()) {
    for (const Floor& floor : m_floors) m_names.insert(floor.name);
  }

  const std::vector<Floor>& All() const { return m_floors; }
  bool Has(const std::string& name) const { return m_names.count(name) != 0; }

  // The floor a path of the tree (or an include) belongs to; empty outside them.
  std::string Of(const std::string& path) const {
    if (m_accessor.count(path) != 0) return kAccessor;
    const std::string folder = path.substr(0, path.find('/'));
    if (folder == "platform") {
      const size_t layer = path.find('/', folder.size() + 1);
      return layer == std::string::npos ? "" : path.substr(0, layer);
    }
    return Has(folder) ? folder : "";
  }

  bool Reaches(const std::string& floor, const std::string& target) const {
    const auto it = m_closure.find(floor);
    return floor == target || (it != m_closure.end() && it->second.count(target) != 0);
  }

 private:
  std::vector<Floor> m_floors;
  std::map<std::string, std::set<std::string>> m_closure;
  std::set<std::string> m_accessor;
  std::set<std::string> m_names;
};

std::string List(const std::vector<std::string>& lines) {
  std::string list;
  for (const std::string& line : lines) list += "\n  " + line;
  return list;
}

TEST(IncludeOrder, TheFloorsFollowTheOrderOfBuildingWithTheCoreAndAppOnTop) {
  const Floors floors;
  ASSERT_FALSE(floors.All().empty()) << "no table of floors at " << ENGINE_FLOORS_TABLE;
  std::set<std::string> built;
  std::vector<std::string> faults;
  for (const Floor& floor : floors.All()) {
    for (const std::string& below : floor.below) {
      if (built.count(below) == 0) faults.push_back(floor.name + " builds on " + below + ", which is not below it");
    }
    built.insert(floor.name);
  }
  EXPECT_TRUE(faults.empty()) << List(faults);
  ASSERT_GE(floors.All().size(), 2u);
  EXPECT_EQ(floors.All().back().name, "app");
  EXPECT_EQ(floors.All()[floors.All().size() - 2].name, "core");
  EXPECT_EQ(floors.All().front().name.rfind("platform/", 0), 0u) << "the platform layers are the bottom";
}

TEST(IncludeOrder, EveryFolderOfTheEngineIsAFloor) {
  const Floors floors;
  std::vector<std::string> missing;
  for (const auto& entry : fs::directory_iterator(kSourceRoot)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name[0] == '.' || kOutsideTheFloors.count(name) != 0) continue;
    if (fs::exists(entry.path() / "CMakeCache.txt")) continue;  // a build tree
    if (name == "platform") {
      for (const auto& layer : fs::directory_iterator(entry.path())) {
        if (layer.is_directory() && !floors.Has("platform/" + layer.path().filename().string())) {
          missing.push_back("platform/" + layer.path().filename().string());
        }
      }
    } else if (!floors.Has(name)) {
      missing.push_back(name);
    }
  }
  EXPECT_TRUE(missing.empty()) << List(missing);
}

TEST(IncludeOrder, FilesIncludeOnlyTheirFloorAndTheFloorsBelowIt) {
  const Floors floors;
  std::vector<std::string> violations;
  for (const Floor& floor : floors.All()) {
    const fs::path dir = kSourceRoot / floor.name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::path& file = entry.path();
      if (file.extension() != ".h" && file.extension() != ".cpp" && file.extension() != ".c") continue;
      const std::string path = fs::relative(file, kSourceRoot).generic_string();
      const std::string from = floors.Of(path);
      for (const std::string& target : Includes(file)) {
        const std::string to = floors.Of(target);
        if (to.empty()) continue;  // not the engine's (a test's or a tool's header)
        const bool coreFromOutside = from != "core" && from != "app" && from != kAccessor &&
                                     target.rfind("core/", 0) == 0 && target != kAccessor;
        if (coreFromOutside || !floors.Reaches(from, to)) violations.push_back(path + " includes " + target);
      }
    }
  }
  EXPECT_TRUE(violations.empty()) << List(violations);
}

}  // namespace
