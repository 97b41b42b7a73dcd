#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Game discs, found by their volume label. A "drive" here is a folder: one
// given in the configuration, the install folder, or a folder mounted under a
// label (tests mount and unmount fake discs this way). A drive folder's label
// is the first line of its label file or, without one, the label of the file
// system mounted at that folder; a drive with neither holds no disc.
namespace plat {

inline constexpr const char* kVolumeLabelFile = ".volume-label";

// Where the system tells what is mounted where and which device carries which
// label; tests point both at fakes.
struct MountSources {
  std::filesystem::path mountInfo = "/proc/self/mountinfo";
  std::filesystem::path labelFolder = "/dev/disk/by-label";
};

// The label of the file system mounted exactly at `folder`, or nullopt when
// none is, when it has no label or when either source cannot be read.
std::optional<std::string> ReadMountedLabel(const std::filesystem::path& folder,
                                            const MountSources& sources = {});

// The label written in `folder`'s label file, else its mounted label, or
// nullopt when there is neither.
std::optional<std::string> ReadVolumeLabel(const std::filesystem::path& folder,
                                           const MountSources& sources = {});

// Drive folders whose label is read at each search, so a disc can be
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
