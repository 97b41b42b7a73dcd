#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plat {

// The whole content of a regular file, or nullopt with the reason in
// `error` (when given): missing, unreadable, or not a file at all (a folder
// opens as a stream on Linux and only fails, with an exception from the
// standard streams, once it is read).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace plat
