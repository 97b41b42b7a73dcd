#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "script/ScriptHost.h"

// Where script files come from in development mode: the folder "CMN\CMN\"
// under the data folder, on disk, the name matched without regard to case.
// The path of the result is the data folder's text, "CMN\CMN\" and the name,
// as the error lines and the debugger know it. nullopt when the file is
// missing or unreadable.
std::optional<ScriptFile> ReadDevModeScript(const std::filesystem::path& dataDir, std::string_view dataDirText,
                                            std::string_view name);
