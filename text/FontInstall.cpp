/*
 * Installs a font by copying its file to the user's font folder and registering the copy, and
 * removes it again. Both functions derive the copy's place from the file name alone, so removal
 * also accepts the original path.
 */
#include "text/FontInstall.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/Log.h"
#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"
#include "platform/text/FontFiles.h"

namespace fs = std::filesystem;

namespace {

// The file's name and extension in the user's font folder; a path written
// with either separator keeps only its last part.
fs::path InstalledCopy(const char* path) {
  const plat::SplitPathParts parts = plat::SplitPath(path);
  return plat::UserFontDir() / (parts.name + parts.ext);
}

}  // namespace

bool InstallFontFile(const char* path, bool addRegistryValue, const char* valueName) {
  if (path == nullptr || (addRegistryValue && valueName == nullptr)) return false;
  const fs::path copy = InstalledCopy(path);
  std::string reason;
  // The copy comes first because the registrations below name it, not the source.
  if (!plat::CopyFileAtomically(path, copy, &reason)) {
    LogMessage("Erreur( InstallFontFile ) : %s non copié, %s !\n", path, reason.c_str());
    return false;
  }
  if (!plat::AddFontResource(copy.string())) return false;
  if (addRegistryValue) plat::SetFontValue(valueName, copy.string());
  return true;
}

bool RemoveFontFile(const char* path, const char* valueName) {
  if (path == nullptr) return false;
  const fs::path copy = InstalledCopy(path);
  plat::RemoveFontResource(copy.string());
  if (valueName != nullptr) plat::DeleteFontValue(valueName);
  std::error_code error;
  // False both when no copy was there and when deleting failed; the error code keeps remove from
  // throwing.
  return fs::remove(copy, error);
}
