#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

struct CDbAnimation;
class CFrame3D;

// Channel bits of ApplyAnimTrack; none of them means all three.
inline constexpr uint32_t kAnimRotation = 1;
inline constexpr uint32_t kAnimPosition = 2;
inline constexpr uint32_t kAnimScale = 4;

// An animation of a .db file ready to move one node: rotation, position and
// uniform scale each follow their own keys, which must be ascending by time.
struct CAnimTrack {
  template <typename Value>
  struct Key {
    float time;
    Value value;
  };

  std::string name;
  uint32_t length = 0;  // in frames
  std::vector<Key<C3DVector>> positionKeys;
  std::vector<Key<CQuaternion>> rotationKeys;
  std::vector<Key<float>> scaleKeys;
  std::map<float, std::string> events;  // the first name given to a time stays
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
