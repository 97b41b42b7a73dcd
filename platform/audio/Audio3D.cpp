/*
 * Turns one source's position, distance and cone into a pair of channel gains for a listener. The
 * source is first placed in the listener's axes. That relative vector gives the distance for the
 * rolloff and the sideways share for the panning, while the cone is judged from the vector back to
 * the listener. Distance and cone gains multiply, and panning then lowers only the channel on the
 * far side. Nothing is kept between calls.
 */
#include "platform/audio/Audio3D.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioFormat.h"

namespace plat {
namespace {

AudioVector Minus(const AudioVector& a, const AudioVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const AudioVector& a, const AudioVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const AudioVector& a) { return std::sqrt(Dot(a, a)); }
AudioVector Cross(const AudioVector& a, const AudioVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero instead of dividing by zero; ConeAttenuation relies on this to detect a
// missing cone axis.
AudioVector Normalized(const AudioVector& a) {
  const float length = Length(a);
  return length > 0 ? AudioVector{a.x / length, a.y / length, a.z / length} : AudioVector{};
}

// The source's position in the listener's axes: x right, y up, z front.
AudioVector InListenerAxes(const Audio3DBufferParams& source, const AudioListenerParams& listener) {
  if (source.mode == kAudio3DHeadRelative) return source.position;
  const AudioVector front = Normalized(listener.front);
  const AudioVector right = Normalized(Cross(listener.top, front));
  // Rebuilt from the other two axes, so the listener's top need not be exactly perpendicular to
  // front.
  const AudioVector up = Cross(front, right);
  const AudioVector d = Minus(source.position, listener.position);
  return {Dot(d, right), Dot(d, up), Dot(d, front)};
}

float DistanceGain(float distance, const Audio3DBufferParams& source, float rolloff, bool muteAtMax) {
  // The floor keeps the division below defined when minDistance is zero.
  const float nearest = std::max(source.minDistance, 1e-6f);
  if (distance <= nearest) return 1.0f;
  if (distance > source.maxDistance && muteAtMax) return 0.0f;
  // Past maxDistance the gain stops falling. With nearest 1, rolloff 1 and distance 4 it is 1 / (1
  // + 3) = 0.25.
  const float heard = std::min(distance, std::max(source.maxDistance, nearest));
  return nearest / (nearest + std::max(rolloff, 0.0f) * (heard - nearest));
}

// Hundredths of a decibel from the cone; the listener is at `toListener` from the source.
int32_t ConeAttenuation(const Audio3DBufferParams& source, const AudioVector& toListener) {
  const AudioVector axis = Normalized(source.coneOrientation);
  const float distance = Length(toListener);
  if (source.insideConeAngle >= 360 || Length(axis) == 0 || distance == 0) return 0;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  const float cosine = std::clamp(Dot(axis, toListener) / distance, -1.0f, 1.0f);
  const float angle = std::acos(cosine) * 180.0f / float(M_PI);
  const float inside = float(source.insideConeAngle) / 2;
  // Never narrower than the inside, so the interpolation below cannot divide by zero.
  const float outside = std::max(float(source.outsideConeAngle) / 2, inside);
  if (angle <= inside) return 0;
  if (angle >= outside) return source.coneOutsideVolume;
  // Half angles 45 and 90 with volume -1000 give -500 at 67.5 degrees.
  return int32_t(float(source.coneOutsideVolume) * (angle - inside) / (outside - inside));
}

}  // namespace

Audio3DGains Compute3DGains(const Audio3DBufferParams& source, const AudioListenerParams& listener,
                            bool muteAtMaxDistance) {
  if (source.mode == kAudio3DDisabled) return {};
  const AudioVector relative = InListenerAxes(source, listener);
  const float distance = Length(relative);
  const AudioVector toListener = source.mode == kAudio3DHeadRelative
                                     ? AudioVector{-source.position.x, -source.position.y, -source.position.z}
                                     : Minus(listener.position, source.position);
  const float gain = DistanceGain(distance, source, listener.rolloffFactor, muteAtMaxDistance) *
                     AttenuationToGain(ConeAttenuation(source, toListener));
  // The far side loses 20 log10(1 - |side|) dB: nothing straight ahead, all at the side.
  const float side = distance > 0 ? std::clamp(relative.x / distance, -1.0f, 1.0f) : 0.0f;
  // A side of 0.6 leaves the far channel 0.4 of the gain.
  const float farSide = 1.0f - std::fabs(side);
  return {side > 0 ? gain * farSide : gain, side < 0 ? gain * farSide : gain};
}

}  // namespace plat
