/*
 * Builds a keyframe track from a .db animation and samples it onto a frame. The four Apply
 * functions share the channel code and differ only in the sampler and in whether a weight is
 * given. The spline sampler finds the two keys around the time and leaves the value to the Between
 * overload for that key type. Sampling does not change the track, so one track can serve many
 * nodes.
 */
#include "render3d/SplineAnimTrack.h"

#include "render3d/DbAnimation.h"
#include "render3d/TrackSampling.h"

namespace {

template <typename Value, typename DbKey>
void AppendKeys(std::vector<CSplineAnimTrack::Key<Value>>& keys, const std::vector<DbKey>& from) {
  keys.reserve(from.size());
  for (const DbKey& key : from) {
    // The braces fill the key by position, so their order must follow the fields of
    // CSplineAnimTrackKey.
    keys.push_back({static_cast<float>(key.time), key.value, key.firstTangent, key.secondTangent,
                    key.params.extra[0], key.params.extra[1]});
  }
}

// The stretch's fraction eased by the end key's ease-to and the start key's ease-from.
template <typename Value>
float Eased(const CSplineAnimTrack::Key<Value>& a, const CSplineAnimTrack::Key<Value>& b, float u) {
  return EaseFraction(u, b.easeTo, a.easeFrom);
}

C3DVector Between(const CSplineAnimTrack::Key<C3DVector>& a, const CSplineAnimTrack::Key<C3DVector>& b, float u) {
  const float s = Eased(a, b, u);
  const float s2 = s * s, s3 = s2 * s;
  // The weights at s = 0.5 are 0.5 for each value, 0.125 for the outgoing tangent and -0.125 for
  // the incoming one. At s = 0 and s = 1 only the key's own value remains.
  return a.value * (2 * s3 - 3 * s2 + 1) + b.value * (-2 * s3 + 3 * s2) + a.outgoing * (s3 - 2 * s2 + s) +
         b.incoming * (s3 - s2);
}

CQuaternion Between(const CSplineAnimTrack::Key<CQuaternion>& a, const CSplineAnimTrack::Key<CQuaternion>& b,
                    float u) {
  const float s = Eased(a, b, u);
  CQuaternion values, tangents, out;
  Slerp(values, a.value, b.value, s);
  Slerp(tangents, a.outgoing, b.incoming, s);
  // The last fraction is 0 at both ends, so the curve meets the key values there; at s = 0.5 it is
  // 0.5, halfway to the tangent blend.
  return Slerp(out, values, tangents, 2 * s * (1 - s));
}

// Float keys take the plain fraction u, without eases.
float Between(const CSplineAnimTrack::Key<float>& a, const CSplineAnimTrack::Key<float>& b, float u) {
  return track_sampling::Interpolate(a.value, b.value, u);
}

auto SplineSampler(float time) {
  return [time](const auto& keys) {
    using Key = typename std::decay_t<decltype(keys)>::value_type;
    // The key type is deduced from the list, which lets one sampler serve lists of different value
    // types.
    return track_sampling::Sample(keys, time, [](const Key& a, const Key& b, float u) { return Between(a, b, u); });
  };
}

auto LinearSampler(float time) {
  return [time](const auto& keys) { return track_sampling::SampleLinear(keys, time); };
}

}  // namespace

float EaseFraction(float u, float to, float from) {
  const float sum = to + from;
  if (sum == 0.0f) return u;
  // Scaling keeps the two eased ends from overlapping: eases of 1 and 1 become 0.5 and 0.5, and
  // the line between them vanishes.
  if (sum > 1.0f) {
    to /= sum;
    from /= sum;
  }
  // This slope makes the pieces join. With both eases 0.25, h is 2/3; u = 0.25 gives 1/6 from the
  // parabola and from the line alike, and u = 0.5 gives 0.5.
  const float h = 1.0f / (2.0f - to - from);
  if (u < from) return h * u * u / from;
  if (u < 1.0f - to) return h * (2.0f * u - from);
  return 1.0f - h * (1.0f - u) * (1.0f - u) / to;
}

void BuildSplineAnimTrack(const CDbAnimation& animation, CSplineAnimTrack& track) {
  track.name = animation.name;
  track.length = static_cast<uint32_t>(animation.length);
  if (animation.HasTcbKeys()) {
    AppendKeys(track.rotationKeys, animation.tcbRotationKeys);
    AppendKeys(track.positionKeys, animation.tcbPositionKeys);
  }
  for (const CDbEventKey& key : animation.eventKeys) track.events.emplace(static_cast<float>(key.time), key.name);
}

void ApplySplineAnimTrack(const CSplineAnimTrack& track, float time, CFrame3D& node, uint32_t channels) {
  // A null weight sets the values outright, while the blended forms pass the address of their own
  // parameter.
  track_sampling::ApplyChannels(track, node, channels, nullptr, SplineSampler(time));
}

void ApplySplineAnimTrackBlended(const CSplineAnimTrack& track, float time, float weight, CFrame3D& node,
                                 uint32_t channels) {
  track_sampling::ApplyChannels(track, node, channels, &weight, SplineSampler(time));
}

void ApplySplineAnimTrackLinear(const CSplineAnimTrack& track, float time, CFrame3D& node, uint32_t channels) {
  track_sampling::ApplyChannels(track, node, channels, nullptr, LinearSampler(time));
}

void ApplySplineAnimTrackLinearBlended(const CSplineAnimTrack& track, float time, float weight, CFrame3D& node,
                                       uint32_t channels) {
  track_sampling::ApplyChannels(track, node, channels, &weight, LinearSampler(time));
}

std::string GetSplineAnimTrackEvent(const CSplineAnimTrack& track, float time) {
  return track_sampling::EventAt(track.events, time);
}
