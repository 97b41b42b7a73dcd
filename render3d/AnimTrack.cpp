/*
 * Turns the keys of an animation read from a .db file into a track with float times, then samples
 * that track to move a node. BuildAnimTrack must run first; applying and event lookup only read
 * the track, so one track can serve many nodes at different times.
 */
#include "render3d/AnimTrack.h"

#include "math3d/Frame3D.h"
#include "render3d/DbAnimation.h"
#include "render3d/TrackSampling.h"

namespace {

// Scales of 0 in a file stand for 1.
float ScaleOf(const C3DVector& value) { return NonZeroScale(value.x); }

// Keeps the source order without sorting, so keys that are not ascending by time stay that way in
// the track.
template <typename Value, typename DbKey, typename Convert>
void AppendKeys(std::vector<CAnimTrack::Key<Value>>& keys, const std::vector<DbKey>& from, Convert convert) {
  keys.reserve(from.size());
  for (const DbKey& key : from) keys.push_back({static_cast<float>(key.time), convert(key.value)});
}

template <typename Value>
Value Same(const Value& value) {
  return value;
}

}  // namespace

void BuildAnimTrack(const CDbAnimation& animation, CAnimTrack& track) {
  track.name = animation.name;
  track.length = static_cast<uint32_t>(animation.length);
  // One TCB key in any channel selects this layout for all three: with TCB rotation keys alone,
  // plain position keys are ignored and the track gets no position keys.
  if (animation.HasTcbKeys()) {
    AppendKeys(track.rotationKeys, animation.tcbRotationKeys, Same<CQuaternion>);
    AppendKeys(track.positionKeys, animation.tcbPositionKeys, Same<C3DVector>);
    AppendKeys(track.scaleKeys, animation.tcbScaleKeys, ScaleOf);
  } else {
    AppendKeys(track.rotationKeys, animation.rotationKeys, Same<CQuaternion>);
    AppendKeys(track.positionKeys, animation.positionKeys, Same<C3DVector>);
    AppendKeys(track.scaleKeys, animation.scaleKeys, ScaleOf);
  }
  for (const CDbEventKey& key : animation.eventKeys) track.events.emplace(static_cast<float>(key.time), key.name);
}

void ApplyAnimTrack(const CAnimTrack& track, float time, CFrame3D& node, uint32_t channels) {
  track_sampling::ApplyChannels(track, node, channels, nullptr,
                                [&](const auto& keys) { return track_sampling::SampleLinear(keys, time); });
}

void ApplyAnimTrackBlended(const CAnimTrack& track, float time, float weight, CFrame3D& node, uint32_t channels) {
  track_sampling::ApplyChannels(track, node, channels, &weight,
                                [&](const auto& keys) { return track_sampling::SampleLinear(keys, time); });
}

std::string GetAnimTrackEvent(const CAnimTrack& track, float time) { return track_sampling::EventAt(track.events, time); }
