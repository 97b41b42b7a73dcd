/*
 * Looks for graphics device nodes by file name alone, without opening them.
 */
#include "platform/display/GraphicsDevice.h"

#include <filesystem>
#include <system_error>

namespace plat {

bool HasGraphicsDevice(const std::string& devices) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists(fs::path(devices) / "nvidiactl", error)) return true;
  // A missing dri folder sets the error and gives an empty loop, so the answer is false.
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(devices) / "dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace plat
