#include "platform/display/LostDisplay.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Nothing here may touch the display again: the report goes to the standard
// error, unbuffered, and the process ends without its destructors.
int OnLostConnection(Display* /*display*/) {
  std::fputs("The connection to the display was lost: the game ends.\n", stderr);
  std::_Exit(1);
}

}  // namespace

void EndProcessOnLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(&OnLostConnection);
}

}  // namespace plat
