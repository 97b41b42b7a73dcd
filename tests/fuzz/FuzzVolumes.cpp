// Mount tables and volume-label files from outside. In the mount table '@'
// stands for the drive folder's real path and '%' for a device that has a
// label, so that the fuzzer can reach lines that match.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/Volumes.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::string Expand(std::string_view input, const std::string& drive, const std::string& device) {
  std::string text;
  for (const char c : input) {
    if (c == '@') {
      text += drive;
    } else if (c == '%') {
      text += device;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("Volumes");
  static const plat::MountSources sources{folder.Path() / "mountinfo", folder.Path() / "by-label"};
  static const std::filesystem::path drive = [] {
    folder.Write("dev/disc0", "");
    std::filesystem::create_directories(folder.Path() / "by-label");
    std::filesystem::create_symlink("../dev/disc0", folder.Path() / "by-label" / "GAME\\x20DISC");
    std::filesystem::create_directories(folder.Path() / "drive");
    return std::filesystem::canonical(folder.Path() / "drive");
  }();
  const std::string_view input = Bytes(data, size);
  folder.Write("mountinfo", Expand(input, drive.native(), (folder.Path() / "dev/disc0").native()));
  plat::ReadMountedLabel(drive, sources);
  folder.Write("drive/.volume-label", input);
  const auto label = plat::ReadVolumeLabel(drive, sources);
  // A label file there is the label: its first line, whatever it holds.
  if (!label || label->find('\n') != std::string::npos) std::abort();
  std::filesystem::remove(drive / ".volume-label");
  return 0;
}
