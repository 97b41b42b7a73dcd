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

namespace plat {

// Replaces `path` with `bytes` so that a reader finds either the old file
// whole or the new one whole, whatever happens meanwhile: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the
// temporary file is renamed over the old one. False, with the reason in
// `error`, when any step fails; the old file is then untouched and the
// temporary file removed.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);

// Faults a test can make the next writes meet: a disk that fills up, or a
// process killed after the temporary file is written and before the rename
// (the temporary file is then left behind, as a killed process leaves it).
enum class WriteFault { None, DiskFull, KilledBeforeRename };
void SetWriteFaultForTests(WriteFault fault);

}  // namespace plat
