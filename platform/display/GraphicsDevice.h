#pragma once

#include <string>

namespace plat {

// Whether the machine has a graphics device that OpenGL could draw with: a
// kernel display node under `devices`/dri or NVIDIA's control device. Without
// one, OpenGL can only be drawn by the processor.
bool HasGraphicsDevice(const std::string& devices = "/dev");

}  // namespace plat
