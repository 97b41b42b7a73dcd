#include "core/RandomInt.h"

#include "platform/system/Random.h"

int RandomInt(int n) {
  // The single-precision value nearest to 1/32767, in float arithmetic as
  // the game's choices were made.
  constexpr float kScale = 3.0518509e-05f;
  return static_cast<int>(static_cast<float>(plat::SharedRandom().Next()) * kScale *
                          static_cast<float>(n));
}
