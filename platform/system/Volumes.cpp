#include "platform/system/Volumes.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::vector<std::pair<std::string, std::filesystem::path>> g_mounted;
std::vector<std::filesystem::path> g_drives;

// Decodes one-byte escapes written as `prefix` and `digits` digits in `base`
// (mountinfo: "\040" octal; by-label names: "\x20" hex). Anything that is not
// a whole escape stays as written.
std::string DecodeByteEscapes(std::string_view text, std::string_view prefix, size_t digits,
                              int base) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t end = i + prefix.size() + digits;
    unsigned value = 0;
    if (end <= text.size() && text.substr(i, prefix.size()) == prefix) {
      const auto [stop, error] =
          std::from_chars(text.data() + i + prefix.size(), text.data() + end, value, base);
      if (error == std::errc() && stop == text.data() + end && value < 256) {
        out += char(value);
        i = end;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string DecodeMountInfoField(std::string_view field) {
  return DecodeByteEscapes(field, "\\", 3, 8);
}

// The source of the file system mounted at `mountPoint`. A line is: id, parent
// id, device numbers, root, mount point, options, optional fields, "-", type,
// source, options. The last mount at a point wins, as it hides the earlier ones.
std::optional<std::string> FindMountSource(const std::filesystem::path& mountInfo,
                                           const std::string& mountPoint) {
  std::ifstream in(mountInfo, std::ios::binary);
  std::optional<std::string> source;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    const std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    if (fields.size() < 9 || DecodeMountInfoField(fields[4]) != mountPoint) continue;
    const auto separator = std::find(fields.begin() + 6, fields.end(), "-");
    if (fields.end() - separator >= 3) source = DecodeMountInfoField(separator[2]);
  }
  return source;
}

// The by-label name whose link leads to the same file as `device`.
std::optional<std::string> FindDeviceLabel(const std::filesystem::path& labelFolder,
                                           const std::filesystem::path& device) {
  // Sources such as "tmpfs" or "none" name no device.
  if (!device.is_absolute()) return std::nullopt;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(labelFolder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code unreadable;
    if (std::filesystem::equivalent(entry->path(), device, unreadable)) {
      return DecodeByteEscapes(entry->path().filename().native(), "\\x", 2, 16);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadMountedLabel(const std::filesystem::path& folder,
                                            const MountSources& sources) {
  // mountinfo lists real paths, so a relative or linked drive folder is resolved first.
  std::error_code error;
  const auto mountPoint = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  const auto device = FindMountSource(sources.mountInfo, mountPoint.native());
  if (!device) return std::nullopt;
  return FindDeviceLabel(sources.labelFolder, *device);
}

std::optional<std::string> ReadVolumeLabel(const std::filesystem::path& folder,
                                           const MountSources& sources) {
  // A label "file" that is a folder or unreadable is no label file.
  const auto content = ReadWholeFile(folder / kVolumeLabelFile);
  if (!content) return ReadMountedLabel(folder, sources);
  std::string label = content->substr(0, content->find('\n'));
  while (!label.empty() && (label.back() == '\r' || label.back() == ' ' || label.back() == '\t')) {
    label.pop_back();
  }
  return label;
}

void AddDriveFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(g_mutex);
  g_drives.push_back(folder);
}

void ClearDriveFolders() {
  std::lock_guard lock(g_mutex);
  g_drives.clear();
}

void MountVolume(std::string_view label, const std::filesystem::path& folder) {
  std::lock_guard lock(g_mutex);
  for (auto& [mountedLabel, mountedFolder] : g_mounted) {
    if (EqualsNoCase(mountedLabel, label)) {
      mountedFolder = folder;
      return;
    }
  }
  g_mounted.emplace_back(std::string(label), folder);
}

void UnmountVolume(std::string_view label) {
  std::lock_guard lock(g_mutex);
  std::erase_if(g_mounted, [&](const auto& mounted) { return EqualsNoCase(mounted.first, label); });
}

std::optional<std::filesystem::path> FindVolumeByLabel(std::string_view label) {
  std::vector<std::filesystem::path> drives;
  {
    std::lock_guard lock(g_mutex);
    for (const auto& [mountedLabel, folder] : g_mounted) {
      if (EqualsNoCase(mountedLabel, label)) return folder;
    }
    drives = g_drives;
  }
  for (const auto& folder : drives) {
    const auto driveLabel = ReadVolumeLabel(folder);
    if (driveLabel && EqualsNoCase(*driveLabel, label)) return folder;
  }
  return std::nullopt;
}

}  // namespace plat
