/*
 * Reads and writes one animation record of a .db file. The record opens with its version, which
 * decides the sections that follow and the size of the TCB keys. Writing uses the current layout
 * whatever version was read, so an old record that is read and written again comes out in the new
 * layout, without the additional value its TCB keys carried.
 */
#include "render3d/DbAnimation.h"

#include "render3d/DbReader.h"
#include "render3d/DbVersion.h"
#include "render3d/DbWriter.h"

// Keys without strings are written exactly as they lie in memory.
static_assert(sizeof(CDbTcbParams) == 20 && sizeof(CDbTcbRotationKey) == 76 && sizeof(CDbTcbScaleKey) == 36 &&
              sizeof(CDbTcbPositionKey) == 60 && sizeof(CDbRotationKey) == 20 && sizeof(CDbScaleKey) == 16 &&
              sizeof(CDbPositionKey) == 16);

namespace {

// Records before version 9 stored one more value after each TCB key's value.
constexpr uint32_t kFirstVersionWithoutOldValue = 9;

// Version 8 still has the value, version 9 does not.
bool HasOldValue(uint32_t version) { return version < kFirstVersionWithoutOldValue; }

// The order of these reads is the file's order and must match both WriteParams and the member
// order of CDbTcbParams, since TCB keys are written straight from memory.
CDbTcbParams ReadParams(CDbReader& in) {
  CDbTcbParams params;
  params.continuity = in.Float();
  params.bias = in.Float();
  params.tension = in.Float();
  for (float& extra : params.extra) extra = in.Float();
  return params;
}

void WriteParams(CDbWriter& out, const CDbTcbParams& params) {
  out.Float(params.continuity);
  out.Float(params.bias);
  out.Float(params.tension);
  for (float extra : params.extra) out.Float(extra);
}

void ReadTcbRotationKeys(CDbReader& in, uint32_t version, std::vector<CDbTcbRotationKey>& keys) {
  const bool old = HasOldValue(version);
  // The size given is that of one key in the file: 76 bytes from version 9, 92 before it with the
  // 16-byte quaternion.
  in.List(keys, sizeof(CDbTcbRotationKey) + (old ? sizeof(CQuaternion) : 0), [old](CDbReader& r, CDbTcbRotationKey& key) {
    key.time = r.I32();
    key.value = r.Quaternion();
    // The old value lies between the value and the tangents; left unread, it would shift the later
    // fields by 16 bytes.
    if (old) r.Skip(sizeof(CQuaternion));
    key.firstTangent = r.Quaternion();
    key.secondTangent = r.Quaternion();
    key.word = r.U32();
    key.params = ReadParams(r);
  });
}

void ReadTcbScaleKeys(CDbReader& in, uint32_t version, std::vector<CDbTcbScaleKey>& keys) {
  const bool old = HasOldValue(version);
  in.List(keys, sizeof(CDbTcbScaleKey) + (old ? sizeof(C3DVector) : 0), [old](CDbReader& r, CDbTcbScaleKey& key) {
    key.time = r.I32();
    key.value = r.Vector();
    if (old) r.Skip(sizeof(C3DVector));
    key.params = ReadParams(r);
  });
}

void ReadTcbPositionKeys(CDbReader& in, uint32_t version, std::vector<CDbTcbPositionKey>& keys) {
  const bool old = HasOldValue(version);
  in.List(keys, sizeof(CDbTcbPositionKey) + (old ? sizeof(C3DVector) : 0), [old](CDbReader& r, CDbTcbPositionKey& key) {
    key.time = r.I32();
    key.value = r.Vector();
    if (old) r.Skip(sizeof(C3DVector));
    key.firstTangent = r.Vector();
    key.secondTangent = r.Vector();
    key.params = ReadParams(r);
  });
}

// Name length, time, point count and parameters at the least.
constexpr size_t kSmallestMorphKey = 4 + 4 + 4 + sizeof(CDbTcbParams);

void ReadMorphKey(CDbReader& in, CDbMorphKey& key) {
  key.name = in.String();
  key.time = in.I32();
  in.Array(key.points);
  key.params = ReadParams(in);
}

void WriteMorphKey(CDbWriter& out, const CDbMorphKey& key) {
  out.String(key.name);
  out.I32(key.time);
  out.Array(key.points);
  WriteParams(out, key.params);
}

// Time comes before name here, the reverse of a morph key.
void ReadEventKey(CDbReader& in, CDbEventKey& key) {
  key.time = in.I32();
  key.name = in.String();
}

void WriteEventKey(CDbWriter& out, const CDbEventKey& key) {
  out.I32(key.time);
  out.String(key.name);
}

}  // namespace

// The record version goes to the key readers: the TCB keys' size depends on it.
void ReadDbAnimation(CDbReader& in, CDbAnimation& animation) {
  const uint32_t version = in.U32();
  // Versions 1 to 3 end after the morph keys, 4 to 10 add events, and 11 adds the plain keys;
  // lists a version lacks are left as the caller passed them.
  if (version >= 1) {
    animation.name = in.String();
    animation.targetName = in.String();
    animation.length = in.I32();
    ReadTcbRotationKeys(in, version, animation.tcbRotationKeys);
    ReadTcbScaleKeys(in, version, animation.tcbScaleKeys);
    ReadTcbPositionKeys(in, version, animation.tcbPositionKeys);
    in.List(animation.morphKeys, kSmallestMorphKey, ReadMorphKey);
  }
  if (version >= 4) in.List(animation.eventKeys, 4 + 4, ReadEventKey);
  if (version >= 11) {
    in.Array(animation.rotationKeys);
    in.Array(animation.scaleKeys);
    in.Array(animation.positionKeys);
  }
}

void WriteDbAnimation(CDbWriter& out, const CDbAnimation& animation) {
  // The sections below are written unconditionally, so this version must be at least 11 for
  // ReadDbAnimation to take them all back.
  out.U32(kDbCurrentVersion);
  out.String(animation.name);
  out.String(animation.targetName);
  out.I32(animation.length);
  out.Array(animation.tcbRotationKeys);
  out.Array(animation.tcbScaleKeys);
  out.Array(animation.tcbPositionKeys);
  out.List(animation.morphKeys, WriteMorphKey);
  out.List(animation.eventKeys, WriteEventKey);
  out.Array(animation.rotationKeys);
  out.Array(animation.scaleKeys);
  out.Array(animation.positionKeys);
}
