#pragma once

#include <string>

// A place the player can be put: a scene of a decor of a level, with the
// level file that holds the level. The warp state keeps one in the script
// globals "CurLevelFile", "CurLevel", "CurDecor" and "CurScene", and saved
// games carry them; a place read from a save is outside input, checked
// before anything of the save is applied.
struct LevelPlace {
  std::string levelFile;
  std::string level;
  std::string decor;
  std::string scene;
};

// Whether the place exists: in the loaded level of that name, or, when no
// such level is loaded (a load from the title), in the level file, which is
// read for its names only. False with the reason in `error`.
bool FindLevelPlace(const LevelPlace& place, std::string& error);
