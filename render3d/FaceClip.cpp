#include "render3d/FaceClip.h"

namespace {

// A truncating conversion whose out-of-range answer (NaN too) is taken as
// above 255, so that it packs to 255 without undefined behaviour.
uint32_t PackChannel(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 255;
  const uint32_t truncated = static_cast<uint32_t>(static_cast<int32_t>(scaled));
  return truncated > 255 ? 255 : truncated;
}

}  // namespace

CFloatColor UnpackColour(uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 0xFF) * kChannelScale,
          static_cast<float>((argb >> 8) & 0xFF) * kChannelScale, static_cast<float>(argb & 0xFF) * kChannelScale,
          static_cast<float>(argb >> 24) * kChannelScale};
}

uint32_t PackColourTruncated(const CFloatColor& colour) {
  return PackChannel(colour.a) << 24 | PackChannel(colour.r) << 16 | PackChannel(colour.g) << 8 |
         PackChannel(colour.b);
}
