#pragma once

// Adds the script functions of levels, scenes, views and the warp state to
// the script API.
void RegisterSceneScriptApi();

// The engine side of the script function SaveWarpState without arguments:
// the player's level file, level, decor and scene, and the view of a
// panorama scene, into the script globals.
void SaveWarpStateGlobals();
