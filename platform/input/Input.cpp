/*
 * Hands the caller sole ownership of a new input backend, picked by the flag alone.
 */
#include "platform/input/Input.h"

#include "platform/input/BufferedInput.h"
#include "platform/input/SdlInput.h"

namespace plat {

std::unique_ptr<IInput> CreateInput(bool headless) {
  if (headless) return std::make_unique<HeadlessInput>();
  return std::make_unique<SdlInput>();
}

}  // namespace plat
