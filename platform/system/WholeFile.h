#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The whole content of a regular file, or nullopt with the reason (without
// the path) in `error` (when given): missing, unreadable, or not a file at all. A FIFO or
// a device is refused without waiting on it (a folder opens as a stream on
// Linux and only fails, with an exception from the standard streams, once it
// is read). A symbolic link is followed: data and fonts may be links.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

// As ReadWholeFile, for a file the program writes itself (settings, saves,
// lists): a symbolic link in its place is refused too, as the next write
// would replace the link. `missing` (when given) tells a file that is not
// there from one that is refused or unreadable.
std::optional<std::string> ReadOwnFile(const std::filesystem::path& path, std::string* error = nullptr,
                                       bool* missing = nullptr);

}  // namespace plat

namespace plat {

// Replaces `path` with `bytes` so that a reader finds either the old file
// whole or the new one whole, whatever happens meanwhile: the bytes go to a
// temporary file in the same folder (`path` plus ".part"), are flushed to
// the disk, and the temporary file is renamed over the old one. An old file
// keeps its permissions. A symbolic link, a FIFO, a device or a folder in
// the place of the file is refused: writing would replace or follow it.
// False, with the reason in `error`, when any step fails; the old file is
// then untouched and the temporary file removed.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);

// Copies `from` (read as ReadOwnFile reads it) to `to` as WriteFileAtomically
// writes it, making `to`'s folder first.
bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string* error = nullptr);

// Rewrites a file from its current content, for the files that grow or
// change a line at a time (settings, lists): `change` gets the content (empty
// for a missing file) and gives the new one, or nullopt when nothing is to
// be written. The file is read as ReadOwnFile reads it, written as
// WriteFileAtomically writes it; a file that cannot be read is not written.
using FileChange = std::function<std::optional<std::string>(const std::string& current)>;
bool UpdateFileAtomically(const std::filesystem::path& path, const FileChange& change, std::string* error = nullptr);

// Removes the temporary files an interrupted write left in `folder` and the
// folders under it (symbolic links to folders are not followed); gives what
// it removed. Only safe while no other process writes there.
std::vector<std::filesystem::path> RemoveLeftoverParts(const std::filesystem::path& folder);

// Faults a test can make the next writes meet: a disk that fills up halfway
// through the bytes, or a process killed after the temporary file is written
// and before the rename (the temporary file is then left behind, as a killed
// process leaves it).
enum class WriteFault { None, DiskFull, KilledBeforeRename };
void SetWriteFaultForTests(WriteFault fault);

}  // namespace plat
