/*
 * Compares whole driver names, case included, so a list of names does not match; an unset variable
 * counts as not headless.
 */
#include "platform/system/VideoDriver.h"

#include <cstdlib>
#include <cstring>

namespace plat {

bool IsHeadlessVideoDriver(const char* driver) {
  return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

bool IsHeadlessVideoDriverRequested() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  return requested != nullptr && IsHeadlessVideoDriver(requested);
}

}  // namespace plat
