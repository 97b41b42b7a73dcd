#pragma once

namespace plat {

// When the window system's connection breaks (its X server ended or was
// killed), the process says so on the standard error and ends at once with
// code 1. Xlib's own answer is exit(), whose exit-time destructors close the
// window and the display on the dead connection, fail again and re-enter
// exit() while the other threads still run: a crash or a hang instead of an
// end. Called once SDL's video runs; other window systems change nothing.
void EndProcessOnLostDisplay();

}  // namespace plat
