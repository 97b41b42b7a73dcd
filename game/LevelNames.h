#pragma once

#include <string>

// The display names of the game's levels: each level the game names has a
// text of the text table, which the script function "GetLevelName" gives
// for the current level.

// The text identifier of the level's display name, compared without regard
// to case; -1 for a level the game does not name.
int LevelNameText(const std::string& level);

// "GetLevelName". Every script state opened after this call has it.
void RegisterLevelNameScriptApi();
