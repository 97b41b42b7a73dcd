#pragma once

#include <cstdint>
#include <string>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

// The camera entry of a .db scene file, as the scene reader fills it.
struct CDbCamera {
  std::string name;
  std::string secondName;    // carried unchanged
  CQuaternion rotation;      // world orientation
  C3DVector position;        // world position
  float fieldOfView = 0.0f;  // radians
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  uint32_t kind = 1;  // carried unchanged

  bool operator==(const CDbCamera&) const = default;
};
