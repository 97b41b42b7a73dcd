#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Game discs, found by their volume label. A "drive" here is a folder: one
// given in the configuration, the install folder, or a folder mounted under a
// label (tests mount and unmount fake discs this way). A drive folder's label
// is the first line of its label file; a drive without one holds no disc.
namespace plat {

inline constexpr const char* kVolumeLabelFile = ".volume-label";

// The label written in `folder`'s label file, or nullopt when there is none.
std::optional<std::string> ReadVolumeLabel(const std::filesystem::path& folder);

// Drive folders whose label file is read at each search, so a disc can be
// "inserted" while the game waits for it.
void AddDriveFolder(const std::filesystem::path& folder);
void ClearDriveFolders();

// A folder that answers to `label` until it is unmounted.
void MountVolume(std::string_view label, const std::filesystem::path& folder);
void UnmountVolume(std::string_view label);

// The folder of the volume with this label (ignoring case): mounted volumes
// first, then the drive folders in the order they were added.
std::optional<std::filesystem::path> FindVolumeByLabel(std::string_view label);

}  // namespace plat
