#pragma once

namespace plat {

// SDL's video drivers that put nothing on a screen: "dummy" and "offscreen".
bool IsHeadlessVideoDriver(const char* driver);

// Whether the environment asks SDL for one of them (SDL_VIDEODRIVER).
bool IsHeadlessVideoDriverRequested();

}  // namespace plat
