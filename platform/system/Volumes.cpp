#include "platform/system/Volumes.h"

#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/system/Paths.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::vector<std::pair<std::string, std::filesystem::path>> g_mounted;
std::vector<std::filesystem::path> g_drives;

}  // namespace

std::optional<std::string> ReadVolumeLabel(const std::filesystem::path& folder) {
  std::ifstream in(folder / kVolumeLabelFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::string label;
  std::getline(in, label);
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
