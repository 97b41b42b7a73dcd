#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Profile (ini) files: "[section]" lines, then "key=value" lines. Section and
// key names are matched ignoring ASCII case; names and values are trimmed of
// blanks and one pair of enclosing quotes is removed from a value. Files with
// CRLF or LF line ends are both read; the file is read on every call, so a
// write is seen by the next read at once. A symbolic link, a FIFO or a device
// in the place of the file reads as a missing file.
namespace plat {

// Longest value a read returns, as the fixed 260-byte buffers of the callers.
inline constexpr size_t kProfileValueMax = 259;

// The value of `key` in `section` of `file`, or `defaultValue` when the file,
// the section or the key is missing. Both are cut to kProfileValueMax.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, const std::filesystem::path& file);

// Sets `key` of `section` to `value` (empty allowed), creating the file, the
// section or the key as needed and keeping every other line as it was. The
// file is replaced whole (plat::UpdateFileAtomically): a write that fails or
// is cut short leaves it as it was. False, with the reason in `error`, when
// the file cannot be read or written (read-only folder, full disk, a link or
// a FIFO in its place).
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace plat
