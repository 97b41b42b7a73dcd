#include "render3d/AnimTrack.h"

#include <algorithm>
#include <iterator>

#include "math3d/Frame3D.h"
#include "render3d/DbAnimation.h"

namespace {

// Scales of 0 in a file stand for 1.
float ScaleOf(const C3DVector& value) { return NonZeroScale(value.x); }

template <typename Value, typename DbKey, typename Convert>
void AppendKeys(std::vector<CAnimTrack::Key<Value>>& keys, const std::vector<DbKey>& from, Convert convert) {
  keys.reserve(from.size());
  for (const DbKey& key : from) keys.push_back({static_cast<float>(key.time), convert(key.value)});
}

template <typename Value>
Value Same(const Value& value) {
  return value;
}

CQuaternion Interpolate(const CQuaternion& a, const CQuaternion& b, float u) {
  CQuaternion out;
  return Slerp(out, a, b, u);
}
C3DVector Interpolate(const C3DVector& a, const C3DVector& b, float u) { return a + (b - a) * u; }
float Interpolate(float a, float b, float u) { return NonZeroScale(a + (b - a) * u); }

// The keys' value at `time`: held outside the keyed range.
template <typename Value>
Value Sample(const std::vector<CAnimTrack::Key<Value>>& keys, float time) {
  const auto after = std::lower_bound(keys.begin(), keys.end(), time,
                                      [](const CAnimTrack::Key<Value>& key, float t) { return key.time < t; });
  if (after == keys.end()) return keys.back().value;
  if (after->time == time || after == keys.begin()) return after->value;
  const auto before = after - 1;
  return Interpolate(before->value, after->value, (time - before->time) / (after->time - before->time));
}

bool Selected(uint32_t channels, uint32_t channel) {
  return (channels & (kAnimRotation | kAnimPosition | kAnimScale)) == 0 || (channels & channel) != 0;
}

}  // namespace

void BuildAnimTrack(const CDbAnimation& animation, CAnimTrack& track) {
  track.name = animation.name;
  track.length = static_cast<uint32_t>(animation.length);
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
  const CFrame3D* parent = node.Parent();
  if (Selected(channels, kAnimRotation) && !track.rotationKeys.empty()) {
    node.SetRotation(parent, Sample(track.rotationKeys, time));
  }
  if (Selected(channels, kAnimPosition) && !track.positionKeys.empty()) {
    node.SetPosition(parent, Sample(track.positionKeys, time));
  }
  if (Selected(channels, kAnimScale) && !track.scaleKeys.empty()) {
    node.SetScale(parent, Sample(track.scaleKeys, time));
  }
}

void ApplyAnimTrackBlended(const CAnimTrack& track, float time, float weight, CFrame3D& node, uint32_t channels) {
  const CFrame3D* parent = node.Parent();
  if (Selected(channels, kAnimRotation) && !track.rotationKeys.empty()) {
    node.SetRotation(parent, Interpolate(node.LocalRotation(), Sample(track.rotationKeys, time), weight));
  }
  if (Selected(channels, kAnimPosition) && !track.positionKeys.empty()) {
    node.SetPosition(parent, Interpolate(node.LocalPosition(), Sample(track.positionKeys, time), weight));
  }
  if (Selected(channels, kAnimScale) && !track.scaleKeys.empty()) {
    node.SetScale(parent, Interpolate(node.LocalScale(), Sample(track.scaleKeys, time), weight));
  }
}

std::string GetAnimTrackEvent(const CAnimTrack& track, float time) {
  auto after = track.events.upper_bound(time);
  if (after == track.events.begin()) return {};
  return std::prev(after)->second;
}
