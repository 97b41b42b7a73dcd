/*
 * Maps the engine's case-blind names to real files and works out the user's folders. A name goes
 * through Components, which cuts it up and applies the dots as text alone, and then Resolve, which
 * walks down from the root and has FindEntry match each component against the disk. Nothing found
 * is cached, so a result holds only as long as the folders stay as they are. The user's folders
 * start from XdgDataHome, unless a test's override replaces UserDataDir.
 */
#include "platform/system/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace plat {
namespace {

namespace fs = std::filesystem;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of `name` after "." and ".." are applied; nullopt when the
// name leaves its root or names a drive.
std::optional<std::vector<std::string>> Components(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    // "/Save/../x.tmp" gives only "x.tmp": Save is dropped here and not looked up on the disk, so
    // it need not exist.
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// The entry of `folder` spelt `part` ignoring case; the exact spelling wins,
// then the first match in name order so that the answer does not depend on
// the order the file system lists entries in.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& part) {
  std::error_code error;
  if (fs::exists(folder / part, error)) return folder / part;
  std::optional<std::string> best;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    // Asked for "save" in a folder with "SAVE" and "Save", this picks "SAVE", since capitals sort
    // first.
    if (EqualsNoCase(candidate, part) && (!best || candidate < *best)) best = candidate;
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

std::optional<fs::path> Resolve(const fs::path& root, std::string_view name, bool lastMayBeNew) {
  const auto parts = Components(name);
  if (!parts) return std::nullopt;
  fs::path current = root;
  for (size_t i = 0; i < parts->size(); ++i) {
    const std::string& part = (*parts)[i];
    if (auto found = FindEntry(current, part)) {
      current = *found;
    } else if (lastMayBeNew && i + 1 == parts->size()) {
      current /= part;
    } else {
      return std::nullopt;
    }
  }
  std::error_code error;
  if (!lastMayBeNew && !fs::exists(current, error)) return std::nullopt;
  // A file can match a folder component in the loop: for "a.txt/new" the new part is appended to
  // the file a.txt, and this check turns the result down.
  if (lastMayBeNew && !fs::is_directory(current.parent_path(), error)) return std::nullopt;
  return current;
}

}  // namespace

std::optional<fs::path> ResolvePath(const fs::path& root, std::string_view name) {
  return Resolve(root, name, false);
}

std::optional<fs::path> ResolvePathForWrite(const fs::path& root, std::string_view name) {
  return Resolve(root, name, true);
}

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
  return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Lower-casing settles where "_" (0x5F) falls: before "b" (0x62), though it would follow "B"
    // (0x42). Comparing unsigned bytes puts those from 0x80 up after ASCII.
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

SplitPathParts SplitPath(std::string_view path) {
  SplitPathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t nameStart = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) nameStart = i + 1;
  }
  parts.dir = std::string(path.substr(0, nameStart));
  // The dot is looked for only after the last separator, so one in a folder name starts no
  // extension: "v1.2/save.tmp" gives ".tmp", and "v1.2/save" gives none.
  const std::string_view file = path.substr(nameStart);
  const size_t dot = file.rfind('.');
  parts.name = std::string(file.substr(0, dot));
  if (dot != std::string_view::npos) parts.ext = std::string(file.substr(dot));
  return parts;
}

bool CanCreateFilesIn(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / (".write-test-" + std::to_string(getpid()));
  // O_EXCL makes the call fail rather than open a file already there, so the unlink below is
  // reached only for a file made here; the process id keeps two running copies apart.
  const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (file < 0) return false;
  close(file);
  unlink(probe.c_str());
  return true;
}

namespace {

std::mutex g_userDataMutex;
fs::path g_userDataOverride;

// An environment variable that is set and not empty.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// $XDG_DATA_HOME, or its default under the home folder.
fs::path XdgDataHome() {
  if (const char* data = Variable("XDG_DATA_HOME")) return data;
  const char* home = Variable("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share";
}

}  // namespace

fs::path UserDataDir() {
  {
    std::lock_guard lock(g_userDataMutex);
    if (!g_userDataOverride.empty()) return g_userDataOverride;
  }
  return XdgDataHome() / "adv";
}

// Not moved by SetUserDataDirForTests, which changes UserDataDir and the folders built on it.
fs::path UserFontDir() { return XdgDataHome() / "fonts"; }

void SetUserDataDirForTests(const fs::path& folder) {
  std::lock_guard lock(g_userDataMutex);
  g_userDataOverride = folder;
}

bool IsPlainFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as a control
    // character.
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F || c == '/' || c == '\\' || c == ':';
  });
}

std::optional<fs::path> ProfileDataDir(std::string_view profile) {
  // The path operator drops its left side when the right one is absolute, so the name is checked
  // before it is joined.
  if (!IsPlainFolderName(profile)) return std::nullopt;
  return ProfilesDir() / fs::path(std::string(profile));
}

fs::path ProfilesDir() { return UserDataDir() / "Users"; }

}  // namespace plat
