#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Frame3D.h"
#include "math3d/Quaternion.h"

// What the plain and the spline keyframe tracks share: the search for the
// keys around a time, the plain interpolation, the channel choice and the
// event lookup. Key lists are assumed ascending by time.
namespace track_sampling {

// A track's name, length and key lists, each key a Key<value type>.
template <template <typename> class Key>
struct Keyframes {
  std::string name;
  uint32_t length = 0;  // in frames
  std::vector<Key<C3DVector>> positionKeys;
  std::vector<Key<CQuaternion>> rotationKeys;
  std::vector<Key<float>> scaleKeys;
  std::map<float, std::string> events;  // the first name given to a time stays
};

// Channel bits of the Apply operations; none of them means all three.
inline constexpr uint32_t kRotation = 1;
inline constexpr uint32_t kPosition = 2;
inline constexpr uint32_t kScale = 4;

inline bool Selected(uint32_t channels, uint32_t channel) {
  return (channels & (kRotation | kPosition | kScale)) == 0 || (channels & channel) != 0;
}

// The plain interpolation: rotations on the shorter arc, positions and scales
// linearly, a scale of exactly 0 standing for 1.
inline CQuaternion Interpolate(const CQuaternion& a, const CQuaternion& b, float u) {
  CQuaternion out;
  return Slerp(out, a, b, u);
}
inline C3DVector Interpolate(const C3DVector& a, const C3DVector& b, float u) { return a + (b - a) * u; }
inline float Interpolate(float a, float b, float u) { return NonZeroScale(a + (b - a) * u); }

// The keys' value at `time`: the first key's at or before it, the last key's
// after it, a key's own at its time, and between two keys what `between`
// makes of them and the fraction u of the way from the first to the second.
template <typename Key, typename Between>
auto Sample(const std::vector<Key>& keys, float time, Between between) -> decltype(keys.front().value) {
  const auto after =
      std::lower_bound(keys.begin(), keys.end(), time, [](const Key& key, float t) { return key.time < t; });
  if (after == keys.end()) return keys.back().value;
  if (after->time == time || after == keys.begin()) return after->value;
  const Key& before = *(after - 1);
  return between(before, *after, (time - before.time) / (after->time - before.time));
}

template <typename Key>
auto SampleLinear(const std::vector<Key>& keys, float time) -> decltype(keys.front().value) {
  return Sample(keys, time, [](const Key& a, const Key& b, float u) { return Interpolate(a.value, b.value, u); });
}

// Sets the selected channels that have keys (rotation, then position, then
// scale) to what `sample` gives for their key lists, as local values; with a
// weight, moves them that fraction of the way from their current values.
template <typename Track, typename Sampler>
void ApplyChannels(const Track& track, CFrame3D& node, uint32_t channels, const float* weight, Sampler sample) {
  const CFrame3D* parent = node.Parent();
  const auto value = [&](const auto& current, const auto& keys) {
    const auto target = sample(keys);
    return weight != nullptr ? Interpolate(current, target, *weight) : target;
  };
  if (Selected(channels, kRotation) && !track.rotationKeys.empty()) {
    node.SetRotation(parent, value(node.LocalRotation(), track.rotationKeys));
  }
  if (Selected(channels, kPosition) && !track.positionKeys.empty()) {
    node.SetPosition(parent, value(node.LocalPosition(), track.positionKeys));
  }
  if (Selected(channels, kScale) && !track.scaleKeys.empty()) {
    node.SetScale(parent, value(node.LocalScale(), track.scaleKeys));
  }
}

// The name of the last event at or before `time`; empty when there is none.
inline std::string EventAt(const std::map<float, std::string>& events, float time) {
  const auto after = events.upper_bound(time);
  if (after == events.begin()) return {};
  return std::prev(after)->second;
}

}  // namespace track_sampling
