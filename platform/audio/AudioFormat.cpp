/*
 * Turns hundredths of a decibel into a linear gain: -2000 gives 0.1, and positive values count as
 * 0.
 */
#include "platform/audio/AudioFormat.h"

#include <algorithm>
#include <cmath>

namespace plat {

float AttenuationToGain(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= kAudioSilence) return 0.0f;
  return std::pow(10.0f, float(std::min(hundredthsOfDecibel, 0)) / 2000.0f);
}

}  // namespace plat
