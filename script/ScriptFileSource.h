#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "script/ScriptHost.h"

class CFileManager;

// Where script files come from: the one place a script's bytes are read.
//
// In development mode the file is "CMN\CMN\" plus the name under the file
// manager's data folder, on disk, matched without regard to case; its path is
// the data folder's text, "CMN\CMN\" and the name, as error lines and the
// debugger know it. Otherwise the name is opened through the file manager
// (archives, loose files, discs) and the path is the name. The whole file is
// read, whatever its length. nullopt when it cannot be found or read (a file
// read only in part is logged with its name).
std::optional<ScriptFile> ReadScriptFile(CFileManager& files, bool devMode, std::string_view name);

// The development-mode half, for a data folder given as a path and as text.
std::optional<ScriptFile> ReadDevModeScript(const std::filesystem::path& dataDir, std::string_view dataDirText,
                                            std::string_view name);

// The whole of a file on disk; nullopt when it is no regular file (a folder)
// or cannot be read to its end.
std::optional<std::string> ReadDiskFile(const std::filesystem::path& path);
