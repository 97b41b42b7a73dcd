/*
 * Checks that the level, decor and scene named by a place exist, without loading a level for it.
 * FindLevelPlace asks the core for the loaded level first, and only when there is none reads the
 * level file into a plain description and searches that by name. Both searches end in Found, which
 * words the error.
 */
#include "scene/LevelPlace.h"

#include <algorithm>

#include "core/Core.h"
#include "files/FileManager.h"
#include "scene/Decor.h"
#include "scene/Level.h"
#include "scene/LevelStreamWriter.h"

namespace {

// Far above any level file: a name that leads to another kind of file is
// not read whole to find that out.
constexpr int kMaxLevelFile = 64 << 20;

bool ReadLevelFile(const std::string& file, LevelDesc& level) {
  CFileManager& files = GetCore()->GetFileManager();
  int handle = -1;
  if (!files.Open(handle, file.c_str(), "rb")) return false;
  const int size = files.GetFileSize(handle);
  std::string bytes;
  // The size is checked before the buffer is made, so a zero or negative size or one above 64 <<
  // 20 = 67108864 bytes is refused without allocating.
  bool read = size > 0 && size <= kMaxLevelFile;
  if (read) {
    bytes.resize(size_t(size));
    read = files.Read(handle, bytes.data(), size) == size;
  }
  files.Close(handle);
  std::string reason;
  return read && LevelStreamWriter::Read(bytes, level, reason);
}

// Names the part of the place that is missing.
bool Found(const LevelPlace& place, bool decorFound, bool sceneFound, std::string& error) {
  if (!decorFound) {
    error = "decor " + place.decor + " introuvable dans le level " + place.level;
  } else if (!sceneFound) {
    error = "scene " + place.scene + " introuvable dans le decor " + place.decor;
  }
  return decorFound && sceneFound;
}

bool FindInLevelFile(const LevelPlace& place, std::string& error) {
  LevelDesc level;
  // An unreadable file and a file holding a level of another name give the same message; the
  // parser's own reason is dropped in ReadLevelFile.
  if (!ReadLevelFile(place.levelFile, level) || level.name != place.level) {
    error = "level " + place.level + " introuvable dans " + place.levelFile;
    return false;
  }
  const auto decor = std::find_if(level.decors.begin(), level.decors.end(),
                                  [&place](const LevelDecorDesc& d) { return d.name == place.decor; });
  const bool decorFound = decor != level.decors.end();
  // decorFound comes first because the iterator may be end(), which must not be dereferenced.
  const bool sceneFound = decorFound && std::any_of(decor->scenes.begin(), decor->scenes.end(), [&place](
                                                        const LevelSceneDesc& s) { return s.name == place.scene; });
  return Found(place, decorFound, sceneFound, error);
}

}  // namespace

bool FindLevelPlace(const LevelPlace& place, std::string& error) {
  const CLevel* level = GetCore()->FindLevel(place.level);
  if (level == nullptr) return FindInLevelFile(place, error);
  const CDecor* decor = level->FindDecor(place.decor);
  return Found(place, decor != nullptr, decor != nullptr && decor->FindScene(place.scene) != nullptr, error);
}
