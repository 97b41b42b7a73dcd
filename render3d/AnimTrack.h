#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"
#include "render3d/TrackSampling.h"

struct CDbAnimation;
class CFrame3D;

// Channel bits of ApplyAnimTrack; none of them means all three.
inline constexpr uint32_t kAnimRotation = track_sampling::kRotation;
inline constexpr uint32_t kAnimPosition = track_sampling::kPosition;
inline constexpr uint32_t kAnimScale = track_sampling::kScale;

template <typename Value>
struct CAnimTrackKey {
  float time;
  Value value;
};

// An animation of a .db file ready to move one node: rotation, position and
// uniform scale each follow their own keys, which must be ascending by time.
struct CAnimTrack : track_sampling::Keyframes<CAnimTrackKey> {
  template <typename Value>
  using Key = CAnimTrackKey<Value>;
};

// Fills an empty track, from the TCB keys when there are any, else from the
// plain keys.
void BuildAnimTrack(const CDbAnimation& animation, CAnimTrack& track);
// Sets the node's local values to the track's at `time`: between keys
// interpolated, outside them held at the first or last key. A channel
// without keys is left as it is.
void ApplyAnimTrack(const CAnimTrack& track, float time, CFrame3D& node, uint32_t channels);
// Moves the node's local values the fraction `weight` towards the track's.
void ApplyAnimTrackBlended(const CAnimTrack& track, float time, float weight, CFrame3D& node, uint32_t channels);
// The last event at or before `time`; empty when there is none.
std::string GetAnimTrackEvent(const CAnimTrack& track, float time);
