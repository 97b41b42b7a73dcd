#pragma once

// Installing a font file for the game's texts while it runs. The user's own
// font folder (platform/system's UserFontDir) stands where Windows keeps its
// fonts, the font library's cache of font files for the system's font
// resources, and a face name the font library answers with the installed
// file for the registry's value that lists an installed font.

// Copies the file into the user's font folder (under its own name, over a
// file of that name) and loads the copy as a font; with `addRegistryValue`,
// a font asked for under the face name `valueName` is made from it from then
// on. False for a null path, a missing value name when one is to be added,
// a file that cannot be copied or is no font.
bool InstallFontFile(const char* path, bool addRegistryValue, const char* valueName);

// Drops the copy from the font cache and, when `valueName` is given, the name
// that named it; whether the copy could be deleted from the user's font
// folder. Fonts already made from it keep working.
bool RemoveFontFile(const char* path, const char* valueName);
