#pragma once

#include <cstdint>
#include <string>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"
#include "render3d/TrackSampling.h"

struct CDbAnimation;
class CFrame3D;

template <typename Value>
struct CSplineAnimTrackKey {
  float time;
  Value value;
  Value incoming;
  Value outgoing;
  float easeTo;    // easing into this key
  float easeFrom;  // easing out of it
};

// An animation of a .db file as a spline: positions follow Hermite curves
// through the keys' tangents, rotations the squad-style blend of their
// tangent quaternions, and each stretch between two keys is eased in and
// out. The keys must be ascending by time; scale keys are sampled linearly,
// and the builder makes none. Channel bits as for CAnimTrack.
struct CSplineAnimTrack : track_sampling::Keyframes<CSplineAnimTrackKey> {
  template <typename Value>
  using Key = CSplineAnimTrackKey<Value>;
};

// Fills an empty track from the TCB rotation and position keys (first
// tangent incoming, second outgoing, the parameters' two further floats the
// eases to and from) and the events; never from the plain keys.
void BuildSplineAnimTrack(const CDbAnimation& animation, CSplineAnimTrack& track);
// Sets the node's local values to the spline's at `time`, held at the first
// or last key outside them; a channel without keys is left as it is.
void ApplySplineAnimTrack(const CSplineAnimTrack& track, float time, CFrame3D& node, uint32_t channels);
// Moves the node's local values the fraction `weight` towards the spline's.
void ApplySplineAnimTrackBlended(const CSplineAnimTrack& track, float time, float weight, CFrame3D& node,
                                 uint32_t channels);
// The same with the plain track's interpolation of the key values (slerp,
// linear), ignoring tangents and eases.
void ApplySplineAnimTrackLinear(const CSplineAnimTrack& track, float time, CFrame3D& node, uint32_t channels);
void ApplySplineAnimTrackLinearBlended(const CSplineAnimTrack& track, float time, float weight, CFrame3D& node,
                                       uint32_t channels);
// The last event at or before `time`; empty when there is none.
std::string GetSplineAnimTrackEvent(const CSplineAnimTrack& track, float time);

// The eased fraction of a stretch: u moved by an ease `to` the stretch's end
// key and an ease `from` its start key (together at most 1, else scaled
// down to 1): a parabola on each eased end, a line between.
float EaseFraction(float u, float to, float from);
