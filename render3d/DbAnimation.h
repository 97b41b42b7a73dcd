#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

class CDbReader;
class CDbWriter;

// Kochanek-Bartels parameters of a key, then two floats carried unchanged.
struct CDbTcbParams {
  float continuity = 0.0f;
  float bias = 0.0f;
  float tension = 0.0f;
  float extra[2] = {0.0f, 0.0f};
  bool operator==(const CDbTcbParams&) const = default;
};

struct CDbTcbRotationKey {
  int32_t time = 0;
  CQuaternion value;
  CQuaternion firstTangent;
  CQuaternion secondTangent;
  uint32_t word = 0;  // carried unchanged
  CDbTcbParams params;
  bool operator==(const CDbTcbRotationKey&) const = default;
};

struct CDbTcbScaleKey {
  int32_t time = 0;
  C3DVector value;  // x is the uniform scale, 0 meaning 1.0
  CDbTcbParams params;
  bool operator==(const CDbTcbScaleKey&) const = default;
};

struct CDbTcbPositionKey {
  int32_t time = 0;
  C3DVector value;
  C3DVector firstTangent;
  C3DVector secondTangent;
  CDbTcbParams params;
  bool operator==(const CDbTcbPositionKey&) const = default;
};

struct CDbMorphKey {
  std::string name;
  int32_t time = 0;
  std::vector<C3DVector> points;
  CDbTcbParams params;
  bool operator==(const CDbMorphKey&) const = default;
};

struct CDbEventKey {
  int32_t time = 0;
  std::string name;
  bool operator==(const CDbEventKey&) const = default;
};

struct CDbRotationKey {
  int32_t time = 0;
  CQuaternion value;
  bool operator==(const CDbRotationKey&) const = default;
};

struct CDbScaleKey {
  int32_t time = 0;
  C3DVector value;  // x is the uniform scale, 0 meaning 1.0
  bool operator==(const CDbScaleKey&) const = default;
};

struct CDbPositionKey {
  int32_t time = 0;
  C3DVector value;
  bool operator==(const CDbPositionKey&) const = default;
};

// A keyframe animation in two layouts: the TCB keys and, from record
// version 11, the plain keys; consumers prefer the TCB keys when any exist.
struct CDbAnimation {
  std::string name;
  int32_t length = 0;  // in frames
  std::string targetName;  // carried unchanged
  std::vector<CDbTcbRotationKey> tcbRotationKeys;
  std::vector<CDbTcbScaleKey> tcbScaleKeys;
  std::vector<CDbTcbPositionKey> tcbPositionKeys;
  std::vector<CDbMorphKey> morphKeys;
  std::vector<CDbEventKey> eventKeys;
  std::vector<CDbRotationKey> rotationKeys;
  std::vector<CDbScaleKey> scaleKeys;
  std::vector<CDbPositionKey> positionKeys;

  bool HasTcbKeys() const {
    return !tcbRotationKeys.empty() || !tcbScaleKeys.empty() || !tcbPositionKeys.empty();
  }
  bool operator==(const CDbAnimation&) const = default;
};

void ReadDbAnimation(CDbReader& in, CDbAnimation& animation);
void WriteDbAnimation(CDbWriter& out, const CDbAnimation& animation);
