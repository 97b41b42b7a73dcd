#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Names as the engine and its data write them: '\' or '/' separated, in any
// letter case. On Linux each component is matched against the real files
// ignoring ASCII case, and a name is always kept under the folder it is
// resolved in.
namespace plat {

// Resolves `name` under `root`: each component is matched ignoring case, "."
// is skipped and ".." steps back one component. Leading separators are taken
// relative to root (data names such as "\Save.tmp" are appended to folders).
// nullopt when a component is absent, when ".." would climb above root, or
// when the name carries a drive ("C:...").
std::optional<std::filesystem::path> ResolvePath(const std::filesystem::path& root,
                                                 std::string_view name);

// As ResolvePath, for a file about to be created: every folder must exist,
// the last component may not (an existing one is matched ignoring case, a
// new one is spelt as given).
std::optional<std::filesystem::path> ResolvePathForWrite(const std::filesystem::path& root,
                                                         std::string_view name);

std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Orders as the C runtime's case-blind compare: both sides lower-cased.
int CompareNoCase(std::string_view a, std::string_view b);

// A path cut into its four parts, the way the C runtime splits it: drive
// ("C:"), directory up to and including the last separator, base name, and
// extension with its dot.
struct SplitPathParts {
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};
SplitPathParts SplitPath(std::string_view path);

// Whether a new file can be made in `folder`, tried with a file of its own
// that is removed at once: permissions alone do not say it (a read-only
// file system, a full disk, or root's rights).
bool CanCreateFilesIn(const std::filesystem::path& folder);

}  // namespace plat

namespace plat {

// The folder of the user's own data for this game (player profiles, saved
// games): under $XDG_DATA_HOME, or ~/.local/share when it is not set, the
// folder "adv". Tests point it at a folder of their own; an empty path
// restores the real one.
std::filesystem::path UserDataDir();
void SetUserDataDirForTests(const std::filesystem::path& folder);
// The user's own font folder, which font libraries search: "fonts" under
// $XDG_DATA_HOME, or under ~/.local/share when it is not set.
std::filesystem::path UserFontDir();

// Whether `name` can name one folder inside another: not empty, not "." nor
// "..", no separator, drive colon or control character.
bool IsPlainFolderName(std::string_view name);
// The folder of a player profile's files (settings, saves, gallery list,
// score) in the user's data folder: "Users" and the profile's name; nullopt
// for a name that is no plain folder name.
std::optional<std::filesystem::path> ProfileDataDir(std::string_view profile);
// The folder that holds the players' folders.
std::filesystem::path ProfilesDir();

}  // namespace plat
